// The failures of the disk program's search and level sweep: which file a
// read or a write failed on, told by value, and the one line that reports
// each.
#pragma once

namespace atractores::disco {

enum class FallaEnDisco {
  NINGUNA,
  NODOS_SIGUIENTES,    // nodosSiguientes.nod
  NIVELES,             // niveles.niv, or a level that is not one
  VALORES,             // atractores.atr, or a node in it that is not one
  METADATOS,           // atractores.met
  NIVELES_POR_BLOQUE,  // a scratch file of the level sweep
  NODOS_REVISADOS,     // the straightforward search's lists
  RONDA_NO_CREADA,     // the straightforward search's round list could not be created
  VALORES_NO_ESCRITOS,    // atractores.atr, when what it buffered could not be put on disk at the end
  METADATOS_NO_ESCRITOS,  // atractores.met, when its count could not be put on disk at the end
};

// Prints the line of `falla` and returns 0; prints nothing and returns 1
// for FallaEnDisco::NINGUNA:
//   "No se pudo leer o escribir el archivo de <file>." for a read or a write,
//   "El archivo de niveles por bloque no se escribió correctamente." for a
//   scratch file, whose writes are buffered and fail late, and the same line
//   of "valores de atractores" or "metadatos de atractores" for an
//   attractor file that fails as a search ends,
//   "No se pudo crear el archivo de nodos revisados en esta ronda.".
int informarFalla(FallaEnDisco falla);

}  // namespace atractores::disco

/*
 * Builds, fills, saves and frees the in-memory diagram of one rule on one ring. A record is
 * allocated for a ring size, is given a rule, and then goes through successors, attractors and
 * levels in that order, each step reading what the one before left in the record. The output
 * functions take the finished record as const and derive the rule number, and from it the
 * directory, from the record itself.
 */
#include "atractoresECA/diagramaDeAtractores.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libAtractores/archivosDeResultados.h"

namespace atractores::eca {

DiagramaDeAtractores* nuevoDiagramaDeAtractores(std::uint32_t longitud) {
  // The raw block is value-initialised before anything else is allocated, so every owned pointer
  // starts null and the catch below can release a half-built record.
  auto* d = static_cast<DiagramaDeAtractores*>(reservarMemoria(sizeof(DiagramaDeAtractores)));
  *d = DiagramaDeAtractores{};
  d->longitud = longitud;
  // The shift is done in 64 bits; a ring of 5 cells gives 32 nodes.
  d->numeroDeNodos = std::uint64_t{1} << longitud;
  d->longitudDeVecindad = 3;
  d->longitudDeRegla = 1U << d->longitudDeVecindad;
  try {
    d->automataActual = static_cast<char*>(reservarMemoria(longitud));
    d->idDeNodosSiguientes =
        static_cast<std::uint64_t*>(reservarMemoriaPorNodo(d->numeroDeNodos, sizeof(std::uint64_t)));
    d->niveles = static_cast<std::uint64_t*>(reservarMemoriaPorNodo(d->numeroDeNodos, sizeof(std::uint64_t)));
    d->regla = static_cast<char*>(reservarMemoria(d->longitudDeRegla));
    d->atractores = nuevoArregloDinamicoDeArreglosDinamicosDeEnteros();
    d->nodosEnAtractores = nuevoArregloDinamicoDeEnteros();
  } catch (...) {  // memory that ran out under a MemoriaRecuperable
    liberarDiagramaDeAtractores(d);
    throw;
  }
  std::fill(d->niveles, d->niveles + d->numeroDeNodos, VALOR_NULO);
  return d;
}

// The cells in `automataActual` must already be those of the node in `indiceDeAutomataActual`.
// That index must be below numeroDeNodos, so it has to be set again after calcularTransiciones,
// which leaves it one past the last node.
void calcularTransicionDeAutomataActual(DiagramaDeAtractores* d) {
  d->idDeNodosSiguientes[d->indiceDeAutomataActual] = calcularSucesorDeAutomataActual(d);
}

void calcularTransiciones(DiagramaDeAtractores* d) {
  const ReglaCompilada regla = compilarRegla(d);
  std::uint64_t* siguiente = d->idDeNodosSiguientes;
  // The bound in a local: a store through `siguiente` could change
  // d->numeroDeNodos for all the compiler knows, and re-reading it at every
  // node keeps the loop from being vectorised.
  const std::uint64_t numeroDeNodos = d->numeroDeNodos;
  for (std::uint64_t x = 0; x < numeroDeNodos; ++x) {
    siguiente[x] = sucesorPorBits(regla, x);
  }
  // The loop never touches the cells, so the last node is expanded here before the index moves
  // past it: with 5 cells, node 31 gives "11111" and the index ends at 32.
  d->indiceDeAutomataActual = d->numeroDeNodos - 1;
  establecerPermutacionDeAutomataActual(d);
  d->indiceDeAutomataActual = d->numeroDeNodos;
}

void calcularDiagramaDeAtractores(DiagramaDeAtractores* d) {
  calcularTransiciones(d);
  calcularAtractoresOptimizandoMemoria(d);
  // Still needed after a search that already gives the levels, because this step fills
  // `nodosEnAtractores`.
  asignarNivelesANodos(d);
}

void liberarDiagramaDeAtractores(DiagramaDeAtractores* d) {
  // std::free accepts null, while the two dynamic arrays are tested first; `d` itself must not be
  // null.
  std::free(d->automataActual);
  std::free(d->idDeNodosSiguientes);
  std::free(d->niveles);
  std::free(d->regla);
  if (d->atractores != nullptr) {
    liberarArregloDinamicoDeArreglosDinamicosDeEnteros(d->atractores);
  }
  if (d->nodosEnAtractores != nullptr) {
    liberarArregloDinamicoDeEnteros(d->nodosEnAtractores);
  }
  std::free(d);
}

int crearArchivos(const DiagramaDeAtractores* d) {
  char directorio[LONGITUD_DE_RUTA_DE_DIRECTORIO];
  crearDirectorioDeResultados(directorio, d->longitud,
                              std::to_string(getNumeroDeReglaDeDiagramaDeAtractores(d)).c_str());
  return crearArchivosEn(d, directorio, stdout);
}

int crearArchivosEn(const DiagramaDeAtractores* d, const char* directorio, std::FILE* mensajes) {
  std::fprintf(mensajes, "\nn = %u\n", d->longitud);
  std::fprintf(mensajes, "-----REGLA %u-----\n", getNumeroDeReglaDeDiagramaDeAtractores(d));
  return escribirArchivosDeResultados(directorio, d->numeroDeNodos, d->idDeNodosSiguientes, d->niveles,
                                      d->atractores, mensajes);
}

int leerArchivos(const DiagramaDeAtractores* d) {
  const std::string directorio = rutaDeResultados(d->longitud, getNumeroDeReglaDeDiagramaDeAtractores(d));
  // The count comes from the file on disk, not from `d->atractores`, so the files must have been
  // written before.
  return leerNumeroDeAtractores(rutaEnDirectorio(directorio, NOMBRE_DE_METADATOS).c_str());
}

void imprimirInformacion(const DiagramaDeAtractores* d) {
  std::printf("\n-----REGLA %u-----\n", getNumeroDeReglaDeDiagramaDeAtractores(d));
  imprimirNodosYAtractores(d->numeroDeNodos, d->idDeNodosSiguientes, d->niveles, d->atractores);
}

}  // namespace atractores::eca

// The level sweep of the disk program and its scratch files: the levels
// swept backwards from the attractors, the nodes of level v + 1 being the
// predecessors of those of level v (nucleo/predecesores.h). Each node found
// is appended once, 4 bytes, to the scratch file of its block of niveles.niv,
// where the nodes of one level follow a marker of the level; level v is read
// back from each block's run of it, and at the end each block's file is read
// once and its levels gathered in memory and written in order.
#pragma once

#include <cstdint>
#include <string>

#include "atractoresECAEnDisco/archivoSecuencial.h"
#include "atractoresECAEnDisco/diagramaDeAtractores.h"

namespace atractores::disco {

// The scratch files of the level sweep, in the temporary directory: one per
// block of niveles.niv, holding the block's nodes of level 1, 2, ... one
// level after another (4 bytes each), the run of every level opened by a
// marker, MARCA_DE_NIVEL | level. The attractors' nodes (level 0) are not in
// them: their bit map stays in memory.
struct ArchivosDelBarrido {
  std::string temporal;
  std::uint64_t nodosPorBloque;   // a power of two
  std::uint32_t bitsDeBloque;     // log2 of nodosPorBloque: the block of node x is x >> bitsDeBloque
  std::uint64_t numeroDeBloques;  // the files open
  ArchivoSecuencial** bloques;    // owned array of numeroDeBloques files
};

// The rule's temporary directory, resultados/n<n>/r<rule>/temp.
std::string calcularDirectorioTemporal(const DiagramaDeAtractoresEnArchivos* d);

// Creates the temporary directory and the scratch files of the sweep, for
// blocks of `nodosPorBloque` nodes (a power of two). Returns 1, or 0 after
// the line of the file that could not be created; what was created stays on
// disk, closed.
int abrirArchivosDelBarrido(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorBloque, ArchivosDelBarrido* t);

// Closes and removes the scratch files and the temporary directory.
void quitarArchivosDelBarrido(ArchivosDelBarrido* t);

// Runs the sweep over the scratch files `t` and ends it: on success they are
// removed with the temporary directory; on failure they stay on disk after
// the failure's line.
int terminarBarridoDeNiveles(DiagramaDeAtractoresEnArchivos* d, ArchivosDelBarrido* t);

}  // namespace atractores::disco

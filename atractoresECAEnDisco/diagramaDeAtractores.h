// The attractor diagram of an elementary cellular automaton on a ring of n
// cells, kept in files: the record holds the four open result files of the
// rule being computed where the in-memory diagram holds its arrays, and
// every per-node value it computes goes to a file, written from start to end.
//
// One rule, at n = 24 (2^24 nodes, files of 128 MiB):
//   1. The successors, computed from the bits with the compiled rule, are
//      streamed into nodosSiguientes.nod. Nothing reads them back.
//   2. The search runs the rounds one after another over visited marks of 2
//      bits per node (4 MiB), the one per-node structure held in memory; the
//      successors come from the compiled rule again.
//   3. The levels are swept backwards from the attractors: the nodes of level
//      v + 1 are the predecessors of those of level v, enumerated directly
//      (nucleo/predecesores.h). Each node found is appended once, 4 bytes, to the
//      scratch file of its block of 2^20 nodes of niveles.niv, where the
//      nodes of one level follow a marker of the level. Level v is read
//      back from each block's run of it (from the file's buffer while it is
//      still there, so that the thousands of thin levels of some rules cost
//      no system call each); at the end each block's file is read once and
//      its levels gathered in memory (4 MiB) and written in order.
// Every file is reached sequentially, in writes and reads of many pages.
// Memory: the marks or the block and the scratch buffers, under 24 MiB at
// every n; the scratch files take about half the size of niveles.niv on
// disk while the levels are swept.
//
// The scratch files live in resultados/n<n>/r<rule>/temp/:
// nivelesPorBloque<k>.npb, one per block (one in all up to 2^20 nodes). They
// are created before the search, so that a rule that cannot make them stops
// with its count of attractors still VALOR_NULO, and they are removed with
// the directory once the levels are written. After a failure they stay on
// disk as they stood.
//
// One rule goes: establecerRegla, inicializarArchivosDeCalculos,
// calcularDiagramaDeAtractores, leerArchivos, reiniciarDiagramaDeAtractores.
// A rule whose step returns 0 is abandoned as it stands; its files stay open
// until cerrarArchivosPaginadosAbiertos writes them out and closes them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "atractoresECAEnDisco/archivoPaginado.h"
#include "nucleo/automataElemental.h"

namespace atractores::disco {

struct DiagramaDeAtractoresEnArchivos {
  std::uint32_t longitud;                           // n, the cells of the ring
  std::uint64_t numeroDeNodos;                      // 2^n
  char* automataActual;                             // owned; n cells of the node being processed, cell 0 first
  std::uint64_t indiceDeAutomataActual;             // the node being processed
  ArchivoPaginado* archivoDeNodosSiguientes;        // owned while a rule runs; record k = successor of node k
  ArchivoPaginado* archivoDeNiveles;                // owned while a rule runs; record k = level of node k
  std::uint32_t longitudDeVecindad;                 // 3: left, self, right
  std::uint32_t longitudDeRegla;                    // 2^longitudDeVecindad = 8
  char* regla;                                      // owned; entry k = next state for neighbourhood k
  ArchivoPaginado* archivoDeValoresDeAtractores;    // owned while a rule runs; the attractors' nodes
  ArchivoPaginado* archivoDeMetadatosDeAtractores;  // owned while a rule runs; count, then (length, offset) pairs
  std::uint64_t numeroDeNiveles;                    // highest level + 1
};

// Page caches of the four result files, which are written and read in
// order: the per-node files go back to the disk 256 KiB at a time.
inline constexpr std::uint32_t PAGINAS_DE_ARCHIVO_POR_NODO = 64;
inline constexpr std::uint32_t PAGINAS_DE_ARCHIVO_PEQUENO = 16;

// The level sweep: blocks of niveles.niv gathered in memory (4 bytes per
// node), the buffer of each block's scratch file, and the buffer its runs
// are read back through.
inline constexpr std::uint64_t NODOS_POR_BLOQUE = std::uint64_t{1} << 20;
inline constexpr std::size_t BYTES_DE_MEMORIA_POR_BLOQUE = 64 << 10;
inline constexpr std::size_t BYTES_DE_LECTURA_DEL_BARRIDO = 256 << 10;

// What the program holds at n = 24, at its largest: the marks of the search
// (2 bits per node) or else the sweep's bit per node of the attractors, its
// block, its read buffer and the predecessor tables, beside the scratch
// files' buffers (made before the search) and the page caches.
inline constexpr std::uint64_t NODOS_A_LO_SUMO = std::uint64_t{1} << 24;
inline constexpr std::uint64_t BYTES_DE_LAS_CACHES =
    (2 * std::uint64_t{PAGINAS_DE_ARCHIVO_POR_NODO} + 2 * PAGINAS_DE_ARCHIVO_PEQUENO) * BYTES_POR_PAGINA;
inline constexpr std::uint64_t BYTES_DE_LOS_BLOQUES =
    (NODOS_A_LO_SUMO / NODOS_POR_BLOQUE) * BYTES_DE_MEMORIA_POR_BLOQUE;
inline constexpr std::uint64_t BYTES_DEL_BARRIDO =
    NODOS_A_LO_SUMO / 8 + NODOS_POR_BLOQUE * 4 + BYTES_DE_LECTURA_DEL_BARRIDO + (1 << 20);
static_assert(NODOS_A_LO_SUMO / 4 <= BYTES_DEL_BARRIDO, "the sweep is the larger of the two stages");
static_assert(BYTES_DE_LAS_CACHES + BYTES_DE_LOS_BLOQUES + BYTES_DEL_BARRIDO <= (12ULL << 20),
              "the diagram's own memory leaves room under 24 MiB of resident memory");

// The operations shared with the in-memory diagram.
using atractores::calcularSucesorDeAutomataActual;
using atractores::calcularTransicionesCeldaPorCelda;
using atractores::establecerPermutacionDeAutomataActual;
using atractores::establecerRegla;
using atractores::getNumeroDeReglaDeDiagramaDeAtractores;
using atractores::vecindadPorToroide;

// A new record for a ring of `longitud` cells (3 to 24). Opens no file and
// touches no directory. The caller frees it with liberarDiagramaDeAtractores.
DiagramaDeAtractoresEnArchivos* nuevoDiagramaDeAtractores(std::uint32_t longitud);

// Creates resultados/n<n>/r<rule>/ and opens its four result files, empty:
// the levels filled with VALOR_NULO, record 0 of atractores.met reserved
// (VALOR_NULO) for the count. Returns 1, or 0 after a line naming the file
// that could not be created or written; the files opened so far stay open.
int inicializarArchivosDeCalculos(DiagramaDeAtractoresEnArchivos* d);

// Computes the successor of node `indiceDeAutomataActual` cell by cell from
// `automataActual` and appends it to nodosSiguientes.nod at its current
// position. The outcome of the write is left to the file's failure state.
void calcularTransicionDeAutomataActual(DiagramaDeAtractoresEnArchivos* d);

// Streams every node's successor into nodosSiguientes.nod, nodes in
// increasing order, with the compiled rule; the records are those of
// calcularTransicionDeAutomataActual. Leaves `indiceDeAutomataActual` at
// numeroDeNodos and the cells of the last node in `automataActual`.
void calcularTransiciones(DiagramaDeAtractoresEnArchivos* d);

// Successors, attractors and levels of the rule into its open files.
// Returns 1, or 0 after a line saying which file could not be created, read
// or written; the levels are then not written, and when the scratch files
// could not be created, neither is the count of attractors.
int calcularDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d);

// The same with blocks of `nodosPorBloque` nodes (a power of two) in the
// level sweep, so that small diagrams can go through several blocks.
int calcularDiagramaDeAtractoresPorBloques(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorBloque);

// The search that the pipeline runs: the rounds one after another over 2-bit
// marks in memory, linear in the number of nodes, with the successors from
// the compiled rule. Appends every attractor to atractores.atr and its
// (length, offset) to atractores.met, then writes the count over record 0.
// Returns 1, or 0 after a line when an attractor file cannot be written.
int calcularAtractoresOptimizandoMemoria(DiagramaDeAtractoresEnArchivos* d);

// The same search, keeping at most `nodosPorCamino` nodes (at least 1) of
// the walk under way in memory; a longer walk is walked again from its
// start. The pipeline keeps 2^16; fewer make small diagrams take that path.
int calcularAtractoresConCaminosDe(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorCamino);

// The same records by the straightforward search, with the successors read
// from nodosSiguientes.nod, the visited nodes listed in
// temp/nodosHistoricos.nhi and the current round in
// temp/nodosDeRondaActual.nac; quadratic in the number of nodes. Not run by
// the pipeline: the reference that the search above is compared with.
// Returns 1 with the temporary directory removed; 0 after a line when a list
// cannot be created (it stays, with atractores.met still starting with
// VALOR_NULO) or when a read or write fails.
int calcularAtractores(DiagramaDeAtractoresEnArchivos* d);

// Writes every node's level into niveles.niv and sets `numeroDeNiveles`,
// by the backward sweep from the attractors in atractores.atr, with its
// scratch files made and removed here. Expects a search that returned 1.
// Returns 1, or 0 after a line when a file cannot be created, read or
// written (the scratch files then stay).
int asignarNivelesANodos(DiagramaDeAtractoresEnArchivos* d);

// The lowest node whose record in niveles.niv is VALOR_NULO, or VALOR_NULO.
// Leaves the file behind the record found, or at its end.
std::uint64_t indiceDelPrimerNodoSinNivel(DiagramaDeAtractoresEnArchivos* d);

// Prints an empty line, the heading and the number of attractors that
// record 0 of atractores.met holds.
void leerArchivos(DiagramaDeAtractoresEnArchivos* d);

// Closes the rule's four files, which puts them on disk complete. Belongs
// only after an inicializarArchivosDeCalculos that returned 1.
void reiniciarDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d);

// Releases the record and its two buffers. Closes no file.
void liberarDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d);

}  // namespace atractores::disco

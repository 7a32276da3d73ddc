// The attractor diagram of an elementary cellular automaton on a ring of n
// cells, kept in files: the record holds the four open result files of the
// rule being computed where the in-memory diagram holds its arrays, and
// every per-node value (successor, level, visited mark) is a record of a
// file, reached at byte offset 8 * k for node k.
//
// Memory does not grow with 2^n: besides the record and its two short
// buffers, the program holds the page caches of the open files, whose sizes
// are the constants below. At n = 24 the files of one rule take 128 MiB each
// for the successors and the levels, and the search's history another
// 128 MiB while it runs.
//
// One rule goes: establecerRegla, inicializarArchivosDeCalculos,
// calcularDiagramaDeAtractores, leerArchivos, reiniciarDiagramaDeAtractores.
// A rule whose step returns 0 is abandoned as it stands; its files stay open
// until cerrarArchivosPaginadosAbiertos (or the end of the program) writes
// them out and closes them.
#pragma once

#include <cstdint>

#include "atractoresECAEnDisco/archivoPaginado.h"
#include "nucleo/automataElemental.h"

namespace atractores::disco {

struct DiagramaDeAtractoresEnArchivos {
  std::uint32_t longitud;                // n, the cells of the ring
  std::uint64_t numeroDeNodos;           // 2^n
  char* automataActual;                  // owned; n cells of the node being processed, cell 0 first
  std::uint64_t indiceDeAutomataActual;  // the node being processed
  ArchivoPaginado* archivoDeNodosSiguientes;  // owned while a rule runs; record k = successor of node k
  ArchivoPaginado* archivoDeNiveles;          // owned while a rule runs; record k = level of node k
  std::uint32_t longitudDeVecindad;      // 3: left, self, right
  std::uint32_t longitudDeRegla;         // 2^longitudDeVecindad = 8
  char* regla;                           // owned; entry k = next state for neighbourhood k
  ArchivoPaginado* archivoDeValoresDeAtractores;    // owned while a rule runs; the attractors' nodes
  ArchivoPaginado* archivoDeMetadatosDeAtractores;  // owned while a rule runs; count, then (length, offset) pairs
  std::uint64_t numeroDeNiveles;         // highest level + 1
};

// Page caches. The three per-node files (successors, levels, the search's
// history) are read at random and get the large cache; the files that are
// only appended to or scanned get a small one. At most three large and
// four small caches are open at once, which bounds the program's memory.
inline constexpr std::uint32_t PAGINAS_DE_ARCHIVO_POR_NODO = 3072;  // 12 MiB
inline constexpr std::uint32_t PAGINAS_DE_ARCHIVO_SECUENCIAL = 16;  // 64 KiB
inline constexpr std::uint64_t BYTES_EN_CACHES =
    (3 * std::uint64_t{PAGINAS_DE_ARCHIVO_POR_NODO} + 4 * PAGINAS_DE_ARCHIVO_SECUENCIAL) * BYTES_POR_PAGINA;
static_assert(BYTES_EN_CACHES <= (40ULL << 20), "the caches must leave room under 48 MiB of resident memory");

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
// Returns 1, or 0 after a line saying which file could not be read or
// written; the levels are then not (all) assigned.
int calcularDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d);

// The search that the pipeline runs: one round number per node in the
// history file resultados/n<n>/r<rule>/temp/historialDeRondas.his, linear in
// the number of nodes. Appends every attractor to atractores.atr and its
// (length, offset) to atractores.met, then writes the count over record 0.
// Returns 1 with the temporary directory removed; 0 after a line when the
// history cannot be created or filled (it stays, with atractores.met still
// starting with VALOR_NULO) or when a read or write fails.
int calcularAtractoresOptimizandoMemoria(DiagramaDeAtractoresEnArchivos* d);

// The same records by the straightforward search, with the visited nodes
// listed in temp/nodosHistoricos.nhi and the current round in
// temp/nodosDeRondaActual.nac; quadratic in the number of nodes. Not run by
// the pipeline. Same results and failures as above.
int calcularAtractores(DiagramaDeAtractoresEnArchivos* d);

// Writes every node's level into niveles.niv and sets `numeroDeNiveles`.
// The levels are those of the pass-by-pass definition (pass v gives v + 1 to
// every node whose successor holds v), reached in time linear in the number
// of nodes: from each node still without level the trajectory is followed to
// the first node that has one, counting the steps, and walked again to write
// the levels counted back from it. Expects a search that returned 1.
// Returns 1, or 0 after a line when a read or write fails.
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

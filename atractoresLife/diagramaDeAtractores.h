// The attractor diagram of Life on an L x L torus (3 <= L <= 5), held in
// memory: the successor and the level of every node, the attractors, and the
// rule that produced them.
//
// Cells and bits: the cell in row i, column j is bit i*L + j counted from the
// most significant of the L*L bits, so row 0 is the top L bits and, within a
// row, column 0 the highest bit. For L = 3:
//
//      column:   0  1  2
//      row 0:    8  7  6      (bit numbers, 0 = least significant)
//      row 1:    5  4  3
//      row 2:    2  1  0
//
// Every cell has the eight neighbours ((i + a) mod L, (j + b) mod L), a and b
// in {-1, 0, 1}, not both 0; for L >= 3 they are eight distinct cells.
//
// Memory grows with 2^(L*L): the successors and the levels take 8 bytes per
// node each (256 MiB each at L = 5); the attractor search marks its walks in
// the levels array and needs nothing more per node.
#pragma once

#include <cstdint>

#include "libAtractores/arreglosDinamicos.h"
#include "nucleo/busquedaDeAtractores.h"
#include "nucleo/reglaTotalistica.h"

namespace atractores::life {

inline constexpr std::uint32_t NUMERO_DE_REGLA_LIFE = 1;

// Node numbers of the largest lattice fit far below VALOR_NULO.
static_assert(LONGITUD_DE_LADO_MAXIMA * LONGITUD_DE_LADO_MAXIMA < 61, "every node is below VALOR_NULO");

struct DiagramaDeAtractoresBidimensional {
  std::uint32_t longitudDeLado;          // L
  std::uint32_t numeroDeCelulas;         // L * L
  std::uint64_t numeroDeNodos;           // 2^(L * L)
  char** automataActual;                 // owned table of L owned rows of L cells ('1' live), no terminator
  std::uint64_t indiceDeAutomataActual;  // the node whose cells automataActual holds
  std::uint64_t* idDeNodosSiguientes;    // owned; entry k = successor of node k
  std::uint64_t* niveles;                // owned; entry k = level of node k, VALOR_NULO until assigned
  std::uint32_t numeroDeRegla;           // the rule last set, 1 = LIFE
  const char* nombreDeRegla;             // not owned; one of the constants of reglas.h
  std::uint32_t minimoParaSobrevivir;    // a live cell stays live with minimo..maximo live neighbours
  std::uint32_t maximoParaSobrevivir;
  std::uint32_t minimoParaNacer;         // a dead cell becomes live with minimo..maximo live neighbours
  std::uint32_t maximoParaNacer;
  ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores;  // owned, with every cycle array in it
  ArregloDinamicoDeEnteros* nodosEnAtractores;              // owned; the attractors' nodes in list order
  std::uint64_t numeroDeNiveles;         // highest level + 1
};

// The operations shared with the other diagrams of the system.
using atractores::asignarNivelesANodos;
using atractores::calcularAtractores;
using atractores::calcularAtractoresOptimizandoMemoria;
using atractores::indiceDelPrimerNodoSinNivel;
using atractores::reiniciarDiagramaDeAtractores;

// A new record for an L x L torus (LONGITUD_DE_LADO_MINIMA to _MAXIMA),
// every level VALOR_NULO, no attractor yet, and the unknown rule (no cell
// ever live) until establecerRegla sets one. The caller frees it with
// liberarDiagramaDeAtractores. Ends the program if the memory is not there.
DiagramaDeAtractoresBidimensional* nuevoDiagramaDeAtractores(std::uint32_t longitudDeLado);

// Sets the rule. 1 is LIFE (B3/S23). Any other number is stored in
// numeroDeRegla and named stringDeReglaDesconocida, with empty intervals for
// survival and birth, so that every node goes to node 0. Cannot fail.
void establecerRegla(DiagramaDeAtractoresBidimensional* d, std::uint32_t numeroDeRegla);

// Writes the cells of node `indiceDeAutomataActual` into automataActual.
void establecerPermutacionDeAutomataActual(DiagramaDeAtractoresBidimensional* d);

// Live neighbours of cell (i, j) of automataActual on the torus, 0 to 8; the
// cell itself never counts, and a character other than '1' is dead. i and j
// are below L.
std::uint32_t cuentaCelulasVecinas(const DiagramaDeAtractoresBidimensional* d, std::uint32_t i, std::uint32_t j);

// Writes into `celdas` (L rows of L characters, apart from automataActual)
// the configuration that follows automataActual under the rule, cell by cell
// with cuentaCelulasVecinas.
void calcularCeldasSiguientes(const DiagramaDeAtractoresBidimensional* d, char* const* celdas);

// Stores the successor of node `indiceDeAutomataActual`, computed cell by
// cell from automataActual into a grid of its own, freed before returning.
// The defining form of the successor.
void calcularTransicionDeAutomataActual(DiagramaDeAtractoresBidimensional* d);

// Every node's successor, equal to what establecerPermutacionDeAutomataActual
// and calcularTransicionDeAutomataActual give node by node, but computed row
// by row with a table compiled once from the rule. Leaves
// indiceDeAutomataActual at numeroDeNodos and the cells of the last node in
// automataActual.
void calcularTransiciones(DiagramaDeAtractoresBidimensional* d);

// Successors, attractors and levels of the rule set by establecerRegla.
void calcularDiagramaDeAtractores(DiagramaDeAtractoresBidimensional* d);

// Releases the record and everything it owns; nombreDeRegla is not freed.
void liberarDiagramaDeAtractores(DiagramaDeAtractoresBidimensional* d);

// A grid of `longitudDeLado` rows of `longitudDeLado` characters, contents
// undefined, freed with liberarConjuntoDeCeldas. Ends the program if the
// memory is not there.
char** nuevoConjuntoDeCeldas(std::uint32_t longitudDeLado);
void liberarConjuntoDeCeldas(char** celdas, std::uint32_t longitudDeLado);

// The rule of `d` compiled for its side into the row table of
// nucleo/reglaTotalistica.h. Cannot fail.
TablaDeFilas compilarRegla(const DiagramaDeAtractoresBidimensional* d);

// Creates resultados/n<L>/r<name>/ and writes the four result files, after
// the headers "longitudDeLadoDeAutomata = ..." and "-----REGLA <name>-----".
// Returns 0 when the directory path does not fit the writer's buffer (the
// unknown rule's long name), when a file cannot be created, or when the count
// of atractores.met cannot be written; 1 otherwise.
int crearArchivos(const DiagramaDeAtractoresBidimensional* d);

// Prints the number of attractors read back from atractores.met of the
// rule's directory. Returns 1, or 0 when the file cannot be opened or holds
// no count.
int leerArchivos(const DiagramaDeAtractoresBidimensional* d);

// ---- For diagnosis and for the tests only: the program calls nothing below.

// Prints the whole diagram: every node with successor and level, then the
// attractors.
void imprimirInformacion(const DiagramaDeAtractoresBidimensional* d);

}  // namespace atractores::life

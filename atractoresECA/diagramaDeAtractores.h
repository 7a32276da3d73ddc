// The attractor diagram of an elementary cellular automaton on a ring of n
// cells, held in memory: the successor and the level of every node, the
// attractors, and the rule that produced them.
//
// Memory grows with 2^n: the successors and the levels take 8 bytes per node
// each for the record's whole life (128 MiB each at n = 24); the search marks
// its walks in the levels array and needs nothing more per node. Every node
// on an attractor takes 16 bytes more, in `atractores` and in
// `nodosEnAtractores`.
#pragma once

#include <cstdint>
#include <cstdio>

#include "libAtractores/arreglosDinamicos.h"
#include "nucleo/automataElemental.h"
#include "nucleo/busquedaDeAtractores.h"

namespace atractores::eca {

struct DiagramaDeAtractores {
  std::uint32_t longitud;               // n, the cells of the ring
  std::uint64_t numeroDeNodos;          // 2^n
  char* automataActual;                 // owned; n cells of the node being processed, cell 0 first
  std::uint64_t indiceDeAutomataActual;  // the node being processed
  std::uint64_t* idDeNodosSiguientes;   // owned; entry k = successor of node k
  std::uint64_t* niveles;               // owned; entry k = level of node k, VALOR_NULO until assigned
  std::uint32_t longitudDeVecindad;     // 3: left, self, right
  std::uint32_t longitudDeRegla;        // 2^longitudDeVecindad = 8
  char* regla;                          // owned; entry k = next state for neighbourhood k
  ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores;  // owned, with every cycle array in it
  ArregloDinamicoDeEnteros* nodosEnAtractores;              // owned; the attractors' nodes in list order
  std::uint64_t numeroDeNiveles;        // highest level + 1
};

// The operations shared with the other diagrams of the system.
using atractores::asignarNivelesANodos;
using atractores::calcularAtractores;
using atractores::calcularAtractoresOptimizandoMemoria;
using atractores::establecerPermutacionDeAutomataActual;
using atractores::establecerRegla;
using atractores::getNumeroDeReglaDeDiagramaDeAtractores;
using atractores::indiceDelPrimerNodoSinNivel;
using atractores::reiniciarDiagramaDeAtractores;
using atractores::vecindadPorToroide;

// A new record for a ring of `longitud` cells (3 to 24), every level
// VALOR_NULO, no attractor yet; the caller frees it with
// liberarDiagramaDeAtractores. Ends the program if the memory is not there
// (under a MemoriaRecuperable, throws std::bad_alloc holding nothing).
DiagramaDeAtractores* nuevoDiagramaDeAtractores(std::uint32_t longitud);

// Stores the successor of node `indiceDeAutomataActual`, computed cell by
// cell from `automataActual`.
void calcularTransicionDeAutomataActual(DiagramaDeAtractores* d);

// Every node's successor. All cells of a node are updated at once with the
// compiled rule; the result is that of calcularTransicionDeAutomataActual for
// every node. Leaves `indiceDeAutomataActual` at numeroDeNodos and the cells
// of the last node in `automataActual`.
void calcularTransiciones(DiagramaDeAtractores* d);

// Successors, attractors and levels of the rule set by establecerRegla.
void calcularDiagramaDeAtractores(DiagramaDeAtractores* d);

// Releases the record and everything it owns.
void liberarDiagramaDeAtractores(DiagramaDeAtractores* d);

// Creates resultados/n<n>/r<rule>/ and writes the rule's four result files,
// after the headers "n = ..." and "-----REGLA ...-----". Returns 0 when a
// file cannot be created or the count of atractores.met cannot be written,
// 1 otherwise.
int crearArchivos(const DiagramaDeAtractores* d);

// The same headers and files, written into `directorio` (which must exist)
// with the lines on `mensajes`. Returns as crearArchivos.
int crearArchivosEn(const DiagramaDeAtractores* d, const char* directorio, std::FILE* mensajes);

// Prints the number of attractors read back from the rule's atractores.met.
// Returns 1, or 0 when the file cannot be opened or holds no count.
int leerArchivos(const DiagramaDeAtractores* d);

// ---- For diagnosis and for the tests only: the program calls nothing below.

// Prints the whole diagram: every node with successor and level, then the
// attractors.
void imprimirInformacion(const DiagramaDeAtractores* d);

}  // namespace atractores::eca

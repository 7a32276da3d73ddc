// A readable trace of single Life transitions, for following the successor
// computation node by node, and a console print of a grid. The program's
// normal run calls none of this.
//
// The trace file, transicionesBidimensionalesC.txt in the working directory,
// is a text file that every operation opens, appends to and closes again; it
// lasts between calls and between runs, and only iniciarArchivoDeTransiciones
// empties it. One traced transition of side L reads:
//
//   inicio = <node>
//   [0] [1] [0]            L rows of L tokens "[1] " or "[0] ", row 0 first
//   ...
//   |
//   v
//   [1] [1] [1]            the successor's grid
//   ...
//   transicion = <successor>
//   (empty line)
//
// that is 2 * L * (4L + 1) + 29 bytes plus the digits of the two numbers.
// When the file cannot be opened an operation prints one line and writes
// nothing; the diagram is never affected.
#pragma once

#include <cstdint>

#include "atractoresLife/diagramaDeAtractores.h"

namespace atractores::life {

inline constexpr const char* NOMBRE_DEL_ARCHIVO_DE_TRANSICIONES = "transicionesBidimensionalesC.txt";

// Creates the trace file, or empties it if it exists.
void iniciarArchivoDeTransiciones();

// Appends "inicio = <indiceDeAutomataActual>" and the grid automataActual.
// Changes nothing in the record.
void vaciarInformacionDeEstadoInicialEnArchivos(const DiagramaDeAtractoresBidimensional* d);

// Appends the arrow, `celdas` (L rows of L characters, the successor grid),
// "transicion = <idDeNodosSiguientes[indiceDeAutomataActual]>" and an empty
// line. Changes nothing in the record.
void vaciarInformacionDeEstadoFinalEnArchivos(const DiagramaDeAtractoresBidimensional* d, const char* const* celdas);

// Prints the n x n grid on standard output, one row per line, each cell as
// "[<its character>] ".
void imprimirConjuntoDeCelulas(const char* const* celdas, std::uint32_t n);

// calcularTransicionDeAutomataActual with both trace blocks around it: the
// start block, the successor stored, then the end block with the successor
// grid before it is freed. Expects automataActual to hold the cells of node
// indiceDeAutomataActual.
void trazarTransicionDeAutomataActual(DiagramaDeAtractoresBidimensional* d);

// Empties the trace file and traces the transitions of the `cuantos` nodes
// from `primerNodo` on (stopping at the last node), storing their successors
// as calcularTransicionDeAutomataActual does. Leaves indiceDeAutomataActual
// after the last node traced.
void trazarTransiciones(DiagramaDeAtractoresBidimensional* d, std::uint64_t primerNodo, std::uint64_t cuantos);

}  // namespace atractores::life

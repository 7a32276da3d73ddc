// The table of espacioDeReglas, on the console and as CSV.
//
// Columns, in this order (console heading / CSV name):
//   n / n                         cells of the ring, or side L of the torus
//   regla / regla                 the rule: its number, or B/S for the torus
//   clase / clase                 the smallest rule of its class
//   tamClase / tamano_clase       rules in the class: 1, 2 or 4
//   atractores / atractores       cycles of the successor map, fixed points included
//   órbitas / orbitas             attractors up to rotation (ring) or translation (torus)
//   enAtractores / nodos_en_atractores   nodes on attractors
//   jardínEdén / jardin_eden      nodes without predecessor
//   nivelMáx / nivel_maximo       the highest level
//   cuencaMayor / cuenca_mayor    nodes of the largest basin
//   fracción / fraccion_cuenca_mayor     its share of all nodes
//   gradoMáx / grado_entrada_maximo      the highest in-degree
//   segundos / segundos           time taken by the rule
//   espectro / espectro           period:attractors pairs, periods ascending
//
// The console aligns every column but the spectrum, which comes last; the CSV
// has one header line, commas between fields, and the spectrum in double
// quotes (it holds spaces). Both are UTF-8; the CSV names are plain ASCII.
#pragma once

#include <cstdint>
#include <string>

#include "espacioDeReglas/cifras.h"

namespace atractores::espacio {

// Column widths for the console: the numbers of a diagram of up to
// 2^celdasMaximas nodes and rule names of up to `anchoDeNombre` characters
// fit without moving the columns.
struct AnchosDeTabla {
  int tamano;
  int nombre;
  int numero;
};
AnchosDeTabla calcularAnchosDeTabla(std::uint32_t celdasMaximas, std::size_t anchoDeNombre);

// The heading line and one row, each ending in a newline.
std::string escribirEncabezadoDeConsola(const AnchosDeTabla& anchos);
std::string escribirFilaDeConsola(const AnchosDeTabla& anchos, const FilaDeTabla& fila);
std::string escribirEncabezadoCsv();
std::string escribirFilaCsv(const FilaDeTabla& fila);

// The CSV of the classes of attractors: one line per size, rule and class
// (attractors of one period whose basins have one size), in the row's order
// of the classes, periods ascending, then basins:
//   n, regla        the size and the rule, as in the table
//   periodo         the attractors' period
//   cuenca          nodes of the basin of each one
//   atractores      how many attractors have that period and basin
//   nivel_maximo    the highest level in those basins
//   jardin_eden     garden-of-Eden states in those basins, all together
// Plain ASCII, no quotes: every field is a number but the rule, which is a
// number or B/S.
std::string escribirEncabezadoDeCuencasCsv();
std::string escribirFilasDeCuencasCsv(const FilaDeTabla& fila);

}  // namespace atractores::espacio

// The rows as text: each field of a row, the table's CSV and the CSV of the
// classes of attractors, as espacioDeReglas writes them (--csv,
// --cuencas-csv) and the Python module and the cluster command hand them on.
// The console's table (espacioDeReglas/tabla.h) aligns the same fields.
//
// CSV columns, in this order:
//   n                       cells of the ring, or side L of the torus
//   regla                   the rule: its number, or B/S for the torus
//   clase                   the smallest rule of its class
//   tamano_clase            rules in the class: 1, 2 or 4
//   atractores              cycles of the successor map, fixed points included
//   orbitas                 attractors up to rotation (ring) or translation (torus)
//   nodos_en_atractores     nodes on attractors
//   jardin_eden             nodes without predecessor
//   nivel_maximo            the highest level
//   cuenca_mayor            nodes of the largest basin
//   fraccion_cuenca_mayor   its share of all nodes, 6 decimals
//   grado_entrada_maximo    the highest in-degree
//   segundos                time taken by the rule, 3 decimals
//   espectro                period:attractors pairs, periods ascending
// One header line, commas between fields, and the spectrum in double quotes
// (it holds spaces). Plain ASCII but for B/S rule names, which are ASCII too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "filaDeRegla/cifras.h"

namespace atractores {

inline constexpr std::size_t NUMERO_DE_COLUMNAS = 14;

// The fields of a row as text, in the order of the columns.
std::vector<std::string> textosDeFila(const FilaDeTabla& fila);

// The header line and one row of the table's CSV, each ending in a newline.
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

// The CSV of the attractors' classes under the lattice's translations
// (rotation on the ring): one line per size, rule and class, from the row's
// representatives (periods ascending, then basins, then nodes):
//   n, regla        the size and the rule, as in the table
//   nodo            the least node of all the class's attractors, in decimal
//                   (cell i is bit i), a node of one of them
//   periodo         the period of each attractor
//   cuenca          nodes of the basin of each one
//   orbita          how many attractors the class holds: its rotations (or
//                   translations) that are distinct attractors
//   nivel_maximo    the highest level of each one's tree
// The lines of a row add up, in `orbita`, to its attractors, and there are
// as many as its `orbitas`. Plain ASCII, no quotes.
std::string escribirEncabezadoDeAtractoresCsv();
std::string escribirFilasDeAtractoresCsv(const FilaDeTabla& fila);

}  // namespace atractores

// Pictures of a basin field and of one trajectory.
//
// The basin field is laid out by disposicion.h (cycles as clockwise
// polygons, trees radiating out, basins on a grid largest first) and drawn
// on a lienzo.h surface as SVG or PNG, with a caption (automaton, size,
// rule, counts) and a legend (cycle, transient, garden of Eden); nodes carry
// their number when the picture is small enough to read it. The field can
// also be written as a Graphviz graph in the DOT language, for users who lay
// it out with Graphviz themselves.
//
// The space-time picture shows one attractor: the transient from the
// smallest node of its basin, then one turn of its cycle, one configuration
// per row (per grid, side by side, for Life), time running down.
//
// Bounds (checked by the caller with contarNodosEnDibujo): a whole field of
// up to NODOS_MAXIMOS_EN_CAMPO nodes, one basin of up to
// NODOS_MAXIMOS_EN_CUENCA as PNG; SVG and DOT, whose size grows with every
// node, up to NODOS_MAXIMOS_EN_CAMPO.
#pragma once

#include <cstdint>
#include <string>

#include "libAtractores/lectorDeResultados.h"
#include "resumenDeAtractores/disposicion.h"
#include "resumenDeAtractores/lienzo.h"
#include "resumenDeAtractores/resumen.h"

namespace atractores::resumen {

inline constexpr std::uint64_t NODOS_MAXIMOS_EN_CAMPO = std::uint64_t{1} << 16;
inline constexpr std::uint64_t NODOS_MAXIMOS_EN_CUENCA = std::uint64_t{1} << 20;
// Nodes up to this many in a picture carry their number; more are drawn as dots.
inline constexpr std::uint64_t NODOS_MAXIMOS_CON_NUMERO = 256;
// Rows (or Life grids) of a space-time picture.
inline constexpr std::uint64_t PASOS_MAXIMOS_EN_ESPACIO_TIEMPO = 8192;

// The DOT text of the picture of basin `cuenca` or of every basin
// (TODAS_LAS_CUENCAS). Cannot fail (besides running out of memory).
std::string componerTextoDot(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca);

// Writes the DOT text `texto` to `ruta`. Returns 1 after a confirmation line,
// or 0 after the line of escribirArchivoDeDibujo.
int escribirDot(const char* ruta, const std::string& texto);

// The picture of the layout `d` as a whole file in `formato`, into `*bytes`.
// Returns 1, or 0 after a line when it cannot be composed.
int componerDibujoDeCuencas(const DisposicionDeCuencas& d, FormatoDeDibujo formato, std::string* bytes);

// The picture's size in pixels, caption and legend included.
void calcularTamanoDeDibujo(const DisposicionDeCuencas& d, double* ancho, double* alto);

// Draws the layout into `ruta`. Returns 1 after a confirmation line, or 0
// after the line that says what failed (nothing is left at `ruta`).
int escribirDibujoDeCuencas(const char* ruta, FormatoDeDibujo formato, const DisposicionDeCuencas& d);

// Draws the space-time picture of attractor `atractor` (below
// numeroDeAtractores) into `ruta`. Returns 1 after a confirmation line, or
// 0 after the line that says why not (more than
// PASOS_MAXIMOS_EN_ESPACIO_TIEMPO steps, or a failed write).
int escribirEspacioTiempo(const char* ruta, FormatoDeDibujo formato, const ResultadosDeAtractores* r,
                          const DescripcionDelCampo& campo, std::uint64_t atractor);

}  // namespace atractores::resumen

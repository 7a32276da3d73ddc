// Pictures of a basin field: a Graphviz graph with one cluster per basin,
// the attractor's cycle drawn as a ring of filled nodes and the transient
// trees pointing into it, every edge from a node to its successor.
//
// The graph is written as text in the DOT language (--dot), or laid out and
// rendered as SVG by the Graphviz library (--svg) when the program was built
// with it. A field above NODOS_MAXIMOS_EN_DIBUJO nodes is not drawn: the
// force-directed layout with clusters grows with the square of the nodes
// (about 6 s for 1,024 nodes, over 2 minutes for 4,096 on this machine), and
// past a thousand nodes the numbers can no longer be read. One basin of a
// larger field can be drawn on its own.
#pragma once

#include <cstdint>
#include <string>

#include "libAtractores/lectorDeResultados.h"
#include "resumenDeAtractores/resumen.h"

namespace atractores::resumen {

inline constexpr std::uint64_t NODOS_MAXIMOS_EN_DIBUJO = 1024;
// Nodes up to this many in a picture carry their number; more are drawn as dots.
inline constexpr std::uint64_t NODOS_MAXIMOS_CON_NUMERO = 512;
// Stands for "every basin" where a basin index is asked for.
inline constexpr std::uint64_t TODAS_LAS_CUENCAS = UINT64_MAX;
// The layout engine named in the graph and used for SVG: force-directed, with clusters.
inline constexpr const char* MOTOR_DE_DIBUJO = "fdp";

#ifdef ATRACTORES_CON_GRAPHVIZ
inline constexpr bool HAY_GRAPHVIZ = true;
#else
inline constexpr bool HAY_GRAPHVIZ = false;
#endif

// Nodes that the picture of basin `cuenca` (or of every basin, for
// TODAS_LAS_CUENCAS) holds. `cuenca` is below numeroDeAtractores or
// TODAS_LAS_CUENCAS.
std::uint64_t nodosEnDibujo(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca);

// The DOT text of the picture of basin `cuenca` or of every basin. Cannot fail
// (besides running out of memory, which ends the program).
std::string textoDot(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca);

// Writes `texto` to the file `ruta`. Returns 1 after a confirmation line, or 0
// after a line saying that the file could not be written.
int escribirDot(const char* ruta, const std::string& texto);

// Lays out the DOT text `texto` with MOTOR_DE_DIBUJO and renders it as SVG
// into `ruta`. Returns 1 after a confirmation line, or 0 after a line saying
// what failed (also when the program was built without Graphviz).
int escribirSvg(const char* ruta, const std::string& texto);

}  // namespace atractores::resumen

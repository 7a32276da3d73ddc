// Pictures of a basin field and of one trajectory.
//
// The basin field is laid out by disposicion.h (cycles as clockwise
// polygons, trees radiating out, basins on a grid largest first, one dot
// size for all) and drawn on a lienzo.h surface as SVG, PNG or PDF, with a
// caption (automaton, size, rule, counts) and a legend (cycle, transient,
// garden of Eden, wedge), in Spanish or English; nodes carry their number
// when the picture is small enough to read it at the printed size. The
// field can also be written as a Graphviz graph in the DOT language, with
// the same colours, for users who lay it out with Graphviz themselves.
//
// The space-time picture shows one trajectory: from the smallest node of a
// basin (or any node), its transient and then its cycle, one configuration
// per row (per grid, side by side, for Life), time running down.
//
// Bounds (checked by the caller with contarNodosEnDibujo): a whole field of
// up to NODOS_MAXIMOS_EN_CAMPO nodes, one basin of up to
// NODOS_MAXIMOS_EN_CUENCA (in SVG and PDF too: what is too dense for dots
// becomes wedges, so the marks stay few); DOT, whose size grows with every
// node, up to NODOS_MAXIMOS_EN_CAMPO.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libAtractores/lectorDeResultados.h"
#include "resumenDeAtractores/disposicion.h"
#include "resumenDeAtractores/lienzo.h"
#include "resumenDeAtractores/resumen.h"

namespace atractores::resumen {

inline constexpr std::uint64_t NODOS_MAXIMOS_EN_CAMPO = std::uint64_t{1} << 16;
inline constexpr std::uint64_t NODOS_MAXIMOS_EN_CUENCA = std::uint64_t{1} << 20;
// Rows (or Life grids) of a space-time picture.
inline constexpr std::uint64_t PASOS_MAXIMOS_EN_ESPACIO_TIEMPO = 8192;

// The DOT text of the picture of basin `cuenca` or of every basin
// (TODAS_LAS_CUENCAS). Cannot fail (besides running out of memory).
std::string componerTextoDot(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca);

// Writes the DOT text `texto` to `ruta`. Returns 1 after a confirmation line,
// or 0 after the line of escribirArchivoDeDibujo.
int escribirDot(const char* ruta, const std::string& texto);

struct OpcionesDeDibujo {
  Idioma idioma = Idioma::ES;       // of every text of the picture
  bool leyenda = true;              // the caption and the legend above the grid
  SimetriasComprobadas simetrias{};  // named in a folded picture's caption,
  std::uint64_t clasesPorSimetria = 0;  // with the classes of attractors they make (calcularPrototipos)
};

// The height of the caption and the legend of the picture of `d`, points.
double calcularAltoDeCabecera(const DisposicionDeCuencas& d, const OpcionesDeDibujo& o);

// The pages of the picture of `d`: one, as tall as the picture, when it
// fits the page asked for (d.altoDePagina); else as many as its rows take,
// each as tall as the page, the caption on the first and the page's number
// at every foot.
struct PaginasDeDibujo {
  double ancho, alto;                       // of every page, points: the width asked for
  double arriba;                            // the caption's height on the first page
  std::vector<std::uint32_t> pagina;        // entry i: the page of basin d.cuencas[i]
  std::vector<double> desplazamiento;       // entry k: what page k adds to a grid y; empty: a row taller than a page
};
PaginasDeDibujo paginarDibujo(const DisposicionDeCuencas& d, const OpcionesDeDibujo& o);

// The picture of the layout `d` as a whole file in `formato`, into `*bytes`.
// Returns 1, or 0 after one line (in the picture's language) when it cannot
// be composed: a field that needs more than a page as SVG or PNG (a PDF
// takes several pages), a row taller than a page, a basin wider than the
// width with every node a dot (d.sinCunas), or a failure of Cairo.
int componerDibujoDeCuencas(const DisposicionDeCuencas& d, FormatoDeDibujo formato, const OpcionesDeDibujo& o,
                            std::string* bytes);

// Draws the layout into `ruta`. Returns 1 after a confirmation line, or 0
// after the line that says what failed (nothing is left at `ruta`).
int escribirDibujoDeCuencas(const char* ruta, FormatoDeDibujo formato, const DisposicionDeCuencas& d,
                            const OpcionesDeDibujo& o);

// Stands for "the smallest node of the attractor's basin" as a start.
inline constexpr std::uint64_t DESDE_EL_MENOR_DE_LA_CUENCA = UINT64_MAX;

struct PedidoDeEspacioTiempo {
  std::uint64_t atractor = 0;                         // below numeroDeAtractores
  std::uint64_t inicio = DESDE_EL_MENOR_DE_LA_CUENCA;  // or a node below numeroDeNodos, whose basin is drawn
  std::uint64_t pasos = 0;                            // rows; 0: the transient and one turn of the cycle
  Idioma idioma = Idioma::ES;
  double ancho = ANCHO_POR_DEFECTO;                   // the picture's width, points
  double alto = ALTO_POR_DEFECTO;                     // a page's height, points
};

// Draws the space-time picture asked for into `ruta`, as wide as asked; a
// ring's cells shrink (to half a point) for its rows to fit the
// page, and rows that still do not go on numbered pages of one size in a
// PDF. Returns 1 after a confirmation line, or 0 after the line that says
// why not (more than PASOS_MAXIMOS_EN_ESPACIO_TIEMPO steps, more than a page
// as SVG or PNG, or a failed write).
int escribirEspacioTiempo(const char* ruta, FormatoDeDibujo formato, const ResultadosDeAtractores* r,
                          const DescripcionDelCampo& campo, const PedidoDeEspacioTiempo& pedido);

// The longest trajectory searched for its cycle by escribirTrayectoriaDeRegla.
inline constexpr std::uint64_t PASOS_DE_BUSQUEDA = std::uint64_t{1} << 26;

// Draws the space-time picture of elementary rule `regla` on a ring of `n`
// cells (2 to 63) from node `inicio` (below 2^n), no result directory
// needed: its transient and one turn of its cycle, found by walking the
// rule (within PASOS_DE_BUSQUEDA steps), or pedido.pasos steps; drawn as
// escribirEspacioTiempo draws. Returns 1 after a confirmation line, or 0
// after the line that says why not.
int escribirTrayectoriaDeRegla(const char* ruta, FormatoDeDibujo formato, std::uint32_t regla, std::uint32_t n,
                               std::uint64_t inicio, const PedidoDeEspacioTiempo& pedido);

}  // namespace atractores::resumen

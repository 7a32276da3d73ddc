// Layout of a basin field, the way the field's literature draws one: each
// attractor's cycle a regular polygon with time running clockwise, its
// transient trees radiating outward with one ring per level, every subtree
// given an angle in proportion to its leaves (the garden-of-Eden states at
// the tips), and the basins on a grid of rows, largest first.
//
//   ring h (radius 1)  . . j . . j . . . j .      leaves of a subtree share
//   ring 1             .  t     t     t   .       its parent's angle; the
//   ring 0 (R0)          c ----> c            children of a node take
//                       ^         \               consecutive slices of it,
//                        c <------ c              so no two edges cross
//
// Trees stay radial: the children of a node are ordered from the heaviest
// subtree (most leaves, then deepest) to the lightest, and each node sits as
// near its parent's direction as its slice allows, so that a trunk runs
// along one ray instead of stepping sideways from ring to ring.
//
// Isomorphic basins are drawn alike: a node's subtree gets a canonical
// number (equal numbers, identical trees), children of equal keys are
// interchangeable, and every cycle starts at the least rotation of its
// trees' numbers; two basins with the same trees, among them every image of
// a basin under a symmetry of the automaton, are the same figure up to the
// node numbers.
//
// Units are points (1/72 inch) at the picture's printed width, `ancho`. Every
// mark has one size in the whole picture: one radius for every node's dot,
// at least RADIO_MINIMO_DE_NODO, chosen as large as lets the field fit about
// a page; each basin gets the radius at which its closest nodes keep that
// dot apart. A basin that would need more than the width (or a page's
// height) draws the width, and the subtrees whose slice is too narrow for a
// dot are drawn as filled wedges (CunaDispuesta) instead of dots that cannot
// be seen. No dot covers another: a subtree whose root would cover a dot
// placed before it (the cycle's first, then ring by ring outward) becomes a
// wedge too, and a cycle too long for its ring runs on concentric lanes
// inside it, its nodes taking them in turn, so that its order and
// direction stay readable. With `sinCunas` every node is a dot and a basin
// takes the width its dots need, past the page's if it must (the caller
// refuses it then).
//
// Optional compression: basins with identical trees are drawn once, as a
// prototype with its multiplicity. The symmetries of the automaton
// (rotation, reflection and complement of the ring, translations and
// reflection of the Life torus) are used only once checked on every
// successor, whatever the directory's name.
//
// Time and memory are linear in the nodes of the field drawn (a map of the
// distinct subtrees aside): two 32-bit arrays per node of the field (the
// children lists), about 60 bytes per node drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libAtractores/lectorDeResultados.h"
#include "resumenDeAtractores/resumen.h"
#include "resumenDeAtractores/textos.h"

namespace atractores::resumen {

// Stands for "every basin" where a basin index is asked for.
inline constexpr std::uint64_t TODAS_LAS_CUENCAS = UINT64_MAX;

// What the directory's path says about the automaton: an elementary rule on
// a ring (…/n<N>/r<rule>), the Life torus (…/n<L>/rLIFE), or nothing known,
// in which case the field is drawn as a ring of N cells with no rule named.
enum class TipoDeAutomata : std::uint8_t { ELEMENTAL, LIFE, DESCONOCIDO };

struct DescripcionDelCampo {
  TipoDeAutomata tipo;
  std::uint32_t regla;  // ELEMENTAL: the rule number
  std::uint32_t lado;   // LIFE: L, with L * L cells
  std::string nombre;   // the directory, for DESCONOCIDO
};

// Reads the automaton from the last two components of `directorio` for a
// field of `numeroDeCeldas` cells, as leerReglaDelDirectorio reads the rule
// that the report checks. Cannot fail.
DescripcionDelCampo describirCampo(const char* directorio, std::uint32_t numeroDeCeldas);

// The printed picture: the default width is a journal's page column,
// 17 cm, and every mark keeps a size that prints: dots, strokes and labels.
inline constexpr double PUNTOS_POR_CENTIMETRO = 72 / 2.54;
inline constexpr double ANCHO_POR_DEFECTO = 17 * PUNTOS_POR_CENTIMETRO;
// A page's height: a journal's text block, whatever the column's width.
inline constexpr double ALTO_POR_DEFECTO = 24 * PUNTOS_POR_CENTIMETRO;
inline constexpr double ALTO_MINIMO_DE_DIBUJO = 5 * PUNTOS_POR_CENTIMETRO;
// A poster, within the 32767 pixels of a side of a PNG at 300 dpi.
inline constexpr double ALTO_MAXIMO_DE_DIBUJO = 270 * PUNTOS_POR_CENTIMETRO;
inline constexpr double ANCHO_MINIMO_DE_DIBUJO = 5 * PUNTOS_POR_CENTIMETRO;
inline constexpr double ANCHO_MAXIMO_DE_DIBUJO = 120 * PUNTOS_POR_CENTIMETRO;
inline constexpr double RADIO_MINIMO_DE_NODO = 0.75;  // a dot 0.53 mm across
inline constexpr double RADIO_MAXIMO_DE_NODO = 3.5;   // without numbers
inline constexpr double GROSOR_MINIMO = 0.25;         // of any line
inline constexpr double TAMANO_MINIMO_DE_LETRA = 6;   // of any text
inline constexpr double TAMANO_DE_ROTULO = 6.5;       // of a basin's label
// Nodes up to this many in a picture may carry their number; more are drawn as dots.
inline constexpr std::uint64_t NODOS_MAXIMOS_CON_NUMERO = 256;
// A node's label as its cells: one square of this side per cell, up to
// this many cells (a wider row would not fit a dot that prints).
inline constexpr double LADO_DE_CELDA_EN_ETIQUETA = 1.6;
inline constexpr std::uint32_t CELDAS_MAXIMAS_EN_ETIQUETA = 10;
// Height of the band at the foot of each cell that holds its label.
inline constexpr double ALTO_DE_ROTULO = 10;
// Margin of the picture around the grid.
inline constexpr double MARGEN_DEL_DIBUJO = 10;

// The kind of a drawn node: on the cycle, inside a tree, or a tip of a tree
// (no predecessor: a garden-of-Eden state).
enum class ClaseDeNodo : std::uint8_t { CICLO, TRANSITORIO, JARDIN };

struct NodoDispuesto {
  std::uint32_t nodo;      // the node number
  std::uint32_t sucesor;   // index in `nodos` of its successor's entry
  float x, y;              // position in the picture, points from the grid's top left
  ClaseDeNodo clase;
  bool enCuna;             // inside a wedge: neither its dot nor its edge is drawn
};

// A subtree drawn as a filled annular sector around its basin's centre: the
// nodes of a slice too narrow for their dots, from the ring of its root to
// the deepest ring below it. Angles in radians, clockwise from the x axis
// (the picture's y axis points down), desde < hasta.
struct CunaDispuesta {
  double radioInterior, radioExterior;
  double desde, hasta;
  std::uint64_t nodos;  // the nodes it stands for
};

// One cell of the grid: a basin drawn, standing for `multiplicidad` basins.
struct CuencaDispuesta {
  std::uint32_t atractor;       // index of the attractor drawn (the prototype)
  std::uint32_t periodo;        // its cycle's length
  std::uint32_t nodos;          // nodes of its basin
  std::uint32_t multiplicidad;  // basins it stands for, 1 without compression
  double x, y, ancho, alto;     // the cell: top left corner and size, points
  double cx, cy, radio;         // centre of the drawing and radius of its outer ring
  std::uint64_t primero;        // first entry of its nodes in `nodos`; they run to
  std::uint64_t cuantos;        // primero + cuantos, the cycle first in successor order
  std::uint64_t primeraCuna;    // its wedges in `cunas`, primeraCuna to
  std::uint64_t cuantasCunas;   // primeraCuna + cuantasCunas
  double anguloDelLazo;         // a fixed point's loop: the direction freest of edges
};

// What the picture may use.
struct OpcionesDeDisposicion {
  double ancho = ANCHO_POR_DEFECTO;  // printed width, points
  double alto = ALTO_POR_DEFECTO;    // a page's printed height, points
  bool sinCunas = false;             // every node a dot: no wedges, no basin narrowed to the width
  bool etiquetasDeCeldas = false;    // a node's label its row of cells, not its number
  double altoDeCabecera = 80;        // what the caption and the legend take of the first page, points
  bool numeros = true;               // node numbers where they fit
  Idioma idioma = Idioma::ES;        // of the basins' labels, whose width counts
};

// The symmetries of the automaton that every successor obeys.
struct SimetriasComprobadas {
  bool traslacion;   // rotation of the ring, translations of the torus
  bool reflexion;    // cell i to cell N-1-i; on the torus, column j to L-1-j
  bool complemento;  // every cell flipped (rings only)
};

struct DisposicionDeCuencas {
  DescripcionDelCampo campo;
  std::uint64_t numeroDeNodos;           // of the field
  std::uint64_t numeroDeAtractores;      // of the field
  bool comprimida;                       // whether identical basins were folded
  std::vector<CuencaDispuesta> cuencas;  // largest first
  std::vector<NodoDispuesto> nodos;
  std::vector<CunaDispuesta> cunas;
  double ancho, alto;                    // of the grid, points
  double anchoDelDibujo;                 // the printed width asked for, points
  double altoDePagina;                   // a page's printed height asked for, points
  double altoDeRejilla;                  // the height of a page that the grid may take, points
  double anchoNecesario;                 // the widest cell that would hold every node of its basin as a dot
  bool sinCunas;                         // whether every node is a dot
  bool etiquetasDeCeldas;                // whether a labelled dot shows its cells (conNumeros)
  double radioDeNodo;                    // every dot's radius, points
  bool conNumeros;                       // whether the dots carry their numbers
};

// The symmetries of the lattice that `campo` names (a ring of N cells when
// nothing is known) that every successor of `r` obeys. Linear in the nodes.
SimetriasComprobadas comprobarSimetrias(const ResultadosDeAtractores* r, const DescripcionDelCampo& campo);

// For every attractor, the first attractor of its class under the group
// that the symmetries `g` generate: itself when it has no earlier image
// (every attractor itself when `g` holds none). Linear in the nodes of the
// cycles times the group's order.
std::vector<std::uint32_t> calcularPrototipos(const ResultadosDeAtractores* r, const DescripcionDelCampo& campo,
                                              const SimetriasComprobadas& g);

// For every attractor, the first attractor whose basin has the same trees
// on the same cycle (an isomorphism of the successor graph): every image
// under a symmetry, and basins alike by chance. Linear in the nodes, with a
// map of the distinct subtrees.
std::vector<std::uint32_t> calcularCuencasIguales(const ResultadosDeAtractores* r);

// Nodes that the picture of basin `cuenca` (or of every basin, for
// TODAS_LAS_CUENCAS) holds: every basin drawn when `prototipos` is nullptr,
// else only the basins that are their own prototype. `cuenca` is below
// numeroDeAtractores or TODAS_LAS_CUENCAS.
std::uint64_t contarNodosEnDibujo(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca,
                                  const std::vector<std::uint32_t>* prototipos);

// Lays out basin `cuenca` (or every basin, for TODAS_LAS_CUENCAS); with
// `prototipos` (calcularCuencasIguales or calcularPrototipos), a whole field
// is folded into its prototypes, each counted with its multiplicity.
// `cuenca` is below numeroDeAtractores or TODAS_LAS_CUENCAS. Cannot fail.
DisposicionDeCuencas calcularDisposicion(const ResultadosDeAtractores* r, const ResumenDeCuencas* s,
                                         const DescripcionDelCampo& campo, std::uint64_t cuenca,
                                         const std::vector<std::uint32_t>* prototipos,
                                         const OpcionesDeDisposicion& opciones = {});

}  // namespace atractores::resumen

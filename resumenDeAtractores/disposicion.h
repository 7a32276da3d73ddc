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
// Optional compression: the basins whose attractors are images of one
// another under a symmetry of the automaton (rotation of the ring, or the
// translations of the Life torus) are drawn once, as a prototype with its
// multiplicity. The symmetry is checked on the successors before it is
// used, so a directory of any other automaton is drawn in full.
//
// Time and memory are linear in the nodes of the field: two 32-bit arrays
// per node of the field (the children lists), about 40 bytes per node drawn.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libAtractores/lectorDeResultados.h"
#include "resumenDeAtractores/resumen.h"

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

// Height of the band at the foot of each cell that holds its label, pixels.
inline constexpr double ALTO_DE_ROTULO = 16;

// The kind of a drawn node: on the cycle, inside a tree, or a tip of a tree
// (no predecessor: a garden-of-Eden state).
enum class ClaseDeNodo : std::uint8_t { CICLO, TRANSITORIO, JARDIN };

struct NodoDispuesto {
  std::uint32_t nodo;      // the node number
  std::uint32_t sucesor;   // index in `nodos` of its successor's entry
  float x, y;              // position in the picture, pixels from the top left
  ClaseDeNodo clase;
};

// One cell of the grid: a basin drawn, standing for `multiplicidad` basins.
struct CuencaDispuesta {
  std::uint32_t atractor;       // index of the attractor drawn (the prototype)
  std::uint32_t periodo;        // its cycle's length
  std::uint32_t nodos;          // nodes of its basin
  std::uint32_t multiplicidad;  // basins it stands for, 1 without compression
  double x, y, lado;            // the cell: top left corner and side, pixels
  double cx, cy, radio;         // centre of the drawing and radius of its outer ring
  double radioDeNodo;           // radius of a node's dot
  std::uint64_t primero;        // first entry of its nodes in `nodos`; they run to
  std::uint64_t cuantos;        // primero + cuantos, the cycle first in its order
};

struct DisposicionDeCuencas {
  DescripcionDelCampo campo;
  std::uint64_t numeroDeNodos;           // of the field
  std::uint64_t numeroDeAtractores;      // of the field
  bool comprimida;                       // whether symmetric basins were folded
  std::vector<CuencaDispuesta> cuencas;  // largest first
  std::vector<NodoDispuesto> nodos;
  double ancho, alto;                    // of the grid, pixels
};

// For every attractor, the first attractor of its class under the
// automaton's symmetry: itself when it has no earlier image, and every
// attractor itself when the successors do not obey the symmetry that `campo`
// names (the result is then all fixed points, and `*haySimetria` false).
// Linear in the nodes times the cells.
std::vector<std::uint32_t> calcularPrototipos(const ResultadosDeAtractores* r, const DescripcionDelCampo& campo,
                                             bool* haySimetria);

// Nodes that the picture of basin `cuenca` (or of every basin, for
// TODAS_LAS_CUENCAS) holds: every basin drawn when `prototipos` is nullptr,
// else only the basins that are their own prototype. `cuenca` is below
// numeroDeAtractores or TODAS_LAS_CUENCAS.
std::uint64_t contarNodosEnDibujo(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca,
                                  const std::vector<std::uint32_t>* prototipos);

// Lays out basin `cuenca` (or every basin, for TODAS_LAS_CUENCAS); with
// `prototipos` (from calcularPrototipos), a whole field is folded into its
// prototypes, each counted with its multiplicity. `cuenca` is below
// numeroDeAtractores or TODAS_LAS_CUENCAS. Cannot fail.
DisposicionDeCuencas calcularDisposicion(const ResultadosDeAtractores* r, const ResumenDeCuencas* s,
                                          const DescripcionDelCampo& campo, std::uint64_t cuenca,
                                          const std::vector<std::uint32_t>* prototipos);

}  // namespace atractores::resumen

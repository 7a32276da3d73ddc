// The figures of one diagram that make a row of the table: attractors and
// their orbits under the symmetries of the lattice, the period spectrum, the
// garden-of-Eden states, the levels, the basins and the in-degrees.
//
// Computed from a finished diagram held in memory (successors, attractors
// and levels). Cost: one pass over the successors to count in-degrees, then
// every node's basin found by walks that stop at the first node already
// known, several walks at a time as in the level assignment; linear in the
// number of nodes. Memory: 4 bytes per node (64 MiB at n = 24), reused from
// in-degree to basin, and 4 bytes per attractor.
#pragma once

#include <cstdint>
#include <string>

#include "libAtractores/arreglosDinamicos.h"

namespace atractores::espacio {

// The lattice whose translations map attractors onto attractors: the ring of
// `lado` cells (one generator, the rotation by one cell), or the torus of
// lado x lado cells (two, the shift by one column and by one row), with the
// node layouts of automataElemental.h and of the Life diagram.
enum class Reticula { anillo, toro };
struct Simetria {
  Reticula reticula;
  std::uint32_t lado;
};

// How many generators the lattice's translations have, and generator `k`
// applied to `nodo`.
std::uint32_t numeroDeGeneradores(const Simetria& s);
std::uint64_t trasladarNodo(const Simetria& s, std::uint32_t k, std::uint64_t nodo);

// One row of the table.
struct FilaDeTabla {
  std::uint32_t tamano;         // n of the ring, or L of the torus
  std::string regla;            // "30", or "B3/S23"
  std::string clase;            // the smallest rule of its class, same form
  std::uint32_t tamanoDeClase;  // 1, 2 or 4
  std::uint64_t atractores;
  std::uint64_t orbitas;  // attractors up to the lattice's translations
  std::string espectro;   // "1:2 3:4": period:attractors, periods ascending
  std::uint64_t nodosEnAtractores;
  std::uint64_t jardinesDelEden;  // nodes without predecessor
  std::uint64_t nivelMaximo;      // the highest level
  std::uint64_t cuencaMayor;      // nodes of the largest basin
  double fraccionDeCuencaMayor;   // cuencaMayor / nodes
  std::uint64_t gradoDeEntradaMaximo;
  double segundos;  // time taken by the rule, diagram and figures
};

// Fills the figures of `fila` (everything but the names, the class and the
// time) from a finished diagram. Allocates and frees its own work arrays;
// ends the program like reservarMemoria when they are not there.
void calcularCifras(std::uint64_t numeroDeNodos, const std::uint64_t* idDeNodosSiguientes,
                    const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores, std::uint64_t numeroDeNiveles,
                    const Simetria& simetria, FilaDeTabla* fila);

// The same from any record with the six fields of a diagram in memory.
template <typename D>
void calcularCifrasDeDiagrama(const D* d, const Simetria& simetria, FilaDeTabla* fila) {
  calcularCifras(d->numeroDeNodos, d->idDeNodosSiguientes, d->atractores, d->numeroDeNiveles, simetria, fila);
}

// The orbits counted the long way, for checking: every attractor as its
// sorted set of nodes, the least of its translates as its name, and the
// distinct names counted. Quadratic; for small diagrams.
std::uint64_t contarOrbitasDirectamente(const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                                        const Simetria& simetria);

}  // namespace atractores::espacio

// The translations of the lattice, which map attractors onto attractors
// whenever the rule is the same at every cell: the ring of `lado` cells (one
// generator, the rotation by one cell), or the torus of lado x lado cells
// (two, the shift by one column and by one row), with the node layouts of
// automataElemental.h and of reglaTotalistica.h (cell i of a ring is bit
// n-1-i, cell 0 the most significant; cell (fila, columna) of a torus is bit
// fila * lado + columna counted from the most significant of the L*L).
#pragma once

#include <cstdint>

namespace atractores {

enum class Reticula { anillo, toro };
struct Simetria {
  Reticula reticula;
  std::uint32_t lado;
};

// How many generators the lattice's translations have.
inline std::uint32_t numeroDeGeneradores(const Simetria& s) { return s.reticula == Reticula::anillo ? 1 : 2; }

// Generator `k` applied to `nodo`; each generator has order `lado`.
inline std::uint64_t trasladarNodo(const Simetria& s, std::uint32_t k, std::uint64_t nodo) {
  const std::uint32_t lado = s.lado;
  if (s.reticula == Reticula::anillo) {
    // Cell i moves to cell i+1: one bit lower, cell n-1 round to cell 0.
    return (nodo >> 1) | ((nodo & 1) << (lado - 1));
  }
  const std::uint32_t celdas = lado * lado;
  if (k == 0) {
    // Every row's column j moves to column j+1, the last column round to 0.
    std::uint64_t ultimasColumnas = 0;
    for (std::uint32_t i = 0; i < lado; ++i) {
      ultimasColumnas |= std::uint64_t{1} << (i * lado);
    }
    return ((nodo >> 1) & ~(ultimasColumnas << (lado - 1))) | ((nodo & ultimasColumnas) << (lado - 1));
  }
  // Row i moves to row i+1, the last row round to row 0.
  const std::uint64_t ultimaFila = (std::uint64_t{1} << lado) - 1;
  return (nodo >> lado) | ((nodo & ultimaFila) << (celdas - lado));
}

}  // namespace atractores

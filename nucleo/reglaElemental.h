// The elementary rule, whole: its number and table, the rule compiled for a
// ring, its reflection and complement, its class and its name. Used alike by
// the two ECA programs (through nucleo/automataElemental.h, which lays a
// node's cells out on their records), the ring census, the rule-space tool,
// the basin report and the Python module; no engine owns it.
//
// Number and table: bit k of the rule number (0 to 255) is the next state of
// a cell whose neighbourhood reads k = 4*left + 2*self + right. The cells of
// a node and its neighbours are drawn in nucleo/automataElemental.h: cell 0
// is the most significant bit, its left neighbour cell n-1.
//
// Symmetries: reflection swaps left and right; complement exchanges 0 and 1
// in every cell and in the result. Both map the diagram of a rule onto that
// of the other rule by a relabelling of the nodes (bit reversal, bitwise
// not), so every figure of a census is the same across a class. The 256
// rules fall into 88 classes of 1, 2 or 4 rules.
#pragma once

#include <cstdint>
#include <string>

namespace atractores {

inline constexpr std::uint32_t NUMERO_DE_REGLAS_ELEMENTALES = 256;

// The ten rules that both ECA programs sweep, in this order.
inline constexpr std::int32_t reglasPrimas[] = {0, 15, 22, 30, 54, 73, 90, 110, 126, 184};

// The rings of the two ECA programs and of the diagrams in memory.
inline constexpr std::uint32_t LONGITUD_MINIMA_DE_AUTOMATA = 3;
// 2^24 nodes; with 8 bytes per record the per-node files are 128 MiB each.
inline constexpr std::uint32_t LONGITUD_MAXIMA_DE_AUTOMATA = 24;

static_assert(LONGITUD_MAXIMA_DE_AUTOMATA < 64, "a node must fit in 64 bits with room for the ring's wrap");

// An elementary rule as a value of its own, beside ReglaTotalistica
// (nucleo/regla.h holds either): `numero` from 0 to 255.
struct ReglaElemental {
  std::uint32_t numero;
};

// A rule compiled for a ring of n cells: all n cells of a node are updated at
// once with bit operations. Each table entry is widened to a mask of all ones
// or all zeros, and the new state is a three-level multiplexer
// left ? (self ? (right ? r7 : r6) : ...) : ..., evaluated bitwise.
struct ReglaCompilada {
  std::uint64_t entrada[8];
  std::uint64_t mascara;  // the n low bits
  std::uint32_t longitud;
};

// Rule `numeroDeRegla` (bit k = entry k; only the eight low bits take part)
// compiled for a ring of `longitud` cells (2 <= n < 64). Cannot fail.
inline ReglaCompilada compilarReglaElemental(std::uint32_t numeroDeRegla, std::uint32_t longitud) {
  ReglaCompilada regla{};
  for (std::uint32_t k = 0; k < 8; ++k) {
    regla.entrada[k] = ((numeroDeRegla >> k) & 1) != 0 ? ~std::uint64_t{0} : 0;
  }
  regla.longitud = longitud;
  regla.mascara = (std::uint64_t{1} << longitud) - 1;
  return regla;
}

// Successor of node `x` on the ring of regla.longitud cells (2 <= n < 64).
inline std::uint64_t sucesorPorBits(const ReglaCompilada& regla, std::uint64_t x) {
  const std::uint32_t n = regla.longitud;
  const std::uint64_t izquierda = (x >> 1) | ((x & 1) << (n - 1));
  const std::uint64_t derecha = ((x << 1) & regla.mascara) | (x >> (n - 1));
  const auto elegir = [](std::uint64_t uno, std::uint64_t cero, std::uint64_t selector) {
    return (uno & selector) | (cero & ~selector);
  };
  const std::uint64_t* r = regla.entrada;
  const std::uint64_t conCentro = elegir(elegir(r[7], r[6], derecha), elegir(r[5], r[4], derecha), x);
  const std::uint64_t sinCentro = elegir(elegir(r[3], r[2], derecha), elegir(r[1], r[0], derecha), x);
  return elegir(conCentro, sinCentro, izquierda) & regla.mascara;
}

// The rule whose table is that of `regla` with left and right swapped.
std::uint32_t reflejarRegla(std::uint32_t regla);

// The rule that `regla` becomes when 0 and 1 are exchanged everywhere.
std::uint32_t complementarRegla(std::uint32_t regla);

// The smallest of the rule, its reflection, its complement and both.
std::uint32_t claseDeRegla(std::uint32_t regla);

// How many distinct rules the class of `regla` holds: 1, 2 or 4.
std::uint32_t tamanoDeClase(std::uint32_t regla);

// The rule's name in tables and result directories: its number, "30".
std::string nombreDeReglaElemental(std::uint32_t regla);

}  // namespace atractores

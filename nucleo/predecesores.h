// The predecessors of a node under an elementary rule on a ring of n cells,
// enumerated directly, without the successor map: the level sweep walks
// from the attractors outwards, one level of predecessors at a time.
//
// The ring is cut into two halves, A (bits 0 .. h-1 of the node, h = n / 2)
// and B (bits h .. n-1). The new state of a half depends on the half and on
// one cell at each of its ends, a window of m + 2 bits for a half of m bits:
//
//    bit of x:     n-1 | 0 1 ... h-1 | h                          (window of A)
//                          h-1 | h h+1 ... n-1 | 0                (window of B)
//
// A table per half lists, for every value of the half of y, the windows
// whose new state it is (4 on average: 2^(m+2) windows over 2^m values),
// grouped by the four bits that the two windows share (n-1, 0, h-1 and h).
// A predecessor of y is a window of A and a window of B from groups of the
// same shared bits; a mask per value tells which groups are not empty, so
// the groups of both halves are matched by one AND, and each pair of their
// windows gives one predecessor. Cost: a few loads per node and one OR per
// predecessor; the tables take about 430 KiB per half at n = 24, 14 MiB at
// n = 34. The offsets of the groups are 32 bits wide: one value can own
// every window of its half (under rule 0 value 0 owns all 2^(m+2) of them,
// 65,536 already at m = 14, n = 28), and a window's bits of the node reach
// past bit 31 from n = 33 on, so they are 64 bits wide.
#pragma once

#include <cstdint>

namespace atractores {

inline constexpr std::uint32_t GRUPOS_POR_VALOR = 16;  // the values of the four shared bits

struct MitadDePredecesores {
  std::uint32_t longitud;   // m, the bits of the half
  std::uint32_t* inicios;   // owned; 2^m + 1 entries: the windows of value s start at partes[inicios[s]]
  std::uint32_t* grupos;    // owned; 17 entries per value: group g of s is partes[inicios[s] + grupos[17s + g] ..
                            // inicios[s] + grupos[17s + g + 1])
  std::uint16_t* noVacios;  // owned; per value, bit g set when group g is not empty
  std::uint64_t* partes;    // owned; 2^(m+2) entries: each window's bits of the node, in place
};

struct PredecesoresDeRegla {
  std::uint32_t longitud;  // n, 3 to 40
  MitadDePredecesores a;   // bits 0 .. h-1
  MitadDePredecesores b;   // bits h .. n-1
};

// The tables of rule `numeroDeRegla` (0 to 255) on a ring of `longitud`
// cells (3 to 40). The caller frees them with liberarPredecesoresDeRegla.
// Ends the program like reservarMemoria when the memory is not there.
PredecesoresDeRegla* nuevoPredecesoresDeRegla(std::uint32_t numeroDeRegla, std::uint32_t longitud);
void liberarPredecesoresDeRegla(PredecesoresDeRegla* p);

// The number of predecessors of node `y` (its in-degree), from the sizes of
// the groups alone: at most 16 products, whatever the in-degree. Cannot
// fail.
inline std::uint64_t contarPredecesores(const PredecesoresDeRegla* tabla, std::uint64_t y) {
  const MitadDePredecesores& a = tabla->a;
  const MitadDePredecesores& b = tabla->b;
  const auto valorA = static_cast<std::uint32_t>(y & ((std::uint64_t{1} << a.longitud) - 1));
  const auto valorB = static_cast<std::uint32_t>(y >> a.longitud);
  const std::uint32_t* gruposA = a.grupos + std::uint64_t{valorA} * (GRUPOS_POR_VALOR + 1);
  const std::uint32_t* gruposB = b.grupos + std::uint64_t{valorB} * (GRUPOS_POR_VALOR + 1);
  std::uint64_t cuantos = 0;
  for (std::uint32_t pendientes = std::uint32_t{a.noVacios[valorA]} & b.noVacios[valorB]; pendientes != 0;
       pendientes &= pendientes - 1) {
    const auto g = static_cast<std::uint32_t>(__builtin_ctz(pendientes));
    cuantos += std::uint64_t{gruposA[g + 1] - gruposA[g]} * (gruposB[g + 1] - gruposB[g]);
  }
  return cuantos;
}

// Calls hacer(x) for every predecessor x of node `y` (below 2^n), each
// exactly once, in no stated order. Inline, so that the caller's loop over
// many nodes holds the tables in registers. Cannot fail.
template <typename Hacer>
inline void recorrerPredecesores(const PredecesoresDeRegla* tabla, std::uint64_t y, Hacer&& hacer) {
  const MitadDePredecesores& a = tabla->a;
  const MitadDePredecesores& b = tabla->b;
  const auto valorA = static_cast<std::uint32_t>(y & ((std::uint64_t{1} << a.longitud) - 1));
  const auto valorB = static_cast<std::uint32_t>(y >> a.longitud);
  // The groups of shared bits present in both halves.
  std::uint32_t pendientes = std::uint32_t{a.noVacios[valorA]} & b.noVacios[valorB];
  if (pendientes == 0) {
    return;
  }
  const std::uint64_t* baseA = a.partes + a.inicios[valorA];
  const std::uint32_t* gruposA = a.grupos + std::uint64_t{valorA} * (GRUPOS_POR_VALOR + 1);
  const std::uint64_t* baseB = b.partes + b.inicios[valorB];
  const std::uint32_t* gruposB = b.grupos + std::uint64_t{valorB} * (GRUPOS_POR_VALOR + 1);
  do {
    const auto g = static_cast<std::uint32_t>(__builtin_ctz(pendientes));
    pendientes &= pendientes - 1;
    const std::uint64_t* finA = baseA + gruposA[g + 1];
    const std::uint64_t* inicioB = baseB + gruposB[g];
    const std::uint64_t* finB = baseB + gruposB[g + 1];
    for (const std::uint64_t* pa = baseA + gruposA[g]; pa != finA; ++pa) {
      for (const std::uint64_t* pb = inicioB; pb != finB; ++pb) {
        hacer(*pa | *pb);
      }
    }
  } while (pendientes != 0);
}

}  // namespace atractores

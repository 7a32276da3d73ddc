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
// predecessor; the tables take about 200 KiB per half at n = 24.
#pragma once

#include <cstdint>

namespace atractores::disco {

inline constexpr std::uint32_t GRUPOS_POR_VALOR = 16;  // the values of the four shared bits

struct MitadDePredecesores {
  std::uint32_t longitud;   // m, the bits of the half
  std::uint32_t* inicios;   // owned; 2^m + 1 entries: the windows of value s start at partes[inicios[s]]
  std::uint16_t* grupos;    // owned; 17 entries per value: group g of s is partes[inicios[s] + grupos[17s + g] ..
                            // inicios[s] + grupos[17s + g + 1])
  std::uint16_t* noVacios;  // owned; per value, bit g set when group g is not empty
  std::uint32_t* partes;    // owned; 2^(m+2) entries: each window's bits of the node, in place
};

struct PredecesoresDeRegla {
  std::uint32_t longitud;  // n, 3 to 24
  MitadDePredecesores a;   // bits 0 .. h-1
  MitadDePredecesores b;   // bits h .. n-1
};

// The tables of rule `numeroDeRegla` (0 to 255) on a ring of `longitud`
// cells (3 to 24). The caller frees them with liberarPredecesoresDeRegla.
// Ends the program like reservarMemoria when the memory is not there.
PredecesoresDeRegla* nuevoPredecesoresDeRegla(std::uint32_t numeroDeRegla, std::uint32_t longitud);
void liberarPredecesoresDeRegla(PredecesoresDeRegla* p);

// Where an enumeration of the predecessors of one node stands.
struct IteradorDePredecesores {
  const PredecesoresDeRegla* tabla;
  std::uint32_t gruposPendientes;  // groups present in both halves, not yet joined
  std::uint32_t valorA;            // the halves of the node
  std::uint32_t valorB;
  const std::uint32_t* pa;  // the pair being joined: pa in [.., finGrupoA), pb in [grupoB, finGrupoB)
  const std::uint32_t* finGrupoA;
  const std::uint32_t* grupoB;
  const std::uint32_t* pb;
  const std::uint32_t* finGrupoB;
};

// Starts the enumeration of the predecessors of node `y`. Cannot fail.
void comenzarPredecesores(IteradorDePredecesores* it, const PredecesoresDeRegla* tabla, std::uint64_t y);

// Writes the next predecessor into `x` and returns 1, or returns 0 when there
// is none left. Every predecessor comes exactly once, in no stated order.
inline int siguientePredecesor(IteradorDePredecesores* it, std::uint64_t* x) {
  while (it->pa == it->finGrupoA) {
    if (it->gruposPendientes == 0) {
      return 0;
    }
    const auto g = static_cast<std::uint32_t>(__builtin_ctz(it->gruposPendientes));
    it->gruposPendientes &= it->gruposPendientes - 1;
    const MitadDePredecesores& a = it->tabla->a;
    const MitadDePredecesores& b = it->tabla->b;
    const std::uint32_t* baseA = a.partes + a.inicios[it->valorA];
    const std::uint16_t* gruposA = a.grupos + std::uint64_t{it->valorA} * (GRUPOS_POR_VALOR + 1);
    const std::uint32_t* baseB = b.partes + b.inicios[it->valorB];
    const std::uint16_t* gruposB = b.grupos + std::uint64_t{it->valorB} * (GRUPOS_POR_VALOR + 1);
    it->pa = baseA + gruposA[g];
    it->finGrupoA = baseA + gruposA[g + 1];
    it->grupoB = it->pb = baseB + gruposB[g];
    it->finGrupoB = baseB + gruposB[g + 1];
  }
  *x = *it->pa | *it->pb;
  if (++it->pb == it->finGrupoB) {
    it->pb = it->grupoB;
    ++it->pa;
  }
  return 1;
}

}  // namespace atractores::disco

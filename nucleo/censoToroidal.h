// The census of a Life-like rule on an L x L torus by the torus's 8 L^2
// symmetries (L^2 translations times the 8 of the square: the row order
// turned or reversed, the column order turned or reversed, and the
// transposition), which commute with every outer-totalistic rule: the
// figures of the rule-space table and the classes of attractors of
// censoAnular.h, with 36 bytes per class of nodes instead of 28 per node
// (239,123,150 classes at 6 x 6, about 8 GiB).
//
// Why it is exact. A symmetry g maps the diagram onto itself, so a node's
// level, in-degree and garden-of-Eden state are those of every image of it.
//   1. The classes are named by their least image, generated in increasing
//      order row by row (a partial row block that some image already makes
//      smaller is cut), each with its stabiliser, so its size 8 L^2 / |stab|.
//   2. Each class's successor class is the rank of the canonical form of
//      its representative's successor (an index on the top bits, then a
//      binary search). On this graph of classes a class is on a cycle
//      exactly when its nodes are, the distance to the cycles is the
//      nodes' level, and a class without preimage classes is garden of Eden.
//   3. A node's in-degree: the map from class c' onto class c is
//      equivariant, so each node of c has size(c') / size(c) preimages in
//      c'; its in-degree is the weight of c's preimage classes over size(c).
//   4. In-degree peeling gives every cycle of classes its in-tree's weight,
//      garden-of-Eden weight and highest level. The lift: a cycle of p
//      classes of s nodes holds p s nodes on attractors, all images of one
//      another; walking the true successors from the representative gives
//      the true period P, so p s / P attractors of one basin each,
//      W / (p s / P); of these, up to translations, (p s / P) k / L^2, k the
//      translations that map the attractor onto itself. Every division must
//      be exact.
// Checks without a reference: the classes' sizes and the in-trees' weights
// both add up to 2^(L^2), and every division is exact; otherwise the census
// fails with an internal-error line and gives no figures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nucleo/censoAnular.h"
#include "nucleo/reglaTotalistica.h"

namespace atractores {

// The sides the census takes: nodes of L^2 bits in 64, classes counted in
// 32 bits.
inline constexpr std::uint32_t LADO_MINIMO_DEL_CENSO = 3;
inline constexpr std::uint32_t LADO_MAXIMO_DEL_CENSO = 6;

// Bytes the census of an L x L torus takes at its peak. Cannot fail.
std::uint64_t estimarMemoriaDeCensoToroidal(std::uint32_t lado);

// The census of `regla` on the `lado` x `lado` torus (LADO_MINIMO_DEL_CENSO
// to LADO_MAXIMO_DEL_CENSO) with `hilos` threads (at least 1). Returns 1
// with `*censo` filled (`longitud` is L), or 0 with `*error` set to one line
// (no newline) when a check fails, or MOTIVO_DE_PARADA when the caller's stop
// request (nucleo/parada.h) is made. Ends the program like reservarMemoria
// when memory is not there.
int censarReglaTotalistica(ReglaTotalistica regla, std::uint32_t lado, std::uint32_t hilos, CensoDeRegla* censo,
                           std::string* error);

// The least image of `nodo` under the 8 L^2 symmetries, and in `*estabilizador`
// (when not nullptr) how many of them fix it.
std::uint64_t calcularFormaCanonicaToroidal(std::uint64_t nodo, std::uint32_t lado, std::uint32_t* estabilizador);

// The canonical nodes of the torus, ascending, as the census generates them
// (with `hilos` threads), for tests.
std::vector<std::uint64_t> listarNodosCanonicosToroidales(std::uint32_t lado, std::uint32_t hilos);

// The successor of `nodo` by the rule's row table of any side up to 6.
struct FilasDeCenso {
  std::uint32_t lado;
  std::vector<std::uint8_t> filaSiguiente;  // 2^(3 lado) entries
};
FilasDeCenso compilarFilasDeCenso(std::uint32_t lado, ReglaTotalistica regla);
std::uint64_t calcularSucesorToroidal(const FilasDeCenso& filas, std::uint64_t nodo);

}  // namespace atractores

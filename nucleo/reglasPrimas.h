// The rule table and the ring sizes of the two elementary-automaton programs.
#pragma once

#include <cstdint>

namespace atractores {

// The ten rules that both ECA programs sweep, in this order.
inline constexpr std::int32_t reglasPrimas[] = {0, 15, 22, 30, 54, 73, 90, 110, 126, 184};

inline constexpr std::uint32_t LONGITUD_MINIMA_DE_AUTOMATA = 3;
// 2^24 nodes; with 8 bytes per record the per-node files are 128 MiB each.
inline constexpr std::uint32_t LONGITUD_MAXIMA_DE_AUTOMATA = 24;

static_assert(LONGITUD_MAXIMA_DE_AUTOMATA < 64, "a node must fit in 64 bits with room for the ring's wrap");

}  // namespace atractores

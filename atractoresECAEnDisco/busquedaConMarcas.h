// The search that the disk program runs: the rounds one after another over
// visited marks of 2 bits per node held in memory (4 MiB at n = 24), the
// one per-node structure of the search, with the successors from the
// compiled rule. Linear in the number of nodes.
#pragma once

#include <cstdint>

#include "atractoresECAEnDisco/diagramaDeAtractores.h"
#include "atractoresECAEnDisco/fallasEnDisco.h"

namespace atractores::disco {

// The nodes of a walk of the search kept in memory; a longer walk is walked
// again instead.
inline constexpr std::uint64_t CAMINO_EN_MEMORIA = std::uint64_t{1} << 16;

// Appends every attractor to atractores.atr and its (length, offset) to
// atractores.met, keeping at most `nodosPorCamino` nodes (at least 1) of the
// walk under way, and counts them in `*numeroDeAtractores`. Allocates and
// frees its marks. Returns FallaEnDisco::NINGUNA, or the attractor file that
// could not be written.
FallaEnDisco buscarAtractoresConMarcas(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorCamino,
                                       std::uint64_t* numeroDeAtractores);

}  // namespace atractores::disco

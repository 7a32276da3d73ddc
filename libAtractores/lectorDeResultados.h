// Reader of one rule's result directory, for tools that work on diagrams
// written earlier. The four files come from outside the program and are
// checked record by record before anything is kept: a damaged directory
// gives one line that names the file, the record and the fault, and no
// record.
//
// The four files are those drawn in formatoDeResultados.h.
//
// Memory is linear in the nodes: every node number, level, length and basin
// index fits in 32 bits (N <= 31), so the record holds 12 bytes per node
// (successor, level, basin) plus 4 bytes per node on an attractor and 8 per
// attractor: 192 MiB at N = 24; while it names a damaged level it holds 4
// bytes per node more. The check reads each file once and walks the
// successors a constant number of times.
#pragma once

#include <cstdint>

namespace atractores {

// Node numbers, levels and counts are held in 32 bits; 2^31 nodes is the
// largest field that fits, far above any automaton of the system (2^25).
inline constexpr std::uint32_t NUMERO_MAXIMO_DE_CELDAS_LEIDAS = 31;
// Basin index of a node that no basin has claimed yet.
inline constexpr std::uint32_t CUENCA_SIN_ASIGNAR = 0xFFFFFFFFu;

static_assert((std::uint64_t{1} << NUMERO_MAXIMO_DE_CELDAS_LEIDAS) < CUENCA_SIN_ASIGNAR,
              "every node, level and attractor index fits below the unassigned mark");

struct ResultadosDeAtractores {
  std::uint32_t numeroDeCeldas;             // N
  std::uint64_t numeroDeNodos;              // 2^N
  std::uint32_t* idDeNodosSiguientes;       // owned; entry k = successor of node k
  std::uint32_t* niveles;                   // owned; entry k = level of node k
  std::uint64_t numeroDeAtractores;         // A
  std::uint32_t* longitudesDeAtractores;    // owned; entry i = L(i), at least 1
  std::uint32_t* iniciosDeAtractores;       // owned; entry i = O(i) / 8, first node of i in nodosEnAtractores
  std::uint64_t numeroDeNodosEnAtractores;  // L(0) + ... + L(A-1)
  std::uint32_t* nodosEnAtractores;         // owned; the records of atractores.atr in file order
  std::uint32_t* cuencas;                   // owned; entry k = the attractor whose basin holds node k
};

// Reads the four files of `directorio` (a path, with or without a final '/')
// and checks that they hold one complete diagram:
//   - sizes: multiples of 8, the per-node files 8 * 2^N bytes with
//     1 <= N <= NUMERO_MAXIMO_DE_CELDAS_LEIDAS, the count of atractores.met
//     matching its size, atractores.atr as long as the lengths add up to;
//   - atractores.met: lengths of at least 1, offsets O(0) = 0 and
//     O(i+1) = O(i) + 8 L(i), every list inside atractores.atr;
//   - every successor and every listed node a node number;
//   - every list a cycle of the successors, no node listed twice, and no
//     cycle of the successors left out of the lists;
//   - every level the number of steps from its node to the first listed
//     node of the node's trajectory (0 on a listed node), which the
//     successors and the lists fully set: a damaged level is named at the
//     first record that differs, with the level it should hold;
//   - the attractors in ascending order of the smallest node of their
//     basins, each list starting where that node's trajectory meets it.
// Returns a new record owned by the caller (liberarResultadosDeAtractores),
// or nullptr after printing the one line of the first fault found. Ends the
// program with ESTADO_SIN_MEMORIA if the memory is not there.
ResultadosDeAtractores* leerResultadosDeAtractores(const char* directorio);

// Index of the first node of attractor i in nodosEnAtractores is
// iniciosDeAtractores[i]; this is that node. `i` < numeroDeAtractores.
inline std::uint32_t obtenerPrimerNodoDeAtractor(const ResultadosDeAtractores* r, std::uint64_t i) {
  return r->nodosEnAtractores[r->iniciosDeAtractores[i]];
}

// Frees the record and every array it owns. Accepts nullptr.
void liberarResultadosDeAtractores(ResultadosDeAtractores* r);

// Gives every node the basin of the attractor its trajectory reaches, from
// `cuencas` holding its attractor's index on every node of an attractor and
// CUENCA_SIN_ASIGNAR on every other node; every trajectory must end on an
// attractor. Each node is walked over at most twice; no memory. Serves the
// reader and the Python module's diagrams alike.
template <typename Nodo>
void asignarCuencasPorSucesores(std::uint64_t numeroDeNodos, const Nodo* sucesores, std::uint32_t* cuencas) {
  for (std::uint64_t k = 0; k < numeroDeNodos; ++k) {
    Nodo v = static_cast<Nodo>(k);
    while (cuencas[v] == CUENCA_SIN_ASIGNAR) {
      v = sucesores[v];
    }
    const std::uint32_t cuenca = cuencas[v];
    for (v = static_cast<Nodo>(k); cuencas[v] == CUENCA_SIN_ASIGNAR; v = sucesores[v]) {
      cuencas[v] = cuenca;
    }
  }
}

}  // namespace atractores

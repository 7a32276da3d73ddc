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
// attractor. Serves the reader and the Python module's diagrams alike.
//
// A scan up the nodes gives a node whose successor has its basin that same
// basin at once (the successors' basins asked from memory
// ADELANTO_DE_CUENCAS nodes ahead). From any other node a walk follows the
// trajectory to the first node with a basin, then walks it again giving that
// basin to every node on the way. Each step of a walk waits for the memory
// access of the step before, so CAMINOS_DE_CUENCAS walks go side by side, a
// step each in turn, and their accesses overlap. Walks that meet only repeat
// steps: a node's basin is that of the end of its trajectory, whoever gives
// it. Each node is walked over at most twice per walk that reaches it; no
// memory.
inline constexpr int CAMINOS_DE_CUENCAS = 16;
inline constexpr std::uint64_t ADELANTO_DE_CUENCAS = 64;

template <typename Nodo>
void asignarCuencasPorSucesores(std::uint64_t numeroDeNodos, const Nodo* sucesores, std::uint32_t* cuencas) {
  struct Camino {
    Nodo inicio;
    Nodo actual;           // the node this walk looks at next, asked from memory
    std::uint32_t cuenca;  // CUENCA_SIN_ASIGNAR while the walk looks for the end
    bool activo;
  };
  Camino caminos[CAMINOS_DE_CUENCAS];
  std::uint64_t proximo = 0;
  const auto pedir = [&](Camino& c, Nodo v) {
    c.actual = v;
    __builtin_prefetch(&cuencas[v], 1);
    __builtin_prefetch(&sucesores[v]);
  };
  // Starts walk `c` at the next node whose basin the scan cannot give.
  const auto comenzar = [&](Camino& c) {
    for (; proximo < numeroDeNodos; ++proximo) {
      if (proximo + ADELANTO_DE_CUENCAS < numeroDeNodos) {
        __builtin_prefetch(&cuencas[sucesores[proximo + ADELANTO_DE_CUENCAS]]);
      }
      if (cuencas[proximo] != CUENCA_SIN_ASIGNAR) {
        continue;
      }
      const Nodo y = sucesores[proximo];
      if (cuencas[y] != CUENCA_SIN_ASIGNAR) {
        cuencas[proximo] = cuencas[y];
        continue;
      }
      c.inicio = static_cast<Nodo>(proximo);
      c.cuenca = CUENCA_SIN_ASIGNAR;
      c.activo = true;
      pedir(c, y);
      ++proximo;
      return true;
    }
    c.activo = false;
    return false;
  };
  int activos = 0;
  for (Camino& c : caminos) {
    activos += comenzar(c) ? 1 : 0;
  }
  while (activos > 0) {
    for (Camino& c : caminos) {
      if (!c.activo) {
        continue;
      }
      const std::uint32_t cuenca = cuencas[c.actual];
      if (c.cuenca == CUENCA_SIN_ASIGNAR) {  // looking for the end
        if (cuenca == CUENCA_SIN_ASIGNAR) {
          pedir(c, sucesores[c.actual]);
        } else {
          c.cuenca = cuenca;
          pedir(c, c.inicio);
        }
      } else if (cuenca == CUENCA_SIN_ASIGNAR) {  // giving it on the way back
        cuencas[c.actual] = c.cuenca;
        pedir(c, sucesores[c.actual]);
      } else if (!comenzar(c)) {
        --activos;
      }
    }
  }
}

}  // namespace atractores

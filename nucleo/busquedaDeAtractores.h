// The attractor search and the level assignment, written once for every
// diagram that keeps its per-node values in memory (the ring and the torus).
// They touch only the six fields of DiagramaEnMemoria.
//
// Order of the result: attractors are listed in ascending order of the
// smallest node of their basin, each one starting at the node where the
// trajectory of that smallest node meets the cycle. The result files are
// written in this order.
//
// Cost: the search marks each node once and walks each cycle once more, with
// a round history of 4 bytes per node while it runs; the level assignment
// follows each trajectory once. Both are linear in the number of nodes.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "libAtractores/arreglosDinamicos.h"
#include "libAtractores/utilidades.h"

namespace atractores {

template <typename D>
concept DiagramaEnMemoria = requires(D d) {
  { d.numeroDeNodos } -> std::convertible_to<std::uint64_t>;
  { d.idDeNodosSiguientes } -> std::convertible_to<std::uint64_t*>;
  { d.niveles } -> std::convertible_to<std::uint64_t*>;
  { d.atractores } -> std::convertible_to<ArregloDinamicoDeArreglosDinamicosDeEnteros*>;
  { d.nodosEnAtractores } -> std::convertible_to<ArregloDinamicoDeEnteros*>;
  { d.numeroDeNiveles } -> std::convertible_to<std::uint64_t>;
};

namespace detalle {

// The nodes of the walk under way, in the order walked. Grows by doubling and
// is reused from walk to walk, so that a walk costs no allocation.
struct CaminoDeNodos {
  std::uint64_t* nodos = nullptr;
  std::uint64_t longitud = 0;
  std::uint64_t capacidad = 0;
  CaminoDeNodos() = default;
  CaminoDeNodos(const CaminoDeNodos&) = delete;
  CaminoDeNodos& operator=(const CaminoDeNodos&) = delete;
  ~CaminoDeNodos() { std::free(nodos); }
};

inline void agregarACamino(CaminoDeNodos& camino, std::uint64_t nodo) {
  if (camino.longitud == camino.capacidad) {
    camino.capacidad = camino.capacidad == 0 ? 1024 : 2 * camino.capacidad;
    camino.nodos = static_cast<std::uint64_t*>(redimensionarMemoria(camino.nodos, camino.capacidad * sizeof nodo));
  }
  camino.nodos[camino.longitud++] = nodo;
}

// How many walks the search and the level assignment keep going at once.
inline constexpr int CAMINOS_SIMULTANEOS = 16;

}  // namespace detalle

// Appends every cycle of the successor map to `atractores`, exactly once, in
// the order of the rounds that find them. Expects `atractores` empty. Cannot
// fail.
//
// Rounds start at the lowest node that no earlier round has visited and mark
// every node they step on with the round's number; a round that comes back
// onto its own mark has closed a new cycle, and the node met twice is the
// cycle's first node; a round that runs onto an earlier round's mark has
// joined a known basin.
//
// Done one round after another, each step waits for the memory access of the
// step before. So several rounds walk at once, a step each in turn, and the
// lower round number wins every node: a round that meets the mark of a later
// round takes the node over and walks on, as it would have found the node
// unvisited had the rounds run one after another. A later round that closes
// a cycle first only claims it: an earlier round whose trajectory reaches the
// same cycle walks it again and overwrites the marks. When all rounds have
// ended, a claim stands exactly when the cycle's first node still carries
// its claimant's mark, and the standing claims, in round order, are the
// attractors that the rounds one after another would have found.
template <DiagramaEnMemoria D>
void calcularAtractoresOptimizandoMemoria(D* d) {
  // Round numbers stay below numeroDeNodos (at most 2^25 here), so 32 bits
  // are enough and halve the memory that the walks stride over.
  using Ronda = std::uint32_t;
  constexpr Ronda sinVisitar = std::numeric_limits<Ronda>::max();
  if (d->numeroDeNodos >= sinVisitar) {
    std::abort();  // no automaton of this system is that large
  }
  const std::uint64_t numeroDeNodos = d->numeroDeNodos;
  const std::uint64_t* siguiente = d->idDeNodosSiguientes;
  auto* historial = static_cast<Ronda*>(reservarMemoriaPorNodo(numeroDeNodos, sizeof(Ronda)));
  std::fill(historial, historial + numeroDeNodos, sinVisitar);

  // Claimed cycles, as (round, cycle array) in the order claimed.
  detalle::CaminoDeNodos rondasQueReclaman;
  detalle::CaminoDeNodos ciclosReclamados;

  // Each walk holds the node it will step on next, whose mark and successor
  // were asked from memory when it was chosen; by the time the walk's turn
  // comes again they have arrived.
  detalle::CaminoDeNodos caminos[detalle::CAMINOS_SIMULTANEOS];
  Ronda rondas[detalle::CAMINOS_SIMULTANEOS] = {};
  std::uint64_t candidato[detalle::CAMINOS_SIMULTANEOS] = {};
  bool activo[detalle::CAMINOS_SIMULTANEOS] = {};
  const auto pedir = [&](int c, std::uint64_t x) {
    candidato[c] = x;
    __builtin_prefetch(&historial[x], 1);
    __builtin_prefetch(&siguiente[x]);
  };
  std::uint64_t proximo = 0;
  Ronda siguienteRonda = 0;
  const auto comenzar = [&](int c) {
    while (proximo < numeroDeNodos && historial[proximo] != sinVisitar) {
      ++proximo;
    }
    if (proximo >= numeroDeNodos) {
      return false;
    }
    rondas[c] = siguienteRonda++;
    historial[proximo] = rondas[c];
    caminos[c].longitud = 0;
    detalle::agregarACamino(caminos[c], proximo);
    pedir(c, siguiente[proximo]);
    ++proximo;
    return true;
  };
  int activos = 0;
  for (int c = 0; c < detalle::CAMINOS_SIMULTANEOS; ++c) {
    activo[c] = comenzar(c);
    activos += activo[c] ? 1 : 0;
  }
  while (activos > 0) {
    for (int c = 0; c < detalle::CAMINOS_SIMULTANEOS; ++c) {
      if (!activo[c]) {
        continue;
      }
      detalle::CaminoDeNodos& camino = caminos[c];
      const Ronda ronda = rondas[c];
      const std::uint64_t x = candidato[c];
      const Ronda marca = historial[x];
      if (marca > ronda) {  // unvisited, or visited by a later round
        historial[x] = ronda;
        detalle::agregarACamino(camino, x);
        pedir(c, siguiente[x]);
        continue;
      }
      if (marca == ronda) {
        std::uint64_t primero = camino.longitud - 1;
        while (camino.nodos[primero] != x) {
          --primero;
        }
        ArregloDinamicoDeEnteros* ciclo = nuevoArregloDinamicoDeEnteros();
        agregarElementosAArregloDinamicoDeEnteros(ciclo, camino.nodos + primero, camino.longitud - primero);
        detalle::agregarACamino(rondasQueReclaman, ronda);
        detalle::agregarACamino(ciclosReclamados, reinterpret_cast<std::uintptr_t>(ciclo));
      }
      activo[c] = comenzar(c);
      activos -= activo[c] ? 0 : 1;
    }
  }

  // Claims end in any order; the attractors go in round order.
  std::uint64_t* orden = static_cast<std::uint64_t*>(reservarMemoria(rondasQueReclaman.longitud * sizeof(std::uint64_t)));
  for (std::uint64_t i = 0; i < rondasQueReclaman.longitud; ++i) {
    orden[i] = i;
  }
  std::sort(orden, orden + rondasQueReclaman.longitud,
            [&](std::uint64_t a, std::uint64_t b) { return rondasQueReclaman.nodos[a] < rondasQueReclaman.nodos[b]; });
  for (std::uint64_t i = 0; i < rondasQueReclaman.longitud; ++i) {
    auto* ciclo = reinterpret_cast<ArregloDinamicoDeEnteros*>(ciclosReclamados.nodos[orden[i]]);
    if (historial[ciclo->elementos[0]] == rondasQueReclaman.nodos[orden[i]]) {
      agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(d->atractores, ciclo);
    } else {
      liberarArregloDinamicoDeEnteros(ciclo);
    }
  }
  std::free(orden);
  std::free(historial);
}

// The same attractors, in the same order and from the same first nodes, by
// the straightforward search: a visited list and a path list, both searched
// from the start at every step, so the time grows with the square of the
// number of nodes. Kept as the reference for the search above.
template <DiagramaEnMemoria D>
void calcularAtractores(D* d) {
  ArregloDinamicoDeEnteros* visitados = nuevoArregloDinamicoDeEnteros();
  for (std::uint64_t inicio = 0; inicio < d->numeroDeNodos; ++inicio) {
    if (arregloDinamicoDeEnterosContiene(visitados, inicio) == 1) {
      continue;
    }
    ArregloDinamicoDeEnteros* camino = nuevoArregloDinamicoDeEnteros();
    std::uint64_t x = inicio;
    do {
      agregarElementoAArregloDinamicoDeEnteros(camino, x);
      x = d->idDeNodosSiguientes[x];
    } while (arregloDinamicoDeEnterosContiene(visitados, x) == 0 && arregloDinamicoDeEnterosContiene(camino, x) == 0);
    const std::uint64_t posicion = indiceDeElementoEnArregloDinamicoDeEnteros(camino, x);
    if (posicion != VALOR_NULO) {
      ArregloDinamicoDeEnteros* ciclo = nuevoArregloDinamicoDeEnteros();
      for (std::uint64_t i = posicion; i < camino->longitud; ++i) {
        agregarElementoAArregloDinamicoDeEnteros(ciclo, camino->elementos[i]);
      }
      agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(d->atractores, ciclo);
    }
    for (std::uint64_t i = 0; i < camino->longitud; ++i) {
      agregarElementoAArregloDinamicoDeEnteros(visitados, camino->elementos[i]);
    }
    liberarArregloDinamicoDeEnteros(camino);
  }
  liberarArregloDinamicoDeEnteros(visitados);
}

// The smallest node whose level is VALOR_NULO, or VALOR_NULO if every node
// has one.
template <DiagramaEnMemoria D>
std::uint64_t indiceDelPrimerNodoSinNivel(const D* d) {
  for (std::uint64_t k = 0; k < d->numeroDeNodos; ++k) {
    if (d->niveles[k] == VALOR_NULO) {
      return k;
    }
  }
  return VALOR_NULO;
}

// Gives every node its level: 0 on an attractor, otherwise one more than its
// successor's; lists the attractors' nodes in `nodosEnAtractores`, and sets
// `numeroDeNiveles` to the highest level + 1. Expects a finished search,
// every level VALOR_NULO and `nodosEnAtractores` empty.
//
// The levels are those of the pass-by-pass definition (pass v gives v + 1 to
// every node whose successor holds v), reached in linear time: from each node
// still without level the trajectory is followed to the first node that has
// one, and the nodes walked then get their levels counted back from it.
//
// A level is the distance of a node to its cycle, whoever computes it, so
// several trajectories are followed at once, each a step in turn: their
// memory accesses do not depend on one another and overlap, where a single
// walk waits for every access. Two walks that meet give the same levels to
// the nodes they share.
template <DiagramaEnMemoria D>
void asignarNivelesANodos(D* d) {
  std::uint64_t* niveles = d->niveles;
  const std::uint64_t* siguiente = d->idDeNodosSiguientes;
  const std::uint64_t numeroDeNodos = d->numeroDeNodos;
  for (std::uint64_t i = 0; i < d->atractores->longitud; ++i) {
    const ArregloDinamicoDeEnteros* ciclo = d->atractores->elementos[i];
    for (std::uint64_t j = 0; j < ciclo->longitud; ++j) {
      niveles[ciclo->elementos[j]] = 0;
    }
  }
  agregarContenidoAArregloDinamicoDeEnteros(d->nodosEnAtractores, d->atractores);

  // As in the search, each walk holds its next node, asked from memory ahead.
  detalle::CaminoDeNodos caminos[detalle::CAMINOS_SIMULTANEOS];
  std::uint64_t candidato[detalle::CAMINOS_SIMULTANEOS] = {};
  bool activo[detalle::CAMINOS_SIMULTANEOS] = {};
  const auto pedir = [&](int c, std::uint64_t x) {
    candidato[c] = x;
    __builtin_prefetch(&niveles[x]);
    __builtin_prefetch(&siguiente[x]);
  };
  std::uint64_t proximo = indiceDelPrimerNodoSinNivel(d);
  std::uint64_t nivelMaximo = 0;
  // Starts walk `c` at the next node without level; false when none is left.
  const auto comenzar = [&](int c) {
    while (proximo < numeroDeNodos && niveles[proximo] != VALOR_NULO) {
      ++proximo;
    }
    if (proximo >= numeroDeNodos) {
      return false;
    }
    caminos[c].longitud = 0;
    detalle::agregarACamino(caminos[c], proximo);
    pedir(c, siguiente[proximo]);
    ++proximo;
    return true;
  };
  int activos = 0;
  for (int c = 0; c < detalle::CAMINOS_SIMULTANEOS; ++c) {
    activo[c] = comenzar(c);
    activos += activo[c] ? 1 : 0;
  }
  while (activos > 0) {
    for (int c = 0; c < detalle::CAMINOS_SIMULTANEOS; ++c) {
      if (!activo[c]) {
        continue;
      }
      detalle::CaminoDeNodos& camino = caminos[c];
      const std::uint64_t x = candidato[c];
      if (niveles[x] == VALOR_NULO) {
        detalle::agregarACamino(camino, x);
        pedir(c, siguiente[x]);
        continue;
      }
      const std::uint64_t nivelDelPrimero = niveles[x] + camino.longitud;
      nivelMaximo = std::max(nivelMaximo, nivelDelPrimero);
      for (std::uint64_t i = 0; i < camino.longitud; ++i) {
        niveles[camino.nodos[i]] = nivelDelPrimero - i;
      }
      activo[c] = comenzar(c);
      activos -= activo[c] ? 0 : 1;
    }
  }
  d->numeroDeNiveles = nivelMaximo + 1;
}

// Prepares the record for the next rule: every level back to VALOR_NULO, and
// `atractores` (with every cycle in it) and `nodosEnAtractores` replaced by
// new empty arrays. The successors and the rule are left for the next rule
// to overwrite.
template <DiagramaEnMemoria D>
void reiniciarDiagramaDeAtractores(D* d) {
  std::fill(d->niveles, d->niveles + d->numeroDeNodos, VALOR_NULO);
  liberarArregloDinamicoDeArreglosDinamicosDeEnteros(d->atractores);
  d->atractores = nuevoArregloDinamicoDeArreglosDinamicosDeEnteros();
  liberarArregloDinamicoDeEnteros(d->nodosEnAtractores);
  d->nodosEnAtractores = nuevoArregloDinamicoDeEnteros();
}

}  // namespace atractores

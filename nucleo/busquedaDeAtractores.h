// The attractor search and the level assignment, written once for every
// diagram that keeps its per-node values in memory (the ring and the torus).
// They touch only the six fields of DiagramaEnMemoria.
//
// Order of the result: attractors are listed in ascending order of the
// smallest node of their basin, each one starting at the node where the
// trajectory of that smallest node meets the cycle. The result files are
// written in this order.
//
// Cost: one walk follows every trajectory once; it finds the cycles and
// gives the levels, with the levels array as its only memory per node (a
// node holds a mark while its trajectory is walked, then its level), and
// without clearing the levels of the rule before. Linear in the number of
// nodes; the level assignment then only lists the attractors' nodes.
#pragma once

#include <algorithm>
#include <atomic>
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include "libAtractores/arreglosDinamicos.h"
#include "libAtractores/memoria.h"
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

// The nodes of a walk, in the order walked. Grows by doubling and is reused
// from walk to walk, so that a walk costs no allocation.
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
    camino.capacidad = camino.capacidad == 0 ? 16 : 2 * camino.capacidad;
    camino.nodos = static_cast<std::uint64_t*>(redimensionarMemoria(camino.nodos, camino.capacidad * sizeof nodo));
  }
  camino.nodos[camino.longitud++] = nodo;
}

// How many walks are followed at once. A step waits for the memory access
// of the step before; steps of different walks do not, so they overlap.
inline constexpr int CAMINOS_SIMULTANEOS = 16;

// While the search runs, `niveles` holds, besides plain levels behind the
// scan for the next start node:
//
//   MARCA | r         a node on the trajectory of round r, without level yet
//   ADELANTADO | v    level v, given to a node that the scan has not reached
//   anything else     ahead of the scan: a node that no walk has reached,
//                     holding VALOR_NULO or a level of the rule before
//
// The scan takes ADELANTADO off as it passes, so that every node holds its
// plain level when the search ends, and the levels of the rule before need
// not be cleared first. Levels stay below the number of nodes, far below
// VALOR_NULO and both flags.
inline constexpr std::uint64_t MARCA = std::uint64_t{1} << 63;
inline constexpr std::uint64_t ADELANTADO = std::uint64_t{1} << 62;
static_assert(VALOR_NULO < ADELANTADO, "a flagged value is neither a level nor VALOR_NULO");

// The walks under way, side by side. Each holds the node it looks at next,
// whose level and successor were asked from memory when it was chosen, so
// that they have arrived by its next turn. Walks start at the nodes whose
// level is not given yet, from the lowest up; `proximo` is where the scan
// for the next start goes on, and `nivelMaximo` the highest level given so
// far, by the scan or by the walks.
// With `conMarcas` the values are those of the search, drawn above; without,
// a node has no level exactly when it holds VALOR_NULO. `avance`, when not
// nullptr, follows `proximo` for a thread that shows the progress.
struct CaminosSimultaneos {
  const std::uint64_t* siguiente;
  std::uint64_t* niveles;
  std::uint64_t numeroDeNodos;
  std::uint64_t proximo;
  std::uint64_t nivelMaximo;
  bool conMarcas;
  std::uint64_t candidato[CAMINOS_SIMULTANEOS];
  bool activo[CAMINOS_SIMULTANEOS];
  std::atomic<std::uint64_t>* avance = nullptr;
};

template <DiagramaEnMemoria D>
CaminosSimultaneos nuevosCaminosSimultaneos(D* d, bool conMarcas) {
  return CaminosSimultaneos{d->idDeNodosSiguientes, d->niveles, d->numeroDeNodos, 0, 0, conMarcas, {}, {}, nullptr};
}

// Whether node `x`, holding `valor`, has its level, for a scan at `limite`.
inline bool tieneNivel(const CaminosSimultaneos& caminos, std::uint64_t x, std::uint64_t valor, std::uint64_t limite) {
  if (!caminos.conMarcas) {
    return valor != VALOR_NULO;
  }
  return (valor & MARCA) == 0 && ((valor & ADELANTADO) != 0 || x < limite);
}

// The level in a value that tieneNivel accepts.
inline std::uint64_t nivelEn(std::uint64_t valor) { return valor & ~ADELANTADO; }

// Walk `c` looks at `x` next.
inline void pedirNodo(CaminosSimultaneos& caminos, int c, std::uint64_t x) {
  caminos.candidato[c] = x;
  __builtin_prefetch(&caminos.niveles[x], 1);
  __builtin_prefetch(&caminos.siguiente[x]);
}

// Starts walk `c` at the next node from `proximo` on whose level is
// VALOR_NULO: `comenzar`(c) prepares the walk, which takes its first step
// there at once. False when no such node is left, and the walk stays idle.
//
// Most trajectories reach a node with a level in one step; such a node
// gets its level here, one more than its successor's, without a walk. The
// successors' levels are asked from memory well ahead, as the scan goes up
// the nodes in order.
template <typename Comenzar, typename Decidir>
[[gnu::always_inline]] inline bool comenzarCamino(CaminosSimultaneos& caminos, int c, Comenzar& comenzar,
                                                  Decidir& decidir) {
  constexpr std::uint64_t adelanto = 64;
  std::uint64_t* niveles = caminos.niveles;
  const std::uint64_t* siguiente = caminos.siguiente;
  const std::uint64_t numeroDeNodos = caminos.numeroDeNodos;
  std::uint64_t s = caminos.proximo;
  for (; s < numeroDeNodos; ++s) {
    if (s + adelanto < numeroDeNodos) {
      __builtin_prefetch(&niveles[siguiente[s + adelanto]]);
    }
    const std::uint64_t valor = niveles[s];
    if (caminos.conMarcas && (valor & (MARCA | ADELANTADO)) != 0) {
      if ((valor & MARCA) == 0) {
        niveles[s] = nivelEn(valor);
      }
      continue;
    }
    if (!caminos.conMarcas && valor != VALOR_NULO) {
      continue;
    }
    const std::uint64_t y = siguiente[s];
    const std::uint64_t valorDelSiguiente = niveles[y];
    if (!tieneNivel(caminos, y, valorDelSiguiente, s)) {
      break;
    }
    niveles[s] = nivelEn(valorDelSiguiente) + 1;
    caminos.nivelMaximo = std::max(caminos.nivelMaximo, niveles[s]);
  }
  caminos.proximo = s;
  caminos.activo[c] = s < numeroDeNodos;
  if (caminos.activo[c]) {
    comenzar(c);
    decidir(c, s);  // a node without level: every walk steps on
    pedirNodo(caminos, c, siguiente[s]);
  }
  caminos.proximo = s + 1;
  if (caminos.avance != nullptr) {
    caminos.avance->store(s, std::memory_order_relaxed);
  }
  return caminos.activo[c];
}

// Follows walks from every node without level until none is left, a step of
// each walk in turn. `decidir`(c, x) is the step of walk `c` at the node `x`
// it looks at: true steps on to the successor of x, false ends the walk, and
// the next one starts in its place.
template <typename Comenzar, typename Decidir>
void recorrerCaminos(CaminosSimultaneos& caminos, Comenzar&& comenzar, Decidir&& decidir) {
  int activos = 0;
  for (int c = 0; c < CAMINOS_SIMULTANEOS; ++c) {
    activos += comenzarCamino(caminos, c, comenzar, decidir) ? 1 : 0;
  }
  while (activos > 0) {
    for (int c = 0; c < CAMINOS_SIMULTANEOS; ++c) {
      if (!caminos.activo[c]) {
        continue;
      }
      const std::uint64_t x = caminos.candidato[c];
      if (decidir(c, x)) {
        pedirNodo(caminos, c, caminos.siguiente[x]);
      } else if (!comenzarCamino(caminos, c, comenzar, decidir)) {
        --activos;
      }
    }
  }
}

// A round of the search: its number, the nodes it marked in order, and the
// node it ended on: one that held a level or the mark of an earlier round,
// or its own mark, where it closed a cycle. `tomada` says that an earlier
// round took over one of its nodes while it walked.
struct Ronda {
  std::uint64_t numero = 0;
  CaminoDeNodos camino;
  std::uint64_t ultimo = 0;
  bool tomada = false;
};

// The rounds that ended and wait for their levels: a heap with the lowest
// round first, and the records that no round uses, kept for reuse. Owns
// every record in both.
struct RondasEnEspera {
  Ronda** enEspera = nullptr;
  std::uint64_t numeroEnEspera = 0;
  std::uint64_t capacidadEnEspera = 0;
  Ronda** libres = nullptr;
  std::uint64_t numeroDeLibres = 0;
  std::uint64_t capacidadDeLibres = 0;
  RondasEnEspera() = default;
  RondasEnEspera(const RondasEnEspera&) = delete;
  RondasEnEspera& operator=(const RondasEnEspera&) = delete;
  ~RondasEnEspera() {
    for (std::uint64_t i = 0; i < numeroEnEspera; ++i) {
      enEspera[i]->~Ronda();
      std::free(enEspera[i]);
    }
    for (std::uint64_t i = 0; i < numeroDeLibres; ++i) {
      libres[i]->~Ronda();
      std::free(libres[i]);
    }
    std::free(enEspera);
    std::free(libres);
  }
};

inline void agregarRonda(Ronda**& arreglo, std::uint64_t& numero, std::uint64_t& capacidad, Ronda* ronda) {
  if (numero == capacidad) {
    capacidad = capacidad == 0 ? 64 : 2 * capacidad;
    arreglo = static_cast<Ronda**>(redimensionarMemoria(arreglo, capacidad * sizeof(Ronda*)));
  }
  arreglo[numero++] = ronda;
}

// A record for a new round, from those kept or a new one; the caller owns it.
inline Ronda* tomarRonda(RondasEnEspera& rondas) {
  return rondas.numeroDeLibres > 0 ? rondas.libres[--rondas.numeroDeLibres]
                                   : new (reservarMemoria(sizeof(Ronda))) Ronda();
}

// Takes `ronda` as a record to reuse.
inline void devolverRonda(RondasEnEspera& rondas, Ronda* ronda) {
  agregarRonda(rondas.libres, rondas.numeroDeLibres, rondas.capacidadDeLibres, ronda);
}

inline bool vaDespues(const Ronda* a, const Ronda* b) { return a->numero > b->numero; }

// Takes the ended `ronda` into the wait.
inline void esperarRonda(RondasEnEspera& rondas, Ronda* ronda) {
  agregarRonda(rondas.enEspera, rondas.numeroEnEspera, rondas.capacidadEnEspera, ronda);
  std::push_heap(rondas.enEspera, rondas.enEspera + rondas.numeroEnEspera, vaDespues);
}

// Gives levels to the nodes that round `ronda` still marks, every earlier
// round having given its own or being sure not to touch them; appends its
// cycle to `atractores` when it closed one that no earlier round reached.
// Returns the highest level given.
//
// A round that closed a cycle whose first node still carries its mark found
// a new attractor: an earlier round reaching the cycle would have walked it
// all and taken that node over. Its cycle's nodes get 0, and the nodes before
// count up from there. Otherwise the node it ended on has its level by now,
// and the nodes count up from that. Going back along the trajectory, a node
// that an earlier round took over already holds its level, and the count
// goes on from it.
template <DiagramaEnMemoria D>
[[gnu::always_inline]] inline std::uint64_t escribirNivelesDeRonda(D* d, const Ronda& ronda, std::uint64_t limite) {
  std::uint64_t* niveles = d->niveles;
  const std::uint64_t marca = MARCA | ronda.numero;
  const std::uint64_t* nodos = ronda.camino.nodos;
  std::uint64_t hasta = ronda.camino.longitud;
  // A node that the scan has not reached gets its level flagged.
  const auto adelantado = [limite](std::uint64_t x) { return x >= limite ? ADELANTADO : 0; };
  std::uint64_t nivel = niveles[ronda.ultimo];
  if (nivel == marca) {  // only this round writes its mark: it closed a cycle
    std::uint64_t primero = hasta - 1;
    while (nodos[primero] != ronda.ultimo) {
      --primero;
    }
    ArregloDinamicoDeEnteros* ciclo = nuevoArregloDinamicoDeEnteros();
    try {
      agregarElementosAArregloDinamicoDeEnteros(ciclo, nodos + primero, hasta - primero);
      agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(d->atractores, ciclo);
    } catch (...) {  // memory that ran out under a MemoriaRecuperable
      liberarArregloDinamicoDeEnteros(ciclo);
      throw;
    }
    for (std::uint64_t i = primero; i < hasta; ++i) {
      niveles[nodos[i]] = adelantado(nodos[i]);
    }
    hasta = primero;
    nivel = 0;
  }
  nivel = nivelEn(nivel);
  for (std::uint64_t i = hasta; i-- > 0;) {
    const std::uint64_t x = nodos[i];
    nivel = niveles[x] == marca ? nivel + 1 : nivelEn(niveles[x]);
    niveles[x] = nivel | adelantado(x);
  }
  return nivel;
}

}  // namespace detalle

// Appends every cycle of the successor map to `atractores`, exactly once, in
// the order of the rounds that find them, and gives every node its level:
// `niveles` and `numeroDeNiveles` are then those of asignarNivelesANodos.
// Expects `atractores` empty; `niveles` may hold VALOR_NULO or the levels of
// an earlier rule, which it overwrites. Memory that runs out ends the
// program, or under a MemoriaRecuperable throws std::bad_alloc with nothing
// held but what `d` owns (the attractors found so far).
//
// Rounds start at the lowest node that no walk has reached and mark every
// node they step on with the round's number. A round that comes back onto its own
// mark has closed a new cycle, and the node met twice is the cycle's first
// node; a round that runs onto a level, or onto the mark of an earlier
// round, has joined a known basin.
//
// Several rounds walk at once, a step each in turn, and the lower round
// number wins every node: a round that meets the mark of a later round takes
// the node over and walks on, as it would have found the node unvisited had
// the rounds run one after another. A later round that closes a cycle first
// only claims it: an earlier round whose trajectory reaches the cycle walks
// it again and takes over its first node.
//
// A round that ran onto a level and lost no node gives its levels at once:
// they count up from that level. Any other round waits until no earlier
// round walks or waits; then a claim stands when its first node still
// carries the claimant's mark, and the node where the round ended holds its
// level. Waiting rounds give theirs lowest first, so the standing claims
// reach `atractores` in round order.
//
// With `avance`, the scan's position (0 to numeroDeNodos) is stored there as
// it goes up the nodes, for another thread to read.
template <DiagramaEnMemoria D>
void calcularAtractoresOptimizandoMemoria(D* d, std::atomic<std::uint64_t>* avance = nullptr) {
  if (d->numeroDeNodos >= VALOR_NULO) {
    std::fprintf(stderr, "calcularAtractoresOptimizandoMemoria: %llu nodos no caben en sus marcas (hasta %llu)\n",
                 static_cast<unsigned long long>(d->numeroDeNodos), static_cast<unsigned long long>(VALOR_NULO - 1));
    std::abort();
  }
  using detalle::Ronda;
  std::uint64_t* niveles = d->niveles;
  detalle::CaminosSimultaneos caminos = detalle::nuevosCaminosSimultaneos(d, true);
  caminos.avance = avance;
  detalle::RondasEnEspera rondas;
  Ronda* rondaDelCamino[detalle::CAMINOS_SIMULTANEOS] = {};
  // The rounds still walking go with the search when memory runs out under a
  // MemoriaRecuperable; at the normal end each is handed back and cleared.
  struct RondasQueCaminan {
    Ronda** rondas;
    ~RondasQueCaminan() {
      for (int c = 0; c < detalle::CAMINOS_SIMULTANEOS; ++c) {
        if (rondas[c] != nullptr) {
          rondas[c]->~Ronda();
          std::free(rondas[c]);
        }
      }
    }
  } queCaminan{rondaDelCamino};
  std::uint64_t marcaDelCamino[detalle::CAMINOS_SIMULTANEOS] = {};  // MARCA | the walk's round
  std::uint64_t siguienteRonda = 0;
  // The waiting rounds whose every earlier round has given its levels, given
  // theirs now; `terminado` is the walk that has just ended.
  const auto escribirRondasEnEspera = [&](int terminado) {
    std::uint64_t primeraQueCamina = std::numeric_limits<std::uint64_t>::max();
    for (int c = 0; c < detalle::CAMINOS_SIMULTANEOS; ++c) {
      if (c != terminado && caminos.activo[c]) {
        primeraQueCamina = std::min(primeraQueCamina, rondaDelCamino[c]->numero);
      }
    }
    while (rondas.numeroEnEspera > 0 && rondas.enEspera[0]->numero < primeraQueCamina) {
      Ronda* ronda = rondas.enEspera[0];
      std::pop_heap(rondas.enEspera, rondas.enEspera + rondas.numeroEnEspera--, detalle::vaDespues);
      try {
        caminos.nivelMaximo =
            std::max(caminos.nivelMaximo, detalle::escribirNivelesDeRonda(d, *ronda, caminos.proximo));
        detalle::devolverRonda(rondas, ronda);
      } catch (...) {  // memory that ran out under a MemoriaRecuperable: the round is in no list
        ronda->~Ronda();
        std::free(ronda);
        throw;
      }
    }
  };
  detalle::recorrerCaminos(
      caminos,
      [&](int c) {
        if (rondaDelCamino[c] == nullptr) {
          rondaDelCamino[c] = detalle::tomarRonda(rondas);
        }
        Ronda& ronda = *rondaDelCamino[c];
        ronda.numero = siguienteRonda++;
        marcaDelCamino[c] = detalle::MARCA | ronda.numero;
        ronda.camino.longitud = 0;
        ronda.tomada = false;
      },
      [&](int c, std::uint64_t x) {
        Ronda& ronda = *rondaDelCamino[c];
        const std::uint64_t marca = marcaDelCamino[c];
        const std::uint64_t valor = niveles[x];
        const bool alcanzado = (valor & (detalle::MARCA | detalle::ADELANTADO)) != 0 || x < caminos.proximo;
        if (!alcanzado || valor > marca) {  // unvisited, or marked by a later round
          if (alcanzado) {
            for (int otro = 0; otro < detalle::CAMINOS_SIMULTANEOS; ++otro) {
              if (caminos.activo[otro] && marcaDelCamino[otro] == valor) {
                rondaDelCamino[otro]->tomada = true;
              }
            }
          }
          niveles[x] = marca;
          detalle::agregarACamino(ronda.camino, x);
          return true;
        }
        ronda.ultimo = x;
        if ((valor & detalle::MARCA) == 0 && !ronda.tomada) {
          caminos.nivelMaximo =
              std::max(caminos.nivelMaximo, detalle::escribirNivelesDeRonda(d, ronda, caminos.proximo));
        } else {
          detalle::esperarRonda(rondas, &ronda);
          rondaDelCamino[c] = nullptr;
        }
        if (rondas.numeroEnEspera > 0) {
          escribirRondasEnEspera(c);
        }
        return false;
      });
  d->numeroDeNiveles = caminos.nivelMaximo + 1;
  for (Ronda*& ronda : rondaDelCamino) {
    if (ronda != nullptr) {
      detalle::devolverRonda(rondas, ronda);
      ronda = nullptr;
    }
  }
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
// `numeroDeNiveles` to the highest level + 1. Expects `atractores` to hold
// every cycle and `nodosEnAtractores` empty; whatever `niveles` holds, the
// levels are those of the pass-by-pass definition. After
// calcularAtractoresOptimizandoMemoria, which gave them already
// (`numeroDeNiveles` is 0 until some operation has), it only lists the nodes.
//
// The pass-by-pass definition (pass v gives v + 1 to every node whose
// successor holds v) is reached in linear time: from each node still without
// level the trajectory is followed to the first node that has one, and the
// nodes walked then get their levels counted back from it. A level is the
// distance of a node to its cycle, whoever computes it, so walks that meet
// give the same levels to the nodes they share.
template <DiagramaEnMemoria D>
void asignarNivelesANodos(D* d) {
  agregarContenidoAArregloDinamicoDeEnteros(d->nodosEnAtractores, d->atractores);
  if (d->numeroDeNiveles != 0) {
    return;
  }
  std::uint64_t* niveles = d->niveles;
  std::fill(niveles, niveles + d->numeroDeNodos, VALOR_NULO);
  for (std::uint64_t i = 0; i < d->nodosEnAtractores->longitud; ++i) {
    niveles[d->nodosEnAtractores->elementos[i]] = 0;
  }
  detalle::CaminosSimultaneos caminos = detalle::nuevosCaminosSimultaneos(d, false);
  detalle::CaminoDeNodos caminoDe[detalle::CAMINOS_SIMULTANEOS];
  detalle::recorrerCaminos(
      caminos, [&](int c) { caminoDe[c].longitud = 0; },
      [&](int c, std::uint64_t x) {
        detalle::CaminoDeNodos& camino = caminoDe[c];
        if (niveles[x] == VALOR_NULO) {
          detalle::agregarACamino(camino, x);
          return true;
        }
        const std::uint64_t nivelDelPrimero = niveles[x] + camino.longitud;
        caminos.nivelMaximo = std::max(caminos.nivelMaximo, nivelDelPrimero);
        for (std::uint64_t i = 0; i < camino.longitud; ++i) {
          niveles[camino.nodos[i]] = nivelDelPrimero - i;
        }
        return false;
      });
  d->numeroDeNiveles = caminos.nivelMaximo + 1;
}

// Prepares the record for the next rule: `numeroDeNiveles` to 0, and
// `atractores` (with every cycle in it) and `nodosEnAtractores` replaced by
// new empty arrays. `niveles` keeps the rule's levels: the next search gives
// every node its level without reading them (a node that no walk of that
// search has reached is told apart by where it lies), and
// asignarNivelesANodos, when no search gave the levels, fills them with
// VALOR_NULO itself. The successors and the rule are left for the next rule
// to overwrite.
template <DiagramaEnMemoria D>
void reiniciarDiagramaDeAtractores(D* d) {
  d->numeroDeNiveles = 0;
  liberarArregloDinamicoDeArreglosDinamicosDeEnteros(d->atractores);
  d->atractores = nuevoArregloDinamicoDeArreglosDinamicosDeEnteros();
  liberarArregloDinamicoDeEnteros(d->nodosEnAtractores);
  d->nodosEnAtractores = nuevoArregloDinamicoDeEnteros();
}

}  // namespace atractores

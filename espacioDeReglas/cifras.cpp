#include "espacioDeReglas/cifras.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "libAtractores/utilidades.h"

namespace atractores::espacio {

namespace {

using Etiqueta = std::uint32_t;
constexpr Etiqueta SIN_CUENCA = std::numeric_limits<Etiqueta>::max();
constexpr int CAMINOS_SIMULTANEOS = 16;

// Gives every node in `cuenca` the index of the attractor it drains into.
// Nodes on attractors get their own index first; from every other node the
// trajectory is followed to the first node that has one, and the nodes walked
// take it. Several walks go at once, a step each in turn, so that their
// memory accesses overlap.
void asignarCuencas(std::uint64_t numeroDeNodos, const std::uint64_t* siguiente,
                    const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores, Etiqueta* cuenca) {
  std::fill(cuenca, cuenca + numeroDeNodos, SIN_CUENCA);
  for (std::uint64_t i = 0; i < atractores->longitud; ++i) {
    const ArregloDinamicoDeEnteros* ciclo = atractores->elementos[i];
    for (std::uint64_t j = 0; j < ciclo->longitud; ++j) {
      cuenca[ciclo->elementos[j]] = static_cast<Etiqueta>(i);
    }
  }
  std::vector<std::uint64_t> caminos[CAMINOS_SIMULTANEOS];
  std::uint64_t candidato[CAMINOS_SIMULTANEOS] = {};
  bool activo[CAMINOS_SIMULTANEOS] = {};
  const auto pedir = [&](int c, std::uint64_t x) {
    candidato[c] = x;
    __builtin_prefetch(&cuenca[x]);
    __builtin_prefetch(&siguiente[x]);
  };
  std::uint64_t proximo = 0;
  const auto comenzar = [&](int c) {
    while (proximo < numeroDeNodos && cuenca[proximo] != SIN_CUENCA) {
      ++proximo;
    }
    if (proximo >= numeroDeNodos) {
      return false;
    }
    caminos[c].clear();
    caminos[c].push_back(proximo);
    pedir(c, siguiente[proximo]);
    ++proximo;
    return true;
  };
  int activos = 0;
  for (int c = 0; c < CAMINOS_SIMULTANEOS; ++c) {
    activo[c] = comenzar(c);
    activos += activo[c] ? 1 : 0;
  }
  while (activos > 0) {
    for (int c = 0; c < CAMINOS_SIMULTANEOS; ++c) {
      if (!activo[c]) {
        continue;
      }
      const std::uint64_t x = candidato[c];
      if (cuenca[x] == SIN_CUENCA) {
        caminos[c].push_back(x);
        pedir(c, siguiente[x]);
        continue;
      }
      // Two walks that meet give the same basin to the nodes they share.
      const Etiqueta destino = cuenca[x];
      for (const std::uint64_t nodo : caminos[c]) {
        cuenca[nodo] = destino;
      }
      activo[c] = comenzar(c);
      activos -= activo[c] ? 0 : 1;
    }
  }
}

// The root of `i` in the forest `padre`, halving the path on the way.
Etiqueta buscarRaiz(Etiqueta* padre, Etiqueta i) {
  while (padre[i] != i) {
    padre[i] = padre[padre[i]];
    i = padre[i];
  }
  return i;
}

std::string escribirEspectro(const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores) {
  std::map<std::uint64_t, std::uint64_t> periodos;
  std::uint64_t ultimo = 0;
  std::uint64_t* cuenta = nullptr;
  for (std::uint64_t i = 0; i < atractores->longitud; ++i) {
    const std::uint64_t periodo = atractores->elementos[i]->longitud;
    if (cuenta == nullptr || periodo != ultimo) {
      cuenta = &periodos[periodo];
      ultimo = periodo;
    }
    ++*cuenta;
  }
  std::string espectro;
  for (const auto& [periodo, cuantos] : periodos) {
    if (!espectro.empty()) {
      espectro += ' ';
    }
    espectro += std::to_string(periodo) + ":" + std::to_string(cuantos);
  }
  return espectro;
}

}  // namespace

std::uint32_t numeroDeGeneradores(const Simetria& s) { return s.reticula == Reticula::anillo ? 1 : 2; }

std::uint64_t trasladarNodo(const Simetria& s, std::uint32_t k, std::uint64_t nodo) {
  const std::uint32_t lado = s.lado;
  if (s.reticula == Reticula::anillo) {
    // Cell i moves to cell i+1: one bit lower, cell n-1 round to cell 0.
    return (nodo >> 1) | ((nodo & 1) << (lado - 1));
  }
  const std::uint32_t celdas = lado * lado;
  if (k == 0) {
    // Every row's column j moves to column j+1, the last column round to 0.
    std::uint64_t ultimasColumnas = 0;
    for (std::uint32_t i = 0; i < lado; ++i) {
      ultimasColumnas |= std::uint64_t{1} << (i * lado);
    }
    return ((nodo >> 1) & ~(ultimasColumnas << (lado - 1))) | ((nodo & ultimasColumnas) << (lado - 1));
  }
  // Row i moves to row i+1, the last row round to row 0.
  const std::uint64_t ultimaFila = (std::uint64_t{1} << lado) - 1;
  return (nodo >> lado) | ((nodo & ultimaFila) << (celdas - lado));
}

void calcularCifras(std::uint64_t numeroDeNodos, const std::uint64_t* idDeNodosSiguientes,
                    const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores, std::uint64_t numeroDeNiveles,
                    const Simetria& simetria, FilaDeTabla* fila) {
  const std::uint64_t numeroDeAtractores = atractores->longitud;
  fila->atractores = numeroDeAtractores;
  fila->espectro = escribirEspectro(atractores);
  fila->nodosEnAtractores = 0;
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    fila->nodosEnAtractores += atractores->elementos[i]->longitud;
  }
  fila->nivelMaximo = numeroDeNiveles - 1;

  // In-degrees first; the same array then holds the basins.
  auto* porNodo = static_cast<Etiqueta*>(reservarMemoriaPorNodo(numeroDeNodos, sizeof(Etiqueta)));
  std::fill(porNodo, porNodo + numeroDeNodos, 0);
  for (std::uint64_t x = 0; x < numeroDeNodos; ++x) {
    ++porNodo[idDeNodosSiguientes[x]];
  }
  fila->jardinesDelEden = 0;
  fila->gradoDeEntradaMaximo = 0;
  for (std::uint64_t x = 0; x < numeroDeNodos; ++x) {
    fila->jardinesDelEden += porNodo[x] == 0 ? 1 : 0;
    fila->gradoDeEntradaMaximo = std::max<std::uint64_t>(fila->gradoDeEntradaMaximo, porNodo[x]);
  }

  asignarCuencas(numeroDeNodos, idDeNodosSiguientes, atractores, porNodo);
  auto* porAtractor = static_cast<Etiqueta*>(reservarMemoria(numeroDeAtractores * sizeof(Etiqueta)));
  std::fill(porAtractor, porAtractor + numeroDeAtractores, 0);
  for (std::uint64_t x = 0; x < numeroDeNodos; ++x) {
    ++porAtractor[porNodo[x]];
  }
  fila->cuencaMayor = *std::max_element(porAtractor, porAtractor + numeroDeAtractores);
  fila->fraccionDeCuencaMayor = static_cast<double>(fila->cuencaMayor) / static_cast<double>(numeroDeNodos);

  // A translation maps the attractor holding node x onto the one holding the
  // translate of x; the orbits are the trees of a forest joined along these
  // maps, counted by their roots.
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    porAtractor[i] = static_cast<Etiqueta>(i);
  }
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    const std::uint64_t primero = atractores->elementos[i]->elementos[0];
    for (std::uint32_t k = 0; k < numeroDeGeneradores(simetria); ++k) {
      const Etiqueta a = buscarRaiz(porAtractor, static_cast<Etiqueta>(i));
      const Etiqueta b = buscarRaiz(porAtractor, porNodo[trasladarNodo(simetria, k, primero)]);
      porAtractor[std::max(a, b)] = std::min(a, b);
    }
  }
  fila->orbitas = 0;
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    fila->orbitas += porAtractor[i] == i ? 1 : 0;
  }
  std::free(porAtractor);
  std::free(porNodo);
}

std::uint64_t contarOrbitasDirectamente(const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                                        const Simetria& simetria) {
  // Every translate of the lattice: all products of powers of the generators.
  const std::uint32_t potencias = simetria.lado;
  std::set<std::vector<std::uint64_t>> nombres;
  for (std::uint64_t i = 0; i < atractores->longitud; ++i) {
    const ArregloDinamicoDeEnteros* ciclo = atractores->elementos[i];
    std::vector<std::uint64_t> menor;
    const std::uint32_t combinaciones = numeroDeGeneradores(simetria) == 1 ? potencias : potencias * potencias;
    for (std::uint32_t c = 0; c < combinaciones; ++c) {
      std::vector<std::uint64_t> trasladado(ciclo->elementos, ciclo->elementos + ciclo->longitud);
      for (std::uint64_t& nodo : trasladado) {
        for (std::uint32_t p = 0; p < c % potencias; ++p) {
          nodo = trasladarNodo(simetria, 0, nodo);
        }
        for (std::uint32_t p = 0; p < c / potencias; ++p) {
          nodo = trasladarNodo(simetria, 1, nodo);
        }
      }
      std::sort(trasladado.begin(), trasladado.end());
      if (c == 0 || trasladado < menor) {
        menor = trasladado;
      }
    }
    nombres.insert(menor);
  }
  return nombres.size();
}

}  // namespace atractores::espacio

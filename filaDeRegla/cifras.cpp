#include "filaDeRegla/cifras.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "libAtractores/memoria.h"

namespace atractores {

namespace {

using Etiqueta = std::uint32_t;

// How far ahead the basin pass asks for the basin it will read.
constexpr std::uint64_t DISTANCIA_DE_PEDIDO = 16;

// Gives every node in `cuenca` the index of the attractor it drains into.
// The nodes on attractors get their own attractor's; then every other node,
// in ascending order of level, takes its successor's, which is known by then.
// The order is a counting sort of the (node, successor) pairs by level into
// `orden`, filled reading the successors in node order; the steps of the pass
// do not depend on one another, so their memory accesses overlap.
void asignarCuencas(std::uint64_t numeroDeNodos, const std::uint64_t* siguiente, const std::uint64_t* niveles,
                    std::uint64_t numeroDeNiveles, const std::uint64_t* nodosEnAtractores,
                    const std::vector<std::uint64_t>& longitudes, Etiqueta* cuenca, ParDeNodos* orden) {
  std::uint64_t k = 0;
  for (std::uint64_t i = 0; i < longitudes.size(); ++i) {
    for (std::uint64_t j = 0; j < longitudes[i]; ++j) {
      cuenca[nodosEnAtractores[k++]] = static_cast<Etiqueta>(i);
    }
  }
  // inicioDeNivel[v] = where level v begins in `orden`; level 0 is left out.
  std::vector<std::uint64_t> inicioDeNivel(numeroDeNiveles + 1, 0);
  for (std::uint64_t x = 0; x < numeroDeNodos; ++x) {
    ++inicioDeNivel[niveles[x]];
  }
  std::uint64_t fuera = 0;
  for (std::uint64_t v = 1; v < numeroDeNiveles; ++v) {
    const std::uint64_t cuantos = inicioDeNivel[v];
    inicioDeNivel[v] = fuera;
    fuera += cuantos;
  }
  for (std::uint64_t x = 0; x < numeroDeNodos; ++x) {
    const std::uint64_t nivel = niveles[x];
    if (nivel != 0) {
      orden[inicioDeNivel[nivel]++] = {static_cast<Etiqueta>(x), static_cast<Etiqueta>(siguiente[x])};
    }
  }
  for (std::uint64_t p = 0; p < fuera; ++p) {
    if (p + DISTANCIA_DE_PEDIDO < fuera) {
      __builtin_prefetch(&cuenca[orden[p + DISTANCIA_DE_PEDIDO].sucesor]);
      __builtin_prefetch(&cuenca[orden[p + DISTANCIA_DE_PEDIDO].nodo], 1);
    }
    cuenca[orden[p].nodo] = cuenca[orden[p].sucesor];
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

}  // namespace

std::string componerEspectro(const std::vector<ClaseDeAtractores>& clases) {
  std::map<std::uint64_t, std::uint64_t> periodos;
  for (const ClaseDeAtractores& clase : clases) {
    periodos[clase.periodo] += clase.atractores;
  }
  std::string espectro;
  for (const auto& [periodo, cuantos] : periodos) {
    if (!espectro.empty()) {
      espectro += ' ';
    }
    espectro += std::to_string(periodo);
    espectro += ':';
    espectro += std::to_string(cuantos);
  }
  return espectro;
}

void vaciarMemoriaDeCifras(MemoriaDeCifras* m) {
  std::free(m->porNodo);
  std::free(m->orden);
  *m = MemoriaDeCifras{};
}

void calcularCifras(const DiagramaParaCifras& d, const Simetria& simetria, MemoriaDeCifras* m, FilaDeTabla* fila,
                    bool representantes) {
  const std::uint64_t numeroDeNodos = d.numeroDeNodos;
  if (m->capacidad < numeroDeNodos) {
    vaciarMemoriaDeCifras(m);
    m->porNodo = static_cast<Etiqueta*>(reservarMemoriaPorNodo(numeroDeNodos, sizeof(Etiqueta)));
    m->orden = static_cast<ParDeNodos*>(reservarMemoriaPorNodo(numeroDeNodos, sizeof(ParDeNodos)));
    m->capacidad = numeroDeNodos;
  }
  const std::uint64_t numeroDeAtractores = d.atractores->longitud;
  // The attractors are read once; from here on only flat arrays.
  std::vector<std::uint64_t> longitudes(numeroDeAtractores);
  fila->nodosEnAtractores = 0;
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    longitudes[i] = d.atractores->elementos[i]->longitud;
    fila->nodosEnAtractores += longitudes[i];
  }
  fila->atractores = numeroDeAtractores;
  fila->nivelMaximo = d.numeroDeNiveles - 1;

  // In-degrees first; the same array then holds the basins.
  Etiqueta* porNodo = m->porNodo;
  std::fill(porNodo, porNodo + numeroDeNodos, 0);
  for (std::uint64_t x = 0; x < numeroDeNodos; ++x) {
    ++porNodo[d.idDeNodosSiguientes[x]];
  }
  fila->jardinesDelEden = 0;
  fila->gradoDeEntradaMaximo = 0;
  // Bit x: node x has no predecessor; kept for the classes once porNodo
  // holds the basins.
  std::vector<std::uint64_t> jardin((numeroDeNodos + 63) / 64, 0);
  for (std::uint64_t x = 0; x < numeroDeNodos; ++x) {
    fila->jardinesDelEden += porNodo[x] == 0 ? 1 : 0;
    jardin[x / 64] |= std::uint64_t{porNodo[x] == 0 ? 1U : 0U} << (x % 64);
    fila->gradoDeEntradaMaximo = std::max<std::uint64_t>(fila->gradoDeEntradaMaximo, porNodo[x]);
  }

  asignarCuencas(numeroDeNodos, d.idDeNodosSiguientes, d.niveles, d.numeroDeNiveles, d.nodosEnAtractores->elementos,
                 longitudes, porNodo, m->orden);
  std::vector<Etiqueta> porAtractor(numeroDeAtractores, 0);
  std::vector<Etiqueta> jardinesPorAtractor(numeroDeAtractores, 0);
  std::vector<Etiqueta> nivelPorAtractor(numeroDeAtractores, 0);
  for (std::uint64_t x = 0; x < numeroDeNodos; ++x) {
    const Etiqueta i = porNodo[x];
    ++porAtractor[i];
    jardinesPorAtractor[i] += (jardin[x / 64] >> (x % 64)) & 1;
    nivelPorAtractor[i] = std::max(nivelPorAtractor[i], static_cast<Etiqueta>(d.niveles[x]));
  }
  fila->cuencaMayor = *std::max_element(porAtractor.begin(), porAtractor.end());
  fila->fraccionDeCuencaMayor = static_cast<double>(fila->cuencaMayor) / static_cast<double>(numeroDeNodos);
  std::map<std::pair<std::uint64_t, std::uint64_t>, ClaseDeAtractores> clases;
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    ClaseDeAtractores& clase = clases[{longitudes[i], porAtractor[i]}];
    clase.periodo = longitudes[i];
    clase.cuenca = porAtractor[i];
    clase.atractores += 1;
    clase.nivelMaximo = std::max<std::uint64_t>(clase.nivelMaximo, nivelPorAtractor[i]);
    clase.jardinesDelEden += jardinesPorAtractor[i];
  }
  fila->clases.clear();
  for (const auto& [clave, clase] : clases) {
    fila->clases.push_back(clase);
  }
  fila->espectro = componerEspectro(fila->clases);

  // A translation maps the attractor holding node x onto the one holding the
  // translate of x; the orbits are the trees of a forest joined along these
  // maps, counted by their roots.
  std::vector<Etiqueta> cuencaPorAtractor;
  if (representantes) {
    cuencaPorAtractor = porAtractor;
  }
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    porAtractor[i] = static_cast<Etiqueta>(i);
  }
  std::uint64_t primero = 0;
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    const std::uint64_t nodo = d.nodosEnAtractores->elementos[primero];
    primero += longitudes[i];
    for (std::uint32_t k = 0; k < numeroDeGeneradores(simetria); ++k) {
      const Etiqueta a = buscarRaiz(porAtractor.data(), static_cast<Etiqueta>(i));
      const Etiqueta b = buscarRaiz(porAtractor.data(), porNodo[trasladarNodo(simetria, k, nodo)]);
      porAtractor[std::max(a, b)] = std::min(a, b);
    }
  }
  fila->orbitas = 0;
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    fila->orbitas += porAtractor[i] == i ? 1 : 0;
  }
  fila->representantes.clear();
  if (!representantes) {
    return;
  }
  // One record per root, in the roots' order; then each attractor's least
  // node and its count go to its root's record.
  std::vector<Etiqueta> registro(numeroDeAtractores, 0);
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    if (porAtractor[i] == i) {
      registro[i] = static_cast<Etiqueta>(fila->representantes.size());
      fila->representantes.push_back(
          {~std::uint64_t{0}, longitudes[i], cuencaPorAtractor[i], 0, nivelPorAtractor[i]});
    }
  }
  primero = 0;
  for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
    const std::uint64_t* nodos = d.nodosEnAtractores->elementos + primero;
    primero += longitudes[i];
    RepresentanteDeAtractores& r = fila->representantes[registro[buscarRaiz(porAtractor.data(), static_cast<Etiqueta>(i))]];
    r.nodo = std::min(r.nodo, *std::min_element(nodos, nodos + longitudes[i]));
    r.orbita += 1;
  }
  ordenarRepresentantes(&fila->representantes);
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

}  // namespace atractores

/*
 * Computes the expected results the tests compare against, in slow and plain form over vectors.
 * calcularDiagramaDeReferencia derives the successor of each node from the bits of the rule, gives
 * that vector to the search by rounds, and gives the flattened attractors to the level passes.
 * VALOR_NULO marks a node not yet visited or not yet given a level, so no round or level number
 * may equal it. The hand-worked table and the banners stand apart from that computation.
 */
#include "pruebas/referencias.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <utility>

#include "libAtractores/arreglosDinamicos.h"
#include "libAtractores/utilidades.h"

namespace pruebas {

using atractores::VALOR_NULO;

Registros concatenarAtractores(const Listas& atractores) {
  Registros nodos;
  for (const auto& ciclo : atractores) {
    nodos.insert(nodos.end(), ciclo.begin(), ciclo.end());
  }
  return nodos;
}

// Rule 30 on three cells, with attractor {0}: pass 0 gives node 7 level 1, pass 1 gives nodes 1, 2
// and 4 level 2, pass 2 gives nodes 3, 5 and 6 level 3. The next scan finds no node without level
// while v is 3, so there are 4 levels.
NivelesPorPasadas calcularNivelesPorPasadas(const Registros& siguientes, const Registros& nodosEnAtractores) {
  NivelesPorPasadas resultado{Registros(siguientes.size(), VALOR_NULO), 0};
  Registros& niveles = resultado.niveles;
  for (std::uint64_t x : nodosEnAtractores) {
    niveles[x] = 0;
  }
  std::uint64_t v = 0;
  // The only way out is a scan that finds every node with a level, so a node that leads to none of
  // the given attractors would keep this loop running for ever.
  for (;;) {
    std::uint64_t p = 0;
    while (p < niveles.size() && niveles[p] != VALOR_NULO) {
      ++p;
    }
    if (p == niveles.size()) {
      resultado.numeroDeNiveles = v + 1;
      return resultado;
    }
    // Writing in place does not disturb the pass: a node labelled now holds v + 1, which cannot
    // match the v looked for until the next pass.
    for (std::uint64_t k = p; k < niveles.size(); ++k) {
      if (niveles[k] == VALOR_NULO && niveles[siguientes[k]] == v) {
        niveles[k] = v + 1;
      }
    }
    ++v;
  }
}

// historial keeps the number of the round that visited each node, which tells a cycle just closed
// from a path that runs into older ground.
Listas calcularAtractoresPorRondas(const Registros& siguientes) {
  Registros historial(siguientes.size(), VALOR_NULO);
  Listas resultado;
  std::uint64_t ronda = 0;
  for (std::uint64_t s = 0; s < siguientes.size(); ++s) {
    if (historial[s] != VALOR_NULO) {
      continue;
    }
    std::uint64_t x = s;
    do {
      historial[x] = ronda;
      x = siguientes[x];
    } while (historial[x] == VALOR_NULO);
    // Under rule 73 on three cells, round 1 goes from node 1 to node 0, marked by round 0, and
    // adds nothing. Under rule 90 it goes from 1 to 6 and meets 6 again, so the cycle is {6},
    // without the starting node.
    if (historial[x] == ronda) {
      Registros ciclo;
      const std::uint64_t primero = x;
      do {
        ciclo.push_back(x);
        x = siguientes[x];
      } while (x != primero);
      resultado.push_back(ciclo);
    }
    // Counts rounds that found no attractor too, since each needs a number of its own.
    ++ronda;
  }
  return resultado;
}

// Nodes read cell 0 as their highest bit; the metadata hold the count, then
// per attractor its length and the byte offset of its first node.
const std::vector<DiagramaConocido> diagramasConocidos = {
    {3, 0, Registros(8, 0), {{0}}, {0, 1, 1, 1, 1, 1, 1, 1}, 2, {1, 1, 0}},
    {3, 15, {7, 3, 6, 2, 5, 1, 4, 0}, {{0, 7}, {1, 3, 2, 6, 4, 5}}, Registros(8, 0), 1, {2, 2, 0, 6, 16}},
    {3, 30, {0, 7, 7, 2, 7, 1, 4, 0}, {{0}}, {0, 2, 2, 3, 2, 3, 3, 1}, 4, {1, 1, 0}},
    {3,
     73,
     {7, 0, 0, 3, 0, 5, 6, 0},
     {{0, 7}, {3}, {5}, {6}},
     {0, 1, 1, 0, 1, 0, 0, 0},
     2,
     {4, 2, 0, 1, 16, 1, 24, 1, 32}},
    {3, 90, {0, 6, 5, 3, 3, 5, 6, 0}, {{0}, {6}, {5}, {3}}, {0, 1, 1, 0, 1, 0, 0, 1}, 2, {4, 1, 0, 1, 8, 1, 16, 1, 24}},
    {3,
     184,
     {0, 4, 1, 6, 2, 3, 5, 7},
     {{0}, {1, 4, 2}, {3, 6, 5}, {7}},
     Registros(8, 0),
     1,
     {4, 1, 0, 3, 8, 3, 32, 1, 56}},
    {4,
     184,
     {0, 8, 1, 10, 2, 10, 5, 14, 4, 5, 5, 7, 10, 11, 13, 15},
     {{0}, {1, 8, 4, 2}, {10, 5}, {7, 14, 13, 11}, {15}},
     {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0},
     2,
     {5, 1, 0, 4, 8, 2, 40, 4, 56, 1, 88}},
    {5, 30, {}, {{0}, {19, 14, 25, 7, 28}}, {}, 6, {2, 1, 0, 5, 8}},
};

// A hexadecimal escape takes in every hex digit that follows it; here the L ends it, but a letter
// from A to F would need the literal split.
std::string componerBannerDeAnillo(std::uint32_t n) {
  return "-----C\xB5LCULO DE ATRACTORES-----\nECA de longitud n = " + std::to_string(n) + ".\n\n";
}

std::string componerBannerDeLife(std::uint32_t lado) {
  return "-----C\xB5LCULO DE ATRACTORES-----\nAut\xA2mata celular bidimensional con longitudDeLadoDeAutomata = " +
         std::to_string(lado) + ".\n\n";
}

const DiagramaConocido& buscarDiagramaConocido(std::uint32_t n, std::uint32_t regla) {
  for (const DiagramaConocido& caso : diagramasConocidos) {
    if (caso.n == n && caso.regla == regla) {
      return caso;
    }
  }
  ADD_FAILURE() << "no known diagram of rule " << regla << " on " << n << " cells";
  throw std::out_of_range("diagramasConocidos");
}

DiagramaDeReferencia calcularDiagramaDeReferencia(std::uint32_t n, std::uint32_t regla) {
  const std::uint64_t nodos = std::uint64_t{1} << n;
  const auto celda = [n](std::uint64_t x, std::uint32_t i) { return (x >> (n - 1 - i)) & 1; };
  DiagramaDeReferencia d;
  d.siguientes.resize(nodos);
  for (std::uint64_t x = 0; x < nodos; ++x) {
    std::uint64_t y = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
      // Left cell, own cell and right cell form a number from 0 to 7 that picks a bit of the rule.
      // Adding n - 1 instead of subtracting 1 keeps the unsigned index from wrapping at cell 0.
      // Rule 30 on three cells, node 1: the neighbourhoods are 4, 1 and 2, all giving 1, so the
      // successor is 7.
      const std::uint64_t vecindad =
          celda(x, (i + n - 1) % n) << 2 | celda(x, i) << 1 | celda(x, (i + 1) % n);
      y |= static_cast<std::uint64_t>((regla >> vecindad) & 1) << (n - 1 - i);
    }
    d.siguientes[x] = y;
  }
  d.atractores = calcularAtractoresPorRondas(d.siguientes);
  NivelesPorPasadas niveles = calcularNivelesPorPasadas(d.siguientes, concatenarAtractores(d.atractores));
  d.niveles = std::move(niveles.niveles);
  d.numeroDeNiveles = niveles.numeroDeNiveles;
  return d;
}

atractores::ArregloDinamicoDeArreglosDinamicosDeEnteros* nuevoArregloDeAtractores(const Listas& atractores) {
  auto* arreglo = atractores::nuevoArregloDinamicoDeArreglosDinamicosDeEnteros();
  for (const Registros& ciclo : atractores) {
    atractores::ArregloDinamicoDeEnteros* nodos = atractores::nuevoArregloDinamicoDeEnteros();
    atractores::agregarElementosAArregloDinamicoDeEnteros(nodos, ciclo.data(), ciclo.size());
    // The outer array keeps the pointer itself, so the inner array must not be released here.
    atractores::agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(arreglo, nodos);
  }
  return arreglo;
}

}  // namespace pruebas

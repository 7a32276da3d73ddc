/*
 * Checks the Life diagram from the bottom up, so that each layer can serve as the reference for
 * the next. The grid, its bits and the torus neighbours are first compared with plain arithmetic
 * written here. The cell-by-cell successor built on them then judges the faster row table.
 * Finished diagrams are tested against invariants that need only the successor table, and against
 * counts for sides 3 and 4. The last tests compare the files and the console text with the record
 * in memory.
 */
#include "atractoresLife/diagramaDeAtractores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "atractoresLife/reglas.h"
#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace atractores::life {
namespace {

namespace fs = std::filesystem;
using pruebas::copia;
using pruebas::listas;
using pruebas::Listas;

// A record of side `lado` with its rule set.
struct Diagrama : pruebas::Registro<nuevoDiagramaDeAtractores, liberarDiagramaDeAtractores> {
  explicit Diagrama(std::uint32_t lado, std::uint32_t regla = NUMERO_DE_REGLA_LIFE) : Registro(lado) {
    // A new record carries the unknown rule, so without this call its transitions would all lead
    // to node 0.
    establecerRegla(d, regla);
  }
};

// The successor of one node by the defining operations.
std::uint64_t sucesorCeldaPorCelda(DiagramaDeAtractoresBidimensional* d, std::uint64_t nodo) {
  // The order matters: the grid is filled from the index, and the transition reads that grid and
  // stores its result at the same index. The call therefore overwrites the node's entry in
  // idDeNodosSiguientes as well as the current grid.
  d->indiceDeAutomataActual = nodo;
  establecerPermutacionDeAutomataActual(d);
  calcularTransicionDeAutomataActual(d);
  return d->idDeNodosSiguientes[nodo];
}

std::uint64_t bit(std::uint32_t lado, std::uint32_t i, std::uint32_t j) {
  // Cell (1, 1) of side 3 gives 9 - 1 - 4 = 4, the value 16. The last cell of any side gives shift
  // 0, the value 1.
  return std::uint64_t{1} << (lado * lado - 1 - (i * lado + j));
}

void llenar(DiagramaDeAtractoresBidimensional* d, char celda) {
  for (std::uint32_t i = 0; i < d->longitudDeLado; ++i) {
    for (std::uint32_t j = 0; j < d->longitudDeLado; ++j) {
      d->automataActual[i][j] = celda;
    }
  }
}

TEST(DiagramaLife, NuevoRegistroTieneLaReglaDesconocidaHastaQueSeFije) {
  // The cells are the side squared and the nodes 2 to the power of the cells: 2^9 = 512 and 2^16 =
  // 65536.
  const struct {
    std::uint32_t lado, celdas;
    std::uint64_t nodos;
  } casos[] = {{3, 9, 512}, {4, 16, 65536}};
  for (const auto& caso : casos) {
    DiagramaDeAtractoresBidimensional* d = nuevoDiagramaDeAtractores(caso.lado);
    EXPECT_EQ(d->longitudDeLado, caso.lado);
    EXPECT_EQ(d->numeroDeCelulas, caso.celdas);
    EXPECT_EQ(d->numeroDeNodos, caso.nodos);
    // VALOR_NULO marks a node without a level. All nodes start with it, which is why the search
    // for the first such node answers 0 below.
    EXPECT_EQ(copia(d->niveles, d->numeroDeNodos), std::vector<std::uint64_t>(caso.nodos, VALOR_NULO));
    EXPECT_EQ(d->atractores->longitud, 0U);
    EXPECT_EQ(d->nodosEnAtractores->longitud, 0U);
    EXPECT_STREQ(d->nombreDeRegla, stringDeReglaDesconocida);
    EXPECT_EQ(indiceDelPrimerNodoSinNivel(d), 0U);
    // The raw record is used here, without the Diagrama wrapper, to see it before a rule is set,
    // so it must be released by hand. The EXPECT checks do not leave the loop on failure, so this
    // line is still reached.
    liberarDiagramaDeAtractores(d);
  }
}

// Rule 1 is LIFE; every other number is the unknown rule, under which every
// node goes to the empty grid, by both forms of the successor.
TEST(DiagramaLife, ReglaLifeYReglasDesconocidas) {
  Diagrama d(3);
  EXPECT_EQ(d->numeroDeRegla, 1U);
  EXPECT_STREQ(d->nombreDeRegla, "LIFE");
  // Two char pointers compared with EXPECT_EQ are compared by address: the record must point at
  // the shared constant, not at an equal copy.
  EXPECT_EQ(d->nombreDeRegla, stringDeReglaLife);
  EXPECT_EQ(d->minimoParaSobrevivir, 2U);
  EXPECT_EQ(d->maximoParaSobrevivir, 3U);
  EXPECT_EQ(d->minimoParaNacer, 3U);
  EXPECT_EQ(d->maximoParaNacer, 3U);
  // The values include both neighbours of rule 1 and both ends of the 32-bit range.
  for (std::uint32_t regla : {0U, 2U, 3U, 255U, 0xFFFFFFFFU}) {
    establecerRegla(d.d, regla);
    EXPECT_EQ(d->numeroDeRegla, regla);
    EXPECT_STREQ(d->nombreDeRegla, "DESCONOCIDA") << regla;
    calcularTransiciones(d.d);
    // This comparison has to come before the loop below, which overwrites the same table entry by
    // entry.
    EXPECT_EQ(copia(d->idDeNodosSiguientes, d->numeroDeNodos), std::vector<std::uint64_t>(512, 0)) << regla;
    for (std::uint64_t x = 0; x < d->numeroDeNodos; ++x) {
      ASSERT_EQ(sucesorCeldaPorCelda(d.d, x), 0U) << regla << " nodo " << x;
    }
  }
  // Returning to rule 1 on the same record shows that the unknown rules leave nothing behind. Node
  // 56 is 000111000, a full middle row: its live cells see 2 others and survive, the dead ones see
  // 3 and are born, giving 511.
  establecerRegla(d.d, 1);
  EXPECT_STREQ(d->nombreDeRegla, "LIFE");
  calcularTransiciones(d.d);
  EXPECT_EQ(d->idDeNodosSiguientes[56], 511U);
}

// Cell (i, j) is bit i*L + j from the most significant end, for every node
// of L = 3 and L = 4, and the grid converts back to its node.
TEST(DiagramaLife, PermutacionPoneLaFilaCeroEnLosBitsAltos) {
  for (std::uint32_t lado : {3U, 4U}) {
    Diagrama d(lado);
    for (std::uint64_t x = 0; x < d->numeroDeNodos; ++x) {
      d->indiceDeAutomataActual = x;
      establecerPermutacionDeAutomataActual(d.d);
      for (std::uint32_t i = 0; i < lado; ++i) {
        for (std::uint32_t j = 0; j < lado; ++j) {
          ASSERT_EQ(d->automataActual[i][j], (x & bit(lado, i, j)) != 0 ? '1' : '0')
              << "L " << lado << " nodo " << x << " celda " << i << "," << j;
        }
      }
      // The way back from grid to number must undo the permutation exactly, since successors are
      // turned into node numbers by this function.
      ASSERT_EQ(deArregloBooleanoBidimensionalAEntero(d->automataActual, lado, lado), x);
    }
  }
  Diagrama d(4);
  d->indiceDeAutomataActual = 1;
  establecerPermutacionDeAutomataActual(d.d);
  // The length is passed explicitly, so the comparison does not depend on a terminator after the
  // row.
  EXPECT_EQ(std::string(d->automataActual[3], 4), "0001");
  d->indiceDeAutomataActual = std::uint64_t{1} << 15;
  establecerPermutacionDeAutomataActual(d.d);
  EXPECT_EQ(std::string(d->automataActual[0], 4), "1000");
}

// With one live cell, exactly its eight torus neighbours count 1; with every
// cell live each counts 8, never itself; a character other than '1' is dead.
TEST(DiagramaLife, VecinasSonLasOchoDelToroide) {
  for (std::uint32_t lado = LONGITUD_DE_LADO_MINIMA; lado <= LONGITUD_DE_LADO_MAXIMA; ++lado) {
    Diagrama d(lado);
    const auto cerca = [lado](std::uint32_t a, std::uint32_t b) {
      // Adding lado before subtracting keeps the unsigned value from wrapping below zero. For a =
      // 0, b = 2 and side 3 it gives (0 + 3 - 2) % 3 = 1, so rows 0 and 2 touch across the edge. A
      // difference of lado - 1 is one step the other way.
      const std::uint32_t diferencia = (a + lado - b) % lado;
      return diferencia == 0 || diferencia == 1 || diferencia == lado - 1;
    };
    for (std::uint32_t p = 0; p < lado; ++p) {
      for (std::uint32_t q = 0; q < lado; ++q) {
        llenar(d.d, '0');
        d->automataActual[p][q] = '1';
        std::uint32_t total = 0;
        for (std::uint32_t i = 0; i < lado; ++i) {
          for (std::uint32_t j = 0; j < lado; ++j) {
            // The cell itself is near in both directions, so it has to be excluded explicitly.
            const std::uint32_t esperado = (i != p || j != q) && cerca(i, p) && cerca(j, q) ? 1 : 0;
            EXPECT_EQ(cuentaCelulasVecinas(d.d, i, j), esperado)
                << "L " << lado << " viva " << p << "," << q << " celda " << i << "," << j;
            total += cuentaCelulasVecinas(d.d, i, j);
          }
        }
        // The eight neighbours are distinct cells only because the side is at least 3. On a
        // smaller torus some would coincide, and this sum would no longer follow from the marked
        // cells.
        EXPECT_EQ(total, 8U);
      }
    }
    for (const auto& [celda, esperado] : {std::pair{'1', 8U}, std::pair{'x', 0U}, std::pair{'\0', 0U}}) {
      llenar(d.d, celda);
      for (std::uint32_t i = 0; i < lado; ++i) {
        for (std::uint32_t j = 0; j < lado; ++j) {
          EXPECT_EQ(cuentaCelulasVecinas(d.d, i, j), esperado) << "L " << lado << " '" << celda << "'";
        }
      }
    }
  }
}

// The row table gives, for every node of L = 3 and L = 4, exactly the
// successor of the cell-by-cell operations, and leaves the record as they do.
TEST(DiagramaLife, TransicionesPorFilasIgualesALasCeldaPorCelda) {
  for (std::uint32_t lado : {3U, 4U}) {
    Diagrama rapido(lado);
    Diagrama lento(lado);
    calcularTransiciones(rapido.d);
    for (std::uint64_t x = 0; x < lento->numeroDeNodos; ++x) {
      sucesorCeldaPorCelda(lento.d, x);
    }
    ASSERT_EQ(copia(rapido->idDeNodosSiguientes, rapido->numeroDeNodos),
              copia(lento->idDeNodosSiguientes, lento->numeroDeNodos))
        << "L " << lado;
    // The bulk computation finishes with the index one past the last node, while the grid still
    // shows that last node, whose cells are all live.
    EXPECT_EQ(rapido->indiceDeAutomataActual, rapido->numeroDeNodos);
    for (std::uint32_t i = 0; i < lado; ++i) {
      EXPECT_EQ(std::string(rapido->automataActual[i], lado), std::string(lado, '1'));
    }
  }
}

// L = 5 has 2^25 nodes: both forms of the row table against the cell-by-cell
// successor on every node with at most two live cells or at most two dead
// ones, every node of one live row or column, and a large random sample.
TEST(DiagramaLife, TransicionesPorFilasIgualesALasCeldaPorCeldaEnCincoPorCinco) {
  Diagrama d(5);
  const TablaDeFilas tabla = compilarRegla(d.d);
  // With 25 cells this is 2^25 - 1. It serves as the full grid, as the mask that complements a
  // node, and as the mask that cuts random numbers down to valid nodes.
  const std::uint64_t todos = d->numeroDeNodos - 1;
  std::vector<std::uint64_t> muestra = {0, todos};
  for (std::uint32_t a = 0; a < 25; ++a) {
    // Starting b at a makes the pair a = b yield the one-cell nodes. That is 325 pairs, each
    // adding a node and its complement.
    for (std::uint32_t b = a; b < 25; ++b) {
      const std::uint64_t x = (std::uint64_t{1} << a) | (std::uint64_t{1} << b);
      muestra.push_back(x);
      muestra.push_back(todos ^ x);
    }
  }
  for (std::uint32_t k = 0; k < 5; ++k) {
    for (std::uint64_t patron = 0; patron < 32; ++patron) {
      // Shifting by 5 * k places the pattern in row 4 - k, because the last row holds the lowest
      // bits. Pattern 7 with k = 1 is 224, the last three cells of row 3.
      muestra.push_back(patron << (5 * k));
      std::uint64_t columna = 0;
      for (std::uint32_t i = 0; i < 5; ++i) {
        // Bit i of the pattern becomes the cell in row i of column k. Pattern 3 with k = 0 sets
        // cells (0, 0) and (1, 0), bits 24 and 19.
        columna |= ((patron >> i) & 1) != 0 ? bit(5, i, k) : 0;
      }
      muestra.push_back(columna);
    }
  }
  // A fixed seed makes the sample the same on each run, so a reported node can be reproduced.
  std::mt19937_64 generador(20240517);
  for (int i = 0; i < 30000; ++i) {
    muestra.push_back(generador() & todos);
  }
  // Whole runs of 2^5 nodes that share their first four rows, as the
  // pipeline computes them, around random nodes.
  std::uint64_t sucesores[32];
  for (int i = 0; i < 1000; ++i) {
    // Clearing the low five bits empties the last row. The 32 nodes from there on differ only in
    // that row, and the run cannot pass the last node.
    const std::uint64_t inicio = generador() & todos & ~std::uint64_t{31};
    sucesoresPorFilas(tabla, inicio, 32, sucesores);
    for (std::uint64_t k = 0; k < 32; ++k) {
      ASSERT_EQ(sucesores[k], sucesorCeldaPorCelda(d.d, inicio + k)) << "nodo " << inicio + k;
    }
  }
  for (std::uint64_t x : muestra) {
    const std::uint64_t esperado = sucesorCeldaPorCelda(d.d, x);
    ASSERT_EQ(sucesorPorFilas(tabla, x), esperado) << "nodo " << x;
    // The same node is also looked up inside its run. Node 70 belongs to the run starting at 64,
    // where it has position 70 & 31 = 6.
    sucesoresPorFilas(tabla, x & ~std::uint64_t{31}, 32, sucesores);
    ASSERT_EQ(sucesores[x & 31], esperado) << "nodo " << x;
  }
}

TEST(DiagramaLife, TransicionesConocidas) {
  const auto esquinas = [](std::uint32_t lado) {
    // Across the wrapped edges the four corners touch and form a 2 x 2 block. Each live cell sees
    // the other three, so the pattern is its own successor.
    return bit(lado, 0, 0) | bit(lado, 0, lado - 1) | bit(lado, lado - 1, 0) | bit(lado, lado - 1, lado - 1);
  };
  // Node 7 is a horizontal row of three centred on (3, 2). Its successor is the column through
  // that centre, rows 2, 3 and 0 by the wrap: bits 5, 1 and 13.
  const std::uint64_t verticalDeCuatro = (1U << 13) + (1U << 5) + (1U << 1);
  // For side 5 the centre is (4, 3), and rows 3, 4 and 0 of column 3 are bits 6, 1 and 21.
  const std::uint64_t verticalDeCinco = (1U << 21) + (1U << 6) + (1U << 1);
  // The cases cover the empty and the full grid, single cells at both ends of the number, still
  // patterns, and pairs of nodes that lead to each other. Node 15 on side 3 stays as it is: its
  // four live cells see 3 each, and the dead ones see 4.
  const struct {
    std::uint32_t lado;
    std::uint64_t nodo, sucesor;
  } casos[] = {
      {3, 0, 0},   {4, 0, 0},   {5, 0, 0},           {3, 511, 0},      {4, 65535, 0},
      {5, (1U << 25) - 1, 0},   {3, 1, 0},           {4, 1, 0},        {5, 1, 0},
      {3, 256, 0}, {4, 1U << 15, 0},                 {5, 1U << 24, 0}, {3, 56, 511},
      {3, 15, 15}, {3, 7, 511}, {4, 7, verticalDeCuatro},              {4, verticalDeCuatro, 7},
      {4, esquinas(4), esquinas(4)},                 {5, esquinas(5), esquinas(5)},
      {5, 7, verticalDeCinco},  {5, verticalDeCinco, 7},
  };
  for (const auto& caso : casos) {
    Diagrama d(caso.lado);
    const TablaDeFilas tabla = compilarRegla(d.d);
    EXPECT_EQ(sucesorCeldaPorCelda(d.d, caso.nodo), caso.sucesor) << "L " << caso.lado << " nodo " << caso.nodo;
    EXPECT_EQ(sucesorPorFilas(tabla, caso.nodo), caso.sucesor) << "L " << caso.lado << " nodo " << caso.nodo;
  }
}

// The invariants of a finished diagram, and the order of its attractors
// checked from the successors alone: walking from every node in ascending
// order, the attractors appear in list order, and each list starts where the
// trajectory of the first node that reaches it meets the cycle.
void comprobarDiagramaCompleto(const DiagramaDeAtractoresBidimensional* d) {
  const std::uint64_t n = d->numeroDeNodos;
  const Listas atractores = listas(d->atractores);
  // Maps a node to the index of its attractor. VALOR_NULO stands for a node on no cycle, and the
  // later checks rely on that.
  std::vector<std::uint64_t> dueno(n, VALOR_NULO);
  std::vector<std::uint64_t> concatenacion;
  for (std::uint64_t a = 0; a < atractores.size(); ++a) {
    for (std::size_t k = 0; k < atractores[a].size(); ++k) {
      const std::uint64_t x = atractores[a][k];
      // A failed ASSERT returns from this helper only. The test that called it carries on with its
      // own checks.
      ASSERT_EQ(dueno[x], VALOR_NULO) << "nodo repetido " << x;
      dueno[x] = a;
      // The remainder closes the cycle: the last element must lead to the first, and in a list of
      // one the node must lead to itself.
      ASSERT_EQ(d->idDeNodosSiguientes[x], atractores[a][(k + 1) % atractores[a].size()]) << "ciclo " << a;
      concatenacion.push_back(x);
    }
  }
  // The flat list must hold the same nodes as the attractors, joined in list order.
  EXPECT_EQ(copia(d->nodosEnAtractores->elementos, d->nodosEnAtractores->longitud), concatenacion);
  std::uint64_t nivelMaximo = 0;
  for (std::uint64_t x = 0; x < n; ++x) {
    ASSERT_LT(d->idDeNodosSiguientes[x], n);
    const std::uint64_t nivel = d->niveles[x];
    // Level 0 and membership of a cycle must imply each other. Together with the next check, this
    // makes a level the number of steps to the cycle.
    ASSERT_EQ(nivel == 0, dueno[x] != VALOR_NULO) << "nodo " << x;
    if (nivel != 0) {
      ASSERT_EQ(nivel, d->niveles[d->idDeNodosSiguientes[x]] + 1) << "nodo " << x;
    }
    nivelMaximo = std::max(nivelMaximo, nivel);
  }
  // Level 0 counts as a level, so a deepest node at level 2 means 3 levels.
  EXPECT_EQ(d->numeroDeNiveles, nivelMaximo + 1);
  EXPECT_EQ(indiceDelPrimerNodoSinNivel(d), VALOR_NULO);

  std::uint64_t vistos = 0;
  std::vector<bool> alcanzado(atractores.size(), false);
  for (std::uint64_t x = 0; x < n; ++x) {
    std::uint64_t y = x;
    // This walk ends because the checks above have shown that each step outside a cycle lowers the
    // level by one, and that level 0 has an owner.
    while (dueno[y] == VALOR_NULO) {
      y = d->idDeNodosSiguientes[y];
    }
    if (!alcanzado[dueno[y]]) {
      // vistos is both the number of attractors met and the index the next new one must have. Only
      // the first node to reach an attractor decides its place and its starting element.
      ASSERT_EQ(dueno[y], vistos) << "nodo " << x;
      ASSERT_EQ(atractores[vistos][0], y) << "nodo " << x;
      alcanzado[dueno[y]] = true;
      ++vistos;
    }
  }
  // An attractor that no walk met would leave the count short.
  EXPECT_EQ(vistos, atractores.size());
}

std::map<std::uint64_t, std::uint64_t> histograma(const std::uint64_t* valores, std::uint64_t cuantos) {
  std::map<std::uint64_t, std::uint64_t> resultado;
  for (std::uint64_t i = 0; i < cuantos; ++i) {
    // A value not met before enters the map as 0 and is then incremented, so the map holds only
    // values that occur, in ascending order.
    ++resultado[valores[i]];
  }
  return resultado;
}

std::map<std::uint64_t, std::uint64_t> longitudes(const Listas& atractores) {
  std::map<std::uint64_t, std::uint64_t> resultado;
  for (const auto& ciclo : atractores) {
    // Counts cycles by length: 127 fixed points give the single entry {1, 127}.
    ++resultado[ciclo.size()];
  }
  return resultado;
}

// On the 3 x 3 torus every cell neighbours all the others, so a node's
// successor depends only on its number of live cells.
TEST(DiagramaLife, DiagramaDeTresPorTres) {
  Diagrama d(3);
  calcularDiagramaDeAtractores(d.d);
  for (std::uint64_t x = 0; x < d->numeroDeNodos; ++x) {
    const int vivas = std::popcount(x);
    // With 3 live cells, the dead see 3 and the live see 2, so the whole grid lives. With 4, the
    // live see 3 and the dead see 4, so nothing changes. Other counts leave neither births nor
    // survivors.
    const std::uint64_t esperado = vivas == 3 ? 511 : vivas == 4 ? x : 0;
    ASSERT_EQ(d->idDeNodosSiguientes[x], esperado) << "nodo " << x;
  }
  comprobarDiagramaCompleto(d.d);
  const Listas atractores = listas(d->atractores);
  // These are node 0 and the C(9, 4) = 126 nodes with four live cells.
  ASSERT_EQ(atractores.size(), 127U);
  EXPECT_EQ(longitudes(atractores), (std::map<std::uint64_t, std::uint64_t>{{1, 127}}));
  // After 0 come the smallest numbers with four bits set, since each is a fixed point and the
  // nodes are taken in ascending order.
  EXPECT_EQ(Listas(atractores.begin(), atractores.begin() + 6), (Listas{{0}, {15}, {23}, {27}, {29}, {30}}));
  // The C(9, 3) = 84 nodes with three live cells go to 511 and then to 0, so they are at level 2.
  // The other 512 - 127 - 84 = 301 reach 0 in one step.
  EXPECT_EQ(histograma(d->niveles, d->numeroDeNodos), (std::map<std::uint64_t, std::uint64_t>{{0, 127}, {1, 301}, {2, 84}}));
  EXPECT_EQ(d->numeroDeNiveles, 3U);
  for (std::uint64_t x = 0; x < d->numeroDeNodos; ++x) {
    if (std::popcount(x) == 3) {
      ASSERT_EQ(d->niveles[x], 2U) << x;
    }
  }

  // The straightforward search, and a reset followed by the pipeline again,
  // give the same lists.
  reiniciarDiagramaDeAtractores(d.d);
  calcularAtractores(d.d);
  // atractores holds its own vectors, so resetting the record cannot change the expected value.
  EXPECT_EQ(listas(d->atractores), atractores);
  reiniciarDiagramaDeAtractores(d.d);
  EXPECT_EQ(d->atractores->longitud, 0U);
  EXPECT_EQ(d->numeroDeNiveles, 0U);  // the levels stay for the next search to overwrite
  calcularDiagramaDeAtractores(d.d);
  EXPECT_EQ(listas(d->atractores), atractores);
  comprobarDiagramaCompleto(d.d);
}

TEST(DiagramaLife, DiagramaDeCuatroPorCuatro) {
  Diagrama d(4);
  calcularDiagramaDeAtractores(d.d);
  comprobarDiagramaCompleto(d.d);
  const Listas atractores = listas(d->atractores);
  ASSERT_EQ(atractores.size(), 345U);
  // The counts add up to 345 cycles, and weighted by length to 53 + 360 + 64 + 768 = 1245 nodes,
  // the figure checked next and again at level 0.
  EXPECT_EQ(longitudes(atractores), (std::map<std::uint64_t, std::uint64_t>{{1, 53}, {2, 180}, {4, 16}, {8, 96}}));
  EXPECT_EQ(d->nodosEnAtractores->longitud, 1245U);
  EXPECT_EQ(d->numeroDeNiveles, 10U);
  const auto niveles = histograma(d->niveles, d->numeroDeNodos);
  // The map is ordered by key, so its last entry is the deepest level, one less than
  // numeroDeNiveles.
  EXPECT_EQ(niveles.rbegin()->first, 9U);
  EXPECT_EQ(niveles.rbegin()->second, 128U);
  EXPECT_EQ(niveles.at(0), 1245U);
  EXPECT_EQ(atractores[0], std::vector<std::uint64_t>{0});
  // Nodes 1 to 6 have at most two live cells and die out. Node 7 is thus the first to reach a new
  // attractor, and being on the cycle itself it starts the list.
  EXPECT_EQ(atractores[1], (std::vector<std::uint64_t>{7, (1U << 13) + (1U << 5) + (1U << 1)}));
  // 51 is 110011 in binary, a 2 x 2 block in the last two rows and columns.
  EXPECT_EQ(atractores[5], std::vector<std::uint64_t>{51});
  // Attractors 2, 3 and 4 are those of nodes 11, 13 and 14.
  const std::uint64_t inicios[] = {11, 13, 14};
  for (std::uint64_t a = 2; a <= 4; ++a) {
    std::uint64_t y = inicios[a - 2];
    // A node's level is the number of steps to its cycle, so this walk stops at the entry point.
    // Node 11 is node 7 shifted across the wrapped edge and already on its cycle, so it takes no
    // step.
    for (std::uint64_t paso = 0; paso < d->niveles[inicios[a - 2]]; ++paso) {
      y = d->idDeNodosSiguientes[y];
    }
    EXPECT_EQ(atractores[a][0], y) << "atractor " << a;
  }
}

using ArchivosLife = pruebas::EnDirectorioTemporal;

constexpr const char* mensajesCorrectos = pruebas::MENSAJES_DE_ARCHIVOS_ESCRITOS;

TEST_F(ArchivosLife, LosCuatroArchivosSonElDiagramaEnMemoria) {
  Diagrama d(3);
  calcularDiagramaDeAtractores(d.d);
  // Both results start at 0, so a value of 1 can only come from the calls.
  int creado = 0;
  int leido = 0;
  const std::string salida = pruebas::capturarSalida([&] {
    creado = crearArchivos(d.d);
    leido = leerArchivos(d.d);
  });
  EXPECT_EQ(creado, 1);
  EXPECT_EQ(leido, 1);
  EXPECT_EQ(salida, std::string("\nlongitudDeLadoDeAutomata = 3\n\n-----REGLA LIFE-----\n") + mensajesCorrectos +
                        "\n-----ATRACTORES-----\nHay 127 atractores\n");
  const fs::path dir = directorio_.ruta() / "resultados/n3/rLIFE";
  EXPECT_EQ(pruebas::leerRegistros(dir / "nodosSiguientes.nod"), copia(d->idDeNodosSiguientes, 512));
  EXPECT_EQ(pruebas::leerRegistros(dir / "niveles.niv"), copia(d->niveles, 512));
  // The expected metadata is the number of attractors, then a length and a byte offset for each.
  // The offset is taken before the cycle's values are appended, at 8 bytes per value: 127, 1, 0,
  // 1, 8, 1, 16 and so on.
  std::vector<std::uint64_t> metadatos = {127};
  std::vector<std::uint64_t> valores;
  for (const auto& ciclo : listas(d->atractores)) {
    metadatos.push_back(ciclo.size());
    metadatos.push_back(8 * valores.size());
    valores.insert(valores.end(), ciclo.begin(), ciclo.end());
  }
  EXPECT_EQ(pruebas::leerRegistros(dir / "atractores.met"), metadatos);
  EXPECT_EQ(pruebas::leerRegistros(dir / "atractores.atr"), valores);
}

// The unknown rule's name makes a path longer than the writer takes: nothing
// is created, and a stale atractores.met in that directory is not read back.
TEST_F(ArchivosLife, LaReglaDesconocidaNoEscribeNiLeeNada) {
  Diagrama d(5, 7);
  int creado = 1;
  const std::string salida = pruebas::capturarSalida([&] { creado = crearArchivos(d.d); });
  // The path resultados/n5/rDESCONOCIDA has 26 characters, over the limit of 20, while the LIFE
  // path has 19.
  EXPECT_EQ(creado, 0);
  EXPECT_EQ(salida,
            "\nlongitudDeLadoDeAutomata = 5\n\n-----REGLA DESCONOCIDA-----\n"
            "No se pudo crear el directorio resultados/n5/rDESCONOCIDA: su ruta pasa de 20 caracteres.\n");
  EXPECT_TRUE(fs::is_empty(directorio_.ruta()));

  fs::create_directories("resultados/n5/rDESCONOCIDA");
  // Were this file read, its count of 9 would show up in the output. The reader must print its
  // failure message alone.
  pruebas::escribirRegistros("resultados/n5/rDESCONOCIDA/atractores.met", {9});
  int leido = 1;
  EXPECT_EQ(pruebas::capturarSalida([&] { leido = leerArchivos(d.d); }),
            "No se pudo leer el archivo de metadatos de atractores.\n");
  EXPECT_EQ(leido, 0);
}

TEST_F(ArchivosLife, VolcadoDeDiagnostico) {
  Diagrama d(3);
  calcularDiagramaDeAtractores(d.d);
  const std::string salida = pruebas::capturarSalida([&] { imprimirInformacion(d.d); });
  EXPECT_TRUE(salida.starts_with("\n-----REGLA LIFE-----\n0 -> 0, nivel 0\n1 -> 0, nivel 1\n")) << salida.substr(0, 80);
  // The leading newline ties the match to the start of a line, so that the entry of node 156 or
  // 256 cannot satisfy it.
  EXPECT_NE(salida.find("\n56 -> 511, nivel 2\n"), std::string::npos);
  EXPECT_NE(salida.find("\n-----ATRACTORES-----\nHay 127 atractores\nAtractor 0\n{0}\nAtractor 1\n{15}\n"),
            std::string::npos);
  // 480 is 111100000, the largest nine-bit number with four bits set, and therefore the last
  // attractor.
  EXPECT_TRUE(salida.ends_with("Atractor 126\n{480}\n")) << salida.substr(salida.size() - 40);
}

}  // namespace
}  // namespace atractores::life

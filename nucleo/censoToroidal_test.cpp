#include "nucleo/censoToroidal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "nucleo/reglaTotalistica.h"
#include "nucleo/traslaciones.h"

namespace atractores {
namespace {

// Cell (i, j) to cell (j, i), and row i to row L-1-i, cell by cell.
std::uint64_t trasponerCeldas(std::uint64_t x, std::uint32_t lado) {
  const std::uint32_t celdas = lado * lado;
  std::uint64_t y = 0;
  for (std::uint32_t i = 0; i < lado; ++i) {
    for (std::uint32_t j = 0; j < lado; ++j) {
      if ((x >> (celdas - 1 - (i * lado + j))) & 1) {
        y |= std::uint64_t{1} << (celdas - 1 - (j * lado + i));
      }
    }
  }
  return y;
}

std::uint64_t invertirFilas(std::uint64_t x, std::uint32_t lado) {
  const std::uint32_t celdas = lado * lado;
  std::uint64_t y = 0;
  for (std::uint32_t i = 0; i < lado; ++i) {
    for (std::uint32_t j = 0; j < lado; ++j) {
      if ((x >> (celdas - 1 - (i * lado + j))) & 1) {
        y |= std::uint64_t{1} << (celdas - 1 - ((lado - 1 - i) * lado + j));
      }
    }
  }
  return y;
}

// The class of x the long way: closed under the two translations, the
// transposition and the reversal of the rows, which generate the torus's
// 8 L^2 symmetries.
std::set<std::uint64_t> cerrarClase(std::uint64_t x, std::uint32_t lado) {
  const Simetria toro{Reticula::toro, lado};
  std::set<std::uint64_t> clase{x};
  std::vector<std::uint64_t> pendientes{x};
  while (!pendientes.empty()) {
    const std::uint64_t y = pendientes.back();
    pendientes.pop_back();
    for (const std::uint64_t z :
         {trasladarNodo(toro, 0, y), trasladarNodo(toro, 1, y), trasponerCeldas(y, lado), invertirFilas(y, lado)}) {
      if (clase.insert(z).second) {
        pendientes.push_back(z);
      }
    }
  }
  return clase;
}

// The canonical form and the stabiliser of every node of the 3 x 3 and
// 4 x 4 tori against its class closed under the generators, and the
// enumerated representatives against the distinct least nodes of all classes.
TEST(CensoToroidal, ClasesIgualesALasCerradasPorLosGeneradores) {
  for (std::uint32_t lado = 3; lado <= 4; ++lado) {
    const std::uint64_t simetrias = 8 * lado * lado;
    std::set<std::uint64_t> menores;
    std::vector<char> vistos(std::size_t{1} << (lado * lado), 0);
    for (std::uint64_t x = 0; x < vistos.size(); ++x) {
      if (vistos[x] != 0) {
        continue;
      }
      const std::set<std::uint64_t> clase = cerrarClase(x, lado);
      for (const std::uint64_t y : clase) {
        vistos[y] = 1;
        std::uint32_t estabilizador = 0;
        ASSERT_EQ(calcularFormaCanonicaToroidal(y, lado, &estabilizador), *clase.begin())
            << "lado " << lado << " nodo " << y;
        ASSERT_EQ(estabilizador * clase.size(), simetrias) << "lado " << lado << " nodo " << y;
      }
      menores.insert(*clase.begin());
    }
    for (const std::uint32_t hilos : {1U, 3U}) {
      EXPECT_EQ(listarNodosCanonicosToroidales(lado, hilos), std::vector<std::uint64_t>(menores.begin(), menores.end()))
          << "lado " << lado << " hilos " << hilos;
    }
  }
}

// How many classes Burnside's lemma gives: the mean over the 8 L^2
// symmetries, as maps of the cells (transposed or not, rows and columns
// each turned and possibly reversed), of 2^(its cycles on the cells).
std::uint64_t contarClasesPorBurnside(std::uint32_t lado) {
  std::uint64_t suma = 0;
  for (int traspuesta = 0; traspuesta < 2; ++traspuesta) {
    for (std::uint32_t a = 0; a < 2 * lado; ++a) {
      for (std::uint32_t b = 0; b < 2 * lado; ++b) {
        auto imagen = [&](std::uint32_t celda) {
          std::uint32_t i = celda / lado;
          std::uint32_t j = celda % lado;
          if (traspuesta != 0) {
            std::swap(i, j);
          }
          i = ((a < lado ? i : lado - 1 - i) + a) % lado;
          j = ((b < lado ? j : lado - 1 - j) + b) % lado;
          return i * lado + j;
        };
        std::vector<char> vista(lado * lado, 0);
        std::uint32_t ciclos = 0;
        for (std::uint32_t c = 0; c < lado * lado; ++c) {
          if (vista[c] != 0) {
            continue;
          }
          ++ciclos;
          for (std::uint32_t x = c; vista[x] == 0; x = imagen(x)) {
            vista[x] = 1;
          }
        }
        suma += std::uint64_t{1} << ciclos;
      }
    }
  }
  return suma / (8 * lado * lado);
}

// The representatives against Burnside's count at L = 3 to 5, each its own
// canonical form, and their classes' sizes adding up to every node.
TEST(CensoToroidal, TantasClasesComoDiceBurnside) {
  for (std::uint32_t lado = 3; lado <= 5; ++lado) {
    const std::vector<std::uint64_t> representantes = listarNodosCanonicosToroidales(lado, 2);
    EXPECT_EQ(representantes.size(), contarClasesPorBurnside(lado)) << "lado " << lado;
    std::uint64_t nodos = 0;
    for (const std::uint64_t x : representantes) {
      std::uint32_t estabilizador = 0;
      ASSERT_EQ(calcularFormaCanonicaToroidal(x, lado, &estabilizador), x) << "lado " << lado;
      nodos += 8 * lado * lado / estabilizador;
    }
    EXPECT_EQ(nodos, std::uint64_t{1} << (lado * lado)) << "lado " << lado;
  }
}

// The census's row table of any side against the diagram's, node by node
// (every node at L = 3 and 4, every 97th at 5), for a few rules.
TEST(CensoToroidal, SucesorIgualAlDeLaTablaDeFilas) {
  for (const char* texto : {"B3/S23", "B36/S23", "B0/S8", "B1357/S1357"}) {
    ReglaTotalistica regla{};
    ASSERT_EQ(leerReglaTotalistica(texto, &regla), 1);
    for (std::uint32_t lado = 3; lado <= LONGITUD_DE_LADO_MAXIMA; ++lado) {
      const TablaDeFilas tabla = compilarReglaTotalistica(lado, regla);
      const FilasDeCenso filas = compilarFilasDeCenso(lado, regla);
      const std::uint64_t paso = lado < 5 ? 1 : 97;
      for (std::uint64_t x = 0; x < (std::uint64_t{1} << (lado * lado)); x += paso) {
        ASSERT_EQ(calcularSucesorToroidal(filas, x), sucesorPorFilas(tabla, x)) << texto << " lado " << lado;
      }
    }
  }
}

}  // namespace
}  // namespace atractores

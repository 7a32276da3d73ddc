#include "nucleo/censoAnular.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <set>
#include <tuple>
#include <vector>

#include "nucleo/automataElemental.h"
#include "nucleo/traslaciones.h"

namespace atractores {
namespace {

// The census the long way: every node's successor in an array, the nodes on
// cycles found by peeling the nodes of in-degree 0 away, every node's level
// and attractor by following its successors, the orbits of the attractors by
// rotating one node of each.
CensoDeRegla censarConArreglos(std::uint32_t regla, std::uint32_t n) {
  const std::uint64_t nodos = std::uint64_t{1} << n;
  const ReglaCompilada compilada = compilarReglaElemental(regla, n);
  std::vector<std::uint64_t> siguiente(nodos);
  std::vector<std::uint64_t> grado(nodos, 0);
  for (std::uint64_t x = 0; x < nodos; ++x) {
    siguiente[x] = sucesorPorBits(compilada, x);
    ++grado[siguiente[x]];
  }
  CensoDeRegla c;
  c.longitud = n;
  std::vector<std::uint64_t> quedan = grado;
  std::vector<char> pelado(nodos, 0);
  std::vector<std::uint64_t> pila;
  for (std::uint64_t x = 0; x < nodos; ++x) {
    c.jardinesDelEden += grado[x] == 0 ? 1 : 0;
    c.gradoDeEntradaMaximo = std::max(c.gradoDeEntradaMaximo, grado[x]);
    if (grado[x] == 0) {
      pila.push_back(x);
    }
  }
  while (!pila.empty()) {
    const std::uint64_t x = pila.back();
    pila.pop_back();
    pelado[x] = 1;
    if (--quedan[siguiente[x]] == 0) {
      pila.push_back(siguiente[x]);
    }
  }
  // Attractor index and period of every node on a cycle.
  constexpr std::uint64_t SIN = ~std::uint64_t{0};
  std::vector<std::uint64_t> atractor(nodos, SIN);
  std::vector<std::uint64_t> periodos;
  for (std::uint64_t x = 0; x < nodos; ++x) {
    if (pelado[x] == 0 && atractor[x] == SIN) {
      std::uint64_t y = x;
      std::uint64_t periodo = 0;
      do {
        atractor[y] = periodos.size();
        y = siguiente[y];
        ++periodo;
      } while (y != x);
      periodos.push_back(periodo);
    }
  }
  std::vector<std::uint64_t> nivel(nodos, SIN);
  for (std::uint64_t x = 0; x < nodos; ++x) {
    if (pelado[x] == 0) {
      nivel[x] = 0;
    }
  }
  for (std::uint64_t x = 0; x < nodos; ++x) {
    std::vector<std::uint64_t> camino;
    std::uint64_t y = x;
    while (nivel[y] == SIN) {
      camino.push_back(y);
      y = siguiente[y];
    }
    for (auto i = camino.size(); i-- > 0;) {
      nivel[camino[i]] = nivel[siguiente[camino[i]]] + 1;
      atractor[camino[i]] = atractor[siguiente[camino[i]]];
    }
  }
  std::vector<std::uint64_t> cuenca(periodos.size(), 0);
  std::vector<std::uint64_t> jardines(periodos.size(), 0);
  std::vector<std::uint64_t> nivelMaximo(periodos.size(), 0);
  for (std::uint64_t x = 0; x < nodos; ++x) {
    ++cuenca[atractor[x]];
    jardines[atractor[x]] += grado[x] == 0 ? 1 : 0;
    nivelMaximo[atractor[x]] = std::max(nivelMaximo[atractor[x]], nivel[x]);
    c.nivelMaximo = std::max(c.nivelMaximo, nivel[x]);
    c.nodosEnAtractores += nivel[x] == 0 ? 1 : 0;
  }
  std::map<std::pair<std::uint64_t, std::uint64_t>, ClaseDeAtractores> clases;
  std::set<std::uint64_t> orbitas;
  for (std::uint64_t i = 0; i < periodos.size(); ++i) {
    ClaseDeAtractores& k = clases[{periodos[i], cuenca[i]}];
    k.periodo = periodos[i];
    k.cuenca = cuenca[i];
    k.atractores += 1;
    k.nivelMaximo = std::max(k.nivelMaximo, nivelMaximo[i]);
    k.jardinesDelEden += jardines[i];
    c.cuencaMayor = std::max(c.cuencaMayor, cuenca[i]);
  }
  // An orbit of attractors is named by the least attractor index among the
  // rotations of one node of each.
  std::vector<std::uint64_t> uno(periodos.size(), SIN);
  for (std::uint64_t x = 0; x < nodos; ++x) {
    if (nivel[x] == 0 && uno[atractor[x]] == SIN) {
      uno[atractor[x]] = x;
    }
  }
  for (std::uint64_t i = 0; i < periodos.size(); ++i) {
    std::uint64_t menor = i;
    std::uint64_t y = uno[i];
    for (std::uint32_t k = 0; k < n; ++k) {
      y = trasladarNodo(Simetria{Reticula::anillo, n}, 0, y);
      menor = std::min(menor, atractor[y]);
    }
    orbitas.insert(menor);
  }
  c.orbitas = orbitas.size();
  c.atractores = periodos.size();
  for (const auto& [clave, clase] : clases) {
    c.clases.push_back(clase);
  }
  return c;
}

void compararCensos(const CensoDeRegla& esperado, const CensoDeRegla& c, const std::string& caso) {
  EXPECT_EQ(c.atractores, esperado.atractores) << caso;
  EXPECT_EQ(c.orbitas, esperado.orbitas) << caso;
  EXPECT_EQ(c.nodosEnAtractores, esperado.nodosEnAtractores) << caso;
  EXPECT_EQ(c.jardinesDelEden, esperado.jardinesDelEden) << caso;
  EXPECT_EQ(c.nivelMaximo, esperado.nivelMaximo) << caso;
  EXPECT_EQ(c.cuencaMayor, esperado.cuencaMayor) << caso;
  EXPECT_EQ(c.gradoDeEntradaMaximo, esperado.gradoDeEntradaMaximo) << caso;
  ASSERT_EQ(c.clases.size(), esperado.clases.size()) << caso;
  for (std::size_t i = 0; i < c.clases.size(); ++i) {
    const ClaseDeAtractores& a = c.clases[i];
    const ClaseDeAtractores& b = esperado.clases[i];
    EXPECT_EQ(std::tie(a.periodo, a.cuenca, a.atractores, a.nivelMaximo, a.jardinesDelEden),
              std::tie(b.periodo, b.cuenca, b.atractores, b.nivelMaximo, b.jardinesDelEden))
        << caso << ", clase " << i;
  }
}

TEST(CensoAnular, DaLasCifrasDeLosArreglosEnTodasLasReglasHasta12Celdas) {
  for (std::uint32_t n = 3; n <= 12; ++n) {
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      const CensoDeRegla esperado = censarConArreglos(regla, n);
      // One thread, and threads that share the rule's search.
      for (const std::uint32_t hilos : {1U, 3U}) {
        CensoDeRegla c;
        std::string error;
        const std::string caso = "n = " + std::to_string(n) + ", regla " + std::to_string(regla) + ", " +
                                 std::to_string(hilos) + " hilos";
        ASSERT_EQ(censarReglaElemental(regla, n, hilos, &c, &error), 1) << caso << ": " << error;
        compararCensos(esperado, c, caso);
      }
    }
  }
}

// Larger rings, where the threads hand parts of one in-tree to one another
// (rule 0's node 0 has all 2^n nodes as predecessors) and orbits with a
// nontrivial stabiliser are common (n = 16, 18).
TEST(CensoAnular, DaLasCifrasDeLosArreglosConHilosQueSeRepartenUnArbol) {
  for (const std::uint32_t n : {16U, 18U}) {
    for (const std::uint32_t regla : {0U, 1U, 18U, 30U, 54U, 60U, 90U, 110U, 150U, 184U, 204U, 232U}) {
      const CensoDeRegla esperado = censarConArreglos(regla, n);
      CensoDeRegla c;
      std::string error;
      const std::string caso = "n = " + std::to_string(n) + ", regla " + std::to_string(regla);
      ASSERT_EQ(censarReglaElemental(regla, n, 4, &c, &error), 1) << caso << ": " << error;
      compararCensos(esperado, c, caso);
    }
  }
}

// The necklaces of n beads in two colours, generated, against the least
// rotations of all nodes, and their number against the necklace count
// (1/n) sum over d | n of phi(d) 2^(n/d).
TEST(CensoAnular, GeneraLosNodosCanonicosEnOrden) {
  for (std::uint32_t n = 3; n <= 20; ++n) {
    const std::vector<std::uint64_t> generados = listarNodosCanonicos(n);
    std::uint64_t cuenta = 0;
    for (std::uint32_t d = 1; d <= n; ++d) {
      if (n % d == 0) {
        std::uint32_t phi = 0;
        for (std::uint32_t j = 1; j <= d; ++j) {
          phi += std::gcd(j, d) == 1 ? 1 : 0;
        }
        cuenta += phi * (std::uint64_t{1} << (n / d));
      }
    }
    EXPECT_EQ(generados.size(), cuenta / n) << "n = " << n;
    if (n <= 16) {
      std::vector<std::uint64_t> esperados;
      for (std::uint64_t x = 0; x < (std::uint64_t{1} << n); ++x) {
        std::uint64_t menor = x;
        std::uint64_t y = x;
        for (std::uint32_t k = 1; k < n; ++k) {
          y = trasladarNodo(Simetria{Reticula::anillo, n}, 0, y);
          menor = std::min(menor, y);
        }
        if (menor == x) {
          esperados.push_back(x);
        }
        EXPECT_EQ(calcularNodoCanonico(x, n), menor) << "n = " << n << ", nodo " << x;
      }
      EXPECT_EQ(generados, esperados) << "n = " << n;
    } else {
      EXPECT_TRUE(std::is_sorted(generados.begin(), generados.end())) << "n = " << n;
    }
  }
}

// The checks that guard every census: a cycle whose weight does not split
// evenly among its attractors, and weights that do not add up to 2^n.
TEST(CensoAnular, LasComprobacionesRechazanUnRepartoInexacto) {
  struct Caso {
    CicloDeOrbitas ciclo;
    bool exacto;
    std::uint64_t periodo, cuenca, atractores;
  };
  const Caso casos[] = {
      {{1, 1, 0, 8, 0, 0}, true, 1, 8, 1},    // rule 0's fixed point 0 at n = 3
      {{2, 4, 0, 12, 4, 3}, true, 2, 3, 4},   // four attractors of period 2
      {{2, 4, 2, 12, 4, 3}, true, 4, 6, 2},   // f^2 = rot^2: two of period 4
      {{2, 4, 1, 12, 4, 3}, true, 8, 12, 1},  // f^2 = rot: one of period 8
      {{2, 4, 0, 10, 4, 3}, false, 0, 0, 0},  // 10 nodes among four attractors
      {{3, 6, 3, 20, 0, 2}, false, 0, 0, 0},  // 20 nodes among three
  };
  for (const Caso& caso : casos) {
    ClaseDeAtractores clase{};
    std::string error;
    const std::string nombre = std::to_string(caso.ciclo.orbitas) + " órbitas de " +
                               std::to_string(caso.ciclo.tamanoDeOrbita) + ", giro " +
                               std::to_string(caso.ciclo.giro) + ", peso " + std::to_string(caso.ciclo.peso);
    ASSERT_EQ(levantarCiclo(caso.ciclo, &clase, &error), caso.exacto ? 1 : 0) << nombre;
    if (caso.exacto) {
      EXPECT_EQ(std::tie(clase.periodo, clase.cuenca, clase.atractores),
                std::tie(caso.periodo, caso.cuenca, caso.atractores))
          << nombre;
    } else {
      EXPECT_NE(error.find("error interno"), std::string::npos) << nombre;
    }
  }
  std::string error;
  EXPECT_EQ(comprobarPesoTotal(std::uint64_t{1} << 20, 20, &error), 1);
  EXPECT_EQ(comprobarPesoTotal((std::uint64_t{1} << 20) - 1, 20, &error), 0);
  EXPECT_NE(error.find("1048575"), std::string::npos) << error;
}

}  // namespace
}  // namespace atractores

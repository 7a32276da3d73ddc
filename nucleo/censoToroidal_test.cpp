#include "nucleo/censoToroidal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "libAtractores/recursos.h"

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

// Every node's class, by the table and by the canonical form, against the
// rank of its canonical form among the representatives: every node at
// L = 3 and 4, every 101st at 5.
TEST(CensoToroidal, ClaseDeCadaNodoPorTablaYPorFormaCanonica) {
  for (std::uint32_t lado = 3; lado <= LADO_MAXIMO_DE_TABLA_DE_CLASES; ++lado) {
    const std::vector<std::uint64_t> representantes = listarNodosCanonicosToroidales(lado, 4);
    for (const BusquedaDeClase busqueda : {BusquedaDeClase::porTabla, BusquedaDeClase::porFormaCanonica}) {
      std::string error;
      const auto clases = enumerarClasesToroidales(lado, 3, busqueda, &error);
      ASSERT_NE(clases, nullptr) << error;
      ASSERT_EQ(contarClasesToroidales(*clases), representantes.size());
      const std::uint64_t paso = lado <= 4 ? 1 : 101;
      for (std::uint64_t x = 0; x < (std::uint64_t{1} << (lado * lado)); x += paso) {
        const std::uint64_t forma = calcularFormaCanonicaToroidal(x, lado, nullptr);
        const auto rango = static_cast<std::uint32_t>(
            std::lower_bound(representantes.begin(), representantes.end(), forma) - representantes.begin());
        ASSERT_EQ(buscarClaseToroidal(*clases, x), rango)
            << "lado " << lado << " nodo " << x << (busqueda == BusquedaDeClase::porTabla ? " por tabla" : "");
      }
    }
  }
}

// The census's figures the long way, from every node's successor: cycles
// by walking, levels as the distance to the cycles, basins by the attractor
// each node runs into, attractors up to translation by Burnside's mean of
// the attractors each translation fixes.
CensoDeRegla censarPorElGrafoCompleto(ReglaTotalistica regla, std::uint32_t lado) {
  const std::uint32_t celdas = lado * lado;
  const std::uint64_t nodos = std::uint64_t{1} << celdas;
  const TablaDeFilas tabla = compilarReglaTotalistica(lado, regla);
  std::vector<std::uint64_t> sucesor(nodos);
  std::vector<std::uint64_t> grado(nodos, 0);
  for (std::uint64_t x = 0; x < nodos; ++x) {
    sucesor[x] = sucesorPorFilas(tabla, x);
    ++grado[sucesor[x]];
  }
  constexpr std::uint64_t SIN = ~std::uint64_t{0};
  std::vector<std::uint64_t> atractor(nodos, SIN);  // the attractor a node runs into
  std::vector<std::uint64_t> nivel(nodos, SIN);
  std::vector<std::uint64_t> periodos;
  std::vector<std::uint64_t> camino;
  std::vector<std::uint64_t> enCamino(nodos, SIN);  // a node's place on the walk under way
  for (std::uint64_t x = 0; x < nodos; ++x) {
    camino.clear();
    std::uint64_t y = x;
    while (atractor[y] == SIN && enCamino[y] == SIN) {
      enCamino[y] = camino.size();
      camino.push_back(y);
      y = sucesor[y];
    }
    std::size_t fin = camino.size();
    if (atractor[y] == SIN) {
      // A new cycle, from camino[enCamino[y]] on.
      const std::size_t desde = enCamino[y];
      for (std::size_t i = desde; i < camino.size(); ++i) {
        atractor[camino[i]] = periodos.size();
        nivel[camino[i]] = 0;
      }
      periodos.push_back(camino.size() - desde);
      fin = desde;
    }
    for (std::size_t i = fin; i-- > 0;) {
      atractor[camino[i]] = atractor[sucesor[camino[i]]];
      nivel[camino[i]] = nivel[sucesor[camino[i]]] + 1;
    }
    for (const std::uint64_t z : camino) {
      enCamino[z] = SIN;
    }
  }
  std::vector<std::uint64_t> cuenca(periodos.size(), 0);
  std::vector<std::uint64_t> jardines(periodos.size(), 0);
  std::vector<std::uint64_t> alto(periodos.size(), 0);
  CensoDeRegla c;
  c.longitud = lado;
  c.atractores = periodos.size();
  for (std::uint64_t x = 0; x < nodos; ++x) {
    const std::uint64_t a = atractor[x];
    ++cuenca[a];
    jardines[a] += grado[x] == 0 ? 1 : 0;
    alto[a] = std::max(alto[a], nivel[x]);
    c.nodosEnAtractores += nivel[x] == 0 ? 1 : 0;
    c.jardinesDelEden += grado[x] == 0 ? 1 : 0;
    c.nivelMaximo = std::max(c.nivelMaximo, nivel[x]);
    c.gradoDeEntradaMaximo = std::max(c.gradoDeEntradaMaximo, grado[x]);
  }
  // A node of each attractor, to see where each translation takes it.
  std::vector<std::uint64_t> uno(periodos.size());
  for (std::uint64_t x = 0; x < nodos; ++x) {
    if (nivel[x] == 0) {
      uno[atractor[x]] = x;
    }
  }
  const Simetria toro{Reticula::toro, lado};
  std::uint64_t fijos = 0;
  for (std::uint64_t a = 0; a < periodos.size(); ++a) {
    std::uint64_t fila = uno[a];
    for (std::uint32_t i = 0; i < lado; ++i, fila = trasladarNodo(toro, 1, fila)) {
      std::uint64_t t = fila;
      for (std::uint32_t j = 0; j < lado; ++j, t = trasladarNodo(toro, 0, t)) {
        fijos += atractor[t] == a ? 1 : 0;
      }
    }
  }
  c.orbitas = fijos / celdas;
  std::map<std::pair<std::uint64_t, std::uint64_t>, ClaseDeAtractores> porClase;
  for (std::uint64_t a = 0; a < periodos.size(); ++a) {
    c.cuencaMayor = std::max(c.cuencaMayor, cuenca[a]);
    ClaseDeAtractores& k = porClase[{periodos[a], cuenca[a]}];
    k.periodo = periodos[a];
    k.cuenca = cuenca[a];
    ++k.atractores;
    k.nivelMaximo = std::max(k.nivelMaximo, alto[a]);
    k.jardinesDelEden += jardines[a];
  }
  for (const auto& [clave, k] : porClase) {
    c.clases.push_back(k);
  }
  return c;
}

std::string describir(const CensoDeRegla& c) {
  std::string texto;
  for (const std::uint64_t cifra : {c.atractores, c.orbitas, c.nodosEnAtractores, c.jardinesDelEden, c.nivelMaximo,
                                    c.cuencaMayor, c.gradoDeEntradaMaximo}) {
    texto += std::to_string(cifra);
    texto += ' ';
  }
  for (const ClaseDeAtractores& k : c.clases) {
    for (const std::uint64_t cifra : {k.periodo, k.cuenca, k.atractores, k.nivelMaximo, k.jardinesDelEden}) {
      texto += std::to_string(cifra);
      texto += ',';
    }
    texto += ' ';
  }
  return texto;
}

// Every one of the 2^18 rules at L = 3, and every 61st at L = 4, censused
// against one enumeration of the classes shared by all, against the figures
// of the whole graph; the rules are shared among the cores.
TEST(CensoToroidal, CadaReglaIgualQueElGrafoCompleto) {
  constexpr std::uint32_t REGLAS = 1U << 18;
  for (const auto& [lado, paso] : {std::pair<std::uint32_t, std::uint32_t>{3, 1}, {4, 61}}) {
    std::string error;
    const auto clases = compartirClasesToroidales(lado, 2, &error);
    ASSERT_NE(clases, nullptr) << error;
    std::atomic<std::uint32_t> siguiente{0};
    std::mutex cerrojo;
    std::vector<std::string> diferencias;
    std::vector<std::thread> hilos;
    for (std::uint32_t h = 0; h < std::max(1U, nucleosDisponibles()); ++h) {
      hilos.emplace_back([&] {
        for (std::uint32_t codigo = siguiente.fetch_add(paso); codigo < REGLAS; codigo = siguiente.fetch_add(paso)) {
          const ReglaTotalistica regla{codigo & 511, codigo >> 9};
          CensoDeRegla censo;
          std::string e;
          const bool censada = censarReglaTotalisticaEnClases(*clases, regla, 1, &censo, &e) == 1;
          const std::string esperado = describir(censarPorElGrafoCompleto(regla, lado));
          if (!censada || describir(censo) != esperado || censo.longitud != lado) {
            std::lock_guard<std::mutex> guarda(cerrojo);
            std::string linea = nombreDeReglaTotalistica(regla);
            linea += " L " + std::to_string(lado) + ": ";
            linea += censada ? describir(censo) : e;
            linea += " en lugar de " + esperado;
            diferencias.push_back(linea);
          }
        }
      });
    }
    for (std::thread& t : hilos) {
      t.join();
    }
    EXPECT_TRUE(diferencias.empty()) << diferencias.size() << " reglas difieren; la primera " << diferencias.front();
  }
}

}  // namespace
}  // namespace atractores

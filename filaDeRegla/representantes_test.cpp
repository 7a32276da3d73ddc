// The classes of attractors with their representatives (the CSV of
// --atractores-csv): on every rule of small rings and some tori, the
// diagram engine's lines against a brute force over the diagram's arrays
// (each attractor's basin by following successors, its class as the least
// of its translated node sets), and both ring censuses' lines against the
// diagram's wherever they run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "filaDeRegla/csv.h"
#include "filaDeRegla/fila.h"
#include "nucleo/censoAnularSinMarcas.h"

namespace {

using namespace atractores;

#ifdef ATRACTORES_PRUEBAS_CON_SANITIZADORES
constexpr std::uint32_t ANILLO_MAYOR_DE_LA_DEFINICION = 9;
constexpr std::uint32_t ANILLO_MAYOR_DEL_CENSO = 10;
constexpr std::uint32_t TORO_MAYOR_DE_LA_DEFINICION = 3;
#else
constexpr std::uint32_t TORO_MAYOR_DE_LA_DEFINICION = 4;
constexpr std::uint32_t ANILLO_MAYOR_DE_LA_DEFINICION = 12;
constexpr std::uint32_t ANILLO_MAYOR_DEL_CENSO = 14;
#endif

std::string comoTexto(const std::vector<RepresentanteDeAtractores>& rs) {
  std::string texto;
  for (const RepresentanteDeAtractores& r : rs) {
    texto += std::to_string(r.nodo) + " p" + std::to_string(r.periodo) + " c" + std::to_string(r.cuenca) + " o" +
             std::to_string(r.orbita) + " v" + std::to_string(r.nivelMaximo) + "\n";
  }
  return texto;
}

// Every translate of x on the lattice: n rotations of the ring, or L * L
// translations of the torus.
std::vector<std::uint64_t> trasladados(const Simetria& s, std::uint64_t x) {
  std::vector<std::uint64_t> todos;
  std::uint64_t fila = x;
  const std::uint32_t filas = numeroDeGeneradores(s) == 1 ? 1 : s.lado;
  for (std::uint32_t a = 0; a < filas; ++a, fila = trasladarNodo(s, 1, fila)) {
    std::uint64_t t = fila;
    for (std::uint32_t b = 0; b < s.lado; ++b, t = trasladarNodo(s, 0, t)) {
      todos.push_back(t);
    }
  }
  return todos;
}

// The classes by the definitions, from the diagram's arrays alone.
std::vector<RepresentanteDeAtractores> porLaDefinicion(const TrabajoDeRegla& trabajo) {
  ArreglosDeDiagrama a = calcularArreglosDeDiagrama(trabajo);
  const Simetria s{reticulaDeTrabajo(trabajo), trabajo.tamano};
  const std::size_t numero = a.periodos.size();
  std::vector<std::vector<std::uint64_t>> ciclos(numero);
  std::map<std::uint64_t, std::size_t> deNodo;  // node on an attractor -> attractor
  std::uint64_t k = 0;
  for (std::size_t i = 0; i < numero; ++i) {
    for (std::uint64_t j = 0; j < a.periodos[i]; ++j, ++k) {
      ciclos[i].push_back(a.nodosEnAtractores[k]);
      deNodo[a.nodosEnAtractores[k]] = i;
    }
    std::sort(ciclos[i].begin(), ciclos[i].end());
  }
  // Basin and highest level of each attractor: every node followed to its cycle.
  std::vector<std::uint64_t> cuenca(numero, 0);
  std::vector<std::uint64_t> nivel(numero, 0);
  for (std::uint64_t x = 0; x < a.numeroDeNodos; ++x) {
    std::uint64_t y = x;
    while (deNodo.count(y) == 0) {
      y = a.sucesores[y];
    }
    const std::size_t i = deNodo[y];
    cuenca[i] += 1;
    nivel[i] = std::max(nivel[i], a.niveles[x]);
  }
  // The class of an attractor: the least of its translated node sets.
  std::map<std::vector<std::uint64_t>, std::vector<std::size_t>> clases;
  for (std::size_t i = 0; i < numero; ++i) {
    std::vector<std::vector<std::uint64_t>> conjuntos;
    for (const std::uint64_t x : ciclos[i]) {
      const std::vector<std::uint64_t> t = trasladados(s, x);
      conjuntos.resize(t.size());
      for (std::size_t c = 0; c < t.size(); ++c) {
        conjuntos[c].push_back(t[c]);
      }
    }
    for (auto& c : conjuntos) {
      std::sort(c.begin(), c.end());
    }
    clases[*std::min_element(conjuntos.begin(), conjuntos.end())].push_back(i);
  }
  std::vector<RepresentanteDeAtractores> rs;
  for (const auto& [nombre, miembros] : clases) {
    RepresentanteDeAtractores r{~std::uint64_t{0}, a.periodos[miembros[0]], cuenca[miembros[0]], miembros.size(),
                                nivel[miembros[0]]};
    for (const std::size_t i : miembros) {
      EXPECT_EQ(std::tie(a.periodos[i], cuenca[i], nivel[i]), std::tie(r.periodo, r.cuenca, r.nivelMaximo))
          << "attractors of one class differ";
      r.nodo = std::min(r.nodo, ciclos[i][0]);
    }
    rs.push_back(r);
  }
  std::sort(rs.begin(), rs.end(), [](const RepresentanteDeAtractores& x, const RepresentanteDeAtractores& y) {
    return std::tie(x.periodo, x.cuenca, x.nodo) < std::tie(y.periodo, y.cuenca, y.nodo);
  });
  std::free(a.sucesores);
  std::free(a.niveles);
  std::free(a.nodosEnAtractores);
  return rs;
}

FilaDeTabla filaConRepresentantes(DiagramasDeTrabajador* t, TrabajoDeRegla trabajo) {
  trabajo.representantes = true;
  FilaDeTabla fila{};
  std::string error;
  EXPECT_EQ(calcularFila(t, trabajo, false, &fila, &error), FILA_CALCULADA) << error;
  return fila;
}

// The row's lines: one per orbit, adding up to its attractors, in its CSV.
void comprobarLineas(const FilaDeTabla& fila) {
  std::uint64_t atractores = 0;
  for (const RepresentanteDeAtractores& r : fila.representantes) {
    atractores += r.orbita;
  }
  EXPECT_EQ(fila.representantes.size(), fila.orbitas);
  EXPECT_EQ(atractores, fila.atractores);
  const std::string csv = escribirFilasDeAtractoresCsv(fila);
  EXPECT_EQ(static_cast<std::size_t>(std::count(csv.begin(), csv.end(), '\n')), fila.representantes.size());
}

TEST(Representantes, DelDiagramaIgualesALaDefinicion) {
  DiagramasDeTrabajador* t = nuevoTrabajador();
  for (std::uint32_t n = 8; n <= ANILLO_MAYOR_DE_LA_DEFINICION; ++n) {
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      const TrabajoDeRegla trabajo{ReglaElemental{regla}, n, 1, Motor::diagrama};
      const FilaDeTabla fila = filaConRepresentantes(t, trabajo);
      ASSERT_EQ(comoTexto(fila.representantes), comoTexto(porLaDefinicion(trabajo))) << "n = " << n << ", rule " << regla;
      comprobarLineas(fila);
    }
  }
  for (const char* texto : {"B3/S23", "B36/S23", "B2/S", "B1/S1", "B/S012345678", "B3678/S34678"}) {
    for (std::uint32_t lado = 3; lado <= TORO_MAYOR_DE_LA_DEFINICION; ++lado) {
      ReglaTotalistica regla{};
      ASSERT_EQ(leerReglaTotalistica(texto, &regla), 1);
      const TrabajoDeRegla trabajo{regla, lado, 1, Motor::automatico};
      const FilaDeTabla fila = filaConRepresentantes(t, trabajo);
      ASSERT_EQ(comoTexto(fila.representantes), comoTexto(porLaDefinicion(trabajo))) << "L = " << lado << ", " << texto;
      comprobarLineas(fila);
    }
  }
  liberarTrabajador(t);
}

TEST(Representantes, DelCensoIgualesALosDelDiagrama) {
  DiagramasDeTrabajador* t = nuevoTrabajador();
  for (std::uint32_t n = 3; n <= ANILLO_MAYOR_DEL_CENSO; ++n) {
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      const std::string diagrama =
          comoTexto(filaConRepresentantes(t, {ReglaElemental{regla}, n, 1, Motor::diagrama}).representantes);
      for (const std::uint32_t hilos : {1U, 3U}) {
        for (const Motor motor : {Motor::censo, Motor::sinMarcas}) {
          const FilaDeTabla fila = filaConRepresentantes(t, {ReglaElemental{regla}, n, hilos, motor});
          ASSERT_EQ(comoTexto(fila.representantes), diagrama)
              << "n = " << n << ", rule " << regla << ", " << hilos << " threads, engine " << static_cast<int>(motor);
          comprobarLineas(fila);
        }
        // Pieces of a few steps, cut inside the in-trees and summed part by
        // part: the same lines and classes.
        for (const std::uint64_t presupuesto : {std::uint64_t{1}, std::uint64_t{7}}) {
          CensoDeRegla censo;
          censo.conRepresentantes = true;
          std::string error;
          ASSERT_EQ(censarReglaElementalSinMarcas(regla, n, hilos, presupuesto, &censo, &error), 1) << error;
          ASSERT_EQ(comoTexto(censo.representantes), diagrama)
              << "n = " << n << ", rule " << regla << ", " << hilos << " threads, " << presupuesto << " steps";
        }
      }
    }
  }
  liberarTrabajador(t);
}

// The census without marks: with the representatives asked for, the same
// classes and figures as without (which keep no representative), on every
// rule, with pieces of a few steps; and a sum that lifted a cycle without
// its node cannot give them.
TEST(Representantes, SinMarcasNoCambiaLasCifras) {
  const auto cifras = [](const CensoDeRegla& c) {
    std::vector<std::uint64_t> v{c.atractores,   c.orbitas,     c.nodosEnAtractores,   c.jardinesDelEden,
                                 c.nivelMaximo, c.cuencaMayor, c.gradoDeEntradaMaximo};
    for (const ClaseDeAtractores& k : c.clases) {
      v.insert(v.end(), {k.periodo, k.cuenca, k.atractores, k.nivelMaximo, k.jardinesDelEden});
    }
    return v;
  };

  for (const std::uint32_t n : {9U, 12U}) {
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      CensoDeRegla sin, con;
      con.conRepresentantes = true;
      std::string error;
      ASSERT_EQ(censarReglaElementalSinMarcas(regla, n, 2, 5, &sin, &error), 1) << error;
      ASSERT_EQ(censarReglaElementalSinMarcas(regla, n, 2, 5, &con, &error), 1) << error;
      EXPECT_TRUE(sin.representantes.empty());
      EXPECT_EQ(cifras(con), cifras(sin)) << "n = " << n << ", rule " << regla;
      EXPECT_EQ(con.representantes.size(), con.orbitas);
    }
  }
  // Pieces run without keeping the cycles' nodes, closed asking for them.
  ReglaDeCenso* r = nuevaReglaDeCenso(110, 10);
  ParcialDeCenso total;
  std::string error;
  ASSERT_EQ(censarPiezas(r, listarPiezasIniciales(10), 1, ~std::uint64_t{0}, nullptr, &total, &error), 1) << error;
  liberarReglaDeCenso(r);
  CensoDeRegla censo;
  censo.conRepresentantes = true;
  EXPECT_EQ(cerrarCenso(10, total, &censo, &error), 0);
  EXPECT_NE(error.find("error interno"), std::string::npos) << error;
}

// Without the representatives asked for, a row holds none; the torus's
// census cannot give them, and the job says so instead of a row without
// them.
TEST(Representantes, SoloCuandoSePidenYElMotorLosDa) {
  DiagramasDeTrabajador* t = nuevoTrabajador();
  FilaDeTabla fila{};
  std::string error;
  for (const Motor motor : {Motor::diagrama, Motor::censo}) {
    ASSERT_EQ(calcularFila(t, {ReglaElemental{110}, 10, 1, motor}, false, &fila, &error), FILA_CALCULADA);
    EXPECT_TRUE(fila.representantes.empty());
  }
  ReglaTotalistica life{};
  ASSERT_EQ(leerReglaTotalistica("B3/S23", &life), 1);
  TrabajoDeRegla toro{life, 4, 1, Motor::censo};
  toro.representantes = true;
  EXPECT_FALSE(daRepresentantes(toro, false));
  EXPECT_EQ(calcularFila(t, toro, false, &fila, &error), FILA_CON_ERROR_INTERNO);
  EXPECT_NE(error.find("L = 4"), std::string::npos) << error;
  toro.motor = Motor::automatico;
  EXPECT_TRUE(daRepresentantes(toro, false));
  EXPECT_FALSE(usaCenso(toro, false));
  toro.tamano = 6;
  EXPECT_FALSE(daRepresentantes(toro, false));
  // Both ring censuses give them, the one without marks too.
  TrabajoDeRegla anillo{ReglaElemental{110}, 12, 1, Motor::sinMarcas};
  anillo.representantes = true;
  EXPECT_TRUE(daRepresentantes(anillo, false));
  ASSERT_EQ(calcularFila(t, anillo, false, &fila, &error), FILA_CALCULADA) << error;
  comprobarLineas(fila);
  anillo.motor = Motor::automatico;
  EXPECT_TRUE(daRepresentantes(anillo, false));
  anillo.tamano = 41;
  EXPECT_TRUE(usaCensoSinMarcas(anillo));
  EXPECT_TRUE(daRepresentantes(anillo, false));
  liberarTrabajador(t);
}

}  // namespace

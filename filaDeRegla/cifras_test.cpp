// The figures of the table: rows checked by hand at n = 3 and 4, every
// figure against the defining procedure on small rings, the orbits against a
// direct count, and the rows of every equivalence class against one another.
#include "filaDeRegla/cifras.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "atractoresECA/diagramaDeAtractores.h"
#include "atractoresLife/diagramaDeAtractores.h"
#include "filaDeRegla/fila.h"

namespace {

using namespace atractores;

// The largest rings of the checks against the slow definitions: smaller
// under the sanitizers, where these checks run a hundred times slower.
#ifdef ATRACTORES_PRUEBAS_CON_SANITIZADORES
constexpr std::uint32_t ANILLO_MAYOR_DE_LAS_DEFINICIONES = 8;
constexpr std::uint32_t ANILLO_MAYOR_DE_LAS_CLASES = 12;
constexpr std::uint32_t ANILLO_MAYOR_DEL_CENSO = 8;
constexpr std::uint32_t TORO_MAYOR_DE_LAS_DEFINICIONES = 3;
#else
constexpr std::uint32_t TORO_MAYOR_DE_LAS_DEFINICIONES = 4;
constexpr std::uint32_t ANILLO_MAYOR_DE_LAS_DEFINICIONES = 10;
constexpr std::uint32_t ANILLO_MAYOR_DE_LAS_CLASES = 14;
constexpr std::uint32_t ANILLO_MAYOR_DEL_CENSO = 14;
#endif

FilaDeTabla filaDeAnillo(DiagramasDeTrabajador* t, std::uint32_t n, std::uint32_t regla) {
  FilaDeTabla fila{};
  std::string error;
  EXPECT_EQ(calcularFila(t, TrabajoDeRegla{ReglaElemental{regla}, n}, false, &fila, &error), 1);
  return fila;
}

FilaDeTabla filaPorMotor(DiagramasDeTrabajador* t, std::uint32_t n, std::uint32_t regla, Motor motor,
                          std::uint32_t hilos) {
  FilaDeTabla fila{};
  std::string error;
  EXPECT_EQ(calcularFila(t, TrabajoDeRegla{ReglaElemental{regla}, n, hilos, motor}, false, &fila, &error),
            FILA_CALCULADA)
      << error;
  return fila;
}

FilaDeTabla filaDeToro(DiagramasDeTrabajador* t, std::uint32_t lado, const char* texto) {
  ReglaTotalistica regla{};
  EXPECT_EQ(leerReglaTotalistica(texto, &regla), 1) << texto;
  FilaDeTabla fila{};
  std::string error;
  EXPECT_EQ(calcularFila(t, TrabajoDeRegla{regla, lado}, false, &fila, &error), 1);
  return fila;
}

FilaDeTabla filaDeToroPorMotor(DiagramasDeTrabajador* t, std::uint32_t lado, const char* texto, Motor motor,
                               std::uint32_t hilos) {
  ReglaTotalistica regla{};
  EXPECT_EQ(leerReglaTotalistica(texto, &regla), 1) << texto;
  FilaDeTabla fila{};
  std::string error;
  EXPECT_EQ(calcularFila(t, TrabajoDeRegla{regla, lado, hilos, motor}, false, &fila, &error),
            FILA_CALCULADA)
      << error;
  return fila;
}

// Every figure but the names and the time, as text, to compare rows.
std::string cifrasDeFila(const FilaDeTabla& f) {
  return std::to_string(f.tamano) + " clase " + f.clase + "/" + std::to_string(f.tamanoDeClase) + " A " +
         std::to_string(f.atractores) + " orb " + std::to_string(f.orbitas) + " [" + f.espectro + "] ciclicos " +
         std::to_string(f.nodosEnAtractores) + " eden " + std::to_string(f.jardinesDelEden) + " nivel " +
         std::to_string(f.nivelMaximo) + " cuenca " + std::to_string(f.cuencaMayor) + " fraccion " +
         std::to_string(f.fraccionDeCuencaMayor) + " grado " + std::to_string(f.gradoDeEntradaMaximo);
}

// The row's classes of attractors, as text.
std::string clasesDeFila(const FilaDeTabla& f) {
  std::string texto;
  for (const ClaseDeAtractores& c : f.clases) {
    texto += std::to_string(c.periodo) + "/" + std::to_string(c.cuenca) + " x" + std::to_string(c.atractores) +
             " nivel " + std::to_string(c.nivelMaximo) + " eden " + std::to_string(c.jardinesDelEden) + "; ";
  }
  return texto;
}

// Rows worked out by hand. Rule 0 sends everything to 0. Rule 204 is the
// identity: every node a fixed point, orbits the necklaces (6 of length 4).
// Rule 51 negates every cell: pairs {x, ~x}; at n = 3 {000,111} is an orbit
// of its own, the three other pairs one more. Rule 170 shifts the ring: its
// cycles are the necklaces, each its own orbit. Rule 90 at n = 3 keeps the
// nodes of even weight and negates the odd ones onto them.
TEST(Cifras, FilasCalculadasAMano) {
  const struct {
    std::uint32_t n, regla;
    std::uint64_t atractores, orbitas;
    const char* espectro;
    std::uint64_t ciclicos, eden, nivel, cuenca, grado;
  } casos[] = {
      {3, 0, 1, 1, "1:1", 1, 7, 1, 8, 8},
      {4, 0, 1, 1, "1:1", 1, 15, 1, 16, 16},
      {3, 204, 8, 4, "1:8", 8, 0, 0, 1, 1},
      {4, 204, 16, 6, "1:16", 16, 0, 0, 1, 1},
      {3, 51, 4, 2, "2:4", 8, 0, 0, 2, 1},
      {4, 51, 8, 4, "2:8", 16, 0, 0, 2, 1},
      {4, 170, 6, 6, "1:2 2:1 4:3", 16, 0, 0, 4, 1},
      {3, 90, 4, 2, "1:4", 4, 4, 1, 2, 2},
      {3, 255, 1, 1, "1:1", 1, 7, 1, 8, 8},
  };
  DiagramasDeTrabajador* t = nuevoTrabajador();
  for (const auto& c : casos) {
    const FilaDeTabla f = filaDeAnillo(t, c.n, c.regla);
    const std::string nombre = "n " + std::to_string(c.n) + " regla " + std::to_string(c.regla);
    EXPECT_EQ(f.atractores, c.atractores) << nombre;
    EXPECT_EQ(f.orbitas, c.orbitas) << nombre;
    EXPECT_EQ(f.espectro, c.espectro) << nombre;
    EXPECT_EQ(f.nodosEnAtractores, c.ciclicos) << nombre;
    EXPECT_EQ(f.jardinesDelEden, c.eden) << nombre;
    EXPECT_EQ(f.nivelMaximo, c.nivel) << nombre;
    EXPECT_EQ(f.cuencaMayor, c.cuenca) << nombre;
    EXPECT_DOUBLE_EQ(f.fraccionDeCuencaMayor, static_cast<double>(c.cuenca) / (1 << c.n)) << nombre;
    EXPECT_EQ(f.gradoDeEntradaMaximo, c.grado) << nombre;
  }
  // On the torus: B/S kills every cell; B/S012345678 keeps every grid, and
  // the 3 x 3 grids up to translation are (512 + 8 * 2^3) / 9 = 64.
  FilaDeTabla f = filaDeToro(t, 3, "B/S");
  EXPECT_EQ(cifrasDeFila(f),
            "3 clase B/S/2 A 1 orb 1 [1:1] ciclicos 1 eden 511 nivel 1 cuenca 512 fraccion 1.000000 grado 512");
  f = filaDeToro(t, 3, "B/S012345678");
  EXPECT_EQ(f.atractores, 512u);
  EXPECT_EQ(f.orbitas, 64u);
  EXPECT_EQ(f.tamanoDeClase, 1u);
  liberarTrabajador(t);
}

// Every figure by the definitions, node by node: each node's cycle found by
// following it until a node repeats, named by its smallest node; in-degrees
// counted; for every rule on rings of 3 to 10 cells (8 under the
// sanitizers).
TEST(Cifras, IgualesALasDefinicionesEnAnillosPequenos) {
  DiagramasDeTrabajador* t = nuevoTrabajador();
  for (std::uint32_t n = 3; n <= ANILLO_MAYOR_DE_LAS_DEFINICIONES; ++n) {
    const std::uint64_t nodos = std::uint64_t{1} << n;
    eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(n);
    for (std::uint32_t r = 0; r < NUMERO_DE_REGLAS_ELEMENTALES; ++r) {
      eca::establecerRegla(d, r);
      eca::calcularTransiciones(d);
      std::vector<std::uint64_t> grado(nodos, 0);
      std::map<std::uint64_t, std::uint64_t> cuencas;   // smallest node of the cycle -> nodes
      std::map<std::uint64_t, std::uint64_t> periodos;  // smallest node of the cycle -> period
      std::uint64_t nivelMaximo = 0;
      for (std::uint64_t x = 0; x < nodos; ++x) {
        ++grado[d->idDeNodosSiguientes[x]];
        std::vector<std::uint64_t> camino;
        std::uint64_t y = x;
        while (std::find(camino.begin(), camino.end(), y) == camino.end()) {
          camino.push_back(y);
          y = d->idDeNodosSiguientes[y];
        }
        const auto entrada = std::find(camino.begin(), camino.end(), y);
        const std::uint64_t menor = *std::min_element(entrada, camino.end());
        ++cuencas[menor];
        periodos[menor] = static_cast<std::uint64_t>(camino.end() - entrada);
        nivelMaximo = std::max<std::uint64_t>(nivelMaximo, static_cast<std::uint64_t>(entrada - camino.begin()));
      }
      std::map<std::uint64_t, std::uint64_t> espectro;
      std::uint64_t ciclicos = 0;
      std::uint64_t cuencaMayor = 0;
      for (const auto& [menor, periodo] : periodos) {
        ++espectro[periodo];
        ciclicos += periodo;
        cuencaMayor = std::max(cuencaMayor, cuencas[menor]);
      }
      std::string textoDeEspectro;
      for (const auto& [periodo, cuantos] : espectro) {
        if (!textoDeEspectro.empty()) {
          textoDeEspectro += ' ';
        }
        textoDeEspectro += std::to_string(periodo);
        textoDeEspectro += ':';
        textoDeEspectro += std::to_string(cuantos);
      }
      const FilaDeTabla f = filaDeAnillo(t, n, r);
      const std::string nombre = "n " + std::to_string(n) + " regla " + std::to_string(r);
      EXPECT_EQ(f.atractores, periodos.size()) << nombre;
      EXPECT_EQ(f.espectro, textoDeEspectro) << nombre;
      EXPECT_EQ(f.nodosEnAtractores, ciclicos) << nombre;
      EXPECT_EQ(f.jardinesDelEden, static_cast<std::uint64_t>(std::count(grado.begin(), grado.end(), 0))) << nombre;
      EXPECT_EQ(f.gradoDeEntradaMaximo, *std::max_element(grado.begin(), grado.end())) << nombre;
      EXPECT_EQ(f.nivelMaximo, nivelMaximo) << nombre;
      EXPECT_EQ(f.cuencaMayor, cuencaMayor) << nombre;
    }
    eca::liberarDiagramaDeAtractores(d);
  }
  liberarTrabajador(t);
}

// The orbits of the forest against the names of every translate, for every
// rule on rings of 3 to 10 cells (8 under the sanitizers), and Life-like
// rules on the 3 x 3 and 4 x 4 tori (3 x 3 under the sanitizers).
TEST(Cifras, OrbitasIgualesALaCuentaDirecta) {
  for (std::uint32_t n = 3; n <= ANILLO_MAYOR_DE_LAS_DEFINICIONES; ++n) {
    eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(n);
    for (std::uint32_t r = 0; r < NUMERO_DE_REGLAS_ELEMENTALES; ++r) {
      eca::establecerRegla(d, r);
      eca::calcularDiagramaDeAtractores(d);
      FilaDeTabla f{};
      const Simetria s{Reticula::anillo, n};
      MemoriaDeCifras m;
      calcularCifrasDeDiagrama(d, s, &m, &f);
      vaciarMemoriaDeCifras(&m);
      EXPECT_EQ(f.orbitas, contarOrbitasDirectamente(d->atractores, s)) << "n " << n << " regla " << r;
      eca::reiniciarDiagramaDeAtractores(d);
    }
    eca::liberarDiagramaDeAtractores(d);
  }
  for (std::uint32_t lado = 3; lado <= TORO_MAYOR_DE_LAS_DEFINICIONES; ++lado) {
    life::DiagramaDeAtractoresBidimensional* d = life::nuevoDiagramaDeAtractores(lado);
    for (const char* texto : {"B3/S23", "B36/S23", "B2/S", "B1357/S1357", "B/S012345678", "B012345678/S"}) {
      ReglaTotalistica regla{};
      ASSERT_EQ(leerReglaTotalistica(texto, &regla), 1);
      const TablaDeFilas tabla = compilarReglaTotalistica(lado, regla);
      sucesoresPorFilas(tabla, 0, d->numeroDeNodos, d->idDeNodosSiguientes);
      life::calcularAtractoresOptimizandoMemoria(d);
      life::asignarNivelesANodos(d);
      FilaDeTabla f{};
      const Simetria s{Reticula::toro, lado};
      MemoriaDeCifras m;
      calcularCifrasDeDiagrama(d, s, &m, &f);
      vaciarMemoriaDeCifras(&m);
      EXPECT_EQ(f.orbitas, contarOrbitasDirectamente(d->atractores, s)) << texto << " lado " << lado;
      life::reiniciarDiagramaDeAtractores(d);
    }
    life::liberarDiagramaDeAtractores(d);
  }
}

// The two engines give the same row, classes of attractors included: the
// diagram with every node in memory, and the census over the orbits without
// it (with threads at the larger sizes). For all 256 rules on rings of 3 to
// 14 cells (8 under the sanitizers), and a sample of rules of every kind at
// n = 20, 22 and 24 (three rules at n = 16 under the sanitizers).
TEST(Cifras, IgualesConElDiagramaYConElCenso) {
  DiagramasDeTrabajador* t = nuevoTrabajador();
  for (std::uint32_t n = 3; n <= ANILLO_MAYOR_DEL_CENSO; ++n) {
    for (std::uint32_t r = 0; r < NUMERO_DE_REGLAS_ELEMENTALES; ++r) {
      const FilaDeTabla diagrama = filaPorMotor(t, n, r, Motor::diagrama, 1);
      for (const Motor motor : {Motor::censo, Motor::sinMarcas}) {
        const FilaDeTabla censo = filaPorMotor(t, n, r, motor, n % 2 == 0 ? 1 : 2);
        EXPECT_EQ(cifrasDeFila(censo), cifrasDeFila(diagrama)) << "n " << n << " regla " << r;
        EXPECT_EQ(clasesDeFila(censo), clasesDeFila(diagrama)) << "n " << n << " regla " << r;
      }
    }
  }
  const struct {
    std::uint32_t n;
    std::vector<std::uint32_t> reglas;
  } muestras[] = {
#ifdef ATRACTORES_PRUEBAS_CON_SANITIZADORES
      {16, {15, 30, 110}},
#else
      {20, {0, 15, 30, 54, 73, 90, 110, 184, 204}},
      {22, {1, 41, 62, 106, 150}},
      {24, {30, 45, 110}},
#endif
  };
  for (const auto& muestra : muestras) {
    for (const std::uint32_t r : muestra.reglas) {
      const FilaDeTabla diagrama = filaPorMotor(t, muestra.n, r, Motor::diagrama, 1);
      for (const Motor motor : {Motor::censo, Motor::sinMarcas}) {
        const FilaDeTabla censo = filaPorMotor(t, muestra.n, r, motor, 4);
        EXPECT_EQ(cifrasDeFila(censo), cifrasDeFila(diagrama)) << "n " << muestra.n << " regla " << r;
        EXPECT_EQ(clasesDeFila(censo), clasesDeFila(diagrama)) << "n " << muestra.n << " regla " << r;
      }
    }
  }
  liberarTrabajador(t);
}

// Which census a ring row takes: the one named, else the marks up to 32
// cells and none past that; the torus has one census.
TEST(Cifras, EligeElCensoDelAnillo) {
  const struct {
    std::uint32_t n;
    Motor motor;
    bool sinMarcas;
  } casos[] = {
      {20, Motor::automatico, false}, {32, Motor::censo, false},   {33, Motor::censo, true},
      {38, Motor::automatico, true},  {20, Motor::sinMarcas, true}, {40, Motor::marcas, false},
      {12, Motor::diagrama, false},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(usaCensoSinMarcas(TrabajoDeRegla{ReglaElemental{30}, c.n, 1, c.motor}), c.sinMarcas)
        << "n " << c.n << " motor " << static_cast<int>(c.motor);
  }
  ReglaTotalistica vida{};
  ASSERT_EQ(leerReglaTotalistica("B3/S23", &vida), 1);
  EXPECT_FALSE(usaCensoSinMarcas(TrabajoDeRegla{vida, 6, 1, Motor::censo}));
}

// The same on the torus: the diagram against the census over the classes of
// the torus's symmetries, for rules of every kind (still lifes and
// oscillators, a replicator, births from nothing, seeds, the complement of
// every cell, everything dying), with one thread and with three, on the
// 3 x 3 and 4 x 4 tori and, in the normal build, on the 5 x 5.
TEST(Cifras, IgualesEnElToroConElDiagramaYConElCenso) {
  DiagramasDeTrabajador* t = nuevoTrabajador();
  const std::vector<const char*> todas = {"B3/S23",       "B36/S23", "B1357/S1357", "B0/S8",        "B2/S",
                                          "B0123/S01234", "B/S",     "B012345678/S", "B3678/S34678"};
  const struct {
    std::uint32_t lado;
    std::vector<const char*> reglas;
  } muestras[] = {
      {3, todas},
      {4, todas},
#ifndef ATRACTORES_PRUEBAS_CON_SANITIZADORES
      {5, {"B3/S23", "B2/S", "B1357/S1357"}},
#endif
  };
  for (const auto& muestra : muestras) {
    for (const char* texto : muestra.reglas) {
      const std::uint32_t lado = muestra.lado;
      const FilaDeTabla diagrama = filaDeToroPorMotor(t, lado, texto, Motor::diagrama, 1);
      const FilaDeTabla censo = filaDeToroPorMotor(t, lado, texto, Motor::censo, lado % 2 == 0 ? 1 : 3);
      EXPECT_EQ(cifrasDeFila(censo), cifrasDeFila(diagrama)) << texto << " lado " << lado;
      EXPECT_EQ(clasesDeFila(censo), clasesDeFila(diagrama)) << texto << " lado " << lado;
    }
  }
  liberarTrabajador(t);
}

// Reflection and complement relabel the nodes, so every figure of a rule's
// row is that of every rule of its class: for all 256 rules on rings of 3 to
// 14 cells (12 under the sanitizers, where it is slow), and for Life-like
// rules and their duals on the 3 x 3 and 4 x 4 tori.
TEST(Cifras, IgualesEnCadaClase) {
  DiagramasDeTrabajador* t = nuevoTrabajador();
  for (std::uint32_t n = 3; n <= ANILLO_MAYOR_DE_LAS_CLASES; ++n) {
    std::map<std::uint32_t, std::string> deLaClase;
    for (std::uint32_t r = 0; r < NUMERO_DE_REGLAS_ELEMENTALES; ++r) {
      const std::string cifras = cifrasDeFila(filaDeAnillo(t, n, r));
      const auto [entrada, nueva] = deLaClase.emplace(claseDeRegla(r), cifras);
      if (!nueva) {
        EXPECT_EQ(cifras, entrada->second) << "n " << n << " regla " << r;
      }
    }
    EXPECT_EQ(deLaClase.size(), 88u);
  }
  for (std::uint32_t lado = 3; lado <= 4; ++lado) {
    for (const char* texto : {"B3/S23", "B36/S23", "B2/S", "B1357/S1357", "B0/S8", "B34/S34"}) {
      ReglaTotalistica regla{};
      ASSERT_EQ(leerReglaTotalistica(texto, &regla), 1);
      const std::string dual = nombreDeReglaTotalistica(complementarReglaTotalistica(regla));
      EXPECT_EQ(cifrasDeFila(filaDeToro(t, lado, texto)), cifrasDeFila(filaDeToro(t, lado, dual.c_str())))
          << texto << " lado " << lado;
    }
  }
  liberarTrabajador(t);
}

}  // namespace

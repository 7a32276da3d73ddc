#include "atractoresECA/diagramaDeAtractores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "nucleo/reglaElemental.h"
#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace atractores::eca {
namespace {

using pruebas::copia;
using pruebas::listas;
using pruebas::Listas;

using Diagrama = pruebas::Registro<nuevoDiagramaDeAtractores, liberarDiagramaDeAtractores>;

// The pass-by-pass levels of the diagram's successors and attractors.
pruebas::NivelesPorPasadas nivelesPorPasadas(const DiagramaDeAtractores* d) {
  return pruebas::calcularNivelesPorPasadas(copia(d->idDeNodosSiguientes, d->numeroDeNodos),
                                            pruebas::concatenarAtractores(listas(d->atractores)));
}

TEST(DiagramaECA, NuevoRegistro) {
  Diagrama d(5);
  EXPECT_EQ(d->longitud, 5U);
  EXPECT_EQ(d->numeroDeNodos, 32U);
  EXPECT_EQ(d->longitudDeVecindad, 3U);
  EXPECT_EQ(d->longitudDeRegla, 8U);
  EXPECT_EQ(d->atractores->longitud, 0U);
  EXPECT_EQ(d->nodosEnAtractores->longitud, 0U);
  EXPECT_EQ(copia(d->niveles, 32), std::vector<std::uint64_t>(32, VALOR_NULO));
  EXPECT_EQ(indiceDelPrimerNodoSinNivel(d.d), 0U);
}

TEST(DiagramaECA, ReglaIdaYVueltaParaLasDoscientasCincuentaYSeis) {
  Diagrama d(3);
  for (std::uint32_t regla = 0; regla < 256; ++regla) {
    establecerRegla(d.d, regla);
    for (std::uint32_t k = 0; k < 8; ++k) {
      ASSERT_EQ(d->regla[k], ((regla >> k) & 1) != 0 ? '1' : '0') << regla << " entry " << k;
    }
    ASSERT_EQ(getNumeroDeReglaDeDiagramaDeAtractores(d.d), regla);
  }
}

TEST(DiagramaECA, VecindadCierraElAnillo) {
  Diagrama d(5);
  std::memcpy(d->automataActual, "10010", 5);
  const struct {
    std::uint32_t posicion;
    const char* vecindad;
  } casos[] = {{0, "010"}, {1, "100"}, {2, "001"}, {3, "010"}, {4, "101"}};
  for (const auto& caso : casos) {
    char vecindad[3];
    vecindadPorToroide(d.d, caso.posicion, vecindad);
    EXPECT_EQ(std::string(vecindad, 3), caso.vecindad) << caso.posicion;
  }
}

TEST(DiagramaECA, PermutacionPoneLaCeldaCeroEnElBitMasAlto) {
  Diagrama d(5);
  d->indiceDeAutomataActual = 19;
  establecerPermutacionDeAutomataActual(d.d);
  EXPECT_EQ(std::string(d->automataActual, 5), "10011");
}

// Every successor of the compiled rule equals the cell-by-cell one, for all
// 256 rules over every node of several ring sizes.
TEST(DiagramaECA, TransicionesPorBitsIgualesALasCeldaPorCelda) {
  for (std::uint32_t n : {3U, 4U, 5U, 6U, 7U, 8U, 11U}) {
    Diagrama rapido(n);
    Diagrama lento(n);
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      establecerRegla(rapido.d, regla);
      establecerRegla(lento.d, regla);
      calcularTransiciones(rapido.d);
      calcularTransicionesCeldaPorCelda(lento.d);
      ASSERT_EQ(copia(rapido->idDeNodosSiguientes, rapido->numeroDeNodos),
                copia(lento->idDeNodosSiguientes, lento->numeroDeNodos))
          << "n " << n << " regla " << regla;
      EXPECT_EQ(rapido->indiceDeAutomataActual, rapido->numeroDeNodos);
      EXPECT_EQ(std::string(rapido->automataActual, n), std::string(lento->automataActual, n));
    }
  }
}

// The rules of the sweep on the larger rings as well.
TEST(DiagramaECA, TransicionesPorBitsDelBarridoHastaDieciseisCeldas) {
  for (std::uint32_t n = 9; n <= 16; ++n) {
    Diagrama rapido(n);
    Diagrama lento(n);
    for (std::int32_t regla : reglasPrimas) {
      establecerRegla(rapido.d, static_cast<std::uint32_t>(regla));
      establecerRegla(lento.d, static_cast<std::uint32_t>(regla));
      calcularTransiciones(rapido.d);
      calcularTransicionesCeldaPorCelda(lento.d);
      ASSERT_EQ(copia(rapido->idDeNodosSiguientes, rapido->numeroDeNodos),
                copia(lento->idDeNodosSiguientes, lento->numeroDeNodos))
          << "n " << n << " regla " << regla;
    }
  }
}

// A ring of up to 63 cells without the per-node arrays: all that the
// cell-by-cell successor and the compiled rule read, for rings whose whole
// diagram is too large for a test.
struct Anillo {
  std::uint32_t longitud = 0;
  std::uint32_t longitudDeVecindad = 3;
  std::uint32_t longitudDeRegla = 8;
  std::uint64_t indiceDeAutomataActual = 0;
  char automataActual[64] = {};
  char regla[8] = {};
};

// The rings the program accepts beyond 16 cells have 2^17 to 2^24 nodes: the
// compiled rule against the cell-by-cell successor, for every rule, on the
// nodes where the ring's wrap and the mask matter (every node with at most
// two live cells or at most two dead ones, the alternating ones) and a
// fixed random sample.
TEST(DiagramaECA, TransicionesPorBitsIgualesALasCeldaPorCeldaHastaVeinticuatroCeldas) {
  std::mt19937_64 generador(20261218);
  for (std::uint32_t n = 17; n <= LONGITUD_MAXIMA_DE_AUTOMATA; ++n) {
    const std::uint64_t todos = (std::uint64_t{1} << n) - 1;
    std::vector<std::uint64_t> muestra = {0, todos, todos & 0x5555555555555555U, todos & 0xAAAAAAAAAAAAAAAAU};
    for (std::uint32_t a = 0; a < n; ++a) {
      for (std::uint32_t b = a; b < n; ++b) {
        const std::uint64_t x = (std::uint64_t{1} << a) | (std::uint64_t{1} << b);
        muestra.push_back(x);
        muestra.push_back(todos ^ x);
      }
    }
    for (int i = 0; i < 200; ++i) {
      muestra.push_back(generador() & todos);
    }
    Anillo anillo;
    anillo.longitud = n;
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      establecerRegla(&anillo, regla);
      const ReglaCompilada compilada = compilarRegla(&anillo);
      for (std::uint64_t x : muestra) {
        anillo.indiceDeAutomataActual = x;
        establecerPermutacionDeAutomataActual(&anillo);
        ASSERT_EQ(sucesorPorBits(compilada, x), calcularSucesorDeAutomataActual(&anillo))
            << "n " << n << " regla " << regla << " nodo " << x;
      }
    }
  }
}

TEST(DiagramaECA, TransicionesConocidas) {
  for (const pruebas::DiagramaConocido& caso : pruebas::diagramasConocidos) {
    if (caso.siguientes.empty()) {
      continue;
    }
    Diagrama d(caso.n);
    establecerRegla(d.d, caso.regla);
    calcularTransiciones(d.d);
    EXPECT_EQ(copia(d->idDeNodosSiguientes, d->numeroDeNodos), caso.siguientes)
        << "n " << caso.n << " regla " << caso.regla;
  }
}

TEST(DiagramaECA, DiagramasConocidos) {
  for (const pruebas::DiagramaConocido& caso : pruebas::diagramasConocidos) {
    Diagrama d(caso.n);
    establecerRegla(d.d, caso.regla);
    calcularDiagramaDeAtractores(d.d);
    EXPECT_EQ(listas(d->atractores), caso.atractores) << "n " << caso.n << " regla " << caso.regla;
    if (!caso.niveles.empty()) {
      EXPECT_EQ(copia(d->niveles, d->numeroDeNodos), caso.niveles) << "n " << caso.n << " regla " << caso.regla;
    }
    EXPECT_EQ(d->numeroDeNiveles, caso.numeroDeNiveles) << "n " << caso.n << " regla " << caso.regla;
    EXPECT_EQ(copia(d->nodosEnAtractores->elementos, d->nodosEnAtractores->longitud),
              pruebas::concatenarAtractores(caso.atractores));
    EXPECT_EQ(indiceDelPrimerNodoSinNivel(d.d), VALOR_NULO);
  }
}

// The fast search against the straightforward one, and the linear levels
// against the pass-by-pass definition, for every rule over every node of
// small rings; plus the invariants that define a level.
TEST(DiagramaECA, BusquedaYNivelesIgualesALosDeReferencia) {
  for (std::uint32_t n = 3; n <= 10; ++n) {
    Diagrama d(n);
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      establecerRegla(d.d, regla);
      calcularDiagramaDeAtractores(d.d);

      Diagrama referencia(n);
      establecerRegla(referencia.d, regla);
      calcularTransiciones(referencia.d);
      calcularAtractores(referencia.d);
      ASSERT_EQ(listas(d->atractores), listas(referencia->atractores)) << "n " << n << " regla " << regla;

      const pruebas::NivelesPorPasadas esperados = nivelesPorPasadas(d.d);
      ASSERT_EQ(copia(d->niveles, d->numeroDeNodos), esperados.niveles) << "n " << n << " regla " << regla;
      ASSERT_EQ(d->numeroDeNiveles, esperados.numeroDeNiveles) << "n " << n << " regla " << regla;

      std::uint64_t enCiclos = 0;
      for (const auto& ciclo : listas(d->atractores)) {
        for (std::size_t j = 0; j < ciclo.size(); ++j) {
          ASSERT_EQ(d->idDeNodosSiguientes[ciclo[j]], ciclo[(j + 1) % ciclo.size()]);
        }
        enCiclos += ciclo.size();
      }
      std::uint64_t deNivelCero = 0;
      for (std::uint64_t x = 0; x < d->numeroDeNodos; ++x) {
        if (d->niveles[x] == 0) {
          ++deNivelCero;
        } else {
          ASSERT_EQ(d->niveles[x], d->niveles[d->idDeNodosSiguientes[x]] + 1);
        }
      }
      ASSERT_EQ(enCiclos, deNivelCero);
      reiniciarDiagramaDeAtractores(d.d);
    }
  }
}

// The rules of the sweep on larger rings, where the trees are deep.
TEST(DiagramaECA, NivelesLinealesIgualesALasPasadasEnAnillosMayores) {
  for (std::uint32_t n = 11; n <= 16; ++n) {
    Diagrama d(n);
    for (std::int32_t regla : reglasPrimas) {
      establecerRegla(d.d, static_cast<std::uint32_t>(regla));
      calcularDiagramaDeAtractores(d.d);
      const pruebas::NivelesPorPasadas esperados = nivelesPorPasadas(d.d);
      ASSERT_EQ(copia(d->niveles, d->numeroDeNodos), esperados.niveles) << "n " << n << " regla " << regla;
      ASSERT_EQ(d->numeroDeNiveles, esperados.numeroDeNiveles) << "n " << n << " regla " << regla;
      if (n <= 12) {
        Diagrama referencia(n);
        establecerRegla(referencia.d, static_cast<std::uint32_t>(regla));
        calcularTransiciones(referencia.d);
        calcularAtractores(referencia.d);
        ASSERT_EQ(listas(d->atractores), listas(referencia->atractores)) << "n " << n << " regla " << regla;
      }
      reiniciarDiagramaDeAtractores(d.d);
    }
  }
}

// Many rounds meet and take nodes over from one another on larger rings.
TEST(DiagramaECA, BusquedaSimultaneaIgualALaDeUnaRondaTrasOtra) {
  for (std::uint32_t n = 11; n <= 18; ++n) {
    Diagrama d(n);
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      if (n > 13 && std::find(std::begin(reglasPrimas), std::end(reglasPrimas), static_cast<std::int32_t>(regla)) ==
                        std::end(reglasPrimas)) {
        continue;
      }
      establecerRegla(d.d, regla);
      calcularTransiciones(d.d);
      calcularAtractoresOptimizandoMemoria(d.d);
      ASSERT_EQ(listas(d->atractores),
                pruebas::calcularAtractoresPorRondas(copia(d->idDeNodosSiguientes, d->numeroDeNodos)))
          << "n " << n << " regla " << regla;
      const pruebas::NivelesPorPasadas esperados = nivelesPorPasadas(d.d);
      ASSERT_EQ(copia(d->niveles, d->numeroDeNodos), esperados.niveles) << "n " << n << " regla " << regla;
      ASSERT_EQ(d->numeroDeNiveles, esperados.numeroDeNiveles) << "n " << n << " regla " << regla;
      reiniciarDiagramaDeAtractores(d.d);
    }
  }
}

// The search gives the levels as it finds the cycles, and the level
// assignment gives them whichever search ran before it: each operation
// keeps its contract in every order the calling sequence allows, on a record
// that has been through another rule and a reset, for every rule.
TEST(DiagramaECA, CadaOperacionCumpleSuContratoTrasCualquierBusqueda) {
  enum class Busqueda { rapida, directa };
  for (std::uint32_t n = 3; n <= 8; ++n) {
    for (Busqueda busqueda : {Busqueda::rapida, Busqueda::directa}) {
      Diagrama d(n);
      establecerRegla(d.d, 110);
      calcularDiagramaDeAtractores(d.d);
      reiniciarDiagramaDeAtractores(d.d);
      for (std::uint32_t regla = 0; regla < 256; ++regla) {
        const auto caso = [&] {
          return "n " + std::to_string(n) + " regla " + std::to_string(regla) +
                 (busqueda == Busqueda::rapida ? " rapida" : " directa");
        };
        establecerRegla(d.d, regla);
        calcularTransiciones(d.d);
        const Listas esperadas = pruebas::calcularAtractoresPorRondas(copia(d->idDeNodosSiguientes, d->numeroDeNodos));
        if (busqueda == Busqueda::rapida) {
          calcularAtractoresOptimizandoMemoria(d.d);
          ASSERT_EQ(listas(d->atractores), esperadas) << caso();
          const pruebas::NivelesPorPasadas esperados = nivelesPorPasadas(d.d);
          ASSERT_EQ(copia(d->niveles, d->numeroDeNodos), esperados.niveles) << caso();
          ASSERT_EQ(d->numeroDeNiveles, esperados.numeroDeNiveles) << caso();
          ASSERT_EQ(indiceDelPrimerNodoSinNivel(d.d), VALOR_NULO) << caso();
          ASSERT_EQ(d->nodosEnAtractores->longitud, 0U) << caso();
        } else {
          calcularAtractores(d.d);
          ASSERT_EQ(listas(d->atractores), esperadas) << caso();
        }
        asignarNivelesANodos(d.d);
        const pruebas::NivelesPorPasadas esperados = nivelesPorPasadas(d.d);
        ASSERT_EQ(copia(d->niveles, d->numeroDeNodos), esperados.niveles) << caso();
        ASSERT_EQ(d->numeroDeNiveles, esperados.numeroDeNiveles) << caso();
        ASSERT_EQ(copia(d->nodosEnAtractores->elementos, d->nodosEnAtractores->longitud),
                  pruebas::concatenarAtractores(esperadas))
            << caso();
        ASSERT_EQ(indiceDelPrimerNodoSinNivel(d.d), VALOR_NULO) << caso();
        reiniciarDiagramaDeAtractores(d.d);
      }
    }
  }
}

// A record of the six fields the search and the level assignment use, over
// any successor map: the walks meet, wait and take nodes over in ways that
// no rule of a small ring shows.
struct MapaEnMemoria {
  std::uint64_t numeroDeNodos;
  std::uint64_t* idDeNodosSiguientes;
  std::uint64_t* niveles;
  ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores;
  ArregloDinamicoDeEnteros* nodosEnAtractores;
  std::uint64_t numeroDeNiveles;
};

TEST(BusquedaDeAtractores, MapasCualesquieraIgualesALasReferencias) {
  enum class Forma { cualquiera, permutacion, cadenas, descendente };
  const struct {
    Forma forma;
    std::uint64_t nodos;
  } casos[] = {
      {Forma::cualquiera, 1},    {Forma::cualquiera, 2},     {Forma::cualquiera, 17},   {Forma::cualquiera, 1000},
      {Forma::cualquiera, 30000}, {Forma::permutacion, 5},   {Forma::permutacion, 3000}, {Forma::cadenas, 40},
      {Forma::cadenas, 3000},    {Forma::descendente, 1000},
  };
  std::mt19937_64 azar(16);
  for (const auto& caso : casos) {
    for (int repeticion = 0; repeticion < 8; ++repeticion) {
      const std::uint64_t n = caso.nodos;
      pruebas::Registros siguientes(n);
      std::vector<std::uint64_t> orden(n);
      std::iota(orden.begin(), orden.end(), std::uint64_t{0});
      std::shuffle(orden.begin(), orden.end(), azar);
      for (std::uint64_t x = 0; x < n; ++x) {
        switch (caso.forma) {
          case Forma::cualquiera:
            siguientes[x] = azar() % n;
            break;
          case Forma::permutacion:
            siguientes[x] = orden[x];
            break;
          case Forma::cadenas:  // long chains through shuffled nodes, now and then a jump
            siguientes[orden[x]] = azar() % 50 == 0 ? orden[azar() % n] : orden[(x + 1) % n];
            break;
          case Forma::descendente:  // every node below itself but node 0: trees into one fixed point
            siguientes[x] = x == 0 ? 0 : azar() % x;
            break;
        }
      }
      // Half the runs find the levels of another map there, as after a reset.
      std::vector<std::uint64_t> niveles(n, VALOR_NULO);
      if (repeticion % 2 == 1) {
        for (std::uint64_t& nivel : niveles) {
          nivel = azar() % (n + 1);
        }
      }
      MapaEnMemoria mapa{n, siguientes.data(), niveles.data(), nuevoArregloDinamicoDeArreglosDinamicosDeEnteros(),
                         nuevoArregloDinamicoDeEnteros(), 0};
      calcularAtractoresOptimizandoMemoria(&mapa);
      asignarNivelesANodos(&mapa);
      const Listas esperadas = pruebas::calcularAtractoresPorRondas(siguientes);
      const pruebas::NivelesPorPasadas esperados =
          pruebas::calcularNivelesPorPasadas(siguientes, pruebas::concatenarAtractores(esperadas));
      EXPECT_EQ(listas(mapa.atractores), esperadas) << n << " nodos, forma " << static_cast<int>(caso.forma);
      EXPECT_EQ(niveles, esperados.niveles) << n << " nodos, forma " << static_cast<int>(caso.forma);
      EXPECT_EQ(mapa.numeroDeNiveles, esperados.numeroDeNiveles) << n << " nodos";
      EXPECT_EQ(copia(mapa.nodosEnAtractores->elementos, mapa.nodosEnAtractores->longitud),
                pruebas::concatenarAtractores(esperadas))
          << n << " nodos";
      liberarArregloDinamicoDeArreglosDinamicosDeEnteros(mapa.atractores);
      liberarArregloDinamicoDeEnteros(mapa.nodosEnAtractores);
    }
  }
}

TEST(DiagramaECA, ReinicioDejaElRegistroComoNuevo) {
  Diagrama usado(6);
  establecerRegla(usado.d, 110);
  calcularDiagramaDeAtractores(usado.d);
  reiniciarDiagramaDeAtractores(usado.d);
  EXPECT_EQ(usado->atractores->longitud, 0U);
  EXPECT_EQ(usado->nodosEnAtractores->longitud, 0U);
  // The levels stay for the next search to overwrite; none is given now.
  EXPECT_EQ(usado->numeroDeNiveles, 0U);

  establecerRegla(usado.d, 30);
  calcularDiagramaDeAtractores(usado.d);
  Diagrama nuevo(6);
  establecerRegla(nuevo.d, 30);
  calcularDiagramaDeAtractores(nuevo.d);
  EXPECT_EQ(listas(usado->atractores), listas(nuevo->atractores));
  EXPECT_EQ(copia(usado->niveles, 64), copia(nuevo->niveles, 64));
  EXPECT_EQ(usado->numeroDeNiveles, nuevo->numeroDeNiveles);
}

}  // namespace
}  // namespace atractores::eca

#include "nucleo/censoAnularSinMarcas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "nucleo/parada.h"

namespace atractores {
namespace {

void compararCensos(const CensoDeRegla& esperado, const CensoDeRegla& c, const std::string& caso) {
  EXPECT_EQ(std::tie(c.atractores, c.orbitas, c.nodosEnAtractores, c.jardinesDelEden, c.nivelMaximo, c.cuencaMayor,
                     c.gradoDeEntradaMaximo),
            std::tie(esperado.atractores, esperado.orbitas, esperado.nodosEnAtractores, esperado.jardinesDelEden,
                     esperado.nivelMaximo, esperado.cuencaMayor, esperado.gradoDeEntradaMaximo))
      << caso;
  ASSERT_EQ(c.clases.size(), esperado.clases.size()) << caso;
  for (std::size_t i = 0; i < c.clases.size(); ++i) {
    const ClaseDeAtractores& a = c.clases[i];
    const ClaseDeAtractores& b = esperado.clases[i];
    EXPECT_EQ(std::tie(a.periodo, a.cuenca, a.atractores, a.nivelMaximo, a.jardinesDelEden),
              std::tie(b.periodo, b.cuenca, b.atractores, b.nivelMaximo, b.jardinesDelEden))
        << caso << ", clase " << i;
  }
}

CensoDeRegla censarConMarcas(std::uint32_t regla, std::uint32_t n) {
  CensoDeRegla c;
  std::string error;
  EXPECT_EQ(censarReglaElemental(regla, n, 1, &c, &error), 1) << error;
  return c;
}

// Every rule on every ring from 3 to `hasta` cells, on one thread and on
// threads that share each rule, against the marks engine (itself checked
// against the whole diagram up to 12 cells).
void compararTodasLasReglas(std::uint32_t desde, std::uint32_t hasta) {
  for (std::uint32_t n = desde; n <= hasta; ++n) {
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      const CensoDeRegla esperado = censarConMarcas(regla, n);
      for (const std::uint32_t hilos : {1U, 3U}) {
        const std::string caso =
            "n = " + std::to_string(n) + ", regla " + std::to_string(regla) + ", " + std::to_string(hilos) + " hilos";
        CensoDeRegla c;
        std::string error;
        ASSERT_EQ(censarReglaElementalSinMarcas(regla, n, hilos, &c, &error), 1) << caso << ": " << error;
        compararCensos(esperado, c, caso);
      }
    }
  }
}

TEST(CensoSinMarcas, DaLasCifrasDelCensoConMarcasEnTodasLasReglasHasta16Celdas) { compararTodasLasReglas(3, 16); }

TEST(CensoSinMarcas, DaLasCifrasDelCensoConMarcasEnTodasLasReglasDe17A20Celdas) { compararTodasLasReglas(17, 20); }

// The rules whose in-trees are the hardest to share: rule 0's node 0 with
// every node as predecessor, rule 30's thin giant tree, rule 204's 2^n
// cycles, rule 106's long walks; on 6 threads at 22 and 24 cells.
TEST(CensoSinMarcas, DaLasCifrasDelCensoConMarcasConHilosQueSeRepartenUnArbol) {
  for (const std::uint32_t n : {22U, 24U}) {
    for (const std::uint32_t regla : {0U, 1U, 30U, 45U, 106U, 110U, 150U, 204U, 232U}) {
      const std::string caso = "n = " + std::to_string(n) + ", regla " + std::to_string(regla);
      CensoDeRegla c;
      std::string error;
      ASSERT_EQ(censarReglaElementalSinMarcas(regla, n, 6, &c, &error), 1) << caso << ": " << error;
      compararCensos(censarConMarcas(regla, n), c, caso);
    }
  }
}

// The census in pieces of a few steps each, run one at a time in either
// order, every piece and every partial result written as text and read
// back: the same figures as the census in one go. This is what a resumed
// run and a cluster do.
TEST(CensoSinMarcas, LasPiezasPorEscritoDanLoMismoEnCualquierOrden) {
  struct Caso {
    std::uint32_t regla, n;
    std::uint64_t presupuesto;
  };
  const Caso casos[] = {{0, 16, 40}, {30, 17, 200}, {110, 16, 64}, {204, 15, 30}, {90, 16, 100}, {106, 18, 500},
                        {1, 18, 300}, {62, 16, 1}};
  for (const Caso& caso : casos) {
    for (const bool pila : {false, true}) {
      const std::string nombre = "regla " + std::to_string(caso.regla) + ", n = " + std::to_string(caso.n) +
                                 ", presupuesto " + std::to_string(caso.presupuesto) + (pila ? ", en pila" : "");
      ReglaDeCenso* r = nuevaReglaDeCenso(caso.regla, caso.n);
      std::deque<std::string> pendientes;
      for (const PiezaDeCenso& p : listarPiezasIniciales(caso.n)) {
        pendientes.push_back(escribirPieza(p));
      }
      ParcialDeCenso total;
      std::size_t piezas = 0;
      bool bien = true;
      while (!pendientes.empty() && bien) {
        const std::string texto = pila ? pendientes.back() : pendientes.front();
        pila ? pendientes.pop_back() : pendientes.pop_front();
        PiezaDeCenso p;
        ASSERT_EQ(leerPieza(texto, &p), 1) << nombre << ": " << texto;
        ASSERT_EQ(escribirPieza(p), texto) << nombre;
        ParcialDeCenso parcial;
        std::vector<PiezaDeCenso> siguientes;
        std::string error;
        bien = ejecutarPiezaDeCenso(r, p, caso.presupuesto, &parcial, &siguientes, &error) == 1;
        EXPECT_TRUE(bien) << nombre << ": " << error;
        ParcialDeCenso leido;
        ASSERT_EQ(leerParcial(escribirParcial(parcial), &leido), 1) << nombre;
        ASSERT_EQ(escribirParcial(leido), escribirParcial(parcial)) << nombre;
        sumarParcial(&total, leido);
        for (const PiezaDeCenso& s : siguientes) {
          pendientes.push_back(escribirPieza(s));
        }
        ++piezas;
      }
      liberarReglaDeCenso(r);
      // Small budgets cut trees: the pieces outnumber the starting ones.
      EXPECT_GT(piezas, listarPiezasIniciales(caso.n).size()) << nombre;
      CensoDeRegla c;
      std::string error;
      ASSERT_EQ(cerrarCenso(caso.n, total, &c, &error), 1) << nombre << ": " << error;
      compararCensos(censarConMarcas(caso.regla, caso.n), c, nombre);
    }
  }
}

// Threads with a budget, their pieces noted as they end; the run stopped
// after a few pieces, then what was noted is enough to finish it.
struct Notas {
  std::vector<std::string> terminadas;  // pieza, parcial, siguientes
  std::size_t detenerTras = 0;
};

void anotarPieza(void* contexto, const PiezaDeCenso& p, const ParcialDeCenso& parcial,
                 const std::vector<PiezaDeCenso>& siguientes) {
  auto* notas = static_cast<Notas*>(contexto);
  std::string linea = escribirPieza(p);
  linea += '|';
  linea += escribirParcial(parcial);
  for (const PiezaDeCenso& s : siguientes) {
    linea += '|';
    linea += escribirPieza(s);
  }
  notas->terminadas.push_back(linea);
}

bool detenerTras(void* contexto) {
  const auto* notas = static_cast<const Notas*>(contexto);
  return notas->detenerTras != 0 && notas->terminadas.size() >= notas->detenerTras;
}

TEST(CensoSinMarcas, UnCensoDetenidoSigueDesdeLasPiezasAnotadas) {
  for (const std::uint32_t regla : {30U, 0U, 54U}) {
    const std::uint32_t n = 20;
    ReglaDeCenso* r = nuevaReglaDeCenso(regla, n);
    Notas notas;
    notas.detenerTras = 5;
    const SeguimientoDeCenso seguimiento{&notas, anotarPieza, detenerTras};
    ParcialDeCenso primera;
    std::string error;
    ASSERT_EQ(censarPiezas(r, listarPiezasIniciales(n), 4, 2000, &seguimiento, &primera, &error), 2) << error;
    // From the notes alone: every piece noted counts, and the pieces it
    // handed on that are not noted are what is left.
    std::vector<std::string> notadas;
    std::vector<std::string> entregadas;
    ParcialDeCenso total;
    for (const std::string& linea : notas.terminadas) {
      std::size_t inicio = 0;
      std::vector<std::string> campos;
      while (true) {
        const std::size_t fin = linea.find('|', inicio);
        campos.push_back(linea.substr(inicio, fin - inicio));
        if (fin == std::string::npos) {
          break;
        }
        inicio = fin + 1;
      }
      notadas.push_back(campos[0]);
      ParcialDeCenso parcial;
      ASSERT_EQ(leerParcial(campos[1], &parcial), 1);
      sumarParcial(&total, parcial);
      entregadas.insert(entregadas.end(), campos.begin() + 2, campos.end());
    }
    std::vector<PiezaDeCenso> resto;
    for (const PiezaDeCenso& p : listarPiezasIniciales(n)) {
      entregadas.push_back(escribirPieza(p));
    }
    for (const std::string& texto : entregadas) {
      if (std::find(notadas.begin(), notadas.end(), texto) == notadas.end()) {
        PiezaDeCenso p;
        ASSERT_EQ(leerPieza(texto, &p), 1);
        resto.push_back(p);
      }
    }
    EXPECT_FALSE(resto.empty()) << "regla " << regla;  // the run stopped before its end
    notas.detenerTras = 0;
    ASSERT_EQ(censarPiezas(r, resto, 4, 2000, &seguimiento, &total, &error), 1) << error;
    liberarReglaDeCenso(r);
    CensoDeRegla c;
    ASSERT_EQ(cerrarCenso(n, total, &c, &error), 1) << error;
    compararCensos(censarConMarcas(regla, n), c, "regla " + std::to_string(regla));
  }
}

// A stop asked before the census, or from another thread while it runs,
// ends it with the line and no figures.
TEST(CensoSinMarcas, SeDetieneCuandoSeLePide) {
  SolicitudDeParada antes;
  antes.pedida = true;
  const EnSolicitudDeParada enAntes(&antes);
  CensoDeRegla c;
  std::string error;
  EXPECT_EQ(censarReglaElementalSinMarcas(30, 22, 3, &c, &error), 0);
  EXPECT_EQ(error, MOTIVO_DE_PARADA);
  SolicitudDeParada durante;
  const EnSolicitudDeParada enDurante(&durante);
  std::thread pide([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    durante.pedida = true;
  });
  error.clear();
  EXPECT_EQ(censarReglaElementalSinMarcas(30, 30, 2, &c, &error), 0);  // some seconds, were it not stopped
  pide.join();
  EXPECT_EQ(error, MOTIVO_DE_PARADA);
}

// Pieces and partial results from outside that are not this ring's are
// refused, before they read past a table or give figures.
TEST(CensoSinMarcas, RechazaPiezasYSumasQueNoSonDelAnillo) {
  const std::uint32_t n = 12;
  ReglaDeCenso* r = nuevaReglaDeCenso(30, n);
  // Texts that are not a piece at all.
  for (const std::string texto : {"", "T", "T 1 2", "T 0 0 0", "X 0 1 0", "T 0 1 -1", "T 0 1 99999999999999999999",
                                  "A 1 1 12 0 0 1 1", "A 1 1 12 0 0 1 0 5", "T 0 1 0 junk"}) {
    PiezaDeCenso p;
    EXPECT_EQ(leerPieza(texto, &p), 0) << "'" << texto << "'";
  }
  // Pieces that read well but are not of this ring (n = 12, one slice).
  const std::string ajenas[] = {
      "T 0 2 0",                                // past the ring's slices
      "T 0 1 4096",                             // a node past 2^12
      "A 6 1 12 0 0 1 0",                       // 6 = 000000000110 is not the least rotation of its orbit
      "A 0 1 2 0 0 1 0",                        // node 0's orbit has 1 node
      "A 0 7 1 0 0 7 0",                        // node 0 under rule 30 is a cycle of one orbit, not 7
      "A 0 1 1 0 0 1 1 0 0 0 999999 0 0 0 1 1 0",  // a frame whose rows run past the table
      "A 0 1 1 0 0 1 1 10 0 0 0 0 0 0 0 1 65535",  // a frame on a node that is not canonical
  };
  for (const std::string& texto : ajenas) {
    PiezaDeCenso p;
    ASSERT_EQ(leerPieza(texto, &p), 1) << texto;
    ParcialDeCenso parcial;
    std::vector<PiezaDeCenso> siguientes;
    std::string error;
    EXPECT_EQ(ejecutarPiezaDeCenso(r, p, 1000, &parcial, &siguientes, &error), 0) << texto;
    EXPECT_NE(error.find("error interno"), std::string::npos) << texto << ": " << error;
  }
  liberarReglaDeCenso(r);
  // Sums that do not close: a weight short of 2^n, a part that does not
  // split evenly, two parts of one cycle that disagree, out of order.
  const std::string sumas[] = {
      "P 1 4095 0 0 1 0 1 4095 1 0 0",
      "P 1 4096 0 0 0 1 0 1 3 0 4096 0 0",
      "P 2 4096 0 0 0 2 0 1 1 0 2048 0 0 0 2 1 0 2048 0 0",
  };
  for (const std::string& texto : sumas) {
    ParcialDeCenso p;
    ASSERT_EQ(leerParcial(texto, &p), 1) << texto;
    CensoDeRegla c;
    std::string error;
    EXPECT_EQ(cerrarCenso(n, p, &c, &error), 0) << texto;
    EXPECT_NE(error.find("error interno"), std::string::npos) << texto << ": " << error;
  }
  ParcialDeCenso p;
  EXPECT_EQ(leerParcial("P 2 4096 0 0 2 0 2 1 1 0 0 1 1 1 0 0", &p), 0);  // classes out of order
  EXPECT_EQ(leerParcial("P 1 4096 0 0 1 0 1 4096", &p), 0);                  // a class cut short
}

}  // namespace
}  // namespace atractores

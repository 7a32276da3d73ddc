// The layout of the basin pictures against its invariants, over every rule
// of the rings of 8 and 10 cells and the Life torus of 3 x 3 cells: every
// node drawn once with its successor, inside its basin's cell; every child
// farther from the centre than its parent; the cycle on a regular polygon,
// clockwise; no two nodes in one place; no two edges of a basin crossing.
// The symmetries against the rule's number and a direct search for the
// images that map one cycle onto another; the basins of one orbit drawn as
// one figure.
#include "resumenDeAtractores/disposicion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "atractoresECA/diagramaDeAtractores.h"
#include "libAtractores/lectorDeResultados.h"
#include "nucleo/reglaElemental.h"
#include "pruebas/soporte.h"
#include "resumenDeAtractores/dibujo.h"

namespace atractores::resumen {
namespace {

namespace fs = std::filesystem;
using pruebas::capturarSalida;

struct Campo {
  std::string nombre;
  ResultadosDeAtractores* r;
  ResumenDeCuencas* s;
  DescripcionDelCampo campo;
};

// The result directories of every rule at n = 8 and 10 and, when that
// program is built, of Life 3 x 3, read once for every test of this file.
class Disposicion : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directorio_ = new pruebas::DirectorioTemporal;
    pruebas::CambioDeDirectorio cambio(directorio_->ruta());
    for (const std::uint32_t n : {8u, 10u}) {
      eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(n);
      for (std::int32_t regla : reglasPrimas) {
        eca::establecerRegla(d, static_cast<std::uint32_t>(regla));
        eca::calcularDiagramaDeAtractores(d);
        capturarSalida([&] { eca::crearArchivos(d); });
        eca::reiniciarDiagramaDeAtractores(d);
        agregar("resultados/n" + std::to_string(n) + "/r" + std::to_string(regla));
      }
      eca::liberarDiagramaDeAtractores(d);
    }
#ifdef RUTA_DE_ATRACTORES_LIFE
    const auto corrida = pruebas::ejecutar(RUTA_DE_ATRACTORES_LIFE, {"3"}, directorio_->ruta());
    ASSERT_EQ(corrida.estado, 0) << corrida.salida;
    agregar("resultados/n3/rLIFE");
#endif
  }
  static void agregar(const std::string& ruta) {
    ResultadosDeAtractores* r = nullptr;
    const std::string salida = capturarSalida([&] { r = leerResultadosDeAtractores(ruta.c_str()); });
    ASSERT_NE(r, nullptr) << salida;
    campos_->push_back({ruta, r, calcularResumenDeCuencas(r), describirCampo(ruta.c_str(), r->numeroDeCeldas)});
  }
  static void TearDownTestSuite() {
    for (Campo& c : *campos_) {
      liberarResumenDeCuencas(c.s);
      liberarResultadosDeAtractores(c.r);
    }
    campos_->clear();
    delete directorio_;
    directorio_ = nullptr;
  }
  static pruebas::DirectorioTemporal* directorio_;
  static std::vector<Campo>* campos_;
};
pruebas::DirectorioTemporal* Disposicion::directorio_ = nullptr;
std::vector<Campo>* Disposicion::campos_ = new std::vector<Campo>;

double distancia(double x, double y, const CuencaDispuesta& c) { return std::hypot(x - c.cx, y - c.cy); }

// Whether the open segments ab and cd cross (a proper crossing, with the
// four points in general position).
bool secortan(const NodoDispuesto& a, const NodoDispuesto& b, const NodoDispuesto& c, const NodoDispuesto& d) {
  auto lado = [](const NodoDispuesto& p, const NodoDispuesto& q, const NodoDispuesto& r) {
    const double v = (double(q.x) - p.x) * (double(r.y) - p.y) - (double(q.y) - p.y) * (double(r.x) - p.x);
    return v > 1e-6 ? 1 : v < -1e-6 ? -1 : 0;
  };
  return lado(a, b, c) * lado(a, b, d) < 0 && lado(c, d, a) * lado(c, d, b) < 0;
}

// The invariants of one layout of every basin (or of one), each basin drawn in full.
void comprobarInvariantes(const Campo& f, const DisposicionDeCuencas& d, std::uint64_t cuenca) {
  const ResultadosDeAtractores* r = f.r;
  std::map<std::uint32_t, std::uint64_t> entradaDeNodo;
  for (std::uint64_t e = 0; e < d.nodos.size(); ++e) {
    EXPECT_TRUE(entradaDeNodo.emplace(d.nodos[e].nodo, e).second) << f.nombre << " nodo " << d.nodos[e].nodo;
  }
  std::uint64_t esperados = 0;
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    esperados += cuenca == TODAS_LAS_CUENCAS || r->cuencas[k] == cuenca;
  }
  EXPECT_EQ(d.nodos.size(), esperados) << f.nombre;
  // Cells: inside the grid, apart, largest first.
  for (std::size_t i = 0; i < d.cuencas.size(); ++i) {
    const CuencaDispuesta& c = d.cuencas[i];
    EXPECT_GE(c.x, 0) << f.nombre;
    EXPECT_GE(c.y, 0) << f.nombre;
    EXPECT_LE(c.x + c.ancho, d.ancho + 1e-6) << f.nombre;
    EXPECT_LE(c.y + c.alto, d.alto + 1e-6) << f.nombre;
    if (i > 0) {
      EXPECT_GE(d.cuencas[i - 1].nodos, c.nodos) << f.nombre;
    }
    for (std::size_t j = 0; j < i; ++j) {
      const CuencaDispuesta& o = d.cuencas[j];
      const bool aparte = c.x >= o.x + o.ancho - 1e-6 || o.x >= c.x + c.ancho - 1e-6 ||
                          c.y >= o.y + o.alto - 1e-6 || o.y >= c.y + c.alto - 1e-6;
      EXPECT_TRUE(aparte) << f.nombre << " celdas " << o.atractor << " y " << c.atractor;
    }
  }
  std::set<std::pair<float, float>> posiciones;
  for (const CuencaDispuesta& c : d.cuencas) {
    EXPECT_EQ(c.multiplicidad, 1u);
    EXPECT_EQ(c.cuantos, c.nodos) << f.nombre;
    const NodoDispuesto* nodos = d.nodos.data() + c.primero;
    for (std::uint64_t e = 0; e < c.cuantos; ++e) {
      const NodoDispuesto& n = nodos[e];
      const std::string donde = f.nombre + " nodo " + std::to_string(n.nodo);
      EXPECT_EQ(r->cuencas[n.nodo], c.atractor) << donde;
      EXPECT_EQ(d.nodos[n.sucesor].nodo, r->idDeNodosSiguientes[n.nodo]) << donde;
      EXPECT_EQ(n.clase == ClaseDeNodo::CICLO, r->niveles[n.nodo] == 0) << donde;
      EXPECT_EQ(n.clase == ClaseDeNodo::JARDIN, f.s->gradosDeEntrada[n.nodo] == 0) << donde;
      EXPECT_GE(n.x, c.x) << donde;
      EXPECT_LE(n.x, c.x + c.ancho) << donde;
      EXPECT_GE(n.y, c.y) << donde;
      EXPECT_LE(n.y, c.y + c.alto - ALTO_DE_ROTULO) << donde;
      EXPECT_TRUE(posiciones.emplace(n.x, n.y).second) << donde;
      if (n.clase != ClaseDeNodo::CICLO) {
        const NodoDispuesto& padre = d.nodos[n.sucesor];
        EXPECT_GT(distancia(n.x, n.y, c), distancia(padre.x, padre.y, c) + 1e-3) << donde;
      }
    }
    // The cycle: the first `periodo` entries, on one circle, each 2 pi / p
    // after the one before, clockwise (the y axis points down).
    const double radio = distancia(nodos[0].x, nodos[0].y, c);
    for (std::uint32_t j = 0; j < c.periodo; ++j) {
      const std::string donde = f.nombre + " ciclo " + std::to_string(c.atractor) + " nodo " + std::to_string(j);
      EXPECT_EQ(nodos[j].nodo, r->nodosEnAtractores[r->iniciosDeAtractores[c.atractor] + j]) << donde;
      EXPECT_NEAR(distancia(nodos[j].x, nodos[j].y, c), radio, 1e-2) << donde;
      if (c.periodo > 1) {
        const NodoDispuesto& s = nodos[(j + 1) % c.periodo];
        double giro = std::atan2(s.y - c.cy, s.x - c.cx) - std::atan2(nodos[j].y - c.cy, nodos[j].x - c.cx);
        giro = std::remainder(giro, 2 * std::numbers::pi);
        if (c.periodo == 2) {
          giro = std::abs(giro);
        }
        EXPECT_NEAR(giro, 2 * std::numbers::pi / c.periodo, 1e-3) << donde;
      }
    }
    // No two edges cross (the cycle's are the sides of its polygon). One
    // exception cannot be helped with straight edges: a first-level node
    // about a right angle past the bisectors of its root's two sides (its
    // tree holds most of the leaves) lies inside or near both sides' lines,
    // so its edge enters the polygon or would need the polygon shrunk to a
    // dot. The layout stops shrinking at 0.45 pi past the bisector.
    auto angulo = [&](const NodoDispuesto& n) { return std::atan2(n.y - c.cy, n.x - c.cx); };
    auto alcanzaSuRaiz = [&](std::uint64_t e) {
      const NodoDispuesto& raiz = d.nodos[nodos[e].sucesor];
      const double desvio = std::abs(std::remainder(angulo(nodos[e]) - angulo(raiz), 2 * std::numbers::pi));
      return desvio < std::numbers::pi / c.periodo + 0.45 * std::numbers::pi;
    };
    for (std::uint64_t a = 0; a < c.cuantos; ++a) {
      for (std::uint64_t b = a + 1; b < c.cuantos; ++b) {
        const NodoDispuesto &p = nodos[a], &q = d.nodos[nodos[a].sucesor];
        const NodoDispuesto &u = nodos[b], &v = d.nodos[nodos[b].sucesor];
        const bool lado = a < c.periodo && c.periodo >= 3;
        if ((c.periodo <= 2 && a < c.periodo && b < c.periodo) || (lado && nodos[b].sucesor < c.primero + c.periodo &&
                                                                    !alcanzaSuRaiz(b))) {
          continue;
        }
        EXPECT_FALSE(secortan(p, q, u, v)) << f.nombre << " aristas de " << p.nodo << " y " << u.nodo;
      }
    }
  }
}

TEST_F(Disposicion, CadaNodoEnSuCeldaFueraDeSuPadreYSinCruces) {
  for (const Campo& f : *campos_) {
    comprobarInvariantes(f, calcularDisposicion(f.r, f.s, f.campo, TODAS_LAS_CUENCAS, nullptr), TODAS_LAS_CUENCAS);
    const std::uint64_t ultima = f.r->numeroDeAtractores - 1;
    const DisposicionDeCuencas una = calcularDisposicion(f.r, f.s, f.campo, ultima, nullptr);
    ASSERT_EQ(una.cuencas.size(), 1u);
    comprobarInvariantes(f, una, ultima);
  }
}

std::vector<std::set<std::uint64_t>> imagenesPorTraslacion(const std::set<std::uint64_t>& nodos, const Campo& f);

// Whether the elementary rule `regla` is its own mirror image (the
// neighbourhood abc gives what cba gives) and its own complement (abc gives
// the opposite of what the complement of abc gives), from its number.
bool esSuReflejo(std::uint32_t regla) {
  for (std::uint32_t v = 0; v < 8; ++v) {
    const std::uint32_t reflejo = ((v & 1) << 2) | (v & 2) | (v >> 2);
    if (((regla >> v) & 1) != ((regla >> reflejo) & 1)) {
      return false;
    }
  }
  return true;
}
bool esSuComplemento(std::uint32_t regla) {
  for (std::uint32_t v = 0; v < 8; ++v) {
    if (((regla >> v) & 1) == ((regla >> (7 - v)) & 1)) {
      return false;
    }
  }
  return true;
}

// The symmetries that the field's rule has, from its number (Life: the
// translations and the mirror, never the complement).
SimetriasComprobadas simetriasDeLaRegla(const Campo& f) {
  if (f.campo.tipo == TipoDeAutomata::LIFE) {
    return {true, true, false};
  }
  return {true, esSuReflejo(f.campo.regla), esSuComplemento(f.campo.regla)};
}

// The images of a set of nodes under the translations of the field, each
// also mirrored (cell i to cell n-1-i, on the torus column j to L-1-j) and
// complemented when `g` says so.
std::vector<std::set<std::uint64_t>> imagenes(const std::set<std::uint64_t>& nodos, const Campo& f,
                                              const SimetriasComprobadas& g) {
  std::vector<std::set<std::uint64_t>> todas = imagenesPorTraslacion(nodos, f);
  const std::uint32_t n = f.r->numeroDeCeldas;
  const std::uint32_t lado = f.campo.tipo == TipoDeAutomata::LIFE ? f.campo.lado : n;
  const std::size_t traslaciones = todas.size();
  for (std::size_t t = 0; t < traslaciones && g.reflexion; ++t) {
    std::set<std::uint64_t> reflejada;
    for (std::uint64_t x : todas[t]) {
      std::uint64_t y = 0;
      for (std::uint32_t i = 0; i < n; ++i) {  // cell i is bit n-1-i; its column i % lado
        if ((x >> (n - 1 - i)) & 1) {
          const std::uint32_t espejo = i - i % lado + (lado - 1 - i % lado);
          y |= std::uint64_t{1} << (n - 1 - espejo);
        }
      }
      reflejada.insert(y);
    }
    todas.push_back(reflejada);
  }
  const std::size_t sinComplemento = todas.size();
  for (std::size_t t = 0; t < sinComplemento && g.complemento; ++t) {
    std::set<std::uint64_t> complementada;
    for (std::uint64_t x : todas[t]) {
      complementada.insert(x ^ ((std::uint64_t{1} << n) - 1));
    }
    todas.push_back(complementada);
  }
  return todas;
}

// The images of a set of nodes under the translations of the field.
std::vector<std::set<std::uint64_t>> imagenesPorTraslacion(const std::set<std::uint64_t>& nodos, const Campo& f) {
  const std::uint32_t n = f.r->numeroDeCeldas;
  std::vector<std::set<std::uint64_t>> todas;
  if (f.campo.tipo == TipoDeAutomata::LIFE) {
    const std::uint32_t L = f.campo.lado;
    for (std::uint32_t a = 0; a < L; ++a) {
      for (std::uint32_t b = 0; b < L; ++b) {
        std::set<std::uint64_t> imagen;
        for (std::uint64_t x : nodos) {
          std::uint64_t y = 0;
          for (std::uint32_t i = 0; i < L; ++i) {
            for (std::uint32_t j = 0; j < L; ++j) {
              if ((x >> (n - 1 - (i * L + j))) & 1) {
                y |= std::uint64_t{1} << (n - 1 - (((i + a) % L) * L + (j + b) % L));
              }
            }
          }
          imagen.insert(y);
        }
        todas.push_back(imagen);
      }
    }
    return todas;
  }
  for (std::uint32_t k = 0; k < n; ++k) {
    std::set<std::uint64_t> imagen;
    for (std::uint64_t x : nodos) {
      std::uint64_t y = 0;
      for (std::uint32_t i = 0; i < n; ++i) {  // cell i moves to cell i + k
        if ((x >> (n - 1 - i)) & 1) {
          y |= std::uint64_t{1} << (n - 1 - (i + k) % n);
        }
      }
      imagen.insert(y);
    }
    todas.push_back(imagen);
  }
  return todas;
}

TEST_F(Disposicion, LosPrototiposSonLasClasesDeCiclosYSumanElCampo) {
  for (const Campo& f : *campos_) {
    const ResultadosDeAtractores* r = f.r;
    const SimetriasComprobadas g = comprobarSimetrias(r, f.campo);
    const SimetriasComprobadas esperadas = simetriasDeLaRegla(f);
    EXPECT_EQ(g.traslacion, esperadas.traslacion) << f.nombre;
    EXPECT_EQ(g.reflexion, esperadas.reflexion) << f.nombre;
    EXPECT_EQ(g.complemento, esperadas.complemento) << f.nombre;
    const std::vector<std::uint32_t> prototipos = calcularPrototipos(r, f.campo, g);
    std::vector<std::set<std::uint64_t>> ciclos(r->numeroDeAtractores);
    for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
      for (std::uint32_t j = 0; j < r->longitudesDeAtractores[i]; ++j) {
        ciclos[i].insert(r->nodosEnAtractores[r->iniciosDeAtractores[i] + j]);
      }
    }
    for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
      const auto imagenesDeI = imagenes(ciclos[i], f, esperadas);
      std::uint64_t primero = i;
      for (std::uint64_t j = 0; j < i && primero == i; ++j) {
        if (std::find(imagenesDeI.begin(), imagenesDeI.end(), ciclos[j]) != imagenesDeI.end()) {
          primero = j;
        }
      }
      EXPECT_EQ(prototipos[i], primero) << f.nombre << " atractor " << i;
    }
    const DisposicionDeCuencas d = calcularDisposicion(r, f.s, f.campo, TODAS_LAS_CUENCAS, &prototipos);
    std::uint64_t suma = 0, multiplicidades = 0;
    for (const CuencaDispuesta& c : d.cuencas) {
      EXPECT_EQ(prototipos[c.atractor], c.atractor) << f.nombre;
      suma += std::uint64_t{c.multiplicidad} * c.nodos;
      multiplicidades += c.multiplicidad;
    }
    EXPECT_EQ(suma, r->numeroDeNodos) << f.nombre;
    EXPECT_EQ(multiplicidades, r->numeroDeAtractores) << f.nombre;
    EXPECT_EQ(d.nodos.size(), contarNodosEnDibujo(r, f.s, TODAS_LAS_CUENCAS, &prototipos)) << f.nombre;
    // Identical trees take in every image, and a basin is only identical to
    // one of its own size and period.
    const std::vector<std::uint32_t> iguales = calcularCuencasIguales(r);
    for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
      EXPECT_EQ(iguales[prototipos[i]], iguales[i]) << f.nombre << " atractor " << i;
      EXPECT_LE(iguales[i], i) << f.nombre;
      EXPECT_EQ(iguales[iguales[i]], iguales[i]) << f.nombre;
      EXPECT_EQ(f.s->tamanosDeCuencas[iguales[i]], f.s->tamanosDeCuencas[i]) << f.nombre << " atractor " << i;
      EXPECT_EQ(r->longitudesDeAtractores[iguales[i]], r->longitudesDeAtractores[i]) << f.nombre;
    }
  }
}

// The symmetries are checked on the successors, whatever the name: a ring
// named as nothing known has its rotation as a named one does, and a ring
// with one successor changed has none. (The Life torus of 3 x 3 cells obeys
// even the rotation of its nine cells as a ring: there every cell is a
// neighbour of every other.)
TEST_F(Disposicion, LasSimetriasSeCompruebanEnLosSucesores) {
  auto sinComprimir = [](const Campo& f, const DescripcionDelCampo& campo) {
    const SimetriasComprobadas g = comprobarSimetrias(f.r, campo);
    EXPECT_FALSE(g.traslacion || g.reflexion || g.complemento) << f.nombre;
    const auto prototipos = calcularPrototipos(f.r, campo, g);
    for (std::uint64_t i = 0; i < f.r->numeroDeAtractores; ++i) {
      EXPECT_EQ(prototipos[i], i) << f.nombre;
    }
  };
  for (Campo& f : *campos_) {
    DescripcionDelCampo otro = f.campo;
    if (f.nombre == "resultados/n8/r110") {
      otro.tipo = TipoDeAutomata::DESCONOCIDO;
      const SimetriasComprobadas g = comprobarSimetrias(f.r, otro);
      EXPECT_TRUE(g.traslacion);
      EXPECT_EQ(calcularPrototipos(f.r, otro, g), calcularPrototipos(f.r, f.campo, g));
      // Node 3 sent to its successor's successor: rotation 3 -> 6 no longer commutes.
      const std::uint32_t antes = f.r->idDeNodosSiguientes[3];
      f.r->idDeNodosSiguientes[3] = f.r->idDeNodosSiguientes[antes];
      ASSERT_NE(f.r->idDeNodosSiguientes[3], antes);
      sinComprimir(f, f.campo);
      f.r->idDeNodosSiguientes[3] = antes;
    }
  }
}

// The basins of one rotation orbit, found here by rotating the cycles, are
// drawn as one figure: the same outer radius, and every node's radius and
// angle about the centre, by kind, the same up to one rotation of the whole.
// Rule 110 at n = 9 (nine basins of 53 nodes) and n = 12 (four of 831).
TEST(DisposicionDeUnaOrbita, LasCuencasDeUnaOrbitaSonCongruentes) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  for (const std::uint32_t n : {9u, 12u}) {
    eca::DiagramaDeAtractores* diagrama = eca::nuevoDiagramaDeAtractores(n);
    eca::establecerRegla(diagrama, 110);
    eca::calcularDiagramaDeAtractores(diagrama);
    capturarSalida([&] { eca::crearArchivos(diagrama); });
    eca::liberarDiagramaDeAtractores(diagrama);
    const std::string ruta = "resultados/n" + std::to_string(n) + "/r110";
    ResultadosDeAtractores* r = nullptr;
    capturarSalida([&] { r = leerResultadosDeAtractores(ruta.c_str()); });
    ASSERT_NE(r, nullptr);
    ResumenDeCuencas* s = calcularResumenDeCuencas(r);
    const Campo f{ruta, r, s, describirCampo(ruta.c_str(), r->numeroDeCeldas)};
    const DisposicionDeCuencas d = calcularDisposicion(r, s, f.campo, TODAS_LAS_CUENCAS, nullptr);
    std::map<std::uint32_t, const CuencaDispuesta*> celda;
    for (const CuencaDispuesta& c : d.cuencas) {
      celda[c.atractor] = &c;
    }
    // Polar form of a basin's nodes, by kind, sorted, turned by `giro`.
    auto polares = [&](const CuencaDispuesta& c, double giro) {
      std::vector<std::tuple<int, double, double>> v;
      for (std::uint64_t e = c.primero; e < c.primero + c.cuantos; ++e) {
        const NodoDispuesto& x = d.nodos[e];
        const double radio = std::hypot(x.x - c.cx, x.y - c.cy);
        const double angulo = radio < 1e-3 ? 0 : std::remainder(std::atan2(x.y - c.cy, x.x - c.cx) - giro, 2 * std::numbers::pi);
        // Half a turn either way is one direction.
        const double medioGiro = std::round(std::numbers::pi * 200);
        const double giroRedondo = std::round(angulo * 200) == medioGiro ? -medioGiro : std::round(angulo * 200);
        v.emplace_back(static_cast<int>(x.clase), std::round(radio * 20) / 20, giroRedondo / 200);
      }
      std::sort(v.begin(), v.end());
      return v;
    };
    auto angulo = [&](const CuencaDispuesta& c, std::uint64_t e) {
      return std::atan2(d.nodos[e].y - c.cy, d.nodos[e].x - c.cx);
    };
    std::vector<std::set<std::uint64_t>> ciclos(r->numeroDeAtractores);
    for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
      for (std::uint32_t j = 0; j < r->longitudesDeAtractores[i]; ++j) {
        ciclos[i].insert(r->nodosEnAtractores[r->iniciosDeAtractores[i] + j]);
      }
    }
    std::uint64_t comparadas = 0;
    for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
      const auto orbita = imagenesPorTraslacion(ciclos[i], f);
      const CuencaDispuesta& a = *celda.at(static_cast<std::uint32_t>(i));
      const auto deA = polares(a, angulo(a, a.primero));
      for (std::uint64_t j = i + 1; j < r->numeroDeAtractores; ++j) {
        if (std::find(orbita.begin(), orbita.end(), ciclos[j]) == orbita.end()) {
          continue;
        }
        const CuencaDispuesta& b = *celda.at(static_cast<std::uint32_t>(j));
        EXPECT_NEAR(a.radio, b.radio, 1e-9) << ruta << " " << i << " " << j;
        bool congruentes = false;
        for (std::uint32_t k = 0; k < b.periodo && !congruentes; ++k) {  // which cycle node lines up with a's first
          congruentes = polares(b, angulo(b, b.primero + k)) == deA;
        }
        EXPECT_TRUE(congruentes) << ruta << " atractores " << i << " y " << j;
        ++comparadas;
      }
    }
    EXPECT_GE(comparadas, n == 9 ? 8u : 3u) << ruta;
    liberarResumenDeCuencas(s);
    liberarResultadosDeAtractores(r);
  }
}

// No dot covers another by more than a fifth of its radius (its centre at
// least 1.8 radii from every other dot's), for rules 30, 54 and 110 at
// n = 12 and 14, whole and folded, at 8.5 and 17 cm on the default page and
// with --sin-cunas; every drawn basin of the field within the page's width.
TEST(DisposicionSinPuntosTapados, NingunPuntoTapaAOtro) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  for (const std::uint32_t n : {12u, 14u}) {
    eca::DiagramaDeAtractores* diagrama = eca::nuevoDiagramaDeAtractores(n);
    for (const std::uint32_t regla : {30u, 54u, 110u}) {
      eca::establecerRegla(diagrama, regla);
      eca::calcularDiagramaDeAtractores(diagrama);
      capturarSalida([&] { eca::crearArchivos(diagrama); });
      eca::reiniciarDiagramaDeAtractores(diagrama);
      const std::string ruta = "resultados/n" + std::to_string(n) + "/r" + std::to_string(regla);
      ResultadosDeAtractores* r = nullptr;
      capturarSalida([&] { r = leerResultadosDeAtractores(ruta.c_str()); });
      ASSERT_NE(r, nullptr);
      ResumenDeCuencas* s = calcularResumenDeCuencas(r);
      const DescripcionDelCampo campo = describirCampo(ruta.c_str(), r->numeroDeCeldas);
      const std::vector<std::uint32_t> iguales = calcularCuencasIguales(r);
      for (const double centimetros : {8.5, 17.0}) {
        for (const int forma : {0, 1, 2}) {  // whole, folded, every node a dot
          OpcionesDeDisposicion opciones;
          opciones.ancho = centimetros * PUNTOS_POR_CENTIMETRO;
          opciones.sinCunas = forma == 2;
          const DisposicionDeCuencas d =
              calcularDisposicion(r, s, campo, TODAS_LAS_CUENCAS, forma == 1 ? &iguales : nullptr, opciones);
          const std::string caso = ruta + " a " + std::to_string(centimetros) + " cm, forma " + std::to_string(forma);
          const double rn = d.radioDeNodo, lado = 2 * rn;
          EXPECT_GE(rn, RADIO_MINIMO_DE_NODO) << caso;
          std::map<std::pair<long, long>, std::vector<std::size_t>> rejilla;
          std::uint64_t dibujados = 0, tapados = 0;
          for (std::size_t k = 0; k < d.nodos.size(); ++k) {
            const NodoDispuesto& a = d.nodos[k];
            if (a.enCuna) {
              continue;
            }
            ++dibujados;
            const long i = std::lround(std::floor(a.x / lado)), j = std::lround(std::floor(a.y / lado));
            bool tapado = false;
            for (long di = -1; di <= 1; ++di) {
              for (long dj = -1; dj <= 1; ++dj) {
                for (const std::size_t otro : rejilla[{i + di, j + dj}]) {
                  tapado |= std::hypot(a.x - d.nodos[otro].x, a.y - d.nodos[otro].y) < 1.8 * rn - 1e-3;
                }
              }
            }
            tapados += tapado;
            rejilla[{i, j}].push_back(k);
          }
          EXPECT_GT(dibujados, 0u) << caso;
          EXPECT_EQ(tapados, 0u) << caso;
          if (forma != 2) {
            EXPECT_LE(d.ancho, opciones.ancho - 2 * MARGEN_DEL_DIBUJO + 1e-6) << caso;
          } else {
            EXPECT_EQ(dibujados, d.nodos.size()) << caso;
          }
        }
      }
      liberarResumenDeCuencas(s);
      liberarResultadosDeAtractores(r);
    }
    eca::liberarDiagramaDeAtractores(diagrama);
  }
}

TEST(DescripcionDelCampo, ElNombreDelDirectorioDiceElAutomata) {
  const struct {
    const char* directorio;
    std::uint32_t celdas;
    TipoDeAutomata tipo;
    std::uint32_t regla, lado;
  } casos[] = {
      {"resultados/n10/r110", 10, TipoDeAutomata::ELEMENTAL, 110, 0},
      {"/tmp/x/resultados/n5/r30/", 5, TipoDeAutomata::ELEMENTAL, 30, 0},
      {"n5/r0//", 5, TipoDeAutomata::ELEMENTAL, 0, 0},
      {"resultados/n3/rLIFE", 9, TipoDeAutomata::LIFE, 0, 3},
      {"resultados/n4/rLIFE/", 16, TipoDeAutomata::LIFE, 0, 4},
      {"resultados/n10/r110", 11, TipoDeAutomata::DESCONOCIDO, 0, 0},  // the size does not match
      {"resultados/n3/rLIFE", 3, TipoDeAutomata::DESCONOCIDO, 0, 0},
      {"resultados/n8/r256", 8, TipoDeAutomata::DESCONOCIDO, 0, 0},
      {"resultados/n8/r1x", 8, TipoDeAutomata::DESCONOCIDO, 0, 0},
      {"resultados/n05/r030", 5, TipoDeAutomata::DESCONOCIDO, 0, 0},  // not a name the programs write
      {"copia", 8, TipoDeAutomata::DESCONOCIDO, 0, 0},
      {"r30", 5, TipoDeAutomata::DESCONOCIDO, 0, 0},
  };
  for (const auto& caso : casos) {
    const DescripcionDelCampo d = describirCampo(caso.directorio, caso.celdas);
    EXPECT_EQ(d.tipo, caso.tipo) << caso.directorio;
    if (caso.tipo == TipoDeAutomata::ELEMENTAL) {
      EXPECT_EQ(d.regla, caso.regla) << caso.directorio;
    }
    if (caso.tipo == TipoDeAutomata::LIFE) {
      EXPECT_EQ(d.lado, caso.lado) << caso.directorio;
    }
  }
}

}  // namespace
}  // namespace atractores::resumen

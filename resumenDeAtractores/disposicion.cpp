#include "resumenDeAtractores/disposicion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>
#include <unordered_map>

#include "nucleo/traslaciones.h"
#include "resumenDeAtractores/reglaDelDirectorio.h"

namespace atractores::resumen {

namespace {

// Cell sides: a cell grows with the square root of its nodes, so that its
// area follows the basin's size; small fields get more room per node, so
// that their numbers can be read. No picture side goes past LADO_MAXIMO.
constexpr std::uint64_t NODOS_DE_UN_CAMPO_PEQUENO = 256;
constexpr double PIXELES_POR_RAIZ_EN_CAMPO_PEQUENO = 60;
constexpr double PIXELES_POR_RAIZ = 20;
constexpr double LADO_MINIMO = 120;
constexpr double LADO_MAXIMO = 4096;
constexpr double MARGEN_DE_CELDA = 6;
constexpr double PI = std::numbers::pi;
// The widest angle past the bisector of a side for which the polygon shrinks
// so that a first-level node sees its root; a tree with more than half the
// leaves can reach past it, and its first edges then cross the polygon.
constexpr double ANGULO_MAXIMO_TRAS_EL_LADO = 0.45 * PI;

// Whether every node's successor commutes with the lattice's translations.
bool comprobarSimetria(const ResultadosDeAtractores* r, const Simetria& g) {
  for (std::uint64_t x = 0; x < r->numeroDeNodos; ++x) {
    const std::uint64_t y = r->idDeNodosSiguientes[x];
    for (std::uint32_t k = 0; k < numeroDeGeneradores(g); ++k) {
      if (r->idDeNodosSiguientes[trasladarNodo(g, k, x)] != trasladarNodo(g, k, y)) {
        return false;
      }
    }
  }
  return true;
}

// The smallest image of `x` under the translations: every product of
// powers of the generators, each of order `lado`.
std::uint64_t calcularFormaCanonica(std::uint64_t x, const Simetria& g) {
  std::uint64_t menor = x;
  std::uint64_t fila = x;
  for (std::uint32_t a = 0; a < (numeroDeGeneradores(g) == 2 ? g.lado : 1); ++a) {
    std::uint64_t y = fila;
    for (std::uint32_t b = 0; b < g.lado; ++b) {
      menor = std::min(menor, y);
      y = trasladarNodo(g, 0, y);
    }
    if (numeroDeGeneradores(g) == 2) {
      fila = trasladarNodo(g, 1, fila);
    }
  }
  return menor;
}

// Lays out the basin of attractor `a` in the cell `c` (whose geometry is
// set), appending its nodes to `d->nodos`: the cycle first in its order,
// then the trees level by level. `inicioDeHijos`/`hijos` list, for every
// node, its predecessors that are not on a cycle, in ascending order.
void disponerCuenca(DisposicionDeCuencas* d, CuencaDispuesta* c, const ResultadosDeAtractores* r,
                    const std::vector<std::uint32_t>& inicioDeHijos, const std::vector<std::uint32_t>& hijos,
                    std::uint32_t nivelMaximo) {
  const std::uint64_t base = d->nodos.size();
  const std::uint32_t p = c->periodo;
  c->primero = base;
  for (std::uint32_t j = 0; j < p; ++j) {
    const std::uint32_t nodo = r->nodosEnAtractores[r->iniciosDeAtractores[c->atractor] + j];
    d->nodos.push_back({nodo, static_cast<std::uint32_t>(base + (j + 1) % p), 0, 0, ClaseDeNodo::CICLO});
  }
  // Breadth first: every node after its successor, the levels in order.
  for (std::uint64_t e = base; e < d->nodos.size(); ++e) {
    const std::uint32_t nodo = d->nodos[e].nodo;
    for (std::uint32_t h = inicioDeHijos[nodo]; h < inicioDeHijos[nodo + 1]; ++h) {
      const std::uint32_t hijo = hijos[h];
      const ClaseDeNodo clase =
          inicioDeHijos[hijo] == inicioDeHijos[hijo + 1] ? ClaseDeNodo::JARDIN : ClaseDeNodo::TRANSITORIO;
      d->nodos.push_back({hijo, static_cast<std::uint32_t>(e), 0, 0, clase});
    }
  }
  const std::uint64_t cuantos = d->nodos.size() - base;
  c->cuantos = cuantos;
  NodoDispuesto* nodos = d->nodos.data() + base;

  // Leaves below every entry, children before parents.
  std::vector<std::uint32_t> hojas(cuantos, 0);
  for (std::uint64_t e = cuantos; e-- > p;) {
    if (nodos[e].clase == ClaseDeNodo::JARDIN) {
      hojas[e] = 1;
    }
    hojas[nodos[e].sucesor - base] += hojas[e];
  }
  std::uint64_t hojasTotales = 0;
  for (std::uint32_t j = 0; j < p; ++j) {
    hojasTotales += hojas[j];
  }

  // Angles: the cycle clockwise from the top (the picture's y axis points
  // down); the trees in the cycle's order, each centred as near its root as
  // the slices allow (the turn is the mean, by leaves, of the differences);
  // every node at the middle of its slice, its children sharing the slice.
  std::vector<double> angulos(cuantos, 0);
  std::vector<double> cursor(cuantos, 0);
  const double unidad = hojasTotales > 0 ? 2 * PI / static_cast<double>(hojasTotales) : 0;
  double giroX = 0, giroY = 0, acumulado = 0;
  for (std::uint32_t j = 0; j < p; ++j) {
    angulos[j] = -PI / 2 + 2 * PI * j / p;
    const double centro = unidad * (acumulado + hojas[j] / 2.0);
    giroX += hojas[j] * std::cos(angulos[j] - centro);
    giroY += hojas[j] * std::sin(angulos[j] - centro);
    cursor[j] = unidad * acumulado;
    acumulado += hojas[j];
  }
  const double giro = hojasTotales > 0 ? std::atan2(giroY, giroX) : 0;
  for (std::uint32_t j = 0; j < p; ++j) {
    cursor[j] += giro;
  }
  double desvio = 0;  // the widest angle between a first-level node and its root
  for (std::uint64_t e = p; e < cuantos; ++e) {
    const std::uint64_t padre = nodos[e].sucesor - base;
    const double ancho = unidad * hojas[e];
    angulos[e] = cursor[padre] + ancho / 2;
    cursor[e] = cursor[padre];
    cursor[padre] += ancho;
    if (padre < p) {
      desvio = std::max(desvio, std::abs(std::remainder(angulos[e] - angulos[padre], 2 * PI)));
    }
  }

  // Radii of the rings, the outer one at 1: the fixed point at the centre, a
  // longer cycle on a polygon that grows with its period, the rings evenly
  // spaced. A first-level node more than half a side away from its root must
  // see it past the polygon's neighbouring sides: at an angle a beyond the
  // bisector of a side, that holds while R0 cos(pi / p) <= R1 cos(a). The
  // first ring moves out (to half way at most), then the polygon shrinks.
  // Past a right angle no radius helps; the polygon is kept readable there.
  const double h = nivelMaximo;
  double radioDelCiclo = 1, primerAnillo = 1;
  if (nivelMaximo > 0) {
    radioDelCiclo = p == 1 ? 0 : std::clamp(p / (p + 6.0 * h), 1 / (h + 1), 0.6);
    primerAnillo = radioDelCiclo + (1 - radioDelCiclo) / h;
    const double masAllaDelLado = desvio - PI / p;
    if (p >= 3 && masAllaDelLado > 0) {
      const double cociente = 0.97 * std::cos(std::min(masAllaDelLado, ANGULO_MAXIMO_TRAS_EL_LADO)) / std::cos(PI / p);
      if (radioDelCiclo > cociente * primerAnillo && nivelMaximo > 1) {
        primerAnillo = std::min(radioDelCiclo / cociente, (1 + radioDelCiclo) / 2);
      }
      radioDelCiclo = std::min(radioDelCiclo, cociente * primerAnillo);
    }
  }
  const double paso = nivelMaximo > 1 ? (1 - primerAnillo) / (h - 1) : 0;
  double sumaDeRadiosDeHojas = 0;
  for (std::uint64_t e = 0; e < cuantos; ++e) {
    const double radio = e < p ? radioDelCiclo : primerAnillo + paso * (r->niveles[nodos[e].nodo] - 1);
    nodos[e].x = static_cast<float>(c->cx + c->radio * radio * std::cos(angulos[e]));
    nodos[e].y = static_cast<float>(c->cy + c->radio * radio * std::sin(angulos[e]));
    if (nodos[e].clase == ClaseDeNodo::JARDIN) {
      sumaDeRadiosDeHojas += radio;
    }
  }

  // The dots: a fraction of the closest spacing of rings, cycle or leaves.
  double espacio = c->radio;
  if (nivelMaximo > 0) {
    espacio = std::min(espacio, (primerAnillo - radioDelCiclo) * c->radio);
  }
  if (nivelMaximo > 1) {
    espacio = std::min(espacio, paso * c->radio);
  }
  if (p >= 2) {
    espacio = std::min(espacio, 2 * c->radio * radioDelCiclo * std::sin(PI / p));
  }
  if (hojasTotales > 0) {
    espacio = std::min(espacio, unidad * c->radio * sumaDeRadiosDeHojas / static_cast<double>(hojasTotales));
  }
  c->radioDeNodo = std::clamp(0.32 * espacio, 0.8, 9.0);
}

}  // namespace

DescripcionDelCampo describirCampo(const char* directorio, std::uint32_t numeroDeCeldas) {
  DescripcionDelCampo d{TipoDeAutomata::DESCONOCIDO, 0, 0, directorio};
  const ReglaDelDirectorio regla = leerReglaDelDirectorio(directorio);
  if (regla.tipo == TipoDeRegla::LIFE && std::uint64_t{regla.tamano} * regla.tamano == numeroDeCeldas) {
    d.tipo = TipoDeAutomata::LIFE;
    d.lado = regla.tamano;
  } else if (regla.tipo == TipoDeRegla::ANILLO && regla.tamano == numeroDeCeldas) {
    d.tipo = TipoDeAutomata::ELEMENTAL;
    d.regla = regla.numero;
  }
  return d;
}

std::vector<std::uint32_t> calcularPrototipos(const ResultadosDeAtractores* r, const DescripcionDelCampo& campo,
                                              bool* haySimetria) {
  std::vector<std::uint32_t> prototipos(r->numeroDeAtractores);
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    prototipos[i] = static_cast<std::uint32_t>(i);
  }
  const Simetria g = campo.tipo == TipoDeAutomata::LIFE ? Simetria{Reticula::toro, campo.lado}
                                                        : Simetria{Reticula::anillo, r->numeroDeCeldas};
  *haySimetria = campo.tipo != TipoDeAutomata::DESCONOCIDO && r->numeroDeCeldas >= 2 && comprobarSimetria(r, g);
  if (!*haySimetria) {
    return prototipos;
  }
  // Two cycles are images of one another exactly when their smallest images
  // meet, since a symmetry that commutes with the successors maps a cycle
  // onto a cycle.
  std::unordered_map<std::uint64_t, std::uint32_t> primero;
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    std::uint64_t forma = UINT64_MAX;
    for (std::uint32_t j = 0; j < r->longitudesDeAtractores[i]; ++j) {
      forma = std::min(forma, calcularFormaCanonica(r->nodosEnAtractores[r->iniciosDeAtractores[i] + j], g));
    }
    prototipos[i] = primero.try_emplace(forma, static_cast<std::uint32_t>(i)).first->second;
  }
  return prototipos;
}

std::uint64_t contarNodosEnDibujo(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca,
                                  const std::vector<std::uint32_t>* prototipos) {
  if (cuenca != TODAS_LAS_CUENCAS) {
    return s->tamanosDeCuencas[cuenca];
  }
  if (prototipos == nullptr) {
    return r->numeroDeNodos;
  }
  std::uint64_t nodos = 0;
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    if ((*prototipos)[i] == i) {
      nodos += s->tamanosDeCuencas[i];
    }
  }
  return nodos;
}

DisposicionDeCuencas calcularDisposicion(const ResultadosDeAtractores* r, const ResumenDeCuencas* s,
                                         const DescripcionDelCampo& campo, std::uint64_t cuenca,
                                         const std::vector<std::uint32_t>* prototipos) {
  DisposicionDeCuencas d{campo, r->numeroDeNodos, r->numeroDeAtractores, false, {}, {}, 0, 0};
  d.comprimida = cuenca == TODAS_LAS_CUENCAS && prototipos != nullptr;
  std::vector<std::uint32_t> multiplicidad(r->numeroDeAtractores, 0);
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    if (cuenca == TODAS_LAS_CUENCAS || cuenca == i) {
      ++multiplicidad[d.comprimida ? (*prototipos)[i] : i];
    }
  }
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    if (multiplicidad[i] > 0) {
      d.cuencas.push_back({static_cast<std::uint32_t>(i), r->longitudesDeAtractores[i], s->tamanosDeCuencas[i],
                           multiplicidad[i], 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
  }
  std::stable_sort(d.cuencas.begin(), d.cuencas.end(),
                   [](const CuencaDispuesta& a, const CuencaDispuesta& b) { return a.nodos > b.nodos; });

  // The grid: rows of cells, left to right and top to bottom, largest first.
  std::uint64_t nodosDibujados = 0;
  double area = 0;
  for (const CuencaDispuesta& c : d.cuencas) {
    nodosDibujados += c.nodos;
  }
  const double pixelesPorRaiz =
      nodosDibujados <= NODOS_DE_UN_CAMPO_PEQUENO ? PIXELES_POR_RAIZ_EN_CAMPO_PEQUENO : PIXELES_POR_RAIZ;
  for (CuencaDispuesta& c : d.cuencas) {
    c.lado = std::max(LADO_MINIMO, pixelesPorRaiz * std::sqrt(static_cast<double>(c.nodos)));
    area += c.lado * c.lado;
  }
  const double anchoDeFila = std::max(d.cuencas.front().lado, std::sqrt(2 * area));  // about 2:1
  double x = 0, y = 0, altoDeFila = 0;
  for (CuencaDispuesta& c : d.cuencas) {
    if (x > 0 && x + c.lado > anchoDeFila) {
      x = 0;
      y += altoDeFila;
      altoDeFila = 0;
    }
    c.x = x;
    c.y = y;
    x += c.lado;
    altoDeFila = std::max(altoDeFila, c.lado);
    d.ancho = std::max(d.ancho, x);
  }
  d.alto = y + altoDeFila;
  const double escala = std::min(1.0, LADO_MAXIMO / std::max(d.ancho, d.alto));
  d.ancho = std::ceil(d.ancho * escala);
  d.alto = std::ceil(d.alto * escala);
  for (CuencaDispuesta& c : d.cuencas) {
    c.x *= escala;
    c.y *= escala;
    c.lado *= escala;
    const double margen = std::min(MARGEN_DE_CELDA, c.lado / 10);
    c.radio = std::max(0.0, (c.lado - 2 * margen - ALTO_DE_ROTULO) / 2);
    c.cx = c.x + c.lado / 2;
    c.cy = c.y + margen + c.radio;
  }

  // The predecessors off the cycles of every drawn basin, in ascending order.
  std::vector<bool> dibujada(r->numeroDeAtractores, false);
  for (const CuencaDispuesta& c : d.cuencas) {
    dibujada[c.atractor] = true;
  }
  std::vector<std::uint32_t> inicioDeHijos(r->numeroDeNodos + 1, 0);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    if (r->niveles[k] > 0 && dibujada[r->cuencas[k]]) {
      ++inicioDeHijos[r->idDeNodosSiguientes[k] + 1];
    }
  }
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    inicioDeHijos[k + 1] += inicioDeHijos[k];
  }
  std::vector<std::uint32_t> hijos(inicioDeHijos[r->numeroDeNodos]);
  {
    std::vector<std::uint32_t> siguiente(inicioDeHijos.begin(), inicioDeHijos.end() - 1);
    for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
      if (r->niveles[k] > 0 && dibujada[r->cuencas[k]]) {
        hijos[siguiente[r->idDeNodosSiguientes[k]]++] = static_cast<std::uint32_t>(k);
      }
    }
  }
  d.nodos.reserve(nodosDibujados);
  for (CuencaDispuesta& c : d.cuencas) {
    disponerCuenca(&d, &c, r, inicioDeHijos, hijos, s->nivelesMaximos[c.atractor]);
  }
  return d;
}

}  // namespace atractores::resumen

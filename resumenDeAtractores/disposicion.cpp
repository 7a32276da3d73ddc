#include "resumenDeAtractores/disposicion.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <unordered_map>

#include "nucleo/traslaciones.h"
#include "resumenDeAtractores/reglaDelDirectorio.h"

namespace atractores::resumen {

namespace {

constexpr double PI = std::numbers::pi;
// The widest angle past the bisector of a side for which the polygon shrinks
// so that a first-level node sees its root; a tree with more than half the
// leaves can reach past it, and its first edges then cross the polygon.
constexpr double ANGULO_MAXIMO_TRAS_EL_LADO = 0.45 * PI;
// A dot's radius is this fraction of the closest spacing of two nodes.
constexpr double FRACCION_DEL_ESPACIO = 0.35;
// The radius of a basin without trees to lay out, in dots.
constexpr double RADIO_MINIMO_EN_NODOS = 3;
// The largest basins shrink for the page down to this many to a row.
constexpr double CELDAS_GRANDES_POR_FILA = 6;
// A wedge of fewer nodes is drawn as its dots, even if they touch.
constexpr std::uint64_t NODOS_MINIMOS_EN_CUNA = 6;
// The centre of every dot at least this many radii from any other: two dots
// may touch, neither covers a tenth of the other's radius.
constexpr double DISTANCIA_ENTRE_PUNTOS = 1.9;
// The lanes of a cycle too long for its ring are this many dots' radii apart.
constexpr double SEPARACION_DE_CARRILES = 2.4;
// A cycle too long for its ring may take this fraction of the radius
// outside it, its rings drawn closer.
constexpr double FRACCION_MAXIMA_DEL_CICLO = 0.75;
// Each try at a smaller dot takes this fraction of the one before.
constexpr double PASO_DEL_RADIO = 0.92;

// --- Symmetries ------------------------------------------------------------

// The lattice's symmetries as maps of nodes. Cell i of a ring of n cells is
// bit n-1-i; cell (fila, columna) of the L x L torus is bit
// n-1-(fila * L + columna), with n = L * L.
struct Grupo {
  Simetria traslaciones;
  bool toro;
  std::uint32_t celdas;
  std::uint64_t todas;  // every cell's bit
  SimetriasComprobadas usadas;
};

Grupo formarGrupo(const ResultadosDeAtractores* r, const DescripcionDelCampo& campo) {
  const bool toro = campo.tipo == TipoDeAutomata::LIFE;
  const std::uint32_t n = r->numeroDeCeldas;
  return {toro ? Simetria{Reticula::toro, campo.lado} : Simetria{Reticula::anillo, n}, toro, n,
          n >= 64 ? UINT64_MAX : (std::uint64_t{1} << n) - 1, {false, false, false}};
}

// Cell i to cell n-1-i on the ring; on the torus, column j to L-1-j in every row.
std::uint64_t reflejarNodo(const Grupo& g, std::uint64_t x) {
  const std::uint32_t lado = g.toro ? g.traslaciones.lado : g.celdas;
  const std::uint32_t filas = g.toro ? lado : 1;
  std::uint64_t y = 0;
  for (std::uint32_t f = 0; f < filas; ++f) {
    const std::uint64_t fila = (x >> (f * lado)) & ((std::uint64_t{1} << lado) - 1);
    std::uint64_t reflejada = 0;
    for (std::uint32_t j = 0; j < lado; ++j) {
      reflejada |= ((fila >> j) & 1) << (lado - 1 - j);
    }
    y |= reflejada << (f * lado);
  }
  return y;
}

// Whether every node's successor commutes with the map `f`.
template <typename F>
bool conmutaConLosSucesores(const ResultadosDeAtractores* r, F&& f) {
  for (std::uint64_t x = 0; x < r->numeroDeNodos; ++x) {
    if (r->idDeNodosSiguientes[f(x)] != f(r->idDeNodosSiguientes[x])) {
      return false;
    }
  }
  return true;
}

// The smallest image of `x` under the group that the checked symmetries
// generate: every product of powers of the translations, each of order
// `lado`, with or without the reflection and the complement.
std::uint64_t calcularFormaCanonica(std::uint64_t x, const Grupo& g) {
  std::uint64_t menor = x;
  const Simetria& t = g.traslaciones;
  for (int reflejado = 0; reflejado <= (g.usadas.reflexion ? 1 : 0); ++reflejado) {
    for (int complementado = 0; complementado <= (g.usadas.complemento ? 1 : 0); ++complementado) {
      std::uint64_t fila = reflejado ? reflejarNodo(g, x) : x;
      fila ^= complementado ? g.todas : 0;
      const std::uint32_t vueltas = g.usadas.traslacion ? t.lado : 1;
      for (std::uint32_t a = 0; a < (numeroDeGeneradores(t) == 2 ? vueltas : 1); ++a) {
        std::uint64_t y = fila;
        for (std::uint32_t b = 0; b < vueltas; ++b) {
          menor = std::min(menor, y);
          y = trasladarNodo(t, 0, y);
        }
        if (numeroDeGeneradores(t) == 2) {
          fila = trasladarNodo(t, 1, fila);
        }
      }
    }
  }
  return menor;
}

// --- Identical trees -------------------------------------------------------

// One entry of a basin walked breadth first: the cycle first in successor
// order from the attractor's first node, then every node after its
// successor, the children of an entry side by side.
struct Entrada {
  std::uint32_t nodo;
  std::uint32_t padre;       // entry of the successor (for the cycle, the next on it)
  std::uint32_t primerHijo;  // its children off the cycle: entries primerHijo to
  std::uint32_t hijos;       // primerHijo + hijos
  std::uint32_t numero;      // of its subtree (off the cycle): equal numbers, identical trees
  std::uint32_t hojas;       // garden-of-Eden states below it, itself included
  std::uint32_t altura;      // levels below it
};

struct HashDeHijos {
  std::size_t operator()(const std::vector<std::uint32_t>& v) const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ v.size();
    for (const std::uint32_t x : v) {
      h = (h ^ x) * 0x100000001B3ull;
      h ^= h >> 29;
    }
    return static_cast<std::size_t>(h);
  }
};

// The numbers of the distinct subtrees met so far: a subtree is known by the
// sorted numbers of its children's subtrees, a leaf by none.
using TablaDeArboles = std::unordered_map<std::vector<std::uint32_t>, std::uint32_t, HashDeHijos>;

// The predecessors off the cycles of every node of the basins marked in
// `dibujada`, in ascending order: the children of k are
// hijos[inicioDeHijos[k]] to hijos[inicioDeHijos[k + 1] - 1].
void listarHijos(const ResultadosDeAtractores* r, const std::vector<bool>& dibujada,
                 std::vector<std::uint32_t>* inicioDeHijos, std::vector<std::uint32_t>* hijos) {
  inicioDeHijos->assign(r->numeroDeNodos + 1, 0);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    if (r->niveles[k] > 0 && dibujada[r->cuencas[k]]) {
      ++(*inicioDeHijos)[r->idDeNodosSiguientes[k] + 1];
    }
  }
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    (*inicioDeHijos)[k + 1] += (*inicioDeHijos)[k];
  }
  hijos->assign((*inicioDeHijos)[r->numeroDeNodos], 0);
  std::vector<std::uint32_t> siguiente(inicioDeHijos->begin(), inicioDeHijos->end() - 1);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    if (r->niveles[k] > 0 && dibujada[r->cuencas[k]]) {
      (*hijos)[siguiente[r->idDeNodosSiguientes[k]]++] = static_cast<std::uint32_t>(k);
    }
  }
}

// Walks the basin of attractor `a` into `e` (its former content dropped) and
// numbers its subtrees in `tabla`, children before parents.
void recorrerCuenca(const ResultadosDeAtractores* r, const std::vector<std::uint32_t>& inicioDeHijos,
                    const std::vector<std::uint32_t>& hijos, std::uint64_t a, TablaDeArboles* tabla,
                    std::vector<Entrada>* e) {
  e->clear();
  const std::uint32_t p = r->longitudesDeAtractores[a];
  for (std::uint32_t j = 0; j < p; ++j) {
    e->push_back({r->nodosEnAtractores[r->iniciosDeAtractores[a] + j], (j + 1) % p, 0, 0, 0, 0, 0});
  }
  for (std::uint32_t k = 0; k < e->size(); ++k) {
    const std::uint32_t nodo = (*e)[k].nodo;
    (*e)[k].primerHijo = static_cast<std::uint32_t>(e->size());
    (*e)[k].hijos = inicioDeHijos[nodo + 1] - inicioDeHijos[nodo];
    for (std::uint32_t h = inicioDeHijos[nodo]; h < inicioDeHijos[nodo + 1]; ++h) {
      e->push_back({hijos[h], k, 0, 0, 0, 0, 0});
    }
  }
  std::vector<std::uint32_t> clave;
  for (std::size_t k = e->size(); k-- > 0;) {
    Entrada& x = (*e)[k];
    clave.clear();
    x.hojas = x.hijos == 0 && k >= p ? 1 : 0;
    for (std::uint32_t h = x.primerHijo; h < x.primerHijo + x.hijos; ++h) {
      clave.push_back((*e)[h].numero);
      x.hojas += (*e)[h].hojas;
      x.altura = std::max(x.altura, (*e)[h].altura + 1);
    }
    std::sort(clave.begin(), clave.end());
    x.numero = tabla->try_emplace(clave, static_cast<std::uint32_t>(tabla->size())).first->second;
  }
}

// The start of the least rotation of the cycle's tree numbers (Booth's
// algorithm, linear in the period): the same for two cycles with the same
// trees in the same order, whatever node the attractor's list starts at.
std::uint32_t calcularInicioCanonico(const std::vector<Entrada>& e, std::uint32_t p) {
  auto valor = [&](std::uint64_t i) { return e[i % p].numero; };
  std::vector<std::int64_t> fallo(2 * std::uint64_t{p}, -1);
  std::uint64_t k = 0;
  for (std::uint64_t j = 1; j < 2 * std::uint64_t{p}; ++j) {
    std::int64_t i = fallo[j - k - 1];
    while (i != -1 && valor(j) != valor(k + static_cast<std::uint64_t>(i) + 1)) {
      if (valor(j) < valor(k + static_cast<std::uint64_t>(i) + 1)) {
        k = j - static_cast<std::uint64_t>(i) - 1;
      }
      i = fallo[static_cast<std::uint64_t>(i)];
    }
    if (i == -1 && valor(j) != valor(k + static_cast<std::uint64_t>(i) + 1)) {
      if (valor(j) < valor(k)) {
        k = j;
      }
      fallo[j - k] = -1;
    } else {
      fallo[j - k] = i + 1;
    }
  }
  return static_cast<std::uint32_t>(k % p);
}

// --- One basin in the unit circle ------------------------------------------

// Where an entry lies, around its basin's centre, the outer ring at radius 1.
struct Geometria {
  double radio, angulo;  // polar position
  double desde, hasta;   // its slice of angles
};

struct CuencaEnUnidades {
  std::vector<Entrada> entradas;
  std::vector<Geometria> geometria;
  std::vector<std::uint32_t> nivel;  // of each entry
  double radioDelCiclo, primerAnillo, paso;
  double espacio;  // the closest two nodes, in units of the outer radius (infinite for one node)
  double unidad;   // the angle of one leaf
};

// The radius of level `v` (0: the cycle).
double calcularRadioDeNivel(const CuencaEnUnidades& u, std::uint32_t v) {
  return v == 0 ? u.radioDelCiclo : u.primerAnillo + u.paso * (v - 1);
}

// The angle of [desde, hasta] (desde <= hasta < desde + 2 pi) nearest to the
// direction `a`, in the interval's own turn.
double acercarAngulo(double a, double desde, double hasta) {
  const double dentro = desde + std::fmod(std::fmod(a - desde, 2 * PI) + 2 * PI, 2 * PI);
  if (dentro <= hasta) {
    return dentro;
  }
  return dentro - hasta <= desde + 2 * PI - dentro ? hasta : desde;
}

// Lays out the walked basin `u.entradas` (period `p`, highest level
// `nivelMaximo`) in the unit circle. Cannot fail.
void disponerEnUnidades(CuencaEnUnidades* u, std::uint32_t p, std::uint32_t nivelMaximo) {
  const std::vector<Entrada>& e = u->entradas;
  const std::size_t cuantos = e.size();
  u->geometria.assign(cuantos, {0, 0, 0, 0});
  u->nivel.assign(cuantos, 0);
  std::vector<Geometria>& g = u->geometria;
  std::uint64_t hojasTotales = 0;
  for (std::uint32_t j = 0; j < p; ++j) {
    hojasTotales += e[j].hojas;
  }
  const std::uint32_t inicio = calcularInicioCanonico(e, p);

  // Angles: the cycle clockwise from the top (the picture's y axis points
  // down), from its canonical start; the trees in the cycle's order, each
  // centred as near its root as the slices allow (the turn is the mean, by
  // leaves, of the differences).
  const double unidad = hojasTotales > 0 ? 2 * PI / static_cast<double>(hojasTotales) : 0;
  u->unidad = unidad;
  std::vector<double> cursor(cuantos, 0);
  double giroX = 0, giroY = 0, acumulado = 0;
  for (std::uint32_t i = 0; i < p; ++i) {
    const std::uint32_t j = (inicio + i) % p;
    g[j].angulo = -PI / 2 + 2 * PI * i / p;
    const double centro = unidad * (acumulado + e[j].hojas / 2.0);
    giroX += e[j].hojas * std::cos(g[j].angulo - centro);
    giroY += e[j].hojas * std::sin(g[j].angulo - centro);
    cursor[j] = unidad * acumulado;
    acumulado += e[j].hojas;
  }
  const double giro = hojasTotales > 0 ? std::atan2(giroY, giroX) : 0;
  for (std::uint32_t j = 0; j < p; ++j) {
    cursor[j] += giro;
    g[j].desde = cursor[j];
    g[j].hasta = cursor[j] + unidad * e[j].hojas;
  }
  // Each node's children from the heaviest (most leaves, then deepest) to
  // the lightest; each child as near its parent's direction as its own slice
  // allows, half a leaf's angle in from its edges, so that two nodes of a
  // ring stay a leaf's angle apart. The heaviest child's slice starts at the
  // parent's, so a trunk keeps its direction from ring to ring. (Measured on
  // rule 110 at n = 12 by bench/radialidad.py: 17 % of the tree edges more
  // than 60 degrees off radial, carrying 30 % of the edge length, where
  // slices in node order with each node at its slice's middle left 16 % and
  // 44 %; the heaviest child in the middle of the slice did no better.)
  double desvio = 0;  // the widest angle between a first-level node and its root
  std::vector<std::uint32_t> orden;
  for (std::uint32_t k = 0; k < cuantos; ++k) {
    if (e[k].hijos == 0) {
      continue;
    }
    orden.resize(e[k].hijos);
    for (std::uint32_t h = 0; h < e[k].hijos; ++h) {
      orden[h] = e[k].primerHijo + h;
    }
    std::sort(orden.begin(), orden.end(), [&](std::uint32_t a, std::uint32_t b) {
      if (e[a].hojas != e[b].hojas) return e[a].hojas > e[b].hojas;
      if (e[a].altura != e[b].altura) return e[a].altura > e[b].altura;
      return e[a].numero < e[b].numero;
    });
    for (const std::uint32_t h : orden) {
      const double ancho = unidad * e[h].hojas;
      g[h].desde = cursor[k];
      g[h].hasta = cursor[k] + ancho;
      cursor[h] = cursor[k];
      cursor[k] += ancho;
      const double margen = std::min(unidad / 2, ancho / 2);
      // Around a fixed point at the centre no direction is its own: the middle of the slice.
      g[h].angulo = k == 0 && p == 1 ? (g[h].desde + g[h].hasta) / 2
                                     : acercarAngulo(g[k].angulo, g[h].desde + margen, g[h].hasta - margen);
      u->nivel[h] = u->nivel[k] + 1;
      if (k < p) {
        desvio = std::max(desvio, std::abs(std::remainder(g[h].angulo - g[k].angulo, 2 * PI)));
      }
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
  double radioDelCiclo = p == 1 ? 0 : 1, primerAnillo = 1;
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
  u->radioDelCiclo = radioDelCiclo;
  u->primerAnillo = primerAnillo;
  u->paso = nivelMaximo > 1 ? (1 - primerAnillo) / (h - 1) : 0;
  for (std::uint32_t k = 0; k < cuantos; ++k) {
    g[k].radio = calcularRadioDeNivel(*u, u->nivel[k]);
  }

  // The closest two nodes: rings apart, sides of the cycle, neighbours on a ring.
  double espacio = std::numeric_limits<double>::infinity();
  if (nivelMaximo > 0) {
    espacio = std::min(espacio, primerAnillo - radioDelCiclo);
  }
  if (nivelMaximo > 1) {
    espacio = std::min(espacio, u->paso);
  }
  if (p >= 2) {
    espacio = std::min(espacio, 2 * radioDelCiclo * std::sin(PI / p));
  }
  std::vector<std::pair<std::uint32_t, double>> enAnillos;
  enAnillos.reserve(cuantos - p);
  for (std::uint32_t k = p; k < cuantos; ++k) {
    enAnillos.emplace_back(u->nivel[k], std::remainder(g[k].angulo, 2 * PI));
  }
  std::sort(enAnillos.begin(), enAnillos.end());
  for (std::size_t i = 0; i < enAnillos.size();) {
    std::size_t fin = i;
    while (fin < enAnillos.size() && enAnillos[fin].first == enAnillos[i].first) {
      ++fin;
    }
    const double radio = calcularRadioDeNivel(*u, enAnillos[i].first);
    for (std::size_t j = i; j < fin && fin - i > 1; ++j) {
      const double siguiente = j + 1 < fin ? enAnillos[j + 1].second : enAnillos[i].second + 2 * PI;
      espacio = std::min(espacio, 2 * radio * std::sin(std::min(siguiente - enAnillos[j].second, PI) / 2));
    }
    i = fin;
  }
  u->espacio = espacio;
}

// --- The grid ----------------------------------------------------------------

// Margin inside a cell around its drawing, for a dot of radius `rn`: room for
// the dots of the outer ring and a fixed point's loop.
double calcularMargenDeCelda(double rn) { return 4 * rn + 2; }

// The radius of a basin whose closest nodes are `espacio` apart (unit
// circle), for dots of radius `rn`, at most `maximo`.
double calcularRadioDeCuenca(double espacio, double rn, double maximo) {
  const double necesario = std::isinf(espacio) ? RADIO_MINIMO_EN_NODOS * rn : rn / (FRACCION_DEL_ESPACIO * espacio);
  return std::min(maximo, std::max(necesario, RADIO_MINIMO_EN_NODOS * rn));
}

// The radius of a basin's drawing may not exceed this, for the width `util`
// and the grid's height on a page `alto`.
double calcularRadioMaximo(double util, double alto, double rn) {
  return std::max(1.0, std::min(util, alto - ALTO_DE_ROTULO) / 2 - calcularMargenDeCelda(rn));
}

// The radius, in dots' radii, below which a basin's rings come closer than
// two dots, or its cycle's neighbours closer than its lanes' spacing
// (`holgado`); or else below which its cycle does not fit its ring on lanes.
double calcularRadioMinimoEnPuntos(const CuencaEnUnidades& u, std::uint32_t p, std::uint32_t nivelMaximo,
                                   bool holgado) {
  double minimo = RADIO_MINIMO_EN_NODOS;
  if (!holgado) {
    // The lanes fill the ring's disc at most about as densely as a square
    // grid, and the ring may take up to FRACCION_MAXIMA_DEL_CICLO of what
    // its rings leave (colocarCuenca).
    const double mayor = u.radioDelCiclo + FRACCION_MAXIMA_DEL_CICLO * (1 - u.radioDelCiclo);
    return p >= 2 && u.radioDelCiclo > 0
               ? std::max(minimo, std::min(1 / (2 * std::sin(PI / p)), 1.5 + std::sqrt(2.0 * p / PI)) *
                                      SEPARACION_DE_CARRILES / mayor)
               : minimo;
  }
  if (p >= 2 && u.radioDelCiclo > 0) {
    minimo = std::max(minimo, SEPARACION_DE_CARRILES / (2 * u.radioDelCiclo * std::sin(PI / p)));
  }
  if (nivelMaximo > 0 && u.primerAnillo > u.radioDelCiclo) {
    minimo = std::max(minimo, DISTANCIA_ENTRE_PUNTOS / (u.primerAnillo - u.radioDelCiclo));
  }
  if (nivelMaximo > 1 && u.paso > 0) {
    minimo = std::max(minimo, DISTANCIA_ENTRE_PUNTOS / u.paso);
  }
  return minimo;
}

// Sizes the cells for dots of radius `rn`, no drawing's radius past `tope`,
// and puts them in rows of width `util`, largest first. Returns the grid's
// height.
double empaquetarCeldas(DisposicionDeCuencas* d, const std::vector<double>& espacios,
                        const std::vector<double>& minimos, const std::vector<double>& anchosDeRotulo, double rn,
                        double util, double tope) {
  const double enLaPagina = d->sinCunas ? INFINITY : calcularRadioMaximo(util, d->altoDeRejilla, rn);
  const double maximo = std::min(tope, enLaPagina);
  const double margen = calcularMargenDeCelda(rn);
  double x = 0, y = 0, altoDeFila = 0;
  d->ancho = 0;
  d->anchoNecesario = 0;
  std::size_t inicioDeFila = 0;
  // Every cell of a row as tall as the row, so that their labels share a baseline.
  auto cerrarFila = [&](std::size_t fin) {
    for (std::size_t j = inicioDeFila; j < fin; ++j) {
      d->cuencas[j].alto = altoDeFila;
    }
    inicioDeFila = fin;
  };
  for (std::size_t i = 0; i < d->cuencas.size(); ++i) {
    CuencaDispuesta& c = d->cuencas[i];
    // Shrunk for the page, a basin keeps the room of its cycle and its rings.
    c.radio = std::min(enLaPagina, std::max(calcularRadioDeCuenca(espacios[i], rn, maximo), minimos[i] * rn));
    d->anchoNecesario = std::max(d->anchoNecesario, 2 * (calcularRadioDeCuenca(espacios[i], rn, INFINITY) + margen));
    c.ancho = std::max(2 * (c.radio + margen), std::min(util, anchosDeRotulo[i] + 5));  // labels a space apart
    c.alto = 2 * (c.radio + margen) + ALTO_DE_ROTULO;
    if (x > 0 && x + c.ancho > util) {
      cerrarFila(i);
      x = 0;
      y += altoDeFila;
      altoDeFila = 0;
    }
    c.x = x;
    c.y = y;
    c.cx = x + c.ancho / 2;
    c.cy = y + margen + c.radio;
    x += c.ancho;
    altoDeFila = std::max(altoDeFila, c.alto);
    d->ancho = std::max(d->ancho, x);
  }
  cerrarFila(d->cuencas.size());
  d->alto = y + altoDeFila;
  return d->alto;
}

// The digits of the largest node drawn.
std::uint32_t contarDigitos(std::uint64_t nodos) { return static_cast<std::uint32_t>(std::to_string(nodos - 1).size()); }


// The distance from (x, y) to the closest dot of the grid `hash` (cells of
// side `lado`), or infinity.
struct RejillaDePuntos {
  double lado;
  std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> celdas;
  const std::vector<NodoDispuesto>* nodos;
  static std::uint64_t clave(std::int64_t i, std::int64_t j) {
    return (static_cast<std::uint64_t>(i) << 32) ^ static_cast<std::uint32_t>(j);
  }
  void agregar(std::uint32_t k) {
    const NodoDispuesto& n = (*nodos)[k];
    celdas[clave(static_cast<std::int64_t>(std::floor(n.x / lado)), static_cast<std::int64_t>(std::floor(n.y / lado)))]
        .push_back(k);
  }
  bool hayPuntoCerca(double x, double y, double distancia) const {
    const auto i = static_cast<std::int64_t>(std::floor(x / lado)), j = static_cast<std::int64_t>(std::floor(y / lado));
    for (std::int64_t di = -1; di <= 1; ++di) {
      for (std::int64_t dj = -1; dj <= 1; ++dj) {
        const auto it = celdas.find(clave(i + di, j + dj));
        if (it == celdas.end()) {
          continue;
        }
        for (const std::uint32_t k : it->second) {
          if (std::hypot((*nodos)[k].x - x, (*nodos)[k].y - y) < distancia) {
            return true;
          }
        }
      }
    }
    return false;
  }
};

// The lanes of a cycle of period `p` on a ring of radius `radio` (points)
// for dots of radius `rn`: 1 when its neighbours keep DISTANCIA_ENTRE_PUNTOS
// on the ring, else the fewest concentric lanes inward, the nodes taking
// them in turn, on which they do.
std::uint32_t contarCarriles(std::uint32_t p, double radio, double rn) {
  const double separacion = SEPARACION_DE_CARRILES * rn;
  if (p < 2 || 2 * radio * std::sin(PI / p) >= separacion) {
    return 1;
  }
  // Runs of m + 1 close the turn: their innermost lane too keeps its spacing.
  std::uint32_t m = 2;
  while (radio - m * separacion > separacion &&
         2 * (radio - m * separacion) * std::sin(std::min(PI / 2, PI * m / p)) < separacion) {
    ++m;
  }
  return m;
}

// Places the unit layout `u` in cell `c` of `d`, dots of radius `rn`:
// appends its nodes, a cycle too long for its ring on lanes, and the wedges:
// where the cell is too small for its dots (`conCunas`), a subtree whose
// slice is too narrow; and, unless `sinCunas`, every subtree whose root's dot
// would cover a dot placed before it (the cycle first, then ring by ring),
// so that no dot covers another. Finds a fixed point's freest side for its loop.
void colocarCuenca(DisposicionDeCuencas* d, CuencaDispuesta* c, const CuencaEnUnidades& u, double rn, bool conCunas,
                   bool sinCunas) {
  const std::vector<Entrada>& e = u.entradas;
  const std::vector<Geometria>& g = u.geometria;
  const std::uint64_t base = d->nodos.size();
  const std::uint32_t p = c->periodo;
  c->primero = base;
  c->cuantos = e.size();
  c->primeraCuna = d->cunas.size();
  // A cycle that its ring cannot hold, even on lanes, takes more of the
  // radius, the rings outside it drawn closer (their subtrees become wedges
  // where dots would cover one another).
  double ciclo = u.radioDelCiclo;
  if (p >= 2 && ciclo > 0) {
    const double necesario = std::min(1 / (2 * std::sin(PI / p)), 1.5 + std::sqrt(2.0 * p / PI)) *
                             SEPARACION_DE_CARRILES * rn / c->radio;
    ciclo = std::max(ciclo, std::min(necesario, ciclo + FRACCION_MAXIMA_DEL_CICLO * (1 - ciclo)));
  }
  auto radioEn = [&](double unidades) {
    return c->radio * (unidades <= u.radioDelCiclo || u.radioDelCiclo >= 1
                           ? unidades * (u.radioDelCiclo > 0 ? ciclo / u.radioDelCiclo : 1)
                           : ciclo + (unidades - u.radioDelCiclo) * (1 - ciclo) / (1 - u.radioDelCiclo));
  };
  // The rings: where the basin is too small for its rings to keep two dots
  // apart, the inner ones keep that spacing from the first ring out and the
  // deeper ones meet at the outer ring, where their subtrees become wedges
  // (bars out to the rim) rather than the whole tree a few wedges.
  const double separacion = DISTANCIA_ENTRE_PUNTOS * 1.05 * rn;
  const double primero = std::max(radioEn(u.primerAnillo), radioEn(u.radioDelCiclo) + separacion);
  const bool apretada = primero > radioEn(u.primerAnillo) ||
                        (u.paso > 0 && radioEn(calcularRadioDeNivel(u, 2)) - primero < DISTANCIA_ENTRE_PUNTOS * rn);
  auto radioDelNivel = [&](std::uint32_t nivel) {
    if (nivel == 0 || !apretada) {
      return radioEn(calcularRadioDeNivel(u, nivel));
    }
    return std::min(std::max(c->radio, primero), primero + (nivel - 1) * separacion);
  };
  const std::uint32_t carriles = contarCarriles(p, ciclo * c->radio, rn);
  // The lanes in turn, in runs of `carriles` places and, so that the turn
  // closes with no two neighbours on one lane, a few runs of one more: two
  // places on one lane are then at least `carriles` places apart.
  std::vector<std::uint32_t> carrilEn(carriles > 1 ? p : 0);
  if (carriles > 1) {
    const std::uint32_t tandas = p / carriles, largas = p % carriles;
    std::uint32_t lugar = 0;
    for (std::uint32_t t = 0; t < tandas && lugar < p; ++t) {
      const std::uint32_t largo = carriles + (largas <= tandas && t < largas ? 1 : 0);
      for (std::uint32_t j = 0; j < largo && lugar < p; ++j) {
        carrilEn[lugar++] = j;
      }
    }
    for (std::uint32_t j = 0; lugar < p; ++j) {
      carrilEn[lugar++] = j;
    }
  }
  for (std::uint32_t k = 0; k < e.size(); ++k) {
    const ClaseDeNodo clase = k < p ? ClaseDeNodo::CICLO : e[k].hijos == 0 ? ClaseDeNodo::JARDIN
                                                                          : ClaseDeNodo::TRANSITORIO;
    double radio = k < p ? radioEn(g[k].radio) : radioDelNivel(u.nivel[k]);
    if (k < p && carriles > 1) {
      // Its place on the cycle from the top, clockwise, takes the lanes in turn.
      const auto lugar = static_cast<std::uint64_t>(std::llround((g[k].angulo + PI / 2) * p / (2 * PI))) % p;
      radio -= static_cast<double>(carrilEn[lugar]) * SEPARACION_DE_CARRILES * rn;
    }
    d->nodos.push_back({e[k].nodo, static_cast<std::uint32_t>(base + e[k].padre),
                        static_cast<float>(c->cx + radio * std::cos(g[k].angulo)),
                        static_cast<float>(c->cy + radio * std::sin(g[k].angulo)), clase, false});
  }
  if (sinCunas || e.size() == p) {
    c->cuantasCunas = 0;
    return;
  }
  // Nodes in each subtree, itself included (children come after their parent).
  std::vector<std::uint32_t> tamano(e.size(), 1);
  for (std::size_t k = e.size(); k-- > p;) {
    tamano[e[k].padre] += tamano[k];
  }
  constexpr std::uint32_t SIN_RAIZ = UINT32_MAX;
  // The roots of the wedges whose slices start side by side on one ring, as
  // runs of `raices` sorted by ring and angle.
  auto ordenarRaices = [&](std::vector<std::uint32_t>* raices) {
    std::sort(raices->begin(), raices->end(), [&](std::uint32_t a, std::uint32_t b) {
      return u.nivel[a] != u.nivel[b] ? u.nivel[a] < u.nivel[b] : g[a].desde < g[b].desde;
    });
  };
  auto seguidas = [&](std::uint32_t a, std::uint32_t b) {
    return u.nivel[a] == u.nivel[b] && std::abs(g[a].hasta - g[b].desde) < 1e-9;
  };
  // A node whose slice is too narrow for a dot, under a parent that has one,
  // roots a wedge; wedges side by side of fewer than NODOS_MINIMOS_EN_CUNA
  // nodes are no help, their nodes keep their dots where there is room.
  const double distanciaMinima = rn / FRACCION_DEL_ESPACIO;
  std::vector<bool> raizPorRebanada(e.size(), false);
  if (conCunas) {
    std::vector<bool> dentro(e.size(), false);
    std::vector<std::uint32_t> raices;
    for (std::uint32_t k = p; k < e.size(); ++k) {
      dentro[k] = dentro[e[k].padre];
      if (!dentro[k] && (g[k].hasta - g[k].desde) * radioDelNivel(u.nivel[k]) < distanciaMinima) {
        dentro[k] = true;
        raices.push_back(k);
      }
    }
    ordenarRaices(&raices);
    for (std::size_t i = 0; i < raices.size();) {
      std::size_t fin = i + 1;
      std::uint64_t nodos = tamano[raices[i]];
      while (fin < raices.size() && seguidas(raices[fin - 1], raices[fin])) {
        nodos += tamano[raices[fin++]];
      }
      for (std::size_t j = i; j < fin && nodos >= NODOS_MINIMOS_EN_CUNA; ++j) {
        raizPorRebanada[raices[j]] = true;
      }
      i = fin;
    }
  }
  // The dots, the cycle's first: a node in a wedge below its root, a root
  // by its slice, or a node whose dot would cover one already placed.
  std::vector<std::uint32_t> raizDe(e.size(), SIN_RAIZ), raices, porChoque;
  RejillaDePuntos rejilla{DISTANCIA_ENTRE_PUNTOS * rn, {}, &d->nodos};
  for (std::uint32_t k = 0; k < p; ++k) {
    rejilla.agregar(static_cast<std::uint32_t>(base + k));
  }
  // Ring by ring, the heaviest subtrees first: where two dots would meet,
  // the lighter subtree is the one folded.
  std::vector<std::uint32_t> enOrden(e.size() - p);
  for (std::uint32_t k = p; k < e.size(); ++k) {
    enOrden[k - p] = k;
  }
  std::stable_sort(enOrden.begin(), enOrden.end(), [&](std::uint32_t a, std::uint32_t b) {
    return u.nivel[a] != u.nivel[b] ? u.nivel[a] < u.nivel[b] : tamano[a] > tamano[b];
  });
  for (const std::uint32_t k : enOrden) {
    const NodoDispuesto& n = d->nodos[base + k];
    if (raizDe[e[k].padre] != SIN_RAIZ) {
      raizDe[k] = raizDe[e[k].padre];
    } else if (raizPorRebanada[k]) {
      raizDe[k] = k;
      raices.push_back(k);
    } else if (rejilla.hayPuntoCerca(n.x, n.y, DISTANCIA_ENTRE_PUNTOS * rn)) {
      raizDe[k] = k;
      porChoque.push_back(k);
    } else {
      rejilla.agregar(static_cast<std::uint32_t>(base + k));
    }
    d->nodos[base + k].enCuna = raizDe[k] != SIN_RAIZ;
  }
  // One wedge per run of roots by their slices side by side on a ring, from
  // the ring of its roots to the deepest ring below them; one for each root
  // whose dot would cover another, a bar as narrow as its slice.
  ordenarRaices(&raices);
  ordenarRaices(&porChoque);
  const std::size_t porRebanada = raices.size();
  raices.insert(raices.end(), porChoque.begin(), porChoque.end());
  for (std::size_t i = 0; i < raices.size();) {
    const std::uint32_t primera = raices[i];
    CunaDispuesta cuna{radioDelNivel(u.nivel[primera]) - rn, 0, g[primera].desde, g[primera].hasta, 0};
    std::size_t fin = i;
    do {
      const std::uint32_t k = raices[fin];
      cuna.hasta = g[k].hasta;
      cuna.radioExterior =
          std::max(cuna.radioExterior, radioDelNivel(u.nivel[k] + e[k].altura) + rn);
      cuna.nodos += tamano[k];
      ++fin;
    } while (fin < porRebanada && seguidas(raices[fin - 1], raices[fin]));
    d->cunas.push_back(cuna);
    i = fin;
  }
  c->cuantasCunas = d->cunas.size() - c->primeraCuna;
  // A fixed point's loop in the middle of the widest gap between its first-level nodes.
  c->anguloDelLazo = PI / 2;
  if (c->periodo == 1 && e[0].hijos > 0) {
    std::vector<double> angulos;
    for (std::uint32_t h = e[0].primerHijo; h < e[0].primerHijo + e[0].hijos; ++h) {
      angulos.push_back(std::remainder(g[h].angulo, 2 * PI));
    }
    std::sort(angulos.begin(), angulos.end());
    double mayor = -1;
    for (std::size_t i = 0; i < angulos.size(); ++i) {
      const double siguiente = i + 1 < angulos.size() ? angulos[i + 1] : angulos[0] + 2 * PI;
      if (siguiente - angulos[i] > mayor) {
        mayor = siguiente - angulos[i];
        c->anguloDelLazo = angulos[i] + mayor / 2;
      }
    }
  }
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

SimetriasComprobadas comprobarSimetrias(const ResultadosDeAtractores* r, const DescripcionDelCampo& campo) {
  const Grupo g = formarGrupo(r, campo);
  SimetriasComprobadas s{false, false, false};
  if (r->numeroDeCeldas < 2) {
    return s;
  }
  s.traslacion = true;
  for (std::uint32_t k = 0; k < numeroDeGeneradores(g.traslaciones) && s.traslacion; ++k) {
    s.traslacion = conmutaConLosSucesores(r, [&](std::uint64_t x) { return trasladarNodo(g.traslaciones, k, x); });
  }
  s.reflexion = conmutaConLosSucesores(r, [&](std::uint64_t x) { return reflejarNodo(g, x); });
  s.complemento = !g.toro && conmutaConLosSucesores(r, [&](std::uint64_t x) { return x ^ g.todas; });
  return s;
}

std::vector<std::uint32_t> calcularPrototipos(const ResultadosDeAtractores* r, const DescripcionDelCampo& campo,
                                              const SimetriasComprobadas& simetrias) {
  std::vector<std::uint32_t> prototipos(r->numeroDeAtractores);
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    prototipos[i] = static_cast<std::uint32_t>(i);
  }
  Grupo g = formarGrupo(r, campo);
  g.usadas = simetrias;
  if (!simetrias.traslacion && !simetrias.reflexion && !simetrias.complemento) {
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

std::vector<std::uint32_t> calcularCuencasIguales(const ResultadosDeAtractores* r) {
  std::vector<std::uint32_t> iguales(r->numeroDeAtractores);
  std::vector<std::uint32_t> inicioDeHijos, hijos;
  listarHijos(r, std::vector<bool>(r->numeroDeAtractores, true), &inicioDeHijos, &hijos);
  TablaDeArboles tabla;
  std::unordered_map<std::vector<std::uint32_t>, std::uint32_t, HashDeHijos> primera;
  std::vector<Entrada> e;
  std::vector<std::uint32_t> clave;
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    recorrerCuenca(r, inicioDeHijos, hijos, i, &tabla, &e);
    const std::uint32_t p = r->longitudesDeAtractores[i];
    const std::uint32_t inicio = calcularInicioCanonico(e, p);
    clave.clear();
    for (std::uint32_t j = 0; j < p; ++j) {
      clave.push_back(e[(inicio + j) % p].numero);
    }
    iguales[i] = primera.try_emplace(clave, static_cast<std::uint32_t>(i)).first->second;
  }
  return iguales;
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
                                         const std::vector<std::uint32_t>* prototipos,
                                         const OpcionesDeDisposicion& opciones) {
  DisposicionDeCuencas d{};
  d.campo = campo;
  d.numeroDeNodos = r->numeroDeNodos;
  d.numeroDeAtractores = r->numeroDeAtractores;
  d.anchoDelDibujo = opciones.ancho;
  d.altoDePagina = opciones.alto;
  d.sinCunas = opciones.sinCunas;
  d.etiquetasDeCeldas = opciones.etiquetasDeCeldas;
  d.altoDeRejilla = std::max(1.0, opciones.alto - opciones.altoDeCabecera - MARGEN_DEL_DIBUJO);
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
                           multiplicidad[i], 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    }
  }
  std::stable_sort(d.cuencas.begin(), d.cuencas.end(),
                   [](const CuencaDispuesta& a, const CuencaDispuesta& b) { return a.nodos > b.nodos; });

  // Every basin walked and laid out in the unit circle, one table of subtrees
  // for all, so that identical trees get one number and one figure.
  std::vector<bool> dibujada(r->numeroDeAtractores, false);
  for (const CuencaDispuesta& c : d.cuencas) {
    dibujada[c.atractor] = true;
  }
  std::vector<std::uint32_t> inicioDeHijos, hijos;
  listarHijos(r, dibujada, &inicioDeHijos, &hijos);
  TablaDeArboles tabla;
  std::vector<CuencaEnUnidades> unidades(d.cuencas.size());
  std::vector<double> espacios(d.cuencas.size()), minimos(d.cuencas.size()), ajustados(d.cuencas.size()),
      anchosDeRotulo(d.cuencas.size());
  std::uint64_t nodosDibujados = 0;
  for (std::size_t i = 0; i < d.cuencas.size(); ++i) {
    const CuencaDispuesta& c = d.cuencas[i];
    recorrerCuenca(r, inicioDeHijos, hijos, c.atractor, &tabla, &unidades[i].entradas);
    disponerEnUnidades(&unidades[i], c.periodo, s->nivelesMaximos[c.atractor]);
    espacios[i] = unidades[i].espacio;
    minimos[i] = calcularRadioMinimoEnPuntos(unidades[i], c.periodo, s->nivelesMaximos[c.atractor], true);
    ajustados[i] = calcularRadioMinimoEnPuntos(unidades[i], c.periodo, s->nivelesMaximos[c.atractor], false);
    anchosDeRotulo[i] = estimarAnchoDeTexto(
        rotularCuenca(opciones.idioma, c.atractor, c.periodo, c.nodos, c.multiplicidad), TAMANO_DE_ROTULO);
    nodosDibujados += c.nodos;
  }

  // One dot for the whole picture: with numbers when they fit every basin
  // within the width and the field a page, else as large as lets the field
  // fit a page.
  const double util = std::max(1.0, opciones.ancho - 2 * MARGEN_DEL_DIBUJO);
  const double pagina = d.altoDeRejilla;
  auto cabe = [&](double rn) {
    const double maximo = calcularRadioMaximo(util, d.altoDeRejilla, rn);
    for (const double espacio : espacios) {
      if (!std::isinf(espacio) && rn / (FRACCION_DEL_ESPACIO * espacio) > maximo) {
        return false;
      }
    }
    return true;
  };
  double rn = RADIO_MAXIMO_DE_NODO;
  if (opciones.numeros && nodosDibujados <= NODOS_MAXIMOS_CON_NUMERO) {
    // A number of TAMANO_MINIMO_DE_LETRA inside its dot, or its row of cells.
    const double conNumero =
        opciones.etiquetasDeCeldas
            ? std::max(RADIO_MAXIMO_DE_NODO, r->numeroDeCeldas * LADO_DE_CELDA_EN_ETIQUETA / 2 + 1.2)
            : std::max(RADIO_MAXIMO_DE_NODO, estimarAnchoDeTexto(std::string(contarDigitos(r->numeroDeNodos), '0'),
                                                                 TAMANO_MINIMO_DE_LETRA) / 2 + 0.8);
    if (cabe(conNumero) && empaquetarCeldas(&d, espacios, minimos, anchosDeRotulo, conNumero, util, INFINITY) <= pagina) {
      rn = conNumero;
      d.conNumeros = true;
    }
  }
  // Past the smallest dot, the largest basins give up room (their densest
  // subtrees become wedges), down to a few to a row.
  double tope = INFINITY;
  if (opciones.sinCunas) {
    // Every node a dot: as large a dot as lets the widest basin fit the width.
    while (rn * PASO_DEL_RADIO >= RADIO_MINIMO_DE_NODO &&
           (empaquetarCeldas(&d, espacios, minimos, anchosDeRotulo, rn, util, INFINITY), d.anchoNecesario > util)) {
      rn *= PASO_DEL_RADIO;
    }
  } else if (!d.conNumeros) {
    // Smaller dots while the field is taller than a page or a basin wider
    // than the width: each dot saved there is one fewer in a wedge.
    while (rn > RADIO_MINIMO_DE_NODO &&
           (!cabe(rn) || empaquetarCeldas(&d, espacios, minimos, anchosDeRotulo, rn, util, tope) > pagina)) {
      rn = std::max(RADIO_MINIMO_DE_NODO, rn * PASO_DEL_RADIO);
    }
    // Then the largest basins give up the room between their rings too
    // (their subtrees become wedges where dots would cover one another),
    // keeping only their cycles' room.
    while (empaquetarCeldas(&d, espacios, ajustados, anchosDeRotulo, rn, util, tope) > pagina &&
           std::min(tope, calcularRadioMaximo(util, d.altoDeRejilla, rn)) * PASO_DEL_RADIO >
               util / CELDAS_GRANDES_POR_FILA / 2) {
      tope = std::min(tope, calcularRadioMaximo(util, d.altoDeRejilla, rn)) * PASO_DEL_RADIO;
    }
  }
  empaquetarCeldas(&d, espacios, std::isinf(tope) ? minimos : ajustados, anchosDeRotulo, rn, util, tope);
  d.radioDeNodo = rn;

  d.nodos.reserve(nodosDibujados);
  for (std::size_t i = 0; i < d.cuencas.size(); ++i) {
    CuencaDispuesta& c = d.cuencas[i];
    const CuencaEnUnidades& u = unidades[i];
    const bool conCunas = !d.conNumeros && !opciones.sinCunas && !std::isinf(u.espacio) &&
                          rn / (FRACCION_DEL_ESPACIO * u.espacio) > c.radio * 1.000001;
    colocarCuenca(&d, &c, u, rn, conCunas, opciones.sinCunas);
    unidades[i] = CuencaEnUnidades{};  // its memory back before the next basin's nodes
  }
  return d;
}

}  // namespace atractores::resumen

/*
 * Renders computed basins of attraction and single trajectories as Graphviz text, as a field of
 * basins under a caption, and as space-time diagrams. The basin field runs in stages: the caption
 * is measured, the rows are split into pages, unsuitable requests are refused with a printed
 * message, and then each basin is drawn on a Lienzo. Shapes go on that canvas between
 * comenzarTrazo and terminarTrazo, one style per pair, and later strokes cover earlier ones, so
 * the drawing order matters. Measuring and drawing share the same caption and legend code with the
 * same width; if they diverged, the basins would no longer start where the caption ends. Pictures
 * are composed whole in memory and handed to escribirArchivoDeDibujo only at the end.
 */
#include "resumenDeAtractores/dibujo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <numeric>
#include <vector>

#include "libAtractores/idioma.h"
#include "libAtractores/utilidades.h"
#include "nucleo/reglaElemental.h"

namespace atractores::resumen {

namespace {

// --- DOT -------------------------------------------------------------------

// Colours: those of the SVG and PNG pictures' dots.
struct ColoresDeDot {
  // componerTextoDot fills these by position, and all three are strings, so a changed order would
  // compile and silently swap the colours.
  std::string ciclo, jardin, arbol;
};
// Basin `i`, whose nodes are the `cuantos` of `nodos`, in ascending order.
void agregarCuenca(std::string* texto, const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t i,
                   const std::uint64_t* nodos, std::uint64_t cuantos, bool conNumeros, const ColoresDeDot& colores) {
  *texto += "  subgraph cluster_";
  *texto += std::to_string(i);
  *texto += " {\n    label=\"atractor ";
  *texto += std::to_string(i);
  *texto += ": periodo ";
  *texto += std::to_string(r->longitudesDeAtractores[i]);
  *texto += ", cuenca de ";
  *texto += std::to_string(s->tamanosDeCuencas[i]);
  *texto += " nodos\";\n";
  // Nodes are declared inside the cluster before any edge names them, so each one already has its
  // colour and tooltip.
  for (std::uint64_t j = 0; j < cuantos; ++j) {
    const std::uint64_t k = nodos[j];
    // The helper hands over a malloc'ed C string, which this loop owns and frees at the end of
    // each turn.
    char* celdas = deEnteroACadenaBinariaConRelleno(k, r->numeroDeCeldas);
    // Level 0 means the node is on the cycle. Of the rest, a node with no predecessor is a Garden
    // of Eden and the others are ordinary tree nodes.
    const std::string& color = r->niveles[k] == 0           ? colores.ciclo
                               : s->gradosDeEntrada[k] == 0 ? colores.jardin
                                                            : colores.arbol;
    *texto += "    n";
    *texto += std::to_string(k);
    *texto += " [fillcolor=\"";
    *texto += color;
    *texto += "\", tooltip=\"";
    *texto += std::to_string(k);
    *texto += ' ';
    *texto += celdas;
    *texto += "\", label=\"";
    // The empty label has to be written out even without numbers: Graphviz otherwise labels a node
    // with its own name, here "n" and its number.
    if (conNumeros) {
      *texto += std::to_string(k);
    }
    *texto += "\"];\n";
    std::free(celdas);
  }
  // Edges of the basin, the cycle's drawn heavier and shorter so that it closes into a ring.
  for (std::uint64_t j = 0; j < cuantos; ++j) {
    // A node and its successor share a basin, so each edge stays within this cluster, and the
    // basin's nodes alone are enough to list its edges.
    const std::uint64_t k = nodos[j];
    *texto += "    n";
    *texto += std::to_string(k);
    *texto += " -> n";
    *texto += std::to_string(r->idDeNodosSiguientes[k]);
    *texto += r->niveles[k] == 0 ? " [color=\"#b2182b\", penwidth=1.6, len=0.3];\n" : ";\n";
  }
  *texto += "  }\n";
}

// --- Captions --------------------------------------------------------------

constexpr double MARGEN = MARGEN_DEL_DIBUJO;
// Sizes are in points, like the other lengths of the pictures.
constexpr double TAMANO_DE_TITULO = 9;
constexpr double TAMANO_DE_TEXTO = 7;
constexpr double INTERLINEA = 1.45;  // baseline to baseline, in sizes of the text
// Besides keeping captions legible, this holds the minimum letter size at or below 7, which the
// std::clamp of the node numbers in dibujarCuenca relies on: its upper bound is 9.
static_assert(TAMANO_DE_TEXTO >= TAMANO_MINIMO_DE_LETRA && TAMANO_DE_ROTULO >= TAMANO_MINIMO_DE_LETRA);

// The parameters are unsigned long long so that callers can pass a uint32_t or a size_t and still
// match %llu, which bare printf arguments would not do. A format may use fewer than three values,
// since printf ignores the surplus; a result over 199 bytes is cut.
std::string formatear(const char* formato, unsigned long long a, unsigned long long b = 0, unsigned long long c = 0) {
  char texto[200];
  std::snprintf(texto, sizeof texto, formato, a, b, c);
  return texto;
}

bool enIngles(Idioma idioma) { return idioma == Idioma::EN; }

// A centimetre figure for the messages.
double enCentimetros(double puntos) { return puntos / PUNTOS_POR_CENTIMETRO; }

// "Regla 110 en un anillo de 10 celdas", "Life on a 3 × 3 torus", or the
// directory and its cells when the automaton is not known.
std::string nombrarAutomata(const DescripcionDelCampo& campo, std::uint32_t celdas, Idioma idioma) {
  // Used by the ring and by the unknown automaton; Life states its size as a side times itself,
  // because its torus is square.
  const std::string deCeldas = contar(idioma, celdas, Sustantivo::CELDA);
  switch (campo.tipo) {
    case TipoDeAutomata::ELEMENTAL:
      return formatear(enIngles(idioma) ? "Rule %llu on a ring of " : "Regla %llu en un anillo de ", campo.regla) +
             deCeldas;
    case TipoDeAutomata::LIFE:
      return formatear(enIngles(idioma) ? "Life on a %llu × %llu torus" : "Life en un toro de %llu × %llu celdas",
                       campo.lado, campo.lado);
    case TipoDeAutomata::DESCONOCIDO:
      break;
  }
  // Reached for DESCONOCIDO, which leaves the switch with a break instead of returning.
  return campo.nombre + ", " + deCeldas;
}

// "rotación, reflexión y complemento" of the symmetries checked, or "".
std::string nombrarSimetrias(const SimetriasComprobadas& g, bool toro, Idioma idioma) {
  const bool en = enIngles(idioma);
  std::vector<std::string> nombres;
  if (g.traslacion) {
    nombres.push_back(toro ? (en ? "translation" : "traslación") : (en ? "rotation" : "rotación"));
  }
  if (g.reflexion) {
    nombres.push_back(en ? "reflection" : "reflexión");
  }
  if (g.complemento) {
    nombres.push_back(en ? "complement" : "complemento");
  }
  // Joins the names as a sentence would: with three, the separators are "", ", " and " and ",
  // giving "rotation, reflection and complement"; with two, the second is also the last and takes
  // " and " directly.
  std::string texto;
  for (std::size_t i = 0; i < nombres.size(); ++i) {
    texto += (i == 0 ? "" : i + 1 == nombres.size() ? (en ? " and " : " y ") : ", ") + nombres[i];
  }
  return texto;
}

// The lines under the title.
std::vector<std::string> componerSubtitulo(const DisposicionDeCuencas& d, const OpcionesDeDibujo& o) {
  const bool en = enIngles(o.idioma);
  // A basin drawn once for k equal ones stands for k attractors, so the multiplicities add up to
  // the whole count even in a compressed picture. A smaller sum therefore means that part of the
  // field was left out.
  std::uint64_t atractoresDibujados = 0;
  for (const CuencaDispuesta& c : d.cuencas) {
    atractoresDibujados += c.multiplicidad;
  }
  if (atractoresDibujados < d.numeroDeAtractores) {
    // The partial picture is described by its first basin alone, so this branch needs d.cuencas to
    // hold at least one.
    const CuencaDispuesta& c = d.cuencas.front();
    return {formatear(en ? "The basin of attractor %llu: period %llu, " : "La cuenca del atractor %llu: período %llu, ",
                      c.atractor, c.periodo) +
            contar(o.idioma, c.nodos, Sustantivo::NODO) + "."};
  }
  if (!d.comprimida) {
    return {en ? "The basins, largest first." : "Las cuencas de mayor a menor."};
  }
  // Two lines: how many distinct basins are drawn out of all the attractors, and what was found
  // about symmetry. For example, 12 drawn basins that stand for 40 attractors read "12 of 40".
  std::vector<std::string> lineas{
      formatear(en ? "Largest first; basins with the same trees drawn once (× k): %llu of %llu."
                   : "De mayor a menor; las cuencas de árboles iguales, una vez (× k): %llu de %llu.",
                d.cuencas.size(), d.numeroDeAtractores)};
  const bool toro = d.campo.tipo == TipoDeAutomata::LIFE;
  const std::string simetrias = nombrarSimetrias(o.simetrias, toro, o.idioma);
  const char* reticula = toro ? (en ? "torus" : "toro") : (en ? "ring" : "anillo");
  // An empty list of names means that no symmetry held. The count of classes is then left out, and
  // the sentence denies any symmetry instead.
  lineas.push_back(simetrias.empty()
                       ? std::string(en ? "The successors obey no symmetry of the " : "Los sucesores no obedecen ninguna "
                                                                                   "simetría del ") +
                             reticula + "."
                       : std::string(en ? "Checked on every successor: symmetric under " : "Comprobado en cada sucesor: "
                                                                                          "simétrico por ") +
                             simetrias + (en ? " of the " : " del ") + reticula +
                             formatear(en ? "; %llu classes of attractors by symmetry."
                                          : "; %llu clases de atractores por simetría.",
                                       o.clasesPorSimetria));
  return lineas;
}

// The kinds of mark that a picture holds, which its legend lists.
struct MarcasDibujadas {
  // buscarMarcas fills these by position. The cycle has no flag because each basin has one, so the
  // legend always shows it.
  bool transitorio, jardin, puntoFijo, cuna;
};

// Nodes inside a wedge are not drawn as dots, so they do not count here: a picture whose
// transients are all in wedges gets a wedge entry and no transient entry.
MarcasDibujadas buscarMarcas(const DisposicionDeCuencas& d) {
  MarcasDibujadas m{false, false, false, !d.cunas.empty()};
  for (const NodoDispuesto& n : d.nodos) {
    m.transitorio |= n.clase == ClaseDeNodo::TRANSITORIO && !n.enCuna;
    m.jardin |= n.clase == ClaseDeNodo::JARDIN && !n.enCuna;
  }
  for (const CuencaDispuesta& c : d.cuencas) {
    m.puntoFijo |= c.periodo == 1;
  }
  return m;
}

// The radius of a legend's dot, and the loop of a fixed point around a dot
// of radius `rn` at (x, y): an open arc on the side `angulo`, its arrow
// head where it comes back, in the stroke width `grosor`.
constexpr double RADIO_EN_LEYENDA = 0.45 * TAMANO_DE_TEXTO;

// The loop's centre lies closer to the dot's than the sum of both radii, so the circles cross and
// the arc can start and end on the dot's rim. For rn = 2, radio is 3 and distancia is 4.1, less
// than 5. The law of cosines gives abertura, the half angle hidden by the dot: acos(21.81 / 24.6),
// about 27.5 degrees, which leaves an arc of some 305. The clamp matters for tiny dots: at rn = 0
// the quotient is 1.06, and acos would return NaN.
void dibujarLazo(Lienzo* l, double x, double y, double rn, double angulo, double grosor) {
  const double radio = 1.2 * rn + 0.6, distancia = rn + 0.7 * radio;
  const double cx = x + distancia * std::cos(angulo), cy = y + distancia * std::sin(angulo);
  // The arc leaves the dot and comes back to it, clockwise.
  const double abertura = std::acos(std::clamp((distancia * distancia + radio * radio - rn * rn) /
                                                   (2 * distancia * radio), -1.0, 1.0));
  // angulo + pi looks from the loop's centre back to the dot. The arc starts one abertura past
  // that direction and ends one abertura short of a full turn; since y grows downwards, increasing
  // angles run clockwise.
  const double desde = angulo + std::numbers::pi + abertura, hasta = angulo + 3 * std::numbers::pi - abertura;
  comenzarTrazo(l, Trazo::LAZO, grosor);
  agregarArco(l, cx, cy, radio, desde, hasta);
  terminarTrazo(l);
  // The head at the arc's end, along the circle's tangent there.
  const double punta = std::max(1.2 * rn, 1.6);
  const double px = cx + radio * std::cos(hasta), py = cy + radio * std::sin(hasta);
  // The derivative of (cos, sin), a unit vector along the direction of travel. The triangle's base
  // is centred punta behind the tip on this line, and its corners lie half a punta to each side.
  const double tx = -std::sin(hasta), ty = std::cos(hasta);
  const double bx = px - tx * punta, by = py - ty * punta;
  comenzarTrazo(l, Trazo::FLECHA, 0);
  agregarTriangulo(l, px, py, bx - ty * punta * 0.5, by + tx * punta * 0.5, bx + ty * punta * 0.5,
                   by - tx * punta * 0.5);
  terminarTrazo(l);
}

// The legend: one mark of each kind that the picture holds and its
// meaning, from `x`, in lines no wider than `ancho`, an entry too long for
// a line cut into lines of its own; drawn when `l` is not nullptr. Returns
// its lines.
int dibujarLeyenda(Lienzo* l, double x, double y, double ancho, const MarcasDibujadas& m, Idioma idioma) {
  // Layout and drawing share one loop: componerCabecera first calls it without a canvas to count
  // the lines, and componerDibujoDeCuencas later calls it with one. The position arithmetic must
  // therefore not depend on `l`, or the height reserved would differ from the height used.
  const bool en = enIngles(idioma);
  const struct {
    Trazo trazo;
    bool dibujada;
    const char* texto;
  } entradas[] = {
      {Trazo::NODO_CICLO, true, en ? "cycle (clockwise)" : "ciclo (en sentido horario)"},
      {Trazo::LAZO, m.puntoFijo, en ? "fixed point and its loop" : "punto fijo y su lazo"},
      {Trazo::NODO_TRANSITORIO, m.transitorio, en ? "transient" : "transitorio"},
      {Trazo::NODO_JARDIN, m.jardin, en ? "Garden of Eden" : "Jardín del Edén"},
      {Trazo::CUNA, m.cuna, en ? "wedge: a subtree too dense to draw node by node"
                               : "cuña: un subárbol demasiado denso para dibujarlo nodo a nodo"},
  };
  const double r = RADIO_EN_LEYENDA;
  // `inicio` keeps the left edge to return to, since `x` moves along the line as entries are
  // placed.
  const double inicio = x, salto = INTERLINEA * TAMANO_DE_TEXTO;
  int lineas = 1;
  for (const auto& e : entradas) {
    if (!e.dibujada) {
      continue;
    }
    // Room for the mark before its text, in dot radii plus one point. With r = 3.15 a dot gets 8.9
    // points, a wedge 12.3 and a loop 16.1; the loop itself reaches 13.7 points from the left
    // edge.
    const double marca = (e.trazo == Trazo::CUNA ? 3.6 : e.trazo == Trazo::LAZO ? 4.8 : 2.5) * r + 1;
    const std::vector<std::string> texto = partirEnLineas(e.texto, ancho - marca, TAMANO_DE_TEXTO);
    const double largo = marca + estimarAnchoDeTexto(texto[0], TAMANO_DE_TEXTO);
    // Breaks the line only when something already stands on it. An entry that needs several lines
    // starts on a fresh one, and so does one that would pass the right edge.
    if (x > inicio && (texto.size() > 1 || x + largo > inicio + ancho)) {
      x = inicio;
      y += salto;
      ++lineas;
    }
    if (l != nullptr) {
      if (e.trazo == Trazo::CUNA) {
        // A long bar bent round a far centre, as the drawn wedges are.
        const double lejos = 12 * r;
        // The sector's centre lies 12 radii to the left, so its inner edge falls at `x` and its
        // outer one 3.4 r further on. The half angle of 0.35 r / lejos makes it about 0.7 r tall,
        // nearly straight.
        comenzarTrazo(l, Trazo::CUNA, GROSOR_MINIMO);
        agregarSector(l, x - lejos, y - 0.8 * r, lejos, lejos + 3.4 * r, -0.35 * r / lejos, 0.35 * r / lejos);
        terminarTrazo(l);
      } else if (e.trazo == Trazo::LAZO) {
        // A fixed point is a cycle dot with a loop, so its sample is built from both; angle 0 puts
        // the loop to the right, in the extra width reserved above.
        comenzarTrazo(l, Trazo::NODO_CICLO, GROSOR_MINIMO * 2);
        agregarCirculo(l, x + r, y - r * 0.8, r);
        terminarTrazo(l);
        dibujarLazo(l, x + r, y - r * 0.8, r, 0, GROSOR_MINIMO * 2);
      } else {
        comenzarTrazo(l, e.trazo, GROSOR_MINIMO * 2);
        agregarCirculo(l, x + r, y - r * 0.8, r);
        terminarTrazo(l);
      }
      for (std::size_t i = 0; i < texto.size(); ++i) {
        escribirTexto(l, x + marca, y + static_cast<double>(i) * salto, TAMANO_DE_TEXTO, Alineacion::IZQUIERDA,
                      texto[i]);
      }
    }
    // `y` moves to the entry's last line, and `x` is parked at the right edge so that the width
    // test sends the next entry to a new line.
    if (texto.size() > 1) {
      y += static_cast<double>(texto.size() - 1) * salto;
      lineas += static_cast<int>(texto.size() - 1);
      x = inicio + ancho;  // the next entry on a line of its own
    } else {
      // Leaves a gap of three radii before the next entry on the same line.
      x += largo + 3 * r;
    }
  }
  return lineas;
}

// The caption of a picture `ancho` wide: the title and the lines under it,
// cut to the width, and the height of the block with the legend.
struct Cabecera {
  // Already cut to the width: the drawing code writes one string per line without measuring again.
  // `alto` includes the top margin, and it is where the basins begin.
  std::vector<std::string> titulo, subtitulo;
  double alto;
};

// Called for planning the layout, for paginating and for drawing; the results agree as long as
// each call gets the same width. Without a legend there is no caption either, and the height is
// the bare margin.
Cabecera componerCabecera(const DisposicionDeCuencas& d, const OpcionesDeDibujo& o, double ancho) {
  Cabecera c{{}, {}, MARGEN};
  if (!o.leyenda) {
    return c;
  }
  const double util = ancho - 2 * MARGEN;
  // The node count is a power of two, and bit_width gives its exponent plus one: 1024 nodes have
  // bit width 11, hence 10 cells.
  const auto celdas = static_cast<std::uint32_t>(std::bit_width(d.numeroDeNodos) - 1);  // 2^celdas nodes
  c.titulo = partirEnLineas(nombrarAutomata(d.campo, celdas, o.idioma) + ": " +
                                contar(o.idioma, d.numeroDeNodos, Sustantivo::NODO) + ", " +
                                contar(o.idioma, d.numeroDeAtractores, Sustantivo::ATRACTOR),
                            util, TAMANO_DE_TITULO);
  for (const std::string& linea : componerSubtitulo(d, o)) {
    for (const std::string& parte : partirEnLineas(linea, util, TAMANO_DE_TEXTO)) {
      c.subtitulo.push_back(parte);
    }
  }
  // The null canvas makes the legend report its line count without drawing; its `y` does not
  // affect that count, so 0 will do.
  const double lineas =
      static_cast<double>(c.subtitulo.size()) + dibujarLeyenda(nullptr, MARGEN, 0, util, buscarMarcas(d), o.idioma);
  // The first title line takes its own size, each further one 13.05 points, each line of text or
  // legend 10.15, and 7 points stay free below. One title line, two of subtitle and one of legend
  // add up to MARGEN + 9 + 30.45 + 7.
  c.alto = MARGEN + TAMANO_DE_TITULO + INTERLINEA * TAMANO_DE_TITULO * static_cast<double>(c.titulo.size() - 1) +
           INTERLINEA * TAMANO_DE_TEXTO * lineas + TAMANO_DE_TEXTO;
  return c;
}

// --- The basin field -------------------------------------------------------

void dibujarCuenca(Lienzo* l, const DisposicionDeCuencas& d, const CuencaDispuesta& c, double dx, double dy,
                   Idioma idioma) {
  // The basin's own slice of d.nodos, its first `periodo` entries being the cycle and the rest the
  // trees. `sucesor`, however, indexes the whole of d.nodos, so successors are looked up there and
  // not through this pointer.
  const NodoDispuesto* nodos = d.nodos.data() + c.primero;
  const double rn = d.radioDeNodo;
  const double grosor = std::max(GROSOR_MINIMO, 0.3 * rn);
  auto x = [&](const NodoDispuesto& n) { return n.x + dx; };
  auto y = [&](const NodoDispuesto& n) { return n.y + dy; };
  // Wedges are painted first so that edges and dots stay visible over them.
  if (c.cuantasCunas > 0) {
    comenzarTrazo(l, Trazo::CUNA, GROSOR_MINIMO);
    for (std::uint64_t w = c.primeraCuna; w < c.primeraCuna + c.cuantasCunas; ++w) {
      const CunaDispuesta& cuna = d.cunas[w];
      agregarSector(l, c.cx + dx, c.cy + dy, cuna.radioInterior, cuna.radioExterior, cuna.desde, cuna.hasta,
                    cuna.nodos);
    }
    terminarTrazo(l);
  }
  // The trees first, the cycle over them: a fixed point's loop and dot are
  // never hidden by the edges that come in.
  comenzarTrazo(l, Trazo::ARISTA, grosor);
  // Only the successor is tested. Edges between nodes of a wedge have no drawn end and are
  // skipped, while the edge from a wedge's node to a successor outside it is kept and ties the
  // wedge to its tree.
  for (std::uint64_t e = c.periodo; e < c.cuantos; ++e) {
    const NodoDispuesto& sucesor = d.nodos[nodos[e].sucesor];
    if (!sucesor.enCuna) {
      agregarLinea(l, x(nodos[e]), y(nodos[e]), x(sucesor), y(sucesor));
    }
  }
  terminarTrazo(l);
  // The outline grows with the dot up to 0.8 points: rn = 2 gives 0.44, while rn = 5 would give
  // 1.1 and is held at 0.8.
  const double borde = std::max(GROSOR_MINIMO, std::min(0.22 * rn, 0.8));
  // One stroke per class, since a style covers everything between its start and end; hence a full
  // pass over the basin for each class. Nodes inside wedges are left out.
  auto dibujarPuntos = [&](ClaseDeNodo clase) {
    comenzarTrazo(l,
                  clase == ClaseDeNodo::CICLO         ? Trazo::NODO_CICLO
                  : clase == ClaseDeNodo::TRANSITORIO ? Trazo::NODO_TRANSITORIO
                                                      : Trazo::NODO_JARDIN,
                  borde);
    for (std::uint64_t e = 0; e < c.cuantos; ++e) {
      if (nodos[e].clase == clase && !nodos[e].enCuna) {
        agregarCirculo(l, x(nodos[e]), y(nodos[e]), rn);
      }
    }
    terminarTrazo(l);
  };
  dibujarPuntos(ClaseDeNodo::TRANSITORIO);
  dibujarPuntos(ClaseDeNodo::JARDIN);
  // A fixed point is its own successor, so a straight edge would have no length; a loop on the
  // side chosen by the layout replaces it.
  if (c.periodo == 1) {
    dibujarLazo(l, x(nodos[0]), y(nodos[0]), rn, c.anguloDelLazo, 1.5 * grosor);
  } else {
    comenzarTrazo(l, Trazo::ARISTA_DE_CICLO, 1.8 * grosor);
    for (std::uint32_t j = 0; j < c.periodo; ++j) {
      const NodoDispuesto& sucesor = d.nodos[nodos[j].sucesor];
      agregarLinea(l, x(nodos[j]), y(nodos[j]), x(sucesor), y(sucesor));
    }
    terminarTrazo(l);
    // Arrow heads, where there is room, just short of each successor; a
    // cycle too dense for any gets one inside its ring, at the top, pointing
    // the way time runs.
    comenzarTrazo(l, Trazo::FLECHA, 0);
    const double punta = std::max(1.6 * rn, 2.0);
    // (px, py) is the tip and (ux, uy) a unit vector along the arrow. The base lies punta behind
    // the tip and is punta wide.
    auto flecha = [&](double px, double py, double ux, double uy) {
      const double bx = px - ux * punta, by = py - uy * punta;
      agregarTriangulo(l, px, py, bx - uy * punta * 0.5, by + ux * punta * 0.5, bx + uy * punta * 0.5,
                       by - ux * punta * 0.5);
    };
    bool alguna = false;
    // The smallest distance from the basin's centre to a cycle node, needed to place the single
    // arrow inside the ring.
    double interior = INFINITY;
    for (std::uint32_t j = 0; j < c.periodo; ++j) {
      const NodoDispuesto& sucesor = d.nodos[nodos[j].sucesor];
      interior = std::min(interior, std::hypot(x(nodos[j]) - (c.cx + dx), y(nodos[j]) - (c.cy + dy)));
      const double vx = x(sucesor) - x(nodos[j]), vy = y(sucesor) - y(nodos[j]);
      const double largo = std::hypot(vx, vy);
      // The gap between the two dots must hold two heads. With rn = 2, punta is 3.2 and edges
      // shorter than 4 + 6.4 = 10.4 points get none. The test also keeps `largo` well away from
      // zero for the division below.
      if (largo < 2 * rn + 2 * punta) {
        continue;
      }
      const double ux = vx / largo, uy = vy / largo;
      // The tip stops on the successor's rim; at its centre the cycle dot painted later would hide
      // it.
      flecha(x(sucesor) - ux * rn, y(sucesor) - uy * rn, ux, uy);
      alguna = true;
    }
    if (!alguna) {
      const double radio = std::max(0.0, interior - rn - punta);
      // Tip and base lie half a punta to each side of the centre line. Pointing right at the top
      // of the ring is clockwise, and the clamp to 0 keeps the arrow from crossing to the lower
      // half in a tiny ring.
      flecha(c.cx + dx + punta / 2, c.cy + dy - radio, 1, 0);
    }
    terminarTrazo(l);
  }
  // Cycle dots go last so that they cover the ends of the edges and of the fixed point's loop.
  dibujarPuntos(ClaseDeNodo::CICLO);
  if (d.conNumeros && d.etiquetasDeCeldas) {
    // The node's cells across its dot, cell 0 (the most significant bit) at
    // the left: a white strip, the live cells dark in it.
    const auto n = static_cast<std::uint32_t>(std::bit_width(d.numeroDeNodos) - 1);
    const double lado = LADO_DE_CELDA_EN_ETIQUETA, ancho = n * lado;
    comenzarTrazo(l, Trazo::MARCO_DE_TRANSITORIO, GROSOR_MINIMO);
    // All the strips are laid before any live cell, because the two use different styles and a
    // strip painted later could cover cells already drawn.
    for (std::uint64_t e = 0; e < c.cuantos; ++e) {
      agregarRectangulo(l, x(nodos[e]) - ancho / 2, y(nodos[e]) - lado / 2, ancho, lado);
    }
    terminarTrazo(l);
    comenzarTrazo(l, Trazo::CELDA_VIVA, 0);
    for (std::uint64_t e = 0; e < c.cuantos; ++e) {
      for (std::uint32_t i = 0; i < n; ++i) {
        // Cell i is bit n - 1 - i: with n = 10, cell 0 is bit 9 and cell 9 is bit 0.
        if ((nodos[e].nodo >> (n - 1 - i)) & 1) {
          agregarRectangulo(l, x(nodos[e]) - ancho / 2 + i * lado, y(nodos[e]) - lado / 2, lado, lado);
        }
      }
    }
    terminarTrazo(l);
  } else if (d.conNumeros) {
    // The size is set by the largest node number so that all the labels match. For 1024 nodes that
    // is 1023, four digits; a dot of radius 8 then gives (16 - 1.6) / (0.6 * 4) = 6 points before
    // the clamp.
    const double digitos = std::max(1.0, static_cast<double>(std::to_string(d.numeroDeNodos - 1).size()));
    const double tamano = std::clamp((2 * rn - 1.6) / (0.6 * digitos), TAMANO_MINIMO_DE_LETRA, 9.0);
    for (std::uint64_t e = 0; e < c.cuantos; ++e) {
      // Text is placed by its baseline, so it is lowered by about half a digit's height to look
      // centred in the dot.
      escribirTexto(l, x(nodos[e]), y(nodos[e]) + 0.36 * tamano, tamano, Alineacion::CENTRO,
                    std::to_string(nodos[e].nodo));
    }
  }
  // The label's baseline sits 3 points above the bottom of the basin's box, centred on its width.
  escribirTexto(l, c.x + dx + c.ancho / 2, c.y + dy + c.alto - 3, TAMANO_DE_ROTULO, Alineacion::CENTRO,
                rotularCuenca(idioma, c.atractor, c.periodo, c.nodos, c.multiplicidad));
}

// --- Space-time ------------------------------------------------------------

constexpr double LADO_MAXIMO_DE_CELDA = 10;
// This minimum wins over fitting the page: a ring with too many steps spreads over several pages
// instead of shrinking further.
constexpr double LADO_MINIMO_DE_CELDA = 0.5;
// Life grids keep a fixed cell size; what adapts to the width is the number of grids in a row.
constexpr double LADO_DE_CELDA_DE_LIFE = 4;

}  // namespace

// Accepts one basin or TODAS_LAS_CUENCAS. The nodes are grouped with a counting sort, so the field
// is scanned twice in total and not once per basin.
std::string componerTextoDot(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca) {
  const bool conNumeros = contarNodosEnDibujo(r, s, cuenca, nullptr) <= NODOS_MAXIMOS_CON_NUMERO;
  // outputorder=edgesfirst makes Graphviz paint the nodes over the edges, so that lines do not
  // cross the dots.
  std::string texto =
      "digraph cuencas {\n  graph [layout=fdp, fontname=\"Helvetica\", fontsize=11, labelloc=t, "
      "outputorder=edgesfirst, K=0.35];\n";
  // Without numbers the dots shrink from 0.32 to 0.08 inches, since no text has to fit inside.
  texto += conNumeros ? "  node [shape=circle, style=filled, fixedsize=true, width=0.32, fontsize=8, "
                        "fontname=\"Helvetica\", color=\"#404040\"];\n"
                      : "  node [shape=circle, style=filled, fixedsize=true, width=0.08, color=\"#404040\"];\n";
  texto += "  edge [arrowsize=0.4, color=\"#606060\"];\n";
  // The nodes of the basins drawn, [primera, ultima), grouped by basin in
  // one counting pass over the field, each basin's in ascending order.
  const std::uint64_t ultima =
      cuenca == TODAS_LAS_CUENCAS ? r->numeroDeAtractores : std::min(cuenca + 1, r->numeroDeAtractores);
  // An index past the last attractor is clamped to an empty range: no cluster is written, and the
  // text is still a valid, empty graph.
  const std::uint64_t primera = cuenca == TODAS_LAS_CUENCAS ? 0 : std::min(cuenca, ultima);
  std::vector<std::uint64_t> inicio(ultima - primera + 1, 0);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    if (r->cuencas[k] >= primera && r->cuencas[k] < ultima) {
      // Counts go one slot ahead so that the running sum turns them into starting offsets. Basins
      // of 3, 1 and 4 nodes give {0, 3, 1, 4} and then {0, 3, 4, 8}: basin j occupies [inicio[j],
      // inicio[j + 1]), and the last entry is the total.
      ++inicio[r->cuencas[k] - primera + 1];
    }
  }
  std::partial_sum(inicio.begin(), inicio.end(), inicio.begin());
  std::vector<std::uint64_t> nodos(inicio.back());
  // A separate write cursor per basin; advancing `inicio` itself would destroy the bounds that the
  // final loop needs.
  std::vector<std::uint64_t> siguiente(inicio.begin(), inicio.end() - 1);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    if (r->cuencas[k] >= primera && r->cuencas[k] < ultima) {
      // Visiting k upwards is what leaves each basin's nodes in ascending order, as agregarCuenca
      // expects.
      nodos[siguiente[r->cuencas[k] - primera]++] = k;
    }
  }
  const ColoresDeDot colores{nombrarColor(Trazo::NODO_CICLO), nombrarColor(Trazo::NODO_JARDIN),
                             nombrarColor(Trazo::NODO_TRANSITORIO)};
  for (std::uint64_t i = primera; i < ultima; ++i) {
    agregarCuenca(&texto, r, s, i, nodos.data() + inicio[i - primera], inicio[i - primera + 1] - inicio[i - primera],
                  conNumeros, colores);
  }
  texto += "}\n";
  return texto;
}

int escribirDot(const char* ruta, const std::string& texto) {
  return escribirArchivoDeDibujo(ruta, texto, enIdioma("Grafo", "Graph"));
}

namespace {

// The foot line of a page of several: "página 2 de 3".
constexpr double ALTO_DE_PIE = INTERLINEA * TAMANO_DE_TEXTO;

}  // namespace

// Lets a layout reserve the same caption height that paginarDibujo will use, because both come
// from componerCabecera with the same width.
double calcularAltoDeCabecera(const DisposicionDeCuencas& d, const OpcionesDeDibujo& o) {
  return componerCabecera(d, o, d.anchoDelDibujo).alto;
}

// `desplazamiento` has one entry per page, the amount to add to a basin's y to place it there, and
// `pagina` gives each basin's page. An empty `desplazamiento` reports a row that fits on no page,
// which the caller must check before drawing.
PaginasDeDibujo paginarDibujo(const DisposicionDeCuencas& d, const OpcionesDeDibujo& o) {
  PaginasDeDibujo p{d.anchoDelDibujo, 0, componerCabecera(d, o, d.anchoDelDibujo).alto, {}, {}};
  const double entera = std::ceil(p.arriba + d.alto + MARGEN);
  // The small tolerance keeps a picture exactly as tall as the page from spilling over through
  // rounding. A single page is trimmed to its content, not stretched to the page height.
  if (entera <= d.altoDePagina + 1e-6) {
    p.alto = entera;
    p.pagina.assign(d.cuencas.size(), 0);
    p.desplazamiento.push_back(p.arriba);
    return p;
  }
  // Whole rows to a page, the first under the caption, the others from the
  // margin; every page as tall as asked, its number at the foot.
  p.alto = d.altoDePagina;
  p.pagina.assign(d.cuencas.size(), 0);
  double inicioDePagina = 0, arriba = p.arriba;
  p.desplazamiento.push_back(arriba);
  for (std::size_t i = 0; i < d.cuencas.size(); ++i) {
    const CuencaDispuesta& c = d.cuencas[i];
    // Starts a page when the basin would run into the foot line, but not at the row that already
    // opens the page, which would add blank pages forever. Basins must come in ascending y. If a
    // page opens at y = 700 its offset is MARGEN - 700, so that row lands on the margin and a row
    // at 850 lands 150 below it.
    if (arriba + (c.y + c.alto - inicioDePagina) > p.alto - MARGEN - ALTO_DE_PIE + 1e-6 && c.y > inicioDePagina) {
      inicioDePagina = c.y;
      arriba = MARGEN;
      p.desplazamiento.push_back(arriba - inicioDePagina);
    }
    p.pagina[i] = static_cast<std::uint32_t>(p.desplazamiento.size() - 1);
    // Checked again after a possible break: a basin that still does not fit, at the top of a page
    // or under the caption on the first one, ends the pagination with the empty result.
    if (arriba + (c.y + c.alto - inicioDePagina) > p.alto - MARGEN - ALTO_DE_PIE + 1e-6) {
      p.desplazamiento.clear();  // a row taller than a page
      return p;
    }
  }
  return p;
}

// Both refusals come before the canvas exists, so they print their reason and return 0 with
// `bytes` untouched.
int componerDibujoDeCuencas(const DisposicionDeCuencas& d, FormatoDeDibujo formato, const OpcionesDeDibujo& o,
                            std::string* bytes) {
  const bool en = enIngles(o.idioma);
  // Without wedges the layout cannot thin out a dense basin, so its needed width may exceed the
  // space between the margins.
  if (d.sinCunas && d.anchoNecesario > d.anchoDelDibujo - 2 * MARGEN + 1e-6) {
    std::printf(en ? "With --sin-cunas the widest basin needs %.1f cm: more than the %.1f cm of --ancho; ask for a "
                     "wider picture or draw it with wedges.\n"
                   : "Con --sin-cunas la cuenca más ancha necesita %.1f cm: más de los %.1f cm de --ancho; pida un "
                     "dibujo más ancho o dibújela con cuñas.\n",
                enCentimetros(d.anchoNecesario + 2 * MARGEN), enCentimetros(d.anchoDelDibujo));
    return 0;
  }
  const PaginasDeDibujo paginas = paginarDibujo(d, o);
  const std::size_t cuantas = paginas.desplazamiento.size();
  // Zero pages means that a row is too tall even for PDF; several pages are accepted for PDF
  // alone.
  if (cuantas == 0 || (cuantas > 1 && formato != FormatoDeDibujo::PDF)) {
    // The height in one piece, worked out for the message; paginas.alto would give just the height
    // of a page.
    const double alto = paginas.arriba + d.alto + MARGEN;
    if (cuantas == 0) {
      std::printf(en ? "The picture is %.1f × %.1f cm and one of its rows is taller than the %.1f cm page of --alto; "
                       "ask for a taller page.\n"
                     : "El dibujo mide %.1f × %.1f cm y una de sus filas es más alta que la página de %.1f cm de "
                       "--alto; pida una página más alta.\n",
                  enCentimetros(paginas.ancho), enCentimetros(alto), enCentimetros(d.altoDePagina));
    } else {
      std::printf(en ? "The picture is %.1f × %.1f cm: taller than the %.1f cm page of --alto; as PDF it takes %zu "
                       "pages, or use --comprimir, --cuenca I or a taller --alto.\n"
                     : "El dibujo mide %.1f × %.1f cm: más alto que la página de %.1f cm de --alto; en PDF ocupa %zu "
                       "páginas, o use --comprimir, --cuenca I o un --alto mayor.\n",
                  enCentimetros(paginas.ancho), enCentimetros(alto), enCentimetros(d.altoDePagina), cuantas);
    }
    return 0;
  }
  // The deleter frees the canvas on every way out of the function.
  std::unique_ptr<Lienzo, void (*)(Lienzo*)> l(nuevoLienzo(formato, paginas.ancho, paginas.alto), liberarLienzo);
  const Cabecera cabecera = componerCabecera(d, o, paginas.ancho);
  // Carried over from page to page: the page numbers in `pagina` never decrease, so one sweep over
  // the basins serves all the pages.
  std::size_t siguiente = 0;
  for (std::size_t pagina = 0; pagina < cuantas; ++pagina) {
    if (pagina > 0) {
      pasarDePagina(l.get());
    }
    if (pagina == 0 && o.leyenda) {
      // Text is placed by its baseline, hence one title size below the margin.
      double y = MARGEN + TAMANO_DE_TITULO;
      for (std::size_t i = 0; i < cabecera.titulo.size(); ++i) {
        escribirTexto(l.get(), MARGEN, y, TAMANO_DE_TITULO, Alineacion::IZQUIERDA, cabecera.titulo[i]);
        // The step is that of the line about to be written, so the last title line advances by the
        // text's spacing. This mirrors the sum in componerCabecera and leaves the legend's last
        // baseline 7 points above the caption's end.
        y += INTERLINEA * (i + 1 < cabecera.titulo.size() ? TAMANO_DE_TITULO : TAMANO_DE_TEXTO);
      }
      for (const std::string& linea : cabecera.subtitulo) {
        escribirTexto(l.get(), MARGEN, y, TAMANO_DE_TEXTO, Alineacion::IZQUIERDA, linea);
        y += INTERLINEA * TAMANO_DE_TEXTO;
      }
      dibujarLeyenda(l.get(), MARGEN, y, paginas.ancho - 2 * MARGEN, buscarMarcas(d), o.idioma);
    }
    for (; siguiente < d.cuencas.size() && paginas.pagina[siguiente] == pagina; ++siguiente) {
      dibujarCuenca(l.get(), d, d.cuencas[siguiente], MARGEN, paginas.desplazamiento[pagina], o.idioma);
    }
    if (cuantas > 1) {
      // Sits in the strip of ALTO_DE_PIE that paginarDibujo kept clear above the bottom margin.
      escribirTexto(l.get(), paginas.ancho / 2, paginas.alto - MARGEN, TAMANO_DE_TEXTO, Alineacion::CENTRO,
                    formatear(en ? "page %llu of %llu" : "página %llu de %llu", pagina + 1, cuantas));
    }
  }
  return terminarLienzo(l.get(), bytes);
}

int escribirDibujoDeCuencas(const char* ruta, FormatoDeDibujo formato, const DisposicionDeCuencas& d,
                            const OpcionesDeDibujo& o) {
  std::string bytes;
  // Composing comes first, so a refused picture leaves whatever `ruta` holds alone.
  if (componerDibujoDeCuencas(d, formato, o, &bytes) != 1) {
    return 0;
  }
  return escribirArchivoDeDibujo(ruta, bytes, enIdioma("Dibujo", "Picture"));
}

namespace {

// A trajectory to draw: its ring, its start, its transient and period, its
// `pasos` states from the start; `atractor` names its cycle when it comes
// from a result directory.
struct Trayectoria {
  // Both callers fill this by position, so the order of the fields matters. `pasos` is independent
  // of transitorio + periodo: it may stop inside the transient or run round the cycle several
  // times. `atractor` is read only when conAtractor is true.
  std::uint32_t n;
  std::uint64_t inicio, transitorio, periodo, pasos;
  bool conAtractor, desdeElMenor;
  std::uint64_t atractor;
  std::vector<std::uint64_t> estados;
};

// Draws the space-time picture of `t` into `ruta`. Returns 1 after a
// confirmation line, or 0 after the line that says why not.
int dibujarTrayectoria(const char* ruta, FormatoDeDibujo formato, const DescripcionDelCampo& campo,
                       const Trayectoria& t, const PedidoDeEspacioTiempo& pedido) {
  const bool en = enIngles(pedido.idioma);
  const std::uint32_t n = t.n;
  const std::uint64_t inicio = t.inicio, transitorio = t.transitorio, periodo = t.periodo, pasos = t.pasos;
  const bool life = campo.tipo == TipoDeAutomata::LIFE;
  // The width in cells of one drawn step: the side of a Life grid, or the whole ring.
  const std::uint32_t lado = life ? campo.lado : n;
  // The picture is as wide as asked, its caption cut into lines of that width.
  const double anchoTotal = pedido.ancho;
  const double util = anchoTotal - 2 * MARGEN;
  const double anchoDeTexto = util;
  // Whole pixels of the PNG for a cell and for the diagram's corner, so that
  // neighbouring live cells meet without a seam.
  auto enPixeles = [](double puntos) { return std::max(1.0, std::round(puntos * PIXELES_POR_PUNTO)) / PIXELES_POR_PUNTO; };
  std::string desde;
  if (t.desdeElMenor) {
    desde = formatear(en ? "from node %llu, the smallest of its basin, " : "desde el nodo %llu, el menor de su cuenca, ",
                      inicio);
  } else {
    desde = formatear(en ? "from node %llu, " : "desde el nodo %llu, ", inicio);
  }
  const std::string explicacion =
      contar(pedido.idioma, transitorio, Sustantivo::PASO) + (en ? " of transient " : " de transitorio ") + desde +
      (en ? "then the cycle, in orange; " : "luego el ciclo, en naranja; ") +
      contar(pedido.idioma, pasos, Sustantivo::PASO) + (en ? " drawn; time runs " : " dibujados; el tiempo ") +
      (life ? (en ? "from left to right." : "avanza de izquierda a derecha.") : (en ? "downwards." : "corre hacia abajo."));
  std::vector<std::string> lineas = partirEnLineas(
      nombrarAutomata(campo, n, pedido.idioma) +
          (t.conAtractor ? formatear(en ? ": attractor %llu, period %llu" : ": atractor %llu, período %llu", t.atractor,
                                     periodo)
                         : formatear(en ? ": period %llu" : ": período %llu", periodo)),
      anchoDeTexto, TAMANO_DE_TITULO);
  // Marks where the title's lines end and the explanation's begin in the shared vector, since the
  // two differ in size and spacing.
  const std::size_t lineasDeTitulo = lineas.size();
  for (const std::string& linea : partirEnLineas(explicacion, anchoDeTexto, TAMANO_DE_TEXTO)) {
    lineas.push_back(linea);
  }
  // The top of the diagram: the caption's lines plus 4 points, rounded to a whole pixel so that
  // the first row of cells starts on the pixel grid.
  const double arriba = enPixeles(MARGEN + TAMANO_DE_TITULO * INTERLINEA * static_cast<double>(lineasDeTitulo) +
                                  TAMANO_DE_TEXTO * INTERLINEA * static_cast<double>(lineas.size() - lineasDeTitulo) + 4);
  // Geometry: one row of n cells per step, or one L x L grid per step, as
  // many grids to a row as the width holds; a ring's cells shrink, down to
  // LADO_MINIMO_DE_CELDA, for the steps to fit the page under the caption.
  double celda = 0, ancho = 0, separacion = 0;
  // For a ring each step is a row of its own, which lets the paging code below treat rings and
  // Life grids alike.
  std::uint64_t columnas = 1, filas = pasos;
  if (life) {
    celda = LADO_DE_CELDA_DE_LIFE;
    separacion = celda;
    // At least one grid per row, even if it is wider than the picture. A side of 4 takes 4 * 4 + 4
    // = 20 points, so 500 points hold 25; 60 steps then need (60 + 24) / 25 = 3 rows.
    const auto caben = static_cast<std::uint64_t>(std::max(1.0, std::floor(util / (lado * celda + separacion))));
    columnas = std::min<std::uint64_t>(pasos, caben);
    filas = (pasos + columnas - 1) / columnas;
    ancho = static_cast<double>(columnas) * (lado * celda + separacion);
  } else {
    // The 6 points taken off are the strip at the left where the transient and cycle bars go.
    celda = std::clamp((util - 6) / n, LADO_MINIMO_DE_CELDA, LADO_MAXIMO_DE_CELDA);
    const double cabe = (pedido.alto - arriba - MARGEN) / static_cast<double>(pasos);
    // Rounded down to whole pixels because rounding up could push the last steps off the page.
    // `cabe` turns negative when the caption alone fills the page; the outer max then restores the
    // minimum size. `pasos` is at least 1, so the division holds.
    celda = std::max(LADO_MINIMO_DE_CELDA, std::min(celda, std::floor(cabe * PIXELES_POR_PUNTO) / PIXELES_POR_PUNTO));
    celda = enPixeles(celda);
    ancho = n * celda;
  }
  const double altoDeFila = life ? lado * celda + separacion : celda;
  const double izquierda = enPixeles(MARGEN + (life ? 0 : 6));
  // The rows on pages: all under the caption when they fit, else whole
  // pages of the height asked, numbered at the foot (PDF only).
  const double entera = std::ceil(arriba + static_cast<double>(filas) * altoDeFila + MARGEN);
  // The first row of each page. The total added after the loop closes the list, so page p covers
  // the rows from primeraFila[p] up to, but not including, primeraFila[p + 1].
  std::vector<std::uint64_t> primeraFila{0};
  if (entera > pedido.alto + 1e-6) {
    const double pie = INTERLINEA * TAMANO_DE_TEXTO;
    double y = arriba;
    for (std::uint64_t f = 0; f < filas; ++f) {
      // A page is closed only once it holds a row, so a row taller than the page still gets one to
      // itself and the loop cannot produce empty pages.
      if (y + altoDeFila > pedido.alto - MARGEN - pie + 1e-6 && f > primeraFila.back()) {
        primeraFila.push_back(f);
        y = MARGEN;
      }
      y += altoDeFila;
    }
  }
  primeraFila.push_back(filas);
  const std::size_t paginas = primeraFila.size() - 1;
  if (paginas > 1 && formato != FormatoDeDibujo::PDF) {
    std::printf(en ? "The space-time picture is %.1f × %.1f cm: taller than the %.1f cm page of --alto; as PDF it "
                     "takes %zu pages, or ask for fewer --pasos or a taller --alto.\n"
                   : "El diagrama espacio-temporal mide %.1f × %.1f cm: más alto que la página de %.1f cm de --alto; "
                     "en PDF ocupa %zu páginas, o pida menos --pasos o un --alto mayor.\n",
                enCentimetros(anchoTotal), enCentimetros(entera), enCentimetros(pedido.alto), paginas);
    return 0;
  }
  const double altoTotal = paginas > 1 ? pedido.alto : entera;
  std::unique_ptr<Lienzo, void (*)(Lienzo*)> l(nuevoLienzo(formato, anchoTotal, altoTotal), liberarLienzo);
  double y = MARGEN;
  for (std::size_t i = 0; i < lineas.size(); ++i) {
    const double tamano = i < lineasDeTitulo ? TAMANO_DE_TITULO : TAMANO_DE_TEXTO;
    // The first baseline lies one letter size below the margin; each later one advances by the
    // spacing of its own size.
    y += i == 0 ? tamano : INTERLINEA * tamano;
    escribirTexto(l.get(), MARGEN, y, tamano, Alineacion::IZQUIERDA, lineas[i]);
  }

  const std::vector<std::uint64_t>& estados = t.estados;
  // The first step on the cycle: the transient takes steps 0 to transitorio - 1. Capped at `pasos`
  // for a drawing that ends before the cycle is reached, whose cycle part is then empty.
  const std::uint64_t enElCiclo = std::min(transitorio, pasos);
  for (std::size_t pagina = 0; pagina < paginas; ++pagina) {
    if (pagina > 0) {
      pasarDePagina(l.get());
    }
    const double cima = pagina == 0 ? arriba : MARGEN;
    const std::uint64_t desdeFila = primeraFila[pagina], hastaFila = primeraFila[pagina + 1];
    // The steps of this page's rows.
    const std::uint64_t primerPaso = desdeFila * columnas, ultimoPaso = std::min(pasos, hastaFila * columnas);
    auto origen = [&](std::uint64_t paso, double* x, double* y0) {
      // Integer division gives the row within the whole diagram, and subtracting the page's first
      // row makes it local; with one column, as for a ring, the step is the row.
      const double fila = static_cast<double>(paso / columnas - desdeFila);
      *x = izquierda + (life ? static_cast<double>(paso % columnas) * (lado * celda + separacion) : 0);
      *y0 = cima + fila * altoDeFila;
    };
    comenzarTrazo(l.get(), Trazo::CELDA_VIVA, 0);
    for (std::uint64_t paso = primerPaso; paso < ultimoPaso; ++paso) {
      double x0 = 0, y0 = 0;
      origen(paso, &x0, &y0);
      for (std::uint32_t i = 0; i < n; ++i) {
        if ((estados[paso] >> (n - 1 - i)) & 1) {  // cell 0 is the most significant bit
          // Life cells are stored row by row: with a side of 4, cell 6 falls in column 2 of row 1.
          const double x = life ? x0 + (i % lado) * celda : x0 + i * celda;
          const double yc = life ? y0 + (i / lado) * celda : y0;
          agregarRectangulo(l.get(), x, yc, celda, celda);
        }
      }
    }
    terminarTrazo(l.get());
    // Outlines: each Life grid framed, grey on the transient and orange on
    // the cycle; the rows of a ring marked the same way at the left.
    for (const Trazo trazo : {Trazo::MARCO_DE_TRANSITORIO, Trazo::MARCO_DE_CICLO}) {
      // Intersects the page's steps with the transient [0, enElCiclo) or the cycle [enElCiclo,
      // pasos). A page wholly in one of them gives an empty range for the other, which is skipped
      // below.
      const std::uint64_t desdePaso = std::max(primerPaso, trazo == Trazo::MARCO_DE_CICLO ? enElCiclo : 0);
      const std::uint64_t hasta = std::min(ultimoPaso, trazo == Trazo::MARCO_DE_CICLO ? pasos : enElCiclo);
      if (desdePaso >= hasta) {
        continue;
      }
      comenzarTrazo(l.get(), trazo, life ? 1 : 2);
      if (life) {
        for (std::uint64_t paso = desdePaso; paso < hasta; ++paso) {
          double x0 = 0, y0 = 0;
          origen(paso, &x0, &y0);
          // Drawn half a point outside the grid, so the one-point stroke ends at the cells' edge
          // without covering them.
          agregarRectangulo(l.get(), x0 - 0.5, y0 - 0.5, lado * celda + 1, lado * celda + 1);
        }
      } else {
        // One bar beside all the rows of this kind, 3 points to the left of the cells, instead of
        // a frame around each row.
        agregarLinea(l.get(), izquierda - 3, cima + static_cast<double>(desdePaso - primerPaso) * celda, izquierda - 3,
                     cima + static_cast<double>(hasta - primerPaso) * celda);
      }
      terminarTrazo(l.get());
    }
    if (!life) {
      comenzarTrazo(l.get(), Trazo::MARCO_DE_TRANSITORIO, GROSOR_MINIMO);
      agregarRectangulo(l.get(), izquierda, cima, ancho, static_cast<double>(ultimoPaso - primerPaso) * celda);
      terminarTrazo(l.get());
    }
    if (paginas > 1) {
      escribirTexto(l.get(), anchoTotal / 2, altoTotal - MARGEN, TAMANO_DE_TEXTO, Alineacion::CENTRO,
                    formatear(en ? "page %llu of %llu" : "página %llu de %llu", pagina + 1, paginas));
    }
  }
  std::string bytes;
  if (terminarLienzo(l.get(), &bytes) != 1) {
    return 0;
  }
  return escribirArchivoDeDibujo(ruta, bytes, enIdioma("Diagrama espacio-temporal", "Space-time picture"));
}

}  // namespace

// Draws from a result directory's tables: transient, period and successors are looked up, not
// simulated.
int escribirEspacioTiempo(const char* ruta, FormatoDeDibujo formato, const ResultadosDeAtractores* r,
                          const DescripcionDelCampo& campo, const PedidoDeEspacioTiempo& pedido) {
  std::uint64_t inicio = pedido.inicio;
  if (inicio == DESDE_EL_MENOR_DE_LA_CUENCA) {
    inicio = 0;
    // The upward search finds the smallest node of the basin. It has no bound of its own, so
    // pedido.atractor must be an attractor of `r`.
    while (r->cuencas[inicio] != pedido.atractor) {
      ++inicio;
    }
  }
  // Taken from the start node and not from the request, so an explicit start is labelled with the
  // attractor it really leads to.
  const std::uint64_t atractor = r->cuencas[inicio];
  const std::uint64_t transitorio = r->niveles[inicio];
  const std::uint64_t periodo = r->longitudesDeAtractores[atractor];
  // Zero requested steps means the transient and one full period: 3 and 7 give 10 states, each
  // different.
  const std::uint64_t pasos = pedido.pasos > 0 ? pedido.pasos : transitorio + periodo;
  // Checked before the states are allocated. The two messages differ because the count came either
  // from the user or from the attractor itself.
  if (pasos > PASOS_MAXIMOS_EN_ESPACIO_TIEMPO) {
    if (pedido.pasos > 0) {
      std::printf(enIdioma("%llu pasos: más de los %llu que se dibujan.\n", "%llu steps: more than the %llu drawn.\n"),
                  static_cast<unsigned long long>(pasos),
                  static_cast<unsigned long long>(PASOS_MAXIMOS_EN_ESPACIO_TIEMPO));
    } else {
      std::printf(
          enIdioma("El atractor %llu tiene %llu pasos de transitorio y período %llu: más de los %llu pasos que se "
                   "dibujan.\n",
                   "Attractor %llu has %llu steps of transient and period %llu: more than the %llu steps drawn.\n"),
          static_cast<unsigned long long>(atractor), static_cast<unsigned long long>(transitorio),
          static_cast<unsigned long long>(periodo), static_cast<unsigned long long>(PASOS_MAXIMOS_EN_ESPACIO_TIEMPO));
    }
    return 0;
  }
  Trayectoria t{r->numeroDeCeldas, inicio, transitorio, periodo, pasos, true,
                 pedido.inicio == DESDE_EL_MENOR_DE_LA_CUENCA, atractor, std::vector<std::uint64_t>(pasos)};
  t.estados[0] = inicio;
  for (std::uint64_t k = 1; k < pasos; ++k) {
    t.estados[k] = r->idDeNodosSiguientes[t.estados[k - 1]];
  }
  return dibujarTrayectoria(ruta, formato, campo, t, pedido);
}

// Needs no result directory: successors come from the compiled rule, so the period and the
// transient have to be found by walking the trajectory.
int escribirTrayectoriaDeRegla(const char* ruta, FormatoDeDibujo formato, std::uint32_t regla, std::uint32_t n,
                               std::uint64_t inicio, const PedidoDeEspacioTiempo& pedido) {
  const ReglaCompilada compilada = compilarReglaElemental(regla, n);
  auto siguiente = [&](std::uint64_t x) { return sucesorPorBits(compilada, x); };
  // Brent's cycle finding: the period, then the transient, within PASOS_DE_BUSQUEDA steps.
  std::uint64_t potencia = 1, periodo = 1, liebre = siguiente(inicio), tortuga = inicio, dados = 1;
  while (tortuga != liebre && dados < PASOS_DE_BUSQUEDA) {
    // When the hare has walked `potencia` steps, the tortoise jumps to it and the limit doubles.
    // The tortoise thus ends up on the cycle with a limit no smaller than the period, and
    // restarting `periodo` counts just the steps since the last jump.
    if (potencia == periodo) {
      tortuga = liebre;
      potencia *= 2;
      periodo = 0;
    }
    liebre = siguiente(liebre);
    ++periodo;
    ++dados;
  }
  // The states are compared again, not the step count, because the loop may find the cycle on the
  // very last step allowed.
  if (tortuga != liebre) {
    std::printf(enIdioma("La trayectoria del nodo %llu no vuelve sobre sí misma en %llu pasos.\n",
                         "The trajectory of node %llu does not close on itself within %llu steps.\n"),
                static_cast<unsigned long long>(inicio), static_cast<unsigned long long>(PASOS_DE_BUSQUEDA));
    return 0;
  }
  std::uint64_t transitorio = 0;
  tortuga = inicio;
  liebre = inicio;
  // With the hare exactly one period ahead, both walkers first coincide at the cycle's entry. In
  // the example the hare starts from 3; after two steps each, both stand on 2, so the transient is
  // 2.
  for (std::uint64_t k = 0; k < periodo; ++k) {
    liebre = siguiente(liebre);
  }
  while (tortuga != liebre) {
    tortuga = siguiente(tortuga);
    liebre = siguiente(liebre);
    ++transitorio;
  }
  const std::uint64_t pasos = pedido.pasos > 0 ? pedido.pasos : transitorio + periodo;
  if (pasos > PASOS_MAXIMOS_EN_ESPACIO_TIEMPO) {
    std::printf(enIdioma("La trayectoria del nodo %llu tiene %llu pasos de transitorio y período %llu: más de los "
                         "%llu pasos que se dibujan; pida menos con --pasos.\n",
                         "The trajectory of node %llu has %llu steps of transient and period %llu: more than the "
                         "%llu steps drawn; ask for fewer with --pasos.\n"),
                static_cast<unsigned long long>(inicio), static_cast<unsigned long long>(transitorio),
                static_cast<unsigned long long>(periodo),
                static_cast<unsigned long long>(PASOS_MAXIMOS_EN_ESPACIO_TIEMPO));
    return 0;
  }
  // There is no attractor number here: conAtractor is false, so the title gives just the period
  // and the 0 is never printed.
  Trayectoria t{n, inicio, transitorio, periodo, pasos, false, false, 0, std::vector<std::uint64_t>(pasos)};
  t.estados[0] = inicio;
  for (std::uint64_t k = 1; k < pasos; ++k) {
    t.estados[k] = siguiente(t.estados[k - 1]);
  }
  // Describes the rule for the title. The side and the name stay empty because an elemental
  // automaton uses neither: its width comes from t.n.
  const DescripcionDelCampo campo{TipoDeAutomata::ELEMENTAL, regla, 0, std::string()};
  return dibujarTrayectoria(ruta, formato, campo, t, pedido);
}

}  // namespace atractores::resumen

#include "resumenDeAtractores/dibujo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <numeric>
#include <vector>

#include "libAtractores/utilidades.h"

namespace atractores::resumen {

namespace {

// --- DOT -------------------------------------------------------------------

// Colours: the cycle filled, the garden-of-Eden leaves pale, the rest white.
constexpr const char* COLOR_DE_CICLO = "#e66101";
constexpr const char* COLOR_DE_JARDIN = "#d9d9d9";
constexpr const char* COLOR_DE_ARBOL = "#ffffff";

// Basin `i`, whose nodes are the `cuantos` of `nodos`, in ascending order.
void agregarCuenca(std::string* texto, const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t i,
                   const std::uint64_t* nodos, std::uint64_t cuantos, bool conNumeros) {
  *texto += "  subgraph cluster_";
  *texto += std::to_string(i);
  *texto += " {\n    label=\"atractor ";
  *texto += std::to_string(i);
  *texto += ": periodo ";
  *texto += std::to_string(r->longitudesDeAtractores[i]);
  *texto += ", cuenca de ";
  *texto += std::to_string(s->tamanosDeCuencas[i]);
  *texto += " nodos\";\n";
  for (std::uint64_t j = 0; j < cuantos; ++j) {
    const std::uint64_t k = nodos[j];
    char* celdas = deEnteroACadenaBinariaConRelleno(k, r->numeroDeCeldas);
    const char* color = r->niveles[k] == 0           ? COLOR_DE_CICLO
                        : s->gradosDeEntrada[k] == 0 ? COLOR_DE_JARDIN
                                                     : COLOR_DE_ARBOL;
    *texto += "    n";
    *texto += std::to_string(k);
    *texto += " [fillcolor=\"";
    *texto += color;
    *texto += "\", tooltip=\"";
    *texto += std::to_string(k);
    *texto += ' ';
    *texto += celdas;
    *texto += "\", label=\"";
    if (conNumeros) {
      *texto += std::to_string(k);
    }
    *texto += "\"];\n";
    std::free(celdas);
  }
  // Edges of the basin, the cycle's drawn heavier and shorter so that it closes into a ring.
  for (std::uint64_t j = 0; j < cuantos; ++j) {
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

constexpr double MARGEN = 12;
constexpr double ALTO_DE_CABECERA = 70;
constexpr double ANCHO_MINIMO = 600;
constexpr double TAMANO_DE_TITULO = 15;
constexpr double TAMANO_DE_TEXTO = 11;

std::string formatear(const char* formato, unsigned long long a, unsigned long long b = 0, unsigned long long c = 0) {
  char texto[160];
  std::snprintf(texto, sizeof texto, formato, a, b, c);
  return texto;
}

// "Regla 110 en un anillo de 10 celdas", "Life en un toro de 3 × 3 celdas",
// or the directory and its cells when the automaton is not known.
std::string nombrarAutomata(const DescripcionDelCampo& campo, std::uint32_t celdas) {
  switch (campo.tipo) {
    case TipoDeAutomata::ELEMENTAL:
      return formatear("Regla %llu en un anillo de %llu celdas", campo.regla, celdas);
    case TipoDeAutomata::LIFE:
      return formatear("Life en un toro de %llu × %llu celdas", campo.lado, campo.lado);
    case TipoDeAutomata::DESCONOCIDO:
      break;
  }
  return campo.nombre + formatear(", %llu celdas", celdas);
}

const char* nombrarSimetria(const DescripcionDelCampo& campo) {
  return campo.tipo == TipoDeAutomata::LIFE ? "por traslación del toro" : "por rotación del anillo";
}

// The legend: one dot of each kind of node and its meaning.
void dibujarLeyenda(Lienzo* l, double x, double y) {
  const struct {
    Trazo trazo;
    const char* texto;
  } entradas[] = {
      {Trazo::NODO_CICLO, "ciclo (en sentido horario)"},
      {Trazo::NODO_TRANSITORIO, "transitorio"},
      {Trazo::NODO_JARDIN, "Jardín del Edén"},
  };
  for (const auto& e : entradas) {
    comenzarTrazo(l, e.trazo, 1);
    agregarCirculo(l, x + 5, y - 4, 5);
    terminarTrazo(l);
    const std::string texto = e.texto;
    escribirTexto(l, x + 14, y, TAMANO_DE_TEXTO, Alineacion::IZQUIERDA, texto);
    x += 30 + 6.2 * static_cast<double>(texto.size());
  }
}

// --- The basin field -------------------------------------------------------

void dibujarCuenca(Lienzo* l, const DisposicionDeCuencas& d, const CuencaDispuesta& c, double dx, double dy,
                   bool conNumeros) {
  const NodoDispuesto* nodos = d.nodos.data() + c.primero;
  const double rn = c.radioDeNodo;
  const double grosor = std::clamp(0.3 * rn, 0.25, 1.2);
  auto x = [&](const NodoDispuesto& n) { return n.x + dx; };
  auto y = [&](const NodoDispuesto& n) { return n.y + dy; };
  comenzarTrazo(l, Trazo::ARISTA, grosor);
  for (std::uint64_t e = c.periodo; e < c.cuantos; ++e) {
    const NodoDispuesto& sucesor = d.nodos[nodos[e].sucesor];
    agregarLinea(l, x(nodos[e]), y(nodos[e]), x(sucesor), y(sucesor));
  }
  terminarTrazo(l);
  if (c.periodo == 1) {
    comenzarTrazo(l, Trazo::LAZO, 1.5 * grosor);
    // Below the fixed point: its tree is turned towards the top.
    agregarCirculo(l, x(nodos[0]), y(nodos[0]) + 1.9 * rn, 1.3 * rn);
    terminarTrazo(l);
  } else {
    comenzarTrazo(l, Trazo::ARISTA_DE_CICLO, 1.8 * grosor);
    for (std::uint32_t j = 0; j < c.periodo; ++j) {
      const NodoDispuesto& sucesor = d.nodos[nodos[j].sucesor];
      agregarLinea(l, x(nodos[j]), y(nodos[j]), x(sucesor), y(sucesor));
    }
    terminarTrazo(l);
    // Arrow heads, where there is room, just short of each successor.
    comenzarTrazo(l, Trazo::FLECHA, 0);
    for (std::uint32_t j = 0; j < c.periodo; ++j) {
      const NodoDispuesto& sucesor = d.nodos[nodos[j].sucesor];
      const double vx = x(sucesor) - x(nodos[j]), vy = y(sucesor) - y(nodos[j]);
      const double largo = std::hypot(vx, vy);
      const double punta = std::max(1.6 * rn, 3.0);
      if (largo < 2 * rn + 2 * punta) {
        continue;
      }
      const double ux = vx / largo, uy = vy / largo;
      const double px = x(sucesor) - ux * rn, py = y(sucesor) - uy * rn;
      const double bx = px - ux * punta, by = py - uy * punta;
      agregarTriangulo(l, px, py, bx - uy * punta * 0.5, by + ux * punta * 0.5, bx + uy * punta * 0.5,
                       by - ux * punta * 0.5);
    }
    terminarTrazo(l);
  }
  // Dots too small to show an outline are filled only.
  const double borde = rn < 1.5 ? 0 : std::clamp(0.22 * rn, 0.3, 1.0);
  for (const ClaseDeNodo clase : {ClaseDeNodo::TRANSITORIO, ClaseDeNodo::JARDIN, ClaseDeNodo::CICLO}) {
    comenzarTrazo(l,
                  clase == ClaseDeNodo::CICLO         ? Trazo::NODO_CICLO
                  : clase == ClaseDeNodo::TRANSITORIO ? Trazo::NODO_TRANSITORIO
                                                      : Trazo::NODO_JARDIN,
                  borde);
    for (std::uint64_t e = 0; e < c.cuantos; ++e) {
      if (nodos[e].clase == clase) {
        agregarCirculo(l, x(nodos[e]), y(nodos[e]), rn);
      }
    }
    terminarTrazo(l);
  }
  if (conNumeros) {
    const double tamano = std::min(rn, 9.0);
    for (std::uint64_t e = 0; e < c.cuantos; ++e) {
      escribirTexto(l, x(nodos[e]), y(nodos[e]) + 0.36 * tamano, tamano, Alineacion::CENTRO,
                    std::to_string(nodos[e].nodo));
    }
  }
  std::string rotulo = c.multiplicidad > 1 ? formatear("× %llu   ", c.multiplicidad) : std::string();
  rotulo += formatear("atractor %llu · p = %llu · %llu nodos", c.atractor, c.periodo, c.nodos);
  const double tamano = std::min(10.0, c.lado / (0.58 * static_cast<double>(rotulo.size())));
  escribirTexto(l, c.x + dx + c.lado / 2, c.y + dy + c.lado - 5, tamano, Alineacion::CENTRO, rotulo);
}

// --- Space-time ------------------------------------------------------------

constexpr double ANCHO_DE_FILA = 900;
constexpr double ALTO_MAXIMO_DE_ESPACIO_TIEMPO = 16000;
constexpr std::uint32_t GRILLAS_POR_FILA = 16;

}  // namespace

std::string componerTextoDot(const ResultadosDeAtractores* r, const ResumenDeCuencas* s, std::uint64_t cuenca) {
  const bool conNumeros = contarNodosEnDibujo(r, s, cuenca, nullptr) <= NODOS_MAXIMOS_CON_NUMERO;
  std::string texto =
      "digraph cuencas {\n  graph [layout=fdp, fontname=\"Helvetica\", fontsize=11, labelloc=t, "
      "outputorder=edgesfirst, K=0.35];\n";
  texto += conNumeros ? "  node [shape=circle, style=filled, fixedsize=true, width=0.32, fontsize=8, "
                        "fontname=\"Helvetica\", color=\"#404040\"];\n"
                      : "  node [shape=circle, style=filled, fixedsize=true, width=0.08, color=\"#404040\"];\n";
  texto += "  edge [arrowsize=0.4, color=\"#606060\"];\n";
  // The nodes of the basins drawn, [primera, ultima), grouped by basin in
  // one counting pass over the field, each basin's in ascending order.
  const std::uint64_t ultima =
      cuenca == TODAS_LAS_CUENCAS ? r->numeroDeAtractores : std::min(cuenca + 1, r->numeroDeAtractores);
  const std::uint64_t primera = cuenca == TODAS_LAS_CUENCAS ? 0 : std::min(cuenca, ultima);
  std::vector<std::uint64_t> inicio(ultima - primera + 1, 0);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    if (r->cuencas[k] >= primera && r->cuencas[k] < ultima) {
      ++inicio[r->cuencas[k] - primera + 1];
    }
  }
  std::partial_sum(inicio.begin(), inicio.end(), inicio.begin());
  std::vector<std::uint64_t> nodos(inicio.back());
  std::vector<std::uint64_t> siguiente(inicio.begin(), inicio.end() - 1);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    if (r->cuencas[k] >= primera && r->cuencas[k] < ultima) {
      nodos[siguiente[r->cuencas[k] - primera]++] = k;
    }
  }
  for (std::uint64_t i = primera; i < ultima; ++i) {
    agregarCuenca(&texto, r, s, i, nodos.data() + inicio[i - primera], inicio[i - primera + 1] - inicio[i - primera],
                  conNumeros);
  }
  texto += "}\n";
  return texto;
}

int escribirDot(const char* ruta, const std::string& texto) { return escribirArchivoDeDibujo(ruta, texto, "Grafo"); }

void calcularTamanoDeDibujo(const DisposicionDeCuencas& d, double* ancho, double* alto) {
  *ancho = std::max(ANCHO_MINIMO, std::ceil(d.ancho + 2 * MARGEN));
  *alto = std::ceil(d.alto + ALTO_DE_CABECERA + MARGEN);
}

int componerDibujoDeCuencas(const DisposicionDeCuencas& d, FormatoDeDibujo formato, std::string* bytes) {
  double ancho = 0, alto = 0;
  calcularTamanoDeDibujo(d, &ancho, &alto);
  std::unique_ptr<Lienzo, void (*)(Lienzo*)> l(nuevoLienzo(formato, ancho, alto), liberarLienzo);
  std::uint64_t atractoresDibujados = 0;
  for (const CuencaDispuesta& c : d.cuencas) {
    atractoresDibujados += c.multiplicidad;
  }
  const auto celdas = static_cast<std::uint32_t>(std::bit_width(d.numeroDeNodos) - 1);  // 2^celdas nodes
  escribirTexto(l.get(), MARGEN, MARGEN + TAMANO_DE_TITULO, TAMANO_DE_TITULO, Alineacion::IZQUIERDA,
                nombrarAutomata(d.campo, celdas) +
                    formatear(": %llu nodos, %llu atractores", d.numeroDeNodos, d.numeroDeAtractores));
  std::string subtitulo;
  if (atractoresDibujados < d.numeroDeAtractores) {
    const CuencaDispuesta& c = d.cuencas.front();
    subtitulo = formatear("La cuenca del atractor %llu: período %llu, %llu nodos.", c.atractor, c.periodo, c.nodos);
  } else if (d.comprimida) {
    subtitulo = formatear("De mayor a menor; las cuencas iguales ", 0) + nombrarSimetria(d.campo) +
                formatear(", una vez (× k): %llu de %llu.", d.cuencas.size(), d.numeroDeAtractores);
  } else {
    subtitulo = "Las cuencas de mayor a menor.";
  }
  escribirTexto(l.get(), MARGEN, MARGEN + TAMANO_DE_TITULO + 18, TAMANO_DE_TEXTO, Alineacion::IZQUIERDA, subtitulo);
  dibujarLeyenda(l.get(), MARGEN, MARGEN + TAMANO_DE_TITULO + 38);
  std::uint64_t nodosDibujados = d.nodos.size();
  for (const CuencaDispuesta& c : d.cuencas) {
    const bool conNumeros = nodosDibujados <= NODOS_MAXIMOS_CON_NUMERO && c.radioDeNodo >= 5;
    dibujarCuenca(l.get(), d, c, MARGEN, ALTO_DE_CABECERA, conNumeros);
  }
  return terminarLienzo(l.get(), bytes);
}

int escribirDibujoDeCuencas(const char* ruta, FormatoDeDibujo formato, const DisposicionDeCuencas& d) {
  std::string bytes;
  if (componerDibujoDeCuencas(d, formato, &bytes) != 1) {
    return 0;
  }
  return escribirArchivoDeDibujo(ruta, bytes, "Dibujo");
}

int escribirEspacioTiempo(const char* ruta, FormatoDeDibujo formato, const ResultadosDeAtractores* r,
                          const DescripcionDelCampo& campo, std::uint64_t atractor) {
  std::uint64_t menor = 0;
  while (r->cuencas[menor] != atractor) {
    ++menor;
  }
  const std::uint64_t transitorio = r->niveles[menor];
  const std::uint64_t periodo = r->longitudesDeAtractores[atractor];
  const std::uint64_t pasos = transitorio + periodo;
  if (pasos > PASOS_MAXIMOS_EN_ESPACIO_TIEMPO) {
    std::printf(
        "El atractor %llu tiene %llu pasos de transitorio y período %llu: más de los %llu pasos que se "
        "dibujan.\n",
        static_cast<unsigned long long>(atractor), static_cast<unsigned long long>(transitorio),
        static_cast<unsigned long long>(periodo), static_cast<unsigned long long>(PASOS_MAXIMOS_EN_ESPACIO_TIEMPO));
    return 0;
  }
  const std::uint32_t n = r->numeroDeCeldas;
  const bool life = campo.tipo == TipoDeAutomata::LIFE;
  const std::uint32_t lado = life ? campo.lado : n;
  // Geometry: one row of n cells per step, or one L x L grid per step,
  // GRILLAS_POR_FILA grids to a row.
  double celda = 0, ancho = 0, alto = 0, separacion = 0;
  std::uint64_t columnas = 1;
  if (life) {
    celda = 10;
    separacion = 10;
    columnas = std::min<std::uint64_t>(pasos, GRILLAS_POR_FILA);
    const std::uint64_t filas = (pasos + columnas - 1) / columnas;
    ancho = static_cast<double>(columnas) * (lado * celda + separacion);
    alto = static_cast<double>(filas) * (lado * celda + separacion);
  } else {
    celda = std::clamp(std::floor(ANCHO_DE_FILA / n), 2.0, 16.0);
    celda = std::max(1.0, std::min(celda, std::floor(ALTO_MAXIMO_DE_ESPACIO_TIEMPO / static_cast<double>(pasos))));
    ancho = n * celda;
    alto = static_cast<double>(pasos) * celda;
  }
  const double izquierda = MARGEN + (life ? 0 : 10);
  const double arriba = 70;
  const double anchoTotal = std::max(ANCHO_MINIMO, std::ceil(izquierda + ancho + MARGEN));
  const double altoTotal = std::ceil(arriba + alto + MARGEN);
  std::unique_ptr<Lienzo, void (*)(Lienzo*)> l(nuevoLienzo(formato, anchoTotal, altoTotal), liberarLienzo);
  escribirTexto(l.get(), MARGEN, MARGEN + TAMANO_DE_TITULO, TAMANO_DE_TITULO, Alineacion::IZQUIERDA,
                nombrarAutomata(campo, n) + formatear(": atractor %llu, período %llu", atractor, periodo));
  escribirTexto(l.get(), MARGEN, MARGEN + TAMANO_DE_TITULO + 18, TAMANO_DE_TEXTO, Alineacion::IZQUIERDA,
                formatear("%llu pasos de transitorio desde el nodo %llu, el menor de su cuenca,", transitorio, menor));
  escribirTexto(l.get(), MARGEN, MARGEN + TAMANO_DE_TITULO + 33, TAMANO_DE_TEXTO, Alineacion::IZQUIERDA,
                std::string("y una vuelta del ciclo, en naranja; el tiempo ") +
                    (life ? "avanza de izquierda a derecha." : "corre hacia abajo."));

  std::vector<std::uint64_t> estados(pasos);
  estados[0] = menor;
  for (std::uint64_t t = 1; t < pasos; ++t) {
    estados[t] = r->idDeNodosSiguientes[estados[t - 1]];
  }
  auto origen = [&](std::uint64_t t, double* x, double* y) {
    if (life) {
      *x = izquierda + static_cast<double>(t % columnas) * (lado * celda + separacion);
      *y = arriba + static_cast<double>(t / columnas) * (lado * celda + separacion);
    } else {
      *x = izquierda;
      *y = arriba + static_cast<double>(t) * celda;
    }
  };
  comenzarTrazo(l.get(), Trazo::CELDA_VIVA, 0);
  for (std::uint64_t t = 0; t < pasos; ++t) {
    double x0 = 0, y0 = 0;
    origen(t, &x0, &y0);
    for (std::uint32_t i = 0; i < n; ++i) {
      if ((estados[t] >> (n - 1 - i)) & 1) {  // cell 0 is the most significant bit
        const double x = life ? x0 + (i % lado) * celda : x0 + i * celda;
        const double y = life ? y0 + (i / lado) * celda : y0;
        agregarRectangulo(l.get(), x, y, celda, celda);
      }
    }
  }
  terminarTrazo(l.get());
  // Outlines: each Life grid framed, grey on the transient and orange on the
  // cycle; the rows of a ring marked the same way at the left.
  for (const Trazo trazo : {Trazo::MARCO_DE_TRANSITORIO, Trazo::MARCO_DE_CICLO}) {
    const std::uint64_t desde = trazo == Trazo::MARCO_DE_CICLO ? transitorio : 0;
    const std::uint64_t hasta = trazo == Trazo::MARCO_DE_CICLO ? pasos : transitorio;
    if (desde == hasta) {
      continue;
    }
    comenzarTrazo(l.get(), trazo, life ? 2 : 4);
    if (life) {
      for (std::uint64_t t = desde; t < hasta; ++t) {
        double x0 = 0, y0 = 0;
        origen(t, &x0, &y0);
        agregarRectangulo(l.get(), x0 - 1, y0 - 1, lado * celda + 2, lado * celda + 2);
      }
    } else {
      agregarLinea(l.get(), izquierda - 6, arriba + desde * celda, izquierda - 6, arriba + hasta * celda);
    }
    terminarTrazo(l.get());
  }
  if (!life) {
    comenzarTrazo(l.get(), Trazo::MARCO_DE_TRANSITORIO, 0.5);
    agregarRectangulo(l.get(), izquierda, arriba, ancho, alto);
    terminarTrazo(l.get());
  }
  std::string bytes;
  if (terminarLienzo(l.get(), &bytes) != 1) {
    return 0;
  }
  return escribirArchivoDeDibujo(ruta, bytes, "Diagrama espacio-temporal");
}

}  // namespace atractores::resumen

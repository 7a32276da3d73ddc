// A drawing surface for the pictures: SVG text written directly, or, when
// the program was built with Cairo, a Cairo image surface encoded as PNG or
// a Cairo PDF surface. Coordinates are points (1/72 inch) at the printed
// size: the SVG states its size in millimetres, the PNG has
// PIXELES_POR_PUNTO pixels to the point (300 dpi, written into its pHYs
// chunk), the PDF is in points and may hold several pages of one size.
// The pictures are drawn once, in strokes of one style each (all the tree
// edges of a basin, all its cycle nodes, …), and either surface turns a
// stroke into one SVG group or one Cairo path: a picture of a million
// nodes is a few paths, not a million.
//
// Files are written only through escribirArchivoDeDibujo, which reports a
// picture as written only once every byte reached the file.
#pragma once

#include <cstdint>
#include <string>

namespace atractores::resumen {

#ifdef ATRACTORES_CON_CAIRO
inline constexpr bool HAY_CAIRO = true;
#else
inline constexpr bool HAY_CAIRO = false;
#endif

enum class FormatoDeDibujo : std::uint8_t { SVG, PNG, PDF };

inline constexpr double PUNTOS_POR_PULGADA = 72;
inline constexpr double PIXELES_POR_PULGADA = 300;
inline constexpr double PIXELES_POR_PUNTO = PIXELES_POR_PULGADA / PUNTOS_POR_PULGADA;
inline constexpr double MILIMETROS_POR_PUNTO = 25.4 / PUNTOS_POR_PULGADA;

// The font of every text, and what stands in for it where it is missing.
inline constexpr const char* FAMILIA_DE_LETRA = "DejaVu Sans";
inline constexpr const char* FAMILIAS_DE_LETRA_EN_SVG = "'DejaVu Sans',Helvetica,Arial,sans-serif";

// The styles of a stroke; the SVG groups carry them as classes.
enum class Trazo : std::uint8_t {
  ARISTA,            // a tree edge, towards the successor
  ARISTA_DE_CICLO,   // an edge of the cycle
  FLECHA,            // the head of a cycle edge, filled
  LAZO,              // the loop of a fixed point, an open arc
  NODO_CICLO,        // filled dots
  NODO_TRANSITORIO,
  NODO_JARDIN,
  CELDA_VIVA,        // a live cell of a space-time picture, filled
  MARCO_DE_CICLO,    // outlines of the rows or grids on and off the cycle
  MARCO_DE_TRANSITORIO,
  CUNA,              // a subtree drawn as a filled sector, outlined
};

enum class Alineacion : std::uint8_t { IZQUIERDA, CENTRO };

struct Lienzo {
  FormatoDeDibujo formato;
  double ancho, alto;  // points
  std::string svg;     // SVG: the text so far; PDF: the bytes Cairo wrote so far
  void* superficie;    // PNG, PDF: the cairo_surface_t
  void* contexto;      // PNG, PDF: the cairo_t
  Trazo trazo;         // the open stroke's style
  std::uint32_t formasEnTanda;  // PNG: shapes in the path not yet painted
  double grosorDeLineaFina;     // PNG: > 0 while thin lines go straight to the pixels (their width in pixels)
};

// A white surface of `ancho` x `alto` points (at least 1). PNG and PDF need a
// build with Cairo (HAY_CAIRO). Returns a new surface that the caller frees
// with liberarLienzo. Cannot fail but for memory.
Lienzo* nuevoLienzo(FormatoDeDibujo formato, double ancho, double alto);

// Opens a stroke of style `trazo` with lines `grosor` pixels wide (0: the
// filled shapes of an outlined style without their outline); the shapes up
// to terminarTrazo belong to it.
void comenzarTrazo(Lienzo* l, Trazo trazo, double grosor);
void agregarLinea(Lienzo* l, double x1, double y1, double x2, double y2);
void agregarCirculo(Lienzo* l, double x, double y, double radio);
void agregarRectangulo(Lienzo* l, double x, double y, double ancho, double alto);
void agregarTriangulo(Lienzo* l, double x1, double y1, double x2, double y2, double x3, double y3);
// The arc of the circle around (x, y) of `radio` from the angle `desde` to
// `hasta` (clockwise, less than a full turn), stroked.
void agregarArco(Lienzo* l, double x, double y, double radio, double desde, double hasta);
// The ring sector around (x, y) between radii `interior` and `exterior` and
// the angles `desde` < `hasta` (radians, clockwise from the x axis, as the
// picture's y axis points down), less than a full turn. In SVG, `nodos` > 0
// is written with it as data-nodos, the nodes it stands for.
void agregarSector(Lienzo* l, double x, double y, double interior, double exterior, double desde, double hasta,
                   std::uint64_t nodos = 0);
void terminarTrazo(Lienzo* l);

// Writes the UTF-8 `texto` with its baseline at `y`, starting at `x` or
// centred on it. Outside any stroke.
void escribirTexto(Lienzo* l, double x, double y, double tamano, Alineacion alineacion, const std::string& texto);

// PDF only: ends the page drawn so far and starts a white one of the same
// size, its coordinates from its own top left corner. Cannot fail.
void pasarDePagina(Lienzo* l);

// The bytes of the finished picture into `*bytes`. Returns 1, or 0 after a
// line when Cairo fails. The surface is spent either way.
int terminarLienzo(Lienzo* l, std::string* bytes);

// The colour of a style's fill ("#e66100"), as the DOT text names it.
std::string nombrarColor(Trazo trazo);

// Frees the surface. Accepts nullptr.
void liberarLienzo(Lienzo* l);

// Writes `bytes` to the file `ruta` and prints "<que> escrito en <ruta>."
// only when every byte reached the file and it was closed. Otherwise prints
// "No se pudo escribir el archivo <ruta>.", removes what was written when
// `ruta` is a regular file, and returns 0. Never blocks on a FIFO.
int escribirArchivoDeDibujo(const char* ruta, const std::string& bytes, const char* que);

}  // namespace atractores::resumen

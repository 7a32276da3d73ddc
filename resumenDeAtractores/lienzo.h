// A drawing surface for the pictures: SVG text written directly, or a
// Cairo image surface encoded as PNG when the program was built with Cairo.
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

enum class FormatoDeDibujo : std::uint8_t { SVG, PNG };

// The styles of a stroke; the SVG groups carry them as classes.
enum class Trazo : std::uint8_t {
  ARISTA,            // a tree edge, towards the successor
  ARISTA_DE_CICLO,   // an edge of the cycle
  FLECHA,            // the head of a cycle edge, filled
  LAZO,              // the loop of a fixed point
  NODO_CICLO,        // filled dots
  NODO_TRANSITORIO,
  NODO_JARDIN,
  CELDA_VIVA,        // a live cell of a space-time picture, filled
  MARCO_DE_CICLO,    // outlines of the rows or grids on and off the cycle
  MARCO_DE_TRANSITORIO,
};

enum class Alineacion : std::uint8_t { IZQUIERDA, CENTRO };

struct Lienzo {
  FormatoDeDibujo formato;
  double ancho, alto;  // pixels
  std::string svg;     // SVG: the text so far
  void* superficie;    // PNG: the cairo_surface_t
  void* contexto;      // PNG: the cairo_t
  Trazo trazo;         // the open stroke's style
  std::uint32_t formasEnTanda;  // PNG: shapes in the path not yet painted
  double grosorDeLineaFina;     // PNG: > 0 while thin lines go straight to the pixels
};

// A white surface of `ancho` x `alto` pixels (whole numbers, at least 1).
// PNG needs a build with Cairo (HAY_CAIRO). Returns a new surface that the
// caller frees with liberarLienzo. Cannot fail but for memory.
Lienzo* nuevoLienzo(FormatoDeDibujo formato, double ancho, double alto);

// Opens a stroke of style `trazo` with lines `grosor` pixels wide (0: the
// filled shapes of an outlined style without their outline); the shapes up
// to terminarTrazo belong to it.
void comenzarTrazo(Lienzo* l, Trazo trazo, double grosor);
void agregarLinea(Lienzo* l, double x1, double y1, double x2, double y2);
void agregarCirculo(Lienzo* l, double x, double y, double radio);
void agregarRectangulo(Lienzo* l, double x, double y, double ancho, double alto);
void agregarTriangulo(Lienzo* l, double x1, double y1, double x2, double y2, double x3, double y3);
void terminarTrazo(Lienzo* l);

// Writes the UTF-8 `texto` with its baseline at `y`, starting at `x` or
// centred on it. Outside any stroke.
void escribirTexto(Lienzo* l, double x, double y, double tamano, Alineacion alineacion, const std::string& texto);

// The bytes of the finished picture into `*bytes`. Returns 1, or 0 after a
// line when the PNG encoder fails. The surface is spent either way.
int terminarLienzo(Lienzo* l, std::string* bytes);

// Frees the surface. Accepts nullptr.
void liberarLienzo(Lienzo* l);

// Writes `bytes` to the file `ruta` and prints "<que> escrito en <ruta>."
// only when every byte reached the file and it was closed. Otherwise prints
// "No se pudo escribir el archivo <ruta>.", removes what was written when
// `ruta` is a regular file, and returns 0. Never blocks on a FIFO.
int escribirArchivoDeDibujo(const char* ruta, const std::string& bytes, const char* que);

}  // namespace atractores::resumen

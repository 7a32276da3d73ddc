/*
 * Draws pictures through one set of shape calls that either append SVG text or, when built with
 * ATRACTORES_CON_CAIRO, drive Cairo for PDF and PNG. The Lienzo carries the state between calls:
 * the output string, Cairo's surface and context, the open stroke and the count of shapes not yet
 * painted. A caller creates the canvas, opens a stroke with its style and width, adds shapes,
 * closes the stroke, writes text between strokes, then takes the finished bytes and frees the
 * canvas. Coordinates are in points with y growing downwards in the three formats. In Cairo's
 * formats shapes gather in the current path until a batch is full or the stroke ends, except thin
 * PNG edges, which go straight into the pixels.
 */
#include "resumenDeAtractores/lienzo.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <utility>

#ifdef ATRACTORES_CON_CAIRO
#include <cairo-pdf.h>
#include <cairo.h>
#endif

#include "resumenDeAtractores/archivoDeSalida.h"

#include "libAtractores/idioma.h"
#include "libAtractores/memoria.h"

namespace atractores::resumen {

namespace {

// Components run from 0 to 1, as Cairo takes them; deColorAHex and trazarLineaFina scale them to 0
// to 255.
struct Color {
  double r, g, b;
};

// The look of one kind of stroke, shared by the SVG style sheet and the Cairo painter.
// colorDeBorde is read when relleno and borde are both set, so the other entries leave it empty.
struct Estilo {
  const char* clase;  // of the SVG group
  Color color;
  bool relleno;       // filled, or stroked only
  bool borde;         // a filled shape also outlined, darker
  Color colorDeBorde;
};

constexpr Color gris(double v) { return {v, v, v}; }

// One entry per Trazo, in its order. Dark enough to print: the edges mid
// grey, a transient dot light grey in a dark outline. A fixed point's loop
// is an open arc in the colour of the cycles' edges, not a ring that could
// pass for a hollow node.
constexpr Estilo ESTILOS[] = {
    {"a", gris(0.42), false, false, {}},
    {"ac", {0.70, 0.09, 0.17}, false, false, {}},
    {"f", {0.70, 0.09, 0.17}, true, false, {}},
    {"l", {0.70, 0.09, 0.17}, false, false, {}},
    {"c", {0.90, 0.38, 0.00}, true, true, {0.50, 0.15, 0.02}},
    {"t", gris(0.82), true, true, gris(0.20)},
    {"j", {0.63, 0.85, 0.61}, true, true, {0.19, 0.51, 0.33}},
    {"v", gris(0.15), true, false, {}},
    {"mc", {0.90, 0.38, 0.00}, false, false, {}},
    {"mt", gris(0.70), false, false, {}},
    {"w", {0.80, 0.89, 0.79}, true, true, {0.19, 0.51, 0.33}},
};
// The table is indexed by the enumerator's value, so CUNA has to stay the last Trazo. The check
// covers the number of entries; their order has to be kept by hand.
static_assert(std::size(ESTILOS) == static_cast<std::size_t>(Trazo::CUNA) + 1, "one style per Trazo");

const Estilo& estiloDe(Trazo t) { return ESTILOS[static_cast<int>(t)]; }

// The buffer fits exactly: '#', six digits and the terminating null, as long as the components
// stay within 0 to 1. A grey of 0.42 gives 107.1, rounded to 107, hence #6b6b6b.
std::string deColorAHex(Color c) {
  char texto[8];
  std::snprintf(texto, sizeof texto, "#%02x%02x%02x", static_cast<int>(std::lround(c.r * 255)),
                static_cast<int>(std::lround(c.g * 255)), static_cast<int>(std::lround(c.b * 255)));
  return texto;
}

// A coordinate with one decimal (a tenth of a point), the SVG's
// resolution; widths, radii and sizes with two, so that a 0.25-point line
// stays 0.25.
void agregarNumero(std::string* s, double v, int decimales = 1) {
  char texto[32];
  // to_chars ignores the locale, so the decimal separator is a point even where the user's
  // language writes a comma, which SVG would read as a separator between numbers. It writes no
  // terminating null, hence the append by range.
  const auto fin = std::to_chars(texto, texto + sizeof texto, v, std::chars_format::fixed, decimales).ptr;
  s->append(texto, fin);
}

// The leading space lets calls follow a tag name or one another directly.
void agregarAtributo(std::string* s, const char* nombre, double v, int decimales = 1) {
  *s += ' ';
  *s += nombre;
  *s += "=\"";
  agregarNumero(s, v, decimales);
  *s += '"';
}

void agregarTextoEscapado(std::string* s, const std::string& texto) {
  // One pass over the input, so the '&' of an entity just written is not escaped again. Bytes of
  // multibyte UTF-8 characters match no case and pass unchanged.
  for (const char c : texto) {
    switch (c) {
      case '&': *s += "&amp;"; break;
      case '<': *s += "&lt;"; break;
      case '>': *s += "&gt;"; break;
      case '"': *s += "&quot;"; break;
      default: *s += c;
    }
  }
}

#ifdef ATRACTORES_CON_CAIRO
// Shapes of one stroke filled or stroked together: Cairo's scan conversion
// slows down on one path of tens of thousands of shapes, so a long stroke
// is painted in batches of this many.
constexpr std::uint32_t FORMAS_POR_TANDA = 256;

cairo_t* contextoDe(Lienzo* l) { return static_cast<cairo_t*>(l->contexto); }

// Paints the shapes gathered so far in the open stroke's style.
void pintarTanda(Lienzo* l) {
  cairo_t* cr = contextoDe(l);
  const Estilo& e = ESTILOS[static_cast<int>(l->trazo)];
  cairo_set_source_rgb(cr, e.color.r, e.color.g, e.color.b);
  // cairo_stroke and cairo_fill both clear the path, so the next batch starts empty whichever
  // branch runs.
  if (!e.relleno) {
    cairo_stroke(cr);
  } else if (e.borde && cairo_get_line_width(cr) > 0) {
    // The fill has to keep the path, since the outline is stroked along the same shapes. A line
    // width of 0 takes the branch below and leaves the shape without outline.
    cairo_fill_preserve(cr);
    cairo_set_source_rgb(cr, e.colorDeBorde.r, e.colorDeBorde.g, e.colorDeBorde.b);
    cairo_stroke(cr);
  } else {
    cairo_fill(cr);
  }
  l->formasEnTanda = 0;
}

// Blends the colour `rgb` (0xRRGGBB) at coverage `a` (0 to 256) into pixel
// (x, y) of the RGB24 surface, when the pixel is on it.
inline void mezclarPixel(std::uint32_t* pixeles, long paso, long ancho, long alto, long x, long y, std::uint32_t rgb,
                         std::uint32_t a) {
  // These pixels are written directly into memory, where Cairo's clipping does not apply, so lines
  // that leave the picture are cut here.
  if (x < 0 || y < 0 || x >= ancho || y >= alto) {
    return;
  }
  std::uint32_t* pixel = pixeles + y * paso + x;
  // The top byte of an RGB24 pixel is unused and may hold anything; it is masked off so that the
  // comparison with rgb sees the colour alone.
  const std::uint32_t p = *pixel & 0xFFFFFF;
  if (p == rgb || a == 0) {  // where fans of edges meet, most pixels are already the edges' colour
    return;
  }
  std::uint32_t mezcla = 0;
  // Blue, green and red in turn. From 255 towards 107 at coverage 128: -148 * 128 >> 8 is -74,
  // giving 181. With coverage at most 256 the result stays between the two values, so no channel
  // spills into its neighbour.
  for (int desplazamiento = 0; desplazamiento <= 16; desplazamiento += 8) {
    const std::int32_t actual = (p >> desplazamiento) & 0xFF, nuevo = (rgb >> desplazamiento) & 0xFF;
    mezcla |= static_cast<std::uint32_t>(actual + (((nuevo - actual) * static_cast<std::int32_t>(a)) >> 8))
              << desplazamiento;
  }
  *pixel = mezcla;
}

// A line of width at most 1 pixel, antialiased (Xiaolin Wu), its coverage
// scaled by the width. Far cheaper than Cairo's stroker for the hundreds of
// thousands of thin edges of a large basin, whose fans meet in one point.
void trazarLineaFina(Lienzo* l, double x1, double y1, double x2, double y2) {
  const Color color = ESTILOS[static_cast<int>(l->trazo)].color;
  const std::uint32_t rgb = static_cast<std::uint32_t>(std::lround(color.r * 255)) << 16 |
                            static_cast<std::uint32_t>(std::lround(color.g * 255)) << 8 |
                            static_cast<std::uint32_t>(std::lround(color.b * 255));
  // A full pixel of width is 256, the scale mezclarPixel expects; a line half a pixel wide gets
  // 128 and so comes out paler rather than narrower.
  const std::int32_t cobertura = static_cast<std::int32_t>(l->grosorDeLineaFina * 256);
  auto* superficie = static_cast<cairo_surface_t*>(l->superficie);
  auto* pixeles = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(superficie));
  // Cairo gives the stride in bytes, and rows may be padded; the row step used here counts 4-byte
  // pixels.
  const long paso = cairo_image_surface_get_stride(superficie) / 4;
  const long ancho = cairo_image_surface_get_width(superficie), alto = cairo_image_surface_get_height(superficie);
  // The context's scale has no effect on direct pixel writes, so points are converted to pixels by
  // hand.
  x1 *= PIXELES_POR_PUNTO;
  y1 *= PIXELES_POR_PUNTO;
  x2 *= PIXELES_POR_PUNTO;
  y2 *= PIXELES_POR_PUNTO;
  // The loop advances one pixel at a time along the longer axis, which keeps the slope within -1
  // to 1 and the line without gaps. For a steep line the axes are exchanged here and exchanged
  // back when the pixels are written.
  const bool empinada = std::abs(y2 - y1) > std::abs(x2 - x1);
  if (empinada) {
    std::swap(x1, y1);
    std::swap(x2, y2);
  }
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  // After the exchange x2 == x1 means that both ends coincide; slope 0 avoids dividing 0 by 0 and
  // the loop still draws one dot.
  const double pendiente = x2 == x1 ? 0 : (y2 - y1) / (x2 - x1);
  const long desde = std::lround(x1), hasta = std::lround(x2);
  // y in 16.16 fixed point along the line.
  std::int64_t y = std::llround((y1 + pendiente * (static_cast<double>(desde) - x1)) * 65536);
  const std::int64_t dy = std::llround(pendiente * 65536);
  for (long x = desde; x <= hasta; ++x, y += dy) {
    // The coverage is shared between the two pixels the line passes between. At y = 10.25 (671744)
    // the row is 10 and the fraction 64 of 256; with cobertura 128, row 11 gets 32 and row 10 gets
    // 96, which add up to 128 again.
    const long fila = static_cast<long>(y >> 16);
    const std::uint32_t abajo = static_cast<std::uint32_t>(((y >> 8) & 0xFF) * cobertura >> 8);
    const std::uint32_t arriba = static_cast<std::uint32_t>(cobertura) - abajo;
    if (empinada) {
      // The axes are still exchanged: x is the row here and fila the column.
      mezclarPixel(pixeles, paso, ancho, alto, fila, x, rgb, arriba);
      mezclarPixel(pixeles, paso, ancho, alto, fila + 1, x, rgb, abajo);
    } else {
      mezclarPixel(pixeles, paso, ancho, alto, x, fila, rgb, arriba);
      mezclarPixel(pixeles, paso, ancho, alto, x, fila + 1, rgb, abajo);
    }
  }
}

// Called once a shape is complete in the path, so a batch never ends in the middle of one. What
// remains below a full batch is painted by terminarTrazo.
void contarForma(Lienzo* l) {
  if (++l->formasEnTanda == FORMAS_POR_TANDA) {
    pintarTanda(l);
  }
}

// The CRC-32 of PNG chunks (ISO 3309, the polynomial reflected), over the
// chunk's type and data.
std::uint32_t calcularCrcDePng(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    // Without the cast, a byte above 127 could be sign-extended and disturb the upper bits of the
    // CRC.
    crc ^= static_cast<unsigned char>(c);
    for (int b = 0; b < 8; ++b) {
      // 0 - (crc & 1) is all ones when the lowest bit is set and zero otherwise, so the polynomial
      // is applied without a branch.
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
  }
  return crc ^ 0xFFFFFFFFu;
}

// PNG stores integers with the most significant byte first: 9 becomes 00 00 00 09.
void agregarEnteroDePng(std::string* s, std::uint32_t v) {
  for (int desplazamiento = 24; desplazamiento >= 0; desplazamiento -= 8) {
    *s += static_cast<char>((v >> desplazamiento) & 0xFF);
  }
}

// Cairo writes no resolution: a pHYs chunk of PIXELES_POR_PULGADA, in pixels
// per metre as PNG counts them, goes right after IHDR (8 bytes of signature,
// then IHDR's length, type, 13 bytes of data and CRC), so that a word
// processor takes the picture at its printed size.
void agregarResolucionAlPng(std::string* png) {
  constexpr std::size_t FIN_DE_IHDR = 8 + 4 + 4 + 13 + 4;
  const auto porMetro = static_cast<std::uint32_t>(std::lround(PIXELES_POR_PULGADA / 0.0254));
  std::string tipoYDatos = "pHYs";
  // Once for the horizontal and once for the vertical resolution; equal values mean square pixels.
  agregarEnteroDePng(&tipoYDatos, porMetro);
  agregarEnteroDePng(&tipoYDatos, porMetro);
  tipoYDatos += '\x01';  // the unit is the metre
  std::string trozo;
  // The length counts the data alone, two 4-byte integers and the unit byte, while the CRC below
  // also covers the type.
  agregarEnteroDePng(&trozo, 9);
  trozo += tipoYDatos;
  agregarEnteroDePng(&trozo, calcularCrcDePng(tipoYDatos));
  // The minimum keeps insert from throwing when the data is shorter than the signature and IHDR.
  png->insert(std::min(FIN_DE_IHDR, png->size()), trozo);
}

// Cairo's write callback for both formats. It may be called many times per document, so each piece
// is appended to the string behind destino.
cairo_status_t agregarBytes(void* destino, const unsigned char* datos, unsigned int longitud) {
  static_cast<std::string*>(destino)->append(reinterpret_cast<const char*>(datos), longitud);
  return CAIRO_STATUS_SUCCESS;
}
#endif

}  // namespace

// ancho and alto are in points. The caller owns the result and releases it with liberarLienzo. An
// SVG canvas has neither surface nor context, and both pointers stay null.
Lienzo* nuevoLienzo(FormatoDeDibujo formato, double ancho, double alto) {
  Lienzo* l = new Lienzo{formato, ancho, alto, {}, nullptr, nullptr, Trazo::ARISTA, 0, 0};
  if (formato == FormatoDeDibujo::SVG) {
    l->svg = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    // The printed size is given in millimetres but the viewBox in points, so shapes can be written
    // in points without conversion.
    agregarNumero(&l->svg, ancho * MILIMETROS_POR_PUNTO);
    l->svg += "mm\" height=\"";
    agregarNumero(&l->svg, alto * MILIMETROS_POR_PUNTO);
    l->svg += "mm\" viewBox=\"0 0 ";
    agregarNumero(&l->svg, ancho);
    l->svg += ' ';
    agregarNumero(&l->svg, alto);
    l->svg += "\">\n<style>\n";
    // One CSS class per style, so that shapes carry no colours of their own. The stroke width is
    // not part of the class because it is set on the group by comenzarTrazo.
    for (const Estilo& e : ESTILOS) {
      l->svg += '.';
      l->svg += e.clase;
      l->svg += e.relleno ? "{fill:" + deColorAHex(e.color) +
                                (e.borde ? ";stroke:" + deColorAHex(e.colorDeBorde) : std::string(";stroke:none"))
                          : "{fill:none;stroke:" + deColorAHex(e.color);
      l->svg += "}\n";
    }
    l->svg += "text{font-family:";
    l->svg += FAMILIAS_DE_LETRA_EN_SVG;
    l->svg += ";fill:#202020}\n</style>\n<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    return l;
  }
#ifdef ATRACTORES_CON_CAIRO
  // A hair below a whole number of pixels is that number, not one more.
  const double pixelesAncho = std::ceil(ancho * PIXELES_POR_PUNTO - 1e-6);
  const double pixelesAlto = std::ceil(alto * PIXELES_POR_PUNTO - 1e-6);
  // The PDF is streamed into l->svg while it is drawn, so that string doubles as its output buffer
  // and must not be touched or moved until terminarLienzo. The PDF surface is sized in points, the
  // image in pixels.
  cairo_surface_t* superficie =
      formato == FormatoDeDibujo::PDF
          ? cairo_pdf_surface_create_for_stream(agregarBytes, &l->svg, ancho, alto)
          : cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(pixelesAncho),
                                       static_cast<int>(pixelesAlto));
  // Cairo reports failure through the surface's status, not with a null pointer. A failure ends
  // the program here, so callers never receive a null canvas.
  if (cairo_surface_status(superficie) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(superficie);
    delete l;
    std::printf(enIdioma("No hay memoria suficiente para un dibujo de %.0f × %.0f píxeles.\n",
                         "Not enough memory for a picture of %.0f × %.0f pixels.\n"),
                pixelesAncho, pixelesAlto);
    std::fflush(stdout);
    std::exit(ESTADO_SIN_MEMORIA);
  }
  cairo_t* cr = cairo_create(superficie);
  // With this scale PNG drawing takes points too, like the PDF, whose unit is already the point.
  if (formato == FormatoDeDibujo::PNG) {
    cairo_scale(cr, PIXELES_POR_PUNTO, PIXELES_POR_PUNTO);
  }
  // A new RGB24 image is black, and a new PDF page has no background.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, FAMILIA_DE_LETRA, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  l->superficie = superficie;
  l->contexto = cr;
#endif
  // Built without Cairo, a PDF or PNG canvas is still returned, but drawing on it has no effect
  // and terminarLienzo returns 0.
  return l;
}

// Opens a group of shapes with one style and width; it has to be closed with terminarTrazo before
// the next one. In SVG an unclosed group would enclose the following ones.
void comenzarTrazo(Lienzo* l, Trazo trazo, double grosor) {
  l->trazo = trazo;
  if (l->formato == FormatoDeDibujo::SVG) {
    l->svg += "<g class=\"";
    l->svg += estiloDe(trazo).clase;
    l->svg += '"';
    agregarAtributo(&l->svg, "stroke-width", grosor, 2);
    l->svg += ">\n";
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  cairo_t* cr = contextoDe(l);
  cairo_new_path(cr);
  cairo_set_line_width(cr, grosor);
  l->formasEnTanda = 0;
  l->grosorDeLineaFina = 0;
  // Edges no wider than a pixel in a PNG skip Cairo. A positive grosorDeLineaFina, the width in
  // pixels, is the signal that agregarLinea and terminarTrazo test.
  if (l->formato == FormatoDeDibujo::PNG && (trazo == Trazo::ARISTA || trazo == Trazo::ARISTA_DE_CICLO) &&
      grosor * PIXELES_POR_PUNTO <= 1) {
    l->grosorDeLineaFina = grosor * PIXELES_POR_PUNTO;
    // Cairo must finish its pending drawing before the pixels are changed behind its back;
    // terminarTrazo makes the matching call afterwards.
    cairo_surface_flush(static_cast<cairo_surface_t*>(l->superficie));
  }
#endif
}

void agregarLinea(Lienzo* l, double x1, double y1, double x2, double y2) {
  if (l->formato == FormatoDeDibujo::SVG) {
    l->svg += "<line";
    agregarAtributo(&l->svg, "x1", x1);
    agregarAtributo(&l->svg, "y1", y1);
    agregarAtributo(&l->svg, "x2", x2);
    agregarAtributo(&l->svg, "y2", y2);
    l->svg += "/>\n";
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  // A thin line is complete as soon as it is traced: it adds nothing to the path and is not
  // counted in a batch.
  if (l->grosorDeLineaFina > 0) {
    trazarLineaFina(l, x1, y1, x2, y2);
    return;
  }
  cairo_move_to(contextoDe(l), x1, y1);
  cairo_line_to(contextoDe(l), x2, y2);
  contarForma(l);
#endif
}

void agregarCirculo(Lienzo* l, double x, double y, double radio) {
  if (l->formato == FormatoDeDibujo::SVG) {
    l->svg += "<circle";
    agregarAtributo(&l->svg, "cx", x);
    agregarAtributo(&l->svg, "cy", y);
    agregarAtributo(&l->svg, "r", radio, 2);
    l->svg += "/>\n";
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  // Without a new subpath, cairo_arc would join the previous shape's last point to the start of
  // this circle with a line.
  cairo_new_sub_path(contextoDe(l));
  if (l->formato == FormatoDeDibujo::PNG && radio * PIXELES_POR_PUNTO <= 1.25) {
    // a square is as good a dot at this size, and far cheaper
    cairo_rectangle(contextoDe(l), x - radio, y - radio, 2 * radio, 2 * radio);
  } else {
    cairo_arc(contextoDe(l), x, y, radio, 0, 2 * std::numbers::pi);
  }
  contarForma(l);
#endif
}

void agregarRectangulo(Lienzo* l, double x, double y, double ancho, double alto) {
  if (l->formato == FormatoDeDibujo::SVG) {
    l->svg += "<rect";
    agregarAtributo(&l->svg, "x", x);
    agregarAtributo(&l->svg, "y", y);
    agregarAtributo(&l->svg, "width", ancho);
    agregarAtributo(&l->svg, "height", alto);
    l->svg += "/>\n";
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  cairo_rectangle(contextoDe(l), x, y, ancho, alto);
  contarForma(l);
#endif
}

void agregarTriangulo(Lienzo* l, double x1, double y1, double x2, double y2, double x3, double y3) {
  if (l->formato == FormatoDeDibujo::SVG) {
    l->svg += "<path d=\"M";
    agregarNumero(&l->svg, x1);
    l->svg += ' ';
    agregarNumero(&l->svg, y1);
    l->svg += 'L';
    agregarNumero(&l->svg, x2);
    l->svg += ' ';
    agregarNumero(&l->svg, y2);
    l->svg += 'L';
    agregarNumero(&l->svg, x3);
    l->svg += ' ';
    agregarNumero(&l->svg, y3);
    l->svg += "Z\"/>\n";
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  cairo_t* cr = contextoDe(l);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x2, y2);
  cairo_line_to(cr, x3, y3);
  // Closing the path joins the last corner to the first, so an outline has its third side; the Z
  // of the SVG path does the same.
  cairo_close_path(cr);
  contarForma(l);
#endif
}

// Angles are in radians and grow clockwise on the page, since y points down. hasta should exceed
// desde by less than a full turn: an SVG arc whose ends coincide is not drawn.
void agregarArco(Lienzo* l, double x, double y, double radio, double desde, double hasta) {
  if (l->formato == FormatoDeDibujo::SVG) {
    l->svg += "<path d=\"M";
    agregarNumero(&l->svg, x + radio * std::cos(desde));
    l->svg += ' ';
    agregarNumero(&l->svg, y + radio * std::sin(desde));
    l->svg += 'A';
    agregarNumero(&l->svg, radio, 2);
    l->svg += ' ';
    agregarNumero(&l->svg, radio, 2);
    // The three values are the rotation, the large-arc flag and the sweep flag. From 0 to 1.5π the
    // span exceeds π, so the large flag is 1; without it the viewer would draw a shorter arc
    // between the same ends.
    l->svg += hasta - desde > std::numbers::pi ? " 0 1 1 " : " 0 0 1 ";
    agregarNumero(&l->svg, x + radio * std::cos(hasta));
    l->svg += ' ';
    agregarNumero(&l->svg, y + radio * std::sin(hasta));
    l->svg += "\"/>\n";
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  cairo_new_sub_path(contextoDe(l));
  cairo_arc(contextoDe(l), x, y, radio, desde, hasta);
  contarForma(l);
#endif
}

void agregarSector(Lienzo* l, double x, double y, double interior, double exterior, double desde, double hasta,
                   std::uint64_t nodos) {
  // A full turn is cut short by a thousandth of a radian, because an SVG arc that ends where it
  // starts vanishes. At radius 100 the gap is about 0.1 points.
  hasta = std::min(hasta, desde + 2 * std::numbers::pi - 1e-3);
  if (l->formato == FormatoDeDibujo::SVG) {
    // Both arcs span the same angle, so one flag serves for the two.
    const int grande = hasta - desde > std::numbers::pi ? 1 : 0;
    auto punto = [&](double radio, double angulo) {
      agregarNumero(&l->svg, x + radio * std::cos(angulo));
      l->svg += ' ';
      agregarNumero(&l->svg, y + radio * std::sin(angulo));
    };
    auto arco = [&](double radio, int barrido, double hacia) {
      l->svg += 'A';
      agregarNumero(&l->svg, radio);
      l->svg += ' ';
      agregarNumero(&l->svg, radio);
      l->svg += grande ? " 0 1 " : " 0 0 ";
      l->svg += barrido ? "1 " : "0 ";
      punto(radio, hacia);
    };
    l->svg += "<path";
    // The node count is kept as a data attribute of the SVG element when it is not 0; PDF and PNG
    // ignore it.
    if (nodos > 0) {
      l->svg += " data-nodos=\"" + std::to_string(nodos) + '"';
    }
    l->svg += " d=\"M";
    // The outline runs along the outer arc to hasta, straight in to the inner radius and back
    // along the inner arc to desde, with the opposite sweep. Both arcs turning the same way would
    // not close into a ring segment.
    punto(exterior, desde);
    arco(exterior, 1, hasta);
    l->svg += 'L';
    punto(interior, hasta);
    arco(interior, 0, desde);
    l->svg += "Z\"/>\n";
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  cairo_t* cr = contextoDe(l);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, y, exterior, desde, hasta);
  // An inner radius of 0 gives a pie slice, and a negative one counts as 0 here.
  cairo_arc_negative(cr, x, y, std::max(0.0, interior), hasta, desde);
  cairo_close_path(cr);
  contarForma(l);
#endif
}

void terminarTrazo(Lienzo* l) {
  if (l->formato == FormatoDeDibujo::SVG) {
    l->svg += "</g>\n";
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  // Thin edges are already in the image, so Cairo is told that the pixels changed and there is no
  // path to paint. Otherwise the last partial batch is painted: of 600 shapes, contarForma has
  // painted 512 and 88 remain.
  if (l->grosorDeLineaFina > 0) {
    cairo_surface_mark_dirty(static_cast<cairo_surface_t*>(l->superficie));
    l->grosorDeLineaFina = 0;
  } else {
    pintarTanda(l);
  }
#endif
}

// y is the baseline of the text. To be called between strokes: in Cairo it discards the current
// path, and with it any shapes still waiting to be painted.
void escribirTexto(Lienzo* l, double x, double y, double tamano, Alineacion alineacion, const std::string& texto) {
  if (l->formato == FormatoDeDibujo::SVG) {
    l->svg += "<text";
    agregarAtributo(&l->svg, "x", x);
    agregarAtributo(&l->svg, "y", y);
    agregarAtributo(&l->svg, "font-size", tamano, 2);
    if (alineacion == Alineacion::CENTRO) {
      l->svg += " text-anchor=\"middle\"";
    }
    l->svg += '>';
    agregarTextoEscapado(&l->svg, texto);
    l->svg += "</text>\n";
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  cairo_t* cr = contextoDe(l);
  cairo_set_font_size(cr, tamano);
  double inicio = x;
  if (alineacion == Alineacion::CENTRO) {
    cairo_text_extents_t medidas;
    cairo_text_extents(cr, texto.c_str(), &medidas);
    // x_advance is the width the text takes up, so text 40 points wide centred at 100 starts at
    // 80. The SVG leaves this to the viewer through text-anchor.
    inicio = x - medidas.x_advance / 2;
  }
  cairo_set_source_rgb(cr, 0.125, 0.125, 0.125);
  cairo_move_to(cr, inicio, y);
  cairo_show_text(cr, texto.c_str());
  // cairo_show_text leaves a current point after the last letter; clearing it keeps a later shape
  // from starting there.
  cairo_new_path(cr);
#endif
}

// Has an effect on PDF canvases alone. The new page needs its own white background, as nuevoLienzo
// painted just the first.
void pasarDePagina(Lienzo* l) {
#ifdef ATRACTORES_CON_CAIRO
  if (l->formato == FormatoDeDibujo::PDF) {
    cairo_show_page(contextoDe(l));
    cairo_set_source_rgb(contextoDe(l), 1, 1, 1);
    cairo_paint(contextoDe(l));
  }
#else
  (void)l;
#endif
}

// Hands over the finished document in bytes and returns 1, or 0 on failure. To be called once per
// canvas, after the last stroke is closed; the canvas still has to be freed with liberarLienzo.
int terminarLienzo(Lienzo* l, std::string* bytes) {
  if (l->formato == FormatoDeDibujo::SVG) {
    l->svg += "</svg>\n";
    bytes->swap(l->svg);
    l->svg.clear();
    return 1;
  }
#ifdef ATRACTORES_CON_CAIRO
  cairo_surface_t* superficie = static_cast<cairo_surface_t*>(l->superficie);
  bytes->clear();
  if (l->formato == FormatoDeDibujo::PDF) {
    // The drawing status has to be read before the context is destroyed. The pointer is then set
    // to null so that liberarLienzo does not destroy it a second time.
    const bool bien = cairo_status(contextoDe(l)) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(contextoDe(l));
    l->contexto = nullptr;
    // Finishing the surface writes the rest of the PDF through agregarBytes into l->svg, so the
    // swap has to come after it.
    cairo_surface_finish(superficie);
    if (!bien || cairo_surface_status(superficie) != CAIRO_STATUS_SUCCESS) {
      std::printf("%s", enIdioma("Cairo no pudo componer el PDF.\n", "Cairo could not compose the PDF.\n"));
      return 0;
    }
    bytes->swap(l->svg);
    return 1;
  }
  cairo_surface_flush(superficie);
  if (cairo_status(contextoDe(l)) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_write_to_png_stream(superficie, agregarBytes, bytes) != CAIRO_STATUS_SUCCESS) {
    std::printf("%s", enIdioma("Cairo no pudo componer el PNG.\n", "Cairo could not compose the PNG.\n"));
    return 0;
  }
  // Comes after Cairo has written the whole PNG, since the chunk is inserted into the finished
  // bytes.
  agregarResolucionAlPng(bytes);
  return 1;
#else
  (void)bytes;
  return 0;
#endif
}

// Accepts null, and a canvas at any stage: an SVG one has nothing of Cairo's to release, and a
// finished PDF has its surface left but no context.
void liberarLienzo(Lienzo* l) {
  if (l == nullptr) {
    return;
  }
#ifdef ATRACTORES_CON_CAIRO
  if (l->contexto != nullptr) {
    cairo_destroy(static_cast<cairo_t*>(l->contexto));
  }
  if (l->superficie != nullptr) {
    cairo_surface_destroy(static_cast<cairo_surface_t*>(l->superficie));
  }
#endif
  delete l;
}

// The main colour of the style, in the same notation as the SVG style sheet; the outline's colour
// is not given.
std::string nombrarColor(Trazo trazo) { return deColorAHex(estiloDe(trazo).color); }

int escribirArchivoDeDibujo(const char* ruta, const std::string& bytes, const char* que) {
  ArchivoDeSalida archivo = abrirArchivoDeSalida(ruta);
  escribirEnArchivoDeSalida(&archivo, bytes.data(), bytes.size());
  // The result of the whole write is judged here, when the file is finished. Anything but 1
  // returns 0 without the confirmation message, so that line appears just for a file that was
  // completed.
  if (terminarArchivoDeSalida(&archivo, ruta) != 1) {
    return 0;
  }
  std::printf(enIdioma("%s escrito en %s.\n", "%s written to %s.\n"), que, ruta);
  return 1;
}

}  // namespace atractores::resumen

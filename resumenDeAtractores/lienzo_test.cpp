// The PNG surface's own drawing of thin edges, read back through Cairo's
// PNG decoder: every column a shallow line crosses (every row of a steep
// one) is darkened where the line runs and nowhere else, and a line that
// leaves the surface draws what is on it.
#include "resumenDeAtractores/lienzo.h"

#include <gtest/gtest.h>

#ifdef ATRACTORES_CON_CAIRO
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace atractores::resumen {
namespace {

struct Lectura {
  const std::string* bytes;
  std::size_t hecho;
};

cairo_status_t leerBytes(void* origen, unsigned char* datos, unsigned int longitud) {
  auto* l = static_cast<Lectura*>(origen);
  if (l->hecho + longitud > l->bytes->size()) {
    return CAIRO_STATUS_READ_ERROR;
  }
  std::memcpy(datos, l->bytes->data() + l->hecho, longitud);
  l->hecho += longitud;
  return CAIRO_STATUS_SUCCESS;
}

// The red channel of every pixel of a PNG picture.
struct Imagen {
  int ancho = 0, alto = 0;
  std::vector<int> rojo;
  int en(int x, int y) const { return rojo[static_cast<std::size_t>(y * ancho + x)]; }
};

Imagen decodificar(const std::string& bytes) {
  Lectura lectura{&bytes, 0};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(leerBytes, &lectura);
  Imagen imagen;
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  imagen.ancho = cairo_image_surface_get_width(s);
  imagen.alto = cairo_image_surface_get_height(s);
  const unsigned char* datos = cairo_image_surface_get_data(s);
  for (int y = 0; y < imagen.alto; ++y) {
    for (int x = 0; x < imagen.ancho; ++x) {
      const std::uint32_t p =
          *reinterpret_cast<const std::uint32_t*>(datos + y * cairo_image_surface_get_stride(s) + 4 * x);
      imagen.rojo.push_back(static_cast<int>((p >> 16) & 0xFF));
    }
  }
  cairo_surface_destroy(s);
  return imagen;
}

TEST(Lienzo, LineasFinasEnSusPixelesYEnNingunOtro) {
  const struct {
    double x1, y1, x2, y2;
  } lineas[] = {
      {10, 10, 90, 50},     // shallow
      {30, 5, 40, 55},      // steep
      {90, 20, 10, 20},     // horizontal, right to left
      {-50, -30, 150, 70},  // leaves the surface on both sides
  };
  for (const auto& linea : lineas) {
    // Points in, pixels out: a surface of 100 x 60 pixels, a line one pixel wide.
    constexpr double k = PIXELES_POR_PUNTO;
    Lienzo* l = nuevoLienzo(FormatoDeDibujo::PNG, 100 / k, 60 / k);
    comenzarTrazo(l, Trazo::ARISTA, 1 / k);
    agregarLinea(l, linea.x1 / k, linea.y1 / k, linea.x2 / k, linea.y2 / k);
    terminarTrazo(l);
    std::string bytes;
    ASSERT_EQ(terminarLienzo(l, &bytes), 1);
    liberarLienzo(l);
    const Imagen imagen = decodificar(bytes);
    ASSERT_EQ(imagen.ancho, 100);
    ASSERT_EQ(imagen.alto, 60);
    const bool empinada = std::abs(linea.y2 - linea.y1) > std::abs(linea.x2 - linea.x1);
    for (int y = 0; y < imagen.alto; ++y) {
      for (int x = 0; x < imagen.ancho; ++x) {
        // Distance from the pixel to the line, along the axis it is drawn by.
        double distancia = 0;
        double t = 0;
        if (empinada) {
          t = (y - linea.y1) / (linea.y2 - linea.y1);
          distancia = std::abs(x - (linea.x1 + t * (linea.x2 - linea.x1)));
        } else {
          t = (x - linea.x1) / (linea.x2 - linea.x1);
          distancia = std::abs(y - (linea.y1 + t * (linea.y2 - linea.y1)));
        }
        const bool dentro = t >= 0 && t <= 1;
        // Coverage is kept in 256ths, so a pixel exactly one away may take one level.
        if (!dentro || distancia >= 1.5) {
          EXPECT_EQ(imagen.en(x, y), 255) << x << "," << y;
        } else if (distancia >= 1.0) {
          EXPECT_GE(imagen.en(x, y), 254) << x << "," << y;
        }
      }
    }
    // Along the line: the two pixels that share it hold about one pixel's worth of colour.
    const int desde = empinada ? static_cast<int>(std::ceil(std::max(0.0, std::min(linea.y1, linea.y2))))
                               : static_cast<int>(std::ceil(std::max(0.0, std::min(linea.x1, linea.x2))));
    const int hasta = empinada ? static_cast<int>(std::floor(std::min(59.0, std::max(linea.y1, linea.y2))))
                               : static_cast<int>(std::floor(std::min(99.0, std::max(linea.x1, linea.x2))));
    for (int k = desde; k <= hasta; ++k) {
      const double t = empinada ? (k - linea.y1) / (linea.y2 - linea.y1) : (k - linea.x1) / (linea.x2 - linea.x1);
      const double otro = empinada ? linea.x1 + t * (linea.x2 - linea.x1) : linea.y1 + t * (linea.y2 - linea.y1);
      if (otro < 0 || otro > (empinada ? 99.0 : 59.0)) {
        continue;  // this column (row) of the line is off the surface
      }
      const int base = static_cast<int>(std::floor(otro));
      int oscuridad = 0;
      for (int j = base - 1; j <= base + 2; ++j) {
        const int x = empinada ? j : k, y = empinada ? k : j;
        if (x >= 0 && x < 100 && y >= 0 && y < 60) {
          oscuridad += 255 - imagen.en(x, y);
        }
      }
      // The edges' grey is 0x6b: one full pixel of it darkens by 148.
      EXPECT_NEAR(oscuridad, 255 - 0x6B, 6) << "at " << k;
    }
  }
}

}  // namespace
}  // namespace atractores::resumen
#endif

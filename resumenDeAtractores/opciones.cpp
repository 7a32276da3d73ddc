#include "resumenDeAtractores/opciones.h"

#include <cstdlib>
#include <cstring>

#include "libAtractores/lectorDeResultados.h"
#include "libAtractores/opciones.h"
#include "resumenDeAtractores/dibujo.h"
#include "resumenDeAtractores/lienzo.h"

namespace atractores::resumen {

namespace {

// An attractor's index is below the number of nodes of the largest diagram read.
constexpr std::uint64_t INDICE_MAXIMO = (std::uint64_t{1} << NUMERO_MAXIMO_DE_CELDAS_LEIDAS) - 1;
static_assert(INDICE_MAXIMO < TODAS_LAS_CUENCAS, "no index stands for every basin");

// The table of the report's options, storing into `o`.
LineaDeOrdenes describirLineaDeOrdenes(OpcionesDeResumen* o) {
  return {"resumenDeAtractores",
          "DIRECTORIO",
          "el directorio de resultados",
          "el directorio de resultados de una regla, como resultados/n12/r110",
          {"DIRECTORIO"},
          "Comprueba el directorio de resultados de una regla (por ejemplo resultados/n12/r110) e informa de sus\n"
          "cuencas: una fila por atractor, los totales, los histogramas de niveles y de grados de entrada y el\n"
          "espectro de períodos.",
          {
              opcionMarca("--totales", &o->soloTotales, "sin las filas de los atractores"),
              opcionTexto("--cuencas", "ARCHIVO", &o->archivoDeCuencas,
                          "escribe, por cada nodo, el índice de su atractor en atractores.met\n"
                          "(un registro de 64 bits sin signo, little-endian, por nodo)"),
              opcionTexto("--svg", "ARCHIVO", &o->archivoSvg, "dibuja el campo de cuencas en SVG"),
              opcionTexto("--png", "ARCHIVO", &o->archivoPng,
                          "lo dibuja en PNG, a 300 ppp (si el programa se compiló con Cairo)"),
              opcionTexto("--pdf", "ARCHIVO", &o->archivoPdf, "lo dibuja en PDF (si el programa se compiló con Cairo)"),
              opcionTexto("--dot", "ARCHIVO", &o->archivoDot, "lo escribe como grafo de Graphviz"),
              opcionNumero("--cuenca", "I", &o->cuenca, 0, INDICE_MAXIMO,
                           "con --svg, --png, --pdf o --dot, solo la cuenca del atractor I"),
              opcionMarca("--comprimir", &o->comprimir,
                          "con --svg, --png o --pdf, una vez cada cuenca de árboles iguales (× k)"),
              opcionNumeroYTexto("--espacioTiempo", "I ARCHIVO", &o->atractorEspacioTiempo, 0, INDICE_MAXIMO,
                                 &o->archivoEspacioTiempo,
                                 "dibuja el atractor I en el tiempo (SVG o PDF si ARCHIVO termina en .svg o .pdf,\n"
                                 "si no PNG)"),
              opcionTexto("--desde", "NODO", &o->desde,
                          "con --espacioTiempo, desde NODO de la cuenca (un número, o sus N celdas en 0 y 1)\n"
                          "en lugar del menor nodo de la cuenca"),
              opcionNumero("--pasos", "K", &o->pasos, 1, PASOS_MAXIMOS_EN_ESPACIO_TIEMPO,
                           "con --espacioTiempo, K pasos en lugar del transitorio y una vuelta del ciclo"),
              opcionTexto("--idioma", "es|en", &o->idioma,
                          "los textos de los dibujos en español (por omisión) o en inglés"),
              opcionTexto("--ancho", "ANCHO", &o->ancho,
                          "el ancho impreso de los dibujos: 17cm (por omisión), 170mm, 6.7in, 480pt"),
              opcionTexto("--alto", "ALTO", &o->alto,
                          "el alto de una página: 24cm por omisión; un dibujo más alto va en varias páginas\n"
                          "en PDF y se rechaza en SVG y PNG"),
              opcionMarca("--sin-cunas", &o->sinCunas,
                          "cada nodo un punto, sin cuñas: el dibujo crece lo que haga falta dentro de la página"),
              opcionMarca("--sin-numeros", &o->sinNumeros, "sin los números de los nodos"),
              opcionMarca("--sin-leyenda", &o->sinLeyenda, "sin el título ni la leyenda"),
          }};
}

// The printed length `texto` in points ("17cm", "170mm", "6.7in", "480pt",
// or centimetres alone), from `minimo` to `maximo`. Returns 1, or 0.
int leerLongitud(const char* texto, double minimo, double maximo, double* puntos) {
  char* fin = nullptr;
  const double valor = std::strtod(texto, &fin);
  if (fin == texto || !(valor > 0)) {
    return 0;
  }
  const std::string unidad = fin;
  const double factor = unidad.empty() || unidad == "cm" ? PUNTOS_POR_CENTIMETRO
                        : unidad == "mm"                 ? PUNTOS_POR_CENTIMETRO / 10
                        : unidad == "in"                 ? PUNTOS_POR_PULGADA
                        : unidad == "pt"                 ? 1
                                                         : 0;
  *puntos = valor * factor;
  return *puntos >= minimo - 1e-9 && *puntos <= maximo + 1e-9 ? 1 : 0;
}

}  // namespace

Idioma leerIdioma(const OpcionesDeResumen* o) {
  return o->idioma != nullptr && std::strcmp(o->idioma, "en") == 0 ? Idioma::EN : Idioma::ES;
}

double leerAnchoImpreso(const OpcionesDeResumen* o) {
  double puntos = ANCHO_POR_DEFECTO;
  if (o->ancho != nullptr) {
    leerLongitud(o->ancho, ANCHO_MINIMO_DE_DIBUJO, ANCHO_MAXIMO_DE_DIBUJO, &puntos);
  }
  return puntos;
}

double leerAltoDePagina(const OpcionesDeResumen* o) {
  double puntos = ALTO_POR_DEFECTO;
  if (o->alto != nullptr) {
    leerLongitud(o->alto, ALTO_MINIMO_DE_DIBUJO, ALTO_MAXIMO_DE_DIBUJO, &puntos);
  }
  return puntos;
}

std::string textoDeAyuda() {
  OpcionesDeResumen o;
  return componerAyuda(describirLineaDeOrdenes(&o));
}

bool hayDibujoDeCuencas(const OpcionesDeResumen* o) {
  return o->archivoDot != nullptr || o->archivoSvg != nullptr || o->archivoPng != nullptr || o->archivoPdf != nullptr;
}

namespace {

bool terminaEn(const char* ruta, const char* extension) {
  const std::size_t n = std::strlen(ruta), e = std::strlen(extension);
  return n >= e && std::strcmp(ruta + n - e, extension) == 0;
}

}  // namespace

bool terminaEnSvg(const char* ruta) { return terminaEn(ruta, ".svg"); }

bool terminaEnPdf(const char* ruta) { return terminaEn(ruta, ".pdf"); }

int leerOpciones(int argc, const char* const* argv, OpcionesDeResumen* o, std::string* error) {
  *o = OpcionesDeResumen{};
  const LineaDeOrdenes linea = describirLineaDeOrdenes(o);
  if (leerLineaDeOrdenes(linea, argc, argv, &o->directorio, &o->ayuda, error) != 1) {
    return 0;
  }
  if (o->ayuda) {
    return 1;
  }
  if (o->directorio == nullptr) {
    *error = faltaElPosicional(linea);
    return 0;
  }
  const bool hayCuenca = o->cuenca != TODAS_LAS_CUENCAS;
  if (hayCuenca && !hayDibujoDeCuencas(o)) {
    *error = "--cuenca solo sirve con --svg, --png, --pdf o --dot.";
    return 0;
  }
  if (o->comprimir &&
      (hayCuenca || (o->archivoSvg == nullptr && o->archivoPng == nullptr && o->archivoPdf == nullptr))) {
    *error = "--comprimir solo sirve con --svg, --png o --pdf, para el campo entero.";
    return 0;
  }
  if (o->idioma != nullptr && std::strcmp(o->idioma, "es") != 0 && std::strcmp(o->idioma, "en") != 0) {
    *error = std::string("El idioma de --idioma debe ser es o en: ") + o->idioma + ".";
    return 0;
  }
  double puntos = 0;
  if (o->ancho != nullptr && leerLongitud(o->ancho, ANCHO_MINIMO_DE_DIBUJO, ANCHO_MAXIMO_DE_DIBUJO, &puntos) != 1) {
    *error = std::string("El ancho de --ancho debe ir de 5cm a 120cm, en cm, mm, in o pt: ") + o->ancho + ".";
    return 0;
  }
  if (o->alto != nullptr && leerLongitud(o->alto, ALTO_MINIMO_DE_DIBUJO, ALTO_MAXIMO_DE_DIBUJO, &puntos) != 1) {
    *error = std::string("El alto de --alto debe ir de 5cm a 270cm, en cm, mm, in o pt: ") + o->alto + ".";
    return 0;
  }
  if ((o->desde != nullptr || o->pasos != 0) && o->archivoEspacioTiempo == nullptr) {
    *error = "--desde y --pasos solo sirven con --espacioTiempo.";
    return 0;
  }
  const bool pideCairo = o->archivoPng != nullptr || o->archivoPdf != nullptr ||
                         (o->archivoEspacioTiempo != nullptr && !terminaEnSvg(o->archivoEspacioTiempo));
  if (pideCairo && !HAY_CAIRO) {
    *error = "Este programa se compiló sin Cairo: no escribe PNG ni PDF; use --svg (o un ARCHIVO .svg).";
    return 0;
  }
  return 1;
}

}  // namespace atractores::resumen

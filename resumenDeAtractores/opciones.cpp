#include "resumenDeAtractores/opciones.h"

#include <cstdlib>
#include <cstring>

#include "libAtractores/idioma.h"
#include "libAtractores/argumentos.h"
#include "libAtractores/lectorDeResultados.h"
#include "libAtractores/utilidades.h"
#include "libAtractores/opciones.h"
#include "resumenDeAtractores/dibujo.h"
#include "resumenDeAtractores/lienzo.h"

namespace atractores::resumen {

namespace {

// An attractor's index is below the number of nodes of the largest diagram read.
constexpr std::uint64_t INDICE_MAXIMO = (std::uint64_t{1} << NUMERO_MAXIMO_DE_CELDAS_LEIDAS) - 1;
static_assert(INDICE_MAXIMO < TODAS_LAS_CUENCAS, "no index stands for every basin");

// The table of the report's options, storing into `o`: the report of a
// directory (form 0), or the space-time picture of a rule from a node of
// any ring (form 1), which the last options and those that it shares serve.
LineaDeOrdenes describirLineaDeOrdenes(OpcionesDeResumen* o) {
  LineaDeOrdenes linea{"resumenDeAtractores",
          "DIRECTORIO",
          enIdioma("el directorio de resultados", "the result directory"),
          enIdioma("el directorio de resultados de una regla, como resultados/n12/r110",
                   "the result directory of one rule, such as resultados/n12/r110"),
          {"DIRECTORIO", "--trayectoria ARCHIVO --regla R --celdas N --desde NODO"},
          enIdioma("Comprueba el directorio de resultados de una regla (por ejemplo resultados/n12/r110) e informa de "
                   "sus\n"
                   "cuencas: una fila por atractor, los totales, los histogramas de niveles y de grados de entrada y el\n"
                   "espectro de períodos.",
                   "Checks the result directory of one rule (for example resultados/n12/r110) and reports its basins:\n"
                   "one row per attractor, the totals, the histograms of levels and in-degrees and the spectrum of\n"
                   "periods. Messages and the report in English with --idioma en or ATRACTORES_IDIOMA=en."),
          {
              opcionMarca("--totales", &o->soloTotales, enIdioma("sin las filas de los atractores", "without the attractors' rows")),
              opcionTexto("--cuencas", "ARCHIVO", &o->archivoDeCuencas,
                          enIdioma("escribe, por cada nodo, el índice de su atractor en atractores.met\n"
                                   "(un registro de 64 bits sin signo, little-endian, por nodo)",
                                   "writes, for every node, the index of its attractor in atractores.met\n"
                                   "(one unsigned 64-bit little-endian record per node)")),
              opcionTexto("--svg", "ARCHIVO", &o->archivoSvg, enIdioma("dibuja el campo de cuencas en SVG", "draws the basin field as SVG")),
              opcionTexto("--png", "ARCHIVO", &o->archivoPng,
                          enIdioma("lo dibuja en PNG, a 300 ppp (si el programa se compiló con Cairo)",
                                   "draws it as PNG, at 300 dpi (when the program was built with Cairo)")),
              opcionTexto("--pdf", "ARCHIVO", &o->archivoPdf, enIdioma("lo dibuja en PDF (si el programa se compiló con Cairo)",
                                   "draws it as PDF (when the program was built with Cairo)")),
              opcionTexto("--dot", "ARCHIVO", &o->archivoDot, enIdioma("lo escribe como grafo de Graphviz", "writes it as a Graphviz graph")),
              opcionNumero("--cuenca", "I", &o->cuenca, 0, INDICE_MAXIMO,
                           enIdioma("con --svg, --png, --pdf o --dot, solo la cuenca del atractor I",
                                    "with --svg, --png, --pdf or --dot, only the basin of attractor I")),
              opcionMarca("--comprimir", &o->comprimir,
                          enIdioma("con --svg, --png o --pdf, una vez cada cuenca de árboles iguales (× k)",
                                   "with --svg, --png or --pdf, each basin with the same trees once (× k)")),
              opcionNumeroYTexto("--espacioTiempo", "I ARCHIVO", &o->atractorEspacioTiempo, 0, INDICE_MAXIMO,
                                 &o->archivoEspacioTiempo,
                                 enIdioma("dibuja el atractor I en el tiempo (SVG o PDF si ARCHIVO termina en .svg o "
                                          ".pdf,\nsi no PNG)",
                                          "draws attractor I in time (SVG or PDF when ARCHIVO ends in .svg or .pdf,\n"
                                          "else PNG)")),
              opcionTexto("--desde", "NODO", &o->desde,
                          enIdioma("con --espacioTiempo, desde NODO de la cuenca (un número, o sus N celdas en 0 y 1)\n"
                                   "en lugar del menor nodo de la cuenca",
                                   "with --espacioTiempo, from NODO of the basin (a number, or its N cells as 0 and 1)\n"
                                   "instead of the basin's least node")),
              opcionNumero("--pasos", "K", &o->pasos, 1, PASOS_MAXIMOS_EN_ESPACIO_TIEMPO,
                           enIdioma("con --espacioTiempo, K pasos en lugar del transitorio y una vuelta del ciclo",
                                    "with --espacioTiempo, K steps instead of the transient and one turn of the cycle")),
              opcionTexto("--idioma", "es|en", &o->idioma,
                          enIdioma("los mensajes, el informe y los dibujos en español (por omisión, o\n"
                                   "ATRACTORES_IDIOMA=en) o en inglés",
                                   "the messages, the report and the pictures in Spanish (the default, unless\n"
                                   "ATRACTORES_IDIOMA=en) or English")),
              opcionTexto("--ancho", "ANCHO", &o->ancho,
                          enIdioma("el ancho impreso de los dibujos: 17cm (por omisión), 170mm, 6.7in, 480pt",
                                   "the pictures' printed width: 17cm (the default), 170mm, 6.7in, 480pt")),
              opcionTexto("--alto", "ALTO", &o->alto,
                          enIdioma("el alto de una página: 24cm por omisión; un dibujo más alto va en varias páginas\n"
                                   "en PDF y se rechaza en SVG y PNG",
                                   "a page's height: 24cm by default; a taller picture takes several pages\n"
                                   "as PDF and is refused as SVG and PNG")),
              opcionMarca("--sin-cunas", &o->sinCunas,
                          enIdioma("cada nodo un punto, sin cuñas: el dibujo crece lo que haga falta dentro de la página",
                                   "every node a dot, without wedges: the picture grows as it must within the page")),
              opcionTexto("--etiquetas", "numeros|celdas", &o->etiquetas,
                          enIdioma("lo que lleva cada nodo, cuando cabe: su número (por omisión) o sus celdas\n"
                                   "(hasta N = 10)",
                                   "what each node carries, where it fits: its number (the default) or its cells\n"
                                   "(up to N = 10)")),
              opcionMarca("--sin-numeros", &o->sinNumeros, enIdioma("sin los números de los nodos", "without the nodes' numbers")),
              opcionMarca("--sin-leyenda", &o->sinLeyenda, enIdioma("sin el título ni la leyenda", "without the title and the legend")),
              opcionTexto("--trayectoria", "ARCHIVO", &o->archivoDeTrayectoria,
                          enIdioma("sin directorio: dibuja en el tiempo la regla R en un anillo de N celdas desde\n"
                                   "NODO (de 2 a 63 celdas; SVG, PDF o PNG como --espacioTiempo)",
                                   "without a directory: draws rule R in time on a ring of N cells from NODO\n"
                                   "(2 to 63 cells; SVG, PDF or PNG as --espacioTiempo)")),
              opcionNumero("--regla", "R", &o->regla, 0, 255, enIdioma("con --trayectoria, la regla elemental",
                                                                       "with --trayectoria, the elementary rule")),
              opcionNumero("--celdas", "N", &o->celdas, 2, 63, enIdioma("con --trayectoria, las celdas del anillo",
                                                                        "with --trayectoria, the ring's cells")),
          }};
  for (OpcionDeLinea& opcion : linea.opciones) {
    const std::string nombre = opcion.nombre;
    const bool deTrayectoria = nombre == "--trayectoria" || nombre == "--regla" || nombre == "--celdas";
    // Those of form 1's head are not listed again among its options.
    const bool compartida = nombre == "--pasos" || nombre == "--idioma" || nombre == "--ancho" || nombre == "--alto";
    opcion = soloEnLasFormas(opcion, deTrayectoria ? 0u : compartida ? 3u : 1u);
  }
  return linea;
}

// The refusal of a PNG or PDF by a build without Cairo.
const char* sinCairo() {
  return enIdioma("Este programa se compiló sin Cairo: no escribe PNG ni PDF; use --svg (o un ARCHIVO .svg).",
                  "This program was built without Cairo: it cannot write PNG or PDF; use --svg (or a .svg ARCHIVO).");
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
  if (o->idioma == nullptr) {
    return leerIdiomaDelEntorno() ? Idioma::EN : Idioma::ES;
  }
  return std::strcmp(o->idioma, "en") == 0 ? Idioma::EN : Idioma::ES;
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

FormatoDeDibujo formatoDeRuta(const char* ruta) {
  return terminaEnSvg(ruta) ? FormatoDeDibujo::SVG : terminaEnPdf(ruta) ? FormatoDeDibujo::PDF : FormatoDeDibujo::PNG;
}

namespace {

// The space-time picture of a rule without a directory: --regla, --celdas and
// --desde given, the node within the ring, no option of the report's.
int comprobarTrayectoria(OpcionesDeResumen* o, std::string* error) {
  if (o->directorio != nullptr || o->regla == SIN_VALOR || o->celdas == SIN_VALOR || o->desde == nullptr) {
    *error = enIdioma("--trayectoria va sin directorio, con --regla R, --celdas N y --desde NODO.",
                      "--trayectoria goes without a directory, with --regla R, --celdas N and --desde NODO.");
    return 0;
  }
  if (o->soloTotales || o->archivoDeCuencas != nullptr || hayDibujoDeCuencas(o) || o->archivoEspacioTiempo != nullptr ||
      o->cuenca != TODAS_LAS_CUENCAS || o->comprimir || o->sinCunas || o->sinNumeros || o->sinLeyenda ||
      o->etiquetas != nullptr) {
    *error = enIdioma("--trayectoria solo se combina con --desde, --pasos, --idioma, --ancho y --alto.",
                      "--trayectoria only goes with --desde, --pasos, --idioma, --ancho and --alto.");
    return 0;
  }
  const auto n = static_cast<std::uint32_t>(o->celdas);
  const std::uint64_t mayor = (std::uint64_t{1} << n) - 1;
  const std::size_t largo = std::strlen(o->desde);
  if (largo == n && std::strspn(o->desde, "01") == largo) {
    o->nodoDeTrayectoria = deArregloBooleanoAEntero(o->desde, n);
  } else if (leerDecimal(o->desde, mayor, &o->nodoDeTrayectoria) != 1) {
    *error = std::string(enIdioma("El nodo de --desde debe ser un número de 0 a ", "The node of --desde must be a number from 0 to ")) +
             std::to_string(mayor) + enIdioma(" o sus ", " or its ") + std::to_string(n) +
             enIdioma(" celdas en 0 y 1: ", " cells as 0 and 1: ") + o->desde + ".";
    return 0;
  }
  if (!terminaEnSvg(o->archivoDeTrayectoria) && !HAY_CAIRO) {
    *error = sinCairo();
    return 0;
  }
  return 1;
}

}  // namespace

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
  if (o->archivoDeTrayectoria != nullptr) {
    return comprobarTrayectoria(o, error);
  }
  if (o->regla != SIN_VALOR || o->celdas != SIN_VALOR) {
    *error = enIdioma("--regla y --celdas solo sirven con --trayectoria.", "--regla and --celdas only go with --trayectoria.");
    return 0;
  }
  if (o->directorio == nullptr) {
    *error = faltaElPosicional(linea);
    return 0;
  }
  const bool hayCuenca = o->cuenca != TODAS_LAS_CUENCAS;
  if (hayCuenca && !hayDibujoDeCuencas(o)) {
    *error = enIdioma("--cuenca solo sirve con --svg, --png, --pdf o --dot.",
                      "--cuenca only goes with --svg, --png, --pdf or --dot.");
    return 0;
  }
  if (o->comprimir &&
      (hayCuenca || (o->archivoSvg == nullptr && o->archivoPng == nullptr && o->archivoPdf == nullptr))) {
    *error = enIdioma("--comprimir solo sirve con --svg, --png o --pdf, para el campo entero.",
                      "--comprimir only goes with --svg, --png or --pdf, for the whole field.");
    return 0;
  }
  if (o->idioma != nullptr && std::strcmp(o->idioma, "es") != 0 && std::strcmp(o->idioma, "en") != 0) {
    *error = std::string(enIdioma("El idioma de --idioma debe ser es o en: ", "The language of --idioma must be es or en: ")) +
             o->idioma + ".";
    return 0;
  }
  double puntos = 0;
  if (o->ancho != nullptr && leerLongitud(o->ancho, ANCHO_MINIMO_DE_DIBUJO, ANCHO_MAXIMO_DE_DIBUJO, &puntos) != 1) {
    *error = std::string(enIdioma("El ancho de --ancho debe ir de 5cm a 120cm, en cm, mm, in o pt: ",
                                  "The width of --ancho must be from 5cm to 120cm, in cm, mm, in or pt: ")) +
             o->ancho + ".";
    return 0;
  }
  if (o->alto != nullptr && leerLongitud(o->alto, ALTO_MINIMO_DE_DIBUJO, ALTO_MAXIMO_DE_DIBUJO, &puntos) != 1) {
    *error = std::string(enIdioma("El alto de --alto debe ir de 5cm a 270cm, en cm, mm, in o pt: ",
                                  "The height of --alto must be from 5cm to 270cm, in cm, mm, in or pt: ")) +
             o->alto + ".";
    return 0;
  }
  if (o->etiquetas != nullptr && std::strcmp(o->etiquetas, "numeros") != 0 && std::strcmp(o->etiquetas, "celdas") != 0) {
    *error = std::string(enIdioma("Las etiquetas de --etiquetas deben ser numeros o celdas: ",
                                  "The labels of --etiquetas must be numeros or celdas: ")) +
             o->etiquetas + ".";
    return 0;
  }
  if ((o->desde != nullptr || o->pasos != 0) && o->archivoEspacioTiempo == nullptr) {
    *error = enIdioma("--desde y --pasos solo sirven con --espacioTiempo.",
                      "--desde and --pasos only go with --espacioTiempo.");
    return 0;
  }
  const bool pideCairo = o->archivoPng != nullptr || o->archivoPdf != nullptr ||
                         (o->archivoEspacioTiempo != nullptr && !terminaEnSvg(o->archivoEspacioTiempo));
  if (pideCairo && !HAY_CAIRO) {
    *error = sinCairo();
    return 0;
  }
  return 1;
}

}  // namespace atractores::resumen

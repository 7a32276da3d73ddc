#include "resumenDeAtractores/opciones.h"

#include <cstring>

#include "libAtractores/lectorDeResultados.h"
#include "libAtractores/opciones.h"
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
              opcionTexto("--png", "ARCHIVO", &o->archivoPng, "lo dibuja en PNG (si el programa se compiló con Cairo)"),
              opcionTexto("--dot", "ARCHIVO", &o->archivoDot, "lo escribe como grafo de Graphviz"),
              opcionNumero("--cuenca", "I", &o->cuenca, 0, INDICE_MAXIMO,
                           "con --svg, --png o --dot, solo la cuenca del atractor I"),
              opcionMarca("--comprimir", &o->comprimir,
                          "con --svg o --png, una cuenca por cada clase de cuencas simétricas"),
              opcionNumeroYTexto("--espacioTiempo", "I ARCHIVO", &o->atractorEspacioTiempo, 0, INDICE_MAXIMO,
                                 &o->archivoEspacioTiempo,
                                 "dibuja el atractor I en el tiempo (SVG si ARCHIVO termina en .svg, si no PNG)"),
          }};
}

}  // namespace

std::string textoDeAyuda() {
  OpcionesDeResumen o;
  return componerAyuda(describirLineaDeOrdenes(&o));
}

bool hayDibujoDeCuencas(const OpcionesDeResumen* o) {
  return o->archivoDot != nullptr || o->archivoSvg != nullptr || o->archivoPng != nullptr;
}

bool terminaEnSvg(const char* ruta) {
  const std::size_t n = std::strlen(ruta);
  return n >= 4 && std::strcmp(ruta + n - 4, ".svg") == 0;
}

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
    *error = "--cuenca solo sirve con --svg, --png o --dot.";
    return 0;
  }
  if (o->comprimir && (hayCuenca || (o->archivoSvg == nullptr && o->archivoPng == nullptr))) {
    *error = "--comprimir solo sirve con --svg o --png, para el campo entero.";
    return 0;
  }
  const bool pideCairo =
      o->archivoPng != nullptr || (o->archivoEspacioTiempo != nullptr && !terminaEnSvg(o->archivoEspacioTiempo));
  if (pideCairo && !HAY_CAIRO) {
    *error = "Este programa se compiló sin Cairo: no escribe PNG; use --svg (o un ARCHIVO .svg).";
    return 0;
  }
  return 1;
}

}  // namespace atractores::resumen

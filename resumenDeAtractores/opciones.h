// The command line of resumenDeAtractores, on the option scanner of
// libAtractores/opciones.h:
//
//   resumenDeAtractores DIRECTORIO [--totales] [--cuencas ARCHIVO] [--svg ARCHIVO] [--png ARCHIVO]
//                       [--pdf ARCHIVO] [--dot ARCHIVO] [--cuenca I] [--comprimir]
//                       [--espacioTiempo I ARCHIVO] [--desde NODO] [--pasos K]
//                       [--idioma es|en] [--ancho ANCHO] [--alto ALTO] [--sin-cunas]
//                       [--etiquetas numeros|celdas] [--sin-numeros] [--sin-leyenda]
//   resumenDeAtractores --trayectoria ARCHIVO --regla R --celdas N --desde NODO [--pasos K]
//                       [--idioma es|en] [--ancho ANCHO] [--alto ALTO]
//   resumenDeAtractores --help
#pragma once

#include <cstdint>
#include <string>

#include "resumenDeAtractores/disposicion.h"
#include "resumenDeAtractores/lienzo.h"

namespace atractores::resumen {

// A number option not given.
inline constexpr std::uint64_t SIN_VALOR = UINT64_MAX;

struct OpcionesDeResumen {
  bool ayuda = false;                      // --help: print the help, nothing else
  const char* directorio = nullptr;        // the rule's result directory
  bool soloTotales = false;                // the report without the attractors' rows
  const char* archivoDeCuencas = nullptr;  // null: no basin file
  const char* archivoDot = nullptr;        // null: no such picture
  const char* archivoSvg = nullptr;
  const char* archivoPng = nullptr;
  const char* archivoPdf = nullptr;
  const char* idioma = nullptr;  // "es" or "en" (checked); null: ATRACTORES_IDIOMA's, Spanish but for "en"
  const char* ancho = nullptr;   // "17cm", "170mm", "6.7in", "480pt", or cm alone (checked); null: 17 cm
  const char* alto = nullptr;    // a page's height, as `ancho` (checked); null: 24 cm
  bool sinCunas = false;         // every node a dot
  const char* etiquetas = nullptr;  // "numeros" or "celdas" (checked); null: numbers
  // The space-time picture of a rule without a directory: --trayectoria
  // ARCHIVO, --regla R, --celdas N and --desde NODO, read into nodoDeTrayectoria.
  const char* archivoDeTrayectoria = nullptr;
  std::uint64_t regla = SIN_VALOR;
  std::uint64_t celdas = SIN_VALOR;
  std::uint64_t nodoDeTrayectoria = 0;
  const char* desde = nullptr;   // the space-time picture's start: a node, or its N cells as 0/1
  std::uint64_t pasos = 0;       // the space-time picture's rows; 0: the transient and one turn
  bool sinNumeros = false;
  bool sinLeyenda = false;
  const char* archivoEspacioTiempo = nullptr;
  std::uint64_t cuenca = TODAS_LAS_CUENCAS;  // the one basin drawn, or every one
  std::uint64_t atractorEspacioTiempo = 0;
  bool comprimir = false;  // one basin per class of identical basins
};

// The help: the usage, what the report holds and every option, UTF-8, in
// the messages' language.
std::string textoDeAyuda();

// Reads the command line into `o`. Returns 1, or 0 with `*error` set to one
// line (UTF-8, no newline) that names the bad option or value. With --help
// anywhere it returns 1 with `ayuda` set and reads nothing else.
int leerOpciones(int argc, const char* const* argv, OpcionesDeResumen* o, std::string* error);

// Whether a picture of the basin field (SVG, PNG, PDF or DOT) is asked for.
bool hayDibujoDeCuencas(const OpcionesDeResumen* o);

// The pictures' language and printed width (points) asked for in `o`, checked by leerOpciones.
Idioma leerIdioma(const OpcionesDeResumen* o);
double leerAnchoImpreso(const OpcionesDeResumen* o);
double leerAltoDePagina(const OpcionesDeResumen* o);

// Whether `ruta` ends in ".svg" (".pdf"): the space-time picture's format,
// PNG for any other name.
bool terminaEnSvg(const char* ruta);
bool terminaEnPdf(const char* ruta);
// The format that the name `ruta` asks for: SVG, PDF, or PNG for any other name.
FormatoDeDibujo formatoDeRuta(const char* ruta);

}  // namespace atractores::resumen

// The command line of resumenDeAtractores, on the option scanner of
// libAtractores/opciones.h:
//
//   resumenDeAtractores DIRECTORIO [--totales] [--cuencas ARCHIVO] [--svg ARCHIVO] [--png ARCHIVO]
//                       [--dot ARCHIVO] [--cuenca I] [--comprimir] [--espacioTiempo I ARCHIVO]
//   resumenDeAtractores --help
#pragma once

#include <cstdint>
#include <string>

#include "resumenDeAtractores/disposicion.h"

namespace atractores::resumen {

struct OpcionesDeResumen {
  bool ayuda = false;                      // --help: print the help, nothing else
  const char* directorio = nullptr;        // the rule's result directory
  bool soloTotales = false;                // the report without the attractors' rows
  const char* archivoDeCuencas = nullptr;  // null: no basin file
  const char* archivoDot = nullptr;        // null: no such picture
  const char* archivoSvg = nullptr;
  const char* archivoPng = nullptr;
  const char* archivoEspacioTiempo = nullptr;
  std::uint64_t cuenca = TODAS_LAS_CUENCAS;  // the one basin drawn, or every one
  std::uint64_t atractorEspacioTiempo = 0;
  bool comprimir = false;  // one basin per class of symmetric basins
};

// The help: the usage, what the report holds and every option, UTF-8.
std::string textoDeAyuda();

// Reads the command line into `o`. Returns 1, or 0 with `*error` set to one
// line (UTF-8, no newline) that names the bad option or value. With --help
// anywhere it returns 1 with `ayuda` set and reads nothing else.
int leerOpciones(int argc, const char* const* argv, OpcionesDeResumen* o, std::string* error);

// Whether a picture of the basin field (SVG, PNG or DOT) is asked for.
bool hayDibujoDeCuencas(const OpcionesDeResumen* o);

// Whether `ruta` ends in ".svg": the space-time picture's format.
bool terminaEnSvg(const char* ruta);

}  // namespace atractores::resumen

// The command line of the tools (resumenDeAtractores, espacioDeReglas): each
// tool lists its options in one table, one entry per option, and one
// scanner reads any such table and words every fault the same way; the
// usage and the help are composed from the same table.
//
//   programa [POSICIONAL] [--marca] [--opcion VALOR] [--opcion I VALOR] ...
//
// The positional argument and the options come in any order. An option's
// values are the arguments after it, whatever they look like. Any other
// argument that starts with '-' (not "-" alone) is an unknown option.
// --help anywhere: the help, and nothing else is read. The faults, one line
// each, with the option or value they name:
//
//   Opción desconocida: --gif (--help muestra el uso).
//   La opción --svg aparece más de una vez.
//   Falta el valor de la opción --svg.
//   El valor de la opción --svg está vacío.
//   Valor no válido de la opción --hilos: 0 (se acepta un número entero de 1 a 1024).
//   Sobra el argumento x: el directorio de resultados ya es resultados/n5/r30.
//   Falta el directorio de resultados (--help muestra el uso).
//
// A tool prints them on standard error and ends with status 1; the help
// goes to standard output, with status 0. Every text is UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace atractores {

inline constexpr unsigned TODAS_LAS_FORMAS = ~0U;

// One option of a table. Its values, in order: a number when `numero` is
// set, then a text when `texto` is set; none when neither is (a flag).
struct OpcionDeLinea {
  const char* nombre;     // "--svg"
  const char* valores;    // the values' names in the usage and the help ("ARCHIVO", "I ARCHIVO"); null for a flag
  const char* ayuda;      // the help's text; '\n' starts a new line under the first
  bool* dada;             // null, or set to true when the option is given
  std::uint64_t* numero;  // null, or the first value, a decimal from `minimo` to `maximo`
  std::uint64_t minimo;
  std::uint64_t maximo;
  const char** texto;  // null, or the last value as given, never empty
  unsigned formas;     // bit k: listed in the usage line of form k
};

// One line each, for the tools' tables.
OpcionDeLinea opcionMarca(const char* nombre, bool* dada, const char* ayuda);
OpcionDeLinea opcionTexto(const char* nombre, const char* valor, const char** texto, const char* ayuda);
OpcionDeLinea opcionNumero(const char* nombre, const char* valor, std::uint64_t* numero, std::uint64_t minimo,
                           std::uint64_t maximo, const char* ayuda);
OpcionDeLinea opcionNumeroYTexto(const char* nombre, const char* valores, std::uint64_t* numero, std::uint64_t minimo,
                                 std::uint64_t maximo, const char** texto, const char* ayuda);

// The option, listed only in the usage lines of the forms in `formas`.
OpcionDeLinea soloEnLasFormas(OpcionDeLinea opcion, unsigned formas);

// A tool's command line: its name, its positional argument, the forms of
// its usage (each a head such as "N" or "--toro L", followed by the options
// of that form) and its options. --help is added by the scanner.
struct LineaDeOrdenes {
  const char* programa;                  // "espacioDeReglas"
  const char* posicional;                // "N", its name in the help's list
  const char* descripcionDelPosicional;  // "el tamaño N del anillo", for the faults
  const char* ayudaDelPosicional;
  std::vector<const char*> formas;  // the heads of the usage lines
  const char* descripcion;          // the help's paragraph between the usage and the list
  std::vector<OpcionDeLinea> opciones;
};

// Reads argv[1 .. argc-1]. Returns 1 with every option given stored through
// its entry, `*posicional` the positional argument (null when there is none)
// and `*ayuda` whether --help came; or 0 with `*error` set to the line of the
// first fault (no newline). With --help nothing else is read or stored.
int leerLineaDeOrdenes(const LineaDeOrdenes& linea, int argc, const char* const* argv, const char** posicional,
                       bool* ayuda, std::string* error);

// "Falta el directorio de resultados (--help muestra el uso)."
std::string faltaElPosicional(const LineaDeOrdenes& linea);

// "Uso: programa FORMA [--opcion VALOR] ...", one line per form, then the
// paragraph, then one line per option (the positional first, --help last)
// with its help in one column. Ends with a newline.
std::string componerAyuda(const LineaDeOrdenes& linea);

}  // namespace atractores

// The table of espacioDeReglas on the console: the columns of the CSV
// (filaDeRegla/csv.h), in the same order, under these headings:
//   n  regla  clase  tamClase  atractores  órbitas  enAtractores  jardínEdén
//   nivelMáx  cuencaMayor  fracción  gradoMáx  segundos  espectro
// Every column but the spectrum, which comes last, is aligned. UTF-8.
#pragma once

#include <cstdint>
#include <string>

#include "filaDeRegla/csv.h"

namespace atractores::espacio {

// Column widths for the console: the numbers of a diagram of up to
// 2^celdasMaximas nodes and rule names of up to `anchoDeNombre` characters
// fit without moving the columns.
struct AnchosDeTabla {
  int tamano;
  int nombre;
  int numero;
};
AnchosDeTabla calcularAnchosDeTabla(std::uint32_t celdasMaximas, std::size_t anchoDeNombre);

// The heading line and one row, each ending in a newline.
std::string escribirEncabezadoDeConsola(const AnchosDeTabla& anchos);
std::string escribirFilaDeConsola(const AnchosDeTabla& anchos, const FilaDeTabla& fila);

}  // namespace atractores::espacio

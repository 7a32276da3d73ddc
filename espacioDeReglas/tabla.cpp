/*
 * Builds the console table as strings and prints nothing itself. The widths are computed once,
 * from the largest diagram and the longest rule name; the heading line and every row then take
 * their column widths from the same function, which keeps them aligned. Cells are padded on the
 * left, except the last column, which is appended as it is.
 */
#include "espacioDeReglas/tabla.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

#include "libAtractores/idioma.h"

namespace atractores::espacio {

namespace {

// Characters on screen: UTF-8 continuation bytes take no column.
int anchoVisible(const std::string& texto) {
  // Continuation bytes have the form 10xxxxxx, so "órbitas" counts as 7 columns although it takes
  // 8 bytes.
  return static_cast<int>(
      std::count_if(texto.begin(), texto.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void agregarAlineado(std::string* linea, const std::string& texto, int ancho) {
  // Text wider than its column is written whole and shifts the rest of the line; the clamp to 0
  // keeps a negative difference from becoming a huge size_t.
  if (!linea->empty()) {
    *linea += "  ";
  }
  linea->append(static_cast<std::size_t>(std::max(0, ancho - anchoVisible(texto))), ' ');
  *linea += texto;
}

// The console's headings, in the order of the CSV's columns, in Spanish
// and in English.
constexpr const char* COLUMNAS_ES[] = {
    "n",        "regla",       "clase",    "tamClase", "atractores", "órbitas",  "enAtractores",
    "jardínEdén", "nivelMáx",  "cuencaMayor", "fracción", "gradoMáx", "segundos", "espectro",
};
constexpr const char* COLUMNAS_EN[] = {
    "n",         "rule",     "class",      "classSize", "attractors", "orbits",  "onAttractors",
    "gardenEden", "maxLevel", "maxBasin", "share",     "maxInDeg",   "seconds", "spectrum",
};
// Both arrays are indexed by the same column number, so a heading missing from either stops the
// build.
static_assert(std::size(COLUMNAS_ES) == NUMERO_DE_COLUMNAS && std::size(COLUMNAS_EN) == NUMERO_DE_COLUMNAS,
              "one heading per column");

const char* encabezado(std::size_t columna) { return enIdioma(COLUMNAS_ES[columna], COLUMNAS_EN[columna]); }

int anchoDeColumna(const AnchosDeTabla& anchos, std::size_t columna) {
  const int propio = anchoVisible(encabezado(columna));
  // The cases are positions in the heading arrays and must move with them. Column 3 holds at most
  // 4, so its heading is always wide enough.
  switch (columna) {
    case 0:
      return std::max(propio, anchos.tamano);
    case 1:
    case 2:
      return std::max(propio, anchos.nombre);
    case 3:
      return propio;
    case 10:
    case 12:
      return std::max(propio, 8);
    default:
      return std::max(propio, anchos.numero);
  }
}

}  // namespace

// `celdasMaximas` must stay below 64 for the shift. With 24 cells the largest number is 16777216,
// so numeric columns get 8 characters.
AnchosDeTabla calcularAnchosDeTabla(std::uint32_t celdasMaximas, std::size_t anchoDeNombre) {
  return {2, static_cast<int>(anchoDeNombre),
          static_cast<int>(std::to_string(std::uint64_t{1} << celdasMaximas).size())};
}

std::string escribirEncabezadoDeConsola(const AnchosDeTabla& anchos) {
  std::string linea;
  const std::size_t ultima = NUMERO_DE_COLUMNAS - 1;
  for (std::size_t c = 0; c < ultima; ++c) {
    agregarAlineado(&linea, encabezado(c), anchoDeColumna(anchos, c));
  }
  return linea + "  " + encabezado(ultima) + "\n";
}

std::string escribirFilaDeConsola(const AnchosDeTabla& anchos, const FilaDeTabla& fila) {
  const std::vector<std::string> textos = textosDeFila(fila);
  std::string linea;
  // Texts meet their headings by position alone.
  for (std::size_t c = 0; c + 1 < textos.size(); ++c) {
    agregarAlineado(&linea, textos[c], anchoDeColumna(anchos, c));
  }
  return linea + "  " + textos.back() + "\n";
}

}  // namespace atractores::espacio

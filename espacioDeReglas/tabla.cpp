#include "espacioDeReglas/tabla.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <vector>

namespace atractores::espacio {

namespace {

// Characters on screen: UTF-8 continuation bytes take no column.
int anchoVisible(const std::string& texto) {
  return static_cast<int>(
      std::count_if(texto.begin(), texto.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

void agregarAlineado(std::string* linea, const std::string& texto, int ancho) {
  if (!linea->empty()) {
    *linea += "  ";
  }
  linea->append(static_cast<std::size_t>(std::max(0, ancho - anchoVisible(texto))), ' ');
  *linea += texto;
}

std::string decimales(double valor, int cifras) {
  char texto[64];
  std::snprintf(texto, sizeof texto, "%.*f", cifras, valor);
  return texto;
}

struct Columna {
  const char* consola;
  const char* csv;
};
constexpr Columna COLUMNAS[] = {
    {"n", "n"},
    {"regla", "regla"},
    {"clase", "clase"},
    {"tamClase", "tamano_clase"},
    {"atractores", "atractores"},
    {"órbitas", "orbitas"},
    {"enAtractores", "nodos_en_atractores"},
    {"jardínEdén", "jardin_eden"},
    {"nivelMáx", "nivel_maximo"},
    {"cuencaMayor", "cuenca_mayor"},
    {"fracción", "fraccion_cuenca_mayor"},
    {"gradoMáx", "grado_entrada_maximo"},
    {"segundos", "segundos"},
    {"espectro", "espectro"},
};

// The fields of a row as text, in the order of COLUMNAS.
std::vector<std::string> textosDeFila(const FilaDeTabla& f) {
  return {std::to_string(f.tamano),
          f.regla,
          f.clase,
          std::to_string(f.tamanoDeClase),
          std::to_string(f.atractores),
          std::to_string(f.orbitas),
          std::to_string(f.nodosEnAtractores),
          std::to_string(f.jardinesDelEden),
          std::to_string(f.nivelMaximo),
          std::to_string(f.cuencaMayor),
          decimales(f.fraccionDeCuencaMayor, 6),
          std::to_string(f.gradoDeEntradaMaximo),
          decimales(f.segundos, 3),
          f.espectro};
}

int anchoDeColumna(const AnchosDeTabla& anchos, std::size_t columna) {
  const int propio = anchoVisible(COLUMNAS[columna].consola);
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

AnchosDeTabla calcularAnchosDeTabla(std::uint32_t celdasMaximas, std::size_t anchoDeNombre) {
  return {2, static_cast<int>(anchoDeNombre),
          static_cast<int>(std::to_string(std::uint64_t{1} << celdasMaximas).size())};
}

std::string escribirEncabezadoDeConsola(const AnchosDeTabla& anchos) {
  std::string linea;
  const std::size_t ultima = std::size(COLUMNAS) - 1;
  for (std::size_t c = 0; c < ultima; ++c) {
    agregarAlineado(&linea, COLUMNAS[c].consola, anchoDeColumna(anchos, c));
  }
  return linea + "  " + COLUMNAS[ultima].consola + "\n";
}

std::string escribirFilaDeConsola(const AnchosDeTabla& anchos, const FilaDeTabla& fila) {
  const std::vector<std::string> textos = textosDeFila(fila);
  std::string linea;
  for (std::size_t c = 0; c + 1 < textos.size(); ++c) {
    agregarAlineado(&linea, textos[c], anchoDeColumna(anchos, c));
  }
  return linea + "  " + textos.back() + "\n";
}

std::string escribirEncabezadoCsv() {
  std::string linea;
  for (const Columna& c : COLUMNAS) {
    linea += linea.empty() ? "" : ",";
    linea += c.csv;
  }
  return linea + "\n";
}

std::string escribirFilaCsv(const FilaDeTabla& fila) {
  std::vector<std::string> textos = textosDeFila(fila);
  textos.back() = "\"" + textos.back() + "\"";
  std::string linea;
  for (std::size_t c = 0; c < textos.size(); ++c) {
    linea += c == 0 ? "" : ",";
    linea += textos[c];
  }
  return linea + "\n";
}

std::string escribirEncabezadoDeCuencasCsv() {
  return "n,regla,periodo,cuenca,atractores,nivel_maximo,jardin_eden\n";
}

std::string escribirFilasDeCuencasCsv(const FilaDeTabla& fila) {
  std::string filas;
  for (const ClaseDeAtractores& c : fila.clases) {
    filas += std::to_string(fila.tamano) + "," + fila.regla + "," + std::to_string(c.periodo) + "," +
             std::to_string(c.cuenca) + "," + std::to_string(c.atractores) + "," + std::to_string(c.nivelMaximo) +
             "," + std::to_string(c.jardinesDelEden) + "\n";
  }
  return filas;
}

}  // namespace atractores::espacio

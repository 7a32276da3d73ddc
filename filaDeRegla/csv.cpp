/*
 * Turns computed rows into CSV text, returned as strings in which each line ends with a newline.
 * The table's line goes through textosDeFila, whose order has to match COLUMNAS_CSV. The two
 * listings of attractors build their lines directly, so their field order has to match the header
 * strings written out beside them.
 */
#include "filaDeRegla/csv.h"

#include <cstdio>
#include <iterator>

namespace atractores {

namespace {

constexpr const char* COLUMNAS_CSV[] = {
    "n",           "regla",        "clase",         "tamano_clase", "atractores",
    "orbitas",     "nodos_en_atractores", "jardin_eden", "nivel_maximo", "cuenca_mayor",
    "fraccion_cuenca_mayor", "grado_entrada_maximo", "segundos", "espectro",
};
// Checks only how many names there are, not their order: a new column also needs its value at the
// same position in textosDeFila.
static_assert(std::size(COLUMNAS_CSV) == NUMERO_DE_COLUMNAS, "one name per column");

// Fixed notation keeps small values free of exponents: 0.0625 with 6 digits gives 0.062500.
std::string decimales(double valor, int cifras) {
  char texto[64];
  std::snprintf(texto, sizeof texto, "%.*f", cifras, valor);
  return texto;
}

}  // namespace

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

std::string escribirEncabezadoCsv() {
  std::string linea;
  for (const char* c : COLUMNAS_CSV) {
    linea += linea.empty() ? "" : ",";
    linea += c;
  }
  return linea + "\n";
}

std::string escribirFilaCsv(const FilaDeTabla& fila) {
  std::vector<std::string> textos = textosDeFila(fila);
  // Quotes the last field, so the spectrum has to stay last in textosDeFila, which returns it
  // bare.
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

std::string escribirEncabezadoDeAtractoresCsv() { return "n,regla,nodo,periodo,cuenca,orbita,nivel_maximo\n"; }

std::string escribirFilasDeAtractoresCsv(const FilaDeTabla& fila) {
  std::string filas;
  // Size and rule are the same on each line of the row, so this prefix is built once.
  const std::string inicio = std::to_string(fila.tamano) + "," + fila.regla + ",";
  for (const RepresentanteDeAtractores& r : fila.representantes) {
    filas += inicio + std::to_string(r.nodo) + "," + std::to_string(r.periodo) + "," + std::to_string(r.cuenca) +
             "," + std::to_string(r.orbita) + "," + std::to_string(r.nivelMaximo) + "\n";
  }
  return filas;
}

}  // namespace atractores

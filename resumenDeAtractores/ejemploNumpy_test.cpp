// The numpy example of the result format's guide, run as a user runs it:
// the first python block of docs/resultados.md, saved as a file and run by a
// python3 that has numpy, in a
// directory where atractoresECA 12 has written its results. It must print
// the number of attractors and, per attractor, the period and basin size of
// the report of resumenDeAtractores. Skipped when the build found no python3
// with numpy.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "pruebas/soporte.h"

namespace {

#ifdef RUTA_DE_PYTHON_CON_NUMPY
using Fila = std::tuple<std::uint64_t, std::uint64_t, std::uint64_t>;  // attractor, period, basin size

// The rows of the report's basin table: index, period, ..., basin size is the fifth field.
std::vector<Fila> filasDelInforme(const std::string& salida) {
  const std::string cabecera = "grado máx.\n";
  std::istringstream lineas(salida.substr(salida.find(cabecera) + cabecera.size()));
  std::vector<Fila> filas;
  std::string linea;
  while (std::getline(lineas, linea) && !linea.empty()) {
    std::istringstream campos(linea);
    std::uint64_t atractor = 0, periodo = 0, primero = 0, cuenca = 0;
    std::string celdas;
    campos >> atractor >> periodo >> primero >> celdas >> cuenca;
    filas.emplace_back(atractor, periodo, cuenca);
  }
  return filas;
}
#endif

TEST(EjemploDeLaGuia, NumpyDaLosPeriodosYLasCuencasDelInforme) {
#ifndef RUTA_DE_PYTHON_CON_NUMPY
  GTEST_SKIP() << "no python3 with numpy was found when the build was configured";
#else
  std::ifstream guia(RUTA_DE_LA_GUIA_DE_RESULTADOS);
  ASSERT_TRUE(guia) << RUTA_DE_LA_GUIA_DE_RESULTADOS;
  const std::string texto((std::istreambuf_iterator<char>(guia)), std::istreambuf_iterator<char>());
  const std::string apertura = "```python\n";
  const std::size_t inicio = texto.find(apertura);
  ASSERT_NE(inicio, std::string::npos) << RUTA_DE_LA_GUIA_DE_RESULTADOS << " has no python example";
  const std::size_t fin = texto.find("\n```\n", inicio);
  ASSERT_NE(fin, std::string::npos);
  const std::string ejemplo = texto.substr(inicio + apertura.size(), fin + 1 - inicio - apertura.size());

  pruebas::DirectorioTemporal directorio;
  const auto corrida = pruebas::ejecutar(RUTA_DE_ATRACTORES_ECA, {"12"}, directorio.ruta());
  ASSERT_EQ(corrida.estado, 0);
  std::ofstream(directorio.ruta() / "cuencas.py") << ejemplo;
  const auto python = pruebas::ejecutar(RUTA_DE_PYTHON_CON_NUMPY, {"cuencas.py"}, directorio.ruta());
  ASSERT_EQ(python.estado, 0) << python.salida;
  const auto informe = pruebas::ejecutar(RUTA_DE_RESUMEN, {"resultados/n12/r110"}, directorio.ruta());
  ASSERT_EQ(informe.estado, 0);
  const std::vector<Fila> esperadas = filasDelInforme(informe.salida);
  ASSERT_FALSE(esperadas.empty()) << informe.salida;

  std::istringstream lineas(python.salida);
  std::string primera, cabecera;
  std::getline(lineas, primera);
  std::getline(lineas, cabecera);
  EXPECT_EQ(primera, std::to_string(esperadas.size()) + " atractores");
  EXPECT_EQ(cabecera, "atractor periodo cuenca");
  std::vector<Fila> filas;
  std::uint64_t atractor, periodo, cuenca;
  while (lineas >> atractor >> periodo >> cuenca) {
    filas.emplace_back(atractor, periodo, cuenca);
  }
  EXPECT_TRUE(lineas.eof()) << python.salida;
  EXPECT_EQ(filas, esperadas) << python.salida;
#endif
}

}  // namespace

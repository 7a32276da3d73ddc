/*
 * Checks the transition trace byte by byte, along with the console print of a grid. A test gets
 * its diagram from the Trazas fixture, sets a state by index or by cells, and runs the operation.
 * The trace goes to a fixed relative name and is read back from the fixture's temporary directory,
 * so both must lead to the same file. Expected sizes are computed independently of the tracing
 * code.
 */
#include "atractoresLife/transiciones.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "pruebas/soporte.h"

namespace atractores::life {
namespace {

namespace fs = std::filesystem;
using pruebas::capturarSalida;
using pruebas::leerBytes;

// Holds the one diagram that TearDown frees. diagrama() overwrites d_ without freeing the former
// one, so a test that needs a second diagram must free the first itself.
class Trazas : public pruebas::EnDirectorioTemporal {
 protected:
  void TearDown() override {
    if (d_ != nullptr) {
      liberarDiagramaDeAtractores(d_);
    }
  }
  DiagramaDeAtractoresBidimensional* diagrama(std::uint32_t lado) {
    d_ = nuevoDiagramaDeAtractores(lado);
    establecerRegla(d_, NUMERO_DE_REGLA_LIFE);
    return d_;
  }
  std::string traza() const { return leerBytes(directorio_.ruta() / NOMBRE_DEL_ARCHIVO_DE_TRANSICIONES); }
  DiagramaDeAtractoresBidimensional* d_ = nullptr;
};

// 56 is binary 000111000, the middle row. On a 3 x 3 torus each cell's neighbours are the other
// eight cells, so a live cell counts 2 and survives, a dead one counts 3 and is born, and nine set
// bits make 511.
const std::string trazaDeCincuentaYSeis =
    "inicio = 56\n"
    "[0] [0] [0] \n"
    "[1] [1] [1] \n"
    "[0] [0] [0] \n"
    "|\n"
    "v\n"
    "[1] [1] [1] \n"
    "[1] [1] [1] \n"
    "[1] [1] [1] \n"
    "transicion = 511\n"
    "\n";

TEST_F(Trazas, UnaTransicionDeTresPorTres) {
  DiagramaDeAtractoresBidimensional* d = diagrama(3);
  // The temporary stream closes at the end of the statement, so the old text is in the file before
  // the trace starts.
  std::ofstream(NOMBRE_DEL_ARCHIVO_DE_TRANSICIONES) << "lo de una corrida anterior\n";
  d->indiceDeAutomataActual = 56;
  establecerPermutacionDeAutomataActual(d);
  const std::string salida = capturarSalida([&] {
    iniciarArchivoDeTransiciones();
    trazarTransicionDeAutomataActual(d);
  });
  EXPECT_EQ(salida, "");
  EXPECT_EQ(d->idDeNodosSiguientes[56], 511U);
  EXPECT_EQ(traza(), trazaDeCincuentaYSeis);
  EXPECT_EQ(trazaDeCincuentaYSeis.size(), 112U);
}

TEST_F(Trazas, IniciarVaciaYLosBloquesAgregan) {
  DiagramaDeAtractoresBidimensional* d = diagrama(3);
  d->indiceDeAutomataActual = 56;
  establecerPermutacionDeAutomataActual(d);
  // Without iniciarArchivoDeTransiciones the blocks create the file and then
  // append to it.
  vaciarInformacionDeEstadoInicialEnArchivos(d);
  // The first block ends after the start grid: 12 bytes of header and three rows of 13.
  EXPECT_EQ(traza(), trazaDeCincuentaYSeis.substr(0, 12 + 3 * 13));
  trazarTransicionDeAutomataActual(d);
  EXPECT_EQ(traza(), trazaDeCincuentaYSeis.substr(0, 12 + 3 * 13) + trazaDeCincuentaYSeis);
  iniciarArchivoDeTransiciones();
  iniciarArchivoDeTransiciones();
  EXPECT_TRUE(fs::exists(NOMBRE_DEL_ARCHIVO_DE_TRANSICIONES));
  EXPECT_EQ(traza(), "");
}

// Every transition of L = 3 traced, and some of L = 4: each block has the
// stated size, and the successors are those of the row table.
TEST_F(Trazas, TamanoDeCadaTransicionYSucesoresTrazados) {
  for (std::uint32_t lado : {3U, 4U}) {
    DiagramaDeAtractoresBidimensional* d = diagrama(lado);
    const std::uint64_t primero = lado == 3 ? 0 : 4000;
    const std::uint64_t cuantos = lado == 3 ? 512 : 300;
    trazarTransiciones(d, primero, cuantos);
    EXPECT_EQ(d->indiceDeAutomataActual, primero + cuantos);
    const TablaDeFilas tabla = compilarRegla(d);
    std::uint64_t bytes = 0;
    for (std::uint64_t x = primero; x < primero + cuantos; ++x) {
      ASSERT_EQ(d->idDeNodosSiguientes[x], sucesorPorFilas(tabla, x)) << x;
      // Two grids of lado rows, plus 29 fixed bytes: 10 in the start line, 4 in the arrow, 14 in
      // the successor line and 1 for the blank line. State 56 gives 78 + 29 + 2 + 3 = 112.
      bytes += 2 * lado * (4 * lado + 1) + 29 + std::to_string(x).size() +
               std::to_string(d->idDeNodosSiguientes[x]).size();
    }
    const std::string contenido = traza();
    // The count restarts for each side in the same directory, so this also shows that
    // trazarTransiciones discards the previous trace.
    EXPECT_EQ(contenido.size(), bytes) << "L " << lado;
    const std::string ultimo = std::to_string(primero + cuantos - 1);
    EXPECT_NE(contenido.find("inicio = " + ultimo + "\n"), std::string::npos);
    liberarDiagramaDeAtractores(d);
    d_ = nullptr;
  }
  // Past the last node nothing is traced.
  DiagramaDeAtractoresBidimensional* d = diagrama(3);
  // The request reaches 609, but only 510 and 511 exist below 512.
  trazarTransiciones(d, 510, 100);
  EXPECT_EQ(d->indiceDeAutomataActual, 512U);
  EXPECT_EQ(traza().substr(0, 13), "inicio = 510\n");
  EXPECT_EQ(traza().find("inicio = 512"), std::string::npos);
}

// A directory in the way of the trace file: each operation says so in one
// line and writes nothing; the successor is stored all the same.
TEST_F(Trazas, ArchivoQueNoSePuedeAbrir) {
  DiagramaDeAtractoresBidimensional* d = diagrama(3);
  fs::create_directory(NOMBRE_DEL_ARCHIVO_DE_TRANSICIONES);
  d->indiceDeAutomataActual = 56;
  establecerPermutacionDeAutomataActual(d);
  const std::string linea = "No se pudo crear el archivo de transiciones transicionesBidimensionalesC.txt.\n";
  EXPECT_EQ(capturarSalida([] { iniciarArchivoDeTransiciones(); }), linea);
  // Two lines, because the start block and the successor block each open the file.
  EXPECT_EQ(capturarSalida([&] { trazarTransicionDeAutomataActual(d); }), linea + linea);
  EXPECT_EQ(d->idDeNodosSiguientes[56], 511U);
  EXPECT_TRUE(fs::is_directory(NOMBRE_DEL_ARCHIVO_DE_TRANSICIONES));
  EXPECT_TRUE(fs::is_empty(NOMBRE_DEL_ARCHIVO_DE_TRANSICIONES));
}

// The console print shows each cell's own character; the trace file writes
// anything but '1' as a dead cell.
TEST_F(Trazas, ImpresionDeUnConjuntoDeCeldas) {
  DiagramaDeAtractoresBidimensional* d = diagrama(3);
  const char* filas[] = {"1x0", "000", "01?"};
  for (std::uint32_t i = 0; i < 3; ++i) {
    for (std::uint32_t j = 0; j < 3; ++j) {
      d->automataActual[i][j] = filas[i][j];
    }
  }
  EXPECT_EQ(capturarSalida([&] { imprimirConjuntoDeCelulas(d->automataActual, 3); }),
            "[1] [x] [0] \n[0] [0] [0] \n[0] [1] [?] \n");
  // Only the index changes, so the header follows the index while the grid follows the cells set
  // by hand.
  d->indiceDeAutomataActual = 7;
  iniciarArchivoDeTransiciones();
  vaciarInformacionDeEstadoInicialEnArchivos(d);
  EXPECT_EQ(traza(), "inicio = 7\n[1] [0] [0] \n[0] [0] [0] \n[0] [1] [0] \n");
  const char* cuatro[] = {"0110", "1001", "0000", "1111"};
  EXPECT_EQ(capturarSalida([&] { imprimirConjuntoDeCelulas(cuatro, 4); }),
            "[0] [1] [1] [0] \n[1] [0] [0] [1] \n[0] [0] [0] [0] \n[1] [1] [1] [1] \n");
}

}  // namespace
}  // namespace atractores::life

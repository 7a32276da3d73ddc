// The rule of a directory's name, and the successors checked against it:
// the ring's compiled rule against the cell-by-cell successor of the ring
// program's record on every rule, and Life's row table against Life's
// cell-by-cell successor.
#include "filaDeRegla/reglaDelDirectorio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "atractoresECA/diagramaDeAtractores.h"
#include "atractoresLife/diagramaDeAtractores.h"
#include "pruebas/soporte.h"

namespace atractores {
namespace {

namespace fs = std::filesystem;
using pruebas::capturarSalida;

TEST(ReglaDelDirectorio, NombresQueNombranUnaRegla) {
  const struct {
    const char* directorio;
    TipoDeRegla tipo;
    std::uint32_t tamano, numero;
  } casos[] = {
      {"resultados/n8/r30", TipoDeRegla::ANILLO, 8, 30},
      {"resultados/n24/r255/", TipoDeRegla::ANILLO, 24, 255},
      {"/tmp/x/n3/r0//", TipoDeRegla::ANILLO, 3, 0},
      {"n12/r110", TipoDeRegla::ANILLO, 12, 110},
      {"resultados/n5/rLIFE", TipoDeRegla::LIFE, 5, 0},
      {"n3/rLIFE/", TipoDeRegla::LIFE, 3, 0},
      {"resultados/n8/r256", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/r030", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n08/r30", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/r-1", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/r", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n/r30", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/rlife", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/r30x", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/m8/r30", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n1234567/r30", TipoDeRegla::NINGUNA, 0, 0},
      {"r30", TipoDeRegla::NINGUNA, 0, 0},
      {"danado", TipoDeRegla::NINGUNA, 0, 0},
      {"", TipoDeRegla::NINGUNA, 0, 0},
      {"/", TipoDeRegla::NINGUNA, 0, 0},
  };
  for (const auto& caso : casos) {
    const ReglaDelDirectorio regla = leerReglaDelDirectorio(caso.directorio);
    EXPECT_EQ(regla.tipo, caso.tipo) << caso.directorio;
    if (caso.tipo != TipoDeRegla::NINGUNA) {
      EXPECT_EQ(regla.tamano, caso.tamano) << caso.directorio;
      EXPECT_EQ(regla.numero, caso.numero) << caso.directorio;
    }
  }
}

// `valores` as the nodosSiguientes.nod of `directorio` (under the working
// directory), the one file that the check reads.
void escribirSucesores(const std::string& directorio, const std::vector<std::uint32_t>& valores) {
  fs::create_directories(directorio);
  pruebas::escribirRegistros(fs::path(directorio) / "nodosSiguientes.nod",
                             std::vector<std::uint64_t>(valores.begin(), valores.end()));
}

// The successors of ring rule `numero` on `n` cells, cell by cell.
std::vector<std::uint32_t> sucesoresDeAnillo(std::uint32_t n, std::uint32_t numero) {
  eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(n);
  eca::establecerRegla(d, numero);
  calcularTransicionesCeldaPorCelda(d);
  std::vector<std::uint32_t> sucesores(d->idDeNodosSiguientes, d->idDeNodosSiguientes + d->numeroDeNodos);
  eca::liberarDiagramaDeAtractores(d);
  return sucesores;
}

// Every rule on rings of 3 to 8 cells: its own successors are accepted under
// its own name; under the name of each rule that differs in one entry of
// the table, they are refused at the first node where the two rules differ,
// with that rule's successor.
TEST(ReglaDelDirectorio, CadaReglaDelAnilloContraLaDeCeldaPorCelda) {
  pruebas::DirectorioTemporal temporal;
  pruebas::CambioDeDirectorio cambio(temporal.ruta());
  for (std::uint32_t n = 3; n <= 8; ++n) {
    std::vector<std::vector<std::uint32_t>> porRegla;
    for (std::uint32_t numero = 0; numero < 256; ++numero) {
      porRegla.push_back(sucesoresDeAnillo(n, numero));
    }
    // Every directory's file leads to one file, written once per rule.
    const fs::path comun = temporal.ruta() / "sucesores.nod";
    for (std::uint32_t numero = 0; numero < 256; ++numero) {
      std::string directorio = "resultados/n";
      directorio.append(std::to_string(n)).append("/r").append(std::to_string(numero));
      fs::create_directories(directorio);
      fs::remove(fs::path(directorio) / "nodosSiguientes.nod");
      fs::create_symlink(comun, fs::path(directorio) / "nodosSiguientes.nod");
    }
    for (std::uint32_t numero = 0; numero < 256; ++numero) {
      const std::vector<std::uint32_t>& tabla = porRegla[numero];
      pruebas::escribirRegistros(comun, std::vector<std::uint64_t>(tabla.begin(), tabla.end()));
      for (std::uint32_t otra : {numero, numero ^ 1, numero ^ 2, numero ^ 4, numero ^ 8, numero ^ 16, numero ^ 32,
                                 numero ^ 64, numero ^ 128}) {
        const std::string directorio = "resultados/n" + std::to_string(n) + "/r" + std::to_string(otra);
        const ReglaDelDirectorio regla = leerReglaDelDirectorio(directorio.c_str());
        ASSERT_TRUE(sePuedeComprobarLaRegla(regla));
        int correcto = -1;
        const std::string salida =
            capturarSalida([&] { correcto = comprobarReglaDelDirectorio(directorio.c_str(), regla); });
        const std::vector<std::uint32_t>& esperados = porRegla[otra];
        std::size_t k = 0;
        while (k < esperados.size() && esperados[k] == tabla[k]) {
          ++k;
        }
        if (k == esperados.size()) {
          EXPECT_EQ(correcto, 1) << "n " << n << " rule " << numero << " as " << otra;
          EXPECT_EQ(salida, "");
          continue;
        }
        EXPECT_EQ(correcto, 0) << "n " << n << " rule " << numero << " as " << otra;
        EXPECT_EQ(salida, directorio + "/nodosSiguientes.nod, registro " + std::to_string(k) + ": el sucesor del nodo " +
                              std::to_string(k) + " es " + std::to_string(tabla[k]) + "; la regla " +
                              std::to_string(otra) + " da " + std::to_string(esperados[k]) + ".\n");
      }
    }
  }
}

// Life on 3 x 3 and 4 x 4: the cell-by-cell successors are accepted; one
// successor changed is refused at its node, with Life's successor.
TEST(ReglaDelDirectorio, LifeContraLaDeCeldaPorCelda) {
  pruebas::DirectorioTemporal temporal;
  pruebas::CambioDeDirectorio cambio(temporal.ruta());
  for (std::uint32_t lado : {3u, 4u}) {
    life::DiagramaDeAtractoresBidimensional* d = life::nuevoDiagramaDeAtractores(lado);
    life::establecerRegla(d, life::NUMERO_DE_REGLA_LIFE);
    std::vector<std::uint32_t> sucesores;
    for (d->indiceDeAutomataActual = 0; d->indiceDeAutomataActual < d->numeroDeNodos; ++d->indiceDeAutomataActual) {
      life::establecerPermutacionDeAutomataActual(d);
      life::calcularTransicionDeAutomataActual(d);
      sucesores.push_back(static_cast<std::uint32_t>(d->idDeNodosSiguientes[d->indiceDeAutomataActual]));
    }
    life::liberarDiagramaDeAtractores(d);
    const std::string directorio = "resultados/n" + std::to_string(lado) + "/rLIFE";
    const ReglaDelDirectorio regla = leerReglaDelDirectorio(directorio.c_str());
    ASSERT_TRUE(sePuedeComprobarLaRegla(regla));
    escribirSucesores(directorio, sucesores);
    EXPECT_EQ(capturarSalida([&] { EXPECT_EQ(comprobarReglaDelDirectorio(directorio.c_str(), regla), 1); }), "");
    for (std::uint64_t nodo : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{sucesores.size() - 1}}) {
      std::vector<std::uint32_t> malos = sucesores;
      malos[nodo] ^= 1;
      escribirSucesores(directorio, malos);
      const std::string salida =
          capturarSalida([&] { EXPECT_EQ(comprobarReglaDelDirectorio(directorio.c_str(), regla), 0); });
      EXPECT_EQ(salida, directorio + "/nodosSiguientes.nod, registro " + std::to_string(nodo) + ": el sucesor del nodo " +
                            std::to_string(nodo) + " es " + std::to_string(malos[nodo]) + "; la regla LIFE da " +
                            std::to_string(sucesores[nodo]) + ".\n");
    }
  }
}

// A named directory's successors are checked against its rule before the
// other files are checked against them. Every single-bit flip of every
// record of resultados/n4/r110/nodosSiguientes.nod is named at that record,
// with the successor the rule gives, never blamed on a sound file; so is
// the file cut to any shorter size, by a line on nodosSiguientes.nod.
TEST(ReglaDelDirectorio, SucesorDanadoSeNombraAntesQueLosDemasArchivos) {
  pruebas::DirectorioTemporal temporal;
  pruebas::CambioDeDirectorio cambio(temporal.ruta());
  eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(4);
  eca::establecerRegla(d, 110);
  eca::calcularDiagramaDeAtractores(d);
  capturarSalida([&] { eca::crearArchivos(d); });
  eca::liberarDiagramaDeAtractores(d);
  const std::string directorio = "resultados/n4/r110";
  const fs::path archivo = fs::path(directorio) / "nodosSiguientes.nod";
  const std::vector<std::uint64_t> buenos = pruebas::leerRegistros(archivo);
  ASSERT_EQ(buenos.size(), 16u);
  ASSERT_EQ(buenos[9], 11u);
  const ReglaDelDirectorio regla = leerReglaDelDirectorio(directorio.c_str());
  const auto leer = [&] {
    ResultadosDeAtractores* r = nullptr;
    const std::string salida = capturarSalida([&] { r = leerResultadosComprobados(directorio.c_str(), regla); });
    EXPECT_EQ(r, nullptr) << salida;
    liberarResultadosDeAtractores(r);
    return salida;
  };
  for (std::uint64_t k = 0; k < buenos.size(); ++k) {
    for (int bit = 0; bit < 64; ++bit) {
      std::vector<std::uint64_t> danados = buenos;
      danados[k] ^= std::uint64_t{1} << bit;
      pruebas::escribirRegistros(archivo, danados);
      EXPECT_EQ(leer(), archivo.string() + ", registro " + std::to_string(k) + ": el sucesor del nodo " +
                            std::to_string(k) + " es " + std::to_string(danados[k]) + "; la regla 110 da " +
                            std::to_string(buenos[k]) + ".\n")
          << "record " << k << " bit " << bit;
    }
  }
  pruebas::escribirRegistros(archivo, buenos);
  const std::string bytes = pruebas::leerBytes(archivo);
  for (std::size_t tamano = 0; tamano < bytes.size(); ++tamano) {
    std::ofstream(archivo, std::ios::binary | std::ios::trunc) << bytes.substr(0, tamano);
    const std::string salida = leer();
    EXPECT_TRUE(salida.starts_with(archivo.string() + ": el tamaño, " + std::to_string(tamano) + " bytes, "))
        << tamano << ": " << salida;
    EXPECT_EQ(std::count(salida.begin(), salida.end(), '\n'), 1) << salida;
  }
}

// The size comes first: a directory whose files hold another number of cells
// than its name is refused with one line, whatever its successors; names whose
// successors cannot be recomputed get the size check alone.
TEST(ReglaDelDirectorio, CeldasQueNoSonLasDelNombre) {
  pruebas::DirectorioTemporal temporal;
  pruebas::CambioDeDirectorio cambio(temporal.ruta());
  const struct {
    const char* directorio;
    std::uint32_t celdas;
    int correcto;
    bool sucesoresComprobables;
    const char* mensaje;
  } casos[] = {
      {"resultados/n8/r0", 3, 0, true,
       "resultados/n8/r0/nodosSiguientes.nod: el tamaño, 64 bytes, da N = 3 celdas, pero el directorio n8/r0 es de 8 "
       "celdas.\n"},
      {"resultados/n4/rLIFE/", 9, 0, true,
       "resultados/n4/rLIFE/nodosSiguientes.nod: el tamaño, 4096 bytes, da N = 9 celdas, pero el directorio n4/rLIFE "
       "es de 4 x 4 = 16 celdas.\n"},
      {"resultados/n7/rLIFE", 2, 0, false,
       "resultados/n7/rLIFE/nodosSiguientes.nod: el tamaño, 32 bytes, da N = 2 celdas, pero el directorio n7/rLIFE es "
       "de 7 x 7 = 49 celdas.\n"},
      {"resultados/n1/r30", 1, 1, false, ""},
      {"resultados/n2/rLIFE", 4, 1, false, ""},
  };
  for (const auto& caso : casos) {
    escribirSucesores(caso.directorio, std::vector<std::uint32_t>(std::size_t{1} << caso.celdas, 0));
    const ReglaDelDirectorio regla = leerReglaDelDirectorio(caso.directorio);
    int correcto = -1;
    const std::string salida =
        capturarSalida([&] { correcto = comprobarReglaDelDirectorio(caso.directorio, regla); });
    EXPECT_EQ(correcto, caso.correcto) << caso.directorio;
    EXPECT_EQ(salida, caso.mensaje);
    EXPECT_EQ(sePuedeComprobarLaRegla(regla), caso.sucesoresComprobables) << caso.directorio;
  }
}

}  // namespace
}  // namespace atractores

// The diagram on disk against the diagram in memory: for every ring size up
// to 16 and every rule of the sweep, and for every rule up to 10 cells, the
// four result files are equal byte for byte, with the levels gathered in one
// block and in several. The levels are checked against their pass-by-pass
// definition, the straightforward search against the linear one, and the
// streamed successors against the cell-by-cell ones, over every rule of
// small rings.
#include "atractoresECAEnDisco/diagramaDeAtractores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atractoresECA/diagramaDeAtractores.h"
#include "libAtractores/utilidades.h"
#include "nucleo/reglaElemental.h"
#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace atractores::disco {
namespace {

namespace fs = std::filesystem;
using pruebas::leerBytes;
using pruebas::leerRegistros;
using pruebas::Registros;

constexpr const char* archivos[] = {"nodosSiguientes.nod", "niveles.niv", "atractores.met", "atractores.atr"};

fs::path directorioDeRegla(std::uint32_t n, std::uint32_t regla) {
  return fs::path("resultados") / std::string("n").append(std::to_string(n)) /
         std::string("r").append(std::to_string(regla));
}

// The record, and every paged file left open by a check that failed.
void liberarYCerrar(DiagramaDeAtractoresEnArchivos* d) {
  liberarDiagramaDeAtractores(d);
  cerrarArchivosPaginadosAbiertos();
}
using Diagrama = pruebas::Registro<nuevoDiagramaDeAtractores, liberarYCerrar>;

// One rule through the program's steps in the working directory, with the
// levels in blocks of `nodosPorBloque` nodes; returns what leerArchivos
// printed.
std::string calcularRegla(DiagramaDeAtractoresEnArchivos* d, std::uint32_t regla,
                          std::uint64_t nodosPorBloque = NODOS_POR_BLOQUE) {
  establecerRegla(d, regla);
  std::string salida = pruebas::capturarSalida([&] {
    EXPECT_EQ(inicializarArchivosDeCalculos(d), 1);
    EXPECT_EQ(calcularDiagramaDeAtractoresPorBloques(d, nodosPorBloque), 1);
    EXPECT_EQ(indiceDelPrimerNodoSinNivel(d), VALOR_NULO);
    leerArchivos(d);
  });
  reiniciarDiagramaDeAtractores(d);
  return salida;
}

// Every rule of `reglas` on rings of `desde` to `hasta` cells, on disk with
// the levels in one block and in four: both up to `ambosBloquesHasta` cells,
// and one or the other by turns from rule to rule above, against the
// in-memory diagram.
void compararConElDiagramaEnMemoria(std::uint32_t desde, std::uint32_t hasta, const std::vector<std::uint32_t>& reglas,
                                    std::uint32_t ambosBloquesHasta) {
  pruebas::DirectorioTemporal disco;
  pruebas::DirectorioTemporal memoria;
  for (std::uint32_t n = desde; n <= hasta; ++n) {
    Diagrama d(n);
    const pruebas::Registro<eca::nuevoDiagramaDeAtractores, eca::liberarDiagramaDeAtractores> memoriaDe(n);
    eca::DiagramaDeAtractores* referencia = memoriaDe.d;
    for (std::uint32_t regla : reglas) {
      {
        pruebas::CambioDeDirectorio cambio(memoria.ruta());
        establecerRegla(referencia, regla);
        pruebas::capturarSalida([&] {
          eca::calcularDiagramaDeAtractores(referencia);
          eca::crearArchivos(referencia);
        });
      }
      const fs::path relativo = directorioDeRegla(n, regla);
      for (std::uint64_t nodosPorBloque : {NODOS_POR_BLOQUE, (std::uint64_t{1} << n) / 4}) {
        if (n > ambosBloquesHasta && (nodosPorBloque == NODOS_POR_BLOQUE) != (regla % 2 == 0)) {
          continue;
        }
        std::string salida;
        {
          pruebas::CambioDeDirectorio cambio(disco.ruta());
          salida = calcularRegla(d.d, regla, nodosPorBloque);
        }
        for (const char* archivo : archivos) {
          ASSERT_EQ(leerBytes(disco.ruta() / relativo / archivo), leerBytes(memoria.ruta() / relativo / archivo))
              << "n " << n << " regla " << regla << " bloque " << nodosPorBloque << " " << archivo;
        }
        EXPECT_FALSE(fs::exists(disco.ruta() / relativo / "temp")) << "n " << n << " regla " << regla;
        EXPECT_EQ(salida, std::string("\n-----ATRACTORES-----\nHay ")
                              .append(std::to_string(referencia->atractores->longitud))
                              .append(" atractores\n"));
        EXPECT_EQ(d->numeroDeNiveles, referencia->numeroDeNiveles) << "n " << n << " regla " << regla;
      }
      eca::reiniciarDiagramaDeAtractores(referencia);
    }
  }
}

TEST(DiagramaEnDisco, ArchivosIgualesALosDelDiagramaEnMemoria) {
  compararConElDiagramaEnMemoria(LONGITUD_MINIMA_DE_AUTOMATA, 16,
                                 std::vector<std::uint32_t>(std::begin(reglasPrimas), std::end(reglasPrimas)), 12);
}

TEST(DiagramaEnDisco, ArchivosIgualesALosDelDiagramaEnMemoriaEnTodasLasReglas) {
  std::vector<std::uint32_t> todas(256);
  for (std::uint32_t regla = 0; regla < 256; ++regla) {
    todas[regla] = regla;
  }
  compararConElDiagramaEnMemoria(LONGITUD_MINIMA_DE_AUTOMATA, 10, todas, 0);
}

TEST(DiagramaEnDisco, NivelesDelBarridoIgualesALosDeLasPasadas) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  for (std::uint32_t n = 3; n <= 8; ++n) {
    Diagrama d(n);
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      calcularRegla(d.d, regla);
      const fs::path dir = directorioDeRegla(n, regla);
      // The levels from the successors and the attractors' nodes in the files.
      const pruebas::NivelesPorPasadas esperados = pruebas::calcularNivelesPorPasadas(
          leerRegistros(dir / "nodosSiguientes.nod"), leerRegistros(dir / "atractores.atr"));
      ASSERT_EQ(leerRegistros(dir / "niveles.niv"), esperados.niveles) << "n " << n << " regla " << regla;
      ASSERT_EQ(d->numeroDeNiveles, esperados.numeroDeNiveles) << "n " << n << " regla " << regla;
    }
  }
}

TEST(DiagramaEnDisco, BusquedaDirectaDejaLosMismosArchivos) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  for (std::uint32_t n = 3; n <= 9; ++n) {
    Diagrama d(n);
    for (std::uint32_t regla = 0; regla < 256; regla += (n <= 4 ? 1 : 17)) {
      establecerRegla(d.d, regla);
      const fs::path dir = directorioDeRegla(n, regla);
      std::string resultados[2][2];
      for (int busqueda = 0; busqueda < 2; ++busqueda) {
        pruebas::capturarSalida([&] {
          ASSERT_EQ(inicializarArchivosDeCalculos(d.d), 1);
          calcularTransiciones(d.d);
          ASSERT_EQ(busqueda == 0 ? calcularAtractoresOptimizandoMemoria(d.d) : calcularAtractores(d.d), 1);
        });
        reiniciarDiagramaDeAtractores(d.d);
        resultados[busqueda][0] = leerBytes(dir / "atractores.met");
        resultados[busqueda][1] = leerBytes(dir / "atractores.atr");
        EXPECT_FALSE(fs::exists(dir / "temp"));
      }
      ASSERT_EQ(resultados[0][0], resultados[1][0]) << "n " << n << " regla " << regla;
      ASSERT_EQ(resultados[0][1], resultados[1][1]) << "n " << n << " regla " << regla;
    }
  }
}

// Walks that keep one or two of their nodes in memory are walked again from
// their start when they end: the attractor files stay those of the search
// that keeps them all, for every rule up to 10 cells and for the sweep's
// rules up to 14.
TEST(DiagramaEnDisco, CaminosLargosRecorridosDeNuevoDejanLosMismosAtractores) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  std::vector<std::uint32_t> todas(256);
  for (std::uint32_t regla = 0; regla < 256; ++regla) {
    todas[regla] = regla;
  }
  const std::vector<std::uint32_t> primas(std::begin(reglasPrimas), std::end(reglasPrimas));
  for (std::uint32_t n = 3; n <= 14; ++n) {
    Diagrama d(n);
    for (std::uint32_t regla : n <= 10 ? todas : primas) {
      establecerRegla(d.d, regla);
      const fs::path dir = directorioDeRegla(n, regla);
      std::string resultados[3][2];
      for (std::uint64_t nodosPorCamino : {0, 1, 2}) {
        pruebas::capturarSalida([&] {
          ASSERT_EQ(inicializarArchivosDeCalculos(d.d), 1);
          ASSERT_EQ(nodosPorCamino == 0 ? calcularAtractoresOptimizandoMemoria(d.d)
                                        : calcularAtractoresConCaminosDe(d.d, nodosPorCamino),
                    1);
        });
        reiniciarDiagramaDeAtractores(d.d);
        resultados[nodosPorCamino][0] = leerBytes(dir / "atractores.met");
        resultados[nodosPorCamino][1] = leerBytes(dir / "atractores.atr");
      }
      for (int i = 1; i < 3; ++i) {
        ASSERT_EQ(resultados[i][0], resultados[0][0]) << "n " << n << " regla " << regla << " caminos de " << i;
        ASSERT_EQ(resultados[i][1], resultados[0][1]) << "n " << n << " regla " << regla << " caminos de " << i;
      }
    }
  }
}

// The successors streamed by the compiled rule against those of the
// defining cell-by-cell transition, which appends one record per node.
TEST(DiagramaEnDisco, SucesoresPorBitsIgualesALosCeldaPorCelda) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  for (std::uint32_t n : {3U, 4U, 5U, 7U, 9U}) {
    Diagrama d(n);
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      establecerRegla(d.d, regla);
      std::string sucesores[2];
      std::string celdas[2];
      for (int forma = 0; forma < 2; ++forma) {
        pruebas::capturarSalida([&] { ASSERT_EQ(inicializarArchivosDeCalculos(d.d), 1); });
        if (forma == 0) {
          calcularTransiciones(d.d);
        } else {
          calcularTransicionesCeldaPorCelda(d.d);
        }
        EXPECT_EQ(d->indiceDeAutomataActual, d->numeroDeNodos);
        celdas[forma] = std::string(d->automataActual, n);
        reiniciarDiagramaDeAtractores(d.d);
        sucesores[forma] = leerBytes(directorioDeRegla(n, regla) / "nodosSiguientes.nod");
      }
      ASSERT_EQ(sucesores[0].size(), 8U << n);
      ASSERT_EQ(sucesores[0], sucesores[1]) << "n " << n << " regla " << regla;
      ASSERT_EQ(celdas[0], celdas[1]);
    }
  }
}

TEST(DiagramaEnDisco, ArchivosRecienInicializados) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  Diagrama d(3);
  EXPECT_EQ(d->numeroDeNodos, 8U);
  EXPECT_EQ(d->archivoDeNiveles, nullptr);
  EXPECT_FALSE(fs::exists("resultados"));  // creating the record touches nothing
  establecerRegla(d.d, 110);
  ASSERT_EQ(pruebas::capturarSalida([&] { EXPECT_EQ(inicializarArchivosDeCalculos(d.d), 1); }), "");
  EXPECT_EQ(posicionEnArchivoPaginado(d->archivoDeNodosSiguientes), 0U);
  EXPECT_EQ(posicionEnArchivoPaginado(d->archivoDeNiveles), 64U);
  EXPECT_EQ(posicionEnArchivoPaginado(d->archivoDeMetadatosDeAtractores), 8U);
  EXPECT_EQ(posicionEnArchivoPaginado(d->archivoDeValoresDeAtractores), 0U);
  EXPECT_EQ(indiceDelPrimerNodoSinNivel(d.d), 0U);
  const fs::path dir = directorioDeRegla(3, 110);
  EXPECT_EQ(leerRegistros(dir / "niveles.niv"), Registros(8, VALOR_NULO));
  EXPECT_EQ(leerRegistros(dir / "atractores.met"), Registros{VALOR_NULO});
  EXPECT_EQ(fs::file_size(dir / "nodosSiguientes.nod"), 0U);
  EXPECT_EQ(fs::file_size(dir / "atractores.atr"), 0U);
  reiniciarDiagramaDeAtractores(d.d);
  EXPECT_EQ(d->archivoDeNiveles, nullptr);
}

TEST(DiagramaEnDisco, DiagramasConocidos) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  for (const pruebas::DiagramaConocido& caso : pruebas::diagramasConocidos) {
    Diagrama d(caso.n);
    calcularRegla(d.d, caso.regla);
    const fs::path dir = directorioDeRegla(caso.n, caso.regla);
    const std::string nombre = "n " + std::to_string(caso.n) + " regla " + std::to_string(caso.regla);
    EXPECT_EQ(leerRegistros(dir / "atractores.met"), caso.metadatos) << nombre;
    EXPECT_EQ(leerRegistros(dir / "atractores.atr"), pruebas::concatenarAtractores(caso.atractores)) << nombre;
    if (!caso.siguientes.empty()) {
      EXPECT_EQ(leerRegistros(dir / "nodosSiguientes.nod"), caso.siguientes) << nombre;
    }
    if (!caso.niveles.empty()) {
      EXPECT_EQ(leerRegistros(dir / "niveles.niv"), caso.niveles) << nombre;
    }
    EXPECT_EQ(d->numeroDeNiveles, caso.numeroDeNiveles) << nombre;
  }
}

}  // namespace
}  // namespace atractores::disco

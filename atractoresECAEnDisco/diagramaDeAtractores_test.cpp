// The diagram on disk against the diagram in memory: for every ring size up
// to 14 and every rule of the sweep, the four result files are equal byte
// for byte. The levels are checked against their pass-by-pass definition,
// the straightforward search against the linear one, and the streamed
// successors against the cell-by-cell ones, over every rule of small rings.
#include "atractoresECAEnDisco/diagramaDeAtractores.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "atractoresECA/diagramaDeAtractores.h"
#include "libAtractores/utilidades.h"
#include "nucleo/reglasPrimas.h"
#include "pruebas/soporte.h"

namespace atractores::disco {
namespace {

namespace fs = std::filesystem;
using pruebas::leerBytes;
using pruebas::leerRegistros;
using Registros = std::vector<std::uint64_t>;

constexpr const char* archivos[] = {"nodosSiguientes.nod", "niveles.niv", "atractores.met", "atractores.atr"};

fs::path directorioDeRegla(std::uint32_t n, std::uint32_t regla) {
  return fs::path("resultados") / std::string("n").append(std::to_string(n)) /
         std::string("r").append(std::to_string(regla));
}

struct Diagrama {
  explicit Diagrama(std::uint32_t n) : d(nuevoDiagramaDeAtractores(n)) {}
  ~Diagrama() {
    liberarDiagramaDeAtractores(d);
    cerrarArchivosPaginadosAbiertos();
  }
  Diagrama(const Diagrama&) = delete;
  Diagrama& operator=(const Diagrama&) = delete;
  DiagramaDeAtractoresEnArchivos* operator->() const { return d; }
  DiagramaDeAtractoresEnArchivos* d;
};

// One rule through the program's steps in the working directory; returns
// what leerArchivos printed.
std::string calcularRegla(DiagramaDeAtractoresEnArchivos* d, std::uint32_t regla) {
  establecerRegla(d, regla);
  std::string salida = pruebas::capturarSalida([&] {
    EXPECT_EQ(inicializarArchivosDeCalculos(d), 1);
    EXPECT_EQ(calcularDiagramaDeAtractores(d), 1);
    EXPECT_EQ(indiceDelPrimerNodoSinNivel(d), VALOR_NULO);
    leerArchivos(d);
  });
  reiniciarDiagramaDeAtractores(d);
  return salida;
}

TEST(DiagramaEnDisco, ArchivosIgualesALosDelDiagramaEnMemoria) {
  pruebas::DirectorioTemporal disco;
  pruebas::DirectorioTemporal memoria;
  for (std::uint32_t n = LONGITUD_MINIMA_DE_AUTOMATA; n <= 14; ++n) {
    Diagrama d(n);
    eca::DiagramaDeAtractores* referencia = eca::nuevoDiagramaDeAtractores(n);
    for (std::int32_t regla : reglasPrimas) {
      std::string salida;
      {
        pruebas::CambioDeDirectorio cambio(disco.ruta());
        salida = calcularRegla(d.d, static_cast<std::uint32_t>(regla));
      }
      {
        pruebas::CambioDeDirectorio cambio(memoria.ruta());
        establecerRegla(referencia, static_cast<std::uint32_t>(regla));
        pruebas::capturarSalida([&] {
          eca::calcularDiagramaDeAtractores(referencia);
          eca::crearArchivos(referencia);
        });
      }
      const fs::path relativo = directorioDeRegla(n, static_cast<std::uint32_t>(regla));
      for (const char* archivo : archivos) {
        ASSERT_EQ(leerBytes(disco.ruta() / relativo / archivo), leerBytes(memoria.ruta() / relativo / archivo))
            << "n " << n << " regla " << regla << " " << archivo;
      }
      EXPECT_FALSE(fs::exists(disco.ruta() / relativo / "temp")) << "n " << n << " regla " << regla;
      EXPECT_EQ(salida, std::string("\n-----ATRACTORES-----\nHay ")
                            .append(std::to_string(referencia->atractores->longitud))
                            .append(" atractores\n"));
      EXPECT_EQ(d->numeroDeNiveles, referencia->numeroDeNiveles) << "n " << n << " regla " << regla;
      eca::reiniciarDiagramaDeAtractores(referencia);
    }
    eca::liberarDiagramaDeAtractores(referencia);
  }
}

// The levels as defined pass by pass, from the successors and the
// attractors' nodes in the files: pass v, from the first node without
// level, gives v + 1 to every node without level whose successor holds v.
std::uint64_t nivelesPorPasadas(const Registros& siguientes, const Registros& nodosEnAtractores,
                                Registros& niveles) {
  niveles.assign(siguientes.size(), VALOR_NULO);
  for (std::uint64_t x : nodosEnAtractores) {
    niveles[x] = 0;
  }
  std::uint64_t v = 0;
  for (;;) {
    std::uint64_t p = 0;
    while (p < niveles.size() && niveles[p] != VALOR_NULO) {
      ++p;
    }
    if (p == niveles.size()) {
      return v + 1;
    }
    for (std::uint64_t k = p; k < niveles.size(); ++k) {
      if (niveles[k] == VALOR_NULO && niveles[siguientes[k]] == v) {
        niveles[k] = v + 1;
      }
    }
    ++v;
  }
}

TEST(DiagramaEnDisco, NivelesLinealesIgualesALosDeLasPasadas) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  for (std::uint32_t n = 3; n <= 8; ++n) {
    Diagrama d(n);
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      calcularRegla(d.d, regla);
      const fs::path dir = directorioDeRegla(n, regla);
      Registros esperados;
      const std::uint64_t numeroDeNiveles =
          nivelesPorPasadas(leerRegistros(dir / "nodosSiguientes.nod"), leerRegistros(dir / "atractores.atr"), esperados);
      ASSERT_EQ(leerRegistros(dir / "niveles.niv"), esperados) << "n " << n << " regla " << regla;
      ASSERT_EQ(d->numeroDeNiveles, numeroDeNiveles) << "n " << n << " regla " << regla;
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

// The successors streamed by the compiled rule against those of the
// defining cell-by-cell transition, which appends one record per node.
TEST(DiagramaEnDisco, SucesoresPorBitsIgualesALosCelulaPorCelula) {
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  for (std::uint32_t n : {3U, 4U, 5U, 7U, 9U}) {
    Diagrama d(n);
    for (std::uint32_t regla = 0; regla < 256; ++regla) {
      establecerRegla(d.d, regla);
      std::string sucesores[2];
      std::string celulas[2];
      for (int forma = 0; forma < 2; ++forma) {
        pruebas::capturarSalida([&] { ASSERT_EQ(inicializarArchivosDeCalculos(d.d), 1); });
        if (forma == 0) {
          calcularTransiciones(d.d);
        } else {
          calcularTransicionesCelulaPorCelula(d.d);
        }
        EXPECT_EQ(d->indiceDeAutomataActual, d->numeroDeNodos);
        celulas[forma] = std::string(d->automataActual, n);
        reiniciarDiagramaDeAtractores(d.d);
        sucesores[forma] = leerBytes(directorioDeRegla(n, regla) / "nodosSiguientes.nod");
      }
      ASSERT_EQ(sucesores[0].size(), 8U << n);
      ASSERT_EQ(sucesores[0], sucesores[1]) << "n " << n << " regla " << regla;
      ASSERT_EQ(celulas[0], celulas[1]);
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
  const struct {
    std::uint32_t n, regla;
    Registros metadatos, valores, niveles;
    std::uint64_t numeroDeNiveles;
  } casos[] = {
      {3, 0, {1, 1, 0}, {0}, {0, 1, 1, 1, 1, 1, 1, 1}, 2},
      {3, 15, {2, 2, 0, 6, 16}, {0, 7, 1, 3, 2, 6, 4, 5}, Registros(8, 0), 1},
      {3, 30, {1, 1, 0}, {0}, {0, 2, 2, 3, 2, 3, 3, 1}, 4},
      {3, 73, {4, 2, 0, 1, 16, 1, 24, 1, 32}, {0, 7, 3, 5, 6}, {0, 1, 1, 0, 1, 0, 0, 0}, 2},
      {3, 90, {4, 1, 0, 1, 8, 1, 16, 1, 24}, {0, 6, 5, 3}, {0, 1, 1, 0, 1, 0, 0, 1}, 2},
      {3, 184, {4, 1, 0, 3, 8, 3, 32, 1, 56}, {0, 1, 4, 2, 3, 6, 5, 7}, Registros(8, 0), 1},
      {4, 184, {5, 1, 0, 4, 8, 2, 40, 4, 56, 1, 88}, {0, 1, 8, 4, 2, 10, 5, 7, 14, 13, 11, 15},
       {0, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 0}, 2},
  };
  pruebas::DirectorioTemporal directorio;
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  for (const auto& caso : casos) {
    Diagrama d(caso.n);
    calcularRegla(d.d, caso.regla);
    const fs::path dir = directorioDeRegla(caso.n, caso.regla);
    EXPECT_EQ(leerRegistros(dir / "atractores.met"), caso.metadatos) << caso.regla;
    EXPECT_EQ(leerRegistros(dir / "atractores.atr"), caso.valores) << caso.regla;
    EXPECT_EQ(leerRegistros(dir / "niveles.niv"), caso.niveles) << caso.regla;
    EXPECT_EQ(d->numeroDeNiveles, caso.numeroDeNiveles) << caso.regla;
  }
}

}  // namespace
}  // namespace atractores::disco

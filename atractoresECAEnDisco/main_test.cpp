// The program as a user runs it: arguments, console output byte for byte,
// and the rules that fail because something stands in the way of their
// files or the disk takes no more bytes: the message, what stays on disk,
// the exit status, and that the sweep stops there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "libAtractores/utilidades.h"
#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace {

namespace fs = std::filesystem;
using atractores::VALOR_NULO;
using pruebas::DirectorioTemporal;
using pruebas::ejecutar;
using pruebas::leerRegistros;
using Registros = std::vector<std::uint64_t>;

const std::string programa = RUTA_DE_ATRACTORES_EN_DISCO;
using pruebas::ATRACTORES_DEL_BARRIDO_CON_TRES_CELDAS;
using pruebas::REGLAS_DEL_BARRIDO;
constexpr const char* archivos[] = {"nodosSiguientes.nod", "niveles.niv", "atractores.met", "atractores.atr"};

const std::string banner3 = pruebas::componerBannerDeAnillo(3);

std::string bloque(int atractores) {
  return std::string("\n-----ATRACTORES-----\nHay ").append(std::to_string(atractores)).append(" atractores\n");
}

// The console of a run of n = 3 whose first `completas` rules succeed.
std::string salidaHasta(int completas) {
  std::string salida = banner3;
  for (int i = 0; i < completas; ++i) {
    salida += bloque(ATRACTORES_DEL_BARRIDO_CON_TRES_CELDAS[i]);
  }
  return salida;
}

fs::path regla(const DirectorioTemporal& directorio, const char* numero) {
  return directorio.ruta() / "resultados/n3" / std::string("r").append(numero);
}

TEST(ProgramaEnDisco, CorridaDeTresCeldasYSuRepeticion) {
  DirectorioTemporal directorio;
  for (int corrida = 0; corrida < 2; ++corrida) {
    const auto resultado = ejecutar(programa, {"3"}, directorio.ruta());
    EXPECT_EQ(resultado.estado, 0);
    EXPECT_EQ(resultado.salida, salidaHasta(10));
  }
  int directorios = 0;
  for (const auto& entrada : fs::directory_iterator(directorio.ruta() / "resultados/n3")) {
    ++directorios;
    EXPECT_FALSE(fs::exists(entrada.path() / "temp")) << entrada.path();
    for (const char* archivo : archivos) {
      EXPECT_TRUE(fs::is_regular_file(entrada.path() / archivo)) << entrada.path() << archivo;
    }
  }
  EXPECT_EQ(directorios, 10);
  EXPECT_EQ(leerRegistros(regla(directorio, "184") / "atractores.met"), pruebas::buscarDiagramaConocido(3, 184).metadatos);
  for (const char* argumento : {"3abc", "  3", "+3"}) {
    DirectorioTemporal otro;
    const auto resultado = ejecutar(programa, {argumento}, otro.ruta());
    EXPECT_EQ(resultado.estado, 0) << argumento;
    EXPECT_EQ(resultado.salida, salidaHasta(10)) << argumento;
  }
}

// Something in the way of one of rule 30's files (rule 30 is the fourth of
// the sweep): the three rules before it are complete, its message is the
// last line, the later rules are not started.
TEST(ProgramaEnDisco, ReglaQueFallaDetieneElBarrido) {
  const Registros& sucesoresDe30 = pruebas::buscarDiagramaConocido(3, 30).siguientes;
  const struct {
    const char* estorbo;  // a directory made at this path inside r30
    std::string mensaje;
    // Sizes of the four files left (-1: absent), in the order of `archivos`.
    long tamanos[4];
  } casos[] = {
      {"nodosSiguientes.nod", "No se pudo crear el archivo de ID de nodos siguientes.\n", {-1, -1, -1, -1}},
      {"niveles.niv", "No se pudo crear el archivo de niveles.\n", {0, -1, -1, -1}},
      {"atractores.met", "No se pudo crear el archivo de metadatos de atractores.\n", {0, 64, -1, -1}},
      {"atractores.atr", "No se pudo crear el archivo de valores de atractores.\n", {0, 64, 0, -1}},
      {"temp/nivelesPorBloque0.npb", "No se pudo crear el archivo de niveles por bloque.\n", {64, 64, 8, 0}},
  };
  for (const auto& caso : casos) {
    DirectorioTemporal directorio;
    const fs::path r30 = regla(directorio, "30");
    fs::create_directories(r30 / caso.estorbo);
    const auto resultado = ejecutar(programa, {"3"}, directorio.ruta());
    EXPECT_EQ(resultado.estado, 1) << caso.estorbo;
    EXPECT_EQ(resultado.salida, salidaHasta(3) + caso.mensaje) << caso.estorbo;
    for (int i = 0; i < 4; ++i) {
      const fs::path archivo = r30 / archivos[i];
      const long tamano = fs::is_regular_file(archivo) ? static_cast<long>(fs::file_size(archivo)) : -1;
      EXPECT_EQ(tamano, caso.tamanos[i]) << caso.estorbo << " " << archivos[i];
    }
    if (caso.tamanos[1] == 64) {
      EXPECT_EQ(leerRegistros(r30 / "niveles.niv"), Registros(8, VALOR_NULO)) << caso.estorbo;
    }
    if (caso.tamanos[2] == 8) {
      EXPECT_EQ(leerRegistros(r30 / "atractores.met"), Registros{VALOR_NULO}) << caso.estorbo;
      EXPECT_EQ(leerRegistros(r30 / "nodosSiguientes.nod"), sucesoresDe30);
      EXPECT_TRUE(fs::is_directory(r30 / "temp"));  // a failed rule leaves its scratch directory
    }
    EXPECT_EQ(leerRegistros(regla(directorio, "22") / "niveles.niv").size(), 8U) << caso.estorbo;
    EXPECT_FALSE(fs::exists(regla(directorio, "54"))) << caso.estorbo;
  }
}

// A file in the way of the temporary directory: the scratch files of the
// levels cannot be made, and the search does not start.
TEST(ProgramaEnDisco, ArchivoLlamadoTempEnElCamino) {
  DirectorioTemporal directorio;
  fs::create_directories(regla(directorio, "0"));
  std::ofstream(regla(directorio, "0") / "temp") << "x";
  const auto resultado = ejecutar(programa, {"3"}, directorio.ruta());
  EXPECT_EQ(resultado.estado, 1);
  EXPECT_EQ(resultado.salida, banner3 + "No se pudo crear el archivo de niveles por bloque.\n");
  EXPECT_EQ(pruebas::leerBytes(regla(directorio, "0") / "temp"), "x");
  EXPECT_EQ(leerRegistros(regla(directorio, "0") / "atractores.met"), Registros{VALOR_NULO});
}

// A size limit on every file the program writes: the disk takes no more
// than `limite` bytes per file. Below 64 bytes (8 records) the levels of
// the first rule cannot be filled in; at 64 the per-node files fit, and the
// first rule with more than 3 attractors (73: 4) cannot write its
// metadata (8 + 16 * 4 = 72 bytes).
TEST(ProgramaEnDisco, DiscoLlenoDetieneElBarridoConSuMensaje) {
  const std::string niveles = "El archivo de niveles no se inicializ\xA2 correctamente.\n";
  const std::string metadatos = "El archivo de metadatos de atractores no se escribi\xA2 correctamente.\n";
  const struct {
    rlim_t limite;
    int completas;
    std::string mensaje;
  } casos[] = {
      {0, 0, niveles}, {8, 0, niveles}, {63, 0, niveles}, {64, 5, metadatos}, {71, 5, metadatos},
  };
  for (const auto& caso : casos) {
    DirectorioTemporal directorio;
    pruebas::Limites limites;
    limites.tamanoDeArchivo = caso.limite;
    const auto resultado = ejecutar(programa, {"3"}, directorio.ruta(), limites);
    EXPECT_EQ(resultado.senal, 0) << caso.limite;
    EXPECT_EQ(resultado.estado, 1) << caso.limite;
    EXPECT_EQ(resultado.salida, salidaHasta(caso.completas) + caso.mensaje) << caso.limite;
    const fs::path fallida = regla(directorio, REGLAS_DEL_BARRIDO[caso.completas]);
    if (caso.completas == 0) {
      // What fits of the levels is on disk; nothing else was opened.
      EXPECT_EQ(fs::file_size(fallida / "niveles.niv"), caso.limite);
      EXPECT_EQ(fs::file_size(fallida / "nodosSiguientes.nod"), 0U);
      EXPECT_FALSE(fs::exists(fallida / "atractores.met"));
    } else {
      EXPECT_EQ(fs::file_size(fallida / "atractores.met"), caso.limite);
      EXPECT_EQ(leerRegistros(fallida / "niveles.niv"), Registros(8, VALOR_NULO)) << caso.limite;
      EXPECT_FALSE(fs::exists(fallida / "temp"));
      for (int i = 0; i < caso.completas; ++i) {
        const auto metadatosCompletos = leerRegistros(regla(directorio, REGLAS_DEL_BARRIDO[i]) / "atractores.met");
        ASSERT_FALSE(metadatosCompletos.empty());
        EXPECT_EQ(metadatosCompletos[0], static_cast<std::uint64_t>(ATRACTORES_DEL_BARRIDO_CON_TRES_CELDAS[i]));
      }
    }
    EXPECT_FALSE(fs::exists(regla(directorio, REGLAS_DEL_BARRIDO[caso.completas + 1])));
  }
}

}  // namespace

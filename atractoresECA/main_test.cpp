// The program as a user runs it: arguments, console output byte for byte,
// the result directories, reruns and blocked files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace {

namespace fs = std::filesystem;
using pruebas::DirectorioTemporal;
using pruebas::ejecutar;
using pruebas::leerRegistros;
using pruebas::REGLAS_DEL_BARRIDO;

const std::string programa = RUTA_DE_ATRACTORES_ECA;

std::string bloqueDeRegla(const std::string& n, const std::string& regla, int atractores) {
  return "\nn = " + n + "\n-----REGLA " + regla + "-----\n" + pruebas::MENSAJES_DE_ARCHIVOS_ESCRITOS +
         "\n-----ATRACTORES-----\nHay " +
         std::to_string(atractores) + " atractores\n";
}

const std::string banner3 = pruebas::componerBannerDeAnillo(3);

TEST(ProgramaECA, CorridaCompletaDeTresCeldasYSuRepeticion) {
  DirectorioTemporal directorio;
  std::string esperado = banner3;
  for (int i = 0; i < 10; ++i) {
    esperado += bloqueDeRegla("3", REGLAS_DEL_BARRIDO[i], pruebas::ATRACTORES_DEL_BARRIDO_CON_TRES_CELDAS[i]);
  }
  for (int corrida = 0; corrida < 2; ++corrida) {
    const auto resultado = ejecutar(programa, {"3"}, directorio.ruta());
    EXPECT_EQ(resultado.estado, 0);
    EXPECT_EQ(resultado.salida, esperado);
  }
  std::vector<std::string> directorios;
  for (const auto& entrada : fs::directory_iterator(directorio.ruta() / "resultados/n3")) {
    directorios.push_back(entrada.path().filename().string());
    for (const char* archivo : {"nodosSiguientes.nod", "niveles.niv", "atractores.met", "atractores.atr"}) {
      EXPECT_TRUE(fs::is_regular_file(entrada.path() / archivo)) << entrada.path() << archivo;
    }
  }
  std::sort(directorios.begin(), directorios.end());
  std::vector<std::string> esperados(std::begin(REGLAS_DEL_BARRIDO), std::end(REGLAS_DEL_BARRIDO));
  for (auto& r : esperados) {
    r = "r" + r;
  }
  std::sort(esperados.begin(), esperados.end());
  EXPECT_EQ(directorios, esperados);
  EXPECT_EQ(leerRegistros(directorio.ruta() / "resultados/n3/r0/nodosSiguientes.nod"),
            std::vector<std::uint64_t>(8, 0));
}

TEST(ProgramaECA, TamanosDeLosArchivosSegunSusMetadatos) {
  DirectorioTemporal directorio;
  ASSERT_EQ(ejecutar(programa, {"10"}, directorio.ruta()).estado, 0);
  for (const char* regla : REGLAS_DEL_BARRIDO) {
    const fs::path dir = directorio.ruta() / "resultados/n10" / (std::string("r") + regla);
    EXPECT_EQ(fs::file_size(dir / "nodosSiguientes.nod"), 8U * 1024);
    EXPECT_EQ(fs::file_size(dir / "niveles.niv"), 8U * 1024);
    const auto metadatos = leerRegistros(dir / "atractores.met");
    ASSERT_FALSE(metadatos.empty());
    const std::uint64_t a = metadatos[0];
    ASSERT_EQ(metadatos.size(), 1 + 2 * a);
    std::uint64_t desplazamiento = 0;
    for (std::uint64_t i = 0; i < a; ++i) {
      EXPECT_EQ(metadatos[2 + 2 * i], desplazamiento);
      desplazamiento += 8 * metadatos[1 + 2 * i];
    }
    EXPECT_EQ(fs::file_size(dir / "atractores.atr"), desplazamiento) << regla;
  }
}

TEST(ProgramaECA, ArchivoBloqueadoNoDetieneElBarrido) {
  DirectorioTemporal directorio;
  fs::create_directories(directorio.ruta() / "resultados/n3/r30/nodosSiguientes.nod");
  const auto resultado = ejecutar(programa, {"3"}, directorio.ruta());
  EXPECT_EQ(resultado.estado, 0);
  const std::string bloqueado =
      "\nn = 3\n-----REGLA 30-----\n"
      "\n-----ARCHIVO DE ID DE NODOS SIGUIENTES-----\n"
      "No se pudo crear el archivo de ID de nodos siguientes.\n"
      "No se pudo leer el archivo de metadatos de atractores.\n";
  const std::string esperado = banner3 + bloqueDeRegla("3", "0", 1) + bloqueDeRegla("3", "15", 2) +
                               bloqueDeRegla("3", "22", 1) + bloqueado + bloqueDeRegla("3", "54", 1);
  EXPECT_TRUE(resultado.salida.starts_with(esperado)) << resultado.salida;
  EXPECT_TRUE(fs::exists(directorio.ruta() / "resultados/n3/r184/atractores.atr"));
}

}  // namespace

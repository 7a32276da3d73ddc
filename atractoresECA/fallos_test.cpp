// Failures that a user's machine produces, provoked from outside on the real
// program: a full disk at every write step, a run killed in the middle, a
// working directory that cannot be written.
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <thread>

#include "soporte.h"

namespace {

namespace fs = std::filesystem;
using pruebas::DirectorioTemporal;
using pruebas::ejecutar;

const std::string programa = RUTA_DE_ATRACTORES_ECA;
constexpr const char* reglas[] = {"0", "15", "22", "30", "54", "73", "90", "110", "126", "184"};

struct Archivo {
  const char* nombre;
  const char* correcto;    // the line printed when it was written
  const char* incorrecto;  // the line printed when a write failed
};
constexpr Archivo archivos[] = {
    {"nodosSiguientes.nod", "Archivo de ID de nodos siguientes escrito correctamente.\n",
     "El archivo de ID de nodos siguientes no se escribi\xA2 correctamente.\n"},
    {"niveles.niv", "Archivo de niveles escrito correctamente.\n",
     "El archivo de niveles no se escribi\xA2 correctamente.\n"},
    {"atractores.atr", "Archivo de valores de atractores escrito correctamente.\n",
     "El archivo de valores de atractores no se escribi\xA2 correctamente.\n"},
    {"atractores.met", "Archivo de metadatos de atractores escrito correctamente.\n",
     "El archivo de metadatos de atractores no se escribi\xA2 correctamente.\n"},
};

// The console block of each rule, split at the rule headers.
std::map<std::string, std::string> bloquesPorRegla(const std::string& salida) {
  std::map<std::string, std::string> bloques;
  const std::string marca = "-----REGLA ";
  std::size_t inicio = salida.find(marca);
  while (inicio != std::string::npos) {
    const std::size_t fin = salida.find(marca, inicio + 1);
    const std::string bloque = salida.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
    const std::size_t finDeNumero = bloque.find('-', marca.size());
    bloques[bloque.substr(marca.size(), finDeNumero - marca.size())] = bloque;
    inicio = fin;
  }
  return bloques;
}

// A file-size limit stands for a full disk: every write past it fails. At
// each limit, for every rule and file, the program says "written" exactly
// when the file holds all it should, says it failed otherwise, reads back a
// count only when one was written, and still ends with status 0.
TEST(FallosECA, DiscoLlenoEnCadaPasoDeEscritura) {
  DirectorioTemporal referencia;
  ASSERT_EQ(ejecutar(programa, {"4"}, referencia.ruta()).estado, 0);
  for (rlim_t limite : {0, 4, 8, 24, 40, 64, 100, 127, 128}) {
    DirectorioTemporal directorio;
    pruebas::Limites limites;
    limites.tamanoDeArchivo = limite;
    const auto resultado = ejecutar(programa, {"4"}, directorio.ruta(), limites);
    EXPECT_EQ(resultado.estado, 0) << limite;
    EXPECT_EQ(resultado.senal, 0) << limite;
    const auto bloques = bloquesPorRegla(resultado.salida);
    ASSERT_EQ(bloques.size(), 10U) << limite;
    for (const char* regla : reglas) {
      const std::string& bloque = bloques.at(regla);
      const fs::path relativo = fs::path("resultados/n4") / std::string("r").append(regla);
      const bool cuentaEscrita = limite >= 8;
      for (const Archivo& archivo : archivos) {
        const fs::path ruta = directorio.ruta() / relativo / archivo.nombre;
        const bool completo = fs::exists(ruta) && pruebas::leerBytes(ruta) ==
                                                      pruebas::leerBytes(referencia.ruta() / relativo / archivo.nombre);
        const bool dichoCorrecto = bloque.find(archivo.correcto) != std::string::npos;
        const bool dichoIncorrecto = bloque.find(archivo.incorrecto) != std::string::npos;
        const std::string caso = "limit " + std::to_string(limite) + " rule " + regla + " " + archivo.nombre;
        EXPECT_EQ(dichoCorrecto, completo) << caso << "\n" << bloque;
        const bool seIntento = cuentaEscrita || !std::string(archivo.nombre).starts_with("atractores.atr");
        EXPECT_EQ(dichoIncorrecto, seIntento && !completo) << caso << "\n" << bloque;
      }
      const bool hayCuenta = bloque.find("\nHay ") != std::string::npos;
      EXPECT_EQ(hayCuenta, limite >= 8) << "limit " << limite << " rule " << regla << "\n" << bloque;
      if (!hayCuenta) {
        EXPECT_NE(bloque.find("El archivo de metadatos de atractores no contiene el n\xA3mero de atractores.\n"),
                  std::string::npos)
            << bloque;
        EXPECT_FALSE(fs::exists(directorio.ruta() / relativo / "atractores.atr")) << regla;
      }
    }
  }
}

// A run killed in the middle of the sweep leaves the rules before it
// complete; a second run over what it left writes exactly the files of a run
// that nothing interrupted.
TEST(FallosECA, CorridaInterrumpidaYRepetida) {
  DirectorioTemporal referencia;
  ASSERT_EQ(ejecutar(programa, {"20"}, referencia.ruta()).estado, 0);
  const auto completo = pruebas::contenidoDeArbol(referencia.ruta());

  DirectorioTemporal directorio;
  const pid_t proceso = pruebas::lanzar(programa, {"20"}, directorio.ruta());
  const fs::path marca = directorio.ruta() / "resultados/n20/r54";
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(marca) && std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(proceso, SIGKILL);
  pruebas::esperar(proceso);
  for (const char* regla : {"0", "15", "22", "30"}) {
    const fs::path relativo = fs::path("resultados/n20") / std::string("r").append(regla);
    for (const Archivo& archivo : archivos) {
      EXPECT_EQ(pruebas::leerBytes(directorio.ruta() / relativo / archivo.nombre),
                pruebas::leerBytes(referencia.ruta() / relativo / archivo.nombre))
          << regla << " " << archivo.nombre;
    }
  }
  ASSERT_EQ(ejecutar(programa, {"20"}, directorio.ruta()).estado, 0);
  EXPECT_TRUE(pruebas::contenidoDeArbol(directorio.ruta()) == completo);
}

TEST(FallosECA, DirectorioDeTrabajoDeSoloLectura) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "running as root: a read-only directory can still be written";
  }
  DirectorioTemporal directorio;
  fs::permissions(directorio.ruta(), fs::perms::owner_read | fs::perms::owner_exec);
  const auto resultado = ejecutar(programa, {"3"}, directorio.ruta());
  EXPECT_EQ(resultado.estado, 0);
  EXPECT_NE(resultado.salida.find("No se pudo crear el archivo de ID de nodos siguientes.\n"
                                  "No se pudo leer el archivo de metadatos de atractores.\n"),
            std::string::npos);
  fs::permissions(directorio.ruta(), fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(directorio.ruta()));
}

}  // namespace

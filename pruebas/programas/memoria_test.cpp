// Each program at a small size under valgrind's memcheck: no invalid access,
// no use of uninitialised memory, and every allocation released (the
// sanitizer build checks the same through LeakSanitizer).
#include <gtest/gtest.h>

#include <string>

#include "programas.h"
#include "soporte.h"

namespace {

TEST(Memoria, CadaProgramaBajoValgrindSinErroresNiFugas) {
#ifndef RUTA_DE_VALGRIND
  GTEST_SKIP() << "valgrind not found, or a sanitizer build";
#else
  const struct {
    const char* nombre;
    std::string ruta;
    const char* argumento;
  } casos[] = {
      {"atractoresECA", RUTA_DE_ATRACTORES_ECA, "8"},
      {"atractoresECAEnDisco", RUTA_DE_ATRACTORES_EN_DISCO, "8"},
      {"atractoresLife", RUTA_DE_ATRACTORES_LIFE, "3"},
  };
  for (const auto& caso : casos) {
    pruebas::DirectorioTemporal directorio;
    const auto resultado = pruebas::ejecutar(
        RUTA_DE_VALGRIND,
        {"--quiet", "--error-exitcode=99", "--leak-check=full", "--show-leak-kinds=all", "--errors-for-leak-kinds=all",
         caso.ruta, caso.argumento},
        directorio.ruta());
    EXPECT_EQ(resultado.estado, 0) << caso.nombre << " (99: valgrind found errors or leaks)";
    EXPECT_NE(resultado.salida.find("Hay "), std::string::npos) << caso.nombre;
  }
#endif
}

}  // namespace

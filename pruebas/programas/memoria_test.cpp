// Memory: each program at a small size under valgrind's memcheck, and the
// in-memory programs when memory runs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "pruebas/programas/programas.h"
#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace {

// No invalid access, no use of uninitialised memory, and every allocation
// released (the sanitizer build checks the same through LeakSanitizer).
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

#if !defined(__SANITIZE_ADDRESS__)
// The in-memory programs hold 2^N entries per node array. Under an
// address-space limit too small for them, each ends with one clear line and
// status 2, having written nothing, instead of crashing. (The sanitizer's
// runtime reserves far more address space than the limit, so this runs only
// in the normal build.)
TEST(Memoria, SinMemoriaTerminaConUnaLineaClara) {
  const struct {
    const char* nombre;
    std::string ruta;
    const char* argumento;
    rlim_t limite;
    std::string banner;
  } casos[] = {
      {"atractoresECA", RUTA_DE_ATRACTORES_ECA, "24", rlim_t{200} << 20, pruebas::componerBannerDeAnillo(24)},
      {"atractoresLife", RUTA_DE_ATRACTORES_LIFE, "5", rlim_t{300} << 20, pruebas::componerBannerDeLife(5)},
  };
  for (const auto& caso : casos) {
    pruebas::DirectorioTemporal directorio;
    pruebas::Limites limites;
    limites.memoria = caso.limite;
    const auto resultado = pruebas::ejecutar(caso.ruta, {caso.argumento}, directorio.ruta(), limites);
    EXPECT_EQ(resultado.senal, 0) << caso.nombre;
    EXPECT_EQ(resultado.estado, 2) << caso.nombre;
    const std::string linea = resultado.salida.substr(caso.banner.size());
    EXPECT_TRUE(resultado.salida.starts_with(caso.banner)) << resultado.salida;
    EXPECT_TRUE(linea.starts_with("No hay memoria suficiente: no se pudieron reservar ")) << resultado.salida;
    EXPECT_TRUE(linea.ends_with(" bytes.\n")) << resultado.salida;
    EXPECT_EQ(std::count(linea.begin(), linea.end(), '\n'), 1) << resultado.salida;
    EXPECT_TRUE(std::filesystem::is_empty(directorio.ruta())) << caso.nombre;
  }
}
#endif

}  // namespace

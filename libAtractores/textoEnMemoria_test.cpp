// The text in memory against a file: the same calls print the same bytes
// into both, across the text's growth and after it is emptied.
#include "libAtractores/textoEnMemoria.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

using namespace atractores;

std::string leerTodo(std::FILE* archivo) {
  std::fflush(archivo);
  std::rewind(archivo);
  std::string texto;
  char bloque[4096];
  std::size_t leidos;
  while ((leidos = std::fread(bloque, 1, sizeof bloque, archivo)) > 0) {
    texto.append(bloque, leidos);
  }
  return texto;
}

TEST(TextoEnMemoria, GuardaLosMismosBytesQueUnArchivo) {
  TextoEnMemoria* t = nuevoTextoEnMemoria();
  for (int vuelta = 0; vuelta < 2; ++vuelta) {
    std::FILE* archivo = std::tmpfile();
    ASSERT_NE(archivo, nullptr);
    // Lines from empty to longer than the text's first room, a byte of code
    // page 850 and a zero byte among them.
    const std::string largo(5000 + 1000 * vuelta, 'x');
    for (std::FILE* destino : {t->flujo, archivo}) {
      std::fprintf(destino, "%s", "");
      std::fprintf(destino, "\nn = %u\n-----REGLA %d-----\n", 24U, 184);
      std::fprintf(destino, "escribi%c %.*s\n", 162, static_cast<int>(largo.size()), largo.c_str());
      std::fputc('\0', destino);
      std::fwrite("fin", 1, 3, destino);
    }
    EXPECT_EQ(std::string(t->bytes, t->longitud), leerTodo(archivo)) << "round " << vuelta;
    std::fclose(archivo);
    vaciarTextoEnMemoria(t);
    EXPECT_EQ(t->longitud, 0U);
  }
  liberarTextoEnMemoria(t);
}

}  // namespace

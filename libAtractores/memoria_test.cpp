// The contract of the per-node arrays, and the out-of-memory exit with the
// action registered before its line.
#include "libAtractores/memoria.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libAtractores/descriptores.h"

namespace atractores {
namespace {

// The contract of reservarMemoriaPorNodo: every byte of the array can be
// written and read back (the sanitizers catch a short block), and an array
// of a huge page or more starts on a huge page (2 MiB), so that the kernel
// can back it with them; a smaller one has malloc's alignment.
TEST(Memoria, ArregloPorNodoSeEscribeEntero) {
  constexpr std::uintptr_t paginaGrande = std::uintptr_t{2} << 20;
  const struct {
    std::uint64_t cuantos;
    std::size_t bytesPorNodo;
    std::uintptr_t alineacion;
  } casos[] = {
      {std::uint64_t{1} << 20, 8, paginaGrande},  // 8 MiB
      {std::uint64_t{1} << 18, 8, paginaGrande},  // exactly one huge page
      {(std::uint64_t{1} << 18) - 1, 8, alignof(std::max_align_t)},
      {(std::uint64_t{3} << 19) + 1, 4, paginaGrande},  // not a whole number of huge pages
      {512, 4096, paginaGrande},                        // the paged file's slots
      {1, 4, alignof(std::max_align_t)},
  };
  for (const auto& caso : casos) {
    const std::size_t bytes = static_cast<std::size_t>(caso.cuantos) * caso.bytesPorNodo;
    auto* arreglo = static_cast<unsigned char*>(reservarMemoriaPorNodo(caso.cuantos, caso.bytesPorNodo));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(arreglo) % caso.alineacion, 0U)
        << caso.cuantos << " x " << caso.bytesPorNodo << " bytes";
    for (std::size_t i = 0; i < bytes; ++i) {
      arreglo[i] = static_cast<unsigned char>(i * 7);
    }
    std::size_t distintos = 0;
    for (std::size_t i = 0; i < bytes; ++i) {
      distintos += arreglo[i] != static_cast<unsigned char>(i * 7) ? 1 : 0;
    }
    EXPECT_EQ(distintos, 0U) << caso.cuantos << " x " << caso.bytesPorNodo << " bytes";
    std::free(arreglo);
  }
}

// Memory that runs out ends a child with ESTADO_SIN_MEMORIA after its one
// line, on the stream set for it, and the registered action runs first: its
// text comes before the line.
TEST(Memoria, SinMemoriaLaAccionRegistradaYUnaLinea) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator ends the process itself when memory runs out";
#endif
  for (const bool enError : {false, true}) {
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      dup2(tubo[1], enError ? STDERR_FILENO : STDOUT_FILENO);
      close(tubo[0]);
      close(tubo[1]);
      if (enError) {
        establecerSalidaDelAvisoDeMemoria(stderr);
      }
      registrarAntesDelAvisoDeMemoria(enError ? +[] { std::fputs("antes|", stderr); }
                                              : +[] { std::fputs("antes|", stdout); });
      // More than any address space: malloc refuses it at once.
      reservarMemoria(std::size_t{1} << 62);
      std::_Exit(0);
    }
    close(tubo[1]);
    char bloque[256];
    const std::int64_t leidos = leerCompleto(tubo[0], bloque, sizeof bloque, EN_LA_POSICION_ACTUAL);
    close(tubo[0]);
    ASSERT_GE(leidos, 0);
    const std::string texto(bloque, static_cast<std::size_t>(leidos));
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado)) << enError;
    EXPECT_EQ(WEXITSTATUS(estado), ESTADO_SIN_MEMORIA) << enError;
    EXPECT_EQ(texto, "antes|No hay memoria suficiente: no se pudieron reservar 4611686018427387904 bytes.\n") << enError;
  }
}

}  // namespace
}  // namespace atractores

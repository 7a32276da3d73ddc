/*
 * Checks the conversions against results worked out by hand, then against each other: number to
 * text and back, and the grid reader against the flat one. The texts returned are heap memory, so
 * each is either passed through a helper that copies and frees it or freed in the test itself.
 */
#include "libAtractores/memoria.h"
#include "libAtractores/utilidades.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

namespace atractores {
namespace {

// Takes ownership of `texto`: the copy is made before the release, so callers can compare the
// result without leaking it.
std::string tomar(char* texto) {
  std::string copia(texto);
  std::free(texto);
  return copia;
}

TEST(Conversiones, CadenaBinariaDeCadaValor) {
  const struct {
    std::uint64_t valor;
    // Null marks the largest 64-bit value, whose 64 ones are built in the loop.
    const char* esperado;
  } casos[] = {{0, "0"}, {1, "1"}, {2, "10"}, {3, "11"}, {4, "100"}, {255, "11111111"},
               {256, "100000000"}, {std::numeric_limits<std::uint64_t>::max(), nullptr}};
  for (const auto& caso : casos) {
    const std::string texto = tomar(deEnteroACadenaBinaria(caso.valor));
    if (caso.esperado == nullptr) {
      EXPECT_EQ(texto, std::string(64, '1'));
    } else {
      EXPECT_EQ(texto, caso.esperado) << caso.valor;
    }
  }
}

// Covers padding, an exact fit (7 in 3), a length of 0, and 6 in 2 places, which keeps all three
// digits.
TEST(Conversiones, CadenaConRellenoNiCortaNiRellenaDeMas) {
  const struct {
    std::uint64_t valor;
    std::uint32_t longitud;
    const char* esperado;
  } casos[] = {{5, 8, "00000101"}, {0, 3, "000"}, {0, 1, "0"}, {0, 0, "0"}, {6, 2, "110"}, {7, 3, "111"}};
  for (const auto& caso : casos) {
    EXPECT_EQ(tomar(deEnteroACadenaBinariaConRelleno(caso.valor, caso.longitud)), caso.esperado)
        << caso.valor << " " << caso.longitud;
  }
}

TEST(Conversiones, IdaYVueltaParaTodoValorDeDoceBits) {
  // 4096 is 2^12, so each value fits in 12 digits and none comes back longer than the reader is
  // told to read.
  for (std::uint64_t valor = 0; valor < 4096; ++valor) {
    char* texto = deEnteroACadenaBinariaConRelleno(valor, 12);
    EXPECT_EQ(deArregloBooleanoAEntero(texto, 12), valor);
    std::free(texto);
  }
}

TEST(Conversiones, DeTextoAEnteroCuentaSoloLosUnos) {
  EXPECT_EQ(deArregloBooleanoAEntero("101", 3), 5U);
  EXPECT_EQ(deArregloBooleanoAEntero("1x1", 3), 5U);
  EXPECT_EQ(deArregloBooleanoAEntero("00000101", 8), 5U);
  EXPECT_EQ(deArregloBooleanoAEntero("111", 0), 0U);
  EXPECT_EQ(deArregloBooleanoAEntero("1011", 2), 2U);  // reads exactly the length given
  const std::string unos(64, '1');
  EXPECT_EQ(deArregloBooleanoAEntero(unos.c_str(), 64), std::numeric_limits<std::uint64_t>::max());
}

TEST(Conversiones, RejillaFilaTrasFila) {
  const char* centroArriba[] = {"010", "000", "000"};
  // The one live cell is second of nine, with seven cells after it: 2^7 = 128.
  EXPECT_EQ(deArregloBooleanoBidimensionalAEntero(centroArriba, 3, 3), 128U);
  const char* dosFilas[] = {"001", "100"};
  // Two rows of three, not square, so swapped row and column counts would show: 001100 is 12.
  EXPECT_EQ(deArregloBooleanoBidimensionalAEntero(dosFilas, 2, 3), 12U);
  const char* llena[] = {"11111", "11111", "11111", "11111", "11111"};
  EXPECT_EQ(deArregloBooleanoBidimensionalAEntero(llena, 5, 5), (std::uint64_t{1} << 25) - 1);
  // Equal to the one-dimensional conversion over the rows laid end to end.
  const char* filas[] = {"1?01", "0110", "1000"};
  // The '?' counts as dead in both readers.
  EXPECT_EQ(deArregloBooleanoBidimensionalAEntero(filas, 3, 4), deArregloBooleanoAEntero("1?0101101000", 12));
}

}  // namespace
}  // namespace atractores

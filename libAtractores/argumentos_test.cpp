// The decimal readers of the command line: the bounded one against the
// standard library's on every short text and at the edges of 64 bits, and the
// programs' "%u" reader on hostile texts.
#include "libAtractores/argumentos.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace atractores {
namespace {

// leerDecimal against std::from_chars, which must read the whole text (no
// sign, no space) and not overflow: every text of up to four characters from
// an alphabet with digits, signs, a space and a letter, under several bounds;
// then texts at the edge of 64 bits and far past it.
TEST(Decimal, IgualAFromCharsConSuCota) {
  const std::string alfabeto = "0179+- a";
  std::vector<std::string> textos = {"",
                                     "18446744073709551615",
                                     "18446744073709551616",
                                     "18446744073709551620",
                                     "00000000000000000000018446744073709551615",
                                     "99999999999999999999",
                                     "4294967295",
                                     "4294967296",
                                     std::string(1000, '9'),
                                     std::string(1000, '0') + "7"};
  for (std::size_t largo = 1; largo <= 4; ++largo) {
    std::vector<std::size_t> indices(largo, 0);
    while (true) {
      std::string texto;
      for (std::size_t i : indices) {
        texto += alfabeto[i];
      }
      textos.push_back(texto);
      std::size_t k = 0;
      while (k < largo && ++indices[k] == alfabeto.size()) {
        indices[k++] = 0;
      }
      if (k == largo) {
        break;
      }
    }
  }
  constexpr std::uint64_t todo = std::numeric_limits<std::uint64_t>::max();
  for (const std::uint64_t maximo :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{9}, std::uint64_t{10}, std::uint64_t{70}, std::uint64_t{1024},
        std::uint64_t{4294967295}, todo - 1, todo}) {
    for (const std::string& texto : textos) {
      std::uint64_t esperado = 0;
      const char* fin = texto.data() + texto.size();
      const auto [p, ec] = std::from_chars(texto.data(), fin, esperado);
      const bool sinSigno = texto.empty() || (texto[0] >= '0' && texto[0] <= '9');
      const int aceptado = sinSigno && ec == std::errc() && p == fin && esperado <= maximo ? 1 : 0;
      std::uint64_t valor = 12345;
      ASSERT_EQ(leerDecimal(texto, maximo, &valor), aceptado) << '"' << texto << "\" up to " << maximo;
      ASSERT_EQ(valor, aceptado == 1 ? esperado : 12345) << '"' << texto << "\" up to " << maximo;
    }
  }
}

TEST(Argumento, LeeComoUnNumeroSinSigno) {
  constexpr std::uint32_t maximo = std::numeric_limits<std::uint32_t>::max();
  const struct {
    const char* texto;
    int leido;
    std::uint32_t valor;
  } casos[] = {
      {"12", 1, 12},
      {"  7", 1, 7},
      {"\t\n3", 1, 3},
      {"12abc", 1, 12},
      {"+5", 1, 5},
      {"007", 1, 7},
      {"-0", 1, 0},
      {"-1", 1, maximo},
      {"-4294967293", 1, maximo},
      {"4294967295", 1, maximo},
      {"4294967296", 1, maximo},
      {"4294967299", 1, maximo},
      {"99999999999999999999999999", 1, maximo},
      {"", 0, 0},
      {"   ", 0, 0},
      {"abc", 0, 0},
      {"+", 0, 0},
      {"-", 0, 0},
      {"+-3", 0, 0},
      {"\xC3\xB1", 0, 0},
      {"x12", 0, 0},
  };
  for (const auto& caso : casos) {
    std::uint32_t valor = 0;
    EXPECT_EQ(leerArgumentoSinSigno(caso.texto, &valor), caso.leido) << '"' << caso.texto << '"';
    if (caso.leido == 1) {
      EXPECT_EQ(valor, caso.valor) << '"' << caso.texto << '"';
    }
  }
  const std::string largo(10000, '9');
  std::uint32_t valor = 0;
  EXPECT_EQ(leerArgumentoSinSigno(largo.c_str(), &valor), 1);
  EXPECT_EQ(valor, maximo);
}

}  // namespace
}  // namespace atractores

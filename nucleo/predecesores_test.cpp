// The predecessors enumerated from the half tables against the inverse of
// the successor map, built by brute force: for every rule and every ring of
// 3 to 12 cells, every node gets exactly the nodes whose successor it is.
#include "nucleo/predecesores.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "nucleo/automataElemental.h"

namespace atractores {
namespace {

TEST(Predecesores, IgualesALaInversaDeLosSucesores) {
  for (std::uint32_t n = 3; n <= 12; ++n) {
    const std::uint64_t nodos = std::uint64_t{1} << n;
    for (std::uint32_t numero = 0; numero < 256; ++numero) {
      const ReglaCompilada regla = compilarReglaElemental(numero, n);
      std::vector<std::vector<std::uint64_t>> inversa(nodos);
      for (std::uint64_t x = 0; x < nodos; ++x) {
        inversa[sucesorPorBits(regla, x)].push_back(x);
      }
      PredecesoresDeRegla* tabla = nuevoPredecesoresDeRegla(numero, n);
      for (std::uint64_t y = 0; y < nodos; ++y) {
        std::vector<std::uint64_t> enumerados;
        recorrerPredecesores(tabla, y, [&](std::uint64_t x) { enumerados.push_back(x); });
        std::sort(enumerados.begin(), enumerados.end());
        ASSERT_EQ(enumerados, inversa[y]) << "n " << n << " rule " << numero << " node " << y;
        ASSERT_EQ(contarPredecesores(tabla, y), inversa[y].size()) << "n " << n << " rule " << numero << " node " << y;
      }
      liberarPredecesoresDeRegla(tabla);
    }
  }
}

// Past the offsets of 16 bits and the node bits of 32. Under rule 0 every
// window of a half makes value 0, so node 0 owns all 2^28 nodes of n = 28 as
// predecessors: the group offsets of its value reach 2^16. Each is counted
// and enumerated once (their count and their sum are those of 0 .. 2^28 - 1).
// Under the identity (rule 204) at n = 34 and 40 every node's one
// predecessor is itself, bits above 31 included.
TEST(Predecesores, MasAllaDeLosDesplazamientosDe16BitsYLosNodosDe32) {
  constexpr std::uint32_t n = 28;
  PredecesoresDeRegla* tabla = nuevoPredecesoresDeRegla(0, n);
  EXPECT_EQ(contarPredecesores(tabla, 0), std::uint64_t{1} << n);
  EXPECT_EQ(contarPredecesores(tabla, 1), 0u);
  std::uint64_t cuantos = 0;
  std::uint64_t suma = 0;
  recorrerPredecesores(tabla, 0, [&](std::uint64_t x) {
    ++cuantos;
    suma += x;
  });
  EXPECT_EQ(cuantos, std::uint64_t{1} << n);
  EXPECT_EQ(suma, (std::uint64_t{1} << n) * ((std::uint64_t{1} << n) - 1) / 2);
  liberarPredecesoresDeRegla(tabla);
  for (const std::uint32_t largo : {34U, 40U}) {
    tabla = nuevoPredecesoresDeRegla(204, largo);
    const std::uint64_t todos = (std::uint64_t{1} << largo) - 1;
    for (const std::uint64_t y : {std::uint64_t{0}, todos, todos - 1, std::uint64_t{1} << (largo - 1),
                                  std::uint64_t{0x2AAAAAAAAA} & todos, std::uint64_t{0x123456789} & todos, (todos >> 1) ^ 0x5}) {
      std::vector<std::uint64_t> enumerados;
      recorrerPredecesores(tabla, y, [&](std::uint64_t x) { enumerados.push_back(x); });
      EXPECT_EQ(enumerados, std::vector<std::uint64_t>{y}) << "n " << largo << " node " << y;
      EXPECT_EQ(contarPredecesores(tabla, y), 1u) << "n " << largo << " node " << y;
    }
    liberarPredecesoresDeRegla(tabla);
  }
}

}  // namespace
}  // namespace atractores

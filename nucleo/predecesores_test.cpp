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
      }
      liberarPredecesoresDeRegla(tabla);
    }
  }
}

}  // namespace
}  // namespace atractores

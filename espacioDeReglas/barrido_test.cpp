#include "espacioDeReglas/barrido.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace atractores::espacio {
namespace {

// A census's threads are its share of what is left to do: one each for many
// rules of like cost, most of them for the one that dominates a list of
// sizes, all of them for the last one, and never none.
TEST(Barrido, HilosDeUnCensoSegunSuParteDeLoQueQueda) {
  const struct {
    double costo;
    double pendiente;
    std::uint32_t total;
    std::uint32_t esperados;
  } casos[] = {
      {1, 88, 15, 1},         // the 88 classes: one thread a rule
      {1, 1, 15, 15},         // the last rule, or a rule alone
      {8, 15, 15, 8},         // n = 32 in a list of sizes 25 to 32
      {4, 7, 15, 9},          // then n = 31, n = 32 still running: 8.6
      {1e-9, 1e9, 15, 1},     // a tiny share still gets one
      {10, 9.999999, 15, 15}, // rounding left the pending cost below its own
      {0, 0, 15, 15},         // no estimate: all of them
      {5, 10, 1, 1},          // one thread in all
      {1, 3, 2, 1},           // 0.67 rounds to 1
      {2, 3, 2, 1},           // 1.33 rounds to 1
      {5, 6, 2, 2},
  };
  for (const auto& caso : casos) {
    EXPECT_EQ(repartirHilos(caso.costo, caso.pendiente, caso.total), caso.esperados)
        << caso.costo << " of " << caso.pendiente << " on " << caso.total;
  }
}

}  // namespace
}  // namespace atractores::espacio

#include "filaDeRegla/reparto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace atractores {
namespace {

// A census's threads are its share of what is left to do: one each for many
// rules of like cost, most of them for the one that dominates a list of
// sizes, all of them for the last one, and never none.
TEST(Reparto, HilosDeUnCensoSegunSuParteDeLoQueQueda) {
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

// The progress line's times: the estimate from the nodes done, and a time
// too long to mean anything (infinite, past an int's hours) clamped, never
// a negative count of hours.
TEST(Reparto, LineaDeProgresoConTiemposAcotados) {
  const double infinito = std::numeric_limits<double>::infinity();
  const struct {
    std::size_t hechas;
    double transcurrido;
    std::uint64_t nodosHechos, nodosTotales;
    const char* esperada;
  } casos[] = {
      {1, 2.5, 1, 4, "regla 1 de 10 · 2.5 s transcurridos · quedan unos 7.5 s"},
      {1, 61, 1, 2, "regla 1 de 10 · 1 min 01 s transcurridos · quedan unos 1 min 01 s"},
      {1, 3720, 1, 2, "regla 1 de 10 · 1 h 02 min transcurridos · quedan unos 1 h 02 min"},
      {0, 3, 0, 4, "regla 0 de 10 · 3.0 s transcurridos"},
      {10, 3, 4, 4, "regla 10 de 10 · 3.0 s transcurridos"},
      {1, 10, 1, std::uint64_t{1} << 63, "regla 1 de 10 · 10.0 s transcurridos · quedan unos más de 99999 h"},
      {1, 1e300, 1, 2, "regla 1 de 10 · más de 99999 h transcurridos · quedan unos más de 99999 h"},
      {1, infinito, 1, 2, "regla 1 de 10 · más de 99999 h transcurridos · quedan unos más de 99999 h"},
      {1, 99999.0 * 3600 - 60, 1, 2,
       "regla 1 de 10 · 99998 h 59 min transcurridos · quedan unos 99998 h 59 min"},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(componerProgreso(c.hechas, 10, c.transcurrido, c.nodosHechos, c.nodosTotales), c.esperada);
  }
}

}  // namespace
}  // namespace atractores

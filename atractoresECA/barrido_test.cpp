// The sweep's worker count against its definition: the most workers, up to
// one per core and one per rule, whose peak stays within half the memory.
#include "atractoresECA/barrido.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace atractores::eca {
namespace {

TEST(BarridoDeReglas, TrabajadoresSegunNucleosYMemoria) {
  constexpr std::uint64_t GiB = std::uint64_t{1} << 30;
  for (std::uint32_t n = 3; n <= 24; ++n) {
    for (std::uint32_t nucleos = 0; nucleos <= 17; ++nucleos) {
      for (std::uint64_t memoria : {std::uint64_t{0}, GiB / 2, GiB + GiB / 2, 3 * GiB, 23 * GiB, 256 * GiB}) {
        std::uint32_t esperado = 1;
        for (std::uint32_t k = 1; k <= nucleos && k <= 10; ++k) {
          if (memoriaDelBarrido(n, k) <= memoria / FRACCION_DE_MEMORIA) {
            esperado = k;
          }
        }
        EXPECT_EQ(calcularNumeroDeTrabajadores(n, nucleos, memoria), esperado)
            << "n " << n << ", " << nucleos << " cores, " << memoria << " bytes";
        // The diagrams: the most, up to the slack past the workers and one
        // per rule, that fit as the workers' do; never fewer than workers.
        std::uint32_t diagramas = esperado;
        for (std::uint32_t k = esperado; k <= esperado + DIAGRAMAS_DE_HOLGURA && k <= 10; ++k) {
          if (memoriaDelBarrido(n, k) <= memoria / FRACCION_DE_MEMORIA) {
            diagramas = k;
          }
        }
        EXPECT_EQ(calcularNumeroDeDiagramas(n, esperado, memoria), diagramas)
            << "n " << n << ", " << esperado << " workers, " << memoria << " bytes";
      }
    }
  }
  // The figures of docs/atractoresECA.md at n = 24: a worker's diagram of 256 MiB and
  // rule 15's cycle arrays once; four workers on four cores of this machine.
  EXPECT_EQ(memoriaDelBarrido(24, 1), (std::uint64_t{256 + 12} << 20) + 192 * (std::uint64_t{1} << 20));
  EXPECT_EQ(calcularNumeroDeTrabajadores(24, 4, 23 * GiB), 4U);
  EXPECT_EQ(calcularNumeroDeTrabajadores(24, 15, 3 * GiB), 5U);
}

}  // namespace
}  // namespace atractores::eca

#include "libAtractores/recursos.h"

#include <gtest/gtest.h>
#include <sched.h>

namespace atractores {
namespace {

// The count follows the affinity mask: confined to one of its cores, the
// process sees one, and the whole mask again once it is given back.
TEST(Recursos, NucleosDisponiblesSiguenLaMascaraDeAfinidad) {
  cpu_set_t original;
  CPU_ZERO(&original);
  ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
  const int enLaMascara = CPU_COUNT(&original);
  EXPECT_EQ(nucleosDisponibles(), static_cast<std::uint32_t>(enLaMascara));

  int primero = 0;
  while (!CPU_ISSET(primero, &original)) ++primero;
  cpu_set_t uno;
  CPU_ZERO(&uno);
  CPU_SET(primero, &uno);
  ASSERT_EQ(sched_setaffinity(0, sizeof(uno), &uno), 0);
  EXPECT_EQ(nucleosDisponibles(), 1u);
  if (enLaMascara > 1) {
    int segundo = primero + 1;
    while (!CPU_ISSET(segundo, &original)) ++segundo;
    CPU_SET(segundo, &uno);
    ASSERT_EQ(sched_setaffinity(0, sizeof(uno), &uno), 0);
    EXPECT_EQ(nucleosDisponibles(), 2u);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
  EXPECT_EQ(nucleosDisponibles(), static_cast<std::uint32_t>(enLaMascara));
}

TEST(Recursos, MemoriaFisicaLeida) {
  // Every machine this runs on has more than 64 MiB; 0 would mean unread.
  EXPECT_GT(memoriaFisica(), std::uint64_t{64} << 20);
}

}  // namespace
}  // namespace atractores

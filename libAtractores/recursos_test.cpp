#include "libAtractores/recursos.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>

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

// The process's size in bytes, from the first field of /proc/self/statm.
std::uint64_t tamanoDelProceso() {
  std::FILE* archivo = std::fopen("/proc/self/statm", "r");
  unsigned long long paginas = 0;
  if (archivo != nullptr) {
    if (std::fscanf(archivo, "%llu", &paginas) != 1) paginas = 0;
    std::fclose(archivo);
  }
  return paginas * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

// An address-space limit 256 MiB above the process's size leaves at most
// those 256 MiB (the kernel's and the cgroup's figures are larger on any
// machine this runs on); with the limit given back, more than that again.
TEST(Recursos, MemoriaDisponibleSigueElLimiteDelEspacioDeDirecciones) {
  constexpr std::uint64_t holgura = std::uint64_t{256} << 20;
  struct rlimit original {};
  ASSERT_EQ(getrlimit(RLIMIT_AS, &original), 0);
  ASSERT_EQ(original.rlim_cur, RLIM_INFINITY) << "the test needs an unlimited address space to start from";
  EXPECT_GT(memoriaDisponible(), holgura);
  struct rlimit limite = original;
  limite.rlim_cur = static_cast<rlim_t>(tamanoDelProceso() + holgura);
  ASSERT_EQ(setrlimit(RLIMIT_AS, &limite), 0);
  const std::uint64_t limitada = memoriaDisponible();
  ASSERT_EQ(setrlimit(RLIMIT_AS, &original), 0);
  EXPECT_LE(limitada, holgura);
  EXPECT_GT(limitada, holgura / 2);
  EXPECT_GT(memoriaDisponible(), holgura);
}

// Every unit of the range is done exactly once, in pieces that start at a
// multiple of the grain, on one core and on all of them, for ranges shorter
// than a grain, of one, and of many with a short last piece.
TEST(Recursos, RepartirEnNucleosCubreCadaUnidadUnaVez) {
  cpu_set_t original;
  CPU_ZERO(&original);
  ASSERT_EQ(sched_getaffinity(0, sizeof(original), &original), 0);
  int primero = 0;
  while (!CPU_ISSET(primero, &original)) ++primero;
  cpu_set_t uno;
  CPU_ZERO(&uno);
  CPU_SET(primero, &uno);
  for (const cpu_set_t* mascara : {&uno, &original}) {
    ASSERT_EQ(sched_setaffinity(0, sizeof(*mascara), mascara), 0);
    for (std::uint64_t total : {0, 1, 7, 32, 1000, 65536, 65541}) {
      for (std::uint64_t multiplo : {1, 8, 32}) {
        auto hechas = std::make_unique<std::atomic<int>[]>(total + 1);
        std::atomic<bool> alineadas{true};
        repartirEnNucleos(total, multiplo, [&](std::uint64_t desde, std::uint64_t cuantos) {
          if (desde % multiplo != 0) alineadas = false;
          for (std::uint64_t k = desde; k < desde + cuantos; ++k) ++hechas[k];
        });
        EXPECT_TRUE(alineadas) << total << " " << multiplo;
        for (std::uint64_t k = 0; k < total; ++k) {
          ASSERT_EQ(hechas[k], 1) << "unit " << k << " of " << total << ", grain " << multiplo;
        }
      }
    }
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof(original), &original), 0);
}

}  // namespace
}  // namespace atractores

#include "libAtractores/recursos.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>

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

TEST(Recursos, MemoriaDisponibleLeida) {
  // Every machine this runs on has more than 64 MiB; 0 would mean unread.
  EXPECT_GT(memoriaDisponible(), std::uint64_t{64} << 20);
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

// Every thread asked for runs its own index once; what one of them throws
// (an error, std::bad_alloc, or on the calling thread) reaches esperar()
// only after every other thread has ended, and the first kept is the one
// rethrown; with nothing thrown, esperar() returns.
TEST(Recursos, HilosDeTrabajoLlevanLaExcepcionAlQueEspera) {
  constexpr std::uint32_t cuantos = 8;
  constexpr std::uint32_t ninguno = cuantos + 1;
  struct Caso {
    std::uint32_t lanza;  // the index that throws; `cuantos` the calling thread, `ninguno` none
    bool sinMemoria;
  };
  for (const Caso caso : {Caso{ninguno, false}, Caso{0, false}, Caso{5, true}, Caso{cuantos, false},
                          Caso{cuantos, true}}) {
    std::atomic<int> hechos[cuantos + 1] = {};
    std::atomic<int> terminados{0};
    const auto trabajo = [&](std::uint32_t i) {
      ++hechos[i];
      if (i == caso.lanza) {
        if (caso.sinMemoria) throw std::bad_alloc();
        throw std::runtime_error("falla " + std::to_string(i));
      }
      ++terminados;
    };
    HilosDeTrabajo hilos;
    ASSERT_EQ(hilos.iniciar(cuantos, trabajo), cuantos);
    EXPECT_EQ(hilos.cuantos(), cuantos);
    hilos.ejecutarAqui([&] { trabajo(cuantos); });
    std::string capturada = "nada";
    try {
      hilos.esperar();
    } catch (const std::bad_alloc&) {
      capturada = "sin memoria";
    } catch (const std::runtime_error& e) {
      capturada = e.what();
    }
    const std::string esperada = caso.lanza == ninguno ? "nada"
                                 : caso.sinMemoria     ? "sin memoria"
                                                       : "falla " + std::to_string(caso.lanza);
    EXPECT_EQ(capturada, esperada) << caso.lanza;
    EXPECT_EQ(terminados, caso.lanza == ninguno ? cuantos + 1 : cuantos) << caso.lanza;
    for (std::uint32_t i = 0; i <= cuantos; ++i) {
      EXPECT_EQ(hechos[i], 1) << i;
    }
    EXPECT_EQ(hilos.cuantos(), 0u);
  }
}

// A piece that throws does not stop the others, and its exception reaches
// the caller of repartirEnNucleos.
TEST(Recursos, RepartirEnNucleosLlevaLaExcepcionDeUnaPieza) {
  constexpr std::uint64_t total = 1 << 12;
  for (const std::uint64_t falla : {std::uint64_t{0}, total - 1}) {
    std::atomic<std::uint64_t> hechas{0};
    EXPECT_THROW(repartirEnNucleos(total, 1,
                                   [&](std::uint64_t desde, std::uint64_t cuantos) {
                                     hechas += cuantos;
                                     if (falla >= desde && falla < desde + cuantos) throw std::bad_alloc();
                                   }),
                 std::bad_alloc);
    EXPECT_EQ(hechas, total);
  }
}

}  // namespace
}  // namespace atractores

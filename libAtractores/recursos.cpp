#include "libAtractores/recursos.h"

#include <sched.h>
#include <unistd.h>

#include <cstdlib>

namespace atractores {

std::uint32_t nucleosDisponibles() {
  // A mask of 1024 CPUs covers any machine this runs on; a larger one makes
  // sched_getaffinity fail with EINVAL, and the dynamic mask below is tried.
  cpu_set_t conjunto;
  CPU_ZERO(&conjunto);
  if (sched_getaffinity(0, sizeof(conjunto), &conjunto) == 0) {
    const int cuenta = CPU_COUNT(&conjunto);
    if (cuenta > 0) return static_cast<std::uint32_t>(cuenta);
  }
  for (int cpus = 2048; cpus <= 65536; cpus *= 2) {
    cpu_set_t* mascara = CPU_ALLOC(cpus);
    if (mascara == nullptr) break;
    const std::size_t bytes = CPU_ALLOC_SIZE(cpus);
    CPU_ZERO_S(bytes, mascara);
    const bool leida = sched_getaffinity(0, bytes, mascara) == 0;
    const int cuenta = leida ? CPU_COUNT_S(bytes, mascara) : 0;
    CPU_FREE(mascara);
    if (cuenta > 0) return static_cast<std::uint32_t>(cuenta);
  }
  const long enLinea = sysconf(_SC_NPROCESSORS_ONLN);
  return enLinea > 0 ? static_cast<std::uint32_t>(enLinea) : 1;
}

std::uint64_t memoriaFisica() {
  const long paginas = sysconf(_SC_PHYS_PAGES);
  const long tamanoDePagina = sysconf(_SC_PAGESIZE);
  if (paginas <= 0 || tamanoDePagina <= 0) return 0;
  return static_cast<std::uint64_t>(paginas) * static_cast<std::uint64_t>(tamanoDePagina);
}

}  // namespace atractores

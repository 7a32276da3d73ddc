#include "libAtractores/recursos.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>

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

namespace {

// The first number of the file, or 0 when it cannot be read (or says "max").
std::uint64_t leerNumeroDeArchivo(const char* ruta) {
  std::FILE* archivo = std::fopen(ruta, "r");
  if (archivo == nullptr) return 0;
  unsigned long long valor = 0;
  if (std::fscanf(archivo, "%llu", &valor) != 1) valor = 0;
  std::fclose(archivo);
  return valor;
}

// MemAvailable of /proc/meminfo in bytes, or 0.
std::uint64_t leerMemoriaDisponibleDelNucleo() {
  std::FILE* archivo = std::fopen("/proc/meminfo", "r");
  if (archivo == nullptr) return 0;
  char linea[256];
  std::uint64_t bytes = 0;
  while (std::fgets(linea, sizeof linea, archivo) != nullptr) {
    unsigned long long kib = 0;
    if (std::sscanf(linea, "MemAvailable: %llu kB", &kib) == 1) {
      bytes = static_cast<std::uint64_t>(kib) * 1024;
      break;
    }
  }
  std::fclose(archivo);
  return bytes;
}

}  // namespace

std::uint64_t memoriaDisponible() {
  std::uint64_t disponible = std::numeric_limits<std::uint64_t>::max();
  const std::uint64_t delNucleo = leerMemoriaDisponibleDelNucleo();
  if (delNucleo != 0) disponible = delNucleo;
  const std::uint64_t limiteDelGrupo = leerNumeroDeArchivo("/sys/fs/cgroup/memory.max");
  if (limiteDelGrupo != 0) {
    const std::uint64_t usada = leerNumeroDeArchivo("/sys/fs/cgroup/memory.current");
    disponible = std::min(disponible, limiteDelGrupo > usada ? limiteDelGrupo - usada : 0);
  }
  struct rlimit limite {};
  if (getrlimit(RLIMIT_AS, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY) {
    // /proc/self/statm: the process's size in pages first.
    const std::uint64_t paginas = leerNumeroDeArchivo("/proc/self/statm");
    const std::uint64_t tamano = paginas * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const auto tope = static_cast<std::uint64_t>(limite.rlim_cur);
    disponible = std::min(disponible, tope > tamano ? tope - tamano : 0);
  }
  return disponible == std::numeric_limits<std::uint64_t>::max() ? memoriaFisica() : disponible;
}

}  // namespace atractores

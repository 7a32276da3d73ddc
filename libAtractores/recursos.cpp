#include "libAtractores/recursos.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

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

namespace {

// The first number of the file, or 0 when it cannot be read (or says "max").
std::uint64_t leerNumeroDeArchivo(const std::string& ruta) {
  std::FILE* archivo = std::fopen(ruta.c_str(), "r");
  if (archivo == nullptr) return 0;
  unsigned long long valor = 0;
  if (std::fscanf(archivo, "%llu", &valor) != 1) valor = 0;
  std::fclose(archivo);
  return valor;
}

// The least limit in the files named `archivo` of the group `grupo` under
// `raiz` and of every group above it, or 0 when none is read. Values of
// 2^62 and more are v1's way of saying "no limit".
std::uint64_t limiteDelGrupo(const std::string& raiz, std::string grupo, const char* archivo) {
  std::uint64_t limite = 0;
  while (true) {
    const std::uint64_t valor = leerNumeroDeArchivo(raiz + grupo + "/" + archivo);
    if (valor != 0 && valor < (std::uint64_t{1} << 62) && (limite == 0 || valor < limite)) limite = valor;
    if (grupo.empty()) break;
    grupo.erase(grupo.rfind('/'));
  }
  return limite;
}

// The memory limit of this process's control groups (v2 and v1, with their
// ancestors), or 0 when none is set or read.
std::uint64_t limiteDeLosGrupos() {
  std::FILE* archivo = std::fopen("/proc/self/cgroup", "r");
  if (archivo == nullptr) return 0;
  std::uint64_t limite = 0;
  const auto tomar = [&limite](std::uint64_t valor) {
    if (valor != 0 && (limite == 0 || valor < limite)) limite = valor;
  };
  char linea[4096];
  while (std::fgets(linea, sizeof linea, archivo) != nullptr) {
    // "id:controllers:/path"; v2 is "0::/path".
    std::string texto(linea);
    if (!texto.empty() && texto.back() == '\n') texto.pop_back();
    const std::size_t primero = texto.find(':');
    const std::size_t segundo = primero == std::string::npos ? primero : texto.find(':', primero + 1);
    if (segundo == std::string::npos) continue;
    const std::string controladores = texto.substr(primero + 1, segundo - primero - 1);
    std::string grupo = texto.substr(segundo + 1);
    if (grupo == "/") grupo.clear();
    if (!grupo.empty() && grupo.back() == '/') grupo.pop_back();
    if (controladores.empty()) {
      tomar(limiteDelGrupo("/sys/fs/cgroup", grupo, "memory.max"));
      tomar(limiteDelGrupo("/sys/fs/cgroup/unified", grupo, "memory.max"));
    } else if (("," + controladores + ",").find(",memory,") != std::string::npos) {
      tomar(limiteDelGrupo("/sys/fs/cgroup/memory", grupo, "memory.limit_in_bytes"));
    }
  }
  std::fclose(archivo);
  return limite;
}

}  // namespace

std::uint64_t memoriaFisica() {
  const long paginas = sysconf(_SC_PHYS_PAGES);
  const long tamanoDePagina = sysconf(_SC_PAGESIZE);
  if (paginas <= 0 || tamanoDePagina <= 0) return 0;
  return static_cast<std::uint64_t>(paginas) * static_cast<std::uint64_t>(tamanoDePagina);
}

bool espacioDeDireccionesLimitado() {
  struct rlimit limite {};
  return getrlimit(RLIMIT_AS, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY;
}

std::uint64_t memoriaDisponible() {
  std::uint64_t disponible = memoriaFisica();
  const auto tomar = [&disponible](std::uint64_t valor) {
    if (disponible == 0 || valor < disponible) disponible = valor;
  };
  if (const std::uint64_t delGrupo = limiteDeLosGrupos(); delGrupo != 0) tomar(delGrupo);
  struct rlimit limite {};
  if (getrlimit(RLIMIT_AS, &limite) == 0 && limite.rlim_cur != RLIM_INFINITY) {
    // /proc/self/statm: the process's size in pages first.
    const std::uint64_t paginas = leerNumeroDeArchivo("/proc/self/statm");
    const std::uint64_t tamano = paginas * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
    const auto tope = static_cast<std::uint64_t>(limite.rlim_cur);
    tomar(tope > tamano ? tope - tamano : 1);
  }
  return disponible;
}

}  // namespace atractores

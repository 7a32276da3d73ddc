// The torus census of many Life-like rules against one enumeration of the
// classes: censoToroidal L [PASO [HILOS]] enumerates the classes of the
// L x L torus once, then censuses every PASO-th rule of the 2^18 (by the
// number B + 512 S) on HILOS threads (the cores by default), one rule a
// thread, and prints the enumeration's time, the rules' wall and CPU time,
// the mean per rule, the whole space extrapolated from the sample, and the
// peak resident memory.
#include <sys/resource.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/medicion.h"
#include "libAtractores/recursos.h"
#include "nucleo/censoToroidal.h"

namespace {

double segundosDeCpu() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return static_cast<double>(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
         static_cast<double>(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "uso: censoToroidal L [PASO [HILOS]]\n");
    return 1;
  }
  const auto lado = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const std::uint32_t paso = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1;
  const std::uint32_t hilos =
      argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : atractores::nucleosDisponibles();
  if (lado < atractores::LADO_MINIMO_DEL_CENSO || lado > atractores::LADO_MAXIMO_DEL_CENSO || paso == 0 ||
      hilos == 0) {
    std::fprintf(stderr, "fuera de rango\n");
    return 1;
  }
  constexpr std::uint32_t REGLAS = 1U << 18;
  const auto inicio = std::chrono::steady_clock::now();
  std::string error;
  const auto clases =
      atractores::enumerarClasesToroidales(lado, hilos, atractores::BusquedaDeClase::automatica, &error);
  if (clases == nullptr) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 3;
  }
  const double enumeracion = medicion::segundosDesde(inicio);
  const double cpuAntes = segundosDeCpu();
  const auto antes = std::chrono::steady_clock::now();
  std::atomic<std::uint32_t> siguiente{0};
  std::atomic<bool> fallo{false};
  std::atomic<std::uint64_t> atractores{0};
  std::vector<std::thread> trabajadores;
  for (std::uint32_t h = 0; h < hilos; ++h) {
    trabajadores.emplace_back([&] {
      for (std::uint32_t codigo = siguiente.fetch_add(paso); codigo < REGLAS; codigo = siguiente.fetch_add(paso)) {
        atractores::CensoDeRegla c;
        std::string e;
        if (atractores::censarReglaTotalisticaEnClases(*clases, {codigo & 511, codigo >> 9}, 1, &c, &e) != 1) {
          fallo = true;
        }
        atractores += c.atractores;
      }
    });
  }
  for (std::thread& t : trabajadores) {
    t.join();
  }
  if (fallo) {
    std::fprintf(stderr, "una regla no pasó sus comprobaciones\n");
    return 3;
  }
  const double pared = medicion::segundosDesde(antes);
  const double cpu = segundosDeCpu() - cpuAntes;
  const std::uint32_t reglas = (REGLAS + paso - 1) / paso;
  std::printf("L %u: %llu clases en %.3f s; %u reglas (1 de cada %u) en %u hilos: %.2f s de pared, %.2f s de CPU, "
              "%.3f ms de CPU por regla; las 2^18 unas %.0f s de pared; %llu atractores; %ld MiB\n",
              lado, static_cast<unsigned long long>(atractores::contarClasesToroidales(*clases)), enumeracion, reglas,
              paso, hilos, pared, cpu, 1e3 * cpu / reglas, pared * paso,
              static_cast<unsigned long long>(atractores.load()), medicion::picoDeMemoriaEnMiB());
  return 0;
}

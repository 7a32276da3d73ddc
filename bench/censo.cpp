// The census of one elementary rule on one ring, without per-node arrays:
// censo N REGLA [HILOS [MOTOR]] prints the figures, the wall time and the
// peak resident memory. HILOS defaults to the cores of the affinity mask;
// MOTOR is marcas (one mark per node, the default) or sinMarcas.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/medicion.h"
#include "libAtractores/recursos.h"
#include "nucleo/censoAnular.h"
#include "nucleo/censoAnularSinMarcas.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "uso: censo N REGLA [HILOS [marcas|sinMarcas]]\n");
    return 1;
  }
  const auto n = static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10));
  const auto regla = static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 10));
  const std::uint32_t hilos =
      argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : atractores::nucleosDisponibles();
  const bool sinMarcas = argc > 4 && std::string(argv[4]) == "sinMarcas";
  const std::uint32_t mayor = sinMarcas ? atractores::LONGITUD_MAXIMA_SIN_MARCAS : atractores::LONGITUD_MAXIMA_DEL_CENSO;
  if (n < 3 || n > mayor || regla > 255 || hilos == 0 || (argc > 4 && !sinMarcas && std::string(argv[4]) != "marcas")) {
    std::fprintf(stderr, "fuera de rango\n");
    return 1;
  }
  const auto inicio = std::chrono::steady_clock::now();
  atractores::CensoDeRegla c;
  std::string error;
  if ((sinMarcas ? atractores::censarReglaElementalSinMarcas(regla, n, hilos, &c, &error)
                 : atractores::censarReglaElemental(regla, n, hilos, &c, &error)) != 1) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 3;
  }
  std::printf("n %u regla %u hilos %u: %llu atractores, %llu órbitas, %llu en atractores, %llu jardines, nivel %llu, "
              "cuenca mayor %llu, grado %llu, %zu clases, periodo mayor %llu; %.3f s, %ld MiB\n",
              n, regla, hilos, static_cast<unsigned long long>(c.atractores),
              static_cast<unsigned long long>(c.orbitas), static_cast<unsigned long long>(c.nodosEnAtractores),
              static_cast<unsigned long long>(c.jardinesDelEden), static_cast<unsigned long long>(c.nivelMaximo),
              static_cast<unsigned long long>(c.cuencaMayor), static_cast<unsigned long long>(c.gradoDeEntradaMaximo),
              c.clases.size(), static_cast<unsigned long long>(c.clases.empty() ? 0 : c.clases.back().periodo),
              medicion::segundosDesde(inicio), medicion::picoDeMemoriaEnMiB());
  return 0;
}

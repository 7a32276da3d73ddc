// One rule of the in-memory ECA pipeline on a ring of n cells, timed phase by
// phase, for side-by-side comparisons with other tools.
// Usage: reglaECA n rule [repetitions] (default 1 repetition).
//
// The diagram is computed `repetitions` times (successors, search, levels);
// the times printed are the medians. The last repetition also writes the
// rule's result files under resultados/ in the working directory, so that
// they can be compared with another tool's output. The library's own console
// lines go to /dev/null. One line goes to standard output:
//   n rule attractors levels successors search levels compute files peakMiB
// with the times in seconds.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/medicion.h"
#include "atractoresECA/diagramaDeAtractores.h"
#include "nucleo/reglaElemental.h"

using namespace atractores;
using namespace atractores::eca;

namespace {

using medicion::picoDeMemoriaEnMiB;
using medicion::segundosDesde;

double mediana(std::vector<double> valores) {
  std::sort(valores.begin(), valores.end());
  const std::size_t m = valores.size() / 2;
  return valores.size() % 2 == 1 ? valores[m] : (valores[m - 1] + valores[m]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::fprintf(stderr, "usage: reglaECA n rule [repetitions]\n");
    return 1;
  }
  const long n = std::atol(argv[1]);
  const long regla = std::atol(argv[2]);
  const long repeticiones = argc > 3 ? std::atol(argv[3]) : 1;
  if (n < LONGITUD_MINIMA_DE_AUTOMATA || n > LONGITUD_MAXIMA_DE_AUTOMATA || regla < 0 || regla > 255 ||
      repeticiones < 1) {
    std::fprintf(stderr, "n must be between %u and %u, rule between 0 and 255, repetitions at least 1\n",
                 LONGITUD_MINIMA_DE_AUTOMATA, LONGITUD_MAXIMA_DE_AUTOMATA);
    return 1;
  }
  std::FILE* informe = medicion::abrirInforme();
  if (informe == nullptr) {
    return 1;
  }

  DiagramaDeAtractores* d = nuevoDiagramaDeAtractores(static_cast<std::uint32_t>(n));
  std::vector<double> sucesores, busqueda, niveles, calculo;
  double archivos = 0;
  for (long r = 0; r < repeticiones; ++r) {
    if (r > 0) {
      reiniciarDiagramaDeAtractores(d);
    }
    establecerRegla(d, static_cast<std::uint32_t>(regla));
    auto t = std::chrono::steady_clock::now();
    calcularTransiciones(d);
    sucesores.push_back(segundosDesde(t));
    t = std::chrono::steady_clock::now();
    calcularAtractoresOptimizandoMemoria(d);
    busqueda.push_back(segundosDesde(t));
    t = std::chrono::steady_clock::now();
    asignarNivelesANodos(d);
    niveles.push_back(segundosDesde(t));
    calculo.push_back(sucesores.back() + busqueda.back() + niveles.back());
  }
  const auto t = std::chrono::steady_clock::now();
  const int escritos = crearArchivos(d);
  archivos = segundosDesde(t);

  std::fprintf(informe, "%ld %ld %llu %llu %.6f %.6f %.6f %.6f %.6f %ld\n", n, regla,
               static_cast<unsigned long long>(d->atractores->longitud),
               static_cast<unsigned long long>(d->numeroDeNiveles), mediana(sucesores), mediana(busqueda),
               mediana(niveles), mediana(calculo), archivos, picoDeMemoriaEnMiB());
  std::fclose(informe);
  liberarDiagramaDeAtractores(d);
  return escritos == 1 ? 0 : 2;
}

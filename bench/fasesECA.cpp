// Per-phase times of the in-memory ECA pipeline, rule by rule, and the peak
// resident memory. Usage: fasesECA [n [rule]] (default 24, every rule of the
// sweep; with a rule, that one alone, so that its own peak shows). Runs in the working
// directory and writes the result files there, as the program does; the
// program's own console lines go to a scratch file. `busqueda` is the one
// walk that finds the cycles and gives the levels; `niveles` then only lists
// the attractors' nodes; `reinicio` prepares the record for the next rule.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/medicion.h"
#include "atractoresECA/diagramaDeAtractores.h"
#include "nucleo/reglaElemental.h"

using namespace atractores;
using namespace atractores::eca;

using medicion::picoDeMemoriaEnMiB;
using medicion::segundosDesde;

int main(int argc, char** argv) {
  const std::uint32_t n = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 24;
  if (n < LONGITUD_MINIMA_DE_AUTOMATA || n > LONGITUD_MAXIMA_DE_AUTOMATA) {
    std::fprintf(stderr, "n must be between %u and %u\n", LONGITUD_MINIMA_DE_AUTOMATA, LONGITUD_MAXIMA_DE_AUTOMATA);
    return 1;
  }
  std::FILE* informe = medicion::abrirInforme();
  if (informe == nullptr) {
    return 1;
  }
  std::fprintf(informe, "atractoresECA n = %u\n", n);
  std::fprintf(informe, "%6s %12s %10s %10s %10s %10s %10s %10s %12s\n", "regla", "atractores", "niveles",
               "sucesores", "busqueda", "niveles", "archivos", "reinicio", "pico MiB");
  const auto comienzo = std::chrono::steady_clock::now();
  DiagramaDeAtractores* d = nuevoDiagramaDeAtractores(n);
  double total[5] = {};
  const int soloRegla = argc > 2 ? std::atoi(argv[2]) : -1;
  for (std::int32_t regla : reglasPrimas) {
    if (soloRegla >= 0 && regla != soloRegla) {
      continue;
    }
    establecerRegla(d, static_cast<std::uint32_t>(regla));
    const auto [sucesores, busqueda, niveles, archivos] = medicion::medirFasesEnMemoria(d);
    const std::uint64_t numeroDeAtractores = d->atractores->longitud;
    const std::uint64_t numeroDeNiveles = d->numeroDeNiveles;
    const auto t = std::chrono::steady_clock::now();
    reiniciarDiagramaDeAtractores(d);
    const double reinicio = segundosDesde(t);
    std::fprintf(informe, "%6d %12llu %10llu %9.3fs %9.3fs %9.3fs %9.3fs %9.3fs %12ld\n", regla,
                 static_cast<unsigned long long>(numeroDeAtractores), static_cast<unsigned long long>(numeroDeNiveles),
                 sucesores, busqueda, niveles, archivos, reinicio, picoDeMemoriaEnMiB());
    total[0] += sucesores;
    total[1] += busqueda;
    total[2] += niveles;
    total[3] += archivos;
    total[4] += reinicio;
  }
  liberarDiagramaDeAtractores(d);
  std::fprintf(informe, "%6s %12s %10s %9.3fs %9.3fs %9.3fs %9.3fs %9.3fs %12ld\n", "total", "", "", total[0],
               total[1], total[2], total[3], total[4], picoDeMemoriaEnMiB());
  std::fprintf(informe, "wall %.3fs\n", segundosDesde(comienzo));
  std::fclose(informe);
  return 0;
}

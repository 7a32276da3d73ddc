// Per-phase times of the Life pipeline on the L x L torus, and the peak
// resident memory. Usage: fasesLife [L] (default 5). Runs in the working
// directory and writes the result files there, as the program does; the
// program's own console lines go to /dev/null.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/medicion.h"
#include "atractoresLife/diagramaDeAtractores.h"

using namespace atractores;
using namespace atractores::life;

using medicion::picoDeMemoriaEnMiB;
using medicion::segundosDesde;

int main(int argc, char** argv) {
  const std::uint32_t lado = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : LONGITUD_DE_LADO_MAXIMA;
  if (lado < LONGITUD_DE_LADO_MINIMA || lado > LONGITUD_DE_LADO_MAXIMA) {
    std::fprintf(stderr, "L must be between %u and %u\n", LONGITUD_DE_LADO_MINIMA, LONGITUD_DE_LADO_MAXIMA);
    return 1;
  }
  std::FILE* informe = medicion::abrirInforme();
  if (informe == nullptr) {
    return 1;
  }
  const auto comienzo = std::chrono::steady_clock::now();
  auto t = comienzo;
  DiagramaDeAtractoresBidimensional* d = nuevoDiagramaDeAtractores(lado);
  establecerRegla(d, NUMERO_DE_REGLA_LIFE);
  const double creacion = segundosDesde(t);
  const auto [sucesores, busqueda, niveles, archivos] = medicion::medirFasesEnMemoria(d);

  std::fprintf(informe, "atractoresLife L = %u, %llu nodes\n", lado, static_cast<unsigned long long>(d->numeroDeNodos));
  std::fprintf(informe, "%12s %16s %10s %10s %10s %10s %10s %10s %10s\n", "atractores", "nodosEnAtractores",
               "niveles", "creacion", "sucesores", "busqueda", "niveles", "archivos", "pico MiB");
  std::fprintf(informe, "%12llu %16llu %10llu %9.3fs %9.3fs %9.3fs %9.3fs %9.3fs %10ld\n",
               static_cast<unsigned long long>(d->atractores->longitud),
               static_cast<unsigned long long>(d->nodosEnAtractores->longitud),
               static_cast<unsigned long long>(d->numeroDeNiveles), creacion, sucesores, busqueda, niveles, archivos,
               picoDeMemoriaEnMiB());
  liberarDiagramaDeAtractores(d);
  std::fprintf(informe, "wall %.3fs\n", segundosDesde(comienzo));
  std::fclose(informe);
  return 0;
}

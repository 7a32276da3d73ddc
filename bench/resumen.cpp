// Time and peak resident memory of resumenDeAtractores' work on one rule
// directory: the check of the four files, the basin figures and the printed
// report. Usage: fasesResumen [n] [rule] (default 24 110), in a working
// directory where resultados/n<n>/r<rule> is written first if missing. The
// diagram is computed in a child process, so that the peak memory reported is
// that of the reading alone.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/medicion.h"
#include "atractoresECA/diagramaDeAtractores.h"
#include "libAtractores/lectorDeResultados.h"
#include "nucleo/reglaElemental.h"
#include "resumenDeAtractores/resumen.h"

using namespace atractores;

namespace {

using medicion::picoDeMemoriaEnMiB;
using medicion::segundosDesde;

// Writes the rule's directory from a child process; 1 on success.
int escribirDirectorio(std::uint32_t n, std::uint32_t regla) {
  const pid_t hijo = fork();
  if (hijo == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
      _exit(1);
    }
    eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(n);
    eca::establecerRegla(d, regla);
    eca::calcularDiagramaDeAtractores(d);
    const int escrito = eca::crearArchivos(d);
    eca::liberarDiagramaDeAtractores(d);
    _exit(escrito == 1 ? 0 : 1);
  }
  int estado = 0;
  return hijo > 0 && waitpid(hijo, &estado, 0) == hijo && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t n = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 24;
  const std::uint32_t regla = argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : 110;
  if (n < LONGITUD_MINIMA_DE_AUTOMATA || n > LONGITUD_MAXIMA_DE_AUTOMATA || regla > 255) {
    std::fprintf(stderr, "n must be between %u and %u, the rule below 256\n", LONGITUD_MINIMA_DE_AUTOMATA,
                 LONGITUD_MAXIMA_DE_AUTOMATA);
    return 1;
  }
  const std::string directorio = "resultados/n" + std::to_string(n) + "/r" + std::to_string(regla);
  if (!std::filesystem::exists(directorio + "/atractores.atr")) {
    std::fprintf(stderr, "writing %s\n", directorio.c_str());
    if (escribirDirectorio(n, regla) != 1) {
      std::fprintf(stderr, "could not write %s\n", directorio.c_str());
      return 1;
    }
  }
  std::FILE* informe = medicion::abrirInforme();
  if (informe == nullptr) {
    return 1;
  }
  const auto comienzo = std::chrono::steady_clock::now();
  ResultadosDeAtractores* r = leerResultadosDeAtractores(directorio.c_str());
  const double lectura = segundosDesde(comienzo);
  if (r == nullptr) {
    std::fprintf(informe, "%s does not pass the check\n", directorio.c_str());
    return 1;
  }
  auto t = std::chrono::steady_clock::now();
  resumen::ResumenDeCuencas* s = resumen::calcularResumenDeCuencas(r);
  const double cifras = segundosDesde(t);
  t = std::chrono::steady_clock::now();
  resumen::imprimirResumen(directorio.c_str(), r, s, true);
  std::fflush(stdout);
  const double impresion = segundosDesde(t);
  std::fprintf(informe, "%s: %llu nodes, %llu attractors\n", directorio.c_str(),
               static_cast<unsigned long long>(r->numeroDeNodos), static_cast<unsigned long long>(r->numeroDeAtractores));
  std::fprintf(informe, "read and check %.3f s, figures %.3f s, report %.3f s, total %.3f s, peak %ld MiB\n", lectura,
               cifras, impresion, segundosDesde(comienzo), picoDeMemoriaEnMiB());
  resumen::liberarResumenDeCuencas(s);
  liberarResultadosDeAtractores(r);
  std::fclose(informe);
  return 0;
}

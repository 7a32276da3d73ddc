// Time and peak resident memory of resumenDeAtractores' work on one rule
// directory: the check of the four files by the library's reader, in this
// process, then the whole tool (check, basin figures and printed report) as
// a user runs it, in a child whose wall, CPU and peak memory are its own.
// Usage: fasesResumen [n] [rule] (default 24 110), in a working directory
// where resultados/n<n>/r<rule> is written first if missing. The diagram is
// computed in a child process, so that the peak memory reported is that of
// the reading alone.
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

// Runs resumenDeAtractores on the directory, its report to /dev/null, and
// gives its resource use; false where it did not end with status 0.
bool correrResumen(const std::string& directorio, rusage* uso) {
  const pid_t hijo = fork();
  if (hijo == 0) {
    if (std::freopen("/dev/null", "w", stdout) == nullptr) {
      _exit(1);
    }
    execl(RUTA_DE_RESUMEN, RUTA_DE_RESUMEN, directorio.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int estado = 0;
  return hijo > 0 && wait4(hijo, &estado, 0, uso) == hijo && WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

double segundosDe(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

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
  const double picoDeLectura = static_cast<double>(picoDeMemoriaEnMiB());
  std::fprintf(informe, "%s: %llu nodes, %llu attractors\n", directorio.c_str(),
               static_cast<unsigned long long>(r->numeroDeNodos), static_cast<unsigned long long>(r->numeroDeAtractores));
  liberarResultadosDeAtractores(r);
  rusage uso{};
  const auto t = std::chrono::steady_clock::now();
  if (!correrResumen(directorio, &uso)) {
    std::fprintf(informe, "resumenDeAtractores %s failed\n", directorio.c_str());
    return 1;
  }
  const double herramienta = segundosDesde(t);
  std::fprintf(informe,
               "read and check %.3f s (peak %.0f MiB); resumenDeAtractores %.3f s wall, %.3f s user, %.3f s sys, "
               "peak %ld MiB\n",
               lectura, picoDeLectura, herramienta, segundosDe(uso.ru_utime), segundosDe(uso.ru_stime),
               uso.ru_maxrss / 1024);
  std::fclose(informe);
  return 0;
}

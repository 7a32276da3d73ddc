// Per-phase times of the disk ECA pipeline, rule by rule, with the peak
// resident memory; then both ECA programs run side by side on the same n,
// each in a scratch directory of its own, with their wall times and peak
// resident memory. Usage: fasesDisco [n] [rule] (default 20; a rule of the
// sweep given alone runs only its phases, without the side-by-side runs). The result files of
// the per-phase run are written in the working directory; the programs'
// own console lines go to /dev/null.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "atractoresECAEnDisco/diagramaDeAtractores.h"
#include "bench/medicion.h"
#include "nucleo/reglaElemental.h"

using namespace atractores;
using namespace atractores::disco;

namespace {

using Reloj = std::chrono::steady_clock;

using medicion::picoDeMemoriaEnMiB;
using medicion::segundosDesde;

// Outcome of one child program. estado is its exit code, 127 if the scratch directory could not be
// entered or the program could not be started, and -1 if a signal ended it.
struct Corrida {
  double segundos = 0;
  long picoEnMiB = 0;
  int estado = -1;
};

// Runs `programa n` in a new scratch directory, output to /dev/null.
Corrida correr(const char* programa, std::uint32_t n) {
  // The process id and the program's file name keep apart the directories of the two programs and
  // of benchmarks running at once.
  const std::filesystem::path directorio =
      std::filesystem::temp_directory_path() /
      ("fasesDisco-" + std::to_string(getpid()) + "-" + std::filesystem::path(programa).filename().string());
  std::filesystem::create_directories(directorio);
  Corrida corrida;
  const auto inicio = Reloj::now();
  const pid_t hijo = fork();
  if (hijo == 0) {
    const int nulo = open("/dev/null", O_WRONLY);
    dup2(nulo, STDOUT_FILENO);
    // The child moves before execl, so a relative path in programa would be looked up from the
    // scratch directory; callers need to pass an absolute one.
    if (chdir(directorio.c_str()) != 0) {
      _exit(127);
    }
    const std::string argumento = std::to_string(n);
    execl(programa, programa, argumento.c_str(), static_cast<char*>(nullptr));
    // _exit skips the stdio flush, so report text inherited in a buffer is not written a second
    // time by the child.
    _exit(127);
  }
  int estado = 0;
  rusage uso{};
  // wait4 gives the usage of this one child, where RUSAGE_CHILDREN would merge the peaks of both
  // programs.
  wait4(hijo, &estado, 0, &uso);
  corrida.segundos = segundosDesde(inicio);
  corrida.picoEnMiB = uso.ru_maxrss / 1024;
  corrida.estado = WIFEXITED(estado) ? WEXITSTATUS(estado) : -1;
  // The clock has already stopped, so cleaning up is not timed, and the error_code overload keeps
  // a failed removal from throwing.
  std::error_code error;
  std::filesystem::remove_all(directorio, error);
  return corrida;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint32_t n = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 20;
  if (n < LONGITUD_MINIMA_DE_AUTOMATA || n > LONGITUD_MAXIMA_DE_AUTOMATA) {
    std::fprintf(stderr, "n must be between %u and %u\n", LONGITUD_MINIMA_DE_AUTOMATA, LONGITUD_MAXIMA_DE_AUTOMATA);
    return 1;
  }
  // Any negative value runs the whole sweep. A rule that is not in reglasPrimas matches nothing
  // and leaves the totals at zero.
  const int soloUnaRegla = argc > 2 ? std::atoi(argv[2]) : -1;
  // This must precede the pipeline calls, since it sends stdout to /dev/null and keeps the report
  // on a duplicate of the original descriptor.
  std::FILE* informe = medicion::abrirInforme();
  if (informe == nullptr) {
    return 1;
  }
  std::fprintf(informe, "atractoresECAEnDisco n = %u (caches and sweep at most %llu MiB)\n", n,
               static_cast<unsigned long long>((BYTES_DE_LAS_CACHES + BYTES_DE_LOS_BLOQUES + BYTES_DEL_BARRIDO) >> 20));
  // The name niveles heads two columns: first the number of levels, then the seconds of the level
  // phase.
  std::fprintf(informe, "%6s %10s %10s %10s %10s %10s %10s %10s\n", "regla", "niveles", "archivos", "sucesores",
               "busqueda", "niveles", "cierre", "pico MiB");
  const auto comienzo = Reloj::now();
  DiagramaDeAtractoresEnArchivos* d = nuevoDiagramaDeAtractores(n);
  double total[5] = {};
  // One record serves the whole sweep: each pass sets the rule, runs the phases in order and
  // resets the record for the next. The timer restarts before each phase, so setting the rule and
  // printing are left out.
  for (std::int32_t regla : reglasPrimas) {
    if (soloUnaRegla >= 0 && regla != soloUnaRegla) {
      continue;
    }
    establecerRegla(d, static_cast<std::uint32_t>(regla));
    double fase[5];
    auto t = Reloj::now();
    if (inicializarArchivosDeCalculos(d) == 0) {
      std::fprintf(informe, "rule %d: the files could not be prepared\n", regla);
      return 1;
    }
    fase[0] = segundosDesde(t);
    t = Reloj::now();
    calcularTransiciones(d);
    // This call is timed with the successors, so its cost is not charged to the search.
    vaciarArchivoPaginado(d->archivoDeNodosSiguientes);
    fase[1] = segundosDesde(t);
    t = Reloj::now();
    if (calcularAtractoresOptimizandoMemoria(d) == 0) {
      std::fprintf(informe, "rule %d: the search failed\n", regla);
      return 1;
    }
    fase[2] = segundosDesde(t);
    t = Reloj::now();
    if (asignarNivelesANodos(d) == 0) {
      std::fprintf(informe, "rule %d: the levels failed\n", regla);
      return 1;
    }
    fase[3] = segundosDesde(t);
    t = Reloj::now();
    leerArchivos(d);
    reiniciarDiagramaDeAtractores(d);
    fase[4] = segundosDesde(t);
    // The peak is the high-water mark of the process, so the column cannot fall from one rule to
    // the next; run a rule alone to see its own.
    std::fprintf(informe, "%6d %10llu %9.3fs %9.3fs %9.3fs %9.3fs %9.3fs %10ld\n", regla,
                 static_cast<unsigned long long>(d->numeroDeNiveles), fase[0], fase[1], fase[2], fase[3], fase[4],
                 picoDeMemoriaEnMiB());
    for (int i = 0; i < 5; ++i) {
      total[i] += fase[i];
    }
  }
  liberarDiagramaDeAtractores(d);
  std::fprintf(informe, "%6s %10s %9.3fs %9.3fs %9.3fs %9.3fs %9.3fs %10ld\n", "total", "", total[0], total[1],
               total[2], total[3], total[4], picoDeMemoriaEnMiB());
  // The wall time also covers creating and freeing the record, so it is more than the sum of the
  // phases.
  std::fprintf(informe, "wall %.3fs\n\n", segundosDesde(comienzo));
  if (soloUnaRegla >= 0) {
    std::fclose(informe);
    return 0;
  }

  std::fprintf(informe, "side by side, n = %u:\n", n);
  // correr waits for its child, so the programs run one after the other and do not compete for the
  // machine.
  const Corrida enMemoria = correr(RUTA_DE_ATRACTORES_ECA, n);
  const Corrida enDisco = correr(RUTA_DE_ATRACTORES_EN_DISCO, n);
  std::fprintf(informe, "  atractoresECA        %8.3fs %6ld MiB  status %d\n", enMemoria.segundos, enMemoria.picoEnMiB,
               enMemoria.estado);
  std::fprintf(informe, "  atractoresECAEnDisco %8.3fs %6ld MiB  status %d\n", enDisco.segundos, enDisco.picoEnMiB,
               enDisco.estado);
  // Above 1 the disk program took longer: 30 s against 20 s prints 1.50.
  std::fprintf(informe, "  ratio %.2f\n", enDisco.segundos / enMemoria.segundos);
  std::fclose(informe);
  return 0;
}

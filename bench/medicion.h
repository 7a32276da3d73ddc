// What every benchmark measures: elapsed wall time and the peak resident
// memory of the process.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace medicion {

inline double segundosDesde(std::chrono::steady_clock::time_point inicio) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

inline long picoDeMemoriaEnMiB() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss / 1024;
}

// The benchmark's own report goes to the standard output that the process
// was given; the programs' console lines, which the operations print on
// stdout, go to /dev/null. Returns the report stream, or nullptr.
inline std::FILE* abrirInforme() {
  std::FILE* informe = fdopen(dup(STDOUT_FILENO), "w");
  if (informe == nullptr || std::freopen("/dev/null", "w", stdout) == nullptr) {
    return nullptr;
  }
  return informe;
}

// Times of the four phases of one rule of an in-memory diagram.
struct FasesEnMemoria {
  double sucesores;
  double busqueda;
  double niveles;
  double archivos;
};

// Runs the pipeline of a diagram whose rule is set, phase by phase, then
// writes and reads back its files; the record's own operations are found
// through its namespace.
template <typename D>
FasesEnMemoria medirFasesEnMemoria(D* d) {
  FasesEnMemoria fases{};
  auto t = std::chrono::steady_clock::now();
  calcularTransiciones(d);
  fases.sucesores = segundosDesde(t);
  t = std::chrono::steady_clock::now();
  calcularAtractoresOptimizandoMemoria(d);
  fases.busqueda = segundosDesde(t);
  t = std::chrono::steady_clock::now();
  asignarNivelesANodos(d);
  fases.niveles = segundosDesde(t);
  t = std::chrono::steady_clock::now();
  crearArchivos(d);
  leerArchivos(d);
  fases.archivos = segundosDesde(t);
  return fases;
}

}  // namespace medicion

// What every benchmark measures: elapsed wall time and the peak resident
// memory of the process.
#pragma once

#include <sys/resource.h>

#include <chrono>

namespace medicion {

inline double segundosDesde(std::chrono::steady_clock::time_point inicio) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

inline long picoDeMemoriaEnMiB() {
  rusage uso{};
  getrusage(RUSAGE_SELF, &uso);
  return uso.ru_maxrss / 1024;
}

}  // namespace medicion

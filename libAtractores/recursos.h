// What this process may use of the machine: the cores it may run on and the
// physical memory. The threaded code (the rule-space sweep, the ring
// program's workers, the census) sizes its pool from these, never from
// std::thread::hardware_concurrency, which counts every core of the machine
// even when the process is confined to a few (taskset, a container's
// cpuset): sixteen threads on three allowed cores only cost memory.
#pragma once

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <vector>

namespace atractores {

// The cores in this process's affinity mask (sched_getaffinity), at least 1.
// Falls back on the cores online when the mask cannot be read. Cannot fail.
std::uint32_t nucleosDisponibles();

// The machine's physical memory in bytes, or 0 when it cannot be read.
std::uint64_t memoriaFisica();

// The bytes this process may still allocate and touch: the least of the
// memory the kernel reports available (MemAvailable), what the cgroup's
// limit leaves (memory.max less memory.current, cgroup v2) and what the
// address-space limit (RLIMIT_AS) leaves above the process's present size.
// Each bound that cannot be read is left out; with none, memoriaFisica().
// Cannot fail.
std::uint64_t memoriaDisponible();

// Runs funcion(desde, cuantos) over the range [0, total) cut into pieces,
// one per core of the affinity mask, each a multiple of `multiplo` long but
// the last; the pieces past the first run on threads of their own, the first
// on the calling thread, and every piece is done when it returns. A piece
// that gets no thread runs on the calling thread. `funcion` must be safe to
// run on several threads at once over disjoint pieces.
template <typename F>
void repartirEnNucleos(std::uint64_t total, std::uint64_t multiplo, const F& funcion) {
  const std::uint64_t unidades = (total + multiplo - 1) / multiplo;
  const std::uint64_t piezas = std::clamp<std::uint64_t>(nucleosDisponibles(), 1, std::max<std::uint64_t>(unidades, 1));
  const std::uint64_t porPieza = (unidades + piezas - 1) / piezas * multiplo;
  std::vector<std::thread> hilos;
  for (std::uint64_t desde = porPieza; desde < total; desde += porPieza) {
    const std::uint64_t cuantos = std::min(porPieza, total - desde);
    try {
      hilos.emplace_back([&funcion, desde, cuantos] { funcion(desde, cuantos); });
    } catch (const std::system_error&) {
      funcion(desde, cuantos);
    }
  }
  funcion(0, std::min(porPieza, total));
  for (std::thread& hilo : hilos) {
    hilo.join();
  }
}

}  // namespace atractores

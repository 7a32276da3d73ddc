// What this process may use of the machine: the cores it may run on and the
// memory it may take, and the one way the threaded code starts its threads.
// The threaded code (the rule-space sweep, the ring program's workers, the
// census) sizes its pool from these, never from
// std::thread::hardware_concurrency, which counts every core of the machine
// even when the process is confined to a few (taskset, a container's
// cpuset): sixteen threads on three allowed cores only cost memory. Nor from
// the physical memory alone: a shell's `ulimit -v` or a batch system's
// memory cap leaves a process far less than the machine has.
#pragma once

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace atractores {

// The cores in this process's affinity mask (sched_getaffinity), at least 1.
// Falls back on the cores online when the mask cannot be read. Cannot fail.
std::uint32_t nucleosDisponibles();

// The machine's physical memory in bytes, or 0 when it cannot be read: one
// of the bounds of memoriaDisponible, for a line that names what the machine
// has; what is sized by memory is sized by memoriaDisponible.
std::uint64_t memoriaFisica();

// The bytes this process may still take: the least of what the
// address-space limit (RLIMIT_AS) leaves above the process's present size,
// the memory limit of its control group and of every group above it
// (memory.max of cgroup v2, memory.limit_in_bytes of v1) and the machine's
// physical memory. Each bound that cannot be read is left out; with none
// read, 0 (unknown), which callers take as no bound. This is the one figure
// by which the project sizes anything by memory. Cannot fail.
std::uint64_t memoriaDisponible();

// Whether the process's address space is limited (RLIMIT_AS, `ulimit -v`):
// then every thread's stack counts against the limit, and stays counted
// after the thread ends (the C library keeps stacks for reuse), so that
// threads started only for speed would leave less room than one thread has.
// Cannot fail.
bool espacioDeDireccionesLimitado();

// Threads started with a fallback. iniciar() starts as many of the threads
// asked as the system gives (a thread refused, by std::system_error or
// std::bad_alloc, ends the starting: the work goes on with those there are);
// an exception thrown by a thread's work never leaves its thread: it is kept,
// and esperar() rethrows the first one kept once every thread is joined.
// The work on the calling thread may be run through ejecutarAqui() to be
// treated the same. The destructor joins the threads still running (an
// exception kept and not asked for is then dropped).
class HilosDeTrabajo {
 public:
  HilosDeTrabajo() = default;
  ~HilosDeTrabajo() { unirTodos(); }
  HilosDeTrabajo(const HilosDeTrabajo&) = delete;
  HilosDeTrabajo& operator=(const HilosDeTrabajo&) = delete;

  // Starts up to `cuantos` threads, the i-th of them (counted from 0 in this
  // call) running trabajo(i) on a copy of `trabajo`. Returns how many
  // started, 0 to `cuantos`. Whatever `trabajo` refers to must outlive
  // esperar().
  template <typename F>
  std::uint32_t iniciar(std::uint32_t cuantos, const F& trabajo) {
    std::uint32_t iniciados = 0;
    try {
      hilos.reserve(hilos.size() + cuantos);
      for (; iniciados < cuantos; ++iniciados) {
        hilos.emplace_back([this, trabajo, iniciados] { ejecutarAqui([&] { trabajo(iniciados); }); });
      }
    } catch (const std::system_error&) {
    } catch (const std::bad_alloc&) {
    }
    return iniciados;
  }

  // Runs trabajo() on the calling thread, keeping what it throws as a
  // thread's exception.
  template <typename F>
  void ejecutarAqui(const F& trabajo) noexcept {
    try {
      trabajo();
    } catch (...) {
      const std::lock_guard<std::mutex> guarda(cerrojo);
      if (!falla) falla = std::current_exception();
    }
  }

  // The threads started so far and not yet joined.
  std::size_t cuantos() const { return hilos.size(); }

  // Joins every thread started, then rethrows the first exception kept.
  void esperar() {
    unirTodos();
    std::exception_ptr primera;
    {
      const std::lock_guard<std::mutex> guarda(cerrojo);
      std::swap(primera, falla);
    }
    if (primera) std::rethrow_exception(primera);
  }

 private:
  void unirTodos() noexcept {
    for (std::thread& hilo : hilos) {
      if (hilo.joinable()) hilo.join();
    }
    hilos.clear();
  }

  std::vector<std::thread> hilos;
  std::mutex cerrojo;
  std::exception_ptr falla;
};

// Runs funcion(desde, cuantos) over the range [0, total) cut into pieces,
// one per core of the affinity mask, each a multiple of `multiplo` long but
// the last; the pieces past the first run on threads of their own, the first
// on the calling thread, and every piece is done when it returns. A piece
// that gets no thread runs on the calling thread. `funcion` must be safe to
// run on several threads at once over disjoint pieces; what it throws is
// rethrown here once every piece has ended.
template <typename F>
void repartirEnNucleos(std::uint64_t total, std::uint64_t multiplo, const F& funcion) {
  const std::uint64_t unidades = (total + multiplo - 1) / multiplo;
  const std::uint64_t piezas = std::clamp<std::uint64_t>(nucleosDisponibles(), 1, std::max<std::uint64_t>(unidades, 1));
  const std::uint64_t porPieza = (unidades + piezas - 1) / piezas * multiplo;
  HilosDeTrabajo hilos;
  for (std::uint64_t desde = porPieza; desde < total; desde += porPieza) {
    const std::uint64_t cuantos = std::min(porPieza, total - desde);
    const auto pieza = [&funcion, desde, cuantos] { funcion(desde, cuantos); };
    if (hilos.iniciar(1, [pieza](std::uint32_t) { pieza(); }) == 0) {
      hilos.ejecutarAqui(pieza);
    }
  }
  hilos.ejecutarAqui([&] { funcion(0, std::min(porPieza, total)); });
  hilos.esperar();
}

}  // namespace atractores

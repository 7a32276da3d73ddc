#include "libAtractores/memoria.h"

#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include "libAtractores/idioma.h"

namespace atractores {

namespace {

std::atomic<std::FILE*> salidaDelAviso{nullptr};  // nullptr: standard output
std::atomic<void (*)()> antesDelAviso{nullptr};
thread_local int recuperables = 0;  // the MemoriaRecuperable alive on this thread

}  // namespace

void establecerSalidaDelAvisoDeMemoria(std::FILE* salida) { salidaDelAviso.store(salida); }

std::FILE* salidaDelAvisoDeMemoria() {
  std::FILE* salida = salidaDelAviso.load();
  return salida != nullptr ? salida : stdout;
}

void registrarAntesDelAvisoDeMemoria(void (*accion)()) { antesDelAviso.store(accion); }

MemoriaRecuperable::MemoriaRecuperable() { ++recuperables; }
MemoriaRecuperable::~MemoriaRecuperable() { --recuperables; }
bool MemoriaRecuperable::activa() { return recuperables > 0; }

// Several threads may run out at once: the first prints the line and ends
// the process; the others wait for that end. It holds the output while it
// writes, so that the line comes whole and last, and ends without running
// the exit handlers, which other threads may still be using. Under a
// MemoriaRecuperable the thread's caller takes it instead.
void terminarSinMemoria(std::size_t bytes) {
  if (recuperables > 0) {
    throw std::bad_alloc();
  }
  static std::atomic_flag terminando = ATOMIC_FLAG_INIT;
  if (terminando.test_and_set()) {
    for (;;) {
      pause();
    }
  }
  std::FILE* salida = salidaDelAvisoDeMemoria();
  flockfile(stdout);
  flockfile(stderr);
  if (void (*accion)() = antesDelAviso.load()) {
    accion();
  }
  std::fprintf(salida,
               enIdioma("No hay memoria suficiente: no se pudieron reservar %zu bytes.\n",
                        "Not enough memory: %zu bytes could not be allocated.\n"),
               bytes);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(ESTADO_SIN_MEMORIA);
}

void* reservarMemoria(std::size_t bytes) {
  void* bloque = std::malloc(bytes);
  if (bloque == nullptr && bytes != 0) {
    terminarSinMemoria(bytes);
  }
  return bloque;
}

void* redimensionarMemoria(void* bloque, std::size_t bytes) {
  void* nuevo = std::realloc(bloque, bytes);
  if (nuevo == nullptr && bytes != 0) {
    terminarSinMemoria(bytes);
  }
  return nuevo;
}

void* reservarMemoriaPorNodo(std::uint64_t numeroDeNodos, std::size_t bytesPorNodo) {
  constexpr std::size_t paginaGrande = std::size_t{2} << 20;
  if (bytesPorNodo != 0 && numeroDeNodos > std::numeric_limits<std::size_t>::max() / bytesPorNodo) {
    terminarSinMemoria(std::numeric_limits<std::size_t>::max());
  }
  const std::size_t bytes = static_cast<std::size_t>(numeroDeNodos) * bytesPorNodo;
  if (bytes < paginaGrande) {
    return reservarMemoria(bytes);
  }
  void* bloque = nullptr;
  if (posix_memalign(&bloque, paginaGrande, bytes) != 0) {
    terminarSinMemoria(bytes);
  }
  madvise(bloque, bytes, MADV_HUGEPAGE);  // a hint; without it the array still works
  return bloque;
}

}  // namespace atractores

#include "libAtractores/textoEnMemoria.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>

#include "libAtractores/memoria.h"

namespace atractores {

namespace {

// Room for the first blocks, so that a rule's block never grows the text.
constexpr std::size_t CAPACIDAD_INICIAL = 4096;

void crecer(TextoEnMemoria* t, std::size_t bytes) {
  std::size_t capacidad = t->capacidad == 0 ? CAPACIDAD_INICIAL : t->capacidad;
  while (capacidad < t->longitud + bytes) {
    capacidad *= 2;
  }
  t->bytes = static_cast<char*>(redimensionarMemoria(t->bytes, capacidad));
  t->capacidad = capacidad;
}

// Called by the C library: nothing may be thrown through it. Memory that runs
// out under a MemoriaRecuperable is a failed write, and noted.
ssize_t agregarBytes(void* cookie, const char* datos, std::size_t bytes) {
  auto* t = static_cast<TextoEnMemoria*>(cookie);
  if (t->longitud + bytes > t->capacidad) {
    try {
      crecer(t, bytes);
    } catch (...) {
      t->sinMemoria = true;
      return -1;
    }
  }
  std::memcpy(t->bytes + t->longitud, datos, bytes);
  t->longitud += bytes;
  return static_cast<ssize_t>(bytes);
}

}  // namespace

TextoEnMemoria* nuevoTextoEnMemoria() {
  auto* t = static_cast<TextoEnMemoria*>(reservarMemoria(sizeof(TextoEnMemoria)));
  *t = TextoEnMemoria{nullptr, 0, 0, nullptr, false};
  crecer(t, 0);
  const cookie_io_functions_t funciones{nullptr, agregarBytes, nullptr, nullptr};
  t->flujo = fopencookie(t, "w", funciones);
  if (t->flujo == nullptr) {
    terminarSinMemoria(sizeof(std::FILE));  // the C library's record of the stream
  }
  std::setvbuf(t->flujo, nullptr, _IONBF, 0);
  return t;
}

void vaciarTextoEnMemoria(TextoEnMemoria* t) {
  t->longitud = 0;
  t->sinMemoria = false;
}

void liberarTextoEnMemoria(TextoEnMemoria* t) {
  std::fclose(t->flujo);
  std::free(t->bytes);
  std::free(t);
}

}  // namespace atractores

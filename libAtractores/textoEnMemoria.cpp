#include "libAtractores/textoEnMemoria.h"

#include <sys/types.h>

#include <cstdlib>
#include <cstring>

#include "libAtractores/memoria.h"

namespace atractores {

namespace {

ssize_t agregarBytes(void* cookie, const char* datos, std::size_t bytes) {
  auto* t = static_cast<TextoEnMemoria*>(cookie);
  if (t->longitud + bytes > t->capacidad) {
    std::size_t capacidad = t->capacidad == 0 ? 256 : t->capacidad;
    while (capacidad < t->longitud + bytes) {
      capacidad *= 2;
    }
    t->bytes = static_cast<char*>(redimensionarMemoria(t->bytes, capacidad));
    t->capacidad = capacidad;
  }
  std::memcpy(t->bytes + t->longitud, datos, bytes);
  t->longitud += bytes;
  return static_cast<ssize_t>(bytes);
}

}  // namespace

TextoEnMemoria* nuevoTextoEnMemoria() {
  auto* t = static_cast<TextoEnMemoria*>(reservarMemoria(sizeof(TextoEnMemoria)));
  *t = TextoEnMemoria{nullptr, 0, 0, nullptr};
  const cookie_io_functions_t funciones{nullptr, agregarBytes, nullptr, nullptr};
  t->flujo = fopencookie(t, "w", funciones);
  if (t->flujo == nullptr) {
    terminarSinMemoria(sizeof(std::FILE));  // the C library's record of the stream
  }
  std::setvbuf(t->flujo, nullptr, _IONBF, 0);
  return t;
}

void vaciarTextoEnMemoria(TextoEnMemoria* t) { t->longitud = 0; }

void liberarTextoEnMemoria(TextoEnMemoria* t) {
  std::fclose(t->flujo);
  std::free(t->bytes);
  std::free(t);
}

}  // namespace atractores

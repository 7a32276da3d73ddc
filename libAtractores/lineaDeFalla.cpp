/*
 * Formats a printf-style line and prints it, or appends it to a string that a scoped object has
 * set for the current thread.
 */
#include "libAtractores/lineaDeFalla.h"

#include <cstdarg>
#include <cstdio>

namespace atractores {

namespace {

thread_local std::string* captura = nullptr;

}  // namespace

void informarFalla(const char* formato, ...) {
  std::va_list argumentos;
  va_start(argumentos, formato);
  if (captura == nullptr) {
    std::vprintf(formato, argumentos);
    va_end(argumentos);
    return;
  }
  // Measuring uses up a va_list, so it runs on a copy and the write below still has the original.
  std::va_list copia;
  va_copy(copia, argumentos);
  const int longitud = std::vsnprintf(nullptr, 0, formato, copia);
  va_end(copia);
  if (longitud > 0) {
    const std::size_t inicio = captura->size();
    // The extra byte holds the NUL that vsnprintf writes; the second resize drops it.
    captura->resize(inicio + static_cast<std::size_t>(longitud) + 1);
    std::vsnprintf(captura->data() + inicio, static_cast<std::size_t>(longitud) + 1, formato, argumentos);
    captura->resize(inicio + static_cast<std::size_t>(longitud));
  }
  va_end(argumentos);
}

CapturaDeFallas::CapturaDeFallas(std::string* destino) : anterior(captura) { captura = destino; }

CapturaDeFallas::~CapturaDeFallas() { captura = anterior; }

}  // namespace atractores

#include "libAtractores/idioma.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace atractores {

namespace {

std::atomic<bool> ingles{false};

}  // namespace

void establecerMensajesEnIngles(bool enIngles) { ingles.store(enIngles, std::memory_order_relaxed); }

bool mensajesEnIngles() { return ingles.load(std::memory_order_relaxed); }

const char* enIdioma(const char* es, const char* en) { return mensajesEnIngles() ? en : es; }

bool leerIdiomaDelEntorno() {
  const char* valor = std::getenv("ATRACTORES_IDIOMA");
  return valor != nullptr && std::strcmp(valor, "en") == 0;
}

}  // namespace atractores

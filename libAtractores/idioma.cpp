/*
 * One process-wide flag picks between the two wordings passed to enIdioma; reading the environment
 * or arguments only returns an answer, which takes effect through establecerMensajesEnIngles.
 */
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

bool pideMensajesEnIngles(int argc, const char* const* argv) {
  // The first --idioma followed by an argument decides, so "--idioma es" overrides an environment
  // of "en"; a trailing one falls through to the environment.
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--idioma") == 0) {
      return std::strcmp(argv[i + 1], "en") == 0;
    }
  }
  return leerIdiomaDelEntorno();
}

}  // namespace atractores

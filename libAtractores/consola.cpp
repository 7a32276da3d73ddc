#include "libAtractores/consola.h"

#include <csignal>
#include <cstdio>

namespace atractores {

void ignorarTuberiaCerrada() { std::signal(SIGPIPE, SIG_IGN); }

int comprobarSalidaEstandar() {
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
    return 1;
  }
  std::fprintf(stderr, "No se pudo escribir entera la salida estándar.\n");
  return 0;
}

}  // namespace atractores

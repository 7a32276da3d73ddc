/*
 * Sets up the process's standard descriptors and signal dispositions, and separately checks that
 * buffered standard output was delivered.
 */
#include "libAtractores/consola.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

#include "libAtractores/idioma.h"

namespace atractores {

void prepararConsola() {
  ocuparDescriptoresEstandarCerrados();
  ignorarLimiteDeTamanoDeArchivo();
  std::signal(SIGPIPE, SIG_IGN);
}

void ignorarLimiteDeTamanoDeArchivo() { std::signal(SIGXFSZ, SIG_IGN); }


void ocuparDescriptoresEstandarCerrados() {
  // Ascending order matters: with 0 and 2 closed, 0 is filled first, so the open for 2 cannot land
  // on 0.
  for (int descriptor = 0; descriptor <= 2; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) < 0 && errno == EBADF) {
      // The lowest free number: this one, the lower ones being open.
      const int nulo = open("/dev/null", O_RDONLY);
      if (nulo >= 0 && nulo != descriptor) {
        close(nulo);
      }
    }
  }
}

int comprobarSalidaEstandar() {
  // The flush alone is not enough: ferror remembers an earlier failed write even when nothing is
  // left to flush.
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) {
    return 1;
  }
  std::fprintf(stderr, "%s", enIdioma("No se pudo escribir entera la salida estándar.\n",
                                       "Could not write the whole of the standard output.\n"));
  return 0;
}

}  // namespace atractores

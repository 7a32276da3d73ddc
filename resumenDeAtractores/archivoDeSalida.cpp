#include "resumenDeAtractores/archivoDeSalida.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace atractores::resumen {

ArchivoDeSalida abrirArchivoDeSalida(const char* ruta) {
  // Non-blocking open, so that a FIFO with no reader fails at once; the
  // writes then block as usual.
  ArchivoDeSalida a{-1, false, false};
  a.descriptor = *ruta == '\0' ? -1 : open(ruta, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
  if (a.descriptor >= 0) {
    struct stat datos;
    a.regular = fstat(a.descriptor, &datos) == 0 && S_ISREG(datos.st_mode);
    const int banderas = fcntl(a.descriptor, F_GETFL);
    a.escrito = banderas != -1 && fcntl(a.descriptor, F_SETFL, banderas & ~O_NONBLOCK) != -1;
  }
  return a;
}

void escribirEnArchivoDeSalida(ArchivoDeSalida* a, const void* bytes, std::size_t cuantos) {
  const auto* datos = static_cast<const char*>(bytes);
  std::size_t hecho = 0;
  while (a->escrito && hecho < cuantos) {
    const ssize_t n = write(a->descriptor, datos + hecho, cuantos - hecho);
    if (n > 0) {
      hecho += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      a->escrito = false;
    }
  }
}

int terminarArchivoDeSalida(ArchivoDeSalida* a, const char* ruta) {
  if (a->descriptor >= 0 && close(a->descriptor) != 0) {
    a->escrito = false;
  }
  a->descriptor = -1;
  if (!a->escrito) {
    if (a->regular) {
      std::remove(ruta);
    }
    std::printf("No se pudo escribir el archivo %s.\n", ruta);
    return 0;
  }
  return 1;
}

}  // namespace atractores::resumen

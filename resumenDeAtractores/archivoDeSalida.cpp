#include "resumenDeAtractores/archivoDeSalida.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "libAtractores/utilidades.h"

namespace atractores::resumen {

ArchivoDeSalida abrirArchivoDeSalida(const char* ruta) {
  // A FIFO with no reader fails at once; the writes then block as usual.
  ArchivoDeSalida a{-1, false, false};
  struct stat datos {};
  a.descriptor = *ruta == '\0' ? -1 : abrirSinEsperar(ruta, O_WRONLY | O_CREAT | O_TRUNC, &datos);
  a.regular = a.descriptor >= 0 && S_ISREG(datos.st_mode);
  a.escrito = a.descriptor >= 0;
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

#include "libAtractores/descriptores.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>

namespace atractores {

namespace {

// The loop of both directions: `llamada(desde, cuantos, posicion)` moves up
// to `cuantos` bytes from byte `desde` of the buffer, at `posicion` of the
// file or from the descriptor's offset, as one write or read does. Stops at
// the first call that moves nothing (the end of the file for a read) or
// fails, `*fallo` then set. Returns the bytes moved.
template <typename Llamada>
std::size_t moverCompleto(std::size_t cuantos, std::int64_t posicion, bool* fallo, Llamada&& llamada) {
  std::size_t hechos = 0;
  *fallo = false;
  while (hechos < cuantos) {
    const std::int64_t donde =
        posicion == EN_LA_POSICION_ACTUAL ? posicion : posicion + static_cast<std::int64_t>(hechos);
    const ssize_t n = llamada(hechos, cuantos - hechos, donde);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n <= 0) {
      *fallo = n < 0;
      break;
    }
    hechos += static_cast<std::size_t>(n);
  }
  return hechos;
}

}  // namespace

int abrirSinEsperar(const char* ruta, int modo, struct stat* estado) {
  const int descriptor = open(ruta, modo | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    return -1;
  }
  const int banderas = fcntl(descriptor, F_GETFL);
  if (fstat(descriptor, estado) != 0 || banderas < 0 || fcntl(descriptor, F_SETFL, banderas & ~O_NONBLOCK) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

int abrirArchivoRegular(const char* ruta, int modo, struct stat* estado) {
  const int descriptor = abrirSinEsperar(ruta, modo, estado);
  if (descriptor >= 0 && !S_ISREG(estado->st_mode)) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

std::size_t escribirCompleto(int descriptor, const void* datos, std::size_t cuantos, std::int64_t posicion) {
  const char* bytes = static_cast<const char*>(datos);
  bool fallo = false;
  return moverCompleto(cuantos, posicion, &fallo, [&](std::size_t desde, std::size_t n, std::int64_t donde) {
    return donde == EN_LA_POSICION_ACTUAL ? write(descriptor, bytes + desde, n)
                                          : pwrite(descriptor, bytes + desde, n, static_cast<off_t>(donde));
  });
}

std::int64_t leerCompleto(int descriptor, void* datos, std::size_t cuantos, std::int64_t posicion) {
  char* bytes = static_cast<char*>(datos);
  bool fallo = false;
  const std::size_t hechos =
      moverCompleto(cuantos, posicion, &fallo, [&](std::size_t desde, std::size_t n, std::int64_t donde) {
        return donde == EN_LA_POSICION_ACTUAL ? read(descriptor, bytes + desde, n)
                                              : pread(descriptor, bytes + desde, n, static_cast<off_t>(donde));
      });
  return fallo ? -1 : static_cast<std::int64_t>(hechos);
}

int crearTemporalJunto(const std::string& destino, const struct stat* anterior, std::string* temporal) {
  const std::size_t barra = destino.rfind('/');
  const std::string directorio = barra == std::string::npos ? "" : destino.substr(0, barra + 1);
  const std::string nombre = barra == std::string::npos ? destino : destino.substr(barra + 1);
  std::string plantilla = directorio + "." + nombre + ".XXXXXX";
  const int descriptor = mkstemp(plantilla.data());
  if (descriptor < 0) {
    return -1;
  }
  mode_t modo = 0;
  if (anterior != nullptr) {
    modo = anterior->st_mode & 07777;
  } else {
    const mode_t mascara = umask(0);
    umask(mascara);
    modo = 0666 & ~mascara;
  }
  fchmod(descriptor, modo);  // the bytes matter; a mode that cannot be set does not
  *temporal = std::move(plantilla);
  return descriptor;
}

}  // namespace atractores

/*
 * Append-only file behind one buffer, where tamanoEnDisco is both the length already written and
 * the offset of the next write. Unless a write has failed, memoria holds the bytes that follow
 * that offset. Appends and flushes go through the two detalle functions, which set fallo, and
 * reads split their range at tamanoEnDisco.
 */
#include "atractoresECAEnDisco/archivoSecuencial.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "libAtractores/descriptores.h"
#include "libAtractores/memoria.h"

namespace atractores::disco {

ArchivoSecuencial* abrirArchivoSecuencial(const char* ruta, std::size_t bytesDeMemoria) {
  const int descriptor = open(ruta, O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    return nullptr;
  }
  auto* archivo = static_cast<ArchivoSecuencial*>(reservarMemoria(sizeof(ArchivoSecuencial)));
  archivo->descriptor = descriptor;
  archivo->capacidad = std::max<std::size_t>(bytesDeMemoria, 8);
  archivo->memoria = static_cast<unsigned char*>(reservarMemoria(archivo->capacidad));
  archivo->ocupados = 0;
  archivo->tamanoEnDisco = 0;
  archivo->fallo = false;
  return archivo;
}

namespace detalle {

void escribirEnArchivoSecuencial(ArchivoSecuencial* archivo, const void* datos, std::size_t bytes) {
  if (archivo->fallo || bytes == 0) {
    return;
  }
  // A partial write counts as a failure, and tamanoEnDisco then does not advance.
  if (escribirCompleto(archivo->descriptor, datos, bytes, static_cast<std::int64_t>(archivo->tamanoEnDisco)) == bytes) {
    archivo->tamanoEnDisco += bytes;
  } else {
    archivo->fallo = true;
  }
}

void escribirMemoriaDeArchivoSecuencial(ArchivoSecuencial* archivo) {
  escribirEnArchivoSecuencial(archivo, archivo->memoria, archivo->ocupados);
  // Emptied even after a failed write, because agregarAArchivoSecuencial copies into the buffer
  // next without checking the room again.
  archivo->ocupados = 0;
}

}  // namespace detalle

int vaciarArchivoSecuencial(ArchivoSecuencial* archivo) {
  detalle::escribirMemoriaDeArchivoSecuencial(archivo);
  return archivo->fallo ? 0 : 1;
}

int leerDeArchivoSecuencial(ArchivoSecuencial* archivo, std::uint64_t desde, void* destino, std::size_t bytes) {
  if (archivo->fallo || desde + bytes > tamanoDeArchivoSecuencial(archivo)) {
    return 0;
  }
  auto* bytesLeidos = static_cast<unsigned char*>(destino);
  // With 4096 bytes on disk, a read of 8 bytes from 4092 takes 4 from the disk and 4 from the
  // start of memoria.
  const std::size_t enDisco =
      desde < archivo->tamanoEnDisco
          ? static_cast<std::size_t>(std::min<std::uint64_t>(bytes, archivo->tamanoEnDisco - desde))
          : 0;
  if (enDisco > 0) {
    const std::int64_t leidos = leerCompleto(archivo->descriptor, bytesLeidos, enDisco, static_cast<std::int64_t>(desde));
    if (leidos < 0) {
      return 0;
    }
    // Past the end of the file the bytes read as zeros.
    std::memset(bytesLeidos + leidos, 0, enDisco - static_cast<std::size_t>(leidos));
  }
  if (enDisco < bytes) {
    // The buffer index is 0 when the range began on disk, and desde - tamanoEnDisco when it lies
    // wholly in the buffer.
    std::memcpy(bytesLeidos + enDisco, archivo->memoria + (desde + enDisco - archivo->tamanoEnDisco), bytes - enDisco);
  }
  return 1;
}

// Reports nothing, so a caller that needs the bytes on disk flushes first and checks that result.
void cerrarArchivoSecuencial(ArchivoSecuencial* archivo) {
  close(archivo->descriptor);
  std::free(archivo->memoria);
  std::free(archivo);
}

}  // namespace atractores::disco

// Scratch files that are written from start to end and read back in ranges:
// the nodes of each block of niveles.niv, level after level, while the level
// sweep runs. Appends go through a buffer of a size given at opening and
// reach the file in writes of that size; reads take any range of what was
// appended, from the disk with one positioned read and from the buffer for
// what is still there. Memory is the buffer, whatever the size of the file.
//
// Guarantees: vaciarArchivoSecuencial puts every appended byte on disk or
// says it did not; after a write that failed the file stays failed, later
// appends are dropped and every flush and read returns 0, so that a record
// that did not reach the disk is never taken for written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace atractores::disco {

struct ArchivoSecuencial {
  int descriptor;
  unsigned char* memoria;  // owned; the appends not yet written
  std::size_t capacidad;   // bytes of `memoria`
  std::size_t ocupados;    // bytes waiting in `memoria`
  std::uint64_t tamanoEnDisco;
  bool fallo;  // a write did not complete
};

namespace detalle {
void escribirMemoriaDeArchivoSecuencial(ArchivoSecuencial* archivo);
void escribirEnArchivoSecuencial(ArchivoSecuencial* archivo, const void* datos, std::size_t bytes);
}  // namespace detalle

// Opens `ruta` for reading and writing, created or truncated, with a buffer
// of `bytesDeMemoria` bytes (at least 8). Returns nullptr when the file cannot
// be opened; ends the program like reservarMemoria when the buffer cannot be
// allocated. The caller closes it with cerrarArchivoSecuencial.
ArchivoSecuencial* abrirArchivoSecuencial(const char* ruta, std::size_t bytesDeMemoria);

// Appends the `bytes` bytes of `datos`: into the buffer, or when they do not
// fit in it, written at once after what it holds. A failed write shows in
// the next flush; after it the appends are dropped. Cannot fail otherwise.
inline void agregarAArchivoSecuencial(ArchivoSecuencial* archivo, const void* datos, std::size_t bytes) {
  if (archivo->ocupados + bytes > archivo->capacidad) {
    detalle::escribirMemoriaDeArchivoSecuencial(archivo);
    if (bytes > archivo->capacidad) {
      detalle::escribirEnArchivoSecuencial(archivo, datos, bytes);
      return;
    }
  }
  std::memcpy(archivo->memoria + archivo->ocupados, datos, bytes);
  archivo->ocupados += bytes;
}

// Bytes appended so far, on disk or waiting.
inline std::uint64_t tamanoDeArchivoSecuencial(const ArchivoSecuencial* archivo) {
  return archivo->tamanoEnDisco + archivo->ocupados;
}

// 1 if a write of the file has failed since it was opened.
inline int archivoSecuencialHaFallado(const ArchivoSecuencial* archivo) { return archivo->fallo ? 1 : 0; }

// Writes what waits in the buffer. Returns 1 when every byte appended so far
// is on disk, 0 otherwise.
int vaciarArchivoSecuencial(ArchivoSecuencial* archivo);

// Reads the `bytes` bytes appended at `desde` into `destino`: the part on
// disk with one positioned read, the part still in the buffer from it.
// Returns 1, or 0 when the file has failed, the range goes beyond what was
// appended, or the read does not deliver them all.
int leerDeArchivoSecuencial(ArchivoSecuencial* archivo, std::uint64_t desde, void* destino, std::size_t bytes);

// Closes the file and releases the handle, without writing what still waits
// in the buffer (a scratch file is removed right after, or kept as it stood
// after a failure). Cannot fail.
void cerrarArchivoSecuencial(ArchivoSecuencial* archivo);

}  // namespace atractores::disco

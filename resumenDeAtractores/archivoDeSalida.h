// A file that the report program writes for the user (a picture, the basin
// of every node), written so that it is never taken for complete when it is
// not: the open never waits on a FIFO, every byte and the close are checked,
// and a file left incomplete is removed when it is a regular file (a device
// or a pipe named by the user is left alone).
#pragma once

#include <cstddef>

namespace atractores::resumen {

struct ArchivoDeSalida {
  int descriptor;  // -1 when the open failed
  bool regular;    // a regular file, which may be removed on failure
  bool escrito;    // every write so far reached the file
};

// Opens `ruta` for writing, created or truncated. Cannot fail: a failed open
// shows as a failed write in terminarArchivoDeSalida.
ArchivoDeSalida abrirArchivoDeSalida(const char* ruta);

// Writes `bytes` whole, unless an earlier write failed.
void escribirEnArchivoDeSalida(ArchivoDeSalida* a, const void* bytes, std::size_t cuantos);

// Closes the file. Returns 1 when every byte reached it; otherwise removes it
// if it is a regular file, prints "No se pudo escribir el archivo <ruta>."
// and returns 0.
int terminarArchivoDeSalida(ArchivoDeSalida* a, const char* ruta);

}  // namespace atractores::resumen

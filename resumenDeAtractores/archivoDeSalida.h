// A file that the report program writes for the user (a picture, the basin
// of every node), written so that it is never taken for complete when it is
// not, and never costs the user what the path held before:
//   - a regular file (or a new one) is written to a temporary file beside
//     it, in the directory of the file a symbolic link leads to, and renamed
//     over it only once every byte is there: a write that fails leaves the
//     old file as it was, and a link stays a link;
//   - a device or a FIFO named by the user is written in place; the open
//     never waits on a FIFO, and a reader that leaves makes the write fail
//     (SIGPIPE is ignored by the program);
//   - one of the files the program reads (protegerArchivoDeEntrada) is never
//     written, by whatever path it is named;
//   - every byte, the close and the rename are checked.
#pragma once

#include <cstddef>
#include <string>

namespace atractores::resumen {

struct ArchivoDeSalida {
  int descriptor;        // -1 when the open failed or the file is refused
  bool escrito;          // every write so far reached the file
  bool esEntrada;        // the path is one of the files being read: refused
  bool enSuLugar;        // written in place (a device, a FIFO; or a directory where no temporary file can go)
  std::string temporal;  // the temporary file, renamed onto `destino` at the end; empty when written in place
  std::string destino;   // the file renamed onto: the path, its symbolic links followed
};

// Marks the file at `ruta` (by its device and inode, whatever path names it)
// as one that no output may overwrite. A path that does not exist marks
// nothing. Cannot fail.
void protegerArchivoDeEntrada(const char* ruta);

// Opens `ruta` for writing as drawn above. Cannot fail: a failed open or a
// refused file shows in terminarArchivoDeSalida.
ArchivoDeSalida abrirArchivoDeSalida(const char* ruta);

// Writes `bytes` whole, unless an earlier write failed.
void escribirEnArchivoDeSalida(ArchivoDeSalida* a, const void* bytes, std::size_t cuantos);

// Closes the file and, when every byte reached it, renames the temporary
// file into place. Returns 1 when the file at `ruta` now holds every byte;
// otherwise removes what was written (the temporary file, or a regular file
// written in place), leaves any earlier file as it was, prints one line
// ("No se pudo escribir el archivo <ruta>.", or the refusal of an input
// file) and returns 0.
int terminarArchivoDeSalida(ArchivoDeSalida* a, const char* ruta);

}  // namespace atractores::resumen

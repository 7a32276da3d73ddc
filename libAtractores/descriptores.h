// Files through raw descriptors, written once for every module that needs
// them: the open that never waits, the check that a file is a regular one,
// and the loops that move every byte asked for.
//
// An open of a FIFO with nobody at the other end would wait for one; the
// open here never does, so a FIFO in place of a file is refused at once (or
// taken, for writing, only when a reader is there). The loops retry a call
// that a signal interrupted (EINTR) and go on after a short transfer, so
// that a caller sees only "every byte" or "a failure", and how far it got.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace atractores {

// The loops' position argument: from the descriptor's own offset (write and
// read), not from a given one (pwrite and pread).
inline constexpr std::int64_t EN_LA_POSICION_ACTUAL = -1;

// Opens `ruta` with `modo` (and mode 0666 for a file it creates) without
// ever waiting on it, then sets blocking back and fills `estado`. Returns
// the descriptor, or -1 with nothing open.
int abrirSinEsperar(const char* ruta, int modo, struct stat* estado);

// abrirSinEsperar, keeping the file only when it is a regular file: a FIFO,
// a directory or a device in its place gives -1, with nothing open.
int abrirArchivoRegular(const char* ruta, int modo, struct stat* estado);

// A new file made exclusively (mkstemp) beside `destino`, named
// ".<name>.XXXXXX" in its directory, with the permission bits of `anterior`
// (the regular file at `destino`) or, when it is nullptr, those of a new
// file under the umask. Returns its descriptor with its path in
// `*temporal`, or -1 with nothing made.
int crearTemporalJunto(const std::string& destino, const struct stat* anterior, std::string* temporal);

// Writes the `cuantos` bytes at `datos`, at offset `posicion` of the file or
// from the descriptor's offset (EN_LA_POSICION_ACTUAL). Returns how many
// reached the file before the first failure: `cuantos` when every one did.
std::size_t escribirCompleto(int descriptor, const void* datos, std::size_t cuantos, std::int64_t posicion);

// Reads up to `cuantos` bytes into `datos` the same way, until the end of
// the file. Returns how many were read (fewer than `cuantos` only at the end
// of the file), or -1 when a read failed.
std::int64_t leerCompleto(int descriptor, void* datos, std::size_t cuantos, std::int64_t posicion);

}  // namespace atractores

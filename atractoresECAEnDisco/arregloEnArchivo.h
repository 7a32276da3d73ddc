// Lookups in a file seen as an array of unsigned 64-bit records: the
// file-backed counterparts of the membership test and the position lookup of
// the growable integer arrays. Both scan from the first record, so each call
// costs a read of every record up to the first match (the whole file when
// the value is absent). Their one user is the straightforward attractor
// search, which keeps its lists of visited nodes in files.
//
// The file position belongs to the caller: both note it on entry and put it
// back before returning, so they may be called between appends.
#pragma once

#include <cstdint>

#include "atractoresECAEnDisco/archivoPaginado.h"

namespace atractores::disco {

// "Not found" of posicionDeElementoEnArchivoTipoArreglo: all ones, which no
// byte offset of a record can equal (unlike VALOR_NULO, it is not a value
// that a record might hold).
inline constexpr std::uint64_t POSICION_AUSENTE = ~std::uint64_t{0};

// 1 if some whole record of `archivo` equals `valor`, 0 if none does. A read
// that fails ends the scan like the end of the file. Cannot fail otherwise.
int archivoTipoArregloContiene(ArchivoPaginado* archivo, std::uint64_t valor);

// The byte offset (8 * i for record i) of the first record equal to
// `valor`, or POSICION_AUSENTE. A trailing piece shorter than a record is
// never compared.
std::uint64_t posicionDeElementoEnArchivoTipoArreglo(ArchivoPaginado* archivo, std::uint64_t valor);

}  // namespace atractores::disco

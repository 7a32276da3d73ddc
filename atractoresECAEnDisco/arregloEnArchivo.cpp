/*
 * Linear search over 8-byte records; the membership test is the position lookup compared with
 * POSICION_AUSENTE, so the two cannot disagree.
 */
#include "atractoresECAEnDisco/arregloEnArchivo.h"

namespace atractores::disco {

int archivoTipoArregloContiene(ArchivoPaginado* archivo, std::uint64_t valor) {
  return posicionDeElementoEnArchivoTipoArreglo(archivo, valor) != POSICION_AUSENTE ? 1 : 0;
}

std::uint64_t posicionDeElementoEnArchivoTipoArreglo(ArchivoPaginado* archivo, std::uint64_t valor) {
  const std::uint64_t posicionDelLlamador = posicionEnArchivoPaginado(archivo);
  buscarEnArchivoPaginado(archivo, 0);
  std::uint64_t resultado = POSICION_AUSENTE;
  std::uint64_t registro;
  while (leerRegistro(archivo, &registro) == 1) {
    if (registro == valor) {
      // The read has already moved past the match: a hit in record 1 leaves the position at 16,
      // giving 8.
      resultado = posicionEnArchivoPaginado(archivo) - BYTES_POR_REGISTRO;
      break;
    }
  }
  buscarEnArchivoPaginado(archivo, posicionDelLlamador);
  return resultado;
}

}  // namespace atractores::disco

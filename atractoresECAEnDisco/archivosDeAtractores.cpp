/*
 * Stores each attractor as two consecutive records at the current position of metadatos, and ends
 * a search by flushing valores before the count is written.
 */
#include "atractoresECAEnDisco/archivosDeAtractores.h"

namespace atractores::disco {

FallaEnDisco agregarAtractorAMetadatos(ArchivoPaginado* metadatos, std::uint64_t longitud, std::uint64_t inicio) {
  return escribirRegistro(metadatos, longitud) == 1 && escribirRegistro(metadatos, inicio) == 1
             ? FallaEnDisco::NINGUNA
             : FallaEnDisco::METADATOS;
}

FallaEnDisco terminarArchivosDeAtractores(ArchivoPaginado* valores, ArchivoPaginado* metadatos,
                                          std::uint64_t numeroDeAtractores) {
  if (vaciarArchivoPaginado(valores) == 0) {
    return FallaEnDisco::VALORES_NO_ESCRITOS;
  }
  buscarEnArchivoPaginado(metadatos, 0);
  // escribirRegistro returns 1 once the count is in the cache, so the flush must also succeed.
  if (escribirRegistro(metadatos, numeroDeAtractores) == 0 || vaciarArchivoPaginado(metadatos) == 0) {
    return FallaEnDisco::METADATOS_NO_ESCRITOS;
  }
  return FallaEnDisco::NINGUNA;
}

}  // namespace atractores::disco

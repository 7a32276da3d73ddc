// The two attractor files as the disk program's searches fill them:
// atractores.atr takes each attractor's nodes as it is found, atractores.met
// its (length, offset) pair after the record 0 that the count takes once the
// search ends. Below both searches and the diagram that runs them; the
// failures come back by value, and the caller prints them (informarFalla).
#pragma once

#include <cstdint>

#include "atractoresECAEnDisco/archivoPaginado.h"
#include "atractoresECAEnDisco/fallasEnDisco.h"

namespace atractores::disco {

// Appends one attractor's (length, offset) pair to atractores.met. Returns
// FallaEnDisco::NINGUNA, or METADATOS when a record could not be written.
FallaEnDisco agregarAtractorAMetadatos(ArchivoPaginado* metadatos, std::uint64_t longitud, std::uint64_t inicio);

// Ends a search: both attractor files put on disk, the attractors' nodes
// first, and only then the count over the reserved record 0 of
// atractores.met (leaving the file at offset 8), so that a file that fails
// leaves that record VALOR_NULO, the mark of a search that did not finish.
// Returns FallaEnDisco::NINGUNA, VALORES_NO_ESCRITOS or
// METADATOS_NO_ESCRITOS.
FallaEnDisco terminarArchivosDeAtractores(ArchivoPaginado* valores, ArchivoPaginado* metadatos,
                                          std::uint64_t numeroDeAtractores);

}  // namespace atractores::disco

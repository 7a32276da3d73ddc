// The straightforward attractor search, the reference that the search with
// marks is compared with: the successors read from nodosSiguientes.nod, the
// nodes visited so far listed in one file and the current round in another,
// every membership a scan of a list. Quadratic in the number of nodes.
#pragma once

#include <cstdint>
#include <string>

#include "atractoresECAEnDisco/archivoPaginado.h"
#include "atractoresECAEnDisco/diagramaDeAtractores.h"
#include "atractoresECAEnDisco/fallasEnDisco.h"

namespace atractores::disco {

// The straightforward rounds, over the visited list `historicos` and the
// round list at `rutaDeRonda`. Returns FallaEnDisco::NINGUNA, the file that
// could not be read or written, or FallaEnDisco::RONDA_NO_CREADA.
FallaEnDisco recorrerRondasDirectas(DiagramaDeAtractoresEnArchivos* d, ArchivoPaginado* historicos,
                                    const std::string& rutaDeRonda, std::uint64_t* numeroDeAtractores);

}  // namespace atractores::disco

#include "atractoresECAEnDisco/busquedaConMarcas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "atractoresECAEnDisco/archivosDeAtractores.h"
#include "libAtractores/memoria.h"
#include "libAtractores/progreso.h"

namespace atractores::disco {

namespace {

// The visited marks of the search, 2 bits per node (4 MiB at n = 24).
enum Marca : std::uint8_t { SIN_VISITAR = 0, EN_LA_RONDA = 1, VISITADO = 2, EN_ATRACTOR = 3 };

inline Marca leerMarca(const std::uint8_t* marcas, std::uint64_t x) {
  return static_cast<Marca>((marcas[x >> 2] >> ((x & 3) * 2)) & 3);
}

inline void ponerMarca(std::uint8_t* marcas, std::uint64_t x, Marca marca) {
  const unsigned desplazamiento = (x & 3) * 2;
  marcas[x >> 2] = static_cast<std::uint8_t>((marcas[x >> 2] & ~(3U << desplazamiento)) | (marca << desplazamiento));
}

// The rounds one after another over the marks; appends every attractor to
// the attractor files. `camino` holds the first `nodosPorCamino` nodes of
// the walk under way. Returns FallaEnDisco::NINGUNA, or the file that could
// not be written.
FallaEnDisco recorrerRondas(DiagramaDeAtractoresEnArchivos* d, std::uint8_t* marcas, std::uint32_t* camino,
                            std::uint64_t nodosPorCamino, std::uint64_t* numeroDeAtractores) {
  const ReglaCompilada regla = compilarRegla(d);
  contarUnidadesEnProgreso(d->numeroDeNodos);
  for (std::uint64_t k = 0; k < d->numeroDeNodos; ++k) {
    if (k % 4096 == 0) {
      avanzarProgreso(k);
    }
    if (leerMarca(marcas, k) != SIN_VISITAR) {
      continue;
    }
    std::uint64_t nodo = k;
    std::uint64_t pasos = 0;
    while (leerMarca(marcas, nodo) == SIN_VISITAR) {
      ponerMarca(marcas, nodo, EN_LA_RONDA);
      if (pasos < nodosPorCamino) {
        camino[pasos] = static_cast<std::uint32_t>(nodo);
      }
      ++pasos;
      nodo = sucesorPorBits(regla, nodo);
    }
    if (leerMarca(marcas, nodo) == EN_LA_RONDA) {
      // The walk came back onto its own round: `nodo` is the first node of
      // a new attractor, which is written from it in successor order.
      ++*numeroDeAtractores;
      const std::uint64_t inicio = posicionEnArchivoPaginado(d->archivoDeValoresDeAtractores);
      std::uint64_t longitud = 0;
      std::uint64_t ciclo = nodo;
      do {
        if (escribirRegistro(d->archivoDeValoresDeAtractores, ciclo) == 0) {
          return FallaEnDisco::VALORES;
        }
        ponerMarca(marcas, ciclo, EN_ATRACTOR);
        ciclo = sucesorPorBits(regla, ciclo);
        ++longitud;
      } while (ciclo != nodo);
      if (const FallaEnDisco falla = agregarAtractorAMetadatos(d->archivoDeMetadatosDeAtractores, longitud, inicio);
          falla != FallaEnDisco::NINGUNA) {
        return falla;
      }
    }
    // The round's nodes off the new attractor become visited by an earlier
    // round: from the walk held in memory, or for a longer walk, walked
    // again from its start up to the first node that the round did not mark.
    if (pasos <= nodosPorCamino) {
      for (std::uint64_t i = 0; i < pasos; ++i) {
        if (leerMarca(marcas, camino[i]) == EN_LA_RONDA) {
          ponerMarca(marcas, camino[i], VISITADO);
        }
      }
    } else {
      for (nodo = k; leerMarca(marcas, nodo) == EN_LA_RONDA; nodo = sucesorPorBits(regla, nodo)) {
        ponerMarca(marcas, nodo, VISITADO);
      }
    }
  }
  return FallaEnDisco::NINGUNA;
}

}  // namespace

FallaEnDisco buscarAtractoresConMarcas(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorCamino,
                                       std::uint64_t* numeroDeAtractores) {
  const std::uint64_t bytes = (d->numeroDeNodos + 3) / 4;
  auto* marcas = static_cast<std::uint8_t*>(reservarMemoriaPorNodo(bytes, 1));
  std::memset(marcas, SIN_VISITAR, bytes);
  nodosPorCamino = std::max<std::uint64_t>(nodosPorCamino, 1);
  auto* camino = static_cast<std::uint32_t*>(reservarMemoria(nodosPorCamino * sizeof(std::uint32_t)));
  const FallaEnDisco falla = recorrerRondas(d, marcas, camino, nodosPorCamino, numeroDeAtractores);
  std::free(camino);
  std::free(marcas);
  return falla;
}

}  // namespace atractores::disco

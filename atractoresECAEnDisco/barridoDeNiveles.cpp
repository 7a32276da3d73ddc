#include "atractoresECAEnDisco/barridoDeNiveles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "atractoresECAEnDisco/fallasEnDisco.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/memoria.h"
#include "libAtractores/progreso.h"
#include "nucleo/predecesores.h"

namespace atractores::disco {

namespace {

// A level of a node not yet reached by the sweep.
constexpr std::uint32_t SIN_NIVEL = 0xFFFFFFFFu;

std::string calcularRutaDeBloque(const std::string& temporal, std::uint64_t bloque) {
  return rutaEnDirectorio(temporal, ("nivelesPorBloque" + std::to_string(bloque) + ".npb").c_str());
}

// A value of a block file that is no node (nodes are below 2^24): the start
// of the run of level (value & ~MARCA_DE_NIVEL).
constexpr std::uint32_t MARCA_DE_NIVEL = 0x80000000u;

// Closes every scratch file that is open, leaving them on disk.
void cerrarArchivosDelBarrido(ArchivosDelBarrido* t) {
  for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
    cerrarArchivoSecuencial(t->bloques[j]);
  }
  std::free(t->bloques);
  t->bloques = nullptr;
  t->numeroDeBloques = 0;
}

}  // namespace

std::string calcularDirectorioTemporal(const DiagramaDeAtractoresEnArchivos* d) {
  return rutaEnDirectorio(rutaDeResultados(d->longitud, getNumeroDeReglaDeDiagramaDeAtractores(d)), "temp");
}

// Creates the temporary directory and the scratch files of the sweep, for
// blocks of `nodosPorBloque` nodes (a power of two). Returns 1, or 0 after
// the line of the file that could not be created; what was created stays on
// disk, closed.
int abrirArchivosDelBarrido(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorBloque, ArchivosDelBarrido* t) {
  t->temporal = calcularDirectorioTemporal(d);
  t->nodosPorBloque = std::min(std::bit_floor(nodosPorBloque), d->numeroDeNodos);
  t->bitsDeBloque = static_cast<std::uint32_t>(std::countr_zero(t->nodosPorBloque));
  const std::uint64_t bloques = d->numeroDeNodos / t->nodosPorBloque;
  t->bloques = static_cast<ArchivoSecuencial**>(reservarMemoria(bloques * sizeof(ArchivoSecuencial*)));
  mkdir(t->temporal.c_str(), 0777);
  // A buffer of at most a byte per node of the block: a quarter of what the
  // block's nodes take, so that a small diagram goes through its files too.
  const std::size_t memoria = std::min<std::uint64_t>(BYTES_DE_MEMORIA_POR_BLOQUE, t->nodosPorBloque);
  for (t->numeroDeBloques = 0; t->numeroDeBloques < bloques; ++t->numeroDeBloques) {
    ArchivoSecuencial* bloque =
        abrirArchivoSecuencial(calcularRutaDeBloque(t->temporal, t->numeroDeBloques).c_str(), memoria);
    if (bloque == nullptr) {
      std::printf("No se pudo crear el archivo de niveles por bloque.\n");
      cerrarArchivosDelBarrido(t);
      return 0;
    }
    t->bloques[t->numeroDeBloques] = bloque;
  }
  return 1;
}

// Closes and removes the scratch files and the temporary directory.
void quitarArchivosDelBarrido(ArchivosDelBarrido* t) {
  const std::uint64_t bloques = t->numeroDeBloques;
  cerrarArchivosDelBarrido(t);
  for (std::uint64_t j = 0; j < bloques; ++j) {
    std::remove(calcularRutaDeBloque(t->temporal, j).c_str());
  }
  rmdir(t->temporal.c_str());
}

namespace {

// Where the sweep stands: per block, its last level and where that level's
// run starts in the block's file; and the nodes counted so far.
struct NivelesDelBarrido {
  ArchivosDelBarrido* archivos;
  std::uint32_t* ultimoNivel;     // owned; per block, the level of its last run, 0 before the first
  std::uint64_t* inicioDelNivel;  // owned; per block, the offset of its last run's first node
  std::uint64_t* desde;           // owned; per block, the run of the level being read: [desde, hasta)
  std::uint64_t* hasta;           // owned
  std::uint64_t enElNivel;        // the nodes of the level being found
  std::uint64_t conNivel;         // the nodes of the levels before it
};

// Appends node `x` of level `nivel` to its block's file, after the level's
// marker when it is the block's first node of the level.
inline void anotarNodo(NivelesDelBarrido* b, std::uint64_t x, std::uint32_t nivel) {
  const std::uint64_t j = x >> b->archivos->bitsDeBloque;
  ArchivoSecuencial* bloque = b->archivos->bloques[j];
  if (b->ultimoNivel[j] != nivel) {
    const std::uint32_t marca = MARCA_DE_NIVEL | nivel;
    agregarAArchivoSecuencial(bloque, &marca, sizeof marca);
    b->ultimoNivel[j] = nivel;
    b->inicioDelNivel[j] = tamanoDeArchivoSecuencial(bloque);
  }
  const auto nodo = static_cast<std::uint32_t>(x);
  agregarAArchivoSecuencial(bloque, &nodo, sizeof nodo);
  ++b->enElNivel;
}

// Marks the attractors' nodes in `enAtractor` (a bit per node, all clear)
// and appends their predecessors off the attractors as level 1. Returns
// FallaEnDisco::NINGUNA, or the file that failed.
FallaEnDisco asignarPrimerosNiveles(DiagramaDeAtractoresEnArchivos* d, const PredecesoresDeRegla* predecesores,
                                    NivelesDelBarrido* b, std::uint64_t* enAtractor) {
  ArchivoPaginado* valores = d->archivoDeValoresDeAtractores;
  buscarEnArchivoPaginado(valores, 0);
  std::uint64_t y;
  while (leerRegistro(valores, &y) == 1) {
    if (y >= d->numeroDeNodos || (enAtractor[y / 64] >> (y % 64) & 1) == 1) {
      return FallaEnDisco::VALORES;
    }
    enAtractor[y / 64] |= std::uint64_t{1} << (y % 64);
    ++b->conNivel;
  }
  if (archivoPaginadoHaFallado(valores) == 1) {
    return FallaEnDisco::VALORES;
  }
  for (std::uint64_t p = 0; p < (d->numeroDeNodos + 63) / 64; ++p) {
    for (std::uint64_t bits = enAtractor[p]; bits != 0; bits &= bits - 1) {
      recorrerPredecesores(predecesores, p * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits)),
                           [&](std::uint64_t x) {
                             if ((enAtractor[x / 64] >> (x % 64) & 1) == 0) {
                               anotarNodo(b, x, 1);
                             }
                           });
    }
  }
  return FallaEnDisco::NINGUNA;
}

// Reads the values appended to `bloque` in [desde, hasta) into `leidos`
// (BYTES_DE_LECTURA_DEL_BARRIDO bytes), a piece at a time, and gives each
// piece to hacer(valores, cuantos), which returns FallaEnDisco::NINGUNA or the
// file that failed. Returns FallaEnDisco::NINGUNA, or the first failure.
template <typename Hacer>
FallaEnDisco leerPorTramos(ArchivoSecuencial* bloque, std::uint64_t desde, std::uint64_t hasta, std::uint32_t* leidos,
                           Hacer&& hacer) {
  constexpr std::size_t valoresPorLectura = BYTES_DE_LECTURA_DEL_BARRIDO / sizeof(std::uint32_t);
  for (std::uint64_t posicion = desde; posicion < hasta; posicion += valoresPorLectura * sizeof(std::uint32_t)) {
    const std::size_t cuantos = std::min<std::uint64_t>(valoresPorLectura, (hasta - posicion) / sizeof(std::uint32_t));
    if (leerDeArchivoSecuencial(bloque, posicion, leidos, cuantos * sizeof(std::uint32_t)) == 0) {
      return FallaEnDisco::NIVELES_POR_BLOQUE;
    }
    FallaEnDisco falla = hacer(static_cast<const std::uint32_t*>(leidos), cuantos);
    if (falla != FallaEnDisco::NINGUNA) {
      return falla;
    }
  }
  return FallaEnDisco::NINGUNA;
}

// From level 1 outwards: the nodes of level v + 1 are the predecessors of
// those of level v, whose runs are read back from the blocks' files (from
// their buffers while they are still there) into `leidos`
// (BYTES_DE_LECTURA_DEL_BARRIDO bytes). Sets `nivelMaximo` to the highest
// level. Returns FallaEnDisco::NINGUNA, or the file that failed.
FallaEnDisco asignarNivelesSiguientes(DiagramaDeAtractoresEnArchivos* d, const PredecesoresDeRegla* predecesores,
                                      NivelesDelBarrido* b, std::uint32_t* leidos, std::uint64_t* nivelMaximo) {
  const ArchivosDelBarrido* t = b->archivos;
  std::uint32_t nivel = 1;
  for (; b->enElNivel > 0; ++nivel) {
    b->conNivel += b->enElNivel;
    if (b->conNivel > d->numeroDeNodos) {  // more nodes than the diagram has: a damaged file
      return FallaEnDisco::NIVELES;
    }
    avanzarProgreso(b->conNivel);
    b->enElNivel = 0;
    // The runs of this level, before the next level's nodes are appended;
    // a file whose writes failed holds none any more.
    for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
      if (archivoSecuencialHaFallado(t->bloques[j]) == 1) {
        return FallaEnDisco::NIVELES_POR_BLOQUE;
      }
      const bool tiene = b->ultimoNivel[j] == nivel;
      b->desde[j] = tiene ? b->inicioDelNivel[j] : 0;
      b->hasta[j] = tiene ? tamanoDeArchivoSecuencial(t->bloques[j]) : 0;
    }
    for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
      auto anotarPredecesores = [&](const std::uint32_t* nodos, std::size_t cuantos) -> FallaEnDisco {
        for (std::size_t i = 0; i < cuantos; ++i) {
          if (nodos[i] >> t->bitsDeBloque != j) {  // a marker or a node of another block: a damaged file
            return FallaEnDisco::NIVELES;
          }
          recorrerPredecesores(predecesores, nodos[i], [&](std::uint64_t x) { anotarNodo(b, x, nivel + 1); });
        }
        return FallaEnDisco::NINGUNA;
      };
      FallaEnDisco falla = leerPorTramos(t->bloques[j], b->desde[j], b->hasta[j], leidos, anotarPredecesores);
      if (falla != FallaEnDisco::NINGUNA) {
        return falla;
      }
    }
  }
  *nivelMaximo = nivel - 1;
  return FallaEnDisco::NINGUNA;
}

// Writes `cuantos` levels into niveles.niv from node `primero` on, each
// checked to have been given, as records straight to the disk through
// `tanda` (BYTES_DE_LECTURA_DEL_BARRIDO bytes). Returns FallaEnDisco::NINGUNA, or the
// file that failed.
FallaEnDisco escribirNiveles(DiagramaDeAtractoresEnArchivos* d, std::uint64_t primero, const std::uint32_t* niveles,
                             std::uint64_t cuantos, std::uint64_t* tanda) {
  constexpr std::size_t registrosPorTanda = BYTES_DE_LECTURA_DEL_BARRIDO / sizeof(std::uint64_t);
  buscarEnArchivoPaginado(d->archivoDeNiveles, primero * BYTES_POR_REGISTRO);
  for (std::uint64_t k = 0; k < cuantos; k += registrosPorTanda) {
    const std::size_t enLaTanda = std::min<std::uint64_t>(registrosPorTanda, cuantos - k);
    std::uint32_t sinNivel = 0;
    for (std::size_t i = 0; i < enLaTanda; ++i) {
      sinNivel |= niveles[k + i] == SIN_NIVEL ? 1U : 0U;
      tanda[i] = niveles[k + i];
    }
    if (sinNivel != 0 || escribirRegistrosEnDisco(d->archivoDeNiveles, tanda, enLaTanda) == 0) {
      return FallaEnDisco::NIVELES;
    }
  }
  return FallaEnDisco::NINGUNA;
}

// Gathers the levels of block `j` into `niveles` (nodosPorBloque entries):
// 0 for the attractors' nodes of `enAtractor`, the others from the block's
// file read through `leidos` (BYTES_DE_LECTURA_DEL_BARRIDO bytes), each
// node given exactly once. Returns FallaEnDisco::NINGUNA, or the file that
// failed.
FallaEnDisco reunirNivelesDeBloque(const ArchivosDelBarrido* t, std::uint64_t j, const std::uint64_t* enAtractor,
                                   std::uint32_t* niveles, std::uint32_t* leidos) {
  const std::uint64_t primero = j * t->nodosPorBloque;
  std::fill(niveles, niveles + t->nodosPorBloque, SIN_NIVEL);
  for (std::uint64_t p = primero / 64; p < (primero + t->nodosPorBloque + 63) / 64; ++p) {
    for (std::uint64_t bits = enAtractor[p]; bits != 0; bits &= bits - 1) {
      const std::uint64_t x = p * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits)) - primero;
      if (x < t->nodosPorBloque) {  // blocks of fewer than 64 nodes share a word
        niveles[x] = 0;
      }
    }
  }
  ArchivoSecuencial* bloque = t->bloques[j];
  std::uint32_t nivel = 0;  // none before the first marker
  auto reunir = [&](const std::uint32_t* valores, std::size_t cuantos) -> FallaEnDisco {
    for (std::size_t i = 0; i < cuantos; ++i) {
      // The block is larger than the processor's nearer caches: each
      // level's place is asked for well before it is written.
      if (i + 16 < cuantos) {
        __builtin_prefetch(&niveles[(valores[i + 16] - primero) & (t->nodosPorBloque - 1)], 1);
      }
      if ((valores[i] & MARCA_DE_NIVEL) != 0) {
        const std::uint32_t siguiente = valores[i] & ~MARCA_DE_NIVEL;
        if (siguiente <= nivel) {  // the levels of a file only go up
          return FallaEnDisco::NIVELES;
        }
        nivel = siguiente;
        continue;
      }
      const std::uint64_t x = valores[i] - primero;
      if (nivel == 0 || x >= t->nodosPorBloque || niveles[x] != SIN_NIVEL) {
        return FallaEnDisco::NIVELES;
      }
      niveles[x] = nivel;
    }
    return FallaEnDisco::NINGUNA;
  };
  return leerPorTramos(bloque, 0, tamanoDeArchivoSecuencial(bloque), leidos, reunir);
}

// The sweep's steps in order over its arrays: level 0 and 1, the levels
// after, the check that every node got one, niveles.niv written block after
// block and put on disk. Returns FallaEnDisco::NINGUNA, or the file that
// failed.
FallaEnDisco barrerNivelesConArreglos(DiagramaDeAtractoresEnArchivos* d, NivelesDelBarrido* b,
                                      const PredecesoresDeRegla* predecesores, std::uint64_t* enAtractor, void* leidos,
                                      std::uint64_t* nivelMaximo) {
  const ArchivosDelBarrido* t = b->archivos;
  FallaEnDisco falla = asignarPrimerosNiveles(d, predecesores, b, enAtractor);
  if (falla != FallaEnDisco::NINGUNA) {
    return falla;
  }
  falla = asignarNivelesSiguientes(d, predecesores, b, static_cast<std::uint32_t*>(leidos), nivelMaximo);
  if (falla != FallaEnDisco::NINGUNA) {
    return falla;
  }
  if (b->conNivel != d->numeroDeNodos) {
    return FallaEnDisco::NIVELES;
  }
  // Every block file on disk before niveles.niv is touched: a scratch file
  // that cannot take its last nodes leaves the levels all VALOR_NULO.
  for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
    if (vaciarArchivoSecuencial(t->bloques[j]) == 0) {
      return FallaEnDisco::NIVELES_POR_BLOQUE;
    }
  }
  auto* niveles = static_cast<std::uint32_t*>(reservarMemoriaPorNodo(t->nodosPorBloque, sizeof(std::uint32_t)));
  for (std::uint64_t j = 0; j < t->numeroDeBloques && falla == FallaEnDisco::NINGUNA; ++j) {
    falla = reunirNivelesDeBloque(t, j, enAtractor, niveles, static_cast<std::uint32_t*>(leidos));
    if (falla == FallaEnDisco::NINGUNA) {
      falla =
          escribirNiveles(d, j * t->nodosPorBloque, niveles, t->nodosPorBloque, static_cast<std::uint64_t*>(leidos));
    }
  }
  std::free(niveles);
  if (falla != FallaEnDisco::NINGUNA) {
    return falla;
  }
  return vaciarArchivoPaginado(d->archivoDeNiveles) == 1 ? FallaEnDisco::NINGUNA : FallaEnDisco::NIVELES;
}

// The level sweep over open scratch files; sets numeroDeNiveles. Allocates
// and frees the sweep's arrays. Returns FallaEnDisco::NINGUNA, or the file
// that failed.
FallaEnDisco barrerNiveles(DiagramaDeAtractoresEnArchivos* d, ArchivosDelBarrido* t) {
  NivelesDelBarrido b{};
  b.archivos = t;
  const std::uint64_t bloques = t->numeroDeBloques;
  b.ultimoNivel = static_cast<std::uint32_t*>(reservarMemoria(bloques * sizeof(std::uint32_t)));
  std::fill(b.ultimoNivel, b.ultimoNivel + bloques, 0U);
  b.inicioDelNivel = static_cast<std::uint64_t*>(reservarMemoria(bloques * sizeof(std::uint64_t)));
  b.desde = static_cast<std::uint64_t*>(reservarMemoria(bloques * sizeof(std::uint64_t)));
  b.hasta = static_cast<std::uint64_t*>(reservarMemoria(bloques * sizeof(std::uint64_t)));
  const std::uint64_t palabras = (d->numeroDeNodos + 63) / 64;
  auto* enAtractor = static_cast<std::uint64_t*>(reservarMemoriaPorNodo(palabras, sizeof(std::uint64_t)));
  std::memset(enAtractor, 0, palabras * sizeof(std::uint64_t));
  void* leidos = reservarMemoria(BYTES_DE_LECTURA_DEL_BARRIDO);
  PredecesoresDeRegla* predecesores = nuevoPredecesoresDeRegla(getNumeroDeReglaDeDiagramaDeAtractores(d), d->longitud);
  contarUnidadesEnProgreso(d->numeroDeNodos);
  std::uint64_t nivelMaximo = 0;
  FallaEnDisco falla = barrerNivelesConArreglos(d, &b, predecesores, enAtractor, leidos, &nivelMaximo);
  liberarPredecesoresDeRegla(predecesores);
  std::free(leidos);
  std::free(enAtractor);
  std::free(b.ultimoNivel);
  std::free(b.inicioDelNivel);
  std::free(b.desde);
  std::free(b.hasta);
  d->numeroDeNiveles = nivelMaximo + 1;
  return falla;
}

}  // namespace

// Runs the sweep over the scratch files `t` and ends it: on success they are
// removed with the temporary directory; on failure they stay on disk after
// the failure's line.
int terminarBarridoDeNiveles(DiagramaDeAtractoresEnArchivos* d, ArchivosDelBarrido* t) {
  FallaEnDisco falla = barrerNiveles(d, t);
  if (falla == FallaEnDisco::NINGUNA) {
    quitarArchivosDelBarrido(t);
    return 1;
  }
  cerrarArchivosDelBarrido(t);
  return informarFalla(falla);
}

}  // namespace atractores::disco

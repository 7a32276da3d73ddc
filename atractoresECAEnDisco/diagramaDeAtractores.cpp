#include "atractoresECAEnDisco/diagramaDeAtractores.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atractoresECAEnDisco/archivoSecuencial.h"
#include "atractoresECAEnDisco/utilidades.h"
#include "libAtractores/archivosDeResultados.h"
#include "libAtractores/memoria.h"
#include "libAtractores/paginaDeCodigos850.h"
#include "libAtractores/progreso.h"
#include "libAtractores/utilidades.h"
#include "nucleo/predecesores.h"

namespace atractores::disco {

namespace {

constexpr const char* DESCRIPCION_DE_NIVELES_POR_BLOQUE = "niveles por bloque";
constexpr const char* DESCRIPCION_DE_NODOS_REVISADOS = "nodos revisados";
// The failure of the straightforward search that is reported by its own line.
constexpr const char* DESCRIPCION_DE_RONDA_NO_CREADA = "nodos revisados en esta ronda";

// Records handed to the paged files at a time by the streams.
constexpr std::size_t REGISTROS_POR_TANDA = 512;

// A level of a node not yet reached by the sweep.
constexpr std::uint32_t SIN_NIVEL = 0xFFFFFFFFu;

// The rule's result directory, "resultados/n<n>/r<rule>", without a final '/'.
std::string calcularDirectorioDeLaRegla(const DiagramaDeAtractoresEnArchivos* d) {
  return rutaDeResultados(d->longitud, getNumeroDeReglaDeDiagramaDeAtractores(d));
}

std::string calcularDirectorioTemporal(const DiagramaDeAtractoresEnArchivos* d) {
  return rutaEnDirectorio(calcularDirectorioDeLaRegla(d), "temp");
}

std::string calcularRutaDeBloque(const std::string& temporal, std::uint64_t bloque) {
  return rutaEnDirectorio(temporal, ("nivelesPorBloque" + std::to_string(bloque) + ".npb").c_str());
}

// `cuantos` records VALOR_NULO from the current position, one write each,
// stopping at the first that fails; then everything is put on disk, so that
// a file that cannot take them is known now. Returns 1 when all of them are
// on disk.
int llenarConValorNulo(ArchivoPaginado* archivo, std::uint64_t cuantos) {
  std::uint64_t nulos[REGISTROS_POR_TANDA];
  std::fill(nulos, nulos + REGISTROS_POR_TANDA, VALOR_NULO);
  for (std::uint64_t k = 0; k < cuantos; k += REGISTROS_POR_TANDA) {
    if (escribirRegistros(archivo, nulos, std::min<std::uint64_t>(REGISTROS_POR_TANDA, cuantos - k)) == 0) {
      return 0;
    }
  }
  return vaciarArchivoPaginado(archivo);
}

// The line of a read or write that failed inside a search or the levels.
int informarFalloDeAcceso(const char* descripcion) {
  std::printf("No se pudo leer o escribir el archivo de %s.\n", descripcion);
  return 0;
}

// The line of a scratch file whose writes did not all reach the disk.
int informarEscrituraFallida(const char* descripcion) {
  std::printf("El archivo de %s no se escribi%c correctamente.\n", descripcion, O_ACENTUADA);
  return 0;
}

// Reads the successor of `nodo` into `nodo`. A value that is no node (a
// damaged file) fails too, so that no walk can leave the diagram.
int leerSucesor(DiagramaDeAtractoresEnArchivos* d, std::uint64_t* nodo) {
  buscarEnArchivoPaginado(d->archivoDeNodosSiguientes, *nodo * BYTES_POR_REGISTRO);
  return leerRegistro(d->archivoDeNodosSiguientes, nodo) == 1 && *nodo < d->numeroDeNodos ? 1 : 0;
}

// Ends a search: both attractor files put on disk, the attractors' nodes
// first, and only then the count over the reserved record 0 of
// atractores.met (leaving the file at offset 8), so that a file that fails
// leaves that record VALOR_NULO, the mark of a search that did not finish.
int terminarArchivosDeAtractores(DiagramaDeAtractoresEnArchivos* d, std::uint64_t numeroDeAtractores) {
  if (vaciarArchivoPaginado(d->archivoDeValoresDeAtractores) == 0) {
    std::printf("El archivo de valores de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  buscarEnArchivoPaginado(d->archivoDeMetadatosDeAtractores, 0);
  if (escribirRegistro(d->archivoDeMetadatosDeAtractores, numeroDeAtractores) == 0 ||
      vaciarArchivoPaginado(d->archivoDeMetadatosDeAtractores) == 0) {
    std::printf("El archivo de metadatos de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  return 1;
}

// Appends one attractor's (length, offset) pair to atractores.met.
int agregarMetadatos(DiagramaDeAtractoresEnArchivos* d, std::uint64_t longitud, std::uint64_t inicio) {
  return escribirRegistro(d->archivoDeMetadatosDeAtractores, longitud) == 1 &&
                 escribirRegistro(d->archivoDeMetadatosDeAtractores, inicio) == 1
             ? 1
             : 0;
}

// The nodes of a walk of the search kept in memory; a longer walk is walked
// again instead.
constexpr std::uint64_t CAMINO_EN_MEMORIA = std::uint64_t{1} << 16;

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
// the walk under way. Returns nullptr, or the description of the file that
// could not be written.
const char* recorrerRondas(DiagramaDeAtractoresEnArchivos* d, std::uint8_t* marcas, std::uint32_t* camino,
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
          return DESCRIPCION_DE_VALORES;
        }
        ponerMarca(marcas, ciclo, EN_ATRACTOR);
        ciclo = sucesorPorBits(regla, ciclo);
        ++longitud;
      } while (ciclo != nodo);
      if (agregarMetadatos(d, longitud, inicio) == 0) {
        return DESCRIPCION_DE_METADATOS;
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
  return nullptr;
}

// One straightforward round from node `i` over the round list `ronda`: the
// walk, the attractor it closes if any, and its nodes appended to the visited
// list. Returns nullptr, or the description of the file that failed.
const char* recorrerRondaDirecta(DiagramaDeAtractoresEnArchivos* d, ArchivoPaginado* historicos, ArchivoPaginado* ronda,
                                 std::uint64_t i, std::uint64_t* numeroDeAtractores) {
  std::uint64_t nodo = i;
  std::uint64_t pasos = 0;
  do {
    if (escribirRegistro(ronda, nodo) == 0) {
      return DESCRIPCION_DE_NODOS_REVISADOS;
    }
    if (leerSucesor(d, &nodo) == 0 || ++pasos > d->numeroDeNodos) {
      return DESCRIPCION_DE_NODOS_SIGUIENTES;
    }
  } while (archivoTipoArregloContiene(historicos, nodo) == 0 && archivoTipoArregloContiene(ronda, nodo) == 0);
  std::uint64_t valor;
  if (archivoTipoArregloContiene(ronda, nodo) == 1) {
    ++*numeroDeAtractores;
    const std::uint64_t fin = posicionEnArchivoPaginado(ronda) / BYTES_POR_REGISTRO;
    const std::uint64_t p = posicionDeElementoEnArchivoTipoArreglo(ronda, nodo);
    const std::uint64_t inicio = posicionEnArchivoPaginado(d->archivoDeValoresDeAtractores);
    buscarEnArchivoPaginado(ronda, p);
    while (leerRegistro(ronda, &valor) == 1) {
      if (escribirRegistro(d->archivoDeValoresDeAtractores, valor) == 0) {
        return DESCRIPCION_DE_VALORES;
      }
    }
    if (agregarMetadatos(d, fin - p / BYTES_POR_REGISTRO, inicio) == 0) {
      return DESCRIPCION_DE_METADATOS;
    }
  }
  buscarEnArchivoPaginado(ronda, 0);
  while (leerRegistro(ronda, &valor) == 1) {
    if (escribirRegistro(historicos, valor) == 0) {
      return DESCRIPCION_DE_NODOS_REVISADOS;
    }
  }
  return archivoPaginadoHaFallado(ronda) == 1 ? DESCRIPCION_DE_NODOS_REVISADOS : nullptr;
}

// The straightforward rounds, over the visited list `historicos` and the
// round list at `rutaDeRonda`. Returns nullptr, the description of the file
// that could not be read or written, or DESCRIPCION_DE_RONDA_NO_CREADA.
const char* recorrerRondasDirectas(DiagramaDeAtractoresEnArchivos* d, ArchivoPaginado* historicos,
                                   const std::string& rutaDeRonda, std::uint64_t* numeroDeAtractores) {
  for (std::uint64_t i = 0; i < d->numeroDeNodos; ++i) {
    if (archivoTipoArregloContiene(historicos, i) == 1) {
      continue;
    }
    ArchivoPaginado* ronda = abrirArchivoPaginado(rutaDeRonda.c_str(), PAGINAS_DE_ARCHIVO_PEQUENO);
    if (ronda == nullptr) {
      return DESCRIPCION_DE_RONDA_NO_CREADA;
    }
    const char* falla = recorrerRondaDirecta(d, historicos, ronda, i, numeroDeAtractores);
    cerrarArchivoPaginado(ronda);
    if (falla != nullptr) {
      return falla;
    }
  }
  return nullptr;
}

// The scratch files of the level sweep, in the temporary directory: one per
// block of niveles.niv, holding the block's nodes of level 1, 2, ... one
// level after another (4 bytes each), the run of every level opened by a
// marker, MARCA_DE_NIVEL | level. The attractors' nodes (level 0) are not in
// them: their bit map stays in memory.
struct ArchivosDelBarrido {
  std::string temporal;
  std::uint64_t nodosPorBloque;   // a power of two
  std::uint32_t bitsDeBloque;     // log2 of nodosPorBloque: the block of node x is x >> bitsDeBloque
  std::uint64_t numeroDeBloques;  // the files open
  ArchivoSecuencial** bloques;    // owned array of numeroDeBloques files
};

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
// nullptr, or the description of the file that failed.
const char* asignarPrimerosNiveles(DiagramaDeAtractoresEnArchivos* d, const PredecesoresDeRegla* predecesores,
                                   NivelesDelBarrido* b, std::uint64_t* enAtractor) {
  ArchivoPaginado* valores = d->archivoDeValoresDeAtractores;
  buscarEnArchivoPaginado(valores, 0);
  std::uint64_t y;
  while (leerRegistro(valores, &y) == 1) {
    if (y >= d->numeroDeNodos || (enAtractor[y / 64] >> (y % 64) & 1) == 1) {
      return DESCRIPCION_DE_VALORES;
    }
    enAtractor[y / 64] |= std::uint64_t{1} << (y % 64);
    ++b->conNivel;
  }
  if (archivoPaginadoHaFallado(valores) == 1) {
    return DESCRIPCION_DE_VALORES;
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
  return nullptr;
}

// Reads the values appended to `bloque` in [desde, hasta) into `leidos`
// (BYTES_DE_LECTURA_DEL_BARRIDO bytes), a piece at a time, and gives each
// piece to hacer(valores, cuantos), which returns nullptr or the description
// of the file that failed. Returns nullptr, or the first failure.
template <typename Hacer>
const char* leerPorTramos(ArchivoSecuencial* bloque, std::uint64_t desde, std::uint64_t hasta, std::uint32_t* leidos,
                          Hacer&& hacer) {
  constexpr std::size_t valoresPorLectura = BYTES_DE_LECTURA_DEL_BARRIDO / sizeof(std::uint32_t);
  for (std::uint64_t posicion = desde; posicion < hasta; posicion += valoresPorLectura * sizeof(std::uint32_t)) {
    const std::size_t cuantos = std::min<std::uint64_t>(valoresPorLectura, (hasta - posicion) / sizeof(std::uint32_t));
    if (leerDeArchivoSecuencial(bloque, posicion, leidos, cuantos * sizeof(std::uint32_t)) == 0) {
      return DESCRIPCION_DE_NIVELES_POR_BLOQUE;
    }
    const char* falla = hacer(static_cast<const std::uint32_t*>(leidos), cuantos);
    if (falla != nullptr) {
      return falla;
    }
  }
  return nullptr;
}

// From level 1 outwards: the nodes of level v + 1 are the predecessors of
// those of level v, whose runs are read back from the blocks' files (from
// their buffers while they are still there) into `leidos`
// (BYTES_DE_LECTURA_DEL_BARRIDO bytes). Sets `nivelMaximo` to the highest
// level. Returns nullptr, or the description of the file that failed.
const char* asignarNivelesSiguientes(DiagramaDeAtractoresEnArchivos* d, const PredecesoresDeRegla* predecesores,
                                     NivelesDelBarrido* b, std::uint32_t* leidos, std::uint64_t* nivelMaximo) {
  const ArchivosDelBarrido* t = b->archivos;
  std::uint32_t nivel = 1;
  for (; b->enElNivel > 0; ++nivel) {
    b->conNivel += b->enElNivel;
    if (b->conNivel > d->numeroDeNodos) {  // more nodes than the diagram has: a damaged file
      return DESCRIPCION_DE_NIVELES;
    }
    avanzarProgreso(b->conNivel);
    b->enElNivel = 0;
    // The runs of this level, before the next level's nodes are appended;
    // a file whose writes failed holds none any more.
    for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
      if (archivoSecuencialHaFallado(t->bloques[j]) == 1) {
        return DESCRIPCION_DE_NIVELES_POR_BLOQUE;
      }
      const bool tiene = b->ultimoNivel[j] == nivel;
      b->desde[j] = tiene ? b->inicioDelNivel[j] : 0;
      b->hasta[j] = tiene ? tamanoDeArchivoSecuencial(t->bloques[j]) : 0;
    }
    for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
      auto anotarPredecesores = [&](const std::uint32_t* nodos, std::size_t cuantos) -> const char* {
        for (std::size_t i = 0; i < cuantos; ++i) {
          if (nodos[i] >> t->bitsDeBloque != j) {  // a marker or a node of another block: a damaged file
            return DESCRIPCION_DE_NIVELES;
          }
          recorrerPredecesores(predecesores, nodos[i], [&](std::uint64_t x) { anotarNodo(b, x, nivel + 1); });
        }
        return nullptr;
      };
      const char* falla = leerPorTramos(t->bloques[j], b->desde[j], b->hasta[j], leidos, anotarPredecesores);
      if (falla != nullptr) {
        return falla;
      }
    }
  }
  *nivelMaximo = nivel - 1;
  return nullptr;
}

// Writes `cuantos` levels into niveles.niv from node `primero` on, each
// checked to have been given, as records straight to the disk through
// `tanda` (BYTES_DE_LECTURA_DEL_BARRIDO bytes). Returns nullptr, or the
// description of the file that failed.
const char* escribirNiveles(DiagramaDeAtractoresEnArchivos* d, std::uint64_t primero, const std::uint32_t* niveles,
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
      return DESCRIPCION_DE_NIVELES;
    }
  }
  return nullptr;
}

// Gathers the levels of block `j` into `niveles` (nodosPorBloque entries):
// 0 for the attractors' nodes of `enAtractor`, the others from the block's
// file read through `leidos` (BYTES_DE_LECTURA_DEL_BARRIDO bytes), each
// node given exactly once. Returns nullptr, or the description of the file
// that failed.
const char* reunirNivelesDeBloque(const ArchivosDelBarrido* t, std::uint64_t j, const std::uint64_t* enAtractor,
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
  auto reunir = [&](const std::uint32_t* valores, std::size_t cuantos) -> const char* {
    for (std::size_t i = 0; i < cuantos; ++i) {
      // The block is larger than the processor's nearer caches: each
      // level's place is asked for well before it is written.
      if (i + 16 < cuantos) {
        __builtin_prefetch(&niveles[(valores[i + 16] - primero) & (t->nodosPorBloque - 1)], 1);
      }
      if ((valores[i] & MARCA_DE_NIVEL) != 0) {
        const std::uint32_t siguiente = valores[i] & ~MARCA_DE_NIVEL;
        if (siguiente <= nivel) {  // the levels of a file only go up
          return DESCRIPCION_DE_NIVELES;
        }
        nivel = siguiente;
        continue;
      }
      const std::uint64_t x = valores[i] - primero;
      if (nivel == 0 || x >= t->nodosPorBloque || niveles[x] != SIN_NIVEL) {
        return DESCRIPCION_DE_NIVELES;
      }
      niveles[x] = nivel;
    }
    return nullptr;
  };
  return leerPorTramos(bloque, 0, tamanoDeArchivoSecuencial(bloque), leidos, reunir);
}

// The sweep's steps in order over its arrays: level 0 and 1, the levels
// after, the check that every node got one, niveles.niv written block after
// block and put on disk. Returns nullptr, or the description of the file
// that failed.
const char* barrerNivelesConArreglos(DiagramaDeAtractoresEnArchivos* d, NivelesDelBarrido* b,
                                     const PredecesoresDeRegla* predecesores, std::uint64_t* enAtractor, void* leidos,
                                     std::uint64_t* nivelMaximo) {
  const ArchivosDelBarrido* t = b->archivos;
  const char* falla = asignarPrimerosNiveles(d, predecesores, b, enAtractor);
  if (falla != nullptr) {
    return falla;
  }
  falla = asignarNivelesSiguientes(d, predecesores, b, static_cast<std::uint32_t*>(leidos), nivelMaximo);
  if (falla != nullptr) {
    return falla;
  }
  if (b->conNivel != d->numeroDeNodos) {
    return DESCRIPCION_DE_NIVELES;
  }
  // Every block file on disk before niveles.niv is touched: a scratch file
  // that cannot take its last nodes leaves the levels all VALOR_NULO.
  for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
    if (vaciarArchivoSecuencial(t->bloques[j]) == 0) {
      return DESCRIPCION_DE_NIVELES_POR_BLOQUE;
    }
  }
  auto* niveles = static_cast<std::uint32_t*>(reservarMemoriaPorNodo(t->nodosPorBloque, sizeof(std::uint32_t)));
  for (std::uint64_t j = 0; j < t->numeroDeBloques && falla == nullptr; ++j) {
    falla = reunirNivelesDeBloque(t, j, enAtractor, niveles, static_cast<std::uint32_t*>(leidos));
    if (falla == nullptr) {
      falla =
          escribirNiveles(d, j * t->nodosPorBloque, niveles, t->nodosPorBloque, static_cast<std::uint64_t*>(leidos));
    }
  }
  std::free(niveles);
  if (falla != nullptr) {
    return falla;
  }
  return vaciarArchivoPaginado(d->archivoDeNiveles) == 1 ? nullptr : DESCRIPCION_DE_NIVELES;
}

// The level sweep over open scratch files; sets numeroDeNiveles. Allocates
// and frees the sweep's arrays. Returns nullptr, or the description of the
// file that failed.
const char* barrerNiveles(DiagramaDeAtractoresEnArchivos* d, ArchivosDelBarrido* t) {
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
  const char* falla = barrerNivelesConArreglos(d, &b, predecesores, enAtractor, leidos, &nivelMaximo);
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

// Runs the sweep over the scratch files `t` and ends it: on success they are
// removed with the temporary directory; on failure they stay on disk after
// the failure's line.
int terminarBarridoDeNiveles(DiagramaDeAtractoresEnArchivos* d, ArchivosDelBarrido* t) {
  const char* falla = barrerNiveles(d, t);
  if (falla == nullptr) {
    quitarArchivosDelBarrido(t);
    return 1;
  }
  cerrarArchivosDelBarrido(t);
  if (falla == DESCRIPCION_DE_NIVELES_POR_BLOQUE) {
    return informarEscrituraFallida(falla);
  }
  return informarFalloDeAcceso(falla);
}

}  // namespace

DiagramaDeAtractoresEnArchivos* nuevoDiagramaDeAtractores(std::uint32_t longitud) {
  auto* d = static_cast<DiagramaDeAtractoresEnArchivos*>(reservarMemoria(sizeof(DiagramaDeAtractoresEnArchivos)));
  d->longitud = longitud;
  d->numeroDeNodos = std::uint64_t{1} << longitud;
  d->automataActual = static_cast<char*>(reservarMemoria(longitud));
  d->indiceDeAutomataActual = 0;
  d->archivoDeNodosSiguientes = nullptr;
  d->archivoDeNiveles = nullptr;
  d->longitudDeVecindad = 3;
  d->longitudDeRegla = 1U << d->longitudDeVecindad;
  d->regla = static_cast<char*>(reservarMemoria(d->longitudDeRegla));
  d->archivoDeValoresDeAtractores = nullptr;
  d->archivoDeMetadatosDeAtractores = nullptr;
  d->numeroDeNiveles = 0;
  return d;
}

int inicializarArchivosDeCalculos(DiagramaDeAtractoresEnArchivos* d) {
  empezarFaseEnProgreso("archivos");
  const std::string regla = std::to_string(getNumeroDeReglaDeDiagramaDeAtractores(d));
  char directorio[LONGITUD_DE_RUTA_DE_DIRECTORIO];
  // A directory that cannot be created shows as the first file that cannot be.
  crearDirectorioDeResultados(directorio, d->longitud, regla.c_str());

  d->archivoDeNodosSiguientes = abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_NODOS_SIGUIENTES).c_str(),
                                                     PAGINAS_DE_ARCHIVO_POR_NODO);
  if (d->archivoDeNodosSiguientes == nullptr) {
    std::printf("No se pudo crear el archivo de ID de nodos siguientes.\n");
    return 0;
  }
  d->archivoDeNiveles =
      abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_NIVELES).c_str(), PAGINAS_DE_ARCHIVO_POR_NODO);
  if (d->archivoDeNiveles == nullptr) {
    std::printf("No se pudo crear el archivo de niveles.\n");
    return 0;
  }
  if (llenarConValorNulo(d->archivoDeNiveles, d->numeroDeNodos) == 0) {
    std::printf("El archivo de niveles no se inicializ%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  d->archivoDeMetadatosDeAtractores =
      abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_METADATOS).c_str(), PAGINAS_DE_ARCHIVO_PEQUENO);
  if (d->archivoDeMetadatosDeAtractores == nullptr) {
    std::printf("No se pudo crear el archivo de metadatos de atractores.\n");
    return 0;
  }
  d->archivoDeValoresDeAtractores =
      abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_VALORES).c_str(), PAGINAS_DE_ARCHIVO_PEQUENO);
  if (d->archivoDeValoresDeAtractores == nullptr) {
    std::printf("No se pudo crear el archivo de valores de atractores.\n");
    return 0;
  }
  // VALOR_NULO, not 0: a count that still reads VALOR_NULO belongs to a
  // search that never finished.
  if (llenarConValorNulo(d->archivoDeMetadatosDeAtractores, 1) == 0) {
    std::printf("El archivo de metadatos de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  return 1;
}

void calcularTransicionDeAutomataActual(DiagramaDeAtractoresEnArchivos* d) {
  escribirRegistro(d->archivoDeNodosSiguientes, calcularSucesorDeAutomataActual(d));
}

void calcularTransiciones(DiagramaDeAtractoresEnArchivos* d) {
  const ReglaCompilada regla = compilarRegla(d);
  std::uint64_t tanda[REGISTROS_POR_TANDA];
  for (std::uint64_t x = 0; x < d->numeroDeNodos; x += REGISTROS_POR_TANDA) {
    const std::size_t enLaTanda = std::min<std::uint64_t>(REGISTROS_POR_TANDA, d->numeroDeNodos - x);
    for (std::size_t i = 0; i < enLaTanda; ++i) {
      tanda[i] = sucesorPorBits(regla, x + i);
    }
    // The outcome is left to the file's failure state, as for one record.
    escribirRegistros(d->archivoDeNodosSiguientes, tanda, enLaTanda);
  }
  d->indiceDeAutomataActual = d->numeroDeNodos - 1;
  establecerPermutacionDeAutomataActual(d);
  d->indiceDeAutomataActual = d->numeroDeNodos;
}

int calcularDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d) {
  return calcularDiagramaDeAtractoresPorBloques(d, NODOS_POR_BLOQUE);
}

int calcularDiagramaDeAtractoresPorBloques(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorBloque) {
  empezarFaseEnProgreso("sucesores");
  calcularTransiciones(d);
  // The successors are put on disk now, so that a file that could not take
  // them fails here, by name. Nothing reads them back.
  if (vaciarArchivoPaginado(d->archivoDeNodosSiguientes) == 0) {
    std::printf("El archivo de ID de nodos siguientes no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  // The scratch files are made before the search, so that a rule whose
  // levels could not be swept never gets its count of attractors.
  ArchivosDelBarrido archivos;
  if (abrirArchivosDelBarrido(d, nodosPorBloque, &archivos) == 0) {
    return 0;
  }
  empezarFaseEnProgreso("atractores");
  if (calcularAtractoresOptimizandoMemoria(d) == 0) {
    // A search that failed leaves no scratch files: they hold nothing yet.
    quitarArchivosDelBarrido(&archivos);
    return 0;
  }
  empezarFaseEnProgreso("niveles");
  return terminarBarridoDeNiveles(d, &archivos);
}

int calcularAtractoresOptimizandoMemoria(DiagramaDeAtractoresEnArchivos* d) {
  return calcularAtractoresConCaminosDe(d, CAMINO_EN_MEMORIA);
}

int calcularAtractoresConCaminosDe(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorCamino) {
  const std::uint64_t bytes = (d->numeroDeNodos + 3) / 4;
  auto* marcas = static_cast<std::uint8_t*>(reservarMemoriaPorNodo(bytes, 1));
  std::memset(marcas, SIN_VISITAR, bytes);
  nodosPorCamino = std::max<std::uint64_t>(nodosPorCamino, 1);
  auto* camino = static_cast<std::uint32_t*>(reservarMemoria(nodosPorCamino * sizeof(std::uint32_t)));
  std::uint64_t numeroDeAtractores = 0;
  const char* falla = recorrerRondas(d, marcas, camino, nodosPorCamino, &numeroDeAtractores);
  std::free(camino);
  std::free(marcas);
  if (falla != nullptr) {
    return informarFalloDeAcceso(falla);
  }
  return terminarArchivosDeAtractores(d, numeroDeAtractores);
}

int calcularAtractores(DiagramaDeAtractoresEnArchivos* d) {
  const std::string temporal = calcularDirectorioTemporal(d);
  const std::string rutaDeHistoricos = rutaEnDirectorio(temporal, "nodosHistoricos.nhi");
  const std::string rutaDeRonda = rutaEnDirectorio(temporal, "nodosDeRondaActual.nac");
  mkdir(temporal.c_str(), 0777);
  ArchivoPaginado* historicos = abrirArchivoPaginado(rutaDeHistoricos.c_str(), PAGINAS_DE_ARCHIVO_PEQUENO);
  if (historicos == nullptr) {
    std::printf("No se pudo crear el archivo de nodos revisados hist%cricamente.\n", O_ACENTUADA);
    return 0;
  }
  std::uint64_t numeroDeAtractores = 0;
  const char* falla = recorrerRondasDirectas(d, historicos, rutaDeRonda, &numeroDeAtractores);
  if (falla == DESCRIPCION_DE_RONDA_NO_CREADA) {
    // The visited list stays open and on disk, as the round left it.
    std::printf("No se pudo crear el archivo de nodos revisados en esta ronda.\n");
    return 0;
  }
  cerrarArchivoPaginado(historicos);
  std::remove(rutaDeHistoricos.c_str());
  std::remove(rutaDeRonda.c_str());
  rmdir(temporal.c_str());
  if (falla != nullptr) {
    return informarFalloDeAcceso(falla);
  }
  return terminarArchivosDeAtractores(d, numeroDeAtractores);
}

int asignarNivelesANodos(DiagramaDeAtractoresEnArchivos* d) {
  ArchivosDelBarrido archivos;
  if (abrirArchivosDelBarrido(d, NODOS_POR_BLOQUE, &archivos) == 0) {
    return 0;
  }
  return terminarBarridoDeNiveles(d, &archivos);
}

std::uint64_t indiceDelPrimerNodoSinNivel(DiagramaDeAtractoresEnArchivos* d) {
  buscarEnArchivoPaginado(d->archivoDeNiveles, 0);
  std::uint64_t nivel;
  while (leerRegistro(d->archivoDeNiveles, &nivel) == 1) {
    if (nivel == VALOR_NULO) {
      return posicionEnArchivoPaginado(d->archivoDeNiveles) / BYTES_POR_REGISTRO - 1;
    }
  }
  return VALOR_NULO;
}

void leerArchivos(DiagramaDeAtractoresEnArchivos* d) {
  buscarEnArchivoPaginado(d->archivoDeMetadatosDeAtractores, 0);
  std::printf("\n-----ATRACTORES-----\n");
  std::uint64_t numeroDeAtractores = 0;
  leerRegistro(d->archivoDeMetadatosDeAtractores, &numeroDeAtractores);
  std::printf("Hay %zu atractores\n", static_cast<std::size_t>(numeroDeAtractores));
}

void reiniciarDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d) {
  cerrarArchivoPaginado(d->archivoDeNodosSiguientes);
  cerrarArchivoPaginado(d->archivoDeNiveles);
  cerrarArchivoPaginado(d->archivoDeValoresDeAtractores);
  cerrarArchivoPaginado(d->archivoDeMetadatosDeAtractores);
  d->archivoDeNodosSiguientes = nullptr;
  d->archivoDeNiveles = nullptr;
  d->archivoDeValoresDeAtractores = nullptr;
  d->archivoDeMetadatosDeAtractores = nullptr;
}

void liberarDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d) {
  std::free(d->automataActual);
  std::free(d->regla);
  std::free(d);
}

}  // namespace atractores::disco

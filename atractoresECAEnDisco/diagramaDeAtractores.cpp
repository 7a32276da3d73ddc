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
#include "atractoresECAEnDisco/predecesores.h"
#include "atractoresECAEnDisco/utilidades.h"
#include "libAtractores/archivosDeResultados.h"
#include "libAtractores/paginaDeCodigos850.h"
#include "libAtractores/progreso.h"
#include "libAtractores/utilidades.h"

namespace atractores::disco {

namespace {

constexpr const char* NOMBRE_DE_NODOS_POR_NIVEL = "nodosPorNivel.npn";
constexpr const char* DESCRIPCION_DE_NODOS_POR_NIVEL = "nodos por nivel";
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

// Ends a search: the count over the reserved record 0 of atractores.met
// (leaving the file at offset 8), and both attractor files put on disk.
int terminarArchivosDeAtractores(DiagramaDeAtractoresEnArchivos* d, std::uint64_t numeroDeAtractores) {
  buscarEnArchivoPaginado(d->archivoDeMetadatosDeAtractores, 0);
  if (escribirRegistro(d->archivoDeMetadatosDeAtractores, numeroDeAtractores) == 0 ||
      vaciarArchivoPaginado(d->archivoDeMetadatosDeAtractores) == 0) {
    std::printf("El archivo de metadatos de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  if (vaciarArchivoPaginado(d->archivoDeValoresDeAtractores) == 0) {
    std::printf("El archivo de valores de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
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
// the attractor files. `camino` holds the first CAMINO_EN_MEMORIA nodes of
// the walk under way. Returns nullptr, or the description of the file that
// could not be written.
const char* recorrerRondas(DiagramaDeAtractoresEnArchivos* d, std::uint8_t* marcas, std::uint32_t* camino,
                           std::uint64_t* numeroDeAtractores) {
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
      if (pasos < CAMINO_EN_MEMORIA) {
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
    if (pasos <= CAMINO_EN_MEMORIA) {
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

// The scratch files of the level sweep, in the temporary directory: the nodes
// of every level one after another (4 bytes each, the nodes of level 1
// first), and for a diagram of more than one block, the (node, level) pairs
// of each block of niveles.niv (8 bytes each: node | level << 32).
struct ArchivosDelBarrido {
  std::string temporal;
  std::uint64_t nodosPorBloque;   // a power of two
  std::uint32_t bitsDeBloque;     // log2 of nodosPorBloque: the block of node x is x >> bitsDeBloque
  std::uint64_t numeroDeBloques;  // 0 when the diagram is one block, kept in memory
  ArchivoSecuencial* nodosPorNivel;
  ArchivoSecuencial** bloques;  // owned array of numeroDeBloques files
};

// Closes every scratch file that is open, leaving them on disk.
void cerrarArchivosDelBarrido(ArchivosDelBarrido* t) {
  if (t->nodosPorNivel != nullptr) {
    cerrarArchivoSecuencial(t->nodosPorNivel);
    t->nodosPorNivel = nullptr;
  }
  for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
    if (t->bloques[j] != nullptr) {
      cerrarArchivoSecuencial(t->bloques[j]);
    }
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
  t->numeroDeBloques = 0;
  t->bloques = nullptr;
  mkdir(t->temporal.c_str(), 0777);
  // The sweep gathers the runs it appends itself: the files need no buffer.
  t->nodosPorNivel = abrirArchivoSecuencial(rutaEnDirectorio(t->temporal, NOMBRE_DE_NODOS_POR_NIVEL).c_str(), 0);
  if (t->nodosPorNivel == nullptr) {
    std::printf("No se pudo crear el archivo de nodos por nivel.\n");
    return 0;
  }
  const std::uint64_t bloques = d->numeroDeNodos / t->nodosPorBloque;
  if (bloques > 1) {
    t->bloques = static_cast<ArchivoSecuencial**>(reservarMemoria(bloques * sizeof(ArchivoSecuencial*)));
    for (t->numeroDeBloques = 0; t->numeroDeBloques < bloques; ++t->numeroDeBloques) {
      ArchivoSecuencial* bloque =
          abrirArchivoSecuencial(calcularRutaDeBloque(t->temporal, t->numeroDeBloques).c_str(), 0);
      if (bloque == nullptr) {
        std::printf("No se pudo crear el archivo de niveles por bloque.\n");
        cerrarArchivosDelBarrido(t);
        return 0;
      }
      t->bloques[t->numeroDeBloques] = bloque;
    }
  }
  return 1;
}

// Closes and removes the scratch files and the temporary directory.
void quitarArchivosDelBarrido(ArchivosDelBarrido* t) {
  const std::uint64_t bloques = t->numeroDeBloques;
  cerrarArchivosDelBarrido(t);
  std::remove(rutaEnDirectorio(t->temporal, NOMBRE_DE_NODOS_POR_NIVEL).c_str());
  for (std::uint64_t j = 0; j < bloques; ++j) {
    std::remove(calcularRutaDeBloque(t->temporal, j).c_str());
  }
  rmdir(t->temporal.c_str());
}

// The levels of the sweep so far: in memory for a diagram of one block,
// otherwise appended to the file of the node's block; and the nodes of the
// level being found, on their way to the file of nodes by level. Both wait
// in arrays of their own and go to their files a run at a time.
struct NivelesDelBarrido {
  ArchivosDelBarrido* archivos;
  std::uint32_t* niveles;        // owned; nodosPorBloque entries
  std::uint32_t* nodos;          // owned; NODOS_EN_ESPERA nodes waiting for the file of nodes by level
  std::uint32_t* siguienteNodo;  // where the next one goes
  std::uint64_t* pares;          // owned; PARES_EN_ESPERA (node | level << 32) per block
  std::uint64_t** siguientePar;  // owned; per block, where its next pair goes
  std::uint64_t enAtractores;    // the nodes of level 0
};

constexpr std::size_t NODOS_EN_ESPERA = BYTES_DE_MEMORIA_DE_NODOS_POR_NIVEL / sizeof(std::uint32_t);
constexpr std::size_t PARES_EN_ESPERA = BYTES_DE_MEMORIA_POR_BLOQUE / sizeof(std::uint64_t);

void soltarNodos(NivelesDelBarrido* b) {
  agregarAArchivoSecuencial(b->archivos->nodosPorNivel, b->nodos,
                            static_cast<std::size_t>(b->siguienteNodo - b->nodos) * sizeof(std::uint32_t));
  b->siguienteNodo = b->nodos;
}

void soltarPares(NivelesDelBarrido* b, std::uint64_t bloque) {
  std::uint64_t* inicio = b->pares + bloque * PARES_EN_ESPERA;
  agregarAArchivoSecuencial(b->archivos->bloques[bloque], inicio,
                            static_cast<std::size_t>(b->siguientePar[bloque] - inicio) * sizeof(std::uint64_t));
  b->siguientePar[bloque] = inicio;
}

inline void anotarNivel(NivelesDelBarrido* b, std::uint64_t x, std::uint64_t nivel) {
  if (b->archivos->numeroDeBloques == 0) {
    b->niveles[x] = static_cast<std::uint32_t>(nivel);
    return;
  }
  const std::uint64_t bloque = x >> b->archivos->bitsDeBloque;
  *b->siguientePar[bloque]++ = x | (nivel << 32);
  if (b->siguientePar[bloque] == b->pares + (bloque + 1) * PARES_EN_ESPERA) {
    soltarPares(b, bloque);
  }
}

inline void anotarNodo(NivelesDelBarrido* b, std::uint64_t x) {
  *b->siguienteNodo++ = static_cast<std::uint32_t>(x);
  if (b->siguienteNodo == b->nodos + NODOS_EN_ESPERA) {
    soltarNodos(b);
  }
}

// Gives level 0 to the attractors' nodes and level 1 to their predecessors
// off the attractors, which start the file of nodes by level; `enAtractor`
// (a bit per node, all clear) marks the attractors' nodes. Returns nullptr,
// or the description of the file that failed.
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
    anotarNivel(b, y, 0);
    ++b->enAtractores;
  }
  if (archivoPaginadoHaFallado(valores) == 1) {
    return DESCRIPCION_DE_VALORES;
  }
  for (std::uint64_t p = 0; p < (d->numeroDeNodos + 63) / 64; ++p) {
    for (std::uint64_t bits = enAtractor[p]; bits != 0; bits &= bits - 1) {
      IteradorDePredecesores it;
      comenzarPredecesores(&it, predecesores, p * 64 + static_cast<std::uint64_t>(__builtin_ctzll(bits)));
      std::uint64_t x;
      while (siguientePredecesor(&it, &x) == 1) {
        if ((enAtractor[x / 64] >> (x % 64) & 1) == 0) {
          anotarNivel(b, x, 1);
          anotarNodo(b, x);
        }
      }
    }
  }
  return nullptr;
}

// From level 1 outwards: the nodes of level v + 1 are the predecessors of
// those of level v, read back into `leidos` (BYTES_DE_LECTURA_DEL_BARRIDO
// bytes) from the file of nodes by level while the next level is appended
// behind them. Sets `nivelMaximo` to the highest level. Returns nullptr, or
// the description of the file that failed.
const char* asignarNivelesSiguientes(DiagramaDeAtractoresEnArchivos* d, const PredecesoresDeRegla* predecesores,
                                     NivelesDelBarrido* b, std::uint32_t* leidos, std::uint64_t* nivelMaximo) {
  ArchivoSecuencial* nodosPorNivel = b->archivos->nodosPorNivel;
  constexpr std::size_t nodosPorLectura = BYTES_DE_LECTURA_DEL_BARRIDO / sizeof(std::uint32_t);
  std::uint64_t desde = 0;
  for (*nivelMaximo = 0;; ++*nivelMaximo) {
    soltarNodos(b);
    if (vaciarArchivoSecuencial(nodosPorNivel) == 0) {
      return DESCRIPCION_DE_NODOS_POR_NIVEL;
    }
    const std::uint64_t hasta = tamanoDeArchivoSecuencial(nodosPorNivel);
    if (hasta == desde) {
      return nullptr;
    }
    if (hasta > d->numeroDeNodos * sizeof(std::uint32_t)) {  // more nodes than the diagram has
      return DESCRIPCION_DE_NODOS_POR_NIVEL;
    }
    const std::uint64_t nivel = *nivelMaximo + 2;  // of the predecessors of this level's nodes
    for (std::uint64_t posicion = desde; posicion < hasta; posicion += nodosPorLectura * sizeof(std::uint32_t)) {
      const std::size_t cuantos = std::min<std::uint64_t>(nodosPorLectura, (hasta - posicion) / sizeof(std::uint32_t));
      if (leerDeArchivoSecuencial(nodosPorNivel, posicion, leidos, cuantos * sizeof(std::uint32_t)) == 0) {
        return DESCRIPCION_DE_NODOS_POR_NIVEL;
      }
      for (std::size_t i = 0; i < cuantos; ++i) {
        IteradorDePredecesores it;
        comenzarPredecesores(&it, predecesores, leidos[i]);
        std::uint64_t x;
        while (siguientePredecesor(&it, &x) == 1) {
          anotarNivel(b, x, nivel);
          anotarNodo(b, x);
        }
      }
    }
    avanzarProgreso(b->enAtractores + hasta / sizeof(std::uint32_t));
    desde = hasta;
  }
}

// Writes `cuantos` levels into niveles.niv from node `primero` on, each
// checked to have been given exactly once. Returns nullptr, or the
// description of the file that failed.
const char* escribirNiveles(DiagramaDeAtractoresEnArchivos* d, std::uint64_t primero, const std::uint32_t* niveles,
                            std::uint64_t cuantos) {
  buscarEnArchivoPaginado(d->archivoDeNiveles, primero * BYTES_POR_REGISTRO);
  std::uint64_t tanda[REGISTROS_POR_TANDA];
  for (std::uint64_t k = 0; k < cuantos; k += REGISTROS_POR_TANDA) {
    const std::size_t enLaTanda = std::min<std::uint64_t>(REGISTROS_POR_TANDA, cuantos - k);
    for (std::size_t i = 0; i < enLaTanda; ++i) {
      if (niveles[k + i] == SIN_NIVEL) {
        return DESCRIPCION_DE_NIVELES;
      }
      tanda[i] = niveles[k + i];
    }
    if (escribirRegistros(d->archivoDeNiveles, tanda, enLaTanda) == 0) {
      return DESCRIPCION_DE_NIVELES;
    }
  }
  return nullptr;
}

// The levels of each block, gathered from the block's file through `leidos`
// (BYTES_DE_LECTURA_DEL_BARRIDO bytes), into niveles.niv block after block.
// Returns nullptr, or the description of the file that failed.
const char* escribirNivelesPorBloques(DiagramaDeAtractoresEnArchivos* d, NivelesDelBarrido* b, std::uint64_t* leidos) {
  const ArchivosDelBarrido* t = b->archivos;
  constexpr std::size_t paresPorLectura = BYTES_DE_LECTURA_DEL_BARRIDO / sizeof(std::uint64_t);
  for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
    ArchivoSecuencial* bloque = t->bloques[j];
    soltarPares(b, j);
    if (vaciarArchivoSecuencial(bloque) == 0) {
      return DESCRIPCION_DE_NIVELES_POR_BLOQUE;
    }
    std::fill(b->niveles, b->niveles + t->nodosPorBloque, SIN_NIVEL);
    const std::uint64_t primero = j * t->nodosPorBloque;
    const std::uint64_t tamano = tamanoDeArchivoSecuencial(bloque);
    for (std::uint64_t posicion = 0; posicion < tamano; posicion += paresPorLectura * sizeof(std::uint64_t)) {
      const std::size_t cuantos = std::min<std::uint64_t>(paresPorLectura, (tamano - posicion) / sizeof(std::uint64_t));
      if (leerDeArchivoSecuencial(bloque, posicion, leidos, cuantos * sizeof(std::uint64_t)) == 0) {
        return DESCRIPCION_DE_NIVELES_POR_BLOQUE;
      }
      for (std::size_t i = 0; i < cuantos; ++i) {
        // The block is larger than the processor's nearer caches: each
        // level's place is asked for well before it is written.
        if (i + 16 < cuantos) {
          __builtin_prefetch(&b->niveles[((leidos[i + 16] & 0xFFFFFFFFu) - primero) & (t->nodosPorBloque - 1)], 1);
        }
        const std::uint64_t x = (leidos[i] & 0xFFFFFFFFu) - primero;
        if (x >= t->nodosPorBloque || b->niveles[x] != SIN_NIVEL) {
          return DESCRIPCION_DE_NIVELES;
        }
        b->niveles[x] = static_cast<std::uint32_t>(leidos[i] >> 32);
      }
    }
    const char* falla = escribirNiveles(d, primero, b->niveles, t->nodosPorBloque);
    if (falla != nullptr) {
      return falla;
    }
  }
  return nullptr;
}

// The sweep's steps in order over its arrays: level 0 and 1, the levels
// after, the check that every node got one, niveles.niv written and put on
// disk. Returns nullptr, or the description of the file that failed.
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
  if (b->enAtractores + tamanoDeArchivoSecuencial(t->nodosPorNivel) / sizeof(std::uint32_t) != d->numeroDeNodos) {
    return DESCRIPCION_DE_NIVELES;
  }
  falla = t->numeroDeBloques == 0 ? escribirNiveles(d, 0, b->niveles, d->numeroDeNodos)
                                  : escribirNivelesPorBloques(d, b, static_cast<std::uint64_t*>(leidos));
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
  b.niveles = static_cast<std::uint32_t*>(reservarMemoriaPorNodo(t->nodosPorBloque, sizeof(std::uint32_t)));
  std::fill(b.niveles, b.niveles + t->nodosPorBloque, SIN_NIVEL);
  b.nodos = static_cast<std::uint32_t*>(reservarMemoria(NODOS_EN_ESPERA * sizeof(std::uint32_t)));
  b.siguienteNodo = b.nodos;
  b.pares = static_cast<std::uint64_t*>(reservarMemoria(t->numeroDeBloques * PARES_EN_ESPERA * sizeof(std::uint64_t)));
  b.siguientePar = static_cast<std::uint64_t**>(reservarMemoria(t->numeroDeBloques * sizeof(std::uint64_t*)));
  for (std::uint64_t j = 0; j < t->numeroDeBloques; ++j) {
    b.siguientePar[j] = b.pares + j * PARES_EN_ESPERA;
  }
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
  std::free(b.niveles);
  std::free(b.nodos);
  std::free(b.pares);
  std::free(b.siguientePar);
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
  if (falla == DESCRIPCION_DE_NODOS_POR_NIVEL || falla == DESCRIPCION_DE_NIVELES_POR_BLOQUE) {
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
  const std::uint64_t bytes = (d->numeroDeNodos + 3) / 4;
  auto* marcas = static_cast<std::uint8_t*>(reservarMemoriaPorNodo(bytes, 1));
  std::memset(marcas, SIN_VISITAR, bytes);
  auto* camino = static_cast<std::uint32_t*>(reservarMemoria(CAMINO_EN_MEMORIA * sizeof(std::uint32_t)));
  std::uint64_t numeroDeAtractores = 0;
  const char* falla = recorrerRondas(d, marcas, camino, &numeroDeAtractores);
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

// The four result files are written over whatever a file of the same name
// holds: opened without truncation, written from the first byte, and cut to
// the bytes written when done. Truncating an existing file of 128 MiB on
// open makes the filesystem free its blocks at once, and then allocate them
// again; writing over them costs what writing a fresh file does. A write that
// fails leaves the file cut to the bytes that reached it, so that nothing of
// an earlier run stays behind the new bytes.
//
// A file is opened without blocking and must be a regular file: a FIFO or a
// device in place of a result file is a file that cannot be created, never a
// wait for a reader nor bytes reported as written that went nowhere.
//
// The per-node files take one write of the whole array, or, when large and
// the disk has room to spare, pieces of it written on every core at once
// (escribirPorPiezas); the attractor files go through a buffer of
// BYTES_DE_BUFER each.
#include "libAtractores/archivosDeResultados.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "libAtractores/descriptores.h"
#include "libAtractores/memoria.h"
#include "libAtractores/paginaDeCodigos850.h"
#include "libAtractores/recursos.h"

namespace atractores {

namespace {

// Buffer of each attractor file: 1 MiB, 128 Ki records.
constexpr std::size_t BYTES_DE_BUFER = std::size_t{1} << 20;
static_assert(BYTES_DE_BUFER % BYTES_POR_REGISTRO == 0, "the buffer holds whole records");

// A per-node file of this many bytes or more is written by pieces of
// BYTES_POR_PIEZA on every core (n >= 20: 8 MiB).
constexpr std::size_t BYTES_PARA_PIEZAS = std::size_t{8} << 20;
constexpr std::size_t BYTES_POR_PIEZA = std::size_t{2} << 20;
// Free room past twice a per-node file that must remain for its pieces.
constexpr std::uint64_t HOLGURA_DE_DISCO = std::uint64_t{64} << 20;

// Prints on `mensajes`, or nothing when it is nullptr.
__attribute__((format(printf, 2, 3))) void decir(std::FILE* mensajes, const char* formato, ...) {
  if (mensajes == nullptr) {
    return;
  }
  std::va_list argumentos;
  va_start(argumentos, formato);
  std::vfprintf(mensajes, formato, argumentos);
  va_end(argumentos);
}

// Keeps the description of the first file that failed.
void anotarFallo(const char** fallido, const char* descripcion) {
  if (*fallido == nullptr) {
    *fallido = descripcion;
  }
}

// A result file open for writing from its first byte. `escritos` bytes have
// reached it, back to back from offset 0; `correcto` stays true while every
// write has. The buffer, when there is one, holds `enBufer` bytes that come
// after those.
// One that memory running out (under a MemoriaRecuperable) leaves open is
// closed and its buffer freed as the exception passes.
struct ArchivoDeResultado {
  int descriptor = -1;
  std::uint64_t tamanoPrevio = 0;  // the size the file had when opened, or more: what lies past `escritos` is cut
  std::uint64_t escritos = 0;
  bool correcto = false;
  char* bufer = nullptr;  // owned; nullptr for a file written without buffer
  std::size_t enBufer = 0;
  ~ArchivoDeResultado() {
    if (descriptor >= 0) close(descriptor);
    std::free(bufer);
  }
};

// Opens `directorio`/`nombre` for writing, creating it if it does not exist
// and keeping its bytes if it does; with a buffer when `conBufer`. Returns 1,
// or 0 with nothing open and nothing changed when it cannot be opened or is
// not a regular file.
int abrirArchivoDeResultado(ArchivoDeResultado* a, const char* directorio, const char* nombre, bool conBufer) {
  a->bufer = conBufer ? static_cast<char*>(reservarMemoria(BYTES_DE_BUFER)) : nullptr;
  struct stat estado {};
  a->descriptor = abrirArchivoRegular(rutaEnDirectorio(directorio, nombre).c_str(), O_WRONLY | O_CREAT, &estado);
  if (a->descriptor < 0) {
    std::free(a->bufer);
    a->bufer = nullptr;
    return 0;
  }
  a->tamanoPrevio = static_cast<std::uint64_t>(estado.st_size);
  a->escritos = 0;
  a->correcto = true;
  a->enBufer = 0;
  return 1;
}

// Writes `bytes` bytes at the end of what has reached the file, in as few
// calls as the system allows (one, normally). Returns whether all of them
// reached it; after the first failure nothing more is written.
bool escribirDirecto(ArchivoDeResultado* a, const void* datos, std::size_t bytes) {
  if (a->correcto) {
    const std::size_t hechos = escribirCompleto(a->descriptor, datos, bytes, EN_LA_POSICION_ACTUAL);
    a->escritos += hechos;
    a->correcto = hechos == bytes;
  }
  return a->correcto;
}

// Whether `bytes` bytes written to the file open as `descriptor` can meet
// neither a full disk nor the file-size limit: the filesystem has them
// twice over and HOLGURA_DE_DISCO more free for anyone, and the limit
// (`ulimit -f`) is past them.
bool cabenDeSobra(int descriptor, std::size_t bytes) {
  struct rlimit limite {};
  if (getrlimit(RLIMIT_FSIZE, &limite) != 0 || (limite.rlim_cur != RLIM_INFINITY && limite.rlim_cur < bytes)) {
    return false;
  }
  struct statvfs sistema {};
  if (fstatvfs(descriptor, &sistema) != 0) {
    return false;
  }
  const unsigned __int128 libres = static_cast<unsigned __int128>(sistema.f_bavail) * sistema.f_frsize;
  return libres >= 2 * static_cast<unsigned __int128>(bytes) + HOLGURA_DE_DISCO;
}

// Writes `bytes` bytes from the file's first byte, on every core when there
// are many and they cannot meet a full disk or the file-size limit
// (cabenDeSobra): then no piece can fail for room, and what reaches the
// disk never depends on which piece ran first. Otherwise, and under an
// address-space limit (where the threads' stacks would take what one
// thread has), or when a piece fails all the same, escribirDirecto writes
// the whole from the start, as one write, and fails where it would alone.
bool escribirPorPiezas(ArchivoDeResultado* a, const void* datos, std::size_t bytes) {
  if (a->escritos == 0 && bytes >= BYTES_PARA_PIEZAS && !espacioDeDireccionesLimitado() &&
      cabenDeSobra(a->descriptor, bytes)) {
    std::atomic<bool> bien{true};
    repartirEnNucleos(bytes, BYTES_POR_PIEZA, [&](std::uint64_t desde, std::uint64_t cuantos) {
      const char* inicio = static_cast<const char*>(datos) + desde;
      if (escribirCompleto(a->descriptor, inicio, cuantos, static_cast<std::int64_t>(desde)) != cuantos) {
        bien = false;
      }
    });
    if (bien && lseek(a->descriptor, static_cast<off_t>(bytes), SEEK_SET) == static_cast<off_t>(bytes)) {
      a->escritos = bytes;
      a->tamanoPrevio = std::max<std::uint64_t>(a->tamanoPrevio, bytes);
      return a->correcto;
    }
  }
  return escribirDirecto(a, datos, bytes);
}

bool vaciarBufer(ArchivoDeResultado* a) {
  const std::size_t bytes = a->enBufer;
  a->enBufer = 0;
  return escribirDirecto(a, a->bufer, bytes);
}

// Appends `bytes` bytes through the buffer. Returns false once a write of
// the file has failed; the bytes still buffered count as written only when
// cerrarArchivoDeResultado has written them.
bool agregar(ArchivoDeResultado* a, const void* datos, std::size_t bytes) {
  if (!a->correcto) {
    return false;
  }
  if (a->enBufer + bytes <= BYTES_DE_BUFER) {
    std::memcpy(a->bufer + a->enBufer, datos, bytes);
    a->enBufer += bytes;
    return true;
  }
  if (!vaciarBufer(a)) {
    return false;
  }
  if (bytes >= BYTES_DE_BUFER) {
    return escribirDirecto(a, datos, bytes);
  }
  std::memcpy(a->bufer, datos, bytes);
  a->enBufer = bytes;
  return true;
}

bool agregarRegistro(ArchivoDeResultado* a, std::uint64_t valor) { return agregar(a, &valor, sizeof valor); }

// Keeps only the first `bytes` bytes of what was written and buffered: the
// buffered ones past them are dropped, and the file is cut to them when it
// is closed. Cannot fail.
void limitarArchivoDeResultado(ArchivoDeResultado* a, std::uint64_t bytes) {
  if (a->escritos + a->enBufer <= bytes) {
    return;
  }
  if (a->escritos <= bytes) {
    a->enBufer = static_cast<std::size_t>(bytes - a->escritos);
    return;
  }
  a->enBufer = 0;
  a->tamanoPrevio = std::max(a->tamanoPrevio, a->escritos);
  a->escritos = bytes;
}

// Writes what is buffered, cuts the file to the bytes written when it was
// longer, closes it and frees the buffer. Returns whether the file holds
// exactly what was written to it, every write and the cut included.
bool cerrarArchivoDeResultado(ArchivoDeResultado* a) {
  if (a->bufer != nullptr && a->enBufer > 0) {
    vaciarBufer(a);
  }
  bool correcto = a->correcto;
  if (a->escritos < a->tamanoPrevio && ftruncate(a->descriptor, static_cast<off_t>(a->escritos)) != 0) {
    correcto = false;
  }
  if (close(a->descriptor) != 0) {
    correcto = false;
  }
  std::free(a->bufer);
  a->descriptor = -1;
  a->bufer = nullptr;
  a->enBufer = 0;
  a->correcto = false;
  return correcto;
}

// The line of a file that was not written whole, and its note.
void decirNoSeEscribio(std::FILE* mensajes, const char** fallido, const char* descripcion) {
  decir(mensajes, "El archivo de %s no se escribi%c correctamente.\n", descripcion, O_ACENTUADA);
  anotarFallo(fallido, descripcion);
}

// One of the two per-node files: header, creation, one write, its message.
int escribirArchivoPorNodo(const char* directorio, const char* nombre, const char* encabezado,
                           const char* descripcion, std::uint64_t numeroDeNodos, const std::uint64_t* valores,
                           std::FILE* mensajes, const char** fallido) {
  decir(mensajes, "%s\n", encabezado);
  ArchivoDeResultado archivo;
  if (abrirArchivoDeResultado(&archivo, directorio, nombre, false) == 0) {
    decir(mensajes, "No se pudo crear el archivo de %s.\n", descripcion);
    anotarFallo(fallido, descripcion);
    return 0;
  }
  escribirPorPiezas(&archivo, valores, numeroDeNodos * sizeof(std::uint64_t));
  if (cerrarArchivoDeResultado(&archivo)) {
    decir(mensajes, "Archivo de %s escrito correctamente.\n", descripcion);
  } else {
    decirNoSeEscribio(mensajes, fallido, descripcion);
  }
  return 1;
}

}  // namespace

int crearDirectorioDeResultados(char (&ruta)[LONGITUD_DE_RUTA_DE_DIRECTORIO], std::uint32_t tamano,
                                const char* regla) {
  if (escribirRutaDeResultados(ruta, tamano, regla) == 0) {
    return 0;
  }
  crearDirectorioDeResultados(tamano, regla);
  return 1;
}

std::string crearDirectorioDeResultados(std::uint32_t tamano, const std::string& regla) {
  const std::string delTamano = rutaDelTamano(tamano);
  const std::string ruta = rutaDeResultados(tamano, regla);
  mkdir(DIRECTORIO_DE_RESULTADOS, 0777);
  mkdir(delTamano.c_str(), 0777);
  mkdir(ruta.c_str(), 0777);
  return ruta;
}

namespace {

// The four files, with the messages on `mensajes` (nullptr: none) and the
// first file that failed in *fallido.
int escribirArchivos(const char* directorio, std::uint64_t numeroDeNodos, const std::uint64_t* idDeNodosSiguientes,
                     const std::uint64_t* niveles, const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                     std::FILE* mensajes, const char** fallido) {
  if (escribirArchivoPorNodo(directorio, NOMBRE_DE_NODOS_SIGUIENTES, "\n-----ARCHIVO DE ID DE NODOS SIGUIENTES-----",
                             DESCRIPCION_DE_NODOS_SIGUIENTES, numeroDeNodos, idDeNodosSiguientes, mensajes, fallido) == 0) {
    return 0;
  }
  if (escribirArchivoPorNodo(directorio, NOMBRE_DE_NIVELES, "\n-----ARCHIVO DE NIVELES-----", DESCRIPCION_DE_NIVELES,
                             numeroDeNodos, niveles, mensajes, fallido) == 0) {
    return 0;
  }

  decir(mensajes, "\n-----ARCHIVOS DE ATRACTORES-----\n");
  ArchivoDeResultado metadatos;
  if (abrirArchivoDeResultado(&metadatos, directorio, NOMBRE_DE_METADATOS, true) == 0) {
    decir(mensajes, "No se pudo crear el archivo de metadatos de atractores.\n");
    anotarFallo(fallido, DESCRIPCION_DE_METADATOS);
    return 0;
  }
  // The count goes to the file at once: a file that cannot take it is
  // reported here, before atractores.atr is touched.
  const std::uint64_t cuenta = atractores->longitud;
  if (!escribirDirecto(&metadatos, &cuenta, sizeof cuenta)) {
    cerrarArchivoDeResultado(&metadatos);
    decirNoSeEscribio(mensajes, fallido, DESCRIPCION_DE_METADATOS);
    return 0;
  }
  ArchivoDeResultado valores;
  if (abrirArchivoDeResultado(&valores, directorio, NOMBRE_DE_VALORES, true) == 0) {
    decir(mensajes, "No se pudo crear el archivo de valores de atractores.\n");
    anotarFallo(fallido, DESCRIPCION_DE_VALORES);
    // The count alone is not a metadata file: cut to it, and said so.
    cerrarArchivoDeResultado(&metadatos);
    decirNoSeEscribio(mensajes, fallido, DESCRIPCION_DE_METADATOS);
    return 0;
  }

  // One attractor at a time: its nodes, then its length and offset. Both
  // files are buffered, so atractores.atr may stop taking bytes long after
  // the entries of its buffered attractors went to atractores.met; once it
  // is closed, atractores.met is cut to the entries of the attractors whose
  // every node reached it, and neither file is complete.
  bool valoresCorrectos = true;
  bool metadatosCorrectos = true;
  std::uint64_t desplazamiento = 0;
  for (std::uint64_t i = 0; i < atractores->longitud; ++i) {
    const ArregloDinamicoDeEnteros* ciclo = atractores->elementos[i];
    if (!agregar(&valores, ciclo->elementos, ciclo->longitud * sizeof(std::uint64_t))) {
      valoresCorrectos = false;
      metadatosCorrectos = false;
      break;
    }
    if (!agregarRegistro(&metadatos, ciclo->longitud) || !agregarRegistro(&metadatos, desplazamiento)) {
      metadatosCorrectos = false;
      break;
    }
    desplazamiento += BYTES_POR_REGISTRO * ciclo->longitud;
  }
  // What is still buffered counts as written only once it reaches the file.
  if (valores.enBufer > 0) {
    vaciarBufer(&valores);
  }
  const std::uint64_t bytesDeValores = valores.escritos;
  valoresCorrectos = cerrarArchivoDeResultado(&valores) && valoresCorrectos;
  if (!valoresCorrectos) {
    std::uint64_t completos = 0;
    std::uint64_t fin = 0;
    while (completos < atractores->longitud &&
           fin + BYTES_POR_REGISTRO * atractores->elementos[completos]->longitud <= bytesDeValores) {
      fin += BYTES_POR_REGISTRO * atractores->elementos[completos]->longitud;
      ++completos;
    }
    limitarArchivoDeResultado(&metadatos, BYTES_POR_REGISTRO * (1 + 2 * completos));
    metadatosCorrectos = metadatosCorrectos && completos == atractores->longitud;
  }
  metadatosCorrectos = cerrarArchivoDeResultado(&metadatos) && metadatosCorrectos;

  if (valoresCorrectos) {
    decir(mensajes, "Archivo de valores de atractores escrito correctamente.\n");
  } else {
    decirNoSeEscribio(mensajes, fallido, DESCRIPCION_DE_VALORES);
  }
  if (metadatosCorrectos) {
    decir(mensajes, "Archivo de metadatos de atractores escrito correctamente.\n");
  } else {
    decirNoSeEscribio(mensajes, fallido, DESCRIPCION_DE_METADATOS);
  }
  return 1;
}

}  // namespace

int escribirArchivosDeResultados(const char* directorio, std::uint64_t numeroDeNodos,
                                 const std::uint64_t* idDeNodosSiguientes, const std::uint64_t* niveles,
                                 const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                                 std::FILE* mensajes) {
  const char* fallido = nullptr;
  return escribirArchivos(directorio, numeroDeNodos, idDeNodosSiguientes, niveles, atractores, mensajes, &fallido);
}

int escribirArchivosDeResultadosEnSilencio(const char* directorio, std::uint64_t numeroDeNodos,
                                           const std::uint64_t* idDeNodosSiguientes, const std::uint64_t* niveles,
                                           const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                                           const char** archivoFallido) {
  *archivoFallido = nullptr;
  escribirArchivos(directorio, numeroDeNodos, idDeNodosSiguientes, niveles, atractores, nullptr, archivoFallido);
  return *archivoFallido == nullptr ? 1 : 0;
}

int leerNumeroDeAtractores(const char* rutaDeMetadatos) {
  struct stat estado {};
  const int metadatos = abrirArchivoRegular(rutaDeMetadatos, O_RDONLY, &estado);
  if (metadatos < 0) {
    std::printf("No se pudo leer el archivo de metadatos de atractores.\n");
    return 0;
  }
  std::printf("\n-----ATRACTORES-----\n");
  std::uint64_t numeroDeAtractores = 0;
  const std::int64_t leidos =
      leerCompleto(metadatos, &numeroDeAtractores, sizeof numeroDeAtractores, EN_LA_POSICION_ACTUAL);
  close(metadatos);
  if (leidos != static_cast<std::int64_t>(sizeof numeroDeAtractores)) {
    std::printf("El archivo de metadatos de atractores no contiene el n%cmero de atractores.\n", U_ACENTUADA);
    return 0;
  }
  std::printf("Hay %zu atractores\n", static_cast<std::size_t>(numeroDeAtractores));
  return 1;
}

void imprimirNodosYAtractores(std::uint64_t numeroDeNodos, const std::uint64_t* idDeNodosSiguientes,
                              const std::uint64_t* niveles,
                              const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores) {
  for (std::uint64_t k = 0; k < numeroDeNodos; ++k) {
    std::printf("%zu -> %llu, nivel %llu\n", static_cast<std::size_t>(k),
                static_cast<unsigned long long>(idDeNodosSiguientes[k]), static_cast<unsigned long long>(niveles[k]));
  }
  std::printf("\n-----ATRACTORES-----\n");
  std::printf("Hay %zu atractores\n", static_cast<std::size_t>(atractores->longitud));
  for (std::uint64_t i = 0; i < atractores->longitud; ++i) {
    const ArregloDinamicoDeEnteros* ciclo = atractores->elementos[i];
    std::printf("Atractor %zu\n", static_cast<std::size_t>(i));
    std::printf("{");
    for (std::uint64_t j = 0; j + 1 < ciclo->longitud; ++j) {
      std::printf("%llu, ", static_cast<unsigned long long>(ciclo->elementos[j]));
    }
    if (ciclo->longitud > 0) {
      std::printf("%llu}\n", static_cast<unsigned long long>(ciclo->elementos[ciclo->longitud - 1]));
    } else {
      std::printf("}\n");
    }
  }
}

}  // namespace atractores

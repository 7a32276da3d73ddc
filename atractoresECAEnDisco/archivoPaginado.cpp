#include "atractoresECAEnDisco/archivoPaginado.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "libAtractores/utilidades.h"

namespace atractores::disco {

namespace {

// Every file open through this module, so that the end of the program
// writes back what they still cache.
ArchivoPaginado* archivosAbiertos = nullptr;
bool cierreAlSalirRegistrado = false;

void agregarALista(ArchivoPaginado* archivo) {
  archivo->anterior = nullptr;
  archivo->siguiente = archivosAbiertos;
  if (archivosAbiertos != nullptr) {
    archivosAbiertos->anterior = archivo;
  }
  archivosAbiertos = archivo;
}

void quitarDeLista(ArchivoPaginado* archivo) {
  if (archivo->anterior != nullptr) {
    archivo->anterior->siguiente = archivo->siguiente;
  } else {
    archivosAbiertos = archivo->siguiente;
  }
  if (archivo->siguiente != nullptr) {
    archivo->siguiente->anterior = archivo->anterior;
  }
}

// Writes the whole of `bytes` at `posicion`, retrying short writes. A
// write that makes no progress (disk full, file size limit) fails.
bool escribirTodo(int descriptor, const unsigned char* bytes, std::size_t cuantos, std::uint64_t posicion) {
  while (cuantos > 0) {
    const ssize_t escritos = pwrite(descriptor, bytes, cuantos, static_cast<off_t>(posicion));
    if (escritos < 0 && errno == EINTR) {
      continue;
    }
    if (escritos <= 0) {
      return false;
    }
    bytes += escritos;
    cuantos -= static_cast<std::size_t>(escritos);
    posicion += static_cast<std::uint64_t>(escritos);
  }
  return true;
}

// Reads up to `cuantos` bytes at `posicion`; what lies beyond the end of the
// file comes back as zeros. False on a read error.
bool leerTodo(int descriptor, unsigned char* bytes, std::size_t cuantos, std::uint64_t posicion) {
  while (cuantos > 0) {
    const ssize_t leidos = pread(descriptor, bytes, cuantos, static_cast<off_t>(posicion));
    if (leidos < 0 && errno == EINTR) {
      continue;
    }
    if (leidos < 0) {
      return false;
    }
    if (leidos == 0) {
      std::memset(bytes, 0, cuantos);
      return true;
    }
    bytes += leidos;
    cuantos -= static_cast<std::size_t>(leidos);
    posicion += static_cast<std::uint64_t>(leidos);
  }
  return true;
}

// Writes slot `ranura` back if it holds writes: the bytes of its page that
// lie inside the file. A failure marks the file as failed.
bool devolverRanura(ArchivoPaginado* archivo, std::uint32_t ranura) {
  if (archivo->ranuraSucia[ranura] == 0) {
    return true;
  }
  const std::uint64_t inicio = archivo->paginaEnRanura[ranura] * BYTES_POR_PAGINA;
  const std::uint64_t fin = std::min<std::uint64_t>(inicio + BYTES_POR_PAGINA, archivo->tamano);
  const unsigned char* datos = archivo->paginas + std::size_t{ranura} * BYTES_POR_PAGINA;
  if (!escribirTodo(archivo->descriptor, datos, static_cast<std::size_t>(fin - inicio), inicio)) {
    archivo->fallo = true;
    return false;
  }
  archivo->ranuraSucia[ranura] = 0;
  archivo->tamanoEnDisco = std::max(archivo->tamanoEnDisco, fin);
  return true;
}

}  // namespace

ArchivoPaginado* abrirArchivoPaginado(const char* ruta, std::uint32_t paginasEnCache, bool truncar) {
  const int descriptor = open(ruta, O_RDWR | O_CREAT | O_CLOEXEC | (truncar ? O_TRUNC : 0), 0666);
  if (descriptor < 0) {
    return nullptr;
  }
  const off_t fin = lseek(descriptor, 0, SEEK_END);
  auto* archivo = static_cast<ArchivoPaginado*>(reservarMemoria(sizeof(ArchivoPaginado)));
  archivo->descriptor = descriptor;
  archivo->posicion = 0;
  archivo->tamano = fin > 0 ? static_cast<std::uint64_t>(fin) : 0;
  archivo->tamanoEnDisco = archivo->tamano;
  archivo->numeroDeRanuras = paginasEnCache > 0 ? paginasEnCache : 1;
  archivo->inversoDeRanuras = ~std::uint64_t{0} / archivo->numeroDeRanuras + 1;
  // Untouched slots cost no resident memory: a small file only ever uses
  // the slots of its own pages. The pages are aligned for huge pages, which
  // keeps the random walks over a large cache from missing the TLB.
  archivo->paginas =
      static_cast<unsigned char*>(reservarMemoriaPorNodo(archivo->numeroDeRanuras, BYTES_POR_PAGINA));
  archivo->paginaEnRanura =
      static_cast<std::uint64_t*>(reservarMemoria(std::size_t{archivo->numeroDeRanuras} * sizeof(std::uint64_t)));
  archivo->ranuraSucia = static_cast<unsigned char*>(reservarMemoria(archivo->numeroDeRanuras));
  for (std::uint32_t i = 0; i < archivo->numeroDeRanuras; ++i) {
    archivo->paginaEnRanura[i] = PAGINA_AUSENTE;
    archivo->ranuraSucia[i] = 0;
  }
  archivo->fallo = false;
  agregarALista(archivo);
  if (!cierreAlSalirRegistrado) {
    cierreAlSalirRegistrado = true;
    std::atexit(cerrarArchivosPaginadosAbiertos);
  }
  return archivo;
}

namespace detalle {

unsigned char* cargarPagina(ArchivoPaginado* archivo, std::uint64_t pagina, std::uint32_t ranura) {
  if (archivo->fallo || !devolverRanura(archivo, ranura)) {
    return nullptr;
  }
  unsigned char* datos = archivo->paginas + std::size_t{ranura} * BYTES_POR_PAGINA;
  const std::uint64_t inicio = pagina * BYTES_POR_PAGINA;
  // A page wholly beyond what the disk holds has nothing to read.
  if (inicio >= archivo->tamanoEnDisco) {
    std::memset(datos, 0, BYTES_POR_PAGINA);
  } else if (!leerTodo(archivo->descriptor, datos, BYTES_POR_PAGINA, inicio)) {
    archivo->paginaEnRanura[ranura] = PAGINA_AUSENTE;
    archivo->fallo = true;
    return nullptr;
  }
  archivo->paginaEnRanura[ranura] = pagina;
  return datos;
}

// A record that straddles two pages (only at offsets that are not a
// multiple of 8), byte by byte.
int leerRegistroPartido(ArchivoPaginado* archivo, std::uint64_t* valor) {
  unsigned char bytes[BYTES_POR_REGISTRO];
  for (std::size_t i = 0; i < BYTES_POR_REGISTRO; ++i) {
    const std::uint64_t posicion = archivo->posicion + i;
    std::uint32_t ranura;
    const unsigned char* datos = pagina(archivo, posicion / BYTES_POR_PAGINA, &ranura);
    if (datos == nullptr) {
      return 0;
    }
    bytes[i] = datos[posicion % BYTES_POR_PAGINA];
  }
  std::memcpy(valor, bytes, BYTES_POR_REGISTRO);
  archivo->posicion += BYTES_POR_REGISTRO;
  return 1;
}

int escribirRegistroPartido(ArchivoPaginado* archivo, std::uint64_t valor) {
  unsigned char bytes[BYTES_POR_REGISTRO];
  std::memcpy(bytes, &valor, BYTES_POR_REGISTRO);
  for (std::size_t i = 0; i < BYTES_POR_REGISTRO; ++i) {
    const std::uint64_t posicion = archivo->posicion + i;
    std::uint32_t ranura;
    unsigned char* datos = pagina(archivo, posicion / BYTES_POR_PAGINA, &ranura);
    if (datos == nullptr) {
      return 0;
    }
    datos[posicion % BYTES_POR_PAGINA] = bytes[i];
    archivo->ranuraSucia[ranura] = 1;
    archivo->tamano = std::max(archivo->tamano, posicion + 1);
  }
  archivo->posicion += BYTES_POR_REGISTRO;
  return 1;
}

}  // namespace detalle

int vaciarArchivoPaginado(ArchivoPaginado* archivo) {
  // Every slot is tried even after one fails: with the disk full or a size
  // limit reached, the pages below the limit still reach the file.
  for (std::uint32_t ranura = 0; ranura < archivo->numeroDeRanuras; ++ranura) {
    devolverRanura(archivo, ranura);
  }
  return archivo->fallo ? 0 : 1;
}

namespace {

// Closes the descriptor and releases the handle; false if the close fails.
bool liberarArchivo(ArchivoPaginado* archivo) {
  const bool cerrado = close(archivo->descriptor) == 0;
  quitarDeLista(archivo);
  std::free(archivo->paginas);
  std::free(archivo->paginaEnRanura);
  std::free(archivo->ranuraSucia);
  std::free(archivo);
  return cerrado;
}

}  // namespace

int cerrarArchivoPaginado(ArchivoPaginado* archivo) {
  const int vaciado = vaciarArchivoPaginado(archivo);
  return liberarArchivo(archivo) && vaciado == 1 ? 1 : 0;
}

void descartarArchivoPaginado(ArchivoPaginado* archivo) { liberarArchivo(archivo); }

void cerrarArchivosPaginadosAbiertos() {
  while (archivosAbiertos != nullptr) {
    cerrarArchivoPaginado(archivosAbiertos);
  }
}

}  // namespace atractores::disco

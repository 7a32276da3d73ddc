#include "atractoresECAEnDisco/archivoPaginado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>

#include "libAtractores/descriptores.h"
#include "libAtractores/memoria.h"

namespace atractores::disco {

namespace {

// Every file open through this module, for cerrarArchivosPaginadosAbiertos.
ArchivoPaginado* archivosAbiertos = nullptr;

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

// Writes slot `ranura` back if it holds writes, together with the run of
// slots after it that hold writes to the pages after its page (one write for
// a stream): the bytes of those pages that lie inside the file. A failure
// marks the file as failed.
bool devolverRanura(ArchivoPaginado* archivo, std::uint32_t ranura) {
  if (archivo->ranuraSucia[ranura] == 0) {
    return true;
  }
  const std::uint64_t primera = archivo->paginaEnRanura[ranura];
  std::uint32_t fin = ranura + 1;
  while (fin < archivo->numeroDeRanuras && archivo->ranuraSucia[fin] == 1 &&
         archivo->paginaEnRanura[fin] == primera + (fin - ranura)) {
    ++fin;
  }
  const std::uint64_t inicio = primera * BYTES_POR_PAGINA;
  const std::uint64_t final = std::min<std::uint64_t>(inicio + (fin - ranura) * BYTES_POR_PAGINA, archivo->tamano);
  const unsigned char* datos = archivo->paginas + std::size_t{ranura} * BYTES_POR_PAGINA;
  const auto bytes = static_cast<std::size_t>(final - inicio);
  if (escribirCompleto(archivo->descriptor, datos, bytes, static_cast<std::int64_t>(inicio)) != bytes) {
    archivo->fallo = true;
    return false;
  }
  for (std::uint32_t r = ranura; r < fin; ++r) {
    archivo->ranuraSucia[r] = 0;
  }
  archivo->tamanoEnDisco = std::max(archivo->tamanoEnDisco, final);
  return true;
}

}  // namespace

ArchivoPaginado* abrirArchivoPaginado(const char* ruta, std::uint32_t paginasEnCache, bool truncar) {
  // Never a wait on a FIFO, and nothing but a regular file: a device in its
  // place would take every byte and keep none.
  struct stat estado {};
  const int descriptor = abrirArchivoRegular(ruta, O_RDWR | O_CREAT | (truncar ? O_TRUNC : 0), &estado);
  if (descriptor < 0) {
    return nullptr;
  }
  const off_t fin = lseek(descriptor, 0, SEEK_END);
  auto* archivo = static_cast<ArchivoPaginado*>(reservarMemoria(sizeof(ArchivoPaginado)));
  archivo->descriptor = descriptor;
  archivo->posicion = 0;
  archivo->tamano = fin > 0 ? static_cast<std::uint64_t>(fin) : 0;
  archivo->tamanoEnDisco = archivo->tamano;
  archivo->numeroDeRanuras = std::bit_ceil(std::max<std::uint32_t>(paginasEnCache, 1));
  // Untouched slots cost no resident memory: a small file only ever uses
  // the slots of its own pages. The pages are aligned for huge pages, which
  // keeps the random walks over a large cache from missing the TLB.
  archivo->paginas = static_cast<unsigned char*>(reservarMemoriaPorNodo(archivo->numeroDeRanuras, BYTES_POR_PAGINA));
  archivo->paginaEnRanura =
      static_cast<std::uint64_t*>(reservarMemoria(std::size_t{archivo->numeroDeRanuras} * sizeof(std::uint64_t)));
  archivo->ranuraSucia = static_cast<unsigned char*>(reservarMemoria(archivo->numeroDeRanuras));
  for (std::uint32_t i = 0; i < archivo->numeroDeRanuras; ++i) {
    archivo->paginaEnRanura[i] = PAGINA_AUSENTE;
    archivo->ranuraSucia[i] = 0;
  }
  archivo->fallo = false;
  agregarALista(archivo);
  return archivo;
}

namespace detalle {

unsigned char* cargarPagina(ArchivoPaginado* archivo, std::uint64_t numeroDePagina, std::uint32_t ranura) {
  if (archivo->fallo || !devolverRanura(archivo, ranura)) {
    return nullptr;
  }
  unsigned char* datos = archivo->paginas + std::size_t{ranura} * BYTES_POR_PAGINA;
  const std::uint64_t inicio = numeroDePagina * BYTES_POR_PAGINA;
  // A page wholly beyond what the disk holds has nothing to read.
  if (inicio >= archivo->tamanoEnDisco) {
    std::memset(datos, 0, BYTES_POR_PAGINA);
  } else {
    const std::int64_t leidos = leerCompleto(archivo->descriptor, datos, BYTES_POR_PAGINA, static_cast<std::int64_t>(inicio));
    if (leidos < 0) {
      archivo->paginaEnRanura[ranura] = PAGINA_AUSENTE;
      archivo->fallo = true;
      return nullptr;
    }
    // Past the end of the file the page reads as zeros.
    std::memset(datos + leidos, 0, BYTES_POR_PAGINA - static_cast<std::size_t>(leidos));
  }
  archivo->paginaEnRanura[ranura] = numeroDePagina;
  return datos;
}

}  // namespace detalle

int escribirRegistros(ArchivoPaginado* archivo, const std::uint64_t* valores, std::size_t cuantos) {
  while (cuantos > 0) {
    if (archivo->fallo) {
      return 0;
    }
    const std::uint64_t posicion = archivo->posicion;
    const std::uint64_t desplazamiento = posicion % BYTES_POR_PAGINA;
    const std::size_t enLaPagina =
        std::min<std::size_t>(cuantos, (BYTES_POR_PAGINA - desplazamiento) / BYTES_POR_REGISTRO);
    std::uint32_t ranura;
    unsigned char* datos = detalle::pagina(archivo, posicion / BYTES_POR_PAGINA, &ranura);
    if (datos == nullptr) {
      return 0;
    }
    std::memcpy(datos + desplazamiento, valores, enLaPagina * BYTES_POR_REGISTRO);
    archivo->ranuraSucia[ranura] = 1;
    archivo->posicion = posicion + enLaPagina * BYTES_POR_REGISTRO;
    archivo->tamano = std::max(archivo->tamano, archivo->posicion);
    valores += enLaPagina;
    cuantos -= enLaPagina;
  }
  return 1;
}

int escribirRegistrosEnDisco(ArchivoPaginado* archivo, const std::uint64_t* valores, std::size_t cuantos) {
  if (archivo->fallo) {
    return 0;
  }
  const std::uint64_t inicio = archivo->posicion;
  const std::uint64_t fin = inicio + std::uint64_t{cuantos} * BYTES_POR_REGISTRO;
  for (std::uint32_t ranura = 0; ranura < archivo->numeroDeRanuras; ++ranura) {
    const std::uint64_t pagina = archivo->paginaEnRanura[ranura];
    if (pagina == PAGINA_AUSENTE || pagina * BYTES_POR_PAGINA >= fin || (pagina + 1) * BYTES_POR_PAGINA <= inicio) {
      continue;
    }
    // Its records outside the range reach the disk before it is dropped.
    if (!devolverRanura(archivo, ranura)) {
      return 0;
    }
    archivo->paginaEnRanura[ranura] = PAGINA_AUSENTE;
  }
  const std::size_t bytes = cuantos * BYTES_POR_REGISTRO;
  if (escribirCompleto(archivo->descriptor, valores, bytes, static_cast<std::int64_t>(inicio)) != bytes) {
    archivo->fallo = true;
    return 0;
  }
  archivo->posicion = fin;
  archivo->tamano = std::max(archivo->tamano, fin);
  archivo->tamanoEnDisco = std::max(archivo->tamanoEnDisco, fin);
  return 1;
}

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

void cerrarArchivosPaginadosAbiertos() {
  while (archivosAbiertos != nullptr) {
    cerrarArchivoPaginado(archivosAbiertos);
  }
}

}  // namespace atractores::disco

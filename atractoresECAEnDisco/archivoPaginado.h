// Files of 8-byte records read and written one record at a time, through a
// small cache of pages kept for each open file.
//
// The diagram on disk reaches every per-node value by a seek and one 8-byte
// access; at n = 24 that is hundreds of millions of accesses per rule. Here a
// seek only sets the position, and an access touches the file only when its
// page is not in the cache: the page is then read with one positioned read,
// and the page it displaces is written back first if it holds writes. The
// cache of a file is a fixed number of pages given when it is opened, so the
// memory held does not depend on how large the file grows.
//
// Cache layout: slot s holds at most one page; page p may only live in slot
// p mod S, S the number of slots (a power of two, so the slot is p & (S-1)),
// so a file that fits in its slots never misses twice on the same page, and
// a larger one is cached like a direct-mapped processor cache.
//
//    file:  | page 0 | page 1 | ... | page S | page S+1 | ...
//    slots: | 0      | 1      | ... | 0      | 1        | ...
//
// A file written from start to end fills the slots in order; when a page
// displaces a slot that holds writes, the run of slots after it that hold
// the pages after it goes back to the disk in the same write, so that a
// sequential stream costs one system call per S pages, not one per page.
//
// Records lie at offsets that are multiples of 8 (a precondition of every
// read and write), so a record never straddles two pages.
//
// Guarantees: a read sees every earlier write to the same file; closing
// (cerrarArchivoPaginado or cerrarArchivosPaginadosAbiertos) and
// vaciarArchivoPaginado put every written record on disk. A write-back that
// fails marks the file as failed: from then on every read and write of it
// returns 0, and flushing and closing return 0, so that a record that did
// not reach the disk is never taken for written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "libAtractores/formatoDeResultados.h"

namespace atractores::disco {

inline constexpr std::size_t BYTES_POR_PAGINA = 4096;
static_assert(BYTES_POR_PAGINA % BYTES_POR_REGISTRO == 0, "a record never straddles two pages at aligned offsets");

struct ArchivoPaginado {
  int descriptor;
  std::uint64_t posicion;         // where the next read or write goes
  std::uint64_t tamano;           // bytes of the file, counting writes still in the cache
  std::uint64_t tamanoEnDisco;    // bytes that the file on disk holds
  std::uint32_t numeroDeRanuras;  // a power of two
  unsigned char* paginas;         // owned; numeroDeRanuras * BYTES_POR_PAGINA bytes
  std::uint64_t* paginaEnRanura;  // owned; the page held by each slot, or PAGINA_AUSENTE
  unsigned char* ranuraSucia;     // owned; 1 where the slot holds writes not yet on disk
  bool fallo;                     // a read or write-back did not complete
  ArchivoPaginado* anterior;      // the list of open files, for cerrarArchivosPaginadosAbiertos
  ArchivoPaginado* siguiente;
};

inline constexpr std::uint64_t PAGINA_AUSENTE = ~std::uint64_t{0};

// Opens `ruta` for reading and writing, created if missing and truncated to
// length 0 (`truncar`) or kept as it is, with a cache of `paginasEnCache`
// pages rounded up to a power of two (at least 1). Returns nullptr when the file cannot be opened or is
// not a regular file (a FIFO or a device in its place; a FIFO is never waited on); ends the program
// like reservarMemoria when the cache cannot be allocated.
ArchivoPaginado* abrirArchivoPaginado(const char* ruta, std::uint32_t paginasEnCache, bool truncar = true);

// Moves the position to byte `posicion` from the start, a multiple of 8.
// Cannot fail; a read beyond the end fails later.
inline void buscarEnArchivoPaginado(ArchivoPaginado* archivo, std::uint64_t posicion) { archivo->posicion = posicion; }

inline std::uint64_t posicionEnArchivoPaginado(const ArchivoPaginado* archivo) { return archivo->posicion; }

// 1 if a read or a write-back of the file has failed since it was opened.
inline int archivoPaginadoHaFallado(const ArchivoPaginado* archivo) { return archivo->fallo ? 1 : 0; }

namespace detalle {

// The slot of page `pagina`, loaded into the cache if needed (writing back
// what it displaces). nullptr after a failure.
unsigned char* cargarPagina(ArchivoPaginado* archivo, std::uint64_t numeroDePagina, std::uint32_t ranura);

inline unsigned char* pagina(ArchivoPaginado* archivo, std::uint64_t numeroDePagina, std::uint32_t* ranura) {
  *ranura = static_cast<std::uint32_t>(numeroDePagina & (archivo->numeroDeRanuras - 1));
  if (archivo->paginaEnRanura[*ranura] == numeroDePagina) {
    return archivo->paginas + std::size_t{*ranura} * BYTES_POR_PAGINA;
  }
  return cargarPagina(archivo, numeroDePagina, *ranura);
}

}  // namespace detalle

// Reads the 8-byte little-endian record at the position into `valor` and
// moves the position past it. Returns 1, or 0 leaving `valor` and the
// position unchanged when fewer than 8 bytes lie there or the file has failed.
inline int leerRegistro(ArchivoPaginado* archivo, std::uint64_t* valor) {
  const std::uint64_t posicion = archivo->posicion;
  if (archivo->fallo || posicion + BYTES_POR_REGISTRO > archivo->tamano) {
    return 0;
  }
  const std::uint64_t desplazamiento = posicion % BYTES_POR_PAGINA;
  std::uint32_t ranura;
  const unsigned char* datos = detalle::pagina(archivo, posicion / BYTES_POR_PAGINA, &ranura);
  if (datos == nullptr) {
    return 0;
  }
  std::memcpy(valor, datos + desplazamiento, BYTES_POR_REGISTRO);
  archivo->posicion = posicion + BYTES_POR_REGISTRO;
  return 1;
}

// Writes `valor` as an 8-byte little-endian record at the position (over
// what lies there, or extending the file) and moves the position past it.
// Returns 1 once the record is in the cache, 0 when the file has failed; a
// failure of its later write-back is reported by the flush or the close.
inline int escribirRegistro(ArchivoPaginado* archivo, std::uint64_t valor) {
  const std::uint64_t posicion = archivo->posicion;
  if (archivo->fallo) {
    return 0;
  }
  const std::uint64_t desplazamiento = posicion % BYTES_POR_PAGINA;
  std::uint32_t ranura;
  unsigned char* datos = detalle::pagina(archivo, posicion / BYTES_POR_PAGINA, &ranura);
  if (datos == nullptr) {
    return 0;
  }
  std::memcpy(datos + desplazamiento, &valor, BYTES_POR_REGISTRO);
  archivo->ranuraSucia[ranura] = 1;
  archivo->posicion = posicion + BYTES_POR_REGISTRO;
  if (archivo->posicion > archivo->tamano) {
    archivo->tamano = archivo->posicion;
  }
  return 1;
}

// Writes the `cuantos` records of `valores` from the position on, as that many
// escribirRegistro would, a page at a time. Returns 1 once they are all in
// the cache, 0 when the file has failed (some may have been written).
int escribirRegistros(ArchivoPaginado* archivo, const std::uint64_t* valores, std::size_t cuantos);

// Writes the `cuantos` records of `valores` from the position on, as
// escribirRegistros would, but straight to the disk in one write: the cached
// pages they overlap are written back first and then dropped, so that later
// reads see them. For long runs that nothing reads soon. Returns 1 once they
// are on disk, 0 when the file has failed or the write does not complete
// (the file is failed then).
int escribirRegistrosEnDisco(ArchivoPaginado* archivo, const std::uint64_t* valores, std::size_t cuantos);

// Writes back every page that holds writes. Returns 1 when every record
// written to the file so far is on disk, 0 otherwise. The pages stay cached.
int vaciarArchivoPaginado(ArchivoPaginado* archivo);

// Flushes, closes and releases the file. Returns what the flush returned
// (0 also when the close itself fails). The handle is gone either way.
int cerrarArchivoPaginado(ArchivoPaginado* archivo);

// Flushes and closes every file still open: the files of a rule that
// failed, which the program closes this way before it ends.
void cerrarArchivosPaginadosAbiertos();

}  // namespace atractores::disco

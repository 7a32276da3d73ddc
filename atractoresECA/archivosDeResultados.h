// The result directory of one rule and its four result files, written from
// a diagram held in memory and read back. Every program of the system leaves
// these files in this layout.
//
// Directory: resultados/n<size>/r<rule>/ under the working directory.
// Files, each a plain sequence of unsigned 64-bit little-endian records:
//
//   nodosSiguientes.nod  record k = successor of node k        8 * 2^N bytes
//   niveles.niv          record k = level of node k            8 * 2^N bytes
//   atractores.met       A, then (L(i), O(i)) for i = 0..A-1    8 + 16 * A bytes
//   atractores.atr       the attractors' nodes back to back     8 * sum L(i) bytes
//
// L(i) is the number of nodes of attractor i and O(i) the byte offset of its
// first node in atractores.atr: O(0) = 0, O(i+1) = O(i) + 8 * L(i).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "arreglosDinamicos.h"
#include "nombresDeResultados.h"

namespace atractores {

static_assert(std::endian::native == std::endian::little, "result records are written as they lie in memory");
static_assert(sizeof(std::uint64_t) == 8, "one record is 8 bytes");

// Room for the directory path of the longest accepted size and rule,
// "resultados/n24/r184" or "resultados/n5/rLIFE", and its terminator.
inline constexpr std::size_t LONGITUD_DE_RUTA_DE_DIRECTORIO = 21;


// Creates "resultados", "resultados/n<tamano>" and "resultados/n<tamano>/r<regla>"
// one after another, ignoring whether each already exists, and leaves the
// last path (without a final '/') in `ruta`. Returns 1, or 0 without creating
// anything when the path does not fit in LONGITUD_DE_RUTA_DE_DIRECTORIO.
int crearDirectorioDeResultados(char (&ruta)[LONGITUD_DE_RUTA_DE_DIRECTORIO], std::uint32_t tamano,
                                const char* regla);

// Writes the four result files into `directorio`, with the section headers
// and the confirmation or failure line of each file on standard output.
// Returns 0 when a file cannot be created or the count of atractores.met
// cannot be written; 1 otherwise, also after a short write that it reported.
// No file stays open on any way out.
int escribirArchivosDeResultados(const char* directorio, std::uint64_t numeroDeNodos,
                                 const std::uint64_t* idDeNodosSiguientes, const std::uint64_t* niveles,
                                 const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores);

// Opens `rutaDeMetadatos` and prints the number of attractors in its first
// record. Returns 1, or 0 after a line saying that the file could not be
// opened or that it holds no count.
int leerNumeroDeAtractores(const char* rutaDeMetadatos);

// Prints every node with its successor and level, then every attractor.
void imprimirNodosYAtractores(std::uint64_t numeroDeNodos, const std::uint64_t* idDeNodosSiguientes,
                              const std::uint64_t* niveles,
                              const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores);

}  // namespace atractores

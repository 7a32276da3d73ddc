// The writer of one rule's result directory and its four result files,
// from a diagram held in memory, and the reading back of the count of
// attractors. The format is drawn in formatoDeResultados.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "libAtractores/arreglosDinamicos.h"
#include "libAtractores/formatoDeResultados.h"

namespace atractores {

// Creates "resultados", "resultados/n<tamano>" and "resultados/n<tamano>/r<regla>"
// one after another, ignoring whether each already exists, and leaves the
// last path (without a final '/') in `ruta`. Returns 1, or 0 without creating
// anything when the path does not fit in LONGITUD_DE_RUTA_DE_DIRECTORIO.
int crearDirectorioDeResultados(char (&ruta)[LONGITUD_DE_RUTA_DE_DIRECTORIO], std::uint32_t tamano,
                                const char* regla);

// The same three directories for a rule name of any length; returns the last
// path. Whether they could be created shows when the files are written.
std::string crearDirectorioDeResultados(std::uint32_t tamano, const std::string& regla);

// Writes the four result files into `directorio`, with the section headers
// and the confirmation or failure line of each file on `mensajes` (standard
// output unless another stream is given: a worker's text in memory). A
// file of an earlier run is written over and cut to its new size; a file
// that is not a regular one (a FIFO, a device) cannot be created. A file
// whose write fails is cut to the bytes that reached it and reported as not
// written; so is atractores.met when atractores.atr cannot be created, and
// when atractores.atr fails, atractores.met is cut to the count and the
// entries of the attractors whose every node reached atractores.atr.
// Returns 0 when a file cannot be created or the count of atractores.met
// cannot be written; 1 otherwise, also after a short write that it reported.
// No file stays open on any way out.
int escribirArchivosDeResultados(const char* directorio, std::uint64_t numeroDeNodos,
                                 const std::uint64_t* idDeNodosSiguientes, const std::uint64_t* niveles,
                                 const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                                 std::FILE* mensajes = stdout);

// The same four files in the same order, without a word on standard output.
// Returns 1 when all four were created and every record reached them, or 0
// with `*archivoFallido` the description (DESCRIPCION_DE_...) of the first
// file that could not be created or written whole. No file stays open.
int escribirArchivosDeResultadosEnSilencio(const char* directorio, std::uint64_t numeroDeNodos,
                                           const std::uint64_t* idDeNodosSiguientes, const std::uint64_t* niveles,
                                           const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                                           const char** archivoFallido);

// Opens `rutaDeMetadatos` and prints the number of attractors in its first
// record. Returns 1, or 0 after a line saying that the file could not be
// opened (also when it is not a regular file; it never waits on a FIFO) or
// that it holds no count.
int leerNumeroDeAtractores(const char* rutaDeMetadatos);

// Prints every node with its successor and level, then every attractor.
void imprimirNodosYAtractores(std::uint64_t numeroDeNodos, const std::uint64_t* idDeNodosSiguientes,
                              const std::uint64_t* niveles,
                              const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores);

}  // namespace atractores

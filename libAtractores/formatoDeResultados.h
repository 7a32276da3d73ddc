// The result format of the system: the directory of one rule, its four
// files and their records, as every program writes them and the reader of
// result directories reads them back.
//
// Directory: resultados/n<size>/r<rule>/ under the working directory, where
// size is the number of cells (n for the ring, L for the L x L torus) and
// rule the rule number, or the rule name for Life ("LIFE").
//
// Files, each a plain sequence of unsigned 64-bit little-endian records with
// no other header:
//
//   nodosSiguientes.nod  record k = successor of node k        8 * 2^N bytes
//   niveles.niv          record k = level of node k            8 * 2^N bytes
//   atractores.met       A, then (L(i), O(i)) for i = 0..A-1    8 + 16 * A bytes
//   atractores.atr       the attractors' nodes back to back     8 * sum L(i) bytes
//
// N is the number of cells, L(i) the number of nodes of attractor i and O(i)
// the byte offset of its first node in atractores.atr: O(0) = 0,
// O(i+1) = O(i) + 8 * L(i).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace atractores {

// Records are written and read as they lie in memory.
static_assert(std::endian::native == std::endian::little, "result records are little-endian as they lie in memory");
inline constexpr std::uint64_t BYTES_POR_REGISTRO = sizeof(std::uint64_t);
static_assert(BYTES_POR_REGISTRO == 8, "one record is 8 bytes");

inline constexpr const char* NOMBRE_DE_NODOS_SIGUIENTES = "nodosSiguientes.nod";
inline constexpr const char* NOMBRE_DE_NIVELES = "niveles.niv";
inline constexpr const char* NOMBRE_DE_METADATOS = "atractores.met";
inline constexpr const char* NOMBRE_DE_VALORES = "atractores.atr";

// How the console names each file in the lines "Archivo de <descripcion>
// escrito correctamente." and their failures.
inline constexpr const char* DESCRIPCION_DE_NODOS_SIGUIENTES = "ID de nodos siguientes";
inline constexpr const char* DESCRIPCION_DE_NIVELES = "niveles";
inline constexpr const char* DESCRIPCION_DE_METADATOS = "metadatos de atractores";
inline constexpr const char* DESCRIPCION_DE_VALORES = "valores de atractores";

// The directory below the working directory that holds every size's results.
inline constexpr const char* DIRECTORIO_DE_RESULTADOS = "resultados";

// Length of "resultados/n<tamano>/r<regla>" for a size and a rule name of
// `longitudDeRegla` characters.
constexpr std::size_t longitudDeRutaDeResultados(std::uint32_t tamano, std::size_t longitudDeRegla) {
  std::size_t cifras = 1;
  while (tamano >= 10) {
    tamano /= 10;
    ++cifras;
  }
  return std::char_traits<char>::length(DIRECTORIO_DE_RESULTADOS) + 2 + cifras + 2 + longitudDeRegla;
}

// Room for the directory path of the longest accepted size and rule, and its
// terminator.
inline constexpr std::size_t LONGITUD_DE_RUTA_DE_DIRECTORIO = 21;
static_assert(longitudDeRutaDeResultados(24, 3) < LONGITUD_DE_RUTA_DE_DIRECTORIO,
              "resultados/n24/r255, the longest ring path, fits");
static_assert(longitudDeRutaDeResultados(5, 4) < LONGITUD_DE_RUTA_DE_DIRECTORIO,
              "resultados/n5/rLIFE, the longest torus path, fits");

// "resultados/n<tamano>": the directory of one size's rules. The one place
// where the result paths are composed, with rutaDeResultados below.
inline std::string rutaDelTamano(std::uint32_t tamano) {
  return std::string(DIRECTORIO_DE_RESULTADOS) + "/n" + std::to_string(tamano);
}

// "resultados/n<tamano>/r<regla>" (no final '/'): the directory of one rule.
inline std::string rutaDeResultados(std::uint32_t tamano, const std::string& regla) {
  return rutaDelTamano(tamano) + "/r" + regla;
}

// Writes rutaDeResultados(tamano, regla) into `ruta`. Returns 1, or 0 with
// `ruta` empty when the path does not fit. Cannot fail otherwise.
inline int escribirRutaDeResultados(char (&ruta)[LONGITUD_DE_RUTA_DE_DIRECTORIO], std::uint32_t tamano,
                                    const char* regla) {
  const std::string completa = rutaDeResultados(tamano, regla);
  if (completa.size() >= sizeof ruta) {
    ruta[0] = '\0';
    return 0;
  }
  std::memcpy(ruta, completa.c_str(), completa.size() + 1);
  return 1;
}

// The numbered rule's directory.
inline std::string rutaDeResultados(std::uint32_t tamano, std::uint32_t numeroDeRegla) {
  return rutaDeResultados(tamano, std::to_string(numeroDeRegla));
}

// "<directorio>/<nombre>": a file or directory inside a result directory.
inline std::string rutaEnDirectorio(const std::string& directorio, const char* nombre) {
  return directorio + "/" + nombre;
}

}  // namespace atractores

/*
 * Takes the rule and the size from the last two parts of a directory's name and compares the
 * successors file in it with that rule before the results are read. leerResultadosComprobados runs
 * the check and then the reader; comprobarReglaDelDirectorio compares the file's size first and
 * then its records, by the routine for the ring or for Life. A 0 means a contradiction already
 * reported on the way; a file that cannot be judged gives 1 and is left to the reader.
 */
#include "filaDeRegla/reglaDelDirectorio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>

#include "libAtractores/argumentos.h"
#include "libAtractores/descriptores.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/idioma.h"
#include "libAtractores/lineaDeFalla.h"
#include "nucleo/automataElemental.h"
#include "nucleo/reglaTotalistica.h"

namespace atractores {

namespace {

// Largest size read from a name; far above what the reader accepts.
constexpr std::uint32_t TAMANO_MAXIMO_NOMBRADO = 999999;
constexpr std::uint32_t NUMERO_MAXIMO_DE_REGLA = 255;

// `texto` as a decimal number written without leading zeros, at most `maximo`.
bool leerNumero(std::string_view texto, std::uint32_t maximo, std::uint32_t* valor) {
  std::uint64_t v = 0;
  // Each number has one accepted spelling: 0 passes, 010 does not. *valor is left alone on
  // failure, and the cast below loses nothing because the maximum has 32 bits.
  if ((texto.size() > 1 && texto[0] == '0') || leerDecimal(texto, maximo, &v) != 1) {
    return false;
  }
  *valor = static_cast<std::uint32_t>(v);
  return true;
}

// The last part of `ruta` without it; `ruta` loses it and the '/' before it.
std::string_view quitarUltimaParte(std::string_view* ruta) {
  // From res/n10/r30 it returns r30 and leaves res/n10; without a '/' it returns the whole and
  // leaves an empty view. The part still points into the caller's text.
  const std::size_t barra = ruta->rfind('/');
  const std::string_view parte = barra == std::string_view::npos ? *ruta : ruta->substr(barra + 1);
  *ruta = barra == std::string_view::npos ? std::string_view() : ruta->substr(0, barra);
  return parte;
}

unsigned long long ull(std::uint64_t v) { return static_cast<unsigned long long>(v); }

// One line for the first node whose successor is not the rule's.
int compararSucesor(const std::string& ruta, std::uint64_t nodo, std::uint64_t delArchivo, std::uint64_t deLaRegla,
                    const std::string& nombreDeRegla) {
  if (delArchivo == deLaRegla) {
    return 1;
  }
  informarFalla(enIdioma("%s, registro %llu: el sucesor del nodo %llu es %llu; la regla %s da %llu.\n",
                         "%s, record %llu: the successor of node %llu is %llu; the rule %s gives %llu.\n"),
                ruta.c_str(), ull(nodo),
              ull(nodo), ull(delArchivo), nombreDeRegla.c_str(), ull(deLaRegla));
  return 0;
}

// The records of nodosSiguientes.nod, a block at a time, straight from the
// file: the rule's check runs before the reader keeps anything.
struct SucesoresDelArchivo {
  std::FILE* archivo;
  std::uint64_t bloque[4096];
  std::size_t cuantos;
  std::size_t posicion;
};

// The next record into *valor; false at the end of the file (its size is
// known to be whole records) or when it cannot be read.
bool leerSucesor(SucesoresDelArchivo* e, std::uint64_t* valor) {
  // Equal counters mean that the block is used up, which is also the starting state of 0 and 0, so
  // the first call reads. A short last block is covered by cuantos.
  if (e->posicion == e->cuantos) {
    e->cuantos = std::fread(e->bloque, BYTES_POR_REGISTRO, std::size(e->bloque), e->archivo);
    e->posicion = 0;
    if (e->cuantos == 0) {
      return false;
    }
  }
  *valor = e->bloque[e->posicion++];
  return true;
}

int comprobarSucesoresDeAnillo(const std::string& ruta, SucesoresDelArchivo* e, std::uint64_t numeroDeNodos,
                               const ReglaDelDirectorio& regla) {
  const ReglaCompilada compilada = compilarReglaElemental(regla.numero, regla.tamano);
  const std::string nombre = std::to_string(regla.numero);
  std::uint64_t valor = 0;
  for (std::uint64_t k = 0; k < numeroDeNodos && leerSucesor(e, &valor); ++k) {
    if (compararSucesor(ruta, k, valor, sucesorPorBits(compilada, k), nombre) != 1) {
      return 0;
    }
  }
  return 1;
}

int comprobarSucesoresDeLife(const std::string& ruta, SucesoresDelArchivo* e, std::uint64_t numeroDeNodos,
                             const ReglaDelDirectorio& regla) {
  const TablaDeFilas tabla = compilarReglaTotalistica(regla.tamano, REGLA_LIFE);
  // Runs of nodes that share every row but the last (2^L of them at a time).
  constexpr std::uint64_t BLOQUE = 4096;
  // A multiple of the largest 2^L is also a multiple of the smaller ones, so one check serves each
  // side: at L = 4 a block is 256 runs of 16 nodes.
  static_assert(BLOQUE % (std::uint64_t{1} << LONGITUD_DE_LADO_MAXIMA) == 0, "whole runs of the row table");
  std::uint64_t sucesores[BLOQUE];
  std::uint64_t valor = 0;
  for (std::uint64_t inicio = 0; inicio < numeroDeNodos; inicio += BLOQUE) {
    // Small diagrams do not fill a block: a 3 x 3 torus has 2^9 = 512 nodes.
    const std::uint64_t cuantos = std::min(BLOQUE, numeroDeNodos - inicio);
    sucesoresPorFilas(tabla, inicio, cuantos, sucesores);
    for (std::uint64_t j = 0; j < cuantos && leerSucesor(e, &valor); ++j) {
      if (compararSucesor(ruta, inicio + j, valor, sucesores[j], NOMBRE_DE_REGLA_LIFE) != 1) {
        return 0;
      }
    }
  }
  return 1;
}

}  // namespace

ReglaDelDirectorio leerReglaDelDirectorio(const char* directorio) {
  std::string_view ruta = directorio;
  // Trailing slashes would make the last part empty; the size test keeps a lone '/' from being
  // emptied.
  while (ruta.size() > 1 && ruta.back() == '/') {
    ruta.remove_suffix(1);
  }
  const std::string_view deLaRegla = quitarUltimaParte(&ruta);
  const std::string_view delTamano = quitarUltimaParte(&ruta);
  ReglaDelDirectorio regla{TipoDeRegla::NINGUNA, 0, 0};
  if (!delTamano.starts_with('n') || !deLaRegla.starts_with('r') ||
      !leerNumero(delTamano.substr(1), TAMANO_MAXIMO_NOMBRADO, &regla.tamano)) {
    return {TipoDeRegla::NINGUNA, 0, 0};
  }
  if (deLaRegla.substr(1) == NOMBRE_DE_REGLA_LIFE) {
    regla.tipo = TipoDeRegla::LIFE;
  } else if (leerNumero(deLaRegla.substr(1), NUMERO_MAXIMO_DE_REGLA, &regla.numero)) {
    regla.tipo = TipoDeRegla::ANILLO;
  } else {
    // regla.tamano is already filled here, so a blank value is returned instead.
    return {TipoDeRegla::NINGUNA, 0, 0};
  }
  return regla;
}

// A name can give sizes up to 999999, so this bounds what reaches the rule compilers and the row
// table.
bool sePuedeComprobarLaRegla(const ReglaDelDirectorio& regla) {
  switch (regla.tipo) {
    case TipoDeRegla::ANILLO: return regla.tamano >= 2 && regla.tamano <= NUMERO_MAXIMO_DE_CELDAS_LEIDAS;
    case TipoDeRegla::LIFE:
      return regla.tamano >= LONGITUD_DE_LADO_MINIMA && regla.tamano <= LONGITUD_DE_LADO_MAXIMA;
    case TipoDeRegla::NINGUNA: break;
  }
  return false;
}

int comprobarReglaDelDirectorio(const char* directorio, const ReglaDelDirectorio& regla) {
  std::string ruta = directorio;
  if (!ruta.empty() && ruta.back() != '/') {
    ruta += '/';
  }
  ruta += NOMBRE_DE_NODOS_SIGUIENTES;
  struct stat estado {};
  const int descriptor = abrirArchivoRegular(ruta.c_str(), O_RDONLY, &estado);
  // fdopen takes the descriptor over on success; on failure it is still open and has to be closed
  // here.
  std::FILE* archivo = descriptor >= 0 ? fdopen(descriptor, "rb") : nullptr;
  if (archivo == nullptr) {
    // The reader says what is wrong with a file it cannot read.
    if (descriptor >= 0) {
      close(descriptor);
    }
    return 1;
  }
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> cierre(archivo, std::fclose);
  const std::uint64_t tamano = static_cast<std::uint64_t>(estado.st_size);
  const std::uint64_t registros = tamano / BYTES_POR_REGISTRO;
  // A diagram has 2^N records. A single record would pass as 2^0, so it is excluded apart; an
  // empty file fails the power test, as 0 has no bit set.
  if (tamano % BYTES_POR_REGISTRO != 0 || !std::has_single_bit(registros) || registros < 2) {
    return 1;  // no diagram of any size: the reader names the size
  }
  // The trailing zeros of a power of two are its exponent: 8192 bytes are 1024 records of 8, so N
  // = 10.
  const std::uint32_t delArchivo = static_cast<std::uint32_t>(std::countr_zero(registros));
  // Multiplied in 64 bits: a side of 999999 read from a name gives about 10^12 cells.
  const std::uint64_t celdas = regla.tipo == TipoDeRegla::LIFE ? std::uint64_t{regla.tamano} * regla.tamano : regla.tamano;
  if (celdas != delArchivo) {
    informarFalla(enIdioma("%s: el tamaño, %llu bytes, da N = %u celdas, pero el directorio ",
                           "%s: the size, %llu bytes, gives N = %u cells, but the directory "),
                  ruta.c_str(), ull(tamano),
                delArchivo);
    if (regla.tipo == TipoDeRegla::LIFE) {
      informarFalla(enIdioma("n%u/rLIFE es de %u x %u = %llu celdas.\n", "n%u/rLIFE is of %u x %u = %llu cells.\n"),
                    regla.tamano, regla.tamano, regla.tamano, ull(celdas));
    } else {
      informarFalla(enIdioma("n%u/r%u es de %llu celdas.\n", "n%u/r%u is of %llu cells.\n"), regla.tamano,
                    regla.numero, ull(celdas));
    }
    return 0;
  }
  // Comes after the size comparison, which needs no successors, so a wrong size is reported even
  // where the rule cannot be compared.
  if (!sePuedeComprobarLaRegla(regla)) {
    return 1;
  }
  SucesoresDelArchivo e{archivo, {}, 0, 0};
  return regla.tipo == TipoDeRegla::LIFE ? comprobarSucesoresDeLife(ruta, &e, registros, regla)
                                         : comprobarSucesoresDeAnillo(ruta, &e, registros, regla);
}

ResultadosDeAtractores* leerResultadosComprobados(const char* directorio, const ReglaDelDirectorio& regla) {
  // NINGUNA has to be kept out here: its size of 0 would contradict every file with a valid count
  // of records, since those have N of at least 1.
  if (regla.tipo != TipoDeRegla::NINGUNA && comprobarReglaDelDirectorio(directorio, regla) != 1) {
    return nullptr;
  }
  return leerResultadosDeAtractores(directorio);
}

}  // namespace atractores

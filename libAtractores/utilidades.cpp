#include "libAtractores/utilidades.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "libAtractores/consola.h"
#include "libAtractores/progreso.h"

namespace atractores {

char* deEnteroACadenaBinaria(std::uint64_t valor) {
  // d is the smallest d >= 1 with valor <= 2^d - 1.
  std::uint32_t d = 1;
  std::uint64_t limite = 1;
  while (valor > limite) {
    ++d;
    limite = d >= 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << d) - 1;
  }
  char* texto = static_cast<char*>(reservarMemoria(d + 1));
  for (std::uint32_t i = 0; i < d; ++i) {
    texto[d - 1 - i] = ((valor >> i) & 1) != 0 ? '1' : '0';
  }
  texto[d] = '\0';
  return texto;
}

char* deEnteroACadenaBinariaConRelleno(std::uint64_t valor, std::uint32_t longitud) {
  char* digitos = deEnteroACadenaBinaria(valor);
  const std::size_t k = std::strlen(digitos);
  if (k >= longitud) {
    return digitos;
  }
  char* texto = static_cast<char*>(reservarMemoria(std::size_t{longitud} + 1));
  const std::size_t relleno = longitud - k;
  std::memset(texto, '0', relleno);
  std::memcpy(texto + relleno, digitos, k);
  texto[longitud] = '\0';
  std::free(digitos);
  return texto;
}

std::uint64_t deArregloBooleanoAEntero(const char* texto, std::uint32_t longitud) {
  std::uint64_t valor = 0;
  for (std::uint32_t i = 0; i < longitud; ++i) {
    valor = (valor << 1) | (texto[i] == '1' ? 1U : 0U);
  }
  return valor;
}

std::uint64_t deArregloBooleanoBidimensionalAEntero(const char* const* filas, std::uint32_t numeroDeFilas,
                                                    std::uint32_t numeroDeColumnas) {
  std::uint64_t valor = 0;
  for (std::uint32_t i = 0; i < numeroDeFilas; ++i) {
    for (std::uint32_t j = 0; j < numeroDeColumnas; ++j) {
      valor = (valor << 1) | (filas[i][j] == '1' ? 1U : 0U);
    }
  }
  return valor;
}

// Several threads may run out at once: the first prints the line and ends
// the process; the others wait for that end. It holds the output while it
// writes, so that the line comes whole and last, and ends without running
// the exit handlers, which other threads may still be using.
void terminarSinMemoria(std::size_t bytes) {
  static std::atomic_flag terminando = ATOMIC_FLAG_INIT;
  if (terminando.test_and_set()) {
    for (;;) {
      pause();
    }
  }
  std::FILE* salida = salidaDelAvisoDeMemoria();
  flockfile(stdout);
  flockfile(stderr);
  borrarProgreso();
  std::fprintf(salida, "No hay memoria suficiente: no se pudieron reservar %zu bytes.\n", bytes);
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(ESTADO_SIN_MEMORIA);
}

void* reservarMemoria(std::size_t bytes) {
  void* bloque = std::malloc(bytes);
  if (bloque == nullptr && bytes != 0) {
    terminarSinMemoria(bytes);
  }
  return bloque;
}

void* redimensionarMemoria(void* bloque, std::size_t bytes) {
  void* nuevo = std::realloc(bloque, bytes);
  if (nuevo == nullptr && bytes != 0) {
    terminarSinMemoria(bytes);
  }
  return nuevo;
}

void* reservarMemoriaPorNodo(std::uint64_t numeroDeNodos, std::size_t bytesPorNodo) {
  constexpr std::size_t paginaGrande = std::size_t{2} << 20;
  if (bytesPorNodo != 0 && numeroDeNodos > std::numeric_limits<std::size_t>::max() / bytesPorNodo) {
    terminarSinMemoria(std::numeric_limits<std::size_t>::max());
  }
  const std::size_t bytes = static_cast<std::size_t>(numeroDeNodos) * bytesPorNodo;
  if (bytes < paginaGrande) {
    return reservarMemoria(bytes);
  }
  void* bloque = nullptr;
  if (posix_memalign(&bloque, paginaGrande, bytes) != 0) {
    terminarSinMemoria(bytes);
  }
  madvise(bloque, bytes, MADV_HUGEPAGE);  // a hint; without it the array still works
  return bloque;
}

int abrirSinEsperar(const char* ruta, int modo, struct stat* estado) {
  const int descriptor = open(ruta, modo | O_NONBLOCK | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    return -1;
  }
  const int banderas = fcntl(descriptor, F_GETFL);
  if (fstat(descriptor, estado) != 0 || banderas < 0 || fcntl(descriptor, F_SETFL, banderas & ~O_NONBLOCK) != 0) {
    close(descriptor);
    return -1;
  }
  return descriptor;
}

}  // namespace atractores

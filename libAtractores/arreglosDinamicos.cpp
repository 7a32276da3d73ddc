/*
 * Keeps exact-size heap arrays of 64-bit integers, and outer arrays that own such arrays. A
 * non-empty append resizes the buffer to the new total and then writes behind the old elements, so
 * a pointer into a buffer must not be kept across an append. Searches scan from the front, and the
 * membership tests are built on them with VALOR_NULO as the not-found answer. Release runs from
 * the inside out.
 */
#include "libAtractores/arreglosDinamicos.h"

#include <cstdlib>
#include <cstring>

#include "libAtractores/memoria.h"
#include "libAtractores/utilidades.h"

namespace atractores {

ArregloDinamicoDeEnteros* nuevoArregloDinamicoDeEnteros() {
  auto* arreglo = static_cast<ArregloDinamicoDeEnteros*>(reservarMemoria(sizeof(ArregloDinamicoDeEnteros)));
  // Even an empty array takes its buffer pointer from the allocator, so the first append and the
  // release need no special case.
  arreglo->elementos = static_cast<std::uint64_t*>(reservarMemoria(0));
  arreglo->longitud = 0;
  return arreglo;
}

// The length grows only once the memory is there, so that an array whose
// growth failed (under a MemoriaRecuperable) is still whole and freed whole.
void agregarElementoAArregloDinamicoDeEnteros(ArregloDinamicoDeEnteros* arreglo, std::uint64_t valor) {
  arreglo->elementos = static_cast<std::uint64_t*>(
      redimensionarMemoria(arreglo->elementos, (arreglo->longitud + 1) * sizeof(std::uint64_t)));
  // The value goes to the old length, which is the slot just added: with longitud 2 it lands in
  // elementos[2] and longitud becomes 3.
  arreglo->elementos[arreglo->longitud++] = valor;
}

// `valores` must not point into the array's own buffer, because the resize may move that buffer
// before the copy reads from it.
void agregarElementosAArregloDinamicoDeEnteros(ArregloDinamicoDeEnteros* arreglo, const std::uint64_t* valores,
                                               std::uint64_t cuantos) {
  if (cuantos == 0) {
    return;
  }
  arreglo->elementos = static_cast<std::uint64_t*>(
      redimensionarMemoria(arreglo->elementos, (arreglo->longitud + cuantos) * sizeof(std::uint64_t)));
  std::memcpy(arreglo->elementos + arreglo->longitud, valores, cuantos * sizeof(std::uint64_t));
  arreglo->longitud += cuantos;
}

// The first pass adds up the inner lengths so that one resize is enough, and the second copies.
// For {5} and a source of {1, 2}, {} and {3}, cuantos is 3, the buffer grows to 4 elements, and
// longitud, which is also the next write position, goes 1, 3, 3, 4. `arreglo` must not be one of
// the inner arrays of `fuente`, since its length changes during the second pass.
void agregarContenidoAArregloDinamicoDeEnteros(ArregloDinamicoDeEnteros* arreglo,
                                               const ArregloDinamicoDeArreglosDinamicosDeEnteros* fuente) {
  std::uint64_t cuantos = 0;
  for (std::uint64_t i = 0; i < fuente->longitud; ++i) {
    cuantos += fuente->elementos[i]->longitud;
  }
  if (cuantos == 0) {
    return;
  }
  arreglo->elementos = static_cast<std::uint64_t*>(
      redimensionarMemoria(arreglo->elementos, (arreglo->longitud + cuantos) * sizeof(std::uint64_t)));
  for (std::uint64_t i = 0; i < fuente->longitud; ++i) {
    const ArregloDinamicoDeEnteros* interior = fuente->elementos[i];
    std::memcpy(arreglo->elementos + arreglo->longitud, interior->elementos, interior->longitud * sizeof(std::uint64_t));
    arreglo->longitud += interior->longitud;
  }
}

int arregloDinamicoDeEnterosContiene(const ArregloDinamicoDeEnteros* arreglo, std::uint64_t valor) {
  // The index is compared here, not the element, so a stored element equal to VALOR_NULO is still
  // found.
  return indiceDeElementoEnArregloDinamicoDeEnteros(arreglo, valor) != VALOR_NULO ? 1 : 0;
}

std::uint64_t indiceDeElementoEnArregloDinamicoDeEnteros(const ArregloDinamicoDeEnteros* arreglo,
                                                         std::uint64_t valor) {
  for (std::uint64_t i = 0; i < arreglo->longitud; ++i) {
    if (arreglo->elementos[i] == valor) {
      return i;
    }
  }
  return VALOR_NULO;
}

// Not for an array already appended to an outer one: the outer array frees it too, which would be
// a double free.
void liberarArregloDinamicoDeEnteros(ArregloDinamicoDeEnteros* arreglo) {
  std::free(arreglo->elementos);
  std::free(arreglo);
}

ArregloDinamicoDeArreglosDinamicosDeEnteros* nuevoArregloDinamicoDeArreglosDinamicosDeEnteros() {
  auto* arreglo = static_cast<ArregloDinamicoDeArreglosDinamicosDeEnteros*>(
      reservarMemoria(sizeof(ArregloDinamicoDeArreglosDinamicosDeEnteros)));
  arreglo->elementos = static_cast<ArregloDinamicoDeEnteros**>(reservarMemoria(0));
  arreglo->longitud = 0;
  return arreglo;
}

void agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(ArregloDinamicoDeArreglosDinamicosDeEnteros* arreglo,
                                                                 ArregloDinamicoDeEnteros* interior) {
  arreglo->elementos = static_cast<ArregloDinamicoDeEnteros**>(
      redimensionarMemoria(arreglo->elementos, (arreglo->longitud + 1) * sizeof(ArregloDinamicoDeEnteros*)));
  // Only the pointer is stored, so appending the same inner array twice would have it freed twice.
  arreglo->elementos[arreglo->longitud++] = interior;
}

int arregloDinamicoDeArreglosDinamicosDeEnterosContiene(const ArregloDinamicoDeArreglosDinamicosDeEnteros* arreglo,
                                                        const ArregloDinamicoDeEnteros* interior) {
  return indiceDeElementoEnArregloDinamicoDeArreglosDinamicosDeEnteros(arreglo, interior) != VALOR_NULO ? 1 : 0;
}

std::uint64_t indiceDeElementoEnArregloDinamicoDeArreglosDinamicosDeEnteros(
    const ArregloDinamicoDeArreglosDinamicosDeEnteros* arreglo, const ArregloDinamicoDeEnteros* interior) {
  for (std::uint64_t i = 0; i < arreglo->longitud; ++i) {
    if (igualacionDeArreglosDinamicosDeEnteros(arreglo->elementos[i], interior) == 1) {
      return i;
    }
  }
  return VALOR_NULO;
}

void liberarArregloDinamicoDeArreglosDinamicosDeEnteros(ArregloDinamicoDeArreglosDinamicosDeEnteros* arreglo) {
  // The inner arrays go first because their pointers are read from the buffer that is freed after
  // the loop.
  for (std::uint64_t i = 0; i < arreglo->longitud; ++i) {
    liberarArregloDinamicoDeEnteros(arreglo->elementos[i]);
  }
  std::free(arreglo->elementos);
  std::free(arreglo);
}

int igualacionDeArreglosDinamicosDeEnteros(const ArregloDinamicoDeEnteros* a, const ArregloDinamicoDeEnteros* b) {
  // Besides settling the answer early, equal lengths keep the loop below inside b's buffer.
  if (a->longitud != b->longitud) {
    return 0;
  }
  for (std::uint64_t i = 0; i < a->longitud; ++i) {
    if (a->elementos[i] != b->elementos[i]) {
      return 0;
    }
  }
  return 1;
}

}  // namespace atractores

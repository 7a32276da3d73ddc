// Growable arrays of unsigned 64-bit integers, and growable arrays of such
// arrays. The diagrams keep their attractors and the nodes on them here.
//
// The buffers hold exactly `longitud` elements: every append reallocates to
// the new exact size, and every search is a linear scan from index 0. Both
// records are created, grown and freed only through these operations; other
// modules read the two fields directly.
#pragma once

#include <cstdint>

namespace atractores {

struct ArregloDinamicoDeEnteros {
  std::uint64_t* elementos;  // owned; the elements in the order appended
  std::uint64_t longitud;
};

struct ArregloDinamicoDeArreglosDinamicosDeEnteros {
  ArregloDinamicoDeEnteros** elementos;  // owned, and owns every inner array appended to it
  std::uint64_t longitud;
};

// A new empty array (an allocation of size zero), owned by the caller.
ArregloDinamicoDeEnteros* nuevoArregloDinamicoDeEnteros();
void agregarElementoAArregloDinamicoDeEnteros(ArregloDinamicoDeEnteros* arreglo, std::uint64_t valor);
// Appends `cuantos` values at once, with one reallocation to the new exact
// size; the array ends as `cuantos` single appends would leave it.
void agregarElementosAArregloDinamicoDeEnteros(ArregloDinamicoDeEnteros* arreglo, const std::uint64_t* valores,
                                               std::uint64_t cuantos);
// Appends the elements of every inner array of `fuente`, inner array after
// inner array, with one reallocation: the array ends as the single appends of
// all those elements would leave it.
void agregarContenidoAArregloDinamicoDeEnteros(ArregloDinamicoDeEnteros* arreglo,
                                               const ArregloDinamicoDeArreglosDinamicosDeEnteros* fuente);
// 1 if some element equals `valor`, else 0.
int arregloDinamicoDeEnterosContiene(const ArregloDinamicoDeEnteros* arreglo, std::uint64_t valor);
// Index of the first element equal to `valor`, or VALOR_NULO.
std::uint64_t indiceDeElementoEnArregloDinamicoDeEnteros(const ArregloDinamicoDeEnteros* arreglo,
                                                         std::uint64_t valor);
// Frees the buffer, then the record.
void liberarArregloDinamicoDeEnteros(ArregloDinamicoDeEnteros* arreglo);

// A new empty outer array, owned by the caller.
ArregloDinamicoDeArreglosDinamicosDeEnteros* nuevoArregloDinamicoDeArreglosDinamicosDeEnteros();
// The outer array takes `interior` as it is (no copy) and frees it with itself.
void agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(ArregloDinamicoDeArreglosDinamicosDeEnteros* arreglo,
                                                                 ArregloDinamicoDeEnteros* interior);
// 1 if an inner array equals `interior` by content, else 0.
int arregloDinamicoDeArreglosDinamicosDeEnterosContiene(const ArregloDinamicoDeArreglosDinamicosDeEnteros* arreglo,
                                                        const ArregloDinamicoDeEnteros* interior);
// Index of the first inner array equal to `interior` by content, or VALOR_NULO.
std::uint64_t indiceDeElementoEnArregloDinamicoDeArreglosDinamicosDeEnteros(
    const ArregloDinamicoDeArreglosDinamicosDeEnteros* arreglo, const ArregloDinamicoDeEnteros* interior);
// Frees every inner array, from index 0 up, then the buffer, then the record.
void liberarArregloDinamicoDeArreglosDinamicosDeEnteros(ArregloDinamicoDeArreglosDinamicosDeEnteros* arreglo);

// 1 if both hold the same elements in the same order, else 0.
int igualacionDeArreglosDinamicosDeEnteros(const ArregloDinamicoDeEnteros* a, const ArregloDinamicoDeEnteros* b);

}  // namespace atractores

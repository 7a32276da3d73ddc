/*
 * Exercises the growable arrays through their functions and their two fields, from empty arrays
 * and single appends to bulk appends, equality and the ownership of inner arrays. Expected
 * contents are mostly built with the single append, which makes it the reference that the bulk
 * appends are held to. Each test releases its arrays at its end, and an array given to an outer
 * one is released only through that one.
 */
#include "libAtractores/arreglosDinamicos.h"

#include <gtest/gtest.h>

#include <initializer_list>

#include "libAtractores/utilidades.h"

namespace atractores {
namespace {

// Builds an array by single appends, so an empty list gives a new empty array. The caller must
// free the result or hand it to an outer array, which then frees it.
ArregloDinamicoDeEnteros* arregloCon(std::initializer_list<std::uint64_t> valores) {
  ArregloDinamicoDeEnteros* arreglo = nuevoArregloDinamicoDeEnteros();
  for (std::uint64_t valor : valores) {
    agregarElementoAArregloDinamicoDeEnteros(arreglo, valor);
  }
  return arreglo;
}

TEST(ArregloDinamico, NuevoEstaVacio) {
  ArregloDinamicoDeEnteros* arreglo = nuevoArregloDinamicoDeEnteros();
  EXPECT_EQ(arreglo->longitud, 0U);
  // VALOR_NULO is searched for as well: being the not-found answer, it must not pass for an
  // element of an empty array.
  for (std::uint64_t valor : {std::uint64_t{0}, std::uint64_t{1}, VALOR_NULO}) {
    EXPECT_EQ(arregloDinamicoDeEnterosContiene(arreglo, valor), 0);
    EXPECT_EQ(indiceDeElementoEnArregloDinamicoDeEnteros(arreglo, valor), VALOR_NULO);
  }
  liberarArregloDinamicoDeEnteros(arreglo);
}

TEST(ArregloDinamico, GuardaEnOrdenConRepetidosYEncuentraElPrimero) {
  ArregloDinamicoDeEnteros* arreglo = arregloCon({7, 3, 7});
  // An assertion that ends the test, because the lines after it read elements that a shorter array
  // would not have.
  ASSERT_EQ(arreglo->longitud, 3U);
  EXPECT_EQ(arreglo->elementos[0], 7U);
  EXPECT_EQ(arreglo->elementos[1], 3U);
  EXPECT_EQ(arreglo->elementos[2], 7U);
  // 7 is stored at 0 and at 2, and the scan from the front must stop at the first.
  EXPECT_EQ(indiceDeElementoEnArregloDinamicoDeEnteros(arreglo, 7), 0U);
  EXPECT_EQ(indiceDeElementoEnArregloDinamicoDeEnteros(arreglo, 3), 1U);
  EXPECT_EQ(arregloDinamicoDeEnterosContiene(arreglo, 3), 1);
  EXPECT_EQ(arregloDinamicoDeEnterosContiene(arreglo, 4), 0);
  liberarArregloDinamicoDeEnteros(arreglo);
}

TEST(ArregloDinamico, CreceUnoAUnoSinPerderNada) {
  ArregloDinamicoDeEnteros* arreglo = nuevoArregloDinamicoDeEnteros();
  for (std::uint64_t i = 0; i < 10000; ++i) {
    // Each append resizes the buffer, so the earlier values have to survive thousands of possible
    // moves.
    agregarElementoAArregloDinamicoDeEnteros(arreglo, i * i);
  }
  ASSERT_EQ(arreglo->longitud, 10000U);
  for (std::uint64_t i = 0; i < 10000; ++i) {
    ASSERT_EQ(arreglo->elementos[i], i * i) << i;
  }
  // The squares are all different, so the only match is in the last slot and the scan has to reach
  // the end of the buffer.
  EXPECT_EQ(indiceDeElementoEnArregloDinamicoDeEnteros(arreglo, 9999 * 9999), 9999U);
  liberarArregloDinamicoDeEnteros(arreglo);
}

TEST(ArregloDinamico, AgregarVariosEsComoAgregarUnoAUno) {
  // The repeated 9, VALOR_NULO and 0 are there to show that a bulk append treats them as ordinary
  // values.
  const std::uint64_t valores[] = {9, 8, 9, VALOR_NULO, 0};
  ArregloDinamicoDeEnteros* unoAUno = arregloCon({1, 2});
  ArregloDinamicoDeEnteros* deGolpe = arregloCon({1, 2});
  for (std::uint64_t valor : valores) {
    agregarElementoAArregloDinamicoDeEnteros(unoAUno, valor);
  }
  // A count of zero must change nothing; the next call then takes the length from 2 to 7.
  agregarElementosAArregloDinamicoDeEnteros(deGolpe, valores, 0);
  agregarElementosAArregloDinamicoDeEnteros(deGolpe, valores, 5);
  EXPECT_EQ(deGolpe->longitud, 7U);
  EXPECT_EQ(igualacionDeArreglosDinamicosDeEnteros(unoAUno, deGolpe), 1);
  liberarArregloDinamicoDeEnteros(unoAUno);
  liberarArregloDinamicoDeEnteros(deGolpe);
}

TEST(ArregloDinamico, AgregarElContenidoDeUnArregloDeArreglos) {
  ArregloDinamicoDeArreglosDinamicosDeEnteros* fuente = nuevoArregloDinamicoDeArreglosDinamicosDeEnteros();
  ArregloDinamicoDeEnteros* destino = arregloCon({5});
  // With no inner arrays in the source there is nothing to add, and the destination keeps its
  // single element.
  agregarContenidoAArregloDinamicoDeEnteros(destino, fuente);
  EXPECT_EQ(destino->longitud, 1U);
  agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(fuente, arregloCon({1, 2}));
  // The empty inner array sits between two filled ones, so the 3 must land directly behind the 2,
  // with no gap.
  agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(fuente, arregloCon({}));
  agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(fuente, arregloCon({3}));
  agregarContenidoAArregloDinamicoDeEnteros(destino, fuente);
  ArregloDinamicoDeEnteros* esperado = arregloCon({5, 1, 2, 3});
  EXPECT_EQ(igualacionDeArreglosDinamicosDeEnteros(destino, esperado), 1);
  liberarArregloDinamicoDeEnteros(esperado);
  // The elements were copied, so the destination and the source share no memory and each is freed
  // on its own.
  liberarArregloDinamicoDeEnteros(destino);
  liberarArregloDinamicoDeArreglosDinamicosDeEnteros(fuente);
}

TEST(ArregloDinamico, IgualdadPorContenidoYOrden) {
  const struct {
    std::initializer_list<std::uint64_t> a, b;
    // The cases cover two empty arrays, the same elements in another order, a prefix of a longer
    // array, equal contents, and a filled array against an empty one.
    int iguales;
  } casos[] = {{{}, {}, 1}, {{1, 2}, {2, 1}, 0}, {{1, 2}, {1, 2, 3}, 0}, {{4, 5}, {4, 5}, 1}, {{4}, {}, 0}};
  for (const auto& caso : casos) {
    ArregloDinamicoDeEnteros* a = arregloCon(caso.a);
    ArregloDinamicoDeEnteros* b = arregloCon(caso.b);
    EXPECT_EQ(igualacionDeArreglosDinamicosDeEnteros(a, b), caso.iguales);
    // The swapped call puts the longer array first, where a comparison that ignored the lengths
    // would read past the shorter one.
    EXPECT_EQ(igualacionDeArreglosDinamicosDeEnteros(b, a), caso.iguales);
    liberarArregloDinamicoDeEnteros(a);
    liberarArregloDinamicoDeEnteros(b);
  }
}

TEST(ArregloDeArreglos, BuscaPorContenidoNoPorIdentidadYLiberaLosInteriores) {
  ArregloDinamicoDeArreglosDinamicosDeEnteros* exterior = nuevoArregloDinamicoDeArreglosDinamicosDeEnteros();
  // This array is never appended, so it stays with the test and is freed separately at the end.
  // The match found later is a different array with the same contents.
  ArregloDinamicoDeEnteros* buscado = arregloCon({4, 5});
  EXPECT_EQ(arregloDinamicoDeArreglosDinamicosDeEnterosContiene(exterior, buscado), 0);
  EXPECT_EQ(indiceDeElementoEnArregloDinamicoDeArreglosDinamicosDeEnteros(exterior, buscado), VALOR_NULO);

  ArregloDinamicoDeEnteros* primero = arregloCon({1, 2, 3});
  agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(exterior, primero);
  // {5, 4} holds the searched elements in the wrong order and must be passed over, which is why
  // the expected index is 2 and not 1.
  agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(exterior, arregloCon({5, 4}));
  agregarElementoAArregloDinamicoDeArreglosDinamicosDeEnteros(exterior, arregloCon({4, 5}));
  ASSERT_EQ(exterior->longitud, 3U);
  EXPECT_EQ(exterior->elementos[0], primero);  // stored as given, not copied
  EXPECT_EQ(arregloDinamicoDeArreglosDinamicosDeEnterosContiene(exterior, buscado), 1);
  EXPECT_EQ(indiceDeElementoEnArregloDinamicoDeArreglosDinamicosDeEnteros(exterior, buscado), 2U);

  // Freeing the outer array frees the three inner ones (the sanitizer build
  // reports a leak otherwise).
  liberarArregloDinamicoDeArreglosDinamicosDeEnteros(exterior);
  liberarArregloDinamicoDeEnteros(buscado);
  // An outer array without inner ones must also be released cleanly: the loop runs zero times and
  // just the buffer and the record are freed.
  liberarArregloDinamicoDeArreglosDinamicosDeEnteros(nuevoArregloDinamicoDeArreglosDinamicosDeEnteros());
}

}  // namespace
}  // namespace atractores

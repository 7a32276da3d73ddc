// The elementary automaton on a ring of n cells laid out on a record: the
// rule's table of characters, a node's cells, the neighbourhood of a cell and
// the successor of a configuration. Written once for every record that
// carries the fields below, the in-memory diagram and the one kept in files;
// the rule itself (number, compiled form, symmetries, class, name) is
// nucleo/reglaElemental.h.
//
// Cells and bits: cell 0 is the most significant bit of the node, cell n-1
// the least significant. The left neighbour of cell i is cell i-1 (one bit
// higher), the right neighbour cell i+1 (one bit lower); the ring closes
// between cell n-1 and cell 0.
//
//      cell:   0     1    ...   n-2   n-1
//      bit:  n-1   n-2    ...    1     0
//
// `regla`[k] is the next state of a cell whose neighbourhood reads k =
// 4*left + 2*self + right, that is bit k of the rule number.
#pragma once

#include <concepts>
#include <cstdint>
#include <cstdlib>

#include "libAtractores/memoria.h"
#include "libAtractores/utilidades.h"
#include "nucleo/reglaElemental.h"

namespace atractores {

template <typename D>
concept AutomataElemental = requires(D d) {
  { d.longitud } -> std::convertible_to<std::uint32_t>;
  { d.indiceDeAutomataActual } -> std::convertible_to<std::uint64_t>;
  { d.longitudDeVecindad } -> std::convertible_to<std::uint32_t>;
  { d.longitudDeRegla } -> std::convertible_to<std::uint32_t>;
  { d.automataActual } -> std::convertible_to<char*>;
  { d.regla } -> std::convertible_to<char*>;
};

// Fills `regla` with the bits of the rule number, bit k at entry k. Only the
// eight low bits of the number take part; the programs pass 0 to 255.
template <AutomataElemental D>
void establecerRegla(D* d, std::uint32_t numeroDeRegla) {
  char* digitos = deEnteroACadenaBinariaConRelleno(numeroDeRegla, d->longitudDeRegla);
  std::size_t k = 0;
  while (digitos[k] != '\0') {
    ++k;
  }
  for (std::uint32_t i = 0; i < d->longitudDeRegla; ++i) {
    d->regla[i] = digitos[k - 1 - i];
  }
  std::free(digitos);
}

// The rule number read back from `regla`, entry 7 as the most significant bit.
template <AutomataElemental D>
std::uint32_t getNumeroDeReglaDeDiagramaDeAtractores(const D* d) {
  char invertida[64];
  for (std::uint32_t i = 0; i < d->longitudDeRegla; ++i) {
    invertida[i] = d->regla[d->longitudDeRegla - 1 - i];
  }
  return static_cast<std::uint32_t>(deArregloBooleanoAEntero(invertida, d->longitudDeRegla));
}

// Writes the cells of node `indiceDeAutomataActual` into `automataActual`.
template <AutomataElemental D>
void establecerPermutacionDeAutomataActual(D* d) {
  char* digitos = deEnteroACadenaBinariaConRelleno(d->indiceDeAutomataActual, d->longitud);
  for (std::uint32_t i = 0; i < d->longitud; ++i) {
    d->automataActual[i] = digitos[i];
  }
  std::free(digitos);
}

// Writes left neighbour, cell `posicion` and right neighbour of
// `automataActual` into `vecindad` (3 characters), wrapping around the ring.
template <AutomataElemental D>
void vecindadPorToroide(const D* d, std::uint32_t posicion, char* vecindad) {
  const std::uint32_t n = d->longitud;
  vecindad[1] = d->automataActual[posicion];
  if (posicion == 0) {
    vecindad[0] = d->automataActual[n - 1];
    vecindad[2] = d->automataActual[1];
  } else if (posicion == n - 1) {
    vecindad[0] = d->automataActual[n - 2];
    vecindad[2] = d->automataActual[0];
  } else {
    vecindad[0] = d->automataActual[posicion - 1];
    vecindad[2] = d->automataActual[posicion + 1];
  }
}

// The successor of the configuration in `automataActual`, cell by cell: every
// new state is taken from the old cells (synchronous update). This is the
// defining form; the sweeps use sucesorPorBits, which must agree with it.
template <AutomataElemental D>
std::uint64_t calcularSucesorDeAutomataActual(const D* d) {
  char* nuevasCeldas = static_cast<char*>(reservarMemoria(d->longitud));
  char vecindad[3];
  for (std::uint32_t i = 0; i < d->longitud; ++i) {
    vecindadPorToroide(d, i, vecindad);
    nuevasCeldas[i] = d->regla[deArregloBooleanoAEntero(vecindad, d->longitudDeVecindad)];
  }
  const std::uint64_t sucesor = deArregloBooleanoAEntero(nuevasCeldas, d->longitud);
  std::free(nuevasCeldas);
  return sucesor;
}

// Every node's successor by the defining operations, nodes in increasing
// order: for each node its cells are laid out and the record's own
// calcularTransicionDeAutomataActual stores (or streams) its successor.
template <AutomataElemental D>
void calcularTransicionesCeldaPorCelda(D* d) {
  for (d->indiceDeAutomataActual = 0; d->indiceDeAutomataActual < d->numeroDeNodos; ++d->indiceDeAutomataActual) {
    establecerPermutacionDeAutomataActual(d);
    calcularTransicionDeAutomataActual(d);
  }
}

// The rule held in the record's `regla` table, compiled for its ring.
template <AutomataElemental D>
ReglaCompilada compilarRegla(const D* d) {
  std::uint32_t numeroDeRegla = 0;
  for (std::uint32_t k = 0; k < 8; ++k) {
    numeroDeRegla |= d->regla[k] == '1' ? 1U << k : 0;
  }
  return compilarReglaElemental(numeroDeRegla, d->longitud);
}

}  // namespace atractores

// The figures of a basin field, computed from a checked result directory:
// per attractor the size of its basin, its garden-of-Eden states (nodes
// without predecessor), its highest level and highest in-degree; over the
// whole field the totals and the histograms of levels and in-degrees.
//
// One pass over the nodes after the in-degrees are counted. Memory: a 32-bit
// in-degree per node (64 MiB at N = 24), 16 bytes per attractor, one count
// per level and per distinct in-degree (there are fewer than
// sqrt(2 * 2^N) + 1 distinct in-degrees, since they add up to 2^N).
#pragma once

#include <cstdint>

#include "libAtractores/lectorDeResultados.h"

namespace atractores::resumen {

struct ResumenDeCuencas {
  std::uint64_t numeroDeAtractores;    // A, as in the directory
  std::uint32_t* gradosDeEntrada;      // owned; entry k = number of nodes whose successor is k
  std::uint32_t* tamanosDeCuencas;     // owned; entry i = nodes in the basin of attractor i
  std::uint32_t* jardinesDeCuencas;    // owned; entry i = nodes of in-degree 0 in basin i
  std::uint32_t* nivelesMaximos;       // owned; entry i = highest level in basin i
  std::uint32_t* gradosMaximos;        // owned; entry i = highest in-degree in basin i
  std::uint64_t jardinesDelEden;       // nodes of in-degree 0 in the field
  std::uint64_t nivelMaximo;           // highest level in the field
  std::uint64_t* histogramaDeNiveles;  // owned; entry l = nodes at level l, for l = 0..nivelMaximo
  std::uint64_t numeroDeGradosDistintos;  // entries of the two arrays below
  std::uint64_t* gradosDistintos;      // owned; the in-degrees that occur, ascending
  std::uint64_t* nodosPorGrado;        // owned; entry j = nodes of in-degree gradosDistintos[j]
};

// The figures of the field in `r`. Returns a new record that the caller frees
// with liberarResumenDeCuencas. Ends the program with ESTADO_SIN_MEMORIA if
// the memory is not there; it cannot fail otherwise.
ResumenDeCuencas* calcularResumenDeCuencas(const ResultadosDeAtractores* r);

// Prints the report of `r` read from `directorio`: the heading, one row per
// attractor in file order, the totals and the two histograms.
void imprimirResumen(const char* directorio, const ResultadosDeAtractores* r, const ResumenDeCuencas* s);

// Frees the record and every array it owns. Accepts nullptr.
void liberarResumenDeCuencas(ResumenDeCuencas* s);

}  // namespace atractores::resumen

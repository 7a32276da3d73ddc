// The figures of a basin field, computed from a checked result directory:
// per attractor the size of its basin, its garden-of-Eden states (nodes
// without predecessor), its highest level and highest in-degree; over the
// whole field the totals, the histograms of levels and in-degrees and the
// spectrum of periods (how many attractors have each period).
//
// One pass over the nodes after the in-degrees are counted. Memory: a 32-bit
// in-degree per node (64 MiB at N = 24), 20 bytes per attractor, one count
// per level, per distinct in-degree and per distinct period (there are fewer
// than sqrt(2 * 2^N) + 1 distinct in-degrees, since they add up to 2^N, and
// as few distinct periods, since the periods of distinct attractors add up
// to at most 2^N).
//
// The rule-space table's figures (filaDeRegla/cifras.h) count the same
// basins, garden-of-Eden states and levels from a diagram in memory, by
// another procedure and for another output (rows by class, orbits); the two
// are kept apart on purpose, as independent computations that each test
// holds to the definitions, so that a fault in one does not hide in the
// other.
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
  std::uint64_t numeroDePeriodosDistintos;  // entries of the two arrays below
  std::uint64_t* periodosDistintos;    // owned; the periods that occur, ascending
  std::uint64_t* atractoresPorPeriodo; // owned; entry j = attractors of period periodosDistintos[j]
};

// The figures of the field in `r`. Returns a new record that the caller frees
// with liberarResumenDeCuencas. Ends the program with ESTADO_SIN_MEMORIA if
// the memory is not there; it cannot fail otherwise.
ResumenDeCuencas* calcularResumenDeCuencas(const ResultadosDeAtractores* r);

// Prints the report of `r` read from `directorio`: the heading, one row per
// attractor in file order (only when `porAtractor`), the totals, the two
// histograms and the spectrum of periods, in the messages' language
// (libAtractores/idioma.h).
void imprimirResumen(const char* directorio, const ResultadosDeAtractores* r, const ResumenDeCuencas* s,
                     bool porAtractor);

// Writes to `ruta` one unsigned 64-bit little-endian record per node, record
// k = the index in atractores.met of the attractor whose basin holds node k.
// Returns 1 after the line that says so, or 0 after the line that says the
// file could not be written; a regular file left partly written is removed.
int escribirArchivoDeCuencas(const char* ruta, const ResultadosDeAtractores* r);

// Frees the record and every array it owns. Accepts nullptr.
void liberarResumenDeCuencas(ResumenDeCuencas* s);

}  // namespace atractores::resumen

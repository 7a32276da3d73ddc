/*
 * Reduces the successors, levels and basin indices of a loaded result directory to counts, prints
 * them as a report, and writes the basin indices to a file. The calculation builds one heap
 * record: in-degrees and the highest level first, then the figures per basin, and last the two
 * lists of distinct values, which need the earlier results. Printing only reads that record and
 * the loaded results, so it has to come between the calculation and the release. The basin file
 * needs the loaded results alone.
 */
#include "resumenDeAtractores/resumen.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "libAtractores/idioma.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/memoria.h"
#include "libAtractores/utilidades.h"
#include "resumenDeAtractores/archivoDeSalida.h"

namespace atractores::resumen {

namespace {

// In-degrees below this bound are counted in a table; the few nodes above it
// (at most 2^N / GRADOS_EN_TABLA of them) are sorted.
constexpr std::uint64_t GRADOS_EN_TABLA = 1 << 16;

// Records of the basin file converted and written at a time (512 KiB).
constexpr std::size_t REGISTROS_POR_BLOQUE_DE_CUENCAS = 1 << 16;

// The %llu conversion needs exactly unsigned long long, while std::uint64_t is unsigned long on
// some platforms.
unsigned long long ull(std::uint64_t v) { return static_cast<unsigned long long>(v); }

template <typename T>
T* reservarArreglo(std::uint64_t cuantos) {
  // Callers fill every entry before reading it, and the memory goes back through std::free, so T
  // has to be a plain type.
  return static_cast<T*>(reservarMemoriaPorNodo(cuantos, sizeof(T)));
}

// Appends each run of equal values of `ordenados` (ascending) to `valores`,
// and its length to `cuantos`.
template <typename T>
void agregarRepeticiones(const std::vector<T>& ordenados, std::vector<std::uint64_t>* valores,
                         std::vector<std::uint64_t>* cuantos) {
  // For 2, 2, 5 this appends the values 2 and 5 with the counts 2 and 1. Comparison is with the
  // previous input element, not with the tail of `valores`, so entries already there are never
  // merged with the new ones.
  for (std::size_t i = 0; i < ordenados.size(); ++i) {
    if (i > 0 && ordenados[i] == ordenados[i - 1]) {
      ++cuantos->back();
    } else {
      valores->push_back(ordenados[i]);
      cuantos->push_back(1);
    }
  }
}

// `v` in an array of the summary's own.
std::uint64_t* copiarEnArreglo(const std::vector<std::uint64_t>& v) {
  // The vector dies with its caller, so the record needs a copy that std::free can release.
  std::uint64_t* arreglo = reservarArreglo<std::uint64_t>(v.size());
  std::copy(v.begin(), v.end(), arreglo);
  return arreglo;
}

// Lists the in-degrees that occur in ascending order, with the nodes of each. Small degrees come
// from the table and large ones from a sorted list, which avoids both sorting all the nodes and a
// table as long as the largest possible degree.
void calcularHistogramaDeGrados(const ResultadosDeAtractores* r, ResumenDeCuencas* s) {
  std::vector<std::uint64_t> tabla(GRADOS_EN_TABLA, 0);
  std::vector<std::uint32_t> grandes;
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    const std::uint32_t grado = s->gradosDeEntrada[k];
    if (grado < GRADOS_EN_TABLA) {
      ++tabla[grado];
    } else {
      // In-degrees add up to the number of nodes, so this list stays short: with 2^24 nodes at
      // most 2^24 / 2^16 = 256 of them can get here.
      grandes.push_back(grado);
    }
  }
  std::sort(grandes.begin(), grandes.end());
  std::vector<std::uint64_t> grados, nodos;
  for (std::uint64_t g = 0; g < GRADOS_EN_TABLA; ++g) {
    if (tabla[g] != 0) {
      grados.push_back(g);
      nodos.push_back(tabla[g]);
    }
  }
  // Everything in `grandes` is at least GRADOS_EN_TABLA, so appending it after the table's entries
  // keeps the whole list ascending and free of duplicates.
  agregarRepeticiones(grandes, &grados, &nodos);
  s->numeroDeGradosDistintos = grados.size();
  s->gradosDistintos = copiarEnArreglo(grados);
  s->nodosPorGrado = copiarEnArreglo(nodos);
}

// The distinct lengths of the attractors, ascending, with how many have each.
void calcularEspectroDePeriodos(const ResultadosDeAtractores* r, ResumenDeCuencas* s) {
  // Sorting works on a copy because the lengths in `r` are matched to attractors by position.
  std::vector<std::uint32_t> periodos(r->longitudesDeAtractores, r->longitudesDeAtractores + r->numeroDeAtractores);
  std::sort(periodos.begin(), periodos.end());
  std::vector<std::uint64_t> distintos, cuantos;
  agregarRepeticiones(periodos, &distintos, &cuantos);
  s->numeroDePeriodosDistintos = distintos.size();
  s->periodosDistintos = copiarEnArreglo(distintos);
  s->atractoresPorPeriodo = copiarEnArreglo(cuantos);
}

// The basin table: one row per attractor in file order.
void imprimirCuencas(const ResultadosDeAtractores* r, const ResumenDeCuencas* s) {
  // The cells column is as wide as a node's cells, and at least its heading.
  const int anchoDeCeldas = std::max<int>(6, static_cast<int>(r->numeroDeCeldas));
  // printf pads by bytes, not by visible characters, so a padded heading must stay plain ASCII;
  // the accented headings carry their spacing inside the literal.
  if (mensajesEnIngles()) {
    std::printf("\n-----BASINS-----\n");
    std::printf("index: of the attractor in atractores.met; basin: nodes that reach the attractor;\n");
    std::printf("Eden: nodes without predecessor (Garden of Eden); max. level and max. deg.: the highest level\n");
    std::printf("and in-degree of the basin.\n");
    std::printf("   index   period   first node  %-*s       basin        Eden  max. level   max. deg.\n", anchoDeCeldas,
                "cells");
  } else {
    std::printf("\n-----CUENCAS-----\n");
    std::printf("cuenca: nodos que llegan al atractor; Edén: nodos sin predecesor (Jardín del Edén);\n");
    std::printf("nivel máx. y grado máx.: el nivel y el grado de entrada más altos de la cuenca.\n");
    std::printf("atractor  período  primer nodo  %-*s      cuenca        Edén  nivel máx.  grado máx.\n", anchoDeCeldas,
                "celdas");
  }
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    const std::uint32_t primero = obtenerPrimerNodoDeAtractor(r, i);
    // Each row gets its own string, which has to be freed after it is printed.
    char* celdas = deEnteroACadenaBinariaConRelleno(primero, r->numeroDeCeldas);
    std::printf("%8llu  %7u  %11u  %-*s  %10u  %10u  %10u  %10u\n", ull(i), r->longitudesDeAtractores[i], primero,
                anchoDeCeldas, celdas, s->tamanosDeCuencas[i], s->jardinesDeCuencas[i], s->nivelesMaximos[i],
                s->gradosMaximos[i]);
    std::free(celdas);
  }
}

}  // namespace

ResumenDeCuencas* calcularResumenDeCuencas(const ResultadosDeAtractores* r) {
  // The record is zeroed right after this, so the totals that are later raised by ++ and std::max
  // start from 0.
  auto* s = static_cast<ResumenDeCuencas*>(reservarMemoria(sizeof(ResumenDeCuencas)));
  *s = ResumenDeCuencas{};
  const std::uint64_t A = r->numeroDeAtractores;
  s->numeroDeAtractores = A;
  s->gradosDeEntrada = reservarArreglo<std::uint32_t>(r->numeroDeNodos);
  s->tamanosDeCuencas = reservarArreglo<std::uint32_t>(A);
  s->jardinesDeCuencas = reservarArreglo<std::uint32_t>(A);
  s->nivelesMaximos = reservarArreglo<std::uint32_t>(A);
  s->gradosMaximos = reservarArreglo<std::uint32_t>(A);
  // The loops below only add to these arrays or raise their maxima, so each entry must start at 0.
  std::fill_n(s->gradosDeEntrada, r->numeroDeNodos, 0u);
  std::fill_n(s->tamanosDeCuencas, A, 0u);
  std::fill_n(s->jardinesDeCuencas, A, 0u);
  std::fill_n(s->nivelesMaximos, A, 0u);
  std::fill_n(s->gradosMaximos, A, 0u);
  // An in-degree is final only once every successor has been seen, hence a loop of its own before
  // the basins. With successors 1, 1, 0, 1 the in-degrees are 1, 3, 0, 0, so nodes 2 and 3 have no
  // predecessor. Each successor is used as an index and must be below numeroDeNodos.
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    ++s->gradosDeEntrada[r->idDeNodosSiguientes[k]];
    s->nivelMaximo = std::max<std::uint64_t>(s->nivelMaximo, r->niveles[k]);
  }
  // Levels start at 0, so a highest level of 3 needs 4 entries. The size is known only after the
  // loop above.
  s->histogramaDeNiveles = reservarArreglo<std::uint64_t>(s->nivelMaximo + 1);
  std::fill_n(s->histogramaDeNiveles, s->nivelMaximo + 1, 0u);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    // The basin index addresses the arrays per attractor directly and must be below A.
    const std::uint32_t cuenca = r->cuencas[k];
    const std::uint32_t grado = s->gradosDeEntrada[k];
    ++s->tamanosDeCuencas[cuenca];
    // The basin's count and the field's rise together, so the basins' counts add up to the total.
    if (grado == 0) {
      ++s->jardinesDeCuencas[cuenca];
      ++s->jardinesDelEden;
    }
    s->nivelesMaximos[cuenca] = std::max(s->nivelesMaximos[cuenca], r->niveles[k]);
    s->gradosMaximos[cuenca] = std::max(s->gradosMaximos[cuenca], grado);
    ++s->histogramaDeNiveles[r->niveles[k]];
  }
  // Reads the in-degrees counted above, so it cannot run before the first loop.
  calcularHistogramaDeGrados(r, s);
  calcularEspectroDePeriodos(r, s);
  return s;
}

void imprimirResumen(const char* directorio, const ResultadosDeAtractores* r, const ResumenDeCuencas* s,
                     bool porAtractor) {
  const bool en = mensajesEnIngles();
  std::printf("%s", en ? "-----ATTRACTOR SUMMARY-----\n" : "-----RESUMEN DE ATRACTORES-----\n");
  // Whichever language is chosen, the format must take the same arguments in the same order.
  std::printf(en ? "Directory: %s\n" : "Directorio: %s\n", directorio);
  std::printf(en ? "N = %u cells, %llu nodes.\n" : "N = %u celdas, %llu nodos.\n", r->numeroDeCeldas,
              ull(r->numeroDeNodos));
  if (porAtractor) {
    imprimirCuencas(r, s);
  }

  std::printf("%s", en ? "\n-----TOTALS-----\n" : "\n-----TOTALES-----\n");
  std::printf(en ? "Nodes: %llu\n" : "Nodos: %llu\n", ull(r->numeroDeNodos));
  std::printf(en ? "Attractors: %llu\n" : "Atractores: %llu\n", ull(r->numeroDeAtractores));
  std::printf(en ? "Nodes on attractors: %llu\n" : "Nodos en atractores: %llu\n", ull(r->numeroDeNodosEnAtractores));
  std::printf(en ? "Garden-of-Eden states: %llu\n" : "Estados del Jardín del Edén: %llu\n", ull(s->jardinesDelEden));
  std::printf(en ? "Highest level: %llu\n" : "Nivel máximo: %llu\n", ull(s->nivelMaximo));

  std::printf("%s", en ? "\n-----LEVEL HISTOGRAM-----\n" : "\n-----HISTOGRAMA DE NIVELES-----\n");
  std::printf("%s", en ? "     level       nodes\n" : "     nivel       nodos\n");
  // The bound is inclusive, matching the nivelMaximo + 1 entries of the histogram.
  for (std::uint64_t l = 0; l <= s->nivelMaximo; ++l) {
    std::printf("%10llu  %10llu\n", ull(l), ull(s->histogramaDeNiveles[l]));
  }
  std::printf("%s", en ? "\n-----IN-DEGREE HISTOGRAM-----\n" : "\n-----HISTOGRAMA DE GRADOS DE ENTRADA-----\n");
  std::printf("%s", en ? "    degree       nodes\n" : "     grado       nodos\n");
  // Only degrees that occur have a row, so gaps between rows are normal.
  for (std::uint64_t j = 0; j < s->numeroDeGradosDistintos; ++j) {
    std::printf("%10llu  %10llu\n", ull(s->gradosDistintos[j]), ull(s->nodosPorGrado[j]));
  }
  std::printf("%s", en ? "\n-----PERIOD SPECTRUM-----\n" : "\n-----ESPECTRO DE PERÍODOS-----\n");
  std::printf("%s", en ? "    period  attractors\n" : "   período  atractores\n");
  for (std::uint64_t j = 0; j < s->numeroDePeriodosDistintos; ++j) {
    std::printf("%10llu  %10llu\n", ull(s->periodosDistintos[j]), ull(s->atractoresPorPeriodo[j]));
  }
}

int escribirArchivoDeCuencas(const char* ruta, const ResultadosDeAtractores* r) {
  ArchivoDeSalida archivo = abrirArchivoDeSalida(ruta);
  std::vector<std::uint64_t> bloque(REGISTROS_POR_BLOQUE_DE_CUENCAS);
  // A failed write clears `escrito`, which ends the loop before another block is converted.
  for (std::uint64_t k = 0; archivo.escrito && k < r->numeroDeNodos; k += bloque.size()) {
    // The last block may be partial: 1024 nodes give a single write of 1024 records, while 2^24
    // nodes give 256 full blocks.
    const std::size_t cuantos = static_cast<std::size_t>(std::min<std::uint64_t>(bloque.size(), r->numeroDeNodos - k));
    // Copying through `bloque` converts each index to the 64-bit width of the file's records.
    std::copy(r->cuencas + k, r->cuencas + k + cuantos, bloque.begin());
    escribirEnArchivoDeSalida(&archivo, bloque.data(), cuantos * BYTES_POR_REGISTRO);
  }
  // This runs after a failed write too, so success and failure end the file by the same path, and
  // the success line appears only when it returns 1.
  if (terminarArchivoDeSalida(&archivo, ruta) != 1) {
    return 0;
  }
  std::printf(enIdioma("Cuencas escritas en %s.\n", "Basins written to %s.\n"), ruta);
  return 1;
}

void liberarResumenDeCuencas(ResumenDeCuencas* s) {
  if (s == nullptr) {
    return;
  }
  // The arrays go before the record, since their pointers are read from it.
  std::free(s->gradosDeEntrada);
  std::free(s->tamanosDeCuencas);
  std::free(s->jardinesDeCuencas);
  std::free(s->nivelesMaximos);
  std::free(s->gradosMaximos);
  std::free(s->histogramaDeNiveles);
  std::free(s->gradosDistintos);
  std::free(s->nodosPorGrado);
  std::free(s->periodosDistintos);
  std::free(s->atractoresPorPeriodo);
  std::free(s);
}

}  // namespace atractores::resumen

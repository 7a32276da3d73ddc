#include "resumenDeAtractores/resumen.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "libAtractores/utilidades.h"

namespace atractores::resumen {

namespace {

// In-degrees below this bound are counted in a table; the few nodes above it
// (at most 2^N / GRADOS_EN_TABLA of them) are sorted.
constexpr std::uint64_t GRADOS_EN_TABLA = 1 << 16;

unsigned long long ull(std::uint64_t v) { return static_cast<unsigned long long>(v); }

template <typename T>
T* reservarArreglo(std::uint64_t cuantos) {
  return static_cast<T*>(reservarMemoriaPorNodo(cuantos, sizeof(T)));
}

void calcularHistogramaDeGrados(const ResultadosDeAtractores* r, ResumenDeCuencas* s) {
  std::vector<std::uint64_t> tabla(GRADOS_EN_TABLA, 0);
  std::vector<std::uint32_t> grandes;
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    const std::uint32_t grado = s->gradosDeEntrada[k];
    if (grado < GRADOS_EN_TABLA) {
      ++tabla[grado];
    } else {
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
  for (std::size_t j = 0; j < grandes.size(); ++j) {
    if (j > 0 && grandes[j] == grandes[j - 1]) {
      ++nodos.back();
    } else {
      grados.push_back(grandes[j]);
      nodos.push_back(1);
    }
  }
  s->numeroDeGradosDistintos = grados.size();
  s->gradosDistintos = reservarArreglo<std::uint64_t>(grados.size());
  s->nodosPorGrado = reservarArreglo<std::uint64_t>(nodos.size());
  std::copy(grados.begin(), grados.end(), s->gradosDistintos);
  std::copy(nodos.begin(), nodos.end(), s->nodosPorGrado);
}

}  // namespace

ResumenDeCuencas* calcularResumenDeCuencas(const ResultadosDeAtractores* r) {
  auto* s = static_cast<ResumenDeCuencas*>(reservarMemoria(sizeof(ResumenDeCuencas)));
  *s = ResumenDeCuencas{};
  const std::uint64_t A = r->numeroDeAtractores;
  s->numeroDeAtractores = A;
  s->gradosDeEntrada = reservarArreglo<std::uint32_t>(r->numeroDeNodos);
  s->tamanosDeCuencas = reservarArreglo<std::uint32_t>(A);
  s->jardinesDeCuencas = reservarArreglo<std::uint32_t>(A);
  s->nivelesMaximos = reservarArreglo<std::uint32_t>(A);
  s->gradosMaximos = reservarArreglo<std::uint32_t>(A);
  std::fill_n(s->gradosDeEntrada, r->numeroDeNodos, 0u);
  std::fill_n(s->tamanosDeCuencas, A, 0u);
  std::fill_n(s->jardinesDeCuencas, A, 0u);
  std::fill_n(s->nivelesMaximos, A, 0u);
  std::fill_n(s->gradosMaximos, A, 0u);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    ++s->gradosDeEntrada[r->idDeNodosSiguientes[k]];
    s->nivelMaximo = std::max<std::uint64_t>(s->nivelMaximo, r->niveles[k]);
  }
  s->histogramaDeNiveles = reservarArreglo<std::uint64_t>(s->nivelMaximo + 1);
  std::fill_n(s->histogramaDeNiveles, s->nivelMaximo + 1, 0u);
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    const std::uint32_t cuenca = r->cuencas[k];
    const std::uint32_t grado = s->gradosDeEntrada[k];
    ++s->tamanosDeCuencas[cuenca];
    if (grado == 0) {
      ++s->jardinesDeCuencas[cuenca];
      ++s->jardinesDelEden;
    }
    s->nivelesMaximos[cuenca] = std::max(s->nivelesMaximos[cuenca], r->niveles[k]);
    s->gradosMaximos[cuenca] = std::max(s->gradosMaximos[cuenca], grado);
    ++s->histogramaDeNiveles[r->niveles[k]];
  }
  calcularHistogramaDeGrados(r, s);
  return s;
}

void imprimirResumen(const char* directorio, const ResultadosDeAtractores* r, const ResumenDeCuencas* s) {
  std::printf("-----RESUMEN DE ATRACTORES-----\n");
  std::printf("Directorio: %s\n", directorio);
  std::printf("N = %u celdas, %llu nodos.\n", r->numeroDeCeldas, ull(r->numeroDeNodos));

  // The cells column is as wide as a node's cells, and at least its heading.
  const int anchoDeCeldas = std::max<int>(6, static_cast<int>(r->numeroDeCeldas));
  std::printf("\n-----CUENCAS-----\n");
  std::printf("cuenca: nodos que llegan al atractor; Edén: nodos sin predecesor (Jardín del Edén);\n");
  std::printf("nivel máx. y grado máx.: el nivel y el grado de entrada más altos de la cuenca.\n");
  std::printf("atractor  período  primer nodo  %-*s      cuenca        Edén  nivel máx.  grado máx.\n",
              anchoDeCeldas, "celdas");
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    const std::uint32_t primero = obtenerPrimerNodoDeAtractor(r, i);
    char* celdas = deEnteroACadenaBinariaConRelleno(primero, r->numeroDeCeldas);
    std::printf("%8llu  %7u  %11u  %-*s  %10u  %10u  %10u  %10u\n", ull(i), r->longitudesDeAtractores[i], primero,
                anchoDeCeldas, celdas, s->tamanosDeCuencas[i], s->jardinesDeCuencas[i], s->nivelesMaximos[i],
                s->gradosMaximos[i]);
    std::free(celdas);
  }

  std::printf("\n-----TOTALES-----\n");
  std::printf("Nodos: %llu\n", ull(r->numeroDeNodos));
  std::printf("Atractores: %llu\n", ull(r->numeroDeAtractores));
  std::printf("Nodos en atractores: %llu\n", ull(r->numeroDeNodosEnAtractores));
  std::printf("Estados del Jardín del Edén: %llu\n", ull(s->jardinesDelEden));
  std::printf("Nivel máximo: %llu\n", ull(s->nivelMaximo));

  std::printf("\n-----HISTOGRAMA DE NIVELES-----\n");
  std::printf("     nivel       nodos\n");
  for (std::uint64_t l = 0; l <= s->nivelMaximo; ++l) {
    std::printf("%10llu  %10llu\n", ull(l), ull(s->histogramaDeNiveles[l]));
  }
  std::printf("\n-----HISTOGRAMA DE GRADOS DE ENTRADA-----\n");
  std::printf("     grado       nodos\n");
  for (std::uint64_t j = 0; j < s->numeroDeGradosDistintos; ++j) {
    std::printf("%10llu  %10llu\n", ull(s->gradosDistintos[j]), ull(s->nodosPorGrado[j]));
  }
}

void liberarResumenDeCuencas(ResumenDeCuencas* s) {
  if (s == nullptr) {
    return;
  }
  std::free(s->gradosDeEntrada);
  std::free(s->tamanosDeCuencas);
  std::free(s->jardinesDeCuencas);
  std::free(s->nivelesMaximos);
  std::free(s->gradosMaximos);
  std::free(s->histogramaDeNiveles);
  std::free(s->gradosDistintos);
  std::free(s->nodosPorGrado);
  std::free(s);
}

}  // namespace atractores::resumen

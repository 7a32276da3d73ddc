// What the two ring census engines share (nucleo/censoAnular.h, with one
// mark per node, and nucleo/censoAnularSinMarcas.h, without): the rotations
// of a ring of n < 64 cells and the least one, the size of an orbit, the
// canonical nodes of a slice of the node range in increasing order, and
// one frame of the depth-first search of an in-tree by predecessor
// enumeration. Internal to the census: the programs use the two headers.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "nucleo/predecesores.h"

namespace atractores::anular {

inline constexpr std::uint64_t NINGUNO = ~std::uint64_t{0};
// The slices of the node range: 2^BITS_POR_TROZO node values each.
inline constexpr std::uint32_t BITS_POR_TROZO = 14;

// Cell i moves to cell i + k (0 <= k < n): k bits lower, the low ones round
// to the top. The rotation by one is trasladarNodo's on the ring.
inline std::uint64_t rotar(std::uint64_t x, std::uint32_t k, std::uint32_t n, std::uint64_t mascara) {
  return k == 0 ? x : ((x >> k) | (x << (n - k))) & mascara;
}

// The least rotation of x, two running minima so that the comparisons do
// not wait on one another.
inline std::uint64_t canonizar(std::uint64_t x, std::uint32_t n, std::uint64_t mascara) {
  std::uint64_t menor = x;
  std::uint64_t otro = x;
  std::uint32_t k = 1;
  for (; k + 1 < n; k += 2) {
    const std::uint64_t y = ((x >> k) | (x << (n - k))) & mascara;
    const std::uint64_t z = ((x >> (k + 1)) | (x << (n - k - 1))) & mascara;
    menor = y < menor ? y : menor;
    otro = z < otro ? z : otro;
  }
  if (k < n) {
    const std::uint64_t y = ((x >> k) | (x << (n - k))) & mascara;
    menor = y < menor ? y : menor;
  }
  return menor < otro ? menor : otro;
}

// The divisors of n below n, ascending.
inline std::vector<std::uint32_t> listarDivisores(std::uint32_t n) {
  std::vector<std::uint32_t> divisores;
  for (std::uint32_t d = 1; d < n; ++d) {
    if (n % d == 0) {
      divisores.push_back(d);
    }
  }
  return divisores;
}

// The size of x's orbit: the least divisor d of n with rot^d(x) = x.
// `divisores` lists the divisors of n below n, ascending.
inline std::uint32_t medirOrbita(std::uint64_t x, std::uint32_t n, std::uint64_t mascara,
                                 const std::vector<std::uint32_t>& divisores) {
  for (const std::uint32_t d : divisores) {
    if (rotar(x, d, n, mascara) == x) {
      return d;
    }
  }
  return n;
}

// A node of the search whose predecessors are being enumerated. The two
// halves' windows of one group of shared bits are paired row by row: window
// `a` of half A with windows `b` .. finB - 1 of half B, then the rows up to
// finA; then the next group of `pendientes`.
struct Marco {
  std::uint64_t nodo;
  std::uint64_t excluido;  // the orbit on the cycle before this root, or NINGUNO
  std::uint64_t a, finA;   // into tabla->a.partes
  std::uint64_t b, inicioB, finB;  // into tabla->b.partes
  std::uint32_t profundidad;
  std::uint32_t tamanoDeOrbita;
  std::uint32_t pendientes;  // groups not yet opened
};

// The frame of node u, whose predecessors are yet to be enumerated.
inline Marco abrirMarco(const PredecesoresDeRegla& tabla, std::uint64_t u, std::uint64_t excluido,
                        std::uint32_t profundidad, std::uint32_t tamano) {
  const auto valorA = static_cast<std::uint32_t>(u & ((std::uint64_t{1} << tabla.a.longitud) - 1));
  const auto valorB = static_cast<std::uint32_t>(u >> tabla.a.longitud);
  const std::uint32_t pendientes = std::uint32_t{tabla.a.noVacios[valorA]} & tabla.b.noVacios[valorB];
  return {u, excluido, 0, 0, 0, 0, 0, profundidad, tamano, pendientes};
}

// The next predecessor of the frame's node, or false when there is none.
inline bool avanzar(const PredecesoresDeRegla& tabla, Marco* m, std::uint64_t* x) {
  while (m->a == m->finA) {
    if (m->pendientes == 0) {
      return false;
    }
    const auto g = static_cast<std::uint32_t>(__builtin_ctz(m->pendientes));
    m->pendientes &= m->pendientes - 1;
    const auto valorA = static_cast<std::uint32_t>(m->nodo & ((std::uint64_t{1} << tabla.a.longitud) - 1));
    const auto valorB = static_cast<std::uint32_t>(m->nodo >> tabla.a.longitud);
    const auto* gruposA = tabla.a.grupos + std::uint64_t{valorA} * (GRUPOS_POR_VALOR + 1);
    const auto* gruposB = tabla.b.grupos + std::uint64_t{valorB} * (GRUPOS_POR_VALOR + 1);
    m->a = tabla.a.inicios[valorA] + gruposA[g];
    m->finA = tabla.a.inicios[valorA] + gruposA[g + 1];
    m->inicioB = tabla.b.inicios[valorB] + gruposB[g];
    m->b = m->inicioB;
    m->finB = tabla.b.inicios[valorB] + gruposB[g + 1];
  }
  *x = tabla.a.partes[m->a] | tabla.b.partes[m->b];
  if (++m->b == m->finB) {
    m->b = m->inicioB;
    ++m->a;
  }
  return true;
}

// Splits the lowest frame of `marcos` (the first) that can be split: its
// groups not yet opened, or else the second half of its rows of the group
// it is in, go to `*dada`. Returns whether one could.
inline bool partirMarcos(std::vector<Marco>* marcos, Marco* dada) {
  for (Marco& m : *marcos) {
    if (m.pendientes != 0) {
      *dada = m;
      dada->a = dada->finA;
      m.pendientes = 0;
      return true;
    }
    if (m.finA - m.a >= 2) {
      *dada = m;
      const std::uint64_t mitad = m.a + (m.finA - m.a + 1) / 2;
      dada->a = mitad;
      dada->b = dada->inicioB;
      m.finA = mitad;
      return true;
    }
  }
  return false;
}

// The first n bits of the infinite word whose period is the top p bits of
// `palabra` (of `longitud` >= p bits, a multiple of p, periodic itself).
inline std::uint64_t extenderPeriodicamente(std::uint64_t palabra, std::uint32_t longitud, std::uint32_t n) {
  while (longitud < n) {
    const std::uint32_t tramo = longitud < n - longitud ? longitud : n - longitud;
    palabra = (palabra << tramo) | (palabra >> (longitud - tramo));
    longitud += tramo;
  }
  return palabra;
}

// The canonical nodes of slice `trozo` (the nodes whose top k bits are
// `trozo`), ascending: the prenecklaces of the slice in the order of the
// FKM algorithm, those whose Lyndon prefix length divides n. Calls
// hacer(x) for each; when hacer returns a bool, false stops the slice.
template <typename Hacer>
void recorrerTrozo(std::uint32_t n, std::uint32_t k, std::uint64_t trozo, Hacer&& hacer) {
  // Is the prefix a prenecklace, and its Lyndon prefix length p? Cell t
  // (1-based) must not be below cell t - p; above it, p becomes t.
  std::uint32_t p = 1;
  for (std::uint32_t t = 2; t <= k; ++t) {
    const std::uint64_t celda = (trozo >> (k - t)) & 1;
    const std::uint64_t anterior = (trozo >> (k - (t - p))) & 1;
    if (celda < anterior) {
      return;
    }
    if (celda > anterior) {
      p = t;
    }
  }
  // The least prenecklace with this prefix continues it with period p.
  const std::uint64_t mascara = (std::uint64_t{1} << n) - 1;
  std::uint64_t x = k == 0 ? 0 : extenderPeriodicamente(trozo >> (k - p), p, n);
  std::uint64_t divideA = 0;  // bit p: p divides n
  for (std::uint32_t d = 1; d <= n; ++d) {
    divideA |= std::uint64_t{n % d == 0 ? 1U : 0U} << d;
  }
  while (true) {
    if (((divideA >> p) & 1) != 0) {
      if constexpr (std::is_same_v<decltype(hacer(x)), bool>) {
        if (!hacer(x)) {
          return;
        }
      } else {
        hacer(x);
      }
    }
    // The next prenecklace: the last 0 cell becomes 1, the cells after it
    // repeat the cells before.
    const std::uint64_t ceros = ~x & mascara;
    if (ceros == 0) {
      return;
    }
    const auto bit = static_cast<std::uint32_t>(__builtin_ctzll(ceros));
    if (n - bit <= k) {
      return;  // the slice's prefix would change
    }
    p = n - bit;
    x = extenderPeriodicamente((x | (std::uint64_t{1} << bit)) >> bit, p, n);
  }
}

// The bits of a slice's number: the top n - BITS_POR_TROZO bits of a node.
inline std::uint32_t bitsDeTrozo(std::uint32_t n) { return n > BITS_POR_TROZO ? n - BITS_POR_TROZO : 0; }

}  // namespace atractores::anular

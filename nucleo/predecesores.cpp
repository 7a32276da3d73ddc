#include "nucleo/predecesores.h"

#include <cstdlib>

#include "libAtractores/memoria.h"

namespace atractores {

namespace {

// The new state of the m bits of a half from its window of m + 2 bits: bit
// s is the rule's entry for (window bit s+2, s+1, s) = (left, cell, right).
std::uint32_t calcularEstadoDeVentana(std::uint32_t numeroDeRegla, std::uint32_t ventana, std::uint32_t m) {
  std::uint32_t estado = 0;
  for (std::uint32_t s = 0; s < m; ++s) {
    estado |= ((numeroDeRegla >> ((ventana >> s) & 7)) & 1) << s;
  }
  return estado;
}

// The four bits that a window shares with the other half, in one order for
// both halves: (bit n-1, bit 0) low, (bit h-1, bit h) high. A window holds
// them at its two lowest and two highest places, (n-1, 0) low in A and high
// in B.
std::uint32_t calcularGrupo(std::uint32_t ventana, std::uint32_t m, bool esA) {
  const std::uint32_t bajos = ventana & 3;
  const std::uint32_t altos = (ventana >> m) & 3;
  return esA ? bajos | (altos << 2) : altos | (bajos << 2);
}

// The bits of the node that a window gives: its m middle bits, at bit 0 for
// A and at bit h for B.
std::uint64_t calcularParte(std::uint32_t ventana, std::uint32_t m, std::uint32_t desplazamiento) {
  return std::uint64_t{(ventana >> 1) & ((1U << m) - 1)} << desplazamiento;
}

void llenarMitad(MitadDePredecesores* mitad, std::uint32_t numeroDeRegla, std::uint32_t m, bool esA,
                 std::uint32_t desplazamiento) {
  const std::uint32_t valores = 1U << m;
  const std::uint32_t ventanas = 1U << (m + 2);
  const std::uint32_t casillas = valores * GRUPOS_POR_VALOR;
  mitad->longitud = m;
  mitad->inicios = static_cast<std::uint32_t*>(reservarMemoria((valores + 1) * sizeof(std::uint32_t)));
  mitad->grupos = static_cast<std::uint32_t*>(
      reservarMemoria(std::size_t{valores} * (GRUPOS_POR_VALOR + 1) * sizeof(std::uint32_t)));
  mitad->noVacios = static_cast<std::uint16_t*>(reservarMemoria(valores * sizeof(std::uint16_t)));
  mitad->partes = static_cast<std::uint64_t*>(reservarMemoria(std::size_t{ventanas} * sizeof(std::uint64_t)));
  // Counting sort of the windows by (value, group).
  auto* cuentas = static_cast<std::uint32_t*>(reservarMemoria((casillas + 1) * sizeof(std::uint32_t)));
  for (std::uint32_t c = 0; c <= casillas; ++c) {
    cuentas[c] = 0;
  }
  for (std::uint32_t w = 0; w < ventanas; ++w) {
    ++cuentas[calcularEstadoDeVentana(numeroDeRegla, w, m) * GRUPOS_POR_VALOR + calcularGrupo(w, m, esA) + 1];
  }
  for (std::uint32_t c = 0; c < casillas; ++c) {
    cuentas[c + 1] += cuentas[c];
  }
  for (std::uint32_t s = 0; s <= valores; ++s) {
    mitad->inicios[s] = cuentas[s * GRUPOS_POR_VALOR];
  }
  for (std::uint32_t s = 0; s < valores; ++s) {
    mitad->noVacios[s] = 0;
    for (std::uint32_t g = 0; g <= GRUPOS_POR_VALOR; ++g) {
      mitad->grupos[s * (GRUPOS_POR_VALOR + 1) + g] =
          cuentas[s * GRUPOS_POR_VALOR + g] - mitad->inicios[s];
      if (g < GRUPOS_POR_VALOR && cuentas[s * GRUPOS_POR_VALOR + g + 1] > cuentas[s * GRUPOS_POR_VALOR + g]) {
        mitad->noVacios[s] = static_cast<std::uint16_t>(mitad->noVacios[s] | (1U << g));
      }
    }
  }
  for (std::uint32_t w = 0; w < ventanas; ++w) {
    const std::uint32_t c = calcularEstadoDeVentana(numeroDeRegla, w, m) * GRUPOS_POR_VALOR + calcularGrupo(w, m, esA);
    mitad->partes[cuentas[c]++] = calcularParte(w, m, desplazamiento);
  }
  std::free(cuentas);
}

void liberarMitad(MitadDePredecesores* mitad) {
  std::free(mitad->inicios);
  std::free(mitad->grupos);
  std::free(mitad->noVacios);
  std::free(mitad->partes);
}

}  // namespace

PredecesoresDeRegla* nuevoPredecesoresDeRegla(std::uint32_t numeroDeRegla, std::uint32_t longitud) {
  auto* p = static_cast<PredecesoresDeRegla*>(reservarMemoria(sizeof(PredecesoresDeRegla)));
  p->longitud = longitud;
  const std::uint32_t h = longitud / 2;
  llenarMitad(&p->a, numeroDeRegla & 0xFF, h, true, 0);
  llenarMitad(&p->b, numeroDeRegla & 0xFF, longitud - h, false, h);
  return p;
}

void liberarPredecesoresDeRegla(PredecesoresDeRegla* p) {
  liberarMitad(&p->a);
  liberarMitad(&p->b);
  std::free(p);
}

}  // namespace atractores

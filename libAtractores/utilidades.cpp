/*
 * Turns numbers into text of '0' and '1' and back, most significant bit first in both directions.
 * The padded form builds on the plain one, and the two readers share one scheme: shift the value
 * left, then add the next cell as its lowest bit.
 */
#include "libAtractores/utilidades.h"


#include <cstdlib>
#include <cstring>
#include <limits>

#include "libAtractores/memoria.h"

namespace atractores {

char* deEnteroACadenaBinaria(std::uint64_t valor) {
  // d is the smallest d >= 1 with valor <= 2^d - 1.
  std::uint32_t d = 1;
  std::uint64_t limite = 1;
  while (valor > limite) {
    ++d;
    // A shift by 64 is undefined, so the limit for d = 64 is given directly; no value exceeds it,
    // which ends the loop. For 4 the limits run 1, 3, 7 and d stops at 3.
    limite = d >= 64 ? std::numeric_limits<std::uint64_t>::max() : (std::uint64_t{1} << d) - 1;
  }
  char* texto = static_cast<char*>(reservarMemoria(d + 1));
  for (std::uint32_t i = 0; i < d; ++i) {
    texto[d - 1 - i] = ((valor >> i) & 1) != 0 ? '1' : '0';
  }
  texto[d] = '\0';
  return texto;
}

char* deEnteroACadenaBinariaConRelleno(std::uint64_t valor, std::uint32_t longitud) {
  char* digitos = deEnteroACadenaBinaria(valor);
  const std::size_t k = std::strlen(digitos);
  // Also guards the subtraction below, which would wrap around. Ownership of `digitos` passes to
  // the caller here.
  if (k >= longitud) {
    return digitos;
  }
  char* texto = static_cast<char*>(reservarMemoria(std::size_t{longitud} + 1));
  const std::size_t relleno = longitud - k;
  std::memset(texto, '0', relleno);
  std::memcpy(texto + relleno, digitos, k);
  texto[longitud] = '\0';
  std::free(digitos);
  return texto;
}

std::uint64_t deArregloBooleanoAEntero(const char* texto, std::uint32_t longitud) {
  std::uint64_t valor = 0;
  for (std::uint32_t i = 0; i < longitud; ++i) {
    valor = (valor << 1) | (texto[i] == '1' ? 1U : 0U);
  }
  return valor;
}

std::uint64_t deArregloBooleanoBidimensionalAEntero(const char* const* filas, std::uint32_t numeroDeFilas,
                                                    std::uint32_t numeroDeColumnas) {
  std::uint64_t valor = 0;
  for (std::uint32_t i = 0; i < numeroDeFilas; ++i) {
    for (std::uint32_t j = 0; j < numeroDeColumnas; ++j) {
      // The value carries over from row to row: "001", "100" gives 1, then 12.
      valor = (valor << 1) | (filas[i][j] == '1' ? 1U : 0U);
    }
  }
  return valor;
}

}  // namespace atractores

// Conversions between node numbers and cell strings, and the value that no
// node takes.
//
// A node is an unsigned 64-bit number; its binary form, most significant bit
// first, lists the cells. Cell strings hold '1' (live) and '0' (dead); every
// reader treats any character other than '1' as dead.
#pragma once

#include <cstddef>
#include <cstdint>

namespace atractores {

// "Not visited", "no level yet" or "not found": 2^61 - 1, deliberately not
// all ones. No node number of these automata (at most 2^25) can equal it.
inline constexpr std::uint64_t VALOR_NULO = 0x1FFFFFFFFFFFFFFFULL;

// New zero-terminated text of the base-2 digits of `valor`, most significant
// first ("0" for 0). The caller frees it with std::free. Cannot fail.
char* deEnteroACadenaBinaria(std::uint64_t valor);

// As deEnteroACadenaBinaria, padded on the left with '0' up to `longitud`
// characters. A value that needs more digits comes back whole, longer than
// asked. The caller frees the one text returned.
char* deEnteroACadenaBinariaConRelleno(std::uint64_t valor, std::uint32_t longitud);

// The number whose bits, most significant first, are the first `longitud`
// characters of `texto` ('1' a one, anything else a zero). No terminator is
// needed. `longitud` is at most 64.
std::uint64_t deArregloBooleanoAEntero(const char* texto, std::uint32_t longitud);

// The number whose bits are the cells of an R x W grid laid row after row,
// cell (0, 0) most significant. Each row holds at least W characters.
std::uint64_t deArregloBooleanoBidimensionalAEntero(const char* const* filas, std::uint32_t numeroDeFilas,
                                                    std::uint32_t numeroDeColumnas);

}  // namespace atractores

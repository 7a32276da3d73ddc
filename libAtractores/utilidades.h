// Conversions between node numbers and cell strings, and the allocation
// helpers that end the run cleanly when memory runs out.
//
// A node is an unsigned 64-bit number; its binary form, most significant bit
// first, lists the cells. Cell strings hold '1' (live) and '0' (dead); every
// reader treats any character other than '1' as dead.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>

namespace atractores {

// "Not visited", "no level yet" or "not found": 2^61 - 1, deliberately not
// all ones. No node number of these automata (at most 2^25) can equal it.
inline constexpr std::uint64_t VALOR_NULO = 0x1FFFFFFFFFFFFFFFULL;

// Status with which a program ends when an allocation fails; 1 is reserved
// for a rejected argument.
inline constexpr int ESTADO_SIN_MEMORIA = 2;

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

// Opens `ruta` with `modo` (and mode 0666 for a file it creates) without
// ever waiting on it, as an open of a FIFO with nobody at the other end
// would, then sets blocking back and fills `estado`. Returns the descriptor,
// or -1 with nothing open.
int abrirSinEsperar(const char* ruta, int modo, struct stat* estado);

// std::malloc / std::realloc that print one line and end the program with
// ESTADO_SIN_MEMORIA when the memory is not there. `bytes` may be 0.
void* reservarMemoria(std::size_t bytes);
void* redimensionarMemoria(void* bloque, std::size_t bytes);

// The end of reservarMemoria when `bytes` could not be had, for an
// allocation made elsewhere (by the C library): the one line, then
// ESTADO_SIN_MEMORIA. Safe from any thread.
[[noreturn]] void terminarSinMemoria(std::size_t bytes);

// Allocation for a per-node array of `numeroDeNodos` entries of
// `bytesPorNodo` bytes: aligned so that the kernel may back it with huge
// pages, which keeps the random walks over it from missing the TLB at every
// step. Freed with std::free; ends the program like reservarMemoria when it
// fails.
void* reservarMemoriaPorNodo(std::uint64_t numeroDeNodos, std::size_t bytesPorNodo);

}  // namespace atractores

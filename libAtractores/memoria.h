// Memory that ends the run cleanly when it runs out: std::malloc and
// std::realloc that print one line and end the program with
// ESTADO_SIN_MEMORIA, and the aligned per-node arrays of the diagrams.
//
// This is the lowest layer of the library: it calls nothing above it. What
// the layers above need done at that end is registered here: the progress
// line registers its eraser, so that the line is not mixed with the message;
// a tool whose standard output holds only its table sends the message to
// standard error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace atractores {

// Status with which a program ends when an allocation fails; 1 is reserved
// for a rejected argument.
inline constexpr int ESTADO_SIN_MEMORIA = 2;

// std::malloc / std::realloc that print one line and end the program with
// ESTADO_SIN_MEMORIA when the memory is not there. `bytes` may be 0.
void* reservarMemoria(std::size_t bytes);
void* redimensionarMemoria(void* bloque, std::size_t bytes);

// The end of reservarMemoria when `bytes` could not be had, for an
// allocation made elsewhere (by the C library): the one line, then
// ESTADO_SIN_MEMORIA; or, on a thread inside a MemoriaRecuperable, a
// std::bad_alloc thrown. Safe from any thread.
[[noreturn]] void terminarSinMemoria(std::size_t bytes);

// While it lives, memory that runs out on this thread in the functions of
// this file throws std::bad_alloc instead of ending the program: for a
// worker that can give its work back, free what it holds and let fewer
// workers finish. Only code that frees what it holds when an exception
// passes may run under it. Nests. Cannot fail.
class MemoriaRecuperable {
 public:
  // Whether the calling thread is inside one, for a worker it starts to be
  // too.
  static bool activa();
  MemoriaRecuperable();
  ~MemoriaRecuperable();
  MemoriaRecuperable(const MemoriaRecuperable&) = delete;
  MemoriaRecuperable& operator=(const MemoriaRecuperable&) = delete;
};

// Allocation for a per-node array of `numeroDeNodos` entries of
// `bytesPorNodo` bytes: aligned so that the kernel may back it with huge
// pages, which keeps the random walks over it from missing the TLB at every
// step. Freed with std::free; ends the program like reservarMemoria when it
// fails.
void* reservarMemoriaPorNodo(std::uint64_t numeroDeNodos, std::size_t bytesPorNodo);

// Where the line of memory that ran out goes: standard output until this
// sets another stream. Called before any thread starts. Cannot fail.
void establecerSalidaDelAvisoDeMemoria(std::FILE* salida);
std::FILE* salidaDelAvisoDeMemoria();

// `accion` runs, with the output held, right before that line is printed
// (nullptr: nothing runs). One action; a later call replaces it. Called
// before any thread starts. Cannot fail.
void registrarAntesDelAvisoDeMemoria(void (*accion)());

}  // namespace atractores

// The replacement of the global allocation functions for the programs that
// use the standard library's containers (resumenDeAtractores,
// espacioDeReglas): every allocation goes through reservarMemoria, so memory
// that runs out anywhere ends the run with the one line "No hay memoria
// suficiente: ..." and ESTADO_SIN_MEMORIA, never with an uncaught
// std::bad_alloc (which, in a worker thread, would abort the process).
// Linked as object code into those programs only; the three specified
// programs keep the standard functions.
#include <cstdlib>
#include <new>

#include "libAtractores/memoria.h"

void* operator new(std::size_t bytes) { return atractores::reservarMemoria(bytes == 0 ? 1 : bytes); }
void* operator new[](std::size_t bytes) { return atractores::reservarMemoria(bytes == 0 ? 1 : bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return std::malloc(bytes == 0 ? 1 : bytes); }
void operator delete(void* bloque) noexcept { std::free(bloque); }
void operator delete[](void* bloque) noexcept { std::free(bloque); }
void operator delete(void* bloque, std::size_t) noexcept { std::free(bloque); }
void operator delete[](void* bloque, std::size_t) noexcept { std::free(bloque); }

// A console text gathered in memory: a stream that the writers print into
// as they would into standard output, whose bytes are kept until their
// owner passes them on whole. It lets a worker thread compose a rule's
// block of console lines while the main thread prints the blocks in order.
//
// The stream is unbuffered: every byte printed is in `bytes` at once. The
// text starts with room for a few rules' blocks and grows through
// redimensionarMemoria, so memory that runs out ends the program with the
// usual line, never with a line lost; under a MemoriaRecuperable the print
// fails instead and `sinMemoria` says so.
#pragma once

#include <cstddef>
#include <cstdio>

namespace atractores {

struct TextoEnMemoria {
  char* bytes;           // owned; `longitud` bytes printed so far, no terminator
  std::size_t longitud;
  std::size_t capacidad;
  std::FILE* flujo;      // owned; printing into it appends to `bytes`
  bool sinMemoria;       // a print lost for memory that ran out under a MemoriaRecuperable
};

// A new empty text with its stream open; the caller frees it with
// liberarTextoEnMemoria. Ends the program like reservarMemoria when the
// memory is not there.
TextoEnMemoria* nuevoTextoEnMemoria();

// Empties the text and clears `sinMemoria`; the stream stays open for the
// next one. Cannot fail.
void vaciarTextoEnMemoria(TextoEnMemoria* t);

// Closes the stream and releases the text.
void liberarTextoEnMemoria(TextoEnMemoria* t);

}  // namespace atractores

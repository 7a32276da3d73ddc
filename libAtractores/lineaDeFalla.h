// The one line with which a reader of outside input (the result-directory
// reader, the report's check of a directory against its rule) names the
// fault it found. The tools print it on standard output; the Python module
// catches it on the calling thread and raises it as an exception's text, so
// that a damaged directory never prints into a user's notebook.
#pragma once

#include <string>

namespace atractores {

// Prints the text that `formato` (as std::printf) gives on standard output,
// or appends it to the capture of the calling thread when one is open.
// Cannot fail.
void informarFalla(const char* formato, ...) __attribute__((format(printf, 1, 2)));

// While it lives, the lines of informarFalla on this thread go to
// `*destino` (appended), not to standard output. Captures do not nest: the
// innermost wins until it ends, then the one before it is back.
class CapturaDeFallas {
 public:
  explicit CapturaDeFallas(std::string* destino);
  ~CapturaDeFallas();
  CapturaDeFallas(const CapturaDeFallas&) = delete;
  CapturaDeFallas& operator=(const CapturaDeFallas&) = delete;

 private:
  std::string* anterior;
};

}  // namespace atractores

// A request that a long computation stop early, made from another thread
// (the Python module makes one when the interpreter receives Ctrl-C): the
// census loops look at it often enough (every few thousand nodes, every
// slice of the node range) that the call ends within a fraction of a second
// of the request, with its threads joined and every block freed.
//
// The request belongs to the thread that starts the computation: a caller
// sets it for its own thread (EnSolicitudDeParada), and the computation
// reads it once as it starts (solicitudDeParadaDelHilo) and hands the
// pointer to the threads it starts. A computation that stops ends as a
// failed check does (0 and the line MOTIVO_DE_PARADA), its figures not to be
// used: the caller, which knows it asked, discards them. Without a request
// (the tools, which Ctrl-C simply ends), nothing changes.
#pragma once

#include <atomic>

namespace atractores {

// The error line of a computation that stopped on request.
inline constexpr const char* MOTIVO_DE_PARADA = "interrumpido a petición";

struct SolicitudDeParada {
  std::atomic<bool> pedida{false};
};

// The request of the computations that this thread starts; nullptr when none.
inline const SolicitudDeParada*& solicitudDeParadaDelHilo() {
  thread_local const SolicitudDeParada* solicitud = nullptr;
  return solicitud;
}

// Whether the computation with request `s` (nullptr: none) should stop now.
inline bool seDebeParar(const SolicitudDeParada* s) {
  return s != nullptr && s->pedida.load(std::memory_order_relaxed);
}

// Sets `s` as this thread's request while it lives, and the previous one
// back after.
class EnSolicitudDeParada {
 public:
  explicit EnSolicitudDeParada(const SolicitudDeParada* s) : anterior_(solicitudDeParadaDelHilo()) {
    solicitudDeParadaDelHilo() = s;
  }
  ~EnSolicitudDeParada() { solicitudDeParadaDelHilo() = anterior_; }
  EnSolicitudDeParada(const EnSolicitudDeParada&) = delete;
  EnSolicitudDeParada& operator=(const EnSolicitudDeParada&) = delete;

 private:
  const SolicitudDeParada* anterior_;
};

}  // namespace atractores

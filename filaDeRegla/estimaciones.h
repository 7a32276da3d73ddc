// What the jobs of a sweep will cost and how many of them run at once.
//
// Memory: each worker holds one diagram, 16 bytes per node for successors
// and levels, and 12 more for the figures (about 28 bytes per node, 448 MiB
// at n = 24); a rule with many attractors also holds one small array per
// attractor (the identity, with every node a fixed point, some 100 bytes per
// node more). Each job's peak is estimated from the same rule on a small
// lattice; K workers are counted with the K largest. A census's memory does
// not depend on the rule (nucleo/regla.h).
#pragma once

#include <cstdint>
#include <vector>

#include "filaDeRegla/fila.h"

namespace atractores {

// What a job will cost, estimated from the same rule on a small lattice
// (a ring of up to 12 cells, a torus of up to 4 x 4): its attractors and
// cyclic nodes per node, scaled to the job's size.
struct EstimacionDeTrabajo {
  double costo;         // in units of the time of one node of a plain rule
  std::uint64_t bytes;  // peak memory of the worker while it runs the job
  bool exclusivo;       // a census that can share its rule among threads
};

// Rings from this size up are censused with the threads that the workers
// leave over inside each rule (all of them for a rule alone); smaller ones
// on one thread per rule.
inline constexpr std::uint32_t ANILLO_DE_HILOS_INTERNOS = 25;
std::vector<EstimacionDeTrabajo> estimarTrabajos(const std::vector<TrabajoDeRegla>& trabajos);

// Bytes that `hilos` workers may hold at once: the `hilos` largest jobs.
std::uint64_t estimarMemoria(const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos);

// The workers to use: `hilosPedidos` when not 0, else the cores, never more
// than the jobs, lowered while the estimate passes half of `memoriaFisica`.
// A line on standard error says so when the default is lowered, or when the
// given number passes that half.
std::uint32_t elegirHilos(std::uint32_t hilosPedidos, const std::vector<EstimacionDeTrabajo>& estimaciones,
                          std::uint32_t nucleos, std::uint64_t memoriaFisica);

}  // namespace atractores

// The sweep of the ten rules of `reglasPrimas`, on worker threads.
//
// The rules are independent: each worker takes the first rule not yet
// taken and computes its diagram in a record of its own. When the disk or
// the file-size limit could be met (the results' filesystem has less than
// twice what all ten rules can take free, or `ulimit -f` is below the
// largest file), the files are written in rule order, each rule's after
// every rule before it: a rule computed before its turn is parked with its
// diagram, and its worker goes on with another rule, while the memory
// allows another diagram; whoever writes a rule writes the parked ones
// after it. Otherwise no write can fail for room, and each rule's files are
// written as soon as it is computed. Each rule's console block
// (its headers and the line of each file) is composed in memory, and the
// main thread prints the blocks in rule order, each as soon as its files
// are written, followed by the count read back from the rule's
// atractores.met. So the bytes on the console and on disk are those of the
// rules run one after another, failure lines and a disk that fills up
// included, whatever order the workers finish in.
//
// Memory that runs out for a worker (the allocations of its diagram, its
// search and its files, under a MemoriaRecuperable) gives the rule back and
// leaves no more diagrams than there are; a rule that must be written
// before parked ones takes a parked one's diagram. When memory runs out
// with no other diagram left, the main thread ends the sweep alone, after
// the workers are gone, as a run on one core would: the out-of-memory line
// and ESTADO_SIN_MEMORIA only where one worker would meet them.
//
// A rule's directory bears its name only while it is complete. The files
// go to r<rule>.parcial, which is renamed r<rule> when the rule's block is
// printed: a new draft when r<rule> does not exist; r<rule> itself, renamed
// r<rule>.parcial while its files are written over in place, when it is an
// earlier run's directory. Whatever stands under the draft's name (a killed
// run's draft, a link, a file) is removed as it stands, never followed. So
// a run killed at any moment leaves every directory named r<rule> complete.
//
// Memory: each diagram takes 16 bytes per node (256 MiB at n = 24), plus
// the cycle arrays of its rule, at most about 12 bytes per node (rule 15,
// under which every node lies on a cycle: 192 MiB at n = 24), and the
// writer's two buffers of 1 MiB.
#pragma once

#include <cstdint>

namespace atractores::eca {

// The share of the memory the process may use (memoriaDisponible) that the
// diagrams may take.
inline constexpr std::uint64_t FRACCION_DE_MEMORIA = 2;  // one half

// Bytes of peak memory of a sweep on `trabajadores` workers at `longitud`
// cells: 16 bytes per node and 12 MiB for each worker (its files' buffers
// and its thread's stack of 8 MiB, which an address-space limit counts),
// and 12 bytes per node
// once, for the cycle arrays of the one rule under which all nodes are on
// cycles.
std::uint64_t memoriaDelBarrido(std::uint32_t longitud, std::uint32_t trabajadores);

// How many workers a sweep of `longitud` cells runs on: one per core of the
// `nucleos` the process may use, at most one per rule, and no more than
// keep memoriaDelBarrido within 1/FRACCION_DE_MEMORIA of the `memoria`
// bytes the process may use (0: unknown, one worker). At least 1. Cannot
// fail.
std::uint32_t calcularNumeroDeTrabajadores(std::uint32_t longitud, std::uint32_t nucleos, std::uint64_t memoria);

// Diagrams that a sweep may hold beyond one per worker, for the rules
// computed before their turn to write: with them a worker seldom waits for
// a slow rule before it (rule 15 or 30) to be written.
inline constexpr std::uint32_t DIAGRAMAS_DE_HOLGURA = 2;

// How many diagrams a sweep of `longitud` cells on `trabajadores` workers
// may hold at once: DIAGRAMAS_DE_HOLGURA more than the workers, at most one
// per rule, and no more than keep memoriaDelBarrido within
// 1/FRACCION_DE_MEMORIA of `memoria`; at least `trabajadores`. Cannot fail.
std::uint32_t calcularNumeroDeDiagramas(std::uint32_t longitud, std::uint32_t trabajadores, std::uint64_t memoria);

// Runs the rules of `reglasPrimas` on `longitud` cells on `trabajadores`
// worker threads (on the calling thread when none can be started), with at
// most `diagramas` diagrams at once (at least one per worker, at most one
// per rule), prints each rule's block in rule order and flushes standard
// output after each, and shows the progress of the rule the console waits
// for. Memory that runs out with one diagram left ends the program with the
// one line and ESTADO_SIN_MEMORIA, after whole blocks.
void barrerReglas(std::uint32_t longitud, std::uint32_t trabajadores, std::uint32_t diagramas);

}  // namespace atractores::eca

// The sweep of the ten rules of `reglasPrimas`, on worker threads.
//
// The rules are independent: each worker takes the next rule not yet taken,
// computes its diagram in a record of its own and writes the rule's four
// files, with the rule's console block (its headers and the line of each
// file) composed in memory. The main thread prints the blocks in rule order,
// each as soon as its rule and every rule before it are done, followed by
// the count read back from the rule's atractores.met: the bytes on the
// console are those of the rules run one after another, failure lines
// included, whatever order the workers finish in.
//
// A rule's directory bears its name only once the rules before it are
// complete, so that a run killed at any moment leaves every rule directory
// it made complete: a directory that does not exist yet is written as
// r<rule>.parcial and renamed when its block is printed. A directory that
// exists (an earlier run's) is written in place, and a r<rule>.parcial
// beside it removed; a r<rule>.parcial left alone by a killed run is written
// over and renamed in its turn.
//
// Memory: each worker holds one diagram, 16 bytes per node (256 MiB at
// n = 24), plus the cycle arrays of its rule, at most about 10 bytes per node
// (rule 15, under which every node lies on a cycle: 165 MiB at n = 24), and
// the writer's two buffers of 1 MiB.
#pragma once

#include <cstdint>

namespace atractores::eca {

// The share of the physical memory that the workers' diagrams may take.
inline constexpr std::uint64_t FRACCION_DE_MEMORIA = 2;  // one half

// Bytes of peak memory of a sweep on `trabajadores` workers at `longitud`
// cells: 16 bytes per node and 4 MiB for each worker, and 12 bytes per node
// once, for the cycle arrays of the one rule under which all nodes are on
// cycles.
std::uint64_t memoriaDelBarrido(std::uint32_t longitud, std::uint32_t trabajadores);

// How many workers a sweep of `longitud` cells runs on: one per core of the
// `nucleos` the process may use, at most one per rule, and no more than
// keep memoriaDelBarrido within 1/FRACCION_DE_MEMORIA of `memoria` bytes of
// physical memory (0: unknown, one worker). At least 1. Cannot fail.
std::uint32_t calcularNumeroDeTrabajadores(std::uint32_t longitud, std::uint32_t nucleos, std::uint64_t memoria);

// Runs the rules of `reglasPrimas` on `longitud` cells on `trabajadores`
// worker threads (on the calling thread when none can be started), prints
// each rule's block in rule order and flushes standard output after each,
// and shows the progress of the rule the console waits for. Memory that
// runs out in any thread ends the program with the one line and
// ESTADO_SIN_MEMORIA, after whole blocks.
void barrerReglas(std::uint32_t longitud, std::uint32_t trabajadores);

}  // namespace atractores::eca

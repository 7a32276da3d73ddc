// The census of an elementary rule on a ring of n cells without any array
// per node: the figures of the rule-space table (attractors, their orbits
// under rotation, nodes on attractors, garden-of-Eden states, highest level,
// basins, highest in-degree, periods) and, per class of attractors of equal
// period and basin, how many there are.
//
// Why it is exact. Rotation of the ring commutes with the rule, so it maps
// the diagram onto itself: a node's level, in-degree and garden-of-Eden
// state are those of every rotation of it. The census works on the graph of
// orbits, each orbit named by its least rotation (its canonical node), with
// one successor per orbit, canon(f(u)):
//
//   1. The canonical nodes are generated in increasing order (necklaces,
//      in slices of the node range that the threads take in turn). From each
//      one not yet reached, the walk forward finds the cycle of orbits its
//      trajectory ends in (Brent's method, no memory), unless it meets a node
//      already reached; the least node of a new cycle is claimed by one
//      atomic mark, so that each cycle is taken by exactly one thread.
//   2. The in-tree of each cycle of orbits is searched depth first by
//      enumerating predecessors directly (nucleo/predecesores.h): every
//      predecessor x of canonical node v is in an orbit whose successor is
//      v's, and canon(x) is that orbit. Two predecessors lie in one orbit
//      exactly when a rotation that fixes v maps one onto the other, so when
//      v has a nontrivial stabiliser only the least of each such group is
//      kept. Every orbit is reached once, and weighs its size in nodes;
//      its nodes' in-degree is counted from the sizes of the half-tables'
//      groups (no enumeration), and their level is the orbit's depth.
//   3. The lift: a cycle of p orbits of s nodes each, with f^p(c) = rot^k(c),
//      is gcd(k, s) attractors of period p s / gcd(k, s), all images of one
//      another under rotation, so each drains the same share of the weight W
//      of the in-tree: W / gcd(k, s), a division that must be exact.
//
// Checks without a reference: the weights of all in-trees add up to exactly
// 2^n, and every division of the lift is exact; otherwise the census fails
// with an internal-error line and gives no figures.
//
// Memory: one bit per node value for "reached" (2^n / 8 bytes, taken from
// the kernel as zero pages, so only the pages that hold canonical nodes are
// touched: about 2^n / 16 bytes), the predecessor tables (a few MiB), and per
// thread a stack as deep as the highest level. Cost: one successor and one
// canonical form per orbit walked, one enumeration of the predecessors of
// every canonical node, one canonical form per predecessor kept.
// Threads share one rule: an idle thread takes part of another's search (the
// lowest pending frame of its stack is split), so that even a single
// in-degree of 2^n (rule 0, node 0) is handed out in slices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace atractores {

// The largest ring the census takes: the bits of the reached marks, 2^n, are
// addressed by 64-bit numbers, and a half ring's predecessor table has
// 2^(n/2 + 2) windows.
inline constexpr std::uint32_t LONGITUD_MAXIMA_DEL_CENSO = 40;

// The attractors of one period whose basins have one size.
struct ClaseDeAtractores {
  std::uint64_t periodo;
  std::uint64_t cuenca;           // nodes of the basin of each one
  std::uint64_t atractores;       // how many have this period and basin
  std::uint64_t nivelMaximo;      // the highest level in their basins
  std::uint64_t jardinesDelEden;  // garden-of-Eden states in their basins, all together
};

// One class of attractors under the lattice's translations (rotation on the
// ring): attractors that are images of one another, named by the least node
// on any of them.
struct RepresentanteDeAtractores {
  std::uint64_t nodo;         // the least node of all the class's attractors
  std::uint64_t periodo;      // the period of each one
  std::uint64_t cuenca;       // nodes of the basin of each one
  std::uint64_t orbita;       // how many attractors the class holds
  std::uint64_t nivelMaximo;  // the highest level of each one's tree
};

// The figures of one rule on one ring.
struct CensoDeRegla {
  // Asked for by the caller before the census: the classes' representatives
  // too (one record per cycle of orbits, which can be as many as the orbits,
  // 2^n / n for the identity rule 204).
  bool conRepresentantes = false;
  std::uint32_t longitud = 0;  // n
  std::uint64_t atractores = 0;
  std::uint64_t orbitas = 0;  // attractors up to rotation: the cycles of orbits
  std::uint64_t nodosEnAtractores = 0;
  std::uint64_t jardinesDelEden = 0;
  std::uint64_t nivelMaximo = 0;
  std::uint64_t cuencaMayor = 0;
  std::uint64_t gradoDeEntradaMaximo = 0;
  std::vector<ClaseDeAtractores> clases;  // periods ascending, then basins ascending
  // With conRepresentantes: one per cycle of orbits, by period, basin and
  // node ascending; else empty.
  std::vector<RepresentanteDeAtractores> representantes;
};

// Sorts representatives by period, basin and node, ascending: the order of
// the CSV of --atractores-csv, whatever engine found them.
void ordenarRepresentantes(std::vector<RepresentanteDeAtractores>* representantes);

// Memory the census of a ring of n cells takes, in bytes, with `hilos`
// threads: the reached marks in full (what the kernel may have to give), the
// tables and the threads' stacks. Cannot fail.
std::uint64_t estimarMemoriaDeCenso(std::uint32_t longitud, std::uint32_t hilos);

// The census of rule `numeroDeRegla` (0 to 255) on a ring of `longitud`
// cells (3 to LONGITUD_MAXIMA_DEL_CENSO) with `hilos` threads (at least 1),
// with the representatives when censo->conRepresentantes is set (the least
// node of a cycle of orbits is the least of its canonical nodes, at hand).
// Returns 1 with `*censo` filled, or 0 with `*error` set to one line (no
// newline) when a check fails, or to MOTIVO_DE_PARADA when the caller's stop
// request (nucleo/parada.h) is made: the figures are then not to be used. Ends the
// program like reservarMemoria when memory is not there; on a caller inside
// a MemoriaRecuperable (or where allocations throw, as in the Python
// module), memory that runs out on any of its threads stops the census and
// throws std::bad_alloc here once every thread is joined, never on a thread
// of its own.
int censarReglaElemental(std::uint32_t numeroDeRegla, std::uint32_t longitud, std::uint32_t hilos,
                         CensoDeRegla* censo, std::string* error);

// One cycle of orbits as the search leaves it: p orbits of s nodes, f^p of
// its first node is that node rotated by k cells (0 <= k < s), and its
// in-tree weighs `peso` nodes, of which `jardinesDelEden` have no
// predecessor, the highest at level `nivelMaximo`.
struct CicloDeOrbitas {
  std::uint64_t orbitas;  // p
  std::uint64_t tamanoDeOrbita;  // s
  std::uint64_t giro;  // k
  std::uint64_t peso;
  std::uint64_t jardinesDelEden;
  std::uint64_t nivelMaximo;
};

// The attractors that cycle stands for: gcd(k, s) of them, of period
// p s / gcd(k, s), each with a basin of peso / gcd(k, s). Returns 1 with
// `*clase` filled, or 0 with `*error` set when a division is not exact.
int levantarCiclo(const CicloDeOrbitas& ciclo, ClaseDeAtractores* clase, std::string* error);

// Appends `clase` (after the classes already there, in their order) to
// `*censo` and adds it to the rule's figures. Cannot fail.
void agregarClaseAlCenso(const ClaseDeAtractores& clase, CensoDeRegla* censo);

// Returns 1 when the weights of all in-trees, `peso`, are 2^n, or 0 with
// `*error` set.
int comprobarPesoTotal(std::uint64_t peso, std::uint32_t longitud, std::string* error);

// The canonical node of `x`'s orbit on a ring of n cells: its least rotation.
std::uint64_t calcularNodoCanonico(std::uint64_t x, std::uint32_t longitud);

// The canonical nodes of a ring of n cells, ascending, as the census
// generates them (for tests: the necklaces of n beads in two colours).
std::vector<std::uint64_t> listarNodosCanonicos(std::uint32_t longitud);

}  // namespace atractores

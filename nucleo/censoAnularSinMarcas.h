// The census of an elementary rule on a ring of n cells without a mark per
// node: the figures and the classes of attractors of nucleo/censoAnular.h,
// in memory that does not grow with 2^n (the predecessor tables, 2^(n/2+3)
// windows of 8 bytes, and a stack per thread), and in pieces of work that
// share nothing, so that a rule can be cut, stopped and resumed, or spread
// over machines.
//
// Why it is exact. It works on the same graph of orbits under rotation as
// the marks engine (each orbit named by its least rotation, its canonical
// node; one successor per orbit, canon(f(u))), and finds each cycle of
// orbits, and each orbit of an in-tree, exactly once with no record of what
// has been reached:
//
//   1. Cycles. From every canonical node u, the walk forward on canonical
//      nodes stops at the first node below u (u is not the least node of a
//      cycle), or when it comes back to u (u is the least node of its
//      cycle: the cycle is found from u, and from no other node), or when
//      Brent's method sees it go round a cycle that does not pass through u.
//   2. In-trees. From each cycle, the depth-first search by predecessor
//      enumeration of the marks engine, which skips the cycle's own orbit
//      before each root and keeps one predecessor per group that a rotation
//      fixing the node maps onto one another: an in-tree is a tree, so
//      every orbit in it is reached exactly once, and weighs its size.
//   3. The lift of nucleo/censoAnular.h: a cycle of p orbits of s nodes
//      with f^p(c) = rot^k(c) is gcd(k, s) attractors, each with 1/gcd(k, s)
//      of the weight.
//
// Pieces. The work of a rule is a list of pieces: ranges of slices of the
// node range (the canonical nodes whose top n - 14 bits lie in the range),
// and parts of one in-tree (a cycle, a range of its roots and the frames of
// a search under way). A piece runs on its own and leaves a partial result,
// exact sums that add up piece by piece, and the pieces it handed on (the
// rest of its work, when it stopped at its budget of steps or gave part of
// itself to an idle thread). The census is the sum over the starting
// pieces and, recursively, the pieces they handed on, in any order, on any
// machine.
//
// Checks: the weights add up to exactly 2^n (sums saturate, so a fault can
// never wrap round onto it) and every division of the lift is exact;
// otherwise the census fails with an internal-error line.
//
// Cost: per canonical node a walk of a few successors and canonical forms
// (median 1.5, mean about 3 over the 88 classes; rule 106 some 30), on top
// of the marks engine's enumeration of every orbit's predecessors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "nucleo/censoAnular.h"
#include "nucleo/censoAnularComun.h"

namespace atractores {

// The largest ring of the mark-free census. Nodes are 64-bit numbers and
// every sum of the census is at most 2^n, so the numbers hold far beyond;
// the predecessor tables take 3.3 GiB at n = 48 (estimarMemoriaSinMarcas).
// It is time that ends here: the census's CPU grows some 2.2 times a cell (rule 30: about a
// minute at n = 32, so some 3,000 hours at n = 48).
inline constexpr std::uint32_t LONGITUD_MAXIMA_SIN_MARCAS = 48;

// A piece of the census of one rule on one ring.
struct PiezaDeCenso {
  // Slices [trozo, finDeTrozos), from canonical node `desde` on in the first
  // (finDeTrozos > trozo); or, with finDeTrozos == 0, part of one in-tree.
  std::uint64_t trozo = 0;
  std::uint64_t finDeTrozos = 0;
  std::uint64_t desde = 0;
  // The in-tree's cycle: its least node, its p orbits of s nodes, its turn
  // k; the roots [raiz, finDeRaices) of the cycle (its orbits from the least
  // in successor order), then the frames of the search, the last on top.
  std::uint64_t menor = 0;
  std::uint64_t orbitas = 0;
  std::uint64_t tamanoDeOrbita = 0;
  std::uint64_t giro = 0;
  std::uint64_t raiz = 0;
  std::uint64_t finDeRaices = 0;
  std::vector<anular::Marco> marcos;
};

// The part of a cycle's in-tree that one piece searched (the cycle is then
// lifted once all its parts are summed).
struct SumaDeCiclo {
  std::uint64_t menor, orbitas, tamanoDeOrbita, giro;
  std::uint64_t peso, jardinesDelEden, nivelMaximo;
};

// What pieces found: the cycles they searched whole, lifted into classes;
// the parts of the others; and the counts of the whole rule.
struct ParcialDeCenso {
  std::vector<ClaseDeAtractores> clases;  // periods ascending, then basins, each pair once
  std::vector<SumaDeCiclo> partes;        // least nodes ascending, each once
  std::uint64_t orbitas = 0;              // cycles of orbits found
  std::uint64_t peso = 0;                 // nodes weighed (saturating)
  std::uint64_t gradoDeEntradaMaximo = 0;
  std::uint64_t pasos = 0;                // successors walked and orbits visited (the work done)
};

// Adds `b` to `*a`: classes and parts of one cycle summed, counts added,
// highest kept. Cannot fail.
void sumarParcial(ParcialDeCenso* a, const ParcialDeCenso& b);

// The figures of a rule from the sum of all its pieces: the parts lifted,
// the classes merged, the totals checked; with censo->conRepresentantes set
// (and pieces run on a ReglaDeCenso made with conRepresentantes, so that
// every cycle is a part), the representatives too, one per cycle as
// censarReglaElemental gives them. Returns 1 with `*censo` filled, or
// 0 with `*error` set (an internal error: a division that is not exact,
// parts of one cycle that disagree, or weights that are not 2^n).
int cerrarCenso(std::uint32_t longitud, const ParcialDeCenso& total, CensoDeRegla* censo, std::string* error);

// The pieces a rule's census starts from: `cuantas` ranges of slices (fewer
// when the ring has fewer slices), the same for a ring size and a number on
// every machine and at every run. Cannot fail.
inline constexpr std::uint64_t PIEZAS_INICIALES = 4096;
std::vector<PiezaDeCenso> listarPiezasIniciales(std::uint32_t longitud, std::uint64_t cuantas = PIEZAS_INICIALES);

// The rule's compiled successor and predecessor tables, which every piece
// reads. Ends the program like reservarMemoria when memory is not there.
struct ReglaDeCenso;
// With `conRepresentantes`, a cycle searched whole in one piece is kept as a
// part too (its least node with it), not lifted into the classes.
ReglaDeCenso* nuevaReglaDeCenso(std::uint32_t numeroDeRegla, std::uint32_t longitud, bool conRepresentantes = false);
void liberarReglaDeCenso(ReglaDeCenso* r);

// Runs piece `p` until it ends or `presupuesto` steps have gone by; its
// sums go into `*parcial` (added), the pieces that hold the rest of its work
// are appended to `*siguientes`. Returns 1, or 0 with `*error` set when the
// piece is not one of this ring's (a piece read from outside) or a check
// fails inside it.
int ejecutarPiezaDeCenso(const ReglaDeCenso* r, const PiezaDeCenso& p, std::uint64_t presupuesto,
                         ParcialDeCenso* parcial, std::vector<PiezaDeCenso>* siguientes, std::string* error);

// What the census of many pieces on threads tells its caller: after each
// piece ends, anotar(contexto, piece, its sums, the pieces it handed on),
// one call at a time; and, between pieces, whether to stop (the pieces not
// run are then left out of the total, and the census returns 2).
struct SeguimientoDeCenso {
  void* contexto = nullptr;
  void (*anotar)(void* contexto, const PiezaDeCenso& p, const ParcialDeCenso& parcial,
                 const std::vector<PiezaDeCenso>& siguientes) = nullptr;
  bool (*detener)(void* contexto) = nullptr;
};

// Runs `piezas` and every piece they hand on with `hilos` threads (fewer
// when not all can be started), adding their sums into `*total`. A piece
// stops at `presupuesto` steps (handing on the rest), and an idle thread
// takes part of another's piece, so that even one thin in-tree keeps every
// thread busy. Returns 1; 2 when `seguimiento` asked to stop; or 0 with
// `*error` set when a piece fails.
int censarPiezas(const ReglaDeCenso* r, std::vector<PiezaDeCenso> piezas, std::uint32_t hilos,
                 std::uint64_t presupuesto, const SeguimientoDeCenso* seguimiento, ParcialDeCenso* total,
                 std::string* error);

// The census of rule `numeroDeRegla` (0 to 255) on a ring of `longitud`
// cells (3 to LONGITUD_MAXIMA_SIN_MARCAS) with `hilos` threads: all the
// starting pieces, then cerrarCenso. With censo->conRepresentantes set, the
// representatives too. Returns 1 with `*censo` filled (equal to
// censarReglaElemental's), or 0 with `*error` set when a check fails. The
// second form stops pieces at `presupuesto` steps (the figures are the same).
int censarReglaElementalSinMarcas(std::uint32_t numeroDeRegla, std::uint32_t longitud, std::uint32_t hilos,
                                  CensoDeRegla* censo, std::string* error);
int censarReglaElementalSinMarcas(std::uint32_t numeroDeRegla, std::uint32_t longitud, std::uint32_t hilos,
                                  std::uint64_t presupuesto, CensoDeRegla* censo, std::string* error);

// Memory the mark-free census takes, in bytes, with `hilos` threads: the
// predecessor tables and the threads' stacks. Cannot fail.
std::uint64_t estimarMemoriaSinMarcas(std::uint32_t longitud, std::uint32_t hilos);

// One line of text for a piece and for a partial result (numbers separated
// by spaces), and back. The readers return 1, or 0 when the text is not one
// (nothing is said about whether it fits a ring: ejecutarPiezaDeCenso and
// cerrarCenso check that).
std::string escribirPieza(const PiezaDeCenso& p);
int leerPieza(const std::string& texto, PiezaDeCenso* p);
std::string escribirParcial(const ParcialDeCenso& p);
int leerParcial(const std::string& texto, ParcialDeCenso* p);

}  // namespace atractores

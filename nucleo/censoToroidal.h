// The census of a Life-like rule on an L x L torus by the torus's 8 L^2
// symmetries (L^2 translations times the 8 of the square: the row order
// turned or reversed, the column order turned or reversed, and the
// transposition), which commute with every outer-totalistic rule: the
// figures of the rule-space table and the classes of attractors of
// censoAnular.h, with 36 bytes per class of nodes instead of 28 per node
// (239,123,150 classes at 6 x 6, about 8 GiB), and the table of every
// node's class up to 5 x 5 (128 MiB at 5 x 5) shared by all rules.
//
// Why it is exact. A symmetry g maps the diagram onto itself, so a node's
// level, in-degree and garden-of-Eden state are those of every image of it.
//   1. The classes are named by their least image, generated in increasing
//      order row by row (a partial row block that some image already makes
//      smaller is cut), each with its stabiliser, so its size 8 L^2 / |stab|.
//      This step does not depend on the rule: it is done once per side and
//      shared by the census of every rule (ClasesToroidales below).
//   2. Each class's successor class is the class of its representative's
//      successor: up to 5 x 5 read from a table of every node's class
//      (4 bytes a node, filled from every image of every representative),
//      at 6 x 6 the rank of its canonical form (an index on the top bits,
//      then a binary search). On this graph of classes a class is on a cycle
//      exactly when its nodes are, the distance to the cycles is the
//      nodes' level, and a class without preimage classes is garden of Eden.
//   3. A node's in-degree: the map from class c' onto class c is
//      equivariant, so each node of c has size(c') / size(c) preimages in
//      c'; its in-degree is the weight of c's preimage classes over size(c).
//   4. In-degree peeling gives every cycle of classes its in-tree's weight,
//      garden-of-Eden weight and highest level. The lift: a cycle of p
//      classes of s nodes holds p s nodes on attractors, all images of one
//      another; walking the true successors from the representative gives
//      the true period P, so p s / P attractors of one basin each,
//      W / (p s / P); of these, up to translations, (p s / P) k / L^2, k the
//      translations that map the attractor onto itself. Every division must
//      be exact.
// Checks without a reference: the classes' sizes and the in-trees' weights
// both add up to 2^(L^2), and every division is exact; otherwise the census
// fails with an internal-error line and gives no figures.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "nucleo/censoAnular.h"
#include "nucleo/reglaTotalistica.h"

namespace atractores {

// The sides the census takes: nodes of L^2 bits in 64, classes counted in
// 32 bits, rows in the row table.
inline constexpr std::uint32_t LADO_MINIMO_DEL_CENSO = 3;
inline constexpr std::uint32_t LADO_MAXIMO_DEL_CENSO = LADO_MAXIMO_DE_FILAS;
// The sides up to which every node's class is held in a table.
inline constexpr std::uint32_t LADO_MAXIMO_DE_TABLA_DE_CLASES = 5;

// How the class of a successor is found (step 2 above): by the table of
// every node's class, or by the canonical form and its rank. `automatica`
// takes the table up to LADO_MAXIMO_DE_TABLA_DE_CLASES. Both give the same
// classes; the second is the census's own check of the first.
enum class BusquedaDeClase { automatica, porTabla, porFormaCanonica };

// Step 1 of the census, for one side: the representatives in increasing
// order with their stabilisers, and what step 2 looks successors up in.
// Read-only once made, so that any number of threads census rules against
// it at once.
class ClasesToroidales;

// Bytes the classes of an L x L torus hold, and bytes one rule's census
// takes beside them, at their peak. Cannot fail.
std::uint64_t estimarMemoriaDeClasesToroidales(std::uint32_t lado);
std::uint64_t estimarMemoriaDeReglaToroidal(std::uint32_t lado);
// The two together: one rule's census with its own classes.
std::uint64_t estimarMemoriaDeCensoToroidal(std::uint32_t lado);

// Enumerates the classes of the `lado` x `lado` torus (LADO_MINIMO_DEL_CENSO
// to LADO_MAXIMO_DEL_CENSO; porTabla only up to
// LADO_MAXIMO_DE_TABLA_DE_CLASES) with `hilos` threads (at least 1), and
// checks them: every stabiliser divides 8 L^2, the sizes add up to 2^(L^2),
// every node of the table is in one class. Returns them, or nullptr with
// `*error` set to one line (no newline) when a check fails, or to
// MOTIVO_DE_PARADA when the caller's stop request (nucleo/parada.h) is made.
// Ends the program like reservarMemoria when memory is not there.
std::shared_ptr<const ClasesToroidales> enumerarClasesToroidales(std::uint32_t lado, std::uint32_t hilos,
                                                                 BusquedaDeClase busqueda, std::string* error);

// The classes of `lado` from the process's store, enumerated on first use
// with `hilos` threads (a caller that asks while they are being enumerated
// waits for them). Those of the last side up to
// LADO_MAXIMO_DE_TABLA_DE_CLASES that was asked for stay in the store for the
// next rule (at most some 130 MiB); those of a larger side are shared while
// some caller holds them. Safe to call from several threads at once; classes
// whose enumeration stopped on request are not kept, and the next caller
// enumerates them anew. Returns as enumerarClasesToroidales does.
std::shared_ptr<const ClasesToroidales> compartirClasesToroidales(std::uint32_t lado, std::uint32_t hilos,
                                                                  std::string* error);

// The side of the classes, and how many there are.
std::uint32_t ladoDeClasesToroidales(const ClasesToroidales& clases);
std::uint64_t contarClasesToroidales(const ClasesToroidales& clases);

// The class of `nodo` (below 2^(L^2)): its representative's rank among the
// representatives, as step 2 finds it.
std::uint32_t buscarClaseToroidal(const ClasesToroidales& clases, std::uint64_t nodo);

// Steps 2 to 4 of the census of `regla` against `clases`, with `hilos`
// threads (at least 1). Returns 1 with `*censo` filled (`longitud` is L), or
// 0 with `*error` set to one line (no newline) when a check fails, or to
// MOTIVO_DE_PARADA when the caller's stop request (nucleo/parada.h) is made.
// Ends the program like reservarMemoria when memory is not there.
int censarReglaTotalisticaEnClases(const ClasesToroidales& clases, ReglaTotalistica regla, std::uint32_t hilos,
                                   CensoDeRegla* censo, std::string* error);

// The whole census of `regla` on the `lado` x `lado` torus: the classes of
// compartirClasesToroidales, then censarReglaTotalisticaEnClases. Returns as
// that does.
int censarReglaTotalistica(ReglaTotalistica regla, std::uint32_t lado, std::uint32_t hilos, CensoDeRegla* censo,
                           std::string* error);

// The least image of `nodo` under the 8 L^2 symmetries, and in `*estabilizador`
// (when not nullptr) how many of them fix it.
std::uint64_t calcularFormaCanonicaToroidal(std::uint64_t nodo, std::uint32_t lado, std::uint32_t* estabilizador);

// For tests: the canonical nodes of the torus, ascending, as the census
// generates them (with `hilos` threads).
std::vector<std::uint64_t> listarNodosCanonicosToroidales(std::uint32_t lado, std::uint32_t hilos);

}  // namespace atractores

// The references the tests compare against: the level assignment and the
// attractor search in the plain form that defines them, over vectors, and
// the diagrams of the smallest rings, known by hand. Every program's record
// is turned into vectors (pruebas::copia, pruebas::listas) or read back
// from its files before it is compared with these.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "pruebas/soporte.h"

namespace pruebas {

using Registros = std::vector<std::uint64_t>;

// The nodes of every attractor, one attractor after another: the order of
// nodosEnAtractores and of atractores.atr.
Registros concatenarAtractores(const Listas& atractores);

struct NivelesPorPasadas {
  Registros niveles;              // one per node
  std::uint64_t numeroDeNiveles;  // the passes, plus one for level 0
};

// The levels as defined pass by pass: the nodes of `nodosEnAtractores` hold
// 0; pass v, from the first node without level, gives v + 1 to every node
// without level whose successor (`siguientes`) holds v. Every node must
// lead to an attractor.
NivelesPorPasadas calcularNivelesPorPasadas(const Registros& siguientes, const Registros& nodosEnAtractores);

// The search as defined, one round after another: a round starts at the
// lowest node no round has visited and follows `siguientes` until it meets
// a visited node; when that node is its own, the cycle from it is a new
// attractor, listed from that node. The reference for the searches that
// walk several rounds at once.
Listas calcularAtractoresPorRondas(const Registros& siguientes);

// The diagram of elementary rule `regla` on a ring of `n` cells (3 to 20),
// from the definitions alone, without the core: every successor cell by cell
// (cell i is bit n-1-i, its left neighbour cell i-1, the ring closed), the
// search by rounds and the levels pass by pass.
struct DiagramaDeReferencia {
  Registros siguientes;
  Listas atractores;
  Registros niveles;
  std::uint64_t numeroDeNiveles;
};
DiagramaDeReferencia calcularDiagramaDeReferencia(std::uint32_t n, std::uint32_t regla);

// The attractors as the result writer takes them, in a new array of arrays
// that the caller frees with liberarArregloDinamicoDeArreglosDinamicosDeEnteros.
atractores::ArregloDinamicoDeArreglosDinamicosDeEnteros* nuevoArregloDeAtractores(const Listas& atractores);

// A diagram of an elementary rule on a small ring, worked out by hand.
struct DiagramaConocido {
  std::uint32_t n, regla;
  Registros siguientes;  // the successor of every node; empty: not listed
  Listas atractores;     // in the order of the search, each from its first node
  Registros niveles;     // empty: not listed
  std::uint64_t numeroDeNiveles;
  Registros metadatos;  // the records of atractores.met
};

// Every rule of n = 3 that shows a different shape (one fixed point, one
// long cycle, trees three levels deep, cycles of every length), rule 184 on
// four cells and rule 30 on five.
extern const std::vector<DiagramaConocido> diagramasConocidos;

// The entry of diagramasConocidos for `regla` on `n` cells; fails the test
// (and throws) when there is none.
const DiagramaConocido& buscarDiagramaConocido(std::uint32_t n, std::uint32_t regla);

// The rules of the ring programs' sweep, in the order they run, and the
// number of attractors of each on three cells.
inline constexpr const char* REGLAS_DEL_BARRIDO[] = {"0", "15", "22", "30", "54", "73", "90", "110", "126", "184"};
inline constexpr int ATRACTORES_DEL_BARRIDO_CON_TRES_CELDAS[] = {1, 2, 1, 1, 1, 4, 4, 1, 1, 4};

// The banners the programs print before their first rule, in code page 850.
std::string componerBannerDeAnillo(std::uint32_t n);
std::string componerBannerDeLife(std::uint32_t lado);

// A record made by `nuevo` from its size and released by `liberar` when the
// object goes, for tests that must not leak when a check fails. `d` is the
// record for the plain-pointer operations.
template <auto nuevo, auto liberar>
class Registro {
 public:
  using Tipo = std::remove_pointer_t<decltype(nuevo(std::uint32_t{}))>;
  explicit Registro(std::uint32_t tamano) : d(nuevo(tamano)) {}
  ~Registro() { liberar(d); }
  Registro(const Registro&) = delete;
  Registro& operator=(const Registro&) = delete;
  Tipo* operator->() const { return d; }
  Tipo* const d;
};

}  // namespace pruebas

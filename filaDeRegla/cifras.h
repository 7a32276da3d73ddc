// The figures of one diagram that make a row of the table: attractors and
// their orbits under the symmetries of the lattice, the period spectrum, the
// garden-of-Eden states, the levels, the basins and the in-degrees.
//
// Computed from a finished diagram held in memory (successors, attractors
// and levels). Cost: one pass over the successors to count in-degrees; the
// nodes sorted by level (counting sort) and each given its successor's
// basin in that order; one union-find pass over the attractors for the
// orbits. Linear in the nodes and attractors. Memory: 8 bytes per node
// (128 MiB at n = 24) for the in-degrees, later the basins, and the order;
// 12 bytes per attractor, and 16 more for the classes of attractors.
//
// The basin report (resumenDeAtractores/resumen.h) computes figures of the
// same kind, basins, garden-of-Eden states and levels per attractor, and is
// kept apart on purpose: it reads them from a checked result directory, by
// another procedure (the successor chains of the files, 32-bit arrays) and
// for another output (per-attractor rows and histograms, no orbits and no
// classes), so that a fault in one does not hide in the other: each is
// tested against the defining procedures on every rule of small lattices
// (cifras_test.cpp, also against the census; resumenDeAtractores/
// resumen_test.cpp), and two independent computations agreeing there is
// worth more than one shared module.
#pragma once

#include <cstdint>
#include <string>

#include <vector>

#include "libAtractores/arreglosDinamicos.h"
#include "nucleo/busquedaDeAtractores.h"
#include "nucleo/censoAnular.h"
#include "nucleo/traslaciones.h"

namespace atractores {

// One row of the table.
struct FilaDeTabla {
  std::uint32_t tamano;         // n of the ring, or L of the torus
  std::string regla;            // "30", or "B3/S23"
  std::string clase;            // the smallest rule of its class, same form
  std::uint32_t tamanoDeClase;  // 1, 2 or 4
  std::uint64_t atractores;
  std::uint64_t orbitas;  // attractors up to the lattice's translations
  std::string espectro;   // "1:2 3:4": period:attractors, periods ascending
  std::uint64_t nodosEnAtractores;
  std::uint64_t jardinesDelEden;  // nodes without predecessor
  std::uint64_t nivelMaximo;      // the highest level
  std::uint64_t cuencaMayor;      // nodes of the largest basin
  double fraccionDeCuencaMayor;   // cuencaMayor / nodes
  std::uint64_t gradoDeEntradaMaximo;
  double segundos;  // time taken by the rule, diagram and figures
  // The attractors by period and basin size, periods ascending, then
  // basins: the rows of the basin CSV.
  std::vector<ClaseDeAtractores> clases;
  // Each class of attractors under the lattice's translations with its
  // representative, by period, basin and node (the CSV of --atractores-csv),
  // when asked for (TrabajoDeRegla::representantes); else empty.
  std::vector<RepresentanteDeAtractores> representantes;
};

// "1:2 3:4": the attractors of each period, periods ascending.
std::string componerEspectro(const std::vector<ClaseDeAtractores>& clases);

// The fields of a finished diagram in memory that the figures read.
struct DiagramaParaCifras {
  std::uint64_t numeroDeNodos;
  const std::uint64_t* idDeNodosSiguientes;
  const std::uint64_t* niveles;
  const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores;
  const ArregloDinamicoDeEnteros* nodosEnAtractores;  // the attractors' nodes in list order
  std::uint64_t numeroDeNiveles;
};

// A node and its successor, as the level order of the figures lists them.
struct ParDeNodos {
  std::uint32_t nodo;
  std::uint32_t sucesor;
};
static_assert(sizeof(ParDeNodos) == 8, "two node numbers of 32 bits");

// The per-node work arrays of the figures, kept from rule to rule so that
// their pages are not handed back and cleared again for every rule. Owns
// both arrays; they grow to the largest diagram seen.
struct MemoriaDeCifras {
  std::uint64_t capacidad = 0;       // nodes that both arrays can hold
  std::uint32_t* porNodo = nullptr;  // in-degrees, then basins
  ParDeNodos* orden = nullptr;       // (node, successor) pairs in level order
};

// Frees both arrays and leaves the record empty. Cannot fail.
void vaciarMemoriaDeCifras(MemoriaDeCifras* m);

// Fills the figures of `fila` (everything but the names, the class and the
// time) from a finished diagram, with the work arrays of `m`, grown if they
// are short. With `representantes`, also fila->representantes: the orbits'
// classes the union-find joins, each with its least node (one pass over the
// attractors' nodes). Ends the program like reservarMemoria when memory is
// not there.
void calcularCifras(const DiagramaParaCifras& d, const Simetria& simetria, MemoriaDeCifras* m, FilaDeTabla* fila,
                    bool representantes = false);

// The same from any record with the six fields of a diagram in memory.
template <DiagramaEnMemoria D>
void calcularCifrasDeDiagrama(const D* d, const Simetria& simetria, MemoriaDeCifras* m, FilaDeTabla* fila,
                              bool representantes = false) {
  calcularCifras(
      {d->numeroDeNodos, d->idDeNodosSiguientes, d->niveles, d->atractores, d->nodosEnAtractores, d->numeroDeNiveles},
      simetria, m, fila, representantes);
}

// The orbits counted the long way, for checking: every attractor as its
// sorted set of nodes, the least of its translates as its name, and the
// distinct names counted. Quadratic; for small diagrams.
std::uint64_t contarOrbitasDirectamente(const ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores,
                                        const Simetria& simetria);

}  // namespace atractores

// Life-like (outer-totalistic) rules on an L x L torus: the rule as two sets
// of neighbour counts, its "B3/S23" text, its black-and-white dual, and the
// rule compiled into a table of rows that the sweeps look every node up in.
// Used alike by the Life program, the rule-space tool and the basin report.
//
// Cells and bits: the cell in row i, column j is bit i*L + j counted from the
// most significant of the L*L bits, so row 0 is the top L bits and, within a
// row, column 0 the highest bit. Every cell has the eight neighbours
// ((i + a) mod L, (j + b) mod L), a and b in {-1, 0, 1}, not both 0; for
// L >= 3 they are eight distinct cells.
//
// Complement (0 and 1 exchanged in every cell and in the result) maps B/S
// to B' = {8-k : k not in S}, S' = {8-k : k not in B}; the two rules' diagrams
// are the same up to the relabelling of every node by its bitwise not. It
// holds for every rule, those with B0 among them: 0 is in B exactly when 8
// is not in S', so the dual of a rule with B0 is one without S8 (B0/S8 and
// B12345678/S01234567 are duals). On a finite torus every node is a finite
// pattern, so no rule needs setting aside as B0 rules do on the infinite
// plane.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace atractores {

// The sides of the tori whose every node fits one diagram in memory.
inline constexpr std::uint32_t LONGITUD_DE_LADO_MINIMA = 3;
inline constexpr std::uint32_t LONGITUD_DE_LADO_MAXIMA = 5;
static_assert(LONGITUD_DE_LADO_MAXIMA <= 8, "a row fits in one byte");

// A Life-like rule as two sets of neighbour counts: bit k of `nacimiento` is
// set when a dead cell with k live neighbours becomes live, bit k of
// `supervivencia` when a live cell with k live neighbours stays live.
struct ReglaTotalistica {
  std::uint32_t nacimiento;
  std::uint32_t supervivencia;
};
inline constexpr ReglaTotalistica REGLA_LIFE = {1U << 3, (1U << 2) | (1U << 3)};

// The name that B3/S23 goes by in the result directories (resultados/n<L>/rLIFE).
inline constexpr char NOMBRE_DE_REGLA_LIFE[] = "LIFE";

// Reads "B<digits>/S<digits>" (either letter in either case, digits 0 to 8
// in any order, each at most once, either list possibly empty). Returns 1
// with the rule stored, or 0 when the text is not such a rule.
int leerReglaTotalistica(const std::string& texto, ReglaTotalistica* regla);

// "B3/S23": the rule's name with its digits in ascending order.
std::string nombreDeReglaTotalistica(ReglaTotalistica regla);

// The name under resultados/n<L>/: "LIFE" for B3/S23, as atractoresLife
// writes it, and otherwise the rule's name without the slash ("B36S23").
std::string nombreDeDirectorioTotalistico(ReglaTotalistica regla);

// The black-and-white dual of the rule.
ReglaTotalistica complementarReglaTotalistica(ReglaTotalistica regla);

// One number per rule, B in the low 9 bits and S in the next 9 (bit k of
// each for k neighbours), 0 to NUMERO_DE_REGLAS_TOTALISTICAS - 1, and the
// rule of a number; the class representative is the rule with the smaller
// number, and a class holds the rule and its dual, 1 or 2 rules (512 rules
// are their own dual, so the 2^18 rules make 131,328 classes).
inline constexpr std::uint32_t NUMERO_DE_REGLAS_TOTALISTICAS = 1U << 18;
// The name of the list of them all.
inline constexpr char TODAS_LAS_REGLAS_TOTALISTICAS[] = "todas";
std::uint32_t codigoDeReglaTotalistica(ReglaTotalistica regla);
inline ReglaTotalistica reglaTotalisticaDeCodigo(std::uint32_t codigo) { return {codigo & 511, (codigo >> 9) & 511}; }
ReglaTotalistica claseDeReglaTotalistica(ReglaTotalistica regla);
std::uint32_t tamanoDeClaseTotalistica(ReglaTotalistica regla);

// The row or column before and after `k` on a ring of `lado`, by comparison
// with the two ends so that no index outside 0 .. lado-1 is formed.
inline std::uint32_t anteriorEnElLado(std::uint32_t k, std::uint32_t lado) { return k == 0 ? lado - 1 : k - 1; }
inline std::uint32_t posteriorEnElLado(std::uint32_t k, std::uint32_t lado) { return k == lado - 1 ? 0 : k + 1; }

// The rule compiled into a table: the next state of a row from the row above
// it, the row itself and the row below it, each L bits with column 0 highest.
//
//   index = above << 2L | row << L | below        (3L bits)
//
// 2^(3L) entries of one byte, 32 KiB at L = 5 and 256 KiB at L = 6: small
// enough to stay in cache while every node of the torus is looked up in it.
// The one row table of every torus engine: the diagram's sides and the
// census's, up to LADO_MAXIMO_DE_FILAS.
inline constexpr std::uint32_t LADO_MAXIMO_DE_FILAS = 6;
static_assert(LADO_MAXIMO_DE_FILAS >= LONGITUD_DE_LADO_MAXIMA, "the diagram's sides have a row table");
struct TablaDeFilas {
  std::uint32_t longitudDeLado;
  std::vector<std::uint8_t> filaSiguiente;  // 2^(3 longitudDeLado) entries
};

// Any such rule compiled for a side of `longitudDeLado` cells
// (LONGITUD_DE_LADO_MINIMA to LADO_MAXIMO_DE_FILAS). Cannot fail but for
// memory, as std::vector does.
TablaDeFilas compilarReglaTotalistica(std::uint32_t longitudDeLado, ReglaTotalistica regla);

// The successor of `nodo` by L table lookups, one per row.
inline std::uint64_t sucesorPorFilas(const TablaDeFilas& tabla, std::uint64_t nodo) {
  const std::uint32_t lado = tabla.longitudDeLado;
  if (lado > LADO_MAXIMO_DE_FILAS) {
    __builtin_unreachable();
  }
  const std::uint8_t* filaSiguiente = tabla.filaSiguiente.data();
  const std::uint64_t mascara = (std::uint64_t{1} << lado) - 1;
  std::uint32_t filas[LADO_MAXIMO_DE_FILAS];
  for (std::uint32_t i = 0; i < lado; ++i) {
    filas[i] = static_cast<std::uint32_t>((nodo >> ((lado - 1 - i) * lado)) & mascara);
  }
  std::uint64_t sucesor = 0;
  for (std::uint32_t i = 0; i < lado; ++i) {
    const std::uint32_t arriba = filas[anteriorEnElLado(i, lado)];
    const std::uint32_t abajo = filas[posteriorEnElLado(i, lado)];
    sucesor = (sucesor << lado) | filaSiguiente[(arriba << (2 * lado)) | (filas[i] << lado) | abajo];
  }
  return sucesor;
}

// The successors of the `cuantos` nodes from `primerNodo` on, into
// `sucesores`[0 .. cuantos-1]; both numbers are multiples of 2^L, so that
// the nodes come in runs that share every row but the last. Rows 1 to L-3
// do not touch the last row, so within a run only rows 0, L-2 and L-1 are
// looked up again. Equal to sucesorPorFilas node by node.
void sucesoresPorFilas(const TablaDeFilas& tabla, std::uint64_t primerNodo, std::uint64_t cuantos,
                       std::uint64_t* sucesores);

}  // namespace atractores

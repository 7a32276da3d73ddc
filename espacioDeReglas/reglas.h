// The rules that espacioDeReglas sweeps and their equivalence classes.
//
// Elementary rules (0 to 255): bit k of the number is the next state of a
// cell whose neighbourhood reads k = 4*left + 2*self + right. Reflection
// swaps left and right; complement exchanges 0 and 1 in every cell and in
// the result. Both map the diagram of a rule onto that of the other rule by
// a relabelling of the nodes (bit reversal, bitwise not), so every figure of
// the table is the same across a class. The 256 rules fall into 88 classes
// of 1, 2 or 4 rules.
//
// Life-like rules on the torus ("B3/S23"): bit k of `nacimiento` is set when
// a dead cell with k live neighbours becomes live, bit k of `supervivencia`
// when a live cell with k stays live (k = 0..8). Isotropic rules do not see
// reflections; complement (the black-and-white dual) maps B/S to
// B' = {8-k : k not in S}, S' = {8-k : k not in B}. Classes of 1 or 2 rules.
#pragma once

#include <cstdint>
#include <string>

#include "atractoresLife/diagramaDeAtractores.h"

namespace atractores::espacio {

inline constexpr std::uint32_t NUMERO_DE_REGLAS_ELEMENTALES = 256;

// The rule whose table is that of `regla` with left and right swapped.
std::uint32_t reflejarRegla(std::uint32_t regla);

// The rule that `regla` becomes when 0 and 1 are exchanged everywhere.
std::uint32_t complementarRegla(std::uint32_t regla);

// The smallest of the rule, its reflection, its complement and both.
std::uint32_t claseDeRegla(std::uint32_t regla);

// How many distinct rules the class of `regla` holds: 1, 2 or 4.
std::uint32_t tamanoDeClase(std::uint32_t regla);

using life::ReglaTotalistica;

// Reads "B<digits>/S<digits>" (either letter in either case, digits 0 to 8
// in any order, each at most once, either list possibly empty). Returns 1
// with the rule stored, or 0 when the text is not such a rule.
int leerReglaTotalistica(const std::string& texto, ReglaTotalistica* regla);

// "B3/S23": the rule's name with its digits in ascending order.
std::string nombreDeReglaTotalistica(ReglaTotalistica regla);

// The black-and-white dual of the rule.
ReglaTotalistica complementarReglaTotalistica(ReglaTotalistica regla);

// One number per rule, B in the low 9 bits and S in the next 9; the class
// representative is the rule with the smaller number.
std::uint32_t codigoDeReglaTotalistica(ReglaTotalistica regla);
ReglaTotalistica claseDeReglaTotalistica(ReglaTotalistica regla);
std::uint32_t tamanoDeClaseTotalistica(ReglaTotalistica regla);

// The name under resultados/n<L>/: "LIFE" for B3/S23, as atractoresLife
// writes it, and otherwise the rule's name without the slash ("B36S23").
std::string nombreDeDirectorioTotalistico(ReglaTotalistica regla);

}  // namespace atractores::espacio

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
// Life-like rules on the torus ("B3/S23", nucleo/reglaTotalistica.h) do not
// see reflections; their classes are a rule and its black-and-white dual.
#pragma once

#include <cstdint>
#include <string>

#include "nucleo/reglaTotalistica.h"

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

// The name under resultados/n<L>/: "LIFE" for B3/S23, as atractoresLife
// writes it, and otherwise the rule's name without the slash ("B36S23").
std::string nombreDeDirectorioTotalistico(ReglaTotalistica regla);

}  // namespace atractores::espacio

// A rule of either kind the tools take, as one value: an elementary rule on
// a ring of n cells (nucleo/reglaElemental.h) or a Life-like rule on an
// L x L torus (nucleo/reglaTotalistica.h). The kind decides the lattice, so
// the lattice is read from the rule here, once, and everything that differs
// between the two (the name, the class, the directory name, the cells of a
// size, the census, the sizes each engine takes) is answered by the
// functions below; no caller branches on the lattice again.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "nucleo/censoAnular.h"
#include "nucleo/reglaElemental.h"
#include "nucleo/reglaTotalistica.h"
#include "nucleo/traslaciones.h"

namespace atractores {

using Regla = std::variant<ReglaElemental, ReglaTotalistica>;

// The lattice the rule's kind runs on: the ring, or the torus.
Reticula reticulaDeRegla(const Regla& regla);

// The cells of the lattice of size `tamano`: n on the ring, L * L on the
// torus. Cannot fail.
std::uint32_t celdasDeReticula(Reticula reticula, std::uint32_t tamano);

// The smallest and largest size of a lattice that a diagram in memory takes
// (the programs' sizes: n from 3 to 24, L from 3 to 5) and that the census
// takes (n up to 48 without marks, L up to 6).
std::uint32_t tamanoMinimoDeReticula(Reticula reticula);
std::uint32_t tamanoMaximoDelDiagrama(Reticula reticula);
std::uint32_t tamanoMaximoDelCenso(Reticula reticula);

// "30", or "B3/S23".
std::string nombreDeRegla(const Regla& regla);

// The name under resultados/n<tamano>/: "30", "LIFE" for B3/S23 (as
// atractoresLife writes it), "B36S23" for the other Life-like rules.
std::string nombreDeDirectorioDeRegla(const Regla& regla);

// The smallest rule of the rule's class (reflection and complement on the
// ring, the black-and-white dual on the torus) and how many rules the class
// holds.
Regla claseDeLaRegla(const Regla& regla);
std::uint32_t tamanoDeClaseDeLaRegla(const Regla& regla);

// One number per rule of a kind: the ring's rule number, the torus's
// codigoDeReglaTotalistica. Two rules of one kind are the same rule exactly
// when their numbers are.
std::uint32_t codigoDeRegla(const Regla& regla);

// The rules of `reglas` (all of one kind) down to one per class, its
// smallest: on the ring in ascending order, on the torus in the order first
// met. Cannot fail.
std::vector<Regla> unaReglaPorClase(const std::vector<Regla>& reglas);

// The texts the tools take for sizes and rules. leerIntervaloDeTamanos
// reads "a" or "a-b" (a <= b, decimal digits only) into both bounds;
// leerListaDeReglas a list of the lattice's rules separated by commas: on
// the ring numbers and ranges from 0 to 255 ("30,45,90-110"), kept
// ascending without repeats; on the torus B/S rules ("B3/S23,B36/S23", see
// leerReglaTotalistica), kept in the order given without repeats, or
// "todas" (TODAS_LAS_REGLAS_TOTALISTICAS), all 2^18 by ascending number. Each
// returns 1 with the values stored, or 0 when the text is not such a value,
// with `*reglas` then unspecified. The messages are the callers'.
int leerIntervaloDeTamanos(const std::string& texto, std::uint32_t* minimo, std::uint32_t* maximo);
int leerListaDeReglas(Reticula reticula, const std::string& texto, std::vector<Regla>* reglas);

// Peak bytes of the census of a lattice of that size with one thread, which
// do not depend on the rule. Cannot fail.
std::uint64_t estimarMemoriaDeCensoDeReticula(Reticula reticula, std::uint32_t tamano);

// The census of `regla` on its lattice of size `tamano` (up to
// tamanoMaximoDelCenso) with `hilos` threads: censarReglaElemental or
// censarReglaTotalistica, with their contract.
int censarRegla(const Regla& regla, std::uint32_t tamano, std::uint32_t hilos, CensoDeRegla* censo,
                std::string* error);

}  // namespace atractores

// The rule that a result directory's path names, and the check of a
// directory's successors against it. The programs write the diagram of the
// ring of N cells under rule R into .../n<N>/r<R> and that of Life on the
// L x L torus into .../n<L>/rLIFE; a directory cut short by a full disk can
// still hold a smaller diagram that is consistent in itself, which only the
// name gives away. Every successor is recomputed from the named rule with
// the programs' own compiled rules (the ring's bit operations of
// nucleo/automataElemental.h, Life's row table): one pass over the nodes, no
// memory per node.
//
// The check lives on the row's floor rather than in the reader: the reader
// (libAtractores) sits below the core and checks what the four files say of
// themselves; the rules are the core's (nucleo/reglaElemental.h,
// nucleo/reglaTotalistica.h). The basin report and the Python module both
// read a directory through leerResultadosComprobados.
#pragma once

#include <cstdint>

#include "libAtractores/lectorDeResultados.h"

namespace atractores {

enum class TipoDeRegla { NINGUNA, ANILLO, LIFE };

// The rule of a directory's name. `tamano` is N for the ring, L for Life;
// `numero` the ring's rule number, 0 to 255.
struct ReglaDelDirectorio {
  TipoDeRegla tipo;
  std::uint32_t tamano;
  std::uint32_t numero;
};

// Reads the last two parts of `directorio` (final '/' allowed): n<N>/r<R>
// with R from 0 to 255, or n<L>/rLIFE, numbers in decimal without leading
// zeros as the programs write them. Any other name gives TipoDeRegla::NINGUNA.
// Cannot fail.
ReglaDelDirectorio leerReglaDelDirectorio(const char* directorio);

// Whether the successors of `r` can be recomputed for the rule: N >= 2 for the
// ring, 3 <= L <= 5 for Life, as the programs compute them.
bool sePuedeComprobarLaRegla(const ReglaDelDirectorio& regla);

// Checks the successors of `directorio` against the rule that the
// directory's name gives, straight from nodosSiguientes.nod, before anything
// else is read: its size must be that of the name's number of cells (N, or
// L * L), then every record the successor that the rule gives, node by
// node. So a damaged successor is named in its own file, with the rule's
// value, before the other files are checked against it. Returns 1, or 0
// after one line that names nodosSiguientes.nod and the first fault. A file
// that cannot be read, or whose size is no diagram's, is left to the reader
// (returns 1). `regla` is not TipoDeRegla::NINGUNA; a rule that cannot be
// recomputed has only its cells checked.
int comprobarReglaDelDirectorio(const char* directorio, const ReglaDelDirectorio& regla);

// The directory read and checked as leerResultadosDeAtractores does, after
// comprobarReglaDelDirectorio when its name gives a rule. Returns the new
// record, or nullptr after the one line of the first fault.
ResultadosDeAtractores* leerResultadosComprobados(const char* directorio, const ReglaDelDirectorio& regla);

}  // namespace atractores

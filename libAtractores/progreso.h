// Progress of a long run on standard error, for the person watching it: the
// rule being computed out of how many, its phase, and a percentage for the
// phases that report one, on one line redrawn in place:
//
//   regla 3 de 10 (30): niveles 45 %
//
// Nothing is written unless the program turns the progress on and standard
// error is a terminal, so that redirected runs and the tests see the same
// bytes as without it. Standard output is never touched.
//
// The program names the rule and the phases; a loop that takes seconds says
// how many units it will do and reports how many are done. The line is
// redrawn when the rule, the phase or the whole percentage changes: at most
// about a hundred writes per phase. A loop may report as often as it likes:
// avanzarProgreso is one comparison until the next whole percent is reached
// (call it once per block of a few thousand nodes in a loop the compiler
// vectorises).
//
//   empezarReglaEnProgreso(i + 1, total, regla);     // the program's loop
//   empezarFaseEnProgreso("niveles");                 // the program's phase
//   contarUnidadesEnProgreso(d->numeroDeNodos);       // the phase's loop
//   for (k = 0; k < d->numeroDeNodos; ++k) { ...; avanzarProgreso(k + 1); }
#pragma once

#include <cstdint>
#include <limits>

namespace atractores {

// The count at which avanzarProgreso next redraws the line; the largest
// value when nothing is to be shown. Only progreso.cpp writes it.
inline std::uint64_t umbralDeProgreso = std::numeric_limits<std::uint64_t>::max();

// Shows the progress from now on when `pedido` is true and standard error is
// a terminal; otherwise (and after activarProgreso(false)) every call below
// does nothing. This operation cannot fail.
void activarProgreso(bool pedido);

// Whether the progress is being shown.
bool progresoVisible();

// Rule `regla`, the `indice`-th (from 1) of `total`, begins: its line is
// drawn without a phase.
void empezarReglaEnProgreso(std::uint64_t indice, std::uint64_t total, std::uint64_t regla);

// Phase `fase` of the current rule begins (a short ASCII name, kept by
// pointer: pass a literal); the line shows it without a percentage.
void empezarFaseEnProgreso(const char* fase);

// The loop that does the current phase's work will report `unidades` units
// done in all (for example the nodes it scans): from now on the line shows
// the percentage reported by avanzarProgreso, starting at 0 %.
void contarUnidadesEnProgreso(std::uint64_t unidades);

// Implementation detail of avanzarProgreso: redraws the percentage.
void redibujarProgreso(std::uint64_t hechas);

// `hechas` of the units given to contarUnidadesEnProgreso are done (counts
// may only grow). Calls from one thread only.
inline void avanzarProgreso(std::uint64_t hechas) {
  if (hechas >= umbralDeProgreso) {
    redibujarProgreso(hechas);
  }
}

// Blanks the line (the cursor stays at its start), so that what comes next
// on the terminal is not mixed with it: call it before a rule's block on
// standard output, and at the end of the run. The next call above draws the
// line again.
void borrarProgreso();

}  // namespace atractores

// The names of the rules of the Life program. A diagram refers to one of
// these constants through `nombreDeRegla` and never frees it; the name goes
// into the result directory, resultados/n<L>/r<name>/.
#pragma once

namespace atractores::life {

// Rule 1: B3/S23, a dead cell with exactly 3 live neighbours is born, a live
// cell with 2 or 3 survives.
extern const char* const stringDeReglaLife;

// Any other rule number: a rule under which no cell is ever live.
extern const char* const stringDeReglaDesconocida;

}  // namespace atractores::life

// The report's line about the rule of a result directory. The rule that a
// directory's name gives, and the check of its successors against it, are
// filaDeRegla/reglaDelDirectorio.h, shared with the Python module.
#pragma once

#include "filaDeRegla/reglaDelDirectorio.h"

namespace atractores::resumen {

// After the report: a blank line and the line that says why the successors
// were not checked against a rule (the name gives none, or a size that is
// not recomputed); nothing when they were.
void anotarReglaSinComprobar(const ReglaDelDirectorio& regla);

}  // namespace atractores::resumen

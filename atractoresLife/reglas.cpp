/*
 * Defines the two rule names once, so diagrams can point at shared constants.
 */
#include "atractoresLife/reglas.h"

#include "nucleo/reglaTotalistica.h"

namespace atractores::life {

const char* const stringDeReglaLife = NOMBRE_DE_REGLA_LIFE;
const char* const stringDeReglaDesconocida = "DESCONOCIDA";

}  // namespace atractores::life

#include "atractoresLife/reglas.h"

namespace atractores::life {

const char* const stringDeReglaLife = "LIFE";
const char* const stringDeReglaDesconocida = "DESCONOCIDA";

}  // namespace atractores::life

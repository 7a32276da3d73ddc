/*
 * Prints the closing note for a directory whose successors went unchecked, choosing between a name
 * that gives no rule, a Life torus of an unsupported side and a ring of an unsupported length; it
 * prints nothing when the rule can be recomputed.
 */
#include "resumenDeAtractores/reglaDelDirectorio.h"

#include <cstdio>

#include "libAtractores/idioma.h"
#include "libAtractores/lectorDeResultados.h"
#include "nucleo/reglaTotalistica.h"

namespace atractores::resumen {

void anotarReglaSinComprobar(const ReglaDelDirectorio& regla) {
  if (regla.tipo == TipoDeRegla::NINGUNA) {
    std::printf("%s", enIdioma("\nLos sucesores no se comprobaron con una regla: el directorio no se llama "
                               "n<N>/r<0 a 255> ni n<L>/rLIFE.\n",
                               "\nThe successors were not checked against a rule: the directory is not named "
                               "n<N>/r<0 to 255> or n<L>/rLIFE.\n"));
  } else if (!sePuedeComprobarLaRegla(regla)) {
    // The name fits; it is the size that the rules are not recomputed at.
    if (regla.tipo == TipoDeRegla::LIFE) {
      // The side is passed twice because the torus is square: n7/rLIFE reads as 7 x 7.
      std::printf(enIdioma("\nLos sucesores no se comprobaron con la regla del directorio: Life no se recalcula en "
                           "un toro de %u x %u (solo de 3 x 3 a 5 x 5).\n",
                           "\nThe successors were not checked against the directory's rule: Life is not recomputed "
                           "on a %u x %u torus (only 3 x 3 to 5 x 5).\n"),
                  regla.tamano, regla.tamano);
    } else {
      // Whatever is neither NINGUNA nor LIFE is reported as a ring. One argument list serves both
      // languages, so their conversions must keep the same order; n1/r30 gets an empty suffix and
      // reads "1 cell".
      std::printf(enIdioma("\nLos sucesores no se comprobaron con la regla del directorio: la regla %u no se "
                           "recalcula en un anillo de %u celda%s (solo de 2 a %u).\n",
                           "\nThe successors were not checked against the directory's rule: rule %u is not recomputed "
                           "on a ring of %u cell%s (only 2 to %u).\n"),
                  regla.numero, regla.tamano, regla.tamano == 1 ? "" : "s", NUMERO_MAXIMO_DE_CELDAS_LEIDAS);
    }
  }
}

}  // namespace atractores::resumen

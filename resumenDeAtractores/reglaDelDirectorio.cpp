#include "resumenDeAtractores/reglaDelDirectorio.h"

#include <cstdio>

#include "libAtractores/lectorDeResultados.h"
#include "nucleo/reglaTotalistica.h"

namespace atractores::resumen {

void anotarReglaSinComprobar(const ReglaDelDirectorio& regla) {
  if (regla.tipo == TipoDeRegla::NINGUNA) {
    std::printf("\nLos sucesores no se comprobaron con una regla: el directorio no se llama n<N>/r<0 a 255> ni "
                "n<L>/rLIFE.\n");
  } else if (!sePuedeComprobarLaRegla(regla)) {
    // The name fits; it is the size that the rules are not recomputed at.
    if (regla.tipo == TipoDeRegla::LIFE) {
      std::printf("\nLos sucesores no se comprobaron con la regla del directorio: Life no se recalcula en un toro de "
                  "%u x %u (solo de 3 x 3 a 5 x 5).\n",
                  regla.tamano, regla.tamano);
    } else {
      std::printf("\nLos sucesores no se comprobaron con la regla del directorio: la regla %u no se recalcula en un "
                  "anillo de %u celda%s (solo de 2 a %u).\n",
                  regla.numero, regla.tamano, regla.tamano == 1 ? "" : "s", NUMERO_MAXIMO_DE_CELDAS_LEIDAS);
    }
  }
}

}  // namespace atractores::resumen

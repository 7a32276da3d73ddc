// The command line and banner of the two ECA programs, which accept the
// same argument and greet the same way.
#pragma once

#include <cstdint>
#include <cstdio>

#include "libAtractores/argumentos.h"

namespace atractores {

// From this n on a rule takes seconds, and the two programs show their
// progress on standard error when it is a terminal.
inline constexpr std::uint32_t LONGITUD_MINIMA_CON_PROGRESO = 20;

// Reads n from the command line and checks minimo <= n <= maximo. Returns 1
// after printing the banner, or 0 after the line that rejects the argument.
inline int aceptarLongitudDeAutomata(int argc, const char* const* argv, std::uint32_t minimo, std::uint32_t maximo,
                                     std::uint32_t* longitud) {
  if (leerArgumentoDeLaLineaDeComandos(argc, argv, longitud) != 1) {
    return 0;
  }
  if (*longitud < minimo || *longitud > maximo) {
    std::printf("Solo se aceptan ECA con longitud %u <= n <= %u.\n", minimo, maximo);
    return 0;
  }
  std::printf("-----C%cLCULO DE ATRACTORES-----\n", 181);
  std::printf("ECA de longitud n = %u.\n\n", *longitud);
  return 1;
}

}  // namespace atractores

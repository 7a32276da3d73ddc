// atractoresECA: the attractor diagrams of the ten rules of `reglasPrimas`
// on a ring of n cells (3 <= n <= 24), computed in memory and written under
// resultados/n<n>/r<rule>/, the rules on as many worker threads as the cores
// the process may use and the memory allow (see barrido.h).
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "atractoresECA/barrido.h"
#include "libAtractores/consola.h"
#include "libAtractores/progreso.h"
#include "libAtractores/recursos.h"
#include "nucleo/argumentoECA.h"
#include "nucleo/reglaElemental.h"

using namespace atractores;
using namespace atractores::eca;

std::uint32_t longitudDeAutomata;
std::uint32_t longitudMinimaDeAutomata;
std::uint32_t longitudMaximaDeAutomata;
std::uint64_t longitudDeReglasPrimas;

int main(int argc, char** argv) {
  // A reader that leaves early, or a standard output closed from the start,
  // takes the console away, not the run or its files.
  prepararConsola();
  longitudMinimaDeAutomata = LONGITUD_MINIMA_DE_AUTOMATA;
  longitudMaximaDeAutomata = LONGITUD_MAXIMA_DE_AUTOMATA;
  longitudDeReglasPrimas = std::size(reglasPrimas);

  if (aceptarLongitudDeAutomata(argc, argv, longitudMinimaDeAutomata, longitudMaximaDeAutomata, &longitudDeAutomata) !=
      1) {
    return 1;
  }

  // Each block goes out whole as soon as its rule is done, even into a pipe
  // or a file; the progress line is blanked before it.
  std::fflush(stdout);
  activarProgreso(longitudDeAutomata >= LONGITUD_MINIMA_CON_PROGRESO);
  const std::uint64_t memoria = memoriaDisponible();
  const std::uint32_t trabajadores = calcularNumeroDeTrabajadores(longitudDeAutomata, nucleosDisponibles(), memoria);
  barrerReglas(longitudDeAutomata, trabajadores, calcularNumeroDeDiagramas(longitudDeAutomata, trabajadores, memoria));
  borrarProgreso();
  return 0;
}

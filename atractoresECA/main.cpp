// atractoresECA: the attractor diagrams of the ten rules of `reglasPrimas`
// on a ring of n cells (3 <= n <= 24), computed in memory and written under
// resultados/n<n>/r<rule>/.
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "atractoresECA/diagramaDeAtractores.h"
#include "nucleo/argumentoECA.h"
#include "nucleo/reglasPrimas.h"

using namespace atractores;
using namespace atractores::eca;

std::uint32_t longitudDeAutomata;
std::uint32_t longitudMinimaDeAutomata;
std::uint32_t longitudMaximaDeAutomata;
std::uint64_t longitudDeReglasPrimas;
DiagramaDeAtractores* diagramaDeAtractores;

int main(int argc, char** argv) {
  longitudMinimaDeAutomata = LONGITUD_MINIMA_DE_AUTOMATA;
  longitudMaximaDeAutomata = LONGITUD_MAXIMA_DE_AUTOMATA;
  longitudDeReglasPrimas = std::size(reglasPrimas);

  if (aceptarLongitudDeAutomata(argc, argv, longitudMinimaDeAutomata, longitudMaximaDeAutomata, &longitudDeAutomata) !=
      1) {
    return 1;
  }

  diagramaDeAtractores = nuevoDiagramaDeAtractores(longitudDeAutomata);
  for (std::uint64_t i = 0; i < longitudDeReglasPrimas; ++i) {
    establecerRegla(diagramaDeAtractores, reglasPrimas[i]);
    calcularDiagramaDeAtractores(diagramaDeAtractores);
    crearArchivos(diagramaDeAtractores);
    leerArchivos(diagramaDeAtractores);
    reiniciarDiagramaDeAtractores(diagramaDeAtractores);
  }
  liberarDiagramaDeAtractores(diagramaDeAtractores);
  return 0;
}

// atractoresECAEnDisco: the attractor diagrams of the ten rules of
// `reglasPrimas` on a ring of n cells (3 <= n <= 24), kept in files under
// resultados/n<n>/r<rule>/ while they are computed, so that the memory used
// does not grow with 2^n. The sweep stops at the first rule that fails.
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "atractoresECAEnDisco/diagramaDeAtractores.h"
#include "libAtractores/consola.h"
#include "libAtractores/progreso.h"
#include "nucleo/argumentoECA.h"
#include "nucleo/reglaElemental.h"

using namespace atractores;
using namespace atractores::disco;

std::uint32_t longitudDeAutomata;
std::uint32_t longitudMinimaDeAutomata;
std::uint32_t longitudMaximaDeAutomata;
std::uint64_t longitudDeReglasPrimas;
DiagramaDeAtractoresEnArchivos* diagramaDeAtractores;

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
  diagramaDeAtractores = nuevoDiagramaDeAtractores(longitudDeAutomata);
  bool barridoDetenido = false;
  for (std::uint64_t i = 0; i < longitudDeReglasPrimas && !barridoDetenido; ++i) {
    empezarReglaEnProgreso(i + 1, longitudDeReglasPrimas, reglasPrimas[i]);
    establecerRegla(diagramaDeAtractores, static_cast<std::uint32_t>(reglasPrimas[i]));
    if (inicializarArchivosDeCalculos(diagramaDeAtractores) == 0 ||
        calcularDiagramaDeAtractores(diagramaDeAtractores) == 0) {
      barridoDetenido = true;
      break;
    }
    borrarProgreso();
    leerArchivos(diagramaDeAtractores);
    std::fflush(stdout);
    reiniciarDiagramaDeAtractores(diagramaDeAtractores);
  }
  borrarProgreso();
  liberarDiagramaDeAtractores(diagramaDeAtractores);
  // The files of a failed rule are still open: they go to disk with what
  // was written to them.
  cerrarArchivosPaginadosAbiertos();
  return barridoDetenido ? 1 : 0;
}

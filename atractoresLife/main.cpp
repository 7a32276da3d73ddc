// atractoresLife: the attractor diagram of Life (B3/S23) on an L x L torus
// (3 <= L <= 5), computed in memory and written under resultados/n<L>/rLIFE/.
#include <cstdint>
#include <cstdio>

#include "atractoresLife/diagramaDeAtractores.h"
#include "libAtractores/argumentos.h"
#include "libAtractores/consola.h"

using namespace atractores;
using namespace atractores::life;

std::uint32_t longitudDeLadoDeAutomata;
std::uint32_t longitudDeLadoMinima;
std::uint32_t longitudDeLadoMaxima;
DiagramaDeAtractoresBidimensional* diagramaDeAtractores;

int main(int argc, char** argv) {
  // A reader that leaves early, or a standard output closed from the start,
  // takes the console away, not the run or its files.
  prepararConsola();
  longitudDeLadoMinima = LONGITUD_DE_LADO_MINIMA;
  longitudDeLadoMaxima = LONGITUD_DE_LADO_MAXIMA;

  if (leerArgumentoDeLaLineaDeComandos(argc, argv, &longitudDeLadoDeAutomata) != 1) {
    return 1;
  }
  if (longitudDeLadoDeAutomata < longitudDeLadoMinima || longitudDeLadoDeAutomata > longitudDeLadoMaxima) {
    std::printf("Solo se aceptan aut%cmatas con un lado de longitud %u <= longitudDeLadoDeAutomata <= %u.\n", 162,
                longitudDeLadoMinima, longitudDeLadoMaxima);
    return 1;
  }
  std::printf("-----C%cLCULO DE ATRACTORES-----\n", 181);
  std::printf("Aut%cmata celular bidimensional con longitudDeLadoDeAutomata = %u.\n\n", 162, longitudDeLadoDeAutomata);

  diagramaDeAtractores = nuevoDiagramaDeAtractores(longitudDeLadoDeAutomata);
  establecerRegla(diagramaDeAtractores, NUMERO_DE_REGLA_LIFE);
  calcularDiagramaDeAtractores(diagramaDeAtractores);
  crearArchivos(diagramaDeAtractores);
  leerArchivos(diagramaDeAtractores);
  std::fflush(stdout);
  liberarDiagramaDeAtractores(diagramaDeAtractores);
  return 0;
}

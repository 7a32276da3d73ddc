/*
 * Builds the diagram of one outer-totalistic rule on a square torus in memory, then writes it to
 * result files and reads the attractor count back. A record is created, given a rule, computed and
 * only then written, since each stage reads the arrays the previous one left in it. Successors can
 * be had node by node from the grid of characters or for all nodes at once from a compiled row
 * table; both take their birth and survival decisions from siguienteEstado, which keeps them
 * equal.
 */
#include "atractoresLife/diagramaDeAtractores.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "atractoresLife/reglas.h"
#include "libAtractores/archivosDeResultados.h"
#include "libAtractores/recursos.h"

namespace atractores::life {

namespace {

// Bounds of LIFE: B3/S23.
constexpr std::uint32_t MINIMO_PARA_SOBREVIVIR_LIFE = 2;
constexpr std::uint32_t MAXIMO_PARA_SOBREVIVIR_LIFE = 3;
constexpr std::uint32_t MINIMO_PARA_NACER_LIFE = 3;
constexpr std::uint32_t MAXIMO_PARA_NACER_LIFE = 3;

// The unknown rule: intervals with the minimum above the maximum hold no
// count, so no cell is ever live.
constexpr std::uint32_t MINIMO_VACIO = 1;
constexpr std::uint32_t MAXIMO_VACIO = 0;

// Both intervals are closed. Under LIFE, two live neighbours keep a live cell (2 <= 2 <= 3) but
// leave a dead one dead (3 <= 2 fails); with the empty interval 1..0 no count passes either test.
bool siguienteEstado(const DiagramaDeAtractoresBidimensional* d, bool viva, std::uint32_t vecinas) {
  return viva ? d->minimoParaSobrevivir <= vecinas && vecinas <= d->maximoParaSobrevivir
              : d->minimoParaNacer <= vecinas && vecinas <= d->maximoParaNacer;
}

}  // namespace

DiagramaDeAtractoresBidimensional* nuevoDiagramaDeAtractores(std::uint32_t longitudDeLado) {
  auto* d = static_cast<DiagramaDeAtractoresBidimensional*>(reservarMemoria(sizeof(DiagramaDeAtractoresBidimensional)));
  d->longitudDeLado = longitudDeLado;
  d->numeroDeCelulas = longitudDeLado * longitudDeLado;
  // The shift is done in 64 bits; the largest side, 5, gives 2^25 = 33554432 nodes.
  d->numeroDeNodos = std::uint64_t{1} << d->numeroDeCelulas;
  d->automataActual = nuevoConjuntoDeCeldas(longitudDeLado);
  // The grid is still unfilled here, so index 0 does not yet describe its cells.
  // establecerPermutacionDeAutomataActual has to run before anything reads them.
  d->indiceDeAutomataActual = 0;
  d->idDeNodosSiguientes = static_cast<std::uint64_t*>(reservarMemoriaPorNodo(d->numeroDeNodos, sizeof(std::uint64_t)));
  d->niveles = static_cast<std::uint64_t*>(reservarMemoriaPorNodo(d->numeroDeNodos, sizeof(std::uint64_t)));
  d->atractores = nuevoArregloDinamicoDeArreglosDinamicosDeEnteros();
  d->nodosEnAtractores = nuevoArregloDinamicoDeEnteros();
  d->numeroDeNiveles = 0;
  // Until a rule is set the record holds the unknown one, so that nothing
  // ever reads an unset bound or name.
  establecerRegla(d, 0);
  std::fill(d->niveles, d->niveles + d->numeroDeNodos, VALOR_NULO);
  return d;
}

// Changes only the number, name and bounds. Successors, attractors and levels computed under an
// earlier rule stay as they were until they are reset or computed again.
void establecerRegla(DiagramaDeAtractoresBidimensional* d, std::uint32_t numeroDeRegla) {
  d->numeroDeRegla = numeroDeRegla;
  if (numeroDeRegla == NUMERO_DE_REGLA_LIFE) {
    d->nombreDeRegla = stringDeReglaLife;
    d->minimoParaSobrevivir = MINIMO_PARA_SOBREVIVIR_LIFE;
    d->maximoParaSobrevivir = MAXIMO_PARA_SOBREVIVIR_LIFE;
    d->minimoParaNacer = MINIMO_PARA_NACER_LIFE;
    d->maximoParaNacer = MAXIMO_PARA_NACER_LIFE;
  } else {
    d->nombreDeRegla = stringDeReglaDesconocida;
    d->minimoParaSobrevivir = MINIMO_VACIO;
    d->maximoParaSobrevivir = MAXIMO_VACIO;
    d->minimoParaNacer = MINIMO_VACIO;
    d->maximoParaNacer = MAXIMO_VACIO;
  }
}

// The digits come most significant first and padded to L * L, so digit i * L + j is cell (i, j).
// For L = 3, node 6 is 000000110: digits 6 and 7 are set, so cells (2, 0) and (2, 1) are live. The
// index must be below numeroDeNodos to fit in that many digits.
void establecerPermutacionDeAutomataActual(DiagramaDeAtractoresBidimensional* d) {
  char* digitos = deEnteroACadenaBinariaConRelleno(d->indiceDeAutomataActual, d->numeroDeCelulas);
  const std::uint32_t lado = d->longitudDeLado;
  for (std::uint32_t i = 0; i < lado; ++i) {
    for (std::uint32_t j = 0; j < lado; ++j) {
      d->automataActual[i][j] = digitos[i * lado + j] == '1' ? '1' : '0';
    }
  }
  std::free(digitos);
}

std::uint32_t cuentaCelulasVecinas(const DiagramaDeAtractoresBidimensional* d, std::uint32_t i, std::uint32_t j) {
  const std::uint32_t lado = d->longitudDeLado;
  // Neighbours wrap around the edges: with L = 3 and i = 0 the rows are 2, 0 and 1. The three are
  // distinct only from L = 3 on; a smaller side would count some cells twice.
  const std::uint32_t filas[3] = {anteriorEnElLado(i, lado), i, posteriorEnElLado(i, lado)};
  const std::uint32_t columnas[3] = {anteriorEnElLado(j, lado), j, posteriorEnElLado(j, lado)};
  std::uint32_t vecinas = 0;
  for (std::uint32_t f : filas) {
    for (std::uint32_t c : columnas) {
      if ((f != i || c != j) && d->automataActual[f][c] == '1') {
        ++vecinas;
      }
    }
  }
  return vecinas;
}

// The result must go to a separate grid. Written in place, a cell already updated would be counted
// with its new state by the neighbours visited after it.
void calcularCeldasSiguientes(const DiagramaDeAtractoresBidimensional* d, char* const* celdas) {
  const std::uint32_t lado = d->longitudDeLado;
  for (std::uint32_t i = 0; i < lado; ++i) {
    for (std::uint32_t j = 0; j < lado; ++j) {
      const bool viva = d->automataActual[i][j] == '1';
      celdas[i][j] = siguienteEstado(d, viva, cuentaCelulasVecinas(d, i, j)) ? '1' : '0';
    }
  }
}

void calcularTransicionDeAutomataActual(DiagramaDeAtractoresBidimensional* d) {
  char** siguientes = nuevoConjuntoDeCeldas(d->longitudDeLado);
  calcularCeldasSiguientes(d, siguientes);
  // Only the entry of the current node is written, and automataActual must already hold that
  // node's cells; otherwise the successor of another configuration is stored under this index.
  d->idDeNodosSiguientes[d->indiceDeAutomataActual] =
      deArregloBooleanoBidimensionalAEntero(siguientes, d->longitudDeLado, d->longitudDeLado);
  liberarConjuntoDeCeldas(siguientes, d->longitudDeLado);
}

TablaDeFilas compilarRegla(const DiagramaDeAtractoresBidimensional* d) {
  ReglaTotalistica regla{0, 0};
  // Bit v of each mask tells whether v live neighbours give a live cell, for all counts from 0 to
  // 8. LIFE gives birth 8 (bit 3) and survival 12 (bits 2 and 3); the unknown rule gives 0 for
  // both.
  for (std::uint32_t vecinas = 0; vecinas <= 8; ++vecinas) {
    regla.nacimiento |= siguienteEstado(d, false, vecinas) ? 1U << vecinas : 0;
    regla.supervivencia |= siguienteEstado(d, true, vecinas) ? 1U << vecinas : 0;
  }
  return compilarReglaTotalistica(d->longitudDeLado, regla);
}

void calcularTransiciones(DiagramaDeAtractoresBidimensional* d) {
  const TablaDeFilas tabla = compilarRegla(d);
  // The nodes on every core, in pieces of whole runs of 2^L nodes (a run
  // shares its rows but the last) and of at least 2^16 nodes, below which a
  // thread costs more than the piece; each piece writes its own successors.
  static_assert((std::uint64_t{1} << LONGITUD_DE_LADO_MAXIMA) <= (std::uint64_t{1} << 16), "2^16 is a multiple of 2^L");
  std::uint64_t* sucesores = d->idDeNodosSiguientes;
  repartirEnNucleos(d->numeroDeNodos, std::uint64_t{1} << 16,
                    [&tabla, sucesores](std::uint64_t desde, std::uint64_t cuantos) {
                      // The offset puts the successor of node `desde` in its own entry, so pieces
                      // write disjoint ranges and need no lock. The table is shared by reference
                      // and only read.
                      sucesoresPorFilas(tabla, desde, cuantos, sucesores + desde);
                    });
  // The index steps back to the last node while the cells are filled in, because numeroDeNodos
  // itself needs one digit more than the grid has. Afterwards it is one past the end, so set it
  // again before using the node-by-node functions.
  d->indiceDeAutomataActual = d->numeroDeNodos - 1;
  establecerPermutacionDeAutomataActual(d);
  d->indiceDeAutomataActual = d->numeroDeNodos;
}

void calcularDiagramaDeAtractores(DiagramaDeAtractoresBidimensional* d) {
  // The order matters: the search follows the successors, and levels are measured from the
  // attractors it finds.
  calcularTransiciones(d);
  calcularAtractoresOptimizandoMemoria(d);
  asignarNivelesANodos(d);
}

// The record goes last because its side is needed to free the rows and its fields hold the other
// pointers.
void liberarDiagramaDeAtractores(DiagramaDeAtractoresBidimensional* d) {
  liberarConjuntoDeCeldas(d->automataActual, d->longitudDeLado);
  std::free(d->idDeNodosSiguientes);
  std::free(d->niveles);
  liberarArregloDinamicoDeArreglosDinamicosDeEnteros(d->atractores);
  liberarArregloDinamicoDeEnteros(d->nodosEnAtractores);
  std::free(d);
}

// Each row is a separate block, so cells are reached as celdas[i][j], never as one run of L * L
// characters.
char** nuevoConjuntoDeCeldas(std::uint32_t longitudDeLado) {
  auto** celdas = static_cast<char**>(reservarMemoria(longitudDeLado * sizeof(char*)));
  for (std::uint32_t i = 0; i < longitudDeLado; ++i) {
    celdas[i] = static_cast<char*>(reservarMemoria(longitudDeLado));
  }
  return celdas;
}

// The side must be the one the grid was made with: a smaller one leaks rows, a larger one reads
// past the table.
void liberarConjuntoDeCeldas(char** celdas, std::uint32_t longitudDeLado) {
  for (std::uint32_t i = 0; i < longitudDeLado; ++i) {
    std::free(celdas[i]);
  }
  std::free(celdas);
}

int crearArchivos(const DiagramaDeAtractoresBidimensional* d) {
  // Both headers are printed before anything can fail, so they appear even when the result is 0.
  std::printf("\nlongitudDeLadoDeAutomata = %u\n", d->longitudDeLado);
  std::printf("\n-----REGLA %s-----\n", d->nombreDeRegla);
  char directorio[LONGITUD_DE_RUTA_DE_DIRECTORIO];
  if (crearDirectorioDeResultados(directorio, d->longitudDeLado, d->nombreDeRegla) == 0) {
    // The limit shown is one less than the buffer, whose last place is for the terminator.
    std::printf("No se pudo crear el directorio resultados/n%u/r%s: su ruta pasa de %zu caracteres.\n",
                d->longitudDeLado, d->nombreDeRegla, LONGITUD_DE_RUTA_DE_DIRECTORIO - 1);
    return 0;
  }
  return escribirArchivosDeResultados(directorio, d->numeroDeNodos, d->idDeNodosSiguientes, d->niveles,
                                      d->atractores);
}

int leerArchivos(const DiagramaDeAtractoresBidimensional* d) {
  char directorio[LONGITUD_DE_RUTA_DE_DIRECTORIO];
  if (escribirRutaDeResultados(directorio, d->longitudDeLado, d->nombreDeRegla) == 0) {
    // crearArchivos never writes there, so whatever lies there is not ours.
    std::printf("No se pudo leer el archivo de metadatos de atractores.\n");
    return 0;
  }
  // The temporary path lives until the end of the full expression, so the pointer stays valid
  // during the call.
  return leerNumeroDeAtractores(rutaEnDirectorio(directorio, NOMBRE_DE_METADATOS).c_str());
}

// Goes to the console and creates no files. The output grows with 2^(L * L): 512 nodes at L = 3,
// but 65536 at L = 4.
void imprimirInformacion(const DiagramaDeAtractoresBidimensional* d) {
  std::printf("\n-----REGLA %s-----\n", d->nombreDeRegla);
  imprimirNodosYAtractores(d->numeroDeNodos, d->idDeNodosSiguientes, d->niveles, d->atractores);
}

}  // namespace atractores::life

/*
 * Writes single Life transitions to a text file. trazarTransiciones empties the file and then, for
 * each node, sets the index, fills the grid from it and calls trazarTransicionDeAutomataActual.
 * That function writes the start block, computes and stores the successor, and writes the end
 * block. The index and the grid in the record must describe the same node at that point.
 */
#include "atractoresLife/transiciones.h"

#include <cstdio>

namespace atractores::life {

namespace {

// Opens the trace file in text mode with `modo`, or prints why there is no
// trace and returns nullptr.
std::FILE* abrirArchivoDeTransiciones(const char* modo) {
  std::FILE* archivo = std::fopen(NOMBRE_DEL_ARCHIVO_DE_TRANSICIONES, modo);
  if (archivo == nullptr) {
    std::printf("No se pudo crear el archivo de transiciones %s.\n", NOMBRE_DEL_ARCHIVO_DE_TRANSICIONES);
  }
  return archivo;
}

void escribirConjuntoDeCeldas(std::FILE* archivo, const char* const* celdas, std::uint32_t lado) {
  for (std::uint32_t i = 0; i < lado; ++i) {
    for (std::uint32_t j = 0; j < lado; ++j) {
      // Only '1' counts as live here, whereas imprimirConjuntoDeCelulas prints the character as it
      // stands.
      std::fputs(celdas[i][j] == '1' ? "[1] " : "[0] ", archivo);
    }
    std::fputs("\n", archivo);
  }
}

}  // namespace

void iniciarArchivoDeTransiciones() {
  std::FILE* archivo = abrirArchivoDeTransiciones("w");
  if (archivo != nullptr) {
    std::fclose(archivo);
  }
}

void vaciarInformacionDeEstadoInicialEnArchivos(const DiagramaDeAtractoresBidimensional* d) {
  std::FILE* archivo = abrirArchivoDeTransiciones("a");
  if (archivo == nullptr) {
    return;
  }
  std::fprintf(archivo, "inicio = %llu\n", static_cast<unsigned long long>(d->indiceDeAutomataActual));
  escribirConjuntoDeCeldas(archivo, d->automataActual, d->longitudDeLado);
  std::fclose(archivo);
}

void vaciarInformacionDeEstadoFinalEnArchivos(const DiagramaDeAtractoresBidimensional* d, const char* const* celdas) {
  std::FILE* archivo = abrirArchivoDeTransiciones("a");
  if (archivo == nullptr) {
    return;
  }
  std::fputs("|\n", archivo);
  std::fputs("v\n", archivo);
  escribirConjuntoDeCeldas(archivo, celdas, d->longitudDeLado);
  std::fprintf(archivo, "transicion = %llu\n",
               static_cast<unsigned long long>(d->idDeNodosSiguientes[d->indiceDeAutomataActual]));
  std::fputs("\n", archivo);
  std::fclose(archivo);
}

void imprimirConjuntoDeCelulas(const char* const* celdas, std::uint32_t n) {
  for (std::uint32_t i = 0; i < n; ++i) {
    for (std::uint32_t j = 0; j < n; ++j) {
      std::printf("[%c] ", celdas[i][j]);
    }
    std::printf("\n");
  }
}

void trazarTransicionDeAutomataActual(DiagramaDeAtractoresBidimensional* d) {
  vaciarInformacionDeEstadoInicialEnArchivos(d);
  char** siguientes = nuevoConjuntoDeCeldas(d->longitudDeLado);
  calcularCeldasSiguientes(d, siguientes);
  // Stored before the end block is written, because that block reads the successor back from this
  // table.
  d->idDeNodosSiguientes[d->indiceDeAutomataActual] =
      deArregloBooleanoBidimensionalAEntero(siguientes, d->longitudDeLado, d->longitudDeLado);
  vaciarInformacionDeEstadoFinalEnArchivos(d, siguientes);
  liberarConjuntoDeCeldas(siguientes, d->longitudDeLado);
}

void trazarTransiciones(DiagramaDeAtractoresBidimensional* d, std::uint64_t primerNodo, std::uint64_t cuantos) {
  iniciarArchivoDeTransiciones();
  d->indiceDeAutomataActual = primerNodo;
  // Comparing the distance from primerNodo avoids the sum primerNodo + cuantos, which could
  // overflow for a huge cuantos. A first node beyond the last one traces nothing, though the file
  // has already been emptied.
  while (d->indiceDeAutomataActual < d->numeroDeNodos && d->indiceDeAutomataActual - primerNodo < cuantos) {
    establecerPermutacionDeAutomataActual(d);
    trazarTransicionDeAutomataActual(d);
    ++d->indiceDeAutomataActual;
  }
}

}  // namespace atractores::life

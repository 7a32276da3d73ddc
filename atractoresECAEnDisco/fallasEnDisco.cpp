/*
 * Turns a failure value into at most one console line and a status of 0 or 1. informarFalla
 * chooses the sentence and describirArchivo supplies the file name inside it, so several failures
 * share one wording.
 */
#include "atractoresECAEnDisco/fallasEnDisco.h"

#include <cstdio>

#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/paginaDeCodigos850.h"

namespace atractores::disco {

namespace {

// The name of the file of a read or write that failed.
const char* describirArchivo(FallaEnDisco falla) {
  switch (falla) {
    case FallaEnDisco::NODOS_SIGUIENTES:
      return DESCRIPCION_DE_NODOS_SIGUIENTES;
    case FallaEnDisco::NIVELES:
      return DESCRIPCION_DE_NIVELES;
    case FallaEnDisco::VALORES:
    case FallaEnDisco::VALORES_NO_ESCRITOS:
      return DESCRIPCION_DE_VALORES;
    case FallaEnDisco::METADATOS:
    case FallaEnDisco::METADATOS_NO_ESCRITOS:
      return DESCRIPCION_DE_METADATOS;
    case FallaEnDisco::NODOS_REVISADOS:
      return "nodos revisados";
    case FallaEnDisco::NIVELES_POR_BLOQUE:
      return "niveles por bloque";
    // informarFalla handles both values without asking for a name, so the empty string below never
    // reaches its messages.
    case FallaEnDisco::NINGUNA:
    case FallaEnDisco::RONDA_NO_CREADA:
      break;
  }
  return "";
}

}  // namespace

int informarFalla(FallaEnDisco falla) {
  switch (falla) {
    case FallaEnDisco::NINGUNA:
      return 1;
    case FallaEnDisco::RONDA_NO_CREADA:
      std::printf("No se pudo crear el archivo de nodos revisados en esta ronda.\n");
      break;
    case FallaEnDisco::NIVELES_POR_BLOQUE:
    case FallaEnDisco::VALORES_NO_ESCRITOS:
    case FallaEnDisco::METADATOS_NO_ESCRITOS:
      // The accented letter goes out through %c as a single byte, which the tests expect as A2.
      std::printf("El archivo de %s no se escribi%c correctamente.\n", describirArchivo(falla), O_ACENTUADA);
      break;
    // A new enumerator without its own case lands here, and its message names no file until
    // describirArchivo knows it too.
    default:
      std::printf("No se pudo leer o escribir el archivo de %s.\n", describirArchivo(falla));
      break;
  }
  return 0;
}

}  // namespace atractores::disco

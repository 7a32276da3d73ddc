// The three programs under test, with what each one accepts.
#pragma once

#include <string>

namespace pruebas {

struct Programa {
  const char* nombre;
  std::string ruta;
  std::string mensajeDeRango;  // the line that rejects a size out of range
  const char* minimo;
  const char* maximo;
  const char* debajo;  // the sizes just outside the range
  const char* encima;
};

inline const Programa programas[] = {
    {"atractoresECA", RUTA_DE_ATRACTORES_ECA, "Solo se aceptan ECA con longitud 3 <= n <= 24.\n", "3", "24", "2", "25"},
    {"atractoresECAEnDisco", RUTA_DE_ATRACTORES_EN_DISCO, "Solo se aceptan ECA con longitud 3 <= n <= 24.\n", "3",
     "24", "2", "25"},
    {"atractoresLife", RUTA_DE_ATRACTORES_LIFE,
     "Solo se aceptan aut\xA2matas con un lado de longitud 3 <= longitudDeLadoDeAutomata <= 5.\n", "3", "5", "2",
     "6"},
};

}  // namespace pruebas

// The names of the four result files of one rule, which every program of
// the system writes and the reader of result directories reads.
#pragma once

namespace atractores {

inline constexpr const char* NOMBRE_DE_NODOS_SIGUIENTES = "nodosSiguientes.nod";
inline constexpr const char* NOMBRE_DE_NIVELES = "niveles.niv";
inline constexpr const char* NOMBRE_DE_METADATOS = "atractores.met";
inline constexpr const char* NOMBRE_DE_VALORES = "atractores.atr";

}  // namespace atractores

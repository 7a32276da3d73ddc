// The command line of espacioDeReglas.
//
//   espacioDeReglas N [--reglas LISTA] [--clases] [--csv ARCHIVO] [--cuencas-csv ARCHIVO]
//                     [--atractores-csv ARCHIVO] [--archivos] [--hilos K] [--motor diagrama|censo]
//   espacioDeReglas --toro L [--reglas LISTA] [--clases] [--csv ARCHIVO] [--cuencas-csv ARCHIVO]
//                     [--atractores-csv ARCHIVO] [--archivos] [--hilos K] [--motor diagrama|censo]
//
// N is a ring size from 3 to LONGITUD_MAXIMA_DEL_CENSO or a range "8-16"
// (--archivos only up to 24, the diagrams' sizes); L a torus side from 3 to
// 6 or a range (--archivos only up to 5). On the ring LISTA holds rule
// numbers and ranges ("30,45,90-110") from 0 to 255, all 256 by default; on
// the torus Life-like rules, B3/S23 by default, and --regla is taken there
// as another name of --reglas. --atractores-csv on the torus takes the
// diagram, so L up to 5 and not --motor censo (the torus's census gives no
// representatives).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filaDeRegla/fila.h"
#include "nucleo/censoToroidal.h"

namespace atractores::espacio {

inline constexpr std::uint32_t LADO_MINIMO_DEL_TORO = LONGITUD_DE_LADO_MINIMA;
inline constexpr std::uint32_t LADO_MAXIMO_DEL_TORO = LADO_MAXIMO_DEL_CENSO;
inline constexpr std::uint32_t HILOS_MAXIMOS = 1024;

struct OpcionesDeEspacio {
  Reticula reticula = Reticula::anillo;
  std::uint32_t tamanoMinimo = 0;  // n (ring) or L (torus), both bounds included
  std::uint32_t tamanoMaximo = 0;
  std::vector<Regla> reglas;                         // of the lattice's kind: ring ascending, torus in the
                                                     // order given; no repeats
  bool clases = false;                               // one rule per class, its smallest
  std::string archivoCsv;                            // empty: no CSV
  std::string archivoDeCuencas;                      // empty: no CSV of the classes of attractors
  std::string archivoDeAtractores;                   // empty: no CSV of the attractors' representatives
  bool archivos = false;                             // also the four result files per rule
  std::uint32_t hilos = 0;                           // 0: chosen from the cores and the memory
  Motor motor = Motor::automatico;                   // --motor: every row by that engine (filaDeRegla/fila.h)
  bool continuar = false;                            // --continuar: keep the rows of the CSVs' drafts
  bool ayuda = false;                                // --help: print the usage, nothing else
};

// The help: the usage, what the table holds and every option, UTF-8.
std::string textoDeAyuda();

// Reads the command line into `o`, on the option scanner of
// libAtractores/opciones.h. Returns 1, or 0 with `*error` set to one line
// (UTF-8, no newline) that names the bad option or value. With --help
// anywhere it returns 1 with `ayuda` set and reads nothing else.
int leerOpciones(int argc, const char* const* argv, OpcionesDeEspacio* o, std::string* error);

}  // namespace atractores::espacio

/*
 * Turns the command line of espacioDeReglas into an OpcionesDeEspacio or an error message, and
 * composes the help text. One table of options serves both uses: scanning with it leaves raw texts
 * and flags in a TextosDeOpciones, which leerOpciones then checks against each other and converts.
 * The presence of --toro splits the checks into a torus branch and a ring branch, each with its
 * own size limits, accepted engines and default rules. The engine is settled before that split
 * because the limits depend on it, and the fields common to both lattices are filled last.
 */
#include "espacioDeReglas/opciones.h"

#include "libAtractores/idioma.h"
#include "libAtractores/opciones.h"

#include "nucleo/censoAnular.h"
#include "nucleo/censoAnularSinMarcas.h"

namespace atractores::espacio {

namespace {

// Parses one size or an interval straight into *o, then checks it against the limits. The && order
// matters: the ends are compared once the parse has returned 1. The low end is held against
// `minimo` and the high end against `maximo`, so 8-16 within 3 to 48 passes as 8 >= 3 and 16 <=
// 48. The two ends are not compared with each other here. After a false result the sizes in *o
// must not be used.
bool leerTamanos(const std::string& texto, std::uint32_t minimo, std::uint32_t maximo, OpcionesDeEspacio* o) {
  return leerIntervaloDeTamanos(texto, &o->tamanoMinimo, &o->tamanoMaximo) == 1 && o->tamanoMinimo >= minimo &&
         o->tamanoMaximo <= maximo;
}

// The values of the options as the scanner leaves them.
struct TextosDeOpciones {
  // Null unless --toro was given; being non-null is what selects the torus, and the text is the
  // side L or an interval of sides.
  const char* toro = nullptr;
  // Read by both branches: elementary rules on the ring, B/S rules on the torus. Null means the
  // default list of the lattice.
  const char* reglas = nullptr;
  // Text of --regla, which the torus branch treats as another spelling of --reglas and the ring
  // branch refuses.
  const char* reglasTotalisticas = nullptr;
  const char* csv = nullptr;
  const char* cuencas = nullptr;
  // On the torus this request also restricts the side and the engine, unlike the other two CSV
  // files.
  const char* atractores = nullptr;
  // Null leaves the engine as OpcionesDeEspacio{} sets it.
  const char* motor = nullptr;
  const char* idioma = nullptr;
  // 0 can only mean that --hilos was not given, since the table asks for a number from 1 up.
  std::uint64_t hilos = 0;
  bool clases = false;
  bool archivos = false;
  bool continuar = false;
};

// The table of espacioDeReglas's options, storing into `t`.
LineaDeOrdenes describirLineaDeOrdenes(TextosDeOpciones* t) {
  // The bit positions follow the order of the usage forms listed below: bit 0 goes with "N" and
  // bit 1 with "--toro L". Reordering the forms means renumbering these masks.
  constexpr unsigned ANILLO = 1U << 0;
  constexpr unsigned TORO = 1U << 1;
  // The table keeps addresses of the fields of `t`, so `t` has to outlive it. The texts are picked
  // by enIdioma while the table is being built, so the language has to be settled before this call
  // for the help to come out in it.
  return {"espacioDeReglas",
          "N",
          enIdioma("el tamaño N del anillo", "the size N of the ring"),
          enIdioma("células del anillo, de 3 a 48, o un intervalo como 8-16",
                   "cells of the ring, from 3 to 48, or a range such as 8-16"),
          {"N", "--toro L"},
          enIdioma("Una fila por tamaño y regla: clase, atractores, órbitas bajo rotación, espectro de períodos,\n"
                   "nodos en atractores, estados del Jardín del Edén, nivel máximo, cuenca mayor, grado de entrada\n"
                   "máximo y tiempo.",
                   "One row per size and rule: class, attractors, orbits under rotation, spectrum of periods,\n"
                   "nodes on attractors, garden-of-Eden states, highest level, largest basin, highest in-degree\n"
                   "and time. Messages in English with --idioma en or ATRACTORES_IDIOMA=en."),
          {
              soloEnLasFormas(opcionTexto("--reglas", enIdioma("LISTA", "LIST"), &t->reglas,
                                          enIdioma("en el anillo, números e intervalos de reglas elementales, de 0 a 255\n"
                                                   "(30,45,90-110), por omisión las 256; en el toro, reglas B/S separadas por\n"
                                                   "comas (B3/S23,B36/S23), o todas: las 2^18 por su número B + 512 S, por\n"
                                                   "omisión B3/S23",
                                                   "on the ring, numbers and ranges of elementary rules, 0 to 255\n"
                                                   "(30,45,90-110), all 256 by default; on the torus, B/S rules separated by\n"
                                                   "commas (B3/S23,B36/S23), or todas: the 2^18 by their number B + 512 S,\n"
                                                   "B3/S23 by default")),
                              ANILLO | TORO),
              soloEnLasFormas(opcionTexto("--toro", "L", &t->toro,
                                          enIdioma("autómata tipo Life en un toro de L x L, L de 3 a 6 o un intervalo",
                                                   "Life-like automaton on an L x L torus, L from 3 to 6 or a range")),
                              0),
              soloEnLasFormas(opcionTexto("--regla", enIdioma("LISTA", "LIST"), &t->reglasTotalisticas,
                                          enIdioma("en el toro, lo mismo que --reglas", "on the torus, the same as --reglas")),
                              0),
              opcionMarca("--clases", &t->clases,
                          enIdioma("una regla por clase de equivalencia (reflexión, complemento y ambos;\n"
                                   "en el toro, la regla y su dual blanco y negro): la menor de su clase",
                                   "one rule per equivalence class (reflection, complement and both;\n"
                                   "on the torus, the rule and its black-and-white dual): the smallest of its class")),
              opcionTexto("--csv", enIdioma("ARCHIVO", "FILE"), &t->csv,
                          enIdioma("también escribe la tabla en ARCHIVO, en CSV", "also writes the table into FILE, as CSV")),
              opcionTexto("--cuencas-csv", enIdioma("ARCHIVO", "FILE"), &t->cuencas,
                          enIdioma("también escribe en ARCHIVO, en CSV, una fila por tamaño, regla y clase de\n"
                                   "atractores: período, cuenca, atractores, nivel máximo y Jardín del Edén",
                                   "also writes into FILE, as CSV, one row per size, rule and class of\n"
                                   "attractors: period, basin, attractors, highest level and garden of Eden")),
              opcionTexto("--atractores-csv", enIdioma("ARCHIVO", "FILE"), &t->atractores,
                          enIdioma("también escribe en ARCHIVO, en CSV, una fila por tamaño, regla y clase de\n"
                                   "atractores bajo rotación (traslación en el toro): su nodo menor, período,\n"
                                   "cuenca, atractores de la clase y nivel máximo (en el toro, L hasta 5)",
                                   "also writes into FILE, as CSV, one row per size, rule and class of\n"
                                   "attractors under rotation (translation on the torus): its least node, period,\n"
                                   "basin, attractors of the class and highest level (on the torus, L up to 5)")),
              opcionMarca("--continuar", &t->continuar,
                          enIdioma("sigue una corrida interrumpida de la misma orden: toma las filas que\n"
                                   "quedaron en los borradores ARCHIVO.parcial de --csv, --cuencas-csv y\n"
                                   "--atractores-csv y calcula solo las que faltan",
                                   "goes on with an interrupted run of the same command: takes the rows left\n"
                                   "in the drafts FILE.parcial of --csv, --cuencas-csv and --atractores-csv\n"
                                   "and computes only the missing ones")),
              opcionMarca("--archivos", &t->archivos,
                          enIdioma("también escribe los cuatro archivos de resultados de cada regla en\n"
                                   "resultados/n<N>/r<regla>/ (a n = 24, 512 MiB por regla; N hasta 24)",
                                   "also writes the four result files of each rule into\n"
                                   "resultados/n<N>/r<rule>/ (at n = 24, 512 MiB per rule; N up to 24)")),
              opcionNumero("--hilos", "K", &t->hilos, 1, HILOS_MAXIMOS,
                           enIdioma("K reglas a la vez; por omisión tantas como núcleos, menos si la memoria\n"
                                    "estimada pasa de la mitad de la física; desde n = 25, K hilos en cada regla",
                                    "K rules at a time; by default as many as cores, fewer if the estimated\n"
                                    "memory passes half the physical memory; from n = 25, K threads in each rule")),
              soloEnLasFormas(opcionTexto("--motor", "M", &t->motor,
                                          enIdioma("diagrama (cada nodo en memoria) o censo (sin memoria por nodo); por\n"
                                                   "omisión el censo, y el diagrama con --archivos. En el anillo el censo\n"
                                                   "lleva una marca por nodo (marcas, hasta n = 40) o ninguna (sinmarcas);\n"
                                                   "censo toma las marcas hasta n = 32 si caben en la mitad de la memoria",
                                                   "diagrama (every node in memory) or censo (no memory per node); the\n"
                                                   "census by default, and the diagram with --archivos. On the ring the\n"
                                                   "census keeps one mark per node (marcas, up to n = 40) or none\n"
                                                   "(sinmarcas); censo takes the marks up to n = 32 if they fit in half\n"
                                                   "the memory")),
                              ANILLO | TORO),
              soloEnLasFormas(opcionTexto("--idioma", "es|en", &t->idioma,
                                          enIdioma("los mensajes, la ayuda y la tabla en español (por omisión, o\n"
                                                   "ATRACTORES_IDIOMA=es) o en inglés; los nombres del CSV no cambian",
                                                   "the messages, the help and the table in Spanish (by default, or\n"
                                                   "ATRACTORES_IDIOMA=es) or in English; the CSV's names do not change")),
                              0),
          }};
}

}  // namespace

// Builds the help from the same table that leerOpciones scans with, so an option added there shows
// up in both.
std::string textoDeAyuda() {
  // Nothing is scanned here; `t` exists because the table needs fields to point at.
  TextosDeOpciones t;
  return componerAyuda(describirLineaDeOrdenes(&t));
}

// Returns 1 when *o is ready or help was asked for, and 0 on an error, with the message in *error
// for the checks made here. The caller has to look at o->ayuda first: with help requested the
// function returns before any size or rule is read. *o is reset on entry and filled as the checks
// go on, so after a 0 it may be half filled.
int leerOpciones(int argc, const char* const* argv, OpcionesDeEspacio* o, std::string* error) {
  *o = OpcionesDeEspacio{};
  // Declared before `linea`, which points into it, and read after the scan.
  TextosDeOpciones t;
  const LineaDeOrdenes linea = describirLineaDeOrdenes(&t);
  // Stays null when no positional argument is given; the torus branch requires that and the ring
  // branch refuses it.
  const char* tamano = nullptr;
  if (leerLineaDeOrdenes(linea, argc, argv, &tamano, &o->ayuda, error) != 1 || o->ayuda) {
    // Help wins over a failed scan: with o->ayuda set the result is 1 even if the scanner did not
    // return 1.
    return o->ayuda ? 1 : 0;
  }
  const char* toro = t.toro;
  const char* reglas = t.reglas;
  const char* reglasTotalisticas = t.reglasTotalisticas;
  // The match is exact and case-sensitive. Motor::automatico has no spelling of its own: it is
  // what later checks see when --motor is absent, and typing it ends in the error below.
  if (t.motor != nullptr) {
    const std::string motor = t.motor;
    if (motor == "censo") {
      o->motor = Motor::censo;
    } else if (motor == "diagrama") {
      o->motor = Motor::diagrama;
    } else if (motor == "marcas") {
      o->motor = Motor::marcas;
    } else if (motor == "sinmarcas") {
      o->motor = Motor::sinMarcas;
    } else {
      *error = std::string(enIdioma("Valor no válido de la opción --motor: ", "Invalid value of the option --motor: ")) +
               t.motor +
               enIdioma(" (se acepta diagrama, censo, marcas o sinmarcas).",
                        " (diagrama, censo, marcas or sinmarcas is accepted).");
      return 0;
    }
  }
  // The value is checked but not stored in *o, so a caller cannot learn the language from the
  // options.
  if (t.idioma != nullptr && std::string(t.idioma) != "es" && std::string(t.idioma) != "en") {
    *error = std::string(enIdioma("Valor no válido de la opción --idioma: ", "Invalid value of the option --idioma: ")) +
             t.idioma + enIdioma(" (se acepta es o en).", " (es or en is accepted).");
    return 0;
  }
  // Motor::automatico passes together with --archivos, because the diagram is the default in that
  // case, as the help says. An explicit census of any of the three kinds is refused, on the ring
  // and on the torus alike.
  if (o->motor != Motor::diagrama && o->motor != Motor::automatico && t.archivos) {
    *error = enIdioma("El censo no escribe archivos de resultados: --archivos va con --motor diagrama.",
                      "The census writes no result files: --archivos goes with --motor diagrama.");
    return 0;
  }
  // From here the lattice is fixed. The ring branch leaves o->reticula as the reset set it.
  if (toro != nullptr) {
    o->reticula = Reticula::toro;
    // A positional N would be a second size competing with L, so it is rejected rather than
    // ignored.
    if (tamano != nullptr) {
      *error = std::string(enIdioma("Sobra el argumento ", "Extra argument ")) + tamano +
               enIdioma(": con --toro el tamaño es el lado L.", ": with --toro the size is the side L.");
      return 0;
    }
    // Has to come before the merge below, after which the two spellings can no longer be told
    // apart.
    if (reglas != nullptr && reglasTotalisticas != nullptr) {
      *error = enIdioma("--reglas y --regla dan lo mismo en el toro: se da una sola de las dos.",
                        "--reglas and --regla give the same on the torus: give only one of them.");
      return 0;
    }
    // From here on a single variable holds the torus rules, whichever option gave them; it is
    // still null if neither did.
    if (reglasTotalisticas == nullptr) {
      reglasTotalisticas = reglas;
    }
    // Marks per node exist only in the ring's census, so the torus accepts censo, diagrama or no
    // --motor at all.
    if (o->motor == Motor::marcas || o->motor == Motor::sinMarcas) {
      *error = std::string("--motor ") + t.motor +
               enIdioma(" es un censo del anillo; en el toro, --motor censo o diagrama.",
                        " is a census of the ring; on the torus, --motor censo or diagrama.");
      return 0;
    }
    // Fills the sizes that the next two checks read, so it must stay ahead of them.
    if (!leerTamanos(toro, LADO_MINIMO_DEL_TORO, LADO_MAXIMO_DEL_TORO, o)) {
      *error = std::string(enIdioma("Lado del toro no válido: ", "Invalid side of the torus: ")) + toro +
               enIdioma(" (se acepta de ", " (accepted: ") + std::to_string(LADO_MINIMO_DEL_TORO) +
               enIdioma(" a ", " to ") + std::to_string(LADO_MAXIMO_DEL_TORO) +
               enIdioma(", o un intervalo como 3-5).", ", or a range such as 3-5).");
      return 0;
    }
    // The upper end decides for the whole interval: with a diagram limit of 5, the side the help
    // gives, 3-6 together with --archivos is refused outright instead of being cut to 3-5.
    if (o->tamanoMaximo > LONGITUD_DE_LADO_MAXIMA && (t.archivos || o->motor == Motor::diagrama)) {
      *error = std::string(t.archivos ? "--archivos" : "--motor diagrama") + enIdioma(" llega hasta L = ", " goes up to L = ") +
               std::to_string(LONGITUD_DE_LADO_MAXIMA) +
               enIdioma(" (el diagrama en memoria); el lado ", " (the diagram in memory); the side ") + toro +
               enIdioma(" pasa de ahí.", " is past it.");
      return 0;
    }
    // Representatives need the diagram, so an explicit censo is refused even for small sides.
    // Without --motor a side within the limit passes, and o->motor stays automatico next to a
    // filled o->archivoDeAtractores.
    if (t.atractores != nullptr && (o->tamanoMaximo > LONGITUD_DE_LADO_MAXIMA || o->motor == Motor::censo)) {
      *error = std::string(enIdioma("--atractores-csv en el toro sale del diagrama en memoria, hasta L = ",
                                    "--atractores-csv on the torus comes from the diagram in memory, up to L = ")) +
               std::to_string(LONGITUD_DE_LADO_MAXIMA) +
               enIdioma(": el censo del toro no da los representantes.", ": the torus's census gives no representatives.");
      return 0;
    }
    // Without a list the torus runs one rule, B3/S23, whereas the ring takes all of its rules.
    if (leerListaDeReglas(Reticula::toro, reglasTotalisticas != nullptr ? reglasTotalisticas : "B3/S23", &o->reglas) != 1) {
      *error = std::string(enIdioma("Lista de reglas no válida: ", "Invalid list of rules: ")) + reglasTotalisticas +
               enIdioma(" (reglas B/S separadas por comas, como B3/S23,B36/S23, o todas; cifras de 0 a 8 sin repetir).",
                        " (B/S rules separated by commas, such as B3/S23,B36/S23, or todas; digits 0 to 8, none "
                        "repeated).");
      return 0;
    }
  } else {
    // --regla is refused here instead of being taken as --reglas, because its B/S notation has no
    // meaning for elementary rules.
    if (reglasTotalisticas != nullptr) {
      *error = enIdioma("--regla es para el toro (--toro L); en el anillo las reglas se dan con --reglas.",
                        "--regla is for the torus (--toro L); on the ring the rules are given with --reglas.");
      return 0;
    }
    // The scanner cannot demand N by itself, since the torus form goes without it; the demand is
    // made once the ring is known to be the lattice.
    if (tamano == nullptr) {
      *error = faltaElPosicional(linea);
      return 0;
    }
    // Uses the widest limit of the ring, that of the census without marks; the checks that follow
    // narrow it for the engines that need memory per node.
    if (!leerTamanos(tamano, LONGITUD_MINIMA_DE_AUTOMATA, LONGITUD_MAXIMA_SIN_MARCAS, o)) {
      *error = std::string(enIdioma("Tamaño no válido: ", "Invalid size: ")) + tamano + enIdioma(" (se acepta de ", " (accepted: ") +
               std::to_string(LONGITUD_MINIMA_DE_AUTOMATA) + enIdioma(" a ", " to ") +
               std::to_string(LONGITUD_MAXIMA_SIN_MARCAS) +
               enIdioma(", o un intervalo como 8-16; más allá, una sola regla llevaría miles de horas de CPU).",
                        ", or a range such as 8-16; beyond, one rule alone would take thousands of CPU hours).");
      return 0;
    }
    // The marks take 2^n / 8 bytes: 512 MiB at n = 32 and 128 GiB at n = 40. Only an explicit
    // --motor marcas is stopped here; censo and automatico pass at larger sizes, leaving the kind
    // of census to be chosen later.
    if (o->tamanoMaximo > LONGITUD_MAXIMA_DEL_CENSO && o->motor == Motor::marcas) {
      *error = enIdioma("--motor marcas llega hasta n = ", "--motor marcas goes up to n = ") +
               std::to_string(LONGITUD_MAXIMA_DEL_CENSO) +
               enIdioma(" (una marca por nodo, 2^n / 8 bytes); el tamaño ",
                        " (one mark per node, 2^n / 8 bytes); the size ") +
               tamano + enIdioma(" pasa de ahí: --motor sinmarcas.", " is past it: --motor sinmarcas.");
      return 0;
    }
    // The result files and the diagram stop at the diagrams' sizes.
    if (o->tamanoMaximo > LONGITUD_MAXIMA_DE_AUTOMATA && (t.archivos || o->motor == Motor::diagrama)) {
      *error = std::string(t.archivos ? "--archivos" : "--motor diagrama") + enIdioma(" llega hasta n = ", " goes up to n = ") +
               std::to_string(LONGITUD_MAXIMA_DE_AUTOMATA) +
               enIdioma(" (el diagrama en memoria); el tamaño ", " (the diagram in memory); the size ") + tamano +
               enIdioma(" pasa de ahí.", " is past it.");
      return 0;
    }
    // The default covers the 256 elementary rules, numbered 0 to 255.
    if (leerListaDeReglas(Reticula::anillo, reglas != nullptr ? reglas : "0-255", &o->reglas) != 1) {
      *error = std::string(enIdioma("Lista de reglas no válida: ", "Invalid list of rules: ")) + reglas +
               enIdioma(" (números e intervalos de 0 a 255 separados por comas, como 30,45,90-110).",
                        " (numbers and ranges from 0 to 255 separated by commas, such as 30,45,90-110).");
      return 0;
    }
  }
  // These null checks keep the value from the reset when an option is absent, instead of assigning
  // a null pointer.
  if (t.csv != nullptr) {
    o->archivoCsv = t.csv;
  }
  if (t.cuencas != nullptr) {
    o->archivoDeCuencas = t.cuencas;
  }
  if (t.atractores != nullptr) {
    o->archivoDeAtractores = t.atractores;
  }
  // The table bounds the number by HILOS_MAXIMOS, which has to fit in 32 bits for this narrowing
  // to keep the value. A 0 goes through unchanged and tells the caller that no number of threads
  // was asked for.
  o->hilos = static_cast<std::uint32_t>(t.hilos);
  o->clases = t.clases;
  o->archivos = t.archivos;
  o->continuar = t.continuar;
  // Runs last because it needs the parsed list, default included, and replaces it. On the ring,
  // rules 110, 124, 137 and 193 are one class under reflection and complement, so a list holding
  // the four shrinks to 110, the smallest.
  if (o->clases) {
    o->reglas = unaReglaPorClase(o->reglas);
  }
  return 1;
}

}  // namespace atractores::espacio

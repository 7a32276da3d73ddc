#include "espacioDeReglas/opciones.h"

#include "libAtractores/opciones.h"

#include "nucleo/censoAnular.h"

namespace atractores::espacio {

namespace {

bool leerTamanos(const std::string& texto, std::uint32_t minimo, std::uint32_t maximo, OpcionesDeEspacio* o) {
  return leerIntervaloDeTamanos(texto, &o->tamanoMinimo, &o->tamanoMaximo) == 1 && o->tamanoMinimo >= minimo &&
         o->tamanoMaximo <= maximo;
}

// The values of the options as the scanner leaves them.
struct TextosDeOpciones {
  const char* toro = nullptr;
  const char* reglas = nullptr;
  const char* reglasTotalisticas = nullptr;
  const char* csv = nullptr;
  const char* cuencas = nullptr;
  const char* motor = nullptr;
  std::uint64_t hilos = 0;
  bool clases = false;
  bool archivos = false;
  bool continuar = false;
};

// The table of espacioDeReglas's options, storing into `t`.
LineaDeOrdenes describirLineaDeOrdenes(TextosDeOpciones* t) {
  constexpr unsigned ANILLO = 1U << 0;
  constexpr unsigned TORO = 1U << 1;
  return {"espacioDeReglas",
          "N",
          "el tamaño N del anillo",
          "células del anillo, de 3 a 40, o un intervalo como 8-16",
          {"N", "--toro L"},
          "Una fila por tamaño y regla: clase, atractores, órbitas bajo rotación, espectro de períodos,\n"
          "nodos en atractores, estados del Jardín del Edén, nivel máximo, cuenca mayor, grado de entrada\n"
          "máximo y tiempo.",
          {
              soloEnLasFormas(opcionTexto("--reglas", "LISTA", &t->reglas,
                                          "en el anillo, números e intervalos de reglas elementales, de 0 a 255\n"
                                          "(30,45,90-110), por omisión las 256; en el toro, reglas B/S separadas por\n"
                                          "comas (B3/S23,B36/S23), o todas: las 2^18 por su número B + 512 S, por\n"
                                          "omisión B3/S23"),
                              ANILLO | TORO),
              soloEnLasFormas(opcionTexto("--toro", "L", &t->toro,
                                          "autómata tipo Life en un toro de L x L, L de 3 a 6 o un intervalo"),
                              0),
              soloEnLasFormas(opcionTexto("--regla", "LISTA", &t->reglasTotalisticas,
                                          "en el toro, lo mismo que --reglas"),
                              0),
              opcionMarca("--clases", &t->clases,
                          "una regla por clase de equivalencia (reflexión, complemento y ambos;\n"
                          "en el toro, la regla y su dual blanco y negro): la menor de su clase"),
              opcionTexto("--csv", "ARCHIVO", &t->csv, "también escribe la tabla en ARCHIVO, en CSV"),
              opcionTexto("--cuencas-csv", "ARCHIVO", &t->cuencas,
                          "también escribe en ARCHIVO, en CSV, una fila por tamaño, regla y clase de\n"
                          "atractores: período, cuenca, atractores, nivel máximo y Jardín del Edén"),
              opcionMarca("--continuar", &t->continuar,
                          "sigue una corrida interrumpida de la misma orden: toma las filas que\n"
                          "quedaron en los borradores ARCHIVO.parcial de --csv y --cuencas-csv y calcula\n"
                          "solo las que faltan"),
              opcionMarca("--archivos", &t->archivos,
                          "también escribe los cuatro archivos de resultados de cada regla en\n"
                          "resultados/n<N>/r<regla>/ (a n = 24, 512 MiB por regla; N hasta 24)"),
              opcionNumero("--hilos", "K", &t->hilos, 1, HILOS_MAXIMOS,
                           "K reglas a la vez; por omisión tantas como núcleos, menos si la memoria\n"
                           "estimada pasa de la mitad de la física; desde n = 25, K hilos en cada regla"),
              soloEnLasFormas(opcionTexto("--motor", "M", &t->motor,
                                          "diagrama (cada nodo en memoria) o censo (sin memoria por nodo); por\n"
                                          "omisión el censo, y el diagrama con --archivos"),
                              ANILLO | TORO),
          }};
}

}  // namespace

std::string textoDeAyuda() {
  TextosDeOpciones t;
  return componerAyuda(describirLineaDeOrdenes(&t));
}

int leerOpciones(int argc, const char* const* argv, OpcionesDeEspacio* o, std::string* error) {
  *o = OpcionesDeEspacio{};
  TextosDeOpciones t;
  const LineaDeOrdenes linea = describirLineaDeOrdenes(&t);
  const char* tamano = nullptr;
  if (leerLineaDeOrdenes(linea, argc, argv, &tamano, &o->ayuda, error) != 1 || o->ayuda) {
    return o->ayuda ? 1 : 0;
  }
  const char* toro = t.toro;
  const char* reglas = t.reglas;
  const char* reglasTotalisticas = t.reglasTotalisticas;
  if (t.motor != nullptr) {
    if (std::string(t.motor) == "censo") {
      o->motor = Motor::censo;
    } else if (std::string(t.motor) == "diagrama") {
      o->motor = Motor::diagrama;
    } else {
      *error = std::string("Valor no válido de la opción --motor: ") + t.motor + " (se acepta diagrama o censo).";
      return 0;
    }
  }
  if (o->motor == Motor::censo && t.archivos) {
    *error = "El censo no escribe archivos de resultados: --archivos va con --motor diagrama.";
    return 0;
  }
  if (toro != nullptr) {
    o->reticula = Reticula::toro;
    if (tamano != nullptr) {
      *error = std::string("Sobra el argumento ") + tamano + ": con --toro el tamaño es el lado L.";
      return 0;
    }
    if (reglas != nullptr && reglasTotalisticas != nullptr) {
      *error = "--reglas y --regla dan lo mismo en el toro: se da una sola de las dos.";
      return 0;
    }
    if (reglasTotalisticas == nullptr) {
      reglasTotalisticas = reglas;
    }
    if (!leerTamanos(toro, LADO_MINIMO_DEL_TORO, LADO_MAXIMO_DEL_TORO, o)) {
      *error = std::string("Lado del toro no válido: ") + toro + " (se acepta de " +
               std::to_string(LADO_MINIMO_DEL_TORO) + " a " + std::to_string(LADO_MAXIMO_DEL_TORO) +
               ", o un intervalo como 3-5).";
      return 0;
    }
    if (o->tamanoMaximo > LONGITUD_DE_LADO_MAXIMA && (t.archivos || o->motor == Motor::diagrama)) {
      *error = std::string(t.archivos ? "--archivos" : "--motor diagrama") + " llega hasta L = " +
               std::to_string(LONGITUD_DE_LADO_MAXIMA) + " (el diagrama en memoria); el lado " + toro +
               " pasa de ahí.";
      return 0;
    }
    if (leerListaDeReglas(Reticula::toro, reglasTotalisticas != nullptr ? reglasTotalisticas : "B3/S23", &o->reglas) != 1) {
      *error = std::string("Lista de reglas no válida: ") + reglasTotalisticas +
               " (reglas B/S separadas por comas, como B3/S23,B36/S23, o todas; cifras de 0 a 8 sin repetir).";
      return 0;
    }
  } else {
    if (reglasTotalisticas != nullptr) {
      *error = "--regla es para el toro (--toro L); en el anillo las reglas se dan con --reglas.";
      return 0;
    }
    if (tamano == nullptr) {
      *error = faltaElPosicional(linea);
      return 0;
    }
    if (!leerTamanos(tamano, LONGITUD_MINIMA_DE_AUTOMATA, LONGITUD_MAXIMA_DEL_CENSO, o)) {
      *error = std::string("Tamaño no válido: ") + tamano + " (se acepta de " +
               std::to_string(LONGITUD_MINIMA_DE_AUTOMATA) + " a " + std::to_string(LONGITUD_MAXIMA_DEL_CENSO) +
               ", o un intervalo como 8-16).";
      return 0;
    }
    // The result files and the diagram stop at the diagrams' sizes.
    if (o->tamanoMaximo > LONGITUD_MAXIMA_DE_AUTOMATA && (t.archivos || o->motor == Motor::diagrama)) {
      *error = std::string(t.archivos ? "--archivos" : "--motor diagrama") + " llega hasta n = " +
               std::to_string(LONGITUD_MAXIMA_DE_AUTOMATA) + " (el diagrama en memoria); el tamaño " + tamano +
               " pasa de ahí.";
      return 0;
    }
    if (leerListaDeReglas(Reticula::anillo, reglas != nullptr ? reglas : "0-255", &o->reglas) != 1) {
      *error = std::string("Lista de reglas no válida: ") + reglas +
               " (números e intervalos de 0 a 255 separados por comas, como 30,45,90-110).";
      return 0;
    }
  }
  if (t.csv != nullptr) {
    o->archivoCsv = t.csv;
  }
  if (t.cuencas != nullptr) {
    o->archivoDeCuencas = t.cuencas;
  }
  o->hilos = static_cast<std::uint32_t>(t.hilos);
  o->clases = t.clases;
  o->archivos = t.archivos;
  o->continuar = t.continuar;
  if (o->clases) {
    o->reglas = unaReglaPorClase(o->reglas);
  }
  return 1;
}

}  // namespace atractores::espacio

/*
 * Reads a command line against a table of options and composes the help text from that same table.
 * The builder functions fill the entries; which of an entry's pointers are null decides how many
 * values the option takes. Parsing stores results directly through those pointers as it goes, so
 * when it returns 0 with an error, options read earlier have already been written. The usage lines
 * and the list of entries come from the same heads, which keeps both in step with what is
 * accepted.
 */
#include "libAtractores/opciones.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "libAtractores/argumentos.h"
#include "libAtractores/idioma.h"

namespace atractores {

namespace {

constexpr const char* AYUDA = "--help";
constexpr const char* TEXTO_DE_AYUDA = "muestra esta ayuda";

// The first characters of each entry in the help's list, before its text.
std::string cabezaDeEntrada(const OpcionDeLinea& o) {
  std::string cabeza = o.nombre;
  if (o.valores != nullptr) {
    cabeza.append(" ").append(o.valores);
  }
  return cabeza;
}

void anadirEntrada(const std::string& cabeza, const char* ayuda, std::size_t columna, std::string* texto) {
  // The subtraction is unsigned, so columna must be no smaller than the head's length;
  // componerAyuda takes the maximum over all heads first.
  texto->append("  ").append(cabeza).append(columna - cabeza.size(), ' ');
  for (const char* c = ayuda; *c != '\0'; ++c) {
    texto->push_back(*c);
    if (*c == '\n') {
      // A further line of the help text starts under the first: two leading spaces plus columna.
      texto->append(columna + 2, ' ');
    }
  }
  texto->push_back('\n');
}

}  // namespace

OpcionDeLinea opcionMarca(const char* nombre, bool* dada, const char* ayuda) {
  // With neither a number nor a text target, the parser counts zero values and only sets the flag.
  return {nombre, nullptr, ayuda, dada, nullptr, 0, 0, nullptr, TODAS_LAS_FORMAS};
}

OpcionDeLinea opcionTexto(const char* nombre, const char* valor, const char** texto, const char* ayuda) {
  return {nombre, valor, ayuda, nullptr, nullptr, 0, 0, texto, TODAS_LAS_FORMAS};
}

OpcionDeLinea opcionNumero(const char* nombre, const char* valor, std::uint64_t* numero, std::uint64_t minimo,
                           std::uint64_t maximo, const char* ayuda) {
  return {nombre, valor, ayuda, nullptr, numero, minimo, maximo, nullptr, TODAS_LAS_FORMAS};
}

OpcionDeLinea opcionNumeroYTexto(const char* nombre, const char* valores, std::uint64_t* numero, std::uint64_t minimo,
                                 std::uint64_t maximo, const char** texto, const char* ayuda) {
  // Both targets are set, so the option takes two arguments: first the number, then the text.
  return {nombre, valores, ayuda, nullptr, numero, minimo, maximo, texto, TODAS_LAS_FORMAS};
}

// Bit f of the mask stands for linea.formas[f]: 5 shows the option in the first and third usage
// lines. Only the help uses it; the parser accepts the option in any form.
OpcionDeLinea soloEnLasFormas(OpcionDeLinea opcion, unsigned formas) {
  opcion.formas = formas;
  return opcion;
}

int leerLineaDeOrdenes(const LineaDeOrdenes& linea, int argc, const char* const* argv, const char** posicional,
                       bool* ayuda, std::string* error) {
  *posicional = nullptr;
  *ayuda = false;
  // A pass of its own, so that --help wins over any error and is found even where an option's
  // value would stand; no option is stored then.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], AYUDA) == 0) {
      *ayuda = true;
      return 1;
    }
  }
  std::vector<bool> dadas(linea.opciones.size(), false);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argumento = argv[i];
    std::size_t k = 0;
    while (k < linea.opciones.size() && argumento != linea.opciones[k].nombre) {
      ++k;
    }
    if (k == linea.opciones.size()) {
      // A lone "-" or an empty argument is not an option and falls through to the positional.
      if (argumento.size() > 1 && argumento[0] == '-') {
        *error = std::string(enIdioma("Opción desconocida: ", "Unknown option: "))
                     .append(argumento)
                     .append(enIdioma(" (--help muestra el uso).", " (--help shows the usage)."));
        return 0;
      }
      if (*posicional != nullptr) {
        *error = std::string(enIdioma("Sobra el argumento ", "Extra argument "))
                     .append(argumento)
                     .append(": ")
                     .append(linea.descripcionDelPosicional)
                     .append(enIdioma(" ya es ", " is already "))
                     .append(*posicional)
                     .append(".");
        return 0;
      }
      *posicional = argv[i];
      continue;
    }
    const OpcionDeLinea& o = linea.opciones[k];
    const std::string nombre = o.nombre;
    if (dadas[k]) {
      *error = enIdioma("La opción ", "The option ") + nombre + enIdioma(" aparece más de una vez.", " is given more than once.");
      return 0;
    }
    dadas[k] = true;
    const int valores = (o.numero != nullptr ? 1 : 0) + (o.texto != nullptr ? 1 : 0);
    // argc - 1 - i arguments remain after the option: with argc 4 and i 2 one is left, too few for
    // an option with two values.
    if (argc - 1 - i < valores) {
      *error = enIdioma("Falta el valor de la opción ", "Missing the value of the option ") + nombre + ".";
      return 0;
    }
    for (int v = 1; v <= valores; ++v) {
      if (argv[i + v][0] == '\0') {
        *error = enIdioma("El valor de la opción ", "The value of the option ") + nombre + enIdioma(" está vacío.", " is empty.");
        return 0;
      }
    }
    if (o.numero != nullptr) {
      std::uint64_t numero = 0;
      if (leerDecimal(argv[i + 1], o.maximo, &numero) != 1 || numero < o.minimo) {
        *error = enIdioma("Valor no válido de la opción ", "Invalid value of the option ") + nombre + ": " + argv[i + 1] +
                 enIdioma(" (se acepta un número entero de ", " (an integer from ") + std::to_string(o.minimo) +
                 enIdioma(" a ", " to ") + std::to_string(o.maximo) + enIdioma(").", " is accepted).");
        return 0;
      }
      *o.numero = numero;
    }
    // The text is the last value: argv[i + 1] alone, argv[i + 2] after a number. The pointer
    // stored is argv's own, not a copy.
    if (o.texto != nullptr) {
      *o.texto = argv[i + valores];
    }
    if (o.dada != nullptr) {
      *o.dada = true;
    }
    // Skips the values just read, so that they are not taken for options or the positional.
    i += valores;
  }
  return 1;
}

// The parser accepts a line without a positional and leaves it null; this composes the message for
// a caller that needs one.
std::string faltaElPosicional(const LineaDeOrdenes& linea) {
  return std::string(enIdioma("Falta ", "Missing "))
      .append(linea.descripcionDelPosicional)
      .append(enIdioma(" (--help muestra el uso).", " (--help shows the usage)."));
}

std::string componerAyuda(const LineaDeOrdenes& linea) {
  std::string texto;
  for (std::size_t f = 0; f < linea.formas.size(); ++f) {
    texto.append(f == 0 ? enIdioma("Uso: ", "Usage: ") : enIdioma("     ", "       ")).append(linea.programa).append(" ").append(linea.formas[f]);
    for (const OpcionDeLinea& o : linea.opciones) {
      // The bound on f keeps the shift within 32 bits; usage lines from index 32 on list no
      // options.
      if (f < 32 && ((o.formas >> f) & 1) != 0) {
        texto.append(" [").append(cabezaDeEntrada(o)).append("]");
      }
    }
    texto.append("\n");
  }
  texto.append(enIdioma("     ", "       ")).append(linea.programa).append(" ").append(AYUDA).append("\n\n");
  texto.append(linea.descripcion).append("\n\n");
  std::size_t columna = std::strlen(AYUDA);
  for (const OpcionDeLinea& o : linea.opciones) {
    columna = std::max(columna, cabezaDeEntrada(o).size());
  }
  // Two spaces separate the longest head from its text: a longest head of 12 gives columna 14, and
  // --help is then padded with 8.
  columna = std::max(columna, std::strlen(linea.posicional)) + 2;
  anadirEntrada(linea.posicional, linea.ayudaDelPosicional, columna, &texto);
  for (const OpcionDeLinea& o : linea.opciones) {
    anadirEntrada(cabezaDeEntrada(o), o.ayuda, columna, &texto);
  }
  anadirEntrada(AYUDA, enIdioma(TEXTO_DE_AYUDA, "shows this help"), columna, &texto);
  return texto;
}

}  // namespace atractores

// The option scanner on a table with one option of each kind: every fault
// with its one line, values stored only when the line is accepted, and the
// help composed from the same table.
#include "libAtractores/opciones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace atractores {
namespace {

// Destination of the values the scanner stores. The starting 99 marks a number that was never
// written: it lies outside the 0 to 7 accepted for `indice`, and no test passes it for `numero`,
// so a stored value can't be mistaken for it.
struct Valores {
  bool marca = false;
  const char* texto = nullptr;
  std::uint64_t numero = 99;
  std::uint64_t indice = 99;
  const char* archivo = nullptr;
};

// The table returned holds pointers into `*v`, so `v` must outlive every use of it. It has one
// option of each kind, and two usage forms so that an option limited to one of them can be told
// apart.
LineaDeOrdenes describir(Valores* v) {
  return {"prueba",
          "DIR",
          "el directorio",
          "un directorio",
          {"DIR", "--otra X"},
          "Una prueba.",
          {opcionMarca("--marca", &v->marca, "una marca"),
           soloEnLasFormas(opcionTexto("--texto", "T", &v->texto, "un texto\nen dos líneas"), 1U << 1),
           opcionNumero("--numero", "K", &v->numero, 1, 1024, "un número"),
           opcionNumeroYTexto("--dos", "I ARCHIVO", &v->indice, 0, 7, &v->archivo, "dos valores")}};
}

struct Leido {
  int resultado;
  std::string error;
  const char* posicional;
  bool ayuda;
  Valores valores;
};

// Takes the arguments without the program name and puts it in front, because the scanner starts at
// argv[1]. An empty list therefore gives argc 1.
Leido leer(std::vector<const char*> argumentos) {
  argumentos.insert(argumentos.begin(), "prueba");
  // The braces zero the plain members and still apply the defaults of `Valores`, so the numbers
  // start at 99 and the pointers at null.
  Leido l{};
  l.resultado = leerLineaDeOrdenes(describir(&l.valores), static_cast<int>(argumentos.size()), argumentos.data(),
                                   &l.posicional, &l.ayuda, &l.error);
  // The vector ends here, but the pointers taken from it lead to string literals in the tests,
  // which last for the whole run.
  return l;
}

// The texts are compared whole, so the value must be quoted as typed: " 5" leaves two spaces after
// the colon. The 23-digit number doesn't fit in 64 bits and has to be refused, not wrapped into
// the range. "--dos 3" has its number but lacks its text, which counts as a missing value.
TEST(Opciones, CadaFaltaConSuLinea) {
  const struct {
    std::vector<const char*> argumentos;
    const char* error;
  } casos[] = {
      {{"--gif"}, "Opción desconocida: --gif (--help muestra el uso)."},
      {{"d", "-h"}, "Opción desconocida: -h (--help muestra el uso)."},
      {{"--marca=1"}, "Opción desconocida: --marca=1 (--help muestra el uso)."},
      {{"--marca", "--marca"}, "La opción --marca aparece más de una vez."},
      {{"--texto", "a", "d", "--texto", "b"}, "La opción --texto aparece más de una vez."},
      {{"--texto"}, "Falta el valor de la opción --texto."},
      {{"--dos", "3"}, "Falta el valor de la opción --dos."},
      {{"--texto", ""}, "El valor de la opción --texto está vacío."},
      {{"--dos", "3", ""}, "El valor de la opción --dos está vacío."},
      {{"--numero", "0"}, "Valor no válido de la opción --numero: 0 (se acepta un número entero de 1 a 1024)."},
      {{"--numero", "1025"}, "Valor no válido de la opción --numero: 1025 (se acepta un número entero de 1 a 1024)."},
      {{"--numero", "-1"}, "Valor no válido de la opción --numero: -1 (se acepta un número entero de 1 a 1024)."},
      {{"--numero", "+5"}, "Valor no válido de la opción --numero: +5 (se acepta un número entero de 1 a 1024)."},
      {{"--numero", " 5"}, "Valor no válido de la opción --numero:  5 (se acepta un número entero de 1 a 1024)."},
      {{"--numero", "99999999999999999999999"},
       "Valor no válido de la opción --numero: 99999999999999999999999 (se acepta un número entero de 1 a 1024)."},
      {{"--dos", "8", "a"}, "Valor no válido de la opción --dos: 8 (se acepta un número entero de 0 a 7)."},
      {{"d", "e"}, "Sobra el argumento e: el directorio ya es d."},
      {{"d", "--marca", "-"}, "Sobra el argumento -: el directorio ya es d."},
  };
  for (const auto& caso : casos) {
    const Leido l = leer(caso.argumentos);
    EXPECT_EQ(l.resultado, 0) << caso.error;
    EXPECT_EQ(l.error, caso.error);
    EXPECT_FALSE(l.ayuda) << caso.error;
  }
}

// The final "--marca" is the value of --texto, so it is not a repeat of the flag given earlier.
// "0012" must read as decimal 12; taken as octal it would be 10. The 7 is the highest index
// accepted.
TEST(Opciones, ValoresLeidosEnCualquierOrden) {
  const Leido todo = leer({"--dos", "7", "x.svg", "--marca", "--numero", "0012", "dir", "--texto", "--marca"});
  ASSERT_EQ(todo.resultado, 1) << todo.error;
  EXPECT_STREQ(todo.posicional, "dir");
  EXPECT_TRUE(todo.valores.marca);
  EXPECT_STREQ(todo.valores.texto, "--marca");  // a value is taken whatever it looks like
  EXPECT_EQ(todo.valores.numero, 12u);
  EXPECT_EQ(todo.valores.indice, 7u);
  EXPECT_STREQ(todo.valores.archivo, "x.svg");

  // An empty line is accepted with a null positional: reporting its absence is left to the caller,
  // through `faltaElPosicional`.
  const Leido nada = leer({});
  ASSERT_EQ(nada.resultado, 1);
  EXPECT_EQ(nada.posicional, nullptr);
  EXPECT_FALSE(nada.valores.marca);
  EXPECT_EQ(nada.valores.texto, nullptr);
  EXPECT_EQ(nada.valores.numero, 99u);  // what is not given keeps its value

  // "-" alone is a positional argument, not an unknown option.
  const Leido guion = leer({"-"});
  ASSERT_EQ(guion.resultado, 1);
  EXPECT_STREQ(guion.posicional, "-");
}

// --help anywhere wins over every fault, and stores nothing.
TEST(Opciones, AyudaEnCualquierLugar) {
  for (const std::vector<const char*>& argumentos :
       std::vector<std::vector<const char*>>{{"--help"},
                                             {"--gif", "--help"},
                                             {"--numero", "0", "--help"},
                                             {"--marca", "--help", "--marca"},
                                             {"d", "e", "--help"}}) {
    const Leido l = leer(argumentos);
    EXPECT_EQ(l.resultado, 1) << argumentos.size();
    EXPECT_TRUE(l.ayuda) << argumentos.size();
    // One case has --marca before --help, so this fails if options are stored while --help is
    // still being looked for.
    EXPECT_FALSE(l.valores.marca);
    EXPECT_EQ(l.valores.numero, 99u);
  }
  // The value of an option that reads "--help" is still the help.
  EXPECT_TRUE(leer({"--texto", "--help"}).ayuda);
}

TEST(Opciones, AyudaCompuestaDeLaTabla) {
  Valores v;
  const LineaDeOrdenes linea = describir(&v);
  // --texto has only bit 1 set, so it appears in the second usage line and not the first. The help
  // column follows the widest entry: 2 spaces, the 15 characters of "--dos I ARCHIVO" and 2 more
  // put it after 19 characters, where the second line of --texto's help also starts.
  EXPECT_EQ(componerAyuda(linea),
            "Uso: prueba DIR [--marca] [--numero K] [--dos I ARCHIVO]\n"
            "     prueba --otra X [--marca] [--texto T] [--numero K] [--dos I ARCHIVO]\n"
            "     prueba --help\n"
            "\n"
            "Una prueba.\n"
            "\n"
            "  DIR              un directorio\n"
            "  --marca          una marca\n"
            "  --texto T        un texto\n"
            "                   en dos líneas\n"
            "  --numero K       un número\n"
            "  --dos I ARCHIVO  dos valores\n"
            "  --help           muestra esta ayuda\n");
  EXPECT_EQ(faltaElPosicional(linea), "Falta el directorio (--help muestra el uso).");
}

}  // namespace
}  // namespace atractores

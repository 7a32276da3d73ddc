// Hostile command lines: every program answers each with the one line that
// its argument check prints and status 1, and creates nothing.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pruebas/programas/programas.h"
#include "pruebas/soporte.h"

namespace {

namespace fs = std::filesystem;

// \xA3 and \xA0 are ú and á in code page 437, one byte each and not UTF-8, and outputs are
// compared byte for byte. A hex escape takes in every hex digit that follows it, so these end
// correctly only because the next letters (m, l, r) are not hex digits.
const std::string cuenta = "N\xA3mero de argumentos inv\xA0lido. Ingrese solo un argumento.\n";
const std::string formato = "Error en el argumento. Aseg\xA3rese de ingresar solo un n\xA3mero entero.\n";

TEST(Argumentos, RechazadosConSuMensajeSinCrearNada) {
  for (const pruebas::Programa& programa : pruebas::programas) {
    const std::string rango = programa.mensajeDeRango;
    // Built anew for each program, since the range message and the bounds differ. The count is
    // judged before the content: "3" with an empty second argument gets cuenta, a lone empty one
    // formato. Several numbers would pass as 3 if cut to 32 or 64 bits: 4294967299 is 2^32 + 3,
    // 18446744073709551619 is 2^64 + 3, and -4294967293 wraps to 3.
    const struct {
      std::vector<std::string> argumentos;
      std::string mensaje;
    } casos[] = {
        {{}, cuenta},
        {{"3", "4"}, cuenta},
        {{"3", ""}, cuenta},
        {{""}, formato},
        {{"   "}, formato},
        {{"\t\n"}, formato},
        {{"+"}, formato},
        {{"-"}, formato},
        {{"+-3"}, formato},
        {{"abc"}, formato},
        {{"x3"}, formato},
        {{"\xC3\xB1"}, formato},
        {{"\xFF\xFE\x80"}, formato},
        {{std::string(10000, 'a')}, formato},
        {{"0"}, rango},
        {{programa.debajo}, rango},
        {{programa.encima}, rango},
        {{"-0"}, rango},
        {{"-1"}, rango},
        {{"-3"}, rango},
        {{"-4294967293"}, rango},
        {{"000000000000000000000000000099"}, rango},
        {{"4294967295"}, rango},
        {{"4294967296"}, rango},
        {{"4294967299"}, rango},
        {{"4294967301"}, rango},
        {{"18446744073709551619"}, rango},
        {{"99999999999999999999999999999999999999"}, rango},
        {{std::string(10000, '9')}, rango},
        {{std::string("1").append(9999, '0').append("3")}, rango},
    };
    for (const auto& caso : casos) {
      // A new directory for each case, so that anything found in it below was created by this run.
      pruebas::DirectorioTemporal directorio;
      const auto resultado = pruebas::ejecutar(programa.ruta, caso.argumentos, directorio.ruta());
      std::string nombre = programa.nombre;
      for (const auto& argumento : caso.argumentos) {
        // Cut to 24 characters so that the arguments of 10000 do not flood a failure message.
        nombre.append(" '").append(argumento.substr(0, 24)).append("'");
      }
      EXPECT_EQ(resultado.senal, 0) << nombre;
      EXPECT_EQ(resultado.estado, 1) << nombre;
      EXPECT_EQ(resultado.salida, caso.mensaje) << nombre;
      EXPECT_TRUE(fs::is_empty(directorio.ruta())) << nombre;
    }
  }
}

// Leading white space, a plus sign, leading zeros and trailing text are read
// as the number they hold; the bounds themselves are accepted.
TEST(Argumentos, AceptadosComoElNumeroQueContienen) {
  for (const pruebas::Programa& programa : pruebas::programas) {
    // With a minimum of 3, the last form is the single argument "3 7", read as 3 and not counted
    // as two.
    for (const std::string& argumento : {std::string(programa.minimo), std::string(" \t") + programa.minimo,
                                         std::string("+") + programa.minimo, std::string("000") + programa.minimo,
                                         std::string(programa.minimo) + "xyz", std::string(programa.minimo) + " 7"}) {
      pruebas::DirectorioTemporal directorio;
      const auto resultado = pruebas::ejecutar(programa.ruta, {argumento}, directorio.ruta());
      EXPECT_EQ(resultado.estado, 0) << programa.nombre << " '" << argumento << "'";
      // The space before the number rules out an echoed "0003", and the full stop after it a
      // longer number such as 30.
      EXPECT_NE(resultado.salida.find(std::string(" = ") + programa.minimo + ".\n\n"), std::string::npos)
          << programa.nombre << " '" << argumento << "'\n"
          << resultado.salida;
    }
  }
}

}  // namespace

#include "nucleo/censoAnularReanudable.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>

#include "pruebas/soporte.h"

namespace atractores {
namespace {

std::string leerTodo(const std::string& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::size_t contarLineas(const std::string& ruta) {
  const std::string texto = leerTodo(ruta);
  return static_cast<std::size_t>(std::count(texto.begin(), texto.end(), '\n'));
}

void compararConMarcas(std::uint32_t regla, std::uint32_t n, const CensoDeRegla& c) {
  CensoDeRegla e;
  std::string error;
  ASSERT_EQ(censarReglaElemental(regla, n, 1, &e, &error), 1) << error;
  EXPECT_EQ(std::tie(c.atractores, c.orbitas, c.nodosEnAtractores, c.jardinesDelEden, c.nivelMaximo, c.cuencaMayor,
                     c.gradoDeEntradaMaximo),
            std::tie(e.atractores, e.orbitas, e.nodosEnAtractores, e.jardinesDelEden, e.nivelMaximo, e.cuencaMayor,
                     e.gradoDeEntradaMaximo));
  ASSERT_EQ(c.clases.size(), e.clases.size());
  for (std::size_t i = 0; i < c.clases.size(); ++i) {
    EXPECT_EQ(std::tie(c.clases[i].periodo, c.clases[i].cuenca, c.clases[i].atractores, c.clases[i].nivelMaximo,
                       c.clases[i].jardinesDelEden),
              std::tie(e.clases[i].periodo, e.clases[i].cuenca, e.clases[i].atractores, e.clases[i].nivelMaximo,
                       e.clases[i].jardinesDelEden))
        << "clase " << i;
  }
}

// A census killed (SIGKILL, as the machine's end would) while it writes its
// pieces, its file then damaged the way a kill and a bad disk leave it (a
// line cut short at the end, a line in the middle changed), resumed: the
// figures of a census never interrupted.
TEST(CensoReanudable, UnCensoMatadoSigueDondeQuedoYDaLoMismo) {
  const pruebas::DirectorioTemporal directorio;
  for (const std::uint32_t regla : {30U, 106U}) {
    const std::uint32_t n = 25;
    const std::string ruta = (directorio.ruta() / ("regla" + std::to_string(regla) + ".control")).string();
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      CensoDeRegla c;
      std::string error;
      _exit(censarConPuntoDeControl(regla, n, 2, ruta, false, 5000, &c, &error) == CENSO_REANUDABLE_HECHO ? 0 : 1);
    }
    const auto inicio = std::chrono::steady_clock::now();
    while (contarLineas(ruta) < 40 && std::chrono::steady_clock::now() - inicio < std::chrono::seconds(60)) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(hijo, SIGKILL);
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFSIGNALED(estado)) << "regla " << regla << ": the census ended before it was killed";
    std::string texto = leerTodo(ruta);
    ASSERT_GE(std::count(texto.begin(), texto.end(), '\n'), 40);
    // A digit of the sums changed in the third line, and a line cut short
    // at the end.
    std::size_t tercera = 0;
    for (int i = 0; i < 2; ++i) {
      tercera = texto.find('\n', tercera) + 1;
    }
    const std::size_t digito = texto.find_first_of("123456789", texto.find("\tP ", tercera) + 3);
    texto[digito] = texto[digito] == '9' ? '8' : '9';
    texto += "T 12 13 0\tP 1 2";
    std::ofstream(ruta, std::ios::binary) << texto;
    CensoDeRegla c;
    std::string error;
    ASSERT_EQ(censarConPuntoDeControl(regla, n, 3, ruta, true, 5000, &c, &error), CENSO_REANUDABLE_HECHO) << error;
    compararConMarcas(regla, n, c);
    // Resumed from a finished file, nothing is left to run: the same again.
    const std::size_t lineas = contarLineas(ruta);
    ASSERT_EQ(censarConPuntoDeControl(regla, n, 3, ruta, true, 5000, &c, &error), CENSO_REANUDABLE_HECHO) << error;
    EXPECT_EQ(contarLineas(ruta), lineas);
    compararConMarcas(regla, n, c);
  }
}

// Another census's file is refused in one line and left as it was; without
// --continuar a file is started afresh.
TEST(CensoReanudable, RechazaElPuntoDeControlDeOtroCenso) {
  const pruebas::DirectorioTemporal directorio;
  const std::string ruta = (directorio.ruta() / "control").string();
  CensoDeRegla c;
  std::string error;
  ASSERT_EQ(censarConPuntoDeControl(30, 14, 1, ruta, false, 100, &c, &error), CENSO_REANUDABLE_HECHO) << error;
  const std::string antes = leerTodo(ruta);
  EXPECT_EQ(antes.substr(0, antes.find('\n')), encabezadoDePuntoDeControl(30, 14));
  for (const auto& [regla, n] : {std::pair{30U, 15U}, std::pair{45U, 14U}}) {
    error.clear();
    EXPECT_EQ(censarConPuntoDeControl(regla, n, 1, ruta, true, 100, &c, &error), CENSO_REANUDABLE_SIN_ARCHIVO);
    EXPECT_NE(error.find("no es el punto de control de la regla " + std::to_string(regla)), std::string::npos)
        << error;
    EXPECT_EQ(leerTodo(ruta), antes);
  }
  ASSERT_EQ(censarConPuntoDeControl(45, 14, 1, ruta, false, 100, &c, &error), CENSO_REANUDABLE_HECHO) << error;
  compararConMarcas(45, 14, c);
  error.clear();
  EXPECT_EQ(censarConPuntoDeControl(45, 14, 1, (directorio.ruta() / "no/hay/carpeta").string(), false, 100, &c, &error),
            CENSO_REANUDABLE_SIN_ARCHIVO);
  EXPECT_NE(error.find("No se pudo escribir el punto de control"), std::string::npos) << error;
}

// The representatives are refused with a checkpoint, in one line, and the
// file is left as it was.
TEST(CensoReanudable, RechazaLosRepresentantes) {
  const pruebas::DirectorioTemporal directorio;
  const std::string ruta = (directorio.ruta() / "control").string();
  CensoDeRegla c;
  std::string error;
  ASSERT_EQ(censarConPuntoDeControl(110, 12, 1, ruta, false, 100, &c, &error), CENSO_REANUDABLE_HECHO) << error;
  const std::string antes = leerTodo(ruta);
  CensoDeRegla con;
  con.conRepresentantes = true;
  EXPECT_EQ(censarConPuntoDeControl(110, 12, 1, ruta, true, 100, &con, &error), CENSO_REANUDABLE_SIN_ARCHIVO);
  EXPECT_EQ(error, "Un censo con punto de control no da los representantes de los atractores.");
  EXPECT_EQ(leerTodo(ruta), antes);
}

}  // namespace
}  // namespace atractores

// What a user watching a long run sees: each rule's block on standard
// output as soon as the rule is done, even into a pipe, and the progress of
// the two ECA programs on standard error when that is a terminal, with the
// same bytes on standard output as without it and nothing on a standard
// error that is not a terminal.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pruebas/programas/programas.h"
#include "pruebas/soporte.h"

namespace {

namespace fs = std::filesystem;

// Reads everything that comes out of a pipe, on a thread of its own.
class LectorDeTubo {
 public:
  LectorDeTubo() {
    if (pipe(tubo_) != 0) {
      throw std::runtime_error("pipe failed");
    }
    lector_ = std::thread([this] {
      char bloque[4096];
      ssize_t leidos;
      while ((leidos = read(tubo_[0], bloque, sizeof bloque)) > 0) {
        texto_.append(bloque, static_cast<std::size_t>(leidos));
      }
    });
  }
  ~LectorDeTubo() { terminar(); }
  int escritura() const { return tubo_[1]; }
  // Closes our end for writing; once the child has gone, returns everything.
  std::string terminar() {
    cerrarEscritura();
    if (lector_.joinable()) {
      lector_.join();
      close(tubo_[0]);
    }
    return texto_;
  }
  // Once the child holds the end for writing, the test lets go of its own.
  void cerrarEscritura() {
    if (tubo_[1] >= 0) {
      close(tubo_[1]);
      tubo_[1] = -1;
    }
  }

 private:
  int tubo_[2] = {-1, -1};
  std::string texto_;
  std::thread lector_;
};

// Standard output and standard error of one run of `programa n`, with
// standard error on a terminal or on a pipe. With `hastaLaSegundaRegla`, the
// program is killed as soon as its second rule has begun (its directory
// exists); the run must still be going then.
struct Corrida {
  std::string salida;
  std::string error;
};

Corrida correr(const pruebas::Programa& programa, const char* n, bool enTerminal, bool hastaLaSegundaRegla) {
  pruebas::DirectorioTemporal directorio;
  LectorDeTubo salida;
  pruebas::TerminalDePrueba terminal;
  LectorDeTubo tuboDeError;
  const int error = enTerminal ? terminal.esclavo() : tuboDeError.escritura();
  const pid_t hijo = pruebas::lanzar(programa.ruta, {n}, directorio.ruta(), salida.escritura(), error);
  salida.cerrarEscritura();
  if (hastaLaSegundaRegla) {
    const fs::path segunda = directorio.ruta() / "resultados" / (std::string("n") + n) / "r15";
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(segunda) && std::chrono::steady_clock::now() < limite) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(hijo, SIGKILL);
  }
  const pruebas::Resultado fin = pruebas::esperar(hijo);
  if (hastaLaSegundaRegla) {
    EXPECT_EQ(fin.senal, SIGKILL) << programa.nombre << " " << n << " ended before its second rule was seen";
  } else {
    EXPECT_EQ(fin.estado, 0) << programa.nombre << " " << n;
  }
  Corrida corrida;
  corrida.salida = salida.terminar();
  corrida.error = enTerminal ? terminal.terminar() : tuboDeError.terminar();
  tuboDeError.terminar();
  terminal.terminar();
  return corrida;
}

const pruebas::Programa& programa(const char* nombre) {
  for (const pruebas::Programa& p : pruebas::programas) {
    if (std::string(p.nombre) == nombre) {
      return p;
    }
  }
  throw std::runtime_error(nombre);
}

// The first rule's block ends with its count; everything up to there.
std::string hastaLaPrimeraCuenta(const std::string& salida) {
  const std::size_t cuenta = salida.find("Hay ");
  return cuenta == std::string::npos ? "" : salida.substr(0, salida.find('\n', cuenta) + 1);
}

// A run killed once its second rule has begun has already given out the
// first rule's whole block, whatever standard output is: a block that
// waited in the program's buffer would have been lost with it.
TEST(Salida, CadaReglaSaleEnteraAlTerminarseAunPorUnTubo) {
  for (const char* nombre : {"atractoresECA", "atractoresECAEnDisco"}) {
    const pruebas::Programa& p = programa(nombre);
    const char* n = std::string(nombre) == "atractoresECA" ? "22" : "20";
    const Corrida completa = correr(p, "12", false, false);
    const std::string primera = hastaLaPrimeraCuenta(completa.salida);
    ASSERT_NE(primera, "") << nombre;
    const Corrida cortada = correr(p, n, false, true);
    // The same block at n as at 12, but for the size in its lines.
    std::string esperada = primera;
    for (std::size_t q = esperada.find("= 12"); q != std::string::npos; q = esperada.find("= 12", q + 1)) {
      esperada.replace(q, 4, std::string("= ") + n);
    }
    EXPECT_TRUE(cortada.salida.starts_with(esperada)) << nombre << ":\n" << cortada.salida;
    EXPECT_EQ(cortada.error, "") << nombre;
  }
}

TEST(Salida, ProgresoEnUnTerminalConLaReglaYSusFasesSinCambiarLaSalida) {
  const struct {
    const char* programa;
    const char* n;
    bool hastaLaSegundaRegla;  // the disk program's whole run is long
    std::vector<std::string> lineas;  // each drawn at least once, in this order
  } casos[] = {
      {"atractoresECA",
       "20",
       false,
       {"regla 1 de 10 (0): sucesores", "regla 1 de 10 (0): atractores", "regla 1 de 10 (0): niveles",
        "regla 2 de 10 (15)", "regla 10 de 10 (184): niveles"}},
      {"atractoresECAEnDisco",
       "20",
       true,
       {"regla 1 de 10 (0): archivos", "regla 1 de 10 (0): sucesores", "regla 1 de 10 (0): atractores",
        "regla 1 de 10 (0): niveles", "regla 2 de 10 (15)"}},
  };
  for (const auto& caso : casos) {
    const pruebas::Programa& p = programa(caso.programa);
    const Corrida enTerminal = correr(p, caso.n, true, caso.hastaLaSegundaRegla);
    std::size_t desde = 0;
    for (const std::string& linea : caso.lineas) {
      const std::size_t donde = enTerminal.error.find("\r" + linea, desde);
      ASSERT_NE(donde, std::string::npos) << caso.programa << ": " << linea << " in\n" << enTerminal.error;
      desde = donde + 1;
    }
    EXPECT_EQ(enTerminal.error.find('\n'), std::string::npos) << caso.programa;
    EXPECT_TRUE(enTerminal.salida.starts_with("-----C\xB5LCULO DE ATRACTORES-----\n")) << caso.programa;
    if (!caso.hastaLaSegundaRegla) {
      const Corrida enTubo = correr(p, caso.n, false, false);
      EXPECT_EQ(enTerminal.salida, enTubo.salida) << caso.programa;
      EXPECT_EQ(enTubo.error, "") << caso.programa;
      // The line is blanked at the end: the cursor waits on a blank line.
      EXPECT_TRUE(enTerminal.error.ends_with(std::string(29, ' ') + "\r")) << caso.programa;
    }
  }
  // Below 20 cells, and for Life, a run is short and says nothing.
  for (const auto& [nombre, n] : {std::pair{"atractoresECA", "19"}, std::pair{"atractoresECAEnDisco", "12"},
                                  std::pair{"atractoresLife", "4"}}) {
    const Corrida corta = correr(programa(nombre), n, true, false);
    EXPECT_EQ(corta.error, "") << nombre << " " << n;
  }
}

}  // namespace

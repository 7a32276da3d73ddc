// What a user watching a long run sees: each rule's block on standard
// output as soon as the rule is done, even into a pipe, and the progress of
// the two ECA programs on standard error when that is a terminal, with the
// same bytes on standard output as without it and nothing on a standard
// error that is not a terminal.
//
// The runs are killed as soon as what is looked for has happened, so that
// the sizes of 20 cells that show the progress stay cheap under the
// sanitizers.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <stdexcept>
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
        const std::lock_guard<std::mutex> guarda(mutex_);
        texto_.append(bloque, static_cast<std::size_t>(leidos));
      }
    });
  }
  ~LectorDeTubo() { terminar(); }
  int escritura() const { return tubo_[1]; }
  std::string textoHastaAhora() {
    const std::lock_guard<std::mutex> guarda(mutex_);
    return texto_;
  }
  // Once the child holds the end for writing, the test lets go of its own.
  void cerrarEscritura() {
    if (tubo_[1] >= 0) {
      close(tubo_[1]);
      tubo_[1] = -1;
    }
  }
  // Once the child has gone, everything it wrote.
  std::string terminar() {
    cerrarEscritura();
    if (lector_.joinable()) {
      lector_.join();
      close(tubo_[0]);
    }
    return texto_;
  }

 private:
  int tubo_[2] = {-1, -1};
  std::mutex mutex_;
  std::string texto_;
  std::thread lector_;
};

struct Corrida {
  std::string salida;  // standard output
  std::string error;   // standard error
  bool cortada;        // killed when `hasta` held, before the program ended
};

// What a run has shown so far: its working directory, standard output and
// standard error.
using Condicion = std::function<bool(const fs::path&, const std::string&, const std::string&)>;

// Runs `programa n` with standard error on a terminal or on a pipe. With a
// condition, the program is killed as soon as it holds (looked at every
// millisecond); a run that ends first is not `cortada`.
Corrida correr(const pruebas::Programa& programa, const std::string& n, bool enTerminal, const Condicion& hasta) {
  pruebas::DirectorioTemporal directorio;
  LectorDeTubo salida;
  pruebas::TerminalDePrueba terminal;
  LectorDeTubo tuboDeError;
  const int error = enTerminal ? terminal.esclavo() : tuboDeError.escritura();
  const pid_t hijo = pruebas::lanzar(programa.ruta, {n}, directorio.ruta(), salida.escritura(), error);
  salida.cerrarEscritura();
  tuboDeError.cerrarEscritura();
  if (hasta) {
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(240);
    while (!hasta(directorio.ruta(), salida.textoHastaAhora(),
                  enTerminal ? terminal.textoHastaAhora() : tuboDeError.textoHastaAhora()) &&
           std::chrono::steady_clock::now() < limite) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    kill(hijo, SIGKILL);
  }
  const pruebas::Resultado fin = pruebas::esperar(hijo);
  Corrida corrida;
  corrida.cortada = fin.senal == SIGKILL;
  if (!hasta) {
    EXPECT_EQ(fin.estado, 0) << programa.nombre << " " << n;
  }
  corrida.salida = salida.terminar();
  corrida.error = enTerminal ? terminal.terminar() : tuboDeError.terminar();
  return corrida;
}

const pruebas::Programa& programa(const std::string& nombre) {
  for (const pruebas::Programa& p : pruebas::programas) {
    if (nombre == p.nombre) {
      return p;
    }
  }
  throw std::runtime_error(nombre);
}

// The second rule has begun: its directory exists, so the first one's block
// is done.
bool segundaReglaEmpezada(const fs::path& directorio, const std::string& n) {
  return fs::exists(directorio / "resultados" / ("n" + n) / "r15");
}

// The banner and the first rule's block, up to its count.
std::string hastaLaPrimeraCuenta(const std::string& salida) {
  const std::size_t cuenta = salida.find("Hay ");
  return cuenta == std::string::npos ? "" : salida.substr(0, salida.find('\n', cuenta) + 1);
}

// Where `linea` is drawn in `texto` from `desde` on: after a carriage
// return, followed by the padding or the next carriage return.
std::size_t posicionDeLinea(const std::string& texto, const std::string& linea, std::size_t desde) {
  std::string buscada(1, '\r');
  buscada += linea;
  for (std::size_t p = texto.find(buscada, desde); p != std::string::npos; p = texto.find(buscada, p + 1)) {
    const std::size_t despues = p + 1 + linea.size();
    if (despues < texto.size() && (texto[despues] == ' ' || texto[despues] == '\r')) {
      return p;
    }
  }
  return std::string::npos;
}

// A run killed once its second rule has begun has already given out the
// first rule's whole block into its pipe: a block left in the program's
// buffer would have been lost with it. A run that ends before the kill
// proves nothing and is made again.
TEST(Salida, CadaReglaSaleEnteraAlTerminarseAunPorUnTubo) {
  for (const char* nombre : {"atractoresECA", "atractoresECAEnDisco"}) {
    const pruebas::Programa& p = programa(nombre);
    const std::string n = "16";
    const std::string primera = hastaLaPrimeraCuenta(correr(p, n, false, nullptr).salida);
    ASSERT_NE(primera, "") << nombre;
    int cortadas = 0;
    for (int intento = 0; intento < 10 && cortadas == 0; ++intento) {
      const Corrida corrida = correr(p, n, false, [&](const fs::path& d, const std::string&, const std::string&) {
        return segundaReglaEmpezada(d, n);
      });
      if (corrida.cortada) {
        ++cortadas;
        EXPECT_TRUE(corrida.salida.starts_with(primera)) << nombre << ":\n" << corrida.salida;
        EXPECT_EQ(corrida.error, "") << nombre;
      }
    }
    EXPECT_EQ(cortadas, 1) << nombre << " always ended before it could be killed in its second rule";
  }
}

// A reader that leaves before the program writes (`| head -n 1` once it has
// its line), or no standard output at all: the console is gone, the run is
// not. Every program writes every rule's files, byte for byte those of a run
// whose output was read, and ends with its usual status, never by SIGPIPE.
TEST(Salida, SinConsolaElBarridoSigueYSusArchivosNoCambian) {
  for (const pruebas::Programa& p : pruebas::programas) {
    pruebas::DirectorioTemporal leida;
    const pruebas::Resultado normal = pruebas::ejecutar(p.ruta, {p.minimo}, leida.ruta());
    ASSERT_EQ(normal.estado, 0) << p.nombre;
    int tubo[2];
    ASSERT_EQ(pipe(tubo), 0);
    close(tubo[0]);
    pruebas::DirectorioTemporal directorio;
    const pid_t hijo = pruebas::lanzar(p.ruta, {p.minimo}, directorio.ruta(), tubo[1]);
    close(tubo[1]);
    const pruebas::Resultado fin = pruebas::esperar(hijo);
    EXPECT_EQ(fin.senal, 0) << p.nombre;
    EXPECT_EQ(fin.estado, 0) << p.nombre;
    EXPECT_EQ(pruebas::contenidoDeArbol(directorio.ruta()), pruebas::contenidoDeArbol(leida.ruta())) << p.nombre;

    // A standard output closed from the start (`>&-`): no result file may
    // take its place and receive the console's text.
    pruebas::DirectorioTemporal sinSalida;
    const pruebas::Resultado cerrada =
        pruebas::ejecutar("/bin/sh", {"-c", "exec \"$0\" \"$1\" >&-", p.ruta, p.minimo}, sinSalida.ruta());
    EXPECT_EQ(cerrada.estado, 0) << p.nombre;
    EXPECT_EQ(pruebas::contenidoDeArbol(sinSalida.ruta()), pruebas::contenidoDeArbol(leida.ruta())) << p.nombre;
  }
}

// At 20 cells on a terminal: the first rule and each of its phases, the line
// blanked before the rule's block, the second rule, and the same standard
// output as with standard error on a pipe, where nothing is written.
TEST(Salida, ProgresoEnUnTerminalConLaReglaYSusFasesSinCambiarLaSalida) {
  const std::string n = "20";
  const std::string segunda = "\rregla 2 de 10 (15)";
  const struct {
    const char* programa;
    std::vector<std::string> lineas;  // each drawn, in this order
  } casos[] = {
      {"atractoresECA",
       {"regla 1 de 10 (0)", "regla 1 de 10 (0): sucesores", "regla 1 de 10 (0): atractores",
        "regla 1 de 10 (0): atractores 0 %", "regla 1 de 10 (0): archivos"}},
      {"atractoresECAEnDisco",
       {"regla 1 de 10 (0)", "regla 1 de 10 (0): archivos", "regla 1 de 10 (0): sucesores",
        "regla 1 de 10 (0): atractores", "regla 1 de 10 (0): atractores 0 %", "regla 1 de 10 (0): niveles",
        "regla 1 de 10 (0): niveles 0 %", "regla 1 de 10 (0): niveles 100 %"}},
  };
  for (const auto& caso : casos) {
    const pruebas::Programa& p = programa(caso.programa);
    const Corrida enTerminal = correr(p, n, true, [&](const fs::path&, const std::string&, const std::string& e) {
      return e.find(segunda) != std::string::npos;
    });
    ASSERT_TRUE(enTerminal.cortada) << caso.programa;
    std::size_t desde = 0;
    for (const std::string& linea : caso.lineas) {
      const std::size_t donde = posicionDeLinea(enTerminal.error, linea, desde);
      ASSERT_NE(donde, std::string::npos) << caso.programa << ": " << linea << " in\n" << enTerminal.error;
      desde = donde + 1;
    }
    // Blanked (spaces between two carriage returns) before the rule's block.
    const std::size_t donde = enTerminal.error.find(segunda, desde);
    ASSERT_NE(donde, std::string::npos) << caso.programa;
    ASSERT_GE(donde, 3u);
    const std::size_t inicioDelBlanco = enTerminal.error.find_last_not_of(' ', donde - 2);
    EXPECT_TRUE(enTerminal.error[donde - 1] == '\r' && enTerminal.error[donde - 2] == ' ' &&
                inicioDelBlanco != std::string::npos && enTerminal.error[inicioDelBlanco] == '\r')
        << caso.programa << ":\n" << enTerminal.error;
    EXPECT_EQ(enTerminal.error.find('\n'), std::string::npos) << caso.programa;

    const Corrida enTubo = correr(p, n, false, [&](const fs::path& d, const std::string&, const std::string&) {
      return segundaReglaEmpezada(d, n);
    });
    EXPECT_EQ(enTubo.error, "") << caso.programa;
    EXPECT_EQ(hastaLaPrimeraCuenta(enTerminal.salida), hastaLaPrimeraCuenta(enTubo.salida)) << caso.programa;
    EXPECT_NE(hastaLaPrimeraCuenta(enTerminal.salida), "") << caso.programa;
  }
  // Below 20 cells, and for Life, a run says nothing, up to its first count
  // or to its end.
  for (const auto& [nombre, tamano] : {std::pair{"atractoresECA", "19"}, std::pair{"atractoresECAEnDisco", "19"},
                                       std::pair{"atractoresLife", "4"}}) {
    const Corrida corta = correr(programa(nombre), tamano, true,
                                 [](const fs::path&, const std::string& s, const std::string&) {
                                   return s.find("Hay ") != std::string::npos;
                                 });
    EXPECT_NE(corta.salida.find("Hay "), std::string::npos) << nombre << " " << tamano;
    EXPECT_EQ(corta.error, "") << nombre << " " << tamano;
  }
}

}  // namespace

// Test support shared by every test binary: scratch working directories,
// running a program as a user would, and reading result files back.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "libAtractores/arreglosDinamicos.h"

namespace pruebas {

// The lines with which the writer of the result files reports its four
// files written, after the two header lines of the rule.
inline constexpr const char* MENSAJES_DE_ARCHIVOS_ESCRITOS =
    "\n-----ARCHIVO DE ID DE NODOS SIGUIENTES-----\n"
    "Archivo de ID de nodos siguientes escrito correctamente.\n"
    "\n-----ARCHIVO DE NIVELES-----\n"
    "Archivo de niveles escrito correctamente.\n"
    "\n-----ARCHIVOS DE ATRACTORES-----\n"
    "Archivo de valores de atractores escrito correctamente.\n"
    "Archivo de metadatos de atractores escrito correctamente.\n";

// A diagram's attractors, and a per-node array, as vectors to compare.
using Listas = std::vector<std::vector<std::uint64_t>>;
Listas listas(const atractores::ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores);
std::vector<std::uint64_t> copia(const std::uint64_t* valores, std::uint64_t cuantos);

// A new empty directory under the system's temporary directory, removed with
// everything in it when the object goes.
class DirectorioTemporal {
 public:
  DirectorioTemporal();
  ~DirectorioTemporal();
  DirectorioTemporal(const DirectorioTemporal&) = delete;
  DirectorioTemporal& operator=(const DirectorioTemporal&) = delete;
  const std::filesystem::path& ruta() const { return ruta_; }

 private:
  std::filesystem::path ruta_;
};

// Limits applied to the child process before it starts.
struct Limites {
  std::optional<rlim_t> tamanoDeArchivo;  // RLIMIT_FSIZE in bytes; SIGXFSZ left to the program
  std::optional<rlim_t> memoria;          // RLIMIT_AS in bytes
  std::optional<unsigned> segundos;       // wall-clock seconds before SIGALRM ends a child that hangs
  std::optional<unsigned> nucleos;        // the child may run on only the first this many cores of the test's mask
};

// The cores of the test process's affinity mask.
unsigned nucleosDelProceso();

// The least address-space limit, to 4 MiB, between 8 MiB (which must not
// do) and 4 GiB (which must), for which `basta` says a run does: found by
// halving, `basta` being true from some limit up. 0 when the ends do not
// hold as said (the caller's test fails on it).
rlim_t menorLimiteDeMemoriaQueBasta(const std::function<bool(rlim_t)>& basta);

struct Resultado {
  int estado = -1;      // exit status, or -1 when the child did not exit normally
  int senal = 0;        // the signal that ended it, if one did
  std::string salida;   // everything it wrote to standard output
};

// Runs `programa` with `argumentos` in the working directory `directorio`,
// with no standard input, and waits for it.
Resultado ejecutar(const std::string& programa, const std::vector<std::string>& argumentos,
                   const std::filesystem::path& directorio, const Limites& limites = {});

// Runs `programa` like ejecutar, with the descriptor `error` as its standard
// error (-1: the test's own).
Resultado ejecutarConErrorEn(const std::string& programa, const std::vector<std::string>& argumentos,
                             const std::filesystem::path& directorio, int error, const Limites& limites = {});

// Runs `programa` like ejecutar and keeps what it writes to standard error.
struct ResultadoConErrores : Resultado {
  std::string errores;  // everything it wrote to standard error
};
ResultadoConErrores ejecutarGuardandoErrores(const std::string& programa, const std::vector<std::string>& argumentos,
                                             const std::filesystem::path& directorio, const Limites& limites = {});

// A pseudo-terminal in raw mode: its far end, esclavo(), is given to a
// program or dup2'ed over a descriptor, and a thread gathers everything
// written there. textoHastaAhora() is what has come so far; terminar() closes
// the far end and, once every copy of it is closed (the child has ended, the
// dup2 undone), returns all the bytes.
class TerminalDePrueba {
 public:
  TerminalDePrueba();
  ~TerminalDePrueba();
  TerminalDePrueba(const TerminalDePrueba&) = delete;
  TerminalDePrueba& operator=(const TerminalDePrueba&) = delete;
  int esclavo() const { return esclavo_; }
  std::string textoHastaAhora();
  std::string terminar();

 private:
  int maestro_ = -1;
  int esclavo_ = -1;
  std::mutex mutex_;
  std::string texto_;
  std::thread lector_;
};

// Starts `programa` like ejecutar, without waiting, with the descriptor
// `salida` as its standard output (-1: discarded) and `error` as its
// standard error (-1: the test's own); returns its process id.
pid_t lanzar(const std::string& programa, const std::vector<std::string>& argumentos,
             const std::filesystem::path& directorio, int salida = -1, int error = -1);
// Waits for a process started by lanzar and returns how it ended.
Resultado esperar(pid_t proceso);

// The words of a message, for the tests that a text in English holds no
// word of its Spanish form: runs of letters (ASCII, or two-byte UTF-8
// Latin-1 letters but ×), outside the tokens that hold a path, a file name,
// an option or an assignment.
std::set<std::string> palabrasDeUnTexto(const std::string& texto);

// Every regular file under `raiz`, by path relative to it, with its bytes.
std::vector<std::pair<std::string, std::string>> contenidoDeArbol(const std::filesystem::path& raiz);

// The whole file as bytes, and as unsigned 64-bit little-endian records.
std::string leerBytes(const std::filesystem::path& ruta);
std::vector<std::uint64_t> leerRegistros(const std::filesystem::path& ruta);

// Writes `registros` as unsigned 64-bit little-endian records.
void escribirRegistros(const std::filesystem::path& ruta, const std::vector<std::uint64_t>& registros);

// Runs `funcion` with standard output sent to a file, and returns what it printed.
template <typename F>
std::string capturarSalida(F&& funcion);

// Implementation detail of capturarSalida.
int comenzarCaptura();
std::string terminarCaptura(int copiaDeSalida);

template <typename F>
std::string capturarSalida(F&& funcion) {
  const int copia = comenzarCaptura();
  funcion();
  return terminarCaptura(copia);
}

// Makes `directorio` the working directory for the lifetime of the object.
class CambioDeDirectorio {
 public:
  explicit CambioDeDirectorio(const std::filesystem::path& directorio);
  ~CambioDeDirectorio();
  CambioDeDirectorio(const CambioDeDirectorio&) = delete;
  CambioDeDirectorio& operator=(const CambioDeDirectorio&) = delete;

 private:
  std::filesystem::path anterior_;
};

// A fixture whose every test runs in a new empty working directory, which
// is left and removed when the test ends.
class EnDirectorioTemporal : public ::testing::Test {
 protected:
  DirectorioTemporal directorio_;
  CambioDeDirectorio cambio_{directorio_.ruta()};
};

}  // namespace pruebas

/*
 * Runs programs for the tests, gives them temporary places to work in and reads back what they
 * leave. The functions that start a program all reach iniciarHijo, which forks and sets up the
 * child; those of the ejecutar family also collect its output and wait for it, while lanzar
 * returns the pid for esperar. Open descriptors are the state to watch: a reader sees the end of a
 * pipe only when its last writing end is closed. The capture functions work in pairs on the test's
 * own standard output, and record files hold 64-bit words, lowest byte first.
 */
#include "pruebas/soporte.h"

#include <fcntl.h>
#include <pty.h>
#include <sched.h>
#include <termios.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "libAtractores/recursos.h"

namespace pruebas {

Listas listas(const atractores::ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores) {
  Listas resultado;
  for (std::uint64_t i = 0; i < atractores->longitud; ++i) {
    const atractores::ArregloDinamicoDeEnteros* ciclo = atractores->elementos[i];
    // Copies the numbers, so the result stays valid after the library's record is released.
    resultado.emplace_back(ciclo->elementos, ciclo->elementos + ciclo->longitud);
  }
  return resultado;
}

std::vector<std::uint64_t> copia(const std::uint64_t* valores, std::uint64_t cuantos) {
  return {valores, valores + cuantos};
}

DirectorioTemporal::DirectorioTemporal() {
  // mkdtemp replaces the X's in place, so the path has to be a writable string of its own, and
  // ruta_ is taken from it only afterwards.
  std::string plantilla = (std::filesystem::temp_directory_path() / "atractores-XXXXXX").string();
  if (mkdtemp(plantilla.data()) == nullptr) {
    throw std::runtime_error("mkdtemp failed");
  }
  ruta_ = plantilla;
}

DirectorioTemporal::~DirectorioTemporal() {
  // The calls below report through this code instead of throwing, because an exception leaving a
  // destructor would end the whole test program.
  std::error_code error;
  // Tests may take write permission away; give it back so that all goes.
  for (auto it = std::filesystem::recursive_directory_iterator(ruta_, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    // Done before the iterator advances: only then is a subdirectory opened, and by that time its
    // owner can read it again.
    std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 error);
  }
  std::filesystem::permissions(ruta_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
  std::filesystem::remove_all(ruta_, error);
}

unsigned nucleosDelProceso() { return atractores::nucleosDisponibles(); }

// Bisects between 8 MiB and 4096 MiB, so `basta` must keep holding for every limit above one where
// it holds. Returns 0 when the change does not lie inside that range.
rlim_t menorLimiteDeMemoriaQueBasta(const std::function<bool(rlim_t)>& basta) {
  constexpr rlim_t MiB = rlim_t{1} << 20;
  rlim_t faltan = 8 * MiB;
  rlim_t sobran = 4096 * MiB;
  if (basta(faltan) || !basta(sobran)) {
    return 0;
  }
  // faltan has always failed and sobran has always passed, which is why sobran can be returned.
  // The gap of 4088 MiB falls to just under 4 MiB after ten halvings, so the answer is less than 4
  // MiB above a limit that failed.
  while (sobran - faltan > 4 * MiB) {
    const rlim_t medio = (faltan + sobran) / 2;
    (basta(medio) ? sobran : faltan) = medio;
  }
  return sobran;
}

namespace {

// Forks a child with `salida` as its standard output (and `error`, when not
// -1, as its standard error), no standard input, the working directory and
// limits given, running `programa`. Returns its pid.
pid_t iniciarHijo(const std::string& programa, const std::vector<std::string>& argumentos,
                  const std::filesystem::path& directorio, const Limites& limites, int salida, int cerrar,
                  int error = -1) {
  // Sends out what the test has printed so far, so that it comes before anything the child writes
  // to the same place.
  std::fflush(nullptr);
  const pid_t hijo = fork();
  if (hijo < 0) {
    throw std::runtime_error("fork failed");
  }
  if (hijo != 0) {
    return hijo;
  }
  // The child must not hold the reading end of its own output pipe: with a reader still open it
  // would never be told that the real one has gone.
  if (cerrar >= 0) {
    close(cerrar);
  }
  dup2(salida, STDOUT_FILENO);
  close(salida);
  if (error >= 0) {
    dup2(error, STDERR_FILENO);
    close(error);
  }
  const int nulo = open("/dev/null", O_RDONLY);
  dup2(nulo, STDIN_FILENO);
  // As a shell starts it: SIGPIPE ends the child unless it says otherwise.
  std::signal(SIGPIPE, SIG_DFL);
  if (chdir(directorio.c_str()) != 0) {
    // _exit skips the exit handlers and stdio buffers inherited from the test process. Status 127,
    // as shells use for a command that cannot be run, marks a failed setup here and below.
    _exit(127);
  }
  // A file-size limit as a shell's `ulimit -f` sets it: SIGXFSZ ends the
  // child unless it says otherwise.
  std::signal(SIGXFSZ, SIG_DFL);
  if (limites.tamanoDeArchivo) {
    // Soft and hard limit are equal, so the program cannot just raise the soft one; like the other
    // limits set here, it survives execv.
    const rlimit limite{*limites.tamanoDeArchivo, *limites.tamanoDeArchivo};
    setrlimit(RLIMIT_FSIZE, &limite);
  }
  if (limites.memoria) {
    const rlimit limite{*limites.memoria, *limites.memoria};
    // This limit counts address space, not memory in use: a reservation that would pass it fails
    // even if it is never touched.
    setrlimit(RLIMIT_AS, &limite);
  }
  if (limites.segundos) {
    alarm(*limites.segundos);  // lasts across execv
  }
  if (limites.nucleos) {
    cpu_set_t mascara;
    CPU_ZERO(&mascara);
    if (sched_getaffinity(0, sizeof mascara, &mascara) != 0) {
      _exit(127);
    }
    cpu_set_t elegidos;
    CPU_ZERO(&elegidos);
    unsigned tomados = 0;
    // Chooses only among the processors this process may already use. With 2, 3 and 6 allowed and
    // two wanted, the child gets 2 and 3; asking for more than there are gives all of them. Zero
    // leaves an empty set, which the system refuses, and the child ends with 127.
    for (int cpu = 0; cpu < CPU_SETSIZE && tomados < *limites.nucleos; ++cpu) {
      if (CPU_ISSET(cpu, &mascara)) {
        CPU_SET(cpu, &elegidos);
        ++tomados;
      }
    }
    if (sched_setaffinity(0, sizeof elegidos, &elegidos) != 0) {
      _exit(127);
    }
  }
  std::vector<char*> argv;
  // execv takes pointers to non-const characters but does not change them, hence the casts. The
  // strings belong to the caller's arguments, which last until the new program replaces this
  // image.
  argv.push_back(const_cast<char*>(programa.c_str()));
  for (const auto& argumento : argumentos) {
    argv.push_back(const_cast<char*>(argumento.c_str()));
  }
  argv.push_back(nullptr);
  execv(programa.c_str(), argv.data());
  // Reached only when execv failed, since on success it does not return.
  _exit(127);
}

}  // namespace

Resultado ejecutar(const std::string& programa, const std::vector<std::string>& argumentos,
                   const std::filesystem::path& directorio, const Limites& limites) {
  return ejecutarConErrorEn(programa, argumentos, directorio, -1, limites);
}

Resultado ejecutarConErrorEn(const std::string& programa, const std::vector<std::string>& argumentos,
                             const std::filesystem::path& directorio, int error, const Limites& limites) {
  int tubo[2];
  if (pipe(tubo) != 0) {
    throw std::runtime_error("pipe failed");
  }
  const pid_t hijo = iniciarHijo(programa, argumentos, directorio, limites, tubo[1], tubo[0], error);
  // Without this the parent would itself be a writer, and the loop below would wait for ever for
  // the end of the pipe.
  close(tubo[1]);
  std::string salida;
  char bloque[65536];
  ssize_t leidos;
  // Reads to the end before waiting for the child. In the opposite order, a child that filled the
  // pipe would block on its write while the parent blocked in waitpid.
  while ((leidos = read(tubo[0], bloque, sizeof bloque)) > 0) {
    salida.append(bloque, static_cast<std::size_t>(leidos));
  }
  close(tubo[0]);
  Resultado resultado = esperar(hijo);
  resultado.salida = std::move(salida);
  return resultado;
}

ResultadoConErrores ejecutarGuardandoErrores(const std::string& programa, const std::vector<std::string>& argumentos,
                                             const std::filesystem::path& directorio, const Limites& limites) {
  // With errors in a file, only one pipe has to be drained, and a long error text cannot stall the
  // child. The pointer closes the file on every way out, exceptions included.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> errores(std::tmpfile(), std::fclose);
  if (errores == nullptr) {
    throw std::runtime_error("tmpfile failed");
  }
  ResultadoConErrores resultado;
  // Assigns only the base part of the result; errores is filled in below.
  static_cast<Resultado&>(resultado) = ejecutarConErrorEn(programa, argumentos, directorio, fileno(errores.get()), limites);
  // The child wrote through a shared file offset, which now stands at the end of its text.
  std::rewind(errores.get());
  char bloque[4096];
  std::size_t leidos;
  while ((leidos = std::fread(bloque, 1, sizeof bloque, errores.get())) > 0) {
    resultado.errores.append(bloque, leidos);
  }
  return resultado;
}

// Does not wait, so the caller must pass the pid to esperar. The descriptors given stay open in
// the caller, which has to close its own writing ends before a reader can see the end.
pid_t lanzar(const std::string& programa, const std::vector<std::string>& argumentos,
             const std::filesystem::path& directorio, int salida, int error) {
  const int nulo = open("/dev/null", O_WRONLY);
  const pid_t hijo = iniciarHijo(programa, argumentos, directorio, {}, salida >= 0 ? salida : nulo, -1, error);
  close(nulo);
  return hijo;
}

// Sets either estado or senal and leaves the other as Resultado starts it: a child killed by
// SIGKILL has only senal. Call it once per child, because waitpid releases the pid.
Resultado esperar(pid_t proceso) {
  Resultado resultado;
  int estado = 0;
  waitpid(proceso, &estado, 0);
  if (WIFEXITED(estado)) {
    resultado.estado = WEXITSTATUS(estado);
  } else if (WIFSIGNALED(estado)) {
    resultado.senal = WTERMSIG(estado);
  }
  return resultado;
}

std::set<std::string> palabrasDeUnTexto(const std::string& texto) {
  std::set<std::string> todas;
  std::istringstream fichas(texto);
  std::string ficha;
  // Besides plain letters, accepts the two-byte UTF-8 sequences that start with C3, where the
  // accented Latin letters are; the gap at 97 leaves out the multiplication sign.
  const std::regex palabra("(?:[A-Za-z]|\xC3[\x80-\x96\x98-\xBF])+");
  while (fichas >> ficha) {
    // Tokens that look like paths, assignments, tags or options are dropped whole, so "n=24" gives
    // nothing, while "(regla" still gives "regla".
    if (ficha.find_first_of("/._=<>") != std::string::npos || ficha.find("--") != std::string::npos) {
      continue;
    }
    for (auto it = std::sregex_iterator(ficha.begin(), ficha.end(), palabra); it != std::sregex_iterator(); ++it) {
      todas.insert(it->str());
    }
  }
  return todas;
}

std::vector<std::pair<std::string, std::string>> contenidoDeArbol(const std::filesystem::path& raiz) {
  std::vector<std::pair<std::string, std::string>> contenido;
  for (const auto& entrada : std::filesystem::recursive_directory_iterator(raiz)) {
    if (entrada.is_regular_file()) {
      // Paths relative to the root let trees in different directories compare equal. Empty
      // directories leave no entry.
      contenido.emplace_back(std::filesystem::relative(entrada.path(), raiz).string(), leerBytes(entrada.path()));
    }
  }
  // Directory order is unspecified, so without sorting two equal trees could compare as different.
  std::sort(contenido.begin(), contenido.end());
  return contenido;
}

std::string leerBytes(const std::filesystem::path& ruta) {
  std::ifstream archivo(ruta, std::ios::binary);
  if (!archivo) {
    throw std::runtime_error("cannot open " + ruta.string());
  }
  // In one read of the whole size: the result files of the larger sizes
  // take tens of MiB, too many to take a character at a time.
  std::string bytes;
  archivo.seekg(0, std::ios::end);
  const std::streamoff tamano = archivo.tellg();
  archivo.seekg(0, std::ios::beg);
  if (tamano > 0) {
    bytes.resize(static_cast<std::size_t>(tamano));
    archivo.read(bytes.data(), tamano);
    // Cuts the string to what was really read, in case the read came up short.
    bytes.resize(static_cast<std::size_t>(archivo.gcount()));
  }
  return bytes;
}

std::vector<std::uint64_t> leerRegistros(const std::filesystem::path& ruta) {
  const std::string bytes = leerBytes(ruta);
  // The division drops an incomplete record at the end: 17 bytes give two records.
  std::vector<std::uint64_t> registros(bytes.size() / 8);
  for (std::size_t i = 0; i < registros.size(); ++i) {
    std::uint64_t valor = 0;
    // Goes from the last byte to the first, so the result does not depend on the machine's byte
    // order: 01 02 and six zeros give 513. The unsigned cast keeps a byte of 80 or more from being
    // extended with ones over the higher bits.
    for (int b = 7; b >= 0; --b) {
      valor = (valor << 8) | static_cast<unsigned char>(bytes[i * 8 + static_cast<std::size_t>(b)]);
    }
    registros[i] = valor;
  }
  return registros;
}

void escribirRegistros(const std::filesystem::path& ruta, const std::vector<std::uint64_t>& registros) {
  std::ofstream archivo(ruta, std::ios::binary | std::ios::trunc);
  for (std::uint64_t valor : registros) {
    char bytes[8];
    for (int b = 0; b < 8; ++b) {
      // The inverse of leerRegistros: byte b takes bits 8b to 8b + 7, so 513 is written as 01 02
      // and six zeros.
      bytes[b] = static_cast<char>((valor >> (8 * b)) & 0xFF);
    }
    archivo.write(bytes, 8);
  }
}

int comenzarCaptura() {
  // Text still in the buffer belongs to the old output; flushed after the switch, it would land in
  // the capture.
  std::fflush(stdout);
  const int copia = dup(STDOUT_FILENO);
  FILE* temporal = std::tmpfile();
  dup2(fileno(temporal), STDOUT_FILENO);
  std::fclose(temporal);  // the unlinked file lives on through STDOUT_FILENO
  return copia;
}

std::string terminarCaptura(int copiaDeSalida) {
  // Brings text still held by stdio into the temporary file before its size is taken.
  std::fflush(stdout);
  std::string texto;
  const off_t fin = lseek(STDOUT_FILENO, 0, SEEK_END);
  lseek(STDOUT_FILENO, 0, SEEK_SET);
  texto.resize(static_cast<std::size_t>(fin));
  std::size_t hecho = 0;
  // One read may return less than asked for, so hecho keeps the place to go on from.
  while (hecho < texto.size()) {
    const ssize_t leidos = read(STDOUT_FILENO, texto.data() + hecho, texto.size() - hecho);
    if (leidos <= 0) {
      break;
    }
    hecho += static_cast<std::size_t>(leidos);
  }
  // Puts the real output back and drops this process's hold on the temporary file.
  dup2(copiaDeSalida, STDOUT_FILENO);
  close(copiaDeSalida);
  return texto;
}

// The old directory is saved before the change. The working directory belongs to the whole
// process, so other threads see the change too.
CambioDeDirectorio::CambioDeDirectorio(const std::filesystem::path& directorio)
    : anterior_(std::filesystem::current_path()) {
  std::filesystem::current_path(directorio);
}

CambioDeDirectorio::~CambioDeDirectorio() {
  std::error_code error;
  std::filesystem::current_path(anterior_, error);
}

TerminalDePrueba::TerminalDePrueba() {
  if (openpty(&maestro_, &esclavo_, nullptr, nullptr, nullptr) != 0) {
    throw std::runtime_error("openpty failed");
  }
  // Raw, so that the bytes come out as they were written ("\n" not made "\r\n").
  termios modo{};
  tcgetattr(esclavo_, &modo);
  cfmakeraw(&modo);
  tcsetattr(esclavo_, TCSANOW, &modo);
  // Started last, once the terminal is open and raw. It reads all the time, so a program writing
  // to the terminal does not stall on a full buffer.
  lector_ = std::thread([this] {
    char bloque[4096];
    ssize_t leidos;
    // The test's own esclavo_ keeps the terminal alive between writers; when the last slave
    // descriptor closes, read stops returning bytes and the thread ends.
    while ((leidos = read(maestro_, bloque, sizeof bloque)) > 0) {
      const std::lock_guard<std::mutex> guarda(mutex_);
      texto_.append(bloque, static_cast<std::size_t>(leidos));
    }
  });
}

std::string TerminalDePrueba::textoHastaAhora() {
  const std::lock_guard<std::mutex> guarda(mutex_);
  return texto_;
}

TerminalDePrueba::~TerminalDePrueba() { terminar(); }

// Closes the slave first so that the reader can finish, joins it, and only then closes the master
// it was reading. The join waits for as long as a child still holds the slave. A second call, such
// as the destructor's, finds esclavo_ at -1 and just returns the text, which needs no lock once
// the thread has gone.
std::string TerminalDePrueba::terminar() {
  if (esclavo_ >= 0) {
    close(esclavo_);
    esclavo_ = -1;
    lector_.join();
    close(maestro_);
  }
  return texto_;
}

}  // namespace pruebas

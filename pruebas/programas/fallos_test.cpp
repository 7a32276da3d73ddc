// Failures that a user's machine produces, provoked from outside on the real
// programs: a full disk at every write step, a run killed in the middle, a
// working directory that cannot be written.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "libAtractores/utilidades.h"
#include "pruebas/programas/programas.h"
#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace {

namespace fs = std::filesystem;
using pruebas::DirectorioTemporal;
using pruebas::ejecutar;

const std::string ECA = RUTA_DE_ATRACTORES_ECA;
const std::string LIFE = RUTA_DE_ATRACTORES_LIFE;
const std::string DISCO = RUTA_DE_ATRACTORES_EN_DISCO;

const auto& reglasECA = pruebas::REGLAS_DEL_BARRIDO;
constexpr const char* archivos[] = {"nodosSiguientes.nod", "niveles.niv", "atractores.atr", "atractores.met"};

std::string leerSiExiste(const fs::path& ruta) { return fs::exists(ruta) ? pruebas::leerBytes(ruta) : "<none>"; }

// The console block of each rule, split at the rule headers.
std::map<std::string, std::string> bloquesPorRegla(const std::string& salida) {
  std::map<std::string, std::string> bloques;
  const std::string marca = "-----REGLA ";
  std::size_t inicio = salida.find(marca);
  while (inicio != std::string::npos) {
    const std::size_t fin = salida.find(marca, inicio + 1);
    const std::string bloque = salida.substr(inicio, fin == std::string::npos ? std::string::npos : fin - inicio);
    const std::size_t finDeNombre = bloque.find('-', marca.size());
    bloques[bloque.substr(marca.size(), finDeNombre - marca.size())] = bloque;
    inicio = fin;
  }
  return bloques;
}

struct EscritorEnMemoria {
  const char* nombre;
  const std::string* ruta;
  const char* argumento;
  const char* directorio;  // resultados/n<size>
  std::vector<const char*> reglas;
  std::vector<rlim_t> limites;
};

// The two in-memory programs write their files after each rule and report
// each file. A file-size limit stands for a full disk: every write past it
// fails. At each limit, for every rule and file, the program says "written"
// exactly when the file holds all it should and "not written" exactly when
// it tried and failed; it reads back a count only when one reached the
// disk, and still ends with status 0. Each limit runs in a fresh directory
// and over the files of an earlier run (longer, of other bytes): a file
// written is cut to what reached it, so that it is always the first bytes of
// the complete file, with nothing of the earlier one behind them.
TEST(Fallos, DiscoLlenoEnCadaPasoDeEscrituraDeLosProgramasEnMemoria) {
  const std::string correcto[] = {
      "Archivo de ID de nodos siguientes escrito correctamente.\n", "Archivo de niveles escrito correctamente.\n",
      "Archivo de valores de atractores escrito correctamente.\n",
      "Archivo de metadatos de atractores escrito correctamente.\n"};
  const std::string incorrecto[] = {
      "El archivo de ID de nodos siguientes no se escribi\xA2 correctamente.\n",
      "El archivo de niveles no se escribi\xA2 correctamente.\n",
      "El archivo de valores de atractores no se escribi\xA2 correctamente.\n",
      "El archivo de metadatos de atractores no se escribi\xA2 correctamente.\n"};
  const EscritorEnMemoria escritores[] = {
      {"atractoresECA", &ECA, "4", "resultados/n4",
       std::vector<const char*>(std::begin(reglasECA), std::end(reglasECA)), {0, 4, 8, 24, 40, 64, 100, 127, 128}},
      {"atractoresLife", &LIFE, "3", "resultados/n3", {"LIFE"}, {0, 4, 8, 1000, 1016, 2040, 2048, 4095, 4096}},
  };
  for (const auto& escritor : escritores) {
    DirectorioTemporal referencia;
    ASSERT_EQ(ejecutar(*escritor.ruta, {escritor.argumento}, referencia.ruta()).estado, 0);
    for (rlim_t limite : escritor.limites) {
      for (bool sobreOtraCorrida : {false, true}) {
        DirectorioTemporal directorio;
        const std::string anterior(5000, '\xAB');  // longer than any file of these runs
        if (sobreOtraCorrida) {
          for (const char* regla : escritor.reglas) {
            const fs::path dir = directorio.ruta() / escritor.directorio / std::string("r").append(regla);
            fs::create_directories(dir);
            for (const char* archivo : archivos) {
              std::ofstream(dir / archivo, std::ios::binary) << anterior;
            }
          }
        }
        pruebas::Limites limites;
        limites.tamanoDeArchivo = limite;
        const auto resultado = ejecutar(*escritor.ruta, {escritor.argumento}, directorio.ruta(), limites);
        const std::string corrida = std::string(escritor.nombre)
                                        .append(" limit ")
                                        .append(std::to_string(limite))
                                        .append(sobreOtraCorrida ? " over an earlier run" : " fresh");
        EXPECT_EQ(resultado.estado, 0) << corrida;
        EXPECT_EQ(resultado.senal, 0) << corrida;
        const auto bloques = bloquesPorRegla(resultado.salida);
        ASSERT_EQ(bloques.size(), escritor.reglas.size()) << corrida;
        for (const char* regla : escritor.reglas) {
          const std::string& bloque = bloques.at(regla);
          const fs::path relativo = fs::path(escritor.directorio) / std::string("r").append(regla);
          const bool cuentaEscrita = limite >= 8;
          for (int i = 0; i < 4; ++i) {
            const std::string caso = std::string(corrida).append(" rule ").append(regla).append(" ").append(archivos[i]);
            const std::string bytes = leerSiExiste(directorio.ruta() / relativo / archivos[i]);
            const std::string completo = pruebas::leerBytes(referencia.ruta() / relativo / archivos[i]);
            const bool seIntento = cuentaEscrita || i != 2;
            if (seIntento) {
              EXPECT_EQ(bytes, completo.substr(0, bytes.size())) << caso;
            }
            EXPECT_EQ(bloque.find(correcto[i]) != std::string::npos, bytes == completo) << caso << "\n" << bloque;
            EXPECT_EQ(bloque.find(incorrecto[i]) != std::string::npos, seIntento && bytes != completo)
                << caso << "\n" << bloque;
          }
          EXPECT_EQ(bloque.find("\nHay ") != std::string::npos, cuentaEscrita) << bloque;
          if (!cuentaEscrita) {
            EXPECT_NE(bloque.find("El archivo de metadatos de atractores no contiene el n\xA3mero de atractores.\n"),
                      std::string::npos)
                << bloque;
            // atractores.atr is neither created nor changed.
            EXPECT_EQ(leerSiExiste(directorio.ruta() / relativo / "atractores.atr"),
                      sobreOtraCorrida ? anterior : "<none>")
                << corrida << " " << regla;
          }
        }
      }
    }
  }
}

// In place of a result file, something that is not a regular file: a
// directory, a FIFO with nobody at the other end, a device. The in-memory
// programs never wait on it and never report bytes written into it. The
// rule gives the creation-failure line of that file (for atractores.atr
// also the metadata line: the count alone is not a metadata file), then its
// read-back line, and the sweep goes on: every other rule is complete.
TEST(Fallos, ArchivoQueNoEsRegularEnLugarDeUnResultado) {
  enum Obstaculo { DIRECTORIO, FIFO, NULO };
  const char* const nombresDeObstaculos[] = {"directory", "FIFO", "/dev/null"};
  const std::string sinLectura = "No se pudo leer el archivo de metadatos de atractores.\n";
  const struct {
    const std::string* ruta;
    const char* argumento;
    const char* directorio;  // of the rule whose file is blocked
    const char* archivo;
    std::string mensaje;     // the last lines of that rule
  } casos[] = {
      {&ECA, "4", "resultados/n4/r30", "nodosSiguientes.nod",
       "\n-----ARCHIVO DE ID DE NODOS SIGUIENTES-----\nNo se pudo crear el archivo de ID de nodos siguientes.\n" +
           sinLectura},
      {&ECA, "4", "resultados/n4/r30", "niveles.niv",
       "\n-----ARCHIVO DE NIVELES-----\nNo se pudo crear el archivo de niveles.\n" + sinLectura},
      {&ECA, "4", "resultados/n4/r30", "atractores.met",
       "\n-----ARCHIVOS DE ATRACTORES-----\nNo se pudo crear el archivo de metadatos de atractores.\n" + sinLectura},
      {&ECA, "4", "resultados/n4/r30", "atractores.atr",
       "\n-----ARCHIVOS DE ATRACTORES-----\nNo se pudo crear el archivo de valores de atractores.\n"
       "El archivo de metadatos de atractores no se escribi\xA2 correctamente.\n"
       "\n-----ATRACTORES-----\nHay 4 atractores\n"},
      {&LIFE, "3", "resultados/n3/rLIFE", "niveles.niv",
       "\n-----ARCHIVO DE NIVELES-----\nNo se pudo crear el archivo de niveles.\n" + sinLectura},
      {&LIFE, "3", "resultados/n3/rLIFE", "atractores.met",
       "\n-----ARCHIVOS DE ATRACTORES-----\nNo se pudo crear el archivo de metadatos de atractores.\n" + sinLectura},
  };
  DirectorioTemporal referencia;
  ASSERT_EQ(ejecutar(ECA, {"4"}, referencia.ruta()).estado, 0);
  for (const auto& caso : casos) {
    for (Obstaculo obstaculo : {DIRECTORIO, FIFO, NULO}) {
      const std::string nombre =
          std::string(caso.directorio).append("/").append(caso.archivo).append(" as ").append(nombresDeObstaculos[obstaculo]);
      DirectorioTemporal directorio;
      const fs::path ruta = directorio.ruta() / caso.directorio / caso.archivo;
      fs::create_directories(ruta.parent_path());
      switch (obstaculo) {
        case DIRECTORIO: fs::create_directory(ruta); break;
        case FIFO: ASSERT_EQ(mkfifo(ruta.c_str(), 0666), 0); break;
        case NULO: fs::create_symlink("/dev/null", ruta); break;
      }
      pruebas::Limites limites;
      limites.segundos = 60;
      const auto resultado = ejecutar(*caso.ruta, {caso.argumento}, directorio.ruta(), limites);
      ASSERT_EQ(resultado.senal, 0) << nombre << ": the program waited on its file";
      EXPECT_EQ(resultado.estado, 0) << nombre;
      const auto bloques = bloquesPorRegla(resultado.salida);
      const std::string regla = fs::path(caso.directorio).filename().string().substr(1);
      ASSERT_EQ(bloques.count(regla), 1u) << nombre << "\n" << resultado.salida;
      // A ring rule's block ends where the next rule's header begins.
      const std::string fin = caso.mensaje + (caso.ruta == &ECA ? "\nn = 4\n" : "");
      EXPECT_TRUE(bloques.at(regla).ends_with(fin)) << nombre << "\n" << bloques.at(regla);
      if (caso.ruta == &ECA) {
        ASSERT_EQ(bloques.size(), 10u) << nombre;
        for (const char* otra : reglasECA) {
          if (regla == otra) {
            continue;
          }
          EXPECT_NE(bloques.at(otra).find(pruebas::MENSAJES_DE_ARCHIVOS_ESCRITOS), std::string::npos) << nombre;
          for (const char* archivo : archivos) {
            const fs::path relativo = fs::path("resultados/n4") / std::string("r").append(otra) / archivo;
            EXPECT_EQ(leerSiExiste(directorio.ruta() / relativo), pruebas::leerBytes(referencia.ruta() / relativo))
                << nombre << " " << relativo;
          }
        }
      }
    }
  }
}

// The disk program keeps everything in files and stops at the first rule
// that fails. Whatever the limit: a rule whose count it prints has all four
// files complete on disk; the run ends with status 0 only when all ten rules
// were printed, otherwise with 1 right after the failing rule's message;
// rules after it are not started; no temporary directory is left behind a
// completed rule.
TEST(Fallos, DiscoLlenoNuncaDaPorCompletaUnaReglaDelProgramaEnDisco) {
  DirectorioTemporal referencia;
  ASSERT_EQ(ejecutar(DISCO, {"5"}, referencia.ruta()).estado, 0);
  std::vector<rlim_t> limitesDePrueba;
  for (rlim_t limite = 0; limite <= 264; limite += 4) {
    limitesDePrueba.push_back(limite);
  }
  for (rlim_t limite : limitesDePrueba) {
    DirectorioTemporal directorio;
    pruebas::Limites limites;
    limites.tamanoDeArchivo = limite;
    const auto resultado = ejecutar(DISCO, {"5"}, directorio.ruta(), limites);
    ASSERT_EQ(resultado.senal, 0) << limite;
    std::size_t desde = 0;
    int completas = 0;
    for (const char* regla : reglasECA) {
      const std::size_t hay = resultado.salida.find("\nHay ", desde);
      if (hay == std::string::npos) {
        break;
      }
      const fs::path relativo = fs::path("resultados/n5") / std::string("r").append(regla);
      for (const char* archivo : archivos) {
        EXPECT_EQ(leerSiExiste(directorio.ruta() / relativo / archivo),
                  pruebas::leerBytes(referencia.ruta() / relativo / archivo))
            << "limit " << limite << " rule " << regla << " " << archivo;
      }
      EXPECT_FALSE(fs::exists(directorio.ruta() / relativo / "temp")) << limite << " " << regla;
      desde = hay + 1;
      ++completas;
    }
    if (completas == 10) {
      EXPECT_EQ(resultado.estado, 0) << limite;
      continue;
    }
    EXPECT_EQ(resultado.estado, 1) << limite;
    const std::string resto = resultado.salida.substr(desde);
    EXPECT_NE(resto.find("\n"), std::string::npos) << "limit " << limite << ": no message for the failing rule";
    EXPECT_EQ(resto.find("Hay "), std::string::npos) << limite;
    if (completas + 1 < 10) {
      EXPECT_FALSE(fs::exists(directorio.ruta() / "resultados/n5" / std::string("r").append(reglasECA[completas + 1])))
          << limite;
    }
  }
}

// Runs `programa argumento` in `directorio` with the file `archivo` (a path
// under it) on a filesystem that is full: the file opens as a regular file,
// and every write to it fails. The filesystem is a tmpfs of one page, filled,
// mounted in a mount namespace of the run's own and gone with it: a file
// there is gone after the run. Needs the right to mount (root); nullopt
// without it.
std::optional<pruebas::Resultado> ejecutarConArchivoEnDiscoLleno(const std::string& programa, const char* argumento,
                                                                 const fs::path& directorio, const fs::path& archivo) {
  if (ejecutar("/usr/bin/unshare", {"-m", "true"}, directorio).estado != 0) {
    return std::nullopt;
  }
  const fs::path lleno = directorio / "discoLleno";
  fs::create_directories(lleno);
  fs::create_directories(archivo.parent_path());
  fs::create_symlink(lleno / archivo.filename(), archivo);
  return ejecutar("/usr/bin/unshare",
                  {"-m", "/bin/sh", "-c",
                   "mount -t tmpfs -o size=4k tmpfs \"$1\" && head -c 4096 /dev/zero > \"$1/relleno\" && exec \"$2\" \"$3\"",
                   "sh", lleno.string(), programa, argumento},
                  directorio);
}

// The disk program's sweep stopped at rule 22 of n = 6 with `mensaje` as its
// last line and status 1: rules 0 and 15 complete and counted, and no rule
// after 22 started.
void comprobarBarridoDetenidoEnLaRegla22(const pruebas::Resultado& resultado, const fs::path& directorio,
                                         const fs::path& referencia, const std::string& mensaje,
                                         const std::string& caso) {
  EXPECT_EQ(resultado.senal, 0) << caso;
  EXPECT_EQ(resultado.estado, 1) << caso;
  EXPECT_TRUE(resultado.salida.ends_with(mensaje)) << caso << "\n" << resultado.salida;
  const std::size_t segunda = resultado.salida.find("\nHay ", resultado.salida.find("\nHay ") + 1);
  EXPECT_NE(segunda, std::string::npos) << resultado.salida;  // rules 0 and 15 were counted ...
  EXPECT_EQ(resultado.salida.find("\nHay ", segunda + 1), std::string::npos) << resultado.salida;  // ... and no other
  for (const char* regla : {"r0", "r15"}) {
    for (const char* archivo : archivos) {
      const fs::path relativo = fs::path("resultados/n6") / regla / archivo;
      EXPECT_EQ(pruebas::leerBytes(directorio / relativo), pruebas::leerBytes(referencia / relativo))
          << caso << " " << relativo;
    }
  }
  EXPECT_FALSE(fs::exists(directorio / "resultados/n6/r30")) << caso;
}

// A file of the disk program on a full disk: each write step fails in turn,
// the pre-fill of the levels, the stream of successors, the nodes of the
// level sweep (its scratch file leads to /dev/full), and the write-back of
// the attractor files. The rule stops the sweep with its message and status
// 1; the rules before it are complete, and a rule after it is not started.
// A rule whose attractor files fail never gets its count: the first record
// of atractores.met still reads VALOR_NULO, the mark of a search that did
// not finish.
TEST(Fallos, ArchivoLlenoDetieneElBarridoDelProgramaEnDisco) {
  DirectorioTemporal referencia;
  ASSERT_EQ(ejecutar(DISCO, {"6"}, referencia.ruta()).estado, 0);
  const struct {
    const char* archivo;  // inside the directory of rule 22
    const char* mensaje;
    bool sinCuenta;  // atractores.met, where it is left, holds no count
  } casos[] = {
      {"niveles.niv", "El archivo de niveles no se inicializ\xA2 correctamente.\n", true},
      {"nodosSiguientes.nod", "El archivo de ID de nodos siguientes no se escribi\xA2 correctamente.\n", true},
      {"temp/nivelesPorBloque0.npb", "El archivo de niveles por bloque no se escribi\xA2 correctamente.\n", false},
      {"atractores.atr", "El archivo de valores de atractores no se escribi\xA2 correctamente.\n", true},
      {"atractores.met", "El archivo de metadatos de atractores no se escribi\xA2 correctamente.\n", true},
  };
  for (const auto& caso : casos) {
    DirectorioTemporal directorio;
    const fs::path r22 = directorio.ruta() / "resultados/n6/r22";
    std::optional<pruebas::Resultado> resultado;
    if (fs::path(caso.archivo).has_parent_path()) {
      fs::create_directories((r22 / caso.archivo).parent_path());
      fs::create_symlink("/dev/full", r22 / caso.archivo);
      resultado = ejecutar(DISCO, {"6"}, directorio.ruta());
    } else {
      resultado = ejecutarConArchivoEnDiscoLleno(DISCO, "6", directorio.ruta(), r22 / caso.archivo);
      if (!resultado) {
        GTEST_SKIP() << "a full disk needs the right to mount a tmpfs";
      }
    }
    comprobarBarridoDetenidoEnLaRegla22(*resultado, directorio.ruta(), referencia.ruta(), caso.mensaje, caso.archivo);
    const fs::path metadatos = r22 / "atractores.met";
    if (caso.sinCuenta && fs::exists(metadatos)) {
      const auto registros = pruebas::leerRegistros(metadatos);
      ASSERT_FALSE(registros.empty()) << caso.archivo;
      EXPECT_EQ(registros[0], atractores::VALOR_NULO) << caso.archivo;
    }
  }
}

// In place of one of the four result files, something that is not a regular
// file: a device that takes every byte (/dev/null, /dev/zero), one that takes
// none (/dev/full), a FIFO with nobody at the other end. The disk program
// never waits on it and never counts a rule over it: the rule gives the
// creation-failure line of that file and stops the sweep with status 1.
TEST(Fallos, ArchivoQueNoEsRegularDetieneElBarridoDelProgramaEnDisco) {
  DirectorioTemporal referencia;
  ASSERT_EQ(ejecutar(DISCO, {"6"}, referencia.ruta()).estado, 0);
  const struct {
    const char* archivo;
    const char* mensaje;
  } casos[] = {
      {"nodosSiguientes.nod", "No se pudo crear el archivo de ID de nodos siguientes.\n"},
      {"niveles.niv", "No se pudo crear el archivo de niveles.\n"},
      {"atractores.met", "No se pudo crear el archivo de metadatos de atractores.\n"},
      {"atractores.atr", "No se pudo crear el archivo de valores de atractores.\n"},
  };
  for (const auto& caso : casos) {
    for (const char* obstaculo : {"/dev/null", "/dev/zero", "/dev/full", "FIFO"}) {
      DirectorioTemporal directorio;
      const fs::path ruta = directorio.ruta() / "resultados/n6/r22" / caso.archivo;
      fs::create_directories(ruta.parent_path());
      if (obstaculo == std::string("FIFO")) {
        ASSERT_EQ(mkfifo(ruta.c_str(), 0666), 0);
      } else {
        fs::create_symlink(obstaculo, ruta);
      }
      pruebas::Limites limites;
      limites.segundos = 60;
      const auto resultado = ejecutar(DISCO, {"6"}, directorio.ruta(), limites);
      comprobarBarridoDetenidoEnLaRegla22(resultado, directorio.ruta(), referencia.ruta(), caso.mensaje,
                                          std::string(caso.archivo) + " as " + obstaculo);
    }
  }
}

// From 2^21 nodes on, the disk program's level sweep gathers niveles.niv in
// more than one block, each through a scratch file of its own: a block file
// after the first that cannot be created stops the rule before its search
// (its count stays VALOR_NULO), and one that takes no byte stops it with its
// message after the search. Either way the first rule fails, and no other is
// started.
TEST(Fallos, ArchivoDeBloqueQueFallaDetieneElBarridoDelProgramaEnDisco) {
  const struct {
    bool enlace;  // a link to /dev/full, or a directory in the way
    const char* mensaje;
    std::uint64_t cuenta;  // record 0 of atractores.met left behind
  } casos[] = {
      {false, "No se pudo crear el archivo de niveles por bloque.\n", 0x1FFFFFFFFFFFFFFFULL},
      {true, "El archivo de niveles por bloque no se escribi\xA2 correctamente.\n", 1},
  };
  for (const auto& caso : casos) {
    DirectorioTemporal directorio;
    const fs::path temporal = directorio.ruta() / "resultados/n21/r0/temp";
    fs::create_directories(temporal);
    if (caso.enlace) {
      fs::create_symlink("/dev/full", temporal / "nivelesPorBloque1.npb");
    } else {
      fs::create_directory(temporal / "nivelesPorBloque1.npb");
    }
    const auto resultado = ejecutar(DISCO, {"21"}, directorio.ruta());
    EXPECT_EQ(resultado.senal, 0) << caso.mensaje;
    EXPECT_EQ(resultado.estado, 1) << caso.mensaje;
    EXPECT_TRUE(resultado.salida.ends_with(caso.mensaje)) << resultado.salida;
    EXPECT_EQ(resultado.salida.find("Hay "), std::string::npos) << resultado.salida;
    const auto metadatos = pruebas::leerRegistros(directorio.ruta() / "resultados/n21/r0/atractores.met");
    ASSERT_FALSE(metadatos.empty());
    EXPECT_EQ(metadatos[0], caso.cuenta) << caso.mensaje;
    EXPECT_TRUE(fs::exists(temporal / "nivelesPorBloque0.npb")) << caso.mensaje;  // the scratch files stay
    // No level was written: niveles.niv is as it was filled.
    const auto niveles = pruebas::leerRegistros(directorio.ruta() / "resultados/n21/r0/niveles.niv");
    EXPECT_EQ(niveles.size(), std::size_t{1} << 21) << caso.mensaje;
    EXPECT_EQ(std::count(niveles.begin(), niveles.end(), atractores::VALOR_NULO), static_cast<long>(niveles.size())) << caso.mensaje;
    EXPECT_FALSE(fs::exists(directorio.ruta() / "resultados/n21/r15")) << caso.mensaje;
  }
}

struct Interrupcion {
  const char* nombre;
  const std::string* ruta;
  const char* argumento;
  const char* marca;  // a path that shows the run is under way; killed as soon as it appears
  std::vector<const char*> completas;  // rule directories complete by then
};

// A run killed in the middle leaves the rules before it complete; a second
// run over what it left (a temporary directory of the disk program's search
// included) writes exactly the files of a run that nothing interrupted, and
// leaves no temporary directory.
TEST(Fallos, CorridaInterrumpidaYRepetida) {
  const Interrupcion casos[] = {
      {"atractoresECA", &ECA, "20", "resultados/n20/r54", {"r0", "r15", "r22", "r30"}},
      {"atractoresECAEnDisco", &DISCO, "18", "resultados/n18/r30/temp", {"r0", "r15", "r22"}},
      {"atractoresLife", &LIFE, "4", "resultados", {}},
  };
  for (const auto& caso : casos) {
    DirectorioTemporal referencia;
    ASSERT_EQ(ejecutar(*caso.ruta, {caso.argumento}, referencia.ruta()).estado, 0) << caso.nombre;
    const auto completo = pruebas::contenidoDeArbol(referencia.ruta());

    DirectorioTemporal directorio;
    const pid_t proceso = pruebas::lanzar(*caso.ruta, {caso.argumento}, directorio.ruta());
    const fs::path marca = directorio.ruta() / caso.marca;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    // A run that ends before the mark was seen is not waited for (it is
    // only looked at, and reaped below).
    siginfo_t terminado{};
    while (!fs::exists(marca) && std::chrono::steady_clock::now() < limite &&
           (waitid(P_PID, static_cast<id_t>(proceso), &terminado, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            terminado.si_pid == 0)) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    kill(proceso, SIGKILL);
    pruebas::esperar(proceso);
    const fs::path tamano = fs::path("resultados") / std::string("n").append(caso.argumento);
    for (const char* regla : caso.completas) {
      for (const char* archivo : archivos) {
        EXPECT_EQ(leerSiExiste(directorio.ruta() / tamano / regla / archivo),
                  pruebas::leerBytes(referencia.ruta() / tamano / regla / archivo))
            << caso.nombre << " " << regla << " " << archivo;
      }
    }
    ASSERT_EQ(ejecutar(*caso.ruta, {caso.argumento}, directorio.ruta()).estado, 0) << caso.nombre;
    EXPECT_TRUE(pruebas::contenidoDeArbol(directorio.ruta()) == completo) << caso.nombre;
    for (const auto& entrada : fs::recursive_directory_iterator(directorio.ruta())) {
      EXPECT_NE(entrada.path().filename(), "temp") << entrada.path();
    }
  }
}

// A file named resultados where the programs make their directory: no rule
// can create its files. The in-memory programs report each rule's failure
// and go on (status 0), the disk program stops at the first (status 1); the
// file is left as it was.
TEST(Fallos, ArchivoLlamadoResultadosEnElCamino) {
  const std::string bannerECA = pruebas::componerBannerDeAnillo(3);
  const std::string sinArchivos =
      "\n-----ARCHIVO DE ID DE NODOS SIGUIENTES-----\n"
      "No se pudo crear el archivo de ID de nodos siguientes.\n"
      "No se pudo leer el archivo de metadatos de atractores.\n";
  std::string barridoECA = bannerECA;
  for (const char* regla : reglasECA) {
    barridoECA.append("\nn = 3\n-----REGLA ").append(regla).append("-----\n").append(sinArchivos);
  }
  const struct {
    const std::string* ruta;
    int estado;
    std::string salida;
  } casos[] = {
      {&ECA, 0, barridoECA},
      {&LIFE, 0,
       pruebas::componerBannerDeLife(3) + "\nlongitudDeLadoDeAutomata = 3\n\n-----REGLA LIFE-----\n" + sinArchivos},
      {&DISCO, 1, bannerECA + "No se pudo crear el archivo de ID de nodos siguientes.\n"},
  };
  for (const auto& caso : casos) {
    DirectorioTemporal directorio;
    std::ofstream(directorio.ruta() / "resultados") << "x";
    const auto resultado = ejecutar(*caso.ruta, {"3"}, directorio.ruta());
    EXPECT_EQ(resultado.estado, caso.estado) << *caso.ruta;
    EXPECT_EQ(resultado.salida, caso.salida) << *caso.ruta;
    EXPECT_EQ(pruebas::leerBytes(directorio.ruta() / "resultados"), "x") << *caso.ruta;
  }
}

// Where the working directory cannot be written, no program writes anything,
// and each says so in its own words. Root writes into any directory, so as
// root the programs run as the unprivileged user 65534 (through setpriv),
// from copies in a scratch directory that this user can reach.
TEST(Fallos, DirectorioDeTrabajoDeSoloLectura) {
  DirectorioTemporal raiz;
  const bool comoRoot = geteuid() == 0;
  const fs::path setpriv = "/usr/bin/setpriv";
  if (comoRoot) {
    if (!fs::exists(setpriv)) {
      GTEST_SKIP() << "running as root without " << setpriv << " to drop privileges";
    }
    for (fs::path p = raiz.ruta().parent_path(); p != p.parent_path(); p = p.parent_path()) {
      if ((fs::status(p).permissions() & fs::perms::others_exec) == fs::perms::none) {
        GTEST_SKIP() << p << " cannot be crossed by an unprivileged user";
      }
    }
    fs::permissions(raiz.ruta(), fs::perms::all | fs::perms::sticky_bit);
  }
  const struct {
    const char* nombre;
    const std::string* ruta;
    const char* argumento;
    int estado;
  } casos[] = {{"atractoresECA", &ECA, "3", 0}, {"atractoresLife", &LIFE, "3", 0}, {"atractoresECAEnDisco", &DISCO, "3", 1}};
  for (const auto& caso : casos) {
    const fs::path trabajo = raiz.ruta() / std::string("trabajo-").append(caso.nombre);
    fs::create_directory(trabajo);
    std::string programa = *caso.ruta;
    std::vector<std::string> argumentos{caso.argumento};
    if (comoRoot) {
      const fs::path copia = raiz.ruta() / caso.nombre;
      fs::copy_file(*caso.ruta, copia);
      fs::permissions(copia, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                 fs::perms::others_read | fs::perms::others_exec);
      argumentos = {"--reuid=65534", "--regid=65534", "--clear-groups", copia.string(), caso.argumento};
      programa = setpriv.string();
    }
    const fs::perms soloLectura = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
    fs::permissions(trabajo, soloLectura);
    const auto resultado = ejecutar(programa, argumentos, trabajo);
    EXPECT_EQ(resultado.estado, caso.estado) << caso.nombre << "\n" << resultado.salida;
    EXPECT_NE(resultado.salida.find("No se pudo crear el archivo de ID de nodos siguientes.\n"), std::string::npos)
        << caso.nombre << "\n" << resultado.salida;
    fs::permissions(trabajo, fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(trabajo)) << caso.nombre;
  }
}

}  // namespace

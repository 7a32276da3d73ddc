// The program as a user runs it: arguments, console output byte for byte,
// the result directories, reruns and blocked files.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace {

namespace fs = std::filesystem;
using pruebas::DirectorioTemporal;
using pruebas::ejecutar;
using pruebas::leerRegistros;
using pruebas::REGLAS_DEL_BARRIDO;

const std::string programa = RUTA_DE_ATRACTORES_ECA;

std::string bloqueDeRegla(const std::string& n, const std::string& regla, int atractores) {
  return "\nn = " + n + "\n-----REGLA " + regla + "-----\n" + pruebas::MENSAJES_DE_ARCHIVOS_ESCRITOS +
         "\n-----ATRACTORES-----\nHay " +
         std::to_string(atractores) + " atractores\n";
}

const std::string banner3 = pruebas::componerBannerDeAnillo(3);

TEST(ProgramaECA, CorridaCompletaDeTresCeldasYSuRepeticion) {
  DirectorioTemporal directorio;
  std::string esperado = banner3;
  for (int i = 0; i < 10; ++i) {
    esperado += bloqueDeRegla("3", REGLAS_DEL_BARRIDO[i], pruebas::ATRACTORES_DEL_BARRIDO_CON_TRES_CELDAS[i]);
  }
  for (int corrida = 0; corrida < 2; ++corrida) {
    const auto resultado = ejecutar(programa, {"3"}, directorio.ruta());
    EXPECT_EQ(resultado.estado, 0);
    EXPECT_EQ(resultado.salida, esperado);
  }
  std::vector<std::string> directorios;
  for (const auto& entrada : fs::directory_iterator(directorio.ruta() / "resultados/n3")) {
    directorios.push_back(entrada.path().filename().string());
    for (const char* archivo : {"nodosSiguientes.nod", "niveles.niv", "atractores.met", "atractores.atr"}) {
      EXPECT_TRUE(fs::is_regular_file(entrada.path() / archivo)) << entrada.path() << archivo;
    }
  }
  std::sort(directorios.begin(), directorios.end());
  std::vector<std::string> esperados(std::begin(REGLAS_DEL_BARRIDO), std::end(REGLAS_DEL_BARRIDO));
  for (auto& r : esperados) {
    r = "r" + r;
  }
  std::sort(esperados.begin(), esperados.end());
  EXPECT_EQ(directorios, esperados);
  EXPECT_EQ(leerRegistros(directorio.ruta() / "resultados/n3/r0/nodosSiguientes.nod"),
            std::vector<std::uint64_t>(8, 0));
}

TEST(ProgramaECA, TamanosDeLosArchivosSegunSusMetadatos) {
  DirectorioTemporal directorio;
  ASSERT_EQ(ejecutar(programa, {"10"}, directorio.ruta()).estado, 0);
  for (const char* regla : REGLAS_DEL_BARRIDO) {
    const fs::path dir = directorio.ruta() / "resultados/n10" / (std::string("r") + regla);
    EXPECT_EQ(fs::file_size(dir / "nodosSiguientes.nod"), 8U * 1024);
    EXPECT_EQ(fs::file_size(dir / "niveles.niv"), 8U * 1024);
    const auto metadatos = leerRegistros(dir / "atractores.met");
    ASSERT_FALSE(metadatos.empty());
    const std::uint64_t a = metadatos[0];
    ASSERT_EQ(metadatos.size(), 1 + 2 * a);
    std::uint64_t desplazamiento = 0;
    for (std::uint64_t i = 0; i < a; ++i) {
      EXPECT_EQ(metadatos[2 + 2 * i], desplazamiento);
      desplazamiento += 8 * metadatos[1 + 2 * i];
    }
    EXPECT_EQ(fs::file_size(dir / "atractores.atr"), desplazamiento) << regla;
  }
}

TEST(ProgramaECA, ArchivoBloqueadoNoDetieneElBarrido) {
  DirectorioTemporal directorio;
  fs::create_directories(directorio.ruta() / "resultados/n3/r30/nodosSiguientes.nod");
  const auto resultado = ejecutar(programa, {"3"}, directorio.ruta());
  EXPECT_EQ(resultado.estado, 0);
  const std::string bloqueado =
      "\nn = 3\n-----REGLA 30-----\n"
      "\n-----ARCHIVO DE ID DE NODOS SIGUIENTES-----\n"
      "No se pudo crear el archivo de ID de nodos siguientes.\n"
      "No se pudo leer el archivo de metadatos de atractores.\n";
  const std::string esperado = banner3 + bloqueDeRegla("3", "0", 1) + bloqueDeRegla("3", "15", 2) +
                               bloqueDeRegla("3", "22", 1) + bloqueado + bloqueDeRegla("3", "54", 1);
  EXPECT_TRUE(resultado.salida.starts_with(esperado)) << resultado.salida;
  EXPECT_TRUE(fs::exists(directorio.ruta() / "resultados/n3/r184/atractores.atr"));
}

constexpr const char* archivosDeRegla[] = {"nodosSiguientes.nod", "niveles.niv", "atractores.met", "atractores.atr"};

// Whether two regular files hold the same bytes, read side by side in
// blocks; a path that is not a regular file matches only another one.
bool mismosBytes(const fs::path& a, const fs::path& b) {
  if (!fs::is_regular_file(a) || !fs::is_regular_file(b)) {
    return fs::is_regular_file(a) == fs::is_regular_file(b);
  }
  if (fs::file_size(a) != fs::file_size(b)) {
    return false;
  }
  std::ifstream archivoA(a, std::ios::binary);
  std::ifstream archivoB(b, std::ios::binary);
  std::vector<char> bloqueA(1 << 20);
  std::vector<char> bloqueB(1 << 20);
  while (archivoA && archivoB) {
    archivoA.read(bloqueA.data(), static_cast<std::streamsize>(bloqueA.size()));
    archivoB.read(bloqueB.data(), static_cast<std::streamsize>(bloqueB.size()));
    if (archivoA.gcount() != archivoB.gcount() ||
        !std::equal(bloqueA.begin(), bloqueA.begin() + archivoA.gcount(), bloqueB.begin())) {
      return false;
    }
  }
  return true;
}

// The rules' files of two runs at `n`, file by file.
void compararArchivos(const fs::path& esperado, const fs::path& obtenido, const std::string& n,
                      const std::string& caso) {
  for (const char* regla : REGLAS_DEL_BARRIDO) {
    const fs::path relativo = fs::path("resultados") / ("n" + n) / (std::string("r") + regla);
    for (const char* archivo : archivosDeRegla) {
      EXPECT_TRUE(mismosBytes(obtenido / relativo / archivo, esperado / relativo / archivo))
          << caso << " " << (relativo / archivo).string();
    }
  }
}

// The names under resultados/n<n>: the ten rule directories, nothing else.
std::set<std::string> nombresDelTamano(const fs::path& raiz, const std::string& n) {
  std::set<std::string> nombres;
  for (const auto& entrada : fs::directory_iterator(raiz / "resultados" / ("n" + n))) {
    nombres.insert(entrada.path().filename().string());
  }
  return nombres;
}

// The rules run on as many workers as the process has cores: on one core,
// on two and on all of them the console bytes and every rule's four files
// are the same, at every n up to 20 and at 22, and again over the files of
// an earlier run. No draft directory stays behind a run. Under the
// sanitizers, whose allocator makes the ten rules at n = 20 take ten
// seconds, the sizes stop at 14.
TEST(ProgramaECA, LosMismosBytesConUnoDosYTodosLosNucleos) {
  const unsigned todos = pruebas::nucleosDelProceso();
  std::set<std::string> reglas;
  for (const char* regla : REGLAS_DEL_BARRIDO) {
    reglas.insert(std::string("r") + regla);
  }
  std::vector<std::string> tamanos;
#if defined(__SANITIZE_ADDRESS__)
  constexpr int mayor = 14;
#else
  constexpr int mayor = 20;
#endif
  for (int n = 3; n <= mayor; ++n) {
    tamanos.push_back(std::to_string(n));
  }
  if (mayor == 20) {
    tamanos.push_back("22");
  }
  for (const std::string& n : tamanos) {
    DirectorioTemporal unNucleo;
    pruebas::Limites uno;
    uno.nucleos = 1;
    const auto referencia = ejecutar(programa, {n}, unNucleo.ruta(), uno);
    ASSERT_EQ(referencia.estado, 0) << n;
    for (unsigned nucleos : std::set<unsigned>{std::min(2U, todos), todos}) {
      if (nucleos == 1) {
        continue;
      }
      const std::string caso = "n " + n + " on " + std::to_string(nucleos) + " cores";
      DirectorioTemporal directorio;
      pruebas::Limites limites;
      limites.nucleos = nucleos;
      const int corridas = n == "12" ? 2 : 1;  // the second over the first's files
      for (int corrida = 0; corrida < corridas; ++corrida) {
        const auto resultado = ejecutar(programa, {n}, directorio.ruta(), limites);
        EXPECT_EQ(resultado.estado, 0) << caso;
        EXPECT_TRUE(resultado.salida == referencia.salida) << caso << "\n" << resultado.salida;
        compararArchivos(unNucleo.ruta(), directorio.ruta(), n, caso);
        EXPECT_EQ(nombresDelTamano(directorio.ruta(), n), reglas) << caso;
      }
    }
  }
}

// A rule that fails (its atractores.atr cannot be created) and is done
// before an earlier rule: rule 30, which writes two files, ends before
// rule 15, which writes four of a search twice as long, when both run at
// once. Its failure lines stay in its place, and every file is that of the
// run on one core. That rule 30 ended first shows in the times of the files.
TEST(ProgramaECA, FalloDeUnaReglaQueTerminaAntesQueUnaAnterior) {
  const unsigned todos = pruebas::nucleosDelProceso();
  if (todos < 4) {
    GTEST_SKIP() << "fewer than four cores: rules 15 and 30 do not start together";
  }
  const std::string n = "18";
  const auto bloquear = [&](const fs::path& raiz) {
    fs::create_directories(raiz / "resultados/n18/r30/atractores.atr");
  };
  DirectorioTemporal unNucleo;
  bloquear(unNucleo.ruta());
  pruebas::Limites uno;
  uno.nucleos = 1;
  const auto referencia = ejecutar(programa, {n}, unNucleo.ruta(), uno);
  ASSERT_EQ(referencia.estado, 0);
  ASSERT_NE(referencia.salida.find("No se pudo crear el archivo de valores de atractores.\n"), std::string::npos);
  bool antes = false;
  for (int intento = 0; intento < 5 && !antes; ++intento) {
    DirectorioTemporal directorio;
    bloquear(directorio.ruta());
    pruebas::Limites limites;
    limites.nucleos = todos;
    const auto resultado = ejecutar(programa, {n}, directorio.ruta(), limites);
    EXPECT_EQ(resultado.estado, 0);
    EXPECT_TRUE(resultado.salida == referencia.salida) << resultado.salida;
    compararArchivos(unNucleo.ruta(), directorio.ruta(), n, "attempt " + std::to_string(intento));
    antes = fs::last_write_time(directorio.ruta() / "resultados/n18/r30/niveles.niv") <
            fs::last_write_time(directorio.ruta() / "resultados/n18/r15/atractores.met");
  }
  EXPECT_TRUE(antes) << "rule 30 never ended before rule 15";
}

// A killed run leaves r<rule>.parcial beside the rules it had not printed.
// The next run takes such a draft as the rule's directory, and removes one
// that stands beside a rule directory written since by another run; the
// files are those of a run over an empty directory.
TEST(ProgramaECA, BorradoresDeUnaCorridaInterrumpida) {
  DirectorioTemporal referencia;
  ASSERT_EQ(ejecutar(programa, {"5"}, referencia.ruta()).estado, 0);
  DirectorioTemporal directorio;
  const fs::path n5 = directorio.ruta() / "resultados/n5";
  fs::create_directories(n5 / "r30.parcial");
  fs::create_directories(n5 / "r54.parcial");
  fs::create_directories(n5 / "r54");
  for (const char* archivo : archivosDeRegla) {
    std::ofstream(n5 / "r30.parcial" / archivo) << std::string(3000, 'x');
    std::ofstream(n5 / "r54.parcial" / archivo) << std::string(3000, 'y');
  }
  const auto resultado = ejecutar(programa, {"5"}, directorio.ruta());
  EXPECT_EQ(resultado.estado, 0);
  compararArchivos(referencia.ruta(), directorio.ruta(), "5", "over drafts");
  std::set<std::string> reglas;
  for (const char* regla : REGLAS_DEL_BARRIDO) {
    reglas.insert(std::string("r") + regla);
  }
  EXPECT_EQ(nombresDelTamano(directorio.ruta(), "5"), reglas);
}

// Whatever stands under a draft's name is the program's to remove as it
// stands, never followed: a link to a folder holding files named like result
// files (beside an existing rule directory, and alone), a link to a file, a
// plain file, a draft with foreign files and a folder inside. Every rule
// directory then holds the four files of a clean run and nothing else, no
// draft stays, and nothing outside resultados/ changes.
TEST(ProgramaECA, UnBorradorAjenoNoSeSigueNiSeConserva) {
  DirectorioTemporal referencia;
  ASSERT_EQ(ejecutar(programa, {"5"}, referencia.ruta()).estado, 0);
  struct Caso {
    const char* nombre;
    bool conDirectorioDeRegla;  // r110 of an earlier run beside the draft
    void (*preparar)(const fs::path& borrador, const fs::path& fuera);
  };
  const Caso casos[] = {
      {"link to a folder, beside r110", true,
       [](const fs::path& borrador, const fs::path& fuera) { fs::create_directory_symlink(fuera, borrador); }},
      {"link to a folder, alone", false,
       [](const fs::path& borrador, const fs::path& fuera) { fs::create_directory_symlink(fuera, borrador); }},
      {"link to a file", false,
       [](const fs::path& borrador, const fs::path& fuera) {
         fs::create_symlink(fuera / "nodosSiguientes.nod", borrador);
       }},
      {"plain file", false, [](const fs::path& borrador, const fs::path&) { std::ofstream(borrador) << "x"; }},
      {"foreign files inside", false,
       [](const fs::path& borrador, const fs::path& fuera) {
         fs::create_directories(borrador / "carpeta");
         std::ofstream(borrador / "ajeno.txt") << "ajeno";
         std::ofstream(borrador / "carpeta" / "otro.txt") << "otro";
         fs::create_directory_symlink(fuera, borrador / "enlace");
         fs::create_directory_symlink(fuera, borrador / "carpeta" / "enlace");
       }},
  };
  for (const Caso& caso : casos) {
    DirectorioTemporal directorio;
    const fs::path fuera = directorio.ruta() / "fuera";
    fs::create_directories(fuera);
    for (const char* archivo : archivosDeRegla) {
      std::ofstream(fuera / archivo) << "de otro";
    }
    const fs::path n5 = directorio.ruta() / "resultados/n5";
    fs::create_directories(n5);
    if (caso.conDirectorioDeRegla) {
      fs::copy(referencia.ruta() / "resultados/n5/r110", n5 / "r110");
    }
    caso.preparar(n5 / "r110.parcial", fuera);
    const auto resultado = ejecutar(programa, {"5"}, directorio.ruta());
    EXPECT_EQ(resultado.estado, 0) << caso.nombre;
    compararArchivos(referencia.ruta(), directorio.ruta(), "5", caso.nombre);
    std::set<std::string> reglas;
    for (const char* regla : REGLAS_DEL_BARRIDO) {
      reglas.insert(std::string("r") + regla);
    }
    EXPECT_EQ(nombresDelTamano(directorio.ruta(), "5"), reglas) << caso.nombre;
    std::set<std::string> enLaRegla;
    for (const auto& entrada : fs::directory_iterator(n5 / "r110")) {
      enLaRegla.insert(entrada.path().filename().string());
    }
    EXPECT_EQ(enLaRegla, std::set<std::string>(std::begin(archivosDeRegla), std::end(archivosDeRegla))) << caso.nombre;
    std::set<std::string> afuera;
    for (const auto& entrada : fs::directory_iterator(fuera)) {
      afuera.insert(entrada.path().filename().string());
      EXPECT_EQ(pruebas::leerBytes(entrada.path()), "de otro") << caso.nombre << " " << entrada.path();
    }
    EXPECT_EQ(afuera, std::set<std::string>(std::begin(archivosDeRegla), std::end(archivosDeRegla))) << caso.nombre;
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// Under an address-space limit (`ulimit -v`) at the least with which a run
// on one core writes every rule, a run on every core gives the same console
// and the same files: the workers are sized from the memory the process may
// use, and a worker whose memory runs out gives its rule back to fewer.
// (Only in the normal build: the sanitizers' runtime reserves far more
// address space than such a limit.)
TEST(ProgramaECA, BajoElMenorLimiteDeMemoriaDeUnNucleoLoMismoQueEnUno) {
  const std::string n = "20";
  constexpr rlim_t MiB = rlim_t{1} << 20;
  pruebas::Limites uno;
  uno.nucleos = 1;
  DirectorioTemporal libre;
  const auto referencia = ejecutar(programa, {n}, libre.ruta(), uno);
  ASSERT_EQ(referencia.estado, 0);
  const auto bastan = [&](rlim_t bytes) {
    DirectorioTemporal directorio;
    pruebas::Limites limites = uno;
    limites.memoria = bytes;
    const auto resultado = ejecutar(programa, {n}, directorio.ruta(), limites);
    return resultado.estado == 0 && resultado.salida == referencia.salida;
  };
  const rlim_t sobran = pruebas::menorLimiteDeMemoriaQueBasta(bastan);
  ASSERT_NE(sobran, 0u);
  for (const unsigned nucleos : {2u, pruebas::nucleosDelProceso()}) {
    DirectorioTemporal directorio;
    pruebas::Limites limites;
    limites.nucleos = nucleos;
    limites.memoria = sobran;
    const auto resultado = ejecutar(programa, {n}, directorio.ruta(), limites);
    const std::string caso = std::to_string(nucleos) + " cores, " + std::to_string(sobran / MiB) + " MiB";
    EXPECT_EQ(resultado.estado, 0) << caso;
    EXPECT_TRUE(resultado.salida == referencia.salida) << caso << "\n" << resultado.salida;
    compararArchivos(libre.ruta(), directorio.ruta(), n, caso);
  }
}
#endif  // the sanitizers' runtime reserves far more address space than the limit

// A full disk (a small tmpfs mounted as resultados/) meets the same rule at
// the same byte on every run, whatever order the workers end in: console
// and files equal those of a run on one core, every time. At n = 20 the
// per-node files go by pieces. Skipped where mounting is not allowed.
TEST(ProgramaECA, UnDiscoLlenoComoEnUnNucleo) {
  struct Caso {
    const char* n;
    const char* tamano;  // of the tmpfs: a middle rule's files meet its end
    int corridas;
  };
  for (const Caso caso : {Caso{"12", "150k", 20}, Caso{"20", "60m", 4}}) {
    const auto correr = [&](const fs::path& raiz, unsigned nucleos) {
      fs::create_directories(raiz / "resultados");
      const std::string destino = (raiz / "resultados").string();
      const std::string montar = "mount -t tmpfs -o size=" + std::string(caso.tamano) + " tmpfs " + destino;
      if (std::system((montar + " 2>/dev/null").c_str()) != 0) {
        return std::optional<pruebas::Resultado>();
      }
      pruebas::Limites limites;
      limites.nucleos = nucleos;
      auto resultado = ejecutar(programa, {caso.n}, raiz, limites);
      // The files are compared while mounted; the caller unmounts.
      return std::optional<pruebas::Resultado>(std::move(resultado));
    };
    const auto desmontar = [](const fs::path& raiz) {
      return std::system(("umount " + (raiz / "resultados").string()).c_str());
    };
    DirectorioTemporal unNucleo;
    const auto referencia = correr(unNucleo.ruta(), 1);
    if (!referencia) {
      GTEST_SKIP() << "a tmpfs cannot be mounted here";
    }
    EXPECT_EQ(referencia->estado, 0);
    EXPECT_NE(referencia->salida.find("no se escribi"), std::string::npos) << caso.n << ": the disk never filled";
    EXPECT_NE(referencia->salida.find("-----REGLA 184-----"), std::string::npos);
    EXPECT_NE(referencia->salida.find("Archivo de niveles escrito correctamente."), std::string::npos)
        << caso.n << ": the disk filled at the first rule";
    for (int corrida = 0; corrida < caso.corridas; ++corrida) {
      DirectorioTemporal directorio;
      const auto resultado = correr(directorio.ruta(), pruebas::nucleosDelProceso());
      ASSERT_TRUE(resultado.has_value());
      const std::string nombre = std::string("n ") + caso.n + ", run " + std::to_string(corrida);
      EXPECT_EQ(resultado->estado, 0) << nombre;
      EXPECT_TRUE(resultado->salida == referencia->salida) << nombre << "\n" << resultado->salida;
      compararArchivos(unNucleo.ruta(), directorio.ruta(), caso.n, nombre);
      EXPECT_EQ(desmontar(directorio.ruta()), 0);
    }
    EXPECT_EQ(desmontar(unNucleo.ruta()), 0);
  }
}

// Reruns killed at random moments (SIGKILL: nothing can be tidied up) over
// the directories of an earlier run, each holding another rule's files of
// the same sizes: every directory named r<rule> afterwards holds, whole,
// either what it held or the files of a clean run, never a mix; and a run
// to the end over what the kill left equals a clean run. The moments are
// drawn from a fixed seed over the length of one rerun.
TEST(ProgramaECA, UnaRepeticionInterrumpidaNoDejaUnDirectorioMezclado) {
  const std::string n = "18";
  DirectorioTemporal limpia;
  ASSERT_EQ(ejecutar(programa, {n}, limpia.ruta()).estado, 0);
  const fs::path delTamano = fs::path("resultados") / ("n" + n);
  const auto directorioDeRegla = [&](int i) { return delTamano / (std::string("r") + REGLAS_DEL_BARRIDO[i]); };
  const auto prepararAnterior = [&](const fs::path& raiz) {
    for (int i = 0; i < 10; ++i) {
      fs::create_directories(raiz / directorioDeRegla(i));
      fs::copy(limpia.ruta() / directorioDeRegla((i + 1) % 10), raiz / directorioDeRegla(i));
    }
  };
  const auto iguales = [](const fs::path& a, const fs::path& b) {
    return std::all_of(std::begin(archivosDeRegla), std::end(archivosDeRegla),
                       [&](const char* archivo) { return mismosBytes(a / archivo, b / archivo); });
  };
  const auto inicio = std::chrono::steady_clock::now();
  {
    DirectorioTemporal medida;
    prepararAnterior(medida.ruta());
    ASSERT_EQ(ejecutar(programa, {n}, medida.ruta()).estado, 0);
  }
  const auto duracion = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - inicio);
  std::mt19937 azar(29);
  std::uniform_int_distribution<std::int64_t> momento(0, duracion.count());
  for (int corte = 0; corte < 12; ++corte) {
    DirectorioTemporal directorio;
    prepararAnterior(directorio.ruta());
    const pid_t hijo = fork();
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
      const int nulo = open("/dev/null", O_WRONLY);
      dup2(nulo, STDOUT_FILENO);
      if (chdir(directorio.ruta().c_str()) == 0) {
        execl(programa.c_str(), programa.c_str(), n.c_str(), static_cast<char*>(nullptr));
      }
      _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(momento(azar)));
    kill(hijo, SIGKILL);
    int estado = 0;
    waitpid(hijo, &estado, 0);
    const std::string caso = "kill " + std::to_string(corte);
    for (int i = 0; i < 10; ++i) {
      const fs::path dir = directorio.ruta() / directorioDeRegla(i);
      if (fs::exists(dir)) {
        EXPECT_TRUE(iguales(dir, limpia.ruta() / directorioDeRegla(i)) ||
                    iguales(dir, limpia.ruta() / directorioDeRegla((i + 1) % 10)))
            << caso << " " << dir;
      }
    }
    const auto resultado = ejecutar(programa, {n}, directorio.ruta());
    EXPECT_EQ(resultado.estado, 0) << caso;
    compararArchivos(limpia.ruta(), directorio.ruta(), n, caso + ", then a whole run");
  }
}

}  // namespace

#include "libAtractores/archivosDeResultados.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include <filesystem>
#include <fstream>

#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace atractores {
namespace {

namespace fs = std::filesystem;
using pruebas::capturarSalida;
using pruebas::leerRegistros;

// A diagram of the tests' references, as the writer takes it.
struct Diagrama {
  std::uint32_t n, regla;
  pruebas::DiagramaDeReferencia referencia;
  ArregloDinamicoDeArreglosDinamicosDeEnteros* atractores;  // owned
  std::uint64_t numeroDeNodos() const { return referencia.siguientes.size(); }
};

class ArchivosDeResultados : public pruebas::EnDirectorioTemporal {
 protected:
  void TearDown() override {
    for (Diagrama* d : diagramas_) {
      liberarArregloDinamicoDeArreglosDinamicosDeEnteros(d->atractores);
      delete d;
    }
  }
  Diagrama* diagrama(std::uint32_t n, std::uint32_t regla) {
    auto* d = new Diagrama{n, regla, pruebas::calcularDiagramaDeReferencia(n, regla), nullptr};
    d->atractores = pruebas::nuevoArregloDeAtractores(d->referencia.atractores);
    diagramas_.push_back(d);
    return d;
  }
  static fs::path directorioDe(const Diagrama* d) {
    return fs::path("resultados") / std::string("n").append(std::to_string(d->n)) /
           std::string("r").append(std::to_string(d->regla));
  }
  // The rule's directory created and its four files written there.
  static int escribir(const Diagrama* d) {
    const std::string directorio = crearDirectorioDeResultados(d->n, std::to_string(d->regla));
    return escribirArchivosDeResultados(directorio.c_str(), d->numeroDeNodos(), d->referencia.siguientes.data(),
                                        d->referencia.niveles.data(), d->atractores);
  }
  static int leerCuenta(const Diagrama* d) {
    return leerNumeroDeAtractores((directorioDe(d) / "atractores.met").c_str());
  }
  std::vector<Diagrama*> diagramas_;
};

constexpr const char* mensajesCorrectos = pruebas::MENSAJES_DE_ARCHIVOS_ESCRITOS;

// The diagrams known by hand, which the definitions must give too, written
// and read back record by record.
TEST_F(ArchivosDeResultados, ContenidoDeLosCuatroArchivos) {
  for (const pruebas::DiagramaConocido& caso : pruebas::diagramasConocidos) {
    const Diagrama* d = diagrama(caso.n, caso.regla);
    const std::string nombre = "n " + std::to_string(caso.n) + " regla " + std::to_string(caso.regla);
    EXPECT_EQ(d->referencia.atractores, caso.atractores) << nombre;
    EXPECT_EQ(d->referencia.numeroDeNiveles, caso.numeroDeNiveles) << nombre;
    EXPECT_EQ(capturarSalida([&] { EXPECT_EQ(escribir(d), 1); }), mensajesCorrectos) << nombre;
    const fs::path dir = directorioDe(d);
    EXPECT_EQ(leerRegistros(dir / "atractores.met"), caso.metadatos) << nombre;
    EXPECT_EQ(leerRegistros(dir / "atractores.atr"), pruebas::concatenarAtractores(caso.atractores)) << nombre;
    EXPECT_EQ(leerRegistros(dir / "nodosSiguientes.nod"), d->referencia.siguientes) << nombre;
    if (!caso.siguientes.empty()) {
      EXPECT_EQ(leerRegistros(dir / "nodosSiguientes.nod"), caso.siguientes) << nombre;
    }
    EXPECT_EQ(leerRegistros(dir / "niveles.niv"), d->referencia.niveles) << nombre;
    if (!caso.niveles.empty()) {
      EXPECT_EQ(leerRegistros(dir / "niveles.niv"), caso.niveles) << nombre;
    }
    EXPECT_EQ(capturarSalida([&] { EXPECT_EQ(leerCuenta(d), 1); }),
              "\n-----ATRACTORES-----\nHay " + std::to_string(caso.metadatos[0]) + " atractores\n");
  }
}

TEST_F(ArchivosDeResultados, VolcadoDeDiagnostico) {
  const Diagrama* d = diagrama(3, 184);
  const std::string salida = capturarSalida([&] {
    imprimirNodosYAtractores(d->numeroDeNodos(), d->referencia.siguientes.data(), d->referencia.niveles.data(),
                             d->atractores);
  });
  EXPECT_EQ(salida,
            "0 -> 0, nivel 0\n1 -> 4, nivel 0\n2 -> 1, nivel 0\n3 -> 6, nivel 0\n"
            "4 -> 2, nivel 0\n5 -> 3, nivel 0\n6 -> 5, nivel 0\n7 -> 7, nivel 0\n"
            "\n-----ATRACTORES-----\nHay 4 atractores\n"
            "Atractor 0\n{0}\nAtractor 1\n{1, 4, 2}\nAtractor 2\n{3, 6, 5}\nAtractor 3\n{7}\n");
}

// Every write past `bytes` in a file fails, as on a disk that fills up
// there (SIGXFSZ ignored), until the object goes. The console capture is a
// file too, so the limit stays above what a rule prints.
class LimiteDeTamano {
 public:
  explicit LimiteDeTamano(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &anterior_);
    senal_ = std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limite{bytes, anterior_.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limite);
  }
  ~LimiteDeTamano() {
    setrlimit(RLIMIT_FSIZE, &anterior_);
    std::signal(SIGXFSZ, senal_);
  }
  LimiteDeTamano(const LimiteDeTamano&) = delete;
  LimiteDeTamano& operator=(const LimiteDeTamano&) = delete;

 private:
  rlimit anterior_{};
  void (*senal_)(int) = SIG_DFL;
};

constexpr const char* nombres[] = {"nodosSiguientes.nod", "niveles.niv", "atractores.atr", "atractores.met"};
constexpr const char* escritos[] = {
    "Archivo de ID de nodos siguientes escrito correctamente.\n", "Archivo de niveles escrito correctamente.\n",
    "Archivo de valores de atractores escrito correctamente.\n",
    "Archivo de metadatos de atractores escrito correctamente.\n"};
constexpr const char* noEscritos[] = {
    "El archivo de ID de nodos siguientes no se escribi\xA2 correctamente.\n",
    "El archivo de niveles no se escribi\xA2 correctamente.\n",
    "El archivo de valores de atractores no se escribi\xA2 correctamente.\n",
    "El archivo de metadatos de atractores no se escribi\xA2 correctamente.\n"};

// A file cut short by a full disk, fresh or written over the files of an
// earlier run (longer or shorter, and of other bytes): each file ends up as
// the first bytes of what an unlimited fresh run writes, with nothing of the
// earlier file behind them, and it is reported as written exactly when it
// is whole. atractores.met describes exactly what reached atractores.atr:
// the count, then the entries of the attractors whose every node is there,
// whether the attractor file fails when its buffer is emptied at the end
// (rule 15 at n = 14, every node on an attractor: one buffer) or in the
// loop (n = 18).
TEST_F(ArchivosDeResultados, CadaArchivoCompletoOCortadoSinRestosDeLaCorridaAnterior) {
  const struct {
    std::uint32_t n, regla;
    rlim_t limite;
  } casos[] = {
      {14, 15, 100000},  {14, 15, 131072}, {14, 30, 5000}, {14, 30, 131072},
      {18, 15, 1500000}, {10, 110, 4096},
  };
  for (const auto& caso : casos) {
    const Diagrama* d = diagrama(caso.n, caso.regla);
    const fs::path dir = directorioDe(d);
    fs::remove_all("resultados");
    capturarSalida([&] { ASSERT_EQ(escribir(d), 1); });
    std::string referencia[4];
    for (int i = 0; i < 4; ++i) {
      referencia[i] = pruebas::leerBytes(dir / nombres[i]);
    }
    const auto completa = leerRegistros(dir / "atractores.met");
    for (int previo = 0; previo < 3; ++previo) {  // none, longer, shorter
      fs::remove_all("resultados");
      if (previo > 0) {
        fs::create_directories(dir);
        for (int i = 0; i < 4; ++i) {
          const std::size_t bytes = previo == 1 ? referencia[i].size() + 1000 : referencia[i].size() / 2;
          std::ofstream(dir / nombres[i], std::ios::binary) << std::string(bytes, '\xAB');
        }
      }
      std::string salida;
      {
        LimiteDeTamano limite(caso.limite);
        salida = capturarSalida([&] { EXPECT_EQ(escribir(d), 1); });
      }
      for (int i = 0; i < 4; ++i) {
        const std::string caso_ = std::to_string(caso.n) + " r" + std::to_string(caso.regla) + " limit " +
                                  std::to_string(caso.limite) + " earlier " + std::to_string(previo) + " " + nombres[i];
        const std::string bytes = pruebas::leerBytes(dir / nombres[i]);
        EXPECT_EQ(bytes, referencia[i].substr(0, bytes.size())) << caso_;
        EXPECT_LE(bytes.size(), caso.limite) << caso_;
        const bool completo = bytes == referencia[i];
        EXPECT_EQ(salida.find(escritos[i]) != std::string::npos, completo) << caso_ << "\n" << salida;
        EXPECT_EQ(salida.find(noEscritos[i]) != std::string::npos, !completo) << caso_ << "\n" << salida;
        if (i < 3) {
          EXPECT_EQ(completo, referencia[i].size() <= caso.limite) << caso_;
        }
      }
      // The count and the entries of the attractors wholly in what reached
      // atractores.atr, as far as the limit lets atractores.met take them.
      const std::uint64_t bytesDeValores = fs::file_size(dir / "atractores.atr");
      std::size_t completos = 0;
      while (completos < completa[0] &&
             completa[2 + 2 * completos] + 8 * completa[1 + 2 * completos] <= bytesDeValores) {
        ++completos;
      }
      EXPECT_EQ(pruebas::leerBytes(dir / "atractores.met"),
                referencia[3].substr(0, std::min<std::size_t>(8 + 16 * completos, caso.limite)))
          << caso.n << " " << caso.regla << " " << caso.limite << " earlier " << previo << "\n" << salida;
    }
  }
}

// What a full disk leaves behind: a metadata file shorter than one record.
TEST_F(ArchivosDeResultados, MetadatosSinLaCuenta) {
  const Diagrama* d = diagrama(3, 0);
  fs::create_directories("resultados/n3/r0");
  std::ofstream("resultados/n3/r0/atractores.met") << "abc";
  EXPECT_EQ(capturarSalida([&] { EXPECT_EQ(leerCuenta(d), 0); }),
            "\n-----ATRACTORES-----\n"
            "El archivo de metadatos de atractores no contiene el n\xA3mero de atractores.\n");
}

// Whatever stands in the way of a result file that is not a regular file
// (a directory, a FIFO with no reader, a device) is a file that cannot be
// created: nothing waits on it and nothing is reported as written into it.
// The files before it are written; when atractores.atr is the one, the
// count already written is not a metadata file, and is reported so. The
// read-back never waits on a FIFO either.
TEST_F(ArchivosDeResultados, ArchivoQueNoSePuedeCrear) {
  alarm(60);  // a program that waits on a FIFO ends the test here
  const Diagrama* d = diagrama(3, 22);
  const struct {
    const char* bloqueado;
    const char* mensaje;
    std::vector<const char*> escritos;
  } casos[] = {
      {"nodosSiguientes.nod", "No se pudo crear el archivo de ID de nodos siguientes.\n", {}},
      {"niveles.niv", "No se pudo crear el archivo de niveles.\n", {"nodosSiguientes.nod"}},
      {"atractores.met", "No se pudo crear el archivo de metadatos de atractores.\n",
       {"nodosSiguientes.nod", "niveles.niv"}},
      {"atractores.atr",
       "No se pudo crear el archivo de valores de atractores.\n"
       "El archivo de metadatos de atractores no se escribi\xA2 correctamente.\n",
       {"nodosSiguientes.nod", "niveles.niv", "atractores.met"}},
  };
  enum Obstaculo { DIRECTORIO, FIFO, NULO, LLENO };
  for (const auto& caso : casos) {
    for (Obstaculo obstaculo : {DIRECTORIO, FIFO, NULO, LLENO}) {
      fs::remove_all("resultados");
      const fs::path dir = "resultados/n3/r22";
      fs::create_directories(dir);
      // An earlier run's metadata, longer than the count.
      pruebas::escribirRegistros(dir / "atractores.met", std::vector<std::uint64_t>(9, 7));
      const fs::path ruta = dir / caso.bloqueado;
      fs::remove(ruta);
      switch (obstaculo) {
        case DIRECTORIO: fs::create_directory(ruta); break;
        case FIFO: ASSERT_EQ(mkfifo(ruta.c_str(), 0666), 0); break;
        case NULO: fs::create_symlink("/dev/null", ruta); break;
        case LLENO: fs::create_symlink("/dev/full", ruta); break;
      }
      const std::string salida = capturarSalida([&] { EXPECT_EQ(escribir(d), 0); });
      EXPECT_TRUE(salida.ends_with(caso.mensaje)) << caso.bloqueado << " " << obstaculo << "\n" << salida;
      for (const char* escrito : caso.escritos) {
        EXPECT_TRUE(fs::is_regular_file(dir / escrito)) << caso.bloqueado << " " << escrito;
      }
      if (std::string(caso.bloqueado) == "atractores.atr") {
        EXPECT_EQ(leerRegistros(dir / "atractores.met"), std::vector<std::uint64_t>{d->referencia.atractores.size()});
      }
      const std::string lectura = capturarSalida([&] { leerCuenta(d); });
      if (std::string(caso.bloqueado) == "atractores.met") {
        EXPECT_EQ(lectura, "No se pudo leer el archivo de metadatos de atractores.\n") << obstaculo;
      }
    }
  }
  fs::remove_all("resultados");
  EXPECT_EQ(capturarSalida([&] { EXPECT_EQ(leerCuenta(d), 0); }),
            "No se pudo leer el archivo de metadatos de atractores.\n");
  alarm(0);
}

}  // namespace
}  // namespace atractores

#include "libAtractores/archivosDeResultados.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "atractoresECA/diagramaDeAtractores.h"
#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace atractores::eca {
namespace {

namespace fs = std::filesystem;
using pruebas::capturarSalida;
using pruebas::leerRegistros;

class ArchivosDeResultados : public ::testing::Test {
 protected:
  void SetUp() override { cambio_.emplace(directorio_.ruta()); }
  void TearDown() override {
    cambio_.reset();
    for (DiagramaDeAtractores* d : diagramas_) {
      liberarDiagramaDeAtractores(d);
    }
  }
  DiagramaDeAtractores* diagrama(std::uint32_t n, std::uint32_t regla) {
    DiagramaDeAtractores* d = nuevoDiagramaDeAtractores(n);
    establecerRegla(d, regla);
    calcularDiagramaDeAtractores(d);
    diagramas_.push_back(d);
    return d;
  }
  pruebas::DirectorioTemporal directorio_;
  std::optional<pruebas::CambioDeDirectorio> cambio_;
  std::vector<DiagramaDeAtractores*> diagramas_;
};

constexpr const char* mensajesCorrectos = pruebas::MENSAJES_DE_ARCHIVOS_ESCRITOS;

TEST_F(ArchivosDeResultados, ContenidoDeLosCuatroArchivos) {
  for (const pruebas::DiagramaConocido& caso : pruebas::diagramasConocidos) {
    DiagramaDeAtractores* d = diagrama(caso.n, caso.regla);
    const std::string salida = capturarSalida([&] { EXPECT_EQ(crearArchivos(d), 1); });
    std::string esperada = "\nn = ";
    esperada += std::to_string(caso.n);
    esperada += "\n-----REGLA ";
    esperada += std::to_string(caso.regla);
    esperada += "-----\n";
    esperada += mensajesCorrectos;
    EXPECT_EQ(salida, esperada);
    const fs::path dir = fs::path("resultados") / std::string("n").append(std::to_string(caso.n)) /
                         std::string("r").append(std::to_string(caso.regla));
    const std::string nombre = "n " + std::to_string(caso.n) + " regla " + std::to_string(caso.regla);
    EXPECT_EQ(leerRegistros(dir / "atractores.met"), caso.metadatos) << nombre;
    EXPECT_EQ(leerRegistros(dir / "atractores.atr"), pruebas::concatenarAtractores(caso.atractores)) << nombre;
    EXPECT_EQ(leerRegistros(dir / "nodosSiguientes.nod"), pruebas::copia(d->idDeNodosSiguientes, d->numeroDeNodos))
        << nombre;
    if (!caso.siguientes.empty()) {
      EXPECT_EQ(leerRegistros(dir / "nodosSiguientes.nod"), caso.siguientes) << nombre;
    }
    EXPECT_EQ(leerRegistros(dir / "niveles.niv"), pruebas::copia(d->niveles, d->numeroDeNodos)) << nombre;
    if (!caso.niveles.empty()) {
      EXPECT_EQ(leerRegistros(dir / "niveles.niv"), caso.niveles) << nombre;
    }
    EXPECT_EQ(capturarSalida([&] { EXPECT_EQ(leerArchivos(d), 1); }),
              "\n-----ATRACTORES-----\nHay " + std::to_string(caso.metadatos[0]) + " atractores\n");
  }
}

TEST_F(ArchivosDeResultados, VolcadoDeDiagnostico) {
  DiagramaDeAtractores* d = diagrama(3, 184);
  const std::string salida = capturarSalida([&] { imprimirInformacion(d); });
  EXPECT_EQ(salida,
            "\n-----REGLA 184-----\n"
            "0 -> 0, nivel 0\n1 -> 4, nivel 0\n2 -> 1, nivel 0\n3 -> 6, nivel 0\n"
            "4 -> 2, nivel 0\n5 -> 3, nivel 0\n6 -> 5, nivel 0\n7 -> 7, nivel 0\n"
            "\n-----ATRACTORES-----\nHay 4 atractores\n"
            "Atractor 0\n{0}\nAtractor 1\n{1, 4, 2}\nAtractor 2\n{3, 6, 5}\nAtractor 3\n{7}\n");
}

// A file that takes nothing: every write to it fails, as on a full disk.
void llenoEn(const fs::path& ruta) {
  fs::create_directories(ruta.parent_path());
  fs::create_symlink("/dev/full", ruta);
}

TEST_F(ArchivosDeResultados, EscriturasQueFallanNoSeDanPorBuenas) {
  DiagramaDeAtractores* d = diagrama(3, 30);
  const fs::path dir = "resultados/n3/r30";
  llenoEn(dir / "nodosSiguientes.nod");
  llenoEn(dir / "atractores.atr");
  const std::string salida = capturarSalida([&] { EXPECT_EQ(crearArchivos(d), 1); });
  EXPECT_NE(salida.find("El archivo de ID de nodos siguientes no se escribi\xA2 correctamente.\n"), std::string::npos)
      << salida;
  EXPECT_NE(salida.find("Archivo de niveles escrito correctamente.\n"), std::string::npos);
  EXPECT_NE(salida.find("El archivo de valores de atractores no se escribi\xA2 correctamente.\n"
                        "Archivo de metadatos de atractores escrito correctamente.\n"),
            std::string::npos)
      << salida;
  EXPECT_EQ(leerRegistros(dir / "atractores.met"), (std::vector<std::uint64_t>{1, 1, 0}));
}

// When atractores.atr stops taking writes part way, the entries of the
// attractors after that point never reach atractores.met: neither file is
// reported as written.
TEST_F(ArchivosDeResultados, ValoresQueFallanAMitadDejanLosMetadatosIncompletos) {
  DiagramaDeAtractores* d = diagrama(14, 15);  // every node on an attractor
  const fs::path dir = "resultados/n14/r15";
  llenoEn(dir / "atractores.atr");
  const std::string salida = capturarSalida([&] { EXPECT_EQ(crearArchivos(d), 1); });
  EXPECT_TRUE(salida.ends_with("El archivo de valores de atractores no se escribi\xA2 correctamente.\n"
                               "El archivo de metadatos de atractores no se escribi\xA2 correctamente.\n"))
      << salida;
  EXPECT_LT(leerRegistros(dir / "atractores.met").size(), 1 + 2 * d->atractores->longitud);
}

TEST_F(ArchivosDeResultados, CuentaQueNoSeEscribeEsUnFallo) {
  DiagramaDeAtractores* d = diagrama(3, 0);
  const fs::path dir = "resultados/n3/r0";
  llenoEn(dir / "atractores.met");
  const std::string salida = capturarSalida([&] { EXPECT_EQ(crearArchivos(d), 0); });
  EXPECT_NE(salida.find("\n-----ARCHIVOS DE ATRACTORES-----\n"
                        "El archivo de metadatos de atractores no se escribi\xA2 correctamente.\n"),
            std::string::npos)
      << salida;
  EXPECT_FALSE(fs::exists(dir / "atractores.atr"));
  // What a full disk leaves behind: a metadata file shorter than one record.
  fs::remove(dir / "atractores.met");
  std::ofstream(dir / "atractores.met") << "abc";
  EXPECT_EQ(capturarSalida([&] { EXPECT_EQ(leerArchivos(d), 0); }),
            "\n-----ATRACTORES-----\n"
            "El archivo de metadatos de atractores no contiene el n\xA3mero de atractores.\n");
}

TEST_F(ArchivosDeResultados, ArchivoQueNoSePuedeCrear) {
  DiagramaDeAtractores* d = diagrama(3, 22);
  const struct {
    const char* bloqueado;
    const char* mensaje;
    std::vector<const char*> escritos;
  } casos[] = {
      {"nodosSiguientes.nod", "No se pudo crear el archivo de ID de nodos siguientes.\n", {}},
      {"niveles.niv", "No se pudo crear el archivo de niveles.\n", {"nodosSiguientes.nod"}},
      {"atractores.met", "No se pudo crear el archivo de metadatos de atractores.\n",
       {"nodosSiguientes.nod", "niveles.niv"}},
      {"atractores.atr", "No se pudo crear el archivo de valores de atractores.\n",
       {"nodosSiguientes.nod", "niveles.niv", "atractores.met"}},
  };
  for (const auto& caso : casos) {
    fs::remove_all("resultados");
    const fs::path dir = "resultados/n3/r22";
    fs::create_directories(dir / caso.bloqueado);  // a directory in the way of the file
    const std::string salida = capturarSalida([&] { EXPECT_EQ(crearArchivos(d), 0); });
    EXPECT_TRUE(salida.ends_with(caso.mensaje)) << salida;
    for (const char* escrito : caso.escritos) {
      EXPECT_TRUE(fs::is_regular_file(dir / escrito)) << caso.bloqueado << " " << escrito;
    }
  }
  fs::remove_all("resultados");
  EXPECT_EQ(capturarSalida([&] { EXPECT_EQ(leerArchivos(d), 0); }),
            "No se pudo leer el archivo de metadatos de atractores.\n");
}

}  // namespace
}  // namespace atractores::eca

// The raw-descriptor module against a byte-array model, and its refusals:
// what is not a regular file, a FIFO with nobody at the other end, a file
// that takes no byte and one cut by the file-size limit.
#include "libAtractores/descriptores.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pruebas/soporte.h"

namespace atractores {
namespace {

namespace fs = std::filesystem;

// Writes at given positions and at the descriptor's offset, and reads of
// every kind, against a model of the file's bytes: every byte read is the
// model's, a read past the end stops there.
TEST(Descriptores, EscriturasYLecturasComoUnModelo) {
  pruebas::DirectorioTemporal directorio;
  const std::string ruta = (directorio.ruta() / "archivo").string();
  struct stat estado {};
  const int descriptor = abrirArchivoRegular(ruta.c_str(), O_RDWR | O_CREAT, &estado);
  ASSERT_GE(descriptor, 0);
  std::vector<unsigned char> modelo;
  std::mt19937_64 generador(20261218);
  for (int paso = 0; paso < 400; ++paso) {
    const std::size_t cuantos = generador() % 70000;
    std::vector<unsigned char> bytes(cuantos);
    for (unsigned char& b : bytes) {
      b = static_cast<unsigned char>(generador());
    }
    const bool enSuPosicion = generador() % 2 == 0;
    const std::size_t inicio = enSuPosicion ? generador() % (modelo.size() + 1000) : modelo.size();
    if (!enSuPosicion) {
      ASSERT_EQ(lseek(descriptor, 0, SEEK_END), static_cast<off_t>(modelo.size()));
    }
    ASSERT_EQ(escribirCompleto(descriptor, bytes.data(), cuantos,
                               enSuPosicion ? static_cast<std::int64_t>(inicio) : EN_LA_POSICION_ACTUAL),
              cuantos);
    if (inicio + cuantos > modelo.size()) {
      modelo.resize(inicio + cuantos, 0);  // a hole reads as zeros
    }
    std::copy(bytes.begin(), bytes.end(), modelo.begin() + static_cast<std::ptrdiff_t>(inicio));

    const std::size_t desde = generador() % (modelo.size() + 10);
    const std::size_t pedidos = generador() % 100000;
    std::vector<unsigned char> leidos(pedidos, 0xEE);
    const bool leerEnSuPosicion = generador() % 2 == 0;
    if (!leerEnSuPosicion) {
      ASSERT_EQ(lseek(descriptor, static_cast<off_t>(desde), SEEK_SET), static_cast<off_t>(desde));
    }
    const std::int64_t hechos =
        leerCompleto(descriptor, leidos.data(), pedidos,
                     leerEnSuPosicion ? static_cast<std::int64_t>(desde) : EN_LA_POSICION_ACTUAL);
    const std::size_t esperados = desde >= modelo.size() ? 0 : std::min(pedidos, modelo.size() - desde);
    ASSERT_EQ(hechos, static_cast<std::int64_t>(esperados)) << "step " << paso;
    for (std::size_t i = 0; i < esperados; ++i) {
      ASSERT_EQ(leidos[i], modelo[desde + i]) << "step " << paso << " byte " << desde + i;
    }
  }
  close(descriptor);
  EXPECT_EQ(fs::file_size(ruta), modelo.size());
}

// A directory, a FIFO, a device: refused as regular files, at once; the
// open that never waits takes the FIFO for reading and refuses it for
// writing while nobody reads it.
TEST(Descriptores, LoQueNoEsUnArchivoRegular) {
  pruebas::DirectorioTemporal directorio;
  const std::string fifo = (directorio.ruta() / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0666), 0);
  struct stat estado {};
  for (const std::string& ruta : {directorio.ruta().string(), fifo, std::string("/dev/null")}) {
    EXPECT_EQ(abrirArchivoRegular(ruta.c_str(), O_RDONLY, &estado), -1) << ruta;
  }
  EXPECT_EQ(abrirArchivoRegular(fifo.c_str(), O_WRONLY, &estado), -1);
  EXPECT_EQ(abrirSinEsperar(fifo.c_str(), O_WRONLY, &estado), -1);
  const int lector = abrirSinEsperar(fifo.c_str(), O_RDONLY, &estado);
  ASSERT_GE(lector, 0);
  EXPECT_TRUE(S_ISFIFO(estado.st_mode));
  const int escritor = abrirSinEsperar(fifo.c_str(), O_WRONLY, &estado);
  ASSERT_GE(escritor, 0);
  // Blocking again: the bytes come through whole.
  EXPECT_EQ(escribirCompleto(escritor, "abc", 3, EN_LA_POSICION_ACTUAL), 3u);
  char leidos[8];
  EXPECT_EQ(leerCompleto(lector, leidos, 3, EN_LA_POSICION_ACTUAL), 3);
  EXPECT_EQ(std::string(leidos, 3), "abc");
  close(escritor);
  close(lector);
  // A read that fails is told apart from the end of a file.
  const int deDirectorio = open(directorio.ruta().c_str(), O_RDONLY);
  ASSERT_GE(deDirectorio, 0);
  EXPECT_EQ(leerCompleto(deDirectorio, leidos, sizeof leidos, EN_LA_POSICION_ACTUAL), -1);
  EXPECT_EQ(leerCompleto(deDirectorio, leidos, sizeof leidos, 0), -1);
  close(deDirectorio);
}

// A file that takes no byte, and one that takes only part of them: the
// count is what reached the file, and that much is in it.
TEST(Descriptores, EscrituraCortadaDiceCuantoLlego) {
  std::vector<char> bytes(100000, 'x');
  if (fs::exists("/dev/full")) {
    const int lleno = open("/dev/full", O_WRONLY);
    ASSERT_GE(lleno, 0);
    EXPECT_EQ(escribirCompleto(lleno, bytes.data(), bytes.size(), EN_LA_POSICION_ACTUAL), 0u);
    close(lleno);
  }
  pruebas::DirectorioTemporal directorio;
  const std::string ruta = (directorio.ruta() / "cortado").string();
  struct stat estado {};
  const int descriptor = abrirArchivoRegular(ruta.c_str(), O_WRONLY | O_CREAT, &estado);
  ASSERT_GE(descriptor, 0);
  rlimit antes{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &antes), 0);
  const auto senal = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limite = antes;
  limite.rlim_cur = 12345;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
  const std::size_t hechos = escribirCompleto(descriptor, bytes.data(), bytes.size(), 1000);
  const std::size_t otros = escribirCompleto(descriptor, bytes.data(), 10, 20000);
  setrlimit(RLIMIT_FSIZE, &antes);
  std::signal(SIGXFSZ, senal);
  close(descriptor);
  EXPECT_EQ(hechos, 12345u - 1000u);
  EXPECT_EQ(otros, 0u);
  EXPECT_EQ(fs::file_size(ruta), 12345u);
}

}  // namespace
}  // namespace atractores

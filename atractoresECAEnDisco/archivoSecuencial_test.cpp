// The scratch files of the level sweep: what is appended, through buffers
// smaller and larger than the file, reads back in any range, flushed or not;
// writes that do not reach the disk show in the flush and fail every read.
#include "atractoresECAEnDisco/archivoSecuencial.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "pruebas/soporte.h"

namespace atractores::disco {
namespace {

namespace fs = std::filesystem;

TEST(ArchivoSecuencial, LoAgregadoSeLeePorTramos) {
  for (std::size_t memoria : {8U, 12U, 4096U, 1U << 20}) {
    pruebas::DirectorioTemporal directorio;
    const std::string ruta = (directorio.ruta() / "f.bin").string();
    ArchivoSecuencial* archivo = abrirArchivoSecuencial(ruta.c_str(), memoria);
    ASSERT_NE(archivo, nullptr);
    std::vector<std::uint32_t> esperados;
    std::uint64_t desde = 0;
    for (std::uint32_t tramo = 1; tramo <= 6; ++tramo) {
      // A range is appended while the ranges before it are read back.
      for (std::uint32_t i = 0; i < tramo * 700; ++i) {
        const std::uint32_t valor = tramo * 100000 + i;
        agregarAArchivoSecuencial(archivo, &valor, sizeof valor);
        esperados.push_back(valor);
      }
      // And a run of many at once, larger than some buffers.
      std::vector<std::uint32_t> tanda(tramo * 300);
      for (std::uint32_t i = 0; i < tanda.size(); ++i) {
        tanda[i] = tramo * 200000 + i;
      }
      agregarAArchivoSecuencial(archivo, tanda.data(), tanda.size() * sizeof(std::uint32_t));
      esperados.insert(esperados.end(), tanda.begin(), tanda.end());
      ASSERT_EQ(tamanoDeArchivoSecuencial(archivo), esperados.size() * 4);
      // The range read back before the flush, part from the disk and part
      // from the buffer, and after it, from the disk alone; and its last
      // value alone, which may still wait in the buffer.
      for (int vaciado = 0; vaciado < 2; ++vaciado) {
        if (vaciado == 1) {
          ASSERT_EQ(vaciarArchivoSecuencial(archivo), 1);
        }
        const std::uint64_t hasta = tamanoDeArchivoSecuencial(archivo);
        std::vector<std::uint32_t> leidos((hasta - desde) / 4);
        ASSERT_EQ(leerDeArchivoSecuencial(archivo, desde, leidos.data(), hasta - desde), 1);
        EXPECT_TRUE(std::equal(leidos.begin(), leidos.end(), esperados.begin() + static_cast<long>(desde / 4)))
            << "buffer " << memoria << " range " << tramo << " flushed " << vaciado;
        std::uint32_t ultimo = 0;
        ASSERT_EQ(leerDeArchivoSecuencial(archivo, hasta - 4, &ultimo, sizeof ultimo), 1);
        EXPECT_EQ(ultimo, esperados.back()) << "buffer " << memoria << " range " << tramo;
      }
      desde = tamanoDeArchivoSecuencial(archivo);
      // One value more, waiting in the buffer: it reads back, and nothing
      // beyond it does.
      const std::uint32_t otro = tramo;
      agregarAArchivoSecuencial(archivo, &otro, sizeof otro);
      esperados.push_back(otro);
      std::uint32_t leido = 0;
      ASSERT_EQ(leerDeArchivoSecuencial(archivo, desde, &leido, sizeof leido), 1);
      EXPECT_EQ(leido, otro);
      EXPECT_EQ(leerDeArchivoSecuencial(archivo, desde, &leido, 2 * sizeof leido), 0);
    }
    ASSERT_EQ(vaciarArchivoSecuencial(archivo), 1);
    std::uint32_t fuera;
    EXPECT_EQ(leerDeArchivoSecuencial(archivo, tamanoDeArchivoSecuencial(archivo), &fuera, sizeof fuera), 0);
    cerrarArchivoSecuencial(archivo);
    EXPECT_EQ(fs::file_size(ruta), esperados.size() * 4);
  }
}

TEST(ArchivoSecuencial, EscrituraQueNoLlegaAlDiscoSeInforma) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  ArchivoSecuencial* archivo = abrirArchivoSecuencial("/dev/full", 64);
  ASSERT_NE(archivo, nullptr);
  for (std::uint64_t k = 0; k < 100; ++k) {
    agregarAArchivoSecuencial(archivo, &k, sizeof k);
  }
  EXPECT_EQ(vaciarArchivoSecuencial(archivo), 0);
  std::uint64_t valor;
  EXPECT_EQ(leerDeArchivoSecuencial(archivo, 0, &valor, sizeof valor), 0);
  EXPECT_EQ(vaciarArchivoSecuencial(archivo), 0);  // it stays failed
  cerrarArchivoSecuencial(archivo);

  pruebas::DirectorioTemporal directorio;
  fs::create_directory(directorio.ruta() / "d");
  EXPECT_EQ(abrirArchivoSecuencial((directorio.ruta() / "d").c_str(), 64), nullptr);
}

}  // namespace
}  // namespace atractores::disco

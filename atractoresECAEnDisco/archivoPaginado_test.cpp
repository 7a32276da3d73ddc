// The paged file layer against a plain byte array: random positioned reads
// and writes, streams over several pages and runs written straight to the
// disk, through caches of a few slots (so that pages are displaced and
// read back all the time) must read what was written and leave on disk
// exactly what was written. Write-backs that fail must show.
#include "atractoresECAEnDisco/archivoPaginado.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "pruebas/soporte.h"

namespace atractores::disco {
namespace {

namespace fs = std::filesystem;
using pruebas::DirectorioTemporal;

std::string ruta(const DirectorioTemporal& directorio, const char* nombre) {
  return (directorio.ruta() / nombre).string();
}

// The expected file: bytes written so far, zeros where nothing was.
struct Modelo {
  std::string bytes;
  void escribir(std::uint64_t posicion, std::uint64_t valor) {
    if (bytes.size() < posicion + 8) {
      bytes.resize(posicion + 8, '\0');
    }
    std::memcpy(bytes.data() + posicion, &valor, 8);
  }
  bool leer(std::uint64_t posicion, std::uint64_t* valor) const {
    if (posicion + 8 > bytes.size()) {
      return false;
    }
    std::memcpy(valor, bytes.data() + posicion, 8);
    return true;
  }
};

TEST(ArchivoPaginado, LecturasYEscriturasAlAzarComoUnArreglo) {
  for (std::uint32_t ranuras : {1U, 2U, 3U, 8U, 64U}) {
    DirectorioTemporal directorio;
    const std::string nombre = ruta(directorio, "f.bin");
    ArchivoPaginado* archivo = abrirArchivoPaginado(nombre.c_str(), ranuras);
    ASSERT_NE(archivo, nullptr);
    Modelo modelo;
    std::mt19937_64 azar(ranuras);
    const std::uint64_t limite = 20 * BYTES_POR_PAGINA;
    for (int paso = 0; paso < 20000; ++paso) {
      std::uint64_t posicion = azar() % (modelo.bytes.size() + 64 < limite ? modelo.bytes.size() + 64 : limite);
      posicion -= posicion % 8;
      buscarEnArchivoPaginado(archivo, posicion);
      const std::uint64_t eleccion = azar() % 128;
      if (eleccion == 0) {
        // A stream over several pages: runs of slots go back in one write.
        for (std::uint64_t k = 0; k < 1500 && posicion + 8 * k < limite; ++k) {
          ASSERT_EQ(escribirRegistro(archivo, posicion + k), 1);
          modelo.escribir(posicion + 8 * k, posicion + k);
        }
      } else if (eleccion == 1) {
        // A run straight to the disk, over pages that may be cached and
        // hold writes, from inside a page and up to three pages long.
        std::vector<std::uint64_t> valores(1 + azar() % (3 * BYTES_POR_PAGINA / 8));
        for (std::uint64_t k = 0; k < valores.size() && posicion + 8 * k < limite; ++k) {
          valores[k] = azar();
          modelo.escribir(posicion + 8 * k, valores[k]);
        }
        valores.resize(std::min<std::uint64_t>(valores.size(), (limite - posicion) / 8));
        ASSERT_EQ(escribirRegistrosEnDisco(archivo, valores.data(), valores.size()), 1);
        ASSERT_EQ(posicionEnArchivoPaginado(archivo), posicion + 8 * valores.size());
      } else if (eleccion % 2 == 0) {
        const std::uint64_t valor = azar();
        ASSERT_EQ(escribirRegistro(archivo, valor), 1);
        modelo.escribir(posicion, valor);
        ASSERT_EQ(posicionEnArchivoPaginado(archivo), posicion + 8);
      } else {
        std::uint64_t leido = 12345;
        std::uint64_t esperado = 12345;
        const bool hay = modelo.leer(posicion, &esperado);
        ASSERT_EQ(leerRegistro(archivo, &leido), hay ? 1 : 0) << "ranuras " << ranuras << " paso " << paso;
        ASSERT_EQ(leido, esperado) << "ranuras " << ranuras << " paso " << paso << " posicion " << posicion;
        ASSERT_EQ(posicionEnArchivoPaginado(archivo), hay ? posicion + 8 : posicion);
      }
    }
    EXPECT_EQ(archivoPaginadoHaFallado(archivo), 0);
    ASSERT_EQ(cerrarArchivoPaginado(archivo), 1);
    EXPECT_EQ(pruebas::leerBytes(nombre), modelo.bytes) << "ranuras " << ranuras;
  }
}

TEST(ArchivoPaginado, VaciarDejaEnDiscoLoEscritoYLaCacheSigueValiendo) {
  DirectorioTemporal directorio;
  const std::string nombre = ruta(directorio, "f.bin");
  ArchivoPaginado* archivo = abrirArchivoPaginado(nombre.c_str(), 4);
  std::vector<std::uint64_t> esperados;
  for (std::uint64_t k = 0; k < 3000; ++k) {
    ASSERT_EQ(escribirRegistro(archivo, k * 7), 1);
    esperados.push_back(k * 7);
  }
  ASSERT_EQ(vaciarArchivoPaginado(archivo), 1);
  EXPECT_EQ(pruebas::leerRegistros(nombre), esperados);
  buscarEnArchivoPaginado(archivo, 8 * 2999);
  std::uint64_t valor = 0;
  ASSERT_EQ(leerRegistro(archivo, &valor), 1);
  EXPECT_EQ(valor, 2999U * 7);
  EXPECT_EQ(leerRegistro(archivo, &valor), 0);  // the end of the file
  cerrarArchivoPaginado(archivo);
}

TEST(ArchivoPaginado, AbrirTruncaOConservaYFallaSobreUnDirectorio) {
  DirectorioTemporal directorio;
  const std::string nombre = ruta(directorio, "f.bin");
  pruebas::escribirRegistros(nombre, {5, 6, 7});
  ArchivoPaginado* conservado = abrirArchivoPaginado(nombre.c_str(), 2, false);
  buscarEnArchivoPaginado(conservado, 16);
  std::uint64_t valor = 0;
  ASSERT_EQ(leerRegistro(conservado, &valor), 1);
  EXPECT_EQ(valor, 7U);
  cerrarArchivoPaginado(conservado);
  ArchivoPaginado* truncado = abrirArchivoPaginado(nombre.c_str(), 2);
  EXPECT_EQ(leerRegistro(truncado, &valor), 0);
  cerrarArchivoPaginado(truncado);
  EXPECT_EQ(fs::file_size(nombre), 0U);

  fs::create_directory(directorio.ruta() / "d");
  EXPECT_EQ(abrirArchivoPaginado(ruta(directorio, "d").c_str(), 2), nullptr);
  EXPECT_EQ(abrirArchivoPaginado(ruta(directorio, "no/existe").c_str(), 2), nullptr);
  // Nor anything but a regular file: a device would take the bytes and
  // keep none, a FIFO would be waited on.
  ASSERT_EQ(mkfifo(ruta(directorio, "fifo").c_str(), 0666), 0);
  for (const std::string& otro : {std::string("/dev/null"), std::string("/dev/zero"), ruta(directorio, "fifo")}) {
    EXPECT_EQ(abrirArchivoPaginado(otro.c_str(), 2), nullptr) << otro;
  }
}

// A regular file whose every write fails, as on a full disk: its
// descriptor replaced by one of /dev/full.
ArchivoPaginado* abrirEnDiscoLleno(const DirectorioTemporal& directorio) {
  ArchivoPaginado* archivo = abrirArchivoPaginado(ruta(directorio, "lleno.bin").c_str(), 1);
  const int lleno = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (archivo == nullptr || lleno < 0 || dup2(lleno, archivo->descriptor) < 0) {
    ADD_FAILURE() << "no file on a full disk";
  }
  close(lleno);
  return archivo;
}

// A full disk takes no byte: every write-back fails. Whether the failure
// comes when a page is displaced or at the flush, no later access passes
// for done and the flush and the close say so.
TEST(ArchivoPaginado, EscrituraQueNoLlegaAlDiscoSeInforma) {
  if (!fs::exists("/dev/full")) {
    GTEST_SKIP() << "no /dev/full";
  }
  DirectorioTemporal directorio;
  {
    ArchivoPaginado* archivo = abrirEnDiscoLleno(directorio);
    ASSERT_NE(archivo, nullptr);
    ASSERT_EQ(escribirRegistro(archivo, 1), 1);  // only in the cache so far
    EXPECT_EQ(vaciarArchivoPaginado(archivo), 0);
    EXPECT_EQ(archivoPaginadoHaFallado(archivo), 1);
    std::uint64_t valor;
    buscarEnArchivoPaginado(archivo, 0);
    EXPECT_EQ(leerRegistro(archivo, &valor), 0);
    EXPECT_EQ(escribirRegistro(archivo, 2), 0);
    EXPECT_EQ(cerrarArchivoPaginado(archivo), 0);
  }
  {
    // A run straight to the disk fails at once, and so does the file.
    ArchivoPaginado* archivo = abrirEnDiscoLleno(directorio);
    const std::uint64_t valores[3] = {1, 2, 3};
    EXPECT_EQ(escribirRegistrosEnDisco(archivo, valores, 3), 0);
    EXPECT_EQ(archivoPaginadoHaFallado(archivo), 1);
    EXPECT_EQ(escribirRegistrosEnDisco(archivo, valores, 3), 0);
    EXPECT_EQ(cerrarArchivoPaginado(archivo), 0);
  }
  {
    ArchivoPaginado* archivo = abrirEnDiscoLleno(directorio);
    int escritos = 0;
    for (std::uint64_t k = 0; k < 2 * BYTES_POR_PAGINA / 8 && escribirRegistro(archivo, k) == 1; ++k) {
      ++escritos;
    }
    // The first page is displaced by the first record of the second one,
    // and that write is the first to fail.
    EXPECT_EQ(escritos, static_cast<int>(BYTES_POR_PAGINA / 8));
    EXPECT_EQ(cerrarArchivoPaginado(archivo), 0);
  }
}

TEST(ArchivoPaginado, LosArchivosAbiertosSeEscribenAlCerrarlosTodos) {
  DirectorioTemporal directorio;
  const std::string a = ruta(directorio, "a.bin");
  const std::string b = ruta(directorio, "b.bin");
  ArchivoPaginado* primero = abrirArchivoPaginado(a.c_str(), 3);
  ArchivoPaginado* segundo = abrirArchivoPaginado(b.c_str(), 3);
  for (std::uint64_t k = 0; k < 1000; ++k) {
    escribirRegistro(primero, k);
    escribirRegistro(segundo, 0xFEDCBA9876543210ULL - k);
  }
  cerrarArchivosPaginadosAbiertos();
  const auto registrosA = pruebas::leerRegistros(a);
  const auto registrosB = pruebas::leerRegistros(b);
  ASSERT_EQ(registrosA.size(), 1000U);
  ASSERT_EQ(registrosB.size(), 1000U);
  for (std::uint64_t k = 0; k < 1000; ++k) {
    EXPECT_EQ(registrosA[k], k);
    EXPECT_EQ(registrosB[k], 0xFEDCBA9876543210ULL - k);
  }
}

}  // namespace
}  // namespace atractores::disco

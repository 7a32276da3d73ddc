/*
 * Checks both lookups on real files in temporary directories: the offset and membership answer for
 * present, repeated and absent values, the caller's position afterwards, whether at the end or in
 * the middle of the file, and a last record cut short.
 */
#include "atractoresECAEnDisco/arregloEnArchivo.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "libAtractores/utilidades.h"
#include "pruebas/soporte.h"

namespace atractores::disco {
namespace {

TEST(ArchivoTipoArreglo, ContieneYPosicionConLaPosicionDelLlamadorRestituida) {
  // Offsets are 8 times the record index: in {4, 9, 2, 9} the first 9 is record 1, so 8 is
  // expected, not 24. VALOR_NULO is found like an ordinary value.
  const struct {
    std::vector<std::uint64_t> registros;
    std::uint64_t valor;
    std::uint64_t posicion;  // the expected result
  } casos[] = {
      {{}, 0, POSICION_AUSENTE},
      {{4}, 4, 0},
      {{4, 9, 2}, 7, POSICION_AUSENTE},
      {{4, 9, 2, 9}, 9, 8},
      {{1, 2, VALOR_NULO}, VALOR_NULO, 16},
      {{1, 2, 3}, POSICION_AUSENTE, POSICION_AUSENTE},
      {std::vector<std::uint64_t>(1500, 6), 6, 0},
  };
  for (const auto& caso : casos) {
    pruebas::DirectorioTemporal directorio;
    const std::string ruta = (directorio.ruta() / "a.bin").string();
    // Two slots, so that a long file is scanned through displaced pages.
    ArchivoPaginado* archivo = abrirArchivoPaginado(ruta.c_str(), 2);
    std::vector<std::uint64_t> largo = caso.registros;
    for (std::uint64_t r : caso.registros) {
      escribirRegistro(archivo, r);
    }
    const std::uint64_t fin = posicionEnArchivoPaginado(archivo);
    EXPECT_EQ(posicionDeElementoEnArchivoTipoArreglo(archivo, caso.valor), caso.posicion) << caso.valor;
    EXPECT_EQ(posicionEnArchivoPaginado(archivo), fin);
    EXPECT_EQ(archivoTipoArregloContiene(archivo, caso.valor), caso.posicion != POSICION_AUSENTE ? 1 : 0);
    EXPECT_EQ(posicionEnArchivoPaginado(archivo), fin);
    // The next append lands behind the last record.
    escribirRegistro(archivo, 77);
    largo.push_back(77);
    // Closed before the contents are read back by path, since appended records may still be only
    // in the pages held in memory.
    cerrarArchivoPaginado(archivo);
    EXPECT_EQ(pruebas::leerRegistros(ruta), largo);
  }
}

TEST(ArchivoTipoArreglo, PosicionEnMedioDelArchivoSeRestituye) {
  pruebas::DirectorioTemporal directorio;
  const std::string ruta = (directorio.ruta() / "a.bin").string();
  ArchivoPaginado* archivo = abrirArchivoPaginado(ruta.c_str(), 2);
  for (std::uint64_t r : {10, 11, 12}) {
    escribirRegistro(archivo, r);
  }
  // Offset 8 is neither the start nor the end, so a lookup that left the position at either would
  // be noticed.
  buscarEnArchivoPaginado(archivo, 8);
  EXPECT_EQ(posicionDeElementoEnArchivoTipoArreglo(archivo, 12), 16U);
  EXPECT_EQ(posicionEnArchivoPaginado(archivo), 8U);
  cerrarArchivoPaginado(archivo);
}

TEST(ArchivoTipoArreglo, TrozoFinalIncompletoNuncaSeCompara) {
  pruebas::DirectorioTemporal directorio;
  const auto ruta = directorio.ruta() / "a.bin";
  pruebas::escribirRegistros(ruta, {3, 5});
  {
    // Four more bytes: the low half of the value 8.
    std::ofstream(ruta, std::ios::binary | std::ios::app).write("\x08\0\0\0", 4);
  }
  ArchivoPaginado* archivo = abrirArchivoPaginado(ruta.c_str(), 2, false);
  // The file is 20 bytes long: two records and a piece that would equal 8 if it were padded with
  // zeros.
  EXPECT_EQ(archivoTipoArregloContiene(archivo, 8), 0);
  EXPECT_EQ(posicionDeElementoEnArchivoTipoArreglo(archivo, 8), POSICION_AUSENTE);
  // The last whole record is still found after two scans that ran into the short piece.
  EXPECT_EQ(posicionDeElementoEnArchivoTipoArreglo(archivo, 5), 8U);
  cerrarArchivoPaginado(archivo);
}

}  // namespace
}  // namespace atractores::disco

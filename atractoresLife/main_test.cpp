// The program as a user runs it: console output byte for byte and the
// result directory at sides 3 and 4, and a rerun. Hostile
// arguments, full disks, killed runs, a file in the way of the results and
// memory that runs out are run for every program in pruebas/programas.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "pruebas/referencias.h"
#include "pruebas/soporte.h"

namespace {

namespace fs = std::filesystem;
using pruebas::DirectorioTemporal;
using pruebas::ejecutar;
using pruebas::leerRegistros;

const std::string programa = RUTA_DE_ATRACTORES_LIFE;

std::string encabezados(const std::string& lado) {
  return std::string("\nlongitudDeLadoDeAutomata = ").append(lado).append("\n\n-----REGLA LIFE-----\n");
}

constexpr const char* mensajesCorrectos = pruebas::MENSAJES_DE_ARCHIVOS_ESCRITOS;

TEST(ProgramaLife, CorridaDeTresPorTresYSuRepeticion) {
  DirectorioTemporal directorio;
  const std::string esperado = pruebas::componerBannerDeLife(3) + encabezados("3") + mensajesCorrectos +
                               "\n-----ATRACTORES-----\nHay 127 atractores\n";
  // Both runs share one directory. The second finds the files already there and must print the
  // same text and succeed again.
  for (int corrida = 0; corrida < 2; ++corrida) {
    const auto resultado = ejecutar(programa, {"3"}, directorio.ruta());
    EXPECT_EQ(resultado.estado, 0);
    EXPECT_EQ(resultado.salida, esperado);
  }
  std::vector<fs::path> entradas;
  for (const auto& entrada : fs::recursive_directory_iterator(directorio.ruta())) {
    // Relative paths keep the expected list independent of where the temporary directory lies.
    entradas.push_back(fs::relative(entrada.path(), directorio.ruta()));
  }
  // Directory iteration has no specified order, so the entries are sorted before being compared.
  std::sort(entradas.begin(), entradas.end());
  EXPECT_EQ(entradas, (std::vector<fs::path>{"resultados", "resultados/n3", "resultados/n3/rLIFE",
                                             "resultados/n3/rLIFE/atractores.atr",
                                             "resultados/n3/rLIFE/atractores.met", "resultados/n3/rLIFE/niveles.niv",
                                             "resultados/n3/rLIFE/nodosSiguientes.nod"}));
  const fs::path dir = directorio.ruta() / "resultados/n3/rLIFE";
  // 512 nodes at 8 bytes each. The level file has the same size because it also holds one value
  // per node.
  EXPECT_EQ(fs::file_size(dir / "nodosSiguientes.nod"), 4096U);
  EXPECT_EQ(fs::file_size(dir / "niveles.niv"), 4096U);
  // One 8-byte count, then a length and an offset, 16 bytes, for each of the 127 attractors.
  EXPECT_EQ(fs::file_size(dir / "atractores.met"), 8U + 16 * 127);
  // Each attractor is a single node here, so there are as many values as attractors.
  EXPECT_EQ(fs::file_size(dir / "atractores.atr"), 8U * 127);
  EXPECT_EQ(leerRegistros(dir / "nodosSiguientes.nod")[56], 511U);
}

// "4xyz" reads as 4, as the "%u" conversion does.
TEST(ProgramaLife, CorridaDeCuatroPorCuatroConLetrasTrasElNumero) {
  DirectorioTemporal directorio;
  const auto resultado = ejecutar(programa, {"4xyz"}, directorio.ruta());
  EXPECT_EQ(resultado.estado, 0);
  EXPECT_EQ(resultado.salida, pruebas::componerBannerDeLife(4) + encabezados("4") + mensajesCorrectos +
                                  "\n-----ATRACTORES-----\nHay 345 atractores\n");
  const fs::path dir = directorio.ruta() / "resultados/n4/rLIFE";
  // 65536 nodes at 8 bytes each, 524288 in total.
  EXPECT_EQ(fs::file_size(dir / "nodosSiguientes.nod"), 8U << 16);
  const auto niveles = leerRegistros(dir / "niveles.niv");
  ASSERT_EQ(niveles.size(), 65536U);
  EXPECT_EQ(*std::max_element(niveles.begin(), niveles.end()), 9U);
  const auto metadatos = leerRegistros(dir / "atractores.met");
  // The count sits at index 0, and attractor a has its length at 2a + 1 and its offset at 2a + 2.
  ASSERT_EQ(metadatos.size(), 1U + 2 * 345);
  EXPECT_EQ(metadatos[0], 345U);
  // For the last attractor, a = 344, the length is at 689 and the offset at 690. Its start plus 8
  // bytes per node must be exactly the end of the file, with no gap or surplus.
  EXPECT_EQ(fs::file_size(dir / "atractores.atr"), metadatos[2 * 345] + 8 * metadatos[2 * 345 - 1]);
  EXPECT_EQ(fs::file_size(dir / "atractores.atr"), 8U * 1245);
}

}  // namespace

// The rule of a directory's name, and the successors checked against it:
// the ring's compiled rule against the cell-by-cell successor of the ring
// program's record on every rule, and Life's row table against Life's
// cell-by-cell successor.
#include "resumenDeAtractores/reglaDelDirectorio.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atractoresECA/diagramaDeAtractores.h"
#include "atractoresLife/diagramaDeAtractores.h"
#include "pruebas/soporte.h"

namespace atractores::resumen {
namespace {

using pruebas::capturarSalida;

TEST(ReglaDelDirectorio, NombresQueNombranUnaRegla) {
  const struct {
    const char* directorio;
    TipoDeRegla tipo;
    std::uint32_t tamano, numero;
  } casos[] = {
      {"resultados/n8/r30", TipoDeRegla::ANILLO, 8, 30},
      {"resultados/n24/r255/", TipoDeRegla::ANILLO, 24, 255},
      {"/tmp/x/n3/r0//", TipoDeRegla::ANILLO, 3, 0},
      {"n12/r110", TipoDeRegla::ANILLO, 12, 110},
      {"resultados/n5/rLIFE", TipoDeRegla::LIFE, 5, 0},
      {"n3/rLIFE/", TipoDeRegla::LIFE, 3, 0},
      {"resultados/n8/r256", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/r030", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n08/r30", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/r-1", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/r", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n/r30", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/rlife", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n8/r30x", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/m8/r30", TipoDeRegla::NINGUNA, 0, 0},
      {"resultados/n1234567/r30", TipoDeRegla::NINGUNA, 0, 0},
      {"r30", TipoDeRegla::NINGUNA, 0, 0},
      {"danado", TipoDeRegla::NINGUNA, 0, 0},
      {"", TipoDeRegla::NINGUNA, 0, 0},
      {"/", TipoDeRegla::NINGUNA, 0, 0},
  };
  for (const auto& caso : casos) {
    const ReglaDelDirectorio regla = leerReglaDelDirectorio(caso.directorio);
    EXPECT_EQ(regla.tipo, caso.tipo) << caso.directorio;
    if (caso.tipo != TipoDeRegla::NINGUNA) {
      EXPECT_EQ(regla.tamano, caso.tamano) << caso.directorio;
      EXPECT_EQ(regla.numero, caso.numero) << caso.directorio;
    }
  }
}

// A record that holds only what the check reads: the cells and the successors.
struct Sucesores {
  explicit Sucesores(std::uint32_t celdas, std::vector<std::uint32_t> valores) : tabla(std::move(valores)) {
    r.numeroDeCeldas = celdas;
    r.numeroDeNodos = tabla.size();
    r.idDeNodosSiguientes = tabla.data();
  }
  std::vector<std::uint32_t> tabla;
  ResultadosDeAtractores r{};
};

// The successors of ring rule `numero` on `n` cells, cell by cell.
std::vector<std::uint32_t> sucesoresDeAnillo(std::uint32_t n, std::uint32_t numero) {
  eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(n);
  eca::establecerRegla(d, numero);
  calcularTransicionesCeldaPorCelda(d);
  std::vector<std::uint32_t> sucesores(d->idDeNodosSiguientes, d->idDeNodosSiguientes + d->numeroDeNodos);
  eca::liberarDiagramaDeAtractores(d);
  return sucesores;
}

// Every rule on rings of 3 to 8 cells: its own successors are accepted under
// its own name; under the name of each rule that differs in one entry of
// the table, they are refused at the first node where the two rules differ,
// with that rule's successor.
TEST(ReglaDelDirectorio, CadaReglaDelAnilloContraLaDeCeldaPorCelda) {
  for (std::uint32_t n = 3; n <= 8; ++n) {
    std::vector<std::vector<std::uint32_t>> porRegla;
    for (std::uint32_t numero = 0; numero < 256; ++numero) {
      porRegla.push_back(sucesoresDeAnillo(n, numero));
    }
    for (std::uint32_t numero = 0; numero < 256; ++numero) {
      Sucesores s(n, porRegla[numero]);
      for (std::uint32_t otra : {numero, numero ^ 1, numero ^ 2, numero ^ 4, numero ^ 8, numero ^ 16, numero ^ 32,
                                 numero ^ 64, numero ^ 128}) {
        const std::string directorio = "resultados/n" + std::to_string(n) + "/r" + std::to_string(otra);
        const ReglaDelDirectorio regla = leerReglaDelDirectorio(directorio.c_str());
        ASSERT_TRUE(sePuedeComprobarLaRegla(regla));
        int correcto = -1;
        const std::string salida =
            capturarSalida([&] { correcto = comprobarReglaDelDirectorio(directorio.c_str(), &s.r, regla); });
        const std::vector<std::uint32_t>& esperados = porRegla[otra];
        std::size_t k = 0;
        while (k < esperados.size() && esperados[k] == s.tabla[k]) {
          ++k;
        }
        if (k == esperados.size()) {
          EXPECT_EQ(correcto, 1) << "n " << n << " rule " << numero << " as " << otra;
          EXPECT_EQ(salida, "");
          continue;
        }
        EXPECT_EQ(correcto, 0) << "n " << n << " rule " << numero << " as " << otra;
        EXPECT_EQ(salida, directorio + "/nodosSiguientes.nod, registro " + std::to_string(k) + ": el sucesor del nodo " +
                              std::to_string(k) + " es " + std::to_string(s.tabla[k]) + "; la regla " +
                              std::to_string(otra) + " da " + std::to_string(esperados[k]) + ".\n");
      }
    }
  }
}

// Life on 3 x 3 and 4 x 4: the cell-by-cell successors are accepted; one
// successor changed is refused at its node, with Life's successor.
TEST(ReglaDelDirectorio, LifeContraLaDeCeldaPorCelda) {
  for (std::uint32_t lado : {3u, 4u}) {
    life::DiagramaDeAtractoresBidimensional* d = life::nuevoDiagramaDeAtractores(lado);
    life::establecerRegla(d, life::NUMERO_DE_REGLA_LIFE);
    std::vector<std::uint32_t> sucesores;
    for (d->indiceDeAutomataActual = 0; d->indiceDeAutomataActual < d->numeroDeNodos; ++d->indiceDeAutomataActual) {
      life::establecerPermutacionDeAutomataActual(d);
      life::calcularTransicionDeAutomataActual(d);
      sucesores.push_back(static_cast<std::uint32_t>(d->idDeNodosSiguientes[d->indiceDeAutomataActual]));
    }
    life::liberarDiagramaDeAtractores(d);
    const std::string directorio = "resultados/n" + std::to_string(lado) + "/rLIFE";
    const ReglaDelDirectorio regla = leerReglaDelDirectorio(directorio.c_str());
    ASSERT_TRUE(sePuedeComprobarLaRegla(regla));
    Sucesores buenos(lado * lado, sucesores);
    EXPECT_EQ(capturarSalida([&] { EXPECT_EQ(comprobarReglaDelDirectorio(directorio.c_str(), &buenos.r, regla), 1); }),
              "");
    for (std::uint64_t nodo : {std::uint64_t{0}, std::uint64_t{7}, std::uint64_t{sucesores.size() - 1}}) {
      Sucesores malos(lado * lado, sucesores);
      malos.tabla[nodo] ^= 1;
      const std::string salida =
          capturarSalida([&] { EXPECT_EQ(comprobarReglaDelDirectorio(directorio.c_str(), &malos.r, regla), 0); });
      EXPECT_EQ(salida, directorio + "/nodosSiguientes.nod, registro " + std::to_string(nodo) + ": el sucesor del nodo " +
                            std::to_string(nodo) + " es " + std::to_string(malos.tabla[nodo]) + "; la regla LIFE da " +
                            std::to_string(sucesores[nodo]) + ".\n");
    }
  }
}

// The size comes first: a directory whose files hold another number of cells
// than its name is refused with one line, whatever its successors; names whose
// successors cannot be recomputed get the size check alone.
TEST(ReglaDelDirectorio, CeldasQueNoSonLasDelNombre) {
  const struct {
    const char* directorio;
    std::uint32_t celdas;
    int correcto;
    bool sucesoresComprobables;
    const char* mensaje;
  } casos[] = {
      {"resultados/n8/r0", 3, 0, true,
       "resultados/n8/r0/nodosSiguientes.nod: el tamaño, 64 bytes, da N = 3 celdas, pero el directorio n8/r0 es de 8 "
       "celdas.\n"},
      {"resultados/n4/rLIFE/", 9, 0, true,
       "resultados/n4/rLIFE/nodosSiguientes.nod: el tamaño, 4096 bytes, da N = 9 celdas, pero el directorio n4/rLIFE "
       "es de 4 x 4 = 16 celdas.\n"},
      {"resultados/n7/rLIFE", 2, 0, false,
       "resultados/n7/rLIFE/nodosSiguientes.nod: el tamaño, 32 bytes, da N = 2 celdas, pero el directorio n7/rLIFE es "
       "de 7 x 7 = 49 celdas.\n"},
      {"resultados/n1/r30", 1, 1, false, ""},
      {"resultados/n2/rLIFE", 4, 1, false, ""},
  };
  for (const auto& caso : casos) {
    Sucesores s(caso.celdas, std::vector<std::uint32_t>(std::size_t{1} << caso.celdas, 0));
    const ReglaDelDirectorio regla = leerReglaDelDirectorio(caso.directorio);
    int correcto = -1;
    const std::string salida =
        capturarSalida([&] { correcto = comprobarReglaDelDirectorio(caso.directorio, &s.r, regla); });
    EXPECT_EQ(correcto, caso.correcto) << caso.directorio;
    EXPECT_EQ(salida, caso.mensaje);
    EXPECT_EQ(sePuedeComprobarLaRegla(regla), caso.sucesoresComprobables) << caso.directorio;
  }
}

}  // namespace
}  // namespace atractores::resumen

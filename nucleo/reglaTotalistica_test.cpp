// The text of Life-like rules, their duals, and the row table against the
// successor of the definition on every grid of the small tori.
#include "nucleo/reglaTotalistica.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace atractores {
namespace {

TEST(ReglaTotalistica, NombresDeReglasTotalisticas) {
  const struct {
    const char* texto;
    bool aceptado;
    const char* nombre;
  } casos[] = {
      {"B3/S23", true, "B3/S23"},
      {"b3/s23", true, "B3/S23"},
      {"B63/S32", true, "B36/S23"},
      {"B/S", true, "B/S"},
      {"B012345678/S012345678", true, "B012345678/S012345678"},
      {"B3/S", true, "B3/S"},
      {"B/S8", true, "B/S8"},
      {"", false, ""},
      {"B3", false, ""},
      {"B3/", false, ""},
      {"B3/23", false, ""},
      {"3/23", false, ""},
      {"B9/S23", false, ""},
      {"B33/S23", false, ""},
      {"B3/S23 ", false, ""},
      {" B3/S23", false, ""},
      {"B3/S2x", false, ""},
      {"B3S23", false, ""},
      {"B3/S23/", false, ""},
      {"S23/B3", false, ""},
  };
  for (const auto& caso : casos) {
    ReglaTotalistica regla{};
    EXPECT_EQ(leerReglaTotalistica(caso.texto, &regla), caso.aceptado ? 1 : 0) << caso.texto;
    if (caso.aceptado) {
      EXPECT_EQ(nombreDeReglaTotalistica(regla), caso.nombre) << caso.texto;
    }
  }
  ReglaTotalistica life{};
  ASSERT_EQ(leerReglaTotalistica("B3/S23", &life), 1);
  EXPECT_EQ(nombreDeReglaTotalistica(complementarReglaTotalistica(life)), "B0123478/S01234678");
  EXPECT_EQ(tamanoDeClaseTotalistica(life), 2u);
  EXPECT_EQ(nombreDeReglaTotalistica(claseDeReglaTotalistica(life)), "B3/S23");
}

// The dual rule moves the negated grid to the negated successor, so that
// x -> ~x maps the rule's diagram onto the dual's: for a few rules named
// and for every rule of the 2^18 (by number, B0 among them) on every grid of
// the 3 x 3 torus, every 401st rule on every grid of the 4 x 4; and the dual
// of the dual is the rule.
TEST(ReglaTotalistica, ElDualTotalisticoRelabelaLosNodos) {
  std::vector<std::pair<ReglaTotalistica, std::uint32_t>> casos;  // rule, step of the rule numbers at L = 4
  for (const char* texto : {"B3/S23", "B36/S23", "B2/S", "B0/S8", "B1357/S1357", "B/S012345678"}) {
    ReglaTotalistica regla{};
    ASSERT_EQ(leerReglaTotalistica(texto, &regla), 1) << texto;
    casos.emplace_back(regla, 1);
  }
  for (std::uint32_t codigo = 0; codigo < NUMERO_DE_REGLAS_TOTALISTICAS; ++codigo) {
    casos.emplace_back(reglaTotalisticaDeCodigo(codigo), codigo % 401 == 0 ? 1 : 0);
  }
  for (const auto& [regla, enCuatro] : casos) {
    const std::string texto = nombreDeReglaTotalistica(regla);
    ASSERT_EQ(reglaTotalisticaDeCodigo(codigoDeReglaTotalistica(regla)).nacimiento, regla.nacimiento);
    ASSERT_EQ(reglaTotalisticaDeCodigo(codigoDeReglaTotalistica(regla)).supervivencia, regla.supervivencia);
    const ReglaTotalistica dual = complementarReglaTotalistica(regla);
    ASSERT_EQ(codigoDeReglaTotalistica(complementarReglaTotalistica(dual)), codigoDeReglaTotalistica(regla)) << texto;
    ASSERT_EQ((regla.nacimiento & 1) != 0, (dual.supervivencia >> 8 & 1) == 0) << texto;
    for (std::uint32_t lado = 3; lado <= 3 + enCuatro; ++lado) {
      const TablaDeFilas propia = compilarReglaTotalistica(lado, regla);
      const TablaDeFilas deLaDual = compilarReglaTotalistica(lado, dual);
      const std::uint64_t mascara = (std::uint64_t{1} << (lado * lado)) - 1;
      std::uint64_t x = 0;
      while (x <= mascara && sucesorPorFilas(deLaDual, ~x & mascara) == (~sucesorPorFilas(propia, x) & mascara)) {
        ++x;
      }
      ASSERT_GT(x, mascara) << texto << " lado " << lado << " nodo " << x;
    }
  }
}

// The successor of a torus grid cell by cell, from the definition: cell
// (i, j) is bit L*L-1-(i*L+j), its eight neighbours wrap in both directions.
std::uint64_t sucesorPorDefinicion(ReglaTotalistica regla, std::uint32_t lado, std::uint64_t x) {
  const std::uint32_t celdas = lado * lado;
  const auto viva = [&](std::uint32_t i, std::uint32_t j) {
    return (x >> (celdas - 1 - ((i % lado) * lado + (j % lado)))) & 1;
  };
  std::uint64_t y = 0;
  for (std::uint32_t i = 0; i < lado; ++i) {
    for (std::uint32_t j = 0; j < lado; ++j) {
      std::uint32_t vecinas = 0;
      for (std::uint32_t a = lado - 1; a <= lado + 1; ++a) {
        for (std::uint32_t b = lado - 1; b <= lado + 1; ++b) {
          if (a != lado || b != lado) {
            vecinas += static_cast<std::uint32_t>(viva(i + a, j + b));
          }
        }
      }
      const std::uint32_t cuentas = viva(i, j) != 0 ? regla.supervivencia : regla.nacimiento;
      y |= static_cast<std::uint64_t>((cuentas >> vecinas) & 1) << (celdas - 1 - (i * lado + j));
    }
  }
  return y;
}

// Rules that are not intervals of counts, compiled into the row table, give
// the successors of the definition on every grid of the 3 x 3 and 4 x 4 tori
// and on every 97th of the 5 x 5 and every 999,983rd of the 6 x 6.
TEST(ReglaTotalistica, TablaDeFilasDeCualquierReglaTotalistica) {
  for (const char* texto : {"B36/S23", "B1357/S1357", "B0/S8", "B2/S", "B3678/S34678", "B/S02468"}) {
    ReglaTotalistica regla{};
    ASSERT_EQ(leerReglaTotalistica(texto, &regla), 1) << texto;
    for (std::uint32_t lado = 3; lado <= LADO_MAXIMO_DE_FILAS; ++lado) {
      const TablaDeFilas tabla = compilarReglaTotalistica(lado, regla);
      const std::uint64_t paso = lado <= 4 ? 1 : lado == 5 ? 97 : 999983;
      for (std::uint64_t x = 0; x < (std::uint64_t{1} << (lado * lado)); x += paso) {
        ASSERT_EQ(sucesorPorFilas(tabla, x), sucesorPorDefinicion(regla, lado, x))
            << texto << " lado " << lado << " nodo " << x;
      }
    }
  }
}

}  // namespace
}  // namespace atractores

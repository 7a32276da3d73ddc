// The symmetries of the rules against the successors they must relabel, and
// the reading of Life-like rule names.
#include "espacioDeReglas/reglas.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "atractoresECA/diagramaDeAtractores.h"

namespace {

using namespace atractores;
using namespace atractores::espacio;

std::uint64_t invertirBits(std::uint64_t x, std::uint32_t n) {
  std::uint64_t y = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    y |= ((x >> i) & 1) << (n - 1 - i);
  }
  return y;
}

// Reflection and complement are what they claim: the mirrored rule moves the
// mirrored node to the mirrored successor, the complemented rule the negated
// node to the negated successor, for every rule and node of a ring of 7.
TEST(Reglas, ReflexionYComplementoRelabelanLosNodos) {
  constexpr std::uint32_t n = 7;
  const std::uint64_t mascara = (std::uint64_t{1} << n) - 1;
  for (std::uint32_t r = 0; r < NUMERO_DE_REGLAS_ELEMENTALES; ++r) {
    eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(n);
    eca::establecerRegla(d, r);
    const ReglaCompilada propia = compilarRegla(d);
    eca::establecerRegla(d, reflejarRegla(r));
    const ReglaCompilada reflejada = compilarRegla(d);
    eca::establecerRegla(d, complementarRegla(r));
    const ReglaCompilada complementada = compilarRegla(d);
    eca::liberarDiagramaDeAtractores(d);
    for (std::uint64_t x = 0; x <= mascara; ++x) {
      const std::uint64_t y = sucesorPorBits(propia, x);
      ASSERT_EQ(sucesorPorBits(reflejada, invertirBits(x, n)), invertirBits(y, n)) << "regla " << r << " nodo " << x;
      ASSERT_EQ(sucesorPorBits(complementada, ~x & mascara), ~y & mascara) << "regla " << r << " nodo " << x;
    }
  }
}

TEST(Reglas, OchentaYOchoClasesDeUnoDosOCuatro) {
  std::set<std::uint32_t> clases;
  for (std::uint32_t r = 0; r < NUMERO_DE_REGLAS_ELEMENTALES; ++r) {
    EXPECT_EQ(reflejarRegla(reflejarRegla(r)), r) << r;
    EXPECT_EQ(complementarRegla(complementarRegla(r)), r) << r;
    const std::uint32_t clase = claseDeRegla(r);
    EXPECT_LE(clase, r) << r;
    EXPECT_EQ(claseDeRegla(clase), clase) << r;
    EXPECT_EQ(claseDeRegla(reflejarRegla(r)), clase) << r;
    EXPECT_EQ(claseDeRegla(complementarRegla(r)), clase) << r;
    clases.insert(clase);
  }
  EXPECT_EQ(clases.size(), 88u);
  std::uint32_t reglas = 0;
  for (const std::uint32_t clase : clases) {
    reglas += tamanoDeClase(clase);
  }
  EXPECT_EQ(reglas, NUMERO_DE_REGLAS_ELEMENTALES);
  // Classes known from the literature.
  const struct {
    std::uint32_t regla, clase, tamano;
  } conocidas[] = {{30, 30, 4},   {86, 30, 4},   {135, 30, 4},  {149, 30, 4},  {110, 110, 4}, {124, 110, 4},
                   {137, 110, 4}, {193, 110, 4}, {90, 90, 2},   {165, 90, 2},  {204, 204, 1}, {51, 51, 1},
                   {150, 150, 1}, {105, 105, 1}, {184, 184, 2}, {226, 184, 2}, {0, 0, 2},     {255, 0, 2}};
  for (const auto& c : conocidas) {
    EXPECT_EQ(claseDeRegla(c.regla), c.clase) << c.regla;
    EXPECT_EQ(tamanoDeClase(c.regla), c.tamano) << c.regla;
  }
}

TEST(Reglas, NombresDeReglasTotalisticas) {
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
  EXPECT_EQ(nombreDeDirectorioTotalistico(life), "LIFE");
  EXPECT_EQ(nombreDeReglaTotalistica(complementarReglaTotalistica(life)), "B0123478/S01234678");
  EXPECT_EQ(tamanoDeClaseTotalistica(life), 2u);
  EXPECT_EQ(nombreDeReglaTotalistica(claseDeReglaTotalistica(life)), "B3/S23");
  ReglaTotalistica otra{};
  ASSERT_EQ(leerReglaTotalistica("B36/S23", &otra), 1);
  EXPECT_EQ(nombreDeDirectorioTotalistico(otra), "B36S23");
}

// The dual rule moves the negated grid to the negated successor, for a few
// rules and every grid of the 3 x 3 and 4 x 4 tori; and the dual of the dual
// is the rule.
TEST(Reglas, ElDualTotalisticoRelabelaLosNodos) {
  for (const char* texto : {"B3/S23", "B36/S23", "B2/S", "B0/S8", "B1357/S1357", "B/S012345678"}) {
    ReglaTotalistica regla{};
    ASSERT_EQ(leerReglaTotalistica(texto, &regla), 1) << texto;
    const ReglaTotalistica dual = complementarReglaTotalistica(regla);
    EXPECT_EQ(codigoDeReglaTotalistica(complementarReglaTotalistica(dual)), codigoDeReglaTotalistica(regla)) << texto;
    for (std::uint32_t lado = 3; lado <= 4; ++lado) {
      const life::TablaDeFilas propia = life::compilarReglaTotalistica(lado, regla);
      const life::TablaDeFilas deLaDual = life::compilarReglaTotalistica(lado, dual);
      const std::uint64_t mascara = (std::uint64_t{1} << (lado * lado)) - 1;
      for (std::uint64_t x = 0; x <= mascara; ++x) {
        ASSERT_EQ(life::sucesorPorFilas(deLaDual, ~x & mascara), ~life::sucesorPorFilas(propia, x) & mascara)
            << texto << " lado " << lado << " nodo " << x;
      }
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
// the successors of the definition on every grid of the 3 x 3 and 4 x 4 tori.
TEST(Reglas, TablaDeFilasDeCualquierReglaTotalistica) {
  for (const char* texto : {"B36/S23", "B1357/S1357", "B0/S8", "B2/S", "B3678/S34678", "B/S02468"}) {
    ReglaTotalistica regla{};
    ASSERT_EQ(leerReglaTotalistica(texto, &regla), 1) << texto;
    for (std::uint32_t lado = 3; lado <= 4; ++lado) {
      const life::TablaDeFilas tabla = life::compilarReglaTotalistica(lado, regla);
      for (std::uint64_t x = 0; x < (std::uint64_t{1} << (lado * lado)); ++x) {
        ASSERT_EQ(life::sucesorPorFilas(tabla, x), sucesorPorDefinicion(regla, lado, x))
            << texto << " lado " << lado << " nodo " << x;
      }
    }
  }
}

}  // namespace

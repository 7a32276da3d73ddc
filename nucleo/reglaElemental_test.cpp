// The symmetries of the elementary rules against the successors they must
// relabel, the directory names of Life-like rules, and the rule of either
// kind answering for its lattice.
#include "nucleo/reglaElemental.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "nucleo/regla.h"

namespace {

using namespace atractores;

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
    const ReglaCompilada propia = compilarReglaElemental(r, n);
    const ReglaCompilada reflejada = compilarReglaElemental(reflejarRegla(r), n);
    const ReglaCompilada complementada = compilarReglaElemental(complementarRegla(r), n);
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

// The directory name of a Life-like rule: Life's own name, and the others'
// without the slash.
TEST(Reglas, NombresDeDirectorioTotalisticos) {
  for (const auto& [texto, directorio] : {std::pair{"B3/S23", "LIFE"}, std::pair{"b3/s32", "LIFE"},
                                          std::pair{"B36/S23", "B36S23"}, std::pair{"B/S", "BS"}}) {
    ReglaTotalistica regla{};
    ASSERT_EQ(leerReglaTotalistica(texto, &regla), 1) << texto;
    EXPECT_EQ(nombreDeDirectorioTotalistico(regla), directorio) << texto;
  }
}

// A rule of either kind answers for its lattice: name, directory, class and
// class size as the kind's own functions give them.
TEST(Reglas, CadaTipoDeReglaConSuReticula) {
  ReglaTotalistica life{};
  ReglaTotalistica highLife{};
  ReglaTotalistica dualDeHighLife{};
  ASSERT_EQ(leerReglaTotalistica("B3/S23", &life), 1);
  ASSERT_EQ(leerReglaTotalistica("B36/S23", &highLife), 1);
  ASSERT_EQ(leerReglaTotalistica("B0123478/S0134678", &dualDeHighLife), 1);
  const struct {
    Regla regla;
    Reticula reticula;
    const char* nombre;
    const char* directorio;
    const char* clase;
    std::uint32_t tamanoDeClase;
  } casos[] = {
      {ReglaElemental{30}, Reticula::anillo, "30", "30", "30", 4},
      {ReglaElemental{149}, Reticula::anillo, "149", "149", "30", 4},
      {ReglaElemental{255}, Reticula::anillo, "255", "255", "0", 2},
      {ReglaElemental{204}, Reticula::anillo, "204", "204", "204", 1},
      {life, Reticula::toro, "B3/S23", "LIFE", "B3/S23", 2},
      {highLife, Reticula::toro, "B36/S23", "B36S23", "B36/S23", 2},
      {dualDeHighLife, Reticula::toro, "B0123478/S0134678", "B0123478S0134678", "B36/S23", 2},
  };
  for (const auto& c : casos) {
    EXPECT_EQ(reticulaDeRegla(c.regla), c.reticula) << c.nombre;
    EXPECT_EQ(nombreDeRegla(c.regla), c.nombre);
    EXPECT_EQ(nombreDeDirectorioDeRegla(c.regla), c.directorio) << c.nombre;
    EXPECT_EQ(nombreDeRegla(claseDeLaRegla(c.regla)), c.clase) << c.nombre;
    EXPECT_EQ(tamanoDeClaseDeLaRegla(c.regla), c.tamanoDeClase) << c.nombre;
  }
  EXPECT_EQ(celdasDeReticula(Reticula::anillo, 12), 12u);
  EXPECT_EQ(celdasDeReticula(Reticula::toro, 5), 25u);
}

// One rule per class: the 88 smallest of the ring in ascending order, each
// once; the torus's in the order first met.
TEST(Reglas, UnaReglaPorClase) {
  std::vector<Regla> todas;
  for (std::uint32_t r = NUMERO_DE_REGLAS_ELEMENTALES; r-- > 0;) {
    todas.push_back(ReglaElemental{r});
  }
  const std::vector<Regla> clases = unaReglaPorClase(todas);
  std::set<std::uint32_t> esperadas;
  for (std::uint32_t r = 0; r < NUMERO_DE_REGLAS_ELEMENTALES; ++r) {
    esperadas.insert(claseDeRegla(r));
  }
  ASSERT_EQ(clases.size(), esperadas.size());
  auto esperada = esperadas.begin();
  for (const Regla& c : clases) {
    EXPECT_EQ(codigoDeRegla(c), *esperada++);
  }
  std::vector<Regla> toro;
  for (const char* texto : {"B36/S23", "B3/S23", "B0123478/S01234678", "B3/S32"}) {
    ReglaTotalistica r{};
    ASSERT_EQ(leerReglaTotalistica(texto, &r), 1) << texto;
    toro.push_back(r);
  }
  std::vector<std::string> nombres;
  for (const Regla& c : unaReglaPorClase(toro)) {
    nombres.push_back(nombreDeRegla(c));
  }
  EXPECT_EQ(nombres, (std::vector<std::string>{"B36/S23", "B3/S23"}));
}

}  // namespace

// The figures of the report against a direct computation from the four
// files: in-degrees counted from the successor records, each node's basin
// found by walking its level's number of steps and looking the node reached
// up in atractores.atr, histograms and the period spectrum kept in maps.
// Over every rule of the ring of 10 cells, and over the Life torus of 3 x 3
// cells when that program is built.
#include "resumenDeAtractores/resumen.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "libAtractores/archivosDeResultados.h"
#include "atractoresECA/diagramaDeAtractores.h"
#include "libAtractores/lectorDeResultados.h"
#include "nucleo/reglaElemental.h"
#include "pruebas/soporte.h"

namespace atractores::resumen {
namespace {

namespace fs = std::filesystem;
using pruebas::capturarSalida;
using pruebas::leerRegistros;

// The expected figures: vectors indexed by attractor, and maps from a value to how many nodes or
// attractors have it. A map holds only the values that occur.
struct CifrasDirectas {
  std::vector<std::uint64_t> tamanos, jardines, nivelesMaximos, gradosMaximos;
  std::map<std::uint64_t, std::uint64_t> niveles, grados, periodos;
  std::uint64_t jardinesDelEden = 0;
};

// Works from the raw records of the four files, without the reader or the basins it supplies, so
// that a mistake there cannot appear on both sides of the comparison.
CifrasDirectas calcularDirectamente(const fs::path& directorio) {
  const auto sucesores = leerRegistros(directorio / "nodosSiguientes.nod");
  const auto niveles = leerRegistros(directorio / "niveles.niv");
  const auto metadatos = leerRegistros(directorio / "atractores.met");
  const auto valores = leerRegistros(directorio / "atractores.atr");
  const std::uint64_t A = metadatos.at(0);
  std::map<std::uint64_t, std::uint64_t> atractorDeNodo;
  for (std::uint64_t i = 0; i < A; ++i) {
    for (std::uint64_t j = 0; j < metadatos.at(1 + 2 * i); ++j) {
      // After the count in record 0, each attractor has a length and a byte offset: attractor 1
      // uses records 3 and 4. Dividing by 8 turns the offset into a record index, so offset 24 is
      // record 3.
      atractorDeNodo[valores.at(metadatos.at(2 + 2 * i) / 8 + j)] = i;
    }
  }
  std::vector<std::uint64_t> gradoDeEntrada(sucesores.size());
  for (std::uint64_t s : sucesores) {
    // The checked access throws if a successor is not a node.
    ++gradoDeEntrada.at(s);
  }
  CifrasDirectas c;
  for (std::uint64_t i = 0; i < A; ++i) {
    ++c.periodos[metadatos.at(1 + 2 * i)];
  }
  c.tamanos.assign(A, 0);
  c.jardines.assign(A, 0);
  c.nivelesMaximos.assign(A, 0);
  c.gradosMaximos.assign(A, 0);
  for (std::uint64_t k = 0; k < sucesores.size(); ++k) {
    std::uint64_t v = k;
    // A node at level 3 must be on its attractor after three steps, and one at level 0 is there
    // already.
    for (std::uint64_t paso = 0; paso < niveles[k]; ++paso) {
      v = sucesores[v];
    }
    // Throws when the walk ended off every attractor, as it would with a level that is too low.
    const std::uint64_t i = atractorDeNodo.at(v);
    ++c.tamanos[i];
    // The comparison adds 1 for a node without predecessor and 0 otherwise.
    c.jardines[i] += gradoDeEntrada[k] == 0;
    c.jardinesDelEden += gradoDeEntrada[k] == 0;
    c.nivelesMaximos[i] = std::max(c.nivelesMaximos[i], niveles[k]);
    c.gradosMaximos[i] = std::max(c.gradosMaximos[i], gradoDeEntrada[k]);
    ++c.niveles[niveles[k]];
    ++c.grados[gradoDeEntrada[k]];
  }
  return c;
}

// Reads `directorio` through the reader, computes its figures, and compares
// them with the direct computation and with the invariants of a field.
void compararConElCalculoDirecto(const fs::path& directorio, const std::string& nombre) {
  ResultadosDeAtractores* r = nullptr;
  // The reader's output is captured so that a refusal shows up in the failure message below.
  const std::string salida = capturarSalida([&] { r = leerResultadosDeAtractores(directorio.string().c_str()); });
  ASSERT_NE(r, nullptr) << nombre << ": " << salida;
  ResumenDeCuencas* s = calcularResumenDeCuencas(r);
  const CifrasDirectas c = calcularDirectamente(directorio);
  // Must stop here on a mismatch, because the loop indexes both sides with the same count.
  ASSERT_EQ(s->numeroDeAtractores, c.tamanos.size()) << nombre;
  std::uint64_t sumaDeCuencas = 0, sumaDeJardines = 0;
  for (std::uint64_t i = 0; i < s->numeroDeAtractores; ++i) {
    EXPECT_EQ(s->tamanosDeCuencas[i], c.tamanos[i]) << nombre << " atractor " << i;
    EXPECT_EQ(s->jardinesDeCuencas[i], c.jardines[i]) << nombre << " atractor " << i;
    EXPECT_EQ(s->nivelesMaximos[i], c.nivelesMaximos[i]) << nombre << " atractor " << i;
    EXPECT_EQ(s->gradosMaximos[i], c.gradosMaximos[i]) << nombre << " atractor " << i;
    // A basin contains at least the nodes of its own cycle.
    EXPECT_GE(s->tamanosDeCuencas[i], r->longitudesDeAtractores[i]) << nombre << " atractor " << i;
    sumaDeCuencas += s->tamanosDeCuencas[i];
    sumaDeJardines += s->jardinesDeCuencas[i];
  }
  // Every node lies in exactly one basin, so the sizes add up to the whole field.
  EXPECT_EQ(sumaDeCuencas, r->numeroDeNodos) << nombre;
  EXPECT_EQ(sumaDeJardines, s->jardinesDelEden) << nombre;
  EXPECT_EQ(s->jardinesDelEden, c.jardinesDelEden) << nombre;
  // With no node of in-degree 0 the map lacks the key and at() would throw, hence the count first.
  EXPECT_EQ(s->jardinesDelEden, c.grados.count(0) ? c.grados.at(0) : 0) << nombre;

  std::map<std::uint64_t, std::uint64_t> niveles, grados;
  for (std::uint64_t l = 0; l <= s->nivelMaximo; ++l) {
    EXPECT_GT(s->histogramaDeNiveles[l], 0u) << nombre << " nivel " << l;  // a level below a used one is used
    niveles[l] = s->histogramaDeNiveles[l];
  }
  for (std::uint64_t j = 0; j < s->numeroDeGradosDistintos; ++j) {
    grados[s->gradosDistintos[j]] = s->nodosPorGrado[j];
  }
  EXPECT_EQ(niveles, c.niveles) << nombre;
  EXPECT_EQ(grados, c.grados) << nombre;
  // Level 0 holds exactly the nodes on attractors.
  EXPECT_EQ(niveles.at(0), r->numeroDeNodosEnAtractores) << nombre;
  std::uint64_t sumaDeGrados = 0;
  for (const auto& [grado, nodos] : grados) {
    sumaDeGrados += grado * nodos;
  }
  // Each node adds one to the in-degree of its successor, so degree times nodes, summed, gives the
  // number of nodes.
  EXPECT_EQ(sumaDeGrados, r->numeroDeNodos) << nombre;

  std::map<std::uint64_t, std::uint64_t> espectro;
  for (std::uint64_t j = 0; j < s->numeroDePeriodosDistintos; ++j) {
    // Order is checked here because the map would hide it: a period listed twice or out of place
    // could still leave equal maps.
    EXPECT_TRUE(j == 0 || s->periodosDistintos[j - 1] < s->periodosDistintos[j]) << nombre << " periodo " << j;
    espectro[s->periodosDistintos[j]] = s->atractoresPorPeriodo[j];
  }
  EXPECT_EQ(espectro, c.periodos) << nombre;
  liberarResumenDeCuencas(s);
  liberarResultadosDeAtractores(r);
}

// One diagram serves all the rules in reglasPrimas: set the rule, calculate, write the files,
// compare, then reset it before the next.
TEST(ResumenDeCuencas, CifrasContraElCalculoDirectoEnCadaReglaDeDiezCeldas) {
  pruebas::DirectorioTemporal directorio;
  // The files are looked for under resultados/n10 in the temporary directory, so that has to be
  // the working directory when they are written. Declared second, this object is destroyed before
  // the directory is.
  pruebas::CambioDeDirectorio cambio(directorio.ruta());
  constexpr std::uint32_t n = 10;
  eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(n);
  for (std::int32_t regla : reglasPrimas) {
    eca::establecerRegla(d, static_cast<std::uint32_t>(regla));
    eca::calcularDiagramaDeAtractores(d);
    capturarSalida([&] { eca::crearArchivos(d); });
    const fs::path ruta = directorio.ruta() / "resultados/n10" / std::string("r").append(std::to_string(regla));
    compararConElCalculoDirecto(ruta, std::string("n = 10, regla ").append(std::to_string(regla)));
    eca::reiniciarDiagramaDeAtractores(d);
  }
  eca::liberarDiagramaDeAtractores(d);
}

#ifdef RUTA_DE_ATRACTORES_LIFE
// Life's files come from running its program as a separate process, so the test exists only when
// the build defines that program's path.
TEST(ResumenDeCuencas, CifrasContraElCalculoDirectoEnLifeDeTresPorTres) {
  pruebas::DirectorioTemporal directorio;
  const auto corrida = pruebas::ejecutar(RUTA_DE_ATRACTORES_LIFE, {"3"}, directorio.ruta());
  // Without a successful run there is no directory to compare, so the test stops with the
  // program's output.
  ASSERT_EQ(corrida.estado, 0) << corrida.salida;
  compararConElCalculoDirecto(directorio.ruta() / "resultados/n3/rLIFE", "Life 3 x 3");
}
#endif

}  // namespace
}  // namespace atractores::resumen

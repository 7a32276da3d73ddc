// The program as a user runs it on directories that atractoresECA writes:
// reports whose figures are worked out by hand, damaged copies of a real
// directory, the pictures and the arguments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resumenDeAtractores/dibujo.h"
#include "pruebas/soporte.h"
#include "libAtractores/utilidades.h"

namespace {

namespace fs = std::filesystem;
using pruebas::DirectorioTemporal;
using pruebas::ejecutar;
using pruebas::escribirRegistros;
using pruebas::leerRegistros;
using Registros = std::vector<std::uint64_t>;

const std::string programa = RUTA_DE_RESUMEN;

// One scratch directory with the results of atractoresECA 3, 4, 5 and 11,
// shared by every test of this file.
class ProgramaResumen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directorio_ = new DirectorioTemporal;
    for (const char* n : {"3", "4", "5", "11"}) {
      const auto corrida = ejecutar(RUTA_DE_ATRACTORES_ECA, {n}, directorio_->ruta());
      ASSERT_EQ(corrida.estado, 0);
    }
  }
  static void TearDownTestSuite() {
    delete directorio_;
    directorio_ = nullptr;
  }
  static fs::path trabajo() { return directorio_->ruta(); }
  static pruebas::Resultado resumir(const std::vector<std::string>& argumentos) {
    return ejecutar(programa, argumentos, trabajo());
  }
  static DirectorioTemporal* directorio_;
};
DirectorioTemporal* ProgramaResumen::directorio_ = nullptr;

// The rows of the basin table: index, period, first node, cells, basin size,
// garden-of-Eden states, highest level, highest in-degree.
struct Fila {
  std::uint64_t atractor, periodo, primero;
  std::string celdas;
  std::uint64_t cuenca, jardines, nivel, grado;
  bool operator==(const Fila&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Fila& f) {
  return o << "{" << f.atractor << " " << f.periodo << " " << f.primero << " " << f.celdas << " " << f.cuenca << " "
           << f.jardines << " " << f.nivel << " " << f.grado << "}";
}

std::vector<Fila> filasDeCuencas(const std::string& salida) {
  std::vector<Fila> filas;
  const std::string cabecera = "grado máx.\n";
  std::istringstream lineas(salida.substr(salida.find(cabecera) + cabecera.size()));
  std::string linea;
  while (std::getline(lineas, linea) && !linea.empty()) {
    std::istringstream campos(linea);
    Fila f;
    campos >> f.atractor >> f.periodo >> f.primero >> f.celdas >> f.cuenca >> f.jardines >> f.nivel >> f.grado;
    filas.push_back(f);
  }
  return filas;
}

TEST_F(ProgramaResumen, InformeCompletoDeTresCeldasReglaCero) {
  const auto resultado = resumir({"resultados/n3/r0"});
  EXPECT_EQ(resultado.estado, 0);
  EXPECT_EQ(resultado.salida,
            "-----RESUMEN DE ATRACTORES-----\n"
            "Directorio: resultados/n3/r0\n"
            "N = 3 celdas, 8 nodos.\n"
            "\n-----CUENCAS-----\n"
            "cuenca: nodos que llegan al atractor; Edén: nodos sin predecesor (Jardín del Edén);\n"
            "nivel máx. y grado máx.: el nivel y el grado de entrada más altos de la cuenca.\n"
            "atractor  período  primer nodo  celdas      cuenca        Edén  nivel máx.  grado máx.\n"
            "       0        1            0  000              8           7           1           8\n"
            "\n-----TOTALES-----\n"
            "Nodos: 8\n"
            "Atractores: 1\n"
            "Nodos en atractores: 1\n"
            "Estados del Jardín del Edén: 7\n"
            "Nivel máximo: 1\n"
            "\n-----HISTOGRAMA DE NIVELES-----\n"
            "     nivel       nodos\n"
            "         0           1\n"
            "         1           7\n"
            "\n-----HISTOGRAMA DE GRADOS DE ENTRADA-----\n"
            "     grado       nodos\n"
            "         0           7\n"
            "         8           1\n");
}

// Worked out by hand from the rule tables: rule 73 sends 001, 010 and 100 to
// 000, which goes to 111 and back; rule 90 sends 111 to 000 and each single
// live cell to the fixed point of its two neighbours; rules 15 and 184 on
// three cells are permutations; on four cells rule 184 moves 0011, 1100 to
// 1010 and 0110, 1001 to 0101.
TEST_F(ProgramaResumen, CuencasCalculadasAMano) {
  const struct {
    std::string directorio;
    std::vector<Fila> filas;
    std::string totales;
  } casos[] = {
      {"resultados/n3/r15",
       {{0, 2, 0, "000", 2, 0, 0, 1}, {1, 6, 1, "001", 6, 0, 0, 1}},
       "Nodos: 8\nAtractores: 2\nNodos en atractores: 8\nEstados del Jardín del Edén: 0\nNivel máximo: 0\n"},
      {"resultados/n3/r73",
       {{0, 2, 0, "000", 5, 3, 1, 4}, {1, 1, 3, "011", 1, 0, 0, 1}, {2, 1, 5, "101", 1, 0, 0, 1},
        {3, 1, 6, "110", 1, 0, 0, 1}},
       "Nodos: 8\nAtractores: 4\nNodos en atractores: 5\nEstados del Jardín del Edén: 3\nNivel máximo: 1\n"},
      {"resultados/n3/r90",
       {{0, 1, 0, "000", 2, 1, 1, 2}, {1, 1, 6, "110", 2, 1, 1, 2}, {2, 1, 5, "101", 2, 1, 1, 2},
        {3, 1, 3, "011", 2, 1, 1, 2}},
       "Nodos: 8\nAtractores: 4\nNodos en atractores: 4\nEstados del Jardín del Edén: 4\nNivel máximo: 1\n"},
      {"resultados/n3/r184",
       {{0, 1, 0, "000", 1, 0, 0, 1}, {1, 3, 1, "001", 3, 0, 0, 1}, {2, 3, 3, "011", 3, 0, 0, 1},
        {3, 1, 7, "111", 1, 0, 0, 1}},
       "Nodos: 8\nAtractores: 4\nNodos en atractores: 8\nEstados del Jardín del Edén: 0\nNivel máximo: 0\n"},
      {"resultados/n4/r184/",
       {{0, 1, 0, "0000", 1, 0, 0, 1}, {1, 4, 1, "0001", 4, 0, 0, 1}, {2, 2, 10, "1010", 6, 4, 1, 3},
        {3, 4, 7, "0111", 4, 0, 0, 1}, {4, 1, 15, "1111", 1, 0, 0, 1}},
       "Nodos: 16\nAtractores: 5\nNodos en atractores: 12\nEstados del Jardín del Edén: 4\nNivel máximo: 1\n"},
  };
  for (const auto& caso : casos) {
    const auto resultado = resumir({caso.directorio});
    EXPECT_EQ(resultado.estado, 0) << caso.directorio;
    EXPECT_EQ(filasDeCuencas(resultado.salida), caso.filas) << caso.directorio;
    EXPECT_NE(resultado.salida.find(std::string("-----TOTALES-----\n").append(caso.totales)), std::string::npos)
        << caso.directorio << "\n" << resultado.salida;
  }
}

// Every kind of damage, each on its own fresh copy of resultados/n4/r184:
//   atractores.met  5, (1, 0), (4, 8), (2, 40), (4, 56), (1, 88)
//   atractores.atr  0 | 1 8 4 2 | 10 5 | 7 14 13 11 | 15
TEST_F(ProgramaResumen, DirectoriosDanadosDanUnaLineaYNingunInforme) {
  struct Archivos {
    Registros nod, niv, met, atr;
  };
  const fs::path original = trabajo() / "resultados/n4/r184";
  const Archivos buenos{leerRegistros(original / "nodosSiguientes.nod"), leerRegistros(original / "niveles.niv"),
                        leerRegistros(original / "atractores.met"), leerRegistros(original / "atractores.atr")};
  ASSERT_EQ(buenos.met, (Registros{5, 1, 0, 4, 8, 2, 40, 4, 56, 1, 88}));
  ASSERT_EQ(buenos.atr, (Registros{0, 1, 8, 4, 2, 10, 5, 7, 14, 13, 11, 15}));
  ASSERT_EQ(buenos.nod[3], 10u);
  ASSERT_EQ(buenos.niv[3], 1u);

  const struct {
    const char* danio;
    void (*danar)(Archivos&);
    const char* bytesDeSucesores;  // raw content for nodosSiguientes.nod, when not null
    std::string mensaje;           // after "<directory>/"
  } casos[] = {
      {"sucesores de 100 bytes", nullptr, "x",
       "nodosSiguientes.nod: el tamaño, 100 bytes, no es múltiplo de 8.\n"},
      {"12 sucesores", [](Archivos& a) { a.nod.resize(12); }, nullptr,
       "nodosSiguientes.nod: el tamaño, 96 bytes, no es 8 * 2^N para ningún N de 1 a 31.\n"},
      {"15 niveles", [](Archivos& a) { a.niv.pop_back(); }, nullptr,
       "niveles.niv: el tamaño, 120 bytes, no es el de nodosSiguientes.nod (128 bytes).\n"},
      {"cuenta 6", [](Archivos& a) { a.met[0] = 6; }, nullptr,
       "atractores.met, registro 0: el número de atractores es 6, pero el archivo tiene 88 bytes y no 8 + 16 * 6.\n"},
      {"metadatos con un registro de más", [](Archivos& a) { a.met.push_back(0); }, nullptr,
       "atractores.met, registro 0: el número de atractores es 5, pero el archivo tiene 96 bytes y no 8 + 16 * 5.\n"},
      {"longitud 0", [](Archivos& a) { a.met[1] = 0; }, nullptr,
       "atractores.met, registro 1: el atractor 0 tiene longitud 0.\n"},
      {"desplazamiento", [](Archivos& a) { a.met[4] = 16; }, nullptr,
       "atractores.met, registro 4: el desplazamiento del atractor 1 es 16; debería ser 8, 8 por los nodos de "
       "los atractores anteriores.\n"},
      {"longitud fuera", [](Archivos& a) { a.met[9] = 2; }, nullptr,
       "atractores.met, registro 9: el atractor 4, de longitud 2 desde el byte 88, se sale de {}/atractores.atr (96 "
       "bytes).\n"},
      {"valores de más", [](Archivos& a) { a.atr.push_back(3); }, nullptr,
       "atractores.atr: el tamaño, 104 bytes, no es 8 por la suma de las longitudes de {}/atractores.met (12 "
       "nodos).\n"},
      {"sucesor fuera", [](Archivos& a) { a.nod[3] = 16; }, nullptr,
       "nodosSiguientes.nod, registro 3: el sucesor 16 está fuera de rango (hay 16 nodos).\n"},
      {"nodo fuera", [](Archivos& a) { a.atr[0] = 99; }, nullptr,
       "atractores.atr, registro 0: el nodo 99 está fuera de rango (hay 16 nodos).\n"},
      {"nivel fuera", [](Archivos& a) { a.niv[5] = atractores::VALOR_NULO; }, nullptr,
       "niveles.niv, registro 5: el nivel 2305843009213693951 está fuera de rango (hay 16 nodos).\n"},
      {"no es un ciclo", [](Archivos& a) { std::swap(a.atr[1], a.atr[2]); }, nullptr,
       "atractores.atr, registro 1: el atractor 1 no es un ciclo: el sucesor del nodo 8 es 4, no 1, el nodo que "
       "sigue en la lista.\n"},
      {"no se cierra", [](Archivos& a) { a.met = {5, 1, 0, 3, 8, 2, 32, 4, 48, 1, 80}; a.atr.erase(a.atr.begin() + 4); },
       nullptr,
       "atractores.atr, registro 3: el atractor 1 no es un ciclo: el sucesor del nodo 4 es 2, no 1, el nodo con que "
       "empieza la lista.\n"},
      {"nodo repetido", [](Archivos& a) { a.atr[11] = 0; }, nullptr,
       "atractores.atr, registro 11: el nodo 0 ya está en la lista del atractor 0.\n"},
      {"nivel de un transitorio", [](Archivos& a) { a.niv[3] = 2; }, nullptr,
       "niveles.niv, registro 3: el nivel del nodo 3 es 2; debería ser 1, los pasos de su trayectoria hasta un "
       "atractor.\n"},
      {"transitorio de nivel 0", [](Archivos& a) { a.niv[3] = 0; }, nullptr,
       "niveles.niv, registro 3: el nivel del nodo 3 es 0; debería ser 1, los pasos de su trayectoria hasta un "
       "atractor.\n"},
      {"nivel en un ciclo", [](Archivos& a) { a.niv[0] = 1; }, nullptr,
       "niveles.niv, registro 0: el nodo 0 está en el atractor 0 y su nivel es 1, no 0.\n"},
      {"ciclo sin listar", [](Archivos& a) { a.met = {4, 1, 0, 4, 8, 2, 40, 4, 56}; a.atr.pop_back(); }, nullptr,
       "nodosSiguientes.nod, registro 15: el nodo 15 está en un ciclo de los sucesores que ningún atractor "
       "lista.\n"},
      {"orden de los atractores",
       [](Archivos& a) {
         a.met = {5, 1, 0, 1, 8, 4, 16, 2, 48, 4, 64};
         a.atr = {15, 0, 1, 8, 4, 2, 10, 5, 7, 14, 13, 11};
       },
       nullptr,
       "atractores.met, registro 3: los atractores no están en orden: el menor nodo de la cuenca del atractor 1, 0, "
       "es menor que el de la del atractor 0.\n"},
      {"comienzo de la lista", [](Archivos& a) { std::rotate(a.atr.begin() + 1, a.atr.begin() + 2, a.atr.begin() + 5); },
       nullptr,
       "atractores.atr, registro 1: el atractor 1 empieza en el nodo 8, pero la trayectoria del menor nodo de su "
       "cuenca, 1, entra en el ciclo por el nodo 1.\n"},
  };
  for (const auto& caso : casos) {
    const fs::path copia = trabajo() / "danado";
    fs::remove_all(copia);
    fs::create_directory(copia);
    Archivos a = buenos;
    if (caso.danar != nullptr) {
      caso.danar(a);
    }
    escribirRegistros(copia / "nodosSiguientes.nod", a.nod);
    escribirRegistros(copia / "niveles.niv", a.niv);
    escribirRegistros(copia / "atractores.met", a.met);
    escribirRegistros(copia / "atractores.atr", a.atr);
    if (caso.bytesDeSucesores != nullptr) {
      std::ofstream(copia / "nodosSiguientes.nod", std::ios::binary | std::ios::trunc) << std::string(100, 'x');
    }
    for (const char* opcion : {"", "--dot"}) {
      std::vector<std::string> argumentos{"danado"};
      if (*opcion != '\0') {
        argumentos.insert(argumentos.end(), {opcion, "danado.dot"});
      }
      const auto resultado = resumir(argumentos);
      std::string esperado = std::regex_replace(caso.mensaje, std::regex("\\{\\}"), "danado");
      EXPECT_EQ(resultado.estado, 1) << caso.danio;
      EXPECT_EQ(resultado.salida, std::string("danado/").append(esperado)) << caso.danio;
      EXPECT_FALSE(fs::exists(trabajo() / "danado.dot")) << caso.danio;
    }
  }
  fs::remove_all(trabajo() / "danado");
}

TEST_F(ProgramaResumen, DirectorioQueNoExiste) {
  const auto resultado = resumir({"resultados/n9/r30"});
  EXPECT_EQ(resultado.estado, 1);
  EXPECT_EQ(resultado.salida, "No se pudo abrir el archivo resultados/n9/r30/nodosSiguientes.nod.\n");
}

// The nodes, edges and clusters of a DOT picture.
struct Grafo {
  std::map<std::uint64_t, std::uint64_t> clusterDeNodo;  // node -> the cluster it is declared in
  std::map<std::uint64_t, std::uint64_t> sucesor;        // node -> the node its edge goes to
  std::set<std::uint64_t> clusters;
  int nodosDeclarados = 0, aristas = 0;
};

Grafo leerDot(const fs::path& ruta) {
  std::ifstream entrada(ruta);
  Grafo g;
  std::string linea;
  std::uint64_t cluster = UINT64_MAX;
  const std::regex subgrafo(R"(^\s*subgraph cluster_(\d+) \{$)"), nodo(R"(^\s*n(\d+) \[)"),
      arista(R"(^\s*n(\d+) -> n(\d+)[ ;])");
  std::smatch m;
  while (std::getline(entrada, linea)) {
    if (std::regex_search(linea, m, subgrafo)) {
      cluster = std::stoull(m[1]);
      g.clusters.insert(cluster);
    } else if (std::regex_search(linea, m, arista)) {
      g.sucesor[std::stoull(m[1])] = std::stoull(m[2]);
      ++g.aristas;
    } else if (std::regex_search(linea, m, nodo)) {
      g.clusterDeNodo[std::stoull(m[1])] = cluster;
      ++g.nodosDeclarados;
    }
  }
  return g;
}

// The picture holds every node of the basins drawn, once, in the cluster of
// its basin (found by walking `level` steps), with one edge to its successor.
TEST_F(ProgramaResumen, ElGrafoTieneCadaNodoEnSuCuencaYCadaSucesor) {
  const struct {
    std::string directorio;
    std::vector<std::string> opciones;
    std::uint64_t cuenca;  // UINT64_MAX for all
  } casos[] = {
      {"resultados/n5/r30", {}, UINT64_MAX},
      {"resultados/n5/r110", {}, UINT64_MAX},
      {"resultados/n4/r184", {}, UINT64_MAX},
      {"resultados/n11/r110", {"--cuenca", "2"}, 2},
      {"resultados/n11/r54", {"--cuenca", "0"}, 0},
  };
  for (const auto& caso : casos) {
    const fs::path d = trabajo() / caso.directorio;
    const auto sucesores = leerRegistros(d / "nodosSiguientes.nod");
    const auto niveles = leerRegistros(d / "niveles.niv");
    const auto met = leerRegistros(d / "atractores.met");
    const auto atr = leerRegistros(d / "atractores.atr");
    std::map<std::uint64_t, std::uint64_t> atractorDeNodo;
    for (std::uint64_t i = 0; i < met[0]; ++i) {
      for (std::uint64_t j = 0; j < met[1 + 2 * i]; ++j) {
        atractorDeNodo[atr[met[2 + 2 * i] / 8 + j]] = i;
      }
    }
    std::vector<std::string> argumentos{caso.directorio, "--dot", "campo.dot"};
    argumentos.insert(argumentos.end(), caso.opciones.begin(), caso.opciones.end());
    const auto resultado = resumir(argumentos);
    ASSERT_EQ(resultado.estado, 0) << caso.directorio << resultado.salida;
    EXPECT_NE(resultado.salida.find("\nGrafo escrito en campo.dot.\n"), std::string::npos);
    const Grafo g = leerDot(trabajo() / "campo.dot");
    std::map<std::uint64_t, std::uint64_t> esperado;
    std::set<std::uint64_t> cuencas;
    for (std::uint64_t k = 0; k < sucesores.size(); ++k) {
      std::uint64_t v = k;
      for (std::uint64_t paso = 0; paso < niveles[k]; ++paso) {
        v = sucesores[v];
      }
      const std::uint64_t cuenca = atractorDeNodo.at(v);
      if (caso.cuenca == UINT64_MAX || caso.cuenca == cuenca) {
        esperado[k] = cuenca;
        cuencas.insert(cuenca);
        EXPECT_EQ(g.sucesor.count(k) ? g.sucesor.at(k) : UINT64_MAX, sucesores[k]) << caso.directorio << " " << k;
      }
    }
    EXPECT_EQ(g.clusterDeNodo, esperado) << caso.directorio;
    EXPECT_EQ(g.clusters, cuencas) << caso.directorio;
    EXPECT_EQ(g.nodosDeclarados, static_cast<int>(esperado.size())) << caso.directorio;
    EXPECT_EQ(g.aristas, static_cast<int>(esperado.size())) << caso.directorio;
    fs::remove(trabajo() / "campo.dot");
  }
}

TEST_F(ProgramaResumen, SvgPorLaBibliotecaDeGraphviz) {
  const auto resultado = resumir({"resultados/n5/r30", "--svg", "campo.svg"});
  if (!atractores::resumen::HAY_GRAPHVIZ) {
    EXPECT_EQ(resultado.estado, 1);
    EXPECT_EQ(resultado.salida,
              "Este programa se compiló sin Graphviz: --svg no está disponible; use --dot.\n");
    return;
  }
  EXPECT_EQ(resultado.estado, 0);
  EXPECT_NE(resultado.salida.find("\nDibujo escrito en campo.svg.\n"), std::string::npos);
  const std::string svg = pruebas::leerBytes(trabajo() / "campo.svg");
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  auto cuantos = [&](const std::string& que) {
    std::size_t veces = 0;
    for (std::size_t p = svg.find(que); p != std::string::npos; p = svg.find(que, p + 1)) {
      ++veces;
    }
    return veces;
  };
  EXPECT_EQ(cuantos("class=\"node\""), 32u);
  EXPECT_EQ(cuantos("class=\"edge\""), 32u);
  EXPECT_EQ(cuantos("class=\"cluster\""), 2u);
  EXPECT_NE(svg.find("atractor 1: periodo 5, cuenca de 30 nodos"), std::string::npos);
}

TEST_F(ProgramaResumen, DibujosRechazadosYArchivosQueNoSePuedenEscribir) {
  const struct {
    std::vector<std::string> argumentos;
    std::string salida;  // the whole output, or its end when `alFinal`
    bool alFinal;
  } casos[] = {
      {{"resultados/n11/r110", "--dot", "x.dot"},
       "El campo tiene 2048 nodos, más de los 1024 que se dibujan con claridad; elija una cuenca con --cuenca I.\n",
       false},
      {{"resultados/n11/r0", "--dot", "x.dot", "--cuenca", "0"},
       "La cuenca 0 tiene 2048 nodos, más de los 1024 que se dibujan con claridad.\n", false},
      {{"resultados/n4/r184", "--dot", "x.dot", "--cuenca", "5"}, "La cuenca 5 no existe: hay 5 atractores, de 0 a 4.\n",
       false},
      {{"resultados/n4/r184", "--dot", "no/existe/x.dot"}, "\nNo se pudo escribir el archivo no/existe/x.dot.\n", true},
  };
  for (const auto& caso : casos) {
    const auto resultado = resumir(caso.argumentos);
    EXPECT_EQ(resultado.estado, 1) << caso.argumentos[0];
    if (caso.alFinal) {
      EXPECT_TRUE(resultado.salida.starts_with("-----RESUMEN DE ATRACTORES-----\n")) << resultado.salida;
      EXPECT_TRUE(resultado.salida.ends_with(caso.salida)) << resultado.salida;
    } else {
      EXPECT_EQ(resultado.salida, caso.salida);
    }
    EXPECT_FALSE(fs::exists(trabajo() / "x.dot"));
  }
}

TEST_F(ProgramaResumen, ArgumentosRechazados) {
  const std::string uso = "Uso: resumenDeAtractores DIRECTORIO [--dot ARCHIVO] [--svg ARCHIVO] [--cuenca I]\n";
  const struct {
    std::vector<std::string> argumentos;
    std::string salida;
  } casos[] = {
      {{}, uso},
      {{"--dot", "x.dot", "resultados/n3/r0"}, uso},
      {{"resultados/n3/r0", "--png", "x.png"}, std::string("Opción desconocida: --png.\n").append(uso)},
      {{"resultados/n3/r0", "extra"}, std::string("Opción desconocida: extra.\n").append(uso)},
      {{"resultados/n3/r0", "--dot"}, "Falta el valor de --dot.\n"},
      {{"resultados/n3/r0", "--dot", "a.dot", "--dot", "b.dot"}, "La opción --dot aparece más de una vez.\n"},
      {{"resultados/n3/r0", "--dot", "a.dot", "--cuenca", "1a"},
       "El índice de cuenca debe ser un número entero sin signo: 1a.\n"},
      {{"resultados/n3/r0", "--dot", "a.dot", "--cuenca", "-1"},
       "El índice de cuenca debe ser un número entero sin signo: -1.\n"},
      {{"resultados/n3/r0", "--dot", "a.dot", "--cuenca", "99999999999999999999"},
       "El índice de cuenca debe ser un número entero sin signo: 99999999999999999999.\n"},
      {{"resultados/n3/r0", "--cuenca", "0"}, "--cuenca solo sirve con --dot o --svg.\n"},
  };
  for (const auto& caso : casos) {
    const auto resultado = resumir(caso.argumentos);
    EXPECT_EQ(resultado.estado, 1) << (caso.argumentos.empty() ? "(none)" : caso.argumentos.back());
    EXPECT_EQ(resultado.salida, caso.salida);
    EXPECT_FALSE(fs::exists(trabajo() / "a.dot"));
  }
}

}  // namespace

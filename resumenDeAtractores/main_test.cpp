// The program as a user runs it on directories that atractoresECA writes:
// reports whose figures are worked out by hand, damaged copies of a real
// directory, the pictures and the arguments.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#ifdef ATRACTORES_CON_CAIRO
#include <cairo.h>
#endif

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "resumenDeAtractores/dibujo.h"
#include "pruebas/soporte.h"
#include "libAtractores/utilidades.h"
#include "nucleo/reglaElemental.h"

namespace {

namespace fs = std::filesystem;
using pruebas::DirectorioTemporal;
using pruebas::ejecutar;
using pruebas::escribirRegistros;
using pruebas::leerRegistros;
using Registros = std::vector<std::uint64_t>;

const std::string programa = RUTA_DE_RESUMEN;

// One scratch directory with the results of atractoresECA 3, 4, 5 and 11
// (and of atractoresLife 3 when it is built), shared by every test of this
// file.
class ProgramaResumen : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    directorio_ = new DirectorioTemporal;
    for (const char* n : {"3", "4", "5", "11"}) {
      const auto corrida = ejecutar(RUTA_DE_ATRACTORES_ECA, {n}, directorio_->ruta());
      ASSERT_EQ(corrida.estado, 0);
    }
#ifdef RUTA_DE_ATRACTORES_LIFE
    ASSERT_EQ(ejecutar(RUTA_DE_ATRACTORES_LIFE, {"3"}, directorio_->ruta()).estado, 0);
#endif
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
            "         8           1\n"
            "\n-----ESPECTRO DE PERÍODOS-----\n"
            "   período  atractores\n"
            "         1           1\n");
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

// The rows of a table of two columns that follows the line `cabecera`.
std::map<std::uint64_t, std::uint64_t> tablaDeDosColumnas(const std::string& salida, const std::string& cabecera) {
  std::map<std::uint64_t, std::uint64_t> tabla;
  const std::size_t inicio = salida.find(cabecera);
  if (inicio == std::string::npos) {
    return tabla;
  }
  std::istringstream lineas(salida.substr(inicio + cabecera.size()));
  std::string linea;
  while (std::getline(lineas, linea) && !linea.empty()) {
    std::istringstream campos(linea);
    std::uint64_t clave = 0, valor = 0;
    campos >> clave >> valor;
    tabla[clave] = valor;
  }
  return tabla;
}

// The attractor that each node's trajectory reaches, by walking its level's
// number of steps and looking the node reached up in atractores.atr.
Registros cuencaDeCadaNodo(const fs::path& d) {
  const auto sucesores = leerRegistros(d / "nodosSiguientes.nod");
  const auto niveles = leerRegistros(d / "niveles.niv");
  const auto met = leerRegistros(d / "atractores.met");
  const auto atr = leerRegistros(d / "atractores.atr");
  std::map<std::uint64_t, std::uint64_t> atractorDeNodo;
  for (std::uint64_t i = 0; i < met.at(0); ++i) {
    for (std::uint64_t j = 0; j < met.at(1 + 2 * i); ++j) {
      atractorDeNodo[atr.at(met.at(2 + 2 * i) / 8 + j)] = i;
    }
  }
  Registros cuencas;
  for (std::uint64_t k = 0; k < sucesores.size(); ++k) {
    std::uint64_t v = k;
    for (std::uint64_t paso = 0; paso < niveles[k]; ++paso) {
      v = sucesores[v];
    }
    cuencas.push_back(atractorDeNodo.at(v));
  }
  return cuencas;
}

// Over every rule at 3, 4, 5 and 11 cells: the basin file holds, for each
// node, the attractor its trajectory reaches; the nodes it gives each
// attractor are the basin sizes of the report's rows; and the report's
// period spectrum counts the periods of its rows.
TEST_F(ProgramaResumen, ArchivoDeCuencasContraLasTrayectoriasYElInforme) {
  for (const char* n : {"3", "4", "5", "11"}) {
    for (const std::int32_t regla : atractores::reglasPrimas) {
      const std::string directorio = std::string("resultados/n") + n + "/r" + std::to_string(regla);
      std::vector<std::string> argumentos{directorio, "--cuencas", "cuencas.bin"};
      const auto resultado = resumir(argumentos);
      ASSERT_EQ(resultado.estado, 0) << directorio << resultado.salida;
      EXPECT_TRUE(resultado.salida.ends_with("\n\nCuencas escritas en cuencas.bin.\n")) << resultado.salida;
      const Registros cuencas = leerRegistros(trabajo() / "cuencas.bin");
      EXPECT_EQ(cuencas, cuencaDeCadaNodo(trabajo() / directorio)) << directorio;

      const std::vector<Fila> filas = filasDeCuencas(resultado.salida);
      std::vector<std::uint64_t> tamanos(filas.size(), 0);
      for (const std::uint64_t c : cuencas) {
        ASSERT_LT(c, tamanos.size()) << directorio;
        ++tamanos[c];
      }
      std::map<std::uint64_t, std::uint64_t> espectro;
      for (std::size_t i = 0; i < filas.size(); ++i) {
        EXPECT_EQ(tamanos[i], filas[i].cuenca) << directorio << " atractor " << i;
        ++espectro[filas[i].periodo];
      }
      EXPECT_EQ(tablaDeDosColumnas(resultado.salida, "   período  atractores\n"), espectro) << directorio;

      const auto totales = resumir({directorio, "--totales", "--cuencas", "otras.bin"});
      EXPECT_EQ(totales.estado, 0) << directorio;
      EXPECT_EQ(pruebas::leerBytes(trabajo() / "otras.bin"), pruebas::leerBytes(trabajo() / "cuencas.bin"));
      fs::remove(trabajo() / "cuencas.bin");
      fs::remove(trabajo() / "otras.bin");
    }
  }
}

// A basin file that cannot be written is said so in one line, after the
// report, with status 1; what was written of it is removed, and it is never
// said to be written. A device is written to but never removed, and a FIFO
// with no reader is never waited on.
TEST_F(ProgramaResumen, ArchivoDeCuencasQueNoSePuedeEscribir) {
  ASSERT_EQ(mkfifo((trabajo() / "tubo").c_str(), 0666), 0);
  const struct {
    const char* archivo;
    std::optional<rlim_t> bytesPermitidos;  // the largest file the program may write
  } casos[] = {
      {"no/existe/cuencas.bin", std::nullopt},
      {"resultados", std::nullopt},  // a directory
      {"cuencas.bin", 4096},         // stops after 512 of its 2048 records
      {"cuencas.bin", 0},            // not one byte
      {"/dev/full", std::nullopt},
      {"tubo", std::nullopt},  // a FIFO that nobody reads
  };
  for (const auto& caso : casos) {
    if (std::string(caso.archivo) == "/dev/full" && !fs::exists("/dev/full")) {
      continue;
    }
    pruebas::Limites limites;
    limites.tamanoDeArchivo = caso.bytesPermitidos;
    const auto resultado = ejecutar(programa, {"resultados/n11/r110", "--cuencas", caso.archivo}, trabajo(), limites);
    EXPECT_EQ(resultado.estado, 1) << caso.archivo;
    EXPECT_TRUE(resultado.salida.starts_with("-----RESUMEN DE ATRACTORES-----\n")) << resultado.salida;
    EXPECT_TRUE(resultado.salida.ends_with(std::string("\n\nNo se pudo escribir el archivo ") + caso.archivo + ".\n"))
        << resultado.salida;
    EXPECT_EQ(resultado.salida.find("Cuencas escritas"), std::string::npos) << caso.archivo;
    EXPECT_FALSE(fs::exists(trabajo() / "cuencas.bin")) << caso.archivo;
  }
  EXPECT_TRUE(fs::is_directory(trabajo() / "resultados"));
  EXPECT_TRUE(fs::is_fifo(trabajo() / "tubo"));
  if (fs::exists("/dev/full")) {
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
  }
}

// --totales is the report without its table of basins.
TEST_F(ProgramaResumen, SoloTotalesEsElInformeSinLaTablaDeCuencas) {
  for (const char* directorio : {"resultados/n3/r0", "resultados/n4/r184", "resultados/n11/r110", "resultados/n11/r15"}) {
    const auto completo = resumir({directorio});
    const auto totales = resumir({directorio, "--totales"});
    EXPECT_EQ(totales.estado, 0) << directorio;
    const std::size_t inicio = completo.salida.find("\n-----CUENCAS-----\n");
    const std::size_t fin = completo.salida.find("\n-----TOTALES-----\n");
    ASSERT_NE(inicio, std::string::npos);
    ASSERT_NE(fin, std::string::npos);
    EXPECT_EQ(totales.salida, std::string(completo.salida).erase(inicio, fin - inicio)) << directorio;
  }
}

TEST_F(ProgramaResumen, AyudaConEstadoCero) {
  for (const std::vector<std::string>& argumentos : std::vector<std::vector<std::string>>{
           {"--help"}, {"resultados/n3/r0", "--help"}, {"resultados/n3/r0", "--dot", "a.dot", "--help"}}) {
    const auto resultado = resumir(argumentos);
    EXPECT_EQ(resultado.estado, 0) << argumentos.size();
    EXPECT_TRUE(resultado.salida.starts_with("Uso: resumenDeAtractores DIRECTORIO [--totales]")) << resultado.salida;
    for (const char* opcion : {"\n  --totales ", "\n  --cuencas ARCHIVO ", "\n  --svg ARCHIVO ", "\n  --png ARCHIVO ",
                               "\n  --dot ARCHIVO ", "\n  --cuenca I ", "\n  --comprimir ",
                               "\n  --espacioTiempo I ARCHIVO ", "\n  --help "}) {
      EXPECT_NE(resultado.salida.find(opcion), std::string::npos) << opcion;
    }
    EXPECT_FALSE(fs::exists(trabajo() / "a.dot"));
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
       "atractores.met, registro 9: el atractor 4 tiene longitud 2; debería ser 1, la del ciclo de los sucesores "
       "desde su primer nodo, 15.\n"},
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
       "atractores.atr, registro 1: el atractor 1 no es un ciclo: tras el nodo 2 lista el nodo 8, pero el sucesor "
       "del nodo 2 es 1.\n"},
      {"no se cierra", [](Archivos& a) { a.met = {5, 1, 0, 3, 8, 2, 32, 4, 48, 1, 80}; a.atr.erase(a.atr.begin() + 4); },
       nullptr,
       "atractores.met, registro 3: el atractor 1 tiene longitud 3; debería ser 4, la del ciclo de los sucesores desde "
       "su primer nodo, 1.\n"},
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
  std::map<std::uint64_t, std::string> color;  // node -> its fill colour
  int nodosDeclarados = 0, aristas = 0;
};

Grafo leerDot(const fs::path& ruta) {
  std::ifstream entrada(ruta);
  Grafo g;
  std::string linea;
  std::uint64_t cluster = UINT64_MAX;
  const std::regex subgrafo(R"(^\s*subgraph cluster_(\d+) \{$)"), nodo(R"(^\s*n(\d+) \[)"),
      arista(R"(^\s*n(\d+) -> n(\d+)[ ;])"), relleno(R"x(fillcolor="(#[0-9a-f]{6})")x");
  std::smatch m;
  while (std::getline(entrada, linea)) {
    if (std::regex_search(linea, m, subgrafo)) {
      cluster = std::stoull(m[1]);
      g.clusters.insert(cluster);
    } else if (std::regex_search(linea, m, arista)) {
      g.sucesor[std::stoull(m[1])] = std::stoull(m[2]);
      ++g.aristas;
    } else if (std::regex_search(linea, m, nodo)) {
      const std::uint64_t k = std::stoull(m[1]);
      g.clusterDeNodo[k] = cluster;
      ++g.nodosDeclarados;
      if (std::regex_search(linea, m, relleno)) {
        g.color[k] = m[1];
      }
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

// The shapes of an SVG picture, group by group: the class of each group,
// and in it the circles, lines, paths and rectangles; every text; the
// nodes that its wedges stand for; and the smallest mark of each kind, in
// points at the printed size (the width in millimetres over the viewBox).
struct Svg {
  std::map<std::string, std::map<std::string, int>> formas;  // class -> shape -> count
  std::vector<std::string> textos;
  double ancho = 0, alto = 0;              // viewBox, points
  double anchoImpreso = 0, altoImpreso = 0;  // millimetres
  std::uint64_t nodosEnCunas = 0;
  double radioMinimo = 1e9, grosorMinimo = 1e9, letraMinima = 1e9;
  std::string todo() const {
    std::string t;
    for (const std::string& x : textos) {
      t += x + ' ';
    }
    return t;
  }
};

Svg leerSvg(const std::string& texto) {
  Svg svg;
  const std::regex tamano(R"x(<svg [^>]*width="([0-9.]+)mm" height="([0-9.]+)mm" viewBox="0 0 ([0-9.]+) ([0-9.]+)")x"),
      grupo(R"x(^<g class="(\w+)" stroke-width="([0-9.]+)")x"), forma(R"(^<(circle|line|path|rect)[ /])"),
      radio(R"x( r="([0-9.]+)")x"), cuna(R"x(data-nodos="([0-9]+)")x"),
      rotulo(R"x(<text[^>]*font-size="([0-9.]+)"[^>]*>([^<]*)</text>)x");
  std::smatch m;
  if (std::regex_search(texto, m, tamano)) {
    svg.anchoImpreso = std::stod(m[1]);
    svg.altoImpreso = std::stod(m[2]);
    svg.ancho = std::stod(m[3]);
    svg.alto = std::stod(m[4]);
  }
  const double puntosPorUnidad = svg.ancho > 0 ? svg.anchoImpreso / 25.4 * 72 / svg.ancho : 0;
  std::istringstream lineas(texto);
  std::string linea, clase;
  // The groups whose shapes are outlined (a filled arrow head has no outline).
  const std::set<std::string> conTrazo{"a", "ac", "l", "c", "t", "j", "w"};
  while (std::getline(lineas, linea)) {
    if (std::regex_search(linea, m, grupo)) {
      clase = m[1];
      if (conTrazo.count(clase)) {
        svg.grosorMinimo = std::min(svg.grosorMinimo, std::stod(m[2]) * puntosPorUnidad);
      }
    } else if (linea == "</g>") {
      clase.clear();
    } else if (!clase.empty() && std::regex_search(linea, m, forma)) {
      ++svg.formas[clase][m[1]];
      if ((clase == "c" || clase == "t" || clase == "j") && std::regex_search(linea, m, radio)) {
        svg.radioMinimo = std::min(svg.radioMinimo, std::stod(m[1]) * puntosPorUnidad);
      }
      if (clase == "w" && std::regex_search(linea, m, cuna)) {
        svg.nodosEnCunas += std::stoull(m[1]);
      }
    } else if (std::regex_search(linea, m, rotulo)) {
      svg.letraMinima = std::min(svg.letraMinima, std::stod(m[1]) * puntosPorUnidad);
      svg.textos.push_back(m[2]);
    }
  }
  return svg;
}

// The legend's dots: one per entry of a kind of node (the fixed point's
// with its loop beside it).
int contarPuntosDeLeyenda(const Svg& svg) {
  int puntos = 0;
  for (const char* entrada : {"ciclo (en sentido horario)", "punto fijo y su lazo", "transitorio", "Jardín del Edén",
                              "cycle (clockwise)", "fixed point and its loop", "transient", "Garden of Eden"}) {
    puntos += static_cast<int>(std::count(svg.textos.begin(), svg.textos.end(), entrada));
  }
  return puntos;
}

// The four files of a directory as the tests read them.
struct Campo {
  Registros sucesores, niveles, met, atr;
  std::vector<std::uint64_t> grado;
  std::uint64_t atractores() const { return met[0]; }
  std::uint64_t periodo(std::uint64_t i) const { return met[1 + 2 * i]; }
};

Campo leerCampo(const fs::path& d) {
  Campo c{leerRegistros(d / "nodosSiguientes.nod"), leerRegistros(d / "niveles.niv"),
          leerRegistros(d / "atractores.met"), leerRegistros(d / "atractores.atr"), {}};
  c.grado.assign(c.sucesores.size(), 0);
  for (const std::uint64_t s : c.sucesores) {
    ++c.grado[s];
  }
  return c;
}

// The DOT picture's nodes take the fill of their kind in the SVG picture of
// the same field: the cycle's, the garden of Eden's, the transient's.
TEST_F(ProgramaResumen, ElGrafoConLosColoresDelSvg) {
  for (const std::string directorio : {"resultados/n5/r30", "resultados/n4/r184"}) {
    ASSERT_EQ(resumir({directorio, "--dot", "x.dot", "--svg", "x.svg"}).estado, 0);
    const std::string svg = pruebas::leerBytes(trabajo() / "x.svg");
    auto relleno = [&](const std::string& clase) {
      std::smatch m;
      const std::regex estilo("\\n\\." + clase + "\\{fill:(#[0-9a-f]{6})");
      return std::regex_search(svg, m, estilo) ? m[1].str() : std::string("(none)");
    };
    const Grafo g = leerDot(trabajo() / "x.dot");
    const Campo c = leerCampo(trabajo() / directorio);
    ASSERT_EQ(g.color.size(), c.sucesores.size());
    for (const auto& [k, color] : g.color) {
      const std::string clase = c.niveles[k] == 0 ? "c" : c.grado[k] == 0 ? "j" : "t";
      EXPECT_EQ(color, relleno(clase)) << directorio << " nodo " << k;
    }
    fs::remove(trabajo() / "x.dot");
    fs::remove(trabajo() / "x.svg");
  }
}

// A picture of the whole field holds one dot per node in the group of its
// kind (or the node in a wedge), one edge per node off the cycles when there
// is no wedge, the cycles' edges, a loop per fixed point, each node's number
// when the field is small, and the caption; the legend lists only the kinds
// of mark drawn, with one dot for each (two for a fixed point and its loop).
TEST_F(ProgramaResumen, SvgConUnPuntoYUnaAristaPorNodo) {
  const struct {
    std::string directorio, titulo;
    bool conNumeros;
  } casos[] = {
      {"resultados/n5/r30", "Regla 30 en un anillo de 5 celdas: 32 nodos, 2 atractores", true},
      {"resultados/n4/r184", "Regla 184 en un anillo de 4 celdas: 16 nodos, 5 atractores", true},
      {"resultados/n3/r0", "Regla 0 en un anillo de 3 celdas: 8 nodos, 1 atractor", true},
      {"resultados/n4/r15", "Regla 15 en un anillo de 4 celdas: 16 nodos, ", true},
      {"resultados/n11/r110", "Regla 110 en un anillo de 11 celdas: 2048 nodos, ", false},
#ifdef RUTA_DE_ATRACTORES_LIFE
      {"resultados/n3/rLIFE", "Life en un toro de 3 × 3 celdas: 512 nodos, ", false},
#endif
  };
  for (const auto& caso : casos) {
    // A page tall enough for the whole field in one SVG.
    const auto resultado = resumir({caso.directorio, "--svg", "campo.svg", "--alto", "100cm"});
    ASSERT_EQ(resultado.estado, 0) << caso.directorio << resultado.salida;
    EXPECT_TRUE(resultado.salida.ends_with("\n\nDibujo escrito en campo.svg.\n")) << resultado.salida;
    const Svg svg = leerSvg(pruebas::leerBytes(trabajo() / "campo.svg"));
    const Campo c = leerCampo(trabajo() / caso.directorio);
    int ciclo = 0, jardin = 0, transitorio = 0, aristasDeCiclo = 0, puntosFijos = 0;
    for (std::uint64_t k = 0; k < c.sucesores.size(); ++k) {
      ciclo += c.niveles[k] == 0;
      jardin += c.niveles[k] > 0 && c.grado[k] == 0;
      transitorio += c.niveles[k] > 0 && c.grado[k] > 0;
    }
    for (std::uint64_t i = 0; i < c.atractores(); ++i) {
      (c.periodo(i) == 1 ? puntosFijos : aristasDeCiclo) += static_cast<int>(c.periodo(i) == 1 ? 1 : c.periodo(i));
    }
    auto cuantas = [&](const std::string& clase, const std::string& forma) {
      return svg.formas.count(clase) && svg.formas.at(clase).count(forma) ? svg.formas.at(clase).at(forma) : 0;
    };
    auto enLaLeyenda = [&](const std::string& texto) {
      return static_cast<int>(std::count(svg.textos.begin(), svg.textos.end(), texto));
    };
    // The legend's entries are the kinds drawn, and those only.
    const int conLazo = enLaLeyenda("punto fijo y su lazo");
    EXPECT_EQ(conLazo, puntosFijos > 0 ? 1 : 0) << caso.directorio;
    EXPECT_EQ(enLaLeyenda("ciclo (en sentido horario)"), 1) << caso.directorio;
    EXPECT_EQ(cuantas("c", "circle"), ciclo + 1 + conLazo) << caso.directorio;
    EXPECT_EQ(cuantas("l", "path"), puntosFijos + conLazo) << caso.directorio;
    const int jardinesDibujados = cuantas("j", "circle") - enLaLeyenda("Jardín del Edén");
    const int transitoriosDibujados = cuantas("t", "circle") - enLaLeyenda("transitorio");
    EXPECT_EQ(enLaLeyenda("Jardín del Edén"), jardinesDibujados > 0 ? 1 : 0) << caso.directorio;
    EXPECT_EQ(enLaLeyenda("transitorio"), transitoriosDibujados > 0 ? 1 : 0) << caso.directorio;
    EXPECT_EQ(std::count_if(svg.textos.begin(), svg.textos.end(),
                            [](const std::string& t) { return t.starts_with("cuña: "); }),
              svg.nodosEnCunas > 0 ? 1 : 0)
        << caso.directorio;
    if (svg.nodosEnCunas == 0) {
      EXPECT_EQ(jardinesDibujados, jardin) << caso.directorio;
      EXPECT_EQ(transitoriosDibujados, transitorio) << caso.directorio;
      EXPECT_EQ(cuantas("a", "line"), jardin + transitorio) << caso.directorio;
    } else {
      EXPECT_EQ(jardinesDibujados + transitoriosDibujados + static_cast<int>(svg.nodosEnCunas), jardin + transitorio)
          << caso.directorio;
      EXPECT_LE(cuantas("a", "line"), jardin + transitorio) << caso.directorio;
    }
    EXPECT_EQ(cuantas("ac", "line"), aristasDeCiclo) << caso.directorio;
    // An arrow head on every cycle at least, one on each loop.
    EXPECT_LE(cuantas("f", "path"), aristasDeCiclo + puntosFijos + conLazo) << caso.directorio;
    EXPECT_GE(cuantas("f", "path"), static_cast<int>(c.atractores()) + conLazo) << caso.directorio;
    ASSERT_FALSE(svg.textos.empty());
    EXPECT_TRUE(svg.textos[0].starts_with(caso.titulo)) << svg.textos[0];
    std::multiset<std::string> textos(svg.textos.begin(), svg.textos.end());
    for (std::uint64_t k = 0; k < c.sucesores.size(); ++k) {
      EXPECT_EQ(textos.count(std::to_string(k)), caso.conNumeros ? 1u : 0u) << caso.directorio << " " << k;
    }
    for (std::uint64_t i = 0; i < c.atractores(); ++i) {
      const std::string rotulo = "atractor " + std::to_string(i) + " · p = " + std::to_string(c.periodo(i)) + " · ";
      EXPECT_EQ(std::count_if(svg.textos.begin(), svg.textos.end(),
                              [&](const std::string& t) { return t.starts_with(rotulo); }),
                1)
          << caso.directorio << " " << rotulo;
    }
    fs::remove(trabajo() / "campo.svg");
  }
}

// The classes of attractors under the symmetries that a folded picture's
// caption gives ("; 5 clases de atractores por simetría."), and, for a rule with
// no other symmetry, the classes under rotation found here: cycles whose
// sets of nodes are rotations of one another.
std::uint64_t clasesPorSimetria(const std::string& svg) {
  std::smatch m;
  return std::regex_search(svg, m, std::regex("; ([0-9]+) clases de atractores por simetría")) ? std::stoull(m[1]) : 0;
}
std::uint64_t clasesPorRotacion(const fs::path& directorio) {
  const Registros met = leerRegistros(directorio / "atractores.met"), atr = leerRegistros(directorio / "atractores.atr");
  const std::uint64_t n = static_cast<std::uint64_t>(std::bit_width(leerRegistros(directorio / "niveles.niv").size()) - 1);
  std::set<std::set<std::uint64_t>> clases;
  for (std::uint64_t i = 0; i < met[0]; ++i) {
    std::set<std::uint64_t> menor;
    for (std::uint64_t k = 0; k < n; ++k) {  // the cycle turned by k cells; the least of the n sets stands for it
      std::set<std::uint64_t> girado;
      for (std::uint64_t j = 0; j < met[1 + 2 * i]; ++j) {
        const std::uint64_t x = atr[met[2 + 2 * i] / 8 + j];
        girado.insert(((x >> k) | (x << (n - k))) & ((std::uint64_t{1} << n) - 1));
      }
      if (menor.empty() || girado < menor) {
        menor = girado;
      }
    }
    clases.insert(menor);
  }
  return clases.size();
}

// Folded, the prototypes' sizes times their multiplicities (the "× k" of
// their labels) add up to the field, and only the prototypes' nodes are
// drawn (as dots or in wedges).
TEST_F(ProgramaResumen, SvgComprimidoSumaElCampo) {
  std::vector<std::string> directorios{"resultados/n11/r110", "resultados/n11/r54", "resultados/n5/r30"};
#ifdef RUTA_DE_ATRACTORES_LIFE
  directorios.push_back("resultados/n3/rLIFE");
#endif
  for (const auto& directorio : directorios) {
    const auto resultado = resumir({directorio, "--svg", "campo.svg", "--comprimir"});
    ASSERT_EQ(resultado.estado, 0) << directorio << resultado.salida;
    const Svg svg = leerSvg(pruebas::leerBytes(trabajo() / "campo.svg"));
    const std::regex rotulo(R"(^(?:× (\d+)   )?atractor (\d+) · p = (\d+) · (\d+) nodos?$)");
    std::uint64_t suma = 0, dibujados = 0, atractores = 0;
    std::smatch m;
    for (const std::string& t : svg.textos) {
      if (std::regex_match(t, m, rotulo)) {
        const std::uint64_t k = m[1].matched ? std::stoull(m[1]) : 1;
        EXPECT_GE(k, m[1].matched ? 2u : 1u) << t;
        suma += k * std::stoull(m[4]);
        dibujados += std::stoull(m[4]);
        atractores += k;
      }
    }
    const Campo c = leerCampo(trabajo() / directorio);
    EXPECT_EQ(suma, c.sucesores.size()) << directorio;
    EXPECT_EQ(atractores, c.atractores()) << directorio;
    EXPECT_EQ(svg.formas.at("c").at("circle") + svg.formas.at("t").at("circle") + svg.formas.at("j").at("circle") +
                  static_cast<int>(svg.nodosEnCunas),
              static_cast<int>(dibujados) + contarPuntosDeLeyenda(svg))
        << directorio;
    fs::remove(trabajo() / "campo.svg");
  }
  // n = 11, rule 110: the 11 rotations of each cycle off the fixed point fold
  // into one, and the caption names the symmetry checked.
  const auto resultado = resumir({"resultados/n11/r110", "--svg", "campo.svg", "--comprimir"});
  const std::string n11 = pruebas::leerBytes(trabajo() / "campo.svg");
  EXPECT_NE(n11.find(">× 11   atractor "), std::string::npos);
  EXPECT_NE(n11.find("Comprobado en cada sucesor: simétrico por rotación del anillo; "), std::string::npos);
  EXPECT_EQ(clasesPorSimetria(n11), clasesPorRotacion(trabajo() / "resultados/n11/r110"));
  fs::remove(trabajo() / "campo.svg");
  // A copy under a name that says nothing is checked on its successors alike
  // and folds the same; rule 30, not its own mirror image, names only rotation.
  fs::copy(trabajo() / "resultados/n11/r110", trabajo() / "copia");
  ASSERT_EQ(resumir({"copia", "--svg", "campo.svg", "--comprimir"}).estado, 0);
  const std::string copia = pruebas::leerBytes(trabajo() / "campo.svg");
  EXPECT_NE(copia.find(">× 11   atractor "), std::string::npos);
  EXPECT_NE(copia.find("Comprobado en cada sucesor: simétrico por rotación del anillo; "), std::string::npos);
  EXPECT_EQ(clasesPorSimetria(copia), clasesPorSimetria(n11));
  fs::remove_all(trabajo() / "copia");
  ASSERT_EQ(resumir({"resultados/n5/r30", "--svg", "campo.svg", "--comprimir"}).estado, 0);
  const std::string r30 = pruebas::leerBytes(trabajo() / "campo.svg");
  EXPECT_NE(r30.find("simétrico por rotación del anillo; "), std::string::npos);
  EXPECT_EQ(clasesPorSimetria(r30), clasesPorRotacion(trabajo() / "resultados/n5/r30"));
  fs::remove(trabajo() / "campo.svg");
  ASSERT_EQ(resumir({"resultados/n4/r15", "--svg", "campo.svg", "--comprimir"}).estado, 0);  // its own complement
  EXPECT_NE(pruebas::leerBytes(trabajo() / "campo.svg").find("simétrico por rotación y complemento del anillo; "),
            std::string::npos);
  fs::remove(trabajo() / "campo.svg");
}

// The space-time picture: one filled square per live cell of every
// configuration from the smallest node of the basin through one turn of the
// cycle, computed here from the records.
TEST_F(ProgramaResumen, EspacioTiempoConCadaCeldaViva) {
  struct Caso {
    std::string directorio;
    std::uint64_t atractor;
  };
  std::vector<Caso> casos{{"resultados/n5/r30", 1}, {"resultados/n5/r30", 0}, {"resultados/n11/r110", 3},
                          {"resultados/n4/r184", 2}};
#ifdef RUTA_DE_ATRACTORES_LIFE
  casos.push_back({"resultados/n3/rLIFE", 1});
#endif
  for (const Caso& caso : casos) {
    const auto resultado =
        resumir({caso.directorio, "--espacioTiempo", std::to_string(caso.atractor), "espacio.svg"});
    ASSERT_EQ(resultado.estado, 0) << caso.directorio << resultado.salida;
    EXPECT_TRUE(resultado.salida.ends_with("\n\nDiagrama espacio-temporal escrito en espacio.svg.\n"));
    const Campo c = leerCampo(trabajo() / caso.directorio);
    // The smallest node of the basin: the first whose trajectory meets the cycle.
    std::set<std::uint64_t> ciclo;
    for (std::uint64_t j = 0; j < c.periodo(caso.atractor); ++j) {
      ciclo.insert(c.atr[c.met[2 + 2 * caso.atractor] / 8 + j]);
    }
    std::uint64_t menor = 0;
    for (;; ++menor) {
      std::uint64_t v = menor;
      for (std::uint64_t paso = 0; paso < c.niveles[menor]; ++paso) {
        v = c.sucesores[v];
      }
      if (ciclo.count(v)) {
        break;
      }
    }
    int vivas = 0;
    std::uint64_t v = menor;
    for (std::uint64_t paso = 0; paso < c.niveles[menor] + c.periodo(caso.atractor); ++paso, v = c.sucesores[v]) {
      vivas += std::popcount(v);
    }
    const Svg svg = leerSvg(pruebas::leerBytes(trabajo() / "espacio.svg"));
    EXPECT_EQ(svg.formas.count("v") ? svg.formas.at("v").at("rect") : 0, vivas) << caso.directorio;
    const std::string textos = svg.todo();
    EXPECT_NE(textos.find("atractor " + std::to_string(caso.atractor) + ", período " +
                          std::to_string(c.periodo(caso.atractor))),
              std::string::npos)
        << textos;
    EXPECT_NE(textos.find(std::to_string(c.niveles[menor]) + (c.niveles[menor] == 1 ? " paso" : " pasos") +
                          " de transitorio desde el nodo " + std::to_string(menor) + ","),
              std::string::npos)
        << textos;
    fs::remove(trabajo() / "espacio.svg");
  }
}

// Every mark keeps its printed size: dots of at least 0.75 pt, lines of at
// least 0.25 pt and letters of at least 6 pt at the default width of 17 cm,
// measured from the SVG, for rule 110 at n = 8, 12 and 16 and one basin of
// 2^20 nodes (a binary tree of depth 20 on the fixed point 0, node k going
// to k / 2), whose densest subtrees become wedges.
TEST_F(ProgramaResumen, CadaMarcaConSuTamanoImpreso) {
  DirectorioTemporal directorio;
  for (const char* n : {"8", "12", "16"}) {
    ASSERT_EQ(ejecutar(RUTA_DE_ATRACTORES_ECA, {n}, directorio.ruta()).estado, 0);
  }
  const fs::path arbol = directorio.ruta() / "arbol";
  fs::create_directories(arbol);
  constexpr std::uint64_t nodos = std::uint64_t{1} << 20;
  Registros sucesores(nodos), niveles(nodos);
  for (std::uint64_t k = 0; k < nodos; ++k) {
    sucesores[k] = k / 2;
    niveles[k] = static_cast<std::uint64_t>(std::bit_width(k));
  }
  escribirRegistros(arbol / "nodosSiguientes.nod", sucesores);
  escribirRegistros(arbol / "niveles.niv", niveles);
  escribirRegistros(arbol / "atractores.met", {1, 1, 0});
  escribirRegistros(arbol / "atractores.atr", {0});
  const std::vector<std::vector<std::string>> pedidos{
      {"resultados/n8/r110", "--svg", "x.svg"},
      {"resultados/n12/r110", "--svg", "x.svg", "--alto", "200cm"},
      {"resultados/n16/r110", "--svg", "x.svg", "--alto", "200cm"},
      {"resultados/n16/r110", "--svg", "x.svg", "--comprimir", "--alto", "100cm"},
      {"arbol", "--svg", "x.svg", "--cuenca", "0"},
  };
  for (const auto& pedido : pedidos) {
    const auto resultado = ejecutar(programa, pedido, directorio.ruta());
    ASSERT_EQ(resultado.estado, 0) << pedido[0] << resultado.salida;
    const Svg svg = leerSvg(pruebas::leerBytes(directorio.ruta() / "x.svg"));
    EXPECT_LE(svg.anchoImpreso, 170.05) << pedido[0];
    EXPECT_NEAR(svg.anchoImpreso / 25.4 * 72, svg.ancho, 0.2) << pedido[0];  // one unit, one point
    EXPECT_GE(svg.radioMinimo, 0.75 - 0.005) << pedido[0];
    EXPECT_LT(svg.radioMinimo, 1e9) << pedido[0];
    EXPECT_GE(svg.grosorMinimo, 0.25 - 0.005) << pedido[0];
    EXPECT_GE(svg.letraMinima, 6 - 0.005) << pedido[0];
    if (pedido[0] == "arbol") {
      // Most of the tree is in wedges, which stand for every node not drawn as a dot.
      EXPECT_GT(svg.nodosEnCunas, nodos / 2);
      auto puntos = [&](const char* clase) {
        return svg.formas.count(clase) && svg.formas.at(clase).count("circle") ? svg.formas.at(clase).at("circle") : 0;
      };
      EXPECT_EQ(puntos("t") + puntos("j") + puntos("c") +
                    static_cast<int>(svg.nodosEnCunas),
                static_cast<int>(nodos) + contarPuntosDeLeyenda(svg));
    }
    fs::remove(directorio.ruta() / "x.svg");
  }
}

// The controls of a picture: --sin-numeros drops the nodes' numbers,
// --etiquetas celdas shows their cells instead, --sin-cunas draws every
// node as a dot, --sin-leyenda the caption
// and the legend (the basins' labels stay),
// --ancho sets the printed width, at which every mark keeps its minimum.
TEST_F(ProgramaResumen, ControlesDelDibujo) {
  auto dibujar = [&](std::vector<std::string> opciones) {
    opciones.insert(opciones.begin(), {"resultados/n5/r30", "--svg", "x.svg"});
    EXPECT_EQ(resumir(opciones).estado, 0);
    const Svg svg = leerSvg(pruebas::leerBytes(trabajo() / "x.svg"));
    fs::remove(trabajo() / "x.svg");
    return svg;
  };
  auto cuenta = [](const Svg& svg, const std::string& texto) {
    return std::count(svg.textos.begin(), svg.textos.end(), texto);
  };
  const Svg completo = dibujar({});
  EXPECT_EQ(cuenta(completo, "19"), 1);
  EXPECT_EQ(cuenta(dibujar({"--sin-numeros"}), "19"), 0);
  const Svg sinLeyenda = dibujar({"--sin-leyenda"});
  EXPECT_EQ(cuenta(sinLeyenda, "Jardín del Edén"), 0);
  EXPECT_EQ(cuenta(completo, "Jardín del Edén"), 1);
  // The title, the subtitle and the legend's entries.
  EXPECT_EQ(sinLeyenda.textos.size() + 2 + static_cast<std::size_t>(contarPuntosDeLeyenda(completo)),
            completo.textos.size());
  EXPECT_LT(sinLeyenda.alto, completo.alto);
  // --etiquetas celdas: each node's cells in a strip across its dot, a
  // dark square per live cell, no number; past ten cells refused.
  const Svg conCeldas = dibujar({"--etiquetas", "celdas"});
  EXPECT_EQ(cuenta(conCeldas, "19"), 0);
  EXPECT_EQ(conCeldas.formas.at("mt").at("rect"), 32);
  EXPECT_EQ(conCeldas.formas.at("v").at("rect"), 5 * 32 / 2);  // every cell is live in half the nodes
  const auto doce = resumir({"resultados/n11/r110", "--svg", "x.svg", "--etiquetas", "celdas"});
  EXPECT_EQ(doce.estado, 1);
  EXPECT_TRUE(doce.salida.ends_with("--etiquetas celdas sirve hasta N = 10 celdas; el campo tiene 11.\n")) << doce.salida;
  EXPECT_FALSE(fs::exists(trabajo() / "x.svg"));
  // --sin-cunas: every node a dot; a basin wider than the page refused in one line.
  const Svg todos = dibujar({"--sin-cunas", "--ancho", "5cm"});
  EXPECT_EQ(todos.nodosEnCunas, 0u);
  EXPECT_EQ(todos.formas.at("c").at("circle") + todos.formas.at("t").at("circle") +
                todos.formas.at("j").at("circle"),
            32 + contarPuntosDeLeyenda(todos));
  const auto ancha = resumir({"resultados/n11/r110", "--svg", "x.svg", "--sin-cunas"});
  EXPECT_EQ(ancha.estado, 1);
  EXPECT_TRUE(std::regex_search(ancha.salida, std::regex("\nCon --sin-cunas la cuenca más ancha necesita [0-9.]+ cm: "
                                                         "más de los 17.0 cm de --ancho; [^\n]*\n$")))
      << ancha.salida;
  EXPECT_FALSE(fs::exists(trabajo() / "x.svg"));
  for (const std::string ancho : {"8.5cm", "60mm", "3in", "200pt", "6"}) {
    const Svg angosto = dibujar({"--ancho", ancho, "--sin-numeros"});
    double milimetros = std::stod(ancho);
    milimetros *= ancho.ends_with("mm") ? 1 : ancho.ends_with("in") ? 25.4 : ancho.ends_with("pt") ? 25.4 / 72 : 10;
    EXPECT_LE(angosto.anchoImpreso, milimetros + 0.05) << ancho;
    EXPECT_GE(angosto.radioMinimo, 0.75 - 0.005) << ancho;
    EXPECT_GE(angosto.grosorMinimo, 0.25 - 0.005) << ancho;
    EXPECT_GE(angosto.letraMinima, 6 - 0.005) << ancho;
  }
}

// In English, the pictures hold no word of their Spanish texts but those
// that are the same in both ("Life", "p", "k", the article "a"), over a
// field with numbers, a folded field, a Life field, one basin and a
// space-time picture; the Spanish picture does hold its own words.
TEST_F(ProgramaResumen, EnInglesNingunaPalabraEnEspanol) {
  std::vector<std::vector<std::string>> pedidos{
      {"resultados/n5/r30", "--svg", "x.svg"},
      {"resultados/n11/r110", "--svg", "x.svg", "--comprimir"},
      {"resultados/n11/r110", "--svg", "x.svg", "--cuenca", "1"},
      {"resultados/n4/r184", "--espacioTiempo", "2", "x.svg"},
  };
#ifdef RUTA_DE_ATRACTORES_LIFE
  pedidos.push_back({"resultados/n3/rLIFE", "--svg", "x.svg", "--alto", "100cm"});
#endif
  auto palabras = [&](std::vector<std::string> pedido, const char* idioma) {
    pedido.insert(pedido.end(), {"--idioma", idioma});
    const auto resultado = resumir(pedido);
    EXPECT_EQ(resultado.estado, 0) << pedido[0] << resultado.salida;
    std::set<std::string> todas;
    const std::string texto = leerSvg(pruebas::leerBytes(trabajo() / "x.svg")).todo();
    // Letters: ASCII, or a two-byte UTF-8 Latin-1 letter (U+00C0 to U+00FF but for ×).
    const std::regex palabra("(?:[A-Za-z]|\xC3[\x80-\x96\x98-\xBF])+");
    for (auto it = std::sregex_iterator(texto.begin(), texto.end(), palabra); it != std::sregex_iterator(); ++it) {
      todas.insert(it->str());
    }
    fs::remove(trabajo() / "x.svg");
    return todas;
  };
  const std::set<std::string> comunes{"p", "k", "a", "Life"};  // "a ring", "× k"
  for (const auto& pedido : pedidos) {
    const std::set<std::string> es = palabras(pedido, "es"), en = palabras(pedido, "en");
    EXPECT_GT(es.size(), 5u) << pedido[0];
    for (const std::string& p : en) {
      EXPECT_TRUE(!es.count(p) || comunes.count(p)) << pedido[0] << " " << pedido[1] << ": " << p;
    }
  }
}

// With --idioma en, or ATRACTORES_IDIOMA=en in the environment, the report,
// the help, every refusal and fault and the lines of the files written hold
// no word of their Spanish forms (the same commands without it), but the
// few that both languages share; file names, paths and options aside. The
// Spanish forms do hold their words, and --idioma es wins over the
// environment.
TEST_F(ProgramaResumen, EnInglesElInformeYLosMensajes) {
  fs::copy(trabajo() / "resultados/n5/r30", trabajo() / "sinNombre", fs::copy_options::recursive);
  fs::copy(trabajo() / "resultados/n5/r30", trabajo() / "danado", fs::copy_options::recursive);
  fs::resize_file(trabajo() / "danado/niveles.niv", 8 * 31);
  const std::vector<std::string> pedidos{
      "resultados/n5/r30",
      "resultados/n11/r110 --totales --cuencas c.bin --svg x.svg --dot x.dot --espacioTiempo 1 e.svg",
      "resultados/n5/r30 --cuenca 9 --svg x.svg",
      "resultados/n5/r30 --espacioTiempo 7 e.svg",
      "resultados/n5/r30 --espacioTiempo 0 e.svg --desde 33",
      "resultados/n5/r30 --espacioTiempo 0 e.svg --pasos 9000",
      "resultados/n11/r110 --totales --svg x.svg --alto 6cm",
      "resultados/n11/r110 --totales --svg x.svg --sin-cunas --ancho 5cm",
      "resultados/n5/r30 --svg resultados/n5/r30/niveles.niv",
      "resultados/n5/r30 --svg no/existe/x.svg",
      "sinNombre --totales",
      "danado",
      "no-existe",
      "--help",
      "",
      "resultados/n5/r30 --bogus",
      "resultados/n5/r30 otro",
      "resultados/n5/r30 --cuenca 1",
      "resultados/n5/r30 --comprimir",
      "resultados/n5/r30 --ancho 1cm",
      "resultados/n5/r30 --alto 1cm",
      "resultados/n5/r30 --pasos 3",
      "resultados/n5/r30 --cuenca x --svg x.svg",
      "resultados/n5/r30 --totales --totales",
      "resultados/n5/r30 --svg",
  };
  const auto palabras = pruebas::palabrasDeUnTexto;
  auto correr = [&](const std::string& entorno, const std::string& argumentos) {
    const auto r = ejecutar("/bin/sh", {"-c", entorno + " " + programa + " " + argumentos + " 2>&1"}, trabajo());
    for (const char* f : {"c.bin", "x.svg", "x.dot", "e.svg"}) {
      fs::remove(trabajo() / f);
    }
    return r.salida;
  };
  // Words that Spanish and English share, or that name a value (NODO, ARCHIVO...).
  const std::set<std::string> comunes{"N", "I", "K", "R", "Life", "LIFE", "Cairo", "PNG", "PDF", "SVG", "DOT", "Graphviz",
                                      "DIRECTORIO", "ARCHIVO", "NODO", "ANCHO", "ALTO", "es", "en", "cm", "mm", "in",
                                      "pt", "x", "a", "p", "k", "little", "endian", "Eden", "bytes", "use",
                                      "resumenDeAtractores", "numeros", "celdas",  // values of --etiquetas
                                      "otro", "sinNombre"};                         // the user's own
  std::uint64_t comparadas = 0;
  for (const std::string& pedido : pedidos) {
    const std::set<std::string> es = palabras(correr("", pedido));
    EXPECT_FALSE(es.empty()) << pedido;
    for (const std::string& ingles :
         {correr("", pedido + " --idioma en"), correr("ATRACTORES_IDIOMA=en", pedido)}) {
      for (const std::string& p : palabras(ingles)) {
        EXPECT_TRUE(!es.count(p) || comunes.count(p)) << pedido << ": " << p << "\n" << ingles;
        ++comparadas;
      }
    }
    // Spanish on request wins over the environment, byte for byte.
    EXPECT_EQ(correr("ATRACTORES_IDIOMA=en", pedido + " --idioma es"), correr("", pedido + " --idioma es")) << pedido;
  }
  EXPECT_GT(comparadas, 500u);
  fs::remove_all(trabajo() / "sinNombre");
  fs::remove_all(trabajo() / "danado");
}

// --trayectoria draws a rule from a node of any ring with no directory: for
// every node of rule 30 at n = 5 and some of rule 110 at n = 11, its
// transient and period are the directory's (its level, its attractor's
// period), and its live cells those of the successors' walk; a ring of 40
// cells is drawn too, and a bad request refused in one line.
TEST_F(ProgramaResumen, TrayectoriaSinDirectorio) {
  for (const auto& [directorio, regla, nodos] :
       {std::tuple<std::string, std::string, std::vector<std::uint64_t>>{"resultados/n5/r30", "30", {}},
        {"resultados/n11/r110", "110", {0, 1, 77, 1023, 2047}}}) {
    const Campo c = leerCampo(trabajo() / directorio);
    const std::string celdas = std::to_string(std::bit_width(c.sucesores.size()) - 1);
    std::vector<std::uint64_t> todos = nodos;  // none listed: every node
    for (std::uint64_t j = 0; nodos.empty() && j < c.sucesores.size(); ++j) {
      todos.push_back(j);
    }
    for (const std::uint64_t k : todos) {
      const auto r = resumir({"--trayectoria", "t.svg", "--regla", regla, "--celdas", celdas, "--desde",
                              std::to_string(k)});
      ASSERT_EQ(r.estado, 0) << directorio << " " << k << r.salida;
      std::uint64_t v = k, vivas = 0;
      for (std::uint64_t paso = 0; paso < c.niveles[k]; ++paso) {
        v = c.sucesores[v];
      }
      std::uint64_t periodo = 0;
      for (std::uint64_t i = 0; i < c.atractores(); ++i) {
        for (std::uint64_t j = 0; j < c.periodo(i); ++j) {
          periodo = c.atr[c.met[2 + 2 * i] / 8 + j] == v ? c.periodo(i) : periodo;
        }
      }
      v = k;
      for (std::uint64_t paso = 0; paso < c.niveles[k] + periodo; ++paso, v = c.sucesores[v]) {
        vivas += static_cast<std::uint64_t>(std::popcount(v));
      }
      const Svg svg = leerSvg(pruebas::leerBytes(trabajo() / "t.svg"));
      const std::string textos = svg.todo();
      EXPECT_NE(textos.find(": período " + std::to_string(periodo)), std::string::npos) << k << textos;
      EXPECT_NE(textos.find(std::to_string(c.niveles[k]) + (c.niveles[k] == 1 ? " paso" : " pasos") +
                            " de transitorio desde el nodo " + std::to_string(k) + ","),
                std::string::npos)
          << k << textos;
      EXPECT_EQ(svg.formas.count("v") ? static_cast<std::uint64_t>(svg.formas.at("v").at("rect")) : 0, vivas) << k;
      fs::remove(trabajo() / "t.svg");
    }
  }
  const auto cuarenta = resumir({"--trayectoria", "t.svg", "--regla", "110", "--celdas", "40", "--desde", "1",
                                 "--pasos", "100", "--idioma", "en"});
  EXPECT_EQ(cuarenta.estado, 0) << cuarenta.salida;
  EXPECT_EQ(cuarenta.salida, "Space-time picture written to t.svg.\n");
  EXPECT_NE(leerSvg(pruebas::leerBytes(trabajo() / "t.svg")).todo().find("Rule 110 on a ring of 40 cells: period "),
            std::string::npos);
  fs::remove(trabajo() / "t.svg");
  const struct {
    std::vector<std::string> argumentos;
    std::string linea;
  } rechazos[] = {
      {{"--trayectoria", "t.svg", "--regla", "30", "--celdas", "12"},
       "--trayectoria va sin directorio, con --regla R, --celdas N y --desde NODO.\n"},
      {{"resultados/n5/r30", "--trayectoria", "t.svg", "--regla", "30", "--celdas", "5", "--desde", "1"},
       "--trayectoria va sin directorio, con --regla R, --celdas N y --desde NODO.\n"},
      {{"--trayectoria", "t.svg", "--regla", "30", "--celdas", "5", "--desde", "32"},
       "El nodo de --desde debe ser un número de 0 a 31 o sus 5 celdas en 0 y 1: 32.\n"},
      {{"--trayectoria", "t.svg", "--regla", "30", "--celdas", "5", "--desde", "1", "--comprimir"},
       "--trayectoria solo se combina con --desde, --pasos, --idioma, --ancho y --alto.\n"},
      {{"resultados/n5/r30", "--regla", "30"}, "--regla y --celdas solo sirven con --trayectoria.\n"},
  };
  for (const auto& rechazo : rechazos) {
    const auto r = pruebas::ejecutarGuardandoErrores(programa, rechazo.argumentos, trabajo());
    EXPECT_EQ(r.estado, 1);
    EXPECT_EQ(r.errores, rechazo.linea);
    EXPECT_FALSE(fs::exists(trabajo() / "t.svg"));
  }
}

// A space-time picture from a node given by its number or by its cells, for
// the steps asked: one filled square per live cell of each row, computed
// here from the successors; a start outside the attractor's basin is refused.
TEST_F(ProgramaResumen, EspacioTiempoDesdeCualquierNodo) {
  const Campo c = leerCampo(trabajo() / "resultados/n5/r30");
  const struct {
    std::string desde;
    std::uint64_t nodo, pasos;
  } casos[] = {{"7", 7, 12}, {"00111", 7, 3}, {"31", 31, 1}, {"10110", 22, 40}};
  for (const auto& caso : casos) {
    // The attractor whose cycle the node's trajectory reaches.
    std::uint64_t v = caso.nodo;
    for (std::uint64_t k = 0; k < c.niveles[caso.nodo]; ++k) {
      v = c.sucesores[v];
    }
    std::uint64_t cuenca = 0;
    for (std::uint64_t i = 0; i < c.atractores(); ++i) {
      for (std::uint64_t j = 0; j < c.periodo(i); ++j) {
        cuenca = c.atr[c.met[2 + 2 * i] / 8 + j] == v ? i : cuenca;
      }
    }
    const auto resultado = resumir({"resultados/n5/r30", "--espacioTiempo", std::to_string(cuenca), "x.svg",
                                    "--desde", caso.desde, "--pasos", std::to_string(caso.pasos)});
    ASSERT_EQ(resultado.estado, 0) << caso.desde << resultado.salida;
    int vivas = 0;
    v = caso.nodo;
    for (std::uint64_t paso = 0; paso < caso.pasos; ++paso, v = c.sucesores[v]) {
      vivas += std::popcount(v);
    }
    const Svg svg = leerSvg(pruebas::leerBytes(trabajo() / "x.svg"));
    EXPECT_EQ(svg.formas.count("v") ? svg.formas.at("v").at("rect") : 0, vivas) << caso.desde;
    EXPECT_NE(svg.todo().find("desde el nodo " + std::to_string(caso.nodo) + ","), std::string::npos) << svg.todo();
    fs::remove(trabajo() / "x.svg");
    const std::uint64_t otra = (cuenca + 1) % c.atractores();
    const auto fuera = resumir({"resultados/n5/r30", "--espacioTiempo", std::to_string(otra), "x.svg", "--desde",
                                caso.desde});
    EXPECT_EQ(fuera.estado, 1);
    EXPECT_TRUE(fuera.salida.ends_with("El nodo " + std::to_string(caso.nodo) + " no está en la cuenca del atractor " +
                                       std::to_string(otra) + ", sino en la del " + std::to_string(cuenca) + ".\n"))
        << fuera.salida;
  }
  for (const std::string desde : {"32", "-1", "1x", "0101", "010101", "99999999999999999999999"}) {
    const auto mal = resumir({"resultados/n5/r30", "--espacioTiempo", "0", "x.svg", "--desde", desde});
    EXPECT_TRUE(mal.salida.ends_with("El nodo de --desde debe ser un número de 0 a 31 o sus 5 celdas en 0 y 1: " +
                                     desde + ".\n"))
        << mal.salida;
    EXPECT_FALSE(fs::exists(trabajo() / "x.svg")) << desde;
  }
}

#ifdef ATRACTORES_CON_CAIRO
// The texts of an SVG picture: where each starts (or is centred), its size and its words.
struct TextoDeSvg {
  double x, y, tamano;
  bool centrado;
  std::string texto;
};
std::vector<TextoDeSvg> leerTextosDeSvg(const std::string& svg) {
  std::vector<TextoDeSvg> textos;
  const std::regex texto(
      R"x(<text x="([0-9.]+)" y="([0-9.]+)" font-size="([0-9.]+)"( text-anchor="middle")?>([^<]*)</text>)x");
  for (auto it = std::sregex_iterator(svg.begin(), svg.end(), texto); it != std::sregex_iterator(); ++it) {
    std::string t = (*it)[5];
    for (const auto& [entidad, letra] : {std::pair<std::string, std::string>{"&amp;", "&"}, {"&lt;", "<"},
                                         {"&gt;", ">"}, {"&quot;", "\""}}) {
      for (std::size_t i = t.find(entidad); i != std::string::npos; i = t.find(entidad, i + 1)) {
        t.replace(i, entidad.size(), letra);
      }
    }
    textos.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), (*it)[4].matched, t});
  }
  return textos;
}

// Every text stays on its page: measured in the SVG with Cairo's extents
// of the face the picture names (DejaVu Sans), and in the PDF by poppler's
// boxes of its words (pdftotext -bbox), for rule 110 at n = 8, 12 and 16, at
// 8.5, 12 and 17 cm, in Spanish and English, whole and folded. Every
// picture is as wide as asked and no taller than a page (24 cm); a PDF
// field that needs more (the whole field of n = 16 on pages of 12 cm)
// takes pages of that size, numbered. An SVG of a
// field taller than a page is refused in one line, and drawn on a page as
// tall as it needs when asked (--alto).
TEST_F(ProgramaResumen, NingunTextoSaleDelDibujo) {
  const bool conPdf = std::system("command -v pdftotext > /dev/null 2>&1") == 0;
  DirectorioTemporal directorio;
  for (const char* n : {"8", "12", "16"}) {
    ASSERT_EQ(ejecutar(RUTA_DE_ATRACTORES_ECA, {n}, directorio.ruta()).estado, 0);
  }
  cairo_surface_t* superficie = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
  cairo_t* cr = cairo_create(superficie);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // The face's own advances, not rounded to this one-pixel-per-point surface's pixels.
  cairo_font_options_t* formas = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(formas, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(formas, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, formas);
  cairo_font_options_destroy(formas);
  constexpr double puntosPorCm = 72 / 2.54, altoDePagina = 24 * puntosPorCm;
  std::uint64_t medidos = 0, paginas = 0;
  for (const char* n : {"8", "12", "16"}) {
    for (const std::string ancho : {"8.5", "12", "17"}) {
      for (const char* idioma : {"es", "en"}) {
        for (const bool comprimir : {false, true}) {
          std::vector<std::string> pedido{std::string("resultados/n") + n + "/r110", "--ancho", ancho + "cm",
                                          "--idioma", idioma};
          if (comprimir) {
            pedido.push_back("--comprimir");
          }
          const std::string caso = pedido[0] + " " + ancho + " cm " + idioma + (comprimir ? " comprimido" : "");
          auto conArchivo = [&](std::vector<std::string> opciones) {
            opciones.insert(opciones.begin(), pedido.begin(), pedido.end());
            opciones.push_back("--totales");
            return ejecutar(programa, opciones, directorio.ruta());
          };
          // On the page if it fits; else refused, and drawn on a page of its height.
          auto svg = conArchivo({"--svg", "x.svg"});
          double altoPedido = altoDePagina;
          if (svg.estado != 0) {
            EXPECT_TRUE(std::regex_search(svg.salida, std::regex(idioma == std::string("es")
                                                                     ? "\nEl dibujo mide [0-9.]+ × [0-9.]+ cm: más "
                                                                       "alto que la página de 24.0 cm de --alto; en "
                                                                       "PDF ocupa [0-9]+ páginas, [^\n]*\n$"
                                                                     : "\nThe picture is [0-9.]+ × [0-9.]+ cm: taller "
                                                                       "than the 24.0 cm page of --alto; as PDF it "
                                                                       "takes [0-9]+ pages, [^\n]*\n$")))
                << caso << svg.salida;
            EXPECT_FALSE(fs::exists(directorio.ruta() / "x.svg")) << caso;
            svg = conArchivo({"--svg", "x.svg", "--alto", "270cm"});
            altoPedido = 270 * puntosPorCm;
          }
          ASSERT_EQ(svg.estado, 0) << caso << svg.salida;
          const std::string bytes = pruebas::leerBytes(directorio.ruta() / "x.svg");
          const Svg dibujo = leerSvg(bytes);
          EXPECT_NEAR(dibujo.anchoImpreso, std::stod(ancho) * 10, 0.05) << caso;
          EXPECT_LE(dibujo.alto, altoPedido + 0.01) << caso;
          for (const TextoDeSvg& t : leerTextosDeSvg(bytes)) {
            cairo_set_font_size(cr, t.tamano);
            cairo_text_extents_t e;
            cairo_text_extents(cr, t.texto.c_str(), &e);
            const double inicio = t.centrado ? t.x - e.x_advance / 2 : t.x;
            EXPECT_GE(inicio + std::min(0.0, e.x_bearing), -0.01) << caso << ": " << t.texto;
            EXPECT_LE(inicio + std::max(e.x_advance, e.x_bearing + e.width), dibujo.ancho + 0.01)
                << caso << ": " << t.texto;
            EXPECT_GE(t.y + e.y_bearing, -0.01) << caso << ": " << t.texto;
            EXPECT_LE(t.y + e.y_bearing + e.height, dibujo.alto + 0.01) << caso << ": " << t.texto;
            ++medidos;
          }
          fs::remove(directorio.ruta() / "x.svg");
          if (!conPdf) {
            continue;
          }
          // The whole field of 2^16 nodes on half pages, which it needs several of.
          const double altoPdf = !comprimir && std::string(n) == "16" ? 12 * puntosPorCm : altoDePagina;
          ASSERT_EQ(conArchivo({"--pdf", "x.pdf", "--alto", std::to_string(altoPdf) + "pt"}).estado, 0) << caso;
          const auto cajas = ejecutar("/bin/sh", {"-c", "pdftotext -bbox x.pdf -"}, directorio.ruta());
          ASSERT_EQ(cajas.estado, 0) << caso;
          const std::regex pagina(R"x(<page width="([0-9.]+)" height="([0-9.]+)">)x"),
              palabra(R"x(<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="([-0-9.]+)" yMax="([-0-9.]+)">([^<]*)<)x");
          std::istringstream lineas(cajas.salida);
          std::string linea;
          double w = 0, h = 0;
          std::uint64_t suyas = 0, numeradas = 0;
          std::smatch m;
          while (std::getline(lineas, linea)) {
            if (std::regex_search(linea, m, pagina)) {
              w = std::stod(m[1]);
              h = std::stod(m[2]);
              ++suyas;
              EXPECT_NEAR(w, std::stod(ancho) * puntosPorCm, 0.05) << caso;
              EXPECT_LE(h, altoPdf + 0.01) << caso;
            } else if (std::regex_search(linea, m, palabra)) {
              EXPECT_GE(std::stod(m[1]), -0.01) << caso << ": " << m[5];
              EXPECT_GE(std::stod(m[2]), -0.01) << caso << ": " << m[5];
              EXPECT_LE(std::stod(m[3]), w + 0.01) << caso << ": " << m[5];
              EXPECT_LE(std::stod(m[4]), h + 0.01) << caso << ": " << m[5];
              numeradas += m[5] == "página" || m[5] == "page";
            }
          }
          EXPECT_GE(suyas, 1u) << caso;
          EXPECT_EQ(numeradas, suyas > 1 ? suyas : 0) << caso;
          paginas += suyas;
          fs::remove(directorio.ruta() / "x.pdf");
        }
      }
    }
  }
  EXPECT_GT(medidos, 500u);
  if (conPdf) {
    EXPECT_GT(paginas, 36u);  // the half pages are several
  }
  cairo_destroy(cr);
  cairo_surface_destroy(superficie);
}

// Measured from the SVG (every dot's centre and radius): no dot covers
// another by more than a fifth of its radius, for rules 30, 54 and 110 at
// n = 12 and 14, whole and folded, at 17 cm on the default page where the
// field fits one, else on one page as tall as it needs.
TEST_F(ProgramaResumen, NingunPuntoTapadoEnElSvg) {
  DirectorioTemporal directorio;
  for (const char* n : {"12", "14"}) {
    ASSERT_EQ(ejecutar(RUTA_DE_ATRACTORES_ECA, {n}, directorio.ruta()).estado, 0);
  }
  const std::regex circulo(R"x(^<circle cx="([0-9.]+)" cy="([0-9.]+)" r="([0-9.]+)"/>)x"),
      grupo(R"x(^<g class="(\w+)")x");
  std::uint64_t medidos = 0;
  for (const char* regla : {"30", "54", "110"}) {
    for (const char* n : {"12", "14"}) {
      for (const bool comprimir : {false, true}) {
        std::vector<std::string> pedido{std::string("resultados/n") + n + "/r" + regla, "--totales", "--svg", "x.svg"};
        if (comprimir) {
          pedido.push_back("--comprimir");
        }
        if (ejecutar(programa, pedido, directorio.ruta()).estado != 0) {
          pedido.insert(pedido.end(), {"--alto", "270cm"});
          ASSERT_EQ(ejecutar(programa, pedido, directorio.ruta()).estado, 0) << pedido[0];
        }
        std::istringstream lineas(pruebas::leerBytes(directorio.ruta() / "x.svg"));
        std::string linea, clase;
        std::vector<std::array<double, 3>> puntos;
        std::smatch m;
        while (std::getline(lineas, linea)) {
          if (std::regex_search(linea, m, grupo)) {
            clase = m[1];
          } else if ((clase == "c" || clase == "t" || clase == "j") && std::regex_search(linea, m, circulo)) {
            puntos.push_back({std::stod(m[1]), std::stod(m[2]), std::stod(m[3])});
          }
        }
        std::sort(puntos.begin(), puntos.end());
        std::uint64_t tapados = 0;
        for (std::size_t i = 0; i < puntos.size(); ++i) {
          // The SVG's coordinates have a tenth of a point: that much is rounding.
          for (std::size_t j = i + 1; j < puntos.size() && puntos[j][0] - puntos[i][0] < 2 * puntos[i][2] + 0.2; ++j) {
            const double d = std::hypot(puntos[i][0] - puntos[j][0], puntos[i][1] - puntos[j][1]);
            tapados += puntos[i][2] + puntos[j][2] - d > 0.2 * std::min(puntos[i][2], puntos[j][2]) + 0.1;
          }
        }
        EXPECT_EQ(tapados, 0u) << pedido[0] << (comprimir ? " comprimido" : "");
        medidos += puntos.size();
        fs::remove(directorio.ruta() / "x.svg");
      }
    }
  }
  EXPECT_GT(medidos, 10000u);
}

// A folded field is judged by what it draws: rule 110 at n = 18 folds into
// ten figures on one page, though its field of 2^18 nodes is refused whole.
TEST_F(ProgramaResumen, ComprimidoSeJuzgaPorLoQueDibuja) {
  DirectorioTemporal directorio;
  ASSERT_EQ(ejecutar(RUTA_DE_ATRACTORES_ECA, {"18"}, directorio.ruta()).estado, 0);
  const auto entero = ejecutar(programa, {"resultados/n18/r110", "--totales", "--svg", "x.svg"}, directorio.ruta());
  EXPECT_EQ(entero.estado, 1);
  EXPECT_TRUE(entero.salida.ends_with("El dibujo tendría 262144 nodos: más de los 65536 que se dibujan en SVG; elija "
                                      "una cuenca con --cuenca I.\n"))
      << entero.salida;
  const auto plegado =
      ejecutar(programa, {"resultados/n18/r110", "--totales", "--svg", "x.svg", "--comprimir"}, directorio.ruta());
  ASSERT_EQ(plegado.estado, 0) << plegado.salida;
  const Svg svg = leerSvg(pruebas::leerBytes(directorio.ruta() / "x.svg"));
  EXPECT_LE(svg.altoImpreso, 240.05);
  const std::uint64_t figuras = static_cast<std::uint64_t>(std::count_if(
      svg.textos.begin(), svg.textos.end(), [](const std::string& t) { return t.find("atractor ") != std::string::npos; }));
  EXPECT_GE(figuras, 5u);
  EXPECT_LE(figuras, 30u);
  EXPECT_GT(svg.nodosEnCunas, 0u);
}

// A space-time picture is as wide as asked and fits a page (its cells
// shrink); past what half-point cells can hold, a PDF takes pages of the
// page's size and an SVG is refused in one line.
TEST_F(ProgramaResumen, EspacioTiempoEnPaginas) {
  if (std::system("command -v pdfinfo > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  }
  const struct {
    std::string pasos, ancho;
    int paginas;
  } casos[] = {{"300", "8.5", 1}, {"1200", "17", 1}, {"2500", "12", 2}, {"8000", "17", 6}};
  for (const auto& caso : casos) {
    const std::vector<std::string> pedido{"resultados/n11/r110", "--totales", "--espacioTiempo", "3", "x.pdf", "--pasos",
                                          caso.pasos, "--ancho", caso.ancho + "cm"};
    ASSERT_EQ(resumir(pedido).estado, 0) << caso.pasos;
    const auto info = ejecutar("/bin/sh", {"-c", "pdfinfo x.pdf"}, trabajo());
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.salida, m, std::regex(R"(Pages: +([0-9]+)\n)"))) << info.salida;
    EXPECT_GE(std::stoi(m[1]), caso.paginas) << caso.pasos;
    EXPECT_LE(std::stoi(m[1]), caso.paginas + 1) << caso.pasos;
    ASSERT_TRUE(std::regex_search(info.salida, m, std::regex(R"(Page size: +([0-9.]+) x ([0-9.]+) pts)")));
    EXPECT_NEAR(std::stod(m[1]), std::stod(caso.ancho) * 72 / 2.54, 0.05) << caso.pasos;
    EXPECT_LE(std::stod(m[2]), 24 * 72 / 2.54 + 0.01) << caso.pasos;
    std::vector<std::string> enSvg = pedido;
    enSvg[4] = "x.svg";
    const auto svg = resumir(enSvg);
    if (caso.paginas == 1) {
      EXPECT_EQ(svg.estado, 0) << svg.salida;
      EXPECT_LE(leerSvg(pruebas::leerBytes(trabajo() / "x.svg")).altoImpreso, 240.05) << caso.pasos;
    } else {
      EXPECT_EQ(svg.estado, 1);
      EXPECT_TRUE(std::regex_search(svg.salida, std::regex("\nEl diagrama espacio-temporal mide [0-9.]+ × [0-9.]+ "
                                                           "cm: más alto que la página de 24.0 cm de --alto; en PDF "
                                                           "ocupa [0-9]+ páginas, [^\n]*\n$")))
          << svg.salida;
    }
    fs::remove(trabajo() / "x.svg");
    fs::remove(trabajo() / "x.pdf");
  }
}

// The PDF is one page that poppler's pdfinfo reads, of the size of the same
// picture as SVG, for the basin field and for the space-time picture.
// Skipped without pdfinfo (Debian poppler-utils).
TEST_F(ProgramaResumen, PdfQuePdfinfoLeeConElTamanoDelSvg) {
  if (std::system("command -v pdfinfo > /dev/null 2>&1") != 0) {
    GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
  }
  const std::vector<std::vector<std::string>> pedidos{
      {"resultados/n5/r30", "--pdf", "x.pdf", "--svg", "x.svg", "--idioma", "en"},
      {"resultados/n11/r110", "--pdf", "x.pdf", "--svg", "x.svg"},
      {"resultados/n11/r110", "--espacioTiempo", "3", "x.pdf"},
      {"resultados/n11/r110", "--espacioTiempo", "3", "x.svg"},
  };
  for (const auto& pedido : pedidos) {
    const std::string& directorio = pedido[0];
    const auto resultado = resumir(pedido);
    ASSERT_EQ(resultado.estado, 0) << resultado.salida;
    if (pedido[1] == "--espacioTiempo" && pedido[3] == "x.pdf") {
      EXPECT_TRUE(resultado.salida.ends_with("Diagrama espacio-temporal escrito en x.pdf.\n")) << resultado.salida;
      continue;  // its SVG comes in the next request
    }
    EXPECT_TRUE(resultado.salida.find(" escrito en x.svg.\n") != std::string::npos ||
                resultado.salida.find(" written to x.svg.\n") != std::string::npos)
        << resultado.salida;
    const Svg svg = leerSvg(pruebas::leerBytes(trabajo() / "x.svg"));
    const auto info = ejecutar("/bin/sh", {"-c", "pdfinfo x.pdf"}, trabajo());
    ASSERT_EQ(info.estado, 0) << info.salida;
    EXPECT_TRUE(std::regex_search(info.salida, std::regex("\nPages: +1\n"))) << info.salida;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(info.salida, m, std::regex(R"(Page size: +([0-9.]+) x ([0-9.]+) pts)")))
        << info.salida;
    EXPECT_NEAR(std::stod(m[1]), svg.ancho, 0.5) << directorio;
    EXPECT_NEAR(std::stod(m[2]), svg.alto, 0.5) << directorio;
    fs::remove(trabajo() / "x.pdf");
    fs::remove(trabajo() / "x.svg");
  }
}

// The PNG pictures decode, with the size of the same picture as SVG, and
// show the cycle's colour.
TEST_F(ProgramaResumen, PngQueSeDecodificaConElTamanoDelSvg) {
  const std::vector<std::vector<std::string>> pedidos{
      {"resultados/n5/r30", "--png", "x.png", "--svg", "x.svg"},
      {"resultados/n11/r110", "--png", "x.png", "--svg", "x.svg", "--comprimir"},
      {"resultados/n11/r110", "--png", "x.png", "--svg", "x.svg", "--cuenca", "2"},
      {"resultados/n5/r30", "--espacioTiempo", "1", "x.png"},
      {"resultados/n5/r30", "--espacioTiempo", "1", "x.svg"},
#ifdef RUTA_DE_ATRACTORES_LIFE
      {"resultados/n3/rLIFE", "--espacioTiempo", "0", "x.png"},
      {"resultados/n3/rLIFE", "--espacioTiempo", "0", "x.svg"},
#endif
  };
  for (const auto& pedido : pedidos) {
    const auto resultado = resumir(pedido);
    ASSERT_EQ(resultado.estado, 0) << pedido[0] << resultado.salida;
    if (!fs::exists(trabajo() / "x.svg")) {
      continue;  // the space-time picture as SVG comes in the next request
    }
    const Svg svg = leerSvg(pruebas::leerBytes(trabajo() / "x.svg"));
    if (!fs::exists(trabajo() / "x.png")) {
      fs::remove(trabajo() / "x.svg");
      ADD_FAILURE() << "no PNG for " << pedido[0];
      continue;
    }
    cairo_surface_t* png = cairo_image_surface_create_from_png((trabajo() / "x.png").c_str());
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS) << pedido[0];
    // 300 dpi in a pHYs chunk before the image data (11811 pixels per metre, the unit the metre).
    const std::string bytes = pruebas::leerBytes(trabajo() / "x.png");
    const std::size_t phys = bytes.find("pHYs"), idat = bytes.find("IDAT");
    ASSERT_NE(phys, std::string::npos) << pedido[0];
    EXPECT_LT(phys, idat) << pedido[0];
    auto entero = [&](std::size_t i) {
      return std::uint32_t{static_cast<unsigned char>(bytes[i])} << 24 |
             std::uint32_t{static_cast<unsigned char>(bytes[i + 1])} << 16 |
             std::uint32_t{static_cast<unsigned char>(bytes[i + 2])} << 8 | static_cast<unsigned char>(bytes[i + 3]);
    };
    EXPECT_EQ(entero(phys - 4), 9u) << pedido[0];
    EXPECT_EQ(entero(phys + 4), 11811u) << pedido[0];
    EXPECT_EQ(entero(phys + 8), 11811u) << pedido[0];
    EXPECT_EQ(bytes[phys + 12], 1) << pedido[0];
    // 300 pixels to the inch of the SVG's printed size.
    EXPECT_EQ(cairo_image_surface_get_width(png), static_cast<int>(std::ceil(svg.ancho * 300 / 72 - 1e-6)))
        << pedido[0];
    EXPECT_EQ(cairo_image_surface_get_height(png), static_cast<int>(std::ceil(svg.alto * 300 / 72 - 1e-6)))
        << pedido[0];
    EXPECT_NEAR(svg.anchoImpreso, svg.ancho * 25.4 / 72, 0.1) << pedido[0];
    // The cycle's orange (the frames of the space-time picture are the same colour).
    const unsigned char* pixeles = cairo_image_surface_get_data(png);
    const int paso = cairo_image_surface_get_stride(png);
    int naranjas = 0;
    for (int y = 0; y < cairo_image_surface_get_height(png); ++y) {
      for (int x = 0; x < cairo_image_surface_get_width(png); ++x) {
        const std::uint32_t p = *reinterpret_cast<const std::uint32_t*>(pixeles + y * paso + 4 * x) & 0xFFFFFF;
        naranjas += p == 0xE66100;
      }
    }
    EXPECT_GT(naranjas, 10) << pedido[0];
    cairo_surface_destroy(png);
    fs::remove(trabajo() / "x.png");
    fs::remove(trabajo() / "x.svg");
  }
}
#endif

// A picture is reported written only when every byte reached the file:
// otherwise the report still comes first, then the program's own line, the
// partial file is gone, and the status is 1.
TEST_F(ProgramaResumen, DibujosQueNoSePuedenEscribir) {
  fs::create_directories(trabajo() / "un directorio");
  // A space-time picture goes to PNG unless its name ends in .svg, so
  // without Cairo only its SVG case below is run.
  std::vector<std::vector<std::string>> opciones{{"--svg"}, {"--dot"}};
  if (atractores::resumen::HAY_CAIRO) {
    opciones.push_back({"--png"});
    opciones.push_back({"--espacioTiempo", "1"});
  }
  const auto enSvg = resumir({"resultados/n5/r30", "--espacioTiempo", "1", "no/existe/x.svg"});
  EXPECT_EQ(enSvg.estado, 1);
  EXPECT_TRUE(enSvg.salida.ends_with("\n\nNo se pudo escribir el archivo no/existe/x.svg.\n")) << enSvg.salida;
  // (An empty name is refused with the command line: ArgumentosRechazados.)
  std::vector<std::string> destinos{"no/existe/x.pic", "un directorio"};
  if (fs::exists("/dev/full")) {
    destinos.push_back("/dev/full");
  }
  for (const auto& opcion : opciones) {
    for (const auto& destino : destinos) {
      std::vector<std::string> argumentos{"resultados/n5/r30"};
      argumentos.insert(argumentos.end(), opcion.begin(), opcion.end());
      argumentos.push_back(destino);
      const auto resultado = resumir(argumentos);
      EXPECT_EQ(resultado.estado, 1) << opcion[0] << " " << destino;
      EXPECT_TRUE(resultado.salida.starts_with("-----RESUMEN DE ATRACTORES-----\n")) << resultado.salida;
      EXPECT_TRUE(resultado.salida.ends_with("\n\nNo se pudo escribir el archivo " + destino + ".\n"))
          << opcion[0] << " " << destino << "\n" << resultado.salida;
    }
    // A file-size limit of 4 KiB, with SIGXFSZ ignored, cuts every one of these.
    std::vector<std::string> argumentos{"resultados/n11/r110"};
    argumentos.insert(argumentos.end(), opcion.begin(), opcion.end());
    if (opcion[0] == "--espacioTiempo") {
      argumentos[1 + 1] = "3";
    }
    argumentos.push_back("cortado.pic");
    pruebas::Limites limites;
    limites.tamanoDeArchivo = 4096;
    const auto resultado = ejecutar(programa, argumentos, trabajo(), limites);
    EXPECT_EQ(resultado.estado, 1) << opcion[0];
    EXPECT_TRUE(resultado.salida.ends_with("\n\nNo se pudo escribir el archivo cortado.pic.\n"))
        << opcion[0] << "\n" << resultado.salida;
    EXPECT_FALSE(fs::exists(trabajo() / "cortado.pic")) << opcion[0];
  }
  EXPECT_TRUE(fs::is_directory(trabajo() / "un directorio"));
  EXPECT_FALSE(fs::exists(trabajo() / "no"));
  fs::remove(trabajo() / "un directorio");
}

// Every output (a picture, the basin file) over a file that is already
// there: a write that fails leaves the old file as it was, through a
// symbolic link too, which stays a link; a write that succeeds puts through
// the link the bytes that a fresh file gets. An output that is one of the
// four files being read is refused in one line, whatever path names it, and
// the file is left as it was. A FIFO whose reader leaves at once gets one
// line and status 1, never SIGPIPE.
TEST_F(ProgramaResumen, SalidasQueNoDestruyenLoQueHabia) {
  std::vector<std::vector<std::string>> opciones{{"--svg"}, {"--dot"}, {"--cuencas"}};
  if (atractores::resumen::HAY_CAIRO) {
    opciones.push_back({"--png"});
    opciones.push_back({"--espacioTiempo", "3"});
  }
  const fs::path dir = trabajo() / "salidas";
  for (const auto& opcion : opciones) {
    const auto correrCon = [&](const std::string& destino, std::optional<rlim_t> bytes) {
      std::vector<std::string> argumentos{"../resultados/n11/r110"};
      argumentos.insert(argumentos.end(), opcion.begin(), opcion.end());
      argumentos.push_back(destino);
      pruebas::Limites limites;
      limites.tamanoDeArchivo = bytes;
      return ejecutar(programa, argumentos, dir, limites);
    };
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(correrCon("fresco", std::nullopt).estado, 0) << opcion[0];
    const std::string nuevo = pruebas::leerBytes(dir / "fresco");
    ASSERT_GT(nuevo.size(), 4096u) << opcion[0];
    std::ofstream(dir / "real") << "old\n";
    fs::create_symlink("real", dir / "enlace");
    for (const char* destino : {"real", "enlace"}) {
      const auto cortada = correrCon(destino, 4096);
      EXPECT_EQ(cortada.estado, 1) << opcion[0] << " " << destino;
      EXPECT_TRUE(cortada.salida.ends_with(std::string("\n\nNo se pudo escribir el archivo ") + destino + ".\n"))
          << cortada.salida;
      EXPECT_EQ(pruebas::leerBytes(dir / "real"), "old\n") << opcion[0] << " " << destino;
      EXPECT_TRUE(fs::is_symlink(dir / "enlace")) << opcion[0] << " " << destino;
    }
    EXPECT_EQ(correrCon("enlace", std::nullopt).estado, 0) << opcion[0];
    EXPECT_TRUE(fs::is_symlink(dir / "enlace")) << opcion[0];
    EXPECT_EQ(pruebas::leerBytes(dir / "real"), nuevo) << opcion[0];
    // Nothing but the outputs is left beside them.
    std::vector<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(dir)) {
      nombres.push_back(entrada.path().filename().string());
    }
    std::sort(nombres.begin(), nombres.end());
    EXPECT_EQ(nombres, (std::vector<std::string>{"enlace", "fresco", "real"})) << opcion[0];

    for (const char* entrada : {"../resultados/n11/r110/niveles.niv", "../resultados/n11/r110/atractores.met",
                                "../resultados/n11/r110/../r110/nodosSiguientes.nod", "atr"}) {
      fs::create_symlink("../resultados/n11/r110/atractores.atr", dir / "atr");
      const std::string antes = pruebas::leerBytes(dir / entrada);
      const auto rechazada = correrCon(entrada, std::nullopt);
      EXPECT_EQ(rechazada.estado, 1) << opcion[0] << " " << entrada;
      EXPECT_TRUE(rechazada.salida.starts_with("-----RESUMEN DE ATRACTORES-----\n")) << rechazada.salida;
      EXPECT_TRUE(rechazada.salida.ends_with(std::string("\n\nNo se escribe el archivo ") + entrada +
                                             ": es uno de los archivos del directorio que se lee.\n"))
          << rechazada.salida;
      EXPECT_EQ(pruebas::leerBytes(dir / entrada), antes) << opcion[0] << " " << entrada;
      fs::remove(dir / "atr");
    }

    // A reader that leaves after the first byte (of a pipe that holds 4 KiB):
    // the rest of the output goes nowhere, and the program says so.
    ASSERT_EQ(mkfifo((dir / "tubo").c_str(), 0666), 0);
    const int lector = open((dir / "tubo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(lector, 0);
    fcntl(lector, F_SETPIPE_SZ, 4096);
    std::vector<std::string> argumentos{"-c", "exec \"$0\" \"$@\" >salida.txt", programa, "../resultados/n11/r110"};
    argumentos.insert(argumentos.end(), opcion.begin(), opcion.end());
    argumentos.push_back("tubo");
    const pid_t escritor = pruebas::lanzar("/bin/sh", argumentos, dir);
    char byte = 0;
    siginfo_t fin{};
    for (int espera = 0; espera < 20000 && read(lector, &byte, 1) != 1; ++espera) {
      if (waitid(P_PID, static_cast<id_t>(escritor), &fin, WEXITED | WNOHANG | WNOWAIT) == 0 && fin.si_pid != 0) {
        break;
      }
      usleep(500);
    }
    close(lector);
    const pruebas::Resultado tubo = pruebas::esperar(escritor);
    const std::string salida = pruebas::leerBytes(dir / "salida.txt");
    EXPECT_EQ(tubo.senal, 0) << opcion[0];
    EXPECT_EQ(tubo.estado, 1) << opcion[0];
    EXPECT_TRUE(salida.ends_with("\n\nNo se pudo escribir el archivo tubo.\n")) << opcion[0] << "\n" << salida;
  }
  fs::remove_all(dir);
}

// The report is what the user asked for first: when standard output cannot
// take it (a full disk, a closed descriptor), one line on standard error
// and status 1.
TEST_F(ProgramaResumen, InformeQueNoSePuedeEscribir) {
  for (const char* redireccion : {">/dev/full", ">&-"}) {
    pruebas::DirectorioTemporal aparte;
    const fs::path errores = aparte.ruta() / "errores";
    const auto r = ejecutar("/bin/sh",
                            {"-c", std::string("exec \"$0\" resultados/n4/r110 2>\"$1\" ") + redireccion, programa,
                             errores.string()},
                            trabajo());
    EXPECT_EQ(r.estado, 1) << redireccion;
    EXPECT_EQ(pruebas::leerBytes(errores), "No se pudo escribir entera la salida estándar.\n") << redireccion;
  }
}

// A field of 2^17 nodes in one chain (node k goes to k + 1, the last one to
// itself): past the whole-field bound, within the one-basin bound for PNG,
// and with a transient longer than a space-time picture holds. The report
// is printed before every refusal.
TEST_F(ProgramaResumen, DibujosRechazadosDespuesDelInforme) {
  constexpr std::uint64_t nodos = std::uint64_t{1} << 17;
  const fs::path cadena = trabajo() / "cadena";
  fs::create_directories(cadena);
  Registros sucesores(nodos), niveles(nodos);
  for (std::uint64_t k = 0; k < nodos; ++k) {
    sucesores[k] = std::min(k + 1, nodos - 1);
    niveles[k] = nodos - 1 - k;
  }
  escribirRegistros(cadena / "nodosSiguientes.nod", sucesores);
  escribirRegistros(cadena / "niveles.niv", niveles);
  escribirRegistros(cadena / "atractores.met", {1, 1, 0});
  escribirRegistros(cadena / "atractores.atr", {nodos - 1});
  const struct {
    std::vector<std::string> argumentos;
    std::string final;  // the last lines
    int estado;
  } casos[] = {
      {{"cadena", "--svg", "x.svg"},
       "El dibujo tendría 131072 nodos: más de los 65536 que se dibujan en SVG; elija una cuenca con --cuenca I.\n",
       1},
      {{"cadena", "--dot", "x.dot", "--cuenca", "0"}, "La cuenca tiene 131072 nodos: más de los 65536 que se dibujan "
                                                      "en DOT.\n", 1},
      {{"cadena", "--svg", "x.svg", "--cuenca", "1"}, "La cuenca 1 no existe: hay 1 atractores, de 0 a 0.\n", 1},
      {{"cadena", "--espacioTiempo", "0", "x.svg"},
       "El atractor 0 tiene 131071 pasos de transitorio y período 1: más de los 8192 pasos que se dibujan.\n", 1},
      {{"cadena", "--espacioTiempo", "1", "x.svg"}, "El atractor 1 no existe: hay 1 atractores, de 0 a 0.\n", 1},
      {{"resultados/n4/r184", "--svg", "x.svg", "--cuenca", "5"},
       "La cuenca 5 no existe: hay 5 atractores, de 0 a 4.\n", 1},
      {{"cadena", "--png", "x.png", "--cuenca", "0"}, "Dibujo escrito en x.png.\n", 0},
      {{"cadena", "--png", "x.png"},
       "El dibujo tendría 131072 nodos: más de los 65536 que se dibujan en PNG; elija una cuenca con --cuenca I.\n",
       1},
  };
  for (const auto& caso : casos) {
    if (!atractores::resumen::HAY_CAIRO && caso.argumentos[1] == "--png") {
      continue;
    }
    const auto resultado = resumir(caso.argumentos);
    EXPECT_EQ(resultado.estado, caso.estado) << caso.argumentos[1];
    EXPECT_TRUE(resultado.salida.starts_with("-----RESUMEN DE ATRACTORES-----\nDirectorio: ")) << resultado.salida;
    EXPECT_TRUE(resultado.salida.ends_with("-----\n\n" + caso.final) ||
                resultado.salida.ends_with("\n\n" + caso.final))
        << resultado.salida;
    EXPECT_EQ(fs::exists(trabajo() / "x.png"), caso.estado == 0) << caso.argumentos[1];
    EXPECT_FALSE(fs::exists(trabajo() / "x.svg"));
    EXPECT_FALSE(fs::exists(trabajo() / "x.dot"));
    fs::remove(trabajo() / "x.png");
  }
  fs::remove_all(cadena);
}

// A rejected command line: one line on standard error, nothing on standard
// output, status 1, no file written.
TEST_F(ProgramaResumen, ArgumentosRechazados) {
  const std::string indice = " (se acepta un número entero de 0 a 2147483647).\n";
  std::vector<std::pair<std::vector<std::string>, std::string>> casos{
      {{}, "Falta el directorio de resultados (--help muestra el uso).\n"},
      {{"--dot", "a.dot"}, "Falta el directorio de resultados (--help muestra el uso).\n"},
      {{"resultados/n3/r0", "--gif", "a.gif"}, "Opción desconocida: --gif (--help muestra el uso).\n"},
      {{"resultados/n3/r0", "extra"}, "Sobra el argumento extra: el directorio de resultados ya es resultados/n3/r0.\n"},
      {{"resultados/n3/r0", "--dot"}, "Falta el valor de la opción --dot.\n"},
      {{"resultados/n3/r0", "--dot", ""}, "El valor de la opción --dot está vacío.\n"},
      {{"resultados/n3/r0", "--svg", ""}, "El valor de la opción --svg está vacío.\n"},
      {{"resultados/n3/r0", "--png", ""}, "El valor de la opción --png está vacío.\n"},
      {{"resultados/n3/r0", "--pdf", ""}, "El valor de la opción --pdf está vacío.\n"},
      {{"resultados/n3/r0", "--cuencas", ""}, "El valor de la opción --cuencas está vacío.\n"},
      {{"resultados/n3/r0", "--espacioTiempo", "1", ""}, "El valor de la opción --espacioTiempo está vacío.\n"},
      {{"resultados/n3/r0", "--espacioTiempo", "0"}, "Falta el valor de la opción --espacioTiempo.\n"},
      {{"resultados/n3/r0", "--dot", "a.dot", "--dot", "b.dot"}, "La opción --dot aparece más de una vez.\n"},
      {{"resultados/n3/r0", "--svg", "a.svg", "--comprimir", "--comprimir"},
       "La opción --comprimir aparece más de una vez.\n"},
      {{"resultados/n3/r0", "--dot", "a.dot", "--cuenca", "1a"}, "Valor no válido de la opción --cuenca: 1a" + indice},
      {{"resultados/n3/r0", "--dot", "a.dot", "--cuenca", "-1"}, "Valor no válido de la opción --cuenca: -1" + indice},
      {{"resultados/n3/r0", "--dot", "a.dot", "--cuenca", "2147483648"},
       "Valor no válido de la opción --cuenca: 2147483648" + indice},
      {{"resultados/n3/r0", "--dot", "a.dot", "--cuenca", "99999999999999999999"},
       "Valor no válido de la opción --cuenca: 99999999999999999999" + indice},
      {{"resultados/n3/r0", "--espacioTiempo", "x", "a.svg"},
       "Valor no válido de la opción --espacioTiempo: x" + indice},
      {{"resultados/n3/r0", "--cuenca", "0"}, "--cuenca solo sirve con --svg, --png, --pdf o --dot.\n"},
      {{"resultados/n3/r0", "--comprimir"}, "--comprimir solo sirve con --svg, --png o --pdf, para el campo entero.\n"},
      {{"resultados/n3/r0", "--dot", "a.dot", "--comprimir"},
       "--comprimir solo sirve con --svg, --png o --pdf, para el campo entero.\n"},
      {{"resultados/n3/r0", "--svg", "a.svg", "--cuenca", "0", "--comprimir"},
       "--comprimir solo sirve con --svg, --png o --pdf, para el campo entero.\n"},
      {{"resultados/n3/r0", "--svg", "a.svg", "--idioma", "fr"}, "El idioma de --idioma debe ser es o en: fr.\n"},
      {{"resultados/n3/r0", "--svg", "a.svg", "--ancho", "2cm"},
       "El ancho de --ancho debe ir de 5cm a 120cm, en cm, mm, in o pt: 2cm.\n"},
      {{"resultados/n3/r0", "--svg", "a.svg", "--ancho", "17furlongs"},
       "El ancho de --ancho debe ir de 5cm a 120cm, en cm, mm, in o pt: 17furlongs.\n"},
      {{"resultados/n3/r0", "--espacioTiempo", "0", "a.svg", "--pasos", "0"},
       "Valor no válido de la opción --pasos: 0 (se acepta un número entero de 1 a 8192).\n"},
      {{"resultados/n3/r0", "--espacioTiempo", "0", "a.svg", "--pasos", "8193"},
       "Valor no válido de la opción --pasos: 8193 (se acepta un número entero de 1 a 8192).\n"},
      {{"resultados/n3/r0", "--svg", "a.svg", "--desde", "3"}, "--desde y --pasos solo sirven con --espacioTiempo.\n"},
      {{"resultados/n3/r0", "--svg", "a.svg", "--sin-leyenda", "--sin-leyenda"},
       "La opción --sin-leyenda aparece más de una vez.\n"},
      {{"resultados/n3/r0", "--totales", "--totales"}, "La opción --totales aparece más de una vez.\n"},
      {{"resultados/n3/r0", "--totales", "--cuencas"}, "Falta el valor de la opción --cuencas.\n"},
      {{"resultados/n3/r0", "--cuencas", "a.dot", "--cuencas", "b"}, "La opción --cuencas aparece más de una vez.\n"},
      {{"resultados/n3/r0", "--ayuda"}, "Opción desconocida: --ayuda (--help muestra el uso).\n"},
      {{"resultados/n3/r0", "-h"}, "Opción desconocida: -h (--help muestra el uso).\n"},
  };
  if (!atractores::resumen::HAY_CAIRO) {
    const std::string sinCairo =
        "Este programa se compiló sin Cairo: no escribe PNG ni PDF; use --svg (o un ARCHIVO .svg).\n";
    casos.push_back({{"resultados/n3/r0", "--png", "a.png"}, sinCairo});
    casos.push_back({{"resultados/n3/r0", "--pdf", "a.pdf"}, sinCairo});
    casos.push_back({{"resultados/n3/r0", "--espacioTiempo", "0", "a.png"}, sinCairo});
  }
  for (const auto& [argumentos, errores] : casos) {
    const auto resultado = pruebas::ejecutarGuardandoErrores(programa, argumentos, trabajo());
    EXPECT_EQ(resultado.estado, 1) << (argumentos.empty() ? "(none)" : argumentos.back());
    EXPECT_EQ(resultado.salida, "");
    EXPECT_EQ(resultado.errores, errores);
    for (const char* archivo : {"a.dot", "a.svg", "a.png", "a.gif", "a.pdf"}) {
      EXPECT_FALSE(fs::exists(trabajo() / archivo));
    }
  }
}

// The options may come before the directory, in any order.
TEST_F(ProgramaResumen, OpcionesAntesOTrasElDirectorio) {
  const auto tras = resumir({"resultados/n4/r184", "--totales", "--cuencas", "c.bin"});
  const std::string cuencasTras = pruebas::leerBytes(trabajo() / "c.bin");
  fs::remove(trabajo() / "c.bin");
  const auto antes = resumir({"--cuencas", "c.bin", "--totales", "resultados/n4/r184"});
  EXPECT_EQ(tras.estado, 0);
  EXPECT_EQ(antes.estado, 0);
  EXPECT_EQ(antes.salida, tras.salida);
  EXPECT_EQ(pruebas::leerBytes(trabajo() / "c.bin"), cuencasTras);
  EXPECT_FALSE(cuencasTras.empty());
  fs::remove(trabajo() / "c.bin");
}

// A directory cut short by a full disk can still hold a smaller diagram that
// agrees with itself; its name gives it away. A directory named after another
// rule is refused at its first successor that the rule does not give. One of
// any other name is reported, and the report says in its last line that its
// successors were not checked against a rule.
TEST_F(ProgramaResumen, ElNombreDelDirectorioDaLaReglaDeSusSucesores) {
  DirectorioTemporal cortado;
  pruebas::Limites limites;
  limites.tamanoDeArchivo = 64;
  ASSERT_EQ(ejecutar(RUTA_DE_ATRACTORES_ECA, {"8"}, cortado.ruta(), limites).estado, 0);
  const auto resultado = ejecutar(programa, {"resultados/n8/r0"}, cortado.ruta());
  EXPECT_EQ(resultado.estado, 1);
  EXPECT_EQ(resultado.salida,
            "resultados/n8/r0/nodosSiguientes.nod: el tamaño, 64 bytes, da N = 3 celdas, pero el directorio n8/r0 es "
            "de 8 celdas.\n");

  fs::create_directories(trabajo() / "otra/n4");
  fs::copy(trabajo() / "resultados/n4/r110", trabajo() / "otra/n4/r30");
  const auto otraRegla = resumir({"otra/n4/r30"});
  EXPECT_EQ(otraRegla.estado, 1);
  EXPECT_EQ(otraRegla.salida, "otra/n4/r30/nodosSiguientes.nod, registro 1: el sucesor del nodo 1 es 3; la regla 30 da 11.\n");

  fs::copy(trabajo() / "resultados/n4/r110", trabajo() / "sinRegla");
  const auto sinRegla = resumir({"sinRegla"});
  EXPECT_EQ(sinRegla.estado, 0);
  EXPECT_TRUE(sinRegla.salida.starts_with("-----RESUMEN DE ATRACTORES-----\n")) << sinRegla.salida;
  EXPECT_TRUE(sinRegla.salida.ends_with("\n\nLos sucesores no se comprobaron con una regla: el directorio no se llama "
                                        "n<N>/r<0 a 255> ni n<L>/rLIFE.\n"))
      << sinRegla.salida;
  EXPECT_EQ(resumir({"resultados/n4/r110"}).salida.find("no se comprobaron"), std::string::npos);

  // Names that fit, at sizes where the rule is not recomputed: the closing
  // line says so, not that the name does not fit. Every node a fixed point.
  const struct {
    const char* directorio;
    std::uint32_t celdas;
    const char* linea;
  } noRecalculables[] = {
      {"otra/n1/r30", 1, "la regla 30 no se recalcula en un anillo de 1 celda (solo de 2 a 31).\n"},
      {"otra/n1/rLIFE", 1, "Life no se recalcula en un toro de 1 x 1 (solo de 3 x 3 a 5 x 5).\n"},
      {"otra/n2/rLIFE", 4, "Life no se recalcula en un toro de 2 x 2 (solo de 3 x 3 a 5 x 5).\n"},
  };
  for (const auto& caso : noRecalculables) {
    const fs::path dir = trabajo() / caso.directorio;
    fs::create_directories(dir);
    Registros identidad, metadatos{std::uint64_t{1} << caso.celdas};
    for (std::uint64_t k = 0; k < (std::uint64_t{1} << caso.celdas); ++k) {
      identidad.push_back(k);
      metadatos.insert(metadatos.end(), {1, 8 * k});
    }
    escribirRegistros(dir / "nodosSiguientes.nod", identidad);
    escribirRegistros(dir / "niveles.niv", Registros(identidad.size(), 0));
    escribirRegistros(dir / "atractores.met", metadatos);
    escribirRegistros(dir / "atractores.atr", identidad);
    const auto informe = resumir({caso.directorio});
    EXPECT_EQ(informe.estado, 0) << caso.directorio << "\n" << informe.salida;
    EXPECT_TRUE(informe.salida.ends_with(
        std::string("\n\nLos sucesores no se comprobaron con la regla del directorio: ").append(caso.linea)))
        << informe.salida;
  }
  fs::remove_all(trabajo() / "otra");
  fs::remove_all(trabajo() / "sinRegla");
}

#if !defined(__SANITIZE_ADDRESS__)
// Under an address-space limit just too small for a run, whichever
// allocation fails (the reader's arrays, the report's, the vectors of its
// histograms), the program ends with the one line of memory that ran out and
// status 2, never with a signal. The limit that is just enough is found
// first; every limit in the 2 MiB below it is then tried. (The sanitizers'
// runtime reserves far more address space than any such limit.)
TEST(ProgramaResumenSinMemoria, CadaReservaQueFallaTerminaConUnaLinea) {
  DirectorioTemporal directorio;
  const fs::path campo = directorio.ruta() / "campo";
  fs::create_directory(campo);
  const std::uint64_t nodos = std::uint64_t{1} << 20;  // every node goes to 0
  Registros niveles(nodos, 1);
  niveles[0] = 0;
  escribirRegistros(campo / "nodosSiguientes.nod", Registros(nodos, 0));
  escribirRegistros(campo / "niveles.niv", niveles);
  escribirRegistros(campo / "atractores.met", {1, 1, 0});
  escribirRegistros(campo / "atractores.atr", {0});
  constexpr rlim_t PASO = rlim_t{64} << 10;
  const auto correr = [&](rlim_t limite) {
    pruebas::Limites limites;
    limites.memoria = limite;
    return ejecutar(programa, {"campo"}, directorio.ruta(), limites);
  };
  rlim_t bajo = 0, alto = rlim_t{1} << 30;  // not enough, enough
  ASSERT_EQ(correr(alto).estado, 0);
  while (alto - bajo > PASO) {
    const rlim_t medio = (bajo + alto) / 2 / PASO * PASO;
    (correr(medio).estado == 0 ? alto : bajo) = medio;
  }
  int sinMemoria = 0;
  for (rlim_t limite = alto - PASO; limite + (rlim_t{2} << 20) >= alto; limite -= PASO) {
    const auto resultado = correr(limite);
    EXPECT_EQ(resultado.senal, 0) << "limit " << limite << "\n" << resultado.salida;
    if (resultado.estado == 127) {  // the program could not even be loaded
      continue;
    }
    EXPECT_EQ(resultado.estado, 2) << "limit " << limite << "\n" << resultado.salida;
    EXPECT_TRUE(std::regex_match(resultado.salida,
                                 std::regex("No hay memoria suficiente: no se pudieron reservar [0-9]+ bytes\\.\n")))
        << "limit " << limite << "\n" << resultado.salida;
    sinMemoria += resultado.estado == 2;
  }
  EXPECT_GT(sinMemoria, 0);
}
#endif

}  // namespace

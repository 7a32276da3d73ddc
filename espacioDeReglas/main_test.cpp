// The program as a user runs it: rejected command lines, the table on the
// console and in CSV, and the result files against those of atractoresECA
// and atractoresLife.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "libAtractores/recursos.h"
#include "nucleo/censoAnular.h"
#include "nucleo/reglaElemental.h"
#include "nucleo/reglaTotalistica.h"
#include "pruebas/soporte.h"

namespace {

namespace fs = std::filesystem;

struct Corrida {
  int estado;
  std::string salida;
  std::string errores;
};

// Runs espacioDeReglas in `directorio` with its standard error kept in a
// file of a directory of its own.
// `redireccion` is appended to the command, for a standard output of its own.
Corrida correr(const std::vector<std::string>& argumentos, const fs::path& directorio,
               const pruebas::Limites& limites = {}, const std::string& redireccion = "") {
  pruebas::DirectorioTemporal aparte;
  const fs::path errores = aparte.ruta() / "errores";
  std::vector<std::string> completos = {"-c", "exec \"$0\" \"$@\" 2>\"" + errores.string() + "\" " + redireccion,
                                        RUTA_DE_ESPACIO_DE_REGLAS};
  completos.insert(completos.end(), argumentos.begin(), argumentos.end());
  const pruebas::Resultado r = pruebas::ejecutar("/bin/sh", completos, directorio, limites);
  return {r.estado, r.salida, fs::exists(errores) ? pruebas::leerBytes(errores) : ""};
}

// A row of the table with its time, the column before the spectrum, left
// out.
std::string sinTiempo(const std::string& fila) {
  std::istringstream campos(fila);
  std::string campo, resto;
  for (int c = 0; c < 14 && campos >> campo; ++c) {
    resto += c == 12 ? std::string("-") : campo;
    resto += ' ';
  }
  return resto;
}

std::vector<std::string> lineas(const std::string& texto) {
  std::vector<std::string> resultado;
  std::istringstream flujo(texto);
  for (std::string linea; std::getline(flujo, linea);) {
    resultado.push_back(linea);
  }
  return resultado;
}

TEST(ProgramaEspacio, OpcionesRechazadasConUnaLineaSinEscribirNada) {
  const struct {
    std::vector<std::string> argumentos;
    std::string mensaje;
  } casos[] = {
      {{}, "Falta el tamaño N del anillo (--help muestra el uso)."},
      {{"2"}, "Tamaño no válido: 2 (se acepta de 3 a 48, o un intervalo como 8-16"
       "; más allá, una sola regla llevaría miles de horas de CPU)."},
      {{"49"}, "Tamaño no válido: 49 (se acepta de 3 a 48, o un intervalo como 8-16"
       "; más allá, una sola regla llevaría miles de horas de CPU)."},
      {{"abc"}, "Tamaño no válido: abc (se acepta de 3 a 48, o un intervalo como 8-16"
       "; más allá, una sola regla llevaría miles de horas de CPU)."},
      {{"8-"}, "Tamaño no válido: 8- (se acepta de 3 a 48, o un intervalo como 8-16"
       "; más allá, una sola regla llevaría miles de horas de CPU)."},
      {{"16-8"}, "Tamaño no válido: 16-8 (se acepta de 3 a 48, o un intervalo como 8-16"
       "; más allá, una sola regla llevaría miles de horas de CPU)."},
      {{"3-49"}, "Tamaño no válido: 3-49 (se acepta de 3 a 48, o un intervalo como 8-16"
       "; más allá, una sola regla llevaría miles de horas de CPU)."},
      {{"+5"}, "Tamaño no válido: +5 (se acepta de 3 a 48, o un intervalo como 8-16"
       "; más allá, una sola regla llevaría miles de horas de CPU)."},
      {{"4294967299"}, "Tamaño no válido: 4294967299 (se acepta de 3 a 48, o un intervalo como 8-16"
       "; más allá, una sola regla llevaría miles de horas de CPU)."},
      {{"-3"}, "Opción desconocida: -3 (--help muestra el uso)."},
      {{"5", "6"}, "Sobra el argumento 6: el tamaño N del anillo ya es 5."},
      {{"5", "--reglas"}, "Falta el valor de la opción --reglas."},
      {{"5", "--reglas", "256"},
       "Lista de reglas no válida: 256 (números e intervalos de 0 a 255 separados por comas, como 30,45,90-110)."},
      {{"5", "--reglas", "30,,45"},
       "Lista de reglas no válida: 30,,45 (números e intervalos de 0 a 255 separados por comas, como 30,45,90-110)."},
      {{"5", "--reglas", "110-90"},
       "Lista de reglas no válida: 110-90 (números e intervalos de 0 a 255 separados por comas, como 30,45,90-110)."},
      {{"5", "--reglas", ""}, "El valor de la opción --reglas está vacío."},
      {{"5", "--reglas", "1", "--reglas", "2"}, "La opción --reglas aparece más de una vez."},
      {{"5", "--clases", "--clases"}, "La opción --clases aparece más de una vez."},
      {{"5", "--hilos", "0"}, "Valor no válido de la opción --hilos: 0 (se acepta un número entero de 1 a 1024)."},
      {{"5", "--hilos", "dos"}, "Valor no válido de la opción --hilos: dos (se acepta un número entero de 1 a 1024)."},
      {{"5", "--hilos", "1025"}, "Valor no válido de la opción --hilos: 1025 (se acepta un número entero de 1 a 1024)."},
      {{"5", "--csv", ""}, "El valor de la opción --csv está vacío."},
      {{"5", "--cuencas-csv", ""}, "El valor de la opción --cuencas-csv está vacío."},
      {{"5", "--cuencas-csv", "no/existe/c.csv"}, "No se pudo crear el archivo CSV no/existe/c.csv."},
      {{"20-25", "--archivos"},
       "--archivos llega hasta n = 24 (el diagrama en memoria); el tamaño 20-25 pasa de ahí."},
      {{"25", "--motor", "diagrama"},
       "--motor diagrama llega hasta n = 24 (el diagrama en memoria); el tamaño 25 pasa de ahí."},
      {{"5", "--motor", "censo", "--archivos"},
       "El censo no escribe archivos de resultados: --archivos va con --motor diagrama."},
      {{"5", "--motor", "rapido"},
       "Valor no válido de la opción --motor: rapido (se acepta diagrama, censo, marcas o sinmarcas)."},
      {{"38-41", "--motor", "marcas"},
       "--motor marcas llega hasta n = 40 (una marca por nodo, 2^n / 8 bytes); el tamaño 38-41 pasa de ahí: --motor "
       "sinmarcas."},
      {{"5", "--motor", "sinmarcas", "--archivos"},
       "El censo no escribe archivos de resultados: --archivos va con --motor diagrama."},
      {{"--toro", "4", "--motor", "marcas"}, "--motor marcas es un censo del anillo; en el toro, --motor censo o diagrama."},
      {{"--toro", "4", "--motor", "sinmarcas"},
       "--motor sinmarcas es un censo del anillo; en el toro, --motor censo o diagrama."},
      {{"--toro", "6", "--archivos"}, "--archivos llega hasta L = 5 (el diagrama en memoria); el lado 6 pasa de ahí."},
      {{"--toro", "4-6", "--motor", "diagrama"},
       "--motor diagrama llega hasta L = 5 (el diagrama en memoria); el lado 4-6 pasa de ahí."},
      {{"--toro", "3", "--motor", "censo", "--archivos"},
       "El censo no escribe archivos de resultados: --archivos va con --motor diagrama."},
      {{"5", "--csv", "no/existe/t.csv"}, "No se pudo crear el archivo CSV no/existe/t.csv."},
      {{"5", "--regla", "B3/S23"}, "--regla es para el toro (--toro L); en el anillo las reglas se dan con --reglas."},
      {{"5", "--rapido"}, "Opción desconocida: --rapido (--help muestra el uso)."},
      {{"--toro", "7"}, "Lado del toro no válido: 7 (se acepta de 3 a 6, o un intervalo como 3-5)."},
      {{"--toro", "2-4"}, "Lado del toro no válido: 2-4 (se acepta de 3 a 6, o un intervalo como 3-5)."},
      {{"--toro", "3", "4"}, "Sobra el argumento 4: con --toro el tamaño es el lado L."},
      {{"--toro", "3", "--reglas", "30"},
       "Lista de reglas no válida: 30 (reglas B/S separadas por comas, como B3/S23,B36/S23, o todas; cifras de 0 "
       "a 8 sin repetir)."},
      {{"--toro", "3", "--reglas", "B3/S23", "--regla", "B3/S23"},
       "--reglas y --regla dan lo mismo en el toro: se da una sola de las dos."},
      {{"--toro", "3", "--regla", "B3/S23,B9/S"},
       "Lista de reglas no válida: B3/S23,B9/S (reglas B/S separadas por comas, como B3/S23,B36/S23, o todas; "
       "cifras de 0 a 8 sin repetir)."},
      {{"--toro", "3", "--regla", "LIFE"},
       "Lista de reglas no válida: LIFE (reglas B/S separadas por comas, como B3/S23,B36/S23, o todas; cifras de "
       "0 a 8 sin repetir)."},
  };
  for (const auto& caso : casos) {
    pruebas::DirectorioTemporal directorio;
    const Corrida c = correr(caso.argumentos, directorio.ruta());
    std::string nombre;
    for (const auto& a : caso.argumentos) {
      nombre += " '" + a + "'";
    }
    EXPECT_EQ(c.estado, 1) << nombre;
    EXPECT_EQ(c.salida, "") << nombre;
    EXPECT_EQ(c.errores, caso.mensaje + "\n") << nombre;
    EXPECT_TRUE(fs::is_empty(directorio.ruta())) << nombre;
  }
}

TEST(ProgramaEspacio, AyudaConEstadoCero) {
  for (const std::vector<std::string>& argumentos :
       std::vector<std::vector<std::string>>{{"--help"}, {"5", "--help"}, {"--reglas", "999", "--help"}}) {
    pruebas::DirectorioTemporal directorio;
    const Corrida c = correr(argumentos, directorio.ruta());
    EXPECT_EQ(c.estado, 0);
    EXPECT_EQ(c.salida.rfind("Uso: espacioDeReglas N", 0), 0u) << c.salida;
    EXPECT_EQ(c.errores, "");
    EXPECT_TRUE(fs::is_empty(directorio.ruta()));
  }
}

// On the torus --reglas takes the Life-like rules, as --regla does: the
// same rows, and B3/S23 alone without either.
TEST(ProgramaEspacio, ReglasEnElToroComoRegla) {
  const std::vector<std::vector<std::string>> pares[] = {
      {{"--toro", "3", "--regla", "B36/S23,B3/S23,B2/S"}, {"--toro", "3", "--reglas", "B36/S23,B3/S23,B2/S"}},
      {{"--toro", "3-4", "--regla", "B3/S23", "--clases"}, {"--reglas", "b3/s23", "--toro", "3-4", "--clases"}},
      {{"--toro", "4", "--regla", "B3/S23"}, {"--toro", "4"}},
  };
  for (const auto& par : pares) {
    std::vector<std::string> tablas;
    for (const std::vector<std::string>& argumentos : par) {
      pruebas::DirectorioTemporal directorio;
      const Corrida c = correr(argumentos, directorio.ruta());
      ASSERT_EQ(c.estado, 0) << c.errores;
      std::string tabla;
      for (const std::string& fila : lineas(c.salida)) {
        tabla += sinTiempo(fila) + "\n";
      }
      tablas.push_back(tabla);
    }
    EXPECT_EQ(tablas[0], tablas[1]) << par[1][3];
    EXPECT_GT(lineas(tablas[0]).size(), 1u);
  }
}

// In English (--idioma en, or ATRACTORES_IDIOMA=en) the table's headings,
// the help, the progress line and every refusal hold no word of their
// Spanish forms (the same commands without it) but the few that both
// languages share; the CSV is byte for byte the Spanish one; the Spanish
// forms do hold their words, and --idioma es wins over the environment.
TEST(ProgramaEspacio, EnInglesNingunaPalabraEnEspanol) {
  const std::vector<std::string> pedidos{
      "20",
      "5 --reglas 30,110 --csv t.csv --cuencas-csv c.csv",
      "--toro 3 --reglas B3/S23,B36/S23 --clases",
      "--help",
      "",
      "49",
      "5 --reglas 256",
      "5 --reglas x",
      "--toro 7",
      "--toro 3 --reglas B9/S",
      "--toro 3 4",
      "--toro 3 --reglas B3/S23 --regla B3/S23",
      "5 --regla B3/S23",
      "25 --motor diagrama",
      "--toro 6 --archivos",
      "5 --motor rapido",
      "5 --motor censo --archivos",
      "5 --rapido",
      "5 --hilos 0",
      "5 --csv",
      "5 --csv no/existe/t.csv",
  };
  auto correr = [](const std::string& entorno, const std::string& argumentos, const fs::path& directorio) {
    return pruebas::ejecutar("/bin/sh",
                             {"-c", entorno + " " + RUTA_DE_ESPACIO_DE_REGLAS + " " + argumentos + " 2>&1"}, directorio)
        .salida;
  };
  // Words that Spanish and English share, or that name a value.
  const std::set<std::string> comunes{"n", "N", "L", "K", "M", "x", "a", "no", "es", "en", "CSV", "GiB", "MiB", "B", "S",
                                      "Life", "espacioDeReglas", "diagrama", "censo", "marcas", "sinmarcas", "rapido", "todas",
                                      "dual"};
  std::uint64_t comparadas = 0;
  for (const std::string& pedido : pedidos) {
    pruebas::DirectorioTemporal directorio;
    const std::string espanol = correr("", pedido, directorio.ruta());
    const std::set<std::string> es = pruebas::palabrasDeUnTexto(espanol);
    EXPECT_FALSE(es.empty()) << pedido;
    const std::string csv = fs::exists(directorio.ruta() / "c.csv") ? pruebas::leerBytes(directorio.ruta() / "c.csv") : "";
    for (const std::string& ingles : {correr("", pedido + " --idioma en", directorio.ruta()),
                                      correr("ATRACTORES_IDIOMA=en", pedido, directorio.ruta())}) {
      for (const std::string& p : pruebas::palabrasDeUnTexto(ingles)) {
        EXPECT_TRUE(!es.count(p) || comunes.count(p)) << pedido << ": " << p << "\n" << ingles;
        ++comparadas;
      }
      if (!csv.empty()) {
        EXPECT_EQ(pruebas::leerBytes(directorio.ruta() / "c.csv"), csv) << pedido;
      }
    }
    // Spanish on request wins over the environment, byte for byte (but the
    // times of the rows).
    std::vector<std::string> pedidoEs, entornoEs;
    for (const std::string& linea : lineas(correr("", pedido + " --idioma es", directorio.ruta()))) {
      pedidoEs.push_back(sinTiempo(linea));
    }
    for (const std::string& linea : lineas(correr("ATRACTORES_IDIOMA=en", pedido + " --idioma es", directorio.ruta()))) {
      entornoEs.push_back(sinTiempo(linea));
    }
    EXPECT_EQ(entornoEs, pedidoEs) << pedido;
  }
  EXPECT_GT(comparadas, 200u);
}

// The CSV of n = 12 has a header and 256 rows of 14 fields, the same rows in
// the same order as the console; nothing else is written.
TEST(ProgramaEspacio, TablaEnConsolaYEnCsv) {
  pruebas::DirectorioTemporal directorio;
  const Corrida c = correr({"12", "--csv", "t.csv", "--hilos", "3"}, directorio.ruta());
  ASSERT_EQ(c.estado, 0) << c.errores;
  EXPECT_EQ(c.errores, "");
  const std::vector<std::string> csv = lineas(pruebas::leerBytes(directorio.ruta() / "t.csv"));
  const std::vector<std::string> consola = lineas(c.salida);
  ASSERT_EQ(csv.size(), 257u);
  ASSERT_EQ(consola.size(), 257u);
  EXPECT_EQ(csv[0],
            "n,regla,clase,tamano_clase,atractores,orbitas,nodos_en_atractores,jardin_eden,nivel_maximo,cuenca_mayor,"
            "fraccion_cuenca_mayor,grado_entrada_maximo,segundos,espectro");
  for (std::uint32_t r = 0; r < 256; ++r) {
    const std::string& fila = csv[r + 1];
    EXPECT_EQ(fila.rfind("12," + std::to_string(r) + ",", 0), 0u) << fila;
    const std::size_t comillas = fila.find('"');
    ASSERT_NE(comillas, std::string::npos) << fila;
    EXPECT_EQ(std::count(fila.begin(), fila.begin() + static_cast<long>(comillas), ','), 13) << fila;
    EXPECT_EQ(fila.back(), '"') << fila;
    std::istringstream campos(consola[r + 1]);
    std::string n, regla;
    campos >> n >> regla;
    EXPECT_EQ(n + "," + regla, "12," + std::to_string(r)) << consola[r + 1];
  }
  // Rule 0 at n = 12: one fixed point draining everything.
  EXPECT_EQ(csv[1].substr(0, csv[1].find(",", csv[1].find("1.000000"))), "12,0,0,2,1,1,1,4095,1,4096,1.000000");
  const std::vector<std::string> archivos = {"t.csv"};
  std::vector<std::string> presentes;
  for (const auto& e : fs::directory_iterator(directorio.ruta())) {
    presentes.push_back(e.path().filename().string());
  }
  EXPECT_EQ(presentes, archivos);
}

// The CSV of the classes of attractors against the table of the same run:
// per rule, its classes' attractors add up to the table's count, their
// periods to its spectrum, their basins to all 2^n nodes and their
// garden-of-Eden states to the table's; a size past the diagrams' (n = 26)
// and one within them, on the diagram (--archivos) and on the census.
TEST(ProgramaEspacio, CuencasEnCsvIgualesALaTabla) {
  for (const std::vector<std::string>& argumentos :
       {std::vector<std::string>{"10", "--archivos"}, std::vector<std::string>{"10"},
        std::vector<std::string>{"26", "--reglas", "30,90,110,204"}}) {
    pruebas::DirectorioTemporal directorio;
    std::vector<std::string> todos = argumentos;
    todos.insert(todos.end(), {"--csv", "t.csv", "--cuencas-csv", "c.csv"});
    const Corrida c = correr(todos, directorio.ruta());
    ASSERT_EQ(c.estado, 0) << argumentos[0] << c.errores;
    const std::vector<std::string> tabla = lineas(pruebas::leerBytes(directorio.ruta() / "t.csv"));
    const std::vector<std::string> clases = lineas(pruebas::leerBytes(directorio.ruta() / "c.csv"));
    ASSERT_FALSE(clases.empty());
    EXPECT_EQ(clases[0], "n,regla,periodo,cuenca,atractores,nivel_maximo,jardin_eden");
    // Per rule: attractors, garden-of-Eden states, nodes, and "period:count" text.
    std::map<std::string, std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::map<std::uint64_t, std::uint64_t>>>
        porRegla;
    for (std::size_t i = 1; i < clases.size(); ++i) {
      std::istringstream campos(clases[i]);
      std::string n, regla;
      std::uint64_t periodo = 0, cuenca = 0, atractores = 0, nivel = 0, eden = 0;
      char coma = 0;
      std::getline(campos, n, ',');
      std::getline(campos, regla, ',');
      campos >> periodo >> coma >> cuenca >> coma >> atractores >> coma >> nivel >> coma >> eden;
      ASSERT_FALSE(campos.fail()) << clases[i];
      auto& [suma, jardines, nodos, espectro] = porRegla[regla];
      suma += atractores;
      jardines += eden;
      nodos += cuenca * atractores;
      espectro[periodo] += atractores;
    }
    ASSERT_EQ(porRegla.size() + 1, tabla.size()) << argumentos[0];
    for (std::size_t i = 1; i < tabla.size(); ++i) {
      std::vector<std::string> campos;
      std::istringstream fila(tabla[i]);
      for (std::string campo; std::getline(fila, campo, ',');) {
        campos.push_back(campo);
      }
      ASSERT_EQ(campos.size(), 14u) << tabla[i];
      const auto& [suma, jardines, nodos, espectro] = porRegla[campos[1]];
      std::string texto;
      for (const auto& [periodo, cuantos] : espectro) {
        if (!texto.empty()) {
          texto += ' ';
        }
        texto += std::to_string(periodo);
        texto += ':';
        texto += std::to_string(cuantos);
      }
      EXPECT_EQ(std::to_string(suma), campos[4]) << tabla[i];
      EXPECT_EQ(std::to_string(jardines), campos[7]) << tabla[i];
      EXPECT_EQ(nodos, std::uint64_t{1} << std::stoi(campos[0])) << tabla[i];
      EXPECT_EQ("\"" + texto + "\"", campos[13]) << tabla[i];
    }
  }
}

// A ring whose census this machine has not the memory for is refused before
// anything is written, with the estimate and the machine's memory in one
// line (n = 40 with the marks: 128 GiB of marks and its tables; skipped on a
// machine that has them; without them the census takes a few MiB).
TEST(ProgramaEspacio, UnTamanoSinMemoriaSeRechazaAntes) {
  const std::uint64_t memoria = atractores::memoriaFisica();
  if (memoria == 0 || memoria >= atractores::estimarMemoriaDeCenso(40, 1)) {
    GTEST_SKIP() << "this machine has the memory of a census of 40 cells";
  }
  pruebas::DirectorioTemporal directorio;
  const Corrida c = correr({"40", "--reglas", "30", "--csv", "t.csv", "--motor", "marcas"}, directorio.ruta());
  EXPECT_EQ(c.estado, 1);
  EXPECT_EQ(c.salida, "");
  EXPECT_EQ(c.errores.rfind("No hay memoria para este cálculo: necesita unos 128.", 0), 0u) << c.errores;
  EXPECT_NE(c.errores.find(" GiB y este proceso puede usar "), std::string::npos) << c.errores;
  EXPECT_EQ(lineas(c.errores).size(), 1u) << c.errores;
  EXPECT_TRUE(fs::is_empty(directorio.ruta()));
}

TEST(ProgramaEspacio, UnaReglaPorClase) {
  pruebas::DirectorioTemporal directorio;
  const Corrida c = correr({"5-6", "--clases"}, directorio.ruta());
  ASSERT_EQ(c.estado, 0) << c.errores;
  EXPECT_EQ(lineas(c.salida).size(), 1u + 2 * 88);
  const Corrida dos = correr({"6", "--clases", "--reglas", "86,135,149,30,110"}, directorio.ruta());
  const std::vector<std::string> filas = lineas(dos.salida);
  ASSERT_EQ(filas.size(), 3u);
  std::istringstream primera(filas[1]), segunda(filas[2]);
  std::string n, regla;
  primera >> n >> regla;
  EXPECT_EQ(regla, "30");
  segunda >> n >> regla;
  EXPECT_EQ(regla, "110");
}

// The whole rule space of the 3 x 3 torus: --regla todas gives the 2^18
// rules in the order of their numbers B + 512 S; with --clases, one row per
// class, the class's own smaller rule, 131,328 of them. The figures of
// every rule (every column from the class size to the spectrum, but the
// time) are those of its dual, whose diagram is the same with every node
// negated, and those of its class's row.
TEST(ProgramaEspacio, ElEspacioDeReglasDelToroEnteroYUnaPorClase) {
  pruebas::DirectorioTemporal directorio;
  const Corrida todas = correr({"--toro", "3", "--regla", "todas", "--csv", "todas.csv"}, directorio.ruta());
  ASSERT_EQ(todas.estado, 0) << todas.errores;
  const Corrida clases =
      correr({"--toro", "3", "--regla", "todas", "--clases", "--csv", "clases.csv"}, directorio.ruta());
  ASSERT_EQ(clases.estado, 0) << clases.errores;
  // Every field of a CSV row but the time, from the class size on.
  const auto partir = [](const std::string& fila) {
    std::vector<std::string> campos;
    std::istringstream flujo(fila.substr(0, fila.find('"')));
    for (std::string campo; std::getline(flujo, campo, ',');) {
      campos.push_back(campo);
    }
    campos.push_back(fila.substr(fila.find('"')));
    return campos;
  };
  const auto cifras = [&](const std::vector<std::string>& campos) {
    std::vector<std::string> resto(campos.begin() + 3, campos.end());
    resto.erase(resto.begin() + 9);  // segundos
    return resto;
  };
  const std::vector<std::string> filas = lineas(pruebas::leerBytes(directorio.ruta() / "todas.csv"));
  ASSERT_EQ(filas.size(), 1u + atractores::NUMERO_DE_REGLAS_TOTALISTICAS);
  std::vector<std::vector<std::string>> porCodigo;
  for (std::uint32_t codigo = 0; codigo < atractores::NUMERO_DE_REGLAS_TOTALISTICAS; ++codigo) {
    porCodigo.push_back(partir(filas[codigo + 1]));
    const atractores::ReglaTotalistica regla = atractores::reglaTotalisticaDeCodigo(codigo);
    ASSERT_EQ(porCodigo.back()[1], atractores::nombreDeReglaTotalistica(regla)) << filas[codigo + 1];
    ASSERT_EQ(porCodigo.back()[2],
              atractores::nombreDeReglaTotalistica(atractores::claseDeReglaTotalistica(regla)))
        << filas[codigo + 1];
  }
  for (std::uint32_t codigo = 0; codigo < atractores::NUMERO_DE_REGLAS_TOTALISTICAS; ++codigo) {
    const std::uint32_t dual = atractores::codigoDeReglaTotalistica(
        atractores::complementarReglaTotalistica(atractores::reglaTotalisticaDeCodigo(codigo)));
    ASSERT_EQ(cifras(porCodigo[codigo]), cifras(porCodigo[dual])) << filas[codigo + 1] << " | " << filas[dual + 1];
  }
  const std::vector<std::string> deClases = lineas(pruebas::leerBytes(directorio.ruta() / "clases.csv"));
  ASSERT_EQ(deClases.size(), 1u + 131328u);
  std::uint32_t anterior = 0;
  for (std::size_t i = 1; i < deClases.size(); ++i) {
    const std::vector<std::string> campos = partir(deClases[i]);
    atractores::ReglaTotalistica regla{};
    ASSERT_EQ(atractores::leerReglaTotalistica(campos[1], &regla), 1) << deClases[i];
    const std::uint32_t codigo = atractores::codigoDeReglaTotalistica(regla);
    ASSERT_EQ(campos[1], campos[2]) << deClases[i];
    ASSERT_TRUE(i == 1 || codigo > anterior) << deClases[i];
    ASSERT_EQ(cifras(campos), cifras(porCodigo[codigo])) << deClases[i];
    anterior = codigo;
  }
}

// The four files of every rule of the sweep equal atractoresECA's, byte for
// byte, for n = 3 to 16 (3 to 12 and 16 under the sanitizers); the result
// trees are the same.
TEST(ProgramaEspacio, ArchivosIgualesALosDeAtractoresECA) {
  std::string lista;
  for (const auto regla : atractores::reglasPrimas) {
    if (!lista.empty()) {
      lista += ',';
    }
    lista += std::to_string(regla);
  }
  for (std::uint32_t n = 3; n <= 16; ++n) {
#ifdef ATRACTORES_PRUEBAS_CON_SANITIZADORES
    if (n > 12 && n < 16) {
      continue;
    }
#endif
    pruebas::DirectorioTemporal deECA;
    pruebas::DirectorioTemporal deEspacio;
    ASSERT_EQ(pruebas::ejecutar(RUTA_DE_ATRACTORES_ECA, {std::to_string(n)}, deECA.ruta()).estado, 0);
    const Corrida c = correr({std::to_string(n), "--reglas", lista, "--archivos", "--hilos", "4"}, deEspacio.ruta());
    ASSERT_EQ(c.estado, 0) << c.errores;
    EXPECT_EQ(lineas(c.salida).size(), 11u);
    const auto esperado = pruebas::contenidoDeArbol(deECA.ruta());
    ASSERT_EQ(esperado.size(), 40u);
    EXPECT_TRUE(pruebas::contenidoDeArbol(deEspacio.ruta()) == esperado) << "n = " << n;
  }
}

// B3/S23 on the torus writes atractoresLife's files into its directory.
TEST(ProgramaEspacio, ArchivosDeB3S23IgualesALosDeAtractoresLife) {
  for (const char* lado : {"3", "4"}) {
    pruebas::DirectorioTemporal deLife;
    pruebas::DirectorioTemporal deEspacio;
    ASSERT_EQ(pruebas::ejecutar(RUTA_DE_ATRACTORES_LIFE, {lado}, deLife.ruta()).estado, 0);
    const Corrida c = correr({"--toro", lado, "--regla", "B3/S23", "--archivos"}, deEspacio.ruta());
    ASSERT_EQ(c.estado, 0) << c.errores;
    const auto esperado = pruebas::contenidoDeArbol(deLife.ruta());
    ASSERT_EQ(esperado.size(), 4u);
    EXPECT_TRUE(pruebas::contenidoDeArbol(deEspacio.ruta()) == esperado) << "L = " << lado;
  }
  pruebas::DirectorioTemporal directorio;
  const Corrida c = correr({"--toro", "3", "--regla", "B36/S23,B3/S23", "--archivos"}, directorio.ruta());
  ASSERT_EQ(c.estado, 0) << c.errores;
  EXPECT_TRUE(fs::is_regular_file(directorio.ruta() / "resultados/n3/rB36S23/atractores.met"));
  EXPECT_TRUE(fs::is_regular_file(directorio.ruta() / "resultados/n3/rLIFE/atractores.met"));
}

// A result file that cannot be written stops the sweep with one line on
// standard error and status 1.
TEST(ProgramaEspacio, ArchivoDeResultadosQueNoSePuedeEscribir) {
  pruebas::DirectorioTemporal directorio;
  std::ofstream(directorio.ruta() / "resultados") << "no soy un directorio";
  const Corrida c = correr({"4", "--reglas", "30", "--archivos"}, directorio.ruta());
  EXPECT_EQ(c.estado, 1);
  EXPECT_EQ(c.errores, "No se pudo escribir entero el archivo de ID de nodos siguientes en resultados/n4/r30.\n");
}

// Outputs that cannot be written, each with its one line on standard error
// and status 1: the table on a full disk or a closed standard output, the
// CSV on a FIFO that nobody reads (never waited on).
TEST(ProgramaEspacio, SalidasQueNoSePuedenEscribirDanUnaLinea) {
  pruebas::DirectorioTemporal directorio;
  ASSERT_EQ(mkfifo((directorio.ruta() / "t.csv").c_str(), 0666), 0);
  const struct {
    std::vector<std::string> argumentos;
    const char* redireccion;
    const char* linea;
  } casos[] = {
      {{"3"}, ">/dev/full", "No se pudo escribir entera la salida estándar.\n"},
      {{"3"}, ">&-", "No se pudo escribir entera la salida estándar.\n"},
      {{"--help"}, ">/dev/full", "No se pudo escribir entera la salida estándar.\n"},
      {{"3", "--csv", "t.csv"}, "", "No se pudo crear el archivo CSV t.csv.\n"},
  };
  for (const auto& caso : casos) {
    pruebas::Limites limites;
    limites.segundos = 60;
    const Corrida c = correr(caso.argumentos, directorio.ruta(), limites, caso.redireccion);
    EXPECT_EQ(c.estado, 1) << caso.argumentos.back() << " " << caso.redireccion;
    EXPECT_EQ(c.errores, caso.linea) << caso.argumentos.back() << " " << caso.redireccion;
  }
  // A closed standard output is never taken by the CSV.
  const Corrida cerrada = correr({"3", "--csv", "c.csv"}, directorio.ruta(), {}, ">&-");
  EXPECT_EQ(cerrada.estado, 1);
  const std::vector<std::string> filas = lineas(pruebas::leerBytes(directorio.ruta() / "c.csv"));
  ASSERT_FALSE(filas.empty());
  EXPECT_EQ(filas[0].rfind("n,regla,", 0), 0u) << filas[0];
  EXPECT_EQ(filas.size(), 257u);
}

// With standard error on a terminal the progress is drawn there, line over
// line with carriage returns, up to the last rule, and wiped at the end;
// standard output holds the same table as without a terminal.
TEST(ProgramaEspacio, ProgresoSoloEnUnTerminal) {
  pruebas::DirectorioTemporal directorio;
  pruebas::TerminalDePrueba terminal;
  const pruebas::Resultado r = pruebas::ejecutarConErrorEn(RUTA_DE_ESPACIO_DE_REGLAS, {"12", "--hilos", "2"},
                                                           directorio.ruta(), terminal.esclavo());
  const std::string progreso = terminal.terminar();
  ASSERT_EQ(r.estado, 0);
  EXPECT_NE(progreso.find("\rregla 256 de 256 · "), std::string::npos) << progreso;
  EXPECT_NE(progreso.find(" transcurridos"), std::string::npos) << progreso;
  EXPECT_EQ(progreso.find('\n'), std::string::npos) << progreso;
  EXPECT_EQ(progreso.back(), '\r') << progreso;
  const Corrida sinTerminal = correr({"12", "--hilos", "2"}, directorio.ruta());
  EXPECT_EQ(sinTerminal.errores, "");
  const std::vector<std::string> conTerminal = lineas(r.salida);
  const std::vector<std::string> enTubo = lineas(sinTerminal.salida);
  ASSERT_EQ(conTerminal.size(), 257u);
  ASSERT_EQ(enTubo.size(), 257u);
  EXPECT_EQ(conTerminal[0], enTubo[0]);
  for (std::size_t i = 1; i < enTubo.size(); ++i) {
    EXPECT_EQ(sinTiempo(conTerminal[i]), sinTiempo(enTubo[i])) << i;
  }
}

// Standard output and standard error on one terminal, as a user runs it:
// the progress line is wiped before rows are printed and drawn again after
// them, so that every row starts at the start of its line. Its counter
// counts the rules finished, whatever their order: one worker does rule 0,
// the first row, last of the 88 classes, and the line climbs meanwhile.
TEST(ProgramaEspacio, ProgresoYTablaEnUnMismoTerminal) {
  pruebas::DirectorioTemporal directorio;
  const std::vector<std::string> argumentos{"14", "--clases", "--hilos", "1", "--motor", "diagrama"};
  pruebas::TerminalDePrueba terminal;
  const int error = dup(terminal.esclavo());  // a descriptor of its own for standard error
  const pid_t hijo = pruebas::lanzar(RUTA_DE_ESPACIO_DE_REGLAS, argumentos, directorio.ruta(), terminal.esclavo(), error);
  close(error);
  ASSERT_EQ(pruebas::esperar(hijo).estado, 0);
  const std::string texto = terminal.terminar();
  const std::vector<std::string> enTubo = lineas(correr(argumentos, directorio.ruta()).salida);
  ASSERT_EQ(enTubo.size(), 89u);
  const std::vector<std::string> enTerminal = lineas(texto);
  ASSERT_EQ(enTerminal.size(), enTubo.size() + 1) << texto;  // and the wiped line after the last
  for (std::size_t i = 0; i < enTubo.size(); ++i) {
    // What is drawn over the line before the row's own text.
    const std::string& linea = enTerminal[i];
    const std::string fila = linea.substr(linea.find_last_of('\r') == std::string::npos ? 0 : linea.find_last_of('\r') + 1);
    EXPECT_EQ(sinTiempo(fila), sinTiempo(enTubo[i])) << i << ": " << linea;
  }
  bool subio = false;
  const std::string antesDeLasFilas = texto.substr(0, texto.find('\n', texto.find('\n') + 1));
  for (int k = 1; k < 88 && !subio; ++k) {
    subio = antesDeLasFilas.find("\rregla " + std::to_string(k) + " de 88 · ") != std::string::npos;
  }
  EXPECT_TRUE(subio) << texto;
}

#if !defined(__SANITIZE_ADDRESS__)
// Under address-space limits too small for a sweep, wherever an allocation
// fails (a diagram, the figures' arrays, a vector, a worker's stack; the
// census's marks, tables and threads), the program ends with status 2 and
// the one line of memory that ran out as the last line of its standard
// error, never with a signal; standard output holds nothing but rows of the
// table. Where the estimate of a job passes what the limit leaves, it is
// refused before anything with status 1 and its own line. (The sanitizers' runtime reserves far more address space than these
// limits.)
TEST(ProgramaEspacio, SinMemoriaTerminaConUnaLinea) {
  const std::vector<std::string> barridos[] = {
      {"16-18", "--reglas", "0-40,204", "--hilos", "4", "--motor", "diagrama"},
      {"26", "--reglas", "30,110", "--hilos", "8"},
  };
  for (const std::vector<std::string>& argumentos : barridos) {
    int sinMemoria = 0;
    int rechazos = 0;
    for (rlim_t mib = 16; mib <= 160; mib += 8) {
      pruebas::DirectorioTemporal directorio;
      pruebas::Limites limites;
      limites.memoria = mib << 20;
      const Corrida r = correr(argumentos, directorio.ruta(), limites);
      if (r.estado == 127) {  // the program could not even be loaded
        continue;
      }
      const std::string caso = argumentos[0] + ", " + std::to_string(mib) + " MiB";
      ASSERT_TRUE(r.estado == 0 || r.estado == 1 || r.estado == 2) << caso << ": " << r.estado << "\n" << r.salida
                                                                   << r.errores;
      if (r.estado == 1) {  // refused before anything, the estimate above what the limit leaves
        EXPECT_EQ(r.errores.rfind("No hay memoria para este cálculo: necesita unos ", 0), 0u) << caso << r.errores;
        EXPECT_EQ(r.salida, "") << caso;
        ++rechazos;
      }
      if (r.estado == 2) {
        const std::vector<std::string> todas = lineas(r.errores);
        ASSERT_FALSE(todas.empty()) << caso;
        EXPECT_EQ(todas.back().rfind("No hay memoria suficiente: no se pudieron reservar ", 0), 0u) << caso << "\n"
                                                                                                    << r.errores;
        EXPECT_EQ(r.salida.find("No hay memoria"), std::string::npos) << caso << "\n" << r.salida;
        ++sinMemoria;
      }
    }
    EXPECT_GT(sinMemoria + rechazos, 0) << argumentos[0];
  }
}
#endif

// A row of the CSV with `segundos` for its seconds, the 13th field; without
// them ("-").
std::string conSegundos(const std::string& fila, const std::string& segundos) {
  std::string resto;
  std::size_t campo = 0;
  for (std::size_t i = 0, inicio = 0; i <= fila.size(); ++i) {
    if (i == fila.size() || fila[i] == ',') {
      resto += (campo == 0 ? "" : ",") + (campo == 12 ? segundos : fila.substr(inicio, i - inicio));
      ++campo;
      inicio = i + 1;
    }
  }
  return resto;
}

std::string sinSegundos(const std::string& fila) { return conSegundos(fila, "-"); }

// A run stopped by Ctrl-C (SIGINT) leaves the CSVs it was to write as they
// were and every row it finished in their drafts, each a row of the table;
// the same command with --continuar keeps those rows as they are (seconds
// included) and computes the others, for the same CSVs as a run never
// stopped, and removes the drafts.
TEST(ProgramaEspacio, UnaCorridaInterrumpidaGuardaSusFilasYContinuarCalculaLasQueFaltan) {
  pruebas::DirectorioTemporal directorio;
  const fs::path d = directorio.ruta();
  ASSERT_EQ(correr({"22", "--csv", "ref.csv", "--cuencas-csv", "refc.csv"}, d).estado, 0);
  ASSERT_EQ(correr({"12", "--csv", "t.csv"}, d).estado, 0);
  const std::string anterior = pruebas::leerBytes(d / "t.csv");
  const std::vector<std::string> orden = {"22", "--hilos", "1", "--csv", "t.csv", "--cuencas-csv", "c.csv"};
  const pid_t proceso = pruebas::lanzar(RUTA_DE_ESPACIO_DE_REGLAS, orden, d);
  // Stopped once three rows are in its draft (a rule takes milliseconds; 256 of them on one thread).
  int estado = 0;
  while (waitpid(proceso, &estado, WNOHANG) == 0) {
    if (fs::exists(d / "t.csv.parcial") && lineas(pruebas::leerBytes(d / "t.csv.parcial")).size() >= 5) {
      kill(proceso, SIGINT);
      ASSERT_EQ(waitpid(proceso, &estado, 0), proceso);
      break;
    }
    usleep(1000);
  }
  ASSERT_TRUE(WIFSIGNALED(estado) && WTERMSIG(estado) == SIGINT) << "the run ended before it was stopped";
  EXPECT_EQ(pruebas::leerBytes(d / "t.csv"), anterior);
  EXPECT_FALSE(fs::exists(d / "c.csv"));

  const std::vector<std::string> referencia = lineas(pruebas::leerBytes(d / "ref.csv"));
  std::vector<std::string> esperadas;
  for (const std::string& fila : referencia) {
    esperadas.push_back(sinSegundos(fila));
  }
  const std::vector<std::string> borrador = lineas(pruebas::leerBytes(d / "t.csv.parcial"));
  ASSERT_GE(borrador.size(), 5u);
  EXPECT_EQ(borrador[0], "# espacioDeReglas 22 --csv t.csv --cuencas-csv c.csv");
  EXPECT_EQ(borrador[1], referencia[0]);
  for (std::size_t i = 2; i < borrador.size(); ++i) {
    EXPECT_NE(std::find(esperadas.begin(), esperadas.end(), sinSegundos(borrador[i])), esperadas.end()) << borrador[i];
  }

  const Corrida continuada = correr({"22", "--csv", "t.csv", "--cuencas-csv", "c.csv", "--continuar"}, d);
  ASSERT_EQ(continuada.estado, 0) << continuada.errores;
  EXPECT_EQ(continuada.errores, "");
  EXPECT_EQ(lineas(continuada.salida).size(), 257u);
  const std::vector<std::string> tabla = lineas(pruebas::leerBytes(d / "t.csv"));
  ASSERT_EQ(tabla.size(), esperadas.size());
  for (std::size_t i = 0; i < tabla.size(); ++i) {
    EXPECT_EQ(sinSegundos(tabla[i]), esperadas[i]);
  }
  for (std::size_t i = 2; i < borrador.size(); ++i) {
    EXPECT_NE(std::find(tabla.begin(), tabla.end(), borrador[i]), tabla.end()) << "recomputed: " << borrador[i];
  }
  EXPECT_EQ(pruebas::leerBytes(d / "c.csv"), pruebas::leerBytes(d / "refc.csv"));
  EXPECT_FALSE(fs::exists(d / "t.csv.parcial"));
  EXPECT_FALSE(fs::exists(d / "c.csv.parcial"));
}

// Drafts made by hand beside the CSVs of `8 --reglas 30,110`: those of this
// command with a row cut short (dropped) and a time that only the draft has
// (kept), and in the classes' draft a block without its row (dropped); and
// drafts that --continuar refuses, in one line naming the draft and its
// line, with nothing written.
TEST(ProgramaEspacio, ContinuarTomaLosBorradoresDeSuOrdenYRechazaLosDemas) {
  pruebas::DirectorioTemporal directorio;
  const fs::path d = directorio.ruta();
  ASSERT_EQ(correr({"8", "--reglas", "30,110", "--csv", "ref.csv", "--cuencas-csv", "refc.csv"}, d).estado, 0);
  const std::vector<std::string> filas = lineas(pruebas::leerBytes(d / "ref.csv"));
  const std::vector<std::string> clases = lineas(pruebas::leerBytes(d / "refc.csv"));
  ASSERT_EQ(filas.size(), 3u);
  std::vector<std::string> de30, de110;
  for (std::size_t i = 1; i < clases.size(); ++i) {
    (clases[i].rfind("8,30,", 0) == 0 ? de30 : de110).push_back(clases[i]);
  }
  ASSERT_GE(de110.size(), 2u);
  const std::string fila110 = conSegundos(filas[2], "9.999");
  const std::string orden = "# espacioDeReglas 8 --reglas 30,110 --csv t.csv --cuencas-csv c.csv";
  auto texto = [](const std::vector<std::string>& ls) {
    std::string t;
    for (const std::string& l : ls) {
      t += l + "\n";
    }
    return t;
  };
  auto bloque = [&](const std::vector<std::string>& de, const std::string& fila) {
    std::vector<std::string> b = de;
    b.push_back(std::string("# ").append(fila));
    return b;
  };
  std::vector<std::string> deClases = {orden, clases[0]};
  for (const std::string& l : bloque(de110, fila110)) {
    deClases.push_back(l);
  }
  const std::vector<std::string> sinLaUltima(de30.begin(), de30.end());

  // Accepted: 110 kept, 30 (cut in the table's draft, its block open in the classes') computed.
  std::ofstream(d / "t.csv.parcial") << texto({orden, filas[0], fila110}) << filas[1].substr(0, 20);
  std::vector<std::string> abiertas = deClases;
  abiertas.insert(abiertas.end(), de30.begin(), de30.end());
  std::ofstream(d / "c.csv.parcial") << texto(abiertas);
  const Corrida c = correr({"8", "--reglas", "30,110", "--csv", "t.csv", "--cuencas-csv", "c.csv", "--continuar",
                            "--hilos", "2"}, d);
  ASSERT_EQ(c.estado, 0) << c.errores;
  const std::vector<std::string> tabla = lineas(pruebas::leerBytes(d / "t.csv"));
  ASSERT_EQ(tabla.size(), 3u);
  EXPECT_EQ(sinSegundos(tabla[1]), sinSegundos(filas[1]));
  EXPECT_EQ(tabla[2], fila110);
  EXPECT_NE(c.salida.find("9.999"), std::string::npos) << c.salida;
  EXPECT_EQ(pruebas::leerBytes(d / "c.csv"), pruebas::leerBytes(d / "refc.csv"));

  // Refused, each in one line.
  fs::remove(d / "t.csv");
  fs::remove(d / "c.csv");
  std::vector<std::string> repetida = deClases;
  for (const std::string& l : bloque(de110, fila110)) {
    repetida.push_back(l);
  }
  std::vector<std::string> corta = {orden, clases[0]};
  for (const std::string& l : bloque(std::vector<std::string>(de110.begin() + 1, de110.end()), fila110)) {
    corta.push_back(l);
  }
  std::vector<std::string> desordenada = {orden, clases[0], de110[1], de110[0]};
  const struct {
    std::vector<std::string> tabla;
    std::vector<std::string> clases;
    std::string linea;
  } casos[] = {
      {{"# espacioDeReglas 8 --reglas 30 --csv t.csv", filas[0]}, deClases,
       "El borrador t.csv.parcial es de otra orden (espacioDeReglas 8 --reglas 30 --csv t.csv): no se sigue sobre él "
       "(sin --continuar se empieza de nuevo)."},
      {{orden, filas[0], fila110, fila110}, deClases,
       "t.csv.parcial, línea 4: la fila ya está en la línea 3; no se sigue sobre el borrador."},
      {{orden, filas[0], fila110.substr(0, fila110.rfind(','))}, deClases,
       "t.csv.parcial, línea 3: la fila no es una fila entera de la tabla en su forma; no se sigue sobre el borrador."},
      {{orden, filas[0], std::string("9").append(fila110, 1)}, deClases,
       "t.csv.parcial, línea 3: la fila 9,110 no es de esta orden; no se sigue sobre el borrador."},
      {{orden, "n,regla"}, deClases, "t.csv.parcial, línea 2: no es el encabezado de la tabla; no se sigue sobre el borrador."},
      {{orden, filas[0]}, repetida,
       "c.csv.parcial, línea " + std::to_string(4 + de110.size()).append(": las clases de 8,110 ya están antes; no se "
                                                                          "sigue sobre el borrador.")},
      {{orden, filas[0]}, corta,
       "c.csv.parcial, línea 3: las clases de 8,110 no suman los atractores de su fila; no se sigue sobre el borrador."},
      {{orden, filas[0]}, desordenada,
       "c.csv.parcial, línea 4: las clases de 8,110 se repiten, no van en orden o quedan sin su fila; no se sigue "
       "sobre el borrador."},
      {{orden, filas[0]}, {orden, clases[0], std::string("# ").append(fila110)},
       "c.csv.parcial, línea 3: no cierra el bloque de clases de su fila; no se sigue sobre el borrador."},
  };
  for (const auto& caso : casos) {
    std::ofstream(d / "t.csv.parcial", std::ios::trunc) << texto(caso.tabla);
    std::ofstream(d / "c.csv.parcial", std::ios::trunc) << texto(caso.clases);
    const Corrida r = correr({"8", "--reglas", "30,110", "--csv", "t.csv", "--cuencas-csv", "c.csv", "--continuar"}, d);
    EXPECT_EQ(r.estado, 1) << caso.linea;
    EXPECT_EQ(r.errores, caso.linea + "\n");
    EXPECT_EQ(r.salida, "");
    EXPECT_EQ(pruebas::leerBytes(d / "t.csv.parcial"), texto(caso.tabla)) << caso.linea;
    EXPECT_FALSE(fs::exists(d / "t.csv"));
  }

  // A draft that is a link is never followed: refused with --continuar,
  // replaced as a link (its target untouched) without.
  std::ofstream(d / "victima") << "intacto\n";
  fs::remove(d / "t.csv.parcial");
  fs::remove(d / "c.csv.parcial");
  fs::create_symlink("victima", d / "t.csv.parcial");
  const Corrida enlazada = correr({"8", "--reglas", "30,110", "--csv", "t.csv", "--continuar"}, d);
  EXPECT_EQ(enlazada.estado, 1);
  EXPECT_EQ(enlazada.errores,
            "El borrador t.csv.parcial no es un archivo regular que se pueda leer: no se sigue sobre él (sin "
            "--continuar se empieza de nuevo).\n");
  ASSERT_EQ(correr({"8", "--reglas", "30,110", "--csv", "t.csv"}, d).estado, 0);
  EXPECT_EQ(pruebas::leerBytes(d / "victima"), "intacto\n");
  EXPECT_FALSE(fs::exists(fs::symlink_status(d / "t.csv.parcial")));
  EXPECT_EQ(lineas(pruebas::leerBytes(d / "t.csv")).size(), 3u);
}

// Two of --csv, --cuencas-csv and --atractores-csv naming one file, by any path (a dot, a link, a
// hard link, a file not there yet), refused in one line with nothing
// written; a memory cap below a job's estimate refused at once.
TEST(ProgramaEspacio, UnSoloArchivoParaLasDosTablasOPocaMemoriaSeRechazanAntes) {
  pruebas::DirectorioTemporal directorio;
  const fs::path d = directorio.ruta();
  std::ofstream(d / "x.csv") << "previo\n";
  fs::create_hard_link(d / "x.csv", d / "duro.csv");
  fs::create_symlink("x.csv", d / "enlace.csv");
  fs::create_directory(d / "sub");
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> casos = {
      {"--csv", "x.csv", "--cuencas-csv", "./x.csv"},
      {"--csv", "x.csv", "--cuencas-csv", "duro.csv"},
      {"--csv", "enlace.csv", "--cuencas-csv", "x.csv"},
      {"--csv", "nuevo.csv", "--cuencas-csv", "sub/../nuevo.csv"},
      {"--csv", (d / "x.csv").string(), "--cuencas-csv", "x.csv"},
      {"--csv", "x.csv", "--atractores-csv", "enlace.csv"},
      {"--cuencas-csv", "nuevo.csv", "--atractores-csv", "sub/../nuevo.csv"}};
  for (const auto& [una, csv, otra, cuencas] : casos) {
    const Corrida c = correr({"8", una, csv, otra, cuencas}, d);
    EXPECT_EQ(c.estado, 1) << csv << " " << cuencas;
    EXPECT_EQ(c.salida, "");
    EXPECT_EQ(c.errores, una + " " + csv + " y " + otra + " " + cuencas +
                             " son el mismo archivo: cada tabla necesita el suyo.\n");
  }
  EXPECT_EQ(pruebas::leerBytes(d / "x.csv"), "previo\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(d), fs::directory_iterator()), 4);

#if !defined(__SANITIZE_ADDRESS__)
  // An address-space limit below the estimate of the torus of side 6 (the
  // sanitizers' runtime reserves far more address space than the limit).
  pruebas::Limites limites;
  limites.memoria = 4000000000;
  const Corrida toro = correr({"--toro", "6", "--csv", "m.csv"}, d, limites);
  EXPECT_EQ(toro.estado, 1);
  EXPECT_EQ(toro.errores.rfind("No hay memoria para este cálculo: necesita unos ", 0), 0u) << toro.errores;
  EXPECT_NE(toro.errores.find(" GiB y este proceso puede usar 3."), std::string::npos) << toro.errores;
  EXPECT_EQ(lineas(toro.errores).size(), 1u);
  EXPECT_FALSE(fs::exists(d / "m.csv"));
  EXPECT_FALSE(fs::exists(d / "m.csv.parcial"));
#endif
}

// The representatives' CSV: the same lines from the diagram and both ring
// censuses for every rule at n = 8 to 12 (the figures themselves are checked
// against the diagram's definitions in filaDeRegla), one line per orbit of
// each row; on the torus from the diagram, and refused in one line where
// only the torus's census runs.
TEST(ProgramaEspacio, AtractoresEnCsvIgualesPorAmbosMotores) {
  pruebas::DirectorioTemporal directorio;
  const fs::path d = directorio.ruta();
  ASSERT_EQ(correr({"8-12", "--motor", "diagrama", "--csv", "t.csv", "--atractores-csv", "ad.csv"}, d).estado, 0);
  ASSERT_EQ(correr({"8-12", "--motor", "censo", "--atractores-csv", "ac.csv", "--hilos", "3"}, d).estado, 0);
  ASSERT_EQ(correr({"8-12", "--motor", "sinmarcas", "--atractores-csv", "as.csv", "--hilos", "3"}, d).estado, 0);
  const std::string diagrama = pruebas::leerBytes(d / "ad.csv");
  EXPECT_EQ(pruebas::leerBytes(d / "ac.csv"), diagrama);
  EXPECT_EQ(pruebas::leerBytes(d / "as.csv"), diagrama);
  const std::vector<std::string> representantes = lineas(diagrama);
  ASSERT_FALSE(representantes.empty());
  EXPECT_EQ(representantes[0], "n,regla,nodo,periodo,cuenca,orbita,nivel_maximo");
  std::map<std::string, std::uint64_t> porFila;  // "n,regla" -> lines
  for (std::size_t i = 1; i < representantes.size(); ++i) {
    porFila[representantes[i].substr(0, representantes[i].find(',', representantes[i].find(',') + 1))] += 1;
  }
  const std::vector<std::string> tabla = lineas(pruebas::leerBytes(d / "t.csv"));
  ASSERT_EQ(tabla.size(), 1 + 5 * 256u);
  for (std::size_t i = 1; i < tabla.size(); ++i) {
    std::vector<std::string> campos;
    std::stringstream flujo(tabla[i]);
    for (std::string c; std::getline(flujo, c, ',');) {
      campos.push_back(c);
    }
    EXPECT_EQ(porFila[campos[0] + "," + campos[1]], std::stoull(campos[5])) << tabla[i];
  }
  ASSERT_EQ(correr({"--toro", "3-4", "--atractores-csv", "toro.csv"}, d).estado, 0);
  EXPECT_EQ(lineas(pruebas::leerBytes(d / "toro.csv")).front(), "n,regla,nodo,periodo,cuenca,orbita,nivel_maximo");
  for (const std::vector<std::string>& orden :
       {std::vector<std::string>{"--toro", "6", "--atractores-csv", "no.csv"},
        std::vector<std::string>{"--toro", "4", "--motor", "censo", "--atractores-csv", "no.csv"}}) {
    const Corrida c = correr(orden, d);
    EXPECT_EQ(c.estado, 1);
    EXPECT_EQ(c.errores,
              "--atractores-csv en el toro sale del diagrama en memoria, hasta L = 5: el censo del toro no da los "
              "representantes.\n");
    EXPECT_FALSE(fs::exists(d / "no.csv"));
  }
}

// The representatives' draft: a job's block closed by its row is kept by
// --continuar, a block left open is computed again, and a block that does
// not add up, is out of order or is not whole is refused in one line.
TEST(ProgramaEspacio, ContinuarConElBorradorDeLosAtractores) {
  pruebas::DirectorioTemporal directorio;
  const fs::path d = directorio.ruta();
  ASSERT_EQ(correr({"8", "--reglas", "30,110", "--csv", "ref.csv", "--atractores-csv", "refa.csv"}, d).estado, 0);
  const std::vector<std::string> filas = lineas(pruebas::leerBytes(d / "ref.csv"));
  const std::vector<std::string> todos = lineas(pruebas::leerBytes(d / "refa.csv"));
  std::vector<std::string> de30, de110;
  for (std::size_t i = 1; i < todos.size(); ++i) {
    (todos[i].rfind("8,30,", 0) == 0 ? de30 : de110).push_back(todos[i]);
  }
  ASSERT_GE(de110.size(), 2u);
  const std::string orden = "# espacioDeReglas 8 --reglas 30,110 --atractores-csv a.csv";
  auto borrador = [&](const std::vector<std::string>& bloque110, const std::vector<std::string>& abiertas) {
    std::string t = orden + "\n" + todos[0] + "\n";
    for (const std::string& l : bloque110) {
      t += l + "\n";
    }
    t += "# " + filas[2] + "\n";
    for (const std::string& l : abiertas) {
      t += l + "\n";
    }
    return t;
  };
  std::ofstream(d / "a.csv.parcial") << borrador(de110, de30);
  const Corrida c = correr({"8", "--reglas", "30,110", "--atractores-csv", "a.csv", "--continuar"}, d);
  ASSERT_EQ(c.estado, 0) << c.errores;
  EXPECT_EQ(pruebas::leerBytes(d / "a.csv"), pruebas::leerBytes(d / "refa.csv"));
  EXPECT_FALSE(fs::exists(d / "a.csv.parcial"));

  const std::vector<std::string> corto(de110.begin() + 1, de110.end());
  const std::vector<std::string> desordenado = {de110[1], de110[0]};
  const std::vector<std::string> partido = {de110[0].substr(0, de110[0].rfind(','))};
  const struct {
    std::vector<std::string> bloque;
    std::string linea;
  } casos[] = {
      {corto, "a.csv.parcial, línea 3: los representantes de 8,110 no suman los atractores ni las órbitas de su fila; "
              "no se sigue sobre el borrador."},
      {desordenado, "a.csv.parcial, línea 4: los representantes de 8,110 se repiten, no van en orden o quedan sin su "
                    "fila; no se sigue sobre el borrador."},
      {partido, "a.csv.parcial, línea 3: no es una fila entera de los representantes en su forma; no se sigue sobre "
                "el borrador."},
  };
  for (const auto& caso : casos) {
    fs::remove(d / "a.csv");
    std::ofstream(d / "a.csv.parcial", std::ios::trunc) << borrador(caso.bloque, {});
    const Corrida r = correr({"8", "--reglas", "30,110", "--atractores-csv", "a.csv", "--continuar"}, d);
    EXPECT_EQ(r.estado, 1) << caso.linea;
    EXPECT_EQ(r.errores, caso.linea + "\n");
    EXPECT_FALSE(fs::exists(d / "a.csv"));
  }
}

// The guide's pandas snippet loads the CSV of n = 12 and finds its 256
// rows, and the CSV of the classes, whose basins cover every node; run by
// the python3 with pandas that the build found, skipped where it found none.
TEST(ProgramaEspacio, ElFragmentoDePandasDeLaGuiaCargaElCsv) {
#ifndef RUTA_DE_PYTHON_CON_PANDAS
  GTEST_SKIP() << "no python3 with pandas was found when the build was configured";
#else
  pruebas::DirectorioTemporal directorio;
  const std::string guia = pruebas::leerBytes(RUTA_DE_LA_GUIA);
  const std::size_t inicio = guia.find("```python\n");
  ASSERT_NE(inicio, std::string::npos);
  const std::size_t fin = guia.find("```", inicio + 10);
  ASSERT_NE(fin, std::string::npos);
  std::ofstream(directorio.ruta() / "fragmento.py") << guia.substr(inicio + 10, fin - inicio - 10);
  ASSERT_EQ(correr({"12", "--csv", "t.csv", "--cuencas-csv", "c.csv"}, directorio.ruta()).estado, 0);
  const pruebas::Resultado r = pruebas::ejecutar(
      "/bin/sh", {"-c", "exec \"$0\" fragmento.py 2>&1", RUTA_DE_PYTHON_CON_PANDAS}, directorio.ruta());
  EXPECT_EQ(r.estado, 0) << r.salida;
  EXPECT_EQ(r.salida.rfind("256\n", 0), 0u) << r.salida;
  EXPECT_NE(r.salida.find("\nTrue\n"), std::string::npos) << r.salida;
#endif
}

}  // namespace

// The reader against a direct construction of the four files from a
// successor table: the cycles found by walking from every node, the levels
// by counting steps, the attractors ordered by the first node (in ascending
// order) that reaches each. A directory is accepted exactly when its files
// are the ones this construction gives for its successors.
#include "libAtractores/lectorDeResultados.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "pruebas/soporte.h"
#include "libAtractores/lineaDeFalla.h"
#include "libAtractores/utilidades.h"

namespace atractores {
namespace {

namespace fs = std::filesystem;
using pruebas::capturarSalida;
using pruebas::escribirRegistros;

struct Archivos {
  std::vector<std::uint64_t> sucesores, niveles, metadatos, valores;
};

const char* const nombres[] = {"nodosSiguientes.nod", "niveles.niv", "atractores.met", "atractores.atr"};

std::vector<std::uint64_t>& archivo(Archivos& a, int cual) {
  switch (cual) {
    case 0: return a.sucesores;
    case 1: return a.niveles;
    case 2: return a.metadatos;
    default: return a.valores;
  }
}

// The files of the diagram of `sucesores`, every entry below its size.
Archivos archivosDeReferencia(const std::vector<std::uint64_t>& sucesores) {
  const std::uint64_t nodos = sucesores.size();
  std::vector<bool> enCiclo(nodos);
  for (std::uint64_t k = 0; k < nodos; ++k) {
    std::uint64_t v = sucesores[k];
    for (std::uint64_t paso = 0; paso < nodos && v != k; ++paso) {
      v = sucesores[v];
    }
    enCiclo[k] = v == k;
  }
  Archivos a;
  a.sucesores = sucesores;
  a.metadatos = {0};
  std::vector<bool> listado(nodos);
  for (std::uint64_t k = 0; k < nodos; ++k) {
    std::uint64_t v = k;
    std::uint64_t nivel = 0;
    while (!enCiclo[v]) {
      v = sucesores[v];
      ++nivel;
    }
    a.niveles.push_back(nivel);
    if (!listado[v]) {
      a.metadatos.push_back(0);
      a.metadatos.push_back(8 * a.valores.size());
      std::uint64_t w = v;
      do {
        listado[w] = true;
        a.valores.push_back(w);
        ++a.metadatos[a.metadatos.size() - 2];
        w = sucesores[w];
      } while (w != v);
      ++a.metadatos[0];
    }
  }
  return a;
}

void escribir(const fs::path& directorio, Archivos& a) {
  for (int cual = 0; cual < 4; ++cual) {
    escribirRegistros(directorio / nombres[cual], archivo(a, cual));
  }
}

bool sucesoresEnRango(const std::vector<std::uint64_t>& sucesores) {
  return std::all_of(sucesores.begin(), sucesores.end(), [&](std::uint64_t s) { return s < sucesores.size(); });
}

// Successor tables of a few shapes on 2^celdas nodes.
std::vector<std::vector<std::uint64_t>> tablasDePrueba(std::uint32_t celdas) {
  const std::uint64_t nodos = std::uint64_t{1} << celdas;
  std::mt19937_64 azar(celdas);
  std::vector<std::vector<std::uint64_t>> tablas;
  std::vector<std::uint64_t> constante(nodos, nodos - 1), identidad(nodos), permutacion(nodos), cadena(nodos);
  for (std::uint64_t k = 0; k < nodos; ++k) {
    identidad[k] = k;
    permutacion[k] = k;
    cadena[k] = k == 0 ? 0 : k - 1;
  }
  std::shuffle(permutacion.begin(), permutacion.end(), azar);
  tablas = {constante, identidad, permutacion, cadena};
  for (int i = 0; i < 4; ++i) {
    std::vector<std::uint64_t> t(nodos);
    for (auto& s : t) {
      s = azar() % nodos;
    }
    tablas.push_back(t);
  }
  return tablas;
}

TEST(LectorDeResultados, AceptaLosArchivosDeReferenciaYAsignaLasCuencas) {
  for (std::uint32_t celdas : {1u, 3u, 6u, 10u}) {
    for (const auto& sucesores : tablasDePrueba(celdas)) {
      pruebas::DirectorioTemporal directorio;
      Archivos a = archivosDeReferencia(sucesores);
      escribir(directorio.ruta(), a);
      ResultadosDeAtractores* r = nullptr;
      const std::string salida =
          capturarSalida([&] { r = leerResultadosDeAtractores(directorio.ruta().string().c_str()); });
      ASSERT_NE(r, nullptr) << celdas << ": " << salida;
      EXPECT_EQ(salida, "");
      EXPECT_EQ(r->numeroDeCeldas, celdas);
      ASSERT_EQ(r->numeroDeNodos, sucesores.size());
      ASSERT_EQ(r->numeroDeAtractores, a.metadatos[0]);
      ASSERT_EQ(r->numeroDeNodosEnAtractores, a.valores.size());
      for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
        EXPECT_EQ(r->idDeNodosSiguientes[k], sucesores[k]) << celdas << " " << k;
        EXPECT_EQ(r->niveles[k], a.niveles[k]) << celdas << " " << k;
        // The basin is the attractor that the walk of `niveles` steps lands on.
        std::uint64_t v = k;
        for (std::uint64_t paso = 0; paso < a.niveles[k]; ++paso) {
          v = sucesores[v];
        }
        const auto posicion = std::find(a.valores.begin(), a.valores.end(), v) - a.valores.begin();
        const std::uint32_t cuenca = r->cuencas[k];
        ASSERT_LT(cuenca, r->numeroDeAtractores);
        EXPECT_GE(std::uint64_t(posicion), r->iniciosDeAtractores[cuenca]) << celdas << " " << k;
        EXPECT_LT(std::uint64_t(posicion), r->iniciosDeAtractores[cuenca] + r->longitudesDeAtractores[cuenca]);
      }
      for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
        EXPECT_EQ(r->longitudesDeAtractores[i], a.metadatos[1 + 2 * i]);
        EXPECT_EQ(8 * std::uint64_t{r->iniciosDeAtractores[i]}, a.metadatos[2 + 2 * i]);
      }
      EXPECT_TRUE(std::equal(a.valores.begin(), a.valores.end(), r->nodosEnAtractores));
      liberarResultadosDeAtractores(r);
    }
  }
}

// Every record of every file changed to each of a few values, and every file
// cut short or lengthened: the reader accepts exactly the directories whose
// files are the reference files of their own successors, and rejects every
// other one with one line.
TEST(LectorDeResultados, CadaRegistroAlteradoSeAceptaSoloSiSigueSiendoUnDiagrama) {
  pruebas::DirectorioTemporal directorio;
  const std::string ruta = directorio.ruta().string();
  int aceptados = 0, rechazados = 0;
  for (const auto& original : tablasDePrueba(3)) {
    const Archivos buenos = archivosDeReferencia(original);
    std::vector<Archivos> alterados;
    for (int cual = 0; cual < 4; ++cual) {
      Archivos a = buenos;
      const std::size_t registros = archivo(a, cual).size();
      for (std::size_t registro = 0; registro < registros; ++registro) {
        const std::uint64_t valor = archivo(a, cual)[registro];
        for (std::uint64_t nuevo : {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{7}, std::uint64_t{8}, valor + 1,
                                    valor + 8, valor - 1, VALOR_NULO, std::uint64_t{1} << 32}) {
          if (nuevo == valor) {
            continue;
          }
          Archivos b = buenos;
          archivo(b, cual)[registro] = nuevo;
          alterados.push_back(b);
        }
      }
      Archivos corto = buenos, largo = buenos;
      archivo(corto, cual).pop_back();
      archivo(largo, cual).push_back(0);
      alterados.push_back(corto);
      alterados.push_back(largo);
    }
    for (auto& a : alterados) {
      escribir(directorio.ruta(), a);
      bool esDiagrama = sucesoresEnRango(a.sucesores) && a.sucesores.size() == buenos.sucesores.size();
      if (esDiagrama) {
        const Archivos referencia = archivosDeReferencia(a.sucesores);
        esDiagrama = referencia.niveles == a.niveles && referencia.metadatos == a.metadatos &&
                     referencia.valores == a.valores;
      }
      ResultadosDeAtractores* r = nullptr;
      const std::string salida = capturarSalida([&] { r = leerResultadosDeAtractores(ruta.c_str()); });
      std::string descripcion;
      for (int cual = 0; cual < 4; ++cual) {
        descripcion += std::string(nombres[cual]).append(":");
        for (std::uint64_t v : archivo(a, cual)) {
          descripcion += ' ';
          descripcion += std::to_string(v);
        }
        descripcion += "\n";
      }
      EXPECT_EQ(r != nullptr, esDiagrama) << descripcion << salida;
      if (r == nullptr) {
        ++rechazados;
        EXPECT_EQ(std::count(salida.begin(), salida.end(), '\n'), 1) << descripcion << salida;
        EXPECT_EQ(salida.back(), '\n');
        EXPECT_NE(salida.find(ruta), std::string::npos) << salida;
      } else {
        ++aceptados;
        EXPECT_EQ(salida, "");
      }
      liberarResultadosDeAtractores(r);
    }
  }
  // Changing a successor can still leave a diagram whose other files agree.
  EXPECT_GT(rechazados, 1000);
  EXPECT_GT(aceptados, 0);
}

TEST(LectorDeResultados, ArchivosQueFaltanOQueNoSonArchivos) {
  const Archivos buenos = archivosDeReferencia({1, 1});
  enum En { NADA, DIRECTORIO, FIFO, DISPOSITIVO };
  alarm(60);  // a reader that waits on the FIFO ends the test here
  for (int cual = 0; cual < 4; ++cual) {
    for (En en : {NADA, DIRECTORIO, FIFO, DISPOSITIVO}) {
      pruebas::DirectorioTemporal directorio;
      Archivos a = buenos;
      escribir(directorio.ruta(), a);
      const fs::path ruta = directorio.ruta() / nombres[cual];
      fs::remove(ruta);
      switch (en) {
        case NADA: break;
        case DIRECTORIO: fs::create_directory(ruta); break;
        case FIFO: ASSERT_EQ(mkfifo(ruta.c_str(), 0666), 0); break;
        case DISPOSITIVO: fs::create_symlink("/dev/zero", ruta); break;
      }
      ResultadosDeAtractores* r = nullptr;
      const std::string conBarra = directorio.ruta().string() + "/";
      const std::string salida = capturarSalida([&] { r = leerResultadosDeAtractores(conBarra.c_str()); });
      EXPECT_EQ(r, nullptr);
      EXPECT_EQ(salida, en != NADA ? ruta.string().append(" no es un archivo regular.\n")
                                   : std::string("No se pudo abrir el archivo ").append(ruta.string()).append(".\n"));
    }
  }
  alarm(0);
}

// The levels follow from the successors and the lists. A levels file with
// one to three records changed (to other node numbers, so that each is in
// range) is refused at the first record that differs from the levels of the
// successors, with the level it should hold, wherever the rule of levels
// first breaks.
TEST(LectorDeResultados, NivelDanadoSeNombraEnElPrimerRegistroQueDifiere) {
  pruebas::DirectorioTemporal directorio;
  const std::string ruta = directorio.ruta().string();
  std::mt19937_64 azar(16);
  for (std::uint32_t celdas : {3u, 5u, 8u}) {
    for (const auto& sucesores : tablasDePrueba(celdas)) {
      const Archivos buenos = archivosDeReferencia(sucesores);
      const std::uint64_t nodos = sucesores.size();
      for (int intento = 0; intento < 30; ++intento) {
        Archivos a = buenos;
        for (std::uint64_t cambio = 0, cambios = 1 + azar() % 3; cambio < cambios; ++cambio) {
          a.niveles[azar() % nodos] = azar() % nodos;
        }
        const auto primero = std::mismatch(a.niveles.begin(), a.niveles.end(), buenos.niveles.begin());
        if (primero.first == a.niveles.end()) {
          continue;
        }
        const std::uint64_t k = primero.first - a.niveles.begin();
        escribir(directorio.ruta(), a);
        ResultadosDeAtractores* r = nullptr;
        const std::string salida = capturarSalida([&] { r = leerResultadosDeAtractores(ruta.c_str()); });
        EXPECT_EQ(r, nullptr);
        liberarResultadosDeAtractores(r);
        const std::string registro = ruta + "/niveles.niv, registro " + std::to_string(k) + ": ";
        const std::string esperado =
            buenos.niveles[k] == 0
                ? registro + "el nodo " + std::to_string(k) + " está en el atractor "
                : registro + "el nivel del nodo " + std::to_string(k) + " es " + std::to_string(a.niveles[k]) +
                      "; debería ser " + std::to_string(buenos.niveles[k]) + ", ";
        EXPECT_TRUE(salida.starts_with(esperado)) << celdas << " cells, attempt " << intento << "\n" << salida;
        EXPECT_EQ(std::count(salida.begin(), salida.end(), '\n'), 1) << salida;
        // Captured on this thread, the same line goes to the capture and none is printed.
        std::string capturada;
        const std::string impresa = capturarSalida([&] {
          CapturaDeFallas captura(&capturada);
          liberarResultadosDeAtractores(leerResultadosDeAtractores(ruta.c_str()));
        });
        EXPECT_EQ(impresa, "");
        EXPECT_EQ(capturada, salida);
      }
    }
  }
}

// A length of atractores.met changed by -1, +1 or +4 (down to 1 at least)
// is named at its own record, with the length of the cycle through the
// list's first node, whether the offsets, the size of atractores.atr or the
// list's own nodes are the first to disagree with it. A node of a list of
// two or more changed to another node number is named at its own record of
// atractores.atr, with the successor that the node before it gives, unless
// mending another record would make a cycle of the list too (a list of two
// nodes turned onto another cycle of two), where either answer fits.
TEST(LectorDeResultados, LongitudONodoDeUnAtractorDanadoSeNombraEnSuRegistro) {
  pruebas::DirectorioTemporal directorio;
  const std::string ruta = directorio.ruta().string();
  const auto leer = [&](Archivos& a) {
    escribir(directorio.ruta(), a);
    ResultadosDeAtractores* r = nullptr;
    const std::string salida = capturarSalida([&] { r = leerResultadosDeAtractores(ruta.c_str()); });
    EXPECT_EQ(r, nullptr) << salida;
    liberarResultadosDeAtractores(r);
    return salida;
  };
  for (std::uint32_t celdas : {2u, 4u, 6u}) {
    for (const auto& sucesores : tablasDePrueba(celdas)) {
      const Archivos buenos = archivosDeReferencia(sucesores);
      const std::uint64_t atractores = buenos.metadatos[0];
      for (std::uint64_t i = 0; i < atractores; ++i) {
        const std::uint64_t longitud = buenos.metadatos[1 + 2 * i];
        const std::uint64_t primero = buenos.valores[buenos.metadatos[2 + 2 * i] / 8];
        for (std::int64_t cambio : {-1, 1, 4}) {
          if (cambio < 0 && longitud == 1) {
            continue;
          }
          Archivos a = buenos;
          a.metadatos[1 + 2 * i] = longitud + static_cast<std::uint64_t>(cambio);
          EXPECT_EQ(leer(a), ruta + "/atractores.met, registro " + std::to_string(1 + 2 * i) + ": el atractor " +
                                 std::to_string(i) + " tiene longitud " + std::to_string(a.metadatos[1 + 2 * i]) +
                                 "; debería ser " + std::to_string(longitud) +
                                 ", la del ciclo de los sucesores desde su primer nodo, " + std::to_string(primero) +
                                 ".\n")
              << celdas << " cells, attractor " << i << " length " << longitud << " changed by " << cambio;
        }
        if (longitud < 2) {
          continue;
        }
        const std::uint64_t inicio = buenos.metadatos[2 + 2 * i] / 8;
        for (std::uint64_t j = 0; j < longitud; ++j) {
          const std::uint64_t anterior = buenos.valores[inicio + (j + longitud - 1) % longitud];
          for (std::uint64_t otro : {std::uint64_t{0}, sucesores.size() - 1, buenos.valores[inicio + j] ^ 1}) {
            if (otro == buenos.valores[inicio + j]) {
              continue;
            }
            Archivos a = buenos;
            a.valores[inicio + j] = otro;
            // The records whose replacement by the successor of the node
            // before them makes the list a cycle, tried one by one.
            int reparables = 0;
            for (std::uint64_t k = 0; k < longitud; ++k) {
              std::vector<std::uint64_t> lista(a.valores.begin() + inicio, a.valores.begin() + inicio + longitud);
              lista[k] = sucesores[lista[(k + longitud - 1) % longitud]];
              bool ciclo = true;
              for (std::uint64_t m = 0; m < longitud; ++m) {
                ciclo = ciclo && sucesores[lista[m]] == lista[(m + 1) % longitud];
              }
              reparables += ciclo;
            }
            if (reparables > 1) {
              continue;
            }
            EXPECT_EQ(leer(a), ruta + "/atractores.atr, registro " + std::to_string(inicio + j) + ": el atractor " +
                                   std::to_string(i) + " no es un ciclo: tras el nodo " + std::to_string(anterior) +
                                   " lista el nodo " + std::to_string(otro) + ", pero el sucesor del nodo " +
                                   std::to_string(anterior) + " es " + std::to_string(buenos.valores[inicio + j]) +
                                   ".\n")
                << celdas << " cells, attractor " << i << " record " << inicio + j << " changed to " << otro;
          }
        }
      }
    }
  }
}

TEST(LectorDeResultados, TamanosQueNoSonDeUnDiagrama) {
  pruebas::DirectorioTemporal directorio;
  const std::string ruta = directorio.ruta().string();
  const struct {
    int cual;
    std::string bytes;
    std::string mensaje;
  } casos[] = {
      {0, std::string(12, '\0'), "nodosSiguientes.nod: el tamaño, 12 bytes, no es múltiplo de 8.\n"},
      {0, std::string(24, '\0'), "nodosSiguientes.nod: el tamaño, 24 bytes, no es 8 * 2^N para ningún N de 1 a 31.\n"},
      {0, std::string(8, '\0'), "nodosSiguientes.nod: el tamaño, 8 bytes, no es 8 * 2^N para ningún N de 1 a 31.\n"},
      {1, std::string(32, '\0'), "niveles.niv: el tamaño, 32 bytes, no es el de nodosSiguientes.nod (16 bytes).\n"},
      {2, "", "atractores.met, registro 0: falta el número de atractores; el archivo está vacío.\n"},
      {2, std::string(24, '\0'),
       "atractores.met, registro 0: el número de atractores es 0, pero el archivo tiene 24 bytes y no 8 + 16 * 0.\n"},
      {2, std::string("\x03\0\0\0\0\0\0\0", 8).append(48, '\0'),
       "atractores.met, registro 0: el número de atractores, 3, es mayor que el de nodos, 2.\n"},
      {3, std::string(24, '\0'), "atractores.atr: el tamaño, 24 bytes, da más nodos en atractores que nodos (2).\n"},
  };
  for (const auto& caso : casos) {
    Archivos a = archivosDeReferencia({1, 1});
    escribir(directorio.ruta(), a);
    std::ofstream(directorio.ruta() / nombres[caso.cual], std::ios::binary | std::ios::trunc) << caso.bytes;
    ResultadosDeAtractores* r = nullptr;
    const std::string salida = capturarSalida([&] { r = leerResultadosDeAtractores(ruta.c_str()); });
    EXPECT_EQ(r, nullptr);
    EXPECT_EQ(salida, std::string(ruta).append("/").append(caso.mensaje));
  }
}

// The interleaved basin assignment against one walk after another, which
// follows each node's trajectory to its end and back, over maps of every
// shape: random ones, permutations (every node on a cycle), long chains, and
// trees into one fixed point; with 32- and 64-bit node numbers.
template <typename Nodo>
void compararCuencasConUnCaminoTrasOtro(std::mt19937_64& azar) {
  const std::uint64_t tamanos[] = {1, 2, 17, 1000, 30000};
  for (std::uint64_t n : tamanos) {
    for (int forma = 0; forma < 4; ++forma) {
      std::vector<Nodo> sucesores(n);
      std::vector<Nodo> orden(n);
      for (std::uint64_t x = 0; x < n; ++x) {
        orden[x] = static_cast<Nodo>(x);
      }
      std::shuffle(orden.begin(), orden.end(), azar);
      for (std::uint64_t x = 0; x < n; ++x) {
        switch (forma) {
          case 0: sucesores[x] = static_cast<Nodo>(azar() % n); break;
          case 1: sucesores[x] = orden[x]; break;
          case 2: sucesores[orden[x]] = azar() % 50 == 0 ? orden[azar() % n] : orden[(x + 1) % n]; break;
          default: sucesores[x] = static_cast<Nodo>(x == 0 ? 0 : azar() % x); break;
        }
      }
      // The cycles' nodes hold their cycle's number, found by walking from
      // every node until a node repeats.
      std::vector<std::uint32_t> cuencas(n, CUENCA_SIN_ASIGNAR);
      std::vector<std::uint64_t> visto(n, 0);
      std::uint32_t ciclos = 0;
      for (std::uint64_t k = 0; k < n; ++k) {
        std::uint64_t v = k;
        while (visto[v] == 0) {
          visto[v] = k + 1;
          v = sucesores[v];
        }
        if (visto[v] == k + 1) {  // a new cycle
          for (std::uint64_t w = v; cuencas[w] == CUENCA_SIN_ASIGNAR; w = sucesores[w]) {
            cuencas[w] = ciclos;
          }
          ++ciclos;
        }
      }
      std::vector<std::uint32_t> esperadas = cuencas;
      for (std::uint64_t k = 0; k < n; ++k) {
        std::uint64_t v = k;
        while (esperadas[v] == CUENCA_SIN_ASIGNAR) {
          v = sucesores[v];
        }
        for (std::uint64_t w = k; esperadas[w] == CUENCA_SIN_ASIGNAR; w = sucesores[w]) {
          esperadas[w] = esperadas[v];
        }
      }
      asignarCuencasPorSucesores(n, sucesores.data(), cuencas.data());
      EXPECT_EQ(cuencas, esperadas) << n << " nodes, shape " << forma << ", " << sizeof(Nodo) << "-byte nodes";
    }
  }
}

TEST(LectorDeResultados, CuencasIntercaladasComoUnCaminoTrasOtro) {
  std::mt19937_64 azar(24);
  for (int repeticion = 0; repeticion < 4; ++repeticion) {
    compararCuencasConUnCaminoTrasOtro<std::uint32_t>(azar);
    compararCuencasConUnCaminoTrasOtro<std::uint64_t>(azar);
  }
}

}  // namespace
}  // namespace atractores

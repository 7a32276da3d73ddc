// Reading and checking a result directory. The files are read in blocks of
// records and narrowed to 32 bits as soon as a record is known to be in
// range; the checks then walk the arrays in memory. Each check stops at the
// first fault and prints it in the form
//   <path of the file>, registro <r>: <what is wrong>.
// where record r is the 8-byte record at byte offset 8 r. The messages are
// UTF-8: the reader serves the tools, not the three programs' consoles.
#include "libAtractores/lectorDeResultados.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "libAtractores/descriptores.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/idioma.h"
#include "libAtractores/lineaDeFalla.h"
#include "libAtractores/memoria.h"

namespace atractores {

namespace {

constexpr std::size_t REGISTROS_POR_BLOQUE = 8192;

struct CerrarArchivo {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using Archivo = std::unique_ptr<std::FILE, CerrarArchivo>;

struct LiberarMemoria {
  void operator()(void* p) const { std::free(p); }
};

struct LiberarResultados {
  void operator()(ResultadosDeAtractores* r) const { liberarResultadosDeAtractores(r); }
};

// One input file: its path for the messages, the open stream, its size, and
// a block of records read ahead.
struct Entrada {
  std::string ruta;
  Archivo archivo;
  std::uint64_t tamano = 0;
  std::uint64_t bloque[REGISTROS_POR_BLOQUE];
  std::size_t cuantos = 0;
  std::size_t posicion = 0;
};

// Opens `nombre` inside `directorio` for reading and takes its size.
// Returns 1, or 0 after a line when it cannot be opened or is not a regular
// file, or its size is not a whole number of records.
int abrirEntrada(Entrada* e, const std::string& directorio, const char* nombre) {
  e->ruta = directorio;
  if (!e->ruta.empty() && e->ruta.back() != '/') {
    e->ruta += '/';
  }
  e->ruta += nombre;
  // Opened without waiting: a FIFO with no writer would hold the open until
  // one came, before the file could be seen not to be a regular one.
  struct stat estado {};
  const int descriptor = abrirSinEsperar(e->ruta.c_str(), O_RDONLY, &estado);
  const bool abierto = descriptor >= 0;
  const bool regular = abierto && S_ISREG(estado.st_mode);
  if (regular) {
    e->archivo.reset(fdopen(descriptor, "rb"));
  }
  if (!e->archivo) {
    if (descriptor >= 0) {
      close(descriptor);
    }
    if (abierto && !regular) {
      informarFalla(enIdioma("%s no es un archivo regular.\n", "%s is not a regular file.\n"), e->ruta.c_str());
    } else {
      informarFalla(enIdioma("No se pudo abrir el archivo %s.\n", "Could not open the file %s.\n"), e->ruta.c_str());
    }
    return 0;
  }
  e->tamano = static_cast<std::uint64_t>(estado.st_size);
  if (e->tamano % BYTES_POR_REGISTRO != 0) {
    informarFalla(enIdioma("%s: el tamaño, %llu bytes, no es múltiplo de 8.\n", "%s: the size, %llu bytes, is not a multiple of 8.\n"), e->ruta.c_str(),
                static_cast<unsigned long long>(e->tamano));
    return 0;
  }
  return 1;
}

// The next record of `e`. Returns 1, or 0 after a line when the file ends
// before its size said or cannot be read.
int leerRegistro(Entrada* e, std::uint64_t* valor) {
  if (e->posicion == e->cuantos) {
    e->cuantos = std::fread(e->bloque, BYTES_POR_REGISTRO, REGISTROS_POR_BLOQUE, e->archivo.get());
    e->posicion = 0;
    if (e->cuantos == 0) {
      informarFalla(enIdioma("No se pudo leer el archivo %s.\n", "Could not read the file %s.\n"), e->ruta.c_str());
      return 0;
    }
  }
  *valor = e->bloque[e->posicion++];
  return 1;
}

unsigned long long ull(std::uint64_t v) { return static_cast<unsigned long long>(v); }

// Sizes of the two per-node files give N; atractores.met and atractores.atr
// must agree with each other. Fills numeroDeCeldas, numeroDeNodos and
// numeroDeAtractores.
int comprobarTamanos(ResultadosDeAtractores* r, Entrada* sucesores, Entrada* niveles, Entrada* metadatos,
                     Entrada* valores) {
  const std::uint64_t registros = sucesores->tamano / BYTES_POR_REGISTRO;
  if (!std::has_single_bit(registros) || registros < 2 ||
      registros > (std::uint64_t{1} << NUMERO_MAXIMO_DE_CELDAS_LEIDAS)) {
    informarFalla(enIdioma("%s: el tamaño, %llu bytes, no es 8 * 2^N para ningún N de 1 a %u.\n", "%s: the size, %llu bytes, is not 8 * 2^N for any N from 1 to %u.\n"), sucesores->ruta.c_str(),
                ull(sucesores->tamano), NUMERO_MAXIMO_DE_CELDAS_LEIDAS);
    return 0;
  }
  r->numeroDeNodos = registros;
  r->numeroDeCeldas = static_cast<std::uint32_t>(std::countr_zero(registros));
  if (niveles->tamano != sucesores->tamano) {
    informarFalla(enIdioma("%s: el tamaño, %llu bytes, no es el de %s (%llu bytes).\n", "%s: the size, %llu bytes, is not that of %s (%llu bytes).\n"), niveles->ruta.c_str(),
                ull(niveles->tamano), NOMBRE_DE_NODOS_SIGUIENTES, ull(sucesores->tamano));
    return 0;
  }
  std::uint64_t cuenta = 0;
  if (metadatos->tamano == 0) {
    informarFalla(enIdioma("%s, registro 0: falta el número de atractores; el archivo está vacío.\n", "%s, record 0: the number of attractors is missing; the file is empty.\n"),
                metadatos->ruta.c_str());
    return 0;
  }
  if (leerRegistro(metadatos, &cuenta) != 1) {
    return 0;
  }
  const std::uint64_t resto = metadatos->tamano - BYTES_POR_REGISTRO;
  if (resto % 16 != 0 || cuenta != resto / 16) {
    informarFalla(enIdioma("%s, registro 0: el número de atractores es %llu, pero el archivo tiene %llu bytes y no "
                "8 + 16 * %llu.\n", "%s, record 0: the number of attractors is %llu, but the file has %llu bytes, not 8 + 16 * %llu.\n"),
                metadatos->ruta.c_str(), ull(cuenta), ull(metadatos->tamano), ull(cuenta));
    return 0;
  }
  if (cuenta > r->numeroDeNodos) {
    informarFalla(enIdioma("%s, registro 0: el número de atractores, %llu, es mayor que el de nodos, %llu.\n", "%s, record 0: the number of attractors, %llu, is greater than that of nodes, %llu.\n"),
                metadatos->ruta.c_str(), ull(cuenta), ull(r->numeroDeNodos));
    return 0;
  }
  if (valores->tamano / BYTES_POR_REGISTRO > r->numeroDeNodos) {
    informarFalla(enIdioma("%s: el tamaño, %llu bytes, da más nodos en atractores que nodos (%llu).\n", "%s: the size, %llu bytes, gives more nodes on attractors than nodes (%llu).\n"),
                valores->ruta.c_str(), ull(valores->tamano), ull(r->numeroDeNodos));
    return 0;
  }
  r->numeroDeAtractores = cuenta;
  return 1;
}

// The length of the cycle of the successors through `nodo`, or 0 when the
// trajectory from `nodo` does not come back to it.
std::uint64_t longitudDelCicloDesde(const ResultadosDeAtractores* r, std::uint32_t nodo) {
  std::uint32_t v = r->idDeNodosSiguientes[nodo];
  for (std::uint64_t pasos = 1; pasos <= r->numeroDeNodos; ++pasos) {
    if (v == nodo) {
      return pasos;
    }
    v = r->idDeNodosSiguientes[v];
  }
  return 0;
}

// When the lengths and offsets of atractores.met disagree around attractor
// i, whose list starts at record `inicio` of atractores.atr and takes
// `longitud` records, the length is the one to blame if the cycle of the
// successors through the list's first node has another length that fits
// the `espacio` records the offsets leave it (exactly, when `exacto`).
// Then prints the line of the length record, with that length, and returns
// 1; returns 0 with nothing printed otherwise.
int nombrarLongitudDanada(const ResultadosDeAtractores* r, const Entrada* metadatos, std::uint64_t i,
                          std::uint64_t inicio, std::uint64_t longitud, std::uint64_t espacio, bool exacto) {
  if (inicio >= r->numeroDeNodosEnAtractores) {
    return 0;
  }
  const std::uint32_t primero = r->nodosEnAtractores[inicio];
  const std::uint64_t verdadera = longitudDelCicloDesde(r, primero);
  if (verdadera == 0 || verdadera == longitud || (exacto ? espacio != verdadera : espacio < verdadera)) {
    return 0;
  }
  informarFalla(enIdioma("%s, registro %llu: el atractor %llu tiene longitud %llu; debería ser %llu, la del ciclo de los "
              "sucesores desde su primer nodo, %u.\n", "%s, record %llu: attractor %llu has length %llu; it should be %llu, that of the cycle of the successors from its first node, %u.\n"),
              metadatos->ruta.c_str(), ull(1 + 2 * i), ull(i), ull(longitud), ull(verdadera), primero);
  return 1;
}

// Lengths and offsets of atractores.met against the size of atractores.atr
// (whose records and the successors are read already, so that a length that
// disagrees with the offsets is told from a damaged offset).
int leerMetadatos(ResultadosDeAtractores* r, Entrada* metadatos, const Entrada* valores) {
  const std::uint64_t A = r->numeroDeAtractores;
  const std::uint64_t registrosDeValores = valores->tamano / BYTES_POR_REGISTRO;
  r->longitudesDeAtractores = static_cast<std::uint32_t*>(reservarMemoria(A * sizeof(std::uint32_t)));
  r->iniciosDeAtractores = static_cast<std::uint32_t*>(reservarMemoria(A * sizeof(std::uint32_t)));
  std::uint64_t desplazamientoEsperado = 0;
  for (std::uint64_t i = 0; i < A; ++i) {
    std::uint64_t longitud = 0;
    std::uint64_t desplazamiento = 0;
    if (leerRegistro(metadatos, &longitud) != 1 || leerRegistro(metadatos, &desplazamiento) != 1) {
      return 0;
    }
    if (longitud == 0) {
      informarFalla(enIdioma("%s, registro %llu: el atractor %llu tiene longitud 0.\n", "%s, record %llu: attractor %llu has length 0.\n"), metadatos->ruta.c_str(),
                  ull(1 + 2 * i), ull(i));
      return 0;
    }
    if (desplazamiento != desplazamientoEsperado) {
      if (i > 0 && desplazamiento % BYTES_POR_REGISTRO == 0 && desplazamiento > BYTES_POR_REGISTRO * r->iniciosDeAtractores[i - 1] &&
          nombrarLongitudDanada(r, metadatos, i - 1, r->iniciosDeAtractores[i - 1], r->longitudesDeAtractores[i - 1],
                                desplazamiento / BYTES_POR_REGISTRO - r->iniciosDeAtractores[i - 1], true) == 1) {
        return 0;
      }
      informarFalla(enIdioma("%s, registro %llu: el desplazamiento del atractor %llu es %llu; debería ser %llu, 8 por "
                  "los nodos de los atractores anteriores.\n", "%s, record %llu: the offset of attractor %llu is %llu; it should be %llu, 8 times the nodes of the attractors before it.\n"),
                  metadatos->ruta.c_str(), ull(2 + 2 * i), ull(i), ull(desplazamiento),
                  ull(desplazamientoEsperado));
      return 0;
    }
    const std::uint64_t inicio = desplazamiento / BYTES_POR_REGISTRO;
    if (longitud > registrosDeValores - inicio) {
      if (nombrarLongitudDanada(r, metadatos, i, inicio, longitud, registrosDeValores - inicio, false) == 1) {
        return 0;
      }
      informarFalla(enIdioma("%s, registro %llu: el atractor %llu, de longitud %llu desde el byte %llu, se sale de %s "
                  "(%llu bytes).\n", "%s, record %llu: attractor %llu, of length %llu from byte %llu, runs past the end of %s (%llu bytes).\n"),
                  metadatos->ruta.c_str(), ull(1 + 2 * i), ull(i), ull(longitud), ull(desplazamiento),
                  valores->ruta.c_str(), ull(valores->tamano));
      return 0;
    }
    r->longitudesDeAtractores[i] = static_cast<std::uint32_t>(longitud);
    r->iniciosDeAtractores[i] = static_cast<std::uint32_t>(inicio);
    desplazamientoEsperado = desplazamiento + BYTES_POR_REGISTRO * longitud;
  }
  if (desplazamientoEsperado != valores->tamano) {
    if (A > 0 && nombrarLongitudDanada(r, metadatos, A - 1, r->iniciosDeAtractores[A - 1],
                                       r->longitudesDeAtractores[A - 1],
                                       registrosDeValores - r->iniciosDeAtractores[A - 1], true) == 1) {
      return 0;
    }
    informarFalla(enIdioma("%s: el tamaño, %llu bytes, no es 8 por la suma de las longitudes de %s (%llu nodos).\n", "%s: the size, %llu bytes, is not 8 times the sum of the lengths in %s (%llu nodes).\n"),
                valores->ruta.c_str(), ull(valores->tamano), metadatos->ruta.c_str(),
                ull(desplazamientoEsperado / BYTES_POR_REGISTRO));
    return 0;
  }
  return 1;
}

// Reads `numeroDeNodos` records of a per-node file into `destino`, each
// below numeroDeNodos. `que` names the value in the message (enIdioma("el sucesor", "the successor")).
int leerArregloPorNodo(const ResultadosDeAtractores* r, Entrada* e, std::uint64_t cuantos, std::uint32_t* destino,
                       const char* que) {
  for (std::uint64_t k = 0; k < cuantos; ++k) {
    std::uint64_t valor = 0;
    if (leerRegistro(e, &valor) != 1) {
      return 0;
    }
    if (valor >= r->numeroDeNodos) {
      informarFalla(enIdioma("%s, registro %llu: %s %llu está fuera de rango (hay %llu nodos).\n", "%s, record %llu: %s %llu is out of range (there are %llu nodes).\n"), e->ruta.c_str(), ull(k),
                  que, ull(valor), ull(r->numeroDeNodos));
      return 0;
    }
    destino[k] = static_cast<std::uint32_t>(valor);
  }
  return 1;
}

// The line of a list of attractor i (records `inicio` to `inicio` +
// `longitud` - 1 of atractores.atr) that is not a cycle of the successors,
// naming the record to blame. A list that follows the successors from its
// first node, on a cycle of another length, has a damaged length.
// Otherwise the list breaks where a node is not the successor of the one
// before it (the last, for the first node); one damaged record j breaks it
// at j, and mostly at j + 1 too. The record named is the one whose
// replacement by the successor of the node before it makes the list a
// cycle, a record after the first preferred when more than one does; when
// none does, the first break.
void nombrarRegistroQueNoSigueAlCiclo(const ResultadosDeAtractores* r, const Entrada* metadatos,
                                      const Entrada* valores, std::uint64_t i) {
  const std::uint64_t inicio = r->iniciosDeAtractores[i];
  const std::uint64_t longitud = r->longitudesDeAtractores[i];
  const std::uint32_t* lista = r->nodosEnAtractores + inicio;
  const std::uint32_t* siguiente = r->idDeNodosSiguientes;
  const std::uint64_t verdadera = longitudDelCicloDesde(r, lista[0]);
  bool sigueAlPrimero = verdadera != 0;
  for (std::uint64_t j = 1, v = lista[0]; sigueAlPrimero && j < longitud; ++j) {
    v = siguiente[v];
    sigueAlPrimero = lista[j] == v;
  }
  if (sigueAlPrimero && nombrarLongitudDanada(r, metadatos, i, inicio, longitud, verdadera, true) == 1) {
    return;
  }
  const auto anteriorA = [&](std::uint64_t j) { return lista[(j + longitud - 1) % longitud]; };
  // The first three breaks, in list order.
  std::uint64_t rupturas[3];
  std::uint64_t numeroDeRupturas = 0;
  for (std::uint64_t j = 0; j < longitud && numeroDeRupturas < 3; ++j) {
    if (siguiente[anteriorA(j)] != lista[j]) {
      rupturas[numeroDeRupturas++] = j;
    }
  }
  // Record j replaced mends the breaks at j and j + 1 and no other.
  const auto reparable = [&](std::uint64_t j) {
    const std::uint64_t despues = (j + 1) % longitud;
    for (std::uint64_t b = 0; b < numeroDeRupturas; ++b) {
      if (rupturas[b] != j && rupturas[b] != despues) {
        return false;
      }
    }
    const std::uint32_t reparado = siguiente[anteriorA(j)];
    return longitud == 1 ? siguiente[reparado] == reparado : siguiente[reparado] == lista[despues];
  };
  std::uint64_t danado = rupturas[0];
  bool hallado = false;
  for (bool primero : {false, true}) {
    for (std::uint64_t b = 0; b < numeroDeRupturas && numeroDeRupturas <= 2 && !hallado; ++b) {
      if ((rupturas[b] == 0) == primero && reparable(rupturas[b])) {
        danado = rupturas[b];
        hallado = true;
      }
    }
  }
  const std::uint32_t anterior = anteriorA(danado);
  informarFalla(enIdioma("%s, registro %llu: el atractor %llu no es un ciclo: tras el nodo %u lista el nodo %u, pero el sucesor "
              "del nodo %u es %u.\n", "%s, record %llu: attractor %llu is not a cycle: after node %u it lists node %u, but the successor of node %u is %u.\n"),
              valores->ruta.c_str(), ull(inicio + danado), ull(i), anterior, lista[danado], anterior,
              siguiente[anterior]);
}

// Every list a cycle of the successors, every node in at most one list. The
// listed nodes take their attractor's index in `cuencas`.
int comprobarCiclos(ResultadosDeAtractores* r, const Entrada* metadatos, const Entrada* valores) {
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    r->cuencas[k] = CUENCA_SIN_ASIGNAR;
  }
  for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
    const std::uint64_t inicio = r->iniciosDeAtractores[i];
    const std::uint64_t longitud = r->longitudesDeAtractores[i];
    for (std::uint64_t j = 0; j < longitud; ++j) {
      const std::uint32_t nodo = r->nodosEnAtractores[inicio + j];
      const std::uint64_t siguiente = j + 1 < longitud ? inicio + j + 1 : inicio;
      if (r->idDeNodosSiguientes[nodo] != r->nodosEnAtractores[siguiente]) {
        nombrarRegistroQueNoSigueAlCiclo(r, metadatos, valores, i);
        return 0;
      }
    }
    for (std::uint64_t j = 0; j < longitud; ++j) {
      const std::uint32_t nodo = r->nodosEnAtractores[inicio + j];
      if (r->cuencas[nodo] != CUENCA_SIN_ASIGNAR) {
        informarFalla(enIdioma("%s, registro %llu: el nodo %u ya está en la lista del atractor %u.\n", "%s, record %llu: node %u is already in the list of attractor %u.\n"), valores->ruta.c_str(),
                    ull(inicio + j), nodo, r->cuencas[nodo]);
        return 0;
      }
      r->cuencas[nodo] = static_cast<std::uint32_t>(i);
    }
  }
  return 1;
}

// Marks of calcularNiveles in its array of levels, above every level.
constexpr std::uint32_t NIVEL_SIN_CALCULAR = 0xFFFFFFFFu;
constexpr std::uint32_t NIVEL_EN_CURSO = 0xFFFFFFFEu;
static_assert((std::uint64_t{1} << NUMERO_MAXIMO_DE_CELDAS_LEIDAS) < NIVEL_EN_CURSO, "every level is below the marks");

// 1 when every listed node has level 0 and every other node 1 + the level of
// its successor. Exactly then the levels are those of the successors, and
// every cycle of the successors is listed (no cycle can keep that rule).
int nivelesCumplenLaRegla(const ResultadosDeAtractores* r) {
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    const std::uint64_t esperado =
        r->cuencas[k] != CUENCA_SIN_ASIGNAR ? 0 : std::uint64_t{r->niveles[r->idDeNodosSiguientes[k]]} + 1;
    if (r->niveles[k] != esperado) {
      return 0;
    }
  }
  return 1;
}

// The level of every node from the successors and the lists alone, into
// `calculados`: 0 on a listed node, else the steps from the node to the
// first listed node of its trajectory. Each node is walked over at most
// twice. Returns 1, or 0 after the line of the first cycle of the successors
// (from node 0 on) that no list holds.
int calcularNiveles(const ResultadosDeAtractores* r, const Entrada* sucesores, std::uint32_t* calculados) {
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    calculados[k] = r->cuencas[k] != CUENCA_SIN_ASIGNAR ? 0 : NIVEL_SIN_CALCULAR;
  }
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    std::uint32_t v = static_cast<std::uint32_t>(k);
    std::uint32_t pasos = 0;
    while (calculados[v] == NIVEL_SIN_CALCULAR) {
      calculados[v] = NIVEL_EN_CURSO;
      v = r->idDeNodosSiguientes[v];
      ++pasos;
    }
    if (calculados[v] == NIVEL_EN_CURSO) {  // the walk came back onto itself
      informarFalla(enIdioma("%s, registro %u: el nodo %u está en un ciclo de los sucesores que ningún atractor lista.\n", "%s, record %u: node %u is on a cycle of the successors that no attractor lists.\n"),
                  sucesores->ruta.c_str(), v, v);
      return 0;
    }
    std::uint32_t nivel = calculados[v] + pasos;
    for (std::uint32_t w = static_cast<std::uint32_t>(k); calculados[w] == NIVEL_EN_CURSO;
         w = r->idDeNodosSiguientes[w]) {
      calculados[w] = nivel--;
    }
  }
  return 1;
}

// The levels are fully set by the successors and the lists. When they break
// the rule somewhere, the levels are computed (4 bytes more per node, only
// then) and the first record that differs is named with the level it should
// hold; a cycle that no list holds comes first, since it leaves levels
// undefined.
int comprobarNiveles(const ResultadosDeAtractores* r, const Entrada* sucesores, const Entrada* niveles) {
  if (nivelesCumplenLaRegla(r) == 1) {
    return 1;
  }
  std::unique_ptr<std::uint32_t, LiberarMemoria> calculados(
      static_cast<std::uint32_t*>(reservarMemoriaPorNodo(r->numeroDeNodos, sizeof(std::uint32_t))));
  if (calcularNiveles(r, sucesores, calculados.get()) != 1) {
    return 0;
  }
  for (std::uint64_t k = 0; k < r->numeroDeNodos; ++k) {
    const std::uint32_t nivel = r->niveles[k];
    if (nivel == calculados.get()[k]) {
      continue;
    }
    if (r->cuencas[k] != CUENCA_SIN_ASIGNAR) {
      informarFalla(enIdioma("%s, registro %llu: el nodo %llu está en el atractor %u y su nivel es %u, no 0.\n", "%s, record %llu: node %llu is on attractor %u and its level is %u, not 0.\n"),
                  niveles->ruta.c_str(), ull(k), ull(k), r->cuencas[k], nivel);
    } else {
      informarFalla(enIdioma("%s, registro %llu: el nivel del nodo %llu es %u; debería ser %u, los pasos de su trayectoria "
                  "hasta un atractor.\n", "%s, record %llu: the level of node %llu is %u; it should be %u, the steps of its trajectory to an attractor.\n"),
                  niveles->ruta.c_str(), ull(k), ull(k), nivel, calculados.get()[k]);
    }
    return 0;
  }
  return 1;
}

// Attractors in ascending order of the smallest node of their basins, each
// list opening where that node's trajectory meets the cycle. The smallest
// nodes are met in ascending order of the scan, and the walks from them add
// up to at most one pass over the nodes.
int comprobarOrden(const ResultadosDeAtractores* r, const Entrada* metadatos, const Entrada* valores) {
  std::uint64_t siguiente = 0;
  for (std::uint64_t k = 0; k < r->numeroDeNodos && siguiente < r->numeroDeAtractores; ++k) {
    const std::uint32_t cuenca = r->cuencas[k];
    if (cuenca < siguiente) {
      continue;
    }
    if (cuenca > siguiente) {
      informarFalla(enIdioma("%s, registro %llu: los atractores no están en orden: el menor nodo de la cuenca del atractor %u, "
                  "%llu, es menor que el de la del atractor %llu.\n", "%s, record %llu: the attractors are out of order: the least node of the basin of attractor %u, %llu, is less than that of attractor %llu.\n"),
                  metadatos->ruta.c_str(), ull(1 + 2 * std::uint64_t{cuenca}), cuenca, ull(k), ull(siguiente));
      return 0;
    }
    std::uint32_t v = static_cast<std::uint32_t>(k);
    while (r->niveles[v] != 0) {
      v = r->idDeNodosSiguientes[v];
    }
    if (v != obtenerPrimerNodoDeAtractor(r, cuenca)) {
      informarFalla(enIdioma("%s, registro %u: el atractor %u empieza en el nodo %u, pero la trayectoria del menor nodo de su "
          "cuenca, %llu, entra en el ciclo por el nodo %u.\n", "%s, record %u: attractor %u starts at node %u, but the trajectory of the least node of its basin, %llu, enters the cycle at node %u.\n"),
          valores->ruta.c_str(), r->iniciosDeAtractores[cuenca], cuenca, obtenerPrimerNodoDeAtractor(r, cuenca), ull(k),
          v);
      return 0;
    }
    ++siguiente;
  }
  return 1;
}

}  // namespace

ResultadosDeAtractores* leerResultadosDeAtractores(const char* directorio) {
  const std::string ruta = directorio;
  auto entradas = std::make_unique<Entrada[]>(4);
  Entrada* sucesores = &entradas[0];
  Entrada* niveles = &entradas[1];
  Entrada* metadatos = &entradas[2];
  Entrada* valores = &entradas[3];
  if (abrirEntrada(sucesores, ruta, NOMBRE_DE_NODOS_SIGUIENTES) != 1 ||
      abrirEntrada(niveles, ruta, NOMBRE_DE_NIVELES) != 1 || abrirEntrada(metadatos, ruta, NOMBRE_DE_METADATOS) != 1 ||
      abrirEntrada(valores, ruta, NOMBRE_DE_VALORES) != 1) {
    return nullptr;
  }
  std::unique_ptr<ResultadosDeAtractores, LiberarResultados> r(
      static_cast<ResultadosDeAtractores*>(reservarMemoria(sizeof(ResultadosDeAtractores))));
  *r = ResultadosDeAtractores{};
  if (comprobarTamanos(r.get(), sucesores, niveles, metadatos, valores) != 1) {
    return nullptr;
  }
  // The successors and the listed nodes first: against them a length of
  // atractores.met that disagrees with the offsets is told from an offset.
  r->numeroDeNodosEnAtractores = valores->tamano / BYTES_POR_REGISTRO;
  r->idDeNodosSiguientes = static_cast<std::uint32_t*>(reservarMemoriaPorNodo(r->numeroDeNodos, sizeof(std::uint32_t)));
  r->niveles = static_cast<std::uint32_t*>(reservarMemoriaPorNodo(r->numeroDeNodos, sizeof(std::uint32_t)));
  r->cuencas = static_cast<std::uint32_t*>(reservarMemoriaPorNodo(r->numeroDeNodos, sizeof(std::uint32_t)));
  r->nodosEnAtractores =
      static_cast<std::uint32_t*>(reservarMemoriaPorNodo(r->numeroDeNodosEnAtractores, sizeof(std::uint32_t)));
  if (leerArregloPorNodo(r.get(), sucesores, r->numeroDeNodos, r->idDeNodosSiguientes, enIdioma("el sucesor", "the successor")) != 1 ||
      leerArregloPorNodo(r.get(), valores, r->numeroDeNodosEnAtractores, r->nodosEnAtractores, enIdioma("el nodo", "the node")) != 1 ||
      leerMetadatos(r.get(), metadatos, valores) != 1 || comprobarCiclos(r.get(), metadatos, valores) != 1 ||
      leerArregloPorNodo(r.get(), niveles, r->numeroDeNodos, r->niveles, enIdioma("el nivel", "the level")) != 1 ||
      comprobarNiveles(r.get(), sucesores, niveles) != 1) {
    return nullptr;
  }
  // The levels are checked, so every trajectory ends on a listed node.
  asignarCuencasPorSucesores(r->numeroDeNodos, r->idDeNodosSiguientes, r->cuencas);
  if (comprobarOrden(r.get(), metadatos, valores) != 1) {
    return nullptr;
  }
  return r.release();
}

void liberarResultadosDeAtractores(ResultadosDeAtractores* r) {
  if (r == nullptr) {
    return;
  }
  std::free(r->idDeNodosSiguientes);
  std::free(r->niveles);
  std::free(r->longitudesDeAtractores);
  std::free(r->iniciosDeAtractores);
  std::free(r->nodosEnAtractores);
  std::free(r->cuencas);
  std::free(r);
}

}  // namespace atractores

#include "nucleo/censoToroidal.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <utility>

#include "libAtractores/memoria.h"
#include "libAtractores/recursos.h"
#include "nucleo/parada.h"
#include "nucleo/traslaciones.h"

namespace atractores {

namespace {

// A representative keeps its stabiliser's size above the node's bits.
constexpr std::uint32_t BITS_DEL_NODO = 40;
constexpr std::uint64_t MASCARA_DEL_NODO = (std::uint64_t{1} << BITS_DEL_NODO) - 1;
// The rank index looks a class up by the top bits of its node first, about
// as many entries as classes (some 2^(L^2) / (8 L^2)), at most 2^24.
constexpr std::uint32_t BITS_DEL_INDICE = 24;
inline std::uint32_t bitsDelIndice(std::uint32_t celdas) { return std::min(BITS_DEL_INDICE, celdas - 8); }
// A class once peeled.
constexpr std::uint32_t PELADO = ~std::uint32_t{0};
constexpr std::uint32_t LADO_MAXIMO = LADO_MAXIMO_DEL_CENSO;

// The tables of the symmetries of one side: the 2L maps of the column order
// on a row's value (turn by k for k < L, reversal then turn by k - L), and
// the transposition as one word per (row, value).
struct Simetrias {
  std::uint32_t lado;
  std::uint8_t columnas[2 * LADO_MAXIMO][1 << LADO_MAXIMO];
  std::uint64_t traspuesta[LADO_MAXIMO][1 << LADO_MAXIMO];
};

Simetrias prepararSimetrias(std::uint32_t lado) {
  Simetrias s{};
  s.lado = lado;
  const std::uint32_t celdas = lado * lado;
  for (std::uint32_t v = 0; v < (1U << lado); ++v) {
    for (std::uint32_t g = 0; g < 2 * lado; ++g) {
      std::uint32_t imagen = 0;
      for (std::uint32_t j = 0; j < lado; ++j) {
        if (((v >> (lado - 1 - j)) & 1) == 0) {
          continue;
        }
        const std::uint32_t reflejada = g < lado ? j : lado - 1 - j;
        const std::uint32_t destino = (reflejada + g % lado) % lado;
        imagen |= 1U << (lado - 1 - destino);
      }
      s.columnas[g][v] = static_cast<std::uint8_t>(imagen);
    }
    for (std::uint32_t fila = 0; fila < lado; ++fila) {
      std::uint64_t palabra = 0;
      for (std::uint32_t j = 0; j < lado; ++j) {
        if (((v >> (lado - 1 - j)) & 1) != 0) {
          // Cell (fila, j) goes to cell (j, fila).
          palabra |= std::uint64_t{1} << (celdas - 1 - (j * lado + fila));
        }
      }
      s.traspuesta[fila][v] = palabra;
    }
  }
  return s;
}

// Every side is at most LADO_MAXIMO, which the compiler cannot see in the
// loops over the rows of the arrays below.
inline void acotarLado(std::uint32_t lado) {
  if (lado > LADO_MAXIMO) {
    __builtin_unreachable();
  }
}

inline void separarFilas(std::uint64_t x, std::uint32_t lado, std::uint8_t* filas) {
  acotarLado(lado);
  const std::uint64_t mascara = (std::uint64_t{1} << lado) - 1;
  for (std::uint32_t i = 0; i < lado; ++i) {
    filas[i] = static_cast<std::uint8_t>((x >> ((lado - 1 - i) * lado)) & mascara);
  }
}

inline std::uint64_t juntarFilas(const std::uint8_t* filas, std::uint32_t lado) {
  std::uint64_t x = 0;
  for (std::uint32_t i = 0; i < lado; ++i) {
    x = (x << lado) | filas[i];
  }
  return x;
}

inline void trasponer(const Simetrias& s, const std::uint8_t* filas, std::uint8_t* traspuestas) {
  std::uint64_t x = 0;
  for (std::uint32_t i = 0; i < s.lado; ++i) {
    x |= s.traspuesta[i][filas[i]];
  }
  separarFilas(x, s.lado, traspuestas);
}

// The image whose row i is q[(inicio + paso * i) mod L] against `r`, row by
// row: negative, zero or positive.
inline int compararImagen(const std::uint8_t* q, std::uint32_t inicio, bool adelante, const std::uint8_t* r,
                          std::uint32_t lado) {
  std::uint32_t k = inicio;
  for (std::uint32_t i = 0; i < lado; ++i) {
    if (q[k] != r[i]) {
      return q[k] < r[i] ? -1 : 1;
    }
    k = adelante ? posteriorEnElLado(k, lado) : anteriorEnElLado(k, lado);
  }
  return 0;
}

// Calls f(q) with the rows q of the node with rows `r` under each of the 4L
// maps of the square that fix the row order (transposed or not, then one of
// the 2L column maps); the 2L row orders of each q make its 8 L^2 images.
// Stops when f returns false, and returns whether it ran to the end.
template <typename F>
bool recorrerMapasDeColumnas(const Simetrias& s, const std::uint8_t* r, const F& f) {
  const std::uint32_t lado = s.lado;
  acotarLado(lado);
  std::uint8_t t[LADO_MAXIMO];
  trasponer(s, r, t);
  for (int m = 0; m < 2; ++m) {
    const std::uint8_t* base = m == 0 ? r : t;
    for (std::uint32_t g = 0; g < 2 * lado; ++g) {
      std::uint8_t q[LADO_MAXIMO];
      for (std::uint32_t i = 0; i < lado; ++i) {
        q[i] = s.columnas[g][base[i]];
      }
      if (!f(q)) {
        return false;
      }
    }
  }
  return true;
}

// The stabiliser's size of the node with rows `r` when it is the least of
// its class, else 0. Every symmetry is one (transposed or not, column map,
// first row, direction of the rows).
std::uint32_t contarSiEsMinimo(const Simetrias& s, const std::uint8_t* r) {
  const std::uint32_t lado = s.lado;
  std::uint32_t fijos = 0;
  const bool minimo = recorrerMapasDeColumnas(s, r, [&](const std::uint8_t* q) {
    for (std::uint32_t inicio = 0; inicio < lado; ++inicio) {
      if (q[inicio] < r[0]) {
        return false;
      }
      if (q[inicio] > r[0]) {
        continue;
      }
      for (const bool adelante : {true, false}) {
        const int c = compararImagen(q, inicio, adelante, r, lado);
        if (c < 0) {
          return false;
        }
        fijos += c == 0 ? 1 : 0;
      }
    }
    return true;
  });
  return minimo ? fijos : 0;
}

std::uint64_t canonizar(const Simetrias& s, std::uint64_t x, std::uint32_t* estabilizador) {
  const std::uint32_t lado = s.lado;
  acotarLado(lado);
  std::uint8_t r[LADO_MAXIMO];
  separarFilas(x, lado, r);
  std::uint8_t menor[LADO_MAXIMO];
  std::copy(r, r + lado, menor);
  std::uint32_t fijos = 0;
  recorrerMapasDeColumnas(s, r, [&](const std::uint8_t* q) {
    for (std::uint32_t inicio = 0; inicio < lado; ++inicio) {
      if (q[inicio] > menor[0]) {
        continue;
      }
      for (const bool adelante : {true, false}) {
        const int c = compararImagen(q, inicio, adelante, menor, lado);
        if (c < 0) {
          std::uint32_t k = inicio;
          for (std::uint32_t i = 0; i < lado; ++i) {
            menor[i] = q[k];
            k = adelante ? posteriorEnElLado(k, lado) : anteriorEnElLado(k, lado);
          }
          fijos = 1;
        } else if (c == 0) {
          ++fijos;
        }
      }
    }
    return true;
  });
  if (estabilizador != nullptr) {
    *estabilizador = fijos;
  }
  return juntarFilas(menor, lado);
}

// Whether rows 0..k of `r` already make some image smaller: the images whose
// first rows come from rows 0..k only (forward from a row s <= k to row k,
// or backward from row k to row 0), under each column map.
bool cortar(const Simetrias& s, const std::uint8_t* r, std::uint32_t k) {
  for (std::uint32_t g = 0; g < 2 * s.lado; ++g) {
    std::uint8_t q[LADO_MAXIMO];
    for (std::uint32_t i = 0; i <= k; ++i) {
      q[i] = s.columnas[g][r[i]];
    }
    for (std::uint32_t inicio = 0; inicio <= k; ++inicio) {
      for (std::uint32_t i = 0; inicio + i <= k; ++i) {
        if (q[inicio + i] != r[i]) {
          if (q[inicio + i] < r[i]) {
            return true;
          }
          break;
        }
      }
    }
    for (std::uint32_t i = 0; i <= k; ++i) {
      if (q[k - i] != r[i]) {
        if (q[k - i] < r[i]) {
          return true;
        }
        break;
      }
    }
  }
  return false;
}

void extender(const Simetrias& s, std::uint8_t* r, std::uint32_t k, std::vector<std::uint64_t>* salida) {
  for (std::uint32_t v = 0; v < (1U << s.lado); ++v) {
    r[k] = static_cast<std::uint8_t>(v);
    if (cortar(s, r, k)) {
      continue;
    }
    if (k + 1 < s.lado) {
      extender(s, r, k + 1, salida);
      continue;
    }
    const std::uint32_t fijos = contarSiEsMinimo(s, r);
    if (fijos != 0) {
      salida->push_back(juntarFilas(r, s.lado) | (std::uint64_t{fijos} << BITS_DEL_NODO));
    }
  }
}

// Runs trabajo() on `hilos` threads, the calling one among them, and waits.
template <typename F>
void ejecutarEnHilos(std::uint32_t hilos, const F& trabajo) {
  HilosDeTrabajo otros;  // when fewer start, the threads there are share the work
  const bool recuperable = MemoriaRecuperable::activa();
  otros.iniciar(hilos > 0 ? hilos - 1 : 0, [&trabajo, recuperable](std::uint32_t) {
    std::optional<MemoriaRecuperable> memoria;
    if (recuperable) {
      memoria.emplace();
    }
    trabajo();
  });
  otros.ejecutarAqui(trabajo);
  otros.esperar();
}

// The representatives in increasing order, each with its stabiliser in the
// top bits, into a block of `*cuantas` words from reservarMemoriaPorNodo.
std::uint64_t* enumerarRepresentantes(const Simetrias& s, std::uint32_t hilos, std::uint64_t* cuantas) {
  // One task per first two rows that pass the cut, in increasing order.
  std::vector<std::pair<std::uint8_t, std::uint8_t>> prefijos;
  for (std::uint32_t a = 0; a < (1U << s.lado); ++a) {
    std::uint8_t r[LADO_MAXIMO] = {static_cast<std::uint8_t>(a)};
    if (cortar(s, r, 0)) {
      continue;
    }
    for (std::uint32_t b = 0; b < (1U << s.lado); ++b) {
      r[1] = static_cast<std::uint8_t>(b);
      if (!cortar(s, r, 1)) {
        prefijos.emplace_back(static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b));
      }
    }
  }
  std::vector<std::vector<std::uint64_t>> partes(prefijos.size());
  std::atomic<std::size_t> siguiente{0};
  const SolicitudDeParada* parada = solicitudDeParadaDelHilo();
  // Memory that runs out on a thread (its vectors' growth) stops the others
  // and is thrown here once all are joined: the line and the end in the
  // tools, std::bad_alloc in the Python module.
  std::atomic<bool> sinMemoria{false};
  ejecutarEnHilos(hilos, [&] {
    try {
      for (std::size_t j = siguiente++; j < prefijos.size() && !seDebeParar(parada) && !sinMemoria; j = siguiente++) {
        std::uint8_t r[LADO_MAXIMO] = {prefijos[j].first, prefijos[j].second};
        extender(s, r, 2, &partes[j]);
      }
    } catch (const std::bad_alloc&) {
      sinMemoria = true;
    }
  });
  if (sinMemoria) {
    terminarSinMemoria(0);
  }
  std::uint64_t total = 0;
  for (const auto& p : partes) {
    total += p.size();
  }
  auto* representantes = static_cast<std::uint64_t*>(reservarMemoriaPorNodo(total, sizeof(std::uint64_t)));
  std::uint64_t k = 0;
  for (auto& p : partes) {
    std::copy(p.begin(), p.end(), representantes + k);
    k += p.size();
    std::vector<std::uint64_t>().swap(p);
  }
  *cuantas = total;
  return representantes;
}

// The rank of a canonical node among the representatives: the index on its
// top bits, then a binary search.
struct Rango {
  const std::uint64_t* representantes;
  std::uint32_t desplazamiento;  // the node's bits below the index's
  std::vector<std::uint32_t> inicios;  // per value of the top bits, its first class; one more at the end
};

Rango indexar(const std::uint64_t* representantes, std::uint64_t cuantas, std::uint32_t celdas) {
  Rango r;
  r.representantes = representantes;
  const std::uint32_t bits = bitsDelIndice(celdas);
  r.desplazamiento = celdas - bits;
  r.inicios.assign((std::size_t{1} << bits) + 1, 0);
  std::uint64_t c = 0;
  for (std::uint64_t v = 0; v < (std::uint64_t{1} << bits); ++v) {
    r.inicios[v] = static_cast<std::uint32_t>(c);
    while (c < cuantas && ((representantes[c] & MASCARA_DEL_NODO) >> r.desplazamiento) == v) {
      ++c;
    }
  }
  r.inicios[std::size_t{1} << bits] = static_cast<std::uint32_t>(c);
  return r;
}

// The class of canonical node x, or PELADO when it is not a representative.
inline std::uint32_t buscarRango(const Rango& r, std::uint64_t x) {
  const std::uint64_t clave = x >> r.desplazamiento;
  std::uint32_t bajo = r.inicios[clave];
  std::uint32_t alto = r.inicios[clave + 1];
  while (bajo < alto) {
    const std::uint32_t medio = bajo + (alto - bajo) / 2;
    if ((r.representantes[medio] & MASCARA_DEL_NODO) < x) {
      bajo = medio + 1;
    } else {
      alto = medio;
    }
  }
  return bajo < r.inicios[clave + 1] && (r.representantes[bajo] & MASCARA_DEL_NODO) == x ? bajo : PELADO;
}

struct Liberador {
  std::vector<void*> bloques;
  ~Liberador() {
    for (void* b : bloques) {
      std::free(b);
    }
  }
};

std::uint64_t contarClasesEstimadas(std::uint32_t lado) {
  const std::uint32_t celdas = lado * lado;
  // Burnside: a little above 2^(L^2) / (8 L^2); the fixed points of the
  // other symmetries add at most 2^(L^2 / 2 + 1) in all per symmetry.
  return (std::uint64_t{1} << celdas) / (8 * celdas) + (std::uint64_t{1} << (celdas / 2 + 1)) + 1024;
}

// Bytes per class of one rule's census: successor class 4, preimage classes
// 4, highest level 4, in-tree weight 8, garden-of-Eden weight 8; and of the
// classes themselves, the representative 8.
constexpr std::uint64_t BYTES_POR_CLASE_DE_REGLA = 4 + 4 + 4 + 8 + 8;
constexpr std::uint64_t BYTES_POR_REPRESENTANTE = 8;

bool usaTabla(BusquedaDeClase busqueda, std::uint32_t lado) {
  return busqueda == BusquedaDeClase::porTabla ||
         (busqueda == BusquedaDeClase::automatica && lado <= LADO_MAXIMO_DE_TABLA_DE_CLASES);
}

// Calls f on each of the 8 L^2 images of `x` (an image fixed by several
// symmetries comes once for each).
template <typename F>
void recorrerImagenes(const Simetrias& s, std::uint64_t x, const F& f) {
  const std::uint32_t lado = s.lado;
  acotarLado(lado);
  std::uint8_t r[LADO_MAXIMO];
  separarFilas(x, lado, r);
  recorrerMapasDeColumnas(s, r, [&](const std::uint8_t* q) {
    for (std::uint32_t inicio = 0; inicio < lado; ++inicio) {
      std::uint64_t adelante = 0;
      std::uint64_t atras = 0;
      std::uint32_t k = inicio;
      std::uint32_t j = inicio;
      for (std::uint32_t i = 0; i < lado; ++i) {
        adelante = (adelante << lado) | q[k];
        atras = (atras << lado) | q[j];
        k = posteriorEnElLado(k, lado);
        j = anteriorEnElLado(j, lado);
      }
      f(adelante);
      f(atras);
    }
    return true;
  });
}

}  // namespace

class ClasesToroidales {
 public:
  ClasesToroidales() = default;
  ClasesToroidales(const ClasesToroidales&) = delete;
  ClasesToroidales& operator=(const ClasesToroidales&) = delete;
  ~ClasesToroidales() {
    std::free(representantes);
    std::free(clasePorNodo);
  }

  // The class of node y, or PELADO when it is in none.
  std::uint32_t buscar(std::uint64_t y) const {
    return clasePorNodo != nullptr ? clasePorNodo[y] : buscarRango(rango, canonizar(simetrias, y, nullptr));
  }
  std::uint64_t nodo(std::uint32_t c) const { return representantes[c] & MASCARA_DEL_NODO; }
  std::uint64_t tamano(std::uint32_t c) const { return 8 * std::uint64_t{lado} * lado / (representantes[c] >> BITS_DEL_NODO); }

  Simetrias simetrias{};
  std::uint32_t lado = 0;
  std::uint32_t cuantas = 0;
  std::uint64_t* representantes = nullptr;  // node | stabiliser << BITS_DEL_NODO, ascending
  std::uint32_t* clasePorNodo = nullptr;    // by the table: 2^(L^2) entries
  Rango rango;                              // by the canonical form
};

namespace {

// Step 1's table: every image of every representative gets its class.
// Returns false when some node is left in no class.
bool llenarTablaDeClases(ClasesToroidales* k, std::uint32_t hilos, const SolicitudDeParada* parada) {
  const std::uint64_t nodos = std::uint64_t{1} << (k->lado * k->lado);
  k->clasePorNodo = static_cast<std::uint32_t*>(reservarMemoriaPorNodo(nodos, sizeof(std::uint32_t)));
  std::fill(k->clasePorNodo, k->clasePorNodo + nodos, PELADO);
  std::atomic<std::uint32_t> siguiente{0};
  constexpr std::uint32_t TROZO = 1U << 12;
  ejecutarEnHilos(hilos, [&] {
    for (std::uint32_t desde = siguiente.fetch_add(TROZO); desde < k->cuantas && !seDebeParar(parada);
         desde = siguiente.fetch_add(TROZO)) {
      const std::uint32_t hasta = std::min<std::uint64_t>(std::uint64_t{desde} + TROZO, k->cuantas);
      for (std::uint32_t c = desde; c < hasta; ++c) {
        recorrerImagenes(k->simetrias, k->nodo(c), [&](std::uint64_t imagen) { k->clasePorNodo[imagen] = c; });
      }
    }
  });
  return std::find(k->clasePorNodo, k->clasePorNodo + nodos, PELADO) == k->clasePorNodo + nodos;
}

// Step 2: each class's successor class. Returns false when the class of a
// successor is not found.
bool calcularClasesSucesoras(const ClasesToroidales& k, const TablaDeFilas& filas, std::uint32_t hilos,
                             const SolicitudDeParada* parada, std::uint32_t* sucesor) {
  std::atomic<std::uint32_t> siguiente{0};
  std::atomic<bool> perdido{false};
  constexpr std::uint32_t TROZO = 1U << 16;
  ejecutarEnHilos(hilos, [&] {
    for (std::uint32_t desde = siguiente.fetch_add(TROZO); desde < k.cuantas && !seDebeParar(parada);
         desde = siguiente.fetch_add(TROZO)) {
      const std::uint32_t hasta = std::min<std::uint64_t>(std::uint64_t{desde} + TROZO, k.cuantas);
      bool fuera = false;
      for (std::uint32_t c = desde; c < hasta; ++c) {
        sucesor[c] = k.buscar(sucesorPorFilas(filas, k.nodo(c)));
        fuera = fuera || sucesor[c] == PELADO;
      }
      if (fuera) {
        perdido = true;
      }
    }
  });
  return !perdido;
}

// Step 3: the preimage classes of each class and their weight, and the
// highest in-degree. Returns 0 with `*error` set when a weight is not a
// multiple of its class's size.
int contarPreimagenes(const ClasesToroidales& k, const std::uint32_t* sucesor, std::uint32_t* preimagenes,
                      std::uint64_t* peso, std::uint64_t* gradoMaximo, std::string* error) {
  std::fill(preimagenes, preimagenes + k.cuantas, 0);
  std::fill(peso, peso + k.cuantas, 0);
  for (std::uint32_t c = 0; c < k.cuantas; ++c) {
    ++preimagenes[sucesor[c]];
    peso[sucesor[c]] += k.tamano(c);
  }
  *gradoMaximo = 0;
  for (std::uint32_t c = 0; c < k.cuantas; ++c) {
    if (peso[c] % k.tamano(c) != 0) {
      *error = "el peso de las preimágenes de una clase no es múltiplo de su tamaño";
      return 0;
    }
    *gradoMaximo = std::max(*gradoMaximo, peso[c] / k.tamano(c));
  }
  return 1;
}

// Step 4, first half, the peeling: every class off the cycles hands its
// weight, garden-of-Eden weight and height on to its successor once all its
// preimages are in; its preimage count is then PELADO.
void pelarArboles(const ClasesToroidales& k, const std::uint32_t* sucesor, std::uint32_t* preimagenes,
                  std::uint64_t* peso, std::uint64_t* eden, std::uint32_t* altura) {
  for (std::uint32_t c = 0; c < k.cuantas; ++c) {
    peso[c] = k.tamano(c);
    eden[c] = preimagenes[c] == 0 ? peso[c] : 0;
    altura[c] = 0;
  }
  for (std::uint32_t i = 0; i < k.cuantas; ++i) {
    std::uint32_t v = i;
    while (preimagenes[v] == 0) {
      preimagenes[v] = PELADO;
      const std::uint32_t w = sucesor[v];
      peso[w] += peso[v];
      eden[w] += eden[v];
      altura[w] = std::max(altura[w], altura[v] + 1);
      if (--preimagenes[w] != 0) {
        break;
      }
      v = w;
    }
  }
}

// Step 4, second half, the lift: the cycles of classes that the peeling
// left, each lifted to its attractors, added into `*resultado`. Returns 1,
// or 0 with `*error` set when a check fails.
int levantarCiclosDeClases(const ClasesToroidales& k, const TablaDeFilas& filas, const std::uint32_t* sucesor,
                           std::uint32_t* preimagenes, const std::uint64_t* peso, const std::uint64_t* eden,
                           const std::uint32_t* altura, CensoDeRegla* resultado, std::string* error) {
  const std::uint32_t lado = k.lado;
  const std::uint32_t celdas = lado * lado;
  std::map<std::pair<std::uint64_t, std::uint64_t>, ClaseDeAtractores> porClase;
  std::uint64_t pesoTotal = 0;
  std::vector<std::uint64_t> ciclo;
  for (std::uint32_t i = 0; i < k.cuantas; ++i) {
    if (preimagenes[i] == PELADO) {
      continue;
    }
    std::uint64_t p = 0;
    std::uint64_t w = 0;
    std::uint64_t jardines = 0;
    std::uint64_t nivel = 0;
    const std::uint64_t tamano = k.tamano(i);
    std::uint32_t v = i;
    do {
      if (preimagenes[v] == PELADO || k.tamano(v) != tamano) {
        *error = "un ciclo de clases no se cierra en clases de un tamaño";
        return 0;
      }
      preimagenes[v] = PELADO;
      ++p;
      w += peso[v];
      jardines += eden[v];
      nivel = std::max<std::uint64_t>(nivel, altura[v]);
      v = sucesor[v];
    } while (v != i);
    // The attractor through the representative, by the true successors.
    const std::uint64_t x0 = k.nodo(i);
    ciclo.assign(1, x0);
    for (std::uint64_t y = sucesorPorFilas(filas, x0); y != x0; y = sucesorPorFilas(filas, y)) {
      ciclo.push_back(y);
      if (ciclo.size() > p * tamano) {
        *error = "un atractor pasa de los nodos de su ciclo de clases";
        return 0;
      }
    }
    const std::uint64_t periodo = ciclo.size();
    if ((p * tamano) % periodo != 0 || w % ((p * tamano) / periodo) != 0) {
      *error = "una división del paso a los atractores no es exacta";
      return 0;
    }
    const std::uint64_t atractores = (p * tamano) / periodo;
    std::sort(ciclo.begin(), ciclo.end());
    std::uint64_t fijas = 0;
    const Simetria toro{Reticula::toro, lado};
    std::uint64_t fila = x0;
    for (std::uint32_t a = 0; a < lado; ++a, fila = trasladarNodo(toro, 1, fila)) {
      std::uint64_t t = fila;
      for (std::uint32_t b = 0; b < lado; ++b, t = trasladarNodo(toro, 0, t)) {
        fijas += std::binary_search(ciclo.begin(), ciclo.end(), t) ? 1 : 0;
      }
    }
    if ((atractores * fijas) % celdas != 0) {
      *error = "una división del paso a las órbitas no es exacta";
      return 0;
    }
    resultado->orbitas += atractores * fijas / celdas;
    resultado->atractores += atractores;
    resultado->nodosEnAtractores += p * tamano;
    resultado->jardinesDelEden += jardines;
    resultado->nivelMaximo = std::max(resultado->nivelMaximo, nivel);
    resultado->cuencaMayor = std::max(resultado->cuencaMayor, w / atractores);
    pesoTotal += w;
    ClaseDeAtractores& suma = porClase[{periodo, w / atractores}];
    suma.periodo = periodo;
    suma.cuenca = w / atractores;
    suma.atractores += atractores;
    suma.nivelMaximo = std::max(suma.nivelMaximo, nivel);
    suma.jardinesDelEden += jardines;
  }
  const std::uint64_t nodos = std::uint64_t{1} << celdas;
  if (pesoTotal != nodos) {
    *error = "las cuencas suman " + std::to_string(pesoTotal) + " nodos y no " + std::to_string(nodos);
    return 0;
  }
  for (const auto& [clave, clase] : porClase) {
    resultado->clases.push_back(clase);
  }
  return 1;
}

}  // namespace

std::uint64_t calcularFormaCanonicaToroidal(std::uint64_t nodo, std::uint32_t lado, std::uint32_t* estabilizador) {
  const Simetrias s = prepararSimetrias(lado);
  return canonizar(s, nodo, estabilizador);
}

std::vector<std::uint64_t> listarNodosCanonicosToroidales(std::uint32_t lado, std::uint32_t hilos) {
  const Simetrias s = prepararSimetrias(lado);
  std::uint64_t cuantas = 0;
  std::uint64_t* representantes = enumerarRepresentantes(s, hilos, &cuantas);
  std::vector<std::uint64_t> nodos(cuantas);
  for (std::uint64_t c = 0; c < cuantas; ++c) {
    nodos[c] = representantes[c] & MASCARA_DEL_NODO;
  }
  std::free(representantes);
  return nodos;
}

std::uint64_t estimarMemoriaDeClasesToroidales(std::uint32_t lado) {
  const std::uint32_t celdas = lado * lado;
  const std::uint64_t busqueda = lado <= LADO_MAXIMO_DE_TABLA_DE_CLASES
                                     ? (std::uint64_t{1} << celdas) * sizeof(std::uint32_t)
                                     : std::uint64_t{4} << bitsDelIndice(celdas);
  return contarClasesEstimadas(lado) * BYTES_POR_REPRESENTANTE + busqueda;
}

std::uint64_t estimarMemoriaDeReglaToroidal(std::uint32_t lado) {
  return contarClasesEstimadas(lado) * BYTES_POR_CLASE_DE_REGLA;
}

std::uint64_t estimarMemoriaDeCensoToroidal(std::uint32_t lado) {
  return estimarMemoriaDeClasesToroidales(lado) + estimarMemoriaDeReglaToroidal(lado);
}

std::shared_ptr<const ClasesToroidales> enumerarClasesToroidales(std::uint32_t lado, std::uint32_t hilos,
                                                                 BusquedaDeClase busqueda, std::string* error) {
  hilos = std::max<std::uint32_t>(hilos, 1);
  // Asked to stop (nucleo/parada.h): the threads' loops end early, and the
  // enumeration after the phase they are in, with no classes.
  const SolicitudDeParada* parada = solicitudDeParadaDelHilo();
  auto k = std::make_shared<ClasesToroidales>();
  k->simetrias = prepararSimetrias(lado);
  k->lado = lado;
  std::uint64_t cuantas = 0;
  k->representantes = enumerarRepresentantes(k->simetrias, hilos, &cuantas);
  if (seDebeParar(parada)) {
    *error = MOTIVO_DE_PARADA;
    return nullptr;
  }
  if (cuantas >= PELADO) {
    *error = "el toro tiene más clases de nodos de las que se cuentan en 32 bits";
    return nullptr;
  }
  k->cuantas = static_cast<std::uint32_t>(cuantas);
  const std::uint64_t simetrias = 8 * std::uint64_t{lado} * lado;
  const std::uint64_t nodos = std::uint64_t{1} << (lado * lado);
  std::uint64_t sumaDeTamanos = 0;
  for (std::uint32_t c = 0; c < k->cuantas; ++c) {
    if (simetrias % (k->representantes[c] >> BITS_DEL_NODO) != 0) {
      *error = "un estabilizador no divide el número de simetrías";
      return nullptr;
    }
    sumaDeTamanos += k->tamano(c);
  }
  if (sumaDeTamanos != nodos) {
    *error = "las clases de nodos suman " + std::to_string(sumaDeTamanos) + " nodos y no " + std::to_string(nodos);
    return nullptr;
  }
  if (usaTabla(busqueda, lado)) {
    const bool llena = llenarTablaDeClases(k.get(), hilos, parada);
    if (seDebeParar(parada)) {
      *error = MOTIVO_DE_PARADA;
      return nullptr;
    }
    if (!llena) {
      *error = "un nodo no es imagen de ningún representante";
      return nullptr;
    }
  } else {
    k->rango = indexar(k->representantes, k->cuantas, lado * lado);
  }
  return k;
}

std::shared_ptr<const ClasesToroidales> compartirClasesToroidales(std::uint32_t lado, std::uint32_t hilos,
                                                                  std::string* error) {
  // One lock per side, so that a side being enumerated holds up no other.
  static std::mutex cerrojos[LADO_MAXIMO + 1];
  static std::weak_ptr<const ClasesToroidales> porLado[LADO_MAXIMO + 1];
  static std::mutex cerrojoDeGuardadas;
  static std::shared_ptr<const ClasesToroidales> guardadas;
  std::shared_ptr<const ClasesToroidales> clases;
  {
    std::lock_guard<std::mutex> guarda(cerrojos[lado]);
    clases = porLado[lado].lock();
    if (clases == nullptr) {
      clases = enumerarClasesToroidales(lado, hilos, BusquedaDeClase::automatica, error);
      porLado[lado] = clases;
    }
  }
  if (clases != nullptr && lado <= LADO_MAXIMO_DE_TABLA_DE_CLASES) {
    std::lock_guard<std::mutex> guarda(cerrojoDeGuardadas);
    guardadas = clases;
  }
  return clases;
}

std::uint32_t ladoDeClasesToroidales(const ClasesToroidales& clases) { return clases.lado; }
std::uint64_t contarClasesToroidales(const ClasesToroidales& clases) { return clases.cuantas; }
std::uint32_t buscarClaseToroidal(const ClasesToroidales& clases, std::uint64_t nodo) { return clases.buscar(nodo); }

int censarReglaTotalisticaEnClases(const ClasesToroidales& k, ReglaTotalistica regla, std::uint32_t hilos,
                                   CensoDeRegla* censo, std::string* error) {
  const TablaDeFilas filas = compilarReglaTotalistica(k.lado, regla);
  hilos = std::max<std::uint32_t>(hilos, 1);
  Liberador liberador;
  // Asked to stop (nucleo/parada.h): the threads' loops end early, and the
  // census after the step they are in.
  const SolicitudDeParada* parada = solicitudDeParadaDelHilo();
  auto parar = [&] {
    if (seDebeParar(parada)) {
      *error = MOTIVO_DE_PARADA;
      return true;
    }
    return false;
  };
  const auto reservar = [&](std::size_t bytes) {
    void* bloque = reservarMemoriaPorNodo(k.cuantas, bytes);
    liberador.bloques.push_back(bloque);
    return bloque;
  };
  auto* sucesor = static_cast<std::uint32_t*>(reservar(sizeof(std::uint32_t)));
  const bool encontradas = calcularClasesSucesoras(k, filas, hilos, parada, sucesor);
  if (parar()) {
    return 0;
  }
  if (!encontradas) {
    *error = "la clase del sucesor de un representante no está entre las clases";
    return 0;
  }
  auto* preimagenes = static_cast<std::uint32_t*>(reservar(sizeof(std::uint32_t)));
  auto* peso = static_cast<std::uint64_t*>(reservar(sizeof(std::uint64_t)));
  CensoDeRegla resultado;
  resultado.longitud = k.lado;
  if (contarPreimagenes(k, sucesor, preimagenes, peso, &resultado.gradoDeEntradaMaximo, error) != 1) {
    return 0;
  }
  auto* eden = static_cast<std::uint64_t*>(reservar(sizeof(std::uint64_t)));
  auto* altura = static_cast<std::uint32_t*>(reservar(sizeof(std::uint32_t)));
  pelarArboles(k, sucesor, preimagenes, peso, eden, altura);
  if (parar()) {
    return 0;
  }
  if (levantarCiclosDeClases(k, filas, sucesor, preimagenes, peso, eden, altura, &resultado, error) != 1) {
    return 0;
  }
  *censo = std::move(resultado);
  return 1;
}

int censarReglaTotalistica(ReglaTotalistica regla, std::uint32_t lado, std::uint32_t hilos, CensoDeRegla* censo,
                           std::string* error) {
  const std::shared_ptr<const ClasesToroidales> clases = compartirClasesToroidales(lado, hilos, error);
  return clases != nullptr ? censarReglaTotalisticaEnClases(*clases, regla, hilos, censo, error) : 0;
}

}  // namespace atractores

#include "nucleo/censoAnular.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <new>
#include <numeric>
#include <optional>
#include <tuple>
#include <utility>

#include "libAtractores/memoria.h"
#include "libAtractores/recursos.h"
#include "libAtractores/utilidades.h"
#include "nucleo/automataElemental.h"
#include "nucleo/censoAnularComun.h"
#include "nucleo/parada.h"
#include "nucleo/predecesores.h"

namespace atractores {

namespace {

using namespace anular;

// How many nodes a thread visits between two looks at whether another thread
// wants part of its search.
constexpr std::uint32_t VISITAS_ENTRE_REPARTOS = 1024;
// The marks of the nodes a thread reaches are set this many nodes late, so
// that the word of each is asked from memory first: a node's mark is only a
// hint to the walks that look for new cycles (the claim of a cycle is set
// at once).
constexpr std::uint32_t MARCAS_DIFERIDAS = 32;

// The rule, the ring and the marks that every thread reads.
struct Anillo {
  std::uint32_t n;
  std::uint64_t mascara;
  std::vector<std::uint32_t> divisores;  // of n, below n, ascending
  ReglaCompilada regla;
  const PredecesoresDeRegla* tabla;
  std::uint64_t* alcanzados;  // bit x: canonical node x has been reached (or its cycle claimed)
};

inline bool estaAlcanzado(const Anillo& r, std::uint64_t x) {
  return (std::atomic_ref<std::uint64_t>(r.alcanzados[x >> 6]).load(std::memory_order_relaxed) >> (x & 63) & 1) != 0;
}

// Sets x's bit; returns whether it was already set.
inline bool alcanzar(const Anillo& r, std::uint64_t x) {
  const std::uint64_t bit = std::uint64_t{1} << (x & 63);
  return (std::atomic_ref<std::uint64_t>(r.alcanzados[x >> 6]).fetch_or(bit, std::memory_order_relaxed) & bit) != 0;
}

inline std::uint64_t sucesorCanonico(const Anillo& r, std::uint64_t u) {
  return canonizar(sucesorPorBits(r.regla, u), r.n, r.mascara);
}

// One cycle of orbits while its in-tree is searched. The thread that claims
// it keeps it to itself; once part of its search is handed to another
// thread it lives on the heap, and the last task to end lifts it.
struct Ciclo {
  std::vector<std::uint64_t> nodos;  // the orbits of the cycle in successor order
  std::uint64_t tamanoDeOrbita = 0;
  std::uint64_t giro = 0;
  std::atomic<std::uint64_t> peso{0};
  std::atomic<std::uint64_t> jardinesDelEden{0};
  std::atomic<std::uint64_t> nivelMaximo{0};
  std::atomic<std::uint32_t> tareas{1};  // tasks of it not yet ended
};

// Part of the search of one cycle: roots [raiz, finDeRaices) of its cycle,
// then the frames, the last one on top.
struct Tarea {
  Ciclo* ciclo = nullptr;
  std::uint64_t raiz = 0;
  std::uint64_t finDeRaices = 0;
  std::vector<Marco> marcos;
};

// What the threads share to hand out work.
struct Reparto {
  std::mutex cerrojo;
  std::condition_variable hayTrabajo;
  std::deque<Tarea> cola;  // under cerrojo
  std::atomic<std::uint32_t> enCola{0};
  std::atomic<std::uint32_t> ociosos{0};  // changed under cerrojo
  std::atomic<std::uint64_t> siguienteTrozo{0};
  std::uint64_t trozos = 0;
  std::atomic<std::uint32_t> hilos{1};  // changed under cerrojo, when fewer threads could be started
  const SolicitudDeParada* parada = solicitudDeParadaDelHilo();  // the caller's, read as the census starts
  std::atomic<bool> sinMemoria{false};  // memory ran out on a thread: the census stops, the caller throws
  bool representantes = false;  // keep a representative per cycle
};

// Whether the threads are to stop: the caller asked, or memory ran out.
inline bool pararCenso(const Reparto& r) {
  return seDebeParar(r.parada) || r.sinMemoria.load(std::memory_order_relaxed);
}

// What one thread has found, merged when all have ended.
struct Hallazgos {
  std::map<std::pair<std::uint64_t, std::uint64_t>, ClaseDeAtractores> clases;
  ClaseDeAtractores* ultima = nullptr;  // the class of the last cycle, most often that of the next
  std::uint64_t orbitas = 0;
  std::uint64_t peso = 0;
  std::uint64_t gradoDeEntradaMaximo = 0;
  std::vector<RepresentanteDeAtractores> representantes;
  std::string error;  // the first failed check
};

struct Hilo {
  const Anillo* anillo;
  Reparto* reparto;
  Hallazgos hallazgos;
  Ciclo propio;  // the cycle this thread claimed, while it keeps it to itself
  Tarea tareaPropia;  // its task, whose stack keeps its room from cycle to cycle
  std::vector<std::uint64_t> camino;
  // The current task's sums, flushed into its cycle when the task ends.
  std::uint64_t peso = 0;
  std::uint64_t jardinesDelEden = 0;
  std::uint64_t nivelMaximo = 0;
  std::uint32_t visitas = 0;
  std::uint64_t diferidas[MARCAS_DIFERIDAS];  // nodes whose mark is still to be set, or NINGUNO
  std::uint32_t siguienteDiferida = 0;
  Hilo() { std::fill(diferidas, diferidas + MARCAS_DIFERIDAS, NINGUNO); }
};

inline void marcarDiferido(Hilo* h, std::uint64_t u) {
  __builtin_prefetch(&h->anillo->alcanzados[u >> 6], 1);
  std::uint64_t& hueco = h->diferidas[h->siguienteDiferida++ % MARCAS_DIFERIDAS];
  if (hueco != NINGUNO) {
    alcanzar(*h->anillo, hueco);
  }
  hueco = u;
}

void vaciarMarcasDiferidas(Hilo* h) {
  for (std::uint64_t& hueco : h->diferidas) {
    if (hueco != NINGUNO) {
      alcanzar(*h->anillo, hueco);
      hueco = NINGUNO;
    }
  }
}

void anotarCiclo(Hilo* h, const CicloDeOrbitas& c, std::uint64_t menor) {
  ClaseDeAtractores clase{};
  std::string error;
  if (levantarCiclo(c, &clase, &error) != 1) {
    if (h->hallazgos.error.empty()) {
      h->hallazgos.error = error;
    }
    return;
  }
  Hallazgos& hallazgos = h->hallazgos;
  if (hallazgos.ultima == nullptr || hallazgos.ultima->periodo != clase.periodo ||
      hallazgos.ultima->cuenca != clase.cuenca) {
    hallazgos.ultima = &hallazgos.clases[{clase.periodo, clase.cuenca}];
  }
  ClaseDeAtractores& suma = *hallazgos.ultima;
  suma.periodo = clase.periodo;
  suma.cuenca = clase.cuenca;
  suma.atractores += clase.atractores;
  suma.nivelMaximo = std::max(suma.nivelMaximo, clase.nivelMaximo);
  suma.jardinesDelEden += clase.jardinesDelEden;
  h->hallazgos.orbitas += 1;
  h->hallazgos.peso += c.peso;
  if (h->reparto->representantes) {
    h->hallazgos.representantes.push_back({menor, clase.periodo, clase.cuenca, clase.atractores, clase.nivelMaximo});
  }
}

// Counts node u, at `profundidad`, and pushes its frame when it has
// predecessors.
inline void visitar(Hilo* h, Tarea* t, std::uint64_t u, std::uint32_t tamano, std::uint32_t profundidad,
                    std::uint64_t excluido) {
  const Anillo& r = *h->anillo;
  const PredecesoresDeRegla& tabla = *r.tabla;
  marcarDiferido(h, u);
  const std::uint64_t grado = contarPredecesores(&tabla, u);
  h->peso += tamano;
  h->jardinesDelEden += grado == 0 ? tamano : 0;
  h->nivelMaximo = std::max<std::uint64_t>(h->nivelMaximo, profundidad);
  h->hallazgos.gradoDeEntradaMaximo = std::max(h->hallazgos.gradoDeEntradaMaximo, grado);
  if (grado != 0) {
    t->marcos.push_back(abrirMarco(tabla, u, excluido, profundidad, tamano));
  }
}

// Hands half of the lowest part of t that can be split to the other
// threads. Returns whether it did.
bool repartir(Hilo* h, Tarea* t) {
  Tarea dada;
  bool hecho = false;
  if (t->finDeRaices - t->raiz >= 2) {
    const std::uint64_t mitad = t->raiz + (t->finDeRaices - t->raiz) / 2;
    dada.raiz = mitad;
    dada.finDeRaices = t->finDeRaices;
    t->finDeRaices = mitad;
    hecho = true;
  } else {
    Marco otro{};
    if (partirMarcos(&t->marcos, &otro)) {
      dada.marcos.push_back(otro);
      hecho = true;
    }
  }
  if (!hecho) {
    return false;
  }
  if (t->ciclo == &h->propio) {
    // The cycle leaves the thread: it moves to the heap with what it holds.
    auto* compartido = new Ciclo;
    compartido->nodos.swap(h->propio.nodos);
    compartido->tamanoDeOrbita = h->propio.tamanoDeOrbita;
    compartido->giro = h->propio.giro;
    t->ciclo = compartido;
  }
  t->ciclo->tareas.fetch_add(1, std::memory_order_relaxed);
  dada.ciclo = t->ciclo;
  Reparto& r = *h->reparto;
  {
    std::lock_guard<std::mutex> guarda(r.cerrojo);
    r.cola.push_back(std::move(dada));
    r.enCola.fetch_add(1, std::memory_order_relaxed);
  }
  r.hayTrabajo.notify_one();
  return true;
}

// Runs a task to its end: its roots, then every frame, handing out parts of
// it while other threads want work.
void ejecutarTarea(Hilo* h, Tarea* tarea) {
  Tarea& t = *tarea;
  const Anillo& r = *h->anillo;
  const PredecesoresDeRegla& tabla = *r.tabla;
  Reparto& reparto = *h->reparto;
  h->peso = 0;
  h->jardinesDelEden = 0;
  h->nivelMaximo = 0;
  while (true) {
    if (++h->visitas >= VISITAS_ENTRE_REPARTOS) {
      h->visitas = 0;
      // A search that has weighed more than every node is walking round a
      // cycle it took for a tree: it stops, with the error, instead of
      // running for ever.
      if (h->peso > r.mascara + 1) {
        if (h->hallazgos.error.empty()) {
          h->hallazgos.error = "error interno del censo: la búsqueda de un árbol pasa de los " +
                               std::to_string(r.mascara + 1) + " nodos.";
        }
        t.marcos.clear();
        t.raiz = t.finDeRaices;
        break;
      }
      // Asked to stop: the task ends here (the census's figures are then
      // discarded), and its cycle is still lifted or freed below.
      if (pararCenso(reparto)) {
        if (h->hallazgos.error.empty()) {
          h->hallazgos.error = MOTIVO_DE_PARADA;
        }
        t.marcos.clear();
        t.raiz = t.finDeRaices;
        break;
      }
      if (reparto.hilos.load(std::memory_order_relaxed) > 1 && reparto.enCola.load(std::memory_order_relaxed) == 0 &&
          (reparto.ociosos.load(std::memory_order_relaxed) > 0 ||
           reparto.siguienteTrozo.load(std::memory_order_relaxed) < reparto.trozos)) {
        repartir(h, &t);
      }
    }
    if (t.marcos.empty()) {
      if (t.raiz == t.finDeRaices) {
        break;
      }
      const std::vector<std::uint64_t>& nodos = t.ciclo->nodos;
      const std::uint64_t i = t.raiz++;
      visitar(h, &t, nodos[i], static_cast<std::uint32_t>(t.ciclo->tamanoDeOrbita), 0,
              nodos[(i + nodos.size() - 1) % nodos.size()]);
      continue;
    }
    Marco& m = t.marcos.back();
    std::uint64_t x = 0;
    if (!avanzar(tabla, &m, &x)) {
      t.marcos.pop_back();
      continue;
    }
    // Of the predecessors that a rotation fixing the node maps onto one
    // another, only the least is kept.
    if (m.tamanoDeOrbita < r.n) {
      bool menor = true;
      for (std::uint32_t k = m.tamanoDeOrbita; k < r.n && menor; k += m.tamanoDeOrbita) {
        menor = x <= rotar(x, k, r.n, r.mascara);
      }
      if (!menor) {
        continue;
      }
    }
    const std::uint64_t u = canonizar(x, r.n, r.mascara);
    if (u == m.excluido) {
      continue;
    }
    visitar(h, &t, u, medirOrbita(u, r.n, r.mascara, r.divisores), m.profundidad + 1, NINGUNO);
  }
  vaciarMarcasDiferidas(h);
  Ciclo* c = t.ciclo;
  CicloDeOrbitas terminado{};
  const std::uint64_t menor = *std::min_element(c->nodos.begin(), c->nodos.end());
  if (c == &h->propio) {
    terminado = {c->nodos.size(), c->tamanoDeOrbita, c->giro, h->peso, h->jardinesDelEden, h->nivelMaximo};
  } else {
    c->peso.fetch_add(h->peso, std::memory_order_relaxed);
    c->jardinesDelEden.fetch_add(h->jardinesDelEden, std::memory_order_relaxed);
    std::uint64_t nivel = c->nivelMaximo.load(std::memory_order_relaxed);
    while (nivel < h->nivelMaximo &&
           !c->nivelMaximo.compare_exchange_weak(nivel, h->nivelMaximo, std::memory_order_relaxed)) {
    }
    if (c->tareas.fetch_sub(1, std::memory_order_acq_rel) != 1) {
      return;
    }
    terminado = {c->nodos.size(), c->tamanoDeOrbita, c->giro, c->peso.load(), c->jardinesDelEden.load(),
                 c->nivelMaximo.load()};
    delete c;
  }
  anotarCiclo(h, terminado, menor);
}

// Takes a task from the queue without waiting.
bool tomarTarea(Reparto* r, Tarea* t) {
  if (r->enCola.load(std::memory_order_relaxed) == 0) {
    return false;
  }
  std::lock_guard<std::mutex> guarda(r->cerrojo);
  if (r->cola.empty()) {
    return false;
  }
  *t = std::move(r->cola.front());
  r->cola.pop_front();
  r->enCola.fetch_sub(1, std::memory_order_relaxed);
  return true;
}

// From canonical node x, not yet reached: the cycle of orbits its trajectory
// ends in, claimed and searched, unless the walk meets a reached node or
// the cycle is another thread's.
void partirDe(Hilo* h, std::uint64_t x) {
  const Anillo& r = *h->anillo;
  // Brent: the hare runs ahead; the tortoise waits at the last power of two.
  std::uint64_t tortuga = x;
  std::uint64_t liebre = sucesorCanonico(r, x);
  const bool fijo = liebre == x;
  std::uint64_t potencia = 1;
  std::uint64_t longitud = 1;
  while (tortuga != liebre) {
    if (estaAlcanzado(r, liebre)) {
      return;
    }
    if (potencia == longitud) {
      tortuga = liebre;
      potencia *= 2;
      longitud = 0;
    }
    liebre = sucesorCanonico(r, liebre);
    ++longitud;
  }
  std::vector<std::uint64_t>& nodos = h->propio.nodos;
  nodos.clear();
  std::uint64_t menor = liebre;
  if (fijo) {
    nodos.push_back(x);  // an orbit that is its own successor, the commonest cycle
  } else {
    std::uint64_t y = liebre;
    do {
      nodos.push_back(y);
      menor = std::min(menor, y);
      y = sucesorCanonico(r, y);
    } while (y != liebre);
  }
  if (alcanzar(r, menor)) {
    return;
  }
  const std::uint32_t tamano = medirOrbita(nodos[0], r.n, r.mascara, r.divisores);
  std::uint64_t imagen = nodos[0];
  for (std::size_t i = 0; i < nodos.size(); ++i) {
    imagen = sucesorPorBits(r.regla, imagen);
  }
  std::uint64_t giro = 0;
  while (giro < tamano && rotar(nodos[0], static_cast<std::uint32_t>(giro), r.n, r.mascara) != imagen) {
    ++giro;
  }
  if (giro == tamano && h->hallazgos.error.empty()) {
    h->hallazgos.error = "error interno del censo: la imagen de un ciclo de órbitas no está en su órbita (nodo " +
                         std::to_string(nodos[0]) + ").";
  }
  h->propio.tamanoDeOrbita = tamano;
  h->propio.giro = giro;
  Tarea& t = h->tareaPropia;
  t.ciclo = &h->propio;
  t.raiz = 0;
  t.finDeRaices = nodos.size();
  t.marcos.clear();
  ejecutarTarea(h, &t);
}

void trabajar(Hilo* h) {
  Reparto& r = *h->reparto;
  const std::uint32_t n = h->anillo->n;
  const std::uint32_t k = bitsDeTrozo(n);
  Tarea t;
  while (true) {
    if (tomarTarea(&r, &t)) {
      ejecutarTarea(h, &t);
      continue;
    }
    // Asked to stop, a thread takes no new slice; the tasks queued are still
    // taken, each ending at its first look at the request.
    const std::uint64_t trozo =
        pararCenso(r) ? r.trozos : r.siguienteTrozo.fetch_add(1, std::memory_order_relaxed);
    if (trozo < r.trozos) {
      recorrerTrozo(n, k, trozo, [&](std::uint64_t x) {
        while (tomarTarea(&r, &t)) {
          ejecutarTarea(h, &t);
        }
        if (!estaAlcanzado(*h->anillo, x) && !pararCenso(r)) {
          partirDe(h, x);
        }
      });
      continue;
    }
    std::unique_lock<std::mutex> guarda(r.cerrojo);
    r.ociosos.fetch_add(1, std::memory_order_relaxed);
    while (r.cola.empty() && r.ociosos.load(std::memory_order_relaxed) < r.hilos) {
      r.hayTrabajo.wait(guarda);
    }
    if (r.cola.empty()) {
      r.hayTrabajo.notify_all();
      return;
    }
    r.ociosos.fetch_sub(1, std::memory_order_relaxed);
    t = std::move(r.cola.front());
    r.cola.pop_front();
    r.enCola.fetch_sub(1, std::memory_order_relaxed);
    guarda.unlock();
    ejecutarTarea(h, &t);
  }
}

// A thread's whole part of the census. Memory that runs out on it (an
// allocation that throws: the Python module's, or any under a
// MemoriaRecuperable, which the thread takes from the caller) ends its part:
// the census stops, the thread counts as idle for good so that the others
// end, and censarReglaElemental throws std::bad_alloc once all are joined.
// No exception leaves the thread.
void trabajarHastaElFinal(Hilo* h, bool recuperable) {
  Reparto& r = *h->reparto;
  try {
    std::optional<MemoriaRecuperable> memoria;
    if (recuperable) {
      memoria.emplace();
    }
    trabajar(h);
  } catch (const std::bad_alloc&) {
    std::lock_guard<std::mutex> guarda(r.cerrojo);
    r.sinMemoria.store(true);
    r.ociosos.fetch_add(1, std::memory_order_relaxed);
    r.hayTrabajo.notify_all();
  }
}

std::uint64_t bytesDeMarcas(std::uint32_t longitud) {
  return ((std::uint64_t{1} << longitud) + 63) / 64 * sizeof(std::uint64_t);
}

}  // namespace

int levantarCiclo(const CicloDeOrbitas& c, ClaseDeAtractores* clase, std::string* error) {
  const std::uint64_t atractores = std::gcd(c.giro, c.tamanoDeOrbita);
  const std::uint64_t nodos = c.orbitas * c.tamanoDeOrbita;
  if (atractores == 0 || nodos % atractores != 0 || c.peso % atractores != 0) {
    *error = "error interno del censo: un ciclo de " + std::to_string(c.orbitas) + " órbitas de " +
             std::to_string(c.tamanoDeOrbita) + " nodos y giro " + std::to_string(c.giro) + " drena " +
             std::to_string(c.peso) + " nodos, que no se reparten por igual entre sus " + std::to_string(atractores) +
             " atractores.";
    return 0;
  }
  *clase = {nodos / atractores, c.peso / atractores, atractores, c.nivelMaximo, c.jardinesDelEden};
  return 1;
}

void ordenarRepresentantes(std::vector<RepresentanteDeAtractores>* representantes) {
  std::sort(representantes->begin(), representantes->end(),
            [](const RepresentanteDeAtractores& a, const RepresentanteDeAtractores& b) {
              return std::tie(a.periodo, a.cuenca, a.nodo) < std::tie(b.periodo, b.cuenca, b.nodo);
            });
}

int comprobarPesoTotal(std::uint64_t peso, std::uint32_t longitud, std::string* error) {
  const std::uint64_t nodos = std::uint64_t{1} << longitud;
  if (peso != nodos) {
    *error = "error interno del censo: las cuencas suman " + std::to_string(peso) + " nodos, no " +
             std::to_string(nodos) + ".";
    return 0;
  }
  return 1;
}

std::uint64_t estimarMemoriaDeCenso(std::uint32_t longitud, std::uint32_t hilos) {
  // Per half of m bits: 2^(m+2) windows of 8 bytes, and per value its start,
  // its 17 group offsets and its mask.
  const std::uint64_t mitad = std::uint64_t{1} << ((longitud + 1) / 2);
  const std::uint64_t tablas = 2 * (4 * mitad * sizeof(std::uint64_t) + mitad * (4 + 17 * 4 + 2));
  constexpr std::uint64_t POR_HILO = std::uint64_t{8} << 20;
  return bytesDeMarcas(longitud) + tablas + hilos * POR_HILO;
}

std::uint64_t calcularNodoCanonico(std::uint64_t x, std::uint32_t longitud) {
  return canonizar(x, longitud, (std::uint64_t{1} << longitud) - 1);
}

std::vector<std::uint64_t> listarNodosCanonicos(std::uint32_t longitud) {
  std::vector<std::uint64_t> nodos;
  const std::uint32_t k = bitsDeTrozo(longitud);
  for (std::uint64_t trozo = 0; trozo < (std::uint64_t{1} << k); ++trozo) {
    recorrerTrozo(longitud, k, trozo, [&](std::uint64_t x) { nodos.push_back(x); });
  }
  return nodos;
}

int censarReglaElemental(std::uint32_t numeroDeRegla, std::uint32_t longitud, std::uint32_t hilos,
                         CensoDeRegla* censo, std::string* error) {
  const std::uint32_t n = longitud;
  PredecesoresDeRegla* tabla = nuevoPredecesoresDeRegla(numeroDeRegla & 0xFF, n);
  // calloc of a large block comes from the kernel as zero pages: only the
  // pages that hold reached nodes are ever backed.
  auto* alcanzados = static_cast<std::uint64_t*>(std::calloc(bytesDeMarcas(n), 1));
  if (alcanzados == nullptr) {
    liberarPredecesoresDeRegla(tabla);
    terminarSinMemoria(bytesDeMarcas(n));  // the line and the end (or, recoverable, std::bad_alloc)
  }
  const std::vector<std::uint32_t> divisores = listarDivisores(n);
  const Anillo anillo{n,         (std::uint64_t{1} << n) - 1, divisores, compilarReglaElemental(numeroDeRegla, n),
                      tabla,     alcanzados};
  Reparto reparto;
  reparto.trozos = std::uint64_t{1} << bitsDeTrozo(n);
  reparto.hilos = std::max<std::uint32_t>(hilos, 1);
  reparto.representantes = censo->conRepresentantes;
  std::vector<Hilo> trabajadores(reparto.hilos.load());
  for (Hilo& h : trabajadores) {
    h.anillo = &anillo;
    h.reparto = &reparto;
  }
  HilosDeTrabajo hebras;
  const auto otros = static_cast<std::uint32_t>(trabajadores.size() - 1);
  const bool recuperable = MemoriaRecuperable::activa();
  const std::uint32_t iniciadas =
      hebras.iniciar(otros, [&](std::uint32_t i) { trabajarHastaElFinal(&trabajadores[i + 1], recuperable); });
  if (iniciadas < otros) {
    // No room for one more thread: the census goes on with those there are.
    std::lock_guard<std::mutex> guarda(reparto.cerrojo);
    reparto.hilos.store(iniciadas + 1);
    reparto.hayTrabajo.notify_all();
  }
  trabajarHastaElFinal(&trabajadores[0], recuperable);
  hebras.esperar();
  std::free(alcanzados);
  liberarPredecesoresDeRegla(tabla);
  if (reparto.sinMemoria.load()) {
    // The cycles a thread held when memory ran out on it.
    throw std::bad_alloc();
  }
  if (seDebeParar(reparto.parada)) {
    *error = MOTIVO_DE_PARADA;
    return 0;
  }

  std::map<std::pair<std::uint64_t, std::uint64_t>, ClaseDeAtractores> clases;
  std::uint64_t peso = 0;
  *censo = CensoDeRegla{};
  censo->conRepresentantes = reparto.representantes;
  censo->longitud = n;
  for (const Hilo& h : trabajadores) {
    censo->representantes.insert(censo->representantes.end(), h.hallazgos.representantes.begin(),
                                 h.hallazgos.representantes.end());
    if (!h.hallazgos.error.empty()) {
      *error = h.hallazgos.error;
      return 0;
    }
    for (const auto& [clave, clase] : h.hallazgos.clases) {
      ClaseDeAtractores& suma = clases[clave];
      suma.periodo = clase.periodo;
      suma.cuenca = clase.cuenca;
      suma.atractores += clase.atractores;
      suma.nivelMaximo = std::max(suma.nivelMaximo, clase.nivelMaximo);
      suma.jardinesDelEden += clase.jardinesDelEden;
    }
    censo->orbitas += h.hallazgos.orbitas;
    censo->gradoDeEntradaMaximo = std::max(censo->gradoDeEntradaMaximo, h.hallazgos.gradoDeEntradaMaximo);
    peso += h.hallazgos.peso;
  }
  if (comprobarPesoTotal(peso, n, error) != 1) {
    return 0;
  }
  ordenarRepresentantes(&censo->representantes);
  for (const auto& [clave, clase] : clases) {
    agregarClaseAlCenso(clase, censo);
  }
  return 1;
}

void agregarClaseAlCenso(const ClaseDeAtractores& clase, CensoDeRegla* censo) {
  censo->clases.push_back(clase);
  censo->atractores += clase.atractores;
  censo->nodosEnAtractores += clase.periodo * clase.atractores;
  censo->jardinesDelEden += clase.jardinesDelEden;
  censo->nivelMaximo = std::max(censo->nivelMaximo, clase.nivelMaximo);
  censo->cuencaMayor = std::max(censo->cuencaMayor, clase.cuenca);
}

}  // namespace atractores

#include "nucleo/censoAnularSinMarcas.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <utility>

#include "libAtractores/recursos.h"
#include "nucleo/automataElemental.h"
#include "nucleo/parada.h"

namespace atractores {

struct ReglaDeCenso {
  std::uint32_t n;
  std::uint64_t mascara;
  std::uint64_t trozos;  // slices of the node range
  std::vector<std::uint32_t> divisores;
  ReglaCompilada regla;
  PredecesoresDeRegla* tabla;  // owned
  bool conRepresentantes;      // every cycle kept as a part, with its least node
};

namespace {

using namespace anular;

// How many nodes a search visits between two looks at its budget and at
// whether another thread wants part of it.
constexpr std::uint32_t VISITAS_ENTRE_MIRADAS = 1024;

std::uint64_t sumarSaturando(std::uint64_t a, std::uint64_t b) {
  std::uint64_t s = 0;
  return __builtin_add_overflow(a, b, &s) ? ~std::uint64_t{0} : s;
}

inline std::uint64_t sucesorCanonico(const ReglaDeCenso& r, std::uint64_t u) {
  return canonizar(sucesorPorBits(r.regla, u), r.n, r.mascara);
}

// The threads' queue of pieces, when a piece runs among others.
struct Reparto {
  std::mutex cerrojo;
  std::condition_variable hayTrabajo;
  std::deque<PiezaDeCenso> cola;  // under cerrojo
  std::atomic<std::uint32_t> enCola{0};
  std::atomic<std::uint32_t> ociosos{0};  // changed under cerrojo
  std::uint32_t hilos = 1;                // under cerrojo
  bool terminar = false;                  // under cerrojo: a piece failed, or the caller asked to stop
  std::mutex anotando;                    // one call of the follower at a time
  const SeguimientoDeCenso* seguimiento = nullptr;
  const SolicitudDeParada* parada = nullptr;  // the caller's, read as the census starts
};

bool quiereTrabajo(const Reparto* r) {
  return r != nullptr && r->enCola.load(std::memory_order_relaxed) == 0 &&
         r->ociosos.load(std::memory_order_relaxed) > 0;
}

void encolar(Reparto* r, PiezaDeCenso p) {
  {
    std::lock_guard<std::mutex> guarda(r->cerrojo);
    r->cola.push_back(std::move(p));
    r->enCola.fetch_add(1, std::memory_order_relaxed);
  }
  r->hayTrabajo.notify_one();
}

// An in-tree search under way: the cycle, the roots left, the frames, and
// what it has weighed.
struct Arbol {
  std::uint64_t menor, orbitas, tamanoDeOrbita, giro;
  std::uint64_t raiz, finDeRaices;
  std::vector<Marco> marcos;
  std::uint64_t peso = 0;
  std::uint64_t jardinesDelEden = 0;
  std::uint64_t nivelMaximo = 0;
  bool entero;  // the whole in-tree is searched here: it is lifted at its end
};

// One piece as it runs, on one thread.
struct Ejecucion {
  const ReglaDeCenso* r = nullptr;
  Reparto* reparto = nullptr;  // nullptr: no other thread to give work to
  const SolicitudDeParada* parada = nullptr;
  std::uint64_t presupuesto = 0;
  std::vector<PiezaDeCenso>* siguientes = nullptr;
  std::map<std::pair<std::uint64_t, std::uint64_t>, ClaseDeAtractores> clases;
  ClaseDeAtractores* ultima = nullptr;  // the class of the last cycle, most often that of the next
  std::map<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>, SumaDeCiclo> partes;
  std::uint64_t orbitas = 0;
  std::uint64_t peso = 0;
  std::uint64_t grado = 0;
  std::uint64_t pasos = 0;
  std::uint32_t visitas = 0;
  std::vector<std::uint64_t> nodos;  // the orbits of the cycle being searched
  std::string error;                 // the first failed check
};

// Hands a piece on: to the queue when there are other threads, and to the
// list of the pieces that this one handed on.
void entregar(Ejecucion* e, PiezaDeCenso p) {
  e->siguientes->push_back(p);
  if (e->reparto != nullptr) {
    encolar(e->reparto, std::move(p));
  }
}

PiezaDeCenso piezaDeArbol(const Arbol& a) {
  PiezaDeCenso p;
  p.menor = a.menor;
  p.orbitas = a.orbitas;
  p.tamanoDeOrbita = a.tamanoDeOrbita;
  p.giro = a.giro;
  p.raiz = a.raiz;
  p.finDeRaices = a.finDeRaices;
  return p;
}

// Splits the lowest part of `a` that can be split (half its roots, else a
// frame) into a piece of its own. Returns whether it could.
bool partirArbol(Arbol* a, PiezaDeCenso* dada) {
  *dada = piezaDeArbol(*a);
  if (a->finDeRaices - a->raiz >= 2) {
    const std::uint64_t mitad = a->raiz + (a->finDeRaices - a->raiz) / 2;
    dada->raiz = mitad;
    a->finDeRaices = mitad;
    return true;
  }
  Marco otro{};
  if (!partirMarcos(&a->marcos, &otro)) {
    return false;
  }
  dada->raiz = dada->finDeRaices;
  dada->marcos.push_back(otro);
  return true;
}

void anotarClase(Ejecucion* e, const ClaseDeAtractores& clase) {
  if (e->ultima == nullptr || e->ultima->periodo != clase.periodo || e->ultima->cuenca != clase.cuenca) {
    e->ultima = &e->clases[{clase.periodo, clase.cuenca}];
  }
  ClaseDeAtractores& suma = *e->ultima;
  suma.periodo = clase.periodo;
  suma.cuenca = clase.cuenca;
  suma.atractores += clase.atractores;
  suma.nivelMaximo = std::max(suma.nivelMaximo, clase.nivelMaximo);
  suma.jardinesDelEden += clase.jardinesDelEden;
}

void fallar(Ejecucion* e, const std::string& error) {
  if (e->error.empty()) {
    e->error = error;
  }
}

// The orbits of the cycle whose least node is `menor`, p of them, in
// successor order, into e->nodos. Returns whether they are a cycle of p
// orbits with `menor` its least (a piece from outside may be wrong).
bool recorrerCiclo(Ejecucion* e, std::uint64_t menor, std::uint64_t orbitas) {
  e->nodos.clear();
  std::uint64_t y = menor;
  for (std::uint64_t i = 0; i < orbitas; ++i) {
    if (y < menor || (i > 0 && y == menor)) {
      return false;
    }
    e->nodos.push_back(y);
    y = sucesorCanonico(*e->r, y);
  }
  return y == menor;
}

// Counts orbit u (of `tamano` nodes) at `profundidad` and pushes its frame
// when it has predecessors.
inline void visitar(Ejecucion* e, Arbol* a, std::uint64_t u, std::uint32_t tamano, std::uint32_t profundidad,
                    std::uint64_t excluido) {
  const PredecesoresDeRegla& tabla = *e->r->tabla;
  const std::uint64_t grado = contarPredecesores(&tabla, u);
  a->peso += tamano;
  a->jardinesDelEden += grado == 0 ? tamano : 0;
  a->nivelMaximo = std::max<std::uint64_t>(a->nivelMaximo, profundidad);
  e->grado = std::max(e->grado, grado);
  ++e->pasos;
  if (grado != 0) {
    a->marcos.push_back(abrirMarco(tabla, u, excluido, profundidad, tamano));
  }
}

// Searches the in-tree (e->nodos holds its cycle) until its end or the
// budget; what is left then is handed on. Returns whether it ended here.
bool buscarArbol(Ejecucion* e, Arbol* a) {
  const ReglaDeCenso& r = *e->r;
  const PredecesoresDeRegla& tabla = *r.tabla;
  bool terminado = true;
  while (true) {
    if (++e->visitas >= VISITAS_ENTRE_MIRADAS) {
      e->visitas = 0;
      // A search that has weighed more than every node is walking round a
      // cycle it took for a tree: it stops, with the error.
      if (a->peso > r.mascara + 1) {
        fallar(e, "error interno del censo: la búsqueda de un árbol pasa de los " + std::to_string(r.mascara + 1) +
                      " nodos.");
        return true;
      }
      // Asked to stop: the piece ends with the line, its sums not to be used.
      if (seDebeParar(e->parada)) {
        fallar(e, MOTIVO_DE_PARADA);
        return true;
      }
      if (e->pasos >= e->presupuesto) {
        // The rest goes on elsewhere, in two pieces where it can be split.
        PiezaDeCenso dada;
        if (partirArbol(a, &dada)) {
          entregar(e, std::move(dada));
        }
        PiezaDeCenso resto = piezaDeArbol(*a);
        resto.marcos = std::move(a->marcos);
        a->marcos.clear();
        entregar(e, std::move(resto));
        a->entero = false;
        terminado = false;
        break;
      }
      PiezaDeCenso dada;
      if (quiereTrabajo(e->reparto) && partirArbol(a, &dada)) {
        entregar(e, std::move(dada));
        a->entero = false;
      }
    }
    if (a->marcos.empty()) {
      if (a->raiz == a->finDeRaices) {
        break;
      }
      const std::uint64_t i = a->raiz++;
      const std::uint64_t p = e->nodos.size();
      visitar(e, a, e->nodos[i], static_cast<std::uint32_t>(a->tamanoDeOrbita), 0, e->nodos[(i + p - 1) % p]);
      continue;
    }
    Marco& m = a->marcos.back();
    std::uint64_t x = 0;
    if (!avanzar(tabla, &m, &x)) {
      a->marcos.pop_back();
      continue;
    }
    const std::uint32_t tamano = m.tamanoDeOrbita;
    const std::uint32_t profundidad = m.profundidad;
    const std::uint64_t excluido = m.excluido;
    // A frame whose last predecessor this is leaves the stack now, so that
    // the stack (and a piece that carries it) holds only frames with work
    // left: along a thin tree's chains of single predecessors, none.
    if (m.a == m.finA && m.pendientes == 0) {
      a->marcos.pop_back();
    }
    // Of the predecessors that a rotation fixing the node maps onto one
    // another, only the least is kept.
    if (tamano < r.n) {
      bool menor = true;
      for (std::uint32_t k = tamano; k < r.n && menor; k += tamano) {
        menor = x <= rotar(x, k, r.n, r.mascara);
      }
      if (!menor) {
        continue;
      }
    }
    const std::uint64_t u = canonizar(x, r.n, r.mascara);
    if (u == excluido) {
      continue;
    }
    visitar(e, a, u, medirOrbita(u, r.n, r.mascara, r.divisores), profundidad + 1, NINGUNO);
  }
  if (a->entero && !r.conRepresentantes) {
    ClaseDeAtractores clase{};
    std::string error;
    if (levantarCiclo({a->orbitas, a->tamanoDeOrbita, a->giro, a->peso, a->jardinesDelEden, a->nivelMaximo}, &clase,
                      &error) != 1) {
      fallar(e, error);
    } else {
      anotarClase(e, clase);
    }
  } else {
    SumaDeCiclo& s = e->partes[{a->menor, a->orbitas, a->tamanoDeOrbita, a->giro}];
    s.menor = a->menor;
    s.orbitas = a->orbitas;
    s.tamanoDeOrbita = a->tamanoDeOrbita;
    s.giro = a->giro;
    s.peso += a->peso;
    s.jardinesDelEden += a->jardinesDelEden;
    s.nivelMaximo = std::max(s.nivelMaximo, a->nivelMaximo);
  }
  e->peso = sumarSaturando(e->peso, a->peso);
  return terminado;
}

// Bit i of the result is set when the cyclic run of bits i, i+1, ...,
// i+z-1 of t is all ones (1 <= z <= n), by doubling: runs of 1, 2, 4, ...
inline std::uint64_t marcarRachas(std::uint64_t t, std::uint32_t z, std::uint32_t n, std::uint64_t mascara) {
  std::uint32_t largo = 1;
  while (2 * largo <= z) {
    t &= rotar(t, largo % n, n, mascara);
    largo *= 2;
  }
  return largo < z ? t & rotar(t, z - largo, n, mascara) : t;
}

// Two numbers that every rotation of x shares: its ones, and its pairs of
// neighbouring ones. Orbits that differ in them differ.
inline std::uint32_t invariante(std::uint64_t x, std::uint32_t n, std::uint64_t mascara) {
  return static_cast<std::uint32_t>(std::popcount(x)) << 8 |
         static_cast<std::uint32_t>(std::popcount(x & rotar(x, 1, n, mascara)));
}

// When canonical node x is the least node of a cycle of orbits, that
// cycle's orbits; else 0. The walk goes on the nodes themselves (rotation
// commutes with the rule), and a node's least rotation is only worked out
// when cheaper tests leave it open: with z the zeros that x starts with
// (its longest cyclic run of them), a node with no run of z zeros has every
// rotation above x, and one with a run of z + 1 has one below. Brent's
// tortoise waits, as a canonical node, at the last power of two; the hare
// is compared with it when they share invariante. Adds the steps to *pasos.
std::uint64_t medirVuelta(const ReglaDeCenso& r, std::uint64_t x, std::uint64_t* pasos) {
  const std::uint32_t n = r.n;
  const std::uint64_t m = r.mascara;
  const std::uint32_t z = x == 0 ? n : static_cast<std::uint32_t>(std::countl_zero(x)) - (64 - n);
  std::uint64_t tortuga = x;
  std::uint32_t deTortuga = invariante(x, n, m);
  std::uint64_t potencia = 1;
  std::uint64_t longitud = 0;
  std::uint64_t orbitas = 0;
  std::uint64_t y = x;
  while (true) {
    y = sucesorPorBits(r.regla, y);
    ++longitud;
    ++orbitas;
    ++*pasos;
    // Is y's orbit below x's, x's, or above?
    std::uint64_t canonico = NINGUNO;
    if (z == n || z == 0) {
      // x is 0, below every other node, or all ones, above them.
      if (y == x) {
        return orbitas;
      }
      if (z == 0) {
        return 0;
      }
    } else {
      const std::uint64_t rachas = marcarRachas(~y & m, z, n, m);
      if (rachas != 0) {
        if ((rachas & rotar(rachas, 1, n, m)) != 0) {
          return 0;
        }
        canonico = canonizar(y, n, m);
        if (canonico < x) {
          return 0;
        }
        if (canonico == x) {
          return orbitas;
        }
      }
    }
    if (invariante(y, n, m) == deTortuga) {
      if (canonico == NINGUNO) {
        canonico = canonizar(y, n, m);
      }
      if (canonico == tortuga) {
        return 0;  // round a cycle that does not pass through x
      }
    }
    if (potencia == longitud) {
      tortuga = canonico == NINGUNO ? canonizar(y, n, m) : canonico;
      deTortuga = invariante(y, n, m);
      potencia *= 2;
      longitud = 0;
    }
  }
}

// From canonical node x: when x is the least node of a cycle of orbits, the
// cycle is counted and its in-tree searched. Returns false when that search
// stopped at the budget.
bool partirDe(Ejecucion* e, std::uint64_t x) {
  const ReglaDeCenso& r = *e->r;
  // A garden-of-Eden node is on no cycle.
  if (contarPredecesores(r.tabla, x) == 0) {
    return true;
  }
  const std::uint64_t orbitas = medirVuelta(r, x, &e->pasos);
  if (orbitas == 0) {
    return true;  // x is not the least node of a cycle, or is on none
  }
  recorrerCiclo(e, x, orbitas);
  const std::uint32_t tamano = medirOrbita(x, r.n, r.mascara, r.divisores);
  std::uint64_t imagen = x;
  for (std::uint64_t i = 0; i < orbitas; ++i) {
    imagen = sucesorPorBits(r.regla, imagen);
  }
  std::uint64_t giro = 0;
  while (giro < tamano && rotar(x, static_cast<std::uint32_t>(giro), r.n, r.mascara) != imagen) {
    ++giro;
  }
  if (giro == tamano) {
    fallar(e, "error interno del censo: la imagen de un ciclo de órbitas no está en su órbita (nodo " +
                  std::to_string(x) + ").");
    return true;
  }
  ++e->orbitas;
  Arbol a{x, orbitas, tamano, giro, 0, orbitas, {}, 0, 0, 0, true};
  return buscarArbol(e, &a);
}

// The slices of piece p, node by node, until their end or the budget.
void recorrerTrozos(Ejecucion* e, const PiezaDeCenso& p) {
  const ReglaDeCenso& r = *e->r;
  const std::uint32_t k = bitsDeTrozo(r.n);
  std::uint64_t fin = p.finDeTrozos;
  for (std::uint64_t trozo = p.trozo; trozo < fin && e->error.empty(); ++trozo) {
    bool seguir = true;
    recorrerTrozo(r.n, k, trozo, [&](std::uint64_t x) {
      if (x < p.desde) {
        return true;
      }
      if (seDebeParar(e->parada)) {
        fallar(e, MOTIVO_DE_PARADA);
        return false;
      }
      if (e->pasos >= e->presupuesto) {
        PiezaDeCenso resto;
        resto.trozo = trozo;
        resto.finDeTrozos = fin;
        resto.desde = x;
        entregar(e, std::move(resto));
        seguir = false;
        return false;
      }
      if (fin - trozo >= 2 && quiereTrabajo(e->reparto)) {
        PiezaDeCenso dada;
        dada.trozo = trozo + 1 + (fin - trozo - 1) / 2;
        dada.finDeTrozos = fin;
        fin = dada.trozo;
        entregar(e, std::move(dada));
      }
      if (!partirDe(e, x)) {
        // The rest of the slices from the next node on; past the ring's
        // last node (all ones, the last of the last slice) from the next
        // slice, or nothing.
        PiezaDeCenso resto;
        resto.trozo = x < r.mascara ? trozo : trozo + 1;
        resto.finDeTrozos = fin;
        resto.desde = x < r.mascara ? x + 1 : 0;
        if (resto.trozo < resto.finDeTrozos) {
          entregar(e, std::move(resto));
        }
        seguir = false;
        return false;
      }
      return e->error.empty();
    });
    if (!seguir) {
      return;
    }
  }
}

// Whether frame m can be one of this ring's searches: every index inside
// the rows of its node's values, so that running it reads only the tables.
bool esMarcoDelAnillo(const ReglaDeCenso& r, const Marco& m) {
  const PredecesoresDeRegla& t = *r.tabla;
  if (m.nodo > r.mascara || canonizar(m.nodo, r.n, r.mascara) != m.nodo ||
      m.tamanoDeOrbita != medirOrbita(m.nodo, r.n, r.mascara, r.divisores) ||
      (m.excluido != NINGUNO && m.excluido > r.mascara)) {
    return false;
  }
  const auto valorA = static_cast<std::uint32_t>(m.nodo & ((std::uint64_t{1} << t.a.longitud) - 1));
  const auto valorB = static_cast<std::uint32_t>(m.nodo >> t.a.longitud);
  if ((m.pendientes & ~(std::uint32_t{t.a.noVacios[valorA]} & t.b.noVacios[valorB])) != 0) {
    return false;
  }
  if (m.a == m.finA) {
    return true;
  }
  return t.a.inicios[valorA] <= m.a && m.a < m.finA && m.finA <= t.a.inicios[valorA + 1] &&
         t.b.inicios[valorB] <= m.inicioB && m.inicioB <= m.b && m.b < m.finB && m.finB <= t.b.inicios[valorB + 1];
}

ParcialDeCenso cerrarEjecucion(Ejecucion* e) {
  ParcialDeCenso p;
  for (const auto& [clave, clase] : e->clases) {
    p.clases.push_back(clase);
  }
  for (const auto& [clave, suma] : e->partes) {
    p.partes.push_back(suma);
  }
  p.orbitas = e->orbitas;
  p.peso = e->peso;
  p.gradoDeEntradaMaximo = e->grado;
  p.pasos = e->pasos;
  return p;
}

int ejecutar(const ReglaDeCenso* r, Reparto* reparto, const PiezaDeCenso& p, std::uint64_t presupuesto,
             ParcialDeCenso* parcial, std::vector<PiezaDeCenso>* siguientes, std::string* error) {
  Ejecucion e;
  e.r = r;
  e.reparto = reparto;
  e.parada = reparto != nullptr ? reparto->parada : solicitudDeParadaDelHilo();
  e.presupuesto = std::max<std::uint64_t>(presupuesto, 1);
  e.siguientes = siguientes;
  if (p.finDeTrozos != 0) {
    if (p.trozo >= p.finDeTrozos || p.finDeTrozos > r->trozos || p.desde > r->mascara) {
      *error = "error interno del censo: una pieza de trozos " + std::to_string(p.trozo) + " a " +
               std::to_string(p.finDeTrozos) + " no es de este anillo.";
      return 0;
    }
    recorrerTrozos(&e, p);
  } else {
    bool valida = p.menor <= r->mascara && canonizar(p.menor, r->n, r->mascara) == p.menor && p.orbitas >= 1 &&
                  p.tamanoDeOrbita == medirOrbita(p.menor, r->n, r->mascara, r->divisores) &&
                  p.giro < p.tamanoDeOrbita && p.raiz <= p.finDeRaices && p.finDeRaices <= p.orbitas &&
                  recorrerCiclo(&e, p.menor, p.orbitas);
    for (const Marco& m : p.marcos) {
      valida = valida && esMarcoDelAnillo(*r, m);
    }
    if (!valida) {
      *error = "error interno del censo: una pieza del árbol del ciclo del nodo " + std::to_string(p.menor) +
               " no es de este anillo.";
      return 0;
    }
    Arbol a{p.menor, p.orbitas, p.tamanoDeOrbita, p.giro, p.raiz, p.finDeRaices, p.marcos, 0, 0, 0, false};
    buscarArbol(&e, &a);
  }
  if (!e.error.empty()) {
    *error = e.error;
    return 0;
  }
  sumarParcial(parcial, cerrarEjecucion(&e));
  return 1;
}

// One thread of censarPiezas: takes pieces until none is left and every
// thread waits, or the run ends.
void trabajar(const ReglaDeCenso* r, Reparto* reparto, std::uint64_t presupuesto, ParcialDeCenso* total,
              std::string* error) {
  while (true) {
    PiezaDeCenso p;
    {
      std::unique_lock<std::mutex> guarda(reparto->cerrojo);
      reparto->ociosos.fetch_add(1, std::memory_order_relaxed);
      while (reparto->cola.empty() && !reparto->terminar &&
             reparto->ociosos.load(std::memory_order_relaxed) < reparto->hilos) {
        reparto->hayTrabajo.wait(guarda);
      }
      if (reparto->cola.empty() || reparto->terminar) {
        reparto->hayTrabajo.notify_all();
        return;
      }
      reparto->ociosos.fetch_sub(1, std::memory_order_relaxed);
      p = std::move(reparto->cola.front());
      reparto->cola.pop_front();
      reparto->enCola.fetch_sub(1, std::memory_order_relaxed);
    }
    ParcialDeCenso parcial;
    std::vector<PiezaDeCenso> siguientes;
    std::string fallo;
    bool bien = false;
    try {
      bien = ejecutar(r, reparto, p, presupuesto, &parcial, &siguientes, &fallo) == 1;
    } catch (...) {
      // The others stop too (they would wait for this thread for ever), and
      // what was thrown reaches the caller.
      std::lock_guard<std::mutex> guarda(reparto->cerrojo);
      reparto->terminar = true;
      reparto->hayTrabajo.notify_all();
      throw;
    }
    bool detener = !bien;
    if (bien) {
      const SeguimientoDeCenso* s = reparto->seguimiento;
      if (s != nullptr) {
        std::lock_guard<std::mutex> guarda(reparto->anotando);
        if (s->anotar != nullptr) {
          s->anotar(s->contexto, p, parcial, siguientes);
        }
        detener = s->detener != nullptr && s->detener(s->contexto);
      }
      sumarParcial(total, parcial);
    } else if (error->empty()) {
      *error = fallo;
    }
    if (detener) {
      std::lock_guard<std::mutex> guarda(reparto->cerrojo);
      reparto->terminar = true;
      reparto->hayTrabajo.notify_all();
    }
  }
}

std::uint64_t leerNumero(const char** cursor, bool* bien) {
  const char* c = *cursor;
  while (*c == ' ') {
    ++c;
  }
  if (*c < '0' || *c > '9') {
    *bien = false;
    return 0;
  }
  std::uint64_t valor = 0;
  for (; *c >= '0' && *c <= '9'; ++c) {
    const auto digito = static_cast<std::uint64_t>(*c - '0');
    if (valor > (~std::uint64_t{0} - digito) / 10) {
      *bien = false;
      return 0;
    }
    valor = valor * 10 + digito;
  }
  *cursor = c;
  return valor;
}

// The numbers of `texto` after its one-letter tag, or false when it holds
// anything else.
bool leerNumeros(const std::string& texto, char etiqueta, std::vector<std::uint64_t>* numeros) {
  if (texto.empty() || texto[0] != etiqueta) {
    return false;
  }
  const char* c = texto.c_str() + 1;
  bool bien = true;
  while (bien && *c != '\0') {
    numeros->push_back(leerNumero(&c, &bien));
  }
  return bien;
}

void escribirNumeros(std::string* texto, std::initializer_list<std::uint64_t> numeros) {
  for (const std::uint64_t v : numeros) {
    *texto += ' ';
    *texto += std::to_string(v);
  }
}

}  // namespace

void sumarParcial(ParcialDeCenso* a, const ParcialDeCenso& b) {
  std::vector<ClaseDeAtractores> clases;
  clases.reserve(a->clases.size() + b.clases.size());
  const auto menorClase = [](const ClaseDeAtractores& x, const ClaseDeAtractores& y) {
    return std::tie(x.periodo, x.cuenca) < std::tie(y.periodo, y.cuenca);
  };
  std::merge(a->clases.begin(), a->clases.end(), b.clases.begin(), b.clases.end(), std::back_inserter(clases),
             menorClase);
  a->clases.clear();
  for (const ClaseDeAtractores& c : clases) {
    if (!a->clases.empty() && !menorClase(a->clases.back(), c)) {
      ClaseDeAtractores& suma = a->clases.back();
      suma.atractores += c.atractores;
      suma.jardinesDelEden += c.jardinesDelEden;
      suma.nivelMaximo = std::max(suma.nivelMaximo, c.nivelMaximo);
    } else {
      a->clases.push_back(c);
    }
  }
  std::vector<SumaDeCiclo> partes;
  partes.reserve(a->partes.size() + b.partes.size());
  const auto menorParte = [](const SumaDeCiclo& x, const SumaDeCiclo& y) {
    return std::tie(x.menor, x.orbitas, x.tamanoDeOrbita, x.giro) < std::tie(y.menor, y.orbitas, y.tamanoDeOrbita, y.giro);
  };
  std::merge(a->partes.begin(), a->partes.end(), b.partes.begin(), b.partes.end(), std::back_inserter(partes),
             menorParte);
  a->partes.clear();
  for (const SumaDeCiclo& s : partes) {
    if (!a->partes.empty() && !menorParte(a->partes.back(), s)) {
      SumaDeCiclo& suma = a->partes.back();
      suma.peso = sumarSaturando(suma.peso, s.peso);
      suma.jardinesDelEden = sumarSaturando(suma.jardinesDelEden, s.jardinesDelEden);
      suma.nivelMaximo = std::max(suma.nivelMaximo, s.nivelMaximo);
    } else {
      a->partes.push_back(s);
    }
  }
  a->orbitas += b.orbitas;
  a->peso = sumarSaturando(a->peso, b.peso);
  a->gradoDeEntradaMaximo = std::max(a->gradoDeEntradaMaximo, b.gradoDeEntradaMaximo);
  a->pasos = sumarSaturando(a->pasos, b.pasos);
}

int cerrarCenso(std::uint32_t longitud, const ParcialDeCenso& total, CensoDeRegla* censo, std::string* error) {
  ParcialDeCenso levantado;
  levantado.clases = total.clases;
  const bool conRepresentantes = censo->conRepresentantes;
  std::vector<RepresentanteDeAtractores> representantes;
  for (std::size_t i = 0; i < total.partes.size(); ++i) {
    const SumaDeCiclo& s = total.partes[i];
    if (i > 0 && total.partes[i - 1].menor == s.menor) {
      *error = "error interno del censo: dos partes del ciclo del nodo " + std::to_string(s.menor) +
               " no dicen lo mismo de él.";
      return 0;
    }
    ParcialDeCenso uno;
    uno.clases.resize(1);
    if (levantarCiclo({s.orbitas, s.tamanoDeOrbita, s.giro, s.peso, s.jardinesDelEden, s.nivelMaximo},
                      &uno.clases[0], error) != 1) {
      return 0;
    }
    // One representative per cycle, as the marks engine gives it: the
    // least node, and gcd(turn, orbit size) attractors in its class.
    if (conRepresentantes) {
      const ClaseDeAtractores& c = uno.clases[0];
      representantes.push_back({s.menor, c.periodo, c.cuenca, c.atractores, c.nivelMaximo});
    }
    sumarParcial(&levantado, uno);
  }
  if (comprobarPesoTotal(total.peso, longitud, error) != 1) {
    return 0;
  }
  if (conRepresentantes && !total.clases.empty()) {
    *error = "error interno del censo: hay ciclos sumados sin su nodo menor.";
    return 0;
  }
  *censo = CensoDeRegla{};
  censo->conRepresentantes = conRepresentantes;
  censo->longitud = longitud;
  if (conRepresentantes) {
    censo->representantes = std::move(representantes);
    ordenarRepresentantes(&censo->representantes);
  }
  censo->orbitas = total.orbitas;
  censo->gradoDeEntradaMaximo = total.gradoDeEntradaMaximo;
  for (const ClaseDeAtractores& clase : levantado.clases) {
    agregarClaseAlCenso(clase, censo);
  }
  return 1;
}

std::vector<PiezaDeCenso> listarPiezasIniciales(std::uint32_t longitud, std::uint64_t cuantas) {
  const std::uint64_t trozos = std::uint64_t{1} << bitsDeTrozo(longitud);
  const std::uint64_t piezas = std::clamp<std::uint64_t>(cuantas, 1, trozos);
  std::vector<PiezaDeCenso> lista(piezas);
  for (std::uint64_t i = 0; i < piezas; ++i) {
    lista[i].trozo = trozos * i / piezas;
    lista[i].finDeTrozos = trozos * (i + 1) / piezas;
  }
  return lista;
}

ReglaDeCenso* nuevaReglaDeCenso(std::uint32_t numeroDeRegla, std::uint32_t longitud, bool conRepresentantes) {
  return new ReglaDeCenso{longitud,
                          (std::uint64_t{1} << longitud) - 1,
                          std::uint64_t{1} << bitsDeTrozo(longitud),
                          listarDivisores(longitud),
                          compilarReglaElemental(numeroDeRegla & 0xFF, longitud),
                          nuevoPredecesoresDeRegla(numeroDeRegla & 0xFF, longitud),
                          conRepresentantes};
}

void liberarReglaDeCenso(ReglaDeCenso* r) {
  if (r != nullptr) {
    liberarPredecesoresDeRegla(r->tabla);
    delete r;
  }
}

int ejecutarPiezaDeCenso(const ReglaDeCenso* r, const PiezaDeCenso& p, std::uint64_t presupuesto,
                         ParcialDeCenso* parcial, std::vector<PiezaDeCenso>* siguientes, std::string* error) {
  return ejecutar(r, nullptr, p, presupuesto, parcial, siguientes, error);
}

int censarPiezas(const ReglaDeCenso* r, std::vector<PiezaDeCenso> piezas, std::uint32_t hilos,
                 std::uint64_t presupuesto, const SeguimientoDeCenso* seguimiento, ParcialDeCenso* total,
                 std::string* error) {
  Reparto reparto;
  reparto.seguimiento = seguimiento;
  reparto.hilos = std::max<std::uint32_t>(hilos, 1);
  for (PiezaDeCenso& p : piezas) {
    reparto.cola.push_back(std::move(p));
  }
  reparto.enCola = static_cast<std::uint32_t>(reparto.cola.size());
  reparto.parada = solicitudDeParadaDelHilo();
  const std::uint32_t cuantos = reparto.hilos;
  std::vector<ParcialDeCenso> totales(cuantos);
  std::vector<std::string> errores(cuantos);
  HilosDeTrabajo hebras;
  const std::uint32_t iniciadas = hebras.iniciar(
      cuantos - 1, [&](std::uint32_t i) { trabajar(r, &reparto, presupuesto, &totales[i + 1], &errores[i + 1]); });
  if (iniciadas < cuantos - 1) {
    // No room for one more thread: the census goes on with those there are.
    std::lock_guard<std::mutex> guarda(reparto.cerrojo);
    reparto.hilos = iniciadas + 1;
    reparto.hayTrabajo.notify_all();
  }
  hebras.ejecutarAqui([&] { trabajar(r, &reparto, presupuesto, &totales[0], &errores[0]); });
  hebras.esperar();
  for (std::uint32_t i = 0; i < cuantos; ++i) {
    if (!errores[i].empty()) {
      *error = errores[i];
      return 0;
    }
    sumarParcial(total, totales[i]);
  }
  return reparto.cola.empty() ? 1 : 2;
}

int censarReglaElementalSinMarcas(std::uint32_t numeroDeRegla, std::uint32_t longitud, std::uint32_t hilos,
                                  CensoDeRegla* censo, std::string* error) {
  return censarReglaElementalSinMarcas(numeroDeRegla, longitud, hilos, ~std::uint64_t{0}, censo, error);
}

int censarReglaElementalSinMarcas(std::uint32_t numeroDeRegla, std::uint32_t longitud, std::uint32_t hilos,
                                  std::uint64_t presupuesto, CensoDeRegla* censo, std::string* error) {
  const std::unique_ptr<ReglaDeCenso, void (*)(ReglaDeCenso*)> r(
      nuevaReglaDeCenso(numeroDeRegla, longitud, censo->conRepresentantes), liberarReglaDeCenso);
  ParcialDeCenso total;
  const int hecho = censarPiezas(r.get(), listarPiezasIniciales(longitud), hilos, presupuesto, nullptr, &total, error);
  return hecho == 1 ? cerrarCenso(longitud, total, censo, error) : 0;
}

std::uint64_t estimarMemoriaSinMarcas(std::uint32_t longitud, std::uint32_t hilos) {
  // Per half of m bits: 2^(m+2) windows of 8 bytes, and per value its start,
  // its 17 group offsets and its mask.
  const std::uint64_t mitad = std::uint64_t{1} << ((longitud + 1) / 2);
  const std::uint64_t tablas = 2 * (4 * mitad * sizeof(std::uint64_t) + mitad * (4 + 17 * 4 + 2));
  constexpr std::uint64_t POR_HILO = std::uint64_t{8} << 20;
  return tablas + hilos * POR_HILO;
}

std::string escribirPieza(const PiezaDeCenso& p) {
  std::string texto(1, p.finDeTrozos != 0 ? 'T' : 'A');
  if (p.finDeTrozos != 0) {
    escribirNumeros(&texto, {p.trozo, p.finDeTrozos, p.desde});
    return texto;
  }
  escribirNumeros(&texto, {p.menor, p.orbitas, p.tamanoDeOrbita, p.giro, p.raiz, p.finDeRaices, p.marcos.size()});
  for (const Marco& m : p.marcos) {
    escribirNumeros(&texto, {m.nodo, m.excluido, m.a, m.finA, m.b, m.inicioB, m.finB, m.profundidad,
                             m.tamanoDeOrbita, m.pendientes});
  }
  return texto;
}

int leerPieza(const std::string& texto, PiezaDeCenso* p) {
  std::vector<std::uint64_t> v;
  *p = PiezaDeCenso{};
  if (leerNumeros(texto, 'T', &v)) {
    if (v.size() != 3 || v[1] == 0) {
      return 0;
    }
    p->trozo = v[0];
    p->finDeTrozos = v[1];
    p->desde = v[2];
    return 1;
  }
  v.clear();
  constexpr std::size_t POR_MARCO = 10;
  if (!leerNumeros(texto, 'A', &v) || v.size() < 7 || (v.size() - 7) % POR_MARCO != 0 ||
      (v.size() - 7) / POR_MARCO != v[6]) {
    return 0;
  }
  p->menor = v[0];
  p->orbitas = v[1];
  p->tamanoDeOrbita = v[2];
  p->giro = v[3];
  p->raiz = v[4];
  p->finDeRaices = v[5];
  for (std::size_t i = 7; i < v.size(); i += POR_MARCO) {
    if (v[i + 7] > UINT32_MAX || v[i + 8] > UINT32_MAX || v[i + 9] > UINT32_MAX) {
      return 0;
    }
    p->marcos.push_back({v[i], v[i + 1], v[i + 2], v[i + 3], v[i + 4], v[i + 5], v[i + 6],
                         static_cast<std::uint32_t>(v[i + 7]), static_cast<std::uint32_t>(v[i + 8]),
                         static_cast<std::uint32_t>(v[i + 9])});
  }
  return 1;
}

std::string escribirParcial(const ParcialDeCenso& p) {
  std::string texto(1, 'P');
  escribirNumeros(&texto, {p.orbitas, p.peso, p.gradoDeEntradaMaximo, p.pasos, p.clases.size(), p.partes.size()});
  for (const ClaseDeAtractores& c : p.clases) {
    escribirNumeros(&texto, {c.periodo, c.cuenca, c.atractores, c.nivelMaximo, c.jardinesDelEden});
  }
  for (const SumaDeCiclo& s : p.partes) {
    escribirNumeros(&texto, {s.menor, s.orbitas, s.tamanoDeOrbita, s.giro, s.peso, s.jardinesDelEden, s.nivelMaximo});
  }
  return texto;
}

int leerParcial(const std::string& texto, ParcialDeCenso* p) {
  std::vector<std::uint64_t> v;
  *p = ParcialDeCenso{};
  if (!leerNumeros(texto, 'P', &v) || v.size() < 6) {
    return 0;
  }
  const std::uint64_t clases = v[4];
  const std::uint64_t partes = v[5];
  if (clases > v.size() || partes > v.size() || v.size() != 6 + 5 * clases + 7 * partes) {
    return 0;
  }
  p->orbitas = v[0];
  p->peso = v[1];
  p->gradoDeEntradaMaximo = v[2];
  p->pasos = v[3];
  std::size_t i = 6;
  for (std::uint64_t c = 0; c < clases; ++c, i += 5) {
    p->clases.push_back({v[i], v[i + 1], v[i + 2], v[i + 3], v[i + 4]});
  }
  for (std::uint64_t c = 0; c < partes; ++c, i += 7) {
    p->partes.push_back({v[i], v[i + 1], v[i + 2], v[i + 3], v[i + 4], v[i + 5], v[i + 6]});
  }
  // Read from outside: the sums must come in the order sumarParcial keeps.
  for (std::size_t c = 1; c < p->clases.size(); ++c) {
    if (std::tie(p->clases[c - 1].periodo, p->clases[c - 1].cuenca) >=
        std::tie(p->clases[c].periodo, p->clases[c].cuenca)) {
      return 0;
    }
  }
  for (std::size_t c = 1; c < p->partes.size(); ++c) {
    const SumaDeCiclo& x = p->partes[c - 1];
    const SumaDeCiclo& y = p->partes[c];
    if (std::tie(x.menor, x.orbitas, x.tamanoDeOrbita, x.giro) >= std::tie(y.menor, y.orbitas, y.tamanoDeOrbita, y.giro)) {
      return 0;
    }
  }
  return 1;
}

}  // namespace atractores

#include "atractoresECA/barrido.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <new>
#include <string>

#include "atractoresECA/diagramaDeAtractores.h"
#include "libAtractores/archivosDeResultados.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/memoria.h"
#include "libAtractores/progreso.h"
#include "libAtractores/recursos.h"
#include "libAtractores/textoEnMemoria.h"
#include "nucleo/reglaElemental.h"

namespace atractores::eca {

namespace {

constexpr std::uint32_t NUMERO_DE_REGLAS = std::size(reglasPrimas);
constexpr std::uint32_t NINGUNA = NUMERO_DE_REGLAS;
constexpr const char* SUFIJO_DE_BORRADOR = ".parcial";

// What a rule's worker is doing, for the progress line.
enum Fase : int { EN_ESPERA, SUCESORES, ATRACTORES, ARCHIVOS };
constexpr const char* NOMBRES_DE_FASES[] = {nullptr, "sucesores", "atractores", "archivos"};

// One rule of the sweep. The worker that writes its files fills everything
// but `terminada`, which it sets under the sweep's mutex when they are
// written; the main thread reads the rest only after that.
struct ReglaDelBarrido {
  std::int32_t regla;
  TextoEnMemoria* texto;    // owned; the rule's block up to its files' lines
  std::string directorio;   // resultados/n<n>/r<regla>
  std::string borrador;     // where the files went when not in `directorio`, else ""
  bool preparada;           // `borrador` chosen and made
  DiagramaDeAtractores* aparcado;  // the rule computed, waiting for its turn to write; else nullptr
  bool terminada;
  std::atomic<int> fase;
  std::atomic<std::uint64_t> avance;  // the search's position among the nodes
};

// The sweep. Under `mutex`: which rules wait for a worker (`pendiente`), the
// parked ones (ReglaDelBarrido::aparcado), how many rules have their files
// written (`escritas`: the files go in rule order, one rule at a time, while
// `escribiendo`), how many diagrams exist (`diagramas`: the workers', the
// parked, the `libres` in `sinUso`) and how many may (`permitidos`, lowered
// when memory runs out), and whether the workers gave the sweep up to the
// main thread (`abandonado`).
struct Barrido {
  std::uint32_t longitud;
  std::uint32_t esperada;  // the rule the console waits for; standard output held
  std::mutex mutex;
  std::condition_variable cambio;
  ReglaDelBarrido reglas[NUMERO_DE_REGLAS];
  bool pendiente[NUMERO_DE_REGLAS];
  bool enCualquierOrden;  // no write can meet a full disk or the size limit: each rule's files as soon as computed
  std::uint32_t hechas;   // rules whose files are written
  std::uint32_t escritas;
  bool escribiendo;
  std::uint32_t diagramas;
  std::uint32_t permitidos;
  DiagramaDeAtractores* sinUso[NUMERO_DE_REGLAS];
  std::uint32_t libres;
  bool abandonado;
};

// What lies at `ruta`, without following a link: 0 nothing, else its mode.
mode_t tipoSinSeguir(const char* ruta) {
  struct stat estado {};
  return lstat(ruta, &estado) == 0 ? estado.st_mode : 0;
}

// Removes what the directory open as `descriptor` holds, never following a
// link: a link is removed as a link. Closes `descriptor`.
void vaciarDirectorio(int descriptor) {
  DIR* directorio = fdopendir(descriptor);
  if (directorio == nullptr) {
    close(descriptor);
    return;
  }
  while (const dirent* entrada = readdir(directorio)) {
    const std::string nombre = entrada->d_name;
    if (nombre == "." || nombre == "..") {
      continue;
    }
    struct stat estado {};
    if (fstatat(descriptor, nombre.c_str(), &estado, AT_SYMLINK_NOFOLLOW) != 0) {
      continue;
    }
    if (S_ISDIR(estado.st_mode)) {
      const int interior = openat(descriptor, nombre.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (interior >= 0) {
        vaciarDirectorio(interior);
      }
      unlinkat(descriptor, nombre.c_str(), AT_REMOVEDIR);
    } else {
      unlinkat(descriptor, nombre.c_str(), 0);
    }
  }
  closedir(directorio);
}

// Removes whatever stands at `ruta` (a draft's name): a link or a file as
// such, never what a link points to; a directory with all it holds. Returns
// whether nothing stands there now.
bool quitarSinSeguir(const char* ruta) {
  const mode_t tipo = tipoSinSeguir(ruta);
  if (tipo == 0) {
    return true;
  }
  if (S_ISDIR(tipo)) {
    const int descriptor = open(ruta, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor >= 0) {
      vaciarDirectorio(descriptor);
    }
    rmdir(ruta);
  } else {
    unlink(ruta);
  }
  return tipoSinSeguir(ruta) == 0;
}

// Makes the directories above the rule's and chooses where its files go.
// The draft name r<regla>.parcial is the program's own: whatever stands
// there (a killed run's draft, a link, a file) is removed as it stands. The
// files go to a fresh draft when r<regla> does not exist; when it is a
// directory of an earlier run, that directory takes the draft's name while
// its files are written over, so that a run killed meanwhile never leaves
// a directory named r<regla> that holds a mix. A rule directory that is not
// a plain directory (a link, a file), or a draft name that cannot be had,
// leaves the files to r<regla> as it stands. Returns that path.
const char* prepararDirectorio(ReglaDelBarrido* r, std::uint32_t longitud) {
  if (r->preparada) {  // a rule given back and taken again
    return r->borrador.empty() ? r->directorio.c_str() : r->borrador.c_str();
  }
  r->preparada = true;
  r->directorio = rutaDeResultados(longitud, static_cast<std::uint32_t>(r->regla));
  r->borrador = r->directorio + SUFIJO_DE_BORRADOR;
  mkdir(DIRECTORIO_DE_RESULTADOS, 0777);
  mkdir(rutaDelTamano(longitud).c_str(), 0777);
  if (quitarSinSeguir(r->borrador.c_str())) {
    const mode_t tipo = tipoSinSeguir(r->directorio.c_str());
    if (tipo == 0 && mkdir(r->borrador.c_str(), 0777) == 0) {
      return r->borrador.c_str();
    }
    if (S_ISDIR(tipo) && std::rename(r->directorio.c_str(), r->borrador.c_str()) == 0) {
      return r->borrador.c_str();
    }
  }
  r->borrador.clear();
  mkdir(r->directorio.c_str(), 0777);
  return r->directorio.c_str();
}

// The progress line shows the rule the console waits for, `esperada`: its
// phase, drawn by its worker as the phase begins, and the share of the nodes
// that its search has passed, drawn by the main thread every
// INTERVALO_DE_PROGRESO. Everything that draws holds standard output, as
// the out-of-memory line does, so that the line is never drawn by two
// threads at once.
constexpr auto INTERVALO_DE_PROGRESO = std::chrono::milliseconds(100);

// Draws rule `i`'s phase; standard output held.
void dibujarFase(Barrido* b, std::uint32_t i) {
  ReglaDelBarrido* r = &b->reglas[i];
  const int fase = r->fase.load(std::memory_order_relaxed);
  if (fase == EN_ESPERA) {
    return;
  }
  empezarFaseEnProgreso(NOMBRES_DE_FASES[fase]);
  if (fase == ATRACTORES) {
    contarUnidadesEnProgreso(std::uint64_t{1} << b->longitud);
    avanzarProgreso(r->avance.load(std::memory_order_relaxed));
  }
}

void cambiarFase(Barrido* b, std::uint32_t i, Fase fase) {
  flockfile(stdout);
  b->reglas[i].fase.store(fase, std::memory_order_relaxed);
  if (b->esperada == i) {
    dibujarFase(b, i);
  }
  funlockfile(stdout);
}

// Whether no write of the sweep can meet a full disk or the file-size limit,
// whatever order the rules are written in: the filesystem of the results
// has twice what the files of all ten rules can take free for anyone (each
// rule at most 40 bytes per node: the per-node files, atractores.met with
// one attractor per node and atractores.atr with every node on a cycle),
// and the limit (`ulimit -f`) is past the largest file. Otherwise the files
// go in rule order, so that a full disk meets the same rule at the same
// byte as on one core.
bool sobraEspacio(std::uint32_t longitud) {
  const std::uint64_t nodos = std::uint64_t{1} << longitud;
  struct rlimit limite {};
  if (getrlimit(RLIMIT_FSIZE, &limite) != 0 ||
      (limite.rlim_cur != RLIM_INFINITY && limite.rlim_cur < 16 * nodos + BYTES_POR_REGISTRO)) {
    return false;
  }
  struct statvfs sistema {};
  const std::string delTamano = rutaDelTamano(longitud);
  if (statvfs(delTamano.c_str(), &sistema) != 0 && statvfs(DIRECTORIO_DE_RESULTADOS, &sistema) != 0 &&
      statvfs(".", &sistema) != 0) {
    return false;
  }
  const unsigned __int128 libres = static_cast<unsigned __int128>(sistema.f_bavail) * sistema.f_frsize;
  const unsigned __int128 necesarios = static_cast<unsigned __int128>(NUMERO_DE_REGLAS) * (40 * nodos + 64 * 1024);
  return libres >= 2 * necesarios + (std::uint64_t{64} << 20);
}

// Lets go of the worker's diagram, if it has one.
void soltarDiagrama(DiagramaDeAtractores** d) {
  if (*d != nullptr) {
    liberarDiagramaDeAtractores(*d);
    *d = nullptr;
  }
}

// Rule `i`'s diagram in `*d`, made when there is none. Returns false, with
// the diagram let go, when memory ran out under a MemoriaRecuperable.
bool calcularRegla(Barrido* b, std::uint32_t i, DiagramaDeAtractores** d) {
  ReglaDelBarrido* r = &b->reglas[i];
  try {
    if (*d == nullptr) {
      *d = nuevoDiagramaDeAtractores(b->longitud);
    }
    cambiarFase(b, i, SUCESORES);
    establecerRegla(*d, r->regla);
    calcularTransiciones(*d);
    cambiarFase(b, i, ATRACTORES);
    calcularAtractoresOptimizandoMemoria(*d, &r->avance);
    return true;
  } catch (const std::bad_alloc&) {
    soltarDiagrama(d);
    return false;
  }
}

// Rule `i`'s four files from `*d`, its block composed in its text, and the
// diagram emptied for the next rule. Returns false as calcularRegla.
bool escribirRegla(Barrido* b, std::uint32_t i, DiagramaDeAtractores** d) {
  ReglaDelBarrido* r = &b->reglas[i];
  try {
    cambiarFase(b, i, ARCHIVOS);
    vaciarTextoEnMemoria(r->texto);
    crearArchivosEn(*d, prepararDirectorio(r, b->longitud), r->texto->flujo);
    if (r->texto->sinMemoria) {
      throw std::bad_alloc();
    }
    reiniciarDiagramaDeAtractores(*d);
    // The freed cycle arrays go back to the system, not to this thread's
    // arena, where they would stay resident beside the other workers' rules.
    // Under AddressSanitizer the allocator is the sanitizer's, and glibc's
    // trim would walk an arena that was never set up.
#if !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
    return true;
  } catch (const std::bad_alloc&) {
    soltarDiagrama(d);
    return false;
  }
}

// The first rule that waits for a worker, or NINGUNA; mutex held.
std::uint32_t primeraPendiente(const Barrido* b) {
  for (std::uint32_t j = 0; j < NUMERO_DE_REGLAS; ++j) {
    if (b->pendiente[j]) {
      return j;
    }
  }
  return NINGUNA;
}

// The last rule parked after `desde`, or NINGUNA; mutex held.
std::uint32_t ultimaAparcadaDespuesDe(const Barrido* b, std::uint32_t desde) {
  for (std::uint32_t j = NUMERO_DE_REGLAS; j-- > desde + 1;) {
    if (b->reglas[j].aparcado != nullptr) {
      return j;
    }
  }
  return NINGUNA;
}

// A diagram for a worker that has none and a rule to take, or nullptr
// without one: one let go by another worker, a new one when fewer than
// `permitidos` exist (`*nuevo` then set: the caller makes it), or that of
// the last parked rule after the first waiting one, which waits again
// (memory ran out: the rule that must be written first goes first). Mutex
// held.
DiagramaDeAtractores* tomarDiagrama(Barrido* b, bool* nuevo) {
  *nuevo = false;
  if (b->libres > 0) {
    return b->sinUso[--b->libres];
  }
  if (b->diagramas < b->permitidos) {
    ++b->diagramas;
    *nuevo = true;
    return nullptr;
  }
  const std::uint32_t k = ultimaAparcadaDespuesDe(b, primeraPendiente(b));
  if (k == NINGUNA) {
    return nullptr;
  }
  DiagramaDeAtractores* d = b->reglas[k].aparcado;
  b->reglas[k].aparcado = nullptr;
  b->pendiente[k] = true;
  reiniciarDiagramaDeAtractores(d);
  return d;
}

// Whether a worker without a diagram could have one now; mutex held.
bool hayDiagrama(const Barrido* b) {
  return b->libres > 0 || b->diagramas < b->permitidos ||
         ultimaAparcadaDespuesDe(b, primeraPendiente(b)) != NINGUNA;
}

// Memory ran out for rule `i`, whose diagram is gone: the rule waits again
// and no more diagrams than there are now may exist; with none left, the
// workers give the sweep up to the main thread. Mutex held.
void faltoMemoria(Barrido* b, std::uint32_t i) {
  b->pendiente[i] = true;
  --b->diagramas;
  if (b->diagramas == 0) {
    b->abandonado = true;
  } else {
    b->permitidos = b->diagramas;
  }
  b->cambio.notify_all();
}

// Writes rule `i`'s files from the worker's diagram `*d`, then those of the
// rules parked after it, one after another while the next one is parked;
// the worker keeps one diagram emptied, and the others go to sinUso.
// `escribiendo` set by the caller, cleared here; mutex held on entry and
// exit, released while writing.
void escribirEnOrden(Barrido* b, std::uint32_t i, DiagramaDeAtractores** d, std::unique_lock<std::mutex>& guarda) {
  for (;;) {
    guarda.unlock();
    const bool bien = escribirRegla(b, i, d);
    guarda.lock();
    if (!bien) {
      b->escribiendo = false;
      faltoMemoria(b, i);
      return;
    }
    b->reglas[i].terminada = true;
    b->escritas = i + 1;
    ++b->hechas;
    b->cambio.notify_all();
    if (i + 1 == NUMERO_DE_REGLAS || b->reglas[i + 1].aparcado == nullptr) {
      break;
    }
    ++i;
    b->sinUso[b->libres++] = *d;
    *d = b->reglas[i].aparcado;
    b->reglas[i].aparcado = nullptr;
  }
  b->escribiendo = false;
}

// A worker: takes the first rule that waits, computes it, and writes its
// files when every rule before it has written its own; a rule computed
// before its turn is parked with its diagram, and the worker goes on with
// another diagram while fewer than `permitidos` exist. Whoever writes a
// rule writes the parked ones after it. Memory that runs out gives the rule
// back and leaves no more diagrams than exist; when it runs out with no
// other diagram left, the workers give the sweep up to the main thread,
// which ends it alone.
void trabajar(Barrido* b) {
  const MemoriaRecuperable recuperable;
  DiagramaDeAtractores* d = nullptr;
  std::unique_lock<std::mutex> guarda(b->mutex);
  const auto terminado = [b] { return b->abandonado || b->hechas == NUMERO_DE_REGLAS; };
  for (;;) {
    b->cambio.wait(guarda, [&] {
      return terminado() || (primeraPendiente(b) != NINGUNA && (d != nullptr || hayDiagrama(b)));
    });
    if (terminado()) {
      break;
    }
    bool nuevo = false;
    if (d == nullptr) {
      d = tomarDiagrama(b, &nuevo);
    }
    const std::uint32_t i = primeraPendiente(b);
    b->pendiente[i] = false;
    guarda.unlock();
    if (nuevo) {
      try {
        d = nuevoDiagramaDeAtractores(b->longitud);
      } catch (const std::bad_alloc&) {
        d = nullptr;
      }
    }
    const bool bien = d != nullptr && calcularRegla(b, i, &d);
    guarda.lock();
    if (!bien) {
      faltoMemoria(b, i);
      continue;
    }
    if (b->enCualquierOrden) {
      guarda.unlock();
      const bool escrita = escribirRegla(b, i, &d);
      guarda.lock();
      if (!escrita) {
        faltoMemoria(b, i);
        continue;
      }
      b->reglas[i].terminada = true;
      ++b->hechas;
      b->cambio.notify_all();
      continue;
    }
    if (b->escritas == i && !b->escribiendo) {
      b->escribiendo = true;
      escribirEnOrden(b, i, &d, guarda);
      continue;
    }
    const std::uint32_t primera = primeraPendiente(b);
    if (primera < i && !hayDiagrama(b)) {
      // No diagram for a rule that must be written before this one: this
      // one waits again, and its diagram goes to that rule.
      b->pendiente[i] = true;
      reiniciarDiagramaDeAtractores(d);
      continue;
    }
    b->reglas[i].aparcado = d;
    d = nullptr;
    b->cambio.notify_all();
  }
  guarda.unlock();
  soltarDiagrama(&d);
}

// The console waits for rule `i` from now on; standard output held.
void esperarDesdeAhora(Barrido* b, std::uint32_t i) {
  b->esperada = i;
  if (i < NUMERO_DE_REGLAS) {
    empezarReglaEnProgreso(i + 1, NUMERO_DE_REGLAS, static_cast<std::uint64_t>(b->reglas[i].regla));
    dibujarFase(b, i);
  }
}

// Waits for rule `i`'s files, redrawing its search's share meanwhile.
// Returns false when the workers gave the sweep up before.
bool esperarRegla(Barrido* b, std::uint32_t i) {
  ReglaDelBarrido* r = &b->reglas[i];
  std::unique_lock<std::mutex> guarda(b->mutex);
  const auto listo = [&] { return r->terminada || b->abandonado; };
  while (!listo()) {
    if (!progresoVisible()) {
      b->cambio.wait(guarda, listo);
      continue;
    }
    guarda.unlock();
    flockfile(stdout);
    if (r->fase.load(std::memory_order_relaxed) == ATRACTORES) {
      avanzarProgreso(r->avance.load(std::memory_order_relaxed));
    }
    funlockfile(stdout);
    guarda.lock();
    b->cambio.wait_for(guarda, INTERVALO_DE_PROGRESO, listo);
  }
  return r->terminada;
}

// Rule `i`'s block: its directory under its own name, the block composed
// with its files, the count read back, all of it out at once. Standard
// output is held meanwhile, so that an out-of-memory line comes after whole
// blocks.
void imprimirRegla(Barrido* b, std::uint32_t i) {
  ReglaDelBarrido* r = &b->reglas[i];
  flockfile(stdout);
  borrarProgreso();
  if (!r->borrador.empty()) {
    std::rename(r->borrador.c_str(), r->directorio.c_str());
  }
  std::fwrite(r->texto->bytes, 1, r->texto->longitud, stdout);
  leerNumeroDeAtractores(rutaEnDirectorio(r->directorio, NOMBRE_DE_METADATOS).c_str());
  std::fflush(stdout);
  esperarDesdeAhora(b, i + 1);
  funlockfile(stdout);
}

// The rules from `desde` on, one after another on the calling thread, with
// memory that runs out ending the program after the blocks before.
void barrerAqui(Barrido* b, std::uint32_t desde) {
  DiagramaDeAtractores* d = nullptr;
  for (std::uint32_t i = desde; i < NUMERO_DE_REGLAS; ++i) {
    if (!calcularRegla(b, i, &d) || !escribirRegla(b, i, &d)) {
      terminarSinMemoria(0);  // a std::bad_alloc of the standard library
    }
    b->reglas[i].terminada = true;
    imprimirRegla(b, i);
  }
  soltarDiagrama(&d);
}

}  // namespace

std::uint64_t memoriaDelBarrido(std::uint32_t longitud, std::uint32_t trabajadores) {
  const std::uint64_t nodos = std::uint64_t{1} << longitud;
  constexpr std::uint64_t porTrabajador = std::uint64_t{12} << 20;
  return trabajadores * (16 * nodos + porTrabajador) + 12 * nodos;
}

std::uint32_t calcularNumeroDeTrabajadores(std::uint32_t longitud, std::uint32_t nucleos, std::uint64_t memoria) {
  std::uint32_t trabajadores = std::clamp(nucleos, 1U, NUMERO_DE_REGLAS);
  while (trabajadores > 1 && memoriaDelBarrido(longitud, trabajadores) > memoria / FRACCION_DE_MEMORIA) {
    --trabajadores;
  }
  return trabajadores;
}

std::uint32_t calcularNumeroDeDiagramas(std::uint32_t longitud, std::uint32_t trabajadores, std::uint64_t memoria) {
  const std::uint32_t caben = calcularNumeroDeTrabajadores(longitud, NUMERO_DE_REGLAS, memoria);
  return std::max(trabajadores, std::min(trabajadores + DIAGRAMAS_DE_HOLGURA, caben));
}

void barrerReglas(std::uint32_t longitud, std::uint32_t trabajadores, std::uint32_t diagramas) {
  auto* b = new Barrido();
  b->longitud = longitud;
  for (std::uint32_t i = 0; i < NUMERO_DE_REGLAS; ++i) {
    b->reglas[i].regla = reglasPrimas[i];
    b->reglas[i].texto = nuevoTextoEnMemoria();
    b->reglas[i].preparada = false;
    b->reglas[i].terminada = false;
    b->reglas[i].fase = EN_ESPERA;
    b->reglas[i].avance = 0;
    b->reglas[i].aparcado = nullptr;
    b->pendiente[i] = true;
  }
  b->escritas = 0;
  b->hechas = 0;
  b->escribiendo = false;
  b->diagramas = 0;
  b->permitidos = std::clamp(diagramas, std::max(trabajadores, 1U), NUMERO_DE_REGLAS);
  b->libres = 0;
  b->abandonado = false;
  // Under an address-space limit (`ulimit -v`), two arenas, the main
  // thread's and one that the workers share, as on one core: the arena that
  // each thread would have takes 64 MiB of address space, which the limit
  // counts.
  if (espacioDeDireccionesLimitado()) {
    mallopt(M_ARENA_MAX, 2);
  }
  b->enCualquierOrden = sobraEspacio(longitud);
  flockfile(stdout);
  esperarDesdeAhora(b, 0);
  funlockfile(stdout);
  // Fewer workers when the system gives fewer threads; with none, or once
  // the workers give the sweep up, the rules left run here.
  std::uint32_t impresas = 0;
  {
    HilosDeTrabajo hilos;
    if (hilos.iniciar(std::max(trabajadores, 1U), [b](std::uint32_t) { trabajar(b); }) > 0) {
      while (impresas < NUMERO_DE_REGLAS && esperarRegla(b, impresas)) {
        imprimirRegla(b, impresas++);
      }
    }
    hilos.esperar();
  }
  for (std::uint32_t j = 0; j < b->libres; ++j) {
    liberarDiagramaDeAtractores(b->sinUso[j]);
  }
  barrerAqui(b, impresas);
  for (ReglaDelBarrido& r : b->reglas) {
    liberarTextoEnMemoria(r.texto);
  }
  delete b;
}

}  // namespace atractores::eca

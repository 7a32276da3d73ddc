#include "atractoresECA/barrido.h"

#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <iterator>
#include <mutex>
#include <vector>

#include "atractoresECA/diagramaDeAtractores.h"
#include "libAtractores/archivosDeResultados.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/progreso.h"
#include "libAtractores/recursos.h"
#include "libAtractores/textoEnMemoria.h"
#include "nucleo/reglasPrimas.h"

namespace atractores::eca {

namespace {

constexpr std::uint32_t NUMERO_DE_REGLAS = std::size(reglasPrimas);

// Room for "resultados/n24/r184.parcial" and its terminator.
constexpr std::size_t LONGITUD_DE_RUTA = 40;
constexpr const char* SUFIJO_DE_BORRADOR = ".parcial";

// What a rule's worker is doing, for the progress line.
enum Fase : int { EN_ESPERA, SUCESORES, ATRACTORES, ARCHIVOS };
constexpr const char* NOMBRES_DE_FASES[] = {nullptr, "sucesores", "atractores", "archivos"};

// One rule of the sweep. Its worker fills everything but `terminada`, which
// it sets under the sweep's mutex when the files are written; the main
// thread reads the rest only after that.
struct ReglaDelBarrido {
  std::int32_t regla;
  TextoEnMemoria* texto;            // owned; the rule's block up to its files' lines
  char directorio[LONGITUD_DE_RUTA];  // resultados/n<n>/r<regla>
  char borrador[LONGITUD_DE_RUTA];    // where the files went when not in `directorio`, else ""
  bool terminada;
  std::atomic<int> fase;
  std::atomic<std::uint64_t> avance;  // the search's position among the nodes
};

struct Barrido {
  std::uint32_t longitud;
  std::atomic<std::uint32_t> siguiente;  // the next rule to take
  std::uint32_t esperada;                 // the rule the console waits for; standard output held
  std::mutex mutex;
  std::condition_variable terminoUna;
  ReglaDelBarrido reglas[NUMERO_DE_REGLAS];
};

bool esDirectorio(const char* ruta) {
  struct stat estado {};
  return stat(ruta, &estado) == 0 && S_ISDIR(estado.st_mode);
}

// Makes the directories above the rule's and chooses where its files go:
// r<regla>.parcial when r<regla> does not exist and the draft directory can
// be had, r<regla> itself (created if need be) otherwise, a draft beside it
// removed. Returns that path.
const char* prepararDirectorio(ReglaDelBarrido* r, std::uint32_t longitud) {
  char delTamano[LONGITUD_DE_RUTA];
  std::snprintf(delTamano, sizeof delTamano, "%s/n%u", DIRECTORIO_DE_RESULTADOS, longitud);
  std::snprintf(r->directorio, sizeof r->directorio, "%s/n%u/r%d", DIRECTORIO_DE_RESULTADOS, longitud, r->regla);
  std::snprintf(r->borrador, sizeof r->borrador, "%s/n%u/r%d%s", DIRECTORIO_DE_RESULTADOS, longitud, r->regla,
                SUFIJO_DE_BORRADOR);
  mkdir(DIRECTORIO_DE_RESULTADOS, 0777);
  mkdir(delTamano, 0777);
  struct stat estado {};
  if (lstat(r->directorio, &estado) != 0 && errno == ENOENT &&
      (mkdir(r->borrador, 0777) == 0 || esDirectorio(r->borrador))) {
    return r->borrador;
  }
  // A draft beside an existing directory is what a killed run left before
  // another program wrote the rule: its result files go, and it with them.
  if (esDirectorio(r->borrador)) {
    for (const char* nombre : {NOMBRE_DE_NODOS_SIGUIENTES, NOMBRE_DE_NIVELES, NOMBRE_DE_METADATOS, NOMBRE_DE_VALORES}) {
      unlink(rutaEnDirectorio(r->borrador, nombre).c_str());
    }
    rmdir(r->borrador);
  }
  r->borrador[0] = '\0';
  mkdir(r->directorio, 0777);
  return r->directorio;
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

// A worker: takes rules until none is left. Its diagram is made for its
// first rule and reused for the others.
void trabajar(Barrido* b) {
  DiagramaDeAtractores* d = nullptr;
  for (;;) {
    const std::uint32_t i = b->siguiente.fetch_add(1);
    if (i >= NUMERO_DE_REGLAS) {
      break;
    }
    ReglaDelBarrido* r = &b->reglas[i];
    if (d == nullptr) {
      d = nuevoDiagramaDeAtractores(b->longitud);
    }
    cambiarFase(b, i, SUCESORES);
    establecerRegla(d, r->regla);
    calcularTransiciones(d);
    cambiarFase(b, i, ATRACTORES);
    calcularAtractoresOptimizandoMemoria(d, &r->avance);
    cambiarFase(b, i, ARCHIVOS);
    crearArchivosEn(d, prepararDirectorio(r, b->longitud), r->texto->flujo);
    reiniciarDiagramaDeAtractores(d);
    // The freed cycle arrays go back to the system, not to this worker's
    // arena, where they would stay resident beside the other workers' rules.
    // Under AddressSanitizer the allocator is the sanitizer's, and glibc's
    // trim would walk an arena that was never set up.
#if !defined(__SANITIZE_ADDRESS__)
    malloc_trim(0);
#endif
    {
      const std::lock_guard<std::mutex> guarda(b->mutex);
      r->terminada = true;
    }
    b->terminoUna.notify_all();
  }
  if (d != nullptr) {
    liberarDiagramaDeAtractores(d);
  }
}

// The console waits for rule `i` from now on; standard output held.
void esperarDesdeAhora(Barrido* b, std::uint32_t i) {
  b->esperada = i;
  if (i < NUMERO_DE_REGLAS) {
    empezarReglaEnProgreso(i + 1, NUMERO_DE_REGLAS, static_cast<std::uint64_t>(b->reglas[i].regla));
    dibujarFase(b, i);
  }
}

// Waits for rule `i` to be done, redrawing its search's share meanwhile.
void esperarRegla(Barrido* b, std::uint32_t i) {
  ReglaDelBarrido* r = &b->reglas[i];
  std::unique_lock<std::mutex> guarda(b->mutex);
  while (!r->terminada) {
    if (!progresoVisible()) {
      b->terminoUna.wait(guarda, [&] { return r->terminada; });
      continue;
    }
    guarda.unlock();
    flockfile(stdout);
    if (r->fase.load(std::memory_order_relaxed) == ATRACTORES) {
      avanzarProgreso(r->avance.load(std::memory_order_relaxed));
    }
    funlockfile(stdout);
    guarda.lock();
    b->terminoUna.wait_for(guarda, INTERVALO_DE_PROGRESO, [&] { return r->terminada; });
  }
}

// Rule `i`'s block: its directory under its own name, the block composed by
// its worker, the count read back, all of it out at once. Standard output
// is held meanwhile, so that an out-of-memory line comes after whole blocks.
void imprimirRegla(Barrido* b, std::uint32_t i) {
  ReglaDelBarrido* r = &b->reglas[i];
  flockfile(stdout);
  borrarProgreso();
  if (r->borrador[0] != '\0') {
    std::rename(r->borrador, r->directorio);
  }
  std::fwrite(r->texto->bytes, 1, r->texto->longitud, stdout);
  leerNumeroDeAtractores(rutaEnDirectorio(r->directorio, NOMBRE_DE_METADATOS).c_str());
  std::fflush(stdout);
  esperarDesdeAhora(b, i + 1);
  funlockfile(stdout);
}

}  // namespace

std::uint64_t memoriaDelBarrido(std::uint32_t longitud, std::uint32_t trabajadores) {
  const std::uint64_t nodos = std::uint64_t{1} << longitud;
  constexpr std::uint64_t porTrabajador = std::uint64_t{4} << 20;
  return trabajadores * (16 * nodos + porTrabajador) + 12 * nodos;
}

std::uint32_t calcularNumeroDeTrabajadores(std::uint32_t longitud, std::uint32_t nucleos, std::uint64_t memoria) {
  std::uint32_t trabajadores = std::clamp(nucleos, 1U, NUMERO_DE_REGLAS);
  while (trabajadores > 1 && memoriaDelBarrido(longitud, trabajadores) > memoria / FRACCION_DE_MEMORIA) {
    --trabajadores;
  }
  return trabajadores;
}

void barrerReglas(std::uint32_t longitud, std::uint32_t trabajadores) {
  auto* b = new Barrido();
  b->longitud = longitud;
  b->siguiente = 0;
  for (std::uint32_t i = 0; i < NUMERO_DE_REGLAS; ++i) {
    b->reglas[i].regla = reglasPrimas[i];
    b->reglas[i].texto = nuevoTextoEnMemoria();
    b->reglas[i].terminada = false;
    b->reglas[i].fase = EN_ESPERA;
    b->reglas[i].avance = 0;
  }
  flockfile(stdout);
  esperarDesdeAhora(b, 0);
  funlockfile(stdout);
  // Fewer workers when the system gives fewer threads; with none, the rules
  // run here.
  HilosDeTrabajo hilos;
  if (hilos.iniciar(trabajadores, [b](std::uint32_t) { trabajar(b); }) == 0) {
    trabajar(b);
  }
  for (std::uint32_t i = 0; i < NUMERO_DE_REGLAS; ++i) {
    esperarRegla(b, i);
    imprimirRegla(b, i);
  }
  hilos.esperar();
  for (ReglaDelBarrido& r : b->reglas) {
    liberarTextoEnMemoria(r.texto);
  }
  delete b;
}

}  // namespace atractores::eca

#include "filaDeRegla/reparto.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>

#include "libAtractores/idioma.h"
#include "libAtractores/memoria.h"
#include "libAtractores/recursos.h"
#include "nucleo/parada.h"

namespace atractores {

// What the workers and the caller share, under `cerrojo`.
struct RepartoDeTrabajos {
  std::mutex cerrojo;
  std::condition_variable avance;
  const std::vector<TrabajoDeRegla>* trabajos = nullptr;
  const std::vector<EstimacionDeTrabajo>* estimaciones = nullptr;
  std::uint32_t hilosEnTotal = 1;    // threads of the whole run
  double costoPendiente = 0;         // estimated cost of the jobs not finished
  std::vector<std::size_t> reparto;  // the jobs in the order handed out
  bool archivos = false;
  std::size_t siguiente = 0;       // the next entry of `reparto` to hand out
  std::vector<FilaDeTabla> filas;  // entry j = row of job j, once hecho[j]
  std::vector<char> hecho;
  std::vector<std::size_t> recienTerminadas;  // jobs finished since the last esperarAvance
  std::size_t entregadas = 0;     // rows handed back, in job order
  std::size_t terminadas = 0;     // jobs done, in whatever order
  std::uint64_t nodosHechos = 0;  // nodes of the jobs done
  int resultado = FILA_CALCULADA;  // the first row that was not FILA_CALCULADA: no more jobs are handed out
  std::string error;               // its line
  int trabajando = 0;              // workers still running
  const SolicitudDeParada* parada = solicitudDeParadaDelHilo();  // the caller's, which its workers take
  const bool recuperable = MemoriaRecuperable::activa();          // likewise
  HilosDeTrabajo trabajadores;
};

namespace {

// Counts a worker out when it ends, whether it returns or throws, so that
// the caller's wait ends too.
struct SalidaDeTrabajador {
  RepartoDeTrabajos* e;
  ~SalidaDeTrabajador() {
    std::lock_guard<std::mutex> guarda(e->cerrojo);
    --e->trabajando;
    e->avance.notify_all();
  }
};

void trabajar(RepartoDeTrabajos* e) {
  const SalidaDeTrabajador salida{e};
  const EnSolicitudDeParada parada(e->parada);
  // Memory that runs out on a worker of a recoverable caller ends the worker
  // (its diagrams freed) and is thrown by terminarReparto.
  std::optional<MemoriaRecuperable> memoria;
  if (e->recuperable) {
    memoria.emplace();
  }
  DiagramasDeTrabajador* t = nuevoTrabajador();
  const std::unique_ptr<DiagramasDeTrabajador, void (*)(DiagramasDeTrabajador*)> liberar(t, liberarTrabajador);
  while (true) {
    std::size_t j = 0;
    TrabajoDeRegla trabajo;
    {
      std::unique_lock<std::mutex> guarda(e->cerrojo);
      if (e->resultado != FILA_CALCULADA || e->siguiente >= e->reparto.size() || seDebeParar(e->parada)) {
        break;
      }
      j = e->reparto[e->siguiente++];
      trabajo = (*e->trabajos)[j];
      const EstimacionDeTrabajo& estimacion = (*e->estimaciones)[j];
      trabajo.hilos = estimacion.exclusivo ? repartirHilos(estimacion.costo, e->costoPendiente, e->hilosEnTotal) : 1;
    }
    FilaDeTabla fila{};
    std::string error;
    const int correcto = calcularFila(t, trabajo, e->archivos, &fila, &error);
    std::lock_guard<std::mutex> guarda(e->cerrojo);
    e->filas[j] = std::move(fila);
    e->hecho[j] = 1;
    if (correcto != FILA_CON_ERROR_INTERNO) {
      e->recienTerminadas.push_back(j);
    }
    ++e->terminadas;
    e->costoPendiente -= (*e->estimaciones)[j].costo;
    e->nodosHechos += nodosDeTrabajo(trabajo);
    if (correcto != FILA_CALCULADA && e->resultado == FILA_CALCULADA) {
      e->resultado = correcto;
      e->error = error;
    }
    e->avance.notify_all();
  }
}

// "1 h 02 min", "3 min 05 s", "12.3 s".
std::string escribirDuracion(double segundos) {
  // Past this, an estimate says nothing more (and would pass an int's hours).
  constexpr double HORAS_MAXIMAS = 99999;
  if (!(segundos < HORAS_MAXIMAS * 3600)) {
    return enIdioma("más de 99999 h", "over 99999 h");
  }
  char texto[64];
  if (!(segundos > 0)) {
    segundos = 0;
  }
  if (segundos >= 3600) {
    std::snprintf(texto, sizeof texto, "%d h %02d min", static_cast<int>(segundos / 3600),
                  static_cast<int>(segundos / 60) % 60);
  } else if (segundos >= 60) {
    std::snprintf(texto, sizeof texto, "%d min %02d s", static_cast<int>(segundos / 60),
                  static_cast<int>(segundos) % 60);
  } else {
    std::snprintf(texto, sizeof texto, "%.1f s", segundos);
  }
  return texto;
}

}  // namespace

std::uint32_t repartirHilos(double costo, double costoPendiente, std::uint32_t hilosEnTotal) {
  if (hilosEnTotal <= 1 || !(costoPendiente > costo)) {
    return std::max(1U, hilosEnTotal);
  }
  const double parte = std::round(static_cast<double>(hilosEnTotal) * costo / costoPendiente);
  return static_cast<std::uint32_t>(std::clamp(parte, 1.0, static_cast<double>(hilosEnTotal)));
}

std::vector<std::size_t> ordenarPorCosto(const std::vector<EstimacionDeTrabajo>& estimaciones) {
  std::vector<std::size_t> reparto(estimaciones.size());
  for (std::size_t j = 0; j < reparto.size(); ++j) {
    reparto[j] = j;
  }
  std::stable_sort(reparto.begin(), reparto.end(),
                   [&](std::size_t a, std::size_t b) { return estimaciones[a].costo > estimaciones[b].costo; });
  return reparto;
}

RepartoDeTrabajos* iniciarReparto(const std::vector<TrabajoDeRegla>& trabajos,
                                  const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos,
                                  std::uint32_t hilosEnTotal, bool archivos, std::vector<FilaDeTabla> filasHechas,
                                  std::vector<char> hechas) {
  RepartoDeTrabajos* e = new RepartoDeTrabajos;
  e->trabajos = &trabajos;
  e->estimaciones = &estimaciones;
  e->hilosEnTotal = hilosEnTotal;
  e->archivos = archivos;
  e->filas.resize(trabajos.size());
  e->hecho.assign(trabajos.size(), 0);
  if (!hechas.empty()) {
    e->filas = std::move(filasHechas);
    e->hecho = std::move(hechas);
  }
  for (const std::size_t j : ordenarPorCosto(estimaciones)) {
    if (e->hecho[j] == 0) {
      e->reparto.push_back(j);
      e->costoPendiente += estimaciones[j].costo;
    } else {
      ++e->terminadas;
    }
  }
  for (std::uint32_t h = 0; h < hilos; ++h) {
    std::lock_guard<std::mutex> guarda(e->cerrojo);
    if (e->trabajadores.iniciar(1, [e](std::uint32_t) { trabajar(e); }) == 0) {
      // No room for one more thread: the run goes on with those there are.
      if (e->trabajadores.cuantos() == 0) {
        std::fprintf(stderr, "%s", enIdioma("No se pudo crear ningún hilo de trabajo.\n",
                                            "Not one worker thread could be created.\n"));
        std::exit(ESTADO_SIN_MEMORIA);
      }
      std::fprintf(stderr,
                   enIdioma("Solo se pudieron crear %zu de los %u hilos de trabajo.\n",
                            "Only %zu of the %u worker threads could be created.\n"),
                   e->trabajadores.cuantos(),
                   hilos);
      break;
    }
    ++e->trabajando;
  }
  return e;
}

void esperarAvance(RepartoDeTrabajos* e, std::uint32_t milisegundos, AvanceDeReparto* avance) {
  std::unique_lock<std::mutex> guarda(e->cerrojo);
  e->avance.wait_for(guarda, std::chrono::milliseconds(milisegundos));
  avance->filas.clear();
  avance->recienTerminadas.clear();
  for (const std::size_t j : e->recienTerminadas) {
    avance->recienTerminadas.push_back(e->filas[j]);
  }
  e->recienTerminadas.clear();
  while (e->entregadas < e->hecho.size() && e->hecho[e->entregadas] != 0 &&
         e->resultado != FILA_CON_ERROR_INTERNO) {
    avance->filas.push_back(std::move(e->filas[e->entregadas++]));
  }
  avance->terminadas = e->terminadas;
  avance->nodosHechos = e->nodosHechos;
  avance->terminado = e->trabajando == 0;
}

void detenerReparto(RepartoDeTrabajos* e, int resultado, const std::string& error) {
  std::lock_guard<std::mutex> guarda(e->cerrojo);
  if (e->resultado == FILA_CALCULADA) {
    e->resultado = resultado;
    e->error = error;
  }
}

int terminarReparto(RepartoDeTrabajos* e, std::string* error) {
  // What a worker threw reaches the caller once all are joined.
  const std::unique_ptr<RepartoDeTrabajos> reparto(e);
  e->trabajadores.esperar();
  *error = e->error;
  return e->resultado;
}

std::string componerProgreso(std::size_t hechas, std::size_t total, double transcurrido, std::uint64_t nodosHechos,
                             std::uint64_t nodosTotales) {
  std::string linea = enIdioma("regla ", "rule ") + std::to_string(hechas) + enIdioma(" de ", " of ") +
                      std::to_string(total) + " · " + escribirDuracion(transcurrido) +
                      enIdioma(" transcurridos", " elapsed");
  if (nodosHechos > 0 && nodosHechos < nodosTotales) {
    const double restante =
        transcurrido * static_cast<double>(nodosTotales - nodosHechos) / static_cast<double>(nodosHechos);
    linea += enIdioma(" · quedan unos ", " · about ") + escribirDuracion(restante) + enIdioma("", " left");
  }
  return linea;
}

}  // namespace atractores

// The scheduler of many jobs on one machine, shared by espacioDeReglas's
// sweep and the Python module's table: K workers take the jobs costliest
// first, each with a diagram of its own that it keeps from rule to rule
// while the size stays; a census that can share its rule gets its share of
// the threads as it starts (repartirHilos); the rows come back in job order
// as soon as the rows before them are done. The caller's thread waits in
// esperarAvance and does with the rows what it will (print them, hand them
// to Python); the cluster command hands out the same order and estimates to
// its workers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filaDeRegla/estimaciones.h"

namespace atractores {

// The order in which the jobs are handed out: indices into `estimaciones`,
// the costliest first, so that no long rule starts last and runs alone;
// jobs of equal cost keep their order.
std::vector<std::size_t> ordenarPorCosto(const std::vector<EstimacionDeTrabajo>& estimaciones);

// The threads of a census that can share its rule, handed out while the
// jobs not yet finished (this one included) are estimated at
// `costoPendiente`: its share of `hilosEnTotal`, rounded, at least 1 and at
// most all of them (all of them for the last job, or when the costs are
// unknown). Rules side by side on one thread each are the cheaper way to
// fill the cores (rule 30 at n = 28: 0.88 s of CPU on one thread, 3.3 s on
// fifteen, for 3.4 times the speed), so a rule gets more only as far as its
// cost is a larger part of what is left: the 88 classes run one thread a
// rule, a list of ring sizes gives the largest most of the threads, and the
// rules that finish last take the threads the others leave. Cannot fail.
std::uint32_t repartirHilos(double costo, double costoPendiente, std::uint32_t hilosEnTotal);

// A run of jobs under way. iniciarReparto starts `hilos` workers (fewer,
// after a line on standard error, when the system gives no more; none ends
// the program with ESTADO_SIN_MEMORIA after its line) over `trabajos`, which
// with `estimaciones` must outlive the run; `hilosEnTotal` are the threads
// that the censuses share. A worker stops taking jobs after the first row
// that is not FILA_CALCULADA, or once the stop request of the thread that
// started the run (nucleo/parada.h), which every census of the run looks
// at, is made. `hechas`, when not empty, holds one entry per job: the rows
// already done (a resumed run's), with `filasHechas` their rows; those jobs
// are not run again, and their rows are handed back in job order like the
// others.
struct RepartoDeTrabajos;
RepartoDeTrabajos* iniciarReparto(const std::vector<TrabajoDeRegla>& trabajos,
                                  const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos,
                                  std::uint32_t hilosEnTotal, bool archivos, std::vector<FilaDeTabla> filasHechas = {},
                                  std::vector<char> hechas = {});

// What esperarAvance hands back: the rows finished since the last call that
// follow the rows already handed back, in job order (none after a census's
// internal error); a copy of every row finished since the last call, in the
// order they finished (for a draft that keeps each as soon as it is done;
// never one that failed a census's check); the jobs and nodes done in any
// order, and whether every worker has stopped (then no more rows will come).
struct AvanceDeReparto {
  std::vector<FilaDeTabla> filas;
  std::vector<FilaDeTabla> recienTerminadas;
  std::size_t terminadas = 0;
  std::uint64_t nodosHechos = 0;
  bool terminado = false;
};

// Waits until a job ends or `milisegundos` pass, then fills `*avance`.
void esperarAvance(RepartoDeTrabajos* r, std::uint32_t milisegundos, AvanceDeReparto* avance);

// No more jobs are handed out: the run ends with `resultado` (not
// FILA_CALCULADA) and its line, unless a row already ended it otherwise.
void detenerReparto(RepartoDeTrabajos* r, int resultado, const std::string& error);

// Joins the workers and frees the run. Returns FILA_CALCULADA when every
// job gave its row, or the first other result, with `*error` set to its
// line. Call it once esperarAvance has said `terminado`.
int terminarReparto(RepartoDeTrabajos* r, std::string* error);

// The progress line of a run, without newline: "regla 12 de 256 · 3.1 s
// transcurridos · quedan unos 40.2 s", the estimate from the nodes done
// against those of all jobs (left out while none or all are done); a time
// past 99999 h (or infinite) is written "más de 99999 h".
std::string componerProgreso(std::size_t hechas, std::size_t total, double transcurrido, std::uint64_t nodosHechos,
                             std::uint64_t nodosTotales);

}  // namespace atractores

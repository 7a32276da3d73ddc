// The sweep of espacioDeReglas: every (size, rule) of the command line is a
// job; K workers take jobs in order, each with a diagram of its own that it
// keeps from rule to rule while the size stays, and the rows go out in job
// order as soon as the rows before them are done.
//
// Memory: each worker holds one diagram, 16 bytes per node for successors
// and levels, and 12 more for the figures (about 28 bytes per node, 448 MiB
// at n = 24); a rule with many attractors also holds one small array per
// attractor (the identity, with every node a fixed point, some 100 bytes per
// node more). Each job's peak is estimated from the same rule on a small
// lattice; K workers are counted with the K largest.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "espacioDeReglas/cifras.h"
#include "espacioDeReglas/opciones.h"

namespace atractores::life {
struct DiagramaDeAtractoresBidimensional;
}

namespace atractores::espacio {

struct TrabajoDeRegla {
  Reticula reticula;
  std::uint32_t tamano;          // n, or L
  std::uint32_t regla;           // ring: the rule number
  ReglaTotalistica totalistica;  // torus: the rule
  std::uint32_t hilos = 1;       // threads inside the rule (the census only)
  Motor motor = Motor::automatico;
};

// Whether the census computes the job's row (else the diagram does).
bool usaCenso(const TrabajoDeRegla& trabajo, bool archivos);

// Peak bytes of a job's census, torus or ring, which do not depend on the
// rule. Cannot fail.
std::uint64_t estimarMemoriaDeCensoDeTrabajo(const TrabajoDeRegla& trabajo);

// Every job of the options: sizes ascending, and for each size the rules in
// the options' order.
std::vector<TrabajoDeRegla> listarTrabajos(const OpcionesDeEspacio& o);

// What a job will cost, estimated from the same rule on a small lattice
// (a ring of up to 12 cells, a torus of up to 4 x 4): its attractors and
// cyclic nodes per node, scaled to the job's size.
struct EstimacionDeTrabajo {
  double costo;         // in units of the time of one node of a plain rule
  std::uint64_t bytes;  // peak memory of the worker while it runs the job
  bool exclusivo;       // a census that can share its rule among threads
};

// Rings from this size up are censused with the threads that the workers
// leave over inside each rule (all of them for a rule alone); smaller ones
// on one thread per rule.
inline constexpr std::uint32_t ANILLO_DE_HILOS_INTERNOS = 25;
std::vector<EstimacionDeTrabajo> estimarTrabajos(const std::vector<TrabajoDeRegla>& trabajos);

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

// Bytes that `hilos` workers may hold at once: the `hilos` largest jobs.
std::uint64_t estimarMemoria(const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos);

// The workers to use: o.hilos when given, else the cores, never more than
// the jobs, lowered while the estimate passes half of `memoriaFisica`. A
// line on standard error says so when the default is lowered, or when the
// given number passes that half.
std::uint32_t elegirHilos(const OpcionesDeEspacio& o, const std::vector<EstimacionDeTrabajo>& estimaciones,
                          std::uint32_t nucleos, std::uint64_t memoriaFisica);

// The row of one job, FilaDeTabla with its classes of attractors, computed
// by the job's engine (the diagram on the worker's record, or the census
// with trabajo.hilos threads). With `archivos` the rule's four files are
// written first. Returns FILA_CALCULADA; FILA_SIN_ARCHIVOS, the row complete,
// with `*error` set when a result file cannot be created or written whole;
// or FILA_CON_ERROR_INTERNO, with no row and `*error` set, when one of the
// census's checks fails.
inline constexpr int FILA_CALCULADA = 1;
inline constexpr int FILA_SIN_ARCHIVOS = 0;
inline constexpr int FILA_CON_ERROR_INTERNO = 3;
// The exit status of espacioDeReglas after an internal error.
inline constexpr int ESTADO_ERROR_INTERNO = 3;
struct DiagramasDeTrabajador;
DiagramasDeTrabajador* nuevoTrabajador();
int calcularFila(DiagramasDeTrabajador* t, const TrabajoDeRegla& trabajo, bool archivos, FilaDeTabla* fila,
                 std::string* error);
void liberarTrabajador(DiagramasDeTrabajador* t);

// The diagram of a Life-like rule on the record's torus: successors,
// attractors and levels, as the ring's calcularDiagramaDeAtractores gives
// them for a ring.
void calcularDiagramaTotalistico(life::DiagramaDeAtractoresBidimensional* d, ReglaTotalistica regla);

// The progress line of a sweep, without newline: "regla 12 de 256 · 3.1 s
// transcurridos · quedan unos 40.2 s", the estimate from the nodes done
// against those of all jobs (left out while none or all are done); a time
// past 99999 h (or infinite) is written "más de 99999 h".
std::string componerProgreso(std::size_t hechas, std::size_t total, double transcurrido, std::uint64_t nodosHechos,
                             std::uint64_t nodosTotales);

// Runs the jobs with `hilos` workers, the costliest first, writing the table
// in job order on `consola` and, when they are not nullptr, on `csv` and the
// classes of attractors on `cuencas`; progress on standard error when
// `progreso`. Returns 1, or 0 after one line on standard error when a result
// file could not be written (no job is handed out after that; the rows done
// are kept), or FILA_CON_ERROR_INTERNO after the line of a census whose
// check failed (no row is written after that).
int ejecutarBarrido(const OpcionesDeEspacio& o, const std::vector<TrabajoDeRegla>& trabajos,
                    const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos, std::FILE* consola,
                    std::FILE* csv, std::FILE* cuencas, bool progreso);

}  // namespace atractores::espacio

// The row of one rule: the floor under the tools (espacioDeReglas, the
// Python module and its cluster command) that turns a job, a rule and a
// lattice size, into the row of the rule-space table. It holds the job and
// row records, the choice of the engine that computes a row (the census
// without per-node arrays, or the whole diagram in memory), the row itself,
// the cost estimates and the scheduler of many jobs (estimaciones.h,
// reparto.h), the figures of a diagram (cifras.h), the CSV of the rows
// (csv.h) and the check of a result directory against the rule its name
// gives (reglaDelDirectorio.h). The rule of either kind, its lattice and its
// census are the core's (nucleo/regla.h).
//
// The diagram in memory that the row calls is that of the programs: the
// ring's eca::DiagramaDeAtractores and the torus's
// life::DiagramaDeAtractoresBidimensional stay in the program folders,
// in the diagram libraries atractoresECALib and atractoresLifeLib, because
// the programs own them: their records, fields and steps are the programs'
// specified interface, and a row computed here must be exactly the diagram
// those programs write. This floor only calls them.
//
// Walking a size from a tool into the census: the tool's value goes into
// TrabajoDeRegla, calcularFila hands it to the core's censarRegla (or to a
// diagram library), and nothing on the way calls back up into a tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "filaDeRegla/cifras.h"
#include "nucleo/regla.h"

namespace atractores {

// Which engine computes a row: the diagram in memory (every node's
// successor and level, 28 bytes a node; the only one that writes result
// files), or the census (no array per node: on the torus
// nucleo/censoToroidal.h, 36 bytes per class of nodes under its
// symmetries; on the ring one of two). `automatico` takes the census, which
// is faster at every size on both lattices (see docs/censo.md), unless the
// result files are asked for. On the ring, `marcas` is the census with one
// mark per node (nucleo/censoAnular.h, 2^n / 8 bytes, n up to
// LONGITUD_MAXIMA_DEL_CENSO) and `sinMarcas` the census without them
// (nucleo/censoAnularSinMarcas.h, its tables only, n up to
// LONGITUD_MAXIMA_SIN_MARCAS); `censo` and `automatico` take the marks up to
// ANILLO_MAYOR_CON_MARCAS cells while they fit in half the memory this
// process may use, and the census without marks past that: it takes
// 1.15 to 1.3 times the marks' CPU over the 88 classes (2 times for rule 30
// on one thread, the same on 12), and leaves every core a rule of its own
// where the marks (1 GiB a rule at n = 33, 16 GiB at 37) would not.
enum class Motor { automatico, diagrama, censo, marcas, sinMarcas };
inline constexpr std::uint32_t ANILLO_MAYOR_CON_MARCAS = 32;

// One job: a rule on the lattice of its kind at one size.
struct TrabajoDeRegla {
  Regla regla;
  std::uint32_t tamano;     // n, or L
  std::uint32_t hilos = 1;  // threads inside the rule (the census only)
  Motor motor = Motor::automatico;
  // Also each class of attractors with its representative
  // (FilaDeTabla::representantes): the diagram's on both lattices, the
  // ring's census; the torus's census does not give them (its classes of
  // nodes are under rotations and reflections too, not the translations
  // alone), so on the torus `automatico` takes the diagram up to its sizes.
  bool representantes = false;
};

// The job's lattice and its nodes, 2^cells.
Reticula reticulaDeTrabajo(const TrabajoDeRegla& trabajo);
std::uint64_t nodosDeTrabajo(const TrabajoDeRegla& trabajo);

// Every job of the sizes `tamanoMinimo` to `tamanoMaximo` (both included)
// and the rules: sizes ascending, and for each size the rules in the order
// given, one thread each, by `motor`.
std::vector<TrabajoDeRegla> listarTrabajos(std::uint32_t tamanoMinimo, std::uint32_t tamanoMaximo,
                                           const std::vector<Regla>& reglas, Motor motor);

// Whether the census computes the job's row (else the diagram does).
bool usaCenso(const TrabajoDeRegla& trabajo, bool archivos);

// Whether the job's engine gives the representatives it asks for: false
// for the torus's census only (it groups nodes under the torus's rotations
// and reflections too); both ring censuses give them.
bool daRepresentantes(const TrabajoDeRegla& trabajo, bool archivos);

// Whether the job's census is the ring's without marks (see Motor).
bool usaCensoSinMarcas(const TrabajoDeRegla& trabajo);

// Peak bytes of a job's census, torus or ring, which do not depend on the
// rule. Cannot fail.
std::uint64_t estimarMemoriaDeCensoDeTrabajo(const TrabajoDeRegla& trabajo);

// The row of one job, FilaDeTabla with its classes of attractors, computed
// by the job's engine (the diagram on the worker's record, or the census
// with trabajo.hilos threads), with the representatives when the job asks
// for them (a job whose engine cannot give them fails as an internal error). With `archivos` the rule's four files are
// written first. Returns FILA_CALCULADA; FILA_SIN_ARCHIVOS, the row complete,
// with `*error` set when a result file cannot be created or written whole;
// or FILA_CON_ERROR_INTERNO, with no row and `*error` set, when one of the
// census's checks fails.
inline constexpr int FILA_CALCULADA = 1;
inline constexpr int FILA_SIN_ARCHIVOS = 0;
inline constexpr int FILA_CON_ERROR_INTERNO = 3;

// The row of a job from its census (the figures, its name and class; the
// seconds are the caller's): the classes are moved out of `*censo`. Cannot
// fail.
void llenarFilaDeCenso(const TrabajoDeRegla& trabajo, CensoDeRegla* censo, FilaDeTabla* fila);

// A worker's diagrams, one per lattice, kept from job to job while the size
// stays, and the figures' work arrays. nuevoTrabajador allocates nothing
// else; liberarTrabajador frees it all.
struct DiagramasDeTrabajador;
DiagramasDeTrabajador* nuevoTrabajador();
int calcularFila(DiagramasDeTrabajador* t, const TrabajoDeRegla& trabajo, bool archivos, FilaDeTabla* fila,
                 std::string* error);
void liberarTrabajador(DiagramasDeTrabajador* t);

// The arrays of a job's whole diagram in memory (its size up to
// tamanoMaximoDelDiagrama), taken from the diagram's record: every node's
// successor and level, and the attractors' nodes back to back in the
// record's order with each attractor's period. The three arrays are
// allocated with reservarMemoria and belong to the caller, who frees each
// with std::free. Ends the program like reservarMemoria when memory is not
// there.
struct ArreglosDeDiagrama {
  std::uint32_t celdas;
  std::uint64_t numeroDeNodos;
  std::uint64_t* sucesores;
  std::uint64_t* niveles;
  std::uint64_t* nodosEnAtractores;
  std::uint64_t numeroDeNodosEnAtractores;
  std::vector<std::uint64_t> periodos;  // one per attractor
};
ArreglosDeDiagrama calcularArreglosDeDiagrama(const TrabajoDeRegla& trabajo);

}  // namespace atractores

// atractores._nucleo: the C++ core as seen from Python. Thin on purpose: the
// options, the job list and its order, the row and its CSV text are those of
// espacioDeReglas (espacioDeReglas/barrido.h, tabla.h), the diagrams those of
// the two in-memory programs, the directory reader and its checks those of
// resumenDeAtractores; the package atractores (__init__.py) builds its
// records and its DataFrame on top.
//
// The interpreter is never ended from here. The core ends the process when
// an allocation fails (reservarMemoria), so every call first checks its
// input the way the tools do (the same lines, raised as ValueError) and its
// estimated memory against what the process may still allocate
// (memoriaDisponible), and raises MemoryError when it does not fit. The
// interpreter's lock is released while the core runs.
//
// Arrays reach numpy without copying: the diagram's successors, levels and
// attractor nodes are taken from the core's record, the reader's arrays from
// its record, each handed to numpy with the std::free that releases it.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "atractoresECA/diagramaDeAtractores.h"
#include "atractoresLife/diagramaDeAtractores.h"
#include "espacioDeReglas/barrido.h"
#include "espacioDeReglas/opciones.h"
#include "espacioDeReglas/tabla.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/lectorDeResultados.h"
#include "libAtractores/lineaDeFalla.h"
#include "libAtractores/memoria.h"
#include "libAtractores/recursos.h"
#include "resumenDeAtractores/reglaDelDirectorio.h"

namespace py = pybind11;
using namespace atractores;
using namespace atractores::espacio;

namespace {

// Up to this many cells a job cannot hold enough memory to matter (2^16
// nodes: a few MiB at most), and its estimate, which runs the rule itself
// at that size, would double its cost.
constexpr std::uint32_t CELDAS_SIN_ESTIMACION = 16;

// The options of espacioDeReglas from a Python list of arguments (without
// the program's name). Raises ValueError with the tool's own line.
OpcionesDeEspacio leerArgumentos(const std::vector<std::string>& argumentos) {
  std::vector<const char*> argv{"espacioDeReglas"};
  for (const std::string& a : argumentos) {
    argv.push_back(a.c_str());
  }
  OpcionesDeEspacio o;
  std::string error;
  if (leerOpciones(static_cast<int>(argv.size()), argv.data(), &o, &error) != 1) {
    throw py::value_error(error);
  }
  return o;
}

std::uint32_t celdasDeTrabajo(const TrabajoDeRegla& t) {
  return t.reticula == Reticula::anillo ? t.tamano : t.tamano * t.tamano;
}

std::string nombreDeRegla(const TrabajoDeRegla& t) {
  return t.reticula == Reticula::anillo ? std::to_string(t.regla) : nombreDeReglaTotalistica(t.totalistica);
}

// The one job of a lattice, size and rule, checked as espacioDeReglas
// checks its command line; with `diagrama`, the job takes the diagram in
// memory (--motor diagrama), which stops at n = 24 and L = 5.
TrabajoDeRegla leerTrabajo(const std::string& reticula, std::uint32_t tamano, const std::string& regla,
                           bool diagrama = false) {
  std::vector<std::string> argumentos;
  if (reticula == "anillo") {
    argumentos = {std::to_string(tamano), "--reglas", regla};
    if (diagrama) {
      argumentos.insert(argumentos.end(), {"--motor", "diagrama"});
    }
  } else if (reticula == "toro") {
    argumentos = {"--toro", std::to_string(tamano), "--regla", regla};
    if (diagrama) {
      argumentos.insert(argumentos.end(), {"--motor", "diagrama"});
    }
  } else {
    throw py::value_error("Retícula no válida: " + reticula + " (anillo o toro).");
  }
  const OpcionesDeEspacio o = leerArgumentos(argumentos);
  const std::vector<TrabajoDeRegla> trabajos = listarTrabajos(o);
  if (trabajos.size() != 1) {
    throw py::value_error("Se esperaba una sola regla: " + regla + ".");
  }
  return trabajos[0];
}

// Raises MemoryError when `bytes` passes what the process may still take.
void exigirMemoria(std::uint64_t bytes) {
  const std::uint64_t disponible = memoriaDisponible();
  if (disponible != 0 && bytes > disponible) {
    const std::string linea = "No hay memoria suficiente: se necesitan unos " + std::to_string(bytes) +
                              " bytes y quedan " + std::to_string(disponible) + ".";
    PyErr_SetString(PyExc_MemoryError, linea.c_str());
    throw py::error_already_set();
  }
}

// The job's estimated peak, checked against the memory left. `extraPorNodo`
// adds what the caller keeps per node beyond the row's own arrays.
void exigirMemoriaDeTrabajo(const TrabajoDeRegla& t, std::uint64_t extraPorNodo) {
  if (celdasDeTrabajo(t) <= CELDAS_SIN_ESTIMACION) {
    return;
  }
  // A census's memory does not depend on the rule; a diagram's is measured
  // on a small lattice in a millisecond or so, so the lock stays.
  const std::uint64_t bytes =
      usaCenso(t, false) ? estimarMemoriaDeCensoDeTrabajo(t) : estimarTrabajos({t})[0].bytes;
  exigirMemoria(bytes + extraPorNodo * (std::uint64_t{1} << celdasDeTrabajo(t)));
}

// An array of `n` entries that numpy owns from now on: `datos` is freed with
// std::free when the last view of it goes.
template <typename T>
py::array_t<T> entregarANumpy(T* datos, std::uint64_t n) {
  py::capsule liberar(datos, [](void* p) { std::free(p); });
  return py::array_t<T>({static_cast<py::ssize_t>(n)}, {static_cast<py::ssize_t>(sizeof(T))}, datos, liberar);
}

// A worker's diagrams, kept from row to row as espacioDeReglas's workers
// keep theirs, so that a run of rules of one size allocates them once. One
// thread at a time: a second caller waits.
struct Trabajador {
  DiagramasDeTrabajador* diagramas = nuevoTrabajador();
  std::mutex cerrojo;
  Trabajador() = default;
  Trabajador(const Trabajador&) = delete;
  Trabajador& operator=(const Trabajador&) = delete;
  ~Trabajador() { liberarTrabajador(diagramas); }
};

// The row as a dict whose keys are the CSV's columns, plus "clases", the
// classes of attractors as (period, basin, attractors, highest level,
// garden-of-Eden states) in the row's order, and "csv", the row's line of
// the CSV without its newline, and "cuencas_csv", the lines of its classes
// in the CSV of --cuencas-csv, without the last newline.
py::dict filaComoDiccionario(const FilaDeTabla& f) {
  std::string linea = escribirFilaCsv(f);
  linea.pop_back();
  py::dict d;
  d["n"] = f.tamano;
  d["regla"] = f.regla;
  d["clase"] = f.clase;
  d["tamano_clase"] = f.tamanoDeClase;
  d["atractores"] = f.atractores;
  d["orbitas"] = f.orbitas;
  d["nodos_en_atractores"] = f.nodosEnAtractores;
  d["jardin_eden"] = f.jardinesDelEden;
  d["nivel_maximo"] = f.nivelMaximo;
  d["cuenca_mayor"] = f.cuencaMayor;
  d["fraccion_cuenca_mayor"] = f.fraccionDeCuencaMayor;
  d["grado_entrada_maximo"] = f.gradoDeEntradaMaximo;
  d["segundos"] = f.segundos;
  d["espectro"] = f.espectro;
  py::list clases;
  for (const ClaseDeAtractores& c : f.clases) {
    clases.append(py::make_tuple(c.periodo, c.cuenca, c.atractores, c.nivelMaximo, c.jardinesDelEden));
  }
  d["clases"] = py::tuple(clases);
  d["csv"] = linea;
  std::string deClases = escribirFilasDeCuencasCsv(f);
  if (!deClases.empty()) {
    deClases.pop_back();
  }
  d["cuencas_csv"] = deClases;
  return d;
}

py::dict calcularFilaDeTrabajo(Trabajador* t, const std::string& reticula, std::uint32_t tamano,
                               const std::string& regla, std::uint32_t hilos) {
  TrabajoDeRegla trabajo = leerTrabajo(reticula, tamano, regla);
  trabajo.hilos = std::max<std::uint32_t>(1, std::min(hilos, HILOS_MAXIMOS));
  exigirMemoriaDeTrabajo(trabajo, 0);
  FilaDeTabla fila{};
  std::string error;
  int resultado = FILA_CALCULADA;
  {
    py::gil_scoped_release sinCerrojo;
    std::lock_guard<std::mutex> guarda(t->cerrojo);
    resultado = calcularFila(t->diagramas, trabajo, false, &fila, &error);
  }
  if (resultado == FILA_CON_ERROR_INTERNO) {
    throw std::runtime_error(error);
  }
  return filaComoDiccionario(fila);
}

// Every job of the arguments in row order, each with its estimate, and the
// order in which to hand them out.
py::tuple planificar(const std::vector<std::string>& argumentos) {
  const OpcionesDeEspacio o = leerArgumentos(argumentos);
  const std::vector<TrabajoDeRegla> trabajos = listarTrabajos(o);
  std::vector<EstimacionDeTrabajo> estimaciones;
  std::vector<std::size_t> reparto;
  {
    py::gil_scoped_release sinCerrojo;
    estimaciones = estimarTrabajos(trabajos);
    reparto = ordenarPorCosto(estimaciones);
  }
  py::list lista;
  for (std::size_t j = 0; j < trabajos.size(); ++j) {
    py::dict d;
    d["reticula"] = trabajos[j].reticula == Reticula::anillo ? "anillo" : "toro";
    d["tamano"] = trabajos[j].tamano;
    d["regla"] = nombreDeRegla(trabajos[j]);
    d["nodos"] = std::uint64_t{1} << celdasDeTrabajo(trabajos[j]);
    d["costo"] = estimaciones[j].costo;
    d["bytes"] = estimaciones[j].bytes;
    lista.append(d);
  }
  return py::make_tuple(lista, reparto);
}

// The threads that espacioDeReglas would use for these jobs (with its line
// on standard error when it lowers them): `hilos` 0 for the default.
std::uint32_t elegirHilosDeArgumentos(const std::vector<std::string>& argumentos, const std::vector<std::uint64_t>& bytes,
                                      std::uint32_t hilos) {
  OpcionesDeEspacio o = leerArgumentos(argumentos);
  o.hilos = hilos;
  std::vector<EstimacionDeTrabajo> estimaciones;
  for (const std::uint64_t b : bytes) {
    estimaciones.push_back({0, b, false});
  }
  return elegirHilos(o, estimaciones, nucleosDisponibles(), memoriaDisponible());
}

// The whole diagram of one rule, its arrays taken from the core's record.
py::dict calcularDiagrama(const std::string& reticula, std::uint32_t tamano, const std::string& regla) {
  const TrabajoDeRegla trabajo = leerTrabajo(reticula, tamano, regla, true);
  // The basins: 4 bytes per node beyond the row's own estimate.
  exigirMemoriaDeTrabajo(trabajo, sizeof(std::uint32_t));
  std::uint64_t numeroDeNodos = 0;
  std::uint64_t* sucesores = nullptr;
  std::uint64_t* niveles = nullptr;
  std::uint64_t* nodos = nullptr;
  std::uint64_t numeroDeNodosEnAtractores = 0;
  std::uint64_t numeroDeAtractores = 0;
  std::uint64_t* periodos = nullptr;
  std::uint64_t* inicios = nullptr;
  std::uint32_t* cuencas = nullptr;
  {
    py::gil_scoped_release sinCerrojo;
    // Takes the arrays out of a finished record of either lattice, which is
    // then freed without them.
    auto tomar = [&](auto* d) {
      numeroDeNodos = d->numeroDeNodos;
      sucesores = d->idDeNodosSiguientes;
      niveles = d->niveles;
      nodos = d->nodosEnAtractores->elementos;
      numeroDeNodosEnAtractores = d->nodosEnAtractores->longitud;
      d->idDeNodosSiguientes = nullptr;
      d->niveles = nullptr;
      d->nodosEnAtractores->elementos = nullptr;
      numeroDeAtractores = d->atractores->longitud;
      periodos = static_cast<std::uint64_t*>(reservarMemoria(numeroDeAtractores * sizeof(std::uint64_t)));
      inicios = static_cast<std::uint64_t*>(reservarMemoria(numeroDeAtractores * sizeof(std::uint64_t)));
      cuencas = static_cast<std::uint32_t*>(reservarMemoriaPorNodo(numeroDeNodos, sizeof(std::uint32_t)));
      std::fill(cuencas, cuencas + numeroDeNodos, CUENCA_SIN_ASIGNAR);
      std::uint64_t inicio = 0;
      for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
        const ArregloDinamicoDeEnteros* ciclo = d->atractores->elementos[i];
        periodos[i] = ciclo->longitud;
        inicios[i] = inicio;
        for (std::uint64_t k = 0; k < ciclo->longitud; ++k) {
          cuencas[ciclo->elementos[k]] = static_cast<std::uint32_t>(i);
        }
        inicio += ciclo->longitud;
      }
      asignarCuencasPorSucesores(numeroDeNodos, sucesores, cuencas);
    };
    if (trabajo.reticula == Reticula::anillo) {
      eca::DiagramaDeAtractores* d = eca::nuevoDiagramaDeAtractores(trabajo.tamano);
      eca::establecerRegla(d, trabajo.regla);
      eca::calcularDiagramaDeAtractores(d);
      tomar(d);
      eca::liberarDiagramaDeAtractores(d);
    } else {
      life::DiagramaDeAtractoresBidimensional* d = life::nuevoDiagramaDeAtractores(trabajo.tamano);
      calcularDiagramaTotalistico(d, trabajo.totalistica);
      tomar(d);
      life::liberarDiagramaDeAtractores(d);
    }
  }
  py::dict r;
  r["celdas"] = celdasDeTrabajo(trabajo);
  r["siguientes"] = entregarANumpy(sucesores, numeroDeNodos);
  r["niveles"] = entregarANumpy(niveles, numeroDeNodos);
  r["cuencas"] = entregarANumpy(cuencas, numeroDeNodos);
  r["periodos"] = entregarANumpy(periodos, numeroDeAtractores);
  r["inicios"] = entregarANumpy(inicios, numeroDeAtractores);
  r["nodos_en_atractores"] = entregarANumpy(nodos, numeroDeNodosEnAtractores);
  return r;
}

// Bytes of the file, or 0 when it cannot be read (the reader reports it).
std::uint64_t tamanoDeArchivo(const std::string& ruta) {
  struct stat estado {};
  return stat(ruta.c_str(), &estado) == 0 ? static_cast<std::uint64_t>(estado.st_size) : 0;
}

// A result directory read and checked as resumenDeAtractores reads and
// checks it: for a directory named as the programs name theirs, the cells
// and every successor against the rule first, then the reader's checks.
py::dict leerDirectorio(const std::string& directorio) {
  const std::string base = directorio + "/";
  // The reader's record: 12 bytes per node, 4 more while it checks the
  // levels, 4 per node on an attractor and 8 per attractor; each record of
  // the files is 8 bytes.
  const std::uint64_t registrosPorNodo = tamanoDeArchivo(base + NOMBRE_DE_NODOS_SIGUIENTES) / 8;
  exigirMemoria(16 * registrosPorNodo + tamanoDeArchivo(base + NOMBRE_DE_VALORES) / 2 +
                tamanoDeArchivo(base + NOMBRE_DE_METADATOS));
  ResultadosDeAtractores* r = nullptr;
  std::string falla;
  bool reglaComprobada = false;
  {
    py::gil_scoped_release sinCerrojo;
    CapturaDeFallas captura(&falla);
    const resumen::ReglaDelDirectorio regla = resumen::leerReglaDelDirectorio(directorio.c_str());
    r = resumen::leerResultadosComprobados(directorio.c_str(), regla);
    reglaComprobada = regla.tipo != resumen::TipoDeRegla::NINGUNA && resumen::sePuedeComprobarLaRegla(regla);
  }
  if (r == nullptr) {
    if (!falla.empty() && falla.back() == '\n') {
      falla.pop_back();
    }
    throw py::value_error(falla);
  }
  py::dict d;
  d["celdas"] = r->numeroDeCeldas;
  d["regla_comprobada"] = reglaComprobada;
  d["siguientes"] = entregarANumpy(r->idDeNodosSiguientes, r->numeroDeNodos);
  d["niveles"] = entregarANumpy(r->niveles, r->numeroDeNodos);
  d["cuencas"] = entregarANumpy(r->cuencas, r->numeroDeNodos);
  d["periodos"] = entregarANumpy(r->longitudesDeAtractores, r->numeroDeAtractores);
  d["inicios"] = entregarANumpy(r->iniciosDeAtractores, r->numeroDeAtractores);
  d["nodos_en_atractores"] = entregarANumpy(r->nodosEnAtractores, r->numeroDeNodosEnAtractores);
  // Every array now belongs to numpy; only the record itself is left.
  std::free(r);
  return d;
}

}  // namespace

PYBIND11_MODULE(_nucleo, m) {
  m.doc() = "The C++ core of atractores; the package atractores is the interface to use.";

  py::class_<Trabajador>(m, "Trabajador", "A worker's diagrams, kept from row to row (one thread at a time).")
      .def(py::init<>())
      .def("calcular_fila", &calcularFilaDeTrabajo, py::arg("reticula"), py::arg("tamano"), py::arg("regla"),
           py::arg("hilos") = 1,
           "The row of espacioDeReglas for one lattice ('anillo' or 'toro'), size and rule, as a dict; `hilos` "
           "threads inside the rule where the census computes it.");
  m.def("nucleos_disponibles", &nucleosDisponibles, "The cores of this process's affinity mask.");
  m.attr("ANILLO_DE_HILOS_INTERNOS") = ANILLO_DE_HILOS_INTERNOS;

  m.def("planificar", &planificar, py::arg("argumentos"),
        "espacioDeReglas's jobs for its arguments: (jobs in row order, the order to hand them out).");
  m.def("elegir_hilos", &elegirHilosDeArgumentos, py::arg("argumentos"), py::arg("bytes"), py::arg("hilos"),
        "The threads espacioDeReglas would use for these jobs.");
  m.def("encabezado_csv", [] {
    std::string linea = escribirEncabezadoCsv();
    linea.pop_back();
    return linea;
  });
  m.def("encabezado_cuencas_csv", [] {
    std::string linea = escribirEncabezadoDeCuencasCsv();
    linea.pop_back();
    return linea;
  });
  m.def("componer_progreso", &componerProgreso, py::arg("hechas"), py::arg("total"), py::arg("transcurrido"),
        py::arg("nodos_hechos"), py::arg("nodos_totales"));
  m.def("calcular_diagrama", &calcularDiagrama, py::arg("reticula"), py::arg("tamano"), py::arg("regla"),
        "The whole diagram of one rule as numpy arrays.");
  m.def("leer_resultados", &leerDirectorio, py::arg("directorio"),
        "A result directory read and checked, as numpy arrays.");
  m.def("memoria_disponible", &memoriaDisponible, "Bytes this process may still allocate.");
}

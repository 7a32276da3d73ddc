// atractores._nucleo: the C++ core as seen from Python. Thin on purpose: it
// binds the row's floor (filaDeRegla: the job, its row, the estimates, the
// scheduler of many jobs, the CSV text of a row, the checked directory
// reader) with typed values, sizes as numbers and rules as numbers or B/S
// texts, and never goes through a tool's command line. The package
// atractores (__init__.py) builds its records and its DataFrame on top. No
// picture library is linked.
//
// The interpreter is never ended from here. The core ends the process when
// an allocation fails (reservarMemoria), so every call first checks its
// input (raising ValueError with a line that names the argument) and its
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
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "filaDeRegla/csv.h"
#include "filaDeRegla/fila.h"
#include "filaDeRegla/reglaDelDirectorio.h"
#include "filaDeRegla/reparto.h"
#include "libAtractores/argumentos.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/idioma.h"
#include "libAtractores/lectorDeResultados.h"
#include "libAtractores/lineaDeFalla.h"
#include "libAtractores/memoria.h"
#include "libAtractores/recursos.h"
#include "nucleo/censoAnularSinMarcas.h"
#include "nucleo/parada.h"
#include "nucleo/reglaElemental.h"

namespace py = pybind11;
using namespace atractores;

namespace {

// Up to this many cells a job cannot hold enough memory to matter (2^16
// nodes: a few MiB at most), and its estimate, which runs the rule itself
// at that size, would double its cost.
constexpr std::uint32_t CELDAS_SIN_ESTIMACION = 16;
// The threads a row may ask for, as espacioDeReglas's --hilos.
constexpr std::uint32_t HILOS_MAXIMOS = 1024;

Reticula leerReticula(const std::string& reticula) {
  if (reticula == "anillo") {
    return Reticula::anillo;
  }
  if (reticula == "toro") {
    return Reticula::toro;
  }
  throw py::value_error("reticula = '" + reticula + enIdioma("': se acepta 'anillo' o 'toro'.", "': 'anillo' or 'toro' is accepted."));
}

const char* nombreDeReticula(Reticula reticula) { return reticula == Reticula::anillo ? "anillo" : "toro"; }

// One rule of the lattice's kind: on the ring a number from 0 to 255 (an
// int, or its decimal text), on the torus a B/S text.
Regla leerRegla(Reticula reticula, const py::handle& regla) {
  if (reticula == Reticula::anillo) {
    if (py::isinstance<py::int_>(regla) && !py::isinstance<py::bool_>(regla)) {
      const long long numero = regla.cast<long long>();
      if (numero < 0 || numero >= NUMERO_DE_REGLAS_ELEMENTALES) {
        throw py::value_error("regla = " + std::to_string(numero) +
                              enIdioma(": las reglas elementales van de 0 a 255.", ": the elementary rules go from 0 to 255."));
      }
      return ReglaElemental{static_cast<std::uint32_t>(numero)};
    }
    std::uint64_t numero = 0;
    if (py::isinstance<py::str>(regla) &&
        leerDecimal(regla.cast<std::string>(), NUMERO_DE_REGLAS_ELEMENTALES - 1, &numero) == 1) {
      return ReglaElemental{static_cast<std::uint32_t>(numero)};
    }
    throw py::value_error("regla = " + py::repr(regla).cast<std::string>() +
                          enIdioma(": en el anillo una regla es un número de 0 a 255.",
                                   ": on the ring a rule is a number from 0 to 255."));
  }
  ReglaTotalistica totalistica{};
  if (!py::isinstance<py::str>(regla) || leerReglaTotalistica(regla.cast<std::string>(), &totalistica) != 1) {
    throw py::value_error("regla = " + py::repr(regla).cast<std::string>() +
                          enIdioma(": en el toro una regla es un texto B/S, como 'B3/S23' (cifras de 0 a 8 sin repetir).",
                                   ": on the torus a rule is a B/S text, such as 'B3/S23' (digits 0 to 8, none repeated)."));
  }
  return totalistica;
}

// Raises ValueError unless every size from `minimo` to `maximo` is one that
// the engine takes on the lattice: the census, or the diagram in memory.
void comprobarTamanos(Reticula reticula, std::uint32_t minimo, std::uint32_t maximo, bool diagrama) {
  const std::uint32_t menor = tamanoMinimoDeReticula(reticula);
  const std::uint32_t mayor = diagrama ? tamanoMaximoDelDiagrama(reticula) : tamanoMaximoDelCenso(reticula);
  const std::uint32_t fuera = minimo < menor ? minimo : maximo;
  if (minimo < menor || maximo > mayor) {
    const bool anillo = reticula == Reticula::anillo;
    throw py::value_error("n = " + std::to_string(fuera) + ": " +
                          (diagrama ? enIdioma("el diagrama en memoria ", "the diagram in memory ")
                                    : enIdioma("el censo ", "the census ")) +
                          (anillo ? enIdioma("del anillo va de 3 a ", "of the ring goes from 3 to ")
                                  : enIdioma("del toro va de un lado de 3 a ", "of the torus goes from a side of 3 to ")) +
                          std::to_string(mayor) + ".");
  }
}

// The one job of a lattice, size and rule, checked; with `diagrama`, the
// job takes the diagram in memory.
TrabajoDeRegla leerTrabajo(const std::string& reticula, std::uint32_t tamano, const py::handle& regla,
                           bool diagrama) {
  const Reticula r = leerReticula(reticula);
  const Regla leida = leerRegla(r, regla);
  comprobarTamanos(r, tamano, tamano, diagrama);
  return {leida, tamano, 1, diagrama ? Motor::diagrama : Motor::automatico};
}

// What each thread that a call starts takes of the address space beyond
// its share of the work: its stack (the census counts it) and the arena that
// the C library's allocator reserves for a thread that allocates (64 MiB on
// a 64-bit system), which an address-space limit counts in full.
constexpr std::uint64_t BYTES_DE_ARENA_POR_HILO = std::uint64_t{64} << 20;
constexpr std::uint64_t BYTES_DE_PILA_POR_HILO = std::uint64_t{8} << 20;

// How often a call that runs the core looks at the interpreter's signals.
constexpr auto INTERVALO_DE_SEÑALES = std::chrono::milliseconds(50);

// Runs calculo() without the interpreter's lock on a thread of its own,
// under a stop request and a MemoriaRecuperable (so that memory that runs
// out there, or on any thread the core starts, comes back as std::bad_alloc
// instead of ending the interpreter), while this thread looks at the
// interpreter's signals every INTERVALO_DE_SEÑALES: a signal whose handler
// raises (Ctrl-C's KeyboardInterrupt) makes the stop request, which the
// census loops look at, and once the core's threads have all ended the
// exception is raised here. What calculo() throws is rethrown here (a
// std::bad_alloc as MemoryError). With no thread to be had, calculo() runs
// here, without the look at the signals.
template <typename F>
void ejecutarInterrumpible(const F& calculo) {
  SolicitudDeParada parada;
  std::mutex cerrojo;
  std::condition_variable terminado;
  bool hecho = false;
  std::exception_ptr falla;
  auto correr = [&] {
    try {
      const EnSolicitudDeParada en(&parada);
      const MemoriaRecuperable recuperable;
      calculo();
    } catch (...) {
      falla = std::current_exception();
    }
  };
  bool interrumpido = false;
  {
    py::gil_scoped_release sinCerrojo;
    std::thread hilo;
    try {
      hilo = std::thread([&] {
        correr();
        const std::lock_guard<std::mutex> guarda(cerrojo);
        hecho = true;
        terminado.notify_all();
      });
    } catch (const std::system_error&) {
      correr();
      hecho = true;
    }
    std::unique_lock<std::mutex> guarda(cerrojo);
    while (!hecho) {
      if (terminado.wait_for(guarda, INTERVALO_DE_SEÑALES, [&] { return hecho; }) || interrumpido) {
        continue;
      }
      guarda.unlock();
      {
        py::gil_scoped_acquire conCerrojo;
        if (PyErr_CheckSignals() != 0) {
          interrumpido = true;
          parada.pedida = true;
        }
      }
      guarda.lock();
    }
    guarda.unlock();
    if (hilo.joinable()) {
      hilo.join();
    }
  }
  if (interrumpido) {
    throw py::error_already_set();
  }
  if (falla) {
    std::rethrow_exception(falla);
  }
}

// Raises MemoryError when `bytes` passes what the process may still take.
void exigirMemoria(std::uint64_t bytes) {
  const std::uint64_t disponible = memoriaDisponible();
  if (disponible != 0 && bytes > disponible) {
    const std::string linea = enIdioma("No hay memoria suficiente: se necesitan unos ", "Not enough memory: about ") +
                              std::to_string(bytes) + enIdioma(" bytes y quedan ", " bytes are needed and ") +
                              std::to_string(disponible) + enIdioma(".", " are left.");
    PyErr_SetString(PyExc_MemoryError, linea.c_str());
    throw py::error_already_set();
  }
}

// The address space of the threads of a call that computes on `hilos`
// threads: those, and the call's own (ejecutarInterrumpible).
std::uint64_t memoriaDeHilos(std::uint64_t hilos) {
  return (hilos + 1) * BYTES_DE_ARENA_POR_HILO + BYTES_DE_PILA_POR_HILO;
}

// The job's estimated peak, checked against the memory left. `extraPorNodo`
// adds what the caller keeps per node beyond the row's own arrays.
void exigirMemoriaDeTrabajo(const TrabajoDeRegla& t, std::uint64_t extraPorNodo) {
  if (celdasDeReticula(reticulaDeTrabajo(t), t.tamano) <= CELDAS_SIN_ESTIMACION) {
    return;
  }
  // A census's memory does not depend on the rule; a diagram's is measured
  // on a small lattice in a millisecond or so, so the lock stays.
  const std::uint64_t bytes =
      usaCenso(t, false) ? estimarMemoriaDeCensoDeTrabajo(t) + (t.hilos - 1) * BYTES_DE_PILA_POR_HILO
                         : estimarTrabajos({t})[0].bytes;
  exigirMemoria(bytes + extraPorNodo * nodosDeTrabajo(t) + memoriaDeHilos(usaCenso(t, false) ? t.hilos : 1));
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

// The row's line of the CSV without its newline.
std::string lineaCsv(const FilaDeTabla& f) {
  std::string linea = escribirFilaCsv(f);
  linea.pop_back();
  return linea;
}

// The row as a dict whose keys are the CSV's columns, plus "clases", the
// classes of attractors as (period, basin, attractors, highest level,
// garden-of-Eden states) in the row's order, and "csv", the row's line of
// the CSV without its newline, and "cuencas_csv", the lines of its classes
// in the CSV of --cuencas-csv, without the last newline; "representantes",
// the classes of attractors under the lattice's translations as (least
// node, period, basin, attractors of the class, highest level), and
// "atractores_csv", their lines in the CSV of --atractores-csv (both empty
// unless the job asked for them).
py::dict filaComoDiccionario(const FilaDeTabla& f) {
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
  d["csv"] = lineaCsv(f);
  std::string deClases = escribirFilasDeCuencasCsv(f);
  if (!deClases.empty()) {
    deClases.pop_back();
  }
  d["cuencas_csv"] = deClases;
  py::list representantes;
  for (const RepresentanteDeAtractores& r : f.representantes) {
    representantes.append(py::make_tuple(r.nodo, r.periodo, r.cuenca, r.orbita, r.nivelMaximo));
  }
  d["representantes"] = py::tuple(representantes);
  std::string deAtractores = escribirFilasDeAtractoresCsv(f);
  if (!deAtractores.empty()) {
    deAtractores.pop_back();
  }
  d["atractores_csv"] = deAtractores;
  return d;
}

py::dict calcularFilaDeTrabajo(Trabajador* t, const std::string& reticula, std::uint32_t tamano,
                               const py::handle& regla, std::uint32_t hilos, bool representantes) {
  TrabajoDeRegla trabajo = leerTrabajo(reticula, tamano, regla, false);
  trabajo.hilos = std::max<std::uint32_t>(1, std::min(hilos, HILOS_MAXIMOS));
  trabajo.representantes = representantes;
  if (representantes && !daRepresentantes(trabajo, false)) {
    throw py::value_error(
        "n = " + std::to_string(tamano) +
        (reticula == "toro"
             ? enIdioma(": los representantes salen en el toro del diagrama en memoria, hasta L = ",
                        ": on the torus the representatives come from the diagram in memory, up to L = ") +
                   std::to_string(tamanoMaximoDelDiagrama(Reticula::toro)) + "."
             : enIdioma(": los representantes salen del censo con marcas, hasta n = ",
                        ": the representatives come from the census with marks, up to n = ") +
                   std::to_string(LONGITUD_MAXIMA_DEL_CENSO) + "."));
  }
  exigirMemoriaDeTrabajo(trabajo, 0);
  FilaDeTabla fila{};
  std::string error;
  int resultado = FILA_CALCULADA;
  ejecutarInterrumpible([&] {
    std::lock_guard<std::mutex> guarda(t->cerrojo);
    resultado = calcularFila(t->diagramas, trabajo, false, &fila, &error);
  });
  if (resultado == FILA_CON_ERROR_INTERNO) {
    throw std::runtime_error(error);
  }
  return filaComoDiccionario(fila);
}

// The sizes of a text, "12" or "8-16", as (minimo, maximo).
py::tuple leerTamanos(const std::string& texto) {
  std::uint32_t minimo = 0;
  std::uint32_t maximo = 0;
  if (leerIntervaloDeTamanos(texto, &minimo, &maximo) != 1) {
    throw py::value_error("n = '" + texto +
                          enIdioma("': se espera un tamaño o un intervalo como '8-16'.", "': a size or a range such as '8-16' is expected."));
  }
  return py::make_tuple(minimo, maximo);
}

// The rules of a list: None for the lattice's default (the 256 on the ring,
// B3/S23 on the torus), a text in the tools' form ("30,90-110",
// "B3/S23,B36/S23") or a sequence of rules; down to one per class with
// `clases`.
std::vector<Regla> leerReglas(Reticula reticula, const py::object& reglas, bool clases) {
  std::vector<Regla> leidas;
  if (reglas.is_none() || py::isinstance<py::str>(reglas)) {
    const std::string texto = reglas.is_none() ? (reticula == Reticula::anillo ? "0-255" : "B3/S23")
                                               : reglas.cast<std::string>();
    if (leerListaDeReglas(reticula, texto, &leidas) != 1) {
      throw py::value_error(
          "reglas = '" + texto + "': " +
          (reticula == Reticula::anillo
               ? enIdioma("se esperan números e intervalos de 0 a 255 separados por comas, como '30,45,90-110'.",
                          "numbers and ranges from 0 to 255 separated by commas are expected, such as '30,45,90-110'.")
               : enIdioma("se esperan reglas B/S separadas por comas, como 'B3/S23,B36/S23' (cifras de 0 a 8 sin repetir).",
                          "B/S rules separated by commas are expected, such as 'B3/S23,B36/S23' (digits 0 to 8, none "
                          "repeated).")));
    }
  } else {
    for (const py::handle r : reglas) {
      const Regla regla = leerRegla(reticula, r);
      const bool repetida = std::any_of(leidas.begin(), leidas.end(),
                                        [&](const Regla& l) { return codigoDeRegla(l) == codigoDeRegla(regla); });
      if (!repetida) {
        leidas.push_back(regla);
      }
    }
    if (reticula == Reticula::anillo) {
      std::sort(leidas.begin(), leidas.end(),
                [](const Regla& a, const Regla& b) { return codigoDeRegla(a) < codigoDeRegla(b); });
    }
  }
  return clases ? unaReglaPorClase(leidas) : leidas;
}

std::vector<TrabajoDeRegla> leerTrabajos(const std::string& reticula, std::uint32_t minimo, std::uint32_t maximo,
                                         const py::object& reglas, bool clases) {
  const Reticula r = leerReticula(reticula);
  if (minimo > maximo) {
    throw py::value_error("n = (" + std::to_string(minimo) + ", " + std::to_string(maximo) +
                          enIdioma("): el primer tamaño pasa del segundo.", "): the first size is past the second."));
  }
  comprobarTamanos(r, minimo, maximo, false);
  return listarTrabajos(minimo, maximo, leerReglas(r, reglas, clases), Motor::automatico);
}

// Every job of the sizes and rules in row order, each with its estimate,
// and the order in which to hand them out.
py::tuple planificar(const std::string& reticula, std::uint32_t minimo, std::uint32_t maximo,
                     const py::object& reglas, bool clases) {
  const std::vector<TrabajoDeRegla> trabajos = leerTrabajos(reticula, minimo, maximo, reglas, clases);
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
    d["reticula"] = nombreDeReticula(reticulaDeTrabajo(trabajos[j]));
    d["tamano"] = trabajos[j].tamano;
    d["regla"] = nombreDeRegla(trabajos[j].regla);
    d["nodos"] = nodosDeTrabajo(trabajos[j]);
    d["costo"] = estimaciones[j].costo;
    d["bytes"] = estimaciones[j].bytes;
    lista.append(d);
  }
  return py::make_tuple(lista, reparto);
}

// The threads that espacioDeReglas would use for jobs of these peaks (with
// its line on standard error when it lowers them): `hilos` 0 for the default.
std::uint32_t elegirHilosDeTrabajos(const std::vector<std::uint64_t>& bytes, std::uint32_t hilos) {
  std::vector<EstimacionDeTrabajo> estimaciones;
  for (const std::uint64_t b : bytes) {
    estimaciones.push_back({0, b, false});
  }
  return elegirHilos(hilos, estimaciones, nucleosDisponibles(), memoriaDisponible());
}

// The table of the sizes and rules, run by the floor's scheduler as
// espacioDeReglas runs it (costliest first, the threads of a long census
// shared as it starts), with `hilos` workers (0: as many as espacioDeReglas
// would use): the rows' CSV lines in row order.
std::vector<std::string> calcularTabla(const std::string& reticula, std::uint32_t minimo, std::uint32_t maximo,
                                       const py::object& reglas, bool clases, std::uint32_t hilos) {
  const std::vector<TrabajoDeRegla> trabajos = leerTrabajos(reticula, minimo, maximo, reglas, clases);
  std::vector<std::string> lineas;
  std::string error;
  int resultado = FILA_CALCULADA;
  std::vector<EstimacionDeTrabajo> estimaciones;
  const std::uint32_t nucleos = nucleosDisponibles();
  const std::uint32_t hilosEnTotal = hilos != 0 ? std::min(hilos, HILOS_MAXIMOS) : nucleos;
  std::uint32_t trabajadores = 1;
  {
    py::gil_scoped_release sinCerrojo;
    estimaciones = estimarTrabajos(trabajos);
    trabajadores = elegirHilos(std::min(hilos, HILOS_MAXIMOS), estimaciones, nucleos, memoriaDisponible());
  }
  // The largest job, as espacioDeReglas refuses it, and every thread the
  // run may start: its workers and a census's own.
  exigirMemoria(estimarMemoria(estimaciones, 1) + memoriaDeHilos(std::max(trabajadores, hilosEnTotal)));
  ejecutarInterrumpible([&] {
    RepartoDeTrabajos* reparto = iniciarReparto(trabajos, estimaciones, trabajadores, hilosEnTotal, false);
    AvanceDeReparto avance;
    do {
      esperarAvance(reparto, 250, &avance);
      for (const FilaDeTabla& fila : avance.filas) {
        lineas.push_back(lineaCsv(fila));
      }
    } while (!avance.terminado);
    resultado = terminarReparto(reparto, &error);
  });
  if (resultado != FILA_CALCULADA) {
    throw std::runtime_error(error);
  }
  return lineas;
}

// The whole diagram of one rule, its arrays taken from the core's record.
py::dict calcularDiagrama(const std::string& reticula, std::uint32_t tamano, const py::handle& regla) {
  const TrabajoDeRegla trabajo = leerTrabajo(reticula, tamano, regla, true);
  // The basins: 4 bytes per node beyond the row's own estimate.
  exigirMemoriaDeTrabajo(trabajo, sizeof(std::uint32_t));
  ArreglosDeDiagrama a{};
  std::uint64_t* periodos = nullptr;
  std::uint64_t* inicios = nullptr;
  std::uint32_t* cuencas = nullptr;
  ejecutarInterrumpible([&] {
    a = calcularArreglosDeDiagrama(trabajo);
    const std::uint64_t numeroDeAtractores = a.periodos.size();
    periodos = static_cast<std::uint64_t*>(reservarMemoria(numeroDeAtractores * sizeof(std::uint64_t)));
    inicios = static_cast<std::uint64_t*>(reservarMemoria(numeroDeAtractores * sizeof(std::uint64_t)));
    cuencas = static_cast<std::uint32_t*>(reservarMemoriaPorNodo(a.numeroDeNodos, sizeof(std::uint32_t)));
    std::fill(cuencas, cuencas + a.numeroDeNodos, CUENCA_SIN_ASIGNAR);
    std::uint64_t inicio = 0;
    for (std::uint64_t i = 0; i < numeroDeAtractores; ++i) {
      periodos[i] = a.periodos[i];
      inicios[i] = inicio;
      for (std::uint64_t k = 0; k < a.periodos[i]; ++k) {
        cuencas[a.nodosEnAtractores[inicio + k]] = static_cast<std::uint32_t>(i);
      }
      inicio += a.periodos[i];
    }
    asignarCuencasPorSucesores(a.numeroDeNodos, a.sucesores, cuencas);
  });
  py::dict r;
  r["celdas"] = a.celdas;
  r["siguientes"] = entregarANumpy(a.sucesores, a.numeroDeNodos);
  r["niveles"] = entregarANumpy(a.niveles, a.numeroDeNodos);
  r["cuencas"] = entregarANumpy(cuencas, a.numeroDeNodos);
  r["periodos"] = entregarANumpy(periodos, a.periodos.size());
  r["inicios"] = entregarANumpy(inicios, a.periodos.size());
  r["nodos_en_atractores"] = entregarANumpy(a.nodosEnAtractores, a.numeroDeNodosEnAtractores);
  return r;
}

// The reader's 32-bit array of `n` entries as a new 64-bit one, which numpy
// owns from now on; the 32-bit one is freed. The memory was checked before.
py::array_t<std::uint64_t> ensancharANumpy(std::uint32_t* datos, std::uint64_t n) {
  auto* anchos = static_cast<std::uint64_t*>(reservarMemoriaPorNodo(std::max<std::uint64_t>(n, 1), sizeof(std::uint64_t)));
  std::copy(datos, datos + n, anchos);
  std::free(datos);
  return entregarANumpy(anchos, n);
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
  // the files is 8 bytes. Then the 64-bit arrays handed to numpy, each made
  // while its 32-bit one is still there: 8 bytes per node (the successors,
  // then the levels), per node on an attractor and per attractor's entry.
  const std::uint64_t registrosPorNodo = tamanoDeArchivo(base + NOMBRE_DE_NODOS_SIGUIENTES) / 8;
  exigirMemoria(24 * registrosPorNodo + tamanoDeArchivo(base + NOMBRE_DE_VALORES) * 3 / 2 +
                tamanoDeArchivo(base + NOMBRE_DE_METADATOS) * 2);
  ResultadosDeAtractores* r = nullptr;
  std::string falla;
  bool reglaComprobada = false;
  {
    py::gil_scoped_release sinCerrojo;
    CapturaDeFallas captura(&falla);
    const ReglaDelDirectorio regla = leerReglaDelDirectorio(directorio.c_str());
    r = leerResultadosComprobados(directorio.c_str(), regla);
    reglaComprobada = regla.tipo != TipoDeRegla::NINGUNA && sePuedeComprobarLaRegla(regla);
  }
  if (r == nullptr) {
    if (!falla.empty() && falla.back() == '\n') {
      falla.pop_back();
    }
    throw py::value_error(falla);
  }
  // Node values, levels, periods and positions as diagrama gives them, 64
  // bits; the basins' attractor indices stay 32.
  py::dict d;
  d["celdas"] = r->numeroDeCeldas;
  d["regla_comprobada"] = reglaComprobada;
  d["siguientes"] = ensancharANumpy(r->idDeNodosSiguientes, r->numeroDeNodos);
  d["niveles"] = ensancharANumpy(r->niveles, r->numeroDeNodos);
  d["cuencas"] = entregarANumpy(r->cuencas, r->numeroDeNodos);
  d["periodos"] = ensancharANumpy(r->longitudesDeAtractores, r->numeroDeAtractores);
  d["inicios"] = ensancharANumpy(r->iniciosDeAtractores, r->numeroDeAtractores);
  d["nodos_en_atractores"] = ensancharANumpy(r->nodosEnAtractores, r->numeroDeNodosEnAtractores);
  // Every array now belongs to numpy; only the record itself is left.
  std::free(r);
  return d;
}

// One ring rule's census without marks in pieces, for a cluster that
// spreads one rule over its workers (atractores.distribuido): the pieces and
// the partial sums as the texts of nucleo/censoAnularSinMarcas.h.
void exigirAnilloSinMarcas(std::uint32_t regla, std::uint32_t tamano) {
  if (regla > 255 || tamano < LONGITUD_MINIMA_DE_AUTOMATA || tamano > LONGITUD_MAXIMA_SIN_MARCAS) {
    throw py::value_error("Regla " + std::to_string(regla) + " a n = " + std::to_string(tamano) +
                          ": el censo sin marcas toma reglas de 0 a 255 y anillos de " +
                          std::to_string(LONGITUD_MINIMA_DE_AUTOMATA) + " a " +
                          std::to_string(LONGITUD_MAXIMA_SIN_MARCAS) + " celdas.");
  }
}

std::vector<std::string> listarPiezasDeCenso(std::uint32_t tamano, std::uint64_t cuantas) {
  exigirAnilloSinMarcas(0, tamano);
  std::vector<std::string> textos;
  for (const PiezaDeCenso& p : listarPiezasIniciales(tamano, cuantas)) {
    textos.push_back(escribirPieza(p));
  }
  return textos;
}

// The rule's tables of the last piece this thread ran, kept for the next
// piece of the same rule and ring (a worker runs many in a row).
struct ReglaGuardada {
  std::uint32_t regla = 0;
  std::uint32_t tamano = 0;
  ReglaDeCenso* tablas = nullptr;
  ~ReglaGuardada() { liberarReglaDeCenso(tablas); }
};

py::tuple ejecutarPiezaDeRegla(std::uint32_t regla, std::uint32_t tamano, const std::string& texto,
                               std::uint64_t pasos) {
  exigirAnilloSinMarcas(regla, tamano);
  PiezaDeCenso pieza;
  if (leerPieza(texto, &pieza) != 1) {
    throw py::value_error("No es una pieza del censo: " + texto.substr(0, 80));
  }
  exigirMemoria(estimarMemoriaSinMarcas(tamano, 1));
  ParcialDeCenso parcial;
  std::vector<PiezaDeCenso> siguientes;
  std::string error;
  int hecho = 0;
  {
    py::gil_scoped_release sinCerrojo;
    thread_local ReglaGuardada guardada;
    if (guardada.tablas == nullptr || guardada.regla != regla || guardada.tamano != tamano) {
      liberarReglaDeCenso(guardada.tablas);
      guardada.tablas = nullptr;
      guardada.tablas = nuevaReglaDeCenso(regla, tamano);
      guardada.regla = regla;
      guardada.tamano = tamano;
    }
    hecho = ejecutarPiezaDeCenso(guardada.tablas, pieza, pasos, &parcial, &siguientes, &error);
  }
  if (hecho != 1) {
    throw std::runtime_error(error);
  }
  std::vector<std::string> textos;
  for (const PiezaDeCenso& s : siguientes) {
    textos.push_back(escribirPieza(s));
  }
  return py::make_tuple(escribirParcial(parcial), textos);
}

// The row of a ring rule from the sum of all its pieces (sumar_parciales),
// its seconds those given: (its CSV line, the lines of its classes).
py::tuple filaDePiezas(std::uint32_t tamano, std::uint32_t regla, const std::string& suma, double segundos) {
  exigirAnilloSinMarcas(regla, tamano);
  ParcialDeCenso total;
  if (leerParcial(suma, &total) != 1) {
    throw py::value_error("No son sumas del censo: " + suma.substr(0, 80));
  }
  CensoDeRegla censo;
  std::string error;
  if (cerrarCenso(tamano, total, &censo, &error) != 1) {
    throw std::runtime_error(error);
  }
  FilaDeTabla fila{};
  llenarFilaDeCenso(TrabajoDeRegla{ReglaElemental{regla}, tamano}, &censo, &fila);
  fila.segundos = segundos;
  const py::dict d = filaComoDiccionario(fila);
  return py::make_tuple(d["csv"], d["cuencas_csv"]);
}

std::string sumarParcialesDeCenso(const std::vector<std::string>& textos) {
  ParcialDeCenso total;
  for (const std::string& texto : textos) {
    ParcialDeCenso p;
    if (leerParcial(texto, &p) != 1) {
      throw py::value_error("No son sumas del censo: " + texto.substr(0, 80));
    }
    sumarParcial(&total, p);
  }
  return escribirParcial(total);
}

}  // namespace

PYBIND11_MODULE(_nucleo, m) {
  m.doc() = "The C++ core of atractores; the package atractores is the interface to use.";

  py::class_<Trabajador>(m, "Trabajador", "A worker's diagrams, kept from row to row (one thread at a time).")
      .def(py::init<>())
      .def("calcular_fila", &calcularFilaDeTrabajo, py::arg("reticula"), py::arg("tamano"), py::arg("regla"),
           py::arg("hilos") = 1, py::arg("representantes") = false,
           "The row of one lattice ('anillo' or 'toro'), size and rule (a number or a B/S text), as a dict; "
           "`hilos` threads inside the rule; with `representantes`, the classes of attractors with theirs.");
  m.def("nucleos_disponibles", &nucleosDisponibles, "The cores of this process's affinity mask.");
  m.attr("ANILLO_DE_HILOS_INTERNOS") = ANILLO_DE_HILOS_INTERNOS;
  m.attr("LADO_DE_HILOS_INTERNOS") = LONGITUD_DE_LADO_MAXIMA + 1;

  m.def("leer_tamanos", &leerTamanos, py::arg("texto"), "(minimo, maximo) of '12' or '8-16'.");
  m.def("planificar", &planificar, py::arg("reticula"), py::arg("minimo"), py::arg("maximo"),
        py::arg("reglas") = py::none(), py::arg("clases") = false,
        "The jobs of the sizes and rules: (jobs in row order, the order to hand them out).");
  m.def("elegir_hilos", &elegirHilosDeTrabajos, py::arg("bytes"), py::arg("hilos"),
        "The workers espacioDeReglas would use for jobs of these peaks.");
  m.def("calcular_tabla", &calcularTabla, py::arg("reticula"), py::arg("minimo"), py::arg("maximo"),
        py::arg("reglas") = py::none(), py::arg("clases") = false, py::arg("hilos") = 0,
        "The rows' CSV lines of the sizes and rules, in row order.");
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
  m.def("encabezado_atractores_csv", [] {
    std::string linea = escribirEncabezadoDeAtractoresCsv();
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
  m.def("establecer_idioma", [](const std::string& idioma) {
    if (idioma != "es" && idioma != "en") {
      throw py::value_error("idioma = '" + idioma + enIdioma("': se acepta 'es' o 'en'.", "': 'es' or 'en' is accepted."));
    }
    establecerMensajesEnIngles(idioma == "en");
  }, py::arg("idioma"), "The language of every message from now on: 'es' or 'en'.");
  m.def("mensajes_en_ingles", &mensajesEnIngles, "Whether the messages are in English.");
  // Spanish unless the environment asks for English (ATRACTORES_IDIOMA=en).
  establecerMensajesEnIngles(leerIdiomaDelEntorno());
  m.def("piezas_de_censo", &listarPiezasDeCenso, py::arg("tamano"), py::arg("cuantas"),
        "The starting pieces of a ring rule's census without marks, as texts.");
  m.def("ejecutar_pieza", &ejecutarPiezaDeRegla, py::arg("regla"), py::arg("tamano"), py::arg("pieza"),
        py::arg("pasos"), "One piece run for up to `pasos` steps: (its sums, the pieces it handed on), as texts.");
  m.def("sumar_parciales", &sumarParcialesDeCenso, py::arg("parciales"), "The sums of pieces added up, as text.");
  m.def("fila_de_piezas", &filaDePiezas, py::arg("tamano"), py::arg("regla"), py::arg("suma"), py::arg("segundos"),
        "The row of a ring rule from the sum of all its pieces: (CSV line, lines of its classes).");
  m.def("memoria_de_pieza", [](std::uint32_t tamano) { return estimarMemoriaSinMarcas(tamano, 1); },
        py::arg("tamano"), "Peak bytes of one piece of a ring rule's census without marks.");
}

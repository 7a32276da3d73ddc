#include "espacioDeReglas/barrido.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <map>
#include <mutex>
#include <tuple>

#include "atractoresECA/diagramaDeAtractores.h"
#include "atractoresLife/diagramaDeAtractores.h"
#include "espacioDeReglas/tabla.h"
#include "libAtractores/archivosDeResultados.h"
#include "libAtractores/recursos.h"
#include "nucleo/censoToroidal.h"
#include "nucleo/reglasPrimas.h"

namespace atractores::espacio {

namespace {

// Memory of one worker per node of its diagram: successors and levels, and
// the figures' in-degrees (then basins) and level order.
constexpr std::uint64_t BYTES_POR_NODO = 2 * sizeof(std::uint64_t) + sizeof(std::uint32_t) + sizeof(ParDeNodos);
// Per node on a cycle: its entry in the attractor's array and in
// nodosEnAtractores; per attractor: the array's record and heap blocks and
// its entry in the list, and the figures' three counts.
constexpr std::uint64_t BYTES_POR_NODO_EN_CICLO = 2 * sizeof(std::uint64_t);
// Measured: rule 204 at n = 24 (every node a fixed point) peaks 1.25 GiB
// above a plain rule, 16 bytes per node on a cycle and 64 per attractor.
constexpr std::uint64_t BYTES_POR_ATRACTOR = 64 + 3 * sizeof(std::uint32_t);
// Time per attractor, in units of the time per node (measured at n = 24).
constexpr double COSTO_POR_ATRACTOR = 20;
// The ring on which a census past n = 24 is timed, and the seconds per node
// of a plain rule's diagram, the unit of the costs (about 4 ns on this
// machine's kind).
constexpr std::uint32_t ANILLO_DE_MEDIDA_DE_CENSO = 18;
constexpr double SEGUNDOS_POR_NODO_SENCILLO = 4e-9;
// The ring and the torus sizes at which the estimates are measured.
constexpr std::uint32_t ANILLO_DE_ESTIMACION = 12;
constexpr std::uint32_t TORO_DE_ESTIMACION = 4;
constexpr double BYTES_POR_GIB = 1024.0 * 1024.0 * 1024.0;

std::uint32_t celdasDe(Reticula reticula, std::uint32_t tamano) {
  return reticula == Reticula::anillo ? tamano : tamano * tamano;
}

double segundosDesde(std::chrono::steady_clock::time_point inicio) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

}  // namespace

std::vector<TrabajoDeRegla> listarTrabajos(const OpcionesDeEspacio& o) {
  std::vector<TrabajoDeRegla> trabajos;
  for (std::uint32_t tamano = o.tamanoMinimo; tamano <= o.tamanoMaximo; ++tamano) {
    if (o.reticula == Reticula::anillo) {
      for (const std::uint32_t regla : o.reglas) {
        trabajos.push_back({o.reticula, tamano, regla, {}, 1, o.motor});
      }
    } else {
      for (const ReglaTotalistica regla : o.reglasTotalisticas) {
        trabajos.push_back({o.reticula, tamano, 0, regla, 1, o.motor});
      }
    }
  }
  return trabajos;
}

std::vector<EstimacionDeTrabajo> estimarTrabajos(const std::vector<TrabajoDeRegla>& trabajos) {
  std::vector<EstimacionDeTrabajo> estimaciones(trabajos.size());
  // Attractors and cyclic nodes per node, by lattice, small size and rule.
  std::map<std::tuple<int, std::uint32_t, std::uint32_t>, std::pair<double, double>> medidas;
  // Seconds per node of each rule's census, past the diagram sizes.
  std::map<std::uint32_t, double> tiemposDeCenso;
  DiagramasDeTrabajador* t = nuevoTrabajador();
  for (std::size_t j = 0; j < trabajos.size(); ++j) {
    const double nodosDelTrabajo =
        static_cast<double>(std::uint64_t{1} << celdasDe(trabajos[j].reticula, trabajos[j].tamano));
    const bool censo = usaCenso(trabajos[j], false);
    if (censo && trabajos[j].reticula == Reticula::toro) {
      // The torus census's memory does not depend on the rule; past the
      // diagram's sides it shares its rule among threads.
      estimaciones[j] = {nodosDelTrabajo, estimarMemoriaDeCensoDeTrabajo(trabajos[j]),
                         trabajos[j].tamano > LONGITUD_DE_LADO_MAXIMA};
      continue;
    }
    if (censo && trabajos[j].tamano < ANILLO_DE_HILOS_INTERNOS) {
      // The census's memory does not depend on the rule, and below the
      // sizes it shares among threads its rules take milliseconds.
      estimaciones[j] = {nodosDelTrabajo, estimarMemoriaDeCensoDeTrabajo(trabajos[j]), false};
      continue;
    }
    if (censo) {
      // Rules side by side take the longest first, so that none is left to
      // run alone at the end. What a rule's census costs is not told by its
      // figures on a small ring (rule 60, one attractor, takes as long as
      // rule 30; rule 0's node 0 lists all 2^n preimages to keep 2^n / n),
      // so it is timed, the best of two runs on ANILLO_DE_MEDIDA_DE_CENSO
      // cells (a few milliseconds a rule), and scaled by the nodes.
      const std::uint32_t regla = trabajos[j].regla;
      if (tiemposDeCenso.count(regla) == 0) {
        TrabajoDeRegla medida = trabajos[j];
        medida.tamano = ANILLO_DE_MEDIDA_DE_CENSO;
        medida.hilos = 1;
        double mejor = 0;
        for (int vez = 0; vez < 2; ++vez) {
          FilaDeTabla fila{};
          std::string error;
          const auto inicio = std::chrono::steady_clock::now();
          calcularFila(t, medida, false, &fila, &error);
          const double segundos = segundosDesde(inicio);
          mejor = vez == 0 ? segundos : std::min(mejor, segundos);
        }
        tiemposDeCenso[regla] = mejor / static_cast<double>(std::uint64_t{1} << ANILLO_DE_MEDIDA_DE_CENSO);
      }
      estimaciones[j] = {nodosDelTrabajo * tiemposDeCenso[regla] / SEGUNDOS_POR_NODO_SENCILLO,
                         estimarMemoriaDeCensoDeTrabajo(trabajos[j]), true};
      continue;
    }
    TrabajoDeRegla pequeno = trabajos[j];
    pequeno.tamano =
        std::min(pequeno.tamano, pequeno.reticula == Reticula::anillo ? ANILLO_DE_ESTIMACION : TORO_DE_ESTIMACION);
    const std::uint32_t codigo =
        pequeno.reticula == Reticula::anillo ? pequeno.regla : codigoDeReglaTotalistica(pequeno.totalistica);
    pequeno.motor = Motor::diagrama;
    const auto clave = std::make_tuple(static_cast<int>(pequeno.reticula), pequeno.tamano, codigo);
    if (medidas.count(clave) == 0) {
      FilaDeTabla fila{};
      std::string error;
      calcularFila(t, pequeno, false, &fila, &error);
      const double nodos = static_cast<double>(std::uint64_t{1} << celdasDe(pequeno.reticula, pequeno.tamano));
      medidas[clave] = {static_cast<double>(fila.atractores) / nodos,
                        static_cast<double>(fila.nodosEnAtractores) / nodos};
    }
    const auto [atractoresPorNodo, ciclicosPorNodo] = medidas[clave];
    const double nodos = nodosDelTrabajo;
    estimaciones[j].costo = nodos * (1 + COSTO_POR_ATRACTOR * atractoresPorNodo);
    estimaciones[j].bytes = static_cast<std::uint64_t>(
        nodos * (BYTES_POR_NODO + BYTES_POR_NODO_EN_CICLO * ciclicosPorNodo + BYTES_POR_ATRACTOR * atractoresPorNodo));
    estimaciones[j].exclusivo = false;
  }
  liberarTrabajador(t);
  return estimaciones;
}

std::uint64_t estimarMemoria(const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos) {
  std::vector<std::uint64_t> bytes;
  for (const EstimacionDeTrabajo& e : estimaciones) {
    bytes.push_back(e.bytes);
  }
  const std::size_t k = std::min<std::size_t>(hilos, bytes.size());
  std::partial_sort(bytes.begin(), bytes.begin() + static_cast<long>(k), bytes.end(), std::greater<>());
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < k; ++i) {
    total += bytes[i];
  }
  return total;
}

std::uint32_t elegirHilos(const OpcionesDeEspacio& o, const std::vector<EstimacionDeTrabajo>& estimaciones,
                          std::uint32_t nucleos, std::uint64_t memoriaFisica) {
  const std::uint64_t limite = memoriaFisica / 2;
  if (o.hilos != 0) {
    if (memoriaFisica != 0 && estimarMemoria(estimaciones, o.hilos) > limite) {
      std::fprintf(stderr,
                   "Aviso: con %u hilos la memoria estimada (%.1f GiB) pasa de la mitad de la física (%.1f GiB).\n",
                   o.hilos, estimarMemoria(estimaciones, o.hilos) / BYTES_POR_GIB, memoriaFisica / BYTES_POR_GIB);
    }
    return o.hilos;
  }
  const auto propuestos = static_cast<std::uint32_t>(
      std::max<std::uint64_t>(1, std::min<std::uint64_t>(std::max(nucleos, 1U), estimaciones.size())));
  std::uint32_t hilos = propuestos;
  while (hilos > 1 && memoriaFisica != 0 && estimarMemoria(estimaciones, hilos) > limite) {
    --hilos;
  }
  if (hilos < propuestos) {
    std::fprintf(stderr,
                 "Se usan %u hilos en lugar de %u: con más, la memoria estimada (%.1f GiB) pasaría de la mitad de la "
                 "física (%.1f GiB).\n",
                 hilos, propuestos, estimarMemoria(estimaciones, hilos + 1) / BYTES_POR_GIB,
                 memoriaFisica / BYTES_POR_GIB);
  }
  return hilos;
}

struct DiagramasDeTrabajador {
  eca::DiagramaDeAtractores* anillo = nullptr;
  life::DiagramaDeAtractoresBidimensional* toro = nullptr;
  MemoriaDeCifras memoria;
};

DiagramasDeTrabajador* nuevoTrabajador() { return new DiagramasDeTrabajador; }

void liberarTrabajador(DiagramasDeTrabajador* t) {
  if (t->anillo != nullptr) {
    eca::liberarDiagramaDeAtractores(t->anillo);
  }
  if (t->toro != nullptr) {
    life::liberarDiagramaDeAtractores(t->toro);
  }
  vaciarMemoriaDeCifras(&t->memoria);
  delete t;
}

namespace {

// Writes the four files of a finished diagram under resultados/n<tamano>/r<nombre>/.
template <typename D>
int escribirArchivos(const D* d, std::uint32_t tamano, const std::string& nombre, std::string* error) {
  const std::string directorio = crearDirectorioDeResultados(tamano, nombre);
  const char* fallido = nullptr;
  if (escribirArchivosDeResultadosEnSilencio(directorio.c_str(), d->numeroDeNodos, d->idDeNodosSiguientes, d->niveles,
                                             d->atractores, &fallido) == 1) {
    return 1;
  }
  *error = std::string("No se pudo escribir entero el archivo de ") + fallido + " en " + directorio + ".";
  return 0;
}

}  // namespace

void calcularDiagramaTotalistico(life::DiagramaDeAtractoresBidimensional* d, ReglaTotalistica regla) {
  const TablaDeFilas tabla = compilarReglaTotalistica(d->longitudDeLado, regla);
  sucesoresPorFilas(tabla, 0, d->numeroDeNodos, d->idDeNodosSiguientes);
  life::calcularAtractoresOptimizandoMemoria(d);
  life::asignarNivelesANodos(d);
}

std::uint64_t estimarMemoriaDeCensoDeTrabajo(const TrabajoDeRegla& trabajo) {
  return trabajo.reticula == Reticula::toro ? estimarMemoriaDeCensoToroidal(trabajo.tamano)
                                            : estimarMemoriaDeCenso(trabajo.tamano, 1);
}

bool usaCenso(const TrabajoDeRegla& trabajo, bool archivos) {
  if (trabajo.motor == Motor::automatico) {
    const std::uint32_t mayorDelDiagrama =
        trabajo.reticula == Reticula::anillo ? LONGITUD_MAXIMA_DE_AUTOMATA : LONGITUD_DE_LADO_MAXIMA;
    return !archivos || trabajo.tamano > mayorDelDiagrama;
  }
  return trabajo.motor == Motor::censo;
}

int calcularFila(DiagramasDeTrabajador* t, const TrabajoDeRegla& trabajo, bool archivos, FilaDeTabla* fila,
                 std::string* error) {
  const auto inicio = std::chrono::steady_clock::now();
  int correcto = FILA_CALCULADA;
  fila->tamano = trabajo.tamano;
  if (usaCenso(trabajo, archivos)) {
    CensoDeRegla censo;
    const bool anillo = trabajo.reticula == Reticula::anillo;
    const std::string nombre = anillo ? std::to_string(trabajo.regla) : nombreDeReglaTotalistica(trabajo.totalistica);
    const int censado =
        anillo ? censarReglaElemental(trabajo.regla, trabajo.tamano, trabajo.hilos, &censo, error)
               : censarReglaTotalistica(trabajo.totalistica, trabajo.tamano, trabajo.hilos, &censo, error);
    if (censado != 1) {
      *error = (anillo ? "n = " : "L = ") + std::to_string(trabajo.tamano) + ", regla " + nombre + ": " + *error;
      return FILA_CON_ERROR_INTERNO;
    }
    fila->regla = nombre;
    fila->clase = anillo ? std::to_string(claseDeRegla(trabajo.regla))
                         : nombreDeReglaTotalistica(claseDeReglaTotalistica(trabajo.totalistica));
    fila->tamanoDeClase = anillo ? tamanoDeClase(trabajo.regla) : tamanoDeClaseTotalistica(trabajo.totalistica);
    fila->atractores = censo.atractores;
    fila->orbitas = censo.orbitas;
    fila->nodosEnAtractores = censo.nodosEnAtractores;
    fila->jardinesDelEden = censo.jardinesDelEden;
    fila->nivelMaximo = censo.nivelMaximo;
    fila->cuencaMayor = censo.cuencaMayor;
    fila->fraccionDeCuencaMayor = static_cast<double>(censo.cuencaMayor) /
                                  static_cast<double>(std::uint64_t{1} << celdasDe(trabajo.reticula, trabajo.tamano));
    fila->gradoDeEntradaMaximo = censo.gradoDeEntradaMaximo;
    fila->clases = std::move(censo.clases);
    fila->espectro = componerEspectro(fila->clases);
  } else if (trabajo.reticula == Reticula::anillo) {
    if (t->anillo != nullptr && t->anillo->longitud != trabajo.tamano) {
      eca::liberarDiagramaDeAtractores(t->anillo);
      t->anillo = nullptr;
    }
    if (t->anillo == nullptr) {
      t->anillo = eca::nuevoDiagramaDeAtractores(trabajo.tamano);
    }
    eca::DiagramaDeAtractores* d = t->anillo;
    eca::establecerRegla(d, trabajo.regla);
    eca::calcularDiagramaDeAtractores(d);
    if (archivos) {
      correcto = escribirArchivos(d, trabajo.tamano, std::to_string(trabajo.regla), error) == 1 ? FILA_CALCULADA
                                                                                                  : FILA_SIN_ARCHIVOS;
    }
    fila->regla = std::to_string(trabajo.regla);
    fila->clase = std::to_string(claseDeRegla(trabajo.regla));
    fila->tamanoDeClase = tamanoDeClase(trabajo.regla);
    calcularCifrasDeDiagrama(d, Simetria{Reticula::anillo, trabajo.tamano}, &t->memoria, fila);
    eca::reiniciarDiagramaDeAtractores(d);
  } else {
    if (t->toro != nullptr && t->toro->longitudDeLado != trabajo.tamano) {
      life::liberarDiagramaDeAtractores(t->toro);
      t->toro = nullptr;
    }
    if (t->toro == nullptr) {
      t->toro = life::nuevoDiagramaDeAtractores(trabajo.tamano);
    }
    life::DiagramaDeAtractoresBidimensional* d = t->toro;
    calcularDiagramaTotalistico(d, trabajo.totalistica);
    if (archivos) {
      correcto = escribirArchivos(d, trabajo.tamano, nombreDeDirectorioTotalistico(trabajo.totalistica), error) == 1
                     ? FILA_CALCULADA
                     : FILA_SIN_ARCHIVOS;
    }
    fila->regla = nombreDeReglaTotalistica(trabajo.totalistica);
    fila->clase = nombreDeReglaTotalistica(claseDeReglaTotalistica(trabajo.totalistica));
    fila->tamanoDeClase = tamanoDeClaseTotalistica(trabajo.totalistica);
    calcularCifrasDeDiagrama(d, Simetria{Reticula::toro, trabajo.tamano}, &t->memoria, fila);
    life::reiniciarDiagramaDeAtractores(d);
  }
  fila->segundos = segundosDesde(inicio);
  return correcto;
}

namespace {

// What the workers and the writer of the table share, under `cerrojo`.
struct EstadoDeBarrido {
  std::mutex cerrojo;
  std::condition_variable avance;
  const std::vector<TrabajoDeRegla>* trabajos = nullptr;
  const std::vector<EstimacionDeTrabajo>* estimaciones = nullptr;
  std::uint32_t hilosEnTotal = 1;  // threads of the whole sweep
  double costoPendiente = 0;       // estimated cost of the jobs not finished
  std::vector<std::size_t> reparto;  // the jobs in the order handed out
  bool archivos = false;
  std::size_t siguiente = 0;       // the next entry of `reparto` to hand out
  std::vector<FilaDeTabla> filas;  // entry j = row of job j, once hecho[j]
  std::vector<char> hecho;
  std::size_t terminadas = 0;     // jobs done, in whatever order
  std::uint64_t nodosHechos = 0;  // nodes of the jobs done, for the estimate of the time left
  bool detenido = false;          // a result file failed: no more jobs are handed out
  bool errorInterno = false;      // or a census's check failed
  std::string error;              // the line that says which
  int trabajando = 0;             // workers still running
};

void trabajar(EstadoDeBarrido* e) {
  DiagramasDeTrabajador* t = nuevoTrabajador();
  while (true) {
    std::size_t j = 0;
    TrabajoDeRegla trabajo;
    {
      std::unique_lock<std::mutex> guarda(e->cerrojo);
      if (e->detenido || e->siguiente >= e->trabajos->size()) {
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
    ++e->terminadas;
    e->costoPendiente -= (*e->estimaciones)[j].costo;
    e->nodosHechos += std::uint64_t{1} << celdasDe(trabajo.reticula, trabajo.tamano);
    if (correcto != FILA_CALCULADA && !e->detenido) {
      e->detenido = true;
      e->errorInterno = correcto == FILA_CON_ERROR_INTERNO;
      e->error = error;
    }
    e->avance.notify_all();
  }
  liberarTrabajador(t);
  std::lock_guard<std::mutex> guarda(e->cerrojo);
  --e->trabajando;
  e->avance.notify_all();
}

// "1 h 02 min", "3 min 05 s", "12.3 s".
std::string escribirDuracion(double segundos) {
  // Past this, an estimate says nothing more (and would pass an int's hours).
  constexpr double HORAS_MAXIMAS = 99999;
  if (!(segundos < HORAS_MAXIMAS * 3600)) {
    return "más de 99999 h";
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

std::string componerProgreso(std::size_t hechas, std::size_t total, double transcurrido, std::uint64_t nodosHechos,
                             std::uint64_t nodosTotales) {
  std::string linea = "regla " + std::to_string(hechas) + " de " + std::to_string(total) + " · " +
                      escribirDuracion(transcurrido) + " transcurridos";
  if (nodosHechos > 0 && nodosHechos < nodosTotales) {
    const double restante =
        transcurrido * static_cast<double>(nodosTotales - nodosHechos) / static_cast<double>(nodosHechos);
    linea += " · quedan unos " + escribirDuracion(restante);
  }
  return linea;
}

int ejecutarBarrido(const OpcionesDeEspacio& o, const std::vector<TrabajoDeRegla>& trabajos,
                    const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos, std::FILE* consola,
                    std::FILE* csv, std::FILE* cuencas, bool progreso) {
  std::uint64_t nodosTotales = 0;
  std::size_t anchoDeNombre = 0;
  for (const TrabajoDeRegla& t : trabajos) {
    nodosTotales += std::uint64_t{1} << celdasDe(t.reticula, t.tamano);
    const std::string nombre =
        t.reticula == Reticula::anillo ? std::to_string(t.regla) : nombreDeReglaTotalistica(t.totalistica);
    anchoDeNombre = std::max(anchoDeNombre, nombre.size());
  }
  const AnchosDeTabla anchos = calcularAnchosDeTabla(celdasDe(o.reticula, o.tamanoMaximo), anchoDeNombre);
  std::fputs(escribirEncabezadoDeConsola(anchos).c_str(), consola);
  std::fflush(consola);
  if (csv != nullptr) {
    std::fputs(escribirEncabezadoCsv().c_str(), csv);
  }
  if (cuencas != nullptr) {
    std::fputs(escribirEncabezadoDeCuencasCsv().c_str(), cuencas);
  }

  EstadoDeBarrido e;
  e.trabajos = &trabajos;
  e.estimaciones = &estimaciones;
  e.hilosEnTotal = o.hilos != 0 ? o.hilos : nucleosDisponibles();
  for (const EstimacionDeTrabajo& estimacion : estimaciones) {
    e.costoPendiente += estimacion.costo;
  }
  e.reparto = ordenarPorCosto(estimaciones);
  e.archivos = o.archivos;
  e.filas.resize(trabajos.size());
  e.hecho.assign(trabajos.size(), 0);
  const auto inicio = std::chrono::steady_clock::now();
  HilosDeTrabajo trabajadores;
  for (std::uint32_t h = 0; h < hilos; ++h) {
    std::lock_guard<std::mutex> guarda(e.cerrojo);
    if (trabajadores.iniciar(1, [&e](std::uint32_t) { trabajar(&e); }) == 0) {
      // No room for one more thread: the sweep goes on with those there are.
      if (trabajadores.cuantos() == 0) {
        std::fprintf(stderr, "No se pudo crear ningún hilo de trabajo.\n");
        std::exit(ESTADO_SIN_MEMORIA);
      }
      std::fprintf(stderr, "Solo se pudieron crear %zu de los %u hilos de trabajo.\n", trabajadores.cuantos(), hilos);
      break;
    }
    ++e.trabajando;
  }

  std::size_t impresas = 0;
  std::size_t anchoDeProgreso = 0;
  std::unique_lock<std::mutex> guarda(e.cerrojo);
  while (true) {
    e.avance.wait_for(guarda, std::chrono::milliseconds(250));
    // On a terminal that shows both, the rows must not land on the line.
    if (progreso && anchoDeProgreso > 0 && impresas < trabajos.size() && e.hecho[impresas] != 0) {
      std::fprintf(stderr, "\r%*s\r", static_cast<int>(anchoDeProgreso), "");
      std::fflush(stderr);
      anchoDeProgreso = 0;
    }
    while (impresas < trabajos.size() && e.hecho[impresas] != 0 && !(e.detenido && e.errorInterno)) {
      std::fputs(escribirFilaDeConsola(anchos, e.filas[impresas]).c_str(), consola);
      if (csv != nullptr) {
        std::fputs(escribirFilaCsv(e.filas[impresas]).c_str(), csv);
      }
      if (cuencas != nullptr) {
        std::fputs(escribirFilasDeCuencasCsv(e.filas[impresas]).c_str(), cuencas);
      }
      ++impresas;
    }
    std::fflush(consola);
    if (progreso) {
      std::string linea =
          componerProgreso(e.terminadas, trabajos.size(), segundosDesde(inicio), e.nodosHechos, nodosTotales);
      const std::size_t ancho = linea.size();
      linea.append(anchoDeProgreso > ancho ? anchoDeProgreso - ancho : 0, ' ');
      anchoDeProgreso = ancho;
      std::fprintf(stderr, "\r%s", linea.c_str());
      std::fflush(stderr);
    }
    if (e.trabajando == 0) {
      break;
    }
  }
  guarda.unlock();
  trabajadores.esperar();
  if (progreso) {
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(anchoDeProgreso), "");
  }
  if (e.detenido) {
    std::fprintf(stderr, "%s\n", e.error.c_str());
    return e.errorInterno ? FILA_CON_ERROR_INTERNO : 0;
  }
  return 1;
}

}  // namespace atractores::espacio

/*
 * Turns the command line's options into jobs, hands them to the scheduler and drains what comes
 * back until it reports the end. Each turn of the loop takes one batch: rows just finished go to
 * the drafts at once, while rows whose turn has come in job order go to the console and are kept
 * for the final CSVs. The scheduler must be closed with terminarReparto before the CSVs are
 * written whole, since its result decides whether they are written.
 */
#include "espacioDeReglas/barrido.h"

#include <algorithm>
#include <chrono>
#include <string>

#include "espacioDeReglas/borradores.h"
#include "espacioDeReglas/tabla.h"
#include "filaDeRegla/reparto.h"
#include "libAtractores/recursos.h"

namespace atractores::espacio {

namespace {

// How often the progress line is written while no row comes.
constexpr std::uint32_t MILISEGUNDOS_DE_PROGRESO = 250;

double segundosDesde(std::chrono::steady_clock::time_point inicio) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

}  // namespace

std::vector<TrabajoDeRegla> listarTrabajos(const OpcionesDeEspacio& o) {
  std::vector<TrabajoDeRegla> trabajos = atractores::listarTrabajos(o.tamanoMinimo, o.tamanoMaximo, o.reglas, o.motor);
  for (TrabajoDeRegla& t : trabajos) {
    t.representantes = !o.archivoDeAtractores.empty();
  }
  return trabajos;
}

int ejecutarBarrido(const OpcionesDeEspacio& o, const std::vector<TrabajoDeRegla>& trabajos,
                    const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos, std::FILE* consola,
                    BorradoresDeTabla* borradores, std::vector<FilaDeTabla> filasHechas, std::vector<char> hechas,
                    bool progreso) {
  std::uint64_t nodosTotales = 0;  // of the jobs to run, for the estimate of the time left
  std::size_t anchoDeNombre = 0;
  for (std::size_t j = 0; j < trabajos.size(); ++j) {
    // A job marked as done adds 0, so a resumed run's estimate rests on the nodes still to
    // compute; an empty `hechas` counts each job.
    nodosTotales += hechas.empty() || hechas[j] == 0 ? nodosDeTrabajo(trabajos[j]) : 0;
    anchoDeNombre = std::max(anchoDeNombre, nombreDeRegla(trabajos[j].regla).size());
  }
  const AnchosDeTabla anchos = calcularAnchosDeTabla(celdasDeReticula(o.reticula, o.tamanoMaximo), anchoDeNombre);
  std::fputs(escribirEncabezadoDeConsola(anchos).c_str(), consola);
  std::fflush(consola);

  const auto inicio = std::chrono::steady_clock::now();
  RepartoDeTrabajos* reparto =
      iniciarReparto(trabajos, estimaciones, hilos, o.hilos != 0 ? o.hilos : nucleosDisponibles(), o.archivos,
                     std::move(filasHechas), std::move(hechas));
  std::size_t anchoDeProgreso = 0;
  AvanceDeReparto avance;
  std::vector<FilaDeTabla> enOrden;  // the rows so far, in job order, for the CSVs' end
  bool borradoresEscritos = true;
  do {
    esperarAvance(reparto, MILISEGUNDOS_DE_PROGRESO, &avance);
    for (const FilaDeTabla& fila : avance.recienTerminadas) {
      std::string error;
      // After the first failed write the flag skips later appends, but the loop goes on until the
      // scheduler has finished.
      if (borradoresEscritos && borradores->agregar(fila, &error) != 1) {
        borradoresEscritos = false;
        detenerReparto(reparto, FILA_SIN_ARCHIVOS, error);
      }
    }
    // On a terminal that shows both, the rows must not land on the line.
    if (progreso && anchoDeProgreso > 0 && !avance.filas.empty()) {
      std::fprintf(stderr, "\r%*s\r", static_cast<int>(anchoDeProgreso), "");
      std::fflush(stderr);
      anchoDeProgreso = 0;
    }
    for (FilaDeTabla& fila : avance.filas) {
      std::fputs(escribirFilaDeConsola(anchos, fila).c_str(), consola);
      if (o.archivoDeCuencas.empty()) {
        // Swapping with an empty temporary releases the memory, which clear() need not do; the
        // rows stay in `enOrden` until the end.
        std::vector<ClaseDeAtractores>().swap(fila.clases);  // only the classes' CSV needs them kept
      }
      if (o.archivoDeAtractores.empty()) {
        std::vector<RepresentanteDeAtractores>().swap(fila.representantes);
      }
      enOrden.push_back(std::move(fila));
    }
    std::fflush(consola);
    if (progreso) {
      std::string linea = componerProgreso(avance.terminadas, trabajos.size(), segundosDesde(inicio),
                                           avance.nodosHechos, nodosTotales);
      const std::size_t ancho = linea.size();
      // Spaces cover what a longer earlier line left: after 40 characters, a line of 35 gets 5.
      // The width kept is the one before padding.
      linea.append(anchoDeProgreso > ancho ? anchoDeProgreso - ancho : 0, ' ');
      anchoDeProgreso = ancho;
      std::fprintf(stderr, "\r%s", linea.c_str());
      std::fflush(stderr);
    }
  } while (!avance.terminado);
  std::string error;
  const int resultado = terminarReparto(reparto, &error);
  if (progreso) {
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(anchoDeProgreso), "");
  }
  if (resultado != FILA_CALCULADA) {
    std::fprintf(stderr, "%s\n", error.c_str());
    // Failures other than the internal one become 0, and the CSVs are not written whole.
    return resultado == FILA_CON_ERROR_INTERNO ? FILA_CON_ERROR_INTERNO : 0;
  }
  if (borradores->terminar(enOrden, &error) != 1) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 0;
  }
  return 1;
}

}  // namespace atractores::espacio

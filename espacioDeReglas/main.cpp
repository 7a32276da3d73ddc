// espacioDeReglas: the attractor diagrams of many rules and ring sizes (or
// Life-like rules on the torus), one table row per size and rule, on
// standard output and optionally as CSV; see opciones.h for the command line
// and tabla.h for the columns.
//
// Exit status: 0 after the whole table; 1 when the command line is rejected
// (one line on standard error, nothing written), when a size needs more
// memory than the machine has (the same), or when a CSV, a result file or
// the table on standard output cannot be written (one line on standard
// error); 2 when memory runs out (the line on standard error); 3 when a
// census fails one of its own checks (an internal error: one line, no row
// for it).
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "espacioDeReglas/barrido.h"
#include "espacioDeReglas/borradores.h"
#include "espacioDeReglas/opciones.h"
#include "libAtractores/consola.h"
#include "libAtractores/idioma.h"
#include "libAtractores/recursos.h"

using namespace atractores;
using namespace atractores::espacio;

namespace {

constexpr double BYTES_POR_GIB = 1024.0 * 1024.0 * 1024.0;

}  // namespace

int main(int argc, char** argv) {
  // Standard output holds the table alone; a pipe closed early still ends
  // the run at once, by SIGPIPE, as it does any filter's.
  ocuparDescriptoresEstandarCerrados();
  establecerMensajesEnIngles(pideMensajesEnIngles(argc, argv));
  ignorarLimiteDeTamanoDeArchivo();
  establecerSalidaDelAvisoDeMemoria(stderr);
  OpcionesDeEspacio opciones;
  std::string error;
  if (leerOpciones(argc, argv, &opciones, &error) != 1) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (opciones.ayuda) {
    std::fputs(textoDeAyuda().c_str(), stdout);
    return comprobarSalidaEstandar() == 1 ? 0 : 1;
  }
  if (comprobarArchivosDistintos(opciones, &error) != 1) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::vector<TrabajoDeRegla> trabajos = listarTrabajos(opciones);
  const std::vector<EstimacionDeTrabajo> estimaciones = estimarTrabajos(trabajos);
  // A size whose one job does not fit what this process may use (the
  // machine, a memory cap, an address-space limit) is refused before any.
  const std::uint64_t memoria = memoriaDisponible();
  if (memoria != 0 && estimarMemoria(estimaciones, 1) > memoria) {
    std::fprintf(stderr,
                 enIdioma("No hay memoria para este cálculo: necesita unos %.1f GiB y este proceso puede usar %.1f GiB.\n",
                          "Not enough memory for this computation: it needs about %.1f GiB and this process may use "
                          "%.1f GiB.\n"),
                 static_cast<double>(estimarMemoria(estimaciones, 1)) / BYTES_POR_GIB,
                 static_cast<double>(memoria) / BYTES_POR_GIB);
    return 1;
  }
  // The rows of an earlier run of the same command, with --continuar.
  BorradoresDeTabla borradores;
  std::vector<FilaDeTabla> filasHechas(trabajos.size());
  std::vector<char> hechas(trabajos.size(), 0);
  if (borradores.abrir(opciones, componerOrdenDeBorrador(argc, argv), opciones.continuar, trabajos, &filasHechas,
                       &hechas, &error) != 1) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  const std::uint32_t hilos = elegirHilos(opciones.hilos, estimaciones, nucleosDisponibles(), memoria);

  const int resultado = ejecutarBarrido(opciones, trabajos, estimaciones, hilos, stdout, &borradores,
                                        std::move(filasHechas), std::move(hechas), isatty(STDERR_FILENO) == 1);
  int estado = resultado == 1 ? 0 : resultado == FILA_CON_ERROR_INTERNO ? ESTADO_ERROR_INTERNO : 1;
  if (comprobarSalidaEstandar() != 1 && estado == 0) {
    estado = 1;
  }
  return estado;
}

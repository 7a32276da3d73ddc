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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "espacioDeReglas/barrido.h"
#include "espacioDeReglas/opciones.h"
#include "libAtractores/consola.h"
#include "libAtractores/descriptores.h"
#include "libAtractores/recursos.h"

using namespace atractores;
using namespace atractores::espacio;

namespace {

constexpr double BYTES_POR_GIB = 1024.0 * 1024.0 * 1024.0;

// Opens a CSV for writing, never waiting on a FIFO that nobody reads.
// Returns the stream, or nullptr after its line on standard error.
std::FILE* abrirCsv(const std::string& ruta) {
  struct stat estado {};
  const int descriptor = abrirSinEsperar(ruta.c_str(), O_WRONLY | O_CREAT | O_TRUNC, &estado);
  std::FILE* csv = descriptor >= 0 ? fdopen(descriptor, "w") : nullptr;
  if (csv == nullptr) {
    if (descriptor >= 0) {
      close(descriptor);
    }
    std::fprintf(stderr, "No se pudo crear el archivo CSV %s.\n", ruta.c_str());
  }
  return csv;
}

// Closes a CSV opened by abrirCsv (nothing for nullptr). Returns 1, or 0
// after its line on standard error when it was not written whole.
int cerrarCsv(std::FILE* csv, const std::string& ruta) {
  if (csv == nullptr) {
    return 1;
  }
  const bool escrito = std::ferror(csv) == 0;
  if (std::fclose(csv) != 0 || !escrito) {
    std::fprintf(stderr, "No se pudo escribir entero el archivo CSV %s.\n", ruta.c_str());
    return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // Standard output holds the table alone; a pipe closed early still ends
  // the run at once, by SIGPIPE, as it does any filter's.
  ocuparDescriptoresEstandarCerrados();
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
  const std::vector<TrabajoDeRegla> trabajos = listarTrabajos(opciones);
  const std::vector<EstimacionDeTrabajo> estimaciones = estimarTrabajos(trabajos);
  // A size whose one job does not fit the machine is refused before any.
  const std::uint64_t memoria = memoriaFisica();
  if (memoria != 0 && estimarMemoria(estimaciones, 1) > memoria) {
    std::fprintf(stderr, "No hay memoria para este cálculo: necesita unos %.1f GiB y esta máquina tiene %.1f GiB.\n",
                 static_cast<double>(estimarMemoria(estimaciones, 1)) / BYTES_POR_GIB,
                 static_cast<double>(memoria) / BYTES_POR_GIB);
    return 1;
  }
  std::FILE* csv = nullptr;
  if (!opciones.archivoCsv.empty() && (csv = abrirCsv(opciones.archivoCsv)) == nullptr) {
    return 1;
  }
  std::FILE* cuencas = nullptr;
  if (!opciones.archivoDeCuencas.empty() && (cuencas = abrirCsv(opciones.archivoDeCuencas)) == nullptr) {
    cerrarCsv(csv, opciones.archivoCsv);
    return 1;
  }
  const std::uint32_t hilos = elegirHilos(opciones.hilos, estimaciones, nucleosDisponibles(), memoria);

  const int resultado =
      ejecutarBarrido(opciones, trabajos, estimaciones, hilos, stdout, csv, cuencas, isatty(STDERR_FILENO) == 1);
  int estado = resultado == 1 ? 0 : resultado == FILA_CON_ERROR_INTERNO ? ESTADO_ERROR_INTERNO : 1;
  const int escritos = cerrarCsv(csv, opciones.archivoCsv) & cerrarCsv(cuencas, opciones.archivoDeCuencas);
  if ((escritos != 1 || comprobarSalidaEstandar() != 1) && estado == 0) {
    estado = 1;
  }
  return estado;
}

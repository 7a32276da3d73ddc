// espacioDeReglas: the attractor diagrams of many rules and ring sizes (or
// Life-like rules on the torus), one table row per size and rule, on
// standard output and optionally as CSV; see opciones.h for the command line
// and tabla.h for the columns.
//
// Exit status: 0 after the whole table; 1 when the command line is rejected
// (one line on standard error, nothing written) or when the CSV, a result
// file or the table on standard output cannot be written (one line on
// standard error); 2 when memory runs out (the line on standard error).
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

int main(int argc, char** argv) {
  // Standard output holds the table alone; a pipe closed early still ends
  // the run at once, by SIGPIPE, as it does any filter's.
  ocuparDescriptoresEstandarCerrados();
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
  std::FILE* csv = nullptr;
  if (!opciones.archivoCsv.empty()) {
    // Never a wait on a FIFO that nobody reads.
    struct stat estado {};
    const int descriptor = abrirSinEsperar(opciones.archivoCsv.c_str(), O_WRONLY | O_CREAT | O_TRUNC, &estado);
    csv = descriptor >= 0 ? fdopen(descriptor, "w") : nullptr;
    if (csv == nullptr) {
      if (descriptor >= 0) {
        close(descriptor);
      }
      std::fprintf(stderr, "No se pudo crear el archivo CSV %s.\n", opciones.archivoCsv.c_str());
      return 1;
    }
  }
  const std::vector<TrabajoDeRegla> trabajos = listarTrabajos(opciones);
  const std::vector<EstimacionDeTrabajo> estimaciones = estimarTrabajos(trabajos);
  const std::uint32_t hilos = elegirHilos(opciones, estimaciones, nucleosDisponibles(), memoriaFisica());

  int correcto = ejecutarBarrido(opciones, trabajos, estimaciones, hilos, stdout, csv, isatty(STDERR_FILENO) == 1);
  if (csv != nullptr) {
    const bool escrito = std::ferror(csv) == 0;
    if (std::fclose(csv) != 0 || !escrito) {
      std::fprintf(stderr, "No se pudo escribir entero el archivo CSV %s.\n", opciones.archivoCsv.c_str());
      correcto = 0;
    }
  }
  if (comprobarSalidaEstandar() != 1) {
    correcto = 0;
  }
  return correcto == 1 ? 0 : 1;
}

// resumenDeAtractores: checks one rule's result directory and reports its
// basins; optionally writes each node's basin to a file and draws them (see
// opciones.h for the command line, pedidos.h for the files asked for).
//
// Exit status 1 when the arguments are rejected (one line on standard
// error), the directory does not hold a sound diagram, a file asked for is
// refused or cannot be written, or the report itself cannot be written (one
// line on standard error); 2 when memory runs out; 0 otherwise (also for
// --help, on standard output). A damaged directory gives one line and no
// report; a refused file gives its line after the report.
#include <cstdio>
#include <string>

#include "libAtractores/consola.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/idioma.h"
#include "libAtractores/lectorDeResultados.h"
#include "resumenDeAtractores/archivoDeSalida.h"
#include "resumenDeAtractores/opciones.h"
#include "resumenDeAtractores/pedidos.h"
#include "resumenDeAtractores/reglaDelDirectorio.h"
#include "resumenDeAtractores/resumen.h"

// Every allocation of the standard library (the report's vectors, the paths,
// the pictures' texts) goes through reservarMemoria: libAtractores/asignacionGlobal.cpp.

using namespace atractores;
using namespace atractores::resumen;

int main(int argc, char** argv) {
  prepararConsola();
  establecerMensajesEnIngles(pideMensajesEnIngles(argc, argv));
  OpcionesDeResumen opciones;
  std::string error;
  if (leerOpciones(argc, argv, &opciones, &error) != 1) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (opciones.ayuda) {
    std::fputs(textoDeAyuda().c_str(), stdout);
    return comprobarSalidaEstandar() == 1 ? 0 : 1;
  }
  if (opciones.archivoDeTrayectoria != nullptr) {
    int estado = dibujarTrayectoriaPedida(&opciones) == 1 ? 0 : 1;
    if (comprobarSalidaEstandar() != 1) {
      estado = 1;
    }
    return estado;
  }
  const ReglaDelDirectorio regla = leerReglaDelDirectorio(opciones.directorio);
  ResultadosDeAtractores* resultados = leerResultadosComprobados(opciones.directorio, regla);
  if (resultados == nullptr) {
    comprobarSalidaEstandar();
    return 1;
  }
  for (const char* nombre : {NOMBRE_DE_NODOS_SIGUIENTES, NOMBRE_DE_NIVELES, NOMBRE_DE_METADATOS, NOMBRE_DE_VALORES}) {
    protegerArchivoDeEntrada(rutaEnDirectorio(opciones.directorio, nombre).c_str());
  }
  ResumenDeCuencas* resumen = calcularResumenDeCuencas(resultados);
  // The report first, whatever becomes of the files asked for.
  imprimirResumen(opciones.directorio, resultados, resumen, !opciones.soloTotales);
  anotarReglaSinComprobar(regla);
  if (opciones.archivoDeCuencas != nullptr || hayDibujoDeCuencas(&opciones) ||
      opciones.archivoEspacioTiempo != nullptr) {
    std::printf("\n");
  }
  int estado = escribirLoPedido(&opciones, resultados, resumen) == 1 ? 0 : 1;
  liberarResumenDeCuencas(resumen);
  liberarResultadosDeAtractores(resultados);
  // The report itself is what the user asked for first.
  if (comprobarSalidaEstandar() != 1) {
    estado = 1;
  }
  return estado;
}

/*
 * Drives the computation of one rule of the diagram over four paged files held open in a shared
 * record. Opening a rule creates the files and presets the levels and the attractor count to
 * VALOR_NULO; the pipeline then streams the successors, creates the sweep's scratch files,
 * searches the attractors and sweeps the levels, stopping at the first stage that returns 0. The
 * searches, the sweep and the failure messages are delegated, so what is kept here is the order of
 * the stages and who closes what. The count is written only after a search that succeeded, which
 * is how a finished rule is told from an abandoned one.
 */
#include "atractoresECAEnDisco/diagramaDeAtractores.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "atractoresECAEnDisco/archivosDeAtractores.h"
#include "atractoresECAEnDisco/barridoDeNiveles.h"
#include "atractoresECAEnDisco/busquedaConMarcas.h"
#include "atractoresECAEnDisco/busquedaDirecta.h"
#include "atractoresECAEnDisco/fallasEnDisco.h"
#include "libAtractores/archivosDeResultados.h"
#include "libAtractores/memoria.h"
#include "libAtractores/paginaDeCodigos850.h"
#include "libAtractores/progreso.h"
#include "libAtractores/utilidades.h"

namespace atractores::disco {

namespace {

// Records handed to the paged files at a time by the streams.
constexpr std::size_t REGISTROS_POR_TANDA = 512;

// `cuantos` records VALOR_NULO from the current position, one write each,
// stopping at the first that fails; then everything is put on disk, so that
// a file that cannot take them is known now. Returns 1 when all of them are
// on disk.
int llenarConValorNulo(ArchivoPaginado* archivo, std::uint64_t cuantos) {
  std::uint64_t nulos[REGISTROS_POR_TANDA];
  std::fill(nulos, nulos + REGISTROS_POR_TANDA, VALOR_NULO);
  for (std::uint64_t k = 0; k < cuantos; k += REGISTROS_POR_TANDA) {
    // The last batch is cut to what is left: 8 levels at n = 3 go out as one write of 8, the
    // single metadata record as one write of 1, and 1024 levels at n = 10 as two full writes.
    if (escribirRegistros(archivo, nulos, std::min<std::uint64_t>(REGISTROS_POR_TANDA, cuantos - k)) == 0) {
      return 0;
    }
  }
  return vaciarArchivoPaginado(archivo);
}

}  // namespace

DiagramaDeAtractoresEnArchivos* nuevoDiagramaDeAtractores(std::uint32_t longitud) {
  auto* d = static_cast<DiagramaDeAtractoresEnArchivos*>(reservarMemoria(sizeof(DiagramaDeAtractoresEnArchivos)));
  d->longitud = longitud;
  d->numeroDeNodos = std::uint64_t{1} << longitud;
  d->automataActual = static_cast<char*>(reservarMemoria(longitud));
  d->indiceDeAutomataActual = 0;
  // Null means that no rule is open. reiniciarDiagramaDeAtractores brings the four pointers back
  // to this state between rules.
  d->archivoDeNodosSiguientes = nullptr;
  d->archivoDeNiveles = nullptr;
  d->longitudDeVecindad = 3;
  d->longitudDeRegla = 1U << d->longitudDeVecindad;
  // Only the room for the 8 entries is made here. establecerRegla has to fill them before anything
  // names a directory or computes a successor.
  d->regla = static_cast<char*>(reservarMemoria(d->longitudDeRegla));
  d->archivoDeValoresDeAtractores = nullptr;
  d->archivoDeMetadatosDeAtractores = nullptr;
  d->numeroDeNiveles = 0;
  return d;
}

int inicializarArchivosDeCalculos(DiagramaDeAtractoresEnArchivos* d) {
  empezarFaseEnProgreso("archivos");
  // The number is worked out from the rule table and names the directory, so the rule must be set
  // before this call.
  const std::string regla = std::to_string(getNumeroDeReglaDeDiagramaDeAtractores(d));
  char directorio[LONGITUD_DE_RUTA_DE_DIRECTORIO];
  // A directory that cannot be created shows as the first file that cannot be.
  crearDirectorioDeResultados(directorio, d->longitud, regla.c_str());

  d->archivoDeNodosSiguientes = abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_NODOS_SIGUIENTES).c_str(),
                                                     PAGINAS_DE_ARCHIVO_POR_NODO);
  if (d->archivoDeNodosSiguientes == nullptr) {
    std::printf("No se pudo crear el archivo de ID de nodos siguientes.\n");
    return 0;
  }
  d->archivoDeNiveles =
      abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_NIVELES).c_str(), PAGINAS_DE_ARCHIVO_POR_NODO);
  if (d->archivoDeNiveles == nullptr) {
    std::printf("No se pudo crear el archivo de niveles.\n");
    return 0;
  }
  // The fill leaves the file positioned at its end, byte 64 for the 8 nodes of n = 3, so a reader
  // has to seek first. A record still VALOR_NULO after the sweep is a node without a level, which
  // indiceDelPrimerNodoSinNivel looks for.
  if (llenarConValorNulo(d->archivoDeNiveles, d->numeroDeNodos) == 0) {
    std::printf("El archivo de niveles no se inicializ%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  d->archivoDeMetadatosDeAtractores =
      abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_METADATOS).c_str(), PAGINAS_DE_ARCHIVO_PEQUENO);
  if (d->archivoDeMetadatosDeAtractores == nullptr) {
    std::printf("No se pudo crear el archivo de metadatos de atractores.\n");
    return 0;
  }
  d->archivoDeValoresDeAtractores =
      abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_VALORES).c_str(), PAGINAS_DE_ARCHIVO_PEQUENO);
  if (d->archivoDeValoresDeAtractores == nullptr) {
    std::printf("No se pudo crear el archivo de valores de atractores.\n");
    return 0;
  }
  // VALOR_NULO, not 0: a count that still reads VALOR_NULO belongs to a
  // search that never finished.
  if (llenarConValorNulo(d->archivoDeMetadatosDeAtractores, 1) == 0) {
    std::printf("El archivo de metadatos de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  // atractores.met now stands at byte 8, just behind the reserved record, so the (length, offset)
  // pairs appended by a search begin at record 1.
  return 1;
}

void calcularTransicionDeAutomataActual(DiagramaDeAtractoresEnArchivos* d) {
  escribirRegistro(d->archivoDeNodosSiguientes, calcularSucesorDeAutomataActual(d));
}

void calcularTransiciones(DiagramaDeAtractoresEnArchivos* d) {
  const ReglaCompilada regla = compilarRegla(d);
  std::uint64_t tanda[REGISTROS_POR_TANDA];
  for (std::uint64_t x = 0; x < d->numeroDeNodos; x += REGISTROS_POR_TANDA) {
    // Below n = 9 the diagram is smaller than a batch, so n = 3 takes a single batch of 8; from n
    // = 9 on, 512 divides the number of nodes and each batch is full.
    const std::size_t enLaTanda = std::min<std::uint64_t>(REGISTROS_POR_TANDA, d->numeroDeNodos - x);
    for (std::size_t i = 0; i < enLaTanda; ++i) {
      // Node x + i lands in record x + i only because the file is still empty and positioned at 0
      // when the stream starts.
      tanda[i] = sucesorPorBits(regla, x + i);
    }
    // The outcome is left to the file's failure state, as for one record.
    escribirRegistros(d->archivoDeNodosSiguientes, tanda, enLaTanda);
  }
  // The cells are rebuilt from the index, so it must first name a real node. At n = 3 it is set to
  // 7 to get the cells of the last node, and only then moved to 8, the end state that the
  // cell-by-cell pass also leaves.
  d->indiceDeAutomataActual = d->numeroDeNodos - 1;
  establecerPermutacionDeAutomataActual(d);
  d->indiceDeAutomataActual = d->numeroDeNodos;
}

int calcularDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d) {
  return calcularDiagramaDeAtractoresPorBloques(d, NODOS_POR_BLOQUE);
}

int calcularDiagramaDeAtractoresPorBloques(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorBloque) {
  empezarFaseEnProgreso("sucesores");
  calcularTransiciones(d);
  // The successors are put on disk now, so that a file that could not take
  // them fails here, by name. Nothing reads them back.
  if (vaciarArchivoPaginado(d->archivoDeNodosSiguientes) == 0) {
    std::printf("El archivo de ID de nodos siguientes no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  // The scratch files are made before the search, so that a rule whose
  // levels could not be swept never gets its count of attractors.
  ArchivosDelBarrido archivos;
  // Once this succeeds, `archivos` has to be handed on exactly once: to quitarArchivosDelBarrido
  // if the search fails, or to terminarBarridoDeNiveles otherwise.
  if (abrirArchivosDelBarrido(d, nodosPorBloque, &archivos) == 0) {
    return 0;
  }
  empezarFaseEnProgreso("atractores");
  if (calcularAtractoresOptimizandoMemoria(d) == 0) {
    // A search that failed leaves no scratch files: they hold nothing yet.
    quitarArchivosDelBarrido(&archivos);
    return 0;
  }
  empezarFaseEnProgreso("niveles");
  return terminarBarridoDeNiveles(d, &archivos);
}

int calcularAtractoresOptimizandoMemoria(DiagramaDeAtractoresEnArchivos* d) {
  return calcularAtractoresConCaminosDe(d, CAMINO_EN_MEMORIA);
}

int calcularAtractoresConCaminosDe(DiagramaDeAtractoresEnArchivos* d, std::uint64_t nodosPorCamino) {
  std::uint64_t numeroDeAtractores = 0;
  const FallaEnDisco falla = buscarAtractoresConMarcas(d, nodosPorCamino, &numeroDeAtractores);
  // Leaving before the count is written keeps record 0 at VALOR_NULO, even if some attractors were
  // already appended.
  if (falla != FallaEnDisco::NINGUNA) {
    return informarFalla(falla);
  }
  // informarFalla also gives the successful result: NINGUNA becomes the 1 that callers test for.
  return informarFalla(
      terminarArchivosDeAtractores(d->archivoDeValoresDeAtractores, d->archivoDeMetadatosDeAtractores, numeroDeAtractores));
}

// Needs calcularTransiciones to have run on the open files, since this search reads its successors
// back from disk instead of computing them.
int calcularAtractores(DiagramaDeAtractoresEnArchivos* d) {
  const std::string temporal = calcularDirectorioTemporal(d);
  const std::string rutaDeHistoricos = rutaEnDirectorio(temporal, "nodosHistoricos.nhi");
  const std::string rutaDeRonda = rutaEnDirectorio(temporal, "nodosDeRondaActual.nac");
  // The result is not looked at: a directory that already exists will do, and one that could not
  // be made shows when the list below cannot be opened.
  mkdir(temporal.c_str(), 0777);
  ArchivoPaginado* historicos = abrirArchivoPaginado(rutaDeHistoricos.c_str(), PAGINAS_DE_ARCHIVO_PEQUENO);
  if (historicos == nullptr) {
    std::printf("No se pudo crear el archivo de nodos revisados hist%cricamente.\n", O_ACENTUADA);
    return 0;
  }
  std::uint64_t numeroDeAtractores = 0;
  const FallaEnDisco falla = recorrerRondasDirectas(d, historicos, rutaDeRonda, &numeroDeAtractores);
  if (falla == FallaEnDisco::RONDA_NO_CREADA) {
    // The visited list stays open and on disk, as the round left it.
    return informarFalla(falla);
  }
  // The list is closed before it is removed, and both lists go before rmdir, which only takes an
  // empty directory. A failed read or write also passes through here, so it is reported after the
  // cleanup.
  cerrarArchivoPaginado(historicos);
  std::remove(rutaDeHistoricos.c_str());
  std::remove(rutaDeRonda.c_str());
  rmdir(temporal.c_str());
  if (falla != FallaEnDisco::NINGUNA) {
    return informarFalla(falla);
  }
  return informarFalla(
      terminarArchivosDeAtractores(d->archivoDeValoresDeAtractores, d->archivoDeMetadatosDeAtractores, numeroDeAtractores));
}

int asignarNivelesANodos(DiagramaDeAtractoresEnArchivos* d) {
  // The same sweep as the last stage of the pipeline, but its scratch files are made after the
  // search, whose attractors must already be in atractores.atr.
  ArchivosDelBarrido archivos;
  if (abrirArchivosDelBarrido(d, NODOS_POR_BLOQUE, &archivos) == 0) {
    return 0;
  }
  return terminarBarridoDeNiveles(d, &archivos);
}

std::uint64_t indiceDelPrimerNodoSinNivel(DiagramaDeAtractoresEnArchivos* d) {
  buscarEnArchivoPaginado(d->archivoDeNiveles, 0);
  std::uint64_t nivel;
  while (leerRegistro(d->archivoDeNiveles, &nivel) == 1) {
    if (nivel == VALOR_NULO) {
      // The read has already moved past the record, hence the - 1: if record 5 matches, the
      // position is 48 and 48 / 8 - 1 = 5.
      return posicionEnArchivoPaginado(d->archivoDeNiveles) / BYTES_POR_REGISTRO - 1;
    }
  }
  return VALOR_NULO;
}

void leerArchivos(DiagramaDeAtractoresEnArchivos* d) {
  // The search leaves the file positioned behind what it wrote, while the count is in record 0.
  buscarEnArchivoPaginado(d->archivoDeMetadatosDeAtractores, 0);
  std::printf("\n-----ATRACTORES-----\n");
  std::uint64_t numeroDeAtractores = 0;
  leerRegistro(d->archivoDeMetadatosDeAtractores, &numeroDeAtractores);
  std::printf("Hay %zu atractores\n", static_cast<std::size_t>(numeroDeAtractores));
}

void reiniciarDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d) {
  cerrarArchivoPaginado(d->archivoDeNodosSiguientes);
  cerrarArchivoPaginado(d->archivoDeNiveles);
  cerrarArchivoPaginado(d->archivoDeValoresDeAtractores);
  cerrarArchivoPaginado(d->archivoDeMetadatosDeAtractores);
  // The closed handles are dropped so that nothing can reach them through the record. The rule
  // table, the ring size and `numeroDeNiveles` are kept, so the levels can still be asked for and
  // the same record can take the next rule.
  d->archivoDeNodosSiguientes = nullptr;
  d->archivoDeNiveles = nullptr;
  d->archivoDeValoresDeAtractores = nullptr;
  d->archivoDeMetadatosDeAtractores = nullptr;
}

void liberarDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d) {
  // The buffers go first because their addresses are held in the record. Files still open are no
  // longer reachable through it afterwards, only through cerrarArchivosPaginadosAbiertos.
  std::free(d->automataActual);
  std::free(d->regla);
  std::free(d);
}

}  // namespace atractores::disco

#include "atractoresECAEnDisco/diagramaDeAtractores.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "libAtractores/archivosDeResultados.h"
#include "libAtractores/paginaDeCodigos850.h"
#include "libAtractores/progreso.h"
#include "libAtractores/utilidades.h"
#include "atractoresECAEnDisco/utilidades.h"

namespace atractores::disco {

namespace {

// The rule's result directory, "resultados/n<n>/r<rule>", without a final '/'.
std::string calcularDirectorioDeLaRegla(const DiagramaDeAtractoresEnArchivos* d) {
  return rutaDeResultados(d->longitud, getNumeroDeReglaDeDiagramaDeAtractores(d));
}

// `cuantos` records VALOR_NULO from the current position, one write each,
// stopping at the first that fails; then everything is put on disk, so that
// a file that cannot take them is known now. Returns 1 when all of them are
// on disk.
int llenarConValorNulo(ArchivoPaginado* archivo, std::uint64_t cuantos) {
  for (std::uint64_t k = 0; k < cuantos; ++k) {
    if (escribirRegistro(archivo, VALOR_NULO) == 0) {
      return 0;
    }
  }
  return vaciarArchivoPaginado(archivo);
}

// The line of a read or write that failed inside a search or the levels.
int informarFalloDeAcceso(const char* descripcion) {
  std::printf("No se pudo leer o escribir el archivo de %s.\n", descripcion);
  return 0;
}

// Reads the successor of `nodo` into `nodo`. A value that is no node (a
// damaged file) fails too, so that no walk can leave the diagram.
int leerSucesor(DiagramaDeAtractoresEnArchivos* d, std::uint64_t* nodo) {
  buscarEnArchivoPaginado(d->archivoDeNodosSiguientes, *nodo * BYTES_POR_REGISTRO);
  return leerRegistro(d->archivoDeNodosSiguientes, nodo) == 1 && *nodo < d->numeroDeNodos ? 1 : 0;
}

int leerEn(ArchivoPaginado* archivo, std::uint64_t indice, std::uint64_t* valor) {
  buscarEnArchivoPaginado(archivo, indice * BYTES_POR_REGISTRO);
  return leerRegistro(archivo, valor);
}

int escribirEn(ArchivoPaginado* archivo, std::uint64_t indice, std::uint64_t valor) {
  buscarEnArchivoPaginado(archivo, indice * BYTES_POR_REGISTRO);
  return escribirRegistro(archivo, valor);
}

// Ends a search: the count over the reserved record 0 of atractores.met
// (leaving the file at offset 8), and both attractor files put on disk.
int terminarArchivosDeAtractores(DiagramaDeAtractoresEnArchivos* d, std::uint64_t numeroDeAtractores) {
  buscarEnArchivoPaginado(d->archivoDeMetadatosDeAtractores, 0);
  if (escribirRegistro(d->archivoDeMetadatosDeAtractores, numeroDeAtractores) == 0 ||
      vaciarArchivoPaginado(d->archivoDeMetadatosDeAtractores) == 0) {
    std::printf("El archivo de metadatos de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  if (vaciarArchivoPaginado(d->archivoDeValoresDeAtractores) == 0) {
    std::printf("El archivo de valores de atractores no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  return 1;
}

// Appends one attractor's (length, offset) pair to atractores.met.
int agregarMetadatos(DiagramaDeAtractoresEnArchivos* d, std::uint64_t longitud, std::uint64_t inicio) {
  return escribirRegistro(d->archivoDeMetadatosDeAtractores, longitud) == 1 &&
                 escribirRegistro(d->archivoDeMetadatosDeAtractores, inicio) == 1
             ? 1
             : 0;
}

}  // namespace

DiagramaDeAtractoresEnArchivos* nuevoDiagramaDeAtractores(std::uint32_t longitud) {
  auto* d = static_cast<DiagramaDeAtractoresEnArchivos*>(reservarMemoria(sizeof(DiagramaDeAtractoresEnArchivos)));
  d->longitud = longitud;
  d->numeroDeNodos = std::uint64_t{1} << longitud;
  d->automataActual = static_cast<char*>(reservarMemoria(longitud));
  d->indiceDeAutomataActual = 0;
  d->archivoDeNodosSiguientes = nullptr;
  d->archivoDeNiveles = nullptr;
  d->longitudDeVecindad = 3;
  d->longitudDeRegla = 1U << d->longitudDeVecindad;
  d->regla = static_cast<char*>(reservarMemoria(d->longitudDeRegla));
  d->archivoDeValoresDeAtractores = nullptr;
  d->archivoDeMetadatosDeAtractores = nullptr;
  d->numeroDeNiveles = 0;
  return d;
}

int inicializarArchivosDeCalculos(DiagramaDeAtractoresEnArchivos* d) {
  empezarFaseEnProgreso("archivos");
  const std::string regla = std::to_string(getNumeroDeReglaDeDiagramaDeAtractores(d));
  char directorio[LONGITUD_DE_RUTA_DE_DIRECTORIO];
  // A directory that cannot be created shows as the first file that cannot be.
  crearDirectorioDeResultados(directorio, d->longitud, regla.c_str());

  d->archivoDeNodosSiguientes =
      abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_NODOS_SIGUIENTES).c_str(), PAGINAS_DE_ARCHIVO_POR_NODO);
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
  if (llenarConValorNulo(d->archivoDeNiveles, d->numeroDeNodos) == 0) {
    std::printf("El archivo de niveles no se inicializ%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  d->archivoDeMetadatosDeAtractores =
      abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_METADATOS).c_str(), PAGINAS_DE_ARCHIVO_SECUENCIAL);
  if (d->archivoDeMetadatosDeAtractores == nullptr) {
    std::printf("No se pudo crear el archivo de metadatos de atractores.\n");
    return 0;
  }
  d->archivoDeValoresDeAtractores =
      abrirArchivoPaginado(rutaEnDirectorio(directorio, NOMBRE_DE_VALORES).c_str(), PAGINAS_DE_ARCHIVO_SECUENCIAL);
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
  return 1;
}

void calcularTransicionDeAutomataActual(DiagramaDeAtractoresEnArchivos* d) {
  escribirRegistro(d->archivoDeNodosSiguientes, calcularSucesorDeAutomataActual(d));
}

void calcularTransiciones(DiagramaDeAtractoresEnArchivos* d) {
  const ReglaCompilada regla = compilarRegla(d);
  for (std::uint64_t x = 0; x < d->numeroDeNodos; ++x) {
    escribirRegistro(d->archivoDeNodosSiguientes, sucesorPorBits(regla, x));
  }
  d->indiceDeAutomataActual = d->numeroDeNodos - 1;
  establecerPermutacionDeAutomataActual(d);
  d->indiceDeAutomataActual = d->numeroDeNodos;
}

int calcularDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d) {
  empezarFaseEnProgreso("sucesores");
  calcularTransiciones(d);
  // The successors are put on disk before the search reads them back, so
  // that a file that could not take them fails here, by name.
  if (vaciarArchivoPaginado(d->archivoDeNodosSiguientes) == 0) {
    std::printf("El archivo de ID de nodos siguientes no se escribi%c correctamente.\n", O_ACENTUADA);
    return 0;
  }
  empezarFaseEnProgreso("atractores");
  if (calcularAtractoresOptimizandoMemoria(d) == 0) {
    return 0;
  }
  empezarFaseEnProgreso("niveles");
  return asignarNivelesANodos(d);
}

int calcularAtractoresOptimizandoMemoria(DiagramaDeAtractoresEnArchivos* d) {
  const std::string temporal = rutaEnDirectorio(calcularDirectorioDeLaRegla(d), "temp");
  const std::string rutaDeHistorial = rutaEnDirectorio(temporal, "historialDeRondas.his");
  mkdir(temporal.c_str(), 0777);
  ArchivoPaginado* historial = abrirArchivoPaginado(rutaDeHistorial.c_str(), PAGINAS_DE_ARCHIVO_POR_NODO);
  if (historial == nullptr) {
    std::printf("No se pudo crear el archivo del historial de rondas.\n");
    return 0;
  }
  if (llenarConValorNulo(historial, d->numeroDeNodos) == 0) {
    std::printf("El archivo de historial de rondas no se inicializ%c correctamente.\n", O_ACENTUADA);
    return 0;
  }

  // Every access below is checked: a mark that is not written would leave
  // its node looking unvisited, and a walk that never ends.
  constexpr const char* descripcionDeHistorial = "historial de rondas";
  const char* falla = nullptr;
  std::uint64_t numeroDeAtractores = 0;
  std::uint64_t ronda = 0;
  for (std::uint64_t k = 0; k < d->numeroDeNodos && falla == nullptr; ++k) {
    std::uint64_t marca;
    if (leerEn(historial, k, &marca) == 0) {
      falla = descripcionDeHistorial;
      break;
    }
    if (marca != VALOR_NULO) {
      continue;
    }
    std::uint64_t nodo = k;
    do {
      if (escribirEn(historial, nodo, ronda) == 0) {
        falla = descripcionDeHistorial;
      } else if (leerSucesor(d, &nodo) == 0) {
        falla = DESCRIPCION_DE_NODOS_SIGUIENTES;
      } else if (leerEn(historial, nodo, &marca) == 0) {
        falla = descripcionDeHistorial;
      }
    } while (falla == nullptr && marca == VALOR_NULO);
    if (falla == nullptr && marca == ronda) {
      // The walk came back onto its own round: `nodo` is the first node of
      // a new attractor, which is written from it in successor order.
      ++numeroDeAtractores;
      std::uint64_t longitud = 0;
      const std::uint64_t inicio = posicionEnArchivoPaginado(d->archivoDeValoresDeAtractores);
      const std::uint64_t primero = nodo;
      do {
        ++longitud;
        if (escribirRegistro(d->archivoDeValoresDeAtractores, nodo) == 0) {
          falla = DESCRIPCION_DE_VALORES;
        } else if (leerSucesor(d, &nodo) == 0 || longitud > d->numeroDeNodos) {
          falla = DESCRIPCION_DE_NODOS_SIGUIENTES;
        }
      } while (falla == nullptr && nodo != primero);
      if (falla == nullptr && agregarMetadatos(d, longitud, inicio) == 0) {
        falla = DESCRIPCION_DE_METADATOS;
      }
    }
    ++ronda;
  }
  // The history is of no use once the search has ended, either way: what
  // it still caches is not written back.
  descartarArchivoPaginado(historial);
  std::remove(rutaDeHistorial.c_str());
  rmdir(temporal.c_str());
  if (falla != nullptr) {
    return informarFalloDeAcceso(falla);
  }
  return terminarArchivosDeAtractores(d, numeroDeAtractores);
}

int calcularAtractores(DiagramaDeAtractoresEnArchivos* d) {
  const std::string temporal = rutaEnDirectorio(calcularDirectorioDeLaRegla(d), "temp");
  const std::string rutaDeHistoricos = rutaEnDirectorio(temporal, "nodosHistoricos.nhi");
  const std::string rutaDeRonda = rutaEnDirectorio(temporal, "nodosDeRondaActual.nac");
  mkdir(temporal.c_str(), 0777);
  ArchivoPaginado* historicos = abrirArchivoPaginado(rutaDeHistoricos.c_str(), PAGINAS_DE_ARCHIVO_SECUENCIAL);
  if (historicos == nullptr) {
    std::printf("No se pudo crear el archivo de nodos revisados hist%cricamente.\n", O_ACENTUADA);
    return 0;
  }
  constexpr const char* descripcionDeHistoricos = "nodos revisados";
  const char* falla = nullptr;
  std::uint64_t numeroDeAtractores = 0;
  for (std::uint64_t i = 0; i < d->numeroDeNodos && falla == nullptr; ++i) {
    if (archivoTipoArregloContiene(historicos, i) == 1) {
      continue;
    }
    ArchivoPaginado* ronda = abrirArchivoPaginado(rutaDeRonda.c_str(), PAGINAS_DE_ARCHIVO_SECUENCIAL);
    if (ronda == nullptr) {
      std::printf("No se pudo crear el archivo de nodos revisados en esta ronda.\n");
      return 0;
    }
    std::uint64_t nodo = i;
    std::uint64_t pasos = 0;
    do {
      if (escribirRegistro(ronda, nodo) == 0) {
        falla = descripcionDeHistoricos;
      } else if (leerSucesor(d, &nodo) == 0 || ++pasos > d->numeroDeNodos) {
        falla = DESCRIPCION_DE_NODOS_SIGUIENTES;
      }
    } while (falla == nullptr && archivoTipoArregloContiene(historicos, nodo) == 0 &&
             archivoTipoArregloContiene(ronda, nodo) == 0);
    if (falla == nullptr && archivoTipoArregloContiene(ronda, nodo) == 1) {
      ++numeroDeAtractores;
      const std::uint64_t fin = posicionEnArchivoPaginado(ronda) / BYTES_POR_REGISTRO;
      const std::uint64_t p = posicionDeElementoEnArchivoTipoArreglo(ronda, nodo);
      const std::uint64_t longitud = fin - p / BYTES_POR_REGISTRO;
      buscarEnArchivoPaginado(ronda, p);
      const std::uint64_t inicio = posicionEnArchivoPaginado(d->archivoDeValoresDeAtractores);
      std::uint64_t valor;
      while (falla == nullptr && leerRegistro(ronda, &valor) == 1) {
        if (escribirRegistro(d->archivoDeValoresDeAtractores, valor) == 0) {
          falla = DESCRIPCION_DE_VALORES;
        }
      }
      if (falla == nullptr && agregarMetadatos(d, longitud, inicio) == 0) {
        falla = DESCRIPCION_DE_METADATOS;
      }
    }
    buscarEnArchivoPaginado(ronda, 0);
    std::uint64_t valor;
    while (falla == nullptr && leerRegistro(ronda, &valor) == 1) {
      if (escribirRegistro(historicos, valor) == 0) {
        falla = descripcionDeHistoricos;
      }
    }
    if (archivoPaginadoHaFallado(ronda) == 1 && falla == nullptr) {
      falla = descripcionDeHistoricos;
    }
    cerrarArchivoPaginado(ronda);
  }
  cerrarArchivoPaginado(historicos);
  std::remove(rutaDeHistoricos.c_str());
  std::remove(rutaDeRonda.c_str());
  rmdir(temporal.c_str());
  if (falla != nullptr) {
    return informarFalloDeAcceso(falla);
  }
  return terminarArchivosDeAtractores(d, numeroDeAtractores);
}

int asignarNivelesANodos(DiagramaDeAtractoresEnArchivos* d) {
  ArchivoPaginado* niveles = d->archivoDeNiveles;
  ArchivoPaginado* valores = d->archivoDeValoresDeAtractores;
  buscarEnArchivoPaginado(valores, 0);
  std::uint64_t nodo;
  while (leerRegistro(valores, &nodo) == 1) {
    if (nodo >= d->numeroDeNodos || escribirEn(niveles, nodo, 0) == 0) {
      return informarFalloDeAcceso(DESCRIPCION_DE_NIVELES);
    }
  }
  if (archivoPaginadoHaFallado(valores) == 1) {
    return informarFalloDeAcceso(DESCRIPCION_DE_VALORES);
  }

  // Level of a node = steps from it to its attractor. Each node without
  // level is walked to the first node that has one (counting the steps),
  // then walked again writing the levels down; every node is written once.
  std::uint64_t nivelMaximo = 0;
  const std::uint64_t primero = indiceDelPrimerNodoSinNivel(d);
  for (std::uint64_t k = primero; k < d->numeroDeNodos; ++k) {
    std::uint64_t nivel;
    if (leerEn(niveles, k, &nivel) == 0) {
      return informarFalloDeAcceso(DESCRIPCION_DE_NIVELES);
    }
    if (nivel != VALOR_NULO) {
      continue;
    }
    std::uint64_t pasos = 0;
    nodo = k;
    do {
      if (leerSucesor(d, &nodo) == 0 || ++pasos > d->numeroDeNodos) {
        return informarFalloDeAcceso(DESCRIPCION_DE_NODOS_SIGUIENTES);
      }
      if (leerEn(niveles, nodo, &nivel) == 0) {
        return informarFalloDeAcceso(DESCRIPCION_DE_NIVELES);
      }
    } while (nivel == VALOR_NULO);
    nivel += pasos;
    nivelMaximo = std::max(nivelMaximo, nivel);
    nodo = k;
    for (; pasos > 0; --pasos, --nivel) {
      if (escribirEn(niveles, nodo, nivel) == 0) {
        return informarFalloDeAcceso(DESCRIPCION_DE_NIVELES);
      }
      if (leerSucesor(d, &nodo) == 0) {
        return informarFalloDeAcceso(DESCRIPCION_DE_NODOS_SIGUIENTES);
      }
    }
  }
  if (vaciarArchivoPaginado(niveles) == 0) {
    return informarFalloDeAcceso(DESCRIPCION_DE_NIVELES);
  }
  d->numeroDeNiveles = nivelMaximo + 1;
  return 1;
}

std::uint64_t indiceDelPrimerNodoSinNivel(DiagramaDeAtractoresEnArchivos* d) {
  buscarEnArchivoPaginado(d->archivoDeNiveles, 0);
  std::uint64_t nivel;
  while (leerRegistro(d->archivoDeNiveles, &nivel) == 1) {
    if (nivel == VALOR_NULO) {
      return posicionEnArchivoPaginado(d->archivoDeNiveles) / BYTES_POR_REGISTRO - 1;
    }
  }
  return VALOR_NULO;
}

void leerArchivos(DiagramaDeAtractoresEnArchivos* d) {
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
  d->archivoDeNodosSiguientes = nullptr;
  d->archivoDeNiveles = nullptr;
  d->archivoDeValoresDeAtractores = nullptr;
  d->archivoDeMetadatosDeAtractores = nullptr;
}

void liberarDiagramaDeAtractores(DiagramaDeAtractoresEnArchivos* d) {
  std::free(d->automataActual);
  std::free(d->regla);
  std::free(d);
}

}  // namespace atractores::disco

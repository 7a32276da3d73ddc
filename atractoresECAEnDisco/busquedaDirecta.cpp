#include "atractoresECAEnDisco/busquedaDirecta.h"

#include "atractoresECAEnDisco/archivosDeAtractores.h"
#include "atractoresECAEnDisco/arregloEnArchivo.h"

namespace atractores::disco {

namespace {

// Reads the successor of `nodo` into `nodo`. A value that is no node (a
// damaged file) fails too, so that no walk can leave the diagram.
int leerSucesor(DiagramaDeAtractoresEnArchivos* d, std::uint64_t* nodo) {
  buscarEnArchivoPaginado(d->archivoDeNodosSiguientes, *nodo * BYTES_POR_REGISTRO);
  return leerRegistro(d->archivoDeNodosSiguientes, nodo) == 1 && *nodo < d->numeroDeNodos ? 1 : 0;
}

// One straightforward round from node `i` over the round list `ronda`: the
// walk, the attractor it closes if any, and its nodes appended to the visited
// list. Returns FallaEnDisco::NINGUNA, or the file that failed.
FallaEnDisco recorrerRondaDirecta(DiagramaDeAtractoresEnArchivos* d, ArchivoPaginado* historicos,
                                  ArchivoPaginado* ronda, std::uint64_t i, std::uint64_t* numeroDeAtractores) {
  std::uint64_t nodo = i;
  std::uint64_t pasos = 0;
  do {
    if (escribirRegistro(ronda, nodo) == 0) {
      return FallaEnDisco::NODOS_REVISADOS;
    }
    if (leerSucesor(d, &nodo) == 0 || ++pasos > d->numeroDeNodos) {
      return FallaEnDisco::NODOS_SIGUIENTES;
    }
  } while (archivoTipoArregloContiene(historicos, nodo) == 0 && archivoTipoArregloContiene(ronda, nodo) == 0);
  std::uint64_t valor;
  if (archivoTipoArregloContiene(ronda, nodo) == 1) {
    ++*numeroDeAtractores;
    const std::uint64_t fin = posicionEnArchivoPaginado(ronda) / BYTES_POR_REGISTRO;
    const std::uint64_t p = posicionDeElementoEnArchivoTipoArreglo(ronda, nodo);
    const std::uint64_t inicio = posicionEnArchivoPaginado(d->archivoDeValoresDeAtractores);
    buscarEnArchivoPaginado(ronda, p);
    while (leerRegistro(ronda, &valor) == 1) {
      if (escribirRegistro(d->archivoDeValoresDeAtractores, valor) == 0) {
        return FallaEnDisco::VALORES;
      }
    }
    if (const FallaEnDisco falla =
            agregarAtractorAMetadatos(d->archivoDeMetadatosDeAtractores, fin - p / BYTES_POR_REGISTRO, inicio);
        falla != FallaEnDisco::NINGUNA) {
      return falla;
    }
  }
  buscarEnArchivoPaginado(ronda, 0);
  while (leerRegistro(ronda, &valor) == 1) {
    if (escribirRegistro(historicos, valor) == 0) {
      return FallaEnDisco::NODOS_REVISADOS;
    }
  }
  return archivoPaginadoHaFallado(ronda) == 1 ? FallaEnDisco::NODOS_REVISADOS : FallaEnDisco::NINGUNA;
}

}  // namespace

FallaEnDisco recorrerRondasDirectas(DiagramaDeAtractoresEnArchivos* d, ArchivoPaginado* historicos,
                                    const std::string& rutaDeRonda, std::uint64_t* numeroDeAtractores) {
  for (std::uint64_t i = 0; i < d->numeroDeNodos; ++i) {
    if (archivoTipoArregloContiene(historicos, i) == 1) {
      continue;
    }
    ArchivoPaginado* ronda = abrirArchivoPaginado(rutaDeRonda.c_str(), PAGINAS_DE_ARCHIVO_PEQUENO);
    if (ronda == nullptr) {
      return FallaEnDisco::RONDA_NO_CREADA;
    }
    FallaEnDisco falla = recorrerRondaDirecta(d, historicos, ronda, i, numeroDeAtractores);
    cerrarArchivoPaginado(ronda);
    if (falla != FallaEnDisco::NINGUNA) {
      return falla;
    }
  }
  return FallaEnDisco::NINGUNA;
}

}  // namespace atractores::disco

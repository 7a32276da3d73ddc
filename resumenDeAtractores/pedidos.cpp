#include "resumenDeAtractores/pedidos.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "libAtractores/idioma.h"
#include "libAtractores/argumentos.h"
#include "libAtractores/utilidades.h"
#include "resumenDeAtractores/dibujo.h"

namespace atractores::resumen {

namespace {

// Draws the basin pictures asked for, after the report. Returns 1, or 0
// after the line of the first picture refused or not written (the others
// are still drawn).
int dibujarCuencas(const OpcionesDeResumen* o, const ResultadosDeAtractores* r, const ResumenDeCuencas* s) {
  if (o->cuenca != TODAS_LAS_CUENCAS && o->cuenca >= r->numeroDeAtractores) {
    std::printf(enIdioma("La cuenca %llu no existe: hay %llu atractores, de 0 a %llu.\n",
                         "Basin %llu does not exist: there are %llu attractors, 0 to %llu.\n"),
                static_cast<unsigned long long>(o->cuenca), static_cast<unsigned long long>(r->numeroDeAtractores),
                static_cast<unsigned long long>(r->numeroDeAtractores - 1));
    return 0;
  }
  const DescripcionDelCampo campo = describirCampo(o->directorio, r->numeroDeCeldas);
  // Folded, the basins with the same trees are drawn once; the caption names
  // the symmetries that every successor obeys, whatever the directory's name.
  std::vector<std::uint32_t> prototipos;
  OpcionesDeDibujo dibujo;
  dibujo.idioma = leerIdioma(o);
  dibujo.leyenda = !o->sinLeyenda;
  OpcionesDeDisposicion disposicion;
  disposicion.idioma = dibujo.idioma;
  disposicion.numeros = !o->sinNumeros;
  disposicion.ancho = leerAnchoImpreso(o);
  disposicion.alto = leerAltoDePagina(o);
  disposicion.sinCunas = o->sinCunas;
  disposicion.etiquetasDeCeldas = o->etiquetas != nullptr && std::strcmp(o->etiquetas, "celdas") == 0;
  if (disposicion.etiquetasDeCeldas && r->numeroDeCeldas > CELDAS_MAXIMAS_EN_ETIQUETA) {
    std::printf(enIdioma("--etiquetas celdas sirve hasta N = %u celdas; el campo tiene %u.\n",
                         "--etiquetas celdas goes up to N = %u cells; the field has %u.\n"),
                CELDAS_MAXIMAS_EN_ETIQUETA, r->numeroDeCeldas);
    return 0;
  }
  if (o->comprimir) {
    prototipos = calcularCuencasIguales(r);
    dibujo.simetrias = comprobarSimetrias(r, campo);
    const std::vector<std::uint32_t> orbitas = calcularPrototipos(r, campo, dibujo.simetrias);
    for (std::uint64_t i = 0; i < r->numeroDeAtractores; ++i) {
      dibujo.clasesPorSimetria += orbitas[i] == i;
    }
  }
  const std::uint64_t nodos = contarNodosEnDibujo(r, s, o->cuenca, o->comprimir ? &prototipos : nullptr);
  int estado = 1;
  // Each format with its bound: a whole field up to NODOS_MAXIMOS_EN_CAMPO,
  // one basin or the prototypes of a folded field as SVG, PNG or PDF up to
  // NODOS_MAXIMOS_EN_CUENCA.
  // A folded field is judged as one basin is: by what it draws, which its wedges keep to a few marks.
  const std::uint64_t deUnaCuenca =
      o->cuenca == TODAS_LAS_CUENCAS && !o->comprimir ? NODOS_MAXIMOS_EN_CAMPO : NODOS_MAXIMOS_EN_CUENCA;
  const struct {
    const char* ruta;
    const char* nombre;
    std::uint64_t maximo;
  } pedidos[] = {
      {o->archivoSvg, "SVG", deUnaCuenca},
      {o->archivoPng, "PNG", deUnaCuenca},
      {o->archivoPdf, "PDF", deUnaCuenca},
      {o->archivoDot, "DOT", NODOS_MAXIMOS_EN_CAMPO},
  };
  bool dispuesta = false;
  DisposicionDeCuencas d;
  for (const auto& p : pedidos) {
    if (p.ruta == nullptr) {
      continue;
    }
    if (nodos > p.maximo) {
      std::printf(enIdioma("%s %llu nodos: más de los %llu que se dibujan en %s%s.\n",
                           "%s %llu nodes: more than the %llu drawn in %s%s.\n"),
                  o->cuenca == TODAS_LAS_CUENCAS ? enIdioma("El dibujo tendría", "The picture would have")
                                                 : enIdioma("La cuenca tiene", "The basin has"),
                  static_cast<unsigned long long>(nodos), static_cast<unsigned long long>(p.maximo), p.nombre,
                  o->cuenca == TODAS_LAS_CUENCAS ? enIdioma("; elija una cuenca con --cuenca I", "; choose a basin with --cuenca I")
                                                 : "");
      estado = 0;
      continue;
    }
    if (p.ruta == o->archivoDot) {
      estado &= escribirDot(p.ruta, componerTextoDot(r, s, o->cuenca));
      continue;
    }
    if (!dispuesta) {
      d = calcularDisposicion(r, s, campo, o->cuenca, o->comprimir ? &prototipos : nullptr, disposicion);
      // Laid out again for the page left under the caption, when it takes more than was thought.
      const double cabecera = dibujo.leyenda ? calcularAltoDeCabecera(d, dibujo) : MARGEN_DEL_DIBUJO;
      if (cabecera > disposicion.altoDeCabecera) {
        disposicion.altoDeCabecera = cabecera;
        d = calcularDisposicion(r, s, campo, o->cuenca, o->comprimir ? &prototipos : nullptr, disposicion);
      }
      dispuesta = true;
    }
    const FormatoDeDibujo formato = p.ruta == o->archivoPng   ? FormatoDeDibujo::PNG
                                    : p.ruta == o->archivoPdf ? FormatoDeDibujo::PDF
                                                              : FormatoDeDibujo::SVG;
    estado &= escribirDibujoDeCuencas(p.ruta, formato, d, dibujo);
  }
  return estado;
}

// Draws the space-time picture asked for. Returns 1, or 0 after a line.
int dibujarEspacioTiempo(const OpcionesDeResumen* o, const ResultadosDeAtractores* r) {
  if (o->atractorEspacioTiempo >= r->numeroDeAtractores) {
    std::printf(enIdioma("El atractor %llu no existe: hay %llu atractores, de 0 a %llu.\n",
                         "Attractor %llu does not exist: there are %llu attractors, 0 to %llu.\n"),
                static_cast<unsigned long long>(o->atractorEspacioTiempo),
                static_cast<unsigned long long>(r->numeroDeAtractores),
                static_cast<unsigned long long>(r->numeroDeAtractores - 1));
    return 0;
  }
  PedidoDeEspacioTiempo pedido;
  pedido.atractor = o->atractorEspacioTiempo;
  pedido.idioma = leerIdioma(o);
  pedido.ancho = leerAnchoImpreso(o);
  pedido.alto = leerAltoDePagina(o);
  pedido.pasos = o->pasos;
  if (o->desde != nullptr) {
    // N cells as 0/1, cell 0 first, or a node number.
    const std::size_t largo = std::strlen(o->desde);
    if (largo == r->numeroDeCeldas && std::strspn(o->desde, "01") == largo) {
      pedido.inicio = deArregloBooleanoAEntero(o->desde, r->numeroDeCeldas);
    } else if (leerDecimal(o->desde, r->numeroDeNodos - 1, &pedido.inicio) != 1) {
      std::printf(enIdioma("El nodo de --desde debe ser un número de 0 a %llu o sus %u celdas en 0 y 1: %s.\n",
                           "The node of --desde must be a number from 0 to %llu or its %u cells as 0 and 1: %s.\n"),
                  static_cast<unsigned long long>(r->numeroDeNodos - 1), r->numeroDeCeldas, o->desde);
      return 0;
    }
    if (r->cuencas[pedido.inicio] != pedido.atractor) {
      std::printf(enIdioma("El nodo %llu no está en la cuenca del atractor %llu, sino en la del %llu.\n",
                           "Node %llu is not in the basin of attractor %llu but in that of %llu.\n"),
                  static_cast<unsigned long long>(pedido.inicio), static_cast<unsigned long long>(pedido.atractor),
                  static_cast<unsigned long long>(r->cuencas[pedido.inicio]));
      return 0;
    }
  }
  return escribirEspacioTiempo(o->archivoEspacioTiempo, formatoDeRuta(o->archivoEspacioTiempo), r,
                               describirCampo(o->directorio, r->numeroDeCeldas), pedido);
}

}  // namespace

int dibujarTrayectoriaPedida(const OpcionesDeResumen* o) {
  PedidoDeEspacioTiempo pedido;
  pedido.idioma = leerIdioma(o);
  pedido.ancho = leerAnchoImpreso(o);
  pedido.alto = leerAltoDePagina(o);
  pedido.pasos = o->pasos;
  pedido.inicio = o->nodoDeTrayectoria;
  const char* ruta = o->archivoDeTrayectoria;
  return escribirTrayectoriaDeRegla(ruta, formatoDeRuta(ruta), static_cast<std::uint32_t>(o->regla),
                                    static_cast<std::uint32_t>(o->celdas), o->nodoDeTrayectoria, pedido);
}

int escribirLoPedido(const OpcionesDeResumen* o, const ResultadosDeAtractores* r, const ResumenDeCuencas* s) {
  int estado = 1;
  if (o->archivoDeCuencas != nullptr && escribirArchivoDeCuencas(o->archivoDeCuencas, r) != 1) {
    estado = 0;
  }
  if (hayDibujoDeCuencas(o) && dibujarCuencas(o, r, s) != 1) {
    estado = 0;
  }
  if (o->archivoEspacioTiempo != nullptr && dibujarEspacioTiempo(o, r) != 1) {
    estado = 0;
  }
  return estado;
}

}  // namespace atractores::resumen

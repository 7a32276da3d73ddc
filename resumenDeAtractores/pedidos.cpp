#include "resumenDeAtractores/pedidos.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "resumenDeAtractores/dibujo.h"

namespace atractores::resumen {

namespace {

// Draws the basin pictures asked for, after the report. Returns 1, or 0
// after the line of the first picture refused or not written (the others
// are still drawn).
int dibujarCuencas(const OpcionesDeResumen* o, const ResultadosDeAtractores* r, const ResumenDeCuencas* s) {
  if (o->cuenca != TODAS_LAS_CUENCAS && o->cuenca >= r->numeroDeAtractores) {
    std::printf("La cuenca %llu no existe: hay %llu atractores, de 0 a %llu.\n",
                static_cast<unsigned long long>(o->cuenca), static_cast<unsigned long long>(r->numeroDeAtractores),
                static_cast<unsigned long long>(r->numeroDeAtractores - 1));
    return 0;
  }
  const DescripcionDelCampo campo = describirCampo(o->directorio, r->numeroDeCeldas);
  std::vector<std::uint32_t> prototipos;
  bool haySimetria = false;
  if (o->comprimir) {
    prototipos = calcularPrototipos(r, campo, &haySimetria);
    if (!haySimetria) {
      std::printf("Los sucesores no conservan %s: el campo se dibuja sin comprimir.\n",
                  campo.tipo == TipoDeAutomata::LIFE ? "las traslaciones del toro" : "la rotación del anillo");
    }
  }
  const std::uint64_t nodos = contarNodosEnDibujo(r, s, o->cuenca, haySimetria ? &prototipos : nullptr);
  int estado = 1;
  // Each format with its bound: a whole field up to NODOS_MAXIMOS_EN_CAMPO,
  // one basin as PNG up to NODOS_MAXIMOS_EN_CUENCA.
  const struct {
    const char* ruta;
    const char* nombre;
    std::uint64_t maximo;
  } pedidos[] = {
      {o->archivoSvg, "SVG", NODOS_MAXIMOS_EN_CAMPO},
      {o->archivoPng, "PNG", o->cuenca == TODAS_LAS_CUENCAS ? NODOS_MAXIMOS_EN_CAMPO : NODOS_MAXIMOS_EN_CUENCA},
      {o->archivoDot, "DOT", NODOS_MAXIMOS_EN_CAMPO},
  };
  bool dispuesta = false;
  DisposicionDeCuencas d;
  for (const auto& p : pedidos) {
    if (p.ruta == nullptr) {
      continue;
    }
    if (nodos > p.maximo) {
      std::printf("%s %llu nodos: más de los %llu que se dibujan en %s%s.\n",
                  o->cuenca == TODAS_LAS_CUENCAS ? "El dibujo tendría" : "La cuenca tiene",
                  static_cast<unsigned long long>(nodos), static_cast<unsigned long long>(p.maximo), p.nombre,
                  o->cuenca == TODAS_LAS_CUENCAS ? "; elija una cuenca con --cuenca I" : "");
      estado = 0;
      continue;
    }
    if (p.ruta == o->archivoDot) {
      estado &= escribirDot(p.ruta, componerTextoDot(r, s, o->cuenca));
      continue;
    }
    if (!dispuesta) {
      d = calcularDisposicion(r, s, campo, o->cuenca, haySimetria ? &prototipos : nullptr);
      dispuesta = true;
    }
    estado &= escribirDibujoDeCuencas(p.ruta, p.ruta == o->archivoPng ? FormatoDeDibujo::PNG : FormatoDeDibujo::SVG, d);
  }
  return estado;
}

// Draws the space-time picture asked for. Returns 1, or 0 after a line.
int dibujarEspacioTiempo(const OpcionesDeResumen* o, const ResultadosDeAtractores* r) {
  if (o->atractorEspacioTiempo >= r->numeroDeAtractores) {
    std::printf("El atractor %llu no existe: hay %llu atractores, de 0 a %llu.\n",
                static_cast<unsigned long long>(o->atractorEspacioTiempo),
                static_cast<unsigned long long>(r->numeroDeAtractores),
                static_cast<unsigned long long>(r->numeroDeAtractores - 1));
    return 0;
  }
  return escribirEspacioTiempo(o->archivoEspacioTiempo,
                               terminaEnSvg(o->archivoEspacioTiempo) ? FormatoDeDibujo::SVG : FormatoDeDibujo::PNG, r,
                               describirCampo(o->directorio, r->numeroDeCeldas), o->atractorEspacioTiempo);
}

}  // namespace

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

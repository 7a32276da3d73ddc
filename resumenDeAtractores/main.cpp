// resumenDeAtractores: checks one rule's result directory and reports its
// basins; optionally writes each node's basin to a file and draws them.
//
//   resumenDeAtractores DIRECTORIO [--totales] [--cuencas ARCHIVO] [--svg ARCHIVO] [--png ARCHIVO]
//                       [--dot ARCHIVO] [--cuenca I] [--comprimir] [--espacioTiempo I ARCHIVO]
//   resumenDeAtractores --help
//
// Exit status 1 when the arguments are rejected, the directory does not hold
// a sound diagram, a file asked for is refused or cannot be written, or the
// report itself cannot be written (one line on standard error); 2
// when memory runs out; 0 otherwise (also for --help). A damaged directory
// gives one line and no report; a refused file gives its line after the
// report.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "libAtractores/consola.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/lectorDeResultados.h"
#include "resumenDeAtractores/archivoDeSalida.h"
#include "resumenDeAtractores/dibujo.h"
#include "resumenDeAtractores/reglaDelDirectorio.h"
#include "resumenDeAtractores/resumen.h"
#include "libAtractores/utilidades.h"

// Every allocation of the standard library (the report's vectors, the paths,
// the pictures' texts) goes through reservarMemoria: libAtractores/asignacionGlobal.cpp.

using namespace atractores;
using namespace atractores::resumen;

namespace {

struct Opciones {
  bool ayuda = false;
  const char* directorio = nullptr;
  bool soloTotales = false;
  const char* archivoDeCuencas = nullptr;
  const char* archivoDot = nullptr;
  const char* archivoSvg = nullptr;
  const char* archivoPng = nullptr;
  const char* archivoEspacioTiempo = nullptr;
  std::uint64_t cuenca = TODAS_LAS_CUENCAS;
  std::uint64_t atractorEspacioTiempo = 0;
  bool comprimir = false;
};

void imprimirUso() {
  std::printf("Uso: resumenDeAtractores DIRECTORIO [--totales] [--cuencas ARCHIVO] [--svg ARCHIVO] [--png ARCHIVO] "
              "[--dot ARCHIVO] [--cuenca I] [--comprimir] [--espacioTiempo I ARCHIVO]\n");
}

void imprimirAyuda() {
  imprimirUso();
  std::printf(
      "Comprueba el directorio de resultados de una regla (por ejemplo resultados/n12/r110) e informa de sus\n"
      "cuencas: una fila por atractor, los totales, los histogramas de niveles y de grados de entrada y el\n"
      "espectro de períodos.\n"
      "  --totales                  sin las filas de los atractores\n"
      "  --cuencas ARCHIVO          escribe, por cada nodo, el índice de su atractor en atractores.met\n"
      "                             (un registro de 64 bits sin signo, little-endian, por nodo)\n"
      "  --svg ARCHIVO              dibuja el campo de cuencas en SVG\n"
      "  --png ARCHIVO              lo dibuja en PNG (si el programa se compiló con Cairo)\n"
      "  --dot ARCHIVO              lo escribe como grafo de Graphviz\n"
      "  --cuenca I                 con --svg, --png o --dot, solo la cuenca del atractor I\n"
      "  --comprimir                con --svg o --png, una cuenca por cada clase de cuencas simétricas\n"
      "  --espacioTiempo I ARCHIVO  dibuja el atractor I en el tiempo (SVG si ARCHIVO termina en .svg, si no PNG)\n"
      "  --help                     muestra esta ayuda\n");
}

// Decimal digits only, with a value below TODAS_LAS_CUENCAS.
int leerIndice(const char* texto, std::uint64_t* valor) {
  if (*texto == '\0' || std::strlen(texto) > 19) {
    return 0;
  }
  std::uint64_t v = 0;
  for (const char* c = texto; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9') {
      return 0;
    }
    v = v * 10 + static_cast<std::uint64_t>(*c - '0');
  }
  *valor = v;
  return 1;
}

bool terminaEnSvg(const char* ruta) {
  const std::size_t n = std::strlen(ruta);
  return n >= 4 && std::strcmp(ruta + n - 4, ".svg") == 0;
}

bool hayDibujoDeCuencas(const Opciones* o) {
  return o->archivoDot != nullptr || o->archivoSvg != nullptr || o->archivoPng != nullptr;
}

// Returns 1 with `o` filled, or 0 after the line that says what is wrong.
int leerOpciones(int argc, char** argv, Opciones* o) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--help") == 0) {
      o->ayuda = true;
      return 1;
    }
  }
  if (argc < 2 || std::strncmp(argv[1], "--", 2) == 0) {
    imprimirUso();
    return 0;
  }
  o->directorio = argv[1];
  bool hayCuenca = false;
  int i = 2;
  while (i < argc) {
    const char* opcion = argv[i];
    const char** destino = nullptr;
    std::uint64_t* indice = nullptr;
    bool repetida = false;
    if (std::strcmp(opcion, "--totales") == 0) {
      repetida = o->soloTotales;
      o->soloTotales = true;
    } else if (std::strcmp(opcion, "--cuencas") == 0) {
      destino = &o->archivoDeCuencas;
    } else if (std::strcmp(opcion, "--dot") == 0) {
      destino = &o->archivoDot;
    } else if (std::strcmp(opcion, "--svg") == 0) {
      destino = &o->archivoSvg;
    } else if (std::strcmp(opcion, "--png") == 0) {
      destino = &o->archivoPng;
    } else if (std::strcmp(opcion, "--espacioTiempo") == 0) {
      destino = &o->archivoEspacioTiempo;
      indice = &o->atractorEspacioTiempo;
    } else if (std::strcmp(opcion, "--cuenca") == 0) {
      indice = &o->cuenca;
      repetida = hayCuenca;
      hayCuenca = true;
    } else if (std::strcmp(opcion, "--comprimir") == 0) {
      repetida = o->comprimir;
      o->comprimir = true;
    } else {
      std::printf("Opción desconocida: %s.\n", opcion);
      imprimirUso();
      return 0;
    }
    repetida = repetida || (destino != nullptr && *destino != nullptr);
    if (repetida) {
      std::printf("La opción %s aparece más de una vez.\n", opcion);
      return 0;
    }
    const int valores = (indice != nullptr) + (destino != nullptr);
    if (i + valores >= argc) {
      std::printf("Falta el valor de %s.\n", opcion);
      return 0;
    }
    if (indice != nullptr && leerIndice(argv[i + 1], indice) != 1) {
      std::printf("El índice de %s debe ser un número entero sin signo: %s.\n",
                  indice == &o->cuenca ? "cuenca" : "atractor", argv[i + 1]);
      return 0;
    }
    if (destino != nullptr) {
      *destino = argv[i + valores];
    }
    i += 1 + valores;
  }
  if (hayCuenca && !hayDibujoDeCuencas(o)) {
    std::printf("--cuenca solo sirve con --svg, --png o --dot.\n");
    return 0;
  }
  if (o->comprimir && (hayCuenca || (o->archivoSvg == nullptr && o->archivoPng == nullptr))) {
    std::printf("--comprimir solo sirve con --svg o --png, para el campo entero.\n");
    return 0;
  }
  const bool pideCairo = o->archivoPng != nullptr ||
                         (o->archivoEspacioTiempo != nullptr && !terminaEnSvg(o->archivoEspacioTiempo));
  if (pideCairo && !HAY_CAIRO) {
    std::printf("Este programa se compiló sin Cairo: no escribe PNG; use --svg (o un ARCHIVO .svg).\n");
    return 0;
  }
  return 1;
}

// Draws the basin pictures asked for, after the report. Returns 1, or 0
// after the line of the first picture refused or not written (the others
// are still drawn).
int dibujarCuencas(const Opciones* o, const ResultadosDeAtractores* r, const ResumenDeCuencas* s) {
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
    estado &= escribirDibujoDeCuencas(p.ruta, p.ruta == o->archivoPng ? FormatoDeDibujo::PNG : FormatoDeDibujo::SVG,
                                      d);
  }
  return estado;
}

// Draws the space-time picture asked for. Returns 1, or 0 after a line.
int dibujarEspacioTiempo(const Opciones* o, const ResultadosDeAtractores* r) {
  if (o->atractorEspacioTiempo >= r->numeroDeAtractores) {
    std::printf("El atractor %llu no existe: hay %llu atractores, de 0 a %llu.\n",
                static_cast<unsigned long long>(o->atractorEspacioTiempo),
                static_cast<unsigned long long>(r->numeroDeAtractores),
                static_cast<unsigned long long>(r->numeroDeAtractores - 1));
    return 0;
  }
  return escribirEspacioTiempo(o->archivoEspacioTiempo,
                               terminaEnSvg(o->archivoEspacioTiempo) ? FormatoDeDibujo::SVG : FormatoDeDibujo::PNG,
                               r, describirCampo(o->directorio, r->numeroDeCeldas), o->atractorEspacioTiempo);
}

}  // namespace

int main(int argc, char** argv) {
  prepararConsola();
  Opciones opciones;
  if (leerOpciones(argc, argv, &opciones) != 1) {
    return 1;
  }
  if (opciones.ayuda) {
    imprimirAyuda();
    return comprobarSalidaEstandar() == 1 ? 0 : 1;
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
  // The report first, whatever becomes of the pictures.
  imprimirResumen(opciones.directorio, resultados, resumen, !opciones.soloTotales);
  if (regla.tipo == TipoDeRegla::NINGUNA) {
    std::printf("\nLos sucesores no se comprobaron con una regla: el directorio no se llama n<N>/r<0 a 255> ni "
                "n<L>/rLIFE.\n");
  } else if (!sePuedeComprobarLaRegla(regla)) {
    // The name fits; it is the size that the rules are not recomputed at.
    if (regla.tipo == TipoDeRegla::LIFE) {
      std::printf("\nLos sucesores no se comprobaron con la regla del directorio: Life no se recalcula en un toro de "
                  "%u x %u (solo de 3 x 3 a 5 x 5).\n",
                  regla.tamano, regla.tamano);
    } else {
      std::printf("\nLos sucesores no se comprobaron con la regla del directorio: la regla %u no se recalcula en un "
                  "anillo de %u celda%s (solo de 2 a %u).\n",
                  regla.numero, regla.tamano, regla.tamano == 1 ? "" : "s", NUMERO_MAXIMO_DE_CELDAS_LEIDAS);
    }
  }
  int estado = 0;
  if (opciones.archivoDeCuencas != nullptr || hayDibujoDeCuencas(&opciones) ||
      opciones.archivoEspacioTiempo != nullptr) {
    std::printf("\n");
  }
  if (opciones.archivoDeCuencas != nullptr && escribirArchivoDeCuencas(opciones.archivoDeCuencas, resultados) != 1) {
    estado = 1;
  }
  if (hayDibujoDeCuencas(&opciones) && dibujarCuencas(&opciones, resultados, resumen) != 1) {
    estado = 1;
  }
  if (opciones.archivoEspacioTiempo != nullptr && dibujarEspacioTiempo(&opciones, resultados) != 1) {
    estado = 1;
  }
  liberarResumenDeCuencas(resumen);
  liberarResultadosDeAtractores(resultados);
  // The report itself is what the user asked for first.
  if (comprobarSalidaEstandar() != 1) {
    estado = 1;
  }
  return estado;
}

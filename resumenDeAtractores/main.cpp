// resumenDeAtractores: checks one rule's result directory and reports its
// basins; optionally draws them.
//
//   resumenDeAtractores DIRECTORIO [--dot ARCHIVO] [--svg ARCHIVO] [--cuenca I]
//
// Exit status 1 when the arguments are rejected, the directory does not hold
// a sound diagram, or a picture is refused or cannot be written; 2 when memory
// runs out; 0 otherwise. A damaged directory gives one line and no report.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "resumenDeAtractores/dibujo.h"
#include "libAtractores/lectorDeResultados.h"
#include "resumenDeAtractores/resumen.h"

using namespace atractores;
using namespace atractores::resumen;

namespace {

struct Opciones {
  const char* directorio = nullptr;
  const char* archivoDot = nullptr;
  const char* archivoSvg = nullptr;
  std::uint64_t cuenca = TODAS_LAS_CUENCAS;
};

void imprimirUso() {
  std::printf("Uso: resumenDeAtractores DIRECTORIO [--dot ARCHIVO] [--svg ARCHIVO] [--cuenca I]\n");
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

// Returns 1 with `o` filled, or 0 after the line that says what is wrong.
int leerOpciones(int argc, char** argv, Opciones* o) {
  if (argc < 2 || std::strncmp(argv[1], "--", 2) == 0) {
    imprimirUso();
    return 0;
  }
  o->directorio = argv[1];
  bool hayCuenca = false;
  for (int i = 2; i < argc; i += 2) {
    const char* opcion = argv[i];
    const char** destino = nullptr;
    bool repetida = false;
    if (std::strcmp(opcion, "--dot") == 0) {
      destino = &o->archivoDot;
      repetida = o->archivoDot != nullptr;
    } else if (std::strcmp(opcion, "--svg") == 0) {
      destino = &o->archivoSvg;
      repetida = o->archivoSvg != nullptr;
    } else if (std::strcmp(opcion, "--cuenca") == 0) {
      repetida = hayCuenca;
    } else {
      std::printf("Opción desconocida: %s.\n", opcion);
      imprimirUso();
      return 0;
    }
    if (repetida) {
      std::printf("La opción %s aparece más de una vez.\n", opcion);
      return 0;
    }
    if (i + 1 >= argc) {
      std::printf("Falta el valor de %s.\n", opcion);
      return 0;
    }
    if (destino != nullptr) {
      *destino = argv[i + 1];
    } else if (leerIndice(argv[i + 1], &o->cuenca) != 1) {
      std::printf("El índice de cuenca debe ser un número entero sin signo: %s.\n", argv[i + 1]);
      return 0;
    } else {
      hayCuenca = true;
    }
  }
  if (hayCuenca && o->archivoDot == nullptr && o->archivoSvg == nullptr) {
    std::printf("--cuenca solo sirve con --dot o --svg.\n");
    return 0;
  }
  if (o->archivoSvg != nullptr && !HAY_GRAPHVIZ) {
    std::printf("Este programa se compiló sin Graphviz: --svg no está disponible; use --dot.\n");
    return 0;
  }
  return 1;
}

// Whether the pictures asked for can be drawn; 0 after the line that says why not.
int comprobarDibujo(const Opciones* o, const ResultadosDeAtractores* r, const ResumenDeCuencas* s) {
  if (o->archivoDot == nullptr && o->archivoSvg == nullptr) {
    return 1;
  }
  if (o->cuenca != TODAS_LAS_CUENCAS && o->cuenca >= r->numeroDeAtractores) {
    std::printf("La cuenca %llu no existe: hay %llu atractores, de 0 a %llu.\n",
                static_cast<unsigned long long>(o->cuenca), static_cast<unsigned long long>(r->numeroDeAtractores),
                static_cast<unsigned long long>(r->numeroDeAtractores - 1));
    return 0;
  }
  const std::uint64_t nodos = nodosEnDibujo(r, s, o->cuenca);
  if (nodos > NODOS_MAXIMOS_EN_DIBUJO) {
    if (o->cuenca == TODAS_LAS_CUENCAS) {
      std::printf("El campo tiene %llu nodos, más de los %llu que se dibujan con claridad; elija una cuenca con "
                  "--cuenca I.\n",
                  static_cast<unsigned long long>(nodos),
                  static_cast<unsigned long long>(NODOS_MAXIMOS_EN_DIBUJO));
    } else {
      std::printf("La cuenca %llu tiene %llu nodos, más de los %llu que se dibujan con claridad.\n",
                  static_cast<unsigned long long>(o->cuenca), static_cast<unsigned long long>(nodos),
                  static_cast<unsigned long long>(NODOS_MAXIMOS_EN_DIBUJO));
    }
    return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Opciones opciones;
  if (leerOpciones(argc, argv, &opciones) != 1) {
    return 1;
  }
  ResultadosDeAtractores* resultados = leerResultadosDeAtractores(opciones.directorio);
  if (resultados == nullptr) {
    return 1;
  }
  ResumenDeCuencas* resumen = calcularResumenDeCuencas(resultados);
  int estado = comprobarDibujo(&opciones, resultados, resumen) == 1 ? 0 : 1;
  if (estado == 0) {
    imprimirResumen(opciones.directorio, resultados, resumen);
    if (opciones.archivoDot != nullptr || opciones.archivoSvg != nullptr) {
      const std::string texto = textoDot(resultados, resumen, opciones.cuenca);
      std::printf("\n");
      if (opciones.archivoDot != nullptr && escribirDot(opciones.archivoDot, texto) != 1) {
        estado = 1;
      }
      if (opciones.archivoSvg != nullptr && escribirSvg(opciones.archivoSvg, texto) != 1) {
        estado = 1;
      }
    }
  }
  liberarResumenDeCuencas(resumen);
  liberarResultadosDeAtractores(resultados);
  return estado;
}

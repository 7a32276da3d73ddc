#include "atractoresLife/diagramaDeAtractores.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "libAtractores/archivosDeResultados.h"
#include "atractoresLife/reglas.h"

namespace atractores::life {

namespace {

// Bounds of LIFE: B3/S23.
constexpr std::uint32_t MINIMO_PARA_SOBREVIVIR_LIFE = 2;
constexpr std::uint32_t MAXIMO_PARA_SOBREVIVIR_LIFE = 3;
constexpr std::uint32_t MINIMO_PARA_NACER_LIFE = 3;
constexpr std::uint32_t MAXIMO_PARA_NACER_LIFE = 3;

// The unknown rule: intervals with the minimum above the maximum hold no
// count, so no cell is ever live.
constexpr std::uint32_t MINIMO_VACIO = 1;
constexpr std::uint32_t MAXIMO_VACIO = 0;

bool siguienteEstado(const DiagramaDeAtractoresBidimensional* d, bool viva, std::uint32_t vecinas) {
  return viva ? d->minimoParaSobrevivir <= vecinas && vecinas <= d->maximoParaSobrevivir
              : d->minimoParaNacer <= vecinas && vecinas <= d->maximoParaNacer;
}

// The row or column before and after `k` on a ring of `lado`, by comparison
// with the two ends so that no index outside 0 .. lado-1 is formed.
std::uint32_t anterior(std::uint32_t k, std::uint32_t lado) { return k == 0 ? lado - 1 : k - 1; }
std::uint32_t posterior(std::uint32_t k, std::uint32_t lado) { return k == lado - 1 ? 0 : k + 1; }

}  // namespace

DiagramaDeAtractoresBidimensional* nuevoDiagramaDeAtractores(std::uint32_t longitudDeLado) {
  auto* d = static_cast<DiagramaDeAtractoresBidimensional*>(reservarMemoria(sizeof(DiagramaDeAtractoresBidimensional)));
  d->longitudDeLado = longitudDeLado;
  d->numeroDeCelulas = longitudDeLado * longitudDeLado;
  d->numeroDeNodos = std::uint64_t{1} << d->numeroDeCelulas;
  d->automataActual = nuevoConjuntoDeCeldas(longitudDeLado);
  d->indiceDeAutomataActual = 0;
  d->idDeNodosSiguientes = static_cast<std::uint64_t*>(reservarMemoriaPorNodo(d->numeroDeNodos, sizeof(std::uint64_t)));
  d->niveles = static_cast<std::uint64_t*>(reservarMemoriaPorNodo(d->numeroDeNodos, sizeof(std::uint64_t)));
  d->atractores = nuevoArregloDinamicoDeArreglosDinamicosDeEnteros();
  d->nodosEnAtractores = nuevoArregloDinamicoDeEnteros();
  d->numeroDeNiveles = 0;
  // Until a rule is set the record holds the unknown one, so that nothing
  // ever reads an unset bound or name.
  establecerRegla(d, 0);
  std::fill(d->niveles, d->niveles + d->numeroDeNodos, VALOR_NULO);
  return d;
}

void establecerRegla(DiagramaDeAtractoresBidimensional* d, std::uint32_t numeroDeRegla) {
  d->numeroDeRegla = numeroDeRegla;
  if (numeroDeRegla == NUMERO_DE_REGLA_LIFE) {
    d->nombreDeRegla = stringDeReglaLife;
    d->minimoParaSobrevivir = MINIMO_PARA_SOBREVIVIR_LIFE;
    d->maximoParaSobrevivir = MAXIMO_PARA_SOBREVIVIR_LIFE;
    d->minimoParaNacer = MINIMO_PARA_NACER_LIFE;
    d->maximoParaNacer = MAXIMO_PARA_NACER_LIFE;
  } else {
    d->nombreDeRegla = stringDeReglaDesconocida;
    d->minimoParaSobrevivir = MINIMO_VACIO;
    d->maximoParaSobrevivir = MAXIMO_VACIO;
    d->minimoParaNacer = MINIMO_VACIO;
    d->maximoParaNacer = MAXIMO_VACIO;
  }
}

void establecerPermutacionDeAutomataActual(DiagramaDeAtractoresBidimensional* d) {
  char* digitos = deEnteroACadenaBinariaConRelleno(d->indiceDeAutomataActual, d->numeroDeCelulas);
  const std::uint32_t lado = d->longitudDeLado;
  for (std::uint32_t i = 0; i < lado; ++i) {
    for (std::uint32_t j = 0; j < lado; ++j) {
      d->automataActual[i][j] = digitos[i * lado + j] == '1' ? '1' : '0';
    }
  }
  std::free(digitos);
}

std::uint32_t cuentaCelulasVecinas(const DiagramaDeAtractoresBidimensional* d, std::uint32_t i, std::uint32_t j) {
  const std::uint32_t lado = d->longitudDeLado;
  const std::uint32_t filas[3] = {anterior(i, lado), i, posterior(i, lado)};
  const std::uint32_t columnas[3] = {anterior(j, lado), j, posterior(j, lado)};
  std::uint32_t vecinas = 0;
  for (std::uint32_t f : filas) {
    for (std::uint32_t c : columnas) {
      if ((f != i || c != j) && d->automataActual[f][c] == '1') {
        ++vecinas;
      }
    }
  }
  return vecinas;
}

void calcularCeldasSiguientes(const DiagramaDeAtractoresBidimensional* d, char* const* celdas) {
  const std::uint32_t lado = d->longitudDeLado;
  for (std::uint32_t i = 0; i < lado; ++i) {
    for (std::uint32_t j = 0; j < lado; ++j) {
      const bool viva = d->automataActual[i][j] == '1';
      celdas[i][j] = siguienteEstado(d, viva, cuentaCelulasVecinas(d, i, j)) ? '1' : '0';
    }
  }
}

void calcularTransicionDeAutomataActual(DiagramaDeAtractoresBidimensional* d) {
  char** siguientes = nuevoConjuntoDeCeldas(d->longitudDeLado);
  calcularCeldasSiguientes(d, siguientes);
  d->idDeNodosSiguientes[d->indiceDeAutomataActual] =
      deArregloBooleanoBidimensionalAEntero(siguientes, d->longitudDeLado, d->longitudDeLado);
  liberarConjuntoDeCeldas(siguientes, d->longitudDeLado);
}

TablaDeFilas compilarRegla(const DiagramaDeAtractoresBidimensional* d) {
  ReglaTotalistica regla{0, 0};
  for (std::uint32_t vecinas = 0; vecinas <= 8; ++vecinas) {
    regla.nacimiento |= siguienteEstado(d, false, vecinas) ? 1U << vecinas : 0;
    regla.supervivencia |= siguienteEstado(d, true, vecinas) ? 1U << vecinas : 0;
  }
  return compilarReglaTotalistica(d->longitudDeLado, regla);
}

TablaDeFilas compilarReglaTotalistica(std::uint32_t longitudDeLado, ReglaTotalistica regla) {
  const std::uint32_t lado = longitudDeLado;
  const std::uint32_t mascara = (1U << lado) - 1;
  TablaDeFilas tabla{};
  tabla.longitudDeLado = lado;
  for (std::uint32_t indice = 0; indice < (1U << (3 * lado)); ++indice) {
    const std::uint32_t arriba = indice >> (2 * lado);
    const std::uint32_t fila = (indice >> lado) & mascara;
    const std::uint32_t abajo = indice & mascara;
    std::uint32_t siguiente = 0;
    // Column j is bit lado-1-j: its left neighbour is one bit higher, its
    // right neighbour one bit lower, both wrapping around the row.
    for (std::uint32_t bit = 0; bit < lado; ++bit) {
      const std::uint32_t propia = 1U << bit;
      const std::uint32_t laterales = (1U << posterior(bit, lado)) | (1U << anterior(bit, lado));
      const std::uint32_t ventana = propia | laterales;
      const auto vecinas = static_cast<std::uint32_t>(std::popcount(arriba & ventana) + std::popcount(abajo & ventana) +
                                                      std::popcount(fila & laterales));
      const std::uint32_t cuentas = (fila & propia) != 0 ? regla.supervivencia : regla.nacimiento;
      if ((cuentas >> vecinas) & 1) {
        siguiente |= propia;
      }
    }
    tabla.filaSiguiente[indice] = static_cast<std::uint8_t>(siguiente);
  }
  return tabla;
}

void sucesoresPorFilas(const TablaDeFilas& tabla, std::uint64_t primerNodo, std::uint64_t cuantos,
                       std::uint64_t* sucesores) {
  const std::uint32_t lado = tabla.longitudDeLado;
  const std::uint32_t valoresDeFila = 1U << lado;
  const std::uint32_t mascara = valoresDeFila - 1;
  const std::uint32_t ultima = lado - 1;
  // Shift that puts row i of a node in place: row 0 is the highest.
  const auto desplazamiento = [lado](std::uint32_t i) { return (lado - 1 - i) * lado; };
  std::uint32_t filas[LONGITUD_DE_LADO_MAXIMA];
  for (std::uint64_t inicio = primerNodo; inicio < primerNodo + cuantos; inicio += valoresDeFila) {
    for (std::uint32_t i = 0; i < ultima; ++i) {
      filas[i] = static_cast<std::uint32_t>(inicio >> desplazamiento(i)) & mascara;
    }
    std::uint64_t fijas = 0;
    for (std::uint32_t i = 1; i + 2 < lado; ++i) {
      const std::uint32_t indice = (filas[i - 1] << (2 * lado)) | (filas[i] << lado) | filas[i + 1];
      fijas |= std::uint64_t{tabla.filaSiguiente[indice]} << desplazamiento(i);
    }
    // The run's last row r enters row 0 from above, row L-2 from below and
    // row L-1 as itself.
    const std::uint32_t baseDeLaPrimera = (filas[0] << lado) | filas[1];
    const std::uint32_t baseDeLaPenultima = (filas[ultima - 2] << (2 * lado)) | (filas[ultima - 1] << lado);
    const std::uint32_t baseDeLaUltima = (filas[ultima - 1] << (2 * lado)) | filas[0];
    std::uint64_t* salida = sucesores + (inicio - primerNodo);
    for (std::uint32_t r = 0; r < valoresDeFila; ++r) {
      salida[r] = fijas | (std::uint64_t{tabla.filaSiguiente[baseDeLaPrimera | (r << (2 * lado))]} << desplazamiento(0)) |
                  (std::uint64_t{tabla.filaSiguiente[baseDeLaPenultima | r]} << desplazamiento(ultima - 1)) |
                  tabla.filaSiguiente[baseDeLaUltima | (r << lado)];
    }
  }
}

void calcularTransiciones(DiagramaDeAtractoresBidimensional* d) {
  const TablaDeFilas tabla = compilarRegla(d);
  sucesoresPorFilas(tabla, 0, d->numeroDeNodos, d->idDeNodosSiguientes);
  d->indiceDeAutomataActual = d->numeroDeNodos - 1;
  establecerPermutacionDeAutomataActual(d);
  d->indiceDeAutomataActual = d->numeroDeNodos;
}

void calcularDiagramaDeAtractores(DiagramaDeAtractoresBidimensional* d) {
  calcularTransiciones(d);
  calcularAtractoresOptimizandoMemoria(d);
  asignarNivelesANodos(d);
}

void liberarDiagramaDeAtractores(DiagramaDeAtractoresBidimensional* d) {
  liberarConjuntoDeCeldas(d->automataActual, d->longitudDeLado);
  std::free(d->idDeNodosSiguientes);
  std::free(d->niveles);
  liberarArregloDinamicoDeArreglosDinamicosDeEnteros(d->atractores);
  liberarArregloDinamicoDeEnteros(d->nodosEnAtractores);
  std::free(d);
}

char** nuevoConjuntoDeCeldas(std::uint32_t longitudDeLado) {
  auto** celdas = static_cast<char**>(reservarMemoria(longitudDeLado * sizeof(char*)));
  for (std::uint32_t i = 0; i < longitudDeLado; ++i) {
    celdas[i] = static_cast<char*>(reservarMemoria(longitudDeLado));
  }
  return celdas;
}

void liberarConjuntoDeCeldas(char** celdas, std::uint32_t longitudDeLado) {
  for (std::uint32_t i = 0; i < longitudDeLado; ++i) {
    std::free(celdas[i]);
  }
  std::free(celdas);
}

}  // namespace atractores::life

namespace atractores::life {

int crearArchivos(const DiagramaDeAtractoresBidimensional* d) {
  std::printf("\nlongitudDeLadoDeAutomata = %u\n", d->longitudDeLado);
  std::printf("\n-----REGLA %s-----\n", d->nombreDeRegla);
  char directorio[LONGITUD_DE_RUTA_DE_DIRECTORIO];
  if (crearDirectorioDeResultados(directorio, d->longitudDeLado, d->nombreDeRegla) == 0) {
    std::printf("No se pudo crear el directorio resultados/n%u/r%s: su ruta pasa de %zu caracteres.\n",
                d->longitudDeLado, d->nombreDeRegla, LONGITUD_DE_RUTA_DE_DIRECTORIO - 1);
    return 0;
  }
  return escribirArchivosDeResultados(directorio, d->numeroDeNodos, d->idDeNodosSiguientes, d->niveles,
                                      d->atractores);
}

int leerArchivos(const DiagramaDeAtractoresBidimensional* d) {
  char directorio[LONGITUD_DE_RUTA_DE_DIRECTORIO];
  if (escribirRutaDeResultados(directorio, d->longitudDeLado, d->nombreDeRegla) == 0) {
    // crearArchivos never writes there, so whatever lies there is not ours.
    std::printf("No se pudo leer el archivo de metadatos de atractores.\n");
    return 0;
  }
  return leerNumeroDeAtractores(rutaEnDirectorio(directorio, NOMBRE_DE_METADATOS).c_str());
}

void imprimirInformacion(const DiagramaDeAtractoresBidimensional* d) {
  std::printf("\n-----REGLA %s-----\n", d->nombreDeRegla);
  imprimirNodosYAtractores(d->numeroDeNodos, d->idDeNodosSiguientes, d->niveles, d->atractores);
}

}  // namespace atractores::life

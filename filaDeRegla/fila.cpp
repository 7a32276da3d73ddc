/*
 * Turns a job, a rule at one lattice size, into its table row by one of two routes. calcularFila
 * asks usaCenso for the route. The census route picks a ring engine through usaCensoSinMarcas and
 * hands the result to llenarFilaDeCenso; the diagram route computes successors, attractors and
 * levels in a record, writes the result files if asked, and takes the figures from it. That record
 * lives in DiagramasDeTrabajador and is changed in place, so two calls at the same time need a
 * worker each.
 */
#include "filaDeRegla/fila.h"

#include <chrono>

#include "atractoresECA/diagramaDeAtractores.h"
#include "atractoresLife/diagramaDeAtractores.h"
#include "libAtractores/archivosDeResultados.h"
#include "libAtractores/formatoDeResultados.h"
#include "libAtractores/idioma.h"
#include "libAtractores/memoria.h"
#include "libAtractores/recursos.h"
#include "nucleo/censoAnularSinMarcas.h"

namespace atractores {

struct DiagramasDeTrabajador {
  eca::DiagramaDeAtractores* anillo = nullptr;
  life::DiagramaDeAtractoresBidimensional* toro = nullptr;
  MemoriaDeCifras memoria;
};

namespace {

// The diagram libraries' operations for each kind of rule, by overload, so
// that the steps of a diagram below are written once for both lattices.
eca::DiagramaDeAtractores*& diagramaDelTrabajador(DiagramasDeTrabajador* t, ReglaElemental) { return t->anillo; }
// Returns a reference to the slot, not a copy of the pointer, because calcularFila stores nullptr
// or a new record through it. The rule argument only selects the overload.
life::DiagramaDeAtractoresBidimensional*& diagramaDelTrabajador(DiagramasDeTrabajador* t, ReglaTotalistica) {
  return t->toro;
}

eca::DiagramaDeAtractores* nuevoDiagrama(ReglaElemental, std::uint32_t n) { return eca::nuevoDiagramaDeAtractores(n); }
life::DiagramaDeAtractoresBidimensional* nuevoDiagrama(ReglaTotalistica, std::uint32_t lado) {
  return life::nuevoDiagramaDeAtractores(lado);
}

// In the unit of TrabajoDeRegla::tamano, cells for the ring and side for the torus, so that
// calcularFila can compare the two directly.
std::uint32_t tamanoDeDiagrama(const eca::DiagramaDeAtractores* d) { return d->longitud; }
std::uint32_t tamanoDeDiagrama(const life::DiagramaDeAtractoresBidimensional* d) { return d->longitudDeLado; }

void calcularDiagrama(eca::DiagramaDeAtractores* d, ReglaElemental regla) {
  eca::establecerRegla(d, regla.numero);
  eca::calcularDiagramaDeAtractores(d);
}

// The Life-like rule's successors by its row table, then the programs' own
// attractor search and levels.
void calcularDiagrama(life::DiagramaDeAtractoresBidimensional* d, ReglaTotalistica regla) {
  const TablaDeFilas tabla = compilarReglaTotalistica(d->longitudDeLado, regla);
  // Successors come first, for the nodes from 0 on, since the attractor search follows them; the
  // levels come last, on the attractors found.
  sucesoresPorFilas(tabla, 0, d->numeroDeNodos, d->idDeNodosSiguientes);
  life::calcularAtractoresOptimizandoMemoria(d);
  life::asignarNivelesANodos(d);
}

void reiniciarDiagrama(eca::DiagramaDeAtractores* d) { eca::reiniciarDiagramaDeAtractores(d); }
void reiniciarDiagrama(life::DiagramaDeAtractoresBidimensional* d) { life::reiniciarDiagramaDeAtractores(d); }
void liberarDiagrama(eca::DiagramaDeAtractores* d) { eca::liberarDiagramaDeAtractores(d); }
void liberarDiagrama(life::DiagramaDeAtractoresBidimensional* d) { life::liberarDiagramaDeAtractores(d); }

double segundosDesde(std::chrono::steady_clock::time_point inicio) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

// The English name of one of the four files' descriptions
// (libAtractores/formatoDeResultados.h), which the programs print in Spanish.
const char* describirEnIngles(const char* descripcion) {
  const std::string d = descripcion;
  return d == DESCRIPCION_DE_NODOS_SIGUIENTES ? "next-node IDs"
         : d == DESCRIPCION_DE_NIVELES        ? "levels"
         : d == DESCRIPCION_DE_METADATOS      ? "attractor metadata"
         : d == DESCRIPCION_DE_VALORES        ? "attractor values"
                                              : descripcion;
}

// Writes the four files of a finished diagram under resultados/n<tamano>/r<nombre>/.
template <typename D>
int escribirArchivos(const D* d, std::uint32_t tamano, const std::string& nombre, std::string* error) {
  const std::string directorio = crearDirectorioDeResultados(tamano, nombre);
  const char* fallido = nullptr;
  // Only a 1 means that the files were written whole. Otherwise fallido names the one that failed,
  // for the message, and the caller still has the diagram to take figures from.
  if (escribirArchivosDeResultadosEnSilencio(directorio.c_str(), d->numeroDeNodos, d->idDeNodosSiguientes, d->niveles,
                                             d->atractores, &fallido) == 1) {
    return 1;
  }
  *error = mensajesEnIngles()
               ? std::string("Could not write the whole of the file of ") + describirEnIngles(fallido) + " in " +
                     directorio + "."
               : std::string("No se pudo escribir entero el archivo de ") + fallido + " en " + directorio + ".";
  return 0;
}


}  // namespace

Reticula reticulaDeTrabajo(const TrabajoDeRegla& trabajo) { return reticulaDeRegla(trabajo.regla); }

void llenarFilaDeCenso(const TrabajoDeRegla& trabajo, CensoDeRegla* censo, FilaDeTabla* fila) {
  fila->tamano = trabajo.tamano;
  fila->regla = nombreDeRegla(trabajo.regla);
  fila->clase = nombreDeRegla(claseDeLaRegla(trabajo.regla));
  fila->tamanoDeClase = tamanoDeClaseDeLaRegla(trabajo.regla);
  fila->atractores = censo->atractores;
  fila->orbitas = censo->orbitas;
  fila->nodosEnAtractores = censo->nodosEnAtractores;
  fila->jardinesDelEden = censo->jardinesDelEden;
  fila->nivelMaximo = censo->nivelMaximo;
  fila->cuencaMayor = censo->cuencaMayor;
  fila->fraccionDeCuencaMayor =
      static_cast<double>(censo->cuencaMayor) / static_cast<double>(nodosDeTrabajo(trabajo));
  fila->gradoDeEntradaMaximo = censo->gradoDeEntradaMaximo;
  fila->clases = std::move(censo->clases);
  fila->representantes = std::move(censo->representantes);
  // Read from the row and not from censo, whose classes have just been moved out.
  fila->espectro = componerEspectro(fila->clases);
}

std::uint64_t nodosDeTrabajo(const TrabajoDeRegla& trabajo) {
  // The 1 is 64 bits wide so that the shift holds past 31 cells; the cells must stay under 64. A
  // torus of side 4 has 16 cells, so 65,536 nodes.
  return std::uint64_t{1} << celdasDeReticula(reticulaDeTrabajo(trabajo), trabajo.tamano);
}

std::vector<TrabajoDeRegla> listarTrabajos(std::uint32_t tamanoMinimo, std::uint32_t tamanoMaximo,
                                           const std::vector<Regla>& reglas, Motor motor) {
  std::vector<TrabajoDeRegla> trabajos;
  for (std::uint32_t tamano = tamanoMinimo; tamano <= tamanoMaximo; ++tamano) {
    for (const Regla& regla : reglas) {
      trabajos.push_back({regla, tamano, 1, motor});
    }
  }
  return trabajos;
}

DiagramasDeTrabajador* nuevoTrabajador() { return new DiagramasDeTrabajador; }

void liberarTrabajador(DiagramasDeTrabajador* t) {
  if (t->anillo != nullptr) {
    eca::liberarDiagramaDeAtractores(t->anillo);
  }
  if (t->toro != nullptr) {
    life::liberarDiagramaDeAtractores(t->toro);
  }
  vaciarMemoriaDeCifras(&t->memoria);
  delete t;
}

std::uint64_t estimarMemoriaDeCensoDeTrabajo(const TrabajoDeRegla& trabajo) {
  return usaCensoSinMarcas(trabajo) ? estimarMemoriaSinMarcas(trabajo.tamano, 1)
                                    : estimarMemoriaDeCensoDeReticula(reticulaDeTrabajo(trabajo), trabajo.tamano);
}

// Goes from the fixed answers to the measured one: the torus and an engine named outright are
// settled first, then representatives, then size, and memory last. So Motor::sinMarcas wins on the
// ring even when representatives are asked for.
bool usaCensoSinMarcas(const TrabajoDeRegla& trabajo) {
  if (reticulaDeTrabajo(trabajo) != Reticula::anillo || trabajo.motor == Motor::marcas ||
      trabajo.motor == Motor::diagrama) {
    return false;
  }
  if (trabajo.motor == Motor::sinMarcas) {
    return true;
  }
  // The representatives of the attractors from the marks engine where it fits, as before.
  if (trabajo.representantes && trabajo.tamano <= LONGITUD_MAXIMA_DEL_CENSO) {
    return false;
  }
  if (trabajo.tamano > ANILLO_MAYOR_CON_MARCAS) {
    return true;
  }
  const std::uint64_t disponible = memoriaDisponible();
  // A 0 from memoriaDisponible keeps the marks; without that test a nonzero estimate would pass
  // half of 0. At n = 32 the marks alone are 2^32 / 8 bytes, 512 MiB, so with 900 MiB available,
  // half being 450, the answer is true.
  return disponible != 0 && estimarMemoriaDeCenso(trabajo.tamano, trabajo.hilos) > disponible / 2;
}

bool usaCenso(const TrabajoDeRegla& trabajo, bool archivos) {
  const Reticula reticula = reticulaDeTrabajo(trabajo);
  if (trabajo.motor == Motor::automatico) {
    // Past the diagram's largest size the census is taken even if files or the torus's
    // representatives were asked for; for such a torus daRepresentantes then answers false. An
    // engine named outright is obeyed whatever the request.
    return !(archivos || (trabajo.representantes && reticula == Reticula::toro)) ||
           trabajo.tamano > tamanoMaximoDelDiagrama(reticula);
  }
  return trabajo.motor != Motor::diagrama;
}

bool daRepresentantes(const TrabajoDeRegla& trabajo, bool archivos) {
  return !usaCenso(trabajo, archivos) || reticulaDeTrabajo(trabajo) == Reticula::anillo;
}

int calcularFila(DiagramasDeTrabajador* t, const TrabajoDeRegla& trabajo, bool archivos, FilaDeTabla* fila,
                 std::string* error) {
  const auto inicio = std::chrono::steady_clock::now();
  const Reticula reticula = reticulaDeTrabajo(trabajo);
  int correcto = FILA_CALCULADA;
  // Filled before the checks because the error messages below read fila->regla. These fields
  // therefore stay set when FILA_CON_ERROR_INTERNO is returned.
  fila->tamano = trabajo.tamano;
  fila->regla = nombreDeRegla(trabajo.regla);
  fila->clase = nombreDeRegla(claseDeLaRegla(trabajo.regla));
  fila->tamanoDeClase = tamanoDeClaseDeLaRegla(trabajo.regla);
  if (trabajo.representantes && !daRepresentantes(trabajo, archivos)) {
    *error = (reticula == Reticula::anillo ? "n = " : "L = ") + std::to_string(trabajo.tamano) +
             enIdioma(", regla ", ", rule ") + fila->regla +
             enIdioma(": este censo no da los representantes de los atractores.",
                      ": this census does not give the attractors' representatives.");
    return FILA_CON_ERROR_INTERNO;
  }
  if (usaCenso(trabajo, archivos)) {
    CensoDeRegla censo;
    censo.conRepresentantes = trabajo.representantes;
    // std::get throws when the rule is of the other kind; usaCensoSinMarcas is true only on the
    // ring, whose rules are ReglaElemental.
    const int censado = usaCensoSinMarcas(trabajo)
                            ? censarReglaElementalSinMarcas(std::get<ReglaElemental>(trabajo.regla).numero,
                                                            trabajo.tamano, trabajo.hilos, &censo, error)
                            : censarRegla(trabajo.regla, trabajo.tamano, trabajo.hilos, &censo, error);
    if (censado != 1) {
      *error = (reticula == Reticula::anillo ? "n = " : "L = ") + std::to_string(trabajo.tamano) +
               enIdioma(", regla ", ", rule ") +
               fila->regla + ": " + *error;
      return FILA_CON_ERROR_INTERNO;
    }
    llenarFilaDeCenso(trabajo, &censo, fila);
    // A finite map in which every node has a successor has at least one attractor, so an empty
    // list after asking for it cannot be a result. The test reads the row since the list was moved
    // there.
    if (trabajo.representantes && fila->representantes.empty()) {
      *error = (reticula == Reticula::anillo ? "n = " : "L = ") + std::to_string(trabajo.tamano) +
               enIdioma(", regla ", ", rule ") + fila->regla +
               enIdioma(": el censo no dio los representantes de los atractores.",
                        ": the census gave no representatives of the attractors.");
      return FILA_CON_ERROR_INTERNO;
    }
  } else {
    std::visit(
        [&](auto regla) {
          auto*& d = diagramaDelTrabajador(t, regla);
          // The old record goes before the new one is allocated, so this worker does not hold both
          // sizes at once. With jobs at n = 10, 10 and 11 the second reuses the record and the
          // third replaces it.
          if (d != nullptr && tamanoDeDiagrama(d) != trabajo.tamano) {
            liberarDiagrama(d);
            d = nullptr;
          }
          if (d == nullptr) {
            d = nuevoDiagrama(regla, trabajo.tamano);
          }
          calcularDiagrama(d, regla);
          if (archivos) {
            // A failed write only lowers the result to FILA_SIN_ARCHIVOS; the figures are still
            // computed, so the row is complete.
            correcto = escribirArchivos(d, trabajo.tamano, nombreDeDirectorioDeRegla(regla), error) == 1
                           ? FILA_CALCULADA
                           : FILA_SIN_ARCHIVOS;
          }
          // The figures, like the files, are read from the record, so both come before
          // reiniciarDiagrama, which readies it for the next job of this size.
          calcularCifrasDeDiagrama(d, Simetria{reticula, trabajo.tamano}, &t->memoria, fila, trabajo.representantes);
          reiniciarDiagrama(d);
        },
        trabajo.regla);
  }
  fila->segundos = segundosDesde(inicio);
  return correcto;
}

ArreglosDeDiagrama calcularArreglosDeDiagrama(const TrabajoDeRegla& trabajo) {
  ArreglosDeDiagrama a{};
  a.celdas = celdasDeReticula(reticulaDeTrabajo(trabajo), trabajo.tamano);
  std::visit(
      [&](auto regla) {
        // A new record and not a worker's, because its arrays leave with the caller.
        auto* d = nuevoDiagrama(regla, trabajo.tamano);
        calcularDiagrama(d, regla);
        // The arrays are taken out of the finished record, which is then
        // freed without them.
        a.numeroDeNodos = d->numeroDeNodos;
        a.sucesores = d->idDeNodosSiguientes;
        a.niveles = d->niveles;
        a.nodosEnAtractores = d->nodosEnAtractores->elementos;
        a.numeroDeNodosEnAtractores = d->nodosEnAtractores->longitud;
        // Without these nulls liberarDiagrama would free arrays that the caller now owns.
        d->idDeNodosSiguientes = nullptr;
        d->niveles = nullptr;
        d->nodosEnAtractores->elementos = nullptr;
        // The periods are copied, since the attractors go with the record. They also divide
        // nodosEnAtractores: periods 1 and 3 mean that entry 0 is the first attractor and entries
        // 1 to 3 are the second.
        for (std::uint64_t i = 0; i < d->atractores->longitud; ++i) {
          a.periodos.push_back(d->atractores->elementos[i]->longitud);
        }
        liberarDiagrama(d);
      },
      trabajo.regla);
  return a;
}

}  // namespace atractores

#include "filaDeRegla/estimaciones.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <tuple>

#include "libAtractores/idioma.h"

namespace atractores {

namespace {

// Memory of one worker per node of its diagram: successors and levels, and
// the figures' in-degrees (then basins) and level order.
constexpr std::uint64_t BYTES_POR_NODO = 2 * sizeof(std::uint64_t) + sizeof(std::uint32_t) + sizeof(ParDeNodos);
// Per node on a cycle: its entry in the attractor's array and in
// nodosEnAtractores; per attractor: the array's record and heap blocks and
// its entry in the list, and the figures' three counts.
constexpr std::uint64_t BYTES_POR_NODO_EN_CICLO = 2 * sizeof(std::uint64_t);
// Measured: rule 204 at n = 24 (every node a fixed point) peaks 1.25 GiB
// above a plain rule, 16 bytes per node on a cycle and 64 per attractor.
constexpr std::uint64_t BYTES_POR_ATRACTOR = 64 + 3 * sizeof(std::uint32_t);
// Time per attractor, in units of the time per node (measured at n = 24).
constexpr double COSTO_POR_ATRACTOR = 20;
// The ring on which a census past n = 24 is timed, and the seconds per node
// of a plain rule's diagram, the unit of the costs (about 4 ns on this
// machine's kind).
constexpr std::uint32_t ANILLO_DE_MEDIDA_DE_CENSO = 18;
constexpr double SEGUNDOS_POR_NODO_SENCILLO = 4e-9;
// The ring and the torus sizes at which the estimates are measured.
constexpr std::uint32_t ANILLO_DE_ESTIMACION = 12;
constexpr std::uint32_t TORO_DE_ESTIMACION = 4;
constexpr double BYTES_POR_GIB = 1024.0 * 1024.0 * 1024.0;

double segundosDesde(std::chrono::steady_clock::time_point inicio) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
}

}  // namespace

std::vector<EstimacionDeTrabajo> estimarTrabajos(const std::vector<TrabajoDeRegla>& trabajos) {
  std::vector<EstimacionDeTrabajo> estimaciones(trabajos.size());
  // Attractors and cyclic nodes per node, by lattice, small size and rule.
  std::map<std::tuple<int, std::uint32_t, std::uint32_t>, std::pair<double, double>> medidas;
  // Seconds per node of each rule's census, past the diagram sizes.
  std::map<std::uint32_t, double> tiemposDeCenso;
  DiagramasDeTrabajador* t = nuevoTrabajador();
  for (std::size_t j = 0; j < trabajos.size(); ++j) {
    const double nodosDelTrabajo =
        static_cast<double>(nodosDeTrabajo(trabajos[j]));
    const bool censo = usaCenso(trabajos[j], false);
    const Reticula reticula = reticulaDeTrabajo(trabajos[j]);
    if (censo && reticula == Reticula::toro) {
      // The torus census's memory does not depend on the rule; past the
      // diagram's sides it shares its rule among threads.
      estimaciones[j] = {nodosDelTrabajo, estimarMemoriaDeCensoDeTrabajo(trabajos[j]),
                         trabajos[j].tamano > tamanoMaximoDelDiagrama(reticula)};
      continue;
    }
    if (censo && trabajos[j].tamano < ANILLO_DE_HILOS_INTERNOS) {
      // The census's memory does not depend on the rule, and below the
      // sizes it shares among threads its rules take milliseconds.
      estimaciones[j] = {nodosDelTrabajo, estimarMemoriaDeCensoDeTrabajo(trabajos[j]), false};
      continue;
    }
    if (censo) {
      // Rules side by side take the longest first, so that none is left to
      // run alone at the end. What a rule's census costs is not told by its
      // figures on a small ring (rule 60, one attractor, takes as long as
      // rule 30; rule 0's node 0 lists all 2^n preimages to keep 2^n / n),
      // so it is timed, the best of two runs on ANILLO_DE_MEDIDA_DE_CENSO
      // cells (a few milliseconds a rule), and scaled by the nodes.
      const std::uint32_t regla = codigoDeRegla(trabajos[j].regla);
      if (tiemposDeCenso.count(regla) == 0) {
        TrabajoDeRegla medida = trabajos[j];
        medida.tamano = ANILLO_DE_MEDIDA_DE_CENSO;
        medida.hilos = 1;
        double mejor = 0;
        for (int vez = 0; vez < 2; ++vez) {
          FilaDeTabla fila{};
          std::string error;
          const auto inicio = std::chrono::steady_clock::now();
          calcularFila(t, medida, false, &fila, &error);
          const double segundos = segundosDesde(inicio);
          mejor = vez == 0 ? segundos : std::min(mejor, segundos);
        }
        tiemposDeCenso[regla] = mejor / static_cast<double>(std::uint64_t{1} << ANILLO_DE_MEDIDA_DE_CENSO);
      }
      estimaciones[j] = {nodosDelTrabajo * tiemposDeCenso[regla] / SEGUNDOS_POR_NODO_SENCILLO,
                         estimarMemoriaDeCensoDeTrabajo(trabajos[j]), true};
      continue;
    }
    TrabajoDeRegla pequeno = trabajos[j];
    pequeno.tamano =
        std::min(pequeno.tamano, reticula == Reticula::anillo ? ANILLO_DE_ESTIMACION : TORO_DE_ESTIMACION);
    const std::uint32_t codigo = codigoDeRegla(pequeno.regla);
    pequeno.motor = Motor::diagrama;
    const auto clave = std::make_tuple(static_cast<int>(reticula), pequeno.tamano, codigo);
    if (medidas.count(clave) == 0) {
      FilaDeTabla fila{};
      std::string error;
      calcularFila(t, pequeno, false, &fila, &error);
      const double nodos = static_cast<double>(nodosDeTrabajo(pequeno));
      medidas[clave] = {static_cast<double>(fila.atractores) / nodos,
                        static_cast<double>(fila.nodosEnAtractores) / nodos};
    }
    const auto [atractoresPorNodo, ciclicosPorNodo] = medidas[clave];
    const double nodos = nodosDelTrabajo;
    estimaciones[j].costo = nodos * (1 + COSTO_POR_ATRACTOR * atractoresPorNodo);
    estimaciones[j].bytes = static_cast<std::uint64_t>(
        nodos * (BYTES_POR_NODO + BYTES_POR_NODO_EN_CICLO * ciclicosPorNodo + BYTES_POR_ATRACTOR * atractoresPorNodo));
    estimaciones[j].exclusivo = false;
  }
  liberarTrabajador(t);
  return estimaciones;
}

std::uint64_t estimarMemoria(const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos) {
  std::vector<std::uint64_t> bytes;
  for (const EstimacionDeTrabajo& e : estimaciones) {
    bytes.push_back(e.bytes);
  }
  const std::size_t k = std::min<std::size_t>(hilos, bytes.size());
  std::partial_sort(bytes.begin(), bytes.begin() + static_cast<long>(k), bytes.end(), std::greater<>());
  std::uint64_t total = 0;
  for (std::size_t i = 0; i < k; ++i) {
    total += bytes[i];
  }
  return total;
}

std::uint32_t elegirHilos(std::uint32_t hilosPedidos, const std::vector<EstimacionDeTrabajo>& estimaciones,
                          std::uint32_t nucleos, std::uint64_t memoriaFisica) {
  const std::uint64_t limite = memoriaFisica / 2;
  if (hilosPedidos != 0) {
    if (memoriaFisica != 0 && estimarMemoria(estimaciones, hilosPedidos) > limite) {
      std::fprintf(stderr,
                   enIdioma("Aviso: con %u hilos la memoria estimada (%.1f GiB) pasa de la mitad de la física (%.1f "
                            "GiB).\n",
                            "Warning: with %u threads the estimated memory (%.1f GiB) passes half the physical memory "
                            "(%.1f GiB).\n"),
                   hilosPedidos, estimarMemoria(estimaciones, hilosPedidos) / BYTES_POR_GIB, memoriaFisica / BYTES_POR_GIB);
    }
    return hilosPedidos;
  }
  const auto propuestos = static_cast<std::uint32_t>(
      std::max<std::uint64_t>(1, std::min<std::uint64_t>(std::max(nucleos, 1U), estimaciones.size())));
  std::uint32_t hilos = propuestos;
  while (hilos > 1 && memoriaFisica != 0 && estimarMemoria(estimaciones, hilos) > limite) {
    --hilos;
  }
  if (hilos < propuestos) {
    std::fprintf(stderr,
                 enIdioma("Se usan %u hilos en lugar de %u: con más, la memoria estimada (%.1f GiB) pasaría de la "
                          "mitad de la física (%.1f GiB).\n",
                          "%u threads are used instead of %u: with more, the estimated memory (%.1f GiB) would pass "
                          "half the physical memory (%.1f GiB).\n"),
                 hilos, propuestos, estimarMemoria(estimaciones, hilos + 1) / BYTES_POR_GIB,
                 memoriaFisica / BYTES_POR_GIB);
  }
  return hilos;
}

}  // namespace atractores

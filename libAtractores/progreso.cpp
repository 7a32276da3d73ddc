// The progress line. One record for the run. The line is drawn between two
// "\r", padded with spaces over a longer line drawn before: no escape
// sequences, and the cursor waits at the start of the line, so that a
// message that some step prints to the same terminal covers it instead of
// being appended to it.
#include "libAtractores/progreso.h"

#include <unistd.h>

#include <cstdio>

#include "libAtractores/memoria.h"

namespace atractores {

namespace {

constexpr std::uint64_t SIN_UMBRAL = std::numeric_limits<std::uint64_t>::max();

struct Progreso {
  bool visible = false;
  std::uint64_t indice = 0;
  std::uint64_t total = 0;
  std::uint64_t regla = 0;
  const char* fase = nullptr;  // nullptr before the rule's first phase
  std::uint64_t unidades = 0;  // 0 when the phase shows no percentage
  std::uint64_t porcentaje = 0;
  int anchoEnPantalla = 0;  // characters of the line now on the terminal
};

Progreso progreso;

unsigned long long ull(std::uint64_t v) { return static_cast<unsigned long long>(v); }

// The smallest count that is at least `p` percent of the units, ceil(p u / 100),
// computed without overflow for any u.
std::uint64_t cuentaDePorcentaje(std::uint64_t p) {
  const std::uint64_t q = progreso.unidades / 100;
  const std::uint64_t r = progreso.unidades % 100;
  return p * q + (p * r + 99) / 100;
}

void dibujarProgreso() {
  char linea[128];
  int n = std::snprintf(linea, sizeof linea, "regla %llu de %llu (%llu)", ull(progreso.indice), ull(progreso.total),
                        ull(progreso.regla));
  if (progreso.fase != nullptr && n >= 0 && n < static_cast<int>(sizeof linea)) {
    n += std::snprintf(linea + n, sizeof linea - n, ": %s", progreso.fase);
  }
  if (progreso.unidades > 0 && n >= 0 && n < static_cast<int>(sizeof linea)) {
    n += std::snprintf(linea + n, sizeof linea - n, " %llu %%", ull(progreso.porcentaje));
  }
  if (n < 0) {
    return;
  }
  if (n >= static_cast<int>(sizeof linea)) {
    n = static_cast<int>(sizeof linea) - 1;
  }
  const int relleno = progreso.anchoEnPantalla > n ? progreso.anchoEnPantalla - n : 0;
  std::fprintf(stderr, "\r%s%*s\r", linea, relleno, "");
  std::fflush(stderr);
  progreso.anchoEnPantalla = n;
}

}  // namespace

void activarProgreso(bool pedido) {
  progreso = Progreso{};
  progreso.visible = pedido && isatty(STDERR_FILENO) == 1;
  umbralDeProgreso = SIN_UMBRAL;
  // Memory that runs out blanks the line before its message.
  registrarAntesDelAvisoDeMemoria(progreso.visible ? borrarProgreso : nullptr);
}

bool progresoVisible() { return progreso.visible; }

void empezarReglaEnProgreso(std::uint64_t indice, std::uint64_t total, std::uint64_t regla) {
  if (!progreso.visible) {
    return;
  }
  progreso.indice = indice;
  progreso.total = total;
  progreso.regla = regla;
  progreso.fase = nullptr;
  progreso.unidades = 0;
  umbralDeProgreso = SIN_UMBRAL;
  dibujarProgreso();
}

void empezarFaseEnProgreso(const char* fase) {
  if (!progreso.visible) {
    return;
  }
  progreso.fase = fase;
  progreso.unidades = 0;
  umbralDeProgreso = SIN_UMBRAL;
  dibujarProgreso();
}

void contarUnidadesEnProgreso(std::uint64_t unidades) {
  if (!progreso.visible) {
    return;
  }
  progreso.unidades = unidades;
  progreso.porcentaje = 0;
  umbralDeProgreso = unidades > 0 ? cuentaDePorcentaje(1) : SIN_UMBRAL;
  dibujarProgreso();
}

void redibujarProgreso(std::uint64_t hechas) {
  if (!progreso.visible || progreso.unidades == 0) {
    umbralDeProgreso = SIN_UMBRAL;
    return;
  }
  while (progreso.porcentaje < 100 && hechas >= cuentaDePorcentaje(progreso.porcentaje + 1)) {
    ++progreso.porcentaje;
  }
  umbralDeProgreso = progreso.porcentaje < 100 ? cuentaDePorcentaje(progreso.porcentaje + 1) : SIN_UMBRAL;
  dibujarProgreso();
}

void borrarProgreso() {
  if (!progreso.visible || progreso.anchoEnPantalla == 0) {
    return;
  }
  std::fprintf(stderr, "\r%*s\r", progreso.anchoEnPantalla, "");
  std::fflush(stderr);
  progreso.anchoEnPantalla = 0;
}

}  // namespace atractores

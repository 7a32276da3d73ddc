/*
 * Derives the symmetric variants of an elementary rule by permuting and negating the eight entries
 * of its table, then picks the smallest of the four candidates or counts the distinct ones.
 */
#include "nucleo/reglaElemental.h"

#include <algorithm>
#include <iterator>

namespace atractores {

std::uint32_t reflejarRegla(std::uint32_t regla) {
  std::uint32_t reflejada = 0;
  for (std::uint32_t k = 0; k < 8; ++k) {
    const std::uint32_t izquierda = (k >> 2) & 1;
    const std::uint32_t derecha = k & 1;
    // Entries 1 and 4 trade places, as do 3 and 6, so rule 30 becomes 86.
    const std::uint32_t espejo = (derecha << 2) | (k & 2) | izquierda;
    reflejada |= ((regla >> k) & 1) << espejo;
  }
  return reflejada;
}

std::uint32_t complementarRegla(std::uint32_t regla) {
  std::uint32_t complementada = 0;
  for (std::uint32_t k = 0; k < 8; ++k) {
    complementada |= (1 - ((regla >> (7 - k)) & 1)) << k;
  }
  return complementada;
}

std::uint32_t claseDeRegla(std::uint32_t regla) {
  return std::min({regla, reflejarRegla(regla), complementarRegla(regla), reflejarRegla(complementarRegla(regla))});
}

std::uint32_t tamanoDeClase(std::uint32_t regla) {
  std::uint32_t miembros[] = {regla, reflejarRegla(regla), complementarRegla(regla),
                              reflejarRegla(complementarRegla(regla))};
  // std::unique drops only adjacent repeats, so equal rules must first be brought together.
  std::sort(std::begin(miembros), std::end(miembros));
  return static_cast<std::uint32_t>(std::unique(std::begin(miembros), std::end(miembros)) - std::begin(miembros));
}

std::string nombreDeReglaElemental(std::uint32_t regla) { return std::to_string(regla); }

}  // namespace atractores

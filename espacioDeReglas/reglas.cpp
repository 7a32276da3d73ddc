/*
 * Treats the symmetries of both kinds of rule as bit shuffles and derives each class's
 * representative and size from them. An elementary rule is its 8-bit table; a Life-like rule is a
 * pair of 9-bit masks, where bit k stands for k live neighbours. The reader fills those masks from
 * text and the writer lists them back in ascending order, so each rule has a single spelling.
 * Nothing is kept between calls.
 */
#include "espacioDeReglas/reglas.h"

#include <algorithm>
#include <cctype>

#include "atractoresLife/reglas.h"

namespace atractores::espacio {

namespace {

constexpr std::uint32_t VECINAS_MAXIMAS = 8;
constexpr std::uint32_t TODAS_LAS_CUENTAS = (1U << (VECINAS_MAXIMAS + 1)) - 1;

// The counts 8-k for every k of `cuentas`.
std::uint32_t invertirCuentas(std::uint32_t cuentas) {
  std::uint32_t invertidas = 0;
  for (std::uint32_t k = 0; k <= VECINAS_MAXIMAS; ++k) {
    if ((cuentas >> k) & 1) {
      invertidas |= 1U << (VECINAS_MAXIMAS - k);
    }
  }
  return invertidas;
}

// Reads the digits after a letter into `cuentas`; returns the position after
// them, or npos when a digit is repeated or above 8.
std::size_t leerCuentas(const std::string& texto, std::size_t i, std::uint32_t* cuentas) {
  *cuentas = 0;
  // Stops at the first non-digit. With no digits at all the mask stays 0 and the position does not
  // move, which is how "B/S" is accepted.
  for (; i < texto.size() && std::isdigit(static_cast<unsigned char>(texto[i])); ++i) {
    const std::uint32_t k = static_cast<std::uint32_t>(texto[i] - '0');
    if (k > VECINAS_MAXIMAS || ((*cuentas >> k) & 1) != 0) {
      return std::string::npos;
    }
    *cuentas |= 1U << k;
  }
  return i;
}

}  // namespace

std::uint32_t reflejarRegla(std::uint32_t regla) {
  std::uint32_t reflejada = 0;
  for (std::uint32_t k = 0; k < 8; ++k) {
    const std::uint32_t izquierda = (k >> 2) & 1;
    const std::uint32_t derecha = k & 1;
    // Neighbourhood 6 (left and self) becomes 3 (self and right), so rule 110 turns into 124.
    const std::uint32_t espejo = (derecha << 2) | (k & 2) | izquierda;
    reflejada |= ((regla >> k) & 1) << espejo;
  }
  return reflejada;
}

std::uint32_t complementarRegla(std::uint32_t regla) {
  std::uint32_t complementada = 0;
  for (std::uint32_t k = 0; k < 8; ++k) {
    // Both the neighbourhood (7-k) and the result (1 - bit) are negated: 110 gives 137.
    complementada |= (1 - ((regla >> (7 - k)) & 1)) << k;
  }
  return complementada;
}

std::uint32_t claseDeRegla(std::uint32_t regla) {
  // Reflection and complement commute and each undoes itself, so these four cover the whole class.
  return std::min({regla, reflejarRegla(regla), complementarRegla(regla), reflejarRegla(complementarRegla(regla))});
}

std::uint32_t tamanoDeClase(std::uint32_t regla) {
  std::uint32_t miembros[] = {regla, reflejarRegla(regla), complementarRegla(regla),
                              reflejarRegla(complementarRegla(regla))};
  // std::unique drops only adjacent repeats, hence the sort: 90 gives 90, 90, 165, 165 and so 2.
  std::sort(std::begin(miembros), std::end(miembros));
  return static_cast<std::uint32_t>(std::unique(std::begin(miembros), std::end(miembros)) - std::begin(miembros));
}

int leerReglaTotalistica(const std::string& texto, ReglaTotalistica* regla) {
  if (texto.empty() || std::toupper(static_cast<unsigned char>(texto[0])) != 'B') {
    return 0;
  }
  std::uint32_t nacimiento = 0;
  std::size_t i = leerCuentas(texto, 1, &nacimiento);
  // npos needs its own test because npos + 1 wraps to 0 and would pass the length check.
  if (i == std::string::npos || i + 1 >= texto.size() || texto[i] != '/' ||
      std::toupper(static_cast<unsigned char>(texto[i + 1])) != 'S') {
    return 0;
  }
  std::uint32_t supervivencia = 0;
  i = leerCuentas(texto, i + 2, &supervivencia);
  // Refuses trailing text and npos alike; `regla` is written only after this, so a failed read
  // leaves it untouched.
  if (i != texto.size()) {
    return 0;
  }
  regla->nacimiento = nacimiento;
  regla->supervivencia = supervivencia;
  return 1;
}

std::string nombreDeReglaTotalistica(ReglaTotalistica regla) {
  std::string nombre = "B";
  for (std::uint32_t k = 0; k <= VECINAS_MAXIMAS; ++k) {
    if ((regla.nacimiento >> k) & 1) {
      nombre += static_cast<char>('0' + k);
    }
  }
  nombre += "/S";
  for (std::uint32_t k = 0; k <= VECINAS_MAXIMAS; ++k) {
    if ((regla.supervivencia >> k) & 1) {
      nombre += static_cast<char>('0' + k);
    }
  }
  return nombre;
}

ReglaTotalistica complementarReglaTotalistica(ReglaTotalistica regla) {
  // The masks trade places because a live cell is dead in the dual: survival 2,3 leaves 0,1,4-8,
  // which mirrors to births 0-4,7,8.
  return {invertirCuentas(~regla.supervivencia & TODAS_LAS_CUENTAS),
          invertirCuentas(~regla.nacimiento & TODAS_LAS_CUENTAS)};
}

std::uint32_t codigoDeReglaTotalistica(ReglaTotalistica regla) {
  // Survival takes the high bits, so comparing codes compares survival first and births second.
  return regla.nacimiento | (regla.supervivencia << (VECINAS_MAXIMAS + 1));
}

ReglaTotalistica claseDeReglaTotalistica(ReglaTotalistica regla) {
  const ReglaTotalistica dual = complementarReglaTotalistica(regla);
  return codigoDeReglaTotalistica(dual) < codigoDeReglaTotalistica(regla) ? dual : regla;
}

std::uint32_t tamanoDeClaseTotalistica(ReglaTotalistica regla) {
  return codigoDeReglaTotalistica(complementarReglaTotalistica(regla)) == codigoDeReglaTotalistica(regla) ? 1 : 2;
}

std::string nombreDeDirectorioTotalistico(ReglaTotalistica regla) {
  if (codigoDeReglaTotalistica(regla) == codigoDeReglaTotalistica(life::REGLA_LIFE)) {
    return life::stringDeReglaLife;
  }
  std::string nombre = nombreDeReglaTotalistica(regla);
  // The name has exactly one slash, so find always succeeds here.
  nombre.erase(nombre.find('/'), 1);
  return nombre;
}

}  // namespace atractores::espacio

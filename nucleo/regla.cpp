/*
 * Gives the rest of the program one set of operations on a rule, whichever of the two kinds it
 * holds. Questions about a rule go through std::visit, which picks the function for the kind held,
 * while questions about a lattice compare the Reticula value. Text from the user takes another
 * path: it is cut at commas, each piece is read as a number, range or B/S rule, and the result is
 * a list of Regla without repeats. Such a list can then be reduced to one rule per class and each
 * rule handed to censarRegla. Nothing here keeps state between calls.
 */
#include "nucleo/regla.h"

#include <algorithm>

#include "libAtractores/argumentos.h"

#include "nucleo/censoAnularSinMarcas.h"
#include "nucleo/censoToroidal.h"

namespace atractores {

namespace {

// The overloads of one operation for the two kinds, as one visitor.
template <typename... F>
struct Sobrecargas : F... {
  using F::operator()...;
};

// Sizes and rule numbers: decimal digits only.
constexpr std::uint64_t NUMERO_MAXIMO_LEIDO = 999999999;

// The limit of nine digits fits in 32 bits, so the narrowing cast loses nothing. On failure
// `*valor` is left as it was.
bool leerNumero(const std::string& texto, std::uint32_t* valor) {
  std::uint64_t v = 0;
  if (leerDecimal(texto, NUMERO_MAXIMO_LEIDO, &v) != 1) {
    return false;
  }
  *valor = static_cast<std::uint32_t>(v);
  return true;
}

// "a" or "a-b" with a <= b.
bool leerIntervalo(const std::string& texto, std::uint32_t* desde, std::uint32_t* hasta) {
  // Cuts at the first hyphen only: "90-110" gives 90 and 110, while "1-2-3" leaves "2-3" to be
  // read as one number, which fails.
  const std::size_t guion = texto.find('-');
  if (guion == std::string::npos) {
    if (!leerNumero(texto, desde)) {
      return false;
    }
    *hasta = *desde;
    return true;
  }
  // The bounds are compared only once both have been read. A failure can leave `*desde` already
  // written, so callers must not use the bounds after false.
  return leerNumero(texto.substr(0, guion), desde) && leerNumero(texto.substr(guion + 1), hasta) && *desde <= *hasta;
}

// Empty pieces are kept, so "30,,45" gives three pieces and an empty text gives one; the reader of
// each piece decides whether to accept it.
std::vector<std::string> partirPorComas(const std::string& texto) {
  std::vector<std::string> partes;
  std::size_t inicio = 0;
  while (true) {
    const std::size_t coma = texto.find(',', inicio);
    // For the last piece `coma` is npos and the length is larger than what remains; substr then
    // stops at the end of the text.
    partes.push_back(texto.substr(inicio, coma - inicio));
    if (coma == std::string::npos) {
      return partes;
    }
    inicio = coma + 1;
  }
}

bool leerListaElemental(const std::string& texto, std::vector<Regla>* reglas) {
  // One flag per rule both sorts and removes repeats: "45,30,30-31" comes out as 30, 31, 45.
  std::vector<bool> elegida(NUMERO_DE_REGLAS_ELEMENTALES, false);
  for (const std::string& parte : partirPorComas(texto)) {
    std::uint32_t desde = 0;
    std::uint32_t hasta = 0;
    // Since desde <= hasta, checking `hasta` alone keeps every index of the loop below inside
    // `elegida`.
    if (!leerIntervalo(parte, &desde, &hasta) || hasta >= NUMERO_DE_REGLAS_ELEMENTALES) {
      return false;
    }
    for (std::uint32_t r = desde; r <= hasta; ++r) {
      elegida[r] = true;
    }
  }
  reglas->clear();
  for (std::uint32_t r = 0; r < NUMERO_DE_REGLAS_ELEMENTALES; ++r) {
    if (elegida[r]) {
      reglas->push_back(ReglaElemental{r});
    }
  }
  return true;
}

// TODAS_LAS_REGLAS_TOTALISTICAS is every rule, by ascending number.
bool leerListaTotalistica(const std::string& texto, std::vector<Regla>* reglas) {
  // Cleared before reading, so a bad piece later on leaves the rules read up to then in the list.
  reglas->clear();
  if (texto == TODAS_LAS_REGLAS_TOTALISTICAS) {
    for (std::uint32_t codigo = 0; codigo < NUMERO_DE_REGLAS_TOTALISTICAS; ++codigo) {
      reglas->push_back(reglaTotalisticaDeCodigo(codigo));
    }
    return true;
  }
  std::vector<bool> vista(NUMERO_DE_REGLAS_TOTALISTICAS, false);
  for (const std::string& parte : partirPorComas(texto)) {
    ReglaTotalistica regla{};
    if (leerReglaTotalistica(parte, &regla) == 0) {
      return false;
    }
    // Repeats are recognised by code, not by text, and the first appearance fixes the place in the
    // list.
    if (!vista[codigoDeReglaTotalistica(regla)]) {
      vista[codigoDeReglaTotalistica(regla)] = true;
      reglas->push_back(regla);
    }
  }
  return true;
}

}  // namespace

Reticula reticulaDeRegla(const Regla& regla) {
  return std::holds_alternative<ReglaElemental>(regla) ? Reticula::anillo : Reticula::toro;
}

std::uint32_t celdasDeReticula(Reticula reticula, std::uint32_t tamano) {
  return reticula == Reticula::anillo ? tamano : tamano * tamano;
}

std::uint32_t tamanoMinimoDeReticula(Reticula reticula) {
  return reticula == Reticula::anillo ? LONGITUD_MINIMA_DE_AUTOMATA : LONGITUD_DE_LADO_MINIMA;
}

std::uint32_t tamanoMaximoDelDiagrama(Reticula reticula) {
  return reticula == Reticula::anillo ? LONGITUD_MAXIMA_DE_AUTOMATA : LONGITUD_DE_LADO_MAXIMA;
}

std::uint32_t tamanoMaximoDelCenso(Reticula reticula) {
  return reticula == Reticula::anillo ? LONGITUD_MAXIMA_SIN_MARCAS : LADO_MAXIMO_DEL_CENSO;
}

std::string nombreDeRegla(const Regla& regla) {
  return std::visit(Sobrecargas{[](ReglaElemental r) { return nombreDeReglaElemental(r.numero); },
                                [](ReglaTotalistica r) { return nombreDeReglaTotalistica(r); }},
                    regla);
}

std::string nombreDeDirectorioDeRegla(const Regla& regla) {
  return std::visit(Sobrecargas{[](ReglaElemental r) { return nombreDeReglaElemental(r.numero); },
                                [](ReglaTotalistica r) { return nombreDeDirectorioTotalistico(r); }},
                    regla);
}

Regla claseDeLaRegla(const Regla& regla) {
  // Both lambdas wrap their result in Regla because std::visit needs one return type for all
  // alternatives.
  return std::visit(Sobrecargas{[](ReglaElemental r) { return Regla{ReglaElemental{claseDeRegla(r.numero)}}; },
                                [](ReglaTotalistica r) { return Regla{claseDeReglaTotalistica(r)}; }},
                    regla);
}

std::uint32_t tamanoDeClaseDeLaRegla(const Regla& regla) {
  return std::visit(Sobrecargas{[](ReglaElemental r) { return tamanoDeClase(r.numero); },
                                [](ReglaTotalistica r) { return tamanoDeClaseTotalistica(r); }},
                    regla);
}

std::uint32_t codigoDeRegla(const Regla& regla) {
  return std::visit(Sobrecargas{[](ReglaElemental r) { return r.numero; },
                                [](ReglaTotalistica r) { return codigoDeReglaTotalistica(r); }},
                    regla);
}

std::vector<Regla> unaReglaPorClase(const std::vector<Regla>& reglas) {
  std::vector<Regla> clases;
  // The 2^18 entries also cover the ring's numbers, 0 to 255. The two kinds share these indices,
  // so a mixed list would confuse rules with equal numbers.
  std::vector<bool> vista(NUMERO_DE_REGLAS_TOTALISTICAS, false);  // by number, of either kind
  for (const Regla& r : reglas) {
    // The class's smallest rule is what gets stored, so the result can hold a rule absent from the
    // input: 124 alone gives 110.
    const Regla clase = claseDeLaRegla(r);
    if (!vista[codigoDeRegla(clase)]) {
      vista[codigoDeRegla(clase)] = true;
      clases.push_back(clase);
    }
  }
  // The first element tells the kind of the whole list, hence the check for an empty one before it
  // is read.
  if (!clases.empty() && reticulaDeRegla(clases[0]) == Reticula::anillo) {
    std::sort(clases.begin(), clases.end(),
              [](const Regla& a, const Regla& b) { return codigoDeRegla(a) < codigoDeRegla(b); });
  }
  return clases;
}

std::uint64_t estimarMemoriaDeCensoDeReticula(Reticula reticula, std::uint32_t tamano) {
  return reticula == Reticula::toro ? estimarMemoriaDeCensoToroidal(tamano) : estimarMemoriaDeCenso(tamano, 1);
}

int censarRegla(const Regla& regla, std::uint32_t tamano, std::uint32_t hilos, CensoDeRegla* censo,
                std::string* error) {
  return std::visit(Sobrecargas{[&](ReglaElemental r) {
                                  return censarReglaElemental(r.numero, tamano, hilos, censo, error);
                                },
                                [&](ReglaTotalistica r) {
                                  return censarReglaTotalistica(r, tamano, hilos, censo, error);
                                }},
                    regla);
}

// Checks only the form and order of the bounds, not the sizes a lattice takes: "2-500" returns 1.
int leerIntervaloDeTamanos(const std::string& texto, std::uint32_t* minimo, std::uint32_t* maximo) {
  return leerIntervalo(texto, minimo, maximo) ? 1 : 0;
}

int leerListaDeReglas(Reticula reticula, const std::string& texto, std::vector<Regla>* reglas) {
  return (reticula == Reticula::anillo ? leerListaElemental(texto, reglas) : leerListaTotalistica(texto, reglas)) ? 1
                                                                                                                 : 0;
}

}  // namespace atractores

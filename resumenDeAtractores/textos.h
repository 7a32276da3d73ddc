// The words of the pictures in the reader's language: Spanish, as the
// report, or English. Counts take the singular for one ("1 nodo", "1 node")
// and the plural otherwise. The messages and the report follow
// libAtractores/idioma.h, set from the same --idioma.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace atractores::resumen {

enum class Idioma : std::uint8_t { ES, EN };

// The nouns that the pictures count.
enum class Sustantivo : std::uint8_t { NODO, ATRACTOR, CELDA, PASO };

// "831 nodos", "1 node": the number, a space and the noun in `idioma`.
std::string contar(Idioma idioma, std::uint64_t cuantos, Sustantivo sustantivo);

// The label under a basin: "atractor 3 · p = 9 · 831 nodos", preceded by
// "× k   " when it stands for k > 1 basins. Cannot fail.
std::string rotularCuenca(Idioma idioma, std::uint64_t atractor, std::uint64_t periodo, std::uint64_t nodos,
                          std::uint64_t multiplicidad);

// The width of the UTF-8 `texto` set in DejaVu Sans of `tamano` points, from
// the face's advance of each character (a whole em for a character outside
// its table); the faces that stand in for it are narrower.
double estimarAnchoDeTexto(const std::string& texto, double tamano);

// `texto` cut at its spaces into lines no wider than `ancho` set at
// `tamano` points (by estimarAnchoDeTexto); a word wider than `ancho` keeps
// a line of its own. Cannot fail.
std::vector<std::string> partirEnLineas(const std::string& texto, double ancho, double tamano);

}  // namespace atractores::resumen

#include "resumenDeAtractores/textos.h"

#include <vector>

namespace atractores::resumen {

namespace {

struct Formas {
  const char* singular;
  const char* plural;
};

// One row per Sustantivo, one column per Idioma.
constexpr Formas NOMBRES[][2] = {
    {{"nodo", "nodos"}, {"node", "nodes"}},
    {{"atractor", "atractores"}, {"attractor", "attractors"}},
    {{"celda", "celdas"}, {"cell", "cells"}},
    {{"paso", "pasos"}, {"step", "steps"}},
};

// Advances of DejaVu Sans (the face the pictures name first), in thousandths
// of an em, for the printable ASCII characters from the space on; Helvetica
// and Arial, which a viewer may put in its place, are narrower.
constexpr std::uint16_t AVANCES_ASCII[95] = {
    318, 401, 460, 838, 636, 950, 780, 275, 390, 390, 500, 838, 318, 361, 318, 337,   //  !"#$%&'()*+,-./
    636, 636, 636, 636, 636, 636, 636, 636, 636, 636, 337, 337, 838, 838, 838, 531,   // 0-9 :;<=>?
    1000, 684, 686, 698, 770, 632, 575, 775, 752, 295, 295, 656, 557, 863, 748, 787,  // @A-O
    603, 787, 695, 635, 611, 732, 684, 989, 685, 611, 685, 390, 337, 390, 838, 500,   // P-Z [\]^_
    500, 613, 635, 550, 635, 615, 352, 635, 634, 278, 278, 579, 278, 974, 634, 612,   // `a-o
    635, 635, 411, 521, 392, 634, 592, 818, 592, 592, 525, 636, 337, 636, 838,        // p-z {|}~
};

// The letters past ASCII that the texts use; any other character counts a whole em.
constexpr struct {
  char32_t codigo;
  std::uint16_t avance;
} AVANCES_LATINOS[] = {
    {U'á', 613}, {U'é', 615}, {U'í', 278}, {U'ó', 612}, {U'ú', 634}, {U'ñ', 634}, {U'ü', 634},
    {U'Á', 684}, {U'É', 632}, {U'Í', 295}, {U'Ó', 787}, {U'Ú', 732}, {U'Ñ', 748}, {U'×', 838},
    {U'·', 318},
};

std::uint16_t avanceDe(char32_t codigo) {
  if (codigo >= 32 && codigo < 127) {
    return AVANCES_ASCII[codigo - 32];
  }
  for (const auto& a : AVANCES_LATINOS) {
    if (a.codigo == codigo) {
      return a.avance;
    }
  }
  return 1000;
}

}  // namespace

std::string contar(Idioma idioma, std::uint64_t cuantos, Sustantivo sustantivo) {
  const Formas& f = NOMBRES[static_cast<int>(sustantivo)][static_cast<int>(idioma)];
  return std::to_string(cuantos) + ' ' + (cuantos == 1 ? f.singular : f.plural);
}

std::string rotularCuenca(Idioma idioma, std::uint64_t atractor, std::uint64_t periodo, std::uint64_t nodos,
                          std::uint64_t multiplicidad) {
  std::string rotulo = multiplicidad > 1 ? "× " + std::to_string(multiplicidad) + "   " : std::string();
  rotulo += idioma == Idioma::EN ? "attractor " : "atractor ";
  rotulo += std::to_string(atractor) + " · p = " + std::to_string(periodo) + " · " +
            contar(idioma, nodos, Sustantivo::NODO);
  return rotulo;
}

double estimarAnchoDeTexto(const std::string& texto, double tamano) {
  double milesimas = 0;
  for (std::size_t i = 0; i < texto.size();) {
    // One UTF-8 sequence: its lead byte's length, the continuation bytes' six bits each.
    const auto c = static_cast<unsigned char>(texto[i]);
    const std::size_t largo = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t codigo = largo == 1 ? c : c & (0x3F >> (largo - 1));
    for (std::size_t j = 1; j < largo && i + j < texto.size(); ++j) {
      codigo = (codigo << 6) | (static_cast<unsigned char>(texto[i + j]) & 0x3F);
    }
    milesimas += avanceDe(codigo);
    i += largo;
  }
  return milesimas / 1000 * tamano;
}

std::vector<std::string> partirEnLineas(const std::string& texto, double ancho, double tamano) {
  std::vector<std::string> lineas;
  std::string linea;
  std::size_t i = 0;
  while (i < texto.size()) {
    std::size_t fin = texto.find(' ', i);
    fin = fin == std::string::npos ? texto.size() : fin;
    const std::string palabra = texto.substr(i, fin - i);
    const std::string probada = linea.empty() ? palabra : linea + ' ' + palabra;
    if (!linea.empty() && estimarAnchoDeTexto(probada, tamano) > ancho) {
      lineas.push_back(linea);
      linea = palabra;
    } else {
      linea = probada;
    }
    i = fin + 1;
  }
  if (!linea.empty()) {
    lineas.push_back(linea);
  }
  return lineas;
}


}  // namespace atractores::resumen

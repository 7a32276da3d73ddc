#include "resumenDeAtractores/textos.h"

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

// Mean advance of a character of DejaVu Sans and Helvetica, in ems, rounded up.
constexpr double ANCHO_DE_CARACTER = 0.6;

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
  double caracteres = 0;
  for (const char c : texto) {
    caracteres += (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // not a continuation byte
  }
  return caracteres * ANCHO_DE_CARACTER * tamano;
}

}  // namespace atractores::resumen

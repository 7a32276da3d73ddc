// The files that the report's command line asks for, written after the
// report: the basin file, the pictures of the basin field and the
// space-time picture of an attractor.
#pragma once

#include "libAtractores/lectorDeResultados.h"
#include "resumenDeAtractores/opciones.h"
#include "resumenDeAtractores/resumen.h"

namespace atractores::resumen {

// Writes every file asked for in `o`, each after the one before it even
// when that one failed, with a line for each one refused or not written.
// Returns 1, or 0 when any of them was refused or not written.
int escribirLoPedido(const OpcionesDeResumen* o, const ResultadosDeAtractores* r, const ResumenDeCuencas* s);

// Draws the space-time picture of --trayectoria (a rule on a ring of any
// size from a node, no directory). Returns 1, or 0 after its line.
int dibujarTrayectoriaPedida(const OpcionesDeResumen* o);

}  // namespace atractores::resumen

// The sweep of espacioDeReglas: every (size, rule) of the command line is a
// job of the row's floor (filaDeRegla/fila.h); the floor's scheduler
// (filaDeRegla/reparto.h) runs them, and the sweep writes the rows in job
// order, as they come back, on the console and in the CSVs, with the
// progress line on standard error.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "espacioDeReglas/opciones.h"
#include "filaDeRegla/estimaciones.h"

namespace atractores::espacio {

// Every job of the options: sizes ascending, and for each size the rules in
// the options' order.
std::vector<TrabajoDeRegla> listarTrabajos(const OpcionesDeEspacio& o);

// The exit status of espacioDeReglas after an internal error.
inline constexpr int ESTADO_ERROR_INTERNO = 3;

class BorradoresDeTabla;

// Runs the jobs with `hilos` workers, the costliest first, writing the table
// in job order on `consola`, each row to the drafts of the CSVs as soon as
// it is done (espacioDeReglas/borradores.h), and the CSVs whole once every
// row is there; progress on standard error when `progreso`. The jobs marked
// in `hechas` (empty, or one entry per job) are a resumed run's, their rows
// in `filasHechas`: they are printed, not run. Returns 1, or 0 after one
// line on standard error when a result file or a CSV could not be written
// (no job is handed out after that; the rows done are kept in the drafts),
// or FILA_CON_ERROR_INTERNO after the line of a census whose check failed
// (no row is written after that).
int ejecutarBarrido(const OpcionesDeEspacio& o, const std::vector<TrabajoDeRegla>& trabajos,
                    const std::vector<EstimacionDeTrabajo>& estimaciones, std::uint32_t hilos, std::FILE* consola,
                    BorradoresDeTabla* borradores, std::vector<FilaDeTabla> filasHechas, std::vector<char> hechas,
                    bool progreso);

}  // namespace atractores::espacio

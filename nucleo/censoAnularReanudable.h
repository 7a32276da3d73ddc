// The census without marks of one rule, its finished pieces kept in a file
// as it goes (a checkpoint), so that a run that is stopped, killed or
// loses its machine resumes from the pieces finished and gives the figures
// of a run that was never interrupted.
//
// The file is text. Its first line names the census:
//
//   censo anular sin marcas 1 regla R n N
//
// and each finished piece adds one line, written whole and flushed as the
// piece ends: the piece, its partial sums and the pieces it handed on
// (escribirPieza, escribirParcial), separated by tabs, then a tab and '#'
// with 16 hexadecimal digits, the FNV-1a hash of what comes before. A line
// cut short (the run killed as it wrote) or whose hash is wrong counts as
// not written.
//
// Why a resumed run is exact. The census is the sum over the starting
// pieces (listarPiezasIniciales, the same at every run) and, recursively,
// over the pieces each one handed on. Reading the file, a piece counts when
// its line is there and it is a starting piece or one handed on by a piece
// that counts; every other piece reached that way is run again. A piece
// that finished after its parent was cut off by the kill is not reached, so
// the parent's work is never counted twice: the parent runs again and hands
// on pieces of its own.
#pragma once

#include <cstdint>
#include <string>

#include "nucleo/censoAnular.h"

namespace atractores {

// Steps of a piece of a census with a checkpoint: a piece ends (and is
// written) about every second of one thread's work.
inline constexpr std::uint64_t PASOS_POR_PIEZA = std::uint64_t{1} << 23;

inline constexpr int CENSO_REANUDABLE_HECHO = 1;
inline constexpr int CENSO_REANUDABLE_FALLIDO = 0;     // a check failed, or a stop was asked
inline constexpr int CENSO_REANUDABLE_SIN_ARCHIVO = 2;  // the checkpoint cannot be used

// The census of rule `numeroDeRegla` on a ring of `longitud` cells with
// `hilos` threads, its finished pieces written to the file at `ruta`:
// resumed from the pieces already there when `continuar` (a file that does
// not exist is a start), started afresh otherwise. Pieces stop at
// `pasosPorPieza` steps. The file is left in place (the caller removes it
// once the figures are kept elsewhere). Returns CENSO_REANUDABLE_HECHO with
// `*censo` filled; CENSO_REANUDABLE_FALLIDO with `*error` set when a check
// fails or a stop was asked (the file keeps the pieces finished);
// CENSO_REANUDABLE_SIN_ARCHIVO with `*error` set when the file is another
// census's, or cannot be read, created or written, or when
// censo->conRepresentantes asks for the representatives (refused, nothing run) (nothing computed after
// that is lost: a write that fails ends the census).
int censarConPuntoDeControl(std::uint32_t numeroDeRegla, std::uint32_t longitud, std::uint32_t hilos,
                            const std::string& ruta, bool continuar, std::uint64_t pasosPorPieza, CensoDeRegla* censo,
                            std::string* error);

// The first line of a checkpoint of that census (without its newline).
std::string encabezadoDePuntoDeControl(std::uint32_t numeroDeRegla, std::uint32_t longitud);

}  // namespace atractores

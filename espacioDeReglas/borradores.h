// The CSVs of espacioDeReglas (--csv, --cuencas-csv, --atractores-csv) written row by row to a
// draft beside each target, so that a run that is interrupted (Ctrl-C,
// SIGTERM, a kill) or fails keeps every row it finished, and the same
// command with --continuar computes only the rows missing.
//
// The draft of a target T is T.parcial, in T's directory:
//
//   # espacioDeReglas 28 --clases --csv t.csv        the command that made it
//   n,regla,clase,...                                the CSV's own header
//   12,30,30,4,12,...                                the rows, as they finish
//
// Line 1 is "# " and the command's arguments (all but --continuar and
// --hilos K, which do not change a row), each quoted as a shell would need.
// Line 2 is the header of that CSV. Then one row per finished job in the
// order the jobs finished (in the classes' and the representatives' drafts,
// the block of a job's lines closed by "# " and its row, written before its
// row goes to the table's draft), each line
// flushed as it is written; a line counts only with its newline. When the
// run ends with every row, each target is written whole in table order (to
// a file made exclusively beside it, renamed over it) and the draft is
// removed; until then the target is left as it was.
//
// A draft is the program's own: it is made exclusively and renamed into
// place, never opened through a link; with --continuar it is read without
// following a link or waiting on a FIFO, and refused in one line when it is
// not a regular file, is another command's, or holds a row that is not a
// whole row of this table in its form, a row twice, a block of classes split
// or out of order, or classes that do not add up to their row's attractors
// (representatives: to its attractors, one line per orbit).
// A target that is not a regular file (a device, a FIFO with a reader) gets
// no draft: it is written in place at the end, as before.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "espacioDeReglas/opciones.h"
#include "filaDeRegla/fila.h"

namespace atractores::espacio {

// The draft's name for a target.
std::string rutaDeBorrador(const std::string& destino);

// Line 1 of a draft without its "# " and newline: the arguments of the
// command line (argv[1] on) but --continuar and --hilos K, each as is when
// it holds only letters, digits and ,./:=+-_@%, else in single quotes
// (a control byte as \xHH).
std::string componerOrdenDeBorrador(int argc, const char* const* argv);

// Refuses, with one line in `*error`, two of --csv, --cuencas-csv and
// --atractores-csv naming one file (by identity: the same device and inode,
// or the same path once the directory's links and dots are resolved).
// Returns 1 when they are all different.
int comprobarArchivosDistintos(const OpcionesDeEspacio& o, std::string* error);

// The drafts of one run's CSVs.
class BorradoresDeTabla {
 public:
  BorradoresDeTabla() = default;
  ~BorradoresDeTabla();
  BorradoresDeTabla(const BorradoresDeTabla&) = delete;
  BorradoresDeTabla& operator=(const BorradoresDeTabla&) = delete;

  // Opens the drafts of the CSVs that `o` asks for, recording `orden`.
  // With `continuar`, first takes the rows of drafts already there into
  // filas[j], hecho[j] (j indexing `trabajos`; both sized by the caller).
  // Returns 1, or 0 with `*error` set to one line (nothing is then changed).
  int abrir(const OpcionesDeEspacio& o, const std::string& orden, bool continuar,
            const std::vector<TrabajoDeRegla>& trabajos, std::vector<FilaDeTabla>* filas, std::vector<char>* hecho,
            std::string* error);

  // Whether a CSV was asked for.
  bool hayCsv() const {
    return !tabla_.destino.empty() || !cuencas_.destino.empty() || !atractores_.destino.empty();
  }

  // Appends a finished row (its classes first), flushed. Returns 1, or 0
  // with `*error` set when a draft could not be written.
  int agregar(const FilaDeTabla& fila, std::string* error);

  // The run ended with every row of `filas` (in table order): writes each
  // target whole and removes the drafts. Returns 1, or 0 with `*error` set
  // (the drafts then stay).
  int terminar(const std::vector<FilaDeTabla>& filas, std::string* error);

 private:
  struct Borrador {
    std::string destino;    // the target as given; empty when not asked for
    std::string borrador;   // its draft's path, empty for a target written in place
    std::FILE* archivo = nullptr;  // the draft, or the target written in place
    bool enSuLugar = false;
    bool escrito = true;
  };
  Borrador tabla_;
  Borrador cuencas_;
  Borrador atractores_;
  // A CSV's header, a row's lines in its target, and in its draft.
  std::string encabezado(const Borrador* b) const;
  std::string lineasDeFila(const Borrador* b, const FilaDeTabla& fila) const;
  std::string lineasDeBorrador(const Borrador* b, const FilaDeTabla& fila) const;
};

}  // namespace atractores::espacio

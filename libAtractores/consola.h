// Standard output as a program of this system treats it: a console that may
// go away or never be there. A reader that closes the pipe early
// (`| head -n 1`) must not end a run whose result files are still to be
// written, so SIGPIPE is ignored and a write to a closed pipe fails with
// EPIPE like any failed write of the console; and a standard descriptor
// closed when the program starts (`>&-`) must not be taken by the first file
// the program opens, which would then receive the console's text. The
// result files never look at the console's failures.
#pragma once

#include <cstdio>

namespace atractores {

// Holds each of the standard descriptors 0, 1 and 2 that is closed with
// /dev/null opened for reading only, so that no file the program opens
// takes its number and every write to it fails as a write to a closed
// descriptor does. Cannot fail.
void ocuparDescriptoresEstandarCerrados();

// SIGXFSZ ignored for the rest of the run: a write past the file-size limit
// (`ulimit -f`) fails with EFBIG and is reported as any failed write, a full
// disk's, instead of ending the process without a word. Cannot fail.
void ignorarLimiteDeTamanoDeArchivo();

// ocuparDescriptoresEstandarCerrados, ignorarLimiteDeTamanoDeArchivo, and
// SIGPIPE ignored for the rest of the run: a write to a pipe with no reader
// fails (EPIPE) instead of ending the process. Called first in main by the
// programs whose files matter more than their console. Cannot fail.
void prepararConsola();

// Puts out what standard output still buffers and says whether everything
// written to it arrived. When it did not (a full disk, a closed descriptor,
// a reader gone), prints one line on standard error and returns 0; returns
// 1 otherwise. Only the tools call it: the three programs' status does not
// depend on their console.
int comprobarSalidaEstandar();

}  // namespace atractores

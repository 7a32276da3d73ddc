# The attractors of one elementary cellular automaton rule on a ring of n
# cells, computed by BoolNet, timed, and compared node by node with the
# result files that atractoresECA wrote for the same n and rule.
#
# Usage: Rscript atractoresBoolNet.R n rule repetitions [result-directory]
#
# The ring is written as a Boolean network of n genes: gene i+1 is cell i,
# and its inputs are cells i-1, i and i+1 (wrapping), in this order. BoolNet
# reads a truth table with its first input as the most significant bit, so
# entry k of the table (k = 4 left + 2 self + right) is bit k of the rule
# number, as in the usual ECA numbering.
#
# Numberings: BoolNet puts gene 1 (cell 0) in the least significant bit of a
# state; the result files put cell 0 in the most significant bit of a node.
# So node x of the files is BoolNet state reverse_n(x), the n-bit reversal.
#
# Prints one line:
#   n rule runs seconds attractors levels attractors=<same|DIFFERENT|-> levels=... successors=... lengths=...
# where seconds is the median elapsed time of getAttractors over the runs
# (the repetitions asked for, but no more once one run takes over 10 s), attractors the number BoolNet found and levels its highest
# stepsToAttractor plus one. The comparisons are "-" without a directory.
suppressPackageStartupMessages(library(BoolNet))

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 3) {
  stop("usage: Rscript atractoresBoolNet.R n rule repetitions [result-directory]")
}
n <- as.integer(args[1])
regla <- as.integer(args[2])
repeticiones <- as.integer(args[3])
directorio <- if (length(args) >= 4) args[4] else NA

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE))), "redECA.R"))

red <- red(n, regla)
tiempos <- numeric(repeticiones)
for (k in seq_len(repeticiones)) {
  resultado <- NULL
  invisible(gc())
  inicio <- Sys.time()
  resultado <- getAttractors(red, type = "synchronous", method = "exhaustive", returnTable = TRUE)
  tiempos[k] <- as.numeric(difftime(Sys.time(), inicio, units = "secs"))
  hechas <- k
  if (tiempos[k] > 10) break  # a long run is not repeated
}
tiempos <- tiempos[seq_len(hechas)]
pasos <- resultado$stateInfo$stepsToAttractor
numeroDeAtractores <- length(resultado$attractors)

# Unsigned 64-bit little-endian records as doubles; stops if one does not
# fit in 32 bits (levels and nodes of n <= 24 cells always do).
leerRegistros <- function(ruta) {
  tamano <- file.info(ruta)$size
  crudo <- readBin(ruta, what = "raw", n = tamano)
  m <- matrix(as.integer(crudo), nrow = 8)
  if (any(m[5:8, ] != 0)) stop(paste("record too large in", ruta))
  m[1, ] + 256 * m[2, ] + 65536 * m[3, ] + 16777216 * m[4, ]
}

veredicto <- function(igual) if (isTRUE(igual)) "same" else "DIFFERENT"
comparaciones <- "attractors=- levels=- successors=- lengths=-"
if (!is.na(directorio)) {
  nodos <- 0:(2^n - 1)
  # Node x of the files -> BoolNet state reverse_n(x).
  estado <- numeric(length(nodos))
  for (i in 0:(n - 1)) {
    estado <- estado + bitwAnd(bitwShiftR(nodos, i), 1L) * 2^(n - 1 - i)
  }
  niveles <- leerRegistros(file.path(directorio, "niveles.niv"))
  siguientes <- leerRegistros(file.path(directorio, "nodosSiguientes.nod"))
  met <- leerRegistros(file.path(directorio, "atractores.met"))
  # BoolNet's table: successor state of every state, state s at position s+1.
  tabla <- as.numeric(resultado$stateInfo$table)
  siguienteBoolNet <- tabla[estado + 1]
  # Back from BoolNet's numbering to the nodes of the files.
  siguienteEnNodos <- numeric(length(nodos))
  for (i in 0:(n - 1)) {
    siguienteEnNodos <- siguienteEnNodos + bitwAnd(bitwShiftR(siguienteBoolNet, i), 1L) * 2^(n - 1 - i)
  }
  A <- met[1]
  longitudes <- if (A > 0) met[2 + 2 * (0:(A - 1))] else numeric(0)
  longitudesBoolNet <- vapply(resultado$attractors, function(a) ncol(a$involvedStates), numeric(1))
  comparaciones <- paste0(
    "attractors=", veredicto(A == numeroDeAtractores),
    " levels=", veredicto(length(niveles) == 2^n && all(niveles == pasos[estado + 1])),
    " successors=", veredicto(length(siguientes) == 2^n && all(siguientes == siguienteEnNodos)),
    " lengths=", veredicto(identical(sort(longitudes), sort(as.numeric(longitudesBoolNet)))))
}
cat(sprintf("%d %d %d %.6f %d %d %s\n", n, regla, hechas, median(tiempos), numeroDeAtractores,
            max(pasos) + 1L, comparaciones))

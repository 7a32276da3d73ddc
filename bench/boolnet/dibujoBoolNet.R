# BoolNet's picture of the basin field of an elementary rule on a ring of n
# cells (plotStateGraph, drawn through igraph into a PNG file), timed, for
# the side-by-side runs with resumenDeAtractores --png (bench/dibujos.sh).
#
# Usage: Rscript dibujoBoolNet.R n rule repetitions file.png
#
# Prints one line:
#   n rule runs seconds
# where seconds is the median elapsed time of plotStateGraph with the PNG
# device opened and closed around it; the attractor search before it is not
# counted.
suppressPackageStartupMessages(library(BoolNet))

args <- commandArgs(trailingOnly = TRUE)
if (length(args) < 4) {
  stop("usage: Rscript dibujoBoolNet.R n rule repetitions file.png")
}
n <- as.integer(args[1])
regla <- as.integer(args[2])
repeticiones <- as.integer(args[3])
archivo <- args[4]

source(file.path(dirname(sub("^--file=", "", grep("^--file=", commandArgs(), value = TRUE))), "redECA.R"))

atractores <- getAttractors(red(n, regla), type = "synchronous", method = "exhaustive", returnTable = TRUE)
tiempos <- numeric(repeticiones)
for (k in seq_len(repeticiones)) {
  invisible(gc())
  inicio <- Sys.time()
  png(archivo, width = 2000, height = 2000)
  invisible(plotStateGraph(atractores, plotIt = TRUE))
  invisible(dev.off())
  tiempos[k] <- as.numeric(difftime(Sys.time(), inicio, units = "secs"))
}
cat(sprintf("%d %d %d %.3f\n", n, regla, repeticiones, median(tiempos)))

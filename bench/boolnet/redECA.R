# The ring of n cells under an elementary rule as a BoolNet network of n
# genes: gene i+1 is cell i, and its inputs are cells i-1, i and i+1
# (wrapping), in this order. BoolNet reads a truth table with its first input
# as the most significant bit, so entry k of the table (k = 4 left + 2 self +
# right) is bit k of the rule number, as in the usual ECA numbering.
# Sourced by the BoolNet benchmarks of this folder.
red <- function(n, regla) {
  tabla <- as.numeric(bitwAnd(bitwShiftR(regla, 0:7), 1L))
  genes <- paste0("c", 0:(n - 1))
  interacciones <- lapply(0:(n - 1), function(i) {
    entradas <- c((i - 1) %% n, i, (i + 1) %% n) + 1L
    list(input = as.integer(entradas), func = tabla,
         expression = sprintf("<f(%s){%s}>", paste(genes[entradas], collapse = ","),
                              paste(tabla, collapse = "")))
  })
  names(interacciones) <- genes
  fijos <- rep(-1, n)
  names(fijos) <- genes
  r <- list(genes = genes, interactions = interacciones, fixed = fijos)
  class(r) <- "BooleanNetwork"
  r
}


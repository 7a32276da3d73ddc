#!/usr/bin/env bash
# Benchmark of the whole Life-like rule space on the small tori, every rule
# censused against one enumeration of the torus's classes: espacioDeReglas
# --toro L --regla todas (262,144 rows) and --clases (131,328, one per rule
# and its dual) at L = 4 and L = 5, each with /usr/bin/time (wall, user and
# system seconds, peak RSS) and the load average before it, since the
# machine may be shared; each row against its target (the whole space in
# 30 s at L = 4 and 30 min at L = 5, --clases in half that, 1 GiB at most).
# Then 2,000 rules of the 5 x 5 space (every 131st number) against another
# espacioDeReglas (--referencia: a build whose torus census enumerates the
# classes rule by rule, or any other), every column but the seconds, and the
# whole 4 x 4 space against the same. Prints markdown. Never run by the tests.
#
# Usage: bash bench/espacioToroidal.sh [options]
#   --rapido            L = 4 only, and the sample at L = 5
#   --referencia BIN    the espacioDeReglas to compare the rows with (none: no comparison)
#   --directorio DIR    build directory of its own, configured without the tests (default build-bench)
#   --jobs N            parallel build jobs (default nproc)
set -uo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
construccion=$raiz/build-bench
rapido=0
referencia=
trabajos=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --rapido) rapido=1 ;;
    --referencia) referencia=$(realpath "$2"); shift ;;
    --directorio) construccion=$(realpath -m "$2"); shift ;;
    --jobs) trabajos=$2; shift ;;
    -h|--help) sed -n '2,18p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 1 ;;
  esac
  shift
done
source "$raiz/bench/comun.sh"
construirParaMedir "$construccion" "$trabajos" espacioDeReglas
espacio=$construccion/espacioDeReglas/espacioDeReglas
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT

# Every CSV column but the seconds (the 13th).
sinSegundos() { cut -d, -f1-12,14- "$1"; }

echo "| command | rows | wall s | user s | sys s | peak MiB | load | target |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- |"
fila() {  # fila LIMIT_SECONDS CSV ARGS...
  local limite=$1 csv=$2
  shift 2
  local carga
  carga=$(cut -d' ' -f1 /proc/loadavg)
  /usr/bin/time -f '%e %U %S %M' -o "$trabajo/tiempo" "$espacio" "$@" --csv "$csv" >/dev/null 2>"$trabajo/errores" ||
    { echo "espacioDeReglas $* failed: $(tail -1 "$trabajo/errores")" >&2; return 1; }
  read -r pared usuario sistema kib <"$trabajo/tiempo"
  local filas=$(($(wc -l <"$csv") - 1))
  local veredicto=ok
  if awk -v p="$pared" -v l="$limite" -v k="$kib" 'BEGIN { exit !(p > l || k > 1048576) }'; then veredicto="MISSED"; fi
  echo "| espacioDeReglas $* | $filas | $pared | $usuario | $sistema | $((kib / 1024)) | $carga | $veredicto (${limite} s, 1 GiB) |"
}
fila 30 "$trabajo/t4.csv" --toro 4 --regla todas
fila 15 "$trabajo/t4c.csv" --toro 4 --regla todas --clases
if [ "$rapido" = 0 ]; then
  fila 1800 "$trabajo/t5.csv" --toro 5 --regla todas
  fila 900 "$trabajo/t5c.csv" --toro 5 --regla todas --clases
fi

# The B/S names of the rule numbers from $1 below $2 in steps of $3, by commas.
nombres() {
  awk -v desde="$1" -v hasta="$2" -v paso="$3" 'BEGIN {
    for (c = desde; c < hasta; c += paso) {
      b = c % 512; s = int(c / 512); t = "B";
      for (k = 0; k <= 8; ++k) if (int(b / 2 ^ k) % 2) t = t k;
      t = t "/S";
      for (k = 0; k <= 8; ++k) if (int(s / 2 ^ k) % 2) t = t k;
      printf "%s%s", (c > desde ? "," : ""), t } }'
}
# The rows (and classes) of the rule numbers from $2 below $3 in steps of
# $4 on the L = $1 torus by the reference, appended without their headers to
# ajena.csv and ajena-clases.csv, in pieces of 8,192 rules (a command line
# of some 100 KB).
porLaReferencia() {
  local desde
  for ((desde = $2; desde < $3; desde += 8192 * $4)); do
    local hasta=$((desde + 8192 * $4 < $3 ? desde + 8192 * $4 : $3))
    "$referencia" --toro "$1" --regla "$(nombres "$desde" "$hasta" "$4")" --csv "$trabajo/pieza.csv" \
      --cuencas-csv "$trabajo/pieza-clases.csv" >/dev/null || return 1
    tail -n +2 "$trabajo/pieza.csv" >>"$trabajo/ajena.csv"
    tail -n +2 "$trabajo/pieza-clases.csv" >>"$trabajo/ajena-clases.csv"
  done
}

if [ -n "$referencia" ]; then
  echo
  for caso in "5 131" "4 1"; do
    set -- $caso
    lista=todas
    if [ "$2" != 1 ]; then lista=$(nombres 0 262144 "$2"); fi
    "$espacio" --toro "$1" --regla "$lista" --csv "$trabajo/propia.csv" --cuencas-csv "$trabajo/propia-clases.csv" \
      >/dev/null || { echo "espacioDeReglas failed" >&2; exit 1; }
    head -1 "$trabajo/propia.csv" >"$trabajo/ajena.csv"
    head -1 "$trabajo/propia-clases.csv" >"$trabajo/ajena-clases.csv"
    porLaReferencia "$1" 0 262144 "$2" || { echo "the reference failed" >&2; exit 1; }
    filas=$(($(wc -l <"$trabajo/propia.csv") - 1))
    if cmp -s <(sinSegundos "$trabajo/propia.csv") <(sinSegundos "$trabajo/ajena.csv") &&
      cmp -s "$trabajo/propia-clases.csv" "$trabajo/ajena-clases.csv"; then
      echo "L = $1: $filas rows and their classes of attractors equal the reference's, every column but the seconds."
    else
      echo "L = $1: the rows DIFFER from the reference's."
      exit 1
    fi
  done
fi

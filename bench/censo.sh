#!/usr/bin/env bash
# Benchmark of the census of espacioDeReglas (the rows past the diagrams'
# sizes): all 256 rules at n = 24 with the census and with the diagram run
# alternately, the 88 classes at n = 28 and n = 32, rule 30 alone at n = 32,
# and a list of rules at n = 34; on the torus, ten Life-like rules at
# L = 5 with the census and with the diagram run alternately, and B3/S23 at
# L = 6 (the census by the torus's symmetries). Prints markdown: wall, user and system
# seconds and peak RSS from /usr/bin/time (medians of the runs of a row, the
# runs of the two engines at n = 24 taking turns), with the load average
# before each row, since the machine may be shared. Never run by the tests.
#
# Usage: bash bench/censo.sh [options]
#   --rapido          n = 24 and n = 28 only (about a minute)
#   --repeticiones R  runs of each row of under a minute (default 3)
#   --directorio DIR  build directory (default build-bench at the top)
#   --jobs N          parallel build jobs (default nproc)
set -uo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
construccion=$raiz/build-bench
rapido=0
repeticiones=3
trabajos=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --rapido) rapido=1 ;;
    --repeticiones) repeticiones=$2; shift ;;
    --directorio) construccion=$(realpath -m "$2"); shift ;;
    --jobs) trabajos=$2; shift ;;
    -h|--help) sed -n '2,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 1 ;;
  esac
  shift
done
source "$raiz/bench/comun.sh"
construirParaMedir "$construccion" "$trabajos" espacioDeReglas
espacio=$construccion/espacioDeReglas/espacioDeReglas
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT

carga() { cut -d' ' -f1 /proc/loadavg; }
mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# medir ARGS...: one run of espacioDeReglas ARGS, table to /dev/null;
# appends "wall user sys peakMiB" to $trabajo/medidas.
medir() {
  /usr/bin/time -f "%e %U %S %M" -o "$trabajo/tiempo" "$espacio" "$@" >/dev/null 2>"$trabajo/errores" ||
    { echo "espacioDeReglas $* failed:" >&2; cat "$trabajo/errores" >&2; exit 1; }
  awk '{printf "%s %s %s %d\n", $1, $2, $3, $4 / 1024}' "$trabajo/tiempo" >>"$trabajo/medidas.$etiqueta"
}

# resumir ETIQUETA: the markdown cells of the medians of its runs.
resumir() {
  local f=$trabajo/medidas.$1
  printf "%s | %s | %s | %s | %s" "$(wc -l <"$f")" "$(cut -d' ' -f1 "$f" | mediana)" \
    "$(cut -d' ' -f2 "$f" | mediana)" "$(cut -d' ' -f3 "$f" | mediana)" "$(cut -d' ' -f4 "$f" | mediana)"
}

echo "| run | load before | runs | wall (s) | user (s) | sys (s) | peak RSS (MiB) |"
echo "|---|---|---|---|---|---|---|"
# The two engines at n = 24, taking turns.
antes=$(carga)
for ((i = 0; i < repeticiones; ++i)); do
  etiqueta=censo24; medir 24 --motor censo
  etiqueta=diagrama24; medir 24 --motor diagrama
done
echo "| n = 24, all 256 rules, census | $antes | $(resumir censo24) |"
echo "| n = 24, all 256 rules, diagram | $antes | $(resumir diagrama24) |"

# fila ETIQUETA RUNS ARGS...: one row of RUNS runs of espacioDeReglas ARGS.
fila() {
  local texto=$1 corridas=$2; shift 2
  antes=$(carga)
  etiqueta=$(echo "$texto" | tr -c 'a-z0-9' '_')
  for ((i = 0; i < corridas; ++i)); do medir "$@"; done
  echo "| $texto | $antes | $(resumir "$etiqueta") |"
}

fila "n = 28, the 88 classes" "$repeticiones" 28 --clases
if [ "$rapido" -eq 0 ]; then
  fila "n = 32, rule 30" "$repeticiones" 32 --reglas 30
  fila "n = 32, the 88 classes" 1 32 --clases
  fila "n = 34, rules 30, 54, 90, 110, 184" 1 34 --reglas 30,54,90,110,184
fi
# The torus: the two engines at L = 5, taking turns, then L = 6.
reglasDelToro=B3/S23,B36/S23,B2/S,B1357/S1357,B0/S8,B3678/S34678,B34/S34,B35678/S5678,B368/S245,B1/S1
antes=$(carga)
for ((i = 0; i < repeticiones; ++i)); do
  etiqueta=censoToro5; medir --toro 5 --regla "$reglasDelToro" --motor censo
  etiqueta=diagramaToro5; medir --toro 5 --regla "$reglasDelToro" --motor diagrama
done
echo "| L = 5, ten Life-like rules, census | $antes | $(resumir censoToro5) |"
echo "| L = 5, ten Life-like rules, diagram | $antes | $(resumir diagramaToro5) |"
if [ "$rapido" -eq 0 ]; then
  fila "L = 6, B3/S23" 1 --toro 6 --regla B3/S23
fi
echo
echo "Cores in the affinity mask: $(nproc); $(grep -c ^processor /proc/cpuinfo) online."

#!/usr/bin/env bash
# Benchmark of espacioDeReglas: all 256 elementary rules, table only, at
# n = 20 and n = 24, with the default number of workers and with one; and
# the per-rule cost at one worker beside atractoresECA's, the ten rules of
# its sweep at one size, both writing their result files, run alternately.
# Prints markdown: wall times (median of the runs), peak RSS from
# /usr/bin/time, and the load average before each row, since the machine
# may be shared. Never run by the tests.
#
# Usage: bash bench/espacioDeReglas.sh [options]
#   --rapido          n = 20 only, and the comparison at n = 20 (under a minute)
#   --sin-un-hilo     skip the one-worker runs of the whole rule space
#   --repeticiones R  runs of each timed row (default 3; n = 24 rows run once)
#   --directorio DIR  build directory (default build-bench at the top)
#   --jobs N          parallel build jobs (default nproc)
set -uo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
construccion=$raiz/build-bench
rapido=0
unHilo=1
repeticiones=3
trabajos=$(nproc)
while [ $# -gt 0 ]; do
  case "$1" in
    --rapido) rapido=1 ;;
    --sin-un-hilo) unHilo=0 ;;
    --repeticiones) repeticiones=$2; shift ;;
    --directorio) construccion=$(realpath -m "$2"); shift ;;
    --jobs) trabajos=$2; shift ;;
    -h|--help) sed -n '2,16p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 1 ;;
  esac
  shift
done
source "$raiz/bench/comun.sh"
construirParaMedir "$construccion" "$trabajos" espacioDeReglas atractoresECA
espacio=$construccion/espacioDeReglas/espacioDeReglas
eca=$construccion/atractoresECA/atractoresECA
trabajo=$construccion/trabajo-espacio

carga() { cut -d' ' -f1 /proc/loadavg; }

# medir DIR CMD...: runs CMD in DIR (emptied first), prints "wall peakMiB".
medir() {
  local directorio=$1; shift
  rm -rf "$directorio" && mkdir -p "$directorio"
  (cd "$directorio" && /usr/bin/time -f "%e %M" -o "$directorio/../tiempo" "$@" >/dev/null 2>"$directorio/../errores")
  awk '{printf "%s %d\n", $1, $2 / 1024}' "$directorio/../tiempo"
}

mediana() { sort -n | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# fila ETIQUETA RUNS ARGS...: one markdown row of the median of RUNS runs.
fila() {
  local etiqueta=$1 corridas=$2; shift 2
  local antes tiempos="" picos="" resultado
  antes=$(carga)
  for _ in $(seq "$corridas"); do
    resultado=$(medir "$trabajo/corrida" "$espacio" "$@")
    tiempos+="${resultado% *}"$'\n'
    picos+="${resultado#* }"$'\n'
  done
  printf '| %s | %s | %s | %s | %s |\n' "$etiqueta" "$corridas" "$(printf '%s' "$tiempos" | mediana)" \
    "$(printf '%s' "$picos" | sort -n | tail -1)" "$antes"
}

tamanos=(20 24)
[ "$rapido" = 1 ] && tamanos=(20)
nucleos=$(nproc)
echo "Machine: $(nproc) CPUs, $(awk '/MemTotal/ {printf "%.1f GiB", $2 / 1048576}' /proc/meminfo); load average before each row in the last column."
echo
echo "| run | runs | wall (s) | peak RSS (MiB) | load |"
echo "|---|---|---|---|---|"
for n in "${tamanos[@]}"; do
  corridas=$repeticiones
  [ "$n" -ge 24 ] && corridas=1
  fila "all 256 rules, n = $n, default workers ($nucleos cores)" "$corridas" "$n"
  grep -h "hilos" "$trabajo/errores" 2>/dev/null | sed 's/^/    /' >&2
  if [ "$unHilo" = 1 ]; then
    fila "all 256 rules, n = $n, one worker" 1 "$n" --hilos 1
  fi
done

# Per-rule cost: the ten rules of the sweep with their files, one worker,
# against atractoresECA, alternately.
n=22
[ "$rapido" = 1 ] && n=20
lista=0,15,22,30,54,73,90,110,126,184
deECA="" deEspacio="" deTabla=""
for _ in $(seq "$repeticiones"); do
  r=$(medir "$trabajo/corrida" "$eca" "$n"); deECA+="${r% *}"$'\n'
  r=$(medir "$trabajo/corrida" "$espacio" "$n" --reglas "$lista" --archivos --hilos 1); deEspacio+="${r% *}"$'\n'
  r=$(medir "$trabajo/corrida" "$espacio" "$n" --reglas "$lista" --hilos 1); deTabla+="${r% *}"$'\n'
done
echo
echo "Per-rule cost at one worker, the ten rules of the sweep at n = $n (median of $repeticiones, run alternately; load $(carga)):"
echo
echo "| run | wall (s) |"
echo "|---|---|"
echo "| atractoresECA $n (files) | $(printf '%s' "$deECA" | mediana) |"
echo "| espacioDeReglas $n --reglas ... --archivos --hilos 1 (files and table) | $(printf '%s' "$deEspacio" | mediana) |"
echo "| espacioDeReglas $n --reglas ... --hilos 1 (table only) | $(printf '%s' "$deTabla" | mediana) |"
rm -rf "$trabajo"

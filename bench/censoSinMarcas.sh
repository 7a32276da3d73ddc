#!/usr/bin/env bash
# Benchmark of the ring census without marks (nucleo/censoAnularSinMarcas.h)
# against the census with one mark per node (nucleo/censoAnular.h), by
# bench/censo:
#   - the 88 classes at n = 30 and 32, one thread per rule, P rules at a
#     time, each engine in turn: CPU (user + system) and wall of the whole,
#     and whether every rule's figures agree;
#   - rule 30 at n = 32 on all cores, each engine: wall;
#   - one rule on 12 threads against one thread (rule 30 at n = 30 and 32):
#     CPU of each and their ratio;
#   - with --largo, rules 30 and 232 at n = 38 without marks (which the
#     marks engine cannot hold in 2^38 / 8 bytes): wall, CPU, peak RSS.
# Prints markdown, with the load average before each row, since the machine
# may be shared. Never run by the tests.
#
# Usage: bash bench/censoSinMarcas.sh [options]
#   --tamanos "30 32"  ring sizes of the 88 classes (default "30 32")
#   --paralelo P       rules at a time for the 88 classes (default nproc / 2)
#   --largo            also n = 38 (about an hour of CPU per rule 30)
#   --directorio DIR   build directory (default build-bench at the top)
set -uo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
construccion=$raiz/build-bench
tamanos="30 32"
paralelo=$(( $(nproc) / 2 ))
largo=0
while [ $# -gt 0 ]; do
  case "$1" in
    --tamanos) tamanos=$2; shift ;;
    --paralelo) paralelo=$2; shift ;;
    --largo) largo=1 ;;
    --directorio) construccion=$(realpath -m "$2"); shift ;;
    -h|--help) sed -n '2,22p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 1 ;;
  esac
  shift
done
source "$raiz/bench/comun.sh"
construirParaMedir "$construccion" "$(nproc)" censo espacioDeReglas
censo=$construccion/bench/censo
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT
carga() { cut -d' ' -f1 /proc/loadavg; }
# The 88 classes: the least rule of each, as espacioDeReglas --clases lists them.
"$construccion/espacioDeReglas/espacioDeReglas" 3 --clases --csv "$trabajo/clases.csv" >/dev/null
clases=$(tail -n +2 "$trabajo/clases.csv" | cut -d, -f2 | tr '\n' ' ')

# medir SALIDA ARGS...: runs ARGS under /usr/bin/time; prints "wall cpu peakMiB".
medir() {
  local salida=$1; shift
  /usr/bin/time -f "%e %U %S %M" -o "$trabajo/tiempo" "$@" >"$salida" 2>&1 || { echo "failed: $*" >&2; cat "$salida" >&2; }
  awk '{printf "%.2f %.2f %.0f\n", $1, $2 + $3, $4 / 1024}' "$trabajo/tiempo"
}

echo "| row | load | marks wall s | marks CPU s | mark-free wall s | mark-free CPU s | CPU ratio | same figures |"
echo "|---|---|---|---|---|---|---|---|"
for n in $tamanos; do
  c=$(carga)
  read -r wm cm _ < <(medir "$trabajo/marcas" bash -c "printf '%s\n' $clases | xargs -P $paralelo -I{} $censo $n {} 1 marcas")
  read -r ws cs _ < <(medir "$trabajo/sin" bash -c "printf '%s\n' $clases | xargs -P $paralelo -I{} $censo $n {} 1 sinMarcas")
  iguales=$(cmp -s <(sed 's/;.*//' "$trabajo/marcas" | sort) <(sed 's/;.*//' "$trabajo/sin" | sort) && echo yes || echo NO)
  echo "| 88 classes n = $n, $paralelo at a time | $c | $wm | $cm | $ws | $cs | $(awk -v a="$cs" -v b="$cm" 'BEGIN {printf "%.2f", a / b}') | $iguales |"
done
c=$(carga)
read -r wm cm _ < <(medir "$trabajo/marcas" "$censo" 32 30 "$(nproc)" marcas)
read -r ws cs _ < <(medir "$trabajo/sin" "$censo" 32 30 "$(nproc)" sinMarcas)
iguales=$(cmp -s <(sed 's/;.*//' "$trabajo/marcas") <(sed 's/;.*//' "$trabajo/sin") && echo yes || echo NO)
echo "| rule 30 n = 32, $(nproc) threads | $c | $wm | $cm | $ws | $cs | wall ratio $(awk -v a="$ws" -v b="$wm" 'BEGIN {printf "%.2f", a / b}') | $iguales |"

echo
echo "| one rule | engine | load | 1 thread CPU s | 12 threads CPU s | 12 threads wall s | CPU ratio |"
echo "|---|---|---|---|---|---|---|"
for n in 30 32; do
  for motor in marcas sinMarcas; do
    c=$(carga)
    read -r _ c1 _ < <(medir "$trabajo/uno" "$censo" "$n" 30 1 "$motor")
    read -r w12 c12 _ < <(medir "$trabajo/doce" "$censo" "$n" 30 12 "$motor")
    echo "| rule 30 n = $n | $motor | $c | $c1 | $c12 | $w12 | $(awk -v a="$c12" -v b="$c1" 'BEGIN {printf "%.2f", a / b}') |"
  done
done

if [ "$largo" = 1 ]; then
  echo
  echo "| n = 38 without marks | load | threads | wall s | CPU s | peak RSS MiB | figures |"
  echo "|---|---|---|---|---|---|---|"
  for regla in 232 30; do
    c=$(carga)
    read -r w cpu m < <(medir "$trabajo/largo" "$censo" 38 "$regla" "$(nproc)" sinMarcas)
    echo "| rule $regla | $c | $(nproc) | $w | $cpu | $m | $(sed 's/;.*//' "$trabajo/largo") |"
  done
fi

#!/usr/bin/env bash
# One program on different sets of cores (taskset), side by side: in every
# round each set runs the program into an empty directory ("fresh") and
# again over the results that run left ("over"), sets taking turns, so that
# the machine's load falls on all of them alike. The page cache is written
# out (sync) before every timed run.
#
# Usage: bash bench/nucleos.sh [-n N] [-r RONDAS] [-c "SET..."] [-d DIRECTORIO] PROGRAM
#   -n N           the program's argument (default 24)
#   -r RONDAS      rounds (default 3)
#   -c "SET..."    taskset core lists (default "0 0-3 all"; all = every core
#                  of this shell's mask)
#   -d DIRECTORIO  scratch directory (default a new one under /tmp)
# PROGRAM is the path of atractoresECA, atractoresLife or atractoresECAEnDisco.
#
# Prints, per core set and kind of run, the median wall, user and system
# time and the highest peak RSS (from /usr/bin/time), the ratio of the wall
# medians to those of the first set, and every run's wall time. Never run by
# the tests.
set -uo pipefail

n=24
rondas=3
conjuntos="0 0-3 all"
trabajo=""
while getopts "n:r:c:d:h" opcion; do
  case $opcion in
    n) n=$OPTARG ;;
    r) rondas=$OPTARG ;;
    c) conjuntos=$OPTARG ;;
    d) trabajo=$OPTARG ;;
    *) sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || { echo "one program expected (see -h)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }
programa=$(realpath "$1")
todos=$(taskset -pc $$ | sed 's/.*: //')
if [ -z "$trabajo" ]; then
  trabajo=$(mktemp -d /tmp/nucleos.XXXXXX)
  trap 'rm -rf "$trabajo"' EXIT
fi
mkdir -p "$trabajo"

mediana() { tr ' ' '\n' | grep . | sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run on cores $1 in directory $2: prints "wall user sys maxrss_kb".
correr() {
  local tiempos
  tiempos=$(mktemp)
  sync
  (cd "$2" && /usr/bin/time -f "%e %U %S %M" -o "$tiempos" taskset -c "$1" "$programa" "$n" >/dev/null 2>&1) ||
    echo "run of $programa $n on cores $1 failed" >&2
  tail -n 1 "$tiempos"
  rm -f "$tiempos"
}

declare -A muro usuario sistema rss
for ((ronda = 1; ronda <= rondas; ronda++)); do
  for c in $conjuntos; do
    nucleos=$c
    [ "$c" = all ] && nucleos=$todos
    directorio=$trabajo/$c
    rm -rf "$directorio"
    mkdir -p "$directorio"
    for tipo in fresh over; do
      read -r w u s r <<<"$(correr "$nucleos" "$directorio")"
      muro[$c,$tipo]+="$w "; usuario[$c,$tipo]+="$u "; sistema[$c,$tipo]+="$s "
      rss[$c,$tipo]=$(( ${rss[$c,$tipo]:-0} > r ? ${rss[$c,$tipo]:-0} : r ))
      echo "round $ronda, cores $c, $tipo: $w s wall, $u s user, $s s sys, $((r / 1024)) MiB" >&2
    done
  done
  rm -rf "${trabajo:?}"/*
done

echo "| cores | run | rounds | wall (s) | user (s) | sys (s) | wall / first set | peak RSS (MiB) | wall of each run |"
echo "|---|---|---|---|---|---|---|---|---|"
primero=${conjuntos%% *}
for tipo in fresh over; do
  base=$(mediana <<<"${muro[$primero,$tipo]}")
  for c in $conjuntos; do
    w=$(mediana <<<"${muro[$c,$tipo]}")
    echo "| $c | $tipo | $rondas | $w | $(mediana <<<"${usuario[$c,$tipo]}") | $(mediana <<<"${sistema[$c,$tipo]}") |" \
      "$(awk -v a="$w" -v b="$base" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }') | $(( ${rss[$c,$tipo]} / 1024 )) | ${muro[$c,$tipo]}|"
  done
done

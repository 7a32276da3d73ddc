#!/usr/bin/env bash
# atractoresECA n, run into an empty directory ("fresh") and again over the
# results that run left ("over"), for one or more builds side by side: in
# every round each build runs fresh and then over its own results, builds
# taking turns, so that the machine's load falls on all of them alike. The
# page cache is written out (sync) before every timed run, so that no run
# pays for the writes of the one before it.
#
# Usage: bash bench/sobreResultados.sh [-n N] [-r RONDAS] [-d DIRECTORIO] BUILD...
#   -n N           ring size (default 24)
#   -r RONDAS      rounds (default 3)
#   -d DIRECTORIO  scratch directory (default a new one under /tmp); it holds
#                  one copy of the results per build (3.3 GiB each at n = 24)
# BUILD is a build directory holding atractoresECA/atractoresECA.
#
# Prints, per build, the median wall time of the fresh runs and of the runs
# over earlier results, their ratio, and the highest peak RSS. Never run by
# the tests.
set -uo pipefail

n=24
rondas=3
trabajo=""
while getopts "n:r:d:h" opcion; do
  case $opcion in
    n) n=$OPTARG ;;
    r) rondas=$OPTARG ;;
    d) trabajo=$OPTARG ;;
    *) sed -n '2,20p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 1 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 1 ] || { echo "no build given (see -h)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; }
if [ -z "$trabajo" ]; then
  trabajo=$(mktemp -d /tmp/sobreResultados.XXXXXX)
  trap 'rm -rf "$trabajo"' EXIT
fi
mkdir -p "$trabajo"

mediana() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else printf "%.3f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One timed run of build $1 in directory $2: prints "wall_s maxrss_kb".
correr() {
  local programa=$1/atractoresECA/atractoresECA directorio=$2 tiempos inicio fin
  tiempos=$(mktemp)
  sync
  inicio=$EPOCHREALTIME
  (cd "$directorio" && /usr/bin/time -f "%M" -o "$tiempos" "$programa" "$n" >/dev/null 2>&1) ||
    echo "run of $programa $n failed" >&2
  fin=$EPOCHREALTIME
  echo "$(awk -v a="$inicio" -v b="$fin" 'BEGIN { printf "%.3f", b - a }') $(tail -n 1 "$tiempos")"
  rm -f "$tiempos"
}

declare -A nuevas sobre rss
for ((ronda = 1; ronda <= rondas; ronda++)); do
  for ((b = 1; b <= $#; b++)); do
    construccion=$(realpath "${!b}")
    directorio=$trabajo/$b
    rm -rf "$directorio"
    mkdir -p "$directorio"
    read -r muro r <<<"$(correr "$construccion" "$directorio")"
    nuevas[$b]+="$muro "; rss[$b]=$(( ${rss[$b]:-0} > r ? ${rss[$b]:-0} : r ))
    read -r muro r <<<"$(correr "$construccion" "$directorio")"
    sobre[$b]+="$muro "; rss[$b]=$(( ${rss[$b]:-0} > r ? ${rss[$b]:-0} : r ))
    echo "round $ronda, ${!b}: fresh $(echo "${nuevas[$b]}" | awk '{ print $NF }') s, over $muro s" >&2
  done
done

echo "| build | n | rounds | fresh (s) | over earlier results (s) | over / fresh | peak RSS (MiB) | fresh runs | over runs |"
echo "|---|---|---|---|---|---|---|---|---|"
for ((b = 1; b <= $#; b++)); do
  f=$(tr ' ' '\n' <<<"${nuevas[$b]}" | grep . | mediana)
  s=$(tr ' ' '\n' <<<"${sobre[$b]}" | grep . | mediana)
  echo "| ${!b} | $n | $rondas | $f | $s | $(awk -v a="$s" -v b="$f" 'BEGIN { printf "%.2f", a / b }') | $(( ${rss[$b]} / 1024 )) | ${nuevas[$b]}| ${sobre[$b]}|"
done

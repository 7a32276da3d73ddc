#!/usr/bin/env bash
# The project's benchmark, in one command: builds the Release programs in a
# build directory of its own, times the three programs and prints, as
# markdown, a table of wall, user and system times and peak resident
# memory (fresh and over the results of the run before), the same on one
# core, on four and on all (bench/nucleos.sh), the per-rule
# phase times of the fases* benchmark binaries, and the side-by-side
# comparison of atractoresECA with BoolNet (R package, Debian r-cran-boolnet,
# installed here with apt-get when it is missing).
#
# Usage: bash bench/ejecutar.sh [options]
#   --rapido            only the quick rows: atractoresECA n = 16, 20;
#                       atractoresECAEnDisco n = 20; atractoresLife L = 4;
#                       BoolNet n = 12, 16
#   --sin-tabla         skip the table of the three programs
#   --sin-fases         in the table, only the programs' rows: no per-rule
#                       phases, no core sets
#   --sin-boolnet       skip the BoolNet comparison (and its installation)
#   --limite-boolnet S  seconds allowed to one BoolNet run (default 600)
#   --directorio DIR    build directory (default build-bench at the top)
#   --jobs N            parallel build jobs (default nproc)
#
# The programs write their result files under <build directory>/trabajo,
# which is emptied between rows. A row whose program or benchmark binary does
# not build is printed as "not built". Never run by the tests.
set -uo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
construccion=$raiz/build-bench
rapido=0
conTabla=1
conFases=1
conBoolNet=1
limiteBoolNet=600
trabajos=$(nproc)

while [ $# -gt 0 ]; do
  case "$1" in
    --rapido) rapido=1 ;;
    --sin-tabla) conTabla=0 ;;
    --sin-fases) conFases=0 ;;
    --sin-boolnet) conBoolNet=0 ;;
    --limite-boolnet) limiteBoolNet=$2; shift ;;
    --directorio) construccion=$(realpath -m "$2"); shift ;;
    --jobs) trabajos=$2; shift ;;
    -h|--help) sed -n '2,23p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 1 ;;
  esac
  shift
done

if [ "$rapido" = 1 ]; then
  tamanosECA=(16 20); tamanosDisco=(20); ladosLife=(4); tamanosBoolNet=(12 16)
else
  tamanosECA=(16 20 22 24); tamanosDisco=(20 22 24); ladosLife=(4 5); tamanosBoolNet=(12 16 20)
fi
reglas=(0 15 22 30 54 73 90 110 126 184)
trabajo=$construccion/trabajo
registro=$construccion/compilacion.log

aviso() { echo "$*" >&2; }

# ---------------------------------------------------------------- set-up
instalarConApt() {
  local sudo=""
  if [ "$(id -u)" != 0 ]; then sudo="sudo"; fi
  aviso "installing $* with apt-get"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@" >&2 ||
    { $sudo apt-get update >&2 && $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$@" >&2; }
}

if [ ! -x /usr/bin/time ]; then
  instalarConApt time || { aviso "/usr/bin/time is needed"; exit 1; }
fi
boolNetDisponible=0
if [ "$conBoolNet" = 1 ]; then
  if ! Rscript -e 'suppressPackageStartupMessages(library(BoolNet))' >/dev/null 2>&1; then
    instalarConApt r-cran-boolnet
  fi
  if Rscript -e 'suppressPackageStartupMessages(library(BoolNet))' >/dev/null 2>&1; then
    boolNetDisponible=1
  fi
fi

mkdir -p "$construccion"
: >"$registro"
aviso "configuring $construccion (Release); build log in $registro"
if ! cmake -S "$raiz" -B "$construccion" -DCMAKE_BUILD_TYPE=Release -DATRACTORES_PRUEBAS=OFF >>"$registro" 2>&1; then
  aviso "cmake configuration failed, see $registro"; exit 1
fi

# target -> path of its executable, when it built.
declare -A ejecutable
declare -A rutaDe=(
  [atractoresECA]=atractoresECA/atractoresECA
  [fasesECA]=bench/fasesECA
  [reglaECA]=bench/reglaECA
  [atractoresECAEnDisco]=atractoresECAEnDisco/atractoresECAEnDisco
  [fasesDisco]=bench/fasesDisco
  [atractoresLife]=atractoresLife/atractoresLife
  [fasesLife]=bench/fasesLife
)
for objetivo in atractoresECA fasesECA reglaECA atractoresECAEnDisco fasesDisco atractoresLife fasesLife; do
  ruta=$construccion/${rutaDe[$objetivo]}
  rm -f "$ruta"  # a binary left by an earlier build must not stand for one that no longer builds
  aviso "building $objetivo"
  if cmake --build "$construccion" --target "$objetivo" -j"$trabajos" >>"$registro" 2>&1 && [ -x "$ruta" ]; then
    ejecutable[$objetivo]=$ruta
  else
    aviso "  $objetivo: not built"
  fi
done

# ---------------------------------------------------------------- helpers
limpiarTrabajo() { rm -rf "$trabajo"; mkdir -p "$trabajo"; }

mediana() { sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) exit; if (NR % 2) print v[(NR + 1) / 2]; else printf "%.6f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# One run of a program in the scratch directory: prints "wall_s user_s
# sys_s maxrss_kb status"; the wall time is taken around /usr/bin/time,
# which reports the user and system time and the peak resident set size of
# the program.
# With a third argument 1 the scratch directory is kept: the run writes over
# the result files of the run before it.
unaCorrida() {
  local programa=$1 argumento=$2 conservar=${3:-0} tiempos inicio fin
  [ "$conservar" = 1 ] || limpiarTrabajo
  tiempos=$(mktemp)
  inicio=$EPOCHREALTIME
  (cd "$trabajo" && /usr/bin/time -f "%U %S %M" -o "$tiempos" "$programa" "$argumento" >/dev/null 2>&1)
  local estado=$?
  fin=$EPOCHREALTIME
  echo "$(awk -v a="$inicio" -v b="$fin" 'BEGIN { printf "%.3f", b - a }') $(tail -n 1 "$tiempos") $estado"
  rm -f "$tiempos"
}

# A table row: program, argument, and with a fifth argument 1 the runs go
# over the result files of the run before (one untimed run fills the
# scratch directory first). Short runs are repeated and the medians are
# kept: 5 runs under 2 s, 3 runs under 30 s, else 1.
filaDeTabla() {
  local nombre=$1 parametro=$2 argumento=$3 nodos=$4 sobre=${5:-0}
  local programa=${ejecutable[$nombre]:-} titulo=$1
  [ "$sobre" = 1 ] && titulo="$nombre, over its last results"
  if [ -z "$programa" ]; then
    echo "| $titulo | $parametro = $argumento | $nodos | - | not built | - | - | not built | - | - |"
    return
  fi
  aviso "timing $titulo $argumento"
  local carga
  carga=$(cut -d ' ' -f 1 /proc/loadavg)
  [ "$sobre" = 1 ] && unaCorrida "$programa" "$argumento" >/dev/null
  local muros=() usuarios=() sistemas=() rss=0 estados=0 corridas=1 muro u s r e k
  for ((k = 0; k < corridas; k++)); do
    read -r muro u s r e <<<"$(unaCorrida "$programa" "$argumento" "$sobre")"
    muros+=("$muro"); usuarios+=("$u"); sistemas+=("$s")
    [ "$r" -gt "$rss" ] && rss=$r
    [ "$e" != 0 ] && estados=$e
    if [ "$k" = 0 ]; then
      if awk "BEGIN { exit !($muro < 2) }"; then corridas=5; elif awk "BEGIN { exit !($muro < 30) }"; then corridas=3; fi
    fi
  done
  echo "| $titulo | $parametro = $argumento | $nodos | $corridas | $(printf '%s\n' "${muros[@]}" | mediana) |" \
    "$(printf '%s\n' "${usuarios[@]}" | mediana) | $(printf '%s\n' "${sistemas[@]}" | mediana) | $((rss / 1024)) | $estados | $carga |"
}

# The per-rule phase times of a fases* binary, verbatim.
fases() {
  local nombre=$1 argumento=$2
  local programa=${ejecutable[$nombre]:-}
  echo
  echo "\`$nombre $argumento\`:"
  echo
  if [ -z "$programa" ]; then
    echo "    not built"
    return
  fi
  aviso "phases $nombre $argumento"
  limpiarTrabajo
  (cd "$trabajo" && "$programa" "$argumento" 2>&1) | sed 's/^/    /'
  limpiarTrabajo
}

# ---------------------------------------------------------------- report
echo "# Benchmark"
echo
echo "- date: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git -C "$raiz" rev-parse --short HEAD 2>/dev/null || echo unknown)"
campo() { lscpu | sed -n "s/^$1: *//p" | head -n 1; }
echo "- CPU: $(campo 'Model name'), $(nproc) CPUs, L3 $(campo 'L3 cache')$(h=$(campo 'Hypervisor vendor'); [ -n "$h" ] && echo ", $h guest")"
echo "- memory: $(free -g | awk '/^Mem:/ { print $2 }') GiB; $(uname -sr); $(g++ --version | head -n 1); $(cmake --version | head -n 1)"
echo "- load average at start: $(cut -d ' ' -f 1-3 /proc/loadavg)"
[ "$rapido" = 1 ] && echo "- quick rows only (--rapido)"

if [ "$conTabla" = 1 ]; then
  echo
  echo "## Programs"
  echo
  echo "Wall, user and system time: medians of the runs (5 when a run takes under 2 s, 3 under 30 s, else 1), on every core of the shell's mask ($(nproc)); peak RSS: the highest maximum resident set size of the runs, from /usr/bin/time. \"Over its last results\" runs go over the files of the run before. Load: the one-minute load average as the row started."
  echo
  echo "| program | size | nodes | runs | wall (s) | user (s) | sys (s) | peak RSS (MiB) | exit | load |"
  echo "|---|---|---|---|---|---|---|---|---|---|"
  # Every size fresh, then over the results of the run before.
  for n in "${tamanosECA[@]}"; do
    filaDeTabla atractoresECA n "$n" "2^$n"
    filaDeTabla atractoresECA n "$n" "2^$n" 1
  done
  for n in "${tamanosDisco[@]}"; do
    filaDeTabla atractoresECAEnDisco n "$n" "2^$n"
    filaDeTabla atractoresECAEnDisco n "$n" "2^$n" 1
  done
  for l in "${ladosLife[@]}"; do
    filaDeTabla atractoresLife L "$l" "2^$((l * l))"
    filaDeTabla atractoresLife L "$l" "2^$((l * l))" 1
  done
fi

if [ "$conTabla" = 1 ] && [ "$conFases" = 1 ]; then
  echo
  echo "### Phases per rule"
  echo
  echo "Seconds per phase: successors, attractor search (in memory, the one walk that also gives the levels), levels (in memory, only the list of the attractors' nodes), result files (written and read back), and for fasesECA the reset between rules; peak MiB is the benchmark binary's own."
  for n in "${tamanosECA[@]}"; do fases fasesECA "$n"; done
  for n in "${tamanosDisco[@]}"; do fases fasesDisco "$n"; done
  for l in "${ladosLife[@]}"; do fases fasesLife "$l"; done
  echo
  echo "### On one core, on four and on all"
  echo
  echo "The largest size of each program under taskset, core sets taking turns (bench/nucleos.sh, 3 rounds); the ratio is to the wall time on one core."
  for nombre in atractoresECA atractoresLife atractoresECAEnDisco; do
    programa=${ejecutable[$nombre]:-}
    case $nombre in
      atractoresECA) argumento=${tamanosECA[-1]} ;;
      atractoresLife) argumento=${ladosLife[-1]} ;;
      *) argumento=${tamanosDisco[-1]} ;;
    esac
    echo
    echo "\`$nombre $argumento\`:"
    echo
    if [ -z "$programa" ]; then
      echo "not built"
      continue
    fi
    aviso "cores $nombre $argumento"
    bash "$raiz/bench/nucleos.sh" -n "$argumento" -r 3 -c "0 0-3 all" -d "$trabajo" "$programa" 2>/dev/null
    limpiarTrabajo
  done
fi

if [ "$conBoolNet" = 1 ]; then
  echo
  echo "## Side by side with BoolNet"
  echo
  if [ "$boolNetDisponible" != 1 ] || [ -z "${ejecutable[reglaECA]:-}" ]; then
    [ "$boolNetDisponible" != 1 ] && echo "BoolNet not available (r-cran-boolnet could not be installed)."
    [ -z "${ejecutable[reglaECA]:-}" ] && echo "reglaECA not built."
  else
    versionBoolNet=$(Rscript -e 'cat(as.character(packageVersion("BoolNet")))' 2>/dev/null)
    echo "BoolNet $versionBoolNet, $(R --version | head -n 1 | sed 's/ *(.*//')."
    echo "Each rule on a ring of n cells as a Boolean network of n genes, \`getAttractors(network, type = \"synchronous\", method = \"exhaustive\", returnTable = TRUE)\`,"
    echo "timed inside R (median of the repetitions, none after a run over 10 s; R start-up and network construction excluded), right after \`reglaECA\` has timed"
    echo "atractoresECA's successors + search + levels on the same n and rule (median of the repetitions, in process; the result files are timed apart)."
    echo "Ratio = BoolNet / atractoresECA. Check: the number of attractors, their lengths, every node's level (stepsToAttractor)"
    echo "and every node's successor, compared node by node with the result files, BoolNet's state s being node reverse_n(s)."
    echo "BoolNet runs are bounded by ${limiteBoolNet} s."
    echo
    echo "| n | rule | runs (ours / BoolNet) | atractoresECA (s) | files (s) | BoolNet (s) | ratio | attractors | levels | check |"
    echo "|---|---|---|---|---|---|---|---|---|---|"
    for n in "${tamanosBoolNet[@]}"; do
      case $n in 12) reps=11 ;; 16) reps=5 ;; *) reps=3 ;; esac
      for regla in "${reglas[@]}"; do
        aviso "BoolNet n = $n rule $regla"
        limpiarTrabajo
        propio=$(cd "$trabajo" && "${ejecutable[reglaECA]}" "$n" "$regla" "$reps")
        read -r _ _ atrPropios nivPropios _ _ _ calculo archivos _ <<<"$propio"
        directorio=$trabajo/resultados/n$n/r$regla
        ajeno=$(cd "$trabajo" && timeout "$limiteBoolNet" Rscript "$raiz/bench/boolnet/atractoresBoolNet.R" "$n" "$regla" "$reps" "$directorio" 2>"$trabajo/boolnet.err")
        estado=$?
        if [ "$estado" = 124 ]; then
          echo "| $n | $regla | $reps | $calculo | $archivos | timeout (> ${limiteBoolNet} s) | - | $atrPropios / - | $nivPropios / - | - |"
          continue
        elif [ "$estado" != 0 ] || [ -z "$ajeno" ]; then
          echo "| $n | $regla | $reps | $calculo | $archivos | failed ($(tail -n 1 "$trabajo/boolnet.err")) | - | $atrPropios / - | $nivPropios / - | - |"
          continue
        fi
        read -r _ _ corridas segundos atrAjenos nivAjenos comparaciones <<<"$ajeno"
        razon=$(awk -v a="$segundos" -v b="$calculo" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }')
        if [[ "$comparaciones" == *DIFFERENT* ]]; then chequeo="DIFFERS: $comparaciones"; else chequeo="same"; fi
        echo "| $n | $regla | $reps / $corridas | $calculo | $archivos | $segundos | $razon | $atrPropios / $atrAjenos | $nivPropios / $nivAjenos | $chequeo |"
      done
    done
    limpiarTrabajo
  fi
fi
echo
echo "- load average at end: $(cut -d ' ' -f 1-3 /proc/loadavg)"

#!/usr/bin/env bash
# Benchmark of the basin pictures of resumenDeAtractores: wall, user and
# system time, peak resident memory and file size of
#   - the whole field of rule 110 on 16 cells (65,536 nodes) as PNG, SVG and PDF,
#   - the field of rule 110 on 10 cells as SVG and PNG,
#   - basin 2 of rule 110 on 20 cells (305,110 nodes) as PNG,
# each the median of the runs asked for; and, when R and BoolNet are there
# (Debian r-cran-boolnet, never installed by this script), BoolNet's
# plotStateGraph of the 10-cell field, timed in the same run, alternating
# with ours. Prints markdown. Never run by the tests.
#
# Usage: bash bench/dibujos.sh [--repeticiones K] [--directorio DIR]
#   DIR is a build directory (default build-bench at the top), built here in
#   Release when it lacks the two programs.
set -uo pipefail

raiz=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
construccion=$raiz/build-bench
repeticiones=3
while [ $# -gt 0 ]; do
  case "$1" in
    --repeticiones) repeticiones=$2; shift ;;
    --directorio) construccion=$(realpath -m "$2"); shift ;;
    -h|--help) sed -n '2,15p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1 (see --help)" >&2; exit 1 ;;
  esac
  shift
done

eca=$construccion/atractoresECA/atractoresECA
resumen=$construccion/resumenDeAtractores/resumenDeAtractores
if [ ! -x "$eca" ] || [ ! -x "$resumen" ]; then
  cmake -S "$raiz" -B "$construccion" -DCMAKE_BUILD_TYPE=Release -DATRACTORES_PRUEBAS=OFF > /dev/null &&
    cmake --build "$construccion" -j"$(nproc)" --target atractoresECA resumenDeAtractores > /dev/null || exit 1
fi
trabajo=$(mktemp -d)
trap 'rm -rf "$trabajo"' EXIT
cd "$trabajo" || exit 1
for n in 10 16 20; do "$eca" "$n" > /dev/null; done

mediana() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# One picture K times: "wall peak-KiB bytes user system" of the medians.
medir() {
  local archivo=$1; shift
  local tiempos=() memorias=() usuarios=() sistemas=()
  for _ in $(seq "$repeticiones"); do
    rm -f "$archivo"
    /usr/bin/time -f "%e %M %U %S" -o tiempo.txt "$resumen" "$@" > /dev/null || { echo "failed: $*" >&2; return 1; }
    read -r t m u s < tiempo.txt
    tiempos+=("$t"); memorias+=("$m"); usuarios+=("$u"); sistemas+=("$s")
  done
  echo "$(printf '%s\n' "${tiempos[@]}" | mediana) $(printf '%s\n' "${memorias[@]}" | mediana) $(stat -c %s "$archivo")" \
    "$(printf '%s\n' "${usuarios[@]}" | mediana) $(printf '%s\n' "${sistemas[@]}" | mediana)"
}

conBoolNet=0
if command -v Rscript > /dev/null && Rscript -e 'suppressPackageStartupMessages(library(BoolNet))' > /dev/null 2>&1; then
  conBoolNet=1
fi

echo "| picture | nodes drawn | median wall (s) | user (s) | system (s) | peak RSS (MiB) | file size (MB) |"
echo "|---|---:|---:|---:|---:|---:|---:|"
fila() {
  local nombre=$1 nodos=$2; shift 2
  local salida
  salida=$(medir "$@") || { echo "| $nombre | $nodos | failed | | | | |"; return; }
  read -r t m b u s <<< "$salida"
  printf '| %s | %s | %s | %s | %s | %.0f | %.2f |\n' "$nombre" "$nodos" "$t" "$u" "$s" "$(echo "$m / 1024" | bc -l)" \
    "$(echo "$b / 1000000" | bc -l)"
}
fila "n = 16, rule 110, whole field, PNG" 65536 n16.png resultados/n16/r110 --png n16.png
fila "n = 16, rule 110, whole field, SVG" 65536 n16.svg resultados/n16/r110 --svg n16.svg
fila "n = 16, rule 110, whole field, PDF" 65536 n16.pdf resultados/n16/r110 --pdf n16.pdf
fila "n = 16, rule 110, folded, PNG" "-" n16c.png resultados/n16/r110 --png n16c.png --comprimir
fila "n = 20, rule 110, basin 2, PNG" 305110 c20.png resultados/n20/r110 --png c20.png --cuenca 2
fila "n = 10, rule 110, whole field, PNG" 1024 n10.png resultados/n10/r110 --png n10.png
fila "n = 10, rule 110, whole field, SVG" 1024 n10.svg resultados/n10/r110 --svg n10.svg

echo
if [ "$conBoolNet" = 1 ]; then
  echo "Side by side, n = 10, rule 110 (1,024 nodes), runs alternated:"
  echo
  echo "| run | resumenDeAtractores --png (s) | BoolNet plotStateGraph to PNG (s) |"
  echo "|---:|---:|---:|"
  for k in $(seq "$repeticiones"); do
    propio=$(repeticiones=1 medir n10.png resultados/n10/r110 --png n10.png | cut -d' ' -f1)
    ajeno=$(Rscript "$raiz/bench/boolnet/dibujoBoolNet.R" 10 110 1 boolnet.png | cut -d' ' -f4)
    echo "| $k | $propio | $ajeno |"
  done
else
  echo "BoolNet is not installed (Debian r-cran-boolnet): no side-by-side run."
fi

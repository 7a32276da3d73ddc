#!/usr/bin/env bash
# Installs, through apt-get, whatever the build and the tests need that this
# machine lacks. Does nothing when everything is there. The build and the
# tests cannot do without the first list; without the second, the PNG and
# PDF basin pictures (Cairo), the PDF test's `pdfinfo` (poppler-utils),
# Graphviz's `dot` command that the guide of resumenDeAtractores uses on a DOT picture, the
# valgrind test, the test of the numpy example of the guides, the Python module
# (pybind11, the headers, numpy and pandas, for the system's
# /usr/bin/python3), the test of the guides' pandas snippet (pandas, and
# matplotlib, which pandas draws with), the module's test on a Dask
# cluster, pytest and the package's pip install into a venv are left out, so a failure to install those is reported and does
# not stop the run.
set -euo pipefail
necesarios=(g++ cmake make libgtest-dev libgmock-dev)
opcionales=(libcairo2-dev graphviz pkg-config valgrind python3-numpy python3-dev pybind11-dev python3-pybind11
            python3-pandas python3-matplotlib python3-dask python3-distributed poppler-utils python3-pytest
            python3-venv python3-setuptools python3-wheel python3-pip)

faltantes() {
  local paquete
  for paquete in "$@"; do
    dpkg-query -W -f='${Status}' "$paquete" 2>/dev/null | grep -q "install ok installed" || echo "$paquete"
  done
}

mapfile -t faltan < <(faltantes "${necesarios[@]}")
mapfile -t faltanOpcionales < <(faltantes "${opcionales[@]}")
if [ ${#faltan[@]} -eq 0 ] && [ ${#faltanOpcionales[@]} -eq 0 ]; then
  exit 0
fi
sudo_cmd=""
[ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
$sudo_cmd apt-get update -qq || echo "apt-get update failed; trying with the package lists at hand"
if [ ${#faltan[@]} -gt 0 ]; then
  echo "Installing: ${faltan[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${faltan[@]}"
fi
if [ ${#faltanOpcionales[@]} -gt 0 ]; then
  echo "Installing (optional): ${faltanOpcionales[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${faltanOpcionales[@]}" ||
    echo "Could not install ${faltanOpcionales[*]}: the tests that need them are skipped"
fi

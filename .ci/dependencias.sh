#!/usr/bin/env bash
# Installs, through apt-get, whatever the build and the tests need that this
# machine lacks. Does nothing when everything is there.
set -euo pipefail
paquetes=(g++ cmake make libgtest-dev libgmock-dev libbenchmark-dev libgraphviz-dev pkg-config valgrind)
faltan=()
for paquete in "${paquetes[@]}"; do
  dpkg-query -W -f='${Status}' "$paquete" 2>/dev/null | grep -q "install ok installed" || faltan+=("$paquete")
done
if [ ${#faltan[@]} -gt 0 ]; then
  echo "Installing: ${faltan[*]}"
  sudo_cmd=""
  [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
  $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq "${faltan[@]}"
fi

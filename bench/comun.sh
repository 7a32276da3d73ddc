# Sourced by the benchmark scripts.

# construirParaMedir CONSTRUCCION TRABAJOS TARGET...: builds the targets that
# a script times in a build folder of its own (Release, without the tests,
# so that a developer's build folder is never reconfigured), with TRABAJOS
# jobs; ends the script where /usr/bin/time is missing or the build fails.
construirParaMedir() {
  local construccion=$1 trabajos=$2
  shift 2
  if [ ! -x /usr/bin/time ]; then echo "/usr/bin/time is needed (Debian package time)" >&2; exit 1; fi
  cmake -S "$(dirname "${BASH_SOURCE[0]}")/.." -B "$construccion" -DCMAKE_BUILD_TYPE=Release -DATRACTORES_PRUEBAS=OFF >/dev/null &&
    cmake --build "$construccion" -j"$trabajos" --target "$@" >/dev/null ||
    { echo "the build failed" >&2; exit 1; }
}

#!/usr/bin/env bash
# Sets up, builds and starts the editor, opening FILE when one is given.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/tools/deps.sh"

build="$here/build"
# Configured once; the build step itself reconfigures when a CMakeLists.txt changes. Only the two
# programs are built here: the tests and benchmarks are ./test.sh's business.
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" >/dev/null
fi
cmake --build "$build" -j2 --target utamark utamark-cli

args=()
for a in "$@"; do args+=("$(realpath -m -- "$a")"); done
if [ -x "$build/app/utamark" ]; then
  exec "$build/app/utamark" "${args[@]}"
fi
if ((${#args[@]} == 0)); then
  echo "usage: ./run.sh FILE" >&2
  exit 2
fi
exec "$build/app/utamark-cli" cells "${args[0]}"

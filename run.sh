#!/usr/bin/env bash
# Sets up, builds and starts the editor, opening FILE when one is given.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/tools/deps.sh"

build="$here/build"
cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2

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

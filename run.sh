#!/usr/bin/env bash
# Sets up, builds and starts the editor, opening FILE when one is given, else the example song
# with its half-tagged lyrics.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/tools/deps.sh"

build="$here/build"
targets=(--target utamark utamark-cli)
# Configured once; the build step itself reconfigures when a CMakeLists.txt changes. Only the two
# programs are built here: the tests and benchmarks are ./test.sh's business. A unity build in
# Release parses Qt's headers a few times instead of once per source file: about a third of the
# time of a file-by-file build on two cores.
if [ ! -f "$build/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_UNITY_BUILD=ON \
    "${launcher[@]}" >/dev/null
fi
if ! cmake --build "$build" -j2 "${targets[@]}"; then
  # Two source files of one library may use the same name in their anonymous namespaces, which
  # only a unity build trips over: build file by file then.
  grep -q '^CMAKE_UNITY_BUILD:[A-Z]*=ON' "$build/CMakeCache.txt" || exit 1
  echo "run.sh: the unity build failed; building file by file" >&2
  cmake -S "$here" -B "$build" -DCMAKE_UNITY_BUILD=OFF >/dev/null
  cmake --build "$build" -j2 "${targets[@]}"
fi

args=()
for a in "$@"; do args+=("$(realpath -m -- "$a")"); done
if ((${#args[@]} == 0)); then
  # The song is made here rather than kept in the repository: a few seconds of synthesised
  # tones that the lyrics examples/sample.kra were tagged to.
  song="$here/examples/sample.mp3"
  [ -s "$song" ] || bash "$here/examples/make-sample-song.sh" "$song"
  args=("$here/examples/sample.kra" "$song")
fi
if [ -x "$build/app/utamark" ]; then
  exec "$build/app/utamark" "${args[@]}"
fi
exec "$build/app/utamark-cli" cells "${args[0]}"

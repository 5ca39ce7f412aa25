#!/usr/bin/env bash
# Sets up, builds (with AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash tools/deps.sh
# Fresh clones in other folders share the compiler cache.
export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=1

# The desktop's own tools judge the menu entry and the file type (the install test checks the
# installed copies too).
desktop-file-validate data/utamark.desktop
xmllint --noout data/utamark-mime.xml

build=build-test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DUTAMARK_SANITIZE=ON
cmake --build "$build" -j2

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j2

# The libFuzzer targets, briefly: each from its seed corpus for a fixed number of runs (clang's
# -fsanitize=fuzzer; the README says how to run them longer).
fuzz=build-fuzz
cmake -S . -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DUTAMARK_FUZZ=ON
cmake --build "$fuzz" -j2
for entry in reader:4000 caretmapping:4000 codec:4000 tagcheck:4000 settings:4000 timetag:4000 formats:4000 ruby:4000; do
  target=${entry%%:*}
  work=$(mktemp -d)
  # A failing input is kept as build-fuzz/crash-… for replaying.
  if ! "$fuzz/fuzz/fuzz_$target" -runs="${entry##*:}" -seed=1 -max_len=256 \
      -artifact_prefix="$fuzz/" "$work" "fuzz/corpus/$target" >"$work/log" 2>&1; then
    cat "$work/log"
    rm -rf "$work"
    echo "fuzz_$target failed" >&2
    exit 1
  fi
  echo "fuzz_$target: $(tail -n 1 "$work/log")"
  rm -rf "$work"
done

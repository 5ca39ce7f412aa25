#!/usr/bin/env bash
# Runs a test on the X11 platform, as the editor runs on a desktop: a private Xvfb server with
# the openbox window manager on it. Exits 77 (a skipped test) when Xvfb or openbox is missing.
#   xcb-run.sh COMMAND [ARGS...]
set -u
for tool in Xvfb openbox; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "skipped: $tool is not installed (tools/deps.sh installs it)"
    exit 77
  fi
done

# Xvfb picks a free display itself and names it, so tests run side by side never collide.
dfile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$dfile" >/dev/null 2>&1 &
xvfb=$!
wm=""
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -f "$dfile"
}
trap cleanup EXIT
n=""
for _ in $(seq 200); do
  n=$(tr -dc 0-9 <"$dfile")
  [ -n "$n" ] && break
  sleep 0.05
done
if [ -z "$n" ]; then
  echo "Xvfb did not start"
  exit 1
fi
export DISPLAY=:$n
openbox >/dev/null 2>&1 &
wm=$!
# openbox has taken the screen once it owns the window manager selection.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
export QT_QPA_PLATFORM=xcb
"$@"

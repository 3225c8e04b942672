#!/usr/bin/env bash
# Installs what is missing, builds the suite and its tests (the benchmarks are
# left to `cmake --build build`) and runs every test.
# Ends with the line "N passed, N failed".
set -uo pipefail
cd "$(dirname "$0")"
root=$(pwd)

./scripts/install-deps.sh || { echo "dependency installation failed"; exit 1; }

build=${YC_BUILD_DIR:-$root/build}
jobs=${YC_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release ${YC_CMAKE_ARGS:-} >/dev/null || exit 1
cmake --build "$build" -j "$jobs" --target suite || exit 1

# Tests that need a real X server use this private one, under a real window
# manager as users have one; the rest run offscreen.
xvfb_pid=
wm_pid=
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 130); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1600x1000x24 -nolisten tcp -noreset >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    break
  done
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  openbox --sm-disable >/dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break; sleep 0.1; done
fi
trap '[ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null; [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null' EXIT

log="$build/ctest.log"
(cd "$build" && ctest -j "$jobs" --output-on-failure "$@") 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

total=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\2/p' "$log" | tail -n1)
failed=$(sed -n 's/.*tests passed, \([0-9]*\) tests failed out of \([0-9]*\).*/\1/p' "$log" | tail -n1)
total=${total:-0}
failed=${failed:-0}
echo "$((total - failed)) passed, $failed failed"
exit "$status"

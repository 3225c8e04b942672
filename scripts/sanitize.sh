#!/usr/bin/env bash
# Runs the whole suite once under AddressSanitizer+UndefinedBehaviorSanitizer
# and once under ThreadSanitizer, each in its own build folder (build-asan,
# build-tsan), and prints one line per run: passed, failed and findings.
#
#   scripts/sanitize.sh          both runs
#   scripts/sanitize.sh tsan     one of them (asan or tsan)
#
# Suppressions (system libraries only) live in cmake/sanitizers/. Not part of
# ./test.sh: a run takes far longer than the ordinary suite.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

runs=(asan tsan)
[ $# -gt 0 ] && runs=("$@")

launcher=
command -v ccache >/dev/null && launcher="-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache"

status=0
for run in "${runs[@]}"; do
  case $run in
    asan) option=-DYC_SANITIZE=ON ;;
    tsan) option=-DYC_TSAN=ON ;;
    *) echo "unknown run '$run' (known: asan, tsan)"; exit 2 ;;
  esac
  build=$root/build-$run
  mkdir -p "$build"
  log=$build/sanitize.log
  YC_BUILD_DIR=$build YC_CMAKE_ARGS="$option -DYC_BUILD_BENCH=OFF $launcher" ./test.sh >"$log" 2>&1
  result=$?
  counts=$(tail -n1 "$log")
  findings=$(grep -cE 'ERROR: (Address|Leak)Sanitizer|runtime error:|WARNING: ThreadSanitizer' "$build/ctest.log" 2>/dev/null)
  case $counts in *passed,*failed) ;; *) counts="build failed" ;; esac
  echo "$run: $counts, ${findings:-0} findings (log: $log)"
  [ "$result" -eq 0 ] && [ "${findings:-0}" -eq 0 ] || status=1
done
exit "$status"

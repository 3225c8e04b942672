#!/usr/bin/env bash
# Runs the whole suite once under AddressSanitizer+UndefinedBehaviorSanitizer
# and once under ThreadSanitizer, each in its own build folder (build-asan,
# build-tsan), and prints one line per run: passed, failed and findings.
#
#   scripts/sanitize.sh          both runs
#   scripts/sanitize.sh tsan     one of them (asan or tsan)
#
# Suppressions and options live in cmake/sanitizers/ and are compiled into
# every program of the build. Every process of the run (test programs and
# the programs they start, also those run as another user) writes its
# reports to build-<run>/sanitizer-logs/, where they are counted: the
# sanitizers' errors and warnings, undefined behaviour, leaks (also of
# programs that end through quick_exit or SIGTERM) and aborts. Not part of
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
  reports=$build/sanitizer-logs
  rm -rf "$reports"
  mkdir -p "$build"
  # Sticky and open to all, like /tmp: the programs that run as another
  # user write their reports here too.
  mkdir -m 1777 "$reports"
  log=$build/sanitize.log
  # Set here, the report folder reaches every process the tests start.
  ASAN_OPTIONS="log_path=$reports/asan" \
  LSAN_OPTIONS="log_path=$reports/lsan" \
  UBSAN_OPTIONS="log_path=$reports/ubsan" \
  TSAN_OPTIONS="log_path=$reports/tsan" \
  YC_BUILD_DIR=$build YC_CMAKE_ARGS="$option -DYC_BUILD_BENCH=OFF $launcher" ./test.sh >"$log" 2>&1
  result=$?
  counts=$(tail -n1 "$log")
  findings=$(cat "$reports"/* 2>/dev/null |
             grep -cE 'ERROR: (Address|Leak|Thread)Sanitizer|runtime error:|WARNING: ThreadSanitizer')
  # A ThreadSanitizer report whose older access is too old to have its
  # stack restored counts as ours: said apart, as it needs reading by hand.
  lost=$(cat "$reports"/* 2>/dev/null | grep -c 'failed to restore the stack')
  case $counts in *passed,*failed) ;; *) counts="build failed" ;; esac
  echo "$run: $counts, ${findings:-0} findings, ${lost:-0} stacks lost (log: $log, reports: $reports)"
  [ "$result" -eq 0 ] && [ "${findings:-0}" -eq 0 ] || status=1
done
exit "$status"

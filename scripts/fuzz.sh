#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in their own build folder and runs them.
#
#   scripts/fuzz.sh                     every target, 600 s each
#   scripts/fuzz.sh service_answer 60   one target for 60 s
#
# YC_FUZZ_PARALLEL (default 1) targets run at once; keep it small on a
# shared machine.
#
# Each target starts from its seeds in fuzz/corpus/<target>/; what it learns
# goes to <build>/fuzz-corpus/<target>/, and an input that makes it fail is
# written to fuzz/corpus/<target>/ so the replay test keeps running it. Needs
# clang and libclang-rt-dev (Debian: apt-get install clang libclang-rt-dev).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

targets=(service_answer viewer_args swplay_wire skin_archive skin_xml settings_ini registry_store payload_zip sql_escape
         preview_picture)
only=${1:-}
seconds=${2:-600}
build=${YC_FUZZ_BUILD_DIR:-$root/build-fuzz}
jobs=${YC_JOBS:-3}

if [ -n "$only" ]; then
  printf '%s\n' "${targets[@]}" | grep -qx "$only" || { echo "unknown target '$only' (known: ${targets[*]})"; exit 2; }
  targets=("$only")
fi

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DYC_FUZZ=ON \
  -DYC_BUILD_BENCH=OFF "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$jobs" --target $(printf 'fuzz_%s ' "${targets[@]}")

# Runs one target; prints one line: clean with its executions, or failed.
fuzz_one() {
  local t=$1 learned="$build/fuzz-corpus/$1" log="$build/fuzz-$1.log" runs
  mkdir -p "$learned" "$build/fuzz-sysroot"
  # The sanitizer runtime is a shared library here (see YC_FUZZ), loaded
  # after the system's own libraries.
  if ASAN_OPTIONS=verify_asan_link_order=0 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     QT_QPA_PLATFORM=offscreen YC_SYSROOT="$build/fuzz-sysroot" \
     "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
       -artifact_prefix="$root/fuzz/corpus/$t/" "$learned" "$root/fuzz/corpus/$t" >"$log" 2>&1; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n1)
    echo "$t: clean, ${runs:-?} executions in $seconds s"
  else
    echo "$t: FAILED, see $log; the input is kept under fuzz/corpus/$t/"
    return 1
  fi
}

parallel=${YC_FUZZ_PARALLEL:-1}
pids=()
status=0
for t in "${targets[@]}"; do
  echo "fuzzing $t for $seconds s (log: $build/fuzz-$t.log)"
  fuzz_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
exit "$status"

#!/usr/bin/env bash
# Builds the fuzz targets (fuzz/*_fuzz.cpp) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build/fuzz and runs each
# for SECONDS (default 60), at most PALVENOR_FUZZ_JOBS (default 3) at once.
#   scripts/fuzz.sh [SECONDS] [TARGET...]      (TARGET: e.g. localdb)
# Each target starts from its seeds (fuzz/corpus/<name>) and kept crash files
# (fuzz/crashes/<name>); what it learns stays in build/fuzz/corpus/<name>.
# A crash, a hang (one input running over 10 s) or an out-of-memory (over
# 2 GB) is kept as a file in fuzz/crashes/<name>/, where the normal test build
# replays it once committed. Logs: build/fuzz/logs/<name>.log. The summary
# gives each target's executions and coverage (libFuzzer's final stats).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup-deps.sh
secs=${1:-60}
shift || true
jobs=${PALVENOR_FUZZ_JOBS:-3}
build=build/fuzz
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-3}

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in fuzz/*_fuzz.cpp; do
    n=$(basename "$f" .cpp)
    targets+=("${n%_fuzz}")
  done
fi

if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DPALVENOR_FUZZ=ON \
    -DPALVENOR_GUI=OFF -DPALVENOR_TESTS=OFF -DPALVENOR_BENCH=OFF
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

mkdir -p "$build/logs"
# The targets write their scratch files (and atomic saves sync them): keep
# those in memory where the machine allows.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
run_one() {
  local t=$1
  mkdir -p "$build/corpus/$t" "fuzz/crashes/$t"
  # The regression inputs of the tree are read, never written to.
  "$build/fuzz/fuzz_$t" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="fuzz/crashes/$t/" \
    "$build/corpus/$t" "fuzz/corpus/$t" "fuzz/crashes/$t" >"$build/logs/$t.log" 2>&1
}
export -f run_one
export build secs
printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c 'run_one {} || echo "{}: failed (see '"$build"'/logs/{}.log)"'

# Summary: executions, coverage and features of each target's last run.
status=0
printf '%-16s %12s %8s %8s %s\n' target executions cov ft result
for t in "${targets[@]}"; do
  log="$build/logs/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | awk '{print $2}' | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' <<<"$last" | awk '{print $2}')
  ft=$(grep -o 'ft: [0-9]*' <<<"$last" | awk '{print $2}')
  result=ok
  if grep -qE 'ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer|UndefinedBehaviorSanitizer)|runtime error|SUMMARY: ' "$log" \
     || [ -z "$execs" ]; then
    result="FAILED: $(grep -m1 -oE 'Test unit written to .*' "$log" || echo "see $log")"
    status=1
  fi
  printf '%-16s %12s %8s %8s %s\n' "$t" "${execs:--}" "${cov:--}" "${ft:--}" "$result"
done
exit $status

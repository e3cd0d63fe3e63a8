#!/usr/bin/env bash
# The project's test command: installs what is missing, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# (unit, peer, and the window tests under a virtual display). Beside the
# tests it builds what the run command (scripts/demo.sh) builds: the program
# and its libraries in build/release with the system's compiler, so a change
# that only that compiler refuses fails here too.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
# No benchmarks here: nothing runs them under the sanitizers (bench/README.md
# measures an optimised build). Line tables only (-g1): the sanitizers'
# reports keep file and line, and compiling takes a quarter less.
# No optimisation (-O0): the libraries compiled in half the CPU time they took
# at -O1, the whole build cold in 1,650 CPU-seconds against 2,035 on eight
# cores, and the window tests took only 7 % more CPU time: theirs goes to the
# toolkit, the display server and the stand-in more than to the program's
# own code.
# The libraries compile in batches of 32 sources and each test program as one
# translation unit (unity build): less than half their compile time.
# Clang compiles this build (scripts/setup-deps.sh installs it for the fuzz
# build): the whole of it in 29 % less CPU time than GCC, the tests' own
# sources (at -O0) in half; the tests take as long. The release build stays
# with the system's compiler, which scripts/demo.sh builds.
bash scripts/build.sh build/test -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DPALVENOR_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" -DPALVENOR_BENCH=OFF -DPALVENOR_UNITY=ON
# The fuzz build (clang, libFuzzer, no windows) must still configure. Its
# sources need no second compile: the build above compiles every fuzz target,
# its support and every source with vector code with clang, the fuzz build's
# compiler, under the same sanitizers (scripts/fuzz-check.sh alone compiles
# them in the fuzz build's own configuration).
bash scripts/fuzz-check.sh --configure-only

# The release build runs while the tests do, in the idle scheduling class:
# it takes the CPU time the tests leave (they wait a fifth to a third of
# their time) and all of it once they end, so it never slows a test. As many
# compile jobs as cores. It has a session of its own, so that all of it ends
# with this script. Its output goes to build/release-build.log.
mkdir -p build
release_log=build/release-build.log
low=(nice -n 19)
if chrt --idle 0 true 2>/dev/null; then low=(chrt --idle 0); fi
CMAKE_BUILD_PARALLEL_LEVEL=$(nproc) setsid "${low[@]}" bash scripts/build-release.sh > "$release_log" 2>&1 &
release=$!
trap 'kill -- -"$release" 2>/dev/null || true' EXIT

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# Half as many jobs as there are cores, and two more: a window test waits a
# fifth to a third of its time (the stand-in's answers, its own display
# server, the toolkit's timers), and the extra jobs fill those waits. On two
# cores the window tests ran in two thirds of the time with three jobs than
# with two. On eight virtual cores, which under a full load do about three
# and a half times the work of one, six jobs ran every test in 308 s against
# 339 with nine, and the tests took 1,845 test-seconds against 3,047. (Six
# jobs first failed a walk shard on the file chooser's late timer, which the
# dialog canceller now stops: tests/ui/support/FileChooserQuiet.h.)
jobs=$(( $(nproc) / 2 + 2 ))
# Each window test runs on a virtual display of its own, one of a pool of one
# per job that CTest gives out (tests/support/display.sh); the other tests
# share one more display when there is none.
status=0
(cd build/test && bash ../../tests/support/display.sh pool "$jobs" ctest --output-on-failure -j "$jobs") || status=$?

echo "== The release build (build/release, as scripts/demo.sh builds it)"
if wait "$release"; then
  echo "release build: passed"
else
  tail -n 80 "$release_log"
  echo "release build: FAILED (all of its output: $release_log)"
  status=1
fi
trap - EXIT
exit "$status"

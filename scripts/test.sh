#!/usr/bin/env bash
# The project's test command: installs what is missing, builds with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test
# (unit, peer, and the window tests under a virtual display).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh build/test -DCMAKE_BUILD_TYPE=Debug -DPALVENOR_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
# The fuzz build (clang) must still compile: the cheap check of what only it sees.
bash scripts/fuzz-check.sh

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
jobs=$(nproc)
cd build/test
# The window tests need a display; everything runs under one virtual display
# so the whole suite is one CTest run.
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j "$jobs"
fi
exec ctest --output-on-failure -j "$jobs"

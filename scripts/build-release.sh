#!/usr/bin/env bash
# The release build of what a user runs: the program and its four libraries
# (the `deliverables` target) in build/release, with the system's compiler
# (GCC), optimised with debug information. The run command (scripts/demo.sh)
# builds it before it starts the program, and the test command
# (scripts/test.sh) builds it beside the tests, so CI compiles what the run
# command compiles. The libraries compile in batches of 32 sources (unity
# build, as in the test build): the deliverables took 1,500 CPU-seconds in
# batches of eight against 3,280 source by source, and a quarter less again
# in batches of 32.
# Its debug information is the minimal kind (-g1): the functions, what was
# inlined where, and the line tables, so a backtrace in a debugger, a crash
# report, perf and heaptrack still name every frame with its file and line;
# only a debugger's look at local variables, arguments and types is lost.
# GCC compiled a batch of eight window sources in 13 % less CPU time so
# (17.9 CPU-seconds against 20.7), its object file a quarter the size.
#   scripts/build-release.sh [extra cmake arguments...]
set -euo pipefail
cd "$(dirname "$0")/.."
exec bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPALVENOR_UNITY=ON \
  "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" \
  "$@" -- deliverables

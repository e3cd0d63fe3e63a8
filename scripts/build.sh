#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh [FOLDER] [extra cmake arguments...]
# FOLDER defaults to build/release (optimised, no sanitizers).
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
shift || true
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$dir" "$@"
fi
cmake --build "$dir"

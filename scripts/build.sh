#!/usr/bin/env bash
# Configures and builds one build folder.
#   scripts/build.sh [FOLDER] [extra cmake arguments...] [-- TARGET...]
# FOLDER defaults to build/release (optimised, no sanitizers). Without
# targets everything is built; `-- deliverables` builds only the program and
# its libraries.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
shift || true
targets=()
for ((i = 1; i <= $#; i++)); do
  if [ "${!i}" = "--" ]; then
    targets=("${@:i+1}")
    set -- "${@:1:i-1}"
    break
  fi
done
# A folder configured with another compiler starts afresh: CMake would delete
# its cache itself and configure again without the other settings given here
# (a sanitizer build would quietly become a plain one).
for arg in "$@"; do
  case "$arg" in
    -DCMAKE_CXX_COMPILER=*)
      want=$(command -v "${arg#-DCMAKE_CXX_COMPILER=}" || echo "${arg#-DCMAKE_CXX_COMPILER=}")
      have=$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$dir/CMakeCache.txt" 2>/dev/null || true)
      if [ -n "$have" ] && [ "$(readlink -f "$have")" != "$(readlink -f "$want")" ]; then
        echo "build.sh: $dir was configured with $have; configuring it afresh with $want"
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles" "$dir/build.ninja"
      fi
      ;;
  esac
done
if [ ! -f "$dir/build.ninja" ]; then
  cmake -S . -B "$dir" -G Ninja "$@"
elif [ $# -gt 0 ]; then
  cmake -S . -B "$dir" "$@"
fi
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$dir" --target "${targets[@]}"
else
  cmake --build "$dir"
fi

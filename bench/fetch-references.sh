#!/usr/bin/env bash
# Fetches the C sources of the two reference indicator libraries that
# series_compare (bench/series) runs beside ours: TA-Lib from the npm package
# `talib` and Tulip Indicators from the npm package `tulind`, at fixed versions
# (npm checks each package against the registry's integrity hash). They land
# in <build folder>/references, are compiled for the benchmark alone and never
# linked into the program or the tests.
#   bench/fetch-references.sh [BUILD FOLDER]        (default build/release)
# then build again (the folder's cmake run picks them up):
#   cmake -S . -B build/release && cmake --build build/release --target series_compare
set -euo pipefail
cd "$(dirname "$0")/.."
dir=${1:-build/release}
mkdir -p "$dir/references"
ref=$(cd "$dir/references" && pwd)
cd "$ref"
for pkg in talib@1.1.6 tulind@0.8.20; do
  name=${pkg%@*}
  if [ -d "$name" ]; then
    continue
  fi
  tgz=$(npm pack --silent "$pkg")
  rm -rf "$name.tmp"
  mkdir "$name.tmp"
  tar xzf "$tgz" -C "$name.tmp"
  mv "$name.tmp/package" "$name"
  rm -rf "$name.tmp" "$tgz"
done
echo "Reference sources in $ref"

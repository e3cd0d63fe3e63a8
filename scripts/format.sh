#!/usr/bin/env bash
# Formats every C++ source of the tree with the project's one style.
set -euo pipefail
cd "$(dirname "$0")/.."
git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

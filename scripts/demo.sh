#!/usr/bin/env bash
# The project's run command: installs what is missing, builds, and runs the
# program as far as it goes today.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec build/release/app/palvenor "$@"

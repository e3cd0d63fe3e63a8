#!/usr/bin/env bash
# The project's run command: installs what is missing, builds, and runs the
# program as far as it goes today.
#   scripts/demo.sh            a short tour: the command-line switches, both
#                              profile stores, and a second start handing its
#                              command line to the running first copy
#   scripts/demo.sh ARGS...    runs palvenor with ARGS
# The tour runs in a scratch folder of its own (settings, runtime folder and
# start-up folder), so it leaves the user's settings alone and can be run
# again and again.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo
program="$PWD/build/release/app/palvenor"

if [ $# -gt 0 ]; then
  exec "$program" "$@"
fi

scratch=$(mktemp -d /tmp/palvenor-demo-XXXXXX)
first=""
cleanup() {
  if [ -n "$first" ] && kill -0 "$first" 2>/dev/null; then kill "$first" 2>/dev/null || true; fi
  rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -m 700 "$scratch/run"
mkdir -p "$scratch/config" "$scratch/start" "$scratch/ini" "$scratch/lists"
export XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/config"
: > "$scratch/lists/tech stocks.lst"

step() { printf '\n== %s\n' "$*"; }

step "An unattended start with switches (registry mode; the password is never shown)"
(cd "$scratch/start" && "$program" "/USER='jdoe'" /PASSWORD=not-shown /SERVER=127.0.0.1 /EOD /NOTIMEOUT)

step "A start folder with KESTRO32.INI choosing INI mode"
printf '[Settings]\r\nUse Ini File=1\r\nUser Name=jdoe\r\n' > "$scratch/ini/KESTRO32.INI"
(cd "$scratch/ini" && "$program" /LOGON /DTN)

step "The first copy starts and waits"
(cd "$scratch/start" && exec "$program" --wait) > "$scratch/first.log" 2>&1 &
first=$!
for _ in $(seq 1 100); do
  grep -q listening "$scratch/first.log" 2>/dev/null && break
  sleep 0.1
done
cat "$scratch/first.log"

step "A second start with a list file hands it to the first copy and ends"
(cd "$scratch/start" && "$program" "$scratch/lists/tech stocks.lst")

step "A start with /LOGON starts on its own even while a copy runs"
(cd "$scratch/start" && "$program" /LOGON)

step "The first copy, stopped: what it was handed"
kill "$first"
wait "$first" || true
first=""
cat "$scratch/first.log"

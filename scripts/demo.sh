#!/usr/bin/env bash
# The project's run command: installs what is missing, builds, starts the
# stand-in server and runs the program's real start-up against it as the
# demo user: logon dialog (answered by itself), trading calendar, update
# check, user files, main window, and a chart window of one of the stand-in's
# stocks.
#   scripts/demo.sh            the demo; without a display it runs under a
#                              virtual one and saves a picture of the main
#                              window (build/demo/main-window.png, or the file
#                              named by PALVENOR_DEMO_SHOT)
#   scripts/demo.sh ARGS...    runs palvenor with ARGS
# PALVENOR_BUILD_DIR picks another build folder (default build/release).
# Each run uses a scratch folder of its own (settings, runtime folder, the
# stand-in's files), so it leaves the user's settings alone and can be run
# again and again.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
bash scripts/setup-deps.sh
build=${PALVENOR_BUILD_DIR:-build/release}
# Only what the demo runs: the program and its libraries.
if [ "$build" = build/release ]; then
  bash scripts/build-release.sh
else
  bash scripts/build.sh "$build" -- deliverables
fi
program="$root/$build/app/palvenor"

if [ $# -gt 0 ]; then
  exec "$program" "$@"
fi

shot=${PALVENOR_DEMO_SHOT:-$root/build/demo/main-window.png}
case "$shot" in /*) ;; *) shot="$root/$shot" ;; esac
mkdir -p "$(dirname "$shot")"
rm -f "$shot"

scratch=$(mktemp -d /tmp/palvenor-demo-XXXXXX)
standin=""
cleanup() {
  if [ -n "$standin" ] && kill -0 "$standin" 2>/dev/null; then
    kill "$standin" 2>/dev/null || true
    wait "$standin" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

mkdir -m 700 "$scratch/run"
mkdir -p "$scratch/config" "$scratch/start" "$scratch/userfiles" "$scratch/documents" "$scratch/files/000042"
printf 'Welcome to the demo. This file came from the server with the user files.\n' \
  > "$scratch/files/000042/welcome.txt"

echo "== Starting the stand-in server"
python3 tools/standin/standin.py --port 0 --port-file "$scratch/port" --cache-dir "$root/build/standin-cache" \
  --files-dir "$scratch/files" --log "$scratch/standin.log" > "$scratch/standin.out" 2>&1 &
standin=$!
for _ in $(seq 1 1200); do
  [ -s "$scratch/port" ] && break
  kill -0 "$standin" 2>/dev/null || { cat "$scratch/standin.out"; exit 1; }
  sleep 0.1
done
port=$(cat "$scratch/port")
echo "   listening on 127.0.0.1:$port"

# The local database: a data folder written from the stand-in's securities
# (tools/datafix/demo.json: 30 securities, 300 bars, the first index layout).
echo "== Writing the local data folder"
PV_STANDIN_CACHE="$root/build/standin-cache" python3 tools/datafix/datafix.py tools/datafix/demo.json "$scratch/data"
# Three of the stand-in's indexes for the status bar's index panes.
mapfile -t indexes < <(python3 - "$root/build/standin-cache" <<'PY'
import glob, sqlite3, sys
for db in sorted(glob.glob(sys.argv[1] + "/standin-*-seed1.sqlite")):
    for (symbol,) in sqlite3.connect(db).execute(
            "SELECT symbol FROM securities WHERE security_type = 'index' ORDER BY security_id LIMIT 3"):
        print(symbol)
    break
PY
)
# The stock the demo opens a chart of: the stand-in's first one.
chart_symbol=$(python3 - "$root/build/standin-cache" <<'PY'
import glob, sqlite3, sys
for db in sorted(glob.glob(sys.argv[1] + "/standin-*-seed1.sqlite")):
    for (symbol,) in sqlite3.connect(db).execute(
            "SELECT symbol FROM securities WHERE security_type = 'stock' ORDER BY security_id LIMIT 1"):
        print(symbol)
    break
PY
)

# The settings live in an INI file in the start folder (INI mode), so the demo
# never touches the user's own.
{
  printf '[Settings]\r\nUse Ini File=1\r\nHTTP Server=127.0.0.1:%s\r\n' "$port"
  printf '[Paths]\r\nUser Download=%s/\r\nDocuments=%s/\r\nData=%s/data/\r\n' \
    "$scratch/userfiles" "$scratch/documents" "$scratch"
  printf '[Data]\r\nIndex Version=1\r\nRecord Version=2\r\nRecord Bars=300\r\n'
  printf '[Status Bar]\r\n'
  n=1
  for symbol in "${indexes[@]}"; do
    printf 'Symbol %d=%s\r\nEnable Symbol %d=1\r\n' "$n" "$symbol" "$n"
    n=$((n + 1))
  done
} > "$scratch/start/KESTRO32.INI"
export XDG_RUNTIME_DIR="$scratch/run" XDG_CONFIG_HOME="$scratch/config" ASAN_OPTIONS=detect_leaks=0

args=(--unattended /USER=demo /PASSWORD=demo "/SERVER=127.0.0.1:$port" "--chart=${chart_symbol:-ZEL}")
status=0
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "== Starting palvenor (close its main window to end the demo)"
  (cd "$scratch/start" && "$program" "${args[@]}") || status=$?
else
  echo "== No display: starting palvenor under a virtual display"
  (cd "$scratch/start" && xvfb-run -a -s "-screen 0 1280x1024x24" "$program" "${args[@]}" "--screenshot=$shot") \
    || status=$?
fi

echo "== What the start-up asked the server"
python3 - "$scratch/standin.log" <<'PY'
import json, re, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    what = e.get("call") or re.sub(r"[?&]session=[^&]*", "", e["path"])
    print("   %-4s %s -> %s" % (e["method"], what, e["status"]))
PY
if [ -f "$scratch/userfiles/welcome.txt" ]; then echo "== User file received: welcome.txt"; fi
if [ -f "$shot" ]; then echo "== Picture of the main window: $shot"; fi
exit "$status"

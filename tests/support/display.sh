#!/usr/bin/env bash
# Virtual displays for the window tests: each window test runs on a display
# of its own, so tests never take each other's keyboard focus or wait on one
# shared X server.
#
#   display.sh pool N COMMAND...   starts N virtual displays, one per CTest job,
#       and runs COMMAND (ctest ...) with a resource file that gives them out
#       (`displays`, one per window test); other tests share one more display,
#       unless DISPLAY is set already. The displays end with COMMAND.
#   display.sh run PROGRAM ARGS... how a window test program is started (its
#       CROSSCOMPILING_EMULATOR, cmake/Palvenor.cmake): on the display CTest
#       gave it, or, run without the pool's resource file, on a display
#       started for it alone.
set -euo pipefail

screen="1280x1024x24"

# The program draws with Cairo and never with OpenGL, yet the toolkit loads
# the GL libraries and the software GL driver (with its compiler library)
# into every process that opens a display, to choose its visuals: a tenth of
# a short window test's CPU time. The tests' processes skip that.
export GDK_GL=${GDK_GL:-disable}
# The toolkit keeps its own settings (the file chooser's folder, sizes and
# sort order) in the desktop's settings store, which needs a session bus the
# tests do not have: each write failed with a warning after trying to start
# one. The tests' processes keep those settings in memory.
export GSETTINGS_BACKEND=${GSETTINGS_BACKEND:-memory}

# A window test given a display of the pool needs nothing more.
if [ "${1:-}" = run ] && [ -n "${CTEST_RESOURCE_GROUP_0_DISPLAYS:-}" ]; then
  shift
  for arg in "$@"; do
    # Listing the tests opens no window.
    if [ "$arg" = "--gtest_list_tests" ]; then exec "$@"; fi
  done
  id=${CTEST_RESOURCE_GROUP_0_DISPLAYS#id:}
  export DISPLAY=":${id%%,*}"
  export XAUTHORITY="${PV_DISPLAY_AUTH:-}"
  exec "$@"
fi

dir=$(mktemp -d "${TMPDIR:-/tmp}/pv-displays.XXXXXX")
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
# Ended by SIGKILL (CTest ends a timed-out test and all its processes so),
# this script runs no trap: a watcher outside its processes ends its
# displays and removes its folder then. It polls once a second.
(setsid bash -c 'while kill -0 "$1" 2>/dev/null; do sleep 1; done
  for f in "$2"/pid.*; do [ -e "$f" ] && kill "$(cat "$f")" 2>/dev/null; done
  rm -rf "$2"' display-watch "$$" "$dir" </dev/null >/dev/null 2>&1 &)

if [ -z "${PV_DISPLAY_AUTH:-}" ]; then
  export PV_DISPLAY_AUTH="$dir/Xauthority"
  : > "$PV_DISPLAY_AUTH"
fi

# Starts one Xvfb on a free display number, left in `started`. A number
# another server holds (its lock file, or Xvfb refusing it) is skipped.
# Keys do not repeat (-r): a test's press and release are two requests, and
# on a loaded machine the test may be held up between them longer than the
# repeat delay; the display would then press the key again by itself.
start_display() {
  local tries d pid
  for tries in $(seq 40); do
    d=$((1000 + RANDOM % 30000))
    if [ -e "/tmp/.X$d-lock" ] || [ -e "/tmp/.X11-unix/X$d" ]; then continue; fi
    xauth -q -f "$PV_DISPLAY_AUTH" add ":$d" . "$(mcookie)"
    Xvfb ":$d" -screen 0 "$screen" -nolisten tcp -r -auth "$PV_DISPLAY_AUTH" \
      -displayfd 3 3>"$dir/ready.$d" </dev/null >/dev/null 2>"$dir/log.$d" &
    pid=$!
    while kill -0 "$pid" 2>/dev/null && [ ! -s "$dir/ready.$d" ]; do sleep 0.02; done
    if [ -s "$dir/ready.$d" ]; then
      pids+=("$pid")
      echo "$pid" > "$dir/pid.$d"
      started=$d
      return 0
    fi
    wait "$pid" 2>/dev/null || true
  done
  echo "display.sh: no free display for Xvfb" >&2
  return 1
}

mode=${1:-}
shift || true
case "$mode" in
  pool)
    count=$1
    shift
    spec="$dir/displays.json"
    entries=""
    for _ in $(seq "$count"); do
      start_display
      entries="$entries${entries:+,}{\"id\":\"$started\",\"slots\":1}"
    done
    printf '{"version":{"major":1,"minor":0},"local":[{"displays":[%s]}]}\n' "$entries" > "$spec"
    if [ -z "${DISPLAY:-}" ]; then
      start_display
      export DISPLAY=":$started"
    fi
    export XAUTHORITY="$PV_DISPLAY_AUTH"
    status=0
    "$@" --resource-spec-file "$spec" || status=$?
    exit "$status"
    ;;
  run)
    for arg in "$@"; do
      # Listing the tests opens no window.
      if [ "$arg" = "--gtest_list_tests" ]; then exec "$@"; fi
    done
    start_display
    export DISPLAY=":$started"
    export XAUTHORITY="$PV_DISPLAY_AUTH"
    status=0
    "$@" || status=$?
    exit "$status"
    ;;
  *)
    echo "usage: display.sh pool N COMMAND... | display.sh run PROGRAM ARGS..." >&2
    exit 2
    ;;
esac

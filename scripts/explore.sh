#!/usr/bin/env bash
# The explorer: works the built program the way a user's hands do, with
# steps chosen at random from a seed, and reports what went wrong.
#
#   scripts/explore.sh [SECONDS] [SEED]   explores for SECONDS (default 120)
#                                         from SEED (default: from the clock)
#   scripts/explore.sh --replay LOG       does the steps of LOG again
#
# Options, before the others:
#   --build DIR   the sanitizer build to use (default build/test); it is
#                 configured as scripts/test.sh does when it is not there,
#                 and the program and the explorer's driver are brought up
#                 to date in it
#   --no-build    uses the build as it is
#   --keep        keeps the scratch folder (settings, documents, the
#                 stand-ins' logs) and names it at the end
#   --out DIR     the run's folder (default build/explore/seed-SEED, or
#                 build/explore/replay-SEED): its log, the program's
#                 standard error of each start and the findings' pictures
#
# It starts the stand-in and the quote feed simulator on loopback and the
# program on a virtual display of its own (tests/support/display.sh), logs
# on through the logon dialog and works the program through the driver
# (tests/explore): menus, pop-up menus, clicks, drags, the wheel, keys and
# typed text, every dialog answered with any of its buttons; now and then
# File > Exit and a new start with the same settings and documents. Every
# step is written to the log before it is done. Findings: a crash or abort,
# a sanitizer report, a failed toolkit check, a GTK or GLib critical message,
# the window thread not answering for 2 s, memory grown past a bound, a file
# of the documents folder that a restart did not bring back, or a program
# that did not end after File > Exit. Exit status: 0 without findings, 1
# with findings, 2 when the run could not be made.
#
# Everything the program writes goes to a scratch folder (home, XDG folders,
# documents, settings); a web page goes to a stand-in browser that only
# notes it, a print to a PDF file in the scratch folder.
set -euo pipefail
# The whole script is one compound command, read before it runs: a run of
# many minutes goes on unharmed when the file is changed meanwhile.
{
cd "$(dirname "$0")/.."
root=$PWD

build=build/test
no_build=0
keep=0
out=""
replay=""
while [ $# -gt 0 ]; do
  case "$1" in
    --build) build=$2; shift 2 ;;
    --no-build) no_build=1; shift ;;
    --keep) keep=1; shift ;;
    --out) out=$2; shift 2 ;;
    --replay) replay=$2; shift 2 ;;
    --) shift; break ;;
    -*) echo "explore.sh: unknown option $1" >&2; exit 2 ;;
    *) break ;;
  esac
done
case "$build" in /*) ;; *) build="$root/$build" ;; esac

if [ -n "$replay" ]; then
  [ -f "$replay" ] || { echo "explore.sh: no log $replay" >&2; exit 2; }
  replay=$(readlink -f "$replay")
  header=$(grep -m1 '^H' "$replay" || true)
  field() { printf '%s\n' "$header" | tr '\t' '\n' | sed -n "s/^$1=//p"; }
  seconds=$(field seconds)
  seed=$(field seed)
  [ -n "$seed" ] || { echo "explore.sh: $replay has no run header" >&2; exit 2; }
  sessions=$(grep -c '^S' "$replay" || true)
  : "${out:=$root/build/explore/replay-$seed}"
else
  seconds=${1:-120}
  seed=${2:-$(( $(date +%s) % 100000 ))}
  sessions=0
  : "${out:=$root/build/explore/seed-$seed}"
fi
case "$out" in /*) ;; *) out="$root/$out" ;; esac

program="$build/app/palvenor"
driver="$build/app/libpalvenor-explore.so"

# The program and the driver, before the virtual display starts.
if [ -z "${PV_EXPLORE_ON_DISPLAY:-}" ]; then
  if [ "$no_build" = 0 ]; then
    if [ ! -f "$build/build.ninja" ]; then
      cmake -S . -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=Debug -DPALVENOR_SANITIZE=ON -DCMAKE_CXX_FLAGS_DEBUG="-O0 -g1" \
        -DPALVENOR_BENCH=OFF -DPALVENOR_UNITY=ON
    fi
    cmake --build "$build" --target palvenor-explore pv_standin_database
  fi
  for f in "$program" "$driver"; do
    [ -x "$f" ] || [ -f "$f" ] || { echo "explore.sh: $f is not built" >&2; exit 2; }
  done
  export PV_EXPLORE_ON_DISPLAY=1
  args=(--build "$build" --no-build --out "$out")
  [ "$keep" = 0 ] || args+=(--keep)
  if [ -n "$replay" ]; then args+=(--replay "$replay"); else args+=("$seconds" "$seed"); fi
  exec bash tests/support/display.sh run bash "$root/scripts/explore.sh" "${args[@]}"
fi

export GDK_GL=${GDK_GL:-disable} GSETTINGS_BACKEND=${GSETTINGS_BACKEND:-memory}
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

mkdir -p "$out"
rm -f "$out"/session-*.err "$out"/finding-*.png "$out"/manifest-*.txt "$out/explore.log" "$out/findings.txt"
log="$out/explore.log"
scratch=$(mktemp -d /tmp/pv-explore-XXXXXX)
standin=""
feedsim=""
bus=""
child=""
cleanup() {
  for p in "$child" "$feedsim" "$standin" "$bus"; do
    if [ -n "$p" ] && kill -0 "$p" 2>/dev/null; then
      kill "$p" 2>/dev/null || true
      wait "$p" 2>/dev/null || true
    fi
  done
  if [ "$keep" = 1 ]; then echo "explore: the scratch folder is kept: $scratch"; else rm -rf "$scratch"; fi
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

mkdir -m 700 "$scratch/run"
mkdir -p "$scratch/home" "$scratch/config" "$scratch/data-home/applications" "$scratch/cache" "$scratch/start" \
  "$scratch/userfiles" "$scratch/documents" "$scratch/files/000042" "$scratch/bin" "$scratch/work" "$scratch/tmp"

# The user's documents to begin with: a list, a quote monitor, a position
# monitor, a chart macro, a chart, a custom and a local filter (the fuzz
# targets' seeds, whole files of each format).
for f in locallist/plain.lst monitorfile/fixed.qmn positionfile/sample.pmn chartmacro/v1002.chm \
         chartdoc/daily40.ich customfilter/v3100.cfi localfilter/plain.flt; do
  cp "fuzz/corpus/$f" "$scratch/documents/"
done

# The stand-in server and the feed simulator, on loopback.
python3 tools/standin/standin.py --port 0 --port-file "$scratch/port" --cache-dir "$build/standin-cache" \
  --work-dir "$scratch/work" --files-dir "$scratch/files" --log "$scratch/standin.log" > "$scratch/standin.out" 2>&1 &
standin=$!
python3 tools/feedsim/feedsim.py --port-file "$scratch/feed.ports" --rate 20 --seed "$seed" \
  > "$scratch/feedsim.out" 2>&1 &
feedsim=$!
for _ in $(seq 1 600); do
  [ -s "$scratch/port" ] && [ -s "$scratch/feed.ports" ] && break
  kill -0 "$standin" 2>/dev/null || { cat "$scratch/standin.out" >&2; exit 2; }
  kill -0 "$feedsim" 2>/dev/null || { cat "$scratch/feedsim.out" >&2; exit 2; }
  sleep 0.1
done
[ -s "$scratch/port" ] && [ -s "$scratch/feed.ports" ] || { echo "explore.sh: the stand-ins did not start" >&2; exit 2; }
port=$(cat "$scratch/port")
feedport() { sed -n "s/^$1 //p" "$scratch/feed.ports"; }

# The local data folder, and the stand-in's symbols to type.
PV_STANDIN_CACHE="$build/standin-cache" python3 tools/datafix/datafix.py tools/datafix/demo.json "$scratch/data" \
  > /dev/null
# The first line: three indexes for the status bar; the second: stocks to type.
mapfile -t picked < <(python3 - "$build/standin-cache" <<'PY'
import glob, sqlite3, sys
db = sorted(glob.glob(sys.argv[1] + "/standin-*-seed1.sqlite"))[0]
for kind, count in (("index", 3), ("stock", 20)):
    rows = sqlite3.connect(db).execute("SELECT symbol FROM securities WHERE security_type = ? "
                                       "ORDER BY security_id LIMIT ?", (kind, count)).fetchall()
    print(" ".join(r[0] for r in rows))
PY
)
read -r -a indexes <<< "${picked[0]:-}"
symbols=$(tr ' ' ',' <<< "${picked[1]:-}")
symbols="$symbols,IBM,MSFT,QQQ"

# Settings in an INI file of the start folder (INI mode, as the demo has
# them, with Windows line ends); live quotes from the feed simulator.
status_symbols=$(n=1; for symbol in "${indexes[@]}"; do
  printf 'Symbol %d=%s\nEnable Symbol %d=1\n' "$n" "$symbol" "$n"; n=$((n + 1)); done)
sed 's/$/\r/' > "$scratch/start/KESTRO32.INI" <<INI
[Settings]
Use Ini File=1
HTTP Server=127.0.0.1:$port
QS DTN=1
Feed Client Program=
[Paths]
User Download=$scratch/userfiles/
Documents=$scratch/documents/
Data=$scratch/data/
[Data]
Index Version=1
Record Version=2
Record Bars=300
[Status Bar]
$status_symbols
INI
mkdir -p "$scratch/config/palvenor"
chmod 700 "$scratch/config/palvenor"
{
  printf '; palvenor per-user registry\n[Software\\DTN\\IQFeed\\Startup]\n'
  printf '"AdminPort"="%s"\n"Level1Port"="%s"\n"LookupPort"="%s"\n' \
    "$(feedport admin)" "$(feedport level1)" "$(feedport lookup)"
} > "$scratch/config/palvenor/registry"
chmod 600 "$scratch/config/palvenor/registry"

# A stand-in browser: web pages and mail only leave a line in the log.
for name in xdg-open x-www-browser www-browser sensible-browser firefox gio gnome-open kde-open; do
  printf '#!/bin/sh\necho "$0 $*" >> "%s/browser.txt"\n' "$out" > "$scratch/bin/$name"
  chmod +x "$scratch/bin/$name"
done
printf '[Desktop Entry]\nType=Application\nName=Stand-in browser\nExec=%s/bin/xdg-open %%u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;x-scheme-handler/mailto;text/html;\n' \
  "$scratch" > "$scratch/data-home/applications/explore-browser.desktop"
printf '[Default Applications]\nx-scheme-handler/http=explore-browser.desktop\nx-scheme-handler/https=explore-browser.desktop\nx-scheme-handler/mailto=explore-browser.desktop\ntext/html=explore-browser.desktop\n' \
  > "$scratch/config/mimeapps.list"

export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/config" XDG_DATA_HOME="$scratch/data-home" \
  XDG_CACHE_HOME="$scratch/cache" XDG_RUNTIME_DIR="$scratch/run" PATH="$scratch/bin:$PATH" \
  BROWSER="$scratch/bin/xdg-open" PALVENOR_PRINT_PDF="$scratch/print.pdf" TMPDIR="$scratch/tmp" \
  PALVENOR_CHECK_STACKS=1
# Nothing leaves the machine: an address outside loopback meets a closed port.
export http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 HTTP_PROXY=http://127.0.0.1:9 \
  HTTPS_PROXY=http://127.0.0.1:9 no_proxy=127.0.0.1,localhost NO_PROXY=127.0.0.1,localhost
# A session bus of the sandbox's own, with no services to start: GLib asks
# for the session bus (the file chooser does) and, without one, would spawn
# a launcher and wait for it on the window thread. The accessibility bridge
# is off, as no accessibility bus runs here.
cat > "$scratch/bus.conf" <<BUS
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$scratch/run/bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUS
unset DBUS_SESSION_BUS_ADDRESS
if command -v dbus-daemon > /dev/null; then
  dbus-daemon --config-file="$scratch/bus.conf" --nofork --nopidfile > "$scratch/bus.out" 2>&1 &
  bus=$!
  for _ in $(seq 1 300); do
    [ -S "$scratch/run/bus" ] && break
    kill -0 "$bus" 2>/dev/null || break
    sleep 0.05
  done
  [ -S "$scratch/run/bus" ] || { cat "$scratch/bus.out" >&2; echo "explore.sh: the session bus did not start" >&2; exit 2; }
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/run/bus"
else
  # No bus to be had: an address GLib takes as it is (no launcher), where
  # nothing listens, so asking for the bus fails at once.
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/run/no-bus"
fi
export NO_AT_BRIDGE=1

# The processes the program waits on (the stand-ins, the X server, the bus):
# the watchdog does not count their waits for a processor as the program's.
xserver=$(ps -eo pid=,args= | awk -v d="${DISPLAY%.*}" '$2 ~ /(^|\/)Xvfb$/ && $3 == d { print $1; exit }')
peers="$standin $feedsim $bus $xserver"

deadline=$(( $(date +%s) + seconds ))
printf 'H\tseed=%s\tseconds=%s\tdocuments=%s\n' "$seed" "$seconds" "$scratch/documents" > "$log"
echo "explore: seed $seed, $seconds s, display $DISPLAY, log $log"

findings=0
# A finding of the program's end, with the screen as it died when the
# driver saved it.
finding() {
  findings=$((findings + 1))
  shot="$out/finding-$session-end.png"
  if [ -f "$shot" ]; then
    printf 'F\tsession=%s\tkind=%s\ttext=%s\tscreenshot=%s\n' "$session" "$1" "$2" "$shot" >> "$log"
  else
    printf 'F\tsession=%s\tkind=%s\ttext=%s\n' "$session" "$1" "$2" >> "$log"
  fi
}

session=0
while :; do
  if [ -n "$replay" ]; then
    [ "$session" -lt "$sessions" ] || break
  else
    [ $(( deadline - $(date +%s) )) -gt 12 ] || break
  fi
  err="$out/session-$session.err"
  (
    cd "$scratch/start"
    exec env LD_PRELOAD="$driver" PV_EXPLORE_LOG="$log" PV_EXPLORE_SEED="$seed" PV_EXPLORE_SESSION="$session" \
      PV_EXPLORE_DEADLINE="$deadline" PV_EXPLORE_RUN="$out" PV_EXPLORE_DOCUMENTS="$scratch/documents" \
      PV_EXPLORE_SYMBOLS="$symbols" PV_EXPLORE_REPLAY="$replay" PV_EXPLORE_PEERS="$peers" \
      "$program" /USER=demo /PASSWORD=demo "/SERVER=127.0.0.1:$port"
  ) > "$err" 2>&1 &
  child=$!
  # A session ends by File > Exit (the driver sends SIGTERM, as a logout
  # does, when it cannot reach it 45 s after the run's end); one still
  # running 90 s after the end did not end.
  status=0
  killed=0
  limit=$(( deadline + 90 ))
  [ -z "$replay" ] || limit=$(( $(date +%s) + seconds + 300 ))
  while kill -0 "$child" 2>/dev/null; do
    if [ "$(date +%s)" -gt "$limit" ]; then
      import -window root "$out/finding-$session-end.png" 2>/dev/null || true
      finding exit "the program did not end on File > Exit or SIGTERM"
      kill -KILL "$child" 2>/dev/null || true
      killed=1
      break
    fi
    sleep 0.5
  done
  wait "$child" || status=$?
  child=""
  # What the program wrote after the driver's last look: a sanitizer's
  # report, with the first frame of the program's own code.
  pattern='ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|AddressSanitizer:DEADLYSIGNAL'
  reported=0
  if grep -q -E "$pattern" "$err"; then
    reported=1
    if ! grep -q "^F.*session=$session	kind=sanitizer" "$log"; then
      where=$(awk -v p="$pattern" '$0 ~ p { on = 1 } on && /^ *#[0-9]+ 0x[0-9a-f]+ in .* \// && !/ \/usr\/| in __/ {
                sub(/^ *#[0-9]+ 0x[0-9a-f]+ in /, ""); print; exit }' "$err")
      finding sanitizer "$(grep -m1 -E "$pattern" "$err")${where:+ at $where}"
    fi
  fi
  # A toolkit check or critical message the driver did not see (the window
  # thread did not come back to it): the first of each kind.
  for kind in toolkit-check critical; do
    case "$kind" in
      toolkit-check) line=$(grep -m1 'toolkit check failed' "$err" || true) ;;
      *) line=$(grep -m1 -E -- '-(CRITICAL|ERROR) \*\*' "$err" || true) ;;
    esac
    if [ -n "$line" ] && ! grep -q "^F.*session=$session	kind=$kind" "$log"; then
      finding "$kind" "$line"
    fi
  done
  if [ "$reported" = 1 ] || [ "$killed" = 1 ]; then
    :
  elif [ "$status" -ge 128 ]; then
    finding crash "the program ended by signal $((status - 128))"
  elif [ "$status" -ne 0 ]; then
    # The logon cancelled ends start-up with a status of its own.
    if grep -q '^palvenor: start-up ended before the main window' "$err"; then
      printf 'N\tsession=%s\ttext=start-up ended before the main window (status %s)\n' "$session" "$status" >> "$log"
    else
      finding exit-status "the program ended with status $status"
    fi
  fi
  session=$((session + 1))
done

# The findings: one line each with where to look.
grep '^F' "$log" > "$out/findings.txt" || true
count=$(wc -l < "$out/findings.txt")
echo "explore: $session starts of the program, $(grep -c '^A' "$log" || true) steps, $count findings"
if [ "$count" -gt 0 ]; then
  sed 's/^/  /' "$out/findings.txt" | cut -c1-400
  echo "explore: the log is $log; the program's standard error of each start is $out/session-N.err;"
  echo "explore: play it again with: scripts/explore.sh --replay $log"
  exit 1
fi
exit 0
}

#!/usr/bin/env bash
# The explorer's driver in a program whose leak check reports at exit: the
# report must end the program as a leak report, with no crash of the driver
# and no picture of a screen the program has already left.
# Usage: exit_probe_test.sh PROBE DRIVER
set -u
probe=$1
driver=$2
out=$(mktemp -d /tmp/pv-exit-probe-XXXXXX)
trap 'rm -rf "$out"' EXIT
fail() {
  echo "FAIL: $1"
  cat "$out/err"
  exit 1
}
env LD_PRELOAD="$driver" PV_EXPLORE_LOG="$out/explore.log" PV_EXPLORE_RUN="$out" PV_EXPLORE_SESSION=0 \
  ASAN_OPTIONS="detect_leaks=1:abort_on_error=0" "$probe" 2>"$out/err"
grep -q "LeakSanitizer: detected memory leaks" "$out/err" || fail "the probe's leak was not reported"
! grep -q "DEADLYSIGNAL\|AddressSanitizer: SEGV" "$out/err" || fail "the program crashed at exit"
[ ! -e "$out/finding-0-end.png" ] || fail "a screen picture was taken inside the exit handlers"
echo "the leak report ended the program"

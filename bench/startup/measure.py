#!/usr/bin/env python3
"""Start-up time and resident memory of the real program against the stand-in.

Starts the stand-in server, then runs palvenor unattended under a virtual
display with --measure and --chart= (N stocks of the stand-in, each chart of
the default 1,300 daily bars). The program prints each step with the time
since launch and its resident memory; this script repeats the run and prints
a table of the steps, then the goals:

  start-up     launch to the logged-on main window shown, less the unattended
               logon dialog's fixed wait (from "logon-dialog" to
               "logon-answered")
  main window  resident memory once start-up has ended ("started")
  per chart    ("charts-shown" - "started") / N
  N charts     resident memory with the N charts shown
  closed       resident memory after every chart closed, against "started"

  python3 bench/startup/measure.py [--build build/release] [--charts 10]
                                   [--runs 3] [--wrap 'heaptrack -o FILE'] [--feed]

With --feed the feed simulator (tools/feedsim) runs beside the stand-in and
the program takes its live quotes from it, as a user's program with a quote
feed does (the charts then load with the quote hub up).
"""
import argparse
import collections
import glob
import json
import os
import re
import shutil
import sqlite3
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
STEP = re.compile(r"^palvenor: step (\S+) at ([0-9.]+) ms, cpu ([0-9.]+) ms, resident (\d+) kB$")


def start_standin(scratch):
    cache = os.path.join(ROOT, "build", "standin-cache")
    port_file = os.path.join(scratch, "port")
    os.makedirs(os.path.join(scratch, "files"), exist_ok=True)
    proc = subprocess.Popen(
        [sys.executable, os.path.join(ROOT, "tools/standin/standin.py"), "--port", "0", "--port-file", port_file,
         "--cache-dir", cache, "--files-dir", os.path.join(scratch, "files"),
         "--log", os.path.join(scratch, "standin.log")],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(1200):
        if os.path.exists(port_file) and os.path.getsize(port_file) > 0:
            break
        if proc.poll() is not None:
            sys.exit("measure: the stand-in ended at start")
        time.sleep(0.1)
    with open(port_file) as f:
        port = int(f.read().strip())
    return proc, port, cache


def start_feed(scratch):
    """The feed simulator on loopback; its ports by name (admin, level1, lookup, ...)."""
    port_file = os.path.join(scratch, "feed.ports")
    proc = subprocess.Popen(
        [sys.executable, os.path.join(ROOT, "tools/feedsim/feedsim.py"), "--port-file", port_file, "--rate", "20"],
        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for _ in range(600):
        if os.path.exists(port_file) and os.path.getsize(port_file) > 0:
            break
        if proc.poll() is not None:
            sys.exit("measure: the feed simulator ended at start")
        time.sleep(0.1)
    with open(port_file) as f:
        ports = dict(line.split() for line in f if line.strip())
    return proc, ports


def stocks(cache, count):
    for db in sorted(glob.glob(os.path.join(cache, "standin-*-seed1.sqlite"))):
        rows = sqlite3.connect(db).execute(
            "SELECT symbol FROM securities WHERE security_type = 'stock' ORDER BY security_id LIMIT ?", (count,))
        return [symbol for (symbol,) in rows]
    return []


def logged_calls(scratch):
    """The server calls of the stand-in's log so far, in order."""
    calls = []
    try:
        with open(os.path.join(scratch, "standin.log"), encoding="utf-8") as f:
            for line in f:
                call = json.loads(line).get("call")
                if call:
                    calls.append(call)
    except OSError:
        pass
    return calls


def one_run(program, scratch, port, symbols, wrap=(), feed=None):
    before = len(logged_calls(scratch))
    run = tempfile.mkdtemp(dir=scratch)
    for sub in ("run", "config", "start", "userfiles", "documents"):
        os.makedirs(os.path.join(run, sub), mode=0o700)
    with open(os.path.join(run, "start", "KESTRO32.INI"), "w", newline="") as f:
        f.write("[Settings]\r\nUse Ini File=1\r\nHTTP Server=127.0.0.1:%d\r\n" % port)
        if feed:
            f.write("QS DTN=1\r\nFeed Client Program=\r\n")
        f.write("[Paths]\r\nUser Download=%s/userfiles/\r\nDocuments=%s/documents/\r\nData=%s/\r\n" % (run, run, run))
    if feed:
        os.makedirs(os.path.join(run, "config", "palvenor"), mode=0o700)
        registry = os.path.join(run, "config", "palvenor", "registry")
        with open(registry, "w") as f:
            f.write("; palvenor per-user registry\n[Software\\DTN\\IQFeed\\Startup]\n")
            f.write('"AdminPort"="%s"\n"Level1Port"="%s"\n"LookupPort"="%s"\n'
                    % (feed["admin"], feed["level1"], feed["lookup"]))
        os.chmod(registry, 0o600)
    env = dict(os.environ, XDG_RUNTIME_DIR=os.path.join(run, "run"), XDG_CONFIG_HOME=os.path.join(run, "config"),
               ASAN_OPTIONS="detect_leaks=0")
    args = list(wrap) + [program, "--unattended", "--measure", "/USER=demo", "/PASSWORD=demo", "/SERVER=127.0.0.1:%d" % port]
    if symbols:
        args.append("--chart=" + ",".join(symbols))
    out = subprocess.run(["xvfb-run", "-a", "-s", "-screen 0 1920x1080x24"] + args, cwd=os.path.join(run, "start"),
                         env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=600)
    steps = {}
    for line in out.stdout.splitlines():
        m = STEP.match(line)
        if m:
            steps[m.group(1)] = (float(m.group(2)), int(m.group(4)), float(m.group(3)))
    if "started" not in steps:
        sys.exit("measure: the program did not start:\n" + out.stdout[-4000:])
    shutil.rmtree(run, ignore_errors=True)
    return steps, logged_calls(scratch)[before:]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/release")
    parser.add_argument("--charts", type=int, default=10)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--wrap", default="",
                        help="a command the program runs under, for example 'heaptrack -o /tmp/pv'")
    parser.add_argument("--feed", action="store_true", help="live quotes from the feed simulator")
    parser.add_argument("--calls", action="store_true", help="print every server call of the last run, in order")
    options = parser.parse_args()
    program = os.path.join(ROOT, options.build, "app", "palvenor")
    scratch = tempfile.mkdtemp(prefix="palvenor-measure-")
    standin, port, cache = start_standin(scratch)
    feedsim, feed = start_feed(scratch) if options.feed else (None, None)
    try:
        symbols = stocks(cache, options.charts)
        results = [one_run(program, scratch, port, symbols, options.wrap.split(), feed) for _ in range(options.runs)]
        runs = [steps for steps, _ in results]
        calls = results[-1][1]
    finally:
        for proc in (standin, feedsim):
            if proc:
                proc.terminate()
                proc.wait()
        shutil.rmtree(scratch, ignore_errors=True)

    print("load average at the end: %s" % " ".join(open("/proc/loadavg").read().split()[:3]))
    print("%-16s %s" % ("step", "  ".join("run %d: ms / cpu ms / MB" % (i + 1) for i in range(len(runs)))))
    for name in runs[0]:
        cells = ["%8.1f / %7.1f / %5.1f" % (r[name][0], r[name][2], r[name][1] / 1024) if name in r else "-"
                 for r in runs]
        print("%-16s %s" % (name, "  ".join(cells)))

    def waited(r, field):
        if "logon-dialog" in r and "logon-answered" in r:
            return r["logon-answered"][field] - r["logon-dialog"][field]
        return 0.0

    startup = [r["frame-shown"][0] - waited(r, 0) for r in runs]
    cpu = [r["frame-shown"][2] - waited(r, 2) for r in runs]
    print()
    print("start-up without the logon dialog's wait: median %.0f ms (runs: %s); processor time median %.0f ms (%s)"
          % (statistics.median(startup), ", ".join("%.0f" % t for t in startup), statistics.median(cpu),
             ", ".join("%.0f" % t for t in cpu)))
    repeated = sorted((n, c) for c, n in collections.Counter(calls).items() if n > 1)
    print("server calls of the last run: %d, %d of them asked more than once%s"
          % (len(calls), len(repeated), "".join("\n  %d x %s" % (n, c) for n, c in repeated)))
    if options.calls:
        print("server calls of the last run, in order:%s" % "".join("\n  " + c for c in calls))
    last = runs[-1]
    base = last["started"][1] / 1024
    print("main window resident: %.1f MB" % base)
    if "charts-shown" in last and symbols:
        shown = last["charts-shown"][1] / 1024
        print("%d charts resident: %.1f MB, per chart %.1f MB" % (len(symbols), shown, (shown - base) / len(symbols)))
    if "charts-closed" in last:
        closed = last["charts-closed"][1] / 1024
        print("after closing them: %.1f MB (%+.1f%% of the main window's)" % (closed, 100 * (closed - base) / base))


if __name__ == "__main__":
    main()

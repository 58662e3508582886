#!/usr/bin/python3
"""Start-up of the desktop program, as its own log line tells it.

Runs the program under Xvfb at each screen size, several times, with an
empty book (or a workbook given with --file), and reads from its log the
time of its first frame ("first frame painted N ms after start") and what
each build of the font atlas cost ("interface fonts built ... in N ms").
Waits a moment after the first frame so that a build the first frame sets
off is counted too, then ends the program. Prints a table of the median,
the least and the most of the runs, and the same as JSON.

  scripts/startup_times.py [--build build] [--program PATH] [--runs 5]
                           [--sizes 1920x1080,3840x2160] [--file BOOK.xlsx]
                           [--after 1.5]

--program measures another build of the program (a copy of an older one,
to compare before and after on the same machine back to back).
"""
import argparse
import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

FIRST = re.compile(r"first frame painted (\d+) ms after start")
BUILT = re.compile(r"interface fonts built.* in (\d+) ms, (\d+)x(\d+) texture")


def one_run(program, size, book, after):
    state = tempfile.mkdtemp(prefix="yxo-start-")
    log_path = os.path.join(state, "stderr.txt")
    env = dict(os.environ, XDG_STATE_HOME=state, XDG_CONFIG_HOME=state)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    args = ["xvfb-run", "-a", "-s", "-screen 0 %sx24" % size, program]
    if book:
        args.append(book)
    with open(log_path, "w") as log:
        proc = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    first = None
    deadline = time.time() + 60
    seen_at = None
    while time.time() < deadline:
        time.sleep(0.05)
        with open(log_path, errors="replace") as f:
            text = f.read()
        m = FIRST.search(text)
        if m and seen_at is None:
            first = int(m.group(1))
            seen_at = time.time()
        if seen_at is not None and time.time() - seen_at >= after:
            break
        if proc.poll() is not None:
            break
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except ProcessLookupError:
        pass
    try:
        proc.wait(timeout=20)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.wait()
    with open(log_path, errors="replace") as f:
        text = f.read()
    builds = [(int(a), "%sx%s" % (w, h)) for a, w, h in BUILT.findall(text)]
    return {"firstFrameMs": first, "atlasBuildsMs": [b[0] for b in builds],
            "textures": sorted(set(b[1] for b in builds))}


def summary(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return {"median": statistics.median(values), "min": min(values), "max": max(values)}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--program")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--sizes", default="1920x1080,3840x2160")
    ap.add_argument("--file")
    ap.add_argument("--after", type=float, default=1.5)
    args = ap.parse_args()
    program = args.program or os.path.join(os.path.abspath(args.build), "apps", "yxo-sheets", "yxo-sheets")
    book = os.path.abspath(args.file) if args.file else None
    results = {}
    for size in args.sizes.split(","):
        runs = [one_run(program, size, book, args.after) for _ in range(args.runs)]
        results[size] = {
            "runs": runs,
            "firstFrameMs": summary([r["firstFrameMs"] for r in runs]),
            "atlasBuilds": summary([len(r["atlasBuildsMs"]) for r in runs]),
            "atlasMsTotal": summary([sum(r["atlasBuildsMs"]) for r in runs]),
        }
    try:
        load = os.getloadavg()[0]
    except OSError:
        load = float("nan")
    print("program: %s" % program)
    print("book: %s" % (book or "empty"))
    print("load average at the end: %.1f" % load)
    print("%-11s %5s | %22s | %13s | %22s" % ("screen", "runs", "first frame med/min/max", "atlas builds",
                                               "atlas ms med/min/max"))
    for size, r in results.items():
        def trio(s):
            return "-" if s is None else "%6.0f/%6.0f/%6.0f" % (s["median"], s["min"], s["max"])
        builds = r["atlasBuilds"]
        print("%-11s %5d | %22s | %13s | %22s" % (size, len(r["runs"]), trio(r["firstFrameMs"]),
                                                 "-" if builds is None else "%g" % builds["median"],
                                                 trio(r["atlasMsTotal"])))
    print(json.dumps({"program": program, "book": book, "load": load, "results": results}))
    return 0


if __name__ == "__main__":
    sys.exit(main())

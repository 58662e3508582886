#!/usr/bin/python3
"""Start-up of the desktop program, as its own log line tells it.

Runs the program under Xvfb at each screen size, several times, with an
empty book (or a workbook given with --file), and reads from its log the
time of its first frame ("first frame painted N ms after start") and what
each build of the font atlas cost ("interface fonts built ... in N ms").
Waits a moment after the first frame so that a build the first frame sets
off is counted too, then ends the program. Prints a table of the median,
the least and the most of the runs, and the same as JSON; beside them when
the renderer had started ("OpenGL ... on ..." in the log), which is the
window system's and the graphics driver's share of the start, and the
median of each stage the first frame's line names ("program 2 ms, window
system 30 ms, ...").

With --file, a file large enough to be read on a worker ("opening NAME on a
worker" in the log) is waited for until the window has painted it ("NAME
shown N ms after start", on the program's own clock like the first frame;
"shownFromLaunchMs" is the same moment from when the script launched
xvfb-run, which includes starting the X server; for an older build that
logs no such line, the moment its worker's read was taken in); a file
opened before the first frame is shown with it. The command-line program's
`info` of the same file is timed three times for comparison (the median).

  scripts/startup_times.py [--build build] [--program PATH] [--runs 5]
                           [--sizes 1920x1080,3840x2160] [--file BOOK.xlsx]
                           [--after 1.5] [--wait 300]

--program measures another build of the program (a copy of an older one,
to compare before and after on the same machine back to back).
"""
import argparse
import datetime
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
FIRST_LINE = re.compile(r"^(\S+) .*first frame painted (\d+) ms after start", re.M)
STAGES = re.compile(r"first frame painted \d+ ms after start \(([^)]*)\)")
STAGE = re.compile(r"([^,]+?) (-?\d+) ms")
GRAPHICS = re.compile(r"^(\S+) .*tabloom::graphics: OpenGL .* on ", re.M)
BUILT = re.compile(r"interface fonts built.* in (\d+) ms, (\d+)x(\d+) texture")
ON_WORKER = re.compile(r"opening .+ on a worker")
READ = re.compile(r"^(\S+) .*: .+ read in (\d+) ms, in the window", re.M)
SHOWN = re.compile(r"^(\S+) .*: .+ shown (\d+) ms after start", re.M)


def log_time(text):
    """Seconds since 1970 of a log line's time ("2026-03-05T07:04:09.042Z")."""
    return datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%S.%fZ").replace(
        tzinfo=datetime.timezone.utc).timestamp()


def one_run(program, size, book, after, wait):
    state = tempfile.mkdtemp(prefix="yxo-start-")
    log_path = os.path.join(state, "stderr.txt")
    env = dict(os.environ, XDG_STATE_HOME=state, XDG_CONFIG_HOME=state)
    env.pop("DBUS_SESSION_BUS_ADDRESS", None)
    env.pop("AT_SPI_BUS_ADDRESS", None)
    args = ["xvfb-run", "-a", "-s", "-screen 0 %sx24" % size, program]
    if book:
        args.append(book)
    with open(log_path, "w") as log:
        started = time.time()
        proc = subprocess.Popen(args, env=env, stdout=log, stderr=subprocess.STDOUT, start_new_session=True)
    first = None
    shown = None
    from_launch = None
    read_ms = None
    deadline = time.time() + max(60, wait)
    seen_at = None
    read_seen_at = None
    while time.time() < deadline:
        time.sleep(0.05)
        with open(log_path, errors="replace") as f:
            text = f.read()
        m = FIRST.search(text)
        if m and seen_at is None:
            first = int(m.group(1))
            seen_at = time.time()
        # The workbook: shown with the first frame, or once its worker has read it.
        if book is not None and shown is None:
            if ON_WORKER.search(text) is None:
                shown = first
            elif SHOWN.search(text):
                r = SHOWN.search(text)
                shown = int(r.group(2))
                from_launch = round(1000 * (log_time(r.group(1)) - started))
                read = READ.search(text)
                read_ms = int(read.group(2)) if read else None
            elif READ.search(text):
                # An older build logs no "shown" line: the read's line,
                # on the program's clock, once a second has brought none.
                read = READ.search(text)
                read_seen_at = read_seen_at or time.time()
                line = FIRST_LINE.search(text)
                if line and time.time() - read_seen_at >= 1.0:
                    began = log_time(line.group(1)) - int(line.group(2)) / 1000.0
                    shown = round(1000 * (log_time(read.group(1)) - began))
                    from_launch = round(1000 * (log_time(read.group(1)) - started))
                    read_ms = int(read.group(2))
        waiting_for_book = book is not None and shown is None
        if seen_at is not None and time.time() - seen_at >= after and not waiting_for_book:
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
    # When the renderer had started, from the log's own times: the first
    # frame's line less its count of milliseconds is the start.
    graphics = None
    line = FIRST_LINE.search(text)
    gl = GRAPHICS.search(text)
    if line and gl:
        began = log_time(line.group(1)) - int(line.group(2)) / 1000.0
        graphics = round(1000 * (log_time(gl.group(1)) - began))
    stages = STAGES.search(text)
    stage_ms = {name.strip(): int(ms) for name, ms in STAGE.findall(stages.group(1))} if stages else {}
    return {"firstFrameMs": first, "graphicsMs": graphics, "atlasBuildsMs": [b[0] for b in builds],
            "textures": sorted(set(b[1] for b in builds)), "workbookShownMs": shown,
            "shownFromLaunchMs": from_launch, "readMs": read_ms, "stagesMs": stage_ms}


def cli_info_ms(build, book):
    """Wall time of the command-line program's `info` of the file, the median of three."""
    cli = os.path.join(os.path.abspath(build), "apps", "yxo-sheets-cli", "yxo-sheets-cli")
    times = []
    for _ in range(3):
        began = time.time()
        subprocess.run([cli, "info", book], check=True, capture_output=True)
        times.append(round(1000 * (time.time() - began)))
    return statistics.median(times)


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
    ap.add_argument("--wait", type=float, default=300)
    args = ap.parse_args()
    program = args.program or os.path.join(os.path.abspath(args.build), "apps", "yxo-sheets", "yxo-sheets")
    book = os.path.abspath(args.file) if args.file else None
    results = measure_starts(program, args.sizes.split(","), args.runs, book, args.after, args.wait)
    info_ms = cli_info_ms(args.build, book) if book else None
    try:
        load = os.getloadavg()[0]
    except OSError:
        load = float("nan")
    print_table(program, book, info_ms, load, results)
    print(json.dumps({"program": program, "book": book, "load": load, "cliInfoMs": info_ms, "results": results}))
    return 0


def measure_starts(program, sizes, runs, book=None, after=1.5, wait=300):
    """Each size's runs and their summaries (the script's own measure)."""
    results = {}
    for size in sizes:
        done = [one_run(program, size, book, after, wait) for _ in range(runs)]
        results[size] = {
            "runs": done,
            "firstFrameMs": summary([r["firstFrameMs"] for r in done]),
            "graphicsMs": summary([r["graphicsMs"] for r in done]),
            "workbookShownMs": summary([r["workbookShownMs"] for r in done]),
            "shownFromLaunchMs": summary([r["shownFromLaunchMs"] for r in done]),
            "readMs": summary([r["readMs"] for r in done]),
            "atlasBuilds": summary([len(r["atlasBuildsMs"]) for r in done]),
            "atlasMsTotal": summary([sum(r["atlasBuildsMs"]) for r in done]),
            "stagesMs": stage_summaries(done),
        }
    return results


def stage_summaries(done):
    """Each stage of the first frame's log line, over the runs, in the line's order."""
    names = []
    for r in done:
        for name in r["stagesMs"]:
            if name not in names:
                names.append(name)
    return {name: summary([r["stagesMs"].get(name) for r in done]) for name in names}


def print_table(program, book, info_ms, load, results):
    print("program: %s" % program)
    print("book: %s" % (book or "empty"))
    if info_ms is not None:
        print("command-line info of the book: %d ms" % info_ms)
    print("load average at the end: %.1f" % load)
    print("%-11s %5s | %22s | %22s | %13s | %22s | %22s" % ("screen", "runs", "first frame med/min/max",
                                                            "renderer up med/min/max", "atlas builds",
                                                            "atlas ms med/min/max", "book shown med/min/max"))
    for size, r in results.items():
        def trio(s):
            return "-" if s is None else "%6.0f/%6.0f/%6.0f" % (s["median"], s["min"], s["max"])
        builds = r["atlasBuilds"]
        print("%-11s %5d | %22s | %22s | %13s | %22s | %22s" % (size, len(r["runs"]), trio(r["firstFrameMs"]),
                                                               trio(r["graphicsMs"]),
                                                               "-" if builds is None else "%g" % builds["median"],
                                                               trio(r["atlasMsTotal"]), trio(r["workbookShownMs"])))
    # Where the time to the first frame went, as the program's own line splits it.
    for size, r in results.items():
        if r["stagesMs"]:
            print("%-11s stages, median ms: %s" % (size, ", ".join(
                "%s %g" % (name, st["median"]) for name, st in r["stagesMs"].items() if st is not None)))


if __name__ == "__main__":
    sys.exit(main())

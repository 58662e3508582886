#!/usr/bin/python3
"""Frame times of the desktop program's grid, as the program measures them.

Builds the grid fixture (1,000,000 rows x 12 columns with number formats,
fills, borders, wrapped and rotated text, merges, three conditional formats
and frozen panes) with yxo-sheets-cli into the build folder, runs the program
under Xvfb at 3840 x 2160 with a control port, and for each scenario scrolls
by injected wheel events (or jumps) while the program measures its frames
(`ui.perf`): the grid's own work (`gridMs`, the sheet view's CPU time without
the renderer), the frame's logic and drawing (`buildMs`) and the whole frame
to the finished picture (`frameMs`, the renderer waited for before the swap).
Prints p50, p95 and the most of each, per scenario, and the CPU time the
whole process spent per frame (the renderer's threads included), and how
many frames drew only the sheet's area and kept the window around it, as a
table and as JSON; and the program's own log line of its first frame.

  scripts/grid_frame_times.py [--build build] [--program PATH] [--rows 1000000]
                              [--events 120] [--size 3840x2160]
                              [--reader] [--page-layout] [--first-frames 5]
                              [--pin CPUS] [--load N] [--perf FILE] [--callgrind]

--program measures another build of the program (an older copy, to compare
before and after back to back); --size the screen and window size.
TABLOOM_KEPT_FRAMES=off in the environment draws every frame whole, to
compare with frames kept and redrawn only where they changed (the default
on a software rasteriser).

--page-layout measures the same scenarios in the Page Layout view, whose
pages are laid out in steps as the view moves down the sheet: its first
jump to row 900,000 pays for the steps up to there.

--first-frames N starts the program N times with an empty book at
1920 x 1080 and at 3840 x 2160 first, and reports the median, least and
most time of its first frame (its own log line, as startup_times.py reads
it), when the renderer had started, and what building the font atlas cost;
it measures nothing else.

--pin CPUS starts the program under `taskset -c CPUS` (a list such as
8-13), its rasteriser's threads with it, so that runs on a shared machine
compete for the same cores. --load N holds a known background load while
measuring: N busy loops, each pinned to one core outside --pin (spread over
the cores the script may use, round robin), started before the program and
stopped when it has quit; the load averages printed then include them
(they take a minute to reach N). --perf FILE records the warm scroll, and
only it, with `perf record -g` into FILE (PERF_ARGS in the environment
replaces the -g, e.g. PERF_ARGS="--call-graph dwarf" for a build without
frame pointers).

--callgrind runs the program under valgrind's callgrind, counting
instructions (the renderer's threads included) only over the warm scroll,
and reports them per frame: the firm figure on a shared machine, where
wall times swing with the load. Its frame times are meaningless.

--reader runs the program inside a session bus with the accessibility bus,
as on a desktop with a screen reader, so its accessibility bridge is live.
"""
import argparse
import json
import os
import re
import secrets
import signal
import socket
import subprocess
import sys
import tempfile
import time


def fixture_commands(rows):
    """The fixture as commands for `yxo-sheets-cli run --script`."""
    last = rows
    # Values one column a fill (a fill takes at most 2,000,000 cells);
    # formats over whole columns.
    cmds = [("range.fill", {"range": "A1:A%d" % last, "input": "Widget"})]
    cmds += [("range.fill", {"range": "%s1:%s%d" % (c, c, last), "input": "%d.25" % (1000 + i),
                             "numberFormat": "#,##0.00"}) for i, c in enumerate("BCDEFG")]
    cmds += [
        ("range.fill", {"range": "H1:H%d" % last, "input": "A note long enough to wrap in its cell"}),
        ("range.fill", {"range": "I1:I%d" % last, "input": "Turned"}),
        ("range.fill", {"range": "J1:J%d" % last, "input": "0.25", "numberFormat": "0.0%"}),
        ("range.fill", {"range": "K1:K%d" % last, "input": "17"}),
        ("home.borders", {"range": "B:G", "preset": "bottom", "style": "thin", "color": "#A0A0A0"}),
        ("home.borders", {"range": "J:J", "preset": "left", "style": "dashed", "color": "#C85050"}),
        ("home.fillColor", {"range": "D:E", "color": "#F2F2F2"}),
        ("home.wrapText", {"range": "H:H", "on": True}),
        ("home.orientation", {"range": "I:I", "angle": 45}),
        ("home.conditionalFormat", {"range": "B1:B%d" % last, "rule": {"type": "dataBar"}}),
        ("home.conditionalFormat", {"range": "K1:K%d" % last, "rule": {"type": "colorScale"}}),
        ("home.conditionalFormat", {"range": "C1:C%d" % last,
                                    "rule": {"type": "expression", "formula": "=$K1>10", "preset": "redText"}}),
    ]
    # Merged notes every 50 rows where the scenarios look.
    # (The notes first: once the sheet has merges, an edit of a far cell
    # scans the stored cells above it, and on a sheet this size the edit
    # is refused.)
    blocks = [range(start, min(start + 3000, last), 50) for start in (1, 500001, 900001)]
    cmds += [("cell.set", {"cell": "L%d" % r, "input": "Merged note"}) for b in blocks for r in b]
    cmds += [("home.mergeCells", {"range": "L%d:L%d" % (r, r + 1)}) for b in blocks for r in b]
    cmds.append(("view.freezePanes", {"cell": "B2"}))
    return cmds


class Channel:
    def __init__(self, port, token):
        deadline = time.time() + 120
        while True:
            try:
                self.sock = socket.create_connection(("127.0.0.1", port), timeout=120)
                break
            except OSError:
                if time.time() > deadline:
                    raise
                time.sleep(0.5)
        self.file = self.sock.makefile("rwb")
        self.next_id = 0
        self.call("auth", {"token": token}, request_id=0)

    def call(self, method, params=None, request_id=None):
        if request_id is None:
            self.next_id += 1
            request_id = self.next_id
        line = json.dumps({"id": request_id, "method": method, "params": params or {}}) + "\n"
        self.file.write(line.encode())
        self.file.flush()
        answer = json.loads(self.file.readline())
        if not answer.get("ok"):
            raise RuntimeError("%s: %s" % (method, answer.get("error")))
        return answer.get("result")


def process_cpu_seconds(pid):
    """User and system time of the process and all its threads so far."""
    if pid is None:
        return None
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return None
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def program_pid(gui, pattern=None):
    """The program's process id (xvfb-run starts it as a grandchild), or
    that of the newest process whose command line matches `pattern`."""
    for _ in range(100):
        out = subprocess.run(["pgrep", "-n", "-f", pattern or "^" + gui], capture_output=True, text=True).stdout.split()
        if out:
            return int(out[0])
        time.sleep(0.1)
    return None


def go_to(ch, row):
    """Selects A`row` and scrolls it into view, as the arrow keys do (setting
    the selection alone leaves the view where it is)."""
    ch.call("selection.set", {"range": "A%d" % (row + 1)})
    ch.call("ui.key", {"key": "ArrowUp"})


def callgrind_instructions(out_file):
    """The instructions a callgrind run counted, from its output file."""
    counted = None
    with open(out_file, errors="replace") as f:
        for line in f:
            # The header's summary may say 0 when counting started late; the totals at the end hold.
            if line.startswith("summary:") or line.startswith("totals:"):
                counted = max(counted or 0, int(line.split()[1]))
    return counted


def measure(ch, scenario, events, cells_rect, pid=None, perf_file=None, callgrind=False):
    """One scenario's frames, measured by the program, and the sheet's
    scroll before, at the turn (after the first 30 events: the wheel goes
    down 30 notches before it comes back up) and after: a scenario that
    scrolled nothing says so."""
    x = cells_rect[0] + cells_rect[2] / 2
    y = cells_rect[1] + cells_rect[3] / 2
    inspected = ch.call("ui.inspect")
    scroll_before = inspected.get("scroll")
    area_before = inspected.get("perf", {}).get("sheetAreaFrames")
    ch.call("ui.perf", {"measure": True})
    recorder = None
    if perf_file and pid is not None:
        recorder = subprocess.Popen(["perf", "record", "-q"] + os.environ.get("PERF_ARGS", "-g").split() +
                                    ["-F", "1999", "-p", str(pid), "-o", perf_file],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        time.sleep(0.5)  # perf attaches to every thread before the events start
    if callgrind and pid is not None:
        subprocess.run(["callgrind_control", "-i", "on", str(pid)], check=True, stdout=subprocess.DEVNULL)
    cpu_before = process_cpu_seconds(pid)
    turn = min(events, 30) - 1
    scroll_at_turn = None
    for i in range(events):
        if scenario == "jump":
            go_to(ch, 900000 if i % 2 == 0 else 2)
        else:
            # Down, and back up now and then, a notch at a time.
            ch.call("ui.wheel", {"x": x, "y": y, "dy": -120.0 if (i // 30) % 2 == 0 else 120.0})
        ch.call("ui.inspect", {"range": "A1"}) if i % 40 == 39 else None
        if i == turn:
            scroll_at_turn = ch.call("ui.inspect").get("scroll")
    # Let the last injected frames draw.
    time.sleep(0.5)
    result = ch.call("ui.perf")
    cpu_after = process_cpu_seconds(pid)
    if callgrind and pid is not None:
        subprocess.run(["callgrind_control", "-i", "off", str(pid)], check=True, stdout=subprocess.DEVNULL)
    if recorder is not None:
        recorder.send_signal(signal.SIGINT)
        recorder.wait(timeout=60)
    ch.call("ui.perf", {"measure": False})
    inspected = ch.call("ui.inspect")
    result["scroll"] = [scroll_before, scroll_at_turn, inspected.get("scroll")]
    area_after = inspected.get("perf", {}).get("sheetAreaFrames")
    if area_before is not None and area_after is not None:
        result["sheetAreaFrames"] = area_after - area_before
    result["loadAverages"] = os.getloadavg()
    if cpu_before is not None and cpu_after is not None and result.get("frames"):
        result["cpuMsPerFrame"] = 1000.0 * (cpu_after - cpu_before) / result["frames"]
    return result


def cpu_list(text):
    """The processors of a list such as 8-11,14."""
    cpus = set()
    for part in text.split(","):
        if "-" in part:
            low, high = part.split("-")
            cpus.update(range(int(low), int(high) + 1))
        elif part:
            cpus.add(int(part))
    return cpus


def start_load(count, pinned):
    """`count` busy loops, each pinned to one of the processors outside
    `pinned` (a list such as 8-11, or None), round robin."""
    free = sorted(os.sched_getaffinity(0) - (cpu_list(pinned) if pinned else set()))
    if count > 0 and not free:
        raise SystemExit("--load: no processor left outside --pin")
    return [subprocess.Popen(["taskset", "-c", str(free[i % len(free)]), sys.executable, "-c", "while True: pass"])
            for i in range(count)]


def stop_load(loops):
    for loop in loops:
        loop.kill()
    for loop in loops:
        loop.wait()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build")
    ap.add_argument("--rows", type=int, default=1000000)
    ap.add_argument("--events", type=int, default=120)
    ap.add_argument("--reader", action="store_true")
    ap.add_argument("--page-layout", action="store_true")
    ap.add_argument("--program")
    ap.add_argument("--size", default="3840x2160")
    ap.add_argument("--first-frames", type=int, default=0)
    ap.add_argument("--pin", help="start the program under taskset -c PIN")
    ap.add_argument("--load", type=int, default=0,
                    help="hold N busy loops on cores outside --pin while measuring")
    ap.add_argument("--perf", help="record the warm scroll with perf record -g into this file")
    ap.add_argument("--callgrind", action="store_true",
                    help="count the warm scroll's instructions a frame under callgrind")
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    cli = os.path.join(build, "apps", "yxo-sheets-cli", "yxo-sheets-cli")
    gui = os.path.abspath(args.program) if args.program else os.path.join(build, "apps", "yxo-sheets", "yxo-sheets")
    width, height = (int(v) for v in args.size.split("x"))
    empty_starts = None
    if args.first_frames > 0:
        sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
        import startup_times
        empty_starts = startup_times.measure_starts(gui, ["1920x1080", "3840x2160"], args.first_frames)
        startup_times.print_table(gui, None, None, os.getloadavg()[0], empty_starts)
        print(json.dumps({"emptyBookStarts": empty_starts}))
        return 0
    out_dir = os.path.join(build, "grid-frame-times")
    os.makedirs(out_dir, exist_ok=True)
    fixture = os.path.join(out_dir, "grid-fixture-%d.xlsx" % args.rows)
    if not os.path.exists(fixture):
        script = os.path.join(out_dir, "fixture.jsonl")
        with open(script, "w") as f:
            for cmd, params in fixture_commands(args.rows):
                f.write(json.dumps({"command": cmd, "params": params}) + "\n")
        subprocess.run([cli, "run", "--script", script, "--out", fixture, "--quiet"], check=True)
    token = secrets.token_hex(32)
    port = 20000 + os.getpid() % 20000
    env = dict(os.environ, TABLOOM_CONTROL_TOKEN=token, XDG_STATE_HOME=tempfile.mkdtemp(prefix="yxo-frames-"))
    pinned = ["taskset", "-c", args.pin] if args.pin else []
    callgrind_out = os.path.join(out_dir, "callgrind-%d.out" % os.getpid())
    grinder = (["valgrind", "--tool=callgrind", "--instr-atstart=no", "--smc-check=all-non-file",
                "--callgrind-out-file=" + callgrind_out] if args.callgrind else [])
    program = (["xvfb-run", "-a", "-s", "-screen 0 %dx%dx24" % (width, height)] + pinned + grinder +
               [gui, "--control", str(port), fixture])
    if args.reader:
        runtime = tempfile.mkdtemp(prefix="yxo-frames-run-")
        env["XDG_RUNTIME_DIR"] = runtime
        program = ["dbus-run-session", "--"] + program
    else:
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.pop("AT_SPI_BUS_ADDRESS", None)
    log_path = os.path.join(out_dir, "program-log.txt")
    loops = start_load(args.load, args.pin)
    with open(log_path, "w") as log:
        proc = subprocess.Popen(program, env=env, stdout=log, stderr=subprocess.STDOUT)
    results = {}
    try:
        ch = Channel(port, token)
        pid = program_pid(gui, "callgrind-out-file=" + callgrind_out if args.callgrind else None)
        # A fixture this large is read on a worker while the window draws.
        while ch.call("ui.inspect").get("opening"):
            time.sleep(0.5)
        ch.call("ui.resize", {"width": width, "height": height})
        ch.call("ui.set", {"animations": False})
        time.sleep(1.0)
        view = ch.call("ui.inspect")
        bridge = view.get("accessibility", {}).get("bridge")
        if args.page_layout:
            ch.call("view.pageLayout")
            time.sleep(1.0)
        # The wheel turns over the middle of the sheet's cells.
        cells = ch.call("ui.inspect")["sheetArea"]
        go_to(ch, 500000)
        ch.call("ui.wheel", {"x": cells[0] + cells[2] / 2, "y": cells[1] + cells[3] / 2, "dy": -120.0})  # caches warm
        time.sleep(0.5)
        results["warm scroll at row 500,000"] = measure(ch, "scroll", args.events, cells, pid,
                                                        os.path.abspath(args.perf) if args.perf else None,
                                                        args.callgrind)
        if args.callgrind:
            # The other scenarios take too long under callgrind.
            ch.call("app.quit")
            proc.wait(timeout=600)
            warm = results["warm scroll at row 500,000"]
            total = callgrind_instructions(callgrind_out)
            warm["instructionsPerFrame"] = total / warm["frames"] if total and warm.get("frames") else None
            print("screen: %dx%d" % (width, height))
            print("load: %.1f %.1f %.1f" % os.getloadavg())
            print("warm scroll: %d frames, %s instructions, %.1f M a frame (drawn only in the sheet's area: %s)" %
                  (warm["frames"], total, (warm["instructionsPerFrame"] or 0) / 1e6, warm.get("sheetAreaFrames")))
            print(json.dumps({"screen": args.size, "scenarios": results}))
            return 0
        results["jumps between row 2 and row 900,000"] = measure(ch, "jump", args.events, cells, pid)
        ch.call("home.insertSheet", {"name": "Empty"})
        if args.page_layout:
            ch.call("view.pageLayout")
        time.sleep(0.5)
        results["empty sheet (the floor)"] = measure(ch, "scroll", args.events, cells, pid)
        ch.call("app.quit")
    finally:
        try:
            proc.wait(timeout=30)
        except subprocess.TimeoutExpired:
            proc.kill()
        stop_load(loops)
    with open(log_path, errors="replace") as f:
        first = re.search(r"first frame painted (\d+) ms after start", f.read())
    first_ms = int(first.group(1)) if first else None
    print("screen: %dx%d" % (width, height))
    print("pinned to: %s" % (args.pin or "no cores"))
    print("background busy loops: %d" % args.load)
    print("load: %.1f %.1f %.1f" % os.getloadavg())
    for name, r in results.items():
        print("load at the end of %s: %.1f %.1f %.1f" % ((name,) + tuple(r["loadAverages"])))
    print("view: %s" % ("Page Layout" if args.page_layout else "Normal"))
    print("accessibility bridge: %s" % bridge)
    print("first frame (with the fixture): %s ms after start" % first_ms)
    for name, r in results.items():
        print("%s: scrolled from %s through %s to %s" % (name, r["scroll"][0], r["scroll"][1], r["scroll"][2]))
    print("%-40s %6s | %22s | %22s | %22s | %9s | %s" % ("scenario", "frames", "grid p50/p95/max", "build p50/p95/max",
                                                         "frame p50/p95/max", "CPU/frame", "sheet area only"))
    for name, r in results.items():
        def trio(key):
            return "%6.2f/%6.2f/%6.2f" % (r[key]["p50"], r[key]["p95"], r[key].get("max", float("nan")))
        cpu = r.get("cpuMsPerFrame")
        area = r.get("sheetAreaFrames")
        print("%-40s %6d | %22s | %22s | %22s | %9s | %s" % (name, r["frames"], trio("gridMs"), trio("buildMs"),
                                                             trio("frameMs"), "-" if cpu is None else "%.1f" % cpu,
                                                             "-" if area is None else "%d" % area))
    print(json.dumps({"bridge": bridge, "pageLayout": args.page_layout, "screen": args.size,
                      "firstFrameMs": first_ms, "scenarios": results}))
    return 0


if __name__ == "__main__":
    sys.exit(main())

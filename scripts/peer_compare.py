#!/usr/bin/env python3
"""Times YXO Sheets against LibreOffice and Gnumeric on the workloads.

Each workload (written by build/bench/yxo_peer_workloads as .xlsx and as our
JSON form) is converted to CSV by every program: LibreOffice with
`soffice --headless --convert-to csv`, Gnumeric with `ssconvert --recalc`, and
ours with `yxo-sheets-cli convert`, once from the JSON form and once from the
.xlsx. Every run is measured with /usr/bin/time -v (wall time, user plus
system CPU, peak resident memory); a program's cost on a one-cell workbook
(its start-up) is taken off its wall and CPU times. The median of the runs is
reported, then each of ours against the best peer that finished; a run
longer than --timeout seconds is reported as such. The tools take turns
run by run, so that a change of the machine's load falls on all alike. With --pin CPU every
run is started under `taskset -c CPU`, so that each program has one core. Before any time is
reported, every run's CSV of a workload with a known result (numbers, chain, rows_of_formulas,
grid_100k, values_1m) is checked cell by cell against what the generator wrote, and a
program that gives other cells stops the script. With --before-cli, an
earlier build of ours is timed in the same run ("before-json",
"before-xlsx"), for a before-and-after table against the same peers. Not
run by CI.

    scripts/peer_compare.py [--cli build/apps/yxo-sheets-cli/yxo-sheets-cli]
                            [--before-cli OTHER/yxo-sheets-cli]
                            [--workloads build/bench/yxo_peer_workloads]
                            [--runs 3] [--only chain,vlookups] [--timeout 300]
                            [--pin 3]
"""

import argparse
import csv
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile

WORKLOADS = [
    ("numbers", "1,100,000 numbers"),
    ("chain", "chain of 200,000 `=A(n-1)+1`"),
    ("rows_of_formulas", "100,000 rows x 4 formulas"),
    ("grid_100k", "100,000 rows: a number and 4 mixed formulas, not shared"),
    ("sumifs", "10,000 SUMIFS over 100,000 rows"),
    ("vlookups", "50,000 exact VLOOKUPs over 100,000 rows"),
    ("sumifs_formula_band", "the 10,000 SUMIFS, band B1 a formula"),
    ("sumifs_formula_key", "the 10,000 SUMIFS, key A1 a formula"),
    ("reporting", "20 sheets, 199,455 formulas, 12,240 SUMIFS/COUNTIFS over formula columns"),
    ("values_1m", "900,000 numbers and 100,000 inline texts"),
]
PEERS = ("libreoffice", "gnumeric")


class TimedOut(Exception):
    pass


PIN = []


def timed(command, cwd, timeout):
    """Runs the command under /usr/bin/time -v: (wall s, cpu s, peak MiB)."""
    # A session of its own, so that a run past the timeout ends with every
    # process it started.
    proc = subprocess.Popen(PIN + ["/usr/bin/time", "-v"] + command, cwd=cwd, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, text=True, start_new_session=True)
    try:
        _, stderr = proc.communicate(timeout=timeout)
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        proc.communicate()
        raise TimedOut()
    result = subprocess.CompletedProcess(proc.args, proc.returncode, "", stderr)
    if result.returncode != 0:
        raise RuntimeError("%s failed (%d):\n%s" % (" ".join(command), result.returncode, result.stderr[-2000:]))
    fields = {}
    for line in result.stderr.splitlines():
        if ":" in line:
            key, _, value = line.strip().rpartition(": ")
            fields[key] = value
    user = float(fields["User time (seconds)"])
    system = float(fields["System time (seconds)"])
    wall = parse_wall(fields["Elapsed (wall clock) time (h:mm:ss or m:ss)"])
    peak = int(fields["Maximum resident set size (kbytes)"]) / 1024.0
    return wall, user + system, peak


def label_of(tool):
    return tool.partition("=")[0]


def parse_wall(text):
    seconds = 0.0
    for part in text.split(":"):
        seconds = seconds * 60 + float(part)
    return seconds


def commands(tool, workload, folder, out, cli, profile):
    xlsx = os.path.join(folder, workload + ".xlsx")
    if tool.startswith("before-"):
        # The earlier build, given as "before-json=PATH" or "before-xlsx=PATH".
        form, _, cli = tool[len("before-"):].partition("=")
        tool = "ours-" + form
    if tool == "libreoffice":
        return ["soffice", "-env:UserInstallation=file://" + profile, "--headless", "--convert-to", "csv",
                "--outdir", out, xlsx]
    if tool == "gnumeric":
        return ["ssconvert", "--recalc", xlsx, os.path.join(out, workload + ".csv")]
    if tool == "ours-json":
        return [cli, "convert", os.path.join(folder, workload + ".json"), os.path.join(out, workload + ".csv")]
    if tool == "ours-xlsx":
        return [cli, "convert", xlsx, os.path.join(out, workload + ".csv")]
    raise ValueError(tool)


def grid_row(r):
    a = (r * 7 % 300) + 0.25
    b = a * 1.5
    c = b + a
    d = c - 100 if c > 100 else c
    return [a, b, c, d, round(d / 3 + 1e-12, 2)]


def formulas_row(r):
    inputs = [(r % 97) + c * 1.5 for c in range(4)]
    e = inputs[0] + inputs[1]
    f = inputs[2] * inputs[3]
    return inputs + [e, f, e - f, abs(e - f)]


def values_row(r):
    return [r * 0.25 + c * 1000.0 + 0.5 for c in range(9)] + ["label %d of row %d" % (r % 1000, r + 1)]


# What the generator wrote: the rows of each workload with a known result.
EXPECTED = {
    "numbers": (100000, lambda r: [r * 11.0 + c + 0.5 for c in range(11)]),
    "chain": (200000, lambda r: [float(r + 1)]),
    "rows_of_formulas": (100000, formulas_row),
    "grid_100k": (100000, grid_row),
    "values_1m": (100000, values_row),
}


def check_cells(tool, workload, out):
    """Raises when the CSV in `out` is not the workload's known result."""
    if workload not in EXPECTED:
        return
    count, row_of = EXPECTED[workload]
    names = [n for n in os.listdir(out) if n.endswith(".csv")]
    if not names:
        raise RuntimeError("%s wrote no CSV for %s" % (label_of(tool), workload))
    with open(os.path.join(out, names[0]), newline="", encoding="utf-8") as f:
        rows = list(csv.reader(f))
    if len(rows) != count:
        raise RuntimeError("%s gave %d rows for %s, not %d" % (label_of(tool), len(rows), workload, count))
    for r, got in enumerate(rows):
        want = row_of(r)
        same = len(got) == len(want)
        for g, w in zip(got, want):
            if isinstance(w, str):
                same = same and g == w
            else:
                try:
                    same = same and abs(float(g) - w) <= 1e-9 * max(1.0, abs(w))
                except ValueError:
                    same = False
        if not same:
            raise RuntimeError("%s: row %d of %s is %s, not %s" % (label_of(tool), r + 1, workload, got, want))


def run_once(tool, workload, folder, cli, profile, timeout):
    """One run: (wall, cpu, peak) and the output's last line; TimedOut past `timeout`."""
    out = tempfile.mkdtemp(prefix="peer-out-")
    try:
        sample = timed(commands(tool, workload, folder, out, cli, profile), out, timeout)
        check_cells(tool, workload, out)
        return sample, last_csv_line(out)
    finally:
        shutil.rmtree(out, ignore_errors=True)


def measure_interleaved(tools, workload, folder, cli, profile, runs, timeout):
    """Per tool, the median (wall, cpu, peak) and the last line, or None and
    why. The tools take turns run by run, so that a change in the machine's
    load during the measurement falls on all of them alike."""
    samples = {tool: [] for tool in tools}
    last = {tool: "" for tool in tools}
    timed_out = set()
    for _ in range(runs):
        for tool in tools:
            if tool in timed_out:
                continue
            try:
                sample, last[tool] = run_once(tool, workload, folder, cli, profile, timeout)
                samples[tool].append(sample)
            except TimedOut:
                timed_out.add(tool)
                last[tool] = "timed out after %ds" % timeout
    result = {}
    for tool in tools:
        if tool in timed_out:
            result[tool] = (None, last[tool])
        else:
            result[tool] = (tuple(statistics.median(s[k] for s in samples[tool]) for k in range(3)), last[tool])
    return result


def measure(tool, workload, folder, cli, profile, runs, timeout):
    """Median (wall, cpu, peak) of the runs and the output's last line; None
    for the times when a run took longer than `timeout` seconds."""
    samples = []
    last_line = ""
    for _ in range(runs):
        out = tempfile.mkdtemp(prefix="peer-out-")
        try:
            samples.append(timed(commands(tool, workload, folder, out, cli, profile), out, timeout))
            check_cells(tool, workload, out)
            last_line = last_csv_line(out)
        except TimedOut:
            return None, "timed out after %ds" % timeout
        finally:
            shutil.rmtree(out, ignore_errors=True)
    return tuple(statistics.median(s[k] for s in samples) for k in range(3)), last_line


def last_csv_line(out):
    for name in os.listdir(out):
        if name.endswith(".csv"):
            with open(os.path.join(out, name), "rb") as f:
                lines = f.read().splitlines()
            return lines[-1].decode("utf-8", "replace") if lines else ""
    return ""


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(root, "build/apps/yxo-sheets-cli/yxo-sheets-cli"))
    parser.add_argument("--before-cli", help="an earlier build of ours, timed beside the current one")
    parser.add_argument("--workloads", default=os.path.join(root, "build/bench/yxo_peer_workloads"))
    parser.add_argument("--folder", help="reuse workload files already written here")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", help="comma-separated workload names")
    parser.add_argument("--tools", default="libreoffice,gnumeric,ours-json,ours-xlsx")
    parser.add_argument("--timeout", type=int, default=300, help="seconds a single run may take")
    parser.add_argument("--pin", help="run every program under taskset -c PIN (one core)")
    args = parser.parse_args()
    if args.pin:
        PIN[:] = ["taskset", "-c", args.pin]
    # Each run starts in its own output folder.
    args.cli = os.path.abspath(args.cli)
    if args.before_cli:
        args.before_cli = os.path.abspath(args.before_cli)

    folder = os.path.abspath(args.folder) if args.folder else tempfile.mkdtemp(prefix="peer-workloads-")
    if not args.folder:
        subprocess.run([args.workloads, folder], check=True)
    profile = tempfile.mkdtemp(prefix="peer-lo-profile-")
    tools = args.tools.split(",")
    if args.before_cli:
        tools += ["before-json=" + args.before_cli, "before-xlsx=" + args.before_cli]
    chosen = [w for w in WORKLOADS if not args.only or w[0] in args.only.split(",")]

    # The start-up of each program, after one run that lets LibreOffice make its profile.
    base = {}
    for tool in tools:
        measure(tool, "startup", folder, args.cli, profile, 1, args.timeout)
        base[tool], _ = measure(tool, "startup", folder, args.cli, profile, args.runs, args.timeout)
        print("start-up %-12s wall %.2fs cpu %.2fs peak %.0f MiB" % ((label_of(tool),) + base[tool]), file=sys.stderr)

    rows = []
    for workload, label in chosen:
        result = {}
        measurements = measure_interleaved(tools, workload, folder, args.cli, profile, args.runs, args.timeout)
        for tool in tools:
            measured, last = measurements[tool]
            if measured is None:
                result[tool] = None
                print("%-18s %-12s %s" % (workload, label_of(tool), last), file=sys.stderr)
                continue
            wall, cpu, peak = measured
            result[tool] = (max(wall - base[tool][0], 0.001), max(cpu - base[tool][1], 0.001), peak)
            print("%-18s %-12s wall %.2fs cpu %.2fs peak %.0f MiB  last row %s" %
                  ((workload, label_of(tool)) + result[tool] + (last[:40],)), file=sys.stderr)
        rows.append((label, result))

    print("| workload | tool | wall s | CPU s | peak MiB |")
    print("|---|---|---|---|---|")
    for label, result in rows:
        for tool in tools:
            if result[tool] is None:
                print("| %s | %s | > %d | | |" % (label, label_of(tool), args.timeout))
            else:
                print("| %s | %s | %.2f | %.2f | %.0f |" % ((label, label_of(tool)) + result[tool]))
    ours = [t for t in tools if t.startswith("ours") or t.startswith("before-")]
    peers = [t for t in tools if t in PEERS]
    if ours and peers:
        print()
        # The goals speak of peak memory against Gnumeric's: its column is
        # given apart from the best peer's.
        print("| workload | ours : best peer | wall | CPU | peak memory | peak vs Gnumeric |")
        print("|---|---|---|---|---|---|")
        for label, result in rows:
            finished = [p for p in peers if result[p] is not None]
            for tool in ours:
                if not finished or result[tool] is None:
                    continue
                ratios = [result[tool][k] / min(result[p][k] for p in finished) for k in range(3)]
                gnumeric = result.get("gnumeric")
                versus = "%.2f" % (result[tool][2] / gnumeric[2]) if gnumeric else "-"
                print("| %s | %s | %.2f | %.2f | %.2f | %s |" % ((label, label_of(tool)) + tuple(ratios) + (versus,)))
    shutil.rmtree(profile, ignore_errors=True)
    if not args.folder:
        shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    main()

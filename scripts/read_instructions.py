#!/usr/bin/env python3
"""Counts the instructions of reading workbooks, which a loaded machine does not change.

Runs under callgrind (valgrind must be installed):
- `yxo-sheets-cli convert W.xlsx out.csv` for each peer workload asked for (written by
  build/bench/yxo_peer_workloads into --workloads, or made there when missing): the whole
  program's instructions;
- the sheet-reader benchmarks of values_1m's shape: reading the part against its floor
  (inflating it and finding each tag), one iteration each;
- the open benchmarks of a million unique texts as shared strings against the same texts
  inline;
- importing delimited text into a new sheet (data.fromTextCsv, columns fitted) against opening
  the same text as a workbook;
- `yxo-sheets-cli cat` against `convert` of the CSV file scripts/cat_times.py writes
  (--csv-megabytes, 6 MB by default; callgrind runs about 50 times slower than the program).
With --before-cli / --before-bench an earlier build is counted beside, for a before-and-after
table. Not run by CI.

    scripts/read_instructions.py [--cli build/apps/yxo-sheets-cli/yxo-sheets-cli]
                                 [--bench build/bench/yxo_bench] [--workloads DIR]
                                 [--only grid_100k,chain,values_1m]
                                 [--before-cli OTHER/yxo-sheets-cli] [--before-bench OTHER/yxo_bench]
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile

# Each benchmark counted: the function whose instructions count, and the benchmarks run (the
# first of them builds the fixtures, outside the function counted). Instruction counts do not
# depend on the machine's load, so each is counted in a run of its own.
BENCH_PARTS = [
    ("values read", "*read_sheet(*", "BM_ReadSheetNumbersAndInlineStrings"),
    ("values floor", "*BM_FloorNumbersAndInlineStrings(*",
     "BM_ReadSheetNumbersAndInlineStrings|BM_FloorNumbersAndInlineStrings"),
    ("shared strings", "*open_workbook(*", "BM_XlsxRead1MSharedStringsUnique"),
    ("inline strings", "*open_workbook(*", "BM_XlsxRead1MInlineStringsUnique"),
    ("import text", "*import_text_csv(*", "BM_ImportTextIntoNewSheet"),
    ("open text", "*open_workbook_bytes(*", "BM_OpenSameTextAsWorkbook"),
    ("import mixed", "*import_text_csv(*", "BM_ImportMixedTextIntoNewSheet"),
    ("open mixed", "*open_workbook_bytes(*", "BM_OpenSameMixedTextAsWorkbook"),
]


def callgrind(command, out, extra=()):
    run = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + list(extra) + command,
                         stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    if run.returncode != 0:
        sys.exit("failed (%d): %s\n%s" % (run.returncode, " ".join(command), run.stderr[-2000:]))
    match = re.search(r"Collected : (\d+)", run.stderr)
    return int(match.group(1)) if match else None


def convert_counts(cli, workloads, names, scratch):
    counts = {}
    for name in names:
        out = os.path.join(scratch, "convert-%s" % name)
        counts[name] = callgrind([cli, "convert", os.path.join(workloads, name + ".xlsx"),
                                  os.path.join(scratch, name + ".csv")], out)
    return counts


def bench_counts(bench, scratch):
    """Each part's instructions, one iteration of each benchmark (each runs for seconds under callgrind)."""
    counts = {}
    for label, function, benchmarks in BENCH_PARTS:
        out = os.path.join(scratch, "bench-" + label.replace(" ", "-"))
        counts[label] = callgrind([bench, "--benchmark_filter=^(%s)$" % benchmarks, "--benchmark_min_time=0.001"], out,
                                  ["--collect-atstart=no", "--toggle-collect=" + function])
    return counts


def cat_counts(cli, megabytes, scratch):
    """`cat` and `convert` of the CSV file scripts/cat_times.py writes, at `megabytes` MB."""
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import cat_times  # noqa: E402 (the same file the wall times are taken on)
    big = os.path.join(scratch, "cat-%d.csv" % megabytes)
    cat_times.make_csv(big, megabytes)
    counts = {}
    counts["convert csv"] = callgrind([cli, "convert", big, os.path.join(scratch, "cat-out.csv")],
                                      os.path.join(scratch, "convert-csv"))
    counts["cat"] = callgrind([cli, "cat", big], os.path.join(scratch, "cat"))
    return counts


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(root, "build/apps/yxo-sheets-cli/yxo-sheets-cli"))
    parser.add_argument("--bench", default=os.path.join(root, "build/bench/yxo_bench"))
    parser.add_argument("--workloads", help="folder of the peer workloads (made when not given)")
    parser.add_argument("--only", default="grid_100k,chain,values_1m")
    parser.add_argument("--csv-megabytes", type=int, default=6,
                        help="size of the CSV file `cat` and `convert` are counted on (0: not counted)")
    parser.add_argument("--before-cli")
    parser.add_argument("--before-bench")
    args = parser.parse_args()
    names = [n for n in args.only.split(",") if n]
    with tempfile.TemporaryDirectory(prefix="read-instructions-") as scratch:
        workloads = args.workloads
        if not workloads:
            workloads = os.path.join(scratch, "workloads")
            os.makedirs(workloads)
            subprocess.run([os.path.join(root, "build/bench/yxo_peer_workloads"), workloads], check=True,
                           stdout=subprocess.DEVNULL)
        builds = [("after", args.cli, args.bench)]
        if args.before_cli or args.before_bench:
            builds.insert(0, ("before", args.before_cli, args.before_bench))
        rows = {}
        for label, cli, bench in builds:
            counts = {}
            if cli:
                counts.update(convert_counts(cli, workloads, names, scratch))
            if bench:
                counts.update(bench_counts(bench, scratch))
                counts["values read / floor"] = counts["values read"] / counts["values floor"]
                counts["shared / inline strings"] = counts["shared strings"] / counts["inline strings"]
                counts["import / open text"] = counts["import text"] / counts["open text"]
                counts["import / open mixed"] = counts["import mixed"] / counts["open mixed"]
            if cli and args.csv_megabytes:
                counts.update(cat_counts(cli, args.csv_megabytes, scratch))
                counts["cat / convert"] = counts["cat"] / counts["convert csv"]
            rows[label] = counts
    keys = []
    for counts in rows.values():
        keys += [k for k in counts if k not in keys]
    print("%-26s" % "" + "".join("%16s" % label for label in rows))
    for key in keys:
        cells = []
        for counts in rows.values():
            value = counts.get(key)
            cells.append("%16s" % ("" if value is None else
                                   ("%.2f" % value if isinstance(value, float) else "{:,}".format(value))))
        print("%-26s" % key + "".join(cells))


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Wall times of yxo-sheets-cli cat against convert on a large CSV file.

Makes a CSV file of about 60 MB in the build folder (numbers, texts, dates,
percentages and quoted fields with commas, 12 columns), then runs, each
--runs times, `convert big.csv out.csv`, `cat big.csv` and
`cat big.csv --csv` with standard output going to /dev/null, and prints the
best and the median wall time of each and the ratio of cat's median to
convert's, as a table and as JSON. The cases take turns run by run, so that
a change of the machine's load falls on all alike; the median wall time of
`cat` on a one-cell CSV file (the program's start-up) is taken off every
time. With --pin CPU every run is started under `taskset -c CPU`.

  scripts/cat_times.py [--build build] [--program PATH] [--before-program PATH]
                       [--megabytes 60] [--runs 5] [--pin 3]

--program measures another build of the program; --before-program adds the
same cases for an older copy, timed in the same turns, for a before-and-after
table.
"""
import argparse
import json
import os
import random
import statistics
import subprocess
import sys
import time


def make_csv(path, megabytes):
    """Rows of 12 fields until the file holds `megabytes` MB; kept if already there."""
    want = megabytes * 1_000_000
    if os.path.exists(path) and os.path.getsize(path) >= want:
        return
    rng = random.Random(20261229)
    words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"]
    with open(path, "w", encoding="utf-8", newline="") as out:
        out.write("id,name,amount,ratio,date,code,note,count,price,flag,city,total\r\n")
        size = 0
        row = 0
        while size < want:
            row += 1
            line = ",".join([
                str(row),
                rng.choice(words) + str(rng.randrange(1000)),
                "%.2f" % (rng.random() * 100000),
                "%d%%" % rng.randrange(100),
                "%d/%d/20%02d" % (rng.randrange(1, 13), rng.randrange(1, 29), rng.randrange(30)),
                "C%05d" % rng.randrange(100000),
                '"%s, %s"' % (rng.choice(words), rng.choice(words)),
                str(rng.randrange(10000)),
                "%.3f" % (rng.random() * 100),
                rng.choice(["TRUE", "FALSE"]),
                rng.choice(["Kyiv", "Lviv", "Odesa", "Paris", "Berlin"]),
                "%.6g" % (rng.random() * 1e9),
            ]) + "\r\n"
            out.write(line)
            size += len(line)


PIN = []


def wall_time(args):
    args = PIN + args
    start = time.monotonic()
    with open(os.devnull, "wb") as null:
        done = subprocess.run(args, stdout=null, stderr=subprocess.PIPE)
    elapsed = time.monotonic() - start
    if done.returncode != 0:
        sys.exit("%s failed: %s" % (" ".join(args), done.stderr.decode(errors="replace")))
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default="build")
    parser.add_argument("--program")
    parser.add_argument("--megabytes", type=int, default=60)
    parser.add_argument("--before-program")
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--pin", help="run every program under taskset -c PIN (one core)")
    opts = parser.parse_args()
    if opts.pin:
        PIN[:] = ["taskset", "-c", opts.pin]
    program = opts.program or os.path.join(opts.build, "apps", "yxo-sheets-cli", "yxo-sheets-cli")
    big = os.path.join(opts.build, "cat_times_big.csv")
    small = os.path.join(opts.build, "cat_times_one_cell.csv")
    out = os.path.join(opts.build, "cat_times_out.csv")
    make_csv(big, opts.megabytes)
    with open(small, "w", encoding="utf-8") as one:
        one.write("1\n")
    programs = [("", program)]
    if opts.before_program:
        programs.append(("before ", opts.before_program))
    cases = {}
    for prefix, path in programs:
        cases[prefix + "start-up"] = [path, "cat", small]
        cases[prefix + "convert"] = [path, "convert", big, out]
        cases[prefix + "cat"] = [path, "cat", big]
        cases[prefix + "cat --csv"] = [path, "cat", big, "--csv"]
    times = {name: [] for name in cases}
    for _ in range(opts.runs):
        for name, args in cases.items():
            times[name].append(wall_time(args))
    results = {}
    for prefix, _ in programs:
        startup = statistics.median(times[prefix + "start-up"])
        for name in ("convert", "cat", "cat --csv"):
            net = [t - startup for t in times[prefix + name]]
            results[prefix + name] = {"best": min(net), "median": statistics.median(net)}
        results[prefix + "start-up"] = {"best": min(times[prefix + "start-up"]), "median": startup}
    for path in (out, small):
        if os.path.exists(path):
            os.remove(path)
    mb = os.path.getsize(big) / 1_000_000
    print("file: %s (%.1f MB), %d runs%s, start-up taken off" % (big, mb, opts.runs,
                                                                  ", pinned to CPU " + opts.pin if opts.pin else ""))
    print("%-18s %8s %8s %8s" % ("", "best s", "median s", "/convert"))
    for prefix, _ in programs:
        for name in ("start-up", "convert", "cat", "cat --csv"):
            r = results[prefix + name]
            ratio = "" if name == "start-up" else "%8.2f" % (r["median"] / results[prefix + "convert"]["median"])
            print("%-18s %8.2f %8.2f %s" % (prefix + name, r["best"], r["median"], ratio))
    print(json.dumps({"megabytes": round(mb, 1), "runs": opts.runs, "pin": opts.pin, "results": results}))


if __name__ == "__main__":
    main()

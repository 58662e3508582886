#!/usr/bin/python3
"""Wall times of yxo-sheets-cli cat against convert on a large CSV file.

Makes a CSV file of about 60 MB in the build folder (numbers, texts, dates,
percentages and quoted fields with commas, 12 columns), then runs, each
--runs times, `convert big.csv out.csv`, `cat big.csv` and
`cat big.csv --csv` with standard output going to /dev/null, and prints the
best and the median wall time of each and the ratio of cat's best to
convert's, as a table and as JSON.

  scripts/cat_times.py [--build build] [--program PATH] [--megabytes 60] [--runs 3]

--program measures another build of the program (an older copy, to compare
before and after back to back).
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


def wall_time(args):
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
    parser.add_argument("--runs", type=int, default=3)
    opts = parser.parse_args()
    program = opts.program or os.path.join(opts.build, "apps", "yxo-sheets-cli", "yxo-sheets-cli")
    big = os.path.join(opts.build, "cat_times_big.csv")
    out = os.path.join(opts.build, "cat_times_out.csv")
    make_csv(big, opts.megabytes)
    cases = {
        "convert": [program, "convert", big, out],
        "cat": [program, "cat", big],
        "cat --csv": [program, "cat", big, "--csv"],
    }
    results = {}
    for name, args in cases.items():
        times = [wall_time(args) for _ in range(opts.runs)]
        results[name] = {"best": min(times), "median": statistics.median(times)}
    if os.path.exists(out):
        os.remove(out)
    mb = os.path.getsize(big) / 1_000_000
    print("file: %s (%.1f MB)" % (big, mb))
    print("%-10s %8s %8s %8s" % ("", "best s", "median s", "/convert"))
    for name, r in results.items():
        print("%-10s %8.2f %8.2f %8.2f" % (name, r["best"], r["median"], r["best"] / results["convert"]["best"]))
    print(json.dumps({"megabytes": round(mb, 1), "runs": opts.runs, "results": results}))


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Checks that two builds of yxo-sheets-cli give byte-identical outputs.

For every workbook in the folders given (by default the shared fixtures) and every file given
on its own, runs `convert F out.csv`, `convert F out.json`, `cat F` and `cat F --csv` with each
program and compares what they write; prints each difference and exits 1 when any is found.
A run that fails must fail alike in both (the same exit code).

    scripts/same_outputs.py BEFORE_CLI AFTER_CLI [--dir DIR ...] [FILE ...]
"""
import argparse
import os
import subprocess
import sys
import tempfile

SUFFIXES = (".xlsx", ".xlsm", ".xls", ".xlsb", ".ods", ".csv", ".tsv", ".json")


def outputs(cli, path, scratch):
    got = {}
    for ext in ("csv", "json"):
        out = os.path.join(scratch, "out." + ext)
        if os.path.exists(out):
            os.remove(out)
        run = subprocess.run([cli, "convert", path, out], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        data = open(out, "rb").read() if run.returncode == 0 and os.path.exists(out) else b""
        got["convert " + ext] = (run.returncode, data)
    for flags in ([], ["--csv"]):
        run = subprocess.run([cli, "cat", path] + flags, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        got[" ".join(["cat"] + flags)] = (run.returncode, run.stdout)
    return got


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("files", nargs="*")
    parser.add_argument("--dir", action="append", default=[])
    args = parser.parse_args()
    dirs = args.dir or ["/work/shared/fixtures/workbooks"]
    files = list(args.files)
    for folder in dirs:
        for name in sorted(os.listdir(folder)):
            if name.lower().endswith(SUFFIXES):
                files.append(os.path.join(folder, name))
    differ = 0
    with tempfile.TemporaryDirectory(prefix="same-outputs-") as scratch:
        for path in files:
            a = outputs(args.before, path, scratch)
            b = outputs(args.after, path, scratch)
            for key in a:
                if a[key] != b[key]:
                    differ += 1
                    print("differs: %s: %s (exit %d, %d bytes / exit %d, %d bytes)" %
                          (path, key, a[key][0], len(a[key][1]), b[key][0], len(b[key][1])))
    print("%d files, %d outputs each, %d differ" % (len(files), 4, differ))
    sys.exit(1 if differ else 0)


if __name__ == "__main__":
    main()

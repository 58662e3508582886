#!/usr/bin/env python3
"""Compares what Gnumeric shows of workbooks before and after we rewrite them.

Every .xlsx and .xlsm file in the folder (by default the shared fixtures) is
converted by `yxo-sheets-cli convert` to a new .xlsx; Gnumeric's ssconvert
then writes every sheet of the original and of the rewritten file to CSV
with the text each cell displays (`format=preserve`, which depends on the
column widths), and the two are compared sheet by sheet. A
sheet whose displayed text differs is listed with its first differing cell;
the totals close the report. Files that Gnumeric or we cannot read are
counted apart. Exit status 1 when any sheet differs. Not run by CI.

    scripts/gnumeric_rewrite_compare.py [--cli build/apps/yxo-sheets-cli/yxo-sheets-cli]
                                        [--folder ../shared/fixtures/workbooks]
                                        [--timeout 120]
"""

import argparse
import csv
import glob
import os
import subprocess
import sys
import tempfile


def sheets_as_csv(path, out_dir, timeout):
    """Each sheet's displayed text as rows of strings, in sheet order; None on failure."""
    os.makedirs(out_dir, exist_ok=True)
    template = os.path.join(out_dir, "sheet.%n.csv")
    try:
        run = subprocess.run(["ssconvert", "-S", "-T", "Gnumeric_stf:stf_assistant", "-O", "format=preserve", path,
                              template],
                             capture_output=True, timeout=timeout)
    except subprocess.TimeoutExpired:
        return None
    if run.returncode != 0:
        return None
    sheets = []
    index = 0
    while os.path.exists(os.path.join(out_dir, f"sheet.{index}.csv")):
        with open(os.path.join(out_dir, f"sheet.{index}.csv"), newline="", encoding="utf-8",
                  errors="replace") as f:
            sheets.append([row for row in csv.reader(f)])
        index += 1
    return sheets


def trimmed(rows):
    """The rows without trailing empty cells and without trailing empty rows."""
    out = [list(r) for r in rows]
    for r in out:
        while r and r[-1] == "":
            r.pop()
    while out and not out[-1]:
        out.pop()
    return out


def first_difference(before, after):
    for r in range(max(len(before), len(after))):
        a = before[r] if r < len(before) else []
        b = after[r] if r < len(after) else []
        for c in range(max(len(a), len(b))):
            x = a[c] if c < len(a) else ""
            y = b[c] if c < len(b) else ""
            if x != y:
                return r, c, x, y
    return None


def column_name(index):
    name = ""
    index += 1
    while index:
        index, rest = divmod(index - 1, 26)
        name = chr(65 + rest) + name
    return name


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/apps/yxo-sheets-cli/yxo-sheets-cli")
    parser.add_argument("--folder", default="../shared/fixtures/workbooks")
    parser.add_argument("--timeout", type=int, default=120)
    args = parser.parse_args()

    files = sorted(glob.glob(os.path.join(args.folder, "*.xlsx")) + glob.glob(os.path.join(args.folder, "*.xlsm")))
    compared = differing = unreadable = 0
    with tempfile.TemporaryDirectory(prefix="gnumeric-rewrite-") as work:
        for index, source in enumerate(files):
            name = os.path.basename(source)
            rewritten = os.path.join(work, f"{index}.xlsx")
            try:
                ours = subprocess.run([args.cli, "convert", source, rewritten], capture_output=True,
                                      timeout=args.timeout)
            except subprocess.TimeoutExpired:
                ours = None
            if ours is None or ours.returncode != 0:
                unreadable += 1
                print(f"{name}: not rewritten")
                continue
            before = sheets_as_csv(source, os.path.join(work, f"{index}.before"), args.timeout)
            after = sheets_as_csv(rewritten, os.path.join(work, f"{index}.after"), args.timeout)
            if before is None or after is None:
                unreadable += 1
                print(f"{name}: Gnumeric could not read the {'original' if before is None else 'rewritten file'}")
                continue
            if len(before) != len(after):
                differing += 1
                print(f"{name}: {len(before)} sheets before, {len(after)} after")
                continue
            for sheet, (a, b) in enumerate(zip(before, after)):
                compared += 1
                diff = first_difference(trimmed(a), trimmed(b))
                if diff is None:
                    continue
                differing += 1
                r, c, x, y = diff
                print(f"{name} sheet {sheet + 1}: {column_name(c)}{r + 1} shows {x!r}, after rewriting {y!r}")
    print(f"{compared} sheets compared, {differing} differ; {unreadable} files not compared")
    return 1 if differing else 0


if __name__ == "__main__":
    sys.exit(main())

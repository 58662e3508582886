#!/usr/bin/env python3
"""Pagination and size of PDF export against LibreOffice on ten workbooks.

Builds each workbook with yxo-sheets-cli (long tables, wide tables, print
areas, titles, fit to one page wide, manual breaks, scaling 50-200 %), saves
it as .xlsx, exports it with `yxo-sheets-cli convert` and with
`soffice --headless --convert-to pdf` (a test-only oracle), and prints one
Markdown table row per workbook: page counts, the first cell text of every
page, and file sizes.

usage: scripts/pdf_pages_vs_libreoffice.py [--cli build/apps/yxo-sheets-cli/yxo-sheets-cli] [--keep DIR]
"""
import argparse
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile


def table(rows, cols, start_row=1):
    values = []
    for r in range(start_row, start_row + rows):
        values.append([f"R{r}C{c}" if c > 1 else r for c in range(1, cols + 1)])
    return values


def set_values(values, cell="A1"):
    return "range.setValues " + json.dumps({"range": cell, "values": values})


def ledger():
    rows = [["Date", "Description", "Debit", "Credit", "Balance"]]
    balance = 1000.0
    for i in range(1, 181):
        debit = (i * 37) % 400 + 0.25
        credit = (i * 53) % 350 + 0.5
        balance += credit - debit
        serial = 45473 + i  # from 1-Jul-2024
        rows.append([serial, f"Payment {i} to supplier", debit, credit, round(balance, 2)])
    return [set_values(rows),
            "home.numberFormat " + json.dumps({"range": "A2:A181", "code": "d-mmm-yyyy"}),
            "home.numberFormat " + json.dumps({"range": "C2:E181", "code": "#,##0.00"}),
            "pageLayout.printTitles " + json.dumps({"rows": "1:1"})]


WORKBOOKS = [
    ("long table", [set_values(table(400, 4))]),
    ("ledger with dates", ledger()),
    ("wide table", [set_values(table(40, 30))]),
    ("print area", [set_values(table(200, 12)), "pageLayout.pageSetup " + json.dumps({"printArea": "B10:F150"})]),
    ("title rows and columns", [set_values(table(150, 25)),
                                "pageLayout.pageSetup " + json.dumps({"titleRows": "1:2", "titleCols": "A:A"})]),
    ("fit to 1 page wide", [set_values(table(200, 20)),
                            "pageLayout.pageSetup " + json.dumps({"fitToPage": True, "fitWidth": 1, "fitHeight": 0})]),
    ("manual breaks", [set_values(table(120, 14)),
                       "pageLayout.pageSetup " + json.dumps({"rowBreaks": [30, 75], "colBreaks": ["E"]})]),
    ("scale 50 %", [set_values(table(300, 16)), "pageLayout.pageSetup " + json.dumps({"scale": 50})]),
    ("scale 150 %", [set_values(table(120, 8)), "pageLayout.pageSetup " + json.dumps({"scale": 150})]),
    ("scale 200 % landscape", [set_values(table(80, 10)),
                               "pageLayout.pageSetup " + json.dumps({"scale": 200, "orientation": "landscape"})]),
]


def run(args, **kw):
    return subprocess.run(args, check=True, capture_output=True, text=True, **kw)


def pages_of(pdf):
    out = run(["pdfinfo", pdf]).stdout
    m = re.search(r"^Pages:\s+(\d+)", out, re.M)
    return int(m.group(1)) if m else 0


def first_words(pdf):
    """The first word of each page (a row number or R<row>C<col>, or a date)."""
    text = run(["pdftotext", "-layout", pdf, "-"]).stdout
    out = []
    for page in text.split("\f")[:-1] if text.endswith("\f") else text.split("\f"):
        words = page.split()
        out.append(words[0] if words else "")
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default="build/apps/yxo-sheets-cli/yxo-sheets-cli")
    ap.add_argument("--keep", help="a folder to keep the workbooks and PDF files in")
    a = ap.parse_args()
    for tool in ("soffice", "pdfinfo", "pdftotext"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is not installed")
    work = a.keep or tempfile.mkdtemp(prefix="yxo_lo_pages_")
    os.makedirs(work, exist_ok=True)
    profile = "file://" + os.path.join(work, "lo-profile")
    print("| workbook | pages (ours) | pages (LibreOffice) | first words of pages (ours) | (LibreOffice) | KB (ours) | KB (LibreOffice) |")
    print("|---|---|---|---|---|---|---|")
    for name, commands in WORKBOOKS:
        stem = re.sub(r"[^a-z0-9]+", "_", name).strip("_")
        xlsx = os.path.join(work, stem + ".xlsx")
        args = [a.cli, "run", "--quiet", "--out", xlsx]
        for c in commands:
            args += ["--cmd", c]
        run(args)
        ours = os.path.join(work, stem + ".ours.pdf")
        run([a.cli, "convert", xlsx, ours])
        lo_dir = os.path.join(work, "lo")
        run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to", "pdf", "--outdir", lo_dir, xlsx])
        lo = os.path.join(lo_dir, stem + ".pdf")
        fo, fl = first_words(ours), first_words(lo)
        print(f"| {name} | {pages_of(ours)} | {pages_of(lo)} | {' '.join(fo)} | {' '.join(fl)} | "
              f"{os.path.getsize(ours) / 1024:.1f} | {os.path.getsize(lo) / 1024:.1f} |", flush=True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Four PivotTables on one pivot cache, one of them with a grouped field:
what LibreOffice draws before and after yxo-sheets-cli rewrites the file.

LibreOffice (a test-only oracle, driven through its Python bridge, so run
with the system's python3 that has the `uno` module) builds the workbook: a
Data sheet and, on a Report sheet, four PivotTables over Data!A1:D41 (Region,
Product, Sales, Units): Sum of Sales by Region, by Product, by Region and
Product, and Sum of Units by Region with East and West in one named group. It saves the
file as .xlsx; `yxo-sheets-cli convert` rewrites it; LibreOffice opens both
and writes the Report sheet as CSV. The script prints how many cache
definitions each file holds, each file's warnings, and the cells of the
Report sheet that differ.

usage: /usr/bin/python3 scripts/pivot_cache_vs_libreoffice.py [--cli build/apps/yxo-sheets-cli/yxo-sheets-cli] [--keep DIR]
"""
import argparse
import csv
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

import uno
from com.sun.star.beans import PropertyValue
from com.sun.star.table import CellAddress, CellRangeAddress

REGIONS = ["East", "West", "North", "South"]
PRODUCTS = ["Apple", "Pear", "Plum"]


def prop(name, value):
    p = PropertyValue()
    p.Name = name
    p.Value = value
    return p


def connect(pipe):
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext("com.sun.star.bridge.UnoUrlResolver", local)
    for _ in range(60):
        try:
            return resolver.resolve(f"uno:pipe,name={pipe};urp;StarOffice.ComponentContext")
        except Exception:
            time.sleep(0.5)
    sys.exit("LibreOffice did not answer")


def add_pivot(sheet, source, name, at, rows, columns, data, function, group=None):
    tables = sheet.getDataPilotTables()
    desc = tables.createDataPilotDescriptor()
    desc.setSourceRange(source)
    fields = desc.getDataPilotFields()
    names = ["Region", "Product", "Sales", "Units"]
    orient = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "ROW")
    col_orient = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "COLUMN")
    data_orient = uno.Enum("com.sun.star.sheet.DataPilotFieldOrientation", "DATA")
    for field_name in rows:
        fields.getByIndex(names.index(field_name)).Orientation = orient
    for field_name in columns:
        fields.getByIndex(names.index(field_name)).Orientation = col_orient
    value = fields.getByIndex(names.index(data))
    value.Orientation = data_orient
    value.Function = uno.Enum("com.sun.star.sheet.GeneralFunction", function)
    tables.insertNewByName(name, at, desc)
    if group:
        # A named group of items, LibreOffice's "Group1", as its own row field.
        table = tables.getByName(name)
        field = table.getDataPilotFields().getByName(rows[0])
        field.createNameGroup(tuple(group))


def build(doc_path, pipe):
    ctx = connect(pipe)
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    sheets = doc.getSheets()
    data = sheets.getByIndex(0)
    sheets.insertNewByName("Report", 1)
    data.setName("Data")
    rows = [("Region", "Product", "Sales", "Units")]
    for i in range(40):
        rows.append((REGIONS[i % 4], PRODUCTS[(i * 7) % 3], float((i * 37) % 500 + 10), float(i % 9 + 1)))
    data.getCellRangeByName(f"A1:D{len(rows)}").setDataArray(tuple(rows))
    source = CellRangeAddress()
    source.Sheet = 0
    source.StartColumn, source.StartRow, source.EndColumn, source.EndRow = 0, 0, 3, len(rows) - 1
    report = sheets.getByName("Report")

    def cell(col, row):
        a = CellAddress()
        a.Sheet, a.Column, a.Row = 1, col, row
        return a

    add_pivot(report, source, "ByRegion", cell(0, 0), ["Region"], [], "Sales", "SUM")
    add_pivot(report, source, "ByProduct", cell(4, 0), ["Product"], [], "Sales", "SUM")
    add_pivot(report, source, "RegionProduct", cell(8, 0), ["Region"], ["Product"], "Sales", "SUM")
    add_pivot(report, source, "Grouped", cell(0, 14), ["Region"], [], "Units", "SUM", group=["East", "West"])
    doc.storeToURL(uno.systemPathToFileUrl(doc_path), (prop("FilterName", "Calc Office Open XML"),))
    doc.close(True)


def report_csv(doc_path, out_dir, profile):
    # Sheet 2 (the Report sheet) as CSV: the filter's 12th token picks the sheet.
    subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                    'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,2',
                    "--outdir", out_dir, doc_path], check=True, capture_output=True)
    stem = os.path.splitext(os.path.basename(doc_path))[0]
    for name in (stem + "-Report.csv", stem + ".csv"):
        path = os.path.join(out_dir, name)
        if os.path.exists(path):
            with open(path, newline="") as f:
                return list(csv.reader(f))
    sys.exit("LibreOffice wrote no CSV for " + doc_path)


def caches(path):
    """The cache ids the workbook part lists, and the PivotTables' cacheId attributes."""
    with zipfile.ZipFile(path) as z:
        workbook = z.read("xl/workbook.xml").decode()
        listed = re.findall(r'<pivotCache cacheId="(\d+)"', workbook)
        tables = [re.search(r'cacheId="(\d+)"', z.read(n).decode()).group(1)
                  for n in sorted(z.namelist()) if re.match(r"xl/pivotTables/[^/]+\.xml$", n)]
    return listed, tables


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cli", default="build/apps/yxo-sheets-cli/yxo-sheets-cli")
    ap.add_argument("--keep", help="a folder to keep the files in")
    a = ap.parse_args()
    if shutil.which("soffice") is None:
        sys.exit("soffice is not installed")
    work = a.keep or tempfile.mkdtemp(prefix="yxo_lo_pivots_")
    os.makedirs(work, exist_ok=True)
    profile = "file://" + os.path.join(work, "lo-profile")
    pipe = "yxo_pivots_%d" % os.getpid()
    office = subprocess.Popen(["soffice", "-env:UserInstallation=" + profile, "--headless", "--invisible",
                               "--nologo", "--norestore", f"--accept=pipe,name={pipe};urp;"])
    source = os.path.join(work, "four_pivots.xlsx")
    try:
        build(source, pipe)
    finally:
        office.terminate()
        office.wait(timeout=60)
    ours = os.path.join(work, "four_pivots.ours.xlsx")
    converted = subprocess.run([os.path.abspath(a.cli), "convert", source, ours], capture_output=True, text=True)
    print("convert:", converted.returncode, converted.stderr.strip())
    for label, path in (("source", source), ("ours", ours)):
        listed, tables = caches(path)
        print(f"{label}: caches {', '.join(listed)}; PivotTables on caches {', '.join(tables)}")
    before = report_csv(source, os.path.join(work, "before"), profile)
    after = report_csv(ours, os.path.join(work, "after"), profile)
    differ = []
    for r in range(max(len(before), len(after))):
        rb = before[r] if r < len(before) else []
        ra = after[r] if r < len(after) else []
        for c in range(max(len(rb), len(ra))):
            vb = rb[c] if c < len(rb) else ""
            va = ra[c] if c < len(ra) else ""
            if vb != va:
                differ.append((r + 1, c + 1, vb, va))
    print(f"Report cells that differ: {len(differ)}")
    for r, c, vb, va in differ[:40]:
        print(f"  R{r}C{c}: {vb!r} -> {va!r}")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Writes workbooks of thousands of sheets and times opening and saving them.

Three files, as small as such workbooks are on disk:
  sheets4000.xlsx   4,000 sheets; the first holds 100,000 shared-formula cells
                    that refer to the last sheet
  sheets10000.xlsx  10,000 sheets with 200,000 such cells
  sheets60000.xlsx  60,000 sheets of one number each
Opening is timed with `yxo-sheets-cli info`, saving with `convert` to .xlsx
(which opens too); the median of the runs is printed. Not run by CI.

    scripts/many_sheets.py [--cli build/apps/yxo-sheets-cli/yxo-sheets-cli]
                           [--dir /tmp/many_sheets] [--runs 3] [--only sheets4000]
                           [--write-only]
"""

import argparse
import os
import statistics
import subprocess
import sys
import time
import zipfile

MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
DOC_RELS = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_RELS = "http://schemas.openxmlformats.org/package/2006/relationships"

FILES = [
    ("sheets4000", 4000, 100000),
    ("sheets10000", 10000, 200000),
    ("sheets60000", 60000, 0),
]


def sheet_xml(rows):
    return (f'<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<worksheet xmlns="{MAIN}"><sheetData>{rows}</sheetData></worksheet>')


def formula_rows(cells, last_sheet):
    # One shared formula down column A, each cell reading its row of the last
    # sheet, without saved results: the open calculates them.
    parts = [f'<row r="1"><c r="A1"><f t="shared" ref="A1:A{cells}" si="0">'
             f"'{last_sheet}'!A1+1</f></c></row>"]
    for r in range(2, cells + 1):
        parts.append(f'<row r="{r}"><c r="A{r}"><f t="shared" si="0"/></c></row>')
    return "".join(parts)


def write_workbook(path, sheets, cells):
    names = [f"Sheet{i}" for i in range(1, sheets + 1)]
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        types = [f'<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
                 '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
                 '<Default Extension="xml" ContentType="application/xml"/>'
                 '<Override PartName="/xl/workbook.xml" ContentType='
                 '"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>']
        for i in range(1, sheets + 1):
            types.append(f'<Override PartName="/xl/worksheets/sheet{i}.xml" ContentType='
                         '"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>')
        types.append("</Types>")
        z.writestr("[Content_Types].xml", "".join(types))
        z.writestr("_rels/.rels",
                   f'<Relationships xmlns="{PKG_RELS}"><Relationship Id="rId1" '
                   f'Type="{DOC_RELS}/officeDocument" Target="xl/workbook.xml"/></Relationships>')
        book = [f'<workbook xmlns="{MAIN}" xmlns:r="{DOC_RELS}"><sheets>']
        rels = [f'<Relationships xmlns="{PKG_RELS}">']
        for i, name in enumerate(names, 1):
            book.append(f'<sheet name="{name}" sheetId="{i}" r:id="rId{i}"/>')
            rels.append(f'<Relationship Id="rId{i}" Type="{DOC_RELS}/worksheet" '
                        f'Target="worksheets/sheet{i}.xml"/>')
        book.append("</sheets></workbook>")
        rels.append("</Relationships>")
        z.writestr("xl/workbook.xml", "".join(book))
        z.writestr("xl/_rels/workbook.xml.rels", "".join(rels))
        one_cell = sheet_xml('<row r="1"><c r="A1"><v>1</v></c></row>')
        for i in range(1, sheets + 1):
            body = sheet_xml(formula_rows(cells, names[-1])) if i == 1 and cells else one_cell
            z.writestr(f"xl/worksheets/sheet{i}.xml", body)


def timed(cmd):
    start = time.monotonic()
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    elapsed = time.monotonic() - start
    if done.returncode != 0:
        sys.stderr.write(f"{' '.join(cmd)}: exit {done.returncode}: {done.stderr.decode()[:300]}\n")
    return elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default="build/apps/yxo-sheets-cli/yxo-sheets-cli")
    parser.add_argument("--dir", default="/tmp/many_sheets")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--only", default="")
    parser.add_argument("--write-only", action="store_true")
    args = parser.parse_args()
    os.makedirs(args.dir, exist_ok=True)
    only = set(filter(None, args.only.split(",")))
    for name, sheets, cells in FILES:
        if only and name not in only:
            continue
        path = os.path.join(args.dir, name + ".xlsx")
        if not os.path.exists(path):
            write_workbook(path, sheets, cells)
        if args.write_only:
            print(f"{path}: {os.path.getsize(path):,} bytes")
            continue
        out = os.path.join(args.dir, name + "-saved.xlsx")
        opens = [timed([args.cli, "info", path]) for _ in range(args.runs)]
        saves = [timed([args.cli, "convert", path, out]) for _ in range(args.runs)]
        print(f"{name}: {os.path.getsize(path):,} bytes; open (info) {statistics.median(opens):.2f} s, "
              f"open and save (convert) {statistics.median(saves):.2f} s; load {os.getloadavg()[0]:.1f}")


if __name__ == "__main__":
    main()

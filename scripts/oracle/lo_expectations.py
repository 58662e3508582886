#!/usr/bin/env python3
"""Expectation files for the OOXML reader, taken from LibreOffice as an independent oracle.

Converts each given workbook with LibreOffice (soffice --headless --convert-to fods, with a
private profile in a temporary folder that keeps cached formula results) and writes, per
workbook, tests/fixtures/xlsx_oracle/<file name>.txt. The C++ test
tests/io/xlsx/lo_oracle_test.cpp reads these files; it never runs LibreOffice.

Regenerate (LibreOffice must be installed; only the standard library is used):
    python3 scripts/oracle/lo_expectations.py tests/fixtures/xlsx_oracle/workbooks/*.xlsx
    python3 scripts/oracle/lo_expectations.py /work/shared/fixtures/workbooks/merge_cells.xlsx ...
    python3 scripts/oracle/lo_expectations.py --default     # the committed selection
Options: --out DIR (default tests/fixtures/xlsx_oracle beside this script's repository).

File format: one fact per line, fields separated by one TAB. Lines starting with "#" are
comments. In text fields a backslash, TAB, line feed and carriage return are written as
\\\\, \\t, \\n and \\r. Cell addresses are A1 addresses without "$".

    file     <file name>                      the workbook, first line after the comments
    dates    1900 | 1904                      the date system LibreOffice applied
    sheet    <name> <visible | hidden>        starts a sheet; the cell lines below belong to it
                                              (LibreOffice has no "very hidden": both are hidden)
    cell     <A1> <type> <value>              a non-empty cell; type is
                                                n  number as LibreOffice stores it in office:value
                                                d  a date or time, as its serial number in the
                                                   workbook's date system (from office:date-value or
                                                   office:time-value)
                                                s  text
                                                b  boolean, TRUE or FALSE
                                                e  error text as LibreOffice shows it
    formula  <A1> <formula>                   the formula in A1 form without "=", converted from
                                              OpenFormula ([.A1] -> A1, [$S.A1] -> S!A1, ";" -> ",")
    noformula <A1> <reason>                   the cell has a formula that could not be converted
                                              reliably: only its presence is checked
    merge    <A1:B2>                          a merged range
    link     <A1> url <target>                a web or mail hyperlink, as written
    link     <A1> internal <Sheet!A1>         a link to a place in the workbook
    link     <A1> file <name[#place]>         a link to a file: LibreOffice rewrites the path
                                              relative to its output folder, so only the last path
                                              component (and any place after "#") is kept
    format   <A1> <percent | date | fixed N>  a numeric cell whose number style is plainly a
                                              percentage, a date (with or without time) or a number
                                              with exactly N decimals
    name     <name> <scope> <reference>       a defined name; scope "-" for the workbook, else the
                                              sheet name; the reference converted like formulas,
                                              or "?" when it cannot be converted
    table    <name> <Sheet!A1:B2>             a database range that comes from a table
    except   <A1 | -> <check> <reason>        LibreOffice's view differs for a good reason: the
                                              named check (value, formula, link, format, cell; for
                                              "-": sheet, visibility, merge) is not made
    fault    <A1> value <description>         a known fault of OUR reader: the value check is
                                              expected to fail, and the test fails once it passes
                                              (then the line goes)

The print area of a sheet is written as the sheet's name "_xlnm.Print_Area". An error constant is
held by LibreOffice as a formula (=#VALUE!), and so is a boolean constant (=TRUE()); such formulas
are not written. Exceptions and faults
are kept in the EXCEPTIONS and FAULTS tables below so that regenerating keeps them; the except and
fault lines of a sheet follow its sheet line.
"""

from __future__ import annotations

import argparse
import datetime as dt
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

NS = {
    "office": "urn:oasis:names:tc:opendocument:xmlns:office:1.0",
    "table": "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
    "text": "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
    "style": "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
    "number": "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0",
    "xlink": "http://www.w3.org/1999/xlink",
    "calcext": "urn:org:documentfoundation:names:experimental:calc:xmlns:calcext:1.0",
}


def q(prefix: str, local: str) -> str:
    return "{%s}%s" % (NS[prefix], local)


REPO = Path(__file__).resolve().parents[2]
SHARED = Path("/work/shared/fixtures/workbooks")
# Every OOXML workbook of the shared fixtures that LibreOffice opens, except strict_iso_paths.xlsx
# (thousands of cells that add nothing the others lack) and pass_protected.xlsx (encrypted).
DEFAULT_FILES = [
    "any_sheets.xlsx", "column_row_ranges.xlsx", "date.xlsx", "date_1904.xlsx", "date_iso.xlsx",
    "empty_s_attribute.xlsx", "empty_shared_string_value.xlsx", "empty_sheet.xlsx", "errors.xlsx",
    "has_x000D_.xlsx", "header-row.xlsx", "hyperlinks.xlsx", "inlineStr_with_value.xlsx",
    "inventory-table.xlsx", "issue221.xlsm", "issue438.xlsx", "issue446.xlsx", "issue644.xlsx",
    "issue_174.xlsx", "issue_261.xlsx", "issue_419.xlsx", "issue_553.xlsx", "issue_565_multi_axis_shared.xlsx",
    "issues.xlsx", "merge_cells.xlsx", "merged_range.xlsx", "non_monotonic_si.xlsx",
    "nonstandard-xml-ns-prefix.xlsx", "picture_richdata.xlsx", "pictures_in_cell_and_over_cell.xlsx",
    "readings.xlsx", "richtext-after-plain.xlsx", "rph.xlsx", "shared_formula_reversed.xlsx",
    "shared_formula_simple.xlsx", "string-ref.xlsx", "table_with_absolute_paths.xlsx",
    "table_with_insertrow_attribute.xlsx", "temperature-in-middle.xlsx", "temperature-table.xlsx",
    "whitespace_trim.xlsx",
]

# (file, sheet, cell or "-", check) -> reason. Written as "except" lines.
EXCEPTIONS: dict[tuple[str, str, str, str], str] = {}


# The same for known faults of our reader, written as "fault" lines.
FAULTS: dict[tuple[str, str, str, str], str] = {}


def _add_exceptions(file: str, sheet: str, cells: list[str], check: str, reason: str) -> None:
    for cell in cells:
        EXCEPTIONS[(file, sheet, cell, check)] = reason


_RECALC = ("LibreOffice always recalculates a formula whose cached result is an error; "
           "the file caches %s and LibreOffice computes %s")
_add_exceptions("errors.xlsx", "Feuil1", ["A4"], "value", _RECALC % ("#NULL!", "#REF!"))
_add_exceptions("errors.xlsx", "Feuil1", ["A5"], "value", _RECALC % ("#REF!", "#NAME? (external book missing)"))
_add_exceptions("errors.xlsx", "Feuil1", ["A6"], "value", _RECALC % ("#NUM!", "its own Err:502"))
_add_exceptions("errors.xlsx", "Feuil1", ["A7"], "value", _RECALC % ("#N/A", "its own Err:502"))
_add_exceptions("any_sheets.xlsx", "Chart", ["-"], "sheet",
                "a chart sheet: LibreOffice shows it as a sheet; the workbook model has no chart sheets and "
                "the reader keeps them as package content for the next save")
_add_exceptions("issue438.xlsx", "Chart1", ["-"], "sheet", EXCEPTIONS[("any_sheets.xlsx", "Chart", "-", "sheet")])
_add_exceptions("date_iso.xlsx", "Sheet", ["A3"], "value",
                "a t=\"d\" cell holding the ISO 8601 time 10:10:10 alone: LibreOffice keeps the text, the "
                "reader gives the serial of that time (0.42373), as ISO 8601 allows a time without a date")
_add_exceptions("has_x000D_.xlsx", "Sheet1", ["A1"], "value",
                "LibreOffice splits cell text into paragraphs at line breaks and loses the carriage return "
                "that _x000D_ encodes; the reader keeps ABC, CR, LF, DEF")
_add_exceptions("inlineStr_with_value.xlsx", "Requirements", ["D2"], "cell",
                "an inline-string cell that also has a <v> element: LibreOffice drops the cell, the reader "
                "takes the text of <is> (\"1.\")")
_add_exceptions("whitespace_trim.xlsx", "inlineStr", ["B1", "C1"], "value",
                "LibreOffice drops TAB characters from cell text; the reader keeps them")
_add_exceptions("whitespace_trim.xlsx", "SharedStrings", ["C1"], "value",
                "LibreOffice drops TAB characters from cell text; the reader keeps them")

# LibreOffice recalculates volatile functions on load whatever the recalculation setting, so the
# values of cells calling them are never compared.
_VOLATILE = re.compile(r"\b(RAND|RANDBETWEEN|NOW|TODAY)\(", re.I)


def escape(text: str) -> str:
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n").replace("\r", "\\r")


def col_name(col: int) -> str:
    name = ""
    col += 1
    while col:
        col, rem = divmod(col - 1, 26)
        name = chr(65 + rem) + name
    return name


def a1(row: int, col: int) -> str:
    return "%s%d" % (col_name(col), row + 1)


# ---------------------------------------------------------------- formulas

_CELL_PART = re.compile(r"^(\$?[A-Za-z]{1,3}\$?\d+|\$?[A-Za-z]{1,3}|\$?\d+)$")
_SIMPLE_SHEET = re.compile(r"^[A-Za-z_][A-Za-z0-9_.]*$")
_ERROR = re.compile(r"#(NULL!|DIV/0!|VALUE!|REF!|NAME\?|NUM!|N/A|GETTING_DATA)", re.I)
# Functions OpenFormula names under a reverse-domain prefix (COM.<maker>., ORG.<maker>.) are
# another program's own and have no plain form to compare with.
_FOREIGN_PREFIX = re.compile(r"^(COM|ORG)\.[A-Z0-9]+\.")


def _split_outside_quotes(text: str, sep: str) -> list[str]:
    parts, cur, quoted = [], [], False
    for ch in text:
        if ch == "'":
            quoted = not quoted
        if ch == sep and not quoted:
            parts.append("".join(cur))
            cur = []
        else:
            cur.append(ch)
    parts.append("".join(cur))
    return parts


def _sheet_text(name: str) -> str:
    if name.startswith("'"):
        name = name[1:-1].replace("''", "'")
    return name if _SIMPLE_SHEET.match(name) else "'" + name.replace("'", "''") + "'"


def convert_reference(inner: str) -> str | None:
    """An OpenFormula reference (the text inside [ ]) in A1 form, or None."""
    if "#" in inner:  # external documents and deleted references
        return None
    parts = _split_outside_quotes(inner, ":")
    if len(parts) > 2:
        return None
    sheets, cells = [], []
    for part in parts:
        dot = part.rfind(".")
        if dot < 0:
            return None
        sheet, cell = part[:dot], part[dot + 1:]
        if sheet.startswith("$"):
            sheet = sheet[1:]
        if not _CELL_PART.match(cell):
            return None
        sheets.append(sheet)
        cells.append(cell.upper())
    if len(sheets) == 2 and sheets[1] and sheets[1] != sheets[0]:
        return None  # a reference across sheets
    prefix = _sheet_text(sheets[0]) + "!" if sheets[0] else ""
    return prefix + ":".join(cells)


def convert_formula(text: str) -> str | None:
    """An OpenFormula text ("of:=...") in A1 form without "=", or None when unsure."""
    if text.startswith("of:"):
        text = text[3:]
    elif re.match(r"^[a-z]+:", text):
        return None
    if text.startswith("="):
        text = text[1:]
    out: list[str] = []
    i, braces = 0, 0
    while i < len(text):
        ch = text[i]
        if ch == '"':
            j = i + 1
            while j < len(text):
                if text[j] == '"':
                    if j + 1 < len(text) and text[j + 1] == '"':
                        j += 2
                        continue
                    break
                j += 1
            out.append(text[i:j + 1])
            i = j + 1
            continue
        if ch == "[":
            j, quoted = i + 1, False
            while j < len(text) and (quoted or text[j] != "]"):
                if text[j] == "'":
                    quoted = not quoted
                j += 1
            ref = convert_reference(text[i + 1:j])
            if ref is None:
                return None
            out.append(ref)
            i = j + 1
            continue
        if ch == "#":
            m = _ERROR.match(text, i)
            if not m:
                return None
            out.append(m.group(0).upper())
            i = m.end()
            continue
        if ch.isalpha() or ch == "_":
            m = re.compile(r"[A-Za-z_][A-Za-z0-9_.]*").match(text, i)
            word = m.group(0)
            if m.end() < len(text) and text[m.end()] == "(" and _FOREIGN_PREFIX.match(word.upper()):
                return None
            out.append(word)
            i = m.end()
            continue
        if ch == "{":
            braces += 1
        elif ch == "}":
            braces -= 1
        elif ch == "|" and braces:
            ch = ";"
        elif ch == ";":
            ch = ","
        elif ch == "!":
            if not (out and out[-1][-1:].isalnum() and text[i + 1:i + 2] == "["):
                return None  # not OpenFormula: a text LibreOffice kept as it found it
            ch = " "  # the intersection operator between two references
        elif ch in "~'":
            return None  # a union, or a sheet name outside brackets (external)
        out.append(ch)
        i += 1
    result = "".join(out)
    return re.sub(r"\b(TRUE|FALSE)\(\)", r"\1", result, flags=re.I)


# ---------------------------------------------------------------- styles

def _data_style_kind(element: ET.Element) -> str | None:
    tag = element.tag
    if element.find(q("style", "map")) is not None:
        return None  # conditional sections: not plain
    if tag == q("number", "percentage-style"):
        return "percent"
    if tag == q("number", "date-style"):
        return "date"
    if tag != q("number", "number-style"):
        return None
    children = [c for c in element if c.tag != q("number", "text") and c.tag != q("style", "text-properties")]
    if len(children) != 1 or children[0].tag != q("number", "number"):
        return None
    number = children[0]
    places = int(number.get(q("number", "decimal-places"), "0"))
    least = int(number.get(q("number", "min-decimal-places"), str(places)))
    if places == 0 or least != places:
        return None
    texts = "".join((c.text or "") for c in element if c.tag == q("number", "text"))
    if texts.strip():
        return None  # a unit or sign beside the number
    return "fixed %d" % places


class Styles:
    """Cell style name -> kind of its number style."""

    def __init__(self, root: ET.Element) -> None:
        self.data_kinds: dict[str, str | None] = {}
        self.cell_data: dict[str, str | None] = {}
        self.cell_parent: dict[str, str | None] = {}
        for holder in (root.find(q("office", "styles")), root.find(q("office", "automatic-styles"))):
            if holder is None:
                continue
            for element in holder:
                name = element.get(q("style", "name"))
                if element.tag.startswith("{%s}" % NS["number"]):
                    self.data_kinds[name] = _data_style_kind(element)
                elif element.tag == q("style", "style") and element.get(q("style", "family")) == "table-cell":
                    self.cell_data[name] = element.get(q("style", "data-style-name"))
                    self.cell_parent[name] = element.get(q("style", "parent-style-name"))

    def kind(self, cell_style: str | None) -> str | None:
        seen = set()
        while cell_style and cell_style not in seen:
            seen.add(cell_style)
            data = self.cell_data.get(cell_style)
            if data:
                return self.data_kinds.get(data)
            cell_style = self.cell_parent.get(cell_style)
        return None


# ---------------------------------------------------------------- cells

def cell_text(cell: ET.Element) -> str:
    paragraphs = []
    for p in cell.findall(q("text", "p")):
        pieces: list[str] = []
        _collect(p, pieces)
        paragraphs.append("".join(pieces))
    return "\n".join(paragraphs)


def _collect(element: ET.Element, pieces: list[str]) -> None:
    if element.text:
        pieces.append(element.text)
    for child in element:
        if child.tag == q("text", "s"):
            pieces.append(" " * int(child.get(q("text", "c"), "1")))
        elif child.tag == q("text", "tab"):
            pieces.append("\t")
        elif child.tag == q("text", "line-break"):
            pieces.append("\n")
        elif child.tag != q("office", "annotation"):
            _collect(child, pieces)
        if child.tail:
            pieces.append(child.tail)


def find_link(cell: ET.Element) -> str | None:
    for p in cell.findall(q("text", "p")):
        for a in p.iter(q("text", "a")):
            return a.get(q("xlink", "href"))
    return None


def _pct_decode(text: str) -> str:
    return re.sub(r"%([0-9A-Fa-f]{2})", lambda m: chr(int(m.group(1), 16)), text)


def link_fact(href: str) -> tuple[str, str]:
    if href.startswith("#"):
        place = _pct_decode(href[1:])
        ref = convert_reference(place if place.startswith(("'", "$", ".")) or "." in place else "." + place)
        return "internal", ref if ref is not None else place
    if re.match(r"^(https?|ftp|mailto):", href, re.I):
        return "url", href
    path, _, place = href.partition("#")
    name = _pct_decode(path.replace("\\", "/")).rstrip("/").rsplit("/", 1)[-1]
    return "file", name + ("#" + _pct_decode(place) if place else "")


_DURATION = re.compile(r"^-?P(?:(\d+)D)?T(?:(\d+)H)?(?:(\d+)M)?(?:([\d.]+)S)?$")


def serial_of(cell: ET.Element, null_date: dt.datetime) -> float:
    date_value = cell.get(q("office", "date-value"))
    if date_value is not None:
        when = dt.datetime.fromisoformat(date_value if "T" in date_value else date_value + "T00:00:00")
        delta = when - null_date
        return delta.days + (delta.seconds + delta.microseconds / 1e6) / 86400.0
    m = _DURATION.match(cell.get(q("office", "time-value"), ""))
    if not m:
        raise ValueError("unreadable time value")
    days, hours, minutes, seconds = (float(g) if g else 0.0 for g in m.groups())
    total = days + (hours * 3600 + minutes * 60 + seconds) / 86400.0
    return -total if cell.get(q("office", "time-value")).startswith("-") else total


def format_serial(x: float) -> str:
    text = repr(x)
    return text[:-2] if text.endswith(".0") else text


def value_fact(cell: ET.Element, null_date: dt.datetime) -> tuple[str, str] | None:
    if cell.get(q("calcext", "value-type")) == "error":
        return "e", cell_text(cell)
    kind = cell.get(q("office", "value-type"))
    if kind in ("float", "percentage", "currency"):
        return "n", cell.get(q("office", "value"))
    if kind in ("date", "time"):
        return "d", format_serial(serial_of(cell, null_date))
    if kind == "boolean":
        return "b", "TRUE" if cell.get(q("office", "boolean-value")) == "true" else "FALSE"
    if kind == "string":
        string_value = cell.get(q("office", "string-value"))
        return "s", string_value if string_value is not None else cell_text(cell)
    return None


# ---------------------------------------------------------------- document

def _range_address(address: str) -> str | None:
    """"Sheet1.A1:Sheet1.C5" (a target-range-address) as Sheet1!A1:C5."""
    parts = _split_outside_quotes(address, ":")
    converted = convert_reference(parts[0] if len(parts) == 1 else parts[0] + ":" + parts[1])
    return converted


def _name_lines(holder: ET.Element | None, scope: str) -> list[str]:
    lines = []
    if holder is None:
        return lines
    for element in holder:
        name = element.get(q("table", "name"))
        if element.tag == q("table", "named-range"):
            ref = _range_address(element.get(q("table", "cell-range-address"), ""))
        elif element.tag == q("table", "named-expression"):
            ref = convert_formula(element.get(q("table", "expression"), ""))
        else:
            continue
        lines.append("name\t%s\t%s\t%s" % (escape(name), escape(scope), escape(ref) if ref else "?"))
    return lines


def describe(fods: Path, file_name: str) -> list[str]:
    root = ET.parse(fods).getroot()
    styles = Styles(root)
    sheet_styles: dict[str, bool] = {}
    for element in root.find(q("office", "automatic-styles")):
        if element.get(q("style", "family")) == "table":
            props = element.find(q("style", "table-properties"))
            sheet_styles[element.get(q("style", "name"))] = props is None or props.get(q("table", "display")) != "false"
    spreadsheet = root.find(q("office", "body")).find(q("office", "spreadsheet"))
    null_date_text = "1899-12-30"
    settings = spreadsheet.find(q("table", "calculation-settings"))
    if settings is not None and settings.find(q("table", "null-date")) is not None:
        null_date_text = settings.find(q("table", "null-date")).get(q("table", "date-value"), null_date_text)
    null_date = dt.datetime.fromisoformat(null_date_text + "T00:00:00")
    lines = ["file\t" + escape(file_name), "dates\t" + ("1904" if null_date_text == "1904-01-01" else "1900")]
    tables = spreadsheet.findall(q("table", "table"))
    for table in tables:
        sheet = table.get(q("table", "name"))
        visible = sheet_styles.get(table.get(q("table", "style-name")), True)
        lines.append("sheet\t%s\t%s" % (escape(sheet), "visible" if visible else "hidden"))
        lines.extend(_except_lines(file_name, sheet))
        lines.extend(_sheet_lines(table, file_name, sheet, styles, null_date))
        sheet_names = _name_lines(table.find(q("table", "named-expressions")), sheet)
        lines.extend(sheet_names)
        print_ranges = table.get(q("table", "print-ranges"))
        if print_ranges and not any(line.startswith("name\t_xlnm.Print_Area\t") for line in sheet_names):
            area = _range_address(print_ranges.split(" ")[0])
            lines.append("name\t_xlnm.Print_Area\t%s\t%s" % (escape(sheet), escape(area or "?")))
    lines.extend(_name_lines(spreadsheet.find(q("table", "named-expressions")), "-"))
    ranges = spreadsheet.find(q("table", "database-ranges"))
    for db in ranges if ranges is not None else []:
        name = db.get(q("table", "name"), "")
        if name.startswith("__Anonymous_Sheet_DB__"):
            continue  # an AutoFilter's range, not a table
        ref = _range_address(db.get(q("table", "target-range-address"), ""))
        lines.append("table\t%s\t%s" % (escape(name), escape(ref or "?")))
    return lines


def _except_lines(file_name: str, sheet: str) -> list[str]:
    lines = []
    for kind, table in (("except", EXCEPTIONS), ("fault", FAULTS)):
        lines += ["%s\t%s\t%s\t%s" % (kind, cell, check, escape(reason))
                  for (f, s, cell, check), reason in sorted(table.items()) if (f, s) == (file_name, sheet)]
    return lines


def _column_styles(table: ET.Element) -> list[tuple[int, str | None]]:
    spans = []
    for column in table.iter(q("table", "table-column")):
        count = int(column.get(q("table", "number-columns-repeated"), "1"))
        spans.append((count, column.get(q("table", "default-cell-style-name"))))
    return spans


def _style_of_column(spans: list[tuple[int, str | None]], col: int) -> str | None:
    start = 0
    for count, style in spans:
        if col < start + count:
            return style
        start += count
    return None


def _rows(table: ET.Element):
    """Yields each row element of the sheet, also those inside row groups and header rows."""
    for child in table:
        if child.tag == q("table", "table-row"):
            yield child
        elif child.tag in (q("table", "table-row-group"), q("table", "table-header-rows"), q("table", "table-rows")):
            yield from _rows(child)


def _sheet_lines(table: ET.Element, file_name: str, sheet: str, styles: Styles, null_date: dt.datetime) -> list[str]:
    lines: list[str] = []
    merges: list[str] = []
    spans = _column_styles(table)
    row = 0
    for row_element in _rows(table):
        row_repeat = int(row_element.get(q("table", "number-rows-repeated"), "1"))
        col = 0
        for cell in row_element:
            repeat = int(cell.get(q("table", "number-columns-repeated"), "1"))
            if cell.tag == q("table", "table-cell") and _has_content(cell):
                for r in range(row, row + row_repeat):
                    for c in range(col, col + repeat):
                        lines.extend(_cell_lines(cell, r, c, file_name, sheet, styles, spans, null_date))
                        merges.extend(_merge_of(cell, r, c))
            col += repeat
        row += row_repeat
    return lines + ["merge\t" + m for m in merges]


def _has_content(cell: ET.Element) -> bool:
    return any(cell.get(key) is not None for key in _CONTENT_KEYS)


_CONTENT_KEYS = [q("office", "value-type"), q("table", "formula"), q("table", "number-columns-spanned"),
                 q("table", "number-rows-spanned")]


def _merge_of(cell: ET.Element, row: int, col: int) -> list[str]:
    cols = int(cell.get(q("table", "number-columns-spanned"), "1"))
    rows = int(cell.get(q("table", "number-rows-spanned"), "1"))
    if cols == 1 and rows == 1:
        return []
    return ["%s:%s" % (a1(row, col), a1(row + rows - 1, col + cols - 1))]


def _cell_lines(cell, row, col, file_name, sheet, styles, spans, null_date) -> list[str]:
    value = value_fact(cell, null_date)
    formula = cell.get(q("table", "formula"))
    if value is None and formula is None:
        return []
    address = a1(row, col)
    lines = []
    if value is not None:
        lines.append("cell\t%s\t%s\t%s" % (address, value[0], escape(value[1])))
    if formula is not None:
        converted = convert_formula(formula)
        if value is not None and value[0] == "e" and converted == value[1]:
            pass  # an error constant: LibreOffice has no error cells without a formula
        elif value is not None and value[0] == "n" and converted in ("TRUE", "FALSE"):
            pass  # a boolean constant, which LibreOffice holds as =TRUE() or =FALSE()
        elif converted is None:
            lines.append("noformula\t%s\t%s" % (address, escape("cannot convert " + formula)))
        else:
            lines.append("formula\t%s\t%s" % (address, escape(converted)))
    href = find_link(cell)
    if href is not None:
        kind, target = link_fact(href)
        lines.append("link\t%s\t%s\t%s" % (address, kind, escape(target)))
    if value is not None and value[0] in "nd":
        kind = styles.kind(cell.get(q("table", "style-name")) or _style_of_column(spans, col))
        if kind is not None:
            lines.append("format\t%s\t%s" % (address, kind))
    if formula is not None and _VOLATILE.search(formula):
        lines.append("except\t%s\tvalue\tLibreOffice recalculates volatile functions on load" % address)
    return lines


# ---------------------------------------------------------------- driver

PROFILE = """<?xml version="1.0" encoding="UTF-8"?>
<oor:items xmlns:oor="http://openoffice.org/2001/registry" xmlns:xs="http://www.w3.org/2001/XMLSchema"
 xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">
<item oor:path="/org.openoffice.Office.Calc/Formula/Load"><prop oor:name="OOXMLRecalcMode" oor:op="fuse">
<value>1</value></prop></item>
</oor:items>
"""


def convert_all(files: list[Path], work: Path) -> None:
    """One LibreOffice run for all files, with a private profile that never recalculates on load."""
    profile = work / "profile"
    (profile / "user").mkdir(parents=True)
    (profile / "user" / "registrymodifications.xcu").write_text(PROFILE, encoding="utf-8")
    command = ["soffice", "-env:UserInstallation=" + profile.as_uri(), "--headless", "--convert-to", "fods",
               "--outdir", str(work)] + [str(f) for f in files]
    subprocess.run(command, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("files", nargs="*", type=Path)
    parser.add_argument("--default", action="store_true", help="the committed selection of shared fixtures")
    parser.add_argument("--out", type=Path, default=REPO / "tests" / "fixtures" / "xlsx_oracle")
    args = parser.parse_args()
    files = list(args.files) + ([SHARED / f for f in DEFAULT_FILES] if args.default else [])
    if not files:
        parser.error("no workbooks given")
    if shutil.which("soffice") is None:
        print("soffice (LibreOffice) is not installed", file=sys.stderr)
        return 1
    args.out.mkdir(parents=True, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="lo_oracle_") as tmp:
        work = Path(tmp)
        convert_all(files, work)
        failed = 0
        for f in files:
            fods = work / (f.stem + ".fods")
            if not fods.exists():
                print("LibreOffice could not convert %s" % f, file=sys.stderr)
                failed += 1
                continue
            header = ["# Generated by scripts/oracle/lo_expectations.py from LibreOffice's reading of %s;" % f.name,
                      "# regenerate with that script, never edit by hand (exceptions live in the script)."]
            lines = header + describe(fods, f.name)
            (args.out / (f.name + ".txt")).write_text("\n".join(lines) + "\n", encoding="utf-8")
            print("wrote %s (%d lines)" % (args.out / (f.name + ".txt"), len(lines)))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

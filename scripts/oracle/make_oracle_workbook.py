#!/usr/bin/env python3
"""Writes tests/fixtures/xlsx_oracle/workbooks/oracle_kinds.xlsx: a small hand-made workbook with what
the shared fixtures lack (percentages, fixed decimals, booleans, cross-sheet and absolute formulas,
array constants, a sheet-scoped name). Standard library only; run it, then lo_expectations.py on the
result:  python3 scripts/oracle/make_oracle_workbook.py
         python3 scripts/oracle/lo_expectations.py tests/fixtures/xlsx_oracle/workbooks/oracle_kinds.xlsx
"""
import zipfile
from pathlib import Path

OUT = Path(__file__).resolve().parents[2] / "tests" / "fixtures" / "xlsx_oracle" / "workbooks" / "oracle_kinds.xlsx"
MAIN = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"

PARTS = {
    "[Content_Types].xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/worksheets/sheet2.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
</Types>""",
    "_rels/.rels": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="%s/officeDocument" Target="xl/workbook.xml"/></Relationships>""" % REL,
    "xl/_rels/workbook.xml.rels": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="%s/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="%s/worksheet" Target="worksheets/sheet2.xml"/>
<Relationship Id="rId3" Type="%s/styles" Target="styles.xml"/></Relationships>""" % (REL, REL, REL),
    "xl/workbook.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="%s" xmlns:r="%s"><sheets>
<sheet name="Kinds" sheetId="1" r:id="rId1"/><sheet name="Other Sheet" sheetId="2" r:id="rId2"/></sheets>
<definedNames><definedName name="Rates">Kinds!$A$1:$A$3</definedName>
<definedName name="Local" localSheetId="1">'Other Sheet'!$B$2</definedName>
<definedName name="_xlnm.Print_Area" localSheetId="0">Kinds!$A$1:$C$10</definedName></definedNames>
</workbook>""" % (MAIN, REL),
    "xl/styles.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="%s"><numFmts count="2"><numFmt numFmtId="164" formatCode="#,##0.000"/>
<numFmt numFmtId="165" formatCode="0.0%%"/></numFmts>
<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>
<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="7"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>
<xf numFmtId="9" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="165" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="14" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>
<xf numFmtId="22" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs>
</styleSheet>""" % MAIN,
    "xl/worksheets/sheet1.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="%s"><sheetData>
<row r="1"><c r="A1" s="1"><v>0.25</v></c><c r="B1" s="2"><v>0.1234</v></c><c r="C1" s="3"><v>3.14159</v></c></row>
<row r="2"><c r="A2" s="4"><v>1234.5678</v></c><c r="B2" s="5"><v>45000</v></c><c r="C2" s="6"><v>45000.75</v></c></row>
<row r="3"><c r="A3" t="b"><v>1</v></c><c r="B3" t="b"><f>A1&gt;1</f><v>0</v></c><c r="C3" t="str"><f>"a;b"&amp;'Other Sheet'!A1</f><v>a;bx</v></c></row>
<row r="4"><c r="A4"><f>SUM($A$1:B$2)</f><v>46236.6212</v></c><c r="B4"><f>'Other Sheet'!A1:A2 'Other Sheet'!A2:B2</f><v>2</v></c>
<c r="C4"><f>SUM({1,2;3,4})</f><v>10</v></c></row>
<row r="5"><c r="A5"><f>IF(A3,ROUND(C1,2),-1)</f><v>3.14</v></c><c r="B5"><f>SUM(Rates)*2%%</f><v>0.005</v></c>
<c r="C5"><f>Kinds!$A$1+Local</f><v>2.25</v></c></row>
<row r="6"><c r="A6" t="e"><v>#N/A</v></c><c r="B6" t="s"><v>0</v></c></row>
</sheetData><mergeCells count="1"><mergeCell ref="A8:C9"/></mergeCells></worksheet>""" % MAIN,
    "xl/worksheets/sheet2.xml": """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<worksheet xmlns="%s"><sheetData>
<row r="1"><c r="A1" t="inlineStr"><is><t>x</t></is></c></row>
<row r="2"><c r="A2"><v>2</v></c><c r="B2"><v>2</v></c></row>
</sheetData></worksheet>""" % MAIN,
}


def main() -> None:
    OUT.parent.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(OUT, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in PARTS.items():
            z.writestr(zipfile.ZipInfo(name, (2024, 1, 1, 0, 0, 0)), text)
    print("wrote", OUT)


if __name__ == "__main__":
    main()

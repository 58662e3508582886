// A small workbook whose conditional formats live partly or wholly in the
// worksheet's 2010 extension, as a crossword template holds them: shared by
// the reader's round trip and the engine's tests of edits before a save.
#pragma once

#include <string>

#include "xlsx_test_util.h"

namespace tabloom::io::xlsx::testing {

// The grid: a data bar with its 2007 rule and the extension's border, axis
// and negative-bar colours; a rule over the Key sheet and three icon sets
// the 2007 list lacks, in the extension alone.
inline constexpr const char* kCfExtensionGrid =
    R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:x14="http://schemas.microsoft.com/office/spreadsheetml/2009/9/main" )"
    R"(xmlns:xm="http://schemas.microsoft.com/office/excel/2006/main"><sheetData>)"
    R"(<row r="1"><c r="A1"><v>1</v></c><c r="D1"><v>-2</v></c></row>)"
    R"(<row r="2"><c r="A2"><v>5</v></c><c r="D2"><v>3</v></c></row>)"
    R"(<row r="3"><c r="A3"><v>9</v></c><c r="D3"><v>7</v></c></row></sheetData>)"
    R"(<conditionalFormatting sqref="D1:D5"><cfRule type="dataBar" priority="2"><dataBar><cfvo type="min"/>)"
    R"(<cfvo type="max"/><color rgb="FF638EC6"/></dataBar><extLst><ext uri="{B025F937-C7B1-47D3-B67F-A62EFF666E3E}">)"
    R"(<x14:id>{BAR}</x14:id></ext></extLst></cfRule></conditionalFormatting>)"
    R"(<extLst><ext uri="{78C0D931-6437-407d-A8EE-F0AAD7539E65}"><x14:conditionalFormattings>)"
    R"(<x14:conditionalFormatting><x14:cfRule type="expression" priority="1" id="{GRID}"><xm:f>Key!B3="#"</xm:f>)"
    R"(<x14:dxf><fill><patternFill><bgColor rgb="FF000000"/></patternFill></fill></x14:dxf></x14:cfRule>)"
    R"(<xm:sqref>B3:C4</xm:sqref></x14:conditionalFormatting>)"
    R"(<x14:conditionalFormatting><x14:cfRule type="dataBar" id="{BAR}"><x14:dataBar minLength="0" maxLength="100" )"
    R"(border="1" negativeBarBorderColorSameAsPositive="0" axisPosition="middle"><x14:cfvo type="autoMin"/>)"
    R"(<x14:cfvo type="autoMax"/><x14:borderColor rgb="FF112233"/><x14:negativeFillColor rgb="FFAA0000"/>)"
    R"(<x14:negativeBorderColor rgb="FF00BB00"/><x14:axisColor rgb="FF0000CC"/></x14:dataBar></x14:cfRule>)"
    R"(<xm:sqref>D1:D5</xm:sqref></x14:conditionalFormatting>)"
    R"(<x14:conditionalFormatting><x14:cfRule type="iconSet" priority="3" id="{STARS}"><x14:iconSet iconSet="3Stars">)"
    R"(<x14:cfvo type="percent"><xm:f>0</xm:f></x14:cfvo><x14:cfvo type="percent" gte="0"><xm:f>33</xm:f></x14:cfvo>)"
    R"(<x14:cfvo type="percent"><xm:f>67</xm:f></x14:cfvo></x14:iconSet></x14:cfRule>)"
    R"(<xm:sqref>A1:A3</xm:sqref></x14:conditionalFormatting>)"
    R"(<x14:conditionalFormatting><x14:cfRule type="iconSet" priority="4" id="{TRI}"><x14:iconSet iconSet="3Triangles">)"
    R"(<x14:cfvo type="percent"><xm:f>0</xm:f></x14:cfvo><x14:cfvo type="percent"><xm:f>33</xm:f></x14:cfvo>)"
    R"(<x14:cfvo type="percent"><xm:f>67</xm:f></x14:cfvo></x14:iconSet></x14:cfRule>)"
    R"(<xm:sqref>E1:E3</xm:sqref></x14:conditionalFormatting>)"
    R"(<x14:conditionalFormatting><x14:cfRule type="iconSet" priority="5" id="{BOX}"><x14:iconSet iconSet="5Boxes">)"
    R"(<x14:cfvo type="percent"><xm:f>0</xm:f></x14:cfvo><x14:cfvo type="percent"><xm:f>20</xm:f></x14:cfvo>)"
    R"(<x14:cfvo type="percent"><xm:f>40</xm:f></x14:cfvo><x14:cfvo type="percent"><xm:f>60</xm:f></x14:cfvo>)"
    R"(<x14:cfvo type="percent"><xm:f>80</xm:f></x14:cfvo></x14:iconSet></x14:cfRule>)"
    R"(<xm:sqref>F1:F3</xm:sqref></x14:conditionalFormatting>)"
    R"(</x14:conditionalFormattings></ext></extLst></worksheet>)";

// Grid and Key, the grid coloured through the extension.
inline std::string cf_extension_package() {
  WorkbookParts book;
  book.sheets = {{"Grid", kCfExtensionGrid},
                 {"Key", R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)"
                         R"(<row r="3"><c r="B3" t="inlineStr"><is><t>#</t></is></c></row></sheetData></worksheet>)"}};
  return workbook_package(book);
}

}  // namespace tabloom::io::xlsx::testing

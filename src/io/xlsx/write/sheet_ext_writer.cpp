// The worksheet's extension list: the extension records kept from the file
// the sheet was read from, the solid data bars, then one sparkline group per
// sparkline.
#include "formula/printer.h"
#include "io/xlsx/internal/styles_writer.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"
#include "io/xlsx/write/internal/worksheet_elements.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Appends the `extLst` element of a worksheet, or nothing when there is no record to put in it.
// write_sheet_ext_list opens the sparkline `ext` and declares the x14 and xm prefixes there;
// write_sparkline_group then appends one group at a time and relies on both prefixes being in
// scope. Text goes straight to the end of the caller's string, so the calls must come in document
// order.
constexpr std::string_view kSparklineExtUri = "{05C60535-1F16-4fd2-B633-F4F36F0B64E0}";
constexpr std::string_view kX14Ns = "http://schemas.microsoft.com/office/spreadsheetml/2009/9/main";
constexpr std::string_view kXmNs = "http://schemas.microsoft.com/office/excel/2006/main";
constexpr std::string_view kAutoSparklineColor = "rgb=\"FF376092\"";

void write_sparkline_group(std::string& out, const model::Sparkline& sparkline, std::string_view sheet_name) {
  out += "<x14:sparklineGroup displayEmptyCellsAs=\"gap\"";
  // Any other kind gets no `type`, which the format reads as a line sparkline; WinLoss is called
  // "stacked" in the file.
  if (sparkline.kind == model::SparklineKind::Column) out += " type=\"column\"";
  if (sparkline.kind == model::SparklineKind::WinLoss) out += " type=\"stacked\"";
  if (sparkline.markers) out += " markers=\"1\"";
  out += "><x14:colorSeries ";
  if (sparkline.color.kind == model::ColorKind::Auto) {
    out += kAutoSparklineColor;
  } else {
    out += write_color_attrs(sparkline.color);
  }
  out += "/><x14:sparklines><x14:sparkline><xm:f>";
  // A source that already holds a '!' names its sheet and is kept as it is; "B2:F2" gets the
  // quoted name of this sheet and a '!' in front.
  if (sparkline.source.find('!') != std::string::npos) {
    package::push_xml_escaped_text(out, sparkline.source);
  } else {
    package::push_xml_escaped_text(out, formula::quote_sheet_name(sheet_name) + "!" + sparkline.source);
  }
  out += "</xm:f><xm:sqref>";
  out += sparkline.cell.to_a1();
  out += "</xm:sqref></x14:sparkline></x14:sparklines></x14:sparklineGroup>";
}

}  // namespace

void write_sheet_ext_list(std::string& out, const model::Sheet& sheet, std::string_view kept_records) {
  const std::string data_bars = write_cf_extension(sheet);
  if (kept_records.empty() && data_bars.empty() && sheet.sparklines.empty()) return;
  out += "<extLst>";
  // Kept records go in unescaped, so they must already be complete `ext` elements.
  out += kept_records;
  out += data_bars;
  if (!sheet.sparklines.empty()) {
    out += "<ext uri=\"";
    out += kSparklineExtUri;
    out += "\" xmlns:x14=\"";
    out += kX14Ns;
    out += "\"><x14:sparklineGroups xmlns:xm=\"";
    out += kXmNs;
    out += "\">";
    for (const model::Sparkline& sparkline : sheet.sparklines)
      write_sparkline_group(out, sparkline, sheet.name);
    out += "</x14:sparklineGroups></ext>";
  }
  out += "</extLst>";
}

}  // namespace tabloom::io::xlsx

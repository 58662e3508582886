// Appenders shared by the chart part and series writers.
#include "io/xlsx/chart/internal/chart_xml.h"

#include <algorithm>
#include <cmath>

#include "core/unicode.h"
#include "io/xlsx/drawing/internal/drawing_color.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

// Small appenders that add one chart element to the end of a string the caller owns, plus helpers
// that turn model values into what those elements hold. The val appenders share one shape, an
// empty element in the c namespace with a single attribute, and differ in how the value is
// formatted. The caller is responsible for the order of the elements.
void push_chart_val(std::string& out, std::string_view name, std::string_view value) {
  out += "<c:";
  out += name;
  package::push_xml_attr(out, "val", value);
  out += "/>";
}

void push_chart_val_u64(std::string& out, std::string_view name, std::uint64_t value) {
  out += "<c:";
  out += name;
  package::push_xml_attr_u64(out, "val", value);
  out += "/>";
}

void push_chart_val_bool(std::string& out, std::string_view name, bool value) {
  push_chart_val(out, name, value ? "1" : "0");
}

void push_chart_val_number(std::string& out, std::string_view name, double value) {
  out += "<c:";
  out += name;
  package::push_xml_attr_number(out, "val", value);
  out += "/>";
}

// The limit counts characters, not bytes. A code point takes at least one byte, so a short enough
// byte length settles it without decoding; 300 bytes of three-byte characters are decoded, counted
// as 100 and fit.
bool chart_format_code_fits(std::string_view code) {
  if (code.size() < kMaxChartFormatCodeChars) return true;
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < code.size(); ++chars) core::decode_utf8(code, pos);
  return chars < kMaxChartFormatCodeChars;
}

void push_unlinked_number_format(std::string& out, std::string_view code) {
  out += "<c:numFmt";
  package::push_xml_attr(out, "formatCode", code);
  out += " sourceLinked=\"0\"/>";
}

std::optional<std::string> chart_color_element(const std::optional<model::Color>& color,
                                               const model::Workbook& workbook) {
  if (!color) return std::nullopt;
  return rgb_hex_of_color(*color, workbook.theme);
}

// A point is 12700 EMU and fractions are cut off: 2.25 points give 28575. The cap equals 1584
// points.
std::int64_t chart_line_width_emu(float points) {
  constexpr double kMaxEmu = 20'116'800.0;
  const double emu = std::trunc(static_cast<double>(points) * 12'700.0);
  // Written as a negated comparison so that NaN, like zero and negative widths, gives 0 and
  // doesn't reach the cast.
  if (!(emu > 0.0)) return 0;
  return static_cast<std::int64_t>(std::min(emu, kMaxEmu));
}

std::string_view legend_position_name(model::LegendPos pos) {
  switch (pos) {
    case model::LegendPos::Bottom:
      return "b";
    case model::LegendPos::Top:
      return "t";
    case model::LegendPos::Left:
      return "l";
    case model::LegendPos::Right:
    case model::LegendPos::None:
      break;
  }
  return "r";
}

}  // namespace tabloom::io::xlsx

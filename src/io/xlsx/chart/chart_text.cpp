// Chart titles and text properties.
#include "io/xlsx/chart/chart_text.h"

#include <cmath>

#include "package/xml/text.h"

namespace tabloom::io::xlsx {

// Both functions build their XML by appending to one string, and the title writer closes its
// element with whatever the text style function returns. That is an empty string for a default
// style, so such a title carries no c:txPr.
std::string text_style_properties(const model::ChartTextStyle& style) {
  if (style.is_default()) return {};
  std::string out = "<c:txPr><a:bodyPr/><a:lstStyle/><a:p><a:pPr><a:defRPr";
  // A size that is unset, not finite or out of range drops only this attribute; 10.5 points gives
  // sz="1050".
  if (style.size && std::isfinite(*style.size) && *style.size >= 1.0f && *style.size <= 400.0f) {
    // Hundredths of a point, halves away from zero.
    package::push_xml_attr_u64(out, "sz", static_cast<std::uint64_t>(std::round(*style.size * 100.0)));
  }
  // Unset writes nothing, while an explicit false writes "0".
  if (style.bold) out += *style.bold ? " b=\"1\"" : " b=\"0\"";
  if (style.italic) out += *style.italic ? " i=\"1\"" : " i=\"0\"";
  if (style.caps) out += " cap=\"all\"";
  out += "/></a:pPr><a:endParaRPr/></a:p></c:txPr>";
  return out;
}

std::string write_chart_title(std::string_view text, const model::ChartTextStyle& style) {
  std::string out = "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/>";
  // Runs at least once, so empty text still gives one paragraph, and "A\n" gives two, the second
  // empty.
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    out += "<a:p><a:pPr><a:defRPr/></a:pPr><a:r><a:t>";
    package::push_xml_escaped_text(out,
                                   text.substr(start, end == std::string_view::npos ? end : end - start));
    out += "</a:t></a:r></a:p>";
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  out += "</c:rich></c:tx><c:overlay val=\"0\"/>";
  out += text_style_properties(style);
  out += "</c:title>";
  return out;
}

}  // namespace tabloom::io::xlsx

// Chart titles and text properties.
#include "io/xlsx/chart/internal/chart_text.h"

#include <cmath>

#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace chart_text_writing {
namespace {

// <a:defRPr/> with the style's size, bold, italic and caps.
void push_default_run_properties(std::string& out, const model::ChartTextStyle& style) {
  out += "<a:defRPr";
  if (style.size && std::isfinite(*style.size) && *style.size >= 1.0f && *style.size <= 400.0f) {
    // Hundredths of a point, halves away from zero.
    package::push_xml_attr_u64(out, "sz", static_cast<std::uint64_t>(std::round(*style.size * 100.0)));
  }
  if (style.bold) out += *style.bold ? " b=\"1\"" : " b=\"0\"";
  if (style.italic) out += *style.italic ? " i=\"1\"" : " i=\"0\"";
  if (style.caps) out += " cap=\"all\"";
  out += "/>";
}

}  // namespace
}  // namespace chart_text_writing

std::string text_style_properties(const model::ChartTextStyle& style) {
  return text_properties(style, std::nullopt);
}

std::string text_properties(const model::ChartTextStyle& style, std::optional<std::int64_t> rotation) {
  using namespace chart_text_writing;
  if (style.is_default() && !rotation) return {};
  std::string out = "<c:txPr><a:bodyPr";
  if (rotation) out += " rot=\"" + std::to_string(*rotation) + '"';
  out += "/><a:lstStyle/><a:p><a:pPr>";
  push_default_run_properties(out, style);
  out += "</a:pPr><a:endParaRPr/></a:p></c:txPr>";
  return out;
}

std::string write_chart_title(std::string_view text, const model::ChartTextStyle& style) {
  using namespace chart_text_writing;
  std::string out = "<c:title><c:tx><c:rich><a:bodyPr/><a:lstStyle/>";
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find('\n', start);
    // The paragraphs carry the style too: applications take a rich title's
    // look from its paragraphs, not from c:txPr.
    out += "<a:p><a:pPr>";
    push_default_run_properties(out, style);
    out += "</a:pPr><a:r><a:t>";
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

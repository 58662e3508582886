// The InkML document of one stroke: a fixed context of X, Y and optional
// pressure channels at 1000 units per centimetre, the brush with the
// program's own tool and order properties, and the trace of explicit values.
#include <charconv>
#include <cmath>
#include <string_view>

#include "io/xlsx/ink/internal/inkml.h"
#include "model/theme.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Builds the document by appending to one string in element order, so the sequence of appends is
// the element sequence. write_inkml_document first tests the style and the counts, then has
// trace_text format every point before any markup is made; one coordinate out of range thus drops
// the whole stroke. The push helpers append to the caller's string and keep no state of their own.
// What is written here mirrors what read_inkml_document accepts, so names, channel order and
// references have to change on both sides together.
constexpr double kMaxTraceValue = 2'147'483'647.0;

// Shortest round-trip form, never in exponent form ("0.05", "1").
void push_float(std::string& out, float v) {
  // 64 bytes hold any finite float in fixed form: the largest has 39 digits, the smallest ones
  // about 50 characters with their leading zeros.
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  out.append(buf, r.ptr);
}

// Name and value go in unescaped, so a caller may pass only text without quotes, ampersands or
// angle brackets.
void push_brush_property(std::string& out, std::string_view name, std::string_view value) {
  out += "<inkml:brushProperty name=\"";
  out += name;
  out += "\" value=\"";
  out += value;
  out += "\"/>";
}

void push_float_property(std::string& out, std::string_view name, float value) {
  std::string text;
  push_float(text, value);
  push_brush_property(out, name, text);
}

// These are the marks read_tool looks for. A pen needs none, because a brush without a tip and
// without a tool name reads back as a pen.
std::string_view tool_properties(model::InkTool tool) {
  switch (tool) {
    case model::InkTool::Pen:
      return {};
    case model::InkTool::Pencil:
      return R"(<inkml:brushProperty name="inkEffects" value="pencil"/>)"
             R"(<inkml:brushProperty name="ignorePressure" value="1"/>)";
    case model::InkTool::Highlighter:
      return R"(<inkml:brushProperty name="tip" value="rectangle"/>)"
             R"(<inkml:brushProperty name="rasterOp" value="maskPen"/>)"
             R"(<inkml:brushProperty name="ignorePressure" value="1"/>)";
    case model::InkTool::FountainPen:
      return R"(<inkml:brushProperty name="tabloomTool" value="fountainPen"/>)";
    case model::InkTool::BrushPen:
      return R"(<inkml:brushProperty name="tabloomTool" value="brushPen"/>)";
  }
  return {};
}

// "#RRGGBB"; a literal colour does not look at the theme.
std::string brush_color_text(model::RgbTriple color) {
  static const model::Theme kUnusedTheme;
  return model::Color::rgb(color.r, color.g, color.b).to_hex(kUnusedTheme).value_or("#000000");
}

// A coordinate in 1/1000 cm as a whole number ("-0" for a value that rounds
// to zero from below); false when it does not fit a signed 32-bit value.
bool push_trace_value(std::string& out, double px) {
  // The factor 1000 has to equal the resolution declared for X and Y below. A coordinate of
  // exactly kInkmlPixelsPerCm pixels is one centimetre and comes out as 1000.
  const double units = std::round(px / kInkmlPixelsPerCm * 1000.0);
  // NaN fails every comparison, so the range test alone would let it through.
  if (!std::isfinite(units) || std::fabs(units) > kMaxTraceValue) return false;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, units, std::chars_format::fixed, 0);
  out.append(buf, r.ptr);
  return true;
}

std::optional<std::string> trace_text(const model::InkStyle& style, std::span<const model::InkPoint> points) {
  std::string out;
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ',';
    // In InkML "!" marks an explicit value rather than a difference from the previous point. Two
    // points with pressure give "!1000 !2000 !500,!1010 !2005 !510".
    out += '!';
    if (!push_trace_value(out, points[i].x)) return std::nullopt;
    out += " !";
    if (!push_trace_value(out, points[i].y)) return std::nullopt;
    if (i < style.pressure.size()) {
      out += " !";
      package::push_decimal_u64(out, style.pressure[i]);
    }
  }
  return out;
}

}  // namespace

std::optional<std::string> write_inkml_document(const model::InkStyle& style, model::RgbTriple color,
                                                std::span<const model::InkPoint> points) {
  // A document the reader would refuse is not written at all.
  if (!ink_style_writable(style)) return std::nullopt;
  if (points.size() < model::kMinInkPoints || points.size() > model::kMaxInkPoints) return std::nullopt;
  const bool with_pressure = !style.pressure.empty();
  // The channels are declared once for the whole trace, so either every point has a pressure or
  // none has.
  if (with_pressure && style.pressure.size() != points.size()) return std::nullopt;
  std::optional<std::string> trace = trace_text(style, points);
  if (!trace) return std::nullopt;

  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  out +=
      "<inkml:ink xmlns:inkml=\"http://www.w3.org/2003/InkML\"><inkml:definitions><inkml:context "
      "xml:id=\"ctx\">"
      "<inkml:inkSource xml:id=\"source\"><inkml:traceFormat>"
      "<inkml:channel name=\"X\" type=\"integer\"/><inkml:channel name=\"Y\" type=\"integer\"/>";
  // F has to follow X and Y: read_channels accepts no other order.
  if (with_pressure) out += "<inkml:channel name=\"F\" type=\"integer\" min=\"0\" max=\"32767\"/>";
  out +=
      "</inkml:traceFormat><inkml:channelProperties>"
      "<inkml:channelProperty channel=\"X\" name=\"resolution\" value=\"1000\"/>"
      "<inkml:channelProperty channel=\"Y\" name=\"resolution\" value=\"1000\"/>";
  if (with_pressure) out += "<inkml:channelProperty channel=\"F\" name=\"resolution\" value=\"1\"/>";
  out += "</inkml:channelProperties></inkml:inkSource></inkml:context><inkml:brush xml:id=\"brush\">";

  out += "<inkml:brushProperty name=\"width\" value=\"";
  push_float(out, style.width_cm);
  out += "\" units=\"cm\"/><inkml:brushProperty name=\"height\" value=\"";
  push_float(out, style.height_cm);
  out += "\" units=\"cm\"/>";
  push_brush_property(out, "color", brush_color_text(color));
  // The tool's marks must come before the effect, since the reader takes the first inkEffects
  // property. With the effect first, a pencil that has one would read back as a pen.
  out += tool_properties(style.tool);
  if (style.effect) push_brush_property(out, "inkEffects", model::variant_name(*style.effect));
  push_float_property(out, "anchorX", style.anchor.first);
  push_float_property(out, "anchorY", style.anchor.second);
  push_float_property(out, "scaleFactor", style.scale);
  std::string order;
  package::push_decimal_u64(order, style.order);
  push_brush_property(out, "tabloomOrder", order);

  // Both references repeat the xml:id values above; the reader refuses a trace whose references do
  // not match them.
  out += "</inkml:brush></inkml:definitions><inkml:trace contextRef=\"#ctx\" brushRef=\"#brush\">";
  out += *trace;
  out += "</inkml:trace></inkml:ink>";
  return out;
}

}  // namespace tabloom::io::xlsx

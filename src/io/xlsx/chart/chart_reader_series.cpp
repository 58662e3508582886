// The series of a classic chart part: name, colour, data sources (reference
// formulas and array literals), data labels, trend lines and error bars.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "io/xlsx/chart/internal/chart_reader_parts.h"
#include "io/xlsx/drawing/internal/drawing_color.h"
#include "package/xml/number.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx::chart_read {

namespace {

// Literal points at this index or beyond are dropped, so that one point with
// a huge idx cannot blow a literal up into millions of empty items.
constexpr std::uint32_t kMaxLiteralPoints = 100'000;
// What a literal point that is missing or unusable becomes: an item the
// chart resolves to a gap, so the points after it keep their places.
constexpr std::string_view kNumberGap = "#N/A";
constexpr std::string_view kTextGap = "\"\"";

constexpr double kEmuPerPoint = 12'700.0;

constexpr std::array<std::pair<std::string_view, model::LineDash>, 11> kDashNames{{
    {"solid", model::LineDash::Solid},
    {"dot", model::LineDash::Dot},
    {"dash", model::LineDash::Dash},
    {"lgDash", model::LineDash::LgDash},
    {"dashDot", model::LineDash::DashDot},
    {"lgDashDot", model::LineDash::LgDashDot},
    {"lgDashDotDot", model::LineDash::LgDashDotDot},
    {"sysDash", model::LineDash::SysDash},
    {"sysDot", model::LineDash::SysDot},
    {"sysDashDot", model::LineDash::SysDashDot},
    {"sysDashDotDot", model::LineDash::SysDashDotDot},
}};

constexpr std::array<std::pair<std::string_view, model::LabelPosition>, 8> kLabelPositions{{
    {"b", model::LabelPosition::Bottom},
    {"ctr", model::LabelPosition::Center},
    {"inBase", model::LabelPosition::InBase},
    {"inEnd", model::LabelPosition::InEnd},
    {"l", model::LabelPosition::Left},
    {"outEnd", model::LabelPosition::OutEnd},
    {"r", model::LabelPosition::Right},
    {"t", model::LabelPosition::Top},
}};

std::optional<std::string> reference_formula(const XmlElement& source) {
  for (const std::string_view kind : {"numRef", "strRef", "multiLvlStrRef"}) {
    const XmlElement* f = source.child_path({kind, "f"});
    if (f != nullptr) return normalize_series_ref(f->text);
  }
  return std::nullopt;
}

// A number point in its canonical form when it reads as a finite number; a
// gap otherwise, since one item the formula parser refuses would spoil them all.
std::string number_item(std::string_view text) {
  const auto value = package::parse_xml_f64(text);
  return value ? package::format_xml_number(*value) : std::string(kNumberGap);
}

std::string text_item(std::string_view text) {
  std::string item = "\"";
  for (const char c : text) {
    if (c == '"') item += '"';
    item += c;
  }
  item += '"';
  return item;
}

// {a,b,...} of a c:numLit or c:strLit with every point at its own idx: a
// point without a value, or missing from the numbering up to ptCount, is a
// gap rather than a reason for the later points to move up.
std::string literal_text(const XmlElement& literal, bool numbers) {
  std::vector<std::optional<std::string>> items;
  std::uint32_t next = 0;
  for (const XmlElement& point : literal.children_named("pt")) {
    const std::uint32_t index = point.attr_u32("idx").value_or(next);
    next = index < kMaxLiteralPoints ? index + 1 : kMaxLiteralPoints;
    const XmlElement* value = point.child("v");
    if (value == nullptr || index >= kMaxLiteralPoints) continue;
    if (items.size() <= index) items.resize(index + 1);
    if (!items[index]) items[index] = numbers ? number_item(value->text) : text_item(value->text);
  }
  if (const auto count = val_of(literal.child("ptCount"))) {
    const std::uint32_t declared = std::min(package::parse_xml_u32(*count).value_or(0), kMaxLiteralPoints);
    if (declared > items.size()) items.resize(declared);
  }
  // No points at all: no data, which the model writes as the empty text
  // ("{}" is no formula and would resolve to one gap).
  if (items.empty()) return std::string();
  std::string text = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) text += ',';
    text += items[i] ? *items[i] : std::string(numbers ? kNumberGap : kTextGap);
  }
  text += '}';
  return text;
}

std::optional<model::Color> solid_fill_color(const XmlElement* parent) {
  const XmlElement* fill = parent == nullptr ? nullptr : parent->child("solidFill");
  return fill == nullptr ? std::nullopt : read_drawing_color(*fill);
}

// Colour, width in points and preset dash of c:spPr/a:ln, into a trend line
// or an error bar.
template <class Line>
void read_line_props(const XmlElement& owner, Line& out) {
  const XmlElement* line = owner.child_path({"spPr", "ln"});
  if (line == nullptr) return;
  out.color = solid_fill_color(line);
  if (const auto emu = line->attr_f64("w")) {
    const auto points = static_cast<float>(*emu / kEmuPerPoint);
    if (std::isfinite(points) && points >= 0.0f) out.width = points;
  }
  if (const auto dash = val_of(line->child("prstDash"))) {
    for (const auto& [name, value] : kDashNames) {
      if (name == *dash) out.dash = value;
    }
  }
}

std::optional<model::SeriesLabels> read_series_labels(const XmlElement& ser) {
  const XmlElement* labels = ser.child("dLbls");
  if (labels == nullptr) return std::nullopt;
  model::SeriesLabels out;
  const bool deleted = flag_child(*labels, "delete");
  if (const auto position = val_of(labels->child("dLblPos"))) {
    for (const auto& [name, value] : kLabelPositions) {
      if (name == *position) out.position = value;
    }
  }
  if (const XmlElement* body = labels->child_path({"txPr", "bodyPr"})) {
    if (const auto rot = body->attr_int("rot")) {
      out.rotation = static_cast<float>(std::clamp(static_cast<double>(*rot) / 60'000.0, -90.0, 90.0));
    }
  }
  if (!deleted) {
    out.value = flag_child(*labels, "showVal");
    out.series_name = flag_child(*labels, "showSerName");
    out.category_name = flag_child(*labels, "showCatName");
  }
  return out;
}

std::optional<model::Trendline> read_trendline(const XmlElement& element) {
  using Type = model::TrendlineKind::Type;
  model::Trendline out;
  const std::string_view type = val_of(element.child("trendlineType")).value_or("linear");
  if (type == "linear") {
    out.kind = model::TrendlineKind::plain(Type::Linear);
  } else if (type == "exp") {
    out.kind = model::TrendlineKind::plain(Type::Exponential);
  } else if (type == "log") {
    out.kind = model::TrendlineKind::plain(Type::Logarithmic);
  } else if (type == "power") {
    out.kind = model::TrendlineKind::plain(Type::Power);
  } else if (type == "poly") {
    const XmlElement* order = element.child("order");
    std::uint32_t value = order == nullptr ? 2 : order->attr_u32("val").value_or(2);
    if (value > 255) value = 2;
    out.kind =
        model::TrendlineKind::polynomial(static_cast<std::uint8_t>(std::clamp<std::uint32_t>(value, 2, 6)));
  } else if (type == "movingAvg") {
    const XmlElement* period = element.child("period");
    const std::uint32_t value = period == nullptr ? 2 : period->attr_u32("val").value_or(2);
    out.kind = model::TrendlineKind::moving_average(std::clamp<std::uint32_t>(value, 2, 255));
  } else {
    return std::nullopt;
  }
  if (const XmlElement* name = element.child("name")) out.name = name->text;
  out.forward = std::max(number_child(element, "forward").value_or(0.0), 0.0);
  out.backward = std::max(number_child(element, "backward").value_or(0.0), 0.0);
  out.intercept = number_child(element, "intercept");
  out.display_equation = flag_child(element, "dispEq");
  out.display_r_squared = flag_child(element, "dispRSqr");
  read_line_props(element, out);
  return out;
}

std::optional<model::ErrorBars> read_error_bar(const XmlElement& element) {
  model::ErrorBars out;
  const auto amount = number_child(element, "val");
  const std::string_view type = val_of(element.child("errValType")).value_or("fixedVal");
  if (type == "fixedVal") {
    out.amount = model::ErrorAmount::fixed(amount.value_or(1.0));
  } else if (type == "percentage") {
    out.amount = model::ErrorAmount::percentage(amount.value_or(5.0));
  } else if (type == "stdDev") {
    out.amount = model::ErrorAmount::std_dev(amount.value_or(1.0));
  } else if (type == "stdErr") {
    out.amount = model::ErrorAmount::std_err();
  } else if (type == "cust") {
    out.amount = model::ErrorAmount::custom(read_data_source(element.child("plus")),
                                            read_data_source(element.child("minus")));
  } else {
    return std::nullopt;
  }
  out.direction =
      val_of(element.child("errDir")) == "x" ? model::ErrorBarDirection::X : model::ErrorBarDirection::Y;
  const auto sides = val_of(element.child("errBarType"));
  out.sides = sides == "plus"    ? model::ErrorBarSides::Plus
              : sides == "minus" ? model::ErrorBarSides::Minus
                                 : model::ErrorBarSides::Both;
  out.no_end_cap = flag_child(element, "noEndCap");
  read_line_props(element, out);
  return out;
}

std::optional<std::string> read_series_name(const XmlElement& ser) {
  const XmlElement* tx = ser.child("tx");
  if (tx == nullptr) return std::nullopt;
  if (const XmlElement* f = tx->child_path({"strRef", "f"})) return normalize_series_ref(f->text);
  if (const XmlElement* v = tx->child("v")) return v->text;
  return std::nullopt;
}

// The fill of the series' shape; for a series drawn as a line, the line's
// colour; else the colour of its markers.
std::optional<model::Color> read_series_color(const XmlElement& ser, bool drawn_as_line) {
  const XmlElement* shape = ser.child("spPr");
  if (auto color = solid_fill_color(shape)) return color;
  if (drawn_as_line) {
    if (auto color = solid_fill_color(shape == nullptr ? nullptr : shape->child("ln"))) return color;
  }
  return solid_fill_color(ser.child_path({"marker", "spPr"}));
}

// The outline of the series' shape, c:spPr/a:ln. A series drawn as a line
// is that line: its colour is the series' own, and its width counts only
// when it is not the width a series line is written with by default. A
// series whose points no line joins (the line has no fill) is its markers:
// their outline, c:marker/c:spPr/a:ln, is the series'.
void read_series_outline(const XmlElement& ser, bool drawn_as_line, model::Series& out) {
  constexpr double kSeriesLineEmu = 28575;
  const XmlElement* line = ser.child_path({"spPr", "ln"});
  const XmlElement* owner = &ser;
  if (line != nullptr && line->child("noFill") != nullptr) {
    owner = ser.child("marker");
    line = owner == nullptr ? nullptr : owner->child_path({"spPr", "ln"});
    drawn_as_line = false;
  }
  if (line == nullptr || line->child("noFill") != nullptr) return;
  struct {
    std::optional<model::Color> color;
    std::optional<float> width;
    std::optional<model::LineDash> dash;
  } props;
  read_line_props(*owner, props);
  if (!drawn_as_line) out.outline_color = props.color;
  if (!drawn_as_line || line->attr_f64("w") != std::optional<double>(kSeriesLineEmu)) out.outline_width = props.width;
  out.outline_dash = props.dash;
}

}  // namespace

std::string normalize_series_ref(std::string_view text) {
  std::string_view ref = core::trim_white_space(text);
  if (ref.starts_with('=')) ref.remove_prefix(1);
  constexpr std::string_view kSelf = "[0]!";
  if (ref.starts_with(kSelf) && ref.size() > kSelf.size()) {
    std::size_t pos = kSelf.size();
    const char32_t next = core::decode_utf8(ref, pos);
    if (core::is_alphabetic(next) || next == U'_' || next == U'\\') ref.remove_prefix(kSelf.size());
  }
  return std::string(ref);
}

std::optional<std::string> read_data_source(const XmlElement* source) {
  if (source == nullptr) return std::nullopt;
  if (auto formula = reference_formula(*source)) return formula;
  if (const XmlElement* numbers = source->child("numLit")) return literal_text(*numbers, true);
  if (const XmlElement* texts = source->child("strLit")) return literal_text(*texts, false);
  return std::nullopt;
}

model::Series read_chart_series(const XmlElement& ser, bool drawn_as_line) {
  model::Series out;
  out.name = read_series_name(ser);
  out.color = read_series_color(ser, drawn_as_line);
  read_series_outline(ser, drawn_as_line, out);
  out.label_number_format = read_label_number_format(ser.child("dLbls"));
  out.categories = read_data_source(ser.child("cat"));
  if (!out.categories) out.categories = read_data_source(ser.child("xVal"));
  auto values = read_data_source(ser.child("val"));
  if (!values) values = read_data_source(ser.child("yVal"));
  out.values = values.value_or(std::string());
  out.bubble_sizes = read_data_source(ser.child("bubbleSize"));
  out.smooth = flag_child(ser, "smooth");
  for (const XmlElement& element : ser.children_named("trendline")) {
    if (auto trendline = read_trendline(element)) out.trendlines.push_back(std::move(*trendline));
  }
  // At most one bar per direction: the first one wins.
  for (const XmlElement& element : ser.children_named("errBars")) {
    auto bar = read_error_bar(element);
    if (!bar) continue;
    const bool taken =
        std::any_of(out.error_bars.begin(), out.error_bars.end(),
                    [&](const model::ErrorBars& kept) { return kept.direction == bar->direction; });
    if (!taken) out.error_bars.push_back(std::move(*bar));
  }
  out.labels = read_series_labels(ser);
  return out;
}

}  // namespace tabloom::io::xlsx::chart_read

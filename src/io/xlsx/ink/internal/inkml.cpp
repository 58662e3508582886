// Reading InkML ink parts: the parts a package declares with the InkML
// content type, and one content part of a drawing read into an ink shape
// under the value rules a stroke must meet, which the writer's brush test
// shares so that every stroke written reads back.
#include "io/xlsx/ink/internal/inkml.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>

#include "core/unicode.h"
#include "io/xlsx/ink/internal/inkml_trace.h"
#include "model/drawing_names.h"
#include "package/opc/part_names.h"
#include "package/xml/number.h"

namespace tabloom::io::xlsx {

namespace {

// Reads a stroke in two stages. read_inkml_part_names collects the declared ink parts of a
// package; read_inkml then follows a contentPart's relationship id to a part, accepts it only if
// it is in that set, and parses it. read_inkml_document checks the structure, takes the style from
// read_brush and the points from parse_inkml_trace, and packs them into a shape, to which
// read_inkml adds the anchor and the key. Any failed step yields no shape rather than a partly
// filled one. The limits below serve both read_brush and ink_style_writable, so a change moves the
// reader and the writer together.
constexpr float kMinTipCm = 0.001f;
constexpr float kMaxTipCm = 100.0f;
constexpr float kMinTextureScale = 0.001f;
constexpr float kMaxTextureScale = 1000.0f;
constexpr float kMaxBrushAnchor = 100'000.0f;
// The 64-byte buffer in format_ink_path relies on this bound: the finer the resolution, the more
// zeros stand in front of the smallest coordinate's digits.
constexpr double kMaxResolution = 1'000'000'000.0;

bool tip_size_ok(float cm) { return std::isfinite(cm) && cm >= kMinTipCm && cm <= kMaxTipCm; }
bool scale_ok(float scale) { return std::isfinite(scale) && scale >= kMinTextureScale && scale <= kMaxTextureScale; }
bool brush_anchor_ok(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxBrushAnchor; }

// Strips every leading "#", so "#ctx" and "ctx" compare equal. The result is a view into the given
// text and lives no longer than that text.
std::string_view without_hashes(std::string_view text) {
  while (!text.empty() && text.front() == '#') text.remove_prefix(1);
  return text;
}

// A whole trimmed text as a finite 32-bit float; none for no text.
std::optional<float> parse_f32(std::optional<std::string_view> value) {
  if (!value) return std::nullopt;
  const std::string_view text = core::trim_white_space(*value);
  float v = 0.0f;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The number has to use up the text: " 0.05 " is accepted after trimming, while "0.05cm", "+1"
  // and an empty text are not. from_chars also understands "inf" and "nan", which the last test
  // turns away.
  if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The brush's property values by name; the first property of a name counts,
// and one without a value is absent.
class BrushProperties {
 public:
  explicit BrushProperties(const XmlElement& brush) : brush_(brush) {}
  std::optional<std::string_view> get(std::string_view name) const {
    for (const XmlElement& property : brush_.children_named("brushProperty")) {
      if (property.attr("name") == name) return property.attr("value");
    }
    return std::nullopt;
  }

 private:
  // Only a reference is kept, and get returns views into the element, so the brush element has to
  // outlive both this object and the values taken from it.
  const XmlElement& brush_;
};

// Units per centimetre (per unit for F) from channelProperties; the default
// for anything missing or out of range.
double channel_resolution(const XmlElement* properties, std::string_view channel, double fallback) {
  if (properties == nullptr) return fallback;
  for (const XmlElement& property : properties->children_named("channelProperty")) {
    // The first resolution entry of the channel decides. If its value is 0, negative, unreadable
    // or above the limit, the fallback is used and later entries are not tried.
    if (property.attr("channel") != channel || property.attr("name") != "resolution") continue;
    const std::optional<double> value = property.attr_f64("value");
    return value && *value > 0.0 && *value <= kMaxResolution ? *value : fallback;
  }
  return fallback;
}

// The channels X, Y and optionally F, in that order: whether F is there.
std::optional<bool> read_channels(const XmlElement& trace_format) {
  // The result has three states: none for an unusable format, false for X and Y alone, true with
  // F. Callers must test the optional before the bool inside it.
  std::vector<std::string_view> names;
  for (const XmlElement& channel : trace_format.children_named("channel")) {
    // A channel without a name is kept as an empty entry, so it takes up a place and fails the
    // comparison below instead of being skipped.
    names.push_back(channel.attr("name").value_or(std::string_view{}));
    // Stops at the fourth channel, since no longer list can be accepted.
    if (names.size() > 3) return std::nullopt;
  }
  if (names.size() < 2 || names[0] != "X" || names[1] != "Y") return std::nullopt;
  if (names.size() == 3 && names[2] != "F") return std::nullopt;
  return names.size() == 3;
}

// False for an effect the program does not know; "pencil" is the pencil
// tool's mark, not an effect.
bool read_effect(const BrushProperties& brush, std::optional<model::InkEffect>& effect) {
  effect.reset();
  const std::optional<std::string_view> value = brush.get("inkEffects");
  if (!value || *value == "pencil") return true;
  const auto& names = model::drawing_names::kInkEffect;
  const auto* found = std::find(names.begin(), names.end(), *value);
  if (found == names.end()) return false;
  // The position in the name table becomes the enum value, so kInkEffect has to list its names in
  // the order of InkEffect.
  effect = static_cast<model::InkEffect>(found - names.begin());
  return true;
}

std::optional<model::InkTool> read_tool(const BrushProperties& brush) {
  // The program's own tool name wins over the general marks, and an unknown one refuses the brush
  // instead of falling back to a pen.
  if (const auto own = brush.get("tabloomTool")) {
    if (*own == "fountainPen") return model::InkTool::FountainPen;
    if (*own == "brushPen") return model::InkTool::BrushPen;
    return std::nullopt;
  }
  const std::optional<std::string_view> tip = brush.get("tip");
  // The tip is tested before the pencil mark, so a rectangular tip with "pencil" is a highlighter.
  // Comparing an absent property with a text is simply false.
  if (tip == "rectangle") return model::InkTool::Highlighter;
  if (brush.get("inkEffects") == "pencil") return model::InkTool::Pencil;
  if (!tip || *tip == "ellipse") return model::InkTool::Pen;
  return std::nullopt;
}

// An optional float property: the default when absent, none when it breaks the rule.
std::optional<float> float_property(const BrushProperties& brush, std::string_view name, float fallback,
                                    bool (*valid)(float)) {
  const std::optional<std::string_view> text = brush.get(name);
  // Absent and broken are kept apart: a missing scaleFactor gives 1, while "0" or "abc" gives none
  // and so refuses the whole brush.
  if (!text) return fallback;
  const std::optional<float> value = parse_f32(text);
  if (!value || !valid(*value)) return std::nullopt;
  return value;
}

// The brush of a stroke without its key; none when a property breaks its rule.
std::optional<std::pair<model::InkStyle, model::Color>> read_brush(const XmlElement& brush_element) {
  const BrushProperties brush(brush_element);
  model::InkStyle style;
  const std::optional<float> width_cm = parse_f32(brush.get("width"));
  const std::optional<float> height_cm = parse_f32(brush.get("height"));
  // Unlike the anchor and the scale, the tip size has no default: both sides must be present and
  // within range.
  if (!width_cm || !height_cm || !tip_size_ok(*width_cm) || !tip_size_ok(*height_cm)) return std::nullopt;
  style.width_cm = *width_cm;
  style.height_cm = *height_cm;

  const std::optional<std::string_view> ignore_pressure = brush.get("ignorePressure");
  // ignorePressure and rasterOp are checked but not stored. The tool alone decides whether the
  // writer puts them out again.
  if (ignore_pressure && *ignore_pressure != "0" && *ignore_pressure != "1") return std::nullopt;
  const std::optional<std::string_view> raster_op = brush.get("rasterOp");
  if (raster_op && *raster_op != "maskPen") return std::nullopt;

  const std::optional<std::string_view> color_text = brush.get("color");
  const std::optional<model::Color> color =
      color_text ? model::parse_hex_color(without_hashes(*color_text)) : std::nullopt;
  if (!color) return std::nullopt;

  const auto tool = read_tool(brush);
  if (!read_effect(brush, style.effect) || !tool) return std::nullopt;
  style.tool = *tool;

  // Without this property the order keeps the default of InkStyle; one that is present but not a
  // 32-bit number refuses the brush.
  if (const auto order = brush.get("tabloomOrder")) {
    const std::optional<std::uint32_t> value = package::parse_xml_u32(*order);
    if (!value) return std::nullopt;
    style.order = *value;
  }
  const auto anchor_x = float_property(brush, "anchorX", 0.0f, brush_anchor_ok);
  const auto anchor_y = float_property(brush, "anchorY", 0.0f, brush_anchor_ok);
  const auto scale = float_property(brush, "scaleFactor", 1.0f, scale_ok);
  if (!anchor_x || !anchor_y || !scale) return std::nullopt;
  style.anchor = {*anchor_x, *anchor_y};
  style.scale = *scale;
  // Only the low 24 bits, red, green and blue, go into the stroke's colour.
  return std::pair{std::move(style), model::Color::from_rgb_value(color->value & 0xFFFFFF)};
}

// "x,y;x,y" with each coordinate in its shortest round-trip form, never in
// exponent form. Read coordinates lie between 3.7e-8 (one unit at the finest
// resolution) and 1e7 in magnitude, so the buffer always holds one.
std::string format_ink_path(const std::vector<model::InkPoint>& points) {
  // Points (1.5, 2) and (3, 4) become "1.5,2;3,4". This text is stored as the shape's text, from
  // which parse_ink_path later takes the points again.
  std::string out;
  char buf[64];
  for (std::size_t i = 0; i < points.size(); ++i) {
    if (i > 0) out += ';';
    auto r = std::to_chars(buf, buf + sizeof buf, points[i].x, std::chars_format::fixed);
    out.append(buf, r.ptr);
    out += ',';
    r = std::to_chars(buf, buf + sizeof buf, points[i].y, std::chars_format::fixed);
    out.append(buf, r.ptr);
  }
  return out;
}

// The stroke of an InkML document (the root element), without anchor and key.
std::optional<model::Shape> read_inkml_document(const XmlElement& root) {
  if (root.name != "ink") return std::nullopt;
  const XmlElement* definitions = root.child("definitions");
  const XmlElement* context = definitions ? definitions->child("context") : nullptr;
  const XmlElement* brush = definitions ? definitions->child("brush") : nullptr;
  const XmlElement* source = context ? context->child("inkSource") : nullptr;
  const XmlElement* trace_format = source ? source->child("traceFormat") : nullptr;
  // A trace format can only be found through definitions, context and inkSource, so testing it
  // covers those pointers as well; context and source are dereferenced below on the strength of
  // this test.
  if (!brush || !trace_format) return std::nullopt;
  const std::optional<bool> with_pressure = read_channels(*trace_format);
  if (!with_pressure) return std::nullopt;

  const XmlElement* trace = root.child("trace");
  if (!trace) return std::nullopt;
  const auto context_ref = trace->attr("contextRef");
  const auto brush_ref = trace->attr("brushRef");
  const auto context_id = context->attr("id");
  const auto brush_id = brush->attr("id");
  // One context and one brush are looked up, so the trace must refer to exactly these. Otherwise
  // its values would be read with channels or a brush that belong to something else.
  if (!context_ref || !brush_ref || !context_id || !brush_id || without_hashes(*context_ref) != *context_id ||
      without_hashes(*brush_ref) != *brush_id) {
    return std::nullopt;
  }

  auto brush_read = read_brush(*brush);
  if (!brush_read) return std::nullopt;
  // These names refer into brush_read and are not copies. The style is moved into the shape
  // further down, so everything that needs it, such as the tip width, has to come before that.
  auto& [style, color] = *brush_read;

  const XmlElement* properties = source->child("channelProperties");
  // Without channelProperties X and Y count 1000 units per centimetre, the same scale the writer
  // uses, and F counts single units.
  const InkmlResolutions resolutions{channel_resolution(properties, "X", 1000.0),
                                     channel_resolution(properties, "Y", 1000.0),
                                     channel_resolution(properties, "F", 1.0)};
  std::optional<InkmlTrace> points = parse_inkml_trace(trace->text, *with_pressure, resolutions);
  if (!points || points->points.size() < model::kMinInkPoints) return std::nullopt;

  model::Shape shape;
  shape.kind = model::ShapeKind::Ink;
  shape.text = format_ink_path(points->points);
  shape.line = color;
  // The red byte of the fill carries the width in whole pixels, which the vector form later uses
  // as its line width. A tip that rounds to 0 px is stored as 1 and one of 300 px as 255; the
  // exact size stays in width_cm.
  const float width_px = std::round(style.width_cm * static_cast<float>(model::kPixelsPerCm));
  shape.fill = model::Color::rgb(static_cast<std::uint8_t>(std::clamp(width_px, 1.0f, 255.0f)), 0, 0);
  style.pressure = std::move(points->pressure);
  shape.ink = std::move(style);
  return shape;
}

}  // namespace

std::optional<InkPartNames> read_inkml_part_names(package::Package& package) {
  const auto bytes = package::read_package_part(package, "[Content_Types].xml", kMaxContentTypesBytes);
  // Two cases end here: the read failed, or it succeeded without returning any content.
  if (!bytes.ok() || !*bytes) return std::nullopt;
  const auto& data = **bytes;
  const auto root = XmlElement::parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  if (!root.ok()) return std::nullopt;
  InkPartNames names;
  // Only Override entries are looked at, so a part that gets its type from a Default entry for its
  // extension is not in the set.
  for (const XmlElement& entry : root->children_named("Override")) {
    const auto name = entry.attr("PartName");
    // Names are normalised here just as read_inkml normalises the relationship target; without
    // that, two spellings of one part name would not match.
    if (name && entry.attr("ContentType") == kInkmlContentType) names.insert(package::normalize_part_name(*name));
  }
  return names;
}

std::optional<model::Shape> read_inkml(WorkbookReadContext& context, const std::vector<Relationship>& drawing_relationships,
                                       const XmlElement& content_part, const std::optional<InkPartNames>& ink_parts,
                                       const model::Anchor& anchor) {
  const auto id = content_part.attr("id");
  // An unreadable content-type list means that no ink part can be confirmed, so every stroke is
  // refused.
  if (!ink_parts || !id) return std::nullopt;
  const auto relationship =
      std::find_if(drawing_relationships.begin(), drawing_relationships.end(), [&](const Relationship& r) {
        // The relationship must be internal, because its target is then looked up as a part of
        // this package.
        return r.id == *id && !r.external && r.kind == "customXml";
      });
  if (relationship == drawing_relationships.end()) return std::nullopt;
  const std::string name = package::normalize_part_name(relationship->target);
  // The declared type is checked before the part is read, so an undeclared part is never loaded or
  // parsed.
  if (!ink_parts->contains(name)) return std::nullopt;

  const auto bytes = package::read_package_part(context.package, name, kMaxInkmlPartBytes);
  if (!bytes.ok() || !*bytes) return std::nullopt;
  const auto& data = **bytes;
  const auto root = XmlElement::parse(std::string_view(reinterpret_cast<const char*>(data.data()), data.size()));
  if (!root.ok()) return std::nullopt;
  std::optional<model::Shape> shape = read_inkml_document(*root);
  if (!shape) return std::nullopt;

  shape->anchor = anchor;
  // This is the path under which write_ink_alternate_content stores the key, so a stroke keeps its
  // identity when it is saved and opened again.
  const XmlElement* creation = content_part.child_path({"nvContentPartPr", "cNvPr", "extLst", "ext", "creationId"});
  const auto key = creation ? creation->attr("id") : std::nullopt;
  // The ink member may be used without a test, since read_inkml_document sets it in every shape it
  // returns.
  shape->ink->key = key ? std::string(*key) : model::ink_guid_or_new();
  return shape;
}

bool ink_style_writable(const model::InkStyle& style) {
  // A missing key is no obstacle, because write_ink_alternate_content makes one; a key that is
  // present must be a braced GUID.
  return tip_size_ok(style.width_cm) && tip_size_ok(style.height_cm) && scale_ok(style.scale) &&
         brush_anchor_ok(style.anchor.first) && brush_anchor_ok(style.anchor.second) &&
         style.pressure.size() <= model::kMaxInkPoints && (!style.key || model::parse_braced_guid(*style.key));
}

std::optional<std::vector<model::InkPoint>> parse_ink_path(const model::Shape& shape) {
  std::optional<std::vector<model::InkPoint>> points = model::parse_ink_points(shape.text);
  if (!points) return std::nullopt;
  // For 5 points a list of 0 or 5 pressures passes, while 4 gives none. A shape without ink data
  // counts as having no pressures.
  const std::size_t pressure = shape.ink ? shape.ink->pressure.size() : 0;
  if (pressure != 0 && pressure != points->size()) return std::nullopt;
  return points;
}

}  // namespace tabloom::io::xlsx

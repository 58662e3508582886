// Reading single DrawingML elements: sizes, media types, shapes and their
// text format.
#include "io/xlsx/drawing/internal/element_readers.h"

#include <algorithm>
#include <array>

#include "core/unicode.h"
#include "io/xlsx/drawing/internal/drawing_color.h"
#include "package/drawing/element_helpers.h"
#include "package/drawing/ink_shapes.h"

namespace tabloom::io::xlsx {

namespace pd = package::drawing;
using package::XmlElement;

namespace {

// Turns parsed DrawingML elements into model values and keeps no state between calls. The main
// path is read_drawing_shape: it requires spPr, lets the ink reader claim the element first, and
// otherwise fills a shape from its geometry, fills and txBody. Text goes through
// read_shape_format, which looks at the first paragraph and passes its first formatted run to the
// run reader. The size and media type helpers stand apart from that path and fall back to fixed
// values when their input gives nothing usable.
constexpr std::array<std::pair<std::string_view, std::string_view>, 12> kMimeByExtension{{
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"jpe", "image/jpeg"},
    {"gif", "image/gif"},
    {"bmp", "image/bmp"},
    {"tif", "image/tiff"},
    {"tiff", "image/tiff"},
    {"svg", "image/svg+xml"},
    {"emf", "image/x-emf"},
    {"wmf", "image/x-wmf"},
    {"webp", "image/webp"},
}};

model::ShapeKind kind_of_shape_element(const XmlElement& element) {
  // Tested before the geometry, because a text box usually carries a preset such as rect too and
  // would otherwise come out as a Rectangle.
  if (pd::shape_is_text_box(element)) return model::ShapeKind::TextBox;
  // Missing geometry is treated as rect, and a preset that no test below matches also ends as
  // Rectangle.
  const std::string_view preset = pd::shape_preset_geometry(element).value_or("rect");
  if (preset == "roundRect") return model::ShapeKind::RoundedRectangle;
  if (preset == "ellipse") return model::ShapeKind::Ellipse;
  if (preset == "triangle") return model::ShapeKind::Triangle;
  if (preset == "rightArrow") return model::ShapeKind::Arrow;
  if (preset == "line" || preset == "straightConnector1") {
    // The preset alone does not decide: a line or connector becomes an Arrow only if its line
    // element has an arrowhead, and stays a Line when it has no line element.
    const XmlElement* ln = pd::shape_line(element);
    return ln && pd::line_has_arrowhead(*ln) ? model::ShapeKind::Arrow : model::ShapeKind::Line;
  }
  return model::ShapeKind::Rectangle;
}

// The colour of the `solidFill` child of `parent`; none without one.
std::optional<model::Color> solid_fill_child_color(const XmlElement* parent) {
  // A null parent is accepted, so callers can pass the result of an optional lookup straight in.
  const XmlElement* fill = parent ? parent->child("solidFill") : nullptr;
  return fill ? read_drawing_color(*fill) : std::nullopt;
}

// The run properties of the first `r` or `fld` of the paragraph that has them.
const XmlElement* first_formatted_run_properties(const XmlElement& paragraph) {
  for (const XmlElement& run : paragraph.children) {
    if (run.name != "r" && run.name != "fld") continue;
    // A run without rPr is passed over, so when the first run is bare the second run's formatting
    // stands for the whole paragraph.
    if (const XmlElement* properties = run.child("rPr")) return properties;
  }
  return nullptr;
}

void read_run_properties_format(const XmlElement& properties, model::ShapeFormat& format) {
  format.font_size = pd::run_font_size(properties);
  format.bold = properties.attr_bool_or("b", false);
  format.italic = properties.attr_bool_or("i", false);
  format.font = pd::run_typeface(properties);
  format.text_color = solid_fill_child_color(&properties);
  if (const XmlElement* ln = properties.child("ln")) {
    // The outline needs a solid colour; an ln that gives only a width leaves text_outline as it
    // was.
    if (const auto color = solid_fill_child_color(ln)) format.text_outline = std::pair(*color, pd::outline_width_points(*ln));
  }
}

}  // namespace

float emu_attr_to_units(std::optional<std::int64_t> emu) { return emu ? pd::emu_to_pixels(*emu) : 0.0f; }

std::pair<float, float> read_ext_size(const XmlElement* ext) {
  if (!ext) return {0.0f, 0.0f};
  // Negative sizes are raised to 0: a cx of 1905000 gives 200 units (9525 EMU each), while -9525
  // gives 0.
  const auto units = [](std::optional<std::int64_t> emu) { return std::max(emu_attr_to_units(emu), 0.0f); };
  return {units(ext->attr_int("cx")), units(ext->attr_int("cy"))};
}

std::string media_mime_type(std::string_view part_name) {
  const std::size_t dot = part_name.rfind('.');
  // A name without a dot gives an empty extension, which matches no table entry; "image1.JPEG" is
  // lowered to "jpeg" and found.
  const std::string extension =
      dot == std::string_view::npos ? std::string() : core::to_ascii_lower(part_name.substr(dot + 1));
  for (const auto& [known, mime] : kMimeByExtension) {
    if (known == extension) return std::string(mime);
  }
  return "application/octet-stream";
}

std::optional<model::Shape> read_drawing_shape(const XmlElement& element, const model::Anchor& anchor) {
  const XmlElement* shape_properties = element.child("spPr");
  if (!shape_properties) return std::nullopt;
  // Must come before the general path, which would turn a saved stroke into an ordinary shape.
  if (auto ink = pd::read_ink_shape(element, anchor)) return ink;

  model::Shape shape;
  shape.kind = kind_of_shape_element(element);
  shape.anchor = anchor;
  shape.fill = solid_fill_child_color(shape_properties).value_or(model::Color::automatic());
  shape.line = solid_fill_child_color(pd::shape_line(element)).value_or(model::Color::automatic());
  const XmlElement* tx_body = element.child("txBody");
  shape.format = read_shape_format(tx_body);
  // Set after the format is assigned as a whole; placed earlier, the flag would be overwritten.
  shape.format.no_line = pd::shape_has_no_line(element);
  if (tx_body) shape.text = pd::text_body_text(*tx_body);
  shape.name = pd::shape_name(element);
  shape.text_link = pd::non_empty(element.attr("textlink"));
  return shape;
}

model::ShapeFormat read_shape_format(const XmlElement* tx_body) {
  model::ShapeFormat format;
  if (!tx_body) return format;
  const XmlElement* body = tx_body->child("bodyPr");
  // Read only when the attribute is present, so an absent one keeps the model's default instead of
  // whatever the helper returns. The algn test below works the same way.
  if (body && body->attr("anchor")) format.anchor = pd::body_vertical_anchor(*tx_body);
  const XmlElement* paragraph = tx_body->child("p");
  if (!paragraph) return format;
  if (const XmlElement* properties = paragraph->child("pPr")) {
    if (properties->attr("algn")) format.align = pd::first_paragraph_align(*tx_body);
    format.rtl = pd::first_paragraph_rtl(*tx_body);
  }
  if (const XmlElement* run_properties = first_formatted_run_properties(*paragraph)) read_run_properties_format(*run_properties, format);
  return format;
}

std::string object_warning(std::string_view what, std::string_view part, std::size_t object) {
  std::string text(what);
  text += " (";
  text += part;
  text += ", object ";
  text += std::to_string(object);
  text += ")";
  return text;
}

}  // namespace tabloom::io::xlsx

// The small fixed questions that the DrawingML readers and writers ask of
// element trees: one attribute of one child, a name test, a text read as a
// number, a unit conversion. Pure functions; a missing or unusable value is
// none (or false), never an error.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/drawing.h"
#include "package/xml/element.h"

namespace tabloom::package::drawing {

inline constexpr double kEmuPerPixel = 9525.0;
inline constexpr double kEmuPerPoint = 12700.0;
inline constexpr double kMaxSheetUnits = 10'000'000.0;

// --- Common value tests ---
inline bool is_finite_number(double v) { return std::isfinite(v); }
inline bool is_finite_number(float v) { return std::isfinite(v); }
// The value copied when it has at least one character.
std::optional<std::string> non_empty(std::optional<std::string_view> text);
// The text of child `name`, trimmed, as a signed 64-bit integer / a finite float.
std::optional<std::int64_t> child_text_int(const XmlElement& parent, std::string_view name);
std::optional<double> child_text_f64(const XmlElement& parent, std::string_view name);

// --- Units ---
// EMU / 9,525 clamped to +-10,000,000, as a 32-bit float (in 64-bit arithmetic).
float emu_to_pixels(std::int64_t emu);
float emu_to_pixels(double emu);
// round(max(pixels, 0) x 9,525), halves away from zero, saturating; NaN gives 0.
std::int64_t pixels_to_emu(double pixels);
std::int64_t pixels_to_emu(float pixels);

// --- Theme part ---
// "typeface" of <which>/latin of a font scheme (which: "majorFont" or "minorFont"), when non-empty.
std::optional<std::string> scheme_typeface(const XmlElement& font_scheme, std::string_view which);
// 0xRRGGBB of a scheme colour element (dk1, accent1 ...): srgbClr val, else
// sysClr lastClr, else sysClr val windowText (black) or window (white).
std::optional<std::uint32_t> scheme_color_value(const XmlElement& scheme_color);

// --- Shapes (sp) and connectors (cxnSp) ---
std::optional<std::string> shape_name(const XmlElement& shape);
bool shape_is_text_box(const XmlElement& shape);
std::optional<std::string_view> shape_preset_geometry(const XmlElement& shape);
bool shape_has_no_line(const XmlElement& shape);
// The line element (spPr/ln) whose solidFill the caller's colour reader reads.
const XmlElement* shape_line(const XmlElement& shape);
// tailEnd, or headEnd when there is no tailEnd, with a type other than "none".
bool line_has_arrowhead(const XmlElement& ln);
// The paragraphs of a txBody joined by LF; each paragraph the "t" texts of its r and fld children.
std::string text_body_text(const XmlElement& tx_body);

// --- Shape text formatting (bodyPr, first paragraph, first run of a txBody) ---
model::ShapeTextAnchor body_vertical_anchor(const XmlElement& tx_body);
model::ShapeTextAlign first_paragraph_align(const XmlElement& tx_body);
bool first_paragraph_rtl(const XmlElement& tx_body);
// The first r or fld among the children of all paragraphs, in order.
const XmlElement* first_run(const XmlElement& tx_body);
// sz / 100 clamped to 1..4000 points.
std::optional<float> run_font_size(const XmlElement& run_properties);
// latin typeface, when non-empty and not a theme reference ("+mn-lt").
std::optional<std::string> run_typeface(const XmlElement& run_properties);
// The width of a text outline (rPr/ln) in points: w / 12,700 clamped to
// 0..100, 0.75 when w is absent. The caller keeps it only with a solidFill colour.
float outline_width_points(const XmlElement& ln);

// --- Drawing part ---
struct PixelPoint {
  float x = 0.0f;
  float y = 0.0f;
  bool operator==(const PixelPoint&) const = default;
};
// pos x and y (0 when absent) in pixels, raised to 0 when negative.
PixelPoint absolute_anchor_position(const XmlElement& anchor);
struct GroupMembers {
  std::size_t uncarried = 0;                // pic, graphicFrame, grpSp
  std::vector<const XmlElement*> carried;  // sp, cxnSp
};
GroupMembers group_members(const XmlElement& group);
// Choice/contentPart of an AlternateContent element.
const XmlElement* alternate_content_part(const XmlElement& alternate_content);
// Choice when it holds a graphicFrame, otherwise Fallback.
const XmlElement* alternate_content_branch(const XmlElement& alternate_content);
std::optional<std::string_view> picture_embed(const XmlElement& picture);
std::optional<std::string_view> picture_description(const XmlElement& picture);
std::optional<std::string_view> chart_relationship_id(const XmlElement& graphic_data);

// The first relationship with that id that is not external. Works on any
// record with `id` and `external` fields.
template <class Rel>
const Rel* internal_relationship(const std::vector<Rel>& rels, std::string_view id) {
  for (const Rel& r : rels) {
    if (r.id == id && !r.external) return &r;
  }
  return nullptr;
}
// The relationship whose id is hlinkClick's "id" and whose kind is "hyperlink".
template <class Rel>
const Rel* hyperlink_relationship(const std::vector<Rel>& rels, const XmlElement& hlink_click) {
  const auto id = hlink_click.attr("id");
  if (!id) return nullptr;
  for (const Rel& r : rels) {
    if (r.id == *id && r.kind == "hyperlink") return &r;
  }
  return nullptr;
}

// --- Object hyperlinks ---
// The sheet of a location ("#'My ''Sheet'''!A1" gives "My 'Sheet'"): after the
// first "#", before the last "!", quotes removed; none without "!" or sheet.
std::optional<std::string> location_sheet(std::string_view location);
std::optional<std::string> hyperlink_location(const XmlElement& hlink_click);
std::optional<std::string> hyperlink_tooltip(const XmlElement& hlink_click);
std::optional<std::string> hyperlink_action(const XmlElement& hlink_click);
bool is_unsupported_internal_link(bool external, const std::optional<std::string>& sheet, std::string_view target);
std::string unsupported_link_warning(std::string_view part, std::size_t object_number);

// --- Chart drawings (relSizeAnchor, absSizeAnchor) ---
// x and y of a from or to element, each when finite.
struct ChartPosition {
  std::optional<double> x;
  std::optional<double> y;
};
ChartPosition chart_anchor_position(const XmlElement& from_or_to);
inline bool is_parent_segment(std::string_view segment) { return segment == ".."; }

// --- Markers and colour elements ---
struct MarkerPosition {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  float col_offset = 0.0f;  // pixels, at least 0
  float row_offset = 0.0f;
  bool operator==(const MarkerPosition&) const = default;
};
MarkerPosition read_marker(const XmlElement& marker);
// val of srgbClr or schemeClr; lastClr of sysClr.
std::optional<std::string_view> color_element_value(const XmlElement& color);

// --- Writers ---
inline bool is_finite_size(float v) { return std::isfinite(v); }
// The text after the first "#" of a hyperlink target.
std::optional<std::string_view> target_location(std::string_view target);
// The tag name of preserved raw XML: after a leading "<" (when there is one),
// up to the first space, "/" or ">".
std::string_view raw_tag_name(std::string_view raw);

}  // namespace tabloom::package::drawing

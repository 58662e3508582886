// The DrawingML element questions: theme, shapes, text formatting, anchors,
// hyperlinks, chart drawings, markers, and the unit conversions.
#include "package/drawing/element_helpers.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "core/unicode.h"
#include "package/xml/number.h"

namespace tabloom::package::drawing {

namespace {

// Trimmed hexadecimal text, masked to 24 bits.
std::optional<std::uint32_t> hex_rgb(std::optional<std::string_view> text) {
  // Surrounding white space is dropped first, and one character that is not a hex digit rejects
  // the whole text, so a leading "#" gives none. Fewer than six digits are accepted and read as a
  // plain number: "FF" gives 0x0000FF.
  if (!text) return std::nullopt;
  const std::string_view s = core::trim_white_space(*text);
  if (s.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : s) {
    int d;
    if (c >= '0' && c <= '9') d = c - '0';
    else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
    else return std::nullopt;
    // Dropping the high bits at each step keeps a long run of digits from growing the value, and
    // leaves the low 24 bits as they were.
    value = ((value << 4) | static_cast<std::uint64_t>(d)) & 0xFFFFFFFFULL;
  }
  // Only the last six digits count, so an eight-digit "80336699" gives 0x336699.
  return static_cast<std::uint32_t>(value & 0xFFFFFF);
}

// The clamp runs in double, before the narrowing, so the float conversion only sees a value
// already within lo..hi.
float clamp_to_float(double v, double lo, double hi) { return static_cast<float>(std::clamp(v, lo, hi)); }

std::int64_t round_emu(double pixels) {
  // NaN has to leave here: it would pass through std::max and the comparison below, and converting
  // it to an integer is undefined.
  if (std::isnan(pixels)) return 0;
  const double emu = std::round(std::max(pixels, 0.0) * kEmuPerPixel);
  // The constant is 2^63, the first double above the int64 range. Testing with >= before the cast
  // keeps the conversion defined, and an infinite size saturates here too.
  if (emu >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(emu);
}

// Looks at the first "p" only. When that paragraph has no pPr the result is null, even if a later
// paragraph has one.
const XmlElement* first_paragraph_properties(const XmlElement& tx_body) {
  const XmlElement* p = tx_body.child("p");
  return p ? p->child("pPr") : nullptr;
}

}  // namespace

// An attribute that is present but empty is treated like a missing one. The result owns its text,
// unlike the views that other functions here return.
std::optional<std::string> non_empty(std::optional<std::string_view> text) {
  if (!text || text->empty()) return std::nullopt;
  return std::string(*text);
}

// A missing child and a text that does not parse both give none, so callers such as read_marker
// cover both with one value_or.
std::optional<std::int64_t> child_text_int(const XmlElement& parent, std::string_view name) {
  const XmlElement* c = parent.child(name);
  return c ? parse_xml_int(c->text) : std::nullopt;
}

std::optional<double> child_text_f64(const XmlElement& parent, std::string_view name) {
  const XmlElement* c = parent.child(name);
  return c ? parse_xml_f64(c->text) : std::nullopt;
}

// Above 2^53 the conversion to double may round, but such values lie far beyond the clamp, which
// is reached at 95,250,000,000 EMU.
float emu_to_pixels(std::int64_t emu) { return emu_to_pixels(static_cast<double>(emu)); }

float emu_to_pixels(double emu) { return clamp_to_float(emu / kEmuPerPixel, -kMaxSheetUnits, kMaxSheetUnits); }

std::int64_t pixels_to_emu(double pixels) { return round_emu(pixels); }
std::int64_t pixels_to_emu(float pixels) { return round_emu(static_cast<double>(pixels)); }

std::optional<std::string> scheme_typeface(const XmlElement& font_scheme, std::string_view which) {
  const XmlElement* latin = font_scheme.child_path({which, "latin"});
  return latin ? non_empty(latin->attr("typeface")) : std::nullopt;
}

std::optional<std::uint32_t> scheme_color_value(const XmlElement& scheme_color) {
  // A srgbClr child settles the answer alone: when its val is unusable the result is none, and
  // sysClr is not tried.
  if (const XmlElement* srgb = scheme_color.child("srgbClr")) return hex_rgb(srgb->attr("val"));
  const XmlElement* sys = scheme_color.child("sysClr");
  if (!sys) return std::nullopt;
  // An unusable lastClr, unlike an unusable srgbClr val, falls through to the system colour names
  // below.
  if (const auto last = hex_rgb(sys->attr("lastClr"))) return last;
  const auto val = sys->attr("val");
  if (val == "windowText") return 0x000000u;
  if (val == "window") return 0xFFFFFFu;
  return std::nullopt;
}

std::optional<std::string> shape_name(const XmlElement& shape) {
  const XmlElement* c = shape.child_path({"nvSpPr", "cNvPr"});
  return c ? non_empty(c->attr("name")) : std::nullopt;
}

bool shape_is_text_box(const XmlElement& shape) {
  const XmlElement* c = shape.child_path({"nvSpPr", "cNvSpPr"});
  return c && c->attr_bool_or("txBox", false);
}

std::optional<std::string_view> shape_preset_geometry(const XmlElement& shape) {
  const XmlElement* geometry = shape.child_path({"spPr", "prstGeom"});
  return geometry ? geometry->attr("prst") : std::nullopt;
}

const XmlElement* shape_line(const XmlElement& shape) { return shape.child_path({"spPr", "ln"}); }

// False also when the shape has no ln element at all; only an explicit noFill counts.
bool shape_has_no_line(const XmlElement& shape) {
  const XmlElement* ln = shape_line(shape);
  return ln && ln->child("noFill");
}

bool line_has_arrowhead(const XmlElement& ln) {
  const XmlElement* end = ln.child("tailEnd");
  if (!end) end = ln.child("headEnd");
  if (!end) return false;
  // An end element without a type counts as having no arrowhead.
  const auto type = end->attr("type");
  return type && *type != "none";
}

std::string text_body_text(const XmlElement& tx_body) {
  std::string out;
  bool first = true;
  for (const XmlElement& p : tx_body.children_named("p")) {
    // The separator goes before every paragraph but the first, so empty paragraphs keep their
    // line: "a", an empty one and "b" give "a\n\nb".
    if (!first) out.push_back('\n');
    first = false;
    for (const XmlElement& run : p.children) {
      if (run.name != "r" && run.name != "fld") continue;
      for (const XmlElement& t : run.children_named("t")) out += t.text;
    }
  }
  return out;
}

model::ShapeTextAnchor body_vertical_anchor(const XmlElement& tx_body) {
  const XmlElement* body = tx_body.child("bodyPr");
  // An absent attribute stays an empty optional, which compares unequal to both names below and so
  // ends at Top, as does any other value.
  const auto anchor = body ? body->attr("anchor") : std::nullopt;
  if (anchor == "ctr") return model::ShapeTextAnchor::Middle;
  if (anchor == "b") return model::ShapeTextAnchor::Bottom;
  return model::ShapeTextAnchor::Top;
}

model::ShapeTextAlign first_paragraph_align(const XmlElement& tx_body) {
  const XmlElement* ppr = first_paragraph_properties(tx_body);
  const auto align = ppr ? ppr->attr("algn") : std::nullopt;
  if (align == "ctr") return model::ShapeTextAlign::Center;
  if (align == "r") return model::ShapeTextAlign::Right;
  return model::ShapeTextAlign::Left;
}

bool first_paragraph_rtl(const XmlElement& tx_body) {
  const XmlElement* ppr = first_paragraph_properties(tx_body);
  return ppr && ppr->attr_bool_or("rtl", false);
}

// Paragraphs without a run are passed over, so the result may come from a later paragraph than the
// one first_paragraph_align reads.
const XmlElement* first_run(const XmlElement& tx_body) {
  for (const XmlElement& p : tx_body.children_named("p")) {
    for (const XmlElement& run : p.children) {
      if (run.name == "r" || run.name == "fld") return &run;
    }
  }
  return nullptr;
}

std::optional<float> run_font_size(const XmlElement& run_properties) {
  const auto sz = run_properties.attr_f64("sz");
  if (!sz) return std::nullopt;
  // 1800 gives 18 points; 50 would be 0.5 and is raised to 1.
  return clamp_to_float(*sz / 100.0, 1.0, 4000.0);
}

std::optional<std::string> run_typeface(const XmlElement& run_properties) {
  const XmlElement* latin = run_properties.child("latin");
  if (!latin) return std::nullopt;
  auto face = non_empty(latin->attr("typeface"));
  // front() needs at least one character, which non_empty has ensured.
  if (face && face->front() == '+') return std::nullopt;
  return face;
}

float outline_width_points(const XmlElement& ln) {
  const auto w = ln.attr_f64("w");
  if (!w) return 0.75f;
  return clamp_to_float(*w / kEmuPerPoint, 0.0, 100.0);
}

PixelPoint absolute_anchor_position(const XmlElement& anchor) {
  const XmlElement* pos = anchor.child("pos");
  const std::int64_t x = pos ? pos->attr_int("x").value_or(0) : 0;
  const std::int64_t y = pos ? pos->attr_int("y").value_or(0) : 0;
  // The conversion bounds the upper end and std::max the lower: x = 952500 gives 100 pixels, x =
  // -9525 gives 0.
  return {std::max(emu_to_pixels(x), 0.0f), std::max(emu_to_pixels(y), 0.0f)};
}

// A nested grpSp counts as one uncarried member and its own children are not visited. Elements
// with other names are neither counted nor kept. The pointers refer into group.children, so the
// group must outlive the result and stay unmodified.
GroupMembers group_members(const XmlElement& group) {
  GroupMembers members;
  for (const XmlElement& c : group.children) {
    if (c.name == "pic" || c.name == "graphicFrame" || c.name == "grpSp") {
      ++members.uncarried;
    } else if (c.name == "sp" || c.name == "cxnSp") {
      members.carried.push_back(&c);
    }
  }
  return members;
}

const XmlElement* alternate_content_part(const XmlElement& alternate_content) {
  return alternate_content.child_path({"Choice", "contentPart"});
}

// Null when Choice holds no graphicFrame and there is no Fallback.
const XmlElement* alternate_content_branch(const XmlElement& alternate_content) {
  const XmlElement* choice = alternate_content.child("Choice");
  if (choice && choice->child("graphicFrame")) return choice;
  return alternate_content.child("Fallback");
}

std::optional<std::string_view> picture_embed(const XmlElement& picture) {
  const XmlElement* blip = picture.child_path({"blipFill", "blip"});
  return blip ? blip->attr("embed") : std::nullopt;
}

std::optional<std::string_view> picture_description(const XmlElement& picture) {
  const XmlElement* c = picture.child_path({"nvPicPr", "cNvPr"});
  return c ? c->attr("descr") : std::nullopt;
}

std::optional<std::string_view> chart_relationship_id(const XmlElement& graphic_data) {
  const XmlElement* chart = graphic_data.child("chart");
  return chart ? chart->attr("id") : std::nullopt;
}

std::optional<std::string> location_sheet(std::string_view location) {
  const std::size_t hash = location.find('#');
  if (hash != std::string_view::npos) location.remove_prefix(hash + 1);
  // Searching from the end lets a sheet name contain "!": "'A!B'!C1" gives A!B.
  const std::size_t bang = location.rfind('!');
  if (bang == std::string_view::npos) return std::nullopt;
  std::string_view sheet = location.substr(0, bang);
  while (sheet.starts_with('\'')) sheet.remove_prefix(1);
  while (sheet.ends_with('\'')) sheet.remove_suffix(1);
  std::string out;
  // A doubled quote inside the name stands for one, so the second of each pair is skipped:
  // "'Bob''s'!A1" gives Bob's.
  for (std::size_t i = 0; i < sheet.size(); ++i) {
    out.push_back(sheet[i]);
    if (sheet[i] == '\'' && i + 1 < sheet.size() && sheet[i + 1] == '\'') ++i;
  }
  // A location such as "!A1" has nothing before the "!" and gives none.
  if (out.empty()) return std::nullopt;
  return out;
}

std::optional<std::string> hyperlink_location(const XmlElement& hlink_click) {
  return non_empty(hlink_click.attr("location"));
}
std::optional<std::string> hyperlink_tooltip(const XmlElement& hlink_click) {
  return non_empty(hlink_click.attr("tooltip"));
}
std::optional<std::string> hyperlink_action(const XmlElement& hlink_click) {
  return non_empty(hlink_click.attr("action"));
}

// All three must hold: the link is internal, no sheet was found for it, and its target does not
// start with "#".
bool is_unsupported_internal_link(bool external, const std::optional<std::string>& sheet, std::string_view target) {
  return !external && !sheet && !target.starts_with('#');
}

std::string unsupported_link_warning(std::string_view part, std::size_t object_number) {
  return "an object hyperlink to an unsupported internal package part was dropped (" + std::string(part) +
         ", object " + std::to_string(object_number) + ")";
}

// x and y are read independently, so one may be none while the other has a value; neither is
// clamped.
ChartPosition chart_anchor_position(const XmlElement& from_or_to) {
  return {child_text_f64(from_or_to, "x"), child_text_f64(from_or_to, "y")};
}

MarkerPosition read_marker(const XmlElement& marker) {
  MarkerPosition m;
  // Clamping comes before the cast because a negative number would wrap to a huge unsigned one: -1
  // gives 0, and 20000 gives 16383, the last zero-based column.
  m.col = static_cast<std::uint32_t>(std::clamp<std::int64_t>(child_text_int(marker, "col").value_or(0), 0, 16'383));
  m.row = static_cast<std::uint32_t>(std::clamp<std::int64_t>(child_text_int(marker, "row").value_or(0), 0, 1'048'575));
  // Offsets are stored in EMU: 19050 gives 2 pixels, and a negative offset gives 0.
  m.col_offset = std::max(emu_to_pixels(child_text_int(marker, "colOff").value_or(0)), 0.0f);
  m.row_offset = std::max(emu_to_pixels(child_text_int(marker, "rowOff").value_or(0)), 0.0f);
  return m;
}

// Returns the attribute text as it stands, without the hex check of scheme_color_value; for
// schemeClr that text is a name, not a number.
std::optional<std::string_view> color_element_value(const XmlElement& color) {
  if (color.name == "srgbClr" || color.name == "schemeClr") return color.attr("val");
  if (color.name == "sysClr") return color.attr("lastClr");
  return std::nullopt;
}

std::optional<std::string_view> target_location(std::string_view target) {
  const std::size_t hash = target.find('#');
  if (hash == std::string_view::npos) return std::nullopt;
  // A target that ends in "#" gives an empty view rather than none.
  return target.substr(hash + 1);
}

// "<a:ext uri=" gives "a:ext", prefix included; text with no delimiter is returned whole. The
// result is a view into raw and must not outlive its characters.
std::string_view raw_tag_name(std::string_view raw) {
  if (raw.starts_with('<')) raw.remove_prefix(1);
  const std::size_t end = raw.find_first_of(" />");
  return end == std::string_view::npos ? raw : raw.substr(0, end);
}

}  // namespace tabloom::package::drawing

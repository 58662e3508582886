// Reading and writing the theme part, and rich-text plain text.
#include "package/styles/theme_part.h"

#include <charconv>
#include <string_view>

#include "core/unicode.h"
#include "package/xml/text.h"

namespace tabloom::package {
namespace {

// Converts the theme part to and from the model's name, twelve colours and two Latin fonts, and
// extracts the text of rich-text elements. Reading starts from the default theme and replaces only
// what it can parse, so a damaged slot costs just that slot. Reading and writing share one slot
// table, which maps the part's order to the model's: dk1 comes first in the part but sits at model
// index 1. Formatting schemes are not kept in the model, so the writer emits a fixed one.
struct ColorSlot {
  std::string_view element;
  std::size_t model_index;
};

// In the order the part lists them; the model puts light 1 first.
constexpr ColorSlot kSlots[] = {
    {"dk1", 1},     {"lt1", 0},     {"dk2", 3},     {"lt2", 2},      {"accent1", 4},  {"accent2", 5},
    {"accent3", 6}, {"accent4", 7}, {"accent5", 8}, {"accent6", 9}, {"hlink", 10},   {"folHlink", 11},
};

std::optional<std::uint32_t> parse_hex_u24(std::string_view text) {
  text = core::trim_white_space(text);
  std::uint32_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  // The whole text must be hexadecimal, so "#112233" is refused, and so is a value too large for
  // 32 bits.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  // Drops a leading alpha byte: "FF112233" gives 0x112233.
  return value & 0xFFFFFF;
}

// The characters of an attribute that XML can hold, all a written theme
// keeps: a name read with control characters reads back as it is kept.
std::string xml_chars_of(std::string_view text) {
  std::string out;
  for (std::size_t pos = 0; pos < text.size();) {
    // Decoding moves pos forward; the loop has no other step.
    const char32_t cp = core::decode_utf8(text, pos);
    if (is_xml_char(cp)) core::append_utf8(out, cp);
  }
  return out;
}

// An empty result covers a missing element, a missing attribute and an empty typeface alike, and
// the caller then keeps its default font.
std::string latin_typeface(const XmlElement& font_scheme, std::string_view which) {
  const XmlElement* latin = font_scheme.child_path({which, "latin"});
  if (latin == nullptr) return {};
  return xml_chars_of(latin->attr("typeface").value_or(""));
}

// Writes exactly six digits, highest first, so leading zeros survive: 0x000A0B becomes "000A0B".
// Bits above the low 24 are ignored.
void push_hex_color(std::string& out, std::uint32_t rgb) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  for (int shift = 20; shift >= 0; shift -= 4) out.push_back(kDigits[(rgb >> shift) & 0xF]);
}

constexpr std::string_view kPhClrFill = "<a:solidFill><a:schemeClr val=\"phClr\"/></a:solidFill>";

// DrawingML wants at least three entries in each of these lists, which is why the same fill and
// the empty effect are repeated. The line widths are in EMU, 12700 to a point, so they are 0.5, 1
// and 1.5 points.
void push_format_scheme(std::string& out) {
  out += "<a:fmtScheme name=\"Loom\"><a:fillStyleLst>";
  for (int i = 0; i < 3; ++i) out += kPhClrFill;
  out += "</a:fillStyleLst><a:lnStyleLst>";
  for (std::string_view width : {"6350", "12700", "19050"}) {
    out += "<a:ln w=\"";
    out += width;
    out += "\" cap=\"flat\" cmpd=\"sng\" algn=\"ctr\">";
    out += kPhClrFill;
    out += "<a:prstDash val=\"solid\"/></a:ln>";
  }
  out += "</a:lnStyleLst><a:effectStyleLst>";
  for (int i = 0; i < 3; ++i) out += "<a:effectStyle><a:effectLst/></a:effectStyle>";
  out += "</a:effectStyleLst><a:bgFillStyleLst>";
  for (int i = 0; i < 3; ++i) out += kPhClrFill;
  out += "</a:bgFillStyleLst></a:fmtScheme>";
}

}  // namespace

std::optional<std::uint32_t> read_theme_color(const XmlElement& slot) {
  if (const XmlElement* srgb = slot.child("srgbClr")) {
    // Once srgbClr has a val, that value decides: an unreadable one gives no colour, without a try
    // at sysClr.
    if (const std::optional<std::string_view> val = srgb->attr("val")) return parse_hex_u24(*val);
  }
  const XmlElement* sys = slot.child("sysClr");
  if (sys == nullptr) return std::nullopt;
  // The last colour the system used is more exact than the symbolic name, so the name serves only
  // when lastClr is missing or unreadable.
  if (const std::optional<std::string_view> last = sys->attr("lastClr")) {
    if (const std::optional<std::uint32_t> rgb = parse_hex_u24(*last)) return rgb;
  }
  const std::optional<std::string_view> val = sys->attr("val");
  if (val == "windowText") return 0x000000u;
  if (val == "window") return 0xFFFFFFu;
  return std::nullopt;
}

model::Theme read_theme_part(const XmlElement& root) {
  model::Theme theme = model::Theme::default_theme();
  // A name that is present but empty replaces the default one; the writer puts its own name in
  // place of an empty one.
  if (const std::optional<std::string_view> name = root.attr("name")) theme.name = xml_chars_of(*name);
  const XmlElement* elements = root.child("themeElements");
  if (elements == nullptr) return theme;
  if (const XmlElement* scheme = elements->child("clrScheme")) {
    for (const ColorSlot& slot : kSlots) {
      const XmlElement* element = scheme->child(slot.element);
      if (element == nullptr) continue;
      if (const std::optional<std::uint32_t> rgb = read_theme_color(*element)) theme.colors[slot.model_index] = *rgb;
    }
  }
  if (const XmlElement* fonts = elements->child("fontScheme")) {
    if (std::string major = latin_typeface(*fonts, "majorFont"); !major.empty()) {
      theme.major_font = std::move(major);
    }
    if (std::string minor = latin_typeface(*fonts, "minorFont"); !minor.empty()) {
      theme.minor_font = std::move(minor);
    }
  }
  return theme;
}

std::string write_theme_part(const model::Theme& theme) {
  const std::string name = xml_escape_attr(theme.name.empty() ? std::string_view("Loom") : theme.name);
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
  out += "<a:theme xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\" name=\"" + name +
         "\"><a:themeElements>";
  out += "<a:clrScheme name=\"" + name + "\">";
  // The elements must appear in the table's order, as the schema fixes their sequence. Colours
  // read from sysClr are written as plain RGB, so the link to the system colour is not kept.
  for (const ColorSlot& slot : kSlots) {
    out += "<a:";
    out += slot.element;
    out += "><a:srgbClr val=\"";
    push_hex_color(out, theme.colors[slot.model_index]);
    out += "\"/></a:";
    out += slot.element;
    out += ">";
  }
  out += "</a:clrScheme>";
  // The ea and cs elements are required by the schema even when they name no font.
  out += "<a:fontScheme name=\"" + name + "\"><a:majorFont><a:latin typeface=\"" + xml_escape_attr(theme.major_font) +
         "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:majorFont><a:minorFont><a:latin typeface=\"" +
         xml_escape_attr(theme.minor_font) +
         "\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/></a:minorFont></a:fontScheme>";
  push_format_scheme(out);
  out += "</a:themeElements><a:objectDefaults/><a:extraClrSchemeLst/></a:theme>";
  return out;
}

// Unescaping follows the joining, so an escape such as _x000D_ split between two runs is still
// decoded as one.
std::string rich_text_plain(const XmlElement& element) { return unescape_ooxml_text(rich_text_joined(element)); }

// Takes direct t children and those inside r, in document order. Other children, such as the
// phonetic runs in rPh, are skipped, so their reading aids do not end up in the text.
std::string rich_text_joined(const XmlElement& element) {
  std::string joined;
  for (const XmlElement& child : element.children) {
    if (child.name == "t") {
      joined += child.text;
    } else if (child.name == "r") {
      for (const XmlElement& t : child.children_named("t")) joined += t.text;
    }
  }
  return joined;
}

}  // namespace tabloom::package

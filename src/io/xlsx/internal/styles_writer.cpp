// The styles part writer: fonts, fills and borders de-duplicated by value,
// one cell format per style id, the named cell styles and the differential
// formats, with custom number formats numbered from 164.
#include "io/xlsx/internal/styles_writer.h"

#include <algorithm>
#include <charconv>
#include <unordered_map>

#include "io/xlsx/internal/num_formats.h"
#include "model/workbook.h"
#include "package/richdata/checkbox_bags.h"
#include "package/styles/style_elements.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {
// A named home for the helpers, so that a unity batch of io sources never
// meets two of the same name.
namespace styles_writing {
namespace {

constexpr std::uint32_t kFirstCustomNumFmtId = 164;
constexpr std::string_view kCheckboxFormat = "checkbox";
constexpr std::string_view kMainNamespace = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
constexpr std::int16_t kVerticalText = 255;

// Cell writes an element in full. Differential is for formats laid over a cell's own style, where
// a solid fill is written in another way.
enum class Mode { Cell, Differential };

// A list that keeps each value once; values are found by hash, equality decides.
template <class T>
class InternList {
 public:
  // Returns the position of the value, adding it at the end if it is new. Positions never change
  // afterwards, so they can be written out as ids at once. This needs equal values to have equal
  // hashes; otherwise a duplicate would be stored.
  std::size_t intern(const T& value) {
    const std::uint64_t hash = value.hash();
    auto [first, last] = index_.equal_range(hash);
    for (auto it = first; it != last; ++it) {
      // A matching hash alone is not enough, as different values can share one.
      if (values_[it->second] == value) return it->second;
    }
    values_.push_back(value);
    index_.emplace(hash, values_.size() - 1);
    return values_.size() - 1;
  }
  const std::vector<T>& values() const { return values_; }

 private:
  std::vector<T> values_;
  // Holds positions instead of pointers, because values_ may move its elements when it grows. It
  // is a multimap so that values with colliding hashes can stand side by side.
  std::unordered_multimap<std::uint64_t, std::size_t> index_;
};

void push_number(std::string& out, std::uint64_t value) { package::push_decimal_u64(out, value); }

// The double whose shortest text is the float's shortest text, so that a
// size of 11.1 is written "11.1" and still reads back as the same float.
double float_as_decimal(float value) {
  char buffer[32];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  // Starts from the plain widened value, which remains the result if the text cannot be parsed
  // back. For 11.1f the widened value is about 11.1000004, while the parsed one is the double
  // nearest to 11.1.
  double out = value;
  std::from_chars(buffer, written.ptr, out);
  return out;
}

// `value / divisor` with a fixed number of decimals.
void push_fixed(std::string& out, std::uint32_t value, double divisor, int decimals) {
  char buffer[64];
  // The division is done in double, and std::to_chars ignores the locale, so the decimal separator
  // is always a point.
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value / divisor, std::chars_format::fixed, decimals);
  out.append(buffer, result.ptr);
}

// ` name="value"` with the value attribute-escaped.
void push_attr(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  package::push_xml_escaped_attr(out, value);
  out += '"';
}

// The digits need no escaping, so this skips the escaping step of push_attr. The type is unsigned:
// a signed value must be made non-negative before it is passed in.
void push_attr_number(std::string& out, std::string_view name, std::uint64_t value) {
  out += ' ';
  out += name;
  out += "=\"";
  push_number(out, value);
  out += '"';
}

// `<name attrs/>` for a colour element.
void push_color_element(std::string& out, std::string_view name, const model::Color& color) {
  out += '<';
  out += name;
  out += ' ';
  out += write_color_attrs(color);
  out += "/>";
}

void push_underline(std::string& out, model::Underline underline) {
  switch (underline) {
    case model::Underline::None: out += "<u val=\"none\"/>"; break;
    case model::Underline::Single: out += "<u/>"; break;
    case model::Underline::Double: out += "<u val=\"double\"/>"; break;
    case model::Underline::SingleAccounting: out += "<u val=\"singleAccounting\"/>"; break;
    case model::Underline::DoubleAccounting: out += "<u val=\"doubleAccounting\"/>"; break;
  }
}

// In Cell mode size, colour and name are always written, with theme colour 1 standing for an
// automatic colour. Family and charset follow only if the font has them.
void push_font(std::string& out, const model::Font& font, Mode mode, bool minor_scheme) {
  out += "<font>";
  if (font.bold) out += "<b/>";
  if (font.italic) out += "<i/>";
  if (font.strike) out += "<strike/>";
  if (font.underline != model::Underline::None) push_underline(out, font.underline);
  if (font.vert == model::VertAlign::Superscript) out += "<vertAlign val=\"superscript\"/>";
  if (font.vert == model::VertAlign::Subscript) out += "<vertAlign val=\"subscript\"/>";
  const bool cell = mode == Mode::Cell;
  if (cell) {
    out += "<sz val=\"";
    package::format_xml_number_into(out, float_as_decimal(font.size));
    out += "\"/>";
  }
  if (!font.color.is_auto()) {
    push_color_element(out, "color", font.color);
  } else if (cell) {
    out += "<color theme=\"1\"/>";
  }
  if (cell) {
    out += "<name";
    push_attr(out, "val", font.name);
    out += "/>";
    if (font.family) {
      out += "<family";
      push_attr_number(out, "val", *font.family);
      out += "/>";
    }
    if (font.charset) {
      out += "<charset";
      push_attr_number(out, "val", *font.charset);
      out += "/>";
    }
    if (minor_scheme) out += "<scheme val=\"minor\"/>";
  }
  out += "</font>";
}

void push_gradient(std::string& out, const model::LinearGradient& gradient) {
  if (gradient.kind == model::GradientKind::Linear) {
    out += "<fill><gradientFill type=\"linear\" degree=\"";
    // The angle is held in 60000ths of a degree: 2700000 is written as 45.000000.
    push_fixed(out, gradient.angle, 60000.0, 6);
    out += "\">";
  } else {
    out += "<fill><gradientFill type=\"path\"";
    const std::pair<std::string_view, std::uint32_t> edges[] = {
        {"left", gradient.left}, {"right", gradient.right}, {"top", gradient.top}, {"bottom", gradient.bottom}};
    for (const auto& [name, edge] : edges) {
      out += ' ';
      out += name;
      out += "=\"";
      // Edges and stop positions are stored as integers out of kGradientExtent and written as
      // fractions, so a value equal to the extent becomes 1.00000.
      push_fixed(out, edge, model::kGradientExtent, 5);
      out += '"';
    }
    out += '>';
  }
  for (const model::GradientStop& stop : gradient.used_stops()) {
    out += "<stop position=\"";
    push_fixed(out, stop.position, model::kGradientExtent, 5);
    out += "\">";
    push_color_element(out, "color", stop.color);
    out += "</stop>";
  }
  out += "</gradientFill></fill>";
}

void push_fill(std::string& out, const model::Fill& fill, Mode mode) {
  // A gradient takes precedence: when one is set, the pattern and its two colours are not written.
  if (fill.gradient) {
    push_gradient(out, *fill.gradient);
    return;
  }
  if (fill.pattern == model::PatternType::None) {
    out += "<fill><patternFill patternType=\"none\"/></fill>";
    return;
  }
  // Spreadsheet applications take the colour of a solid differential fill from bgColor, unlike a
  // cell fill, where fgColor is the one shown. Writing fill.fg to both gives the same colour
  // whichever is read; fill.bg is not used here.
  if (mode == Mode::Differential && fill.pattern == model::PatternType::Solid) {
    out += "<fill><patternFill patternType=\"solid\">";
    push_color_element(out, "fgColor", fill.fg);
    push_color_element(out, "bgColor", fill.fg);
    out += "</patternFill></fill>";
    return;
  }
  out += "<fill><patternFill";
  push_attr(out, "patternType", package::pattern_type_name(fill.pattern));
  out += '>';
  // An automatic foreground is spelled out as an indexed colour, except for Gray125, which gets no
  // fgColor at all.
  if (!fill.fg.is_auto()) {
    push_color_element(out, "fgColor", fill.fg);
  } else if (fill.pattern != model::PatternType::Gray125) {
    out += "<fgColor indexed=\"64\"/>";
  }
  if (!fill.bg.is_auto()) {
    push_color_element(out, "bgColor", fill.bg);
  } else {
    out += "<bgColor indexed=\"64\"/>";
  }
  out += "</patternFill></fill>";
}

void push_border_line(std::string& out, std::string_view side, const model::BorderLine& line) {
  out += '<';
  out += side;
  // A side without a line still gets its empty element, so push_borders writes all five sides for
  // every border.
  if (line.is_none()) {
    out += "/>";
    return;
  }
  push_attr(out, "style", package::border_style_name(line.style));
  out += '>';
  if (line.color.is_auto()) {
    out += "<color indexed=\"64\"/>";
  } else {
    push_color_element(out, "color", line.color);
  }
  out += "</";
  out += side;
  out += '>';
}

void push_borders(std::string& out, const model::Borders& borders) {
  out += "<border";
  if (!borders.diag_up.is_none()) out += " diagonalUp=\"1\"";
  if (!borders.diag_down.is_none()) out += " diagonalDown=\"1\"";
  out += '>';
  push_border_line(out, "left", borders.left);
  push_border_line(out, "right", borders.right);
  push_border_line(out, "top", borders.top);
  push_border_line(out, "bottom", borders.bottom);
  // The format has one diagonal element for both directions, with the two flags above telling
  // which are drawn. If both are set, the style and colour of diag_down are written for the pair.
  push_border_line(out, "diagonal", borders.diag_down.is_none() ? borders.diag_up : borders.diag_down);
  out += "</border>";
}

// Maps the model's signed angle to the file's unsigned scale, where 91 to 180 stand for downward
// slopes: 45 stays 45, -45 becomes 135 and -90 becomes 180. The vertical text marker passes
// through, and other values become 0. The result is never negative, which the cast in
// alignment_element relies on.
std::int64_t written_rotation(std::int16_t rotation) {
  if (rotation >= 0 && rotation <= 90) return rotation;
  if (rotation >= -90 && rotation < 0) return 90 - rotation;
  if (rotation == kVerticalText) return kVerticalText;
  return 0;
}

// The `alignment` element, or nothing for the default alignment.
std::string alignment_element(const model::Alignment& align) {
  // The empty string is a signal as well: push_cell_xf and push_style_xf use it to decide on a
  // self-closing element, and push_cell_xf also to leave out applyAlignment.
  if (align == model::Alignment{}) return {};
  std::string out = "<alignment";
  if (align.h != model::HAlign::General) push_attr(out, "horizontal", package::h_align_name(align.h));
  if (align.v != model::VAlign::Bottom) push_attr(out, "vertical", package::v_align_name(align.v));
  // A rotation of 0 is the default and is left out, which also covers angles that written_rotation
  // could not map.
  if (const std::int64_t rotation = written_rotation(align.rotation); rotation != 0) {
    push_attr_number(out, "textRotation", static_cast<std::uint64_t>(rotation));
  }
  if (align.wrap) out += " wrapText=\"1\"";
  if (align.indent != 0) push_attr_number(out, "indent", align.indent);
  if (align.shrink) out += " shrinkToFit=\"1\"";
  if (align.reading_order) {
    // Values above 2 are written as 2.
    push_attr_number(out, "readingOrder", std::min<std::uint64_t>(static_cast<std::uint64_t>(*align.reading_order), 2));
  }
  out += "/>";
  return out;
}

// The `protection` element, or nothing for locked and not hidden.
std::string protection_element(const model::Protection& protection) {
  // As with the alignment, an empty result tells the callers that no child element is needed.
  if (protection == model::Protection{}) return {};
  std::string out = "<protection locked=\"";
  out += protection.locked ? '1' : '0';
  out += "\" hidden=\"";
  out += protection.hidden ? '1' : '0';
  out += "\"/>";
  return out;
}

// The positions of a style's parts in the interned lists, plus its number format id. Zero stands
// for the default part, which push_cell_xf relies on when it sets the apply flags.
struct XfIds {
  std::uint32_t num_fmt = 0;
  std::size_t font = 0;
  std::size_t fill = 0;
  std::size_t border = 0;
};

// Leaves the tag open, so that the caller can add attributes and must close the element itself.
void push_xf_ids(std::string& out, const XfIds& ids) {
  out += "<xf";
  push_attr_number(out, "numFmtId", ids.num_fmt);
  push_attr_number(out, "fontId", ids.font);
  push_attr_number(out, "fillId", ids.fill);
  push_attr_number(out, "borderId", ids.border);
}

// The state of one write: the interned lists and the custom formats.
struct StylesWriter {
  InternList<model::Font> fonts;
  InternList<model::Fill> fills;
  InternList<model::Borders> borders;
  NumFmtIds num_fmts;

  StylesWriter() {
    // The order of these calls fixes the ids. Spreadsheet applications reserve the first two
    // fills, so the default must be 0 and Gray125 must be 1, and the first fill of a style's own
    // gets 2. The empty border takes 0, so that a style without borders needs no applyBorder.
    fills.intern(model::Fill::default_fill());
    fills.intern(model::Fill{model::PatternType::Gray125, {}, {}, std::nullopt});
    borders.intern(model::Borders{});
  }

  // Registers the parts of a style as a side effect, so it has to run for every style before the
  // lists are written. With checkbox_test set, the code "checkbox" is treated as a marker and not
  // as a number format.
  XfIds intern(const model::Style& style, bool checkbox_test) {
    XfIds ids;
    ids.font = fonts.intern(style.font);
    ids.fill = fills.intern(style.fill);
    ids.border = borders.intern(style.borders);
    const bool checkbox = checkbox_test && style.num_fmt.code() == kCheckboxFormat;
    // A checkbox cell gets format 0 and registers nothing, which keeps the marker out of numFmts;
    // push_cell_xf expresses it as an extension instead.
    ids.num_fmt = checkbox ? 0 : num_fmt_id_for_code(num_fmts, style.num_fmt.code());
    return ids;
  }
};

void push_cell_xf(std::string& out, const XfIds& ids, const model::Style& style) {
  push_xf_ids(out, ids);
  out += " xfId=\"0\"";
  const std::string alignment = alignment_element(style.align);
  const std::string protection = protection_element(style.protection);
  // Each flag is set only for a part that differs from entry 0 of its list. This works because
  // write_styles_part interns the font of style 0 first and the constructor seeds the fills and
  // borders.
  if (ids.num_fmt != 0) out += " applyNumberFormat=\"1\"";
  if (ids.font != 0) out += " applyFont=\"1\"";
  if (ids.fill != 0) out += " applyFill=\"1\"";
  if (ids.border != 0) out += " applyBorder=\"1\"";
  if (!alignment.empty()) out += " applyAlignment=\"1\"";
  if (!protection.empty()) out += " applyProtection=\"1\"";
  const bool checkbox = style.num_fmt.code() == kCheckboxFormat;
  // A checkbox needs a body even with default alignment and protection, since its extension is a
  // child element.
  if (alignment.empty() && protection.empty() && !checkbox) {
    out += "/>";
    return;
  }
  out += '>';
  out += alignment;
  out += protection;
  if (checkbox) out += package::checkbox_xf_ext_xml();
  out += "</xf>";
}

// The counterpart of push_cell_xf for named styles: it has no xfId, as these formats are what an
// xfId points to, and no apply flags or checkbox extension.
void push_style_xf(std::string& out, const XfIds& ids, const model::Style& style) {
  push_xf_ids(out, ids);
  const std::string alignment = alignment_element(style.align);
  const std::string protection = protection_element(style.protection);
  if (alignment.empty() && protection.empty()) {
    out += "/>";
    return;
  }
  out += '>';
  out += alignment;
  out += protection;
  out += "</xf>";
}

// Decides whether a font element is written at all. Name, size, family and charset do not count by
// their values; they matter only through the stated bits.
bool font_differs_in_dxf(const model::Font& font) {
  return font.bold || font.italic || font.strike || font.underline != model::Underline::None ||
         !font.color.is_auto() || font.vert != model::VertAlign::Baseline || font.stated != 0;
}

void push_flag(std::string& out, std::string_view name, bool on, bool stated) {
  // There are three outcomes: a flag that is on gives the bare element, one turned off explicitly
  // gives val="0", and one that is off and unstated gives nothing, leaving the cell's own setting
  // in force.
  if (!on && !stated) return;
  out += '<';
  out += name;
  out += on ? "/>" : " val=\"0\"/>";
}

// A differential format's font: what differs from the default and whatever
// else the font read from the file stated (a flag turned off, a name, a size).
void push_dxf_font(std::string& out, const model::Font& font) {
  // Tests one bit of the mask that records which fields were given explicitly.
  const auto stated = [&](std::uint16_t field) { return (font.stated & field) != 0; };
  out += "<font>";
  push_flag(out, "b", font.bold, stated(model::kFontBold));
  push_flag(out, "i", font.italic, stated(model::kFontItalic));
  push_flag(out, "strike", font.strike, stated(model::kFontStrike));
  if (font.underline != model::Underline::None || stated(model::kFontUnderline)) push_underline(out, font.underline);
  if (font.vert != model::VertAlign::Baseline || stated(model::kFontVert)) {
    out += "<vertAlign val=\"";
    out += font.vert == model::VertAlign::Superscript ? "superscript"
           : font.vert == model::VertAlign::Subscript ? "subscript"
                                                      : "baseline";
    out += "\"/>";
  }
  // The font always holds some size, so the value alone cannot show whether the format means to
  // change it. Writing it unasked would override the size of each cell the format is applied to.
  // The name below follows the same rule.
  if (stated(model::kFontSize)) {
    out += "<sz val=\"";
    package::format_xml_number_into(out, float_as_decimal(font.size));
    out += "\"/>";
  }
  if (!font.color.is_auto()) {
    push_color_element(out, "color", font.color);
  } else if (stated(model::kFontColor)) {
    out += "<color theme=\"1\"/>";
  }
  if (stated(model::kFontName)) {
    out += "<name";
    push_attr(out, "val", font.name);
    out += "/>";
  }
  // Both conditions are needed: the bit says the field was given, and the optional must hold a
  // value before it is read.
  if (font.family && stated(model::kFontFamily)) {
    out += "<family";
    push_attr_number(out, "val", *font.family);
    out += "/>";
  }
  if (font.charset && stated(model::kFontCharset)) {
    out += "<charset";
    push_attr_number(out, "val", *font.charset);
    out += "/>";
  }
  out += "</font>";
}

// The children follow the order the schema requires: font, numFmt, fill, alignment, border. Parts
// equal to the default are left out, so they do not override the cell. The element name is a
// parameter because differential_format_xml writes the same body under another tag.
void push_dxf(std::string& out, const model::Style& style, NumFmtIds& num_fmts, std::string_view element = "dxf") {
  out += '<';
  out += element;
  out += '>';
  if (font_differs_in_dxf(style.font)) push_dxf_font(out, style.font);
  if (style.num_fmt.code() != "General") {
    out += "<numFmt";
    // The id comes from the same state as the cell formats, so a custom code used by both gets one
    // id. The code is also written inline, even for a built-in format.
    push_attr_number(out, "numFmtId", num_fmt_id_for_code(num_fmts, style.num_fmt.code()));
    push_attr(out, "formatCode", style.num_fmt.code());
    out += "/>";
  }
  if (style.fill != model::Fill::default_fill()) push_fill(out, style.fill, Mode::Differential);
  out += alignment_element(style.align);
  if (style.borders != model::Borders{}) push_borders(out, style.borders);
  out += "</";
  out += element;
  out += '>';
}

// `<name count="n">` + body + `</name>`.
void push_section(std::string& out, std::string_view name, std::size_t count, const std::string& body) {
  out += '<';
  out += name;
  push_attr_number(out, "count", count);
  out += '>';
  out += body;
  out += "</";
  out += name;
  out += '>';
}

}  // namespace
}  // namespace styles_writing

// Built-in codes return their fixed id and leave the state alone. A custom code gets the next free
// id on first use and the same one afterwards: the first is 164, the second 165.
std::uint32_t num_fmt_id_for_code(NumFmtIds& state, std::string_view code) {
  if (const std::optional<std::uint32_t> builtin = builtin_num_fmt_id(code)) return *builtin;
  std::string key(code);
  if (auto it = state.ids.find(key); it != state.ids.end()) return it->second;
  // The id is derived from the length of formats, so entries must only ever be appended there.
  // Removing one would make a later id collide with an existing one.
  const auto id = static_cast<std::uint32_t>(styles_writing::kFirstCustomNumFmtId + state.formats.size());
  state.formats.emplace_back(id, key);
  // The key is moved only here, after formats has taken its copy; swapping the two lines would
  // store an empty code.
  state.ids.emplace(std::move(key), id);
  return id;
}

std::string differential_format_xml(const model::Style& style, std::string_view element, NumFmtIds& num_fmts) {
  std::string out;
  styles_writing::push_dxf(out, style, num_fmts, element);
  return out;
}

// Finds the style or appends it, and returns its position, which stays valid as long as the list
// only grows. The search is linear over the list.
std::size_t dxf_index(std::vector<model::Style>& dxfs, const model::Style& style) {
  for (std::size_t i = 0; i < dxfs.size(); ++i) {
    // The stated bits are compared on their own because they change the output: a font with bold
    // explicitly off writes an element that an untouched font does not.
    if (dxfs[i] == style && dxfs[i].font.stated == style.font.stated) return i;
  }
  dxfs.push_back(style);
  return dxfs.size() - 1;
}

// Returns attributes only, without a leading space or a tag, so that push_color_element can place
// them in whichever element it writes.
std::string write_color_attrs(const model::Color& color) {
  switch (color.kind) {
    case model::ColorKind::Auto: return "auto=\"1\"";
    case model::ColorKind::Rgb: {
      static constexpr char kHex[] = "0123456789ABCDEF";
      std::string out = "rgb=\"FF";
      // Takes the low 24 bits as six hex digits, highest first, after the opaque alpha "FF":
      // 0x1F4E79 gives FF1F4E79.
      for (int shift = 20; shift >= 0; shift -= 4) out += kHex[(color.value >> shift) & 0xF];
      out += '"';
      return out;
    }
    case model::ColorKind::Theme: {
      std::string out = "theme=\"";
      package::push_decimal_u64(out, color.theme_index);
      out += '"';
      // The tint is held in thousandths, so 400 is written as 0.4 and -250 as -0.25; zero is left
      // out.
      if (color.tint != 0) {
        out += " tint=\"";
        package::format_xml_number_into(out, color.tint / 1000.0);
        out += '"';
      }
      return out;
    }
  }
  return "auto=\"1\"";
}

StylesPartXml write_styles_part(const model::Workbook& workbook, const std::vector<model::Style>& dxfs,
                                const std::vector<std::string>& extra_codes, const TableStyles* table_styles) {
  using namespace styles_writing;
  StylesWriter writer;
  // Must come before any other font is interned, so that the font of style 0 gets id 0. The Normal
  // style below refers to font 0, and only font 0 can be marked as the theme's minor font.
  writer.fonts.intern(workbook.styles.get(0).font);

  // An empty table still writes the default style as format 0, so that the
  // cells' style 0 names a format.
  const std::vector<model::Style>& styles = workbook.styles.styles();
  const std::vector<model::Style> fallback{model::Style::shared_default()};
  std::string cell_xfs;
  // Formats are written one per style without merging equal ones, because the position in cellXfs
  // has to match the style id.
  for (const model::Style& style : styles.empty() ? fallback : styles) {
    push_cell_xf(cell_xfs, writer.intern(style, true), style);
  }
  const std::size_t cell_xf_count = styles.empty() ? 1 : styles.size();

  std::string style_xfs = "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/>";
  std::string cell_styles = "<cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>";
  // Normal already takes position 0, so counting starts at 1. The counter doubles as the next
  // xfId: the first other named style gets 1.
  std::size_t style_count = 1;
  for (const auto& [name, style] : workbook.cell_styles) {
    // Normal was written by hand above and a second entry would duplicate it; a style without a
    // name cannot be listed.
    if (name.empty() || name == "Normal") continue;
    push_style_xf(style_xfs, writer.intern(style, false), style);
    cell_styles += "<cellStyle";
    push_attr(cell_styles, "name", name);
    push_attr_number(cell_styles, "xfId", style_count);
    cell_styles += " customBuiltin=\"1\"/>";
    ++style_count;
  }

  std::string dxf_text;
  for (const model::Style& style : dxfs) push_dxf(dxf_text, style, writer.num_fmts);
  std::size_t dxf_count = dxfs.size();
  // The differential formats of the list are already in dxf_text, so they keep positions 0 to
  // dxfs.size() - 1. The call has to stay ahead of the dxfs section, which is written from these
  // same two variables.
  const std::string table_styles_text =
      table_styles_xml(table_styles ? *table_styles : TableStyles{}, dxf_count, dxf_text);
  // These codes are registered for their ids alone, and the returned values are not needed here.
  // It must happen before numFmts is written, or the map handed back would name ids that the part
  // does not define.
  for (const std::string& code : extra_codes) num_fmt_id_for_code(writer.num_fmts, code);

  StylesPartXml result;
  std::string& out = result.xml;
  // Output starts only now because numFmts comes first in the part, yet its content is known only
  // after all cell, named and differential formats have been visited. The sections below follow
  // the order the schema prescribes.
  out = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<styleSheet";
  push_attr(out, "xmlns", kMainNamespace);
  out += '>';
  // The section is left out altogether when there are no custom formats.
  if (!writer.num_fmts.formats.empty()) {
    std::string body;
    for (const auto& [id, code] : writer.num_fmts.formats) {
      body += "<numFmt";
      push_attr_number(body, "numFmtId", id);
      push_attr(body, "formatCode", code);
      body += "/>";
    }
    push_section(out, "numFmts", writer.num_fmts.formats.size(), body);
  }
  std::string body;
  const std::vector<model::Font>& fonts = writer.fonts.values();
  for (std::size_t i = 0; i < fonts.size(); ++i) {
    // The scheme ties a font to the theme, so it is set only if the first font really bears the
    // theme's minor font name. Otherwise the theme would replace the name that was written.
    push_font(body, fonts[i], Mode::Cell, i == 0 && fonts[i].name == workbook.theme.minor_font);
  }
  push_section(out, "fonts", fonts.size(), body);
  // The buffer is shared by three sections and has to be emptied between them, or the fonts would
  // appear again among the fills.
  body.clear();
  for (const model::Fill& fill : writer.fills.values()) push_fill(body, fill, Mode::Cell);
  push_section(out, "fills", writer.fills.values().size(), body);
  body.clear();
  for (const model::Borders& borders : writer.borders.values()) push_borders(body, borders);
  push_section(out, "borders", writer.borders.values().size(), body);
  // The count includes Normal and serves both cellStyleXfs and cellStyles, whose entries were
  // added in pairs by the loop above.
  push_section(out, "cellStyleXfs", style_count, style_xfs);
  push_section(out, "cellXfs", cell_xf_count, cell_xfs);
  push_section(out, "cellStyles", style_count, cell_styles);
  push_section(out, "dxfs", dxf_count, dxf_text);
  out += table_styles_text;
  out += "</styleSheet>";
  // Holds custom codes only; a built-in code is never entered in the map and has to be looked up
  // through num_fmt_id_for_code.
  result.num_fmt_ids = writer.num_fmts.ids;
  return result;
}

}  // namespace tabloom::io::xlsx

// Reading the styles part: palette, number formats, fonts, fills, borders,
// cell formats, named cell styles and differential formats into model styles.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "io/xlsx/internal/colors.h"
#include "io/xlsx/internal/num_formats.h"
#include "io/xlsx/styles_part.h"
#include "package/richdata/checkbox_bags.h"
#include "package/styles/style_elements.h"

namespace tabloom::io::xlsx {
// A named home for the helpers, so that a unity batch of io sources never
// meets two of the same name.
namespace styles_reading {
namespace {

using package::XmlElement;
using Palette = std::vector<std::uint32_t>;
using CustomNumFmts = std::unordered_map<std::uint32_t, std::string>;

// Taken from the model so that the limit that refuses a gradient and the number printed in the
// warning stay the same.
constexpr std::size_t kMaxStops = model::kMaxGradientStops;
// Has to stay at or below 255, because the clamped indent is stored in eight bits.
constexpr std::uint32_t kMaxIndent = 250;
// A marker for stacked text, not an angle. It is passed through to the model unchanged.
constexpr std::int64_t kVerticalText = 255;

// Lends the package's element readers this part's palette and gradient rule.
class PaletteColors final : public package::StyleColorReader {
 public:
  explicit PaletteColors(const Palette& palette) : palette_(palette) {}
  model::Color color(const XmlElement* element) const override {
    // Callers pass the result of a child lookup straight in, so a null element is ordinary input
    // and means the automatic color.
    return element ? read_color(*element, palette_) : model::Color::automatic();
  }
  std::optional<model::LinearGradient> gradient(const XmlElement& gradient_fill) const override;

 private:
  // Borrowed, not copied: the palette has to outlive this object and must not be replaced while it
  // is in use.
  const Palette& palette_;
};

// A finite number in 0..`max` scaled by `scale` and rounded, a missing
// attribute counting as 0. None when it does not parse or lies outside the range.
std::optional<std::uint32_t> scaled_in_range(const XmlElement& element, std::string_view name, double max,
                                             double scale) {
  double value = 0.0;
  // Presence is tested apart from parsing, so that a missing attribute gives 0 while a malformed
  // one refuses the whole value.
  if (element.attr(name)) {
    const std::optional<double> parsed = element.attr_f64(name);
    if (!parsed) return std::nullopt;
    value = *parsed;
  }
  // The range applies before scaling, and this also keeps the product within 32 bits. A degree of
  // 45 scaled by 60000 gives 2700000, and the top of that range, 360, gives 21600000.
  if (value < 0.0 || value > max) return std::nullopt;
  return static_cast<std::uint32_t>(std::round(value * scale));
}

// Turns a gradient fill into the model's form, or gives none as soon as one part can't be
// represented. Nothing is repaired or dropped: a single bad stop refuses the whole gradient. The
// same function serves the fill readers, through PaletteColors, and the count behind the warning,
// so both judge a gradient alike.
std::optional<model::LinearGradient> read_gradient_fill(const XmlElement& gradient_fill,
                                                        const Palette& palette) {
  const std::string_view type = gradient_fill.attr("type").value_or("linear");
  if (type != "linear" && type != "path") return std::nullopt;
  const bool linear = type == "linear";
  std::uint32_t angle = 0;
  // Only a linear gradient has an angle. For a path gradient the degree attribute is not looked
  // at, so a bad one there does no harm.
  if (linear) {
    const std::optional<std::uint32_t> scaled = scaled_in_range(gradient_fill, "degree", 360.0, 60000.0);
    if (!scaled) return std::nullopt;
    angle = *scaled;
  }
  std::vector<model::GradientStop> stops;
  for (const XmlElement& stop : gradient_fill.children_named("stop")) {
    // Checked before the push: a list that is exactly full is accepted, and one further stop
    // refuses the gradient instead of being cut off.
    if (stops.size() == kMaxStops) return std::nullopt;
    // Needed because scaled_in_range would read a missing position as 0 and quietly place the stop
    // at the start.
    if (!stop.attr("position")) return std::nullopt;
    const std::optional<std::uint32_t> position =
        scaled_in_range(stop, "position", 1.0, model::kGradientExtent);
    const XmlElement* color = stop.child("color");
    if (!position || color == nullptr) return std::nullopt;
    const model::Color stop_color = read_color(*color, palette);
    // A stop needs a definite color to blend from, so an automatic one refuses the gradient.
    if (stop_color.is_auto()) return std::nullopt;
    stops.push_back(model::GradientStop{*position, stop_color});
  }
  if (linear) return model::LinearGradient::linear(angle, stops);
  // The edges matter to path gradients alone. Missing ones count as 0, while one outside 0 to 1
  // refuses the gradient.
  std::uint32_t edges[4] = {};
  const std::string_view names[4] = {"left", "right", "top", "bottom"};
  for (std::size_t i = 0; i < 4; ++i) {
    const std::optional<std::uint32_t> edge =
        scaled_in_range(gradient_fill, names[i], 1.0, model::kGradientExtent);
    if (!edge) return std::nullopt;
    edges[i] = *edge;
  }
  return model::LinearGradient::path(stops, edges[0], edges[1], edges[2], edges[3]);
}

std::optional<model::LinearGradient> PaletteColors::gradient(const XmlElement& gradient_fill) const {
  return read_gradient_fill(gradient_fill, palette_);
}

// The first name wins when both children exist. The result is null when neither does.
const XmlElement* child_or(const XmlElement& element, std::string_view name, std::string_view alternative) {
  const XmlElement* child = element.child(name);
  return child ? child : element.child(alternative);
}

// Sides may be written as left and right or as start and end; both spellings land in the same two
// model fields.
model::Borders read_borders(const XmlElement& border, const PaletteColors& colors) {
  model::Borders out;
  out.left = package::read_border_side(child_or(border, "left", "start"), colors);
  out.right = package::read_border_side(child_or(border, "right", "end"), colors);
  out.top = package::read_border_side(border.child("top"), colors);
  out.bottom = package::read_border_side(border.child("bottom"), colors);
  // The file holds one diagonal line and two flags for its directions. The line is copied to each
  // direction whose flag is set, so with both flags off it is dropped even if it has a style.
  const model::BorderLine diagonal = package::read_border_side(border.child("diagonal"), colors);
  if (border.attr_bool_or("diagonalDown", false)) out.diag_down = diagonal;
  if (border.attr_bool_or("diagonalUp", false)) out.diag_up = diagonal;
  return out;
}

// Maps the file's rotation onto signed degrees. 0 to 90 stay as they are, and 91 to 180 count
// downward from zero: 135 becomes -45 and 180 becomes -90. The vertical marker 255 is kept, and
// everything else, such as 200 or -10, becomes 0.
std::int16_t rotation_from(const XmlElement& alignment) {
  const std::int64_t value = alignment.attr_int("textRotation").value_or(0);
  if (value >= 0 && value <= 90) return static_cast<std::int16_t>(value);
  if (value > 90 && value <= 180) return static_cast<std::int16_t>(90 - value);
  if (value == kVerticalText) return static_cast<std::int16_t>(kVerticalText);
  return 0;
}

model::Alignment read_alignment(const XmlElement& alignment) {
  model::Alignment out;
  out.h = package::h_align_from_name(alignment.attr("horizontal").value_or("general"));
  out.v = package::v_align_from_name(alignment.attr("vertical").value_or("bottom"));
  out.wrap = alignment.attr_bool_or("wrapText", false);
  out.shrink = alignment.attr_bool_or("shrinkToFit", false);
  // Clamped before the cast, since narrowing alone would wrap: 300 becomes 250 here, where a bare
  // cast would give 44.
  out.indent = static_cast<std::uint8_t>(std::min(alignment.attr_u32("indent").value_or(0), kMaxIndent));
  const std::optional<std::uint32_t> order = alignment.attr_u32("readingOrder");
  // The bound guards the cast to the enumeration. A larger or missing value leaves the model's
  // default.
  if (order && *order <= 2) out.reading_order = static_cast<model::ReadingOrder>(*order);
  out.rotation = rotation_from(alignment);
  return out;
}

// Cells count as locked unless the attribute says otherwise, hence the differing defaults.
model::Protection read_protection(const XmlElement& protection) {
  return model::Protection{protection.attr_bool_or("locked", true), protection.attr_bool_or("hidden", false)};
}

// The alignment and protection children, when present.
void read_alignment_and_protection(const XmlElement& element, model::Style& style) {
  if (const XmlElement* alignment = element.child("alignment")) style.align = read_alignment(*alignment);
  if (const XmlElement* protection = element.child("protection"))
    style.protection = read_protection(*protection);
}

// A custom entry takes precedence over a built-in code with the same id. An id found in neither
// place becomes "General".
std::string num_fmt_code_for_id(std::uint32_t id, const CustomNumFmts& custom) {
  if (auto it = custom.find(id); it != custom.end()) return it->second;
  return std::string(builtin_num_fmt_code(id).value_or("General"));
}

// The entry an index attribute names, or none when absent, invalid or past the list.
template <class T>
const T* indexed_entry(const XmlElement& element, std::string_view name, const std::vector<T>& list) {
  // The result points into the list, so it is valid only until the list changes. With three
  // entries, index 2 is found and index 3 gives null.
  const std::optional<std::uint32_t> index = element.attr_u32(name);
  return index && *index < list.size() ? &list[*index] : nullptr;
}

// The shared tables that xf elements refer to by position or id. They have to be filled completely
// before the first xf is resolved.
struct StyleLists {
  std::vector<model::Font> fonts;
  std::vector<model::Fill> fills;
  std::vector<model::Borders> borders;
  CustomNumFmts num_fmts;
};

// Resolves one xf into a self-contained style by copying what its indexes name, so the result
// doesn't depend on the lists afterwards.
model::Style xf_to_style(const XmlElement& xf, const StyleLists& lists,
                         const std::vector<bool>& checkbox_bags) {
  model::Style style;
  if (const model::Font* font = indexed_entry(xf, "fontId", lists.fonts)) {
    style.font = *font;
  } else if (!lists.fonts.empty()) {
    style.font = lists.fonts.front();
  }
  if (const model::Fill* fill = indexed_entry(xf, "fillId", lists.fills)) style.fill = *fill;
  if (const model::Borders* borders = indexed_entry(xf, "borderId", lists.borders)) style.borders = *borders;
  style.num_fmt = model::NumFmt(num_fmt_code_for_id(xf.attr_u32("numFmtId").value_or(0), lists.num_fmts));
  // Has to follow the number format lookup, because it replaces whatever numFmtId gave.
  if (package::is_checkbox_xf(xf, checkbox_bags)) style.num_fmt = model::NumFmt("checkbox");
  read_alignment_and_protection(xf, style);
  return style;
}

// The font fields a differential format's font states by a child of its own.
std::uint16_t stated_font_fields(const XmlElement& font) {
  // Both "name" and "rFont" set the same bit, since either child states the font's name.
  static constexpr std::pair<std::string_view, std::uint16_t> kFields[] = {
      {"name", model::kFontName},       {"rFont", model::kFontName},    {"sz", model::kFontSize},
      {"family", model::kFontFamily},   {"charset", model::kFontCharset}, {"b", model::kFontBold},
      {"i", model::kFontItalic},        {"u", model::kFontUnderline},   {"strike", model::kFontStrike},
      {"color", model::kFontColor},     {"vertAlign", model::kFontVert}};
  std::uint16_t stated = 0;
  for (const auto& [name, bit] : kFields) {
    // Presence alone counts, not the value: a "b" child that turns bold off still states bold,
    // which sets it apart from a font that doesn't mention bold. Children "sz" and "b" together
    // give kFontSize | kFontBold.
    if (font.child(name) != nullptr) stated |= bit;
  }
  return stated;
}

// Reads a differential format, where a child that is absent leaves the model's default for that
// part.
model::Style read_dxf(const XmlElement& dxf, const PaletteColors& colors, const CustomNumFmts& num_fmts) {
  model::Style style;
  if (const XmlElement* font = dxf.child("font")) {
    style.font = package::read_style_font(*font, colors);
    style.font.stated = stated_font_fields(*font);
  }
  if (const XmlElement* num_fmt = dxf.child("numFmt")) {
    // A code written in place wins over the id, which is looked up only when no code is given.
    if (const std::optional<std::string_view> code = num_fmt->attr("formatCode")) {
      style.num_fmt = model::NumFmt(*code);
    } else if (const std::optional<std::uint32_t> id = num_fmt->attr_u32("numFmtId")) {
      style.num_fmt = model::NumFmt(num_fmt_code_for_id(*id, num_fmts));
    }
  }
  // The last argument is true here and false for the fills in the shared list, so the two kinds of
  // fill are read under different settings.
  if (const XmlElement* fill = dxf.child("fill")) style.fill = package::read_style_fill(*fill, colors, true);
  if (const XmlElement* border = dxf.child("border")) style.borders = read_borders(*border, colors);
  read_alignment_and_protection(dxf, style);
  return style;
}

// The children named `item` of the section `section` of the style sheet.
package::XmlChildrenNamed section_items(const XmlElement& style_sheet, std::string_view section,
                                        std::string_view item) {
  // Static, so that a range over a missing section refers to a list that still exists after the
  // return.
  static const std::vector<XmlElement> kNoChildren;
  const XmlElement* parent = style_sheet.child(section);
  return package::XmlChildrenNamed(parent ? parent->children : kNoChildren, item);
}

// A custom palette replaces the default one as a whole; the two are not merged, so a custom
// palette of eight entries has exactly eight. A missing or empty one gives the default.
Palette read_palette(const XmlElement& style_sheet) {
  Palette palette;
  const XmlElement* indexed = style_sheet.child_path({"colors", "indexedColors"});
  if (indexed != nullptr) {
    for (const XmlElement& entry : indexed->children_named("rgbColor")) {
      const model::Color color = read_color(entry, default_indexed_colors());
      // An entry without an RGB value still takes up a slot, as 0, because colors refer to the
      // palette by position and skipping it would shift all later ones.
      palette.push_back(color.kind == model::ColorKind::Rgb ? color.value : 0);
    }
  }
  return palette.empty() ? default_indexed_colors() : palette;
}

CustomNumFmts read_custom_num_fmts(const XmlElement& style_sheet) {
  CustomNumFmts formats;
  for (const XmlElement& num_fmt : section_items(style_sheet, "numFmts", "numFmt")) {
    const std::optional<std::uint32_t> id = num_fmt.attr_u32("numFmtId");
    const std::optional<std::string_view> code = num_fmt.attr("formatCode");
    // Entries lacking an id or a code are skipped. When an id occurs twice, the later code
    // replaces the earlier.
    if (id && code) formats[*id] = std::string(*code);
  }
  return formats;
}

// Runs the gradient reader again just to see whether it refuses, so the count follows any change
// to its rules.
std::size_t count_refused(const PaletteColors& colors, const XmlElement& fill) {
  std::size_t count = 0;
  for (const XmlElement& gradient_fill : fill.children_named("gradientFill")) {
    if (!colors.gradient(gradient_fill)) ++count;
  }
  return count;
}

// Gives either no warning or a single one that carries the total over the shared fills and those
// inside differential formats.
std::vector<std::string> count_unsupported_gradients(const XmlElement& style_sheet,
                                                     const PaletteColors& colors) {
  std::size_t count = 0;
  for (const XmlElement& fill : section_items(style_sheet, "fills", "fill"))
    count += count_refused(colors, fill);
  for (const XmlElement& dxf : section_items(style_sheet, "dxfs", "dxf")) {
    for (const XmlElement& fill : dxf.children_named("fill")) count += count_refused(colors, fill);
  }
  if (count == 0) return {};
  return {std::to_string(count) +
          (count == 1 ? " unsupported or over-limit gradient fill was reduced"
                      : " unsupported or over-limit gradient fills were reduced") +
          " to their first color stop; supported "
          "gradients allow at most " +
          std::to_string(kMaxStops) + " stops"};
}

}  // namespace
}  // namespace styles_reading

// Works in order of dependence: the palette first, since every color may refer to it, then number
// formats, fonts, fills and borders, then the formats that point into those lists. Unusable input
// falls back to defaults or is skipped, and refused gradients are reported through the warnings.
StylesPart read_styles_part(const package::XmlElement& style_sheet, const std::vector<bool>& checkbox_bags) {
  using namespace styles_reading;
  StylesPart part;
  part.indexed_colors = read_palette(style_sheet);
  // Refers to the palette inside the result, so that field must not be reassigned until the last
  // use of this object below.
  const PaletteColors colors(part.indexed_colors);

  StyleLists lists;
  lists.num_fmts = read_custom_num_fmts(style_sheet);
  for (const XmlElement& font : section_items(style_sheet, "fonts", "font")) {
    lists.fonts.push_back(package::read_style_font(font, colors));
  }
  for (const XmlElement& fill : section_items(style_sheet, "fills", "fill")) {
    lists.fills.push_back(package::read_style_fill(fill, colors, false));
  }
  for (const XmlElement& border : section_items(style_sheet, "borders", "border")) {
    lists.borders.push_back(read_borders(border, colors));
  }

  for (const XmlElement& xf : section_items(style_sheet, "cellXfs", "xf")) {
    // One style is added for every xf, however little it holds, so positions match those in the
    // file.
    part.cell_formats.push_back(xf_to_style(xf, lists, checkbox_bags));
  }
  // A separate list from the cell formats: the xfId of a named style counts within cellStyleXfs.
  std::vector<model::Style> style_formats;
  for (const XmlElement& xf : section_items(style_sheet, "cellStyleXfs", "xf")) {
    // Checkbox flags are passed for cell formats only; these get an empty list.
    style_formats.push_back(xf_to_style(xf, lists, {}));
  }
  for (const XmlElement& cell_style : section_items(style_sheet, "cellStyles", "cellStyle")) {
    const std::optional<std::string_view> name = cell_style.attr("name");
    const model::Style* format = indexed_entry(cell_style, "xfId", style_formats);
    // A style without a name or with an xfId that leads nowhere is skipped.
    if (name && format && *name != "Normal") part.cell_styles.emplace_back(std::string(*name), *format);
  }
  for (const XmlElement& dxf : section_items(style_sheet, "dxfs", "dxf")) {
    part.dxfs.push_back(read_dxf(dxf, colors, lists.num_fmts));
  }
  if (const XmlElement* table_styles = style_sheet.child("tableStyles"))
    part.table_styles = read_table_styles(*table_styles, style_sheet.child("dxfs"));
  part.warnings = count_unsupported_gradients(style_sheet, colors);
  // Moved out only now, because the cell and differential formats above still look codes up in
  // this map.
  part.custom_num_fmts = std::move(lists.num_fmts);
  return part;
}

// Lets a caller outside the styles part reuse the same reading with the palette and formats of an
// earlier result. Both are borrowed for the duration of the call.
model::Style read_differential_format(const package::XmlElement& dxf, const std::vector<std::uint32_t>& indexed_colors,
                                      const std::unordered_map<std::uint32_t, std::string>& custom_num_fmts) {
  using namespace styles_reading;
  const PaletteColors colors(indexed_colors);
  return read_dxf(dxf, colors, custom_num_fmts);
}

}  // namespace tabloom::io::xlsx

// Fill, font and border-side elements of the styles part.
#include "package/styles/style_elements.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/unicode.h"

namespace tabloom::package {
namespace {

using model::BorderStyle;
using model::PatternType;

// Converts style elements to model records and maps names to enum values in both directions
// through shared tables. The fill, font and border readers take the values they understand and
// otherwise fall back to model defaults, leaving colours and gradients to the StyleColorReader
// passed in. Fills have the most involved path, with gradient, pattern and first gradient stop
// tried in turn. PatternType::None is left out of this table on purpose of the lookups: unknown
// names then read as None, and None is written as "none".
constexpr std::pair<std::string_view, PatternType> kPatterns[] = {
    {"solid", PatternType::Solid},
    {"mediumGray", PatternType::Gray50},
    {"darkGray", PatternType::Gray75},
    {"lightGray", PatternType::Gray25},
    {"gray125", PatternType::Gray125},
    {"gray0625", PatternType::Gray0625},
    {"darkHorizontal", PatternType::DarkHorizontal},
    {"darkVertical", PatternType::DarkVertical},
    {"darkDown", PatternType::DarkDown},
    {"darkUp", PatternType::DarkUp},
    {"darkGrid", PatternType::DarkGrid},
    {"darkTrellis", PatternType::DarkTrellis},
    {"lightHorizontal", PatternType::LightHorizontal},
    {"lightVertical", PatternType::LightVertical},
    {"lightDown", PatternType::LightDown},
    {"lightUp", PatternType::LightUp},
    {"lightGrid", PatternType::LightGrid},
    {"lightTrellis", PatternType::LightTrellis},
};

// None has no row, so "none" and unknown names both reach the fallback when reading, and None
// falls back to "none" when writing.
constexpr std::pair<std::string_view, BorderStyle> kBorderStyles[] = {
    {"thin", BorderStyle::Thin},
    {"medium", BorderStyle::Medium},
    {"thick", BorderStyle::Thick},
    {"dashed", BorderStyle::Dashed},
    {"dotted", BorderStyle::Dotted},
    {"double", BorderStyle::Double},
    {"hair", BorderStyle::Hair},
    {"mediumDashed", BorderStyle::MediumDashed},
    {"dashDot", BorderStyle::DashDot},
    {"mediumDashDot", BorderStyle::MediumDashDot},
    {"dashDotDot", BorderStyle::DashDotDot},
    {"mediumDashDotDot", BorderStyle::MediumDashDotDot},
    {"slantDashDot", BorderStyle::SlantDashDot},
};

using model::HAlign;
using model::VAlign;

// Unlike the two tables above, this one lists its own fallback value, so "general" is found as a
// normal row. CenterAcross is the one value whose file name differs from the model's.
constexpr std::pair<std::string_view, HAlign> kHAligns[] = {
    {"general", HAlign::General},
    {"left", HAlign::Left},
    {"center", HAlign::Center},
    {"right", HAlign::Right},
    {"fill", HAlign::Fill},
    {"justify", HAlign::Justify},
    {"centerContinuous", HAlign::CenterAcross},
    {"distributed", HAlign::Distributed},
};

constexpr std::pair<std::string_view, VAlign> kVAligns[] = {
    {"top", VAlign::Top},         {"center", VAlign::Center},           {"bottom", VAlign::Bottom},
    {"justify", VAlign::Justify}, {"distributed", VAlign::Distributed},
};

// Exact, case-sensitive scan: "Solid" does not match "solid" and gives the fallback.
template <class T, std::size_t N>
T lookup(const std::pair<std::string_view, T> (&table)[N], std::string_view name, T fallback) {
  for (const auto& [key, value] : table) {
    if (key == name) return value;
  }
  return fallback;
}

// Returns the first row with the value, so if two names ever share a value, the earlier one is
// written. The view refers to a string literal and stays valid for the whole run; a fallback
// passed in needs the same lifetime.
template <class T, std::size_t N>
std::string_view reverse_lookup(const std::pair<std::string_view, T> (&table)[N], T value,
                                std::string_view fallback = "none") {
  for (const auto& [key, entry] : table) {
    if (entry == value) return key;
  }
  return fallback;
}

// Counted in characters, not bytes, so a name in a non-Latin script may take more than 31 bytes.
constexpr std::size_t kMaxFontNameChars = 31;
constexpr float kMinFontSize = 1.0f;
constexpr float kMaxFontSize = 409.0f;

// A flag child: present, and its `val` not a false boolean (an absent or
// unreadable `val` sets the flag).
bool flag_child(const XmlElement& font, std::string_view name) {
  const XmlElement* child = font.child(name);
  // <b/> and <b val="1"/> set the flag, <b val="0"/> clears it, and so does leaving the element
  // out.
  return child != nullptr && child->attr_bool("val").value_or(true);
}

std::optional<std::uint8_t> small_unsigned(const XmlElement* child) {
  if (child == nullptr) return std::nullopt;
  const std::optional<std::uint32_t> value = child->attr_u32("val");
  // A value past one byte is dropped rather than narrowed: 255 is kept, while 256 gives none
  // instead of turning into 0.
  if (!value || *value > 0xFF) return std::nullopt;
  return static_cast<std::uint8_t>(*value);
}

model::Underline underline_from(const XmlElement& u) {
  // A bare <u/> means a single underline. An unknown name ends up as single too, so only an
  // explicit "none" switches it off.
  const std::string_view val = u.attr("val").value_or("single");
  if (val == "double") return model::Underline::Double;
  if (val == "singleAccounting") return model::Underline::SingleAccounting;
  if (val == "doubleAccounting") return model::Underline::DoubleAccounting;
  if (val == "none") return model::Underline::None;
  return model::Underline::Single;
}

model::Fill read_pattern_fill(const XmlElement& pattern, const StyleColorReader& colors, bool differential) {
  const model::Color fg = colors.color(pattern.child("fgColor"));
  const model::Color bg = colors.color(pattern.child("bgColor"));
  const std::optional<std::string_view> name = pattern.attr("patternType");
  // Differential formats keep the visible colour of a solid fill in bgColor, the reverse of
  // ordinary cell fills, so it is tried first and fgColor serves only when it is automatic. A
  // differential fill with another pattern name, such as gray125, takes the ordinary path below.
  if (differential && (!name || *name == "solid")) {
    const model::Color color = bg.is_auto() ? fg : bg;
    // A named solid stays solid even with no usable colour. Without a name, at least one colour is
    // needed; otherwise an empty patternFill would become a solid fill.
    if (!color.is_auto() || name) return model::Fill::solid(color);
    return model::Fill::default_fill();
  }
  // A missing name counts as "none" here, and the colours are dropped with it, so fgColor alone
  // does not make an ordinary fill visible.
  const PatternType type = pattern_type_from_name(name.value_or("none"));
  if (type == PatternType::None) return model::Fill::default_fill();
  return model::Fill{type, fg, bg, std::nullopt};
}

}  // namespace

model::PatternType pattern_type_from_name(std::string_view name) {
  return lookup(kPatterns, name, PatternType::None);
}

model::BorderStyle border_style_from_name(std::string_view name) {
  return lookup(kBorderStyles, name, BorderStyle::None);
}

std::string_view pattern_type_name(model::PatternType type) { return reverse_lookup(kPatterns, type); }

std::string_view border_style_name(model::BorderStyle style) { return reverse_lookup(kBorderStyles, style); }

model::HAlign h_align_from_name(std::string_view name) { return lookup(kHAligns, name, HAlign::General); }
model::VAlign v_align_from_name(std::string_view name) { return lookup(kVAligns, name, VAlign::Bottom); }
std::string_view h_align_name(model::HAlign align) { return reverse_lookup(kHAligns, align, "general"); }
std::string_view v_align_name(model::VAlign align) { return reverse_lookup(kVAligns, align, "bottom"); }

// The order decides the result: a gradient the reader accepts wins over a pattern, and a pattern
// wins over the approximation made from a gradient it could not use.
model::Fill read_style_fill(const XmlElement& fill, const StyleColorReader& colors, bool differential) {
  const XmlElement* gradient_fill = fill.child("gradientFill");
  if (gradient_fill != nullptr) {
    if (std::optional<model::LinearGradient> gradient = colors.gradient(*gradient_fill)) {
      return model::Fill::with_gradient(*gradient);
    }
  }
  if (const XmlElement* pattern = fill.child("patternFill"))
    return read_pattern_fill(*pattern, colors, differential);
  // The gradient could not be represented and there is no pattern, so the first stop's colour
  // stands in for the whole fill.
  if (gradient_fill != nullptr) {
    const XmlElement* stop = gradient_fill->child("stop");
    // The colour element is checked first because the colour reader returns Auto for a missing
    // one, which would give a solid automatic fill instead of the default.
    if (stop != nullptr && stop->child("color") != nullptr) {
      return model::Fill::solid(colors.color(stop->child("color")));
    }
  }
  return model::Fill::default_fill();
}

model::Font read_style_font(const XmlElement& font, const StyleColorReader& colors) {
  // Name, size, family, charset, underline and vertical alignment keep these defaults unless a
  // usable value is found. The three flags and the colour are always overwritten, so a missing <b>
  // means not bold whatever the default says.
  model::Font out = model::Font::default_font();
  const XmlElement* name = font.child("name");
  if (name == nullptr) name = font.child("rFont");
  if (name != nullptr) {
    if (const std::optional<std::string_view> val = name->attr("val"))
      out.name = std::string(core::utf8_prefix(*val, kMaxFontNameChars));
  }
  if (const XmlElement* sz = font.child("sz")) {
    if (const std::optional<double> size = sz->attr_f64("val")) {
      // The inner clamp works on the double, since converting one beyond the range of float is
      // undefined. 1e300 becomes 1e6 and then 409; 0 becomes 1.
      out.size = std::clamp(static_cast<float>(std::clamp(*size, -1e6, 1e6)), kMinFontSize, kMaxFontSize);
    }
  }
  if (const std::optional<std::uint8_t> family = small_unsigned(font.child("family"))) out.family = family;
  if (const std::optional<std::uint8_t> charset = small_unsigned(font.child("charset")))
    out.charset = charset;
  out.bold = flag_child(font, "b");
  out.italic = flag_child(font, "i");
  out.strike = flag_child(font, "strike");
  if (const XmlElement* u = font.child("u")) out.underline = underline_from(*u);
  // An absent element matches neither name, so the default position stays.
  const std::optional<std::string_view> vert = font.child_val("vertAlign");
  if (vert == "superscript") out.vert = model::VertAlign::Superscript;
  if (vert == "subscript") out.vert = model::VertAlign::Subscript;
  out.color = colors.color(font.child("color"));
  // Theme colour 1 without a tint is the theme's dark 1, the usual text colour, and is stored as
  // automatic so both spellings compare alike. With a tint it remains a theme colour, because
  // automatic cannot carry the tint.
  if (out.color.kind == model::ColorKind::Theme && out.color.theme_index == 1 && out.color.tint == 0) {
    out.color = model::Color::automatic();
  }
  return out;
}

model::BorderLine read_border_side(const XmlElement* side, const StyleColorReader& colors) {
  if (side == nullptr) return model::BorderLine{};
  // A side without a visible style returns the default line and its colour is ignored, so <left/>
  // and a missing side give the same result.
  const BorderStyle style = border_style_from_name(side->attr("style").value_or("none"));
  if (style == BorderStyle::None) return model::BorderLine{};
  return model::BorderLine{style, colors.color(side->child("color"))};
}

}  // namespace tabloom::package

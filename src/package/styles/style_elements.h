// Readers of the fill, font and border-side elements of a workbook's styles
// part into the model's style records, and the name tables of patterns,
// border styles and alignments. None of them fails: unusable content gives
// the model's defaults.
#pragma once

#include <optional>
#include <string_view>

#include "model/alignment.h"
#include "model/border.h"
#include "model/color.h"
#include "model/fill.h"
#include "model/font.h"
#include "package/xml/element.h"

namespace tabloom::package {

// What the styles reader lends these readers: its colour-element reader
// (Auto for an absent or unusable element) and its gradient reader.
class StyleColorReader {
 public:
  virtual ~StyleColorReader() = default;
  virtual model::Color color(const XmlElement* element) const = 0;
  virtual std::optional<model::LinearGradient> gradient(const XmlElement& gradient_fill) const = 0;
};

// A `fill` element; `differential` for the fills of differential formats,
// where a pattern fill without a pattern name is solid.
model::Fill read_style_fill(const XmlElement& fill, const StyleColorReader& colors, bool differential);
// A `font` (or run-properties) element; `rFont` stands in for `name`.
model::Font read_style_font(const XmlElement& font, const StyleColorReader& colors);
// One side of a `border` element; the default line without one.
model::BorderLine read_border_side(const XmlElement* side, const StyleColorReader& colors);

// The table lookups: None for names outside them.
model::PatternType pattern_type_from_name(std::string_view name);
model::BorderStyle border_style_from_name(std::string_view name);
// The reverse lookups: the name a writer gives, "none" for None.
std::string_view pattern_type_name(model::PatternType type);
std::string_view border_style_name(model::BorderStyle style);
// The `horizontal` and `vertical` names of the `alignment` element, compared
// case-sensitively: General or Bottom for any other name, and back.
model::HAlign h_align_from_name(std::string_view name);
model::VAlign v_align_from_name(std::string_view name);
std::string_view h_align_name(model::HAlign align);
std::string_view v_align_name(model::VAlign align);

}  // namespace tabloom::package

// The border lines of a cell style: six lines, each a style and a colour.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/result.h"
#include "model/color.h"

namespace tabloom::model {

enum class BorderStyle : std::uint8_t {
  None,
  Thin,
  Medium,
  Thick,
  Dashed,
  Dotted,
  Double,
  Hair,
  MediumDashed,
  DashDot,
  MediumDashDot,
  DashDotDot,
  MediumDashDotDot,
  SlantDashDot,
};

std::string_view variant_name(BorderStyle s);
// Nominal stroke width 0, 1, 2 or 3; painters scale it to their units.
float line_width(BorderStyle s);

struct BorderLine {
  BorderStyle style = BorderStyle::None;
  Color color;  // kept, written and compared even when the line is not drawn

  // True exactly when the style is None; the colour is not consulted.
  bool is_none() const { return style == BorderStyle::None; }

  bool operator==(const BorderLine&) const = default;
  std::uint64_t hash() const;

  void write_json(core::json::Writer& w) const;
  static core::Result<BorderLine> read_json(core::json::Source& src);
};

struct Borders {
  BorderLine left;
  BorderLine right;
  BorderLine top;
  BorderLine bottom;
  BorderLine diag_down;  // top-left to bottom-right
  BorderLine diag_up;    // bottom-left to top-right

  bool operator==(const Borders&) const = default;
  std::uint64_t hash() const;

  void write_json(core::json::Writer& w) const;
  // All six keys required; no defaults are filled in.
  static core::Result<Borders> read_json(core::json::Source& src);
};

}  // namespace tabloom::model

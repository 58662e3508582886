// The units a workbook file stores sizes and paper in: column widths in
// characters, row heights in points and paper sizes by code, turned into the
// model's pixels and paper names and back.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tabloom::io::xlsx {

// Characters (maximum digit width 7 pixels, padding included) to pixels:
// 0 for a width that is not positive or not finite; capped at 255 characters.
float column_width_to_pixels(double width);
// The smallest width in 1/256 characters that converts back to the pixels
// (rounded, capped at 1790; negative or NaN count as 0).
double column_width_from_pixels(float pixels);
// The default column width, in pixels, of a sheet whose format gives only
// the base width in characters (held in 0..255): the characters and their
// padding, rounded up to a multiple of 8.
float base_column_width_to_pixels(double base);
// Points (capped at 409.5) to pixels; 0 for a height that is not positive or finite.
float row_height_to_pixels(double height);
// Pixels to points with at most two decimals; negative or NaN count as 0.
double points_from_pixels(float pixels);

// The paper name of a page-setup code; none for a code outside the table.
std::optional<std::string_view> paper_size_name(std::uint32_t code);
// The code of a paper name, trimmed and compared ignoring ASCII case.
std::optional<std::uint32_t> paper_size_code(std::string_view name);

}  // namespace tabloom::io::xlsx

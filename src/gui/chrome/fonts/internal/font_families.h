// The interface's named font families and the rules around them: which
// family a cell's font draws in, which names are script fallbacks, and the
// size at which a fallback font draws at the family's em. Toolkit-free: the shell builds the fonts from these.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tabloom::gui {

// "ui", "ui-bold", "cell", "cell-bold", "cell-italic", "cell-bold-italic",
// "serif", "mono", in the order they are built.
std::span<const std::string_view> named_font_families();

// The family a named family without a file of its own draws in: "ui" for
// "ui-bold", "cell" for the three cell variants, none (empty) otherwise.
std::string_view family_substitute(std::string_view family);

// The family in which to draw cell text of a workbook font: the workbook
// family's own key when it is loaded, else by the name: Courier, Consolas
// and monospaced names in "mono"; Times, Georgia, Cambria, Garamond and
// serif faces (not sans serif ones) in "serif", both without bold or
// italic; any other in "cell" and its bold and italic variants.
std::string cell_font_family(std::string_view name, bool bold, bool italic);

// Whether the name is one of the script fallbacks the grid treats as a
// script's own font: the East Asian ones, Thai, Hebrew and Arabic (the
// symbol fallbacks are not).
bool is_script_fallback_family(std::string_view name);

// A face's vertical measures in ems: the ascent above the baseline, the
// descent below it, and the line box (ascent, descent and line gap).
struct FontVerticalMetrics {
  float ascent = 0;
  float descent = 0;
  float line_height = 0;
};
// From the face's own units: none when the units per em are 0.
std::optional<FontVerticalMetrics> vertical_metrics_from_units(int ascender, int descender, int line_gap,
                                                               int units_per_em);

// The size in pixels to give a fallback merged into a font of `pixels`, so
// that both draw at one em. The toolkit sizes each font by its ascent and
// descent and puts a merged font's glyphs on the first font's baseline, so
// one em is the alignment the copies need (a script font with tall
// accents would otherwise draw its letters small). The factor is held to
// 0.5-2.5; none when a font has no height.
std::optional<float> aligned_fallback_pixels(const std::optional<FontVerticalMetrics>& primary,
                                             const std::optional<FontVerticalMetrics>& fallback, float pixels);

// The name of a fallback's copy aligned for a family: "sys-thai@cell".
std::string aligned_copy_name(std::string_view fallback, std::string_view family);

}  // namespace tabloom::gui

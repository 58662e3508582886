// The named families, the cell font rule and the fallbacks' alignment.
#include "gui/chrome/fonts/internal/font_families.h"

#include <algorithm>
#include <cmath>

#include "gui/chrome/fonts/internal/font_registry.h"
#include "view/font_choice.h"

namespace tabloom::gui {

namespace {

// Maps a font name and style to the family a cell draws in, and sizes the fallback fonts merged
// beside it. cell_font_family prefers a loaded workbook family and otherwise picks a named one by
// the kind of face. The metric helpers turn a face's units into ems, from which
// aligned_fallback_pixels derives a fallback's size.
constexpr std::string_view kNamedFontFamilies[] = {"ui",          "ui-bold",          "cell",  "cell-bold",
                                       "cell-italic", "cell-bold-italic", "serif", "mono"};

}  // namespace

std::span<const std::string_view> named_font_families() { return kNamedFontFamilies; }

std::string_view family_substitute(std::string_view family) {
  if (family == "ui-bold") return "ui";
  if (family == "cell-bold" || family == "cell-italic" || family == "cell-bold-italic") return "cell";
  return {};
}

std::string cell_font_family(std::string_view name, bool bold, bool italic) {
  // An empty name skips the lookup and is decided by its kind. Mono and serif are tested before
  // the style, so bold Courier New still gives "mono".
  if (!name.empty() && is_font_family_loaded(name)) return font_family_key(name, bold, italic);
  // The kind of face is the one rule the printed pages follow too.
  const view::FontKind kind = view::font_kind(name);
  if (kind == view::FontKind::Mono) return "mono";
  if (kind == view::FontKind::Serif) return "serif";
  if (bold && italic) return "cell-bold-italic";
  if (bold) return "cell-bold";
  if (italic) return "cell-italic";
  return "cell";
}

bool is_script_fallback_family(std::string_view name) {
  return name.starts_with("sys-cjk-") || name == "sys-thai" || name == "sys-hebrew" || name == "sys-arabic";
}

std::optional<FontVerticalMetrics> vertical_metrics_from_units(int ascender, int descender, int line_gap,
                                                               int units_per_em) {
  if (units_per_em == 0) return std::nullopt;
  const float em = static_cast<float>(units_per_em);
  // The descender is negative below the baseline, so its sign is turned: 1900, -500, gap 0 at 2000
  // units give 0.95, 0.25 and 1.2.
  return FontVerticalMetrics{static_cast<float>(ascender) / em, static_cast<float>(-descender) / em,
                             static_cast<float>(ascender - descender + line_gap) / em};
}

std::optional<float> aligned_fallback_pixels(const std::optional<FontVerticalMetrics>& primary,
                                             const std::optional<FontVerticalMetrics>& fallback, float pixels) {
  if (!primary || !fallback) return std::nullopt;
  const float primary_height = primary->ascent + primary->descent;
  const float fallback_height = fallback->ascent + fallback->descent;
  // Written as a negated comparison so that NaN is refused along with zero and negative heights.
  if (!(primary_height > 0) || !(fallback_height > 0)) return std::nullopt;
  const float factor = fallback_height / primary_height;
  if (!std::isfinite(factor) || !std::isfinite(pixels)) return std::nullopt;
  // With heights 1.0 and 1.5, 16 pixels become 24; a height of 3.0 is held to 2.5 and gives 40.
  return pixels * std::clamp(factor, 0.5f, 2.5f);
}

std::string aligned_copy_name(std::string_view fallback, std::string_view family) {
  std::string out(fallback);
  out += '@';
  out += family;
  return out;
}

}  // namespace tabloom::gui

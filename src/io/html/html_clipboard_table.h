// The HTML flavour of a copied range: one styled table with merged areas,
// hidden rows left out, and the program's own style list (Base64 JSON on the
// table, an index on each cell) so that its own paste restores the styles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/addr.h"

namespace tabloom::model {
struct Workbook;
struct Sheet;
struct Style;
struct Theme;
}  // namespace tabloom::model

namespace tabloom::io {

// Most cells of a range with an HTML flavour (hidden rows counted).
inline constexpr std::uint64_t kMaxClipboardHtmlCells = 10'000;
// The copy's limits: plain text and HTML text in bytes, and merge rows.
inline constexpr std::size_t kClipboardHtmlTextLimit = 4'194'304;
inline constexpr std::uint64_t kClipboardHtmlMergeRowLimit = 250'000;
// Most bytes of the style list's JSON and characters of its Base64 text.
inline constexpr std::size_t kMaxClipboardStylesBytes = 2'097'152;

// The attribute names the reader looks for.
inline constexpr std::string_view kClipboardStylesAttribute = "data-yxo-clipboard-styles-v1";
inline constexpr std::string_view kClipboardStyleIndexAttribute = "data-yxo-style";

// A copy of the style with every colour (font, fill foreground and
// background, the six border lines, the used gradient stops) replaced by
// the RGB value it resolves to under the theme; automatic colours stay.
model::Style resolve_style_colors(const model::Style& style, const model::Theme& theme);

// The table, or none when the range has more than 10,000 cells, the plain
// text or the table would pass `text_limit`, the sheet is unknown or the
// merge layout fails. A style list over its limits only drops the style
// attributes.
std::optional<std::string> clipboard_html_table(const model::Workbook& workbook, std::uint64_t sheet,
                                                const core::RangeRef& range, std::string_view plain_text,
                                                std::size_t text_limit, std::uint64_t merge_row_limit);

// clipboard_html_table with the copy's limits.
std::optional<std::string> clipboard_html_for_copy(const model::Workbook& workbook, std::uint64_t sheet,
                                                   const core::RangeRef& range, std::string_view plain_text);

}  // namespace tabloom::io

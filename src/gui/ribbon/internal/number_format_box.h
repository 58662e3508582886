// The Home tab's number-format box: the category of the active cell's
// format that it shows, its list of format names each previewing the
// active cell's value, and what a pick or a typed text sends. Toolkit-free;
// the shell's combo draws the rows.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/number_format_presets.h"
#include "gui/i18n/language.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui {

class AppCommands;
struct SheetViewRequests;
struct UiState;

// A format name of the list and the code the engine gives it.
using engine::NumberFormatPreset;
// The engine's named formats but Comma: General, Number, Currency,
// Accounting, Short Date, Long Date, Time, Percentage, Fraction,
// Scientific, Text, the list's order.
std::span<const NumberFormatPreset> number_format_presets();

// The value of the list's last row, which opens Format Cells on its Number tab.
inline constexpr std::string_view kMoreNumberFormats = "__more";

// The English name of a code's category: "General", "Number", "Currency",
// "Accounting", "Date", "Time", "Percentage", "Fraction", "Scientific",
// "Text", "Special" or "Custom".
std::string_view number_format_category(std::string_view code);
// The catalogue text a format or category name is translated from:
// "Category|Number", "Category|Text" and "Category|Custom" for Number, Text
// and Custom, which name a kind of format here rather than the ribbon group,
// a kind of value or a kind of validation rule; the name itself for the
// others.
std::string_view number_format_key(std::string_view name);
// The category of the active cell's format (General with no workbook).
std::string_view active_number_format_category(const engine::Engine& engine);

// One row of the list: the value a pick gives, the text it shows and the
// English text that text was translated from.
struct NumberFormatRow {
  std::string value;
  std::string label;
  std::string_view key;
};
// The translated name padded to 12 characters, three spaces, and the
// active cell's value in the preset's code; then "More Number Formats…"
// right-aligned in 12 characters.
std::vector<NumberFormatRow> number_format_rows(const engine::Engine& engine, i18n::Language language);

// The format name a typed text stands for: a preset's name in any case
// (English or in `language`); none for anything else, which sends nothing.
std::optional<std::string_view> number_format_name_of(std::string_view typed, i18n::Language language);

// Carries out a pick of the list (a row's value) or a typed text:
// `home.numberFormat` with {"format": name}, or Format Cells on its Number
// tab; a text that names no format does nothing.
void choose_number_format(AppCommands& commands, const UiState& ui, SheetViewRequests& sheet_view,
                          std::string_view value_or_typed);

}  // namespace tabloom::gui

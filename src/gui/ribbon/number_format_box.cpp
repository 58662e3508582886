// The number-format box's category, rows and choices.
#include "gui/ribbon/internal/number_format_box.h"

#include "core/json.h"
#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/i18n/translate.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_state.h"
#include "gui/ribbon/internal/ribbon_state.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "numfmt/format_cache.h"
#include "numfmt/number_format.h"

namespace tabloom::gui {

namespace {

// The engine's named formats that the list shows: every one but Comma,
// which has a button of its own.
std::span<const NumberFormatPreset> listed_presets() {
  // Built on the first call and unchanged afterwards, so the span handed out stays valid for the
  // rest of the run.
  static const std::vector<NumberFormatPreset> listed = [] {
    std::vector<NumberFormatPreset> out;
    for (const NumberFormatPreset& p : engine::number_format_presets()) {
      if (p.name != "Comma") out.push_back(p);
    }
    return out;
  }();
  return listed;
}

// The name column's width in characters, not bytes: shorter names are filled up to it so that the
// samples after them start at the same place.
constexpr std::size_t kNumberNameWidth = 12;

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx): "é" is C3 A9, where C3
// counts and A9 does not, giving 1. A combining mark counts as a character of its own.
std::size_t shown_characters(std::string_view s) {
  std::size_t n = 0;
  for (const char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

std::string padding(std::size_t n) { return std::string(n, ' '); }

}  // namespace

std::span<const NumberFormatPreset> number_format_presets() { return listed_presets(); }

// These three words get a catalogue key with a context prefix; any other name is its own key. That
// key is a view of the argument, so the caller's text must outlive it.
std::string_view number_format_key(std::string_view name) {
  if (name == "Number") return "Category|Number";
  if (name == "Text") return "Category|Text";
  if (name == "Custom") return "Category|Custom";
  return name;
}

std::string_view number_format_category(std::string_view code) {
  using C = numfmt::FormatCategory;
  switch (numfmt::format_category(numfmt::lookup_number_format(code))) {
    case C::General: return "General";
    case C::Number: return "Number";
    case C::Currency: return "Currency";
    case C::Accounting: return "Accounting";
    case C::Date: return "Date";
    case C::Time: return "Time";
    case C::Percentage: return "Percentage";
    case C::Fraction: return "Fraction";
    case C::Scientific: return "Scientific";
    case C::Text: return "Text";
    case C::Special: return "Special";
    case C::Custom: return "Custom";
  }
  // Reached only if the category holds a value outside the enumerators above.
  return "Custom";
}

namespace {

const model::Sheet* box_sheet(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  return doc != nullptr ? doc->workbook->active() : nullptr;
}

}  // namespace

// The category comes from the active cell's style alone, so the cell's value plays no part. With
// no sheet to read it is General.
std::string_view active_number_format_category(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* s = box_sheet(engine);
  if (s == nullptr) return "General";
  const core::CellRef at = doc->selection.active;
  return number_format_category(doc->workbook->styles.get(s->style_at(at.row, at.col)).num_fmt.code());
}

std::vector<NumberFormatRow> number_format_rows(const engine::Engine& engine, i18n::Language language) {
  const engine::Document* doc = engine.active_document();
  const model::Sheet* s = box_sheet(engine);
  const core::Value value = s != nullptr ? s->value_at(doc->selection.active.row, doc->selection.active.col) : core::Value();
  std::vector<NumberFormatRow> rows;
  for (const NumberFormatPreset& p : listed_presets()) {
    std::string label(i18n::translate(language, number_format_key(p.name)));
    // The comparison comes first because the subtraction is unsigned: "Percentage" (10) gets 2
    // spaces, while a translated name of 14 gets none instead of a huge wrapped count.
    label += padding(kNumberNameWidth > shown_characters(label) ? kNumberNameWidth - shown_characters(label) : 0);
    label += "   ";
    // The sample is the active cell's value in this preset's format. Without a sheet the row keeps
    // its name and padding only.
    if (s != nullptr) label += model::format_with_code(value, p.code, *doc->workbook).text;
    rows.push_back({std::string(p.name), std::move(label), number_format_key(p.name)});
  }
  static constexpr std::string_view kMore = "More Number Formats\u2026";
  const std::string more(i18n::translate(language, kMore));
  const std::size_t n = shown_characters(more);
  // Padded on the left, unlike the presets. The English text has 20 characters, so it gets no
  // padding.
  rows.push_back({std::string(kMoreNumberFormats), padding(kNumberNameWidth > n ? kNumberNameWidth - n : 0) + more, kMore});
  return rows;
}

// Matches the whole trimmed text, ignoring case, against each preset's English or translated name;
// the first match in list order wins. Blank text, a partial name or the unlisted "Comma" gives
// none.
std::optional<std::string_view> number_format_name_of(std::string_view typed, i18n::Language language) {
  const std::string_view text = core::trim_white_space(typed);
  if (text.empty()) return std::nullopt;
  const std::string lower = core::to_lower_full(text);
  for (const NumberFormatPreset& p : listed_presets()) {
    if (lower == core::to_lower_full(p.name) || lower == core::to_lower_full(i18n::translate(language, number_format_key(p.name))))
      return p.name;
  }
  return std::nullopt;
}

void choose_number_format(AppCommands& commands, const UiState& ui, SheetViewRequests& sheet_view,
                          std::string_view value_or_typed) {
  // Tested before the name lookup, since this value stands for the dialog and not for a preset.
  if (value_or_typed == kMoreNumberFormats) {
    commands.run_ribbon_action("dialog:formatCells:number");
    return;
  }
  const std::optional<std::string_view> name =
      number_format_name_of(value_or_typed, i18n::language_or_english(ui.language));
  // Text that names no listed format is dropped silently: no command runs and the view does not
  // scroll.
  if (!name) return;
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set("format", std::string(*name));
  commands.execute_and_report("home.numberFormat", std::move(params));
  sheet_view.scroll_to_active = true;
}

}  // namespace tabloom::gui

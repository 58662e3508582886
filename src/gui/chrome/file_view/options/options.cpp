// The Options page's choices, number fields and check boxes.
#include "gui/chrome/file_view/options/internal/options.h"

#include <charconv>
#include <cmath>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/file_view_host.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/workbook_session.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/ui_helpers.h"
#include "gui/internal/ui_state.h"
#include "model/workbook.h"

namespace tabloom::gui {

namespace {

// Turns what the user types or picks on the page into engine commands, and reads the stored values
// back for display. A number field's text is trimmed and parsed strictly; a valid value is sent as
// a calculation option, and anything else puts a refusal in the message box. Unfinished texts are
// kept as drafts tagged with one document's id, so they cannot show up in another workbook. The
// check boxes share one table that gives their order, labels and commands.
std::string_view trimmed(std::string_view t) {
  const std::size_t a = t.find_first_not_of(" \t\r\n\v\f");
  if (a == std::string_view::npos) return {};
  const std::size_t b = t.find_last_not_of(" \t\r\n\v\f");
  return t.substr(a, b - a + 1);
}

void send_calculation_option(AppCommands& commands, std::string_view key, core::json::JsonValue value) {
  core::json::JsonValue p = core::json::JsonValue::object();
  p.set(std::string(key), std::move(value));
  commands.execute_and_report("formulas.calculationOptions", std::move(p));
}

}  // namespace

// Any mode other than "system" and "dark" is labelled "Light", an unknown one included.
std::string_view theme_choice_label(std::string_view mode) {
  if (mode == "system") return "System";
  if (mode == "dark") return "Dark";
  return "Light";
}

// The numbers are positions in `kCalcModeChoices`, so reordering that array means changing them
// too.
std::size_t calc_mode_index(const model::CalcSettings& calc) {
  switch (calc.mode) {
    case model::CalcMode::Automatic: return 0;
    case model::CalcMode::AutomaticExceptTables: return 1;
    case model::CalcMode::Manual: return 2;
  }
  return 0;
}

std::optional<std::uint32_t> parse_max_iterations(std::string_view text) {
  std::string_view t = trimmed(text);
  if (!t.empty() && t.front() == '+') t.remove_prefix(1);
  if (t.empty()) return std::nullopt;
  // Refuses signs, decimal marks and inner spaces, so "1.5", "1 000" and "++5" all fail.
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint32_t v = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
  // A number too large for 32 bits is reported here as an error instead of wrapping into the valid
  // range.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  if (v < 1 || v > 32767) return std::nullopt;
  return v;
}

std::optional<double> parse_max_change(std::string_view text) {
  const std::string_view t = trimmed(text);
  if (t.empty()) return std::nullopt;
  // With both marks present it is unclear which one is the decimal mark: "1,234.5" is refused,
  // while "1,234" alone reads as 1.234.
  if (t.find(',') != std::string_view::npos && t.find('.') != std::string_view::npos) return std::nullopt;
  std::string s(t);
  for (char& c : s) {
    if (c == ',') c = '.';
  }
  const char* first = s.data();
  if (!s.empty() && s.front() == '+') ++first;  // from_chars takes no plus sign
  double v = 0;
  const auto [end, ec] = std::from_chars(first, s.data() + s.size(), v);
  // The whole text must be used up: "1,2,3" becomes "1.2.3", parsing stops at the second point,
  // and the text is refused.
  if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  // `from_chars` also accepts "inf" and "nan", which pass the check above and are stopped here.
  if (!std::isfinite(v) || v < 0) return std::nullopt;
  return v;
}

std::string format_max_change(double value) {
  // Without an exponent the largest double takes 309 digits and the smallest ones need over 320
  // characters, so a short buffer would fail for them.
  char buf[400];
  const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
  if (ec != std::errc()) return "0";
  return std::string(buf, end);
}

char decimal_mark_for_language(i18n::Language language) {
  using L = i18n::Language;
  switch (language) {
    case L::es: case L::ru: case L::pt: case L::de: case L::cs: case L::fr: case L::sr:
      return ',';
    default:
      return '.';
  }
}

const CalculationDrafts* calculation_drafts_of(const CalculationDrafts& kept, std::uint64_t document) {
  return kept.document == document ? &kept : nullptr;
}

CalculationDrafts& calculation_drafts_for_typing(CalculationDrafts& kept, std::uint64_t document) {
  // Replaces both fields at once, since the one stored id covers both; keeping either would hand
  // another workbook's text to this one.
  if (kept.document != document) kept = CalculationDrafts{document, {}, {}};
  return kept;
}

void drop_calculation_drafts(CalculationDrafts& kept, std::uint64_t document) {
  if (kept.document == document) kept = CalculationDrafts{};
}

bool commit_max_iterations(FileViewContext& c, std::string_view text) {
  const engine::Document* doc = c.engine.active_document();
  if (doc == nullptr) return false;
  // The draft goes before parsing, so the field returns to the stored value even when the text is
  // refused. `text` must therefore not point into the draft itself.
  if (c.file_host.calculation_drafts.document == doc->id)
    c.file_host.calculation_drafts.max_iterations.reset();
  if (const std::optional<std::uint32_t> v = parse_max_iterations(text)) {
    send_calculation_option(c.commands, "maxIterations", core::json::JsonValue(std::uint64_t{*v}));
    return false;
  }
  c.messages.message_box = MessageBox{"YXO Sheets", std::string(kMaxIterationsRefused)};
  return true;
}

bool commit_max_change(FileViewContext& c, std::string_view text) {
  const engine::Document* doc = c.engine.active_document();
  if (doc == nullptr) return false;
  if (c.file_host.calculation_drafts.document == doc->id)
    c.file_host.calculation_drafts.max_change.reset();
  // Zero is valid here, unlike for the iterations, whose lowest value is 1.
  if (const std::optional<double> v = parse_max_change(text)) {
    send_calculation_option(c.commands, "maxChange", core::json::JsonValue(*v));
    return false;
  }
  c.messages.message_box = MessageBox{"YXO Sheets", std::string(kMaxChangeRefused)};
  return true;
}

namespace {

constexpr OptionSwitchRow kSwitches[] = {
    {OptionSwitch::FormulaBar, "Show formula bar", "view.formulaBar"},
    {OptionSwitch::AutoComplete, "Enable AutoComplete for cell values", "options.autoComplete"},
    {OptionSwitch::CsvAsText, "Keep CSV/TSV/TXT fields as text when opening", "options.csvAsText"},
    {OptionSwitch::AutoSave, "Save .xlsx workbooks automatically after every change", ""},
    {OptionSwitch::HorizontalScroll, "Show horizontal scroll bar", "view.showHorizontalScrollBar"},
    {OptionSwitch::VerticalScroll, "Show vertical scroll bar", "view.showVerticalScrollBar"},
    {OptionSwitch::SheetTabs, "Show sheet tabs", "view.showSheetTabs"},
};

}  // namespace

// The span points into a constant table that lives as long as the program, so callers may keep it.
std::span<const OptionSwitchRow> option_switch_rows() { return kSwitches; }

std::optional<bool> option_switch_value(const engine::Engine& engine, const UiState& ui,
                                        const WorkbookSession& session, OptionSwitch which) {
  // May be null; the three workbook switches then return no value, while the others read
  // preferences or session state and still have one.
  const engine::Document* doc = engine.active_document();
  switch (which) {
    case OptionSwitch::FormulaBar: return engine.prefs.formula_bar;
    case OptionSwitch::AutoComplete: return ui.autocomplete;
    case OptionSwitch::CsvAsText: return ui.csv_as_text;
    case OptionSwitch::AutoSave:
      return session.auto_save;
    case OptionSwitch::HorizontalScroll:
      return doc ? std::optional<bool>(doc->workbook->show_horizontal_scroll) : std::nullopt;
    case OptionSwitch::VerticalScroll:
      return doc ? std::optional<bool>(doc->workbook->show_vertical_scroll) : std::nullopt;
    case OptionSwitch::SheetTabs: return doc ? std::optional<bool>(doc->workbook->show_sheet_tabs) : std::nullopt;
  }
  return std::nullopt;
}

void set_option_switch(AppCommands& commands, WorkbookSession& session, OptionSwitch which, bool on) {
  for (const OptionSwitchRow& row : kSwitches) {
    if (row.which != which) continue;
    // An empty command marks the one switch kept in the session, which no engine command changes.
    if (row.command.empty()) {
      session.auto_save = !session.auto_save;
      return;
    }
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("on", on);
    commands.execute_and_report(row.command, std::move(p));
  }
}

}  // namespace tabloom::gui

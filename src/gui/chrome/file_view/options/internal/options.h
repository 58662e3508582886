// The Options page: the theme, language and region choices, the
// calculation section's number fields (their parsers, their text and the
// drafts that belong to one workbook), the custom-list editor's actions,
// and the check boxes with the commands they send. Toolkit-free.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "gui/state/internal/file_view_state.h"
#include "gui/i18n/language.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::model {
struct CalcSettings;
}

namespace tabloom::gui {

class AppCommands;
struct FileViewContext;
struct UiState;
struct WorkbookSession;

struct ThemeChoice {
  std::string_view id;     // "mode" of "view.theme"
  std::string_view label;  // translated where shown
};
inline constexpr std::array<ThemeChoice, 3> kThemeChoices{{{"system", "System"}, {"light", "Light"}, {"dark", "Dark"}}};
// The label of the current mode ("System", "Dark", "Light").
std::string_view theme_choice_label(std::string_view mode);

struct CalcModeChoice {
  std::string_view id;
  std::string_view label;
};
inline constexpr std::array<CalcModeChoice, 3> kCalcModeChoices{
    {{"automatic", "Automatic"}, {"automaticExceptTables", "Automatic Except for Data Tables"}, {"manual", "Manual"}}};
std::size_t calc_mode_index(const model::CalcSettings& calc);

// 1..32,767, digits with an optional leading plus, spaces around allowed.
std::optional<std::uint32_t> parse_max_iterations(std::string_view text);
// A finite number of at least 0; a comma is a decimal mark, but a text
// with both a comma and a point is refused.
std::optional<double> parse_max_change(std::string_view text);
// The shortest text that reads back as the number, with a point, no exponent.
std::string format_max_change(double value);
// ',' for es, ru, pt, de, cs, fr, sr; '.' otherwise (only the hint uses it).
char decimal_mark_for_language(i18n::Language language);

inline constexpr std::string_view kMaxIterationsRefused = "Maximum Iterations must be between 1 and 32,767.";
inline constexpr std::string_view kMaxChangeRefused = "Maximum Change must be a non-negative number.";

// The drafts typed for the workbook, none when the drafts kept belong to
// another one (they stay theirs and show again when it is active).
const CalculationDrafts* calculation_drafts_of(const CalculationDrafts& kept, std::uint64_t document);
// The drafts to type into for the workbook: those of another workbook give way.
CalculationDrafts& calculation_drafts_for_typing(CalculationDrafts& kept, std::uint64_t document);
// With iterative calculation off the workbook's drafts are dropped.
void drop_calculation_drafts(CalculationDrafts& kept, std::uint64_t document);

// A number field whose edit ended (it lost the keyboard) with `text`
// differing from the stored value: the draft goes, and the value is sent
// as "formulas.calculationOptions", or the refusal is shown. True when
// the text was refused.
bool commit_max_iterations(FileViewContext& c, std::string_view text);
bool commit_max_change(FileViewContext& c, std::string_view text);

// The custom-list editor: items one per line ("\r\n" as one break, no
// empty last item after a final break), and the four buttons.
std::string join_custom_list(const std::vector<std::string>& items);
std::vector<std::string> split_custom_list(std::string_view text);
void choose_custom_list(const engine::Engine& engine, FileViewState& state, std::size_t index);
// Clamps the index to the stored lists and fills the editor once.
void custom_lists_frame(const engine::Engine& engine, FileViewState& state);
void add_custom_list(AppCommands& commands, const engine::Engine& engine, FileViewState& state);
void replace_custom_list(AppCommands& commands, const engine::Engine& engine, FileViewState& state);
void delete_custom_list(AppCommands& commands, const engine::Engine& engine, FileViewState& state);
void import_custom_list(AppCommands& commands, const engine::Engine& engine, FileViewState& state);

// The page's check boxes: where each reads its value and what a change sends.
enum class OptionSwitch : std::uint8_t {
  FormulaBar,
  AutoComplete,
  CsvAsText,
  AutoSave,
  HorizontalScroll,
  VerticalScroll,
  SheetTabs
};
struct OptionSwitchRow {
  OptionSwitch which;
  std::string_view label;    // translated where shown
  std::string_view command;  // empty: the AutoSave switch, flipped on the application
};
std::span<const OptionSwitchRow> option_switch_rows();
// The value shown; none for a workbook switch without a workbook.
std::optional<bool> option_switch_value(const engine::Engine& engine, const UiState& ui,
                                        const WorkbookSession& session, OptionSwitch which);
// Sends the switch's command with {"on": on} (AutoSave: flips the switch).
void set_option_switch(AppCommands& commands, WorkbookSession& session, OptionSwitch which, bool on);

}  // namespace tabloom::gui

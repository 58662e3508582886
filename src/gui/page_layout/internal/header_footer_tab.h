// The Header & Footer ribbon tab as the Page Layout view has it: whether
// it is shown (a header or footer is being edited), the sheet being edited,
// and what the presets of its Header and Footer menus show. Its actions are
// rows of the action table (actions/internal/header_footer_actions.h).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::gui::page_layout {

struct PageLayoutState;

// The sheet whose header or footer is being edited; none while the editor
// is closed (or before the view was first painted).
std::optional<std::string_view> edited_header_sheet(const PageLayoutState* pages);
// The contextual tab's condition: a header or footer is being edited
// (`pages`: the Page Layout view's state, none before it was first painted).
bool header_footer_tab_shown(const PageLayoutState* pages);

// What a preset of the Header or Footer menu shows when it names the sheet
// or the file: the names themselves ("Sheet1", "Budget.xlsx, Page 1");
// none for the presets whose label is an interface text.
std::optional<std::string> named_preset_label(std::size_t index, std::string_view sheet, std::string_view file);
// The same for a preset's action ("headerFooter.header:3"), with the edited
// sheet's name and the active document's file name (its display name
// before it has a file); none for any other action.
std::optional<std::string> header_preset_label(const engine::Engine& engine, const PageLayoutState* pages,
                                               std::string_view action_id);

}  // namespace tabloom::gui::page_layout

// The Info page: the editable document properties and their commit, and the
// Protect Workbook tile's action. Toolkit-free.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "gui/state/internal/file_view_state.h"

namespace tabloom::engine {
class Engine;
}  // namespace tabloom::engine

namespace tabloom::model {
struct DocProps;
}

namespace tabloom::gui {

class AppCommands;

struct PropertyField {
  std::string_view key;    // the "file.properties" argument
  std::string_view label;  // translated where shown
};
inline constexpr std::array<PropertyField, 6> kPropertyFields{{
    {"title", "Title"},
    {"subject", "Subject"},
    {"author", "Author"},
    {"company", "Company"},
    {"keywords", "Keywords"},
    {"description", "Description"},
}};

// The workbook's value of the property at the index.
const std::string& property_value(const model::DocProps& props, std::size_t index);

// One frame of the property fields' drafts. `focused`: the field holding
// the keyboard this frame, if any. A field that held it in the last frame
// and no longer does is committed first ("file.properties" with its draft,
// only when that differs from the workbook's value); then every field
// without the keyboard shows the workbook's value again. So a click
// elsewhere keeps what was typed, and outside changes show at once.
void property_drafts_frame(AppCommands& commands, const engine::Engine& engine, FileViewState& state, std::optional<std::size_t> focused);

// The Protect Workbook tile: unprotects at once when locked without a
// password, asks for the password when there is one, opens Protect
// Workbook when unlocked. (locked, has password) of the active workbook.
std::pair<bool, bool> workbook_protection_state(const engine::Engine& engine);
void toggle_workbook_protection(AppCommands& commands, const engine::Engine& engine);

}  // namespace tabloom::gui

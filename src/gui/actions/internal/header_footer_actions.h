// The Header & Footer ribbon tab's actions: presets for each band, the
// element buttons that insert tags at the editor's caret, Go to Header and
// Go to Footer, and the two page-set options, each an interface command of
// the Page Layout view's header editor. Shown while the editor is open.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "gui/actions/internal/actions.h"

namespace tabloom::model {
struct Sheet;
}  // namespace tabloom::model

namespace tabloom::gui {

std::vector<UiAction> header_footer_action_rows();

// The sheet the tab's options and presets read: the one whose header or
// footer is being edited (`edited`, none while the editor is closed), else
// the active one; none without a workbook.
const model::Sheet* header_footer_sheet(const engine::Engine& engine, std::optional<std::string_view> edited);

}  // namespace tabloom::gui

// The fields of the quick conditional-formatting rules, by rule type.
#pragma once

#include <string_view>
#include <vector>

#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui {

std::vector<DialogField> quick_rule_fields(std::string_view type, std::string_view op);

}  // namespace tabloom::gui

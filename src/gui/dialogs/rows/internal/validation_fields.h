// The Data Validation form: its fields for a rule type and operator (a pure
// function, called every frame so that changing Allow or Data changes the
// form at once), and its params read from the rule at the active cell.
#pragma once

#include <string_view>
#include <vector>

#include "core/json.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::engine {
struct Document;
}

namespace tabloom::gui {

std::vector<DialogField> data_validation_form(std::string_view type, std::string_view op);
// The rule covering the active cell, or the defaults: any value, between, blanks
// ignored, dropdown on, stop. The show-input and show-error flags travel
// with the params, so OK keeps them as the rule had them.
core::json::JsonValue load_data_validation_params(const engine::Document* document);

}  // namespace tabloom::gui

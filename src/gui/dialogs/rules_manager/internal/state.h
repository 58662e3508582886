// The Conditional Formatting Rules Manager: the active sheet's rules read
// from the workbook (a query, never the recorded and undoable command that
// edits them), and the moves and deletes that do run that command.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"
#include "core/json.h"
#include "gui/i18n/language.h"

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {

class AppCommands;
struct DialogContext;
struct DialogFrame;
struct ViewRow;

struct RuleLine {
  std::string text;  // "1. Cell value greater than 5  applies to A1:A10,C1:C10"
};

// The lines in `language`: the sentence of a cell-value or top/bottom rule
// and the "applies to" around the ranges translated, other kinds by their
// names.
std::vector<RuleLine> rule_lines(const engine::Engine& engine, i18n::Language language = i18n::Language::en);
// "moveUp", "moveDown" or "delete" on the rule at `index`.
void edit_rule(AppCommands& commands, std::string_view edit, std::size_t index);
core::Status open_rules_manager(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);

}  // namespace tabloom::gui

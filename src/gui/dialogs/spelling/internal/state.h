// The Spelling dialog without the toolkit: the check's issues walked one at
// a time, and what each button sends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::gui {

class AppCommands;
struct DialogContext;
struct DialogFrame;
struct DialogState;
struct SheetViewRequests;
struct ViewRow;

// What Spelling holds beside the check's answer: the suggestion picked for
// the word shown, and the issue whose cell was last selected.
struct SpellingDialog final : DialogModelOf<SpellingDialog> {
  std::optional<std::string> pick;
  std::optional<std::size_t> selected_issue;
  template <typename V>
  void visit(V&& v) {
    v("pick", pick);
    v("selectedIssue", selected_issue);
  }
};

// Runs the check once; its answer (or {error}) is the dialog's result.
core::Status open_spelling_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
// OK from the control channel: Change with the pick, else Ignore Once; once
// the check is through, close.
core::Result<core::json::JsonValue> confirm_spelling_dialog(const DialogContext& ctx);

struct SpellingIssue {
  std::string word;
  std::string cell;
  std::vector<std::string> suggestions;  // the texts only
};
// The issue shown; none once the list is through (or the check failed).
std::optional<SpellingIssue> spelling_issue(const DialogState& dialog);
// The check's failure as the user reads it; none when it ran.
std::optional<std::string> spelling_error(const DialogState& dialog);

// Selects the issue's cell once per issue (when the dialog opens and when it
// moves on), never while it is only drawn.
void select_spelling_cell(AppCommands& commands, SheetViewRequests& sheet_view, DialogState& dialog);
// On to the next issue, its cell selected; the pick is dropped, so no
// suggestion for one word is ever sent for the next.
void next_spelling_issue(const DialogContext& ctx, DialogState& dialog);
void spelling_ignore(const DialogContext& ctx, DialogState& dialog);
void spelling_add_to_dictionary(const DialogContext& ctx, DialogState& dialog);
// Change and Change All send the pick only when it is one of this word's
// suggestions; a failure is shown and the dialog moves on all the same.
void spelling_change(const DialogContext& ctx, DialogState& dialog, bool all);
// The pick, when it is one of the shown word's suggestions.
std::optional<std::string> spelling_pick(const DialogState& dialog);

}  // namespace tabloom::gui

// The Spelling dialog's walk through the check's issues.
#include "gui/dialogs/spelling/internal/state.h"

#include <algorithm>
#include <memory>

#include "gui/internal/refusal_text.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Walks the issues of one spelling check, which runs once on opening and whose answer stays in the
// dialog's result. The dialog's `list_index` is the place in the walk, and spelling_issue reads
// the issue at that place afresh on each call. The buttons send their command, if they have one,
// and then go through next_spelling_issue, which moves the index, drops the pick and selects the
// next cell. When spelling_issue gives none, the walk is over or the check failed, and OK closes
// the dialog.
std::string spelling_member_text(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.is_object() ? object.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

}  // namespace

core::Status open_spelling_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue&) {
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.model = std::make_unique<SpellingDialog>();
  core::Result<JsonValue> checked = with_error_text(ctx.commands.run_action("review.spelling", JsonValue::object()));
  if (checked.ok()) {
    d.result = checked.value();
  } else {
    // A failed check still opens the dialog. Its {error} object makes spelling_error answer and
    // spelling_issue give none.
    JsonValue failed = JsonValue::object();
    failed.set("error", checked.error());
    d.result = std::move(failed);
  }
  // The model and the result must both be in place by now, since the selection reads the first
  // issue from the one and records it in the other.
  select_spelling_cell(ctx.commands, ctx.sheet_view, d);
  ctx.dialog = std::move(d);
  return core::ok_status();
}

std::optional<std::string> spelling_error(const DialogState& d) {
  if (!d.result || !d.result->is_object()) return std::nullopt;
  const JsonValue* e = d.result->find("error");
  if (e == nullptr || !e->is_string()) return std::nullopt;
  return user_error_text(e->as_string());
}

std::optional<SpellingIssue> spelling_issue(const DialogState& d) {
  if (!d.result || !d.result->is_object() || spelling_error(d)) return std::nullopt;
  const JsonValue* issues = d.result->find("issues");
  // With three issues, indexes 0 to 2 show one each, and 3 means the list is through.
  if (issues == nullptr || !issues->is_array() || d.list_index >= issues->items().size()) return std::nullopt;
  const JsonValue& issue = issues->items()[d.list_index];
  // An entry that is malformed still counts as an issue, with empty texts, so it does not end the
  // walk early.
  SpellingIssue out{spelling_member_text(issue, "word"), spelling_member_text(issue, "cell"), {}};
  if (const JsonValue* s = issue.is_object() ? issue.find("suggestions") : nullptr; s != nullptr && s->is_array()) {
    for (const JsonValue& e : s->items()) {
      if (e.is_string()) out.suggestions.push_back(e.as_string());
    }
  }
  return out;
}

std::optional<std::string> spelling_pick(const DialogState& d) {
  const SpellingDialog* spelling = d.typed<SpellingDialog>();
  const std::string pick = spelling != nullptr ? spelling->pick.value_or("") : std::string();
  const std::optional<SpellingIssue> issue = spelling_issue(d);
  // The pick is checked against the current word's suggestions at each call, so a stale or unknown
  // one counts as no pick. An empty pick is refused as well.
  if (pick.empty() || !issue || std::find(issue->suggestions.begin(), issue->suggestions.end(), pick) ==
                                    issue->suggestions.end())
    return std::nullopt;
  return pick;
}

void select_spelling_cell(AppCommands& commands, SheetViewRequests& sheet_view, DialogState& d) {
  SpellingDialog* spelling = d.typed<SpellingDialog>();
  const std::optional<SpellingIssue> issue = spelling_issue(d);
  // An unset `selected_issue` differs from any index, so the first issue gets through. Later calls
  // at the same index stop here.
  if (spelling == nullptr || !issue || issue->cell.empty() || spelling->selected_issue == d.list_index) return;
  // Recorded before the command runs and whatever its outcome, so a failed selection is not tried
  // again for this issue.
  spelling->selected_issue = d.list_index;
  JsonValue p = JsonValue::object();
  p.set("cell", issue->cell);
  (void)commands.run_engine_command("selection.set", std::move(p));
  sheet_view.scroll_to_active = true;
}

void next_spelling_issue(const DialogContext& ctx, DialogState& d) {
  // The index moves first because select_spelling_cell reads it. Past the last issue that call
  // finds nothing and returns.
  ++d.list_index;
  if (SpellingDialog* spelling = d.typed<SpellingDialog>()) spelling->pick.reset();
  select_spelling_cell(ctx.commands, ctx.sheet_view, d);
}

void spelling_ignore(const DialogContext& ctx, DialogState& d) { next_spelling_issue(ctx, d); }

void spelling_add_to_dictionary(const DialogContext& ctx, DialogState& d) {
  if (const std::optional<SpellingIssue> issue = spelling_issue(d)) {
    JsonValue p = JsonValue::object();
    p.set("word", issue->word);
    (void)ctx.commands.run_engine_command("review.addToDictionary", std::move(p));
  }
  next_spelling_issue(ctx, d);
}

void spelling_change(const DialogContext& ctx, DialogState& d, bool all) {
  const std::optional<SpellingIssue> issue = spelling_issue(d);
  const std::optional<std::string> pick = spelling_pick(d);
  // Without a valid pick nothing is sent and the walk stays on this word.
  if (!issue || !pick) return;
  JsonValue p = JsonValue::object();
  // A single change names its cell. Change All leaves the cell out and sends "all" instead.
  if (!all) p.set("cell", issue->cell);
  p.set("word", issue->word);
  p.set("to", *pick);
  if (all) p.set("all", true);
  (void)run_tool_command(ctx, d, "review.changeSpelling", std::move(p));
  next_spelling_issue(ctx, d);
}

core::Result<JsonValue> confirm_spelling_dialog(const DialogContext& ctx) {
  if (!ctx.dialog) return core::make_error("no dialog is open");
  DialogState& d = *ctx.dialog;
  // This covers a failed check as well as a finished one.
  if (!spelling_issue(d)) {
    (void)cancel_open_dialog(ctx);
    return JsonValue();
  }
  if (spelling_pick(d))
    spelling_change(ctx, d, false);
  else
    spelling_ignore(ctx, d);
  return JsonValue();
}

}  // namespace tabloom::gui

// The small bodies' data.
#include "gui/dialogs/small/internal/state.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/state/internal/edit_session.h"
#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/dialogs/macros/internal/state.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/dialogs/macros/script_editor/internal/section.h"
#include "gui/dialogs/file_chooser/internal/state.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/desktop_services.h"
#include "gui/internal/host.h"
#include "gui/internal/params.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"
#include "io/format.h"
#include "model/comment.h"
#include "model/workbook.h"
#include "platform/files.h"

namespace tabloom::gui {

using core::json::JsonValue;

// Collects upwards from the cell just above the active one and stops at the first gap, so values
// beyond an empty cell are not offered. A null document or a workbook without an active sheet
// gives an empty list.
std::vector<std::string> pick_list_values(const engine::Document* document) {
  std::vector<std::string> out;
  const model::Sheet* sheet = document != nullptr ? document->workbook->active() : nullptr;
  if (sheet == nullptr) return out;
  const core::CellRef at = document->selection.active;
  // `row` stays one above the row being read, so the unsigned counter never passes below zero.
  // With the active cell at row index 3 the loop reads 2, 1 and 0; at row index 0 it reads
  // nothing.
  for (std::uint32_t row = at.row; row > 0; --row) {
    const core::Value v = sheet->value_at(row - 1, at.col);
    if (v.is_empty()) break;
    out.push_back(v.to_text());
  }
  // Sorting has to come first because `std::unique` drops only neighbouring equals: "b", "a", "b"
  // becomes "a", "b", "b" and then "a", "b". Cells count as duplicates when their texts match.
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

// The entries follow the iteration order of `sheet->comments`; nothing is sorted here.
JsonValue comments_value(const engine::Document* document) {
  const model::Sheet* sheet = document != nullptr ? document->workbook->active() : nullptr;
  if (sheet == nullptr) return JsonValue();
  JsonValue out = JsonValue::array();
  for (const auto& [cell, comment] : sheet->comments) {
    JsonValue one = JsonValue::object();
    one.set_ordered("cell", cell.to_a1());
    one.set_ordered("author", comment.author);
    one.set_ordered("text", comment.text);
    out.push_back(std::move(one));
  }
  // An empty array is turned into null, so the report view prints "null" rather than "[]".
  return out.items().empty() ? JsonValue() : out;
}

std::string report_view_text(const engine::Engine& engine, const DialogState& dialog) {
  // Comments are rebuilt on each call and so follow later edits. The other views show
  // `dialog.result`, which `open_small_dialog` fills once when the dialog opens.
  const JsonValue shown =
      dialog.kind == "comments" ? comments_value(engine.active_document()) : dialog.result.value_or(JsonValue());
  return core::json::to_string(shown, core::json::Layout::Pretty, 2);
}

std::vector<std::string> journal_lines(const DialogContext& ctx) {
  std::vector<std::string> out;
  const auto& journal = ctx.engine.journal;
  // `i` is one past the entry being read, which lets the unsigned counter stop at zero. With 620
  // entries the loop takes indexes 619 down to 120 and ends at 500 lines.
  for (std::size_t i = journal.size(); i > 0 && out.size() < 500; --i) {
    out.push_back(journal[i - 1].id + " " + core::json::to_string(journal[i - 1].args));
  }
  return out;
}

// False covers three cases: the dialog is not Save a Copy, the desktop dialog gave no path, or the
// program's own chooser took over. The caller must not go on to save in any of them.
bool browse_save_copy_path(const DialogContext& ctx, DialogState& d) {
  SaveCopyDialog* copy = d.typed<SaveCopyDialog>();
  if (copy == nullptr) return false;
  const std::string format = copy->format.value_or("xlsx");
  bool own = false;
  const std::optional<std::string> chosen = desktop_save_path(ctx.host, "Copy." + format, own);
  // `own` is set by `desktop_save_path` and is tested before `chosen`, because with the program's
  // own chooser the path comes later.
  if (own) {
    // The program's own chooser fills the path; the dialog waits behind it.
    const std::string title = d.title;
    // The title is copied before this call and then put on whatever dialog `ctx.dialog` holds
    // afterwards. `d` and `copy` are not touched again once the chooser has opened.
    open_file_chooser(ctx, "pickSave", format);
    if (ctx.dialog) ctx.dialog->title = title;
    return false;
  }
  if (!chosen) return false;
  // The desktop's save dialog asks about replacing a file itself.
  copy->path = *chosen;
  // Marks the question as already asked, so `save_copy_ok` goes straight on to saving instead of
  // stopping at the existing file.
  copy->ask_overwrite = true;
  return true;
}

// Works over one or two presses of OK. For an existing file the first press only sets
// `ask_overwrite` and returns false; the second finds the flag set and saves. For a new file the
// first press saves.
bool save_copy_ok(const DialogContext& ctx, DialogState& d) {
  SaveCopyDialog* copy = d.typed<SaveCopyDialog>();
  if (copy == nullptr) return false;
  std::string path = copy->path.value_or("");
  const std::string format = copy->format.value_or("xlsx");
  if (path.empty()) {
    if (!browse_save_copy_path(ctx, d)) return false;
    path = copy->path.value_or("");
  }
  if (path.empty()) return false;
  if (!copy->ask_overwrite.value_or(false) && platform::path_exists(path)) {
    copy->ask_overwrite = true;
    return false;
  }
  // "csv" and "html" have export commands of their own; any other format, including the default
  // "xlsx", goes through `file.saveAs`.
  const std::string command = format == "csv" ? "file.exportCsv" : format == "html" ? "file.exportHtml" : "file.saveAs";
  JsonValue p = JsonValue::object();
  p.set("path", path);
  engine::CommandResult<JsonValue> done = ctx.commands.run_action(command, std::move(p));
  // A failed save keeps the dialog open with its path and its overwrite answer, so OK can be
  // pressed again.
  if (!done.ok()) {
    ctx.commands.report_command_error(done.error());
    return false;
  }
  return true;
}

bool active_document_is_text_file(const DialogContext& ctx) {
  const engine::Document* doc = ctx.engine.active_document();
  if (doc == nullptr || !doc->path) return false;
  // The extension decides first; the remembered format is consulted only when the extension names
  // none.
  std::optional<io::FileFormat> format = io::file_format_for_extension(*doc->path);
  // A path whose extension names no format saves in the format the
  // document remembers, so that is what the file holds.
  if (!format && doc->save_format) {
    // Only the two delimited formats are looked for. Any other remembered format leaves `format`
    // empty, and an empty optional equals neither value below, so the answer is false.
    for (const io::FileFormat f : {io::FileFormat::Csv, io::FileFormat::Tsv}) {
      if (*doc->save_format == io::format_key(f)) format = f;
    }
  }
  return format == io::FileFormat::Csv || format == io::FileFormat::Tsv;
}

std::optional<std::uint64_t> save_changes_draft_owner(const DialogState& dialog) {
  const SaveChangesDialog* prompt = dialog.typed<SaveChangesDialog>();
  if (prompt == nullptr || !prompt->macro_draft_uid) return std::nullopt;
  const std::string& text = *prompt->macro_draft_uid;
  std::uint64_t id = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
  // The whole text must be one decimal number that fits 64 bits. "12" gives 12; "12x" stops at the
  // "x" and gives none, as do an empty text and a number too large.
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return id;
}

namespace {

std::optional<std::uint64_t> active_document_id(const DialogContext& ctx) {
  const engine::Document* doc = ctx.engine.active_document();
  return doc != nullptr ? std::optional<std::uint64_t>(doc->id) : std::nullopt;
}

// A missing or non-boolean "closed" counts as not closed, so a command that succeeds without
// closing anything is still noticed.
bool closed_in(const JsonValue& result) {
  const JsonValue* closed = result.is_object() ? result.find("closed") : nullptr;
  return closed != nullptr && closed->is_bool() && closed->as_bool();
}

JsonValue forced() {
  JsonValue p = JsonValue::object();
  p.set("force", true);
  return p;
}

// Don't Save: closes the workbook unsaved, unless that would drop a script
// draft of another workbook that waits behind the prompt.
bool save_changes_dont_save(const DialogContext& ctx, DialogState& dialog) {
  const std::optional<std::uint64_t> draft = save_changes_draft_owner(dialog);
  // Compares optionals, so having no active workbook also refuses. With a draft owned by id 7 and
  // workbook 9 active, nothing is closed and the draft stays.
  if (draft && active_document_id(ctx) != draft) {
    ctx.commands.report_error("The macro draft belongs to a different workbook. The workbook was not closed.");
    return false;
  }
  engine::CommandResult<JsonValue> closed = ctx.commands.run_action("file.close", forced());
  if (!closed.ok()) {
    ctx.commands.report_command_error(closed.error());
    return false;
  }
  if (!closed_in(closed.value())) {
    ctx.commands.report_error("The workbook could not be closed.");
    return false;
  }
  // Dropped only after the close succeeded; every failure above leaves the dialog behind the
  // prompt, and its draft, in place.
  dialog.parent.reset();
  return true;
}

// The workbook just saved is closed; a script draft waiting behind the
// prompt goes with it when it was that workbook's.
void close_saved_workbook(const DialogContext& ctx, DialogState& dialog, std::optional<std::uint64_t> draft) {
  // Must be read before `file.close`, since another workbook may be active afterwards.
  const std::optional<std::uint64_t> owner = draft ? draft : active_document_id(ctx);
  engine::CommandResult<JsonValue> closed = ctx.commands.run_action("file.close", forced());
  // Failures are only reported here. Both callers return true regardless, so the prompt goes away
  // while the workbook stays open.
  if (!closed.ok()) {
    ctx.commands.report_command_error(closed.error());
  } else if (!closed_in(closed.value())) {
    ctx.commands.report_error("The workbook was saved but could not be closed.");
  } else if (const std::optional<std::uint64_t> now = active_document_id(ctx); !now || now != owner) {
    dialog.parent.reset();
  }
}

// The order matters: refuse what the file cannot hold, commit the open cell edit, store the script
// draft, save, and only then close. Each step before the save can stop the rest with the prompt
// still open.
bool save_changes_save(const DialogContext& ctx, DialogState& dialog) {
  const bool delimited = active_document_is_text_file(ctx);
  const std::optional<std::uint64_t> draft = save_changes_draft_owner(dialog);
  if (draft && delimited) {
    ctx.commands.report_error("Save the workbook as .xlsx before saving this native YXO script.");
    return false;
  }
  // Text still in the cell editor is committed first so that the save includes it; a commit that
  // fails stops here.
  if (ctx.editing.cell_editor && !ctx.commands.commit_cell_edit(0, 0, false, false)) return false;
  if (draft) {
    if (!dialog.parent || dialog.parent->kind != "macros") {
      ctx.commands.report_error("The macro editor draft is no longer available.");
      return false;
    }
    // The draft goes into its workbook before `file.save` runs, otherwise the file would be
    // written without it.
    if (core::Status kept = script_editor::save_script_draft(ctx, *dialog.parent, *draft); !kept.ok()) {
      ctx.commands.report_error(kept.error());
      return false;
    }
  }
  engine::CommandResult<JsonValue> saved = ctx.commands.run_action("file.save", JsonValue::object());
  if (!saved.ok()) {
    ctx.commands.report_command_error(saved.error());
    // The refusal became a question in a dialog of its own, over this prompt.
    if (SaveChangesDialog* prompt = dialog.typed<SaveChangesDialog>(); prompt != nullptr && ctx.dialog)
      prompt->save_asked = true;
    return false;
  }
  // No size: nothing was written yet (Save As asks for a file), so the
  // workbook stays open.
  const JsonValue* bytes = saved.value().is_object() ? saved.value().find("bytes") : nullptr;
  // The prompt is finished here, but the close step is skipped.
  if (bytes == nullptr || !bytes->is_number() || bytes->as_number().kind != core::json::Number::Kind::U64) return true;
  const engine::Document* doc = ctx.engine.active_document();
  // A workbook still dirty after the save is left open. Delimited files skip this test and go on
  // to be closed.
  if (!delimited && (doc == nullptr || doc->is_dirty())) return true;
  close_saved_workbook(ctx, dialog, draft);
  return true;
}

}  // namespace

bool save_changes_after_question(const DialogContext& ctx, DialogState& dialog) {
  SaveChangesDialog* prompt = dialog.typed<SaveChangesDialog>();
  // `std::exchange` reads and clears the flag in one step, so each question is followed up once; a
  // call without a pending question returns false.
  if (prompt == nullptr || !std::exchange(prompt->save_asked, false)) return false;
  const engine::Document* doc = ctx.engine.active_document();
  if (doc == nullptr || doc->is_dirty()) return false;
  close_saved_workbook(ctx, dialog, save_changes_draft_owner(dialog));
  return true;
}

bool save_changes_choice(const DialogContext& ctx, DialogState& dialog, SaveChangesChoice choice) {
  return choice == SaveChangesChoice::Save ? save_changes_save(ctx, dialog) : save_changes_dont_save(ctx, dialog);
}

core::Status open_small_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  if (row.id == "saveCopy") {
    SaveCopyDialog copy;
    copy.format = text_param(params, "format");
    d.model = std::make_unique<SaveCopyDialog>(std::move(copy));
  } else if (row.id == "saveChanges") {
    SaveChangesDialog prompt;
    prompt.title = text_param(params, "title");
    prompt.macro_draft_uid = text_param(params, "macroDraftUid");
    // An open Macros dialog waits behind the prompt with its draft, which
    // Save keeps in the workbook that owns it: an unsaved draft names its
    // owner, by id, for the prompt's steps.
    if (ctx.dialog && ctx.dialog->kind == "macros") {
      const std::optional<std::uint64_t> owner = macros_state(*ctx.dialog).draft.owner;
      // A draft id passed in the parameters wins; the Macros dialog's own draft is used only when
      // none was given and it has unsaved changes.
      if (!prompt.macro_draft_uid && owner && script_editor::script_draft_is_dirty(*ctx.dialog, *owner))
        prompt.macro_draft_uid = std::to_string(*owner);
      // Moves the Macros dialog out of the slot, so its draft has to be read before this line.
      d.set_parent(std::move(*ctx.dialog));
    }
    d.model = std::make_unique<SaveChangesDialog>(std::move(prompt));
  } else {
    // Agent Control, the journal, the report views, the pick list and the start page.
    d.model = std::make_unique<ValuelessDialog>();
  }
  // At most one of these ids matches. For every other view `command` stays empty and nothing is
  // run.
  std::string_view command;
  if (row.id == "statistics") command = "review.workbookStatistics";
  if (row.id == "accessibility") command = "review.checkAccessibility";
  if (row.id == "errorChecking") command = "formulas.errorChecking";
  if (row.id == "evaluateFormula") command = "formulas.evaluateFormula";
  if (!command.empty()) {
    core::Result<JsonValue> answer = engine::execute(ctx.engine, command, JsonValue::object());
    // A report that cannot be made says why (Evaluate Formula on a cell
    // without a formula), rather than showing an empty result.
    d.result = answer.ok() ? std::move(answer).value() : JsonValue(std::string(answer.error()));
  }
  // Replaces whatever was in the slot; a previous dialog survives only if it was moved into `d` as
  // its parent above.
  ctx.dialog = std::move(d);
  return core::ok_status();
}

}  // namespace tabloom::gui

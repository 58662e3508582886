// The small bodies: Agent Control, the action journal, the report views
// (statistics, accessibility, error checking, formula evaluation, comments), the pick
// list and the start page.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::engine {
class Engine;
struct Document;
}

namespace tabloom::gui {

struct DialogContext;
struct ViewRow;
struct DialogFrame;
struct DialogState;

// Save a Copy: the format of the copy (none: a workbook), the path typed,
// and whether OK already asked about replacing the file there.
struct SaveCopyDialog final : DialogModelOf<SaveCopyDialog> {
  std::optional<std::string> format;
  std::optional<std::string> path;
  std::optional<bool> ask_overwrite;
  template <typename V>
  void visit(V&& v) {
    v("format", format);
    v("path", path);
    v("askOverwrite", ask_overwrite);
  }
};

// Save Changes: the workbook's name, and the workbook whose unsaved script
// draft waits behind the prompt (a document id as text).
struct SaveChangesDialog final : DialogModelOf<SaveChangesDialog> {
  std::optional<std::string> title;
  std::optional<std::string> macro_draft_uid;
  // Save became a question (what the file it replaces would lose): once it
  // is answered the prompt comes back, and closes the workbook if it was saved.
  bool save_asked = false;
  template <typename V>
  void visit(V&& v) {
    v("title", title);
    v("macroDraftUid", macro_draft_uid);
  }
};

// The distinct display texts above the active cell up to the first empty
// cell, sorted.
std::vector<std::string> pick_list_values(const engine::Document* document);
// The comments of the active sheet by cell, row by row: [{"cell", "author",
// "text"}]; null without a sheet or when it has none.
core::json::JsonValue comments_value(const engine::Document* document);
// What a report view shows, as JSON indented two spaces a level: for
// "comments" the active sheet's comments read afresh, else the dialog's
// result; "null" when there is nothing.
std::string report_view_text(const engine::Engine& engine, const DialogState& dialog);
// The newest journal entries first, at most 500: "id {args}".
std::vector<std::string> journal_lines(const DialogContext& ctx);

// Save a Copy's OK: asks once before replacing an existing file, saves, and
// says whether the dialog may close (only once the copy is saved).
bool save_copy_ok(const DialogContext& ctx, DialogState& dialog);
// "Browse…" (and OK without a path): the desktop's save dialog fills the
// path (true), or the program's own chooser is opened to fill it later.
bool browse_save_copy_path(const DialogContext& ctx, DialogState& dialog);

// Whether the active workbook is kept in a CSV or plain-text file (csv; tsv,
// tab, txt), by its path's extension, else by the format the document
// saves in when the extension names none: saving it keeps only the active
// sheet's displayed values, and no script. False without a path.
bool active_document_is_text_file(const DialogContext& ctx);

enum class SaveChangesChoice { Save, DontSave };
// The workbook whose unsaved script draft waits behind the Save Changes
// prompt; none without one (or when `dialog` is not that prompt).
std::optional<std::uint64_t> save_changes_draft_owner(const DialogState& dialog);
// Save ("Save CSV/TSV and Close" for a delimited file) or Don't Save. Save
// keeps the waiting draft in its workbook, saves, and closes the workbook
// once it is saved; Don't Save closes it unsaved, never while the draft
// belongs to another workbook. True when the prompt may close; a failure is
// reported in the person's words and keeps it open.
bool save_changes_choice(const DialogContext& ctx, DialogState& dialog, SaveChangesChoice choice);
// The prompt back from the question its Save asked: a workbook saved then is
// closed, as Save would have closed it (true: the prompt is done); one left
// unsaved (the question cancelled) keeps the prompt with its choices.
bool save_changes_after_question(const DialogContext& ctx, DialogState& dialog);

core::Status open_small_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);

}  // namespace tabloom::gui

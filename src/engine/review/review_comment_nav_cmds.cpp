// Stepping through the workbook's threaded comments, the Comments pane and
// show-all-notes switches, and turning every note into a threaded comment.
#include <algorithm>
#include <vector>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/review/internal/review_handlers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::json::JsonValue;

namespace {

// The position holds a sheet index and a cell by value, so a list of them stays usable while
// go_to_comment changes the active sheet and the selection.
struct CommentPosition {
  std::uint64_t sheet = 0;
  CellRef cell;
  // The sort and both searches in go_to_comment use this one ordering, so a change here alters all
  // three. Within a sheet the row decides before the column: C1 comes before A2.
  bool operator<(const CommentPosition& other) const {
    if (sheet != other.sheet) return sheet < other.sheet;
    if (cell.row != other.cell.row) return cell.row < other.cell.row;
    return cell.col < other.cell.col;
  }
};

// The threaded comments of the visible sheets in sheet, row, column order;
// notes and hidden sheets are passed over.
std::vector<CommentPosition> comment_positions(const model::Workbook& workbook) {
  std::vector<CommentPosition> out;
  for (std::size_t i = 0; i < workbook.sheet_count(); ++i) {
    const model::Sheet& sheet = *workbook.sheet(i);
    if (sheet.visibility != model::Visibility::Visible) continue;
    for (const auto& [cell, comment] : sheet.comments) {
      if (comment.threaded) out.push_back(CommentPosition{i, cell});
    }
  }
  // The binary searches in go_to_comment give wrong answers on an unsorted list, and the order in
  // which a sheet's comments are iterated is not relied on.
  std::sort(out.begin(), out.end());
  return out;
}

// Moves to the nearest threaded comment strictly after or before the active cell, which need not
// hold one itself, and wraps at either end. With comments at B2 and D5 of one sheet, forward goes
// from B2 to D5 and from D5 back to B2; backward from B2 gives D5.
ReviewResult go_to_comment(Engine& engine, bool forward) {
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  const std::vector<CommentPosition> positions = comment_positions(*doc->workbook);
  // Past this check the list has at least one entry, which front(), back() and std::prev below
  // depend on.
  if (positions.empty()) return CommandError::failed("There are no comments in this workbook.");
  const CommentPosition current{doc->workbook->active_sheet, doc->selection.active};
  CommentPosition target;
  if (forward) {
    // upper_bound skips a comment on the active cell itself; lower_bound would find that same
    // comment again and stepping would never move on.
    auto it = std::upper_bound(positions.begin(), positions.end(), current);
    target = it == positions.end() ? positions.front() : *it;
  } else {
    // lower_bound gives the first comment not before the active cell, so the one ahead of it is
    // strictly earlier. The test against begin() has to come first, because nothing precedes
    // begin().
    auto it = std::lower_bound(positions.begin(), positions.end(), current);
    target = it == positions.begin() ? positions.back() : *std::prev(it);
  }
  doc->activate_sheet(target.sheet);
  doc->selection = Selection::at_cell(target.cell.row, target.cell.col);
  const model::Sheet& sheet = *doc->workbook->sheet(target.sheet);
  // The selection may grow to cover a merged area, while the result below still reports the
  // comment's own cell.
  doc->selection.expand_to_merges(sheet);
  JsonValue out = JsonValue::object();
  out.set_ordered("sheet", sheet.name);
  out.set_ordered("cell", target.cell.to_a1());
  return out;
}

// Without an "on" value the flag flips; with one it is set, so repeating the call changes nothing.
// The reference reaches the engine's own field, and the new state is returned.
ReviewResult toggle(bool& flag, const JsonValue& params) {
  flag = arg_bool(params, "on").value_or(!flag);
  JsonValue out = JsonValue::object();
  out.set_ordered("on", flag);
  return out;
}

}  // namespace

// An empty result means the commands can run; otherwise the text is the reason they cannot. The
// workbook check comes first because the next test dereferences the active document. Notes alone,
// or threads on hidden sheets, do not count.
std::optional<std::string> comments_available(const Engine& engine) {
  if (std::optional<std::string> reason = enabled_with_workbook(engine)) return reason;
  if (comment_positions(*engine.active_document()->workbook).empty()) {
    return std::string("there are no comments in this workbook");
  }
  return std::nullopt;
}

ReviewResult previous_comment(Engine& engine, const JsonValue&) { return go_to_comment(engine, false); }
ReviewResult next_comment(Engine& engine, const JsonValue&) { return go_to_comment(engine, true); }

ReviewResult show_comments(Engine& engine, const JsonValue& params) {
  return toggle(engine.show_comments, params);
}
ReviewResult show_all_notes(Engine& engine, const JsonValue& params) {
  return toggle(engine.show_all_notes, params);
}

// Works in two passes: a read-only scan that can refuse, then one edit for all sheets found. With
// notes on sheets 0 and 2 and sheet 2 protected, the scan fails before sheet 0 is touched. Hidden
// sheets are converted too.
ReviewResult convert_notes_to_comments(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  std::vector<std::size_t> sheets;
  for (std::size_t i = 0; i < doc->workbook->sheet_count(); ++i) {
    const model::Sheet& sheet = *doc->workbook->sheet(i);
    const bool has_note = std::any_of(sheet.comments.begin(), sheet.comments.end(),
                                      [](const auto& entry) { return !entry.second.threaded; });
    // Skipping here, ahead of the protection test, lets a protected sheet without notes stay out
    // of the way of the others.
    if (!has_note) continue;
    // Like every other change of notes, none on a protected sheet.
    if (sheet.is_protected()) {
      return CommandError::failed("The cell or chart you're trying to change is on a protected sheet.");
    }
    sheets.push_back(i);
  }
  std::uint64_t converted = 0;
  // With no notes anywhere no edit is run, and the command still succeeds with a count of 0.
  if (!sheets.empty()) {
    YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
      for (std::size_t index : sheets) {
        YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, index));
        const auto notes = std::count_if(sheet->comments.begin(), sheet->comments.end(),
                                         [](const auto& entry) { return !entry.second.threaded; });
        if (notes == 0) continue;
        for (auto& [cell, comment] : sheet->comments.mut()) {
          if (comment.threaded) continue;
          comment.threaded = true;
          // A note that was being shown becomes a thread with its shown flag off; this is the flag
          // show_note_command flips.
          comment.visible = false;
          ++converted;
        }
      }
      return ok_null();
    }));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("converted", converted);
  return out;
}

}  // namespace tabloom::engine

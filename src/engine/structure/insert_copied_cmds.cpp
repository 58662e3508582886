// home.insertCopiedCells: room is made for the engine's copy at a cell (whole
// rows, whole columns or a block shifted down or right) and the copy is
// pasted there; a cut of whole rows or columns from the same document is
// moved (Insert Cut Cells). The steps run as nested commands, so the action
// is one journal entry and one undo step; a failed step puts everything back.
#include <memory>
#include <string>

#include "calc/state.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/internal/args.h"
#include "engine/structure/internal/sheet_handlers.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

// Inserts the clipboard's content as new rows, columns or cells by chaining existing commands. The
// command function settles the target and refuses what can't work, then the step function inserts
// room, points a copy of the payload at the source's present place, pastes and, for a cut, deletes
// the source lines. That order matters, since each insertion or deletion can move both source and
// destination. Afterwards the command function selects the destination, or restores the workbook,
// selection and clipboard it kept.
constexpr std::string_view kInsertCopiedId = "home.insertCopiedCells";

// What the command function has settled for the steps. `payload` shares ownership of the original
// clipboard content, so it outlives the replacement made during the steps and can be put back.
// `shift` matters only for a block of cells, and `cut_here` means a cut from this very document.
struct CopiedInsert {
  std::shared_ptr<const ClipboardPayload> payload;
  std::uint64_t sheet = 0;
  CellRef at;
  std::string shift;
  bool cut_here = false;
};

// Zero-based rows become one-based text: 0 and 2 give "1:3".
std::string row_span_text(std::uint32_t first, std::uint32_t last) {
  return std::to_string(first + 1) + ":" + std::to_string(last + 1);
}

JsonValue lines_params(bool columns, const std::string& text, std::uint64_t sheet) {
  JsonValue p = JsonValue::object();
  p.set_ordered(columns ? "cols" : "rows", text);
  p.set_ordered("sheet", sheet);
  return p;
}

// The steps; gives the paste step's result and sets `destination`.
CommandResult<JsonValue> insert_copied_steps(Engine& engine, const CopiedInsert& in, RangeRef& destination) {
  const ClipboardPayload& p = *in.payload;
  // `selected_range` decides how many lines are inserted, `copied_range` where the paste starts.
  // They can differ, for example when whole rows are selected but the copied part begins further
  // down.
  const RangeRef& r = p.selected_range;
  const RangeRef& a = p.copied_range;
  const bool rows = r.is_whole_rows();
  const bool columns = !rows && r.is_whole_columns();
  CellRef paste_cell = in.at;
  std::uint32_t n = 0;
  if (rows) {
    n = r.row_count();
    // The sum is made in 64 bits so that it can't wrap, then held at the last row. Three rows at
    // index 9 end at index 11, which is sent as "10:12".
    const std::uint32_t last =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{in.at.row} + n - 1, core::kLastRow));
    YXO_CMD_TRY(dispatch_command(engine, "home.insertRows",
                                 lines_params(false, row_span_text(in.at.row, last), in.sheet)));
    destination = RangeRef::whole_rows(in.at.row, last);
    // Keeps the copied part's distance from the top of the selection, and its column. With the
    // selection from row index 4, the copied part from 6 and the target at 9, the paste starts at
    // row 11. The comparison keeps the unsigned subtraction from wrapping.
    paste_cell =
        CellRef{in.at.row + (a.start.row > r.start.row ? a.start.row - r.start.row : 0), a.start.col};
  } else if (columns) {
    n = r.col_count();
    const std::uint32_t last =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{in.at.col} + n - 1, core::kLastCol));
    destination = RangeRef::whole_columns(in.at.col, last);
    YXO_CMD_TRY(
        dispatch_command(engine, "home.insertColumns", lines_params(true, destination.to_a1(), in.sheet)));
    paste_cell =
        CellRef{a.start.row, in.at.col + (a.start.col > r.start.col ? a.start.col - r.start.col : 0)};
  } else {
    // A block that would reach past the sheet's edge is refused here, before anything has been
    // inserted.
    const std::optional<CellRef> far = in.at.checked_offset(r.row_count() - 1, r.col_count() - 1);
    if (!far) return CommandError::failed("The copied cells don't fit on the sheet at this position.");
    destination = RangeRef{in.at, *far};
    JsonValue cells = JsonValue::object();
    cells.set_ordered("range", destination.to_a1());
    cells.set_ordered("shift", in.shift);
    cells.set_ordered("sheet", in.sheet);
    YXO_CMD_TRY(dispatch_command(engine, "home.insertCells", std::move(cells)));
  }

  // The payload is shared and const, so the steps change a copy and the original stays fit for a
  // restore.
  auto repointed = std::make_shared<ClipboardPayload>(p);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const std::optional<std::uint64_t> source_now = payload_sheet_in(p, *doc->workbook);
  if (in.cut_here) {
    const bool same_sheet = source_now == in.sheet;
    // Lines at or after the insertion point have just moved by `n`. Rows 10:11 cut and inserted at
    // row 5 now stand at 12:13, and both ranges must follow or the paste and the deletion would
    // hit the wrong rows. A source on another sheet hasn't moved.
    const bool after = rows ? r.start.row >= in.at.row : r.start.col >= in.at.col;
    if (same_sheet && after) {
      const std::int64_t dr = rows ? n : 0;
      const std::int64_t dc = rows ? 0 : n;
      repointed->selected_range = RangeRef{r.start.offset_clamped(dr, dc), r.end.offset_clamped(dr, dc)};
      repointed->copied_range = RangeRef{a.start.offset_clamped(dr, dc), a.end.offset_clamped(dr, dc)};
    }
    // The shifted ranges fit the workbook as it is after the insertion, so the payload must read
    // from that one. A plain copy keeps the source workbook and ranges it was taken with.
    repointed->source_workbook = doc->workbook;
    if (source_now) repointed->source_sheet = *source_now;
  }
  // The paste parameters name just the target and the content, so the source has to be in the
  // engine's clipboard before the dispatch.
  engine.clipboard = repointed;

  JsonValue paste = JsonValue::object();
  paste.set_ordered("at", paste_cell.to_a1());
  paste.set_ordered("sheet", in.sheet);
  paste.set_ordered("what", "all");
  YXO_CMD_ASSIGN_OR_RETURN(JsonValue pasted, dispatch_command(engine, "edit.pasteSpecial", std::move(paste)));

  // The source lines go last, once their content has been pasted. If the source sheet can't be
  // found, nothing is deleted.
  if (in.cut_here && source_now) {
    const RangeRef& moved = repointed->selected_range;
    const std::string text = rows ? row_span_text(moved.start.row, moved.end.row)
                                  : RangeRef::whole_columns(moved.start.col, moved.end.col).to_a1();
    YXO_CMD_TRY(dispatch_command(engine, rows ? "home.deleteRows" : "home.deleteColumns",
                                 lines_params(!rows, text, *source_now)));
    // Deleting lines ahead of the destination pulls it back by `n`. Rows 2:3 moved to row 6 land
    // on 6:7, and after the deletion they are 4:5, which is what gets selected.
    const bool before =
        rows ? moved.start.row < destination.start.row : moved.start.col < destination.start.col;
    if (*source_now == in.sheet && before) {
      const std::int64_t dr = rows ? -std::int64_t{n} : 0;
      const std::int64_t dc = rows ? 0 : -std::int64_t{n};
      destination =
          RangeRef{destination.start.offset_clamped(dr, dc), destination.end.offset_clamped(dr, dc)};
    }
  }
  return pasted;
}

}  // namespace

CommandResult<JsonValue> insert_copied_cells_command(Engine& engine, const JsonValue& params) {
  CopiedInsert in;
  in.payload = engine.clipboard;
  if (!in.payload) return CommandError::failed("Nothing to paste.");
  YXO_CMD_ASSIGN_OR_RETURN(in.sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(Document * doc, engine.active_document_mut_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<CellRef> at, resolve_cell(engine, params, "at", in.sheet));
  // Without `at`, the insertion point is the top left cell of the primary selection.
  in.at = at ? *at : doc->selection.primary_range().start;
  in.shift = arg_str(params, "shift").value_or("down");
  if (in.shift != "down" && in.shift != "right") {
    return CommandError::invalid_params(kInsertCopiedId, "unknown `shift`: " + in.shift + " (down or right)");
  }
  const RangeRef& r = in.payload->selected_range;
  // Whole rows and whole columns at once mean the full sheet. Past this test at most one of the
  // two holds, which the row-or-column choices below count on.
  if (r.is_whole_rows() && r.is_whole_columns()) {
    return CommandError::failed("The copy area is the whole sheet; there is no room to insert it.");
  }
  in.cut_here = in.payload->is_cut && in.payload->document_id == doc->id;
  if (in.cut_here && !r.is_whole_rows() && !r.is_whole_columns()) {
    return CommandError::failed(
        "Insert Cut Cells works on whole rows or columns; cut whole rows or columns, or use Paste.");
  }
  if (in.cut_here && payload_sheet_in(*in.payload, *doc->workbook) == in.sheet) {
    // The ends are allowed. With rows 3:5 cut, inserting before row 3 or row 6 works, while before
    // row 4 or 5 would split the source block.
    const bool inside = r.is_whole_rows() ? (r.start.row < in.at.row && in.at.row <= r.end.row)
                                          : (r.start.col < in.at.col && in.at.col <= r.end.col);
    if (inside) return CommandError::failed("The cut rows or columns can't be inserted inside themselves.");
  }

  // Taken before the first step. Putting this reference back restores the old state as long as the
  // steps give the document another workbook instead of changing this one.
  const WorkbookRef kept_workbook = doc->workbook;
  const Selection kept_selection = doc->selection;
  const std::uint64_t doc_id = doc->id;
  RangeRef destination;
  CommandResult<JsonValue> result = insert_copied_steps(engine, in, destination);
  // Looked up again by id, since the pointer from before may not have survived the nested
  // commands. If the document is gone there is nothing to select or restore.
  Document* after = engine.document_by_id(doc_id);
  if (after == nullptr) return result;
  if (!result.ok()) {
    after->workbook = kept_workbook;
    after->selection = kept_selection;
    // The dependencies must match the restored workbook, as the failed steps may have changed
    // them.
    after->calc->sync_dependencies(*after->workbook);
    engine.clipboard = in.payload;
    return result;
  }
  after->selection = Selection::from_range(destination);
  // Comes after the last step because the paste still needed the clipboard.
  clear_clipboard_after_structure_change(engine, doc_id);
  return result;
}

}  // namespace tabloom::engine

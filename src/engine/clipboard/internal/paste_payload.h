// The engine's internal clipboard: what the last copy or cut took (a
// snapshot of the source workbook and the copied block), how copy and cut
// fill it, how several ranges are packed into one block, how a paste
// recognises the program's own copy, and the hooks other commands call to
// keep it in step with the document it came from.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "engine/command_error.h"
#include "engine/engine.h"
#include "model/workbook.h"

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::engine {

inline constexpr std::string_view kMultipleSelectionsMessage =
    "This action won't work on multiple selections.";
inline constexpr std::string_view kNothingToPasteMessage = "Nothing to paste.";

struct ClipboardPayload {
  std::string copied_text;
  // The clipped ranges of a copy of several ranges, in selection order;
  // empty for a copy of one range.
  std::vector<core::RangeRef> source_ranges;
  // The document's snapshot at the copy, or the packed copy of several ranges.
  WorkbookRef source_workbook;
  // Index of the source sheet in `source_workbook` (a snapshot, so stable).
  std::uint64_t source_sheet = 0;
  // The source sheet's identity: finds the same sheet in the document's
  // later workbooks, where sheets inserted, deleted, moved or renamed since
  // the copy have changed its index or name.
  std::uint64_t source_sheet_identity = 0;
  // Its name at the copy (references written when the sheet is gone).
  std::string source_sheet_name;
  core::RangeRef copied_range;
  // The first range of the selection before clipping (A1 when there was none).
  core::RangeRef selected_range;
  std::uint64_t document_id = 0;
  bool is_cut = false;
};

// The two texts differ once trailing CR and LF characters are dropped from each.
bool clipboard_text_differs(const ClipboardPayload& payload, std::string_view text);

// A range of whole rows or columns cut down to the part holding data (the
// used range widened to the range's top-left cell); other ranges unchanged.
core::RangeRef clip_to_used_area(const model::Sheet& sheet, const core::RangeRef& range);

struct PackedCopy {
  model::Workbook workbook;
  core::RangeRef block;
};
// Several ranges laid side by side (same rows) or stacked (same columns)
// into one block on a copy of the workbook, carrying displayed values (no
// formulas), styles, pictures, comments, merges and line records. None when
// the ranges are neither, overlap, or the block would leave the sheet.
std::optional<PackedCopy> pack_ranges(const model::Workbook& workbook, std::uint64_t sheet,
                                      std::span<const core::RangeRef> ranges);

// edit.copy (cut false) and edit.cut (cut true): {"html"?, "range", "text"}.
CommandResult<core::json::JsonValue> copy_to_clipboard(Engine& engine, const core::json::JsonValue& params,
                                                       bool cut);

// The index of the payload's source sheet in a later workbook of its
// document, found by its identity; none when that sheet is gone.
std::optional<std::uint64_t> payload_sheet_in(const ClipboardPayload& payload,
                                              const model::Workbook& workbook);

// Called by the sheet-structure commands (insert or delete rows, columns or
// cells, move columns) after they changed document `document_id`: a payload
// taken from that document is dropped, since its block no longer lines up.
void clear_clipboard_after_structure_change(Engine& engine, std::uint64_t document_id);

}  // namespace tabloom::engine

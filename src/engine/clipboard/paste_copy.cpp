// Copy and cut into the engine clipboard, the recognition of the program's
// own copy on paste, and the clipboard's upkeep when its source changes.
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/document.h"
#include "engine/internal/args.h"
#include "engine/selection_text.h"
#include "formula/language.h"
#include "io/html/html_clipboard_table.h"
#include "model/sheet.h"

namespace tabloom::engine {

using core::CellRef;
using core::RangeRef;
using core::json::JsonValue;

namespace {

// Copying turns the resolved selection into one ClipboardPayload: the copied range, its text, the
// identity of its sheet and document, and a workbook to paste from. One range refers to the
// document's own workbook, while several are first packed by pack_ranges into a block on a
// separate workbook. The payload is stored in engine.clipboard as the last step, and the remaining
// functions work on a stored payload: comparing its text with the text at hand, finding its sheet
// again, or dropping it.
std::string_view without_trailing_breaks(std::string_view text) {
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n')) text.remove_suffix(1);
  return text;
}

}  // namespace

bool clipboard_text_differs(const ClipboardPayload& payload, std::string_view text) {
  // Line breaks at the end count on neither side, so "a\tb\r\n" matches "a\tb". Breaks inside the
  // text still count: "a\r\nb" and "a\nb" differ.
  return without_trailing_breaks(payload.copied_text) != without_trailing_breaks(text);
}

RangeRef clip_to_used_area(const model::Sheet& sheet, const RangeRef& range) {
  if (!range.is_whole_columns() && !range.is_whole_rows()) return range;
  const RangeRef corner = RangeRef::from_cell(range.start);
  // The start cell is joined to the used area, so an empty sheet still gives a one-cell range and
  // the result keeps the range's own start. With B5:D10 in use, whole column C becomes C1:C10, not
  // C5:C10.
  const RangeRef used = sheet.used_range().value_or(corner).union_with(corner);
  return range.intersection(used).value_or(range);
}

CommandResult<JsonValue> copy_to_clipboard(Engine& engine, const JsonValue& params, bool cut) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<RangeRef> ranges, resolve_selection(engine, params));
  if (cut && ranges.size() > 1) return CommandError::failed(std::string(kMultipleSelectionsMessage));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* source = doc->workbook->sheet(sheet);
  if (source == nullptr) return CommandError::no_workbook();

  ClipboardPayload payload;
  payload.selected_range = ranges.empty() ? RangeRef::from_cell(CellRef{0, 0}) : ranges.front();
  payload.source_sheet = sheet;
  payload.source_sheet_name = source->name;
  payload.source_sheet_identity = source->identity;
  payload.document_id = doc->id;
  payload.is_cut = cut;
  if (ranges.size() <= 1) {
    payload.copied_range = clip_to_used_area(*source, payload.selected_range);
    payload.source_workbook = doc->workbook;
  } else {
    // selected_range holds just the first range here, whereas copied_range becomes the packed
    // block.
    for (const RangeRef& r : ranges) payload.source_ranges.push_back(clip_to_used_area(*source, r));
    std::optional<PackedCopy> packed = pack_ranges(*doc->workbook, sheet, payload.source_ranges);
    if (!packed) return CommandError::failed(std::string(kMultipleSelectionsMessage));
    payload.copied_range = packed->block;
    payload.source_workbook = make_workbook_ref(std::move(packed->workbook));
  }

  // The text is read from the payload's workbook, because a packed block may cover cells of the
  // live sheet that were not selected.
  YXO_CMD_ASSIGN_OR_RETURN(payload.copied_text,
                           selection_to_text(*payload.source_workbook, sheet, payload.copied_range));
  std::optional<std::string> html;
  if (arg_bool(params, "html").value_or(false)) {
    html = io::clipboard_html_for_copy(*payload.source_workbook, sheet, payload.copied_range,
                                       payload.copied_text);
  }

  JsonValue result = JsonValue::object();
  if (html) result.set_ordered("html", std::move(*html));
  result.set_ordered("range", payload.copied_range.to_a1());
  result.set_ordered("text", payload.copied_text);
  // Stored last: an early return above leaves the previous clipboard in place. The result is
  // filled before this line because the payload is moved away.
  engine.clipboard = std::make_shared<const ClipboardPayload>(std::move(payload));
  return result;
}

std::optional<std::uint64_t> payload_sheet_in(const ClipboardPayload& payload,
                                              const model::Workbook& workbook) {
  for (std::uint64_t s = 0; s < workbook.sheet_count(); ++s) {
    // Matched by identity, not by the stored index, which can point at another sheet once sheets
    // are added or reordered.
    if (workbook.sheet(s)->identity == payload.source_sheet_identity) return s;
  }
  return std::nullopt;
}

void clear_clipboard_after_structure_change(Engine& engine, std::uint64_t document_id) {
  if (engine.clipboard && engine.clipboard->document_id == document_id) engine.clipboard.reset();
}

}  // namespace tabloom::engine

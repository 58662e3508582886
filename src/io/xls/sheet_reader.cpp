// The worksheet substream reader of .xls workbooks: the walk over a sheet's
// records (embedded substreams stepped over), then the placement of shared
// and array formulas and the sheet's warnings.
#include "io/xls/internal/sheet_context.h"

namespace tabloom::io::xls {

namespace {

// Walks one worksheet substream from its BOF to the matching EOF and gathers the result in an
// XlsSheetContext. read_xls_sheet hands the records of the sheet itself to read_sheet_record;
// formulas that point to a shared or array definition are only queued there, and
// place_shared_formulas resolves them once the whole sheet is read. Records that are too short
// cost a warning, while other errors end the read. An empty optional means a substream that isn't
// taken as a worksheet.
constexpr std::uint16_t kWsBool = 0x0081;

// The records that hold cells: values, formulas and their string results.
bool is_cell_record(std::uint16_t type) {
  switch (type) {
    case 0x0006:  // FORMULA
    case 0x0206:  // FORMULA under older record numbers
    case 0x0406:
    case 0x00BD:  // MULRK
    case 0x00BE:  // MULBLANK
    case 0x00FD:  // LABELSST
    case 0x0201:  // BLANK
    case 0x0203:  // NUMBER
    case 0x0204:  // LABEL
    case 0x0205:  // BOOLERR
    case 0x0207:  // STRING
    case 0x027E:  // RK
      return true;
    default:
      return false;
  }
}

// Each queued cell is matched by its anchor, the cell its formula names, against the array
// definitions first and then the shared ones. Where neither has it, the cell keeps its saved
// result.
void place_shared_formulas(XlsSheetContext& ctx, ImportBudget& budget) {
  bool exhausted = false;
  for (const PendingSharedCell& cell : ctx.pending_shared) {
    const CellKey anchor{cell.anchor_row, cell.anchor_col};
    if (auto array = ctx.array_formulas.find(anchor); array != ctx.array_formulas.end()) {
      if (cell.row != cell.anchor_row || cell.col != cell.anchor_col) {
        // A covered cell's cached value is the array's, computed again on
        // open: kept as a plain value it would block the array's range.
        if (auto covered = ctx.sheet.cells.get_mut(cell.row, cell.col)) covered->set_value(core::Value());
        continue;
      }
      if (!ctx.put_formula(cell.row, cell.col, array->second.second, FormulaContext::Cell, array->second.first,
                           &budget))
        ctx.warn("formula text beyond the 256 MB text budget");
      continue;
    }
    if (auto shared = ctx.shared_formulas.find(anchor); shared != ctx.shared_formulas.end()) {
      // After the first failed expansion the remaining shared cells keep their saved results and
      // no more are tried; array formulas are still placed.
      if (exhausted) continue;
      if (!ctx.put_formula(cell.row, cell.col, shared->second, FormulaContext::Shared, std::nullopt,
                           &budget)) {
        exhausted = true;
        ctx.warn("shared formula expansion exceeded the 256 MB text budget");
      }
      continue;
    }
    ctx.warn("a shared formula that is missing from the file");
  }
}

}  // namespace

XlsxResult<std::optional<XlsSheetRead>> read_xls_sheet(ByteSpan stream, const XlsSheetEntry& entry,
                                                       const std::string& name, const XlsGlobals& globals,
                                                       const std::vector<model::StyleId>& style_ids,
                                                       ImportBudget& budget, ImportWarnings& warnings) {
  if (entry.offset >= stream.size())
    return xls_error("sheet '" + entry.name + "' points outside the Workbook stream");
  BiffRecordStream records(stream, entry.offset);
  auto first = records.next_record();
  if (!first.ok()) return std::move(first).take_error();
  if (!first->has_value()) return xls_error_str("missing sheet substream");
  auto bof = read_substream_bof(**first);
  if (!bof.ok()) return std::move(bof).take_error();
  if (bof->first != 0x0600 || bof->second != 0x0010) return std::optional<XlsSheetRead>{};

  XlsSheetContext ctx(name, globals, style_ids);
  // The sheet's own BOF is already read, so the count starts at 1. An embedded substream raises it
  // to 2 and its EOF brings it back to 1; only the EOF that reaches 0 ends the sheet.
  int depth = 1;
  for (;;) {
    auto next = next_counted_record(records, budget);
    if (!next.ok()) return std::move(next).take_error();
    if (!next->has_value()) break;
    const BiffRecord& record = **next;
    if (record.record_type == kEofRecord) {
      if (--depth == 0) break;
      continue;
    }
    if (record.record_type == kBofRecord) {
      ++depth;
      continue;
    }
    if (depth != 1) continue;
    if (record.record_type == kWsBool && !record.fragments.front().empty() &&
        (record.fragments.front()[0] & 0x10) != 0)
      return std::optional<XlsSheetRead>{};
    auto handled = read_sheet_record(record, ctx, budget, warnings);
    if (!handled.ok()) {
      if (!is_short_record(handled.error())) return std::move(handled).take_error();
      if (is_cell_record(record.record_type)) {
        warnings.push_loss(std::string(kShortCellRecordWarning));
      } else {
        warnings.push_str(kShortRecordWarning);
      }
    }
  }
  // A validation run is otherwise closed by the next record of another type, which a run at the
  // end of the sheet doesn't have.
  close_validation_run(ctx, warnings);
  place_shared_formulas(ctx, budget);
  if (ctx.cells_outside_grid > 0)
    warnings.push_loss(std::to_string(ctx.cells_outside_grid) +
                       (ctx.cells_outside_grid == 1 ? " cell outside the grid was skipped."
                                                    : " cells outside the grid were skipped."));
  // Comes after place_shared_formulas, which can still add messages.
  for (const std::string& message : ctx.messages)
    warnings.push("Some formulas use " + message + "; their saved results were kept as values.");
  return std::optional<XlsSheetRead>(XlsSheetRead{std::move(ctx.sheet), ctx.calc});
}

}  // namespace tabloom::io::xls

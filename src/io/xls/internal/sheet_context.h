// The state of one .xls worksheet while its substream is read, the cell
// stores that apply the grid bound and the budgets, and the entry points of
// the sheet-record handlers.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>
#include <vector>

#include "io/import_warnings.h"
#include "io/xls/globals.h"
#include "model/calc_settings.h"
#include "model/sheet.h"

namespace tabloom::io::xls {

using CellKey = std::pair<std::uint32_t, std::uint32_t>;

struct PendingSharedCell {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::uint32_t anchor_row = 0;
  std::uint32_t anchor_col = 0;
};

struct PendingString {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  model::StyleId style = 0;
};

class XlsSheetContext {
 public:
  XlsSheetContext(std::string name, const XlsGlobals& globals, const std::vector<model::StyleId>& style_ids);

  model::Sheet sheet;
  const XlsGlobals& globals;
  const std::vector<model::StyleId>& style_ids;
  std::optional<std::uint32_t> dv_expected;
  bool validation_warned = false;
  model::CalcSettings calc;
  std::optional<PendingString> pending_string;
  std::optional<CellKey> last_formula_cell;
  std::map<CellKey, ParsedFormulaBytes> shared_formulas;
  std::map<CellKey, std::pair<core::RangeRef, ParsedFormulaBytes>> array_formulas;
  std::vector<PendingSharedCell> pending_shared;
  // One parsed tree per relative form: filled formulas (shared groups or
  // not) take an earlier tree moved to their cell instead of a parse.
  model::FormulaSharer sharer;
  std::vector<std::string> messages;
  std::uint64_t cells_outside_grid = 0;

  // None (counted) for a column of 256 or more.
  std::optional<CellKey> cell_position(std::uint16_t row, std::uint16_t col);
  model::StyleId style_for_xf(std::uint16_t xf) const;
  XlsxResult<std::optional<CellKey>> put_value(ImportBudget& budget, std::uint16_t row, std::uint16_t col,
                                               std::uint16_t xf, core::Value value);
  // Decodes and stores a formula at the cell; false only when the budget
  // given refused its text.
  bool put_formula(std::uint32_t row, std::uint32_t col, const ParsedFormulaBytes& formula, FormulaContext context,
                   std::optional<core::RangeRef> array, ImportBudget* budget);
  // Records a formula problem once per sheet.
  void warn(std::string_view message);
  void warn_bad_validation(ImportWarnings& warnings);
};

XlsxResult<ParsedFormulaBytes> read_parsed_formula(RecordCursor& cursor);

// The sheet-record handler: one record of the sheet's own level.
XlsxResult<void> read_sheet_record(const BiffRecord& record, XlsSheetContext& context, ImportBudget& budget,
                                   ImportWarnings& warnings);
XlsxResult<void> read_formula_record(RecordCursor& cursor, XlsSheetContext& context, ImportBudget& budget);
core::Value decode_rk(std::uint32_t rk);

// Data validation (DVAL and DV records).
void read_validation_record(const BiffRecord& record, XlsSheetContext& context, ImportBudget& budget,
                            ImportWarnings& warnings);
// Closes an open DV run when another record arrives (with the warning).
void close_validation_run(XlsSheetContext& context, ImportWarnings& warnings);
std::optional<std::uint32_t> read_dval_record(const BiffRecord& record);
// The rule of a DV record and the byte length of its texts, or none.
std::optional<std::pair<model::Validation, std::uint64_t>> read_dv_record(const BiffRecord& record,
                                                                          const FormulaLinks& links);

// Column, row, merge, view and calculation records, and the warnings of
// features not imported; true when the record was one of them.
XlsxResult<bool> read_layout_record(const BiffRecord& record, XlsSheetContext& context, ImportWarnings& warnings);

// One worksheet substream: the sheet and its calculation settings, or none
// when it is skipped (a dialog sheet or a substream that is no worksheet).
struct XlsSheetRead {
  model::Sheet sheet;
  model::CalcSettings calc;
};
XlsxResult<std::optional<XlsSheetRead>> read_xls_sheet(ByteSpan stream, const XlsSheetEntry& entry,
                                                       const std::string& name, const XlsGlobals& globals,
                                                       const std::vector<model::StyleId>& style_ids,
                                                       ImportBudget& budget, ImportWarnings& warnings);

}  // namespace tabloom::io::xls

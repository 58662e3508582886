// data.dataTable: fills the body of a one- or two-variable data table with
// static what-if results, every trial run on one trial context.
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/progress.h"
#include "engine/trial/trial_context.h"
#include "engine/whatif/internal/static_value.h"
#include "engine/whatif/internal/trials.h"
#include "engine/whatif/resolve.h"
#include "engine/whatif/whatif_handlers.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

constexpr std::string_view kDataTable = "data.dataTable";
constexpr std::uint64_t kMaxBodyCells = 100'000;

// Empty text counts as absent, so an empty `rowInput` beside a filled `columnInput` gives a
// one-variable table instead of being resolved as a cell.
bool input_given(const JsonValue& params, std::string_view key) {
  const std::optional<std::string> text = arg_str(params, key);
  return text && !text->empty();
}

// A trial result kept with its sheet position. Because the position travels with the value, the
// queue may be filled row by row or column by column.
struct BodyCell {
  std::uint32_t row;
  std::uint32_t col;
  core::Value value;
};

}  // namespace

// Works in three stages: the arguments are checked, the trials fill `queue`, and one edit copies
// the queue to the sheet. The sheet is not written before the last stage.
CommandResult<JsonValue> data_table(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const SheetRange table, resolve_range_argument(engine, params, "range", kDataTable));
  std::optional<SheetCell> row_input;
  std::optional<SheetCell> column_input;
  if (input_given(params, "rowInput")) {
    YXO_CMD_ASSIGN_OR_RETURN(row_input, resolve_cell_argument(engine, params, "rowInput", kDataTable));
  }
  if (input_given(params, "columnInput")) {
    YXO_CMD_ASSIGN_OR_RETURN(column_input, resolve_cell_argument(engine, params, "columnInput", kDataTable));
  }
  if (!row_input && !column_input) {
    return CommandError::invalid_params(kDataTable, "give `rowInput`, `columnInput` or both");
  }
  const core::RangeRef& r = table.range;
  // The first row and the first column are headings, so a 2 x 2 range is the smallest with a body
  // cell. This check also keeps the subtractions below from reaching zero or wrapping around.
  if (r.row_count() < 2 || r.col_count() < 2) {
    return CommandError::invalid_params(kDataTable, "the table needs at least two rows and two columns");
  }
  // The product is formed in 64 bits, ahead of the limit check and the reservation that depend on
  // it. A1:D5 has 4 body rows and 3 body columns, giving 12 cells.
  const std::uint64_t body_cells = std::uint64_t{r.row_count() - 1} * (r.col_count() - 1);
  if (body_cells > kMaxBodyCells) {
    return CommandError::invalid_params(kDataTable,
                                        "the table body is too large (" + std::to_string(kMaxBodyCells) + " cells max)");
  }
  // Headings count as part of the table here. A trial replaces the input's value, so an input
  // inside the range would overlap the cells the table reads or fills. The same address on another
  // sheet is accepted.
  for (const std::optional<SheetCell>& input : {row_input, column_input}) {
    if (input && input->sheet == table.sheet && r.contains(input->cell)) {
      return CommandError::failed("Input cell reference is not valid.");
    }
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(table.sheet);
  if (sheet == nullptr) return CommandError::failed("no such sheet");
  // The mode names the input that is given: "row" feeds the values of the top row into `rowInput`,
  // and "column" feeds those of the left column into `columnInput`.
  const std::string_view mode = row_input && column_input ? "twoVariable" : (row_input ? "row" : "column");
  // Heading values come from the document's sheet and not from the trial context, so they do not
  // depend on the input values being tried.
  const auto value = [&](std::uint32_t row, std::uint32_t col) { return sheet->value_at(row, col); };
  const auto trial_cell = [](const SheetCell& c) { return TrialCell{c.sheet, c.cell.row, c.cell.col}; };

  // Two inputs naming one cell: the column value, written last, is the one in force.
  const bool one_cell = row_input && column_input && row_input->sheet == column_input->sheet &&
                        row_input->cell == column_input->cell;
  // The order here, row input before column input, is the order in which each trial must list its
  // values in `in`.
  std::vector<TrialCell> inputs;
  if (row_input && !one_cell) inputs.push_back(trial_cell(*row_input));
  if (column_input) inputs.push_back(trial_cell(*column_input));

  const std::uint32_t body_rows = r.row_count() - 1;
  const std::uint32_t body_cols = r.col_count() - 1;
  std::vector<BodyCell> queue;
  queue.reserve(static_cast<std::size_t>(body_cells));
  TrialContext context(*doc, inputs);
  ProgressTracker tracker(engine, "Data table", body_cells);
  bool stopped = false;
  run_trials(engine, context, [&] {
    std::vector<core::Value> in;
    std::vector<core::Value> read;
    std::vector<TrialCell> outputs;
    if (mode == "column") {
      // With a column input the formulas stand in the top row, right of the corner. One trial
      // yields a whole body row: for A1:D5 the outputs are B1:D1, and 4 trials fill 12 cells.
      for (std::uint32_t c = r.start.col + 1; c <= r.end.col; ++c) outputs.push_back({table.sheet, r.start.row, c});
      for (std::uint32_t k = 0; k < body_rows && !stopped; ++k) {
        const std::uint32_t row = r.start.row + 1 + k;
        in.assign(1, value(row, r.start.col));
        context.evaluate_into(in, outputs, read);
        // `read[j]` belongs to `outputs[j]`, hence to the column j places right of the first body
        // column. The values are moved out, and the next trial fills `read` again.
        for (std::uint32_t j = 0; j < body_cols; ++j) queue.push_back({row, r.start.col + 1 + j, std::move(read[j])});
        // The count of finished cells is reported after each trial; a false answer ends the loop
        // through `stopped`.
        stopped = !tracker.update(queue.size());
      }
    } else if (mode == "row") {
      // The mirror case: the formulas stand in the left column and one trial yields a whole body
      // column. For A1:D5 the outputs are A2:A5, and 3 trials fill the 12 cells.
      for (std::uint32_t w = r.start.row + 1; w <= r.end.row; ++w) outputs.push_back({table.sheet, w, r.start.col});
      for (std::uint32_t j = 0; j < body_cols && !stopped; ++j) {
        const std::uint32_t col = r.start.col + 1 + j;
        in.assign(1, value(r.start.row, col));
        context.evaluate_into(in, outputs, read);
        for (std::uint32_t k = 0; k < body_rows; ++k) queue.push_back({r.start.row + 1 + k, col, std::move(read[k])});
        stopped = !tracker.update(queue.size());
      }
    } else {
      // With two inputs the corner formula is the one output and every body cell needs its own
      // trial. In A1:D5, cell C3 is the value of A1 with C1 in the row input and A3 in the column
      // input.
      outputs.push_back({table.sheet, r.start.row, r.start.col});
      std::vector<core::Value> top;
      for (std::uint32_t c = r.start.col + 1; c <= r.end.col; ++c) top.push_back(value(r.start.row, c));
      for (std::uint32_t k = 0; k < body_rows && !stopped; ++k) {
        const std::uint32_t row = r.start.row + 1 + k;
        const core::Value left = value(row, r.start.col);
        for (std::uint32_t j = 0; j < body_cols; ++j) {
          in.clear();
          // Must skip the top value under the same condition that left the row input out of
          // `inputs`, or values and inputs would no longer pair up.
          if (!one_cell) in.push_back(top[j]);
          in.push_back(left);
          context.evaluate_into(in, outputs, read);
          queue.push_back({row, r.start.col + 1 + j, std::move(read[0])});
        }
        // Progress is reported once per body row, so a stop takes effect after the current row's
        // trials are finished.
        stopped = !tracker.update(queue.size());
      }
    }
  });
  // A partly filled queue is dropped here, ahead of the edit, so the table is never half written.
  if (stopped) return CommandError::failed("The data table was stopped; nothing was changed.");

  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, table.sheet));
    for (BodyCell& cell : queue) {
      // The value is moved out of the queue; from here on the entry serves for its position alone.
      write_static_value(*target, cell.row, cell.col, std::move(cell.value));
      ctx.note_changed_cell(table.sheet, cell.row, cell.col);
    }
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  // A stopped run has already returned, so this figure equals the number of cells written.
  out.set_ordered("cells", body_cells);
  out.set_ordered("mode", std::string(mode));
  // The reported range is the body without its headings: B2:D5 for a table at A1:D5.
  out.set_ordered("range", core::RangeRef::make(r.start.row + 1, r.start.col + 1, r.end.row, r.end.col).to_a1());
  out.set_ordered("static", true);
  return out;
}

}  // namespace tabloom::engine

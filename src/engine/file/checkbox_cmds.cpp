// Checkbox cells: ordinary cells whose style carries the number format
// "checkbox". insert.checkbox gives cells that style (an empty cell becomes
// FALSE), cell.toggleCheckbox ticks and unticks them.
#include <vector>

#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/file/internal/file_extra_handlers.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/style.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::json::JsonValue;

// Turns cells into checkboxes by style alone and flips their boolean values. Both commands resolve
// the sheet and the cells first, then write inside run_edit, where each written cell is also
// reported through note_changed_cell. Insertion keeps the value or formula a cell already has.
// Toggling relies on the number format that insertion sets, and passes over cells it can't flip
// instead of failing.
constexpr std::uint64_t kMaxCheckboxCells = 100'000;

// The cell's effective style with the "checkbox" format, centred, interned.
model::StyleId checkbox_style(model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                              std::uint32_t col) {
  // Starting from a copy of the current style keeps the cell's font, fill and other formatting;
  // just the number format and horizontal alignment change.
  model::Style style = workbook.styles.get(sheet.style_at(row, col));
  style.num_fmt = model::NumFmt(kCheckboxFormat);
  style.align.h = model::HAlign::Center;
  return workbook.styles.intern(std::move(style));
}

}  // namespace

// Looks at the format code alone, so a cell holding text or a number also counts if it has this
// format. Callers must check the value themselves.
bool is_checkbox_cell(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row,
                      std::uint32_t col) {
  return workbook.styles.get(sheet.style_at(row, col)).num_fmt.code() == kCheckboxFormat;
}

CommandResult<JsonValue> insert_checkbox(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<core::RangeRef> ranges, resolve_selection(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(std::uint64_t sheet, resolve_sheet(engine, params));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    for (const core::RangeRef& range : ranges) {
      // The limit applies to each range separately: two ranges of 60,000 cells pass, one of
      // 100,001 doesn't.
      if (range.cell_count() > kMaxCheckboxCells)
        return CommandError::invalid_params("insert.checkbox", "range too large");
      for (const core::CellRef pos : range.cells()) {
        YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet));
        const model::StyleId style = checkbox_style(ctx.workbook, *target, pos.row, pos.col);
        const std::optional<model::CellView> stored = target->cell(pos.row, pos.col);
        // A position with nothing stored starts as an empty cell, so the style has something to
        // sit on.
        model::Cell cell = stored ? stored->to_cell() : model::Cell::from_value(core::Value());
        // The formula test matters because a formula may have an empty result; without it that
        // cell would be given FALSE as its value.
        if (cell.value.is_empty() && !cell.formula) cell.value = core::Value::boolean(false);
        cell.style = style;
        target->set_cell(pos.row, pos.col, std::move(cell));
        ctx.note_changed_cell(sheet, pos.row, pos.col);
      }
    }
    return JsonValue();
  });
}

CommandResult<JsonValue> toggle_checkbox(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::uint64_t sheet, resolve_sheet(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<core::CellRef> one, resolve_cell(engine, params, "cell", sheet));
  std::vector<core::CellRef> targets;
  // An explicit `cell` wins over the selection. The selected positions are copied into a list
  // here, so the edit below doesn't depend on the document's selection.
  if (one) {
    targets.push_back(*one);
  } else {
    for (const core::RangeRef& range : doc->selection.ranges) {
      for (const core::CellRef pos : range.cells()) targets.push_back(pos);
    }
  }
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    for (const core::CellRef pos : targets) {
      YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * target, sheet_mut_checked(ctx.workbook, sheet));
      // A selection may mix checkboxes with other cells, so the others are skipped without an
      // error.
      if (!is_checkbox_cell(ctx.workbook, *target, pos.row, pos.col)) continue;
      const std::optional<model::CellView> stored = target->cell(pos.row, pos.col);
      // A formula determines its own value, so its cell isn't toggled.
      if (!stored || stored->has_formula()) continue;
      const core::Value& value = stored->value();
      core::Value next;
      // An empty checkbox counts as unticked, so its first toggle gives TRUE.
      if (value.is_empty()) {
        next = core::Value::boolean(true);
      } else if (value.is_bool()) {
        next = core::Value::boolean(!*value.as_bool());
      } else {
        continue;
      }
      // Only the value is replaced in a copy of the stored cell, which keeps the checkbox style in
      // place.
      model::Cell cell = stored->to_cell();
      cell.value = next;
      target->set_cell(pos.row, pos.col, std::move(cell));
      ctx.note_changed_cell(sheet, pos.row, pos.col);
    }
    return JsonValue();
  });
}

}  // namespace tabloom::engine

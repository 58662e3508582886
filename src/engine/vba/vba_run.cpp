// The limited VBA run: the plan applied operation by operation on a copy of
// the engine (ordinary commands, or direct edits through the edit
// transaction for cell writes, value copies and hiding), and the copy
// installed with one undo step only when every operation succeeded.
#include <functional>
#include <string>
#include <utility>

#include "engine/document.h"
#include "engine/edit/internal/cell_input.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/file_io.h"
#include "engine/file/internal/script_trust.h"
#include "engine/internal/args.h"
#include "engine/vba/internal/vba_runner.h"
#include "model/workbook.h"
#include "package/vba/vba_project.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

using RK = VbaOperationKind;

// Gives the run's own refusals the same error kind as those from the preflight.
CommandError refuse_run(std::string message) { return CommandError::invalid_params(kRunVbaCommand, std::move(message)); }

// An operation that failed: `preflighted` failures are the run's own and go
// out unchanged; the others are wrapped with the operation's number.
struct ApplyFailure {
  CommandError error;
  // Decides the wording in run_limited_vba: true returns the error as it is, false puts it behind
  // the operation's number.
  bool preflighted = false;
};
using Applied = std::optional<ApplyFailure>;

// An empty Applied means success, so both helpers always produce a filled one. This one is for
// payloads or addresses that do not have the form the preflight was meant to settle.
Applied preflighted_failure(std::string message) { return ApplyFailure{refuse_run(std::move(message)), true}; }
Applied apply_failed(CommandError error) { return ApplyFailure{std::move(error), false}; }

// Gives a shared null for a missing key, so callers can ask is_string() or is_bool() without a
// pointer test. Otherwise the reference points into the operation's payload and lives only as long
// as that does.
const JsonValue& payload_member(const VbaOperation& op, std::string_view key) {
  static const JsonValue kNull;
  const JsonValue* v = op.payload.find(key);
  return v != nullptr ? *v : kNull;
}

// Writes six hex digits from the highest down. 16744448 is 0xFF8000: shifts 20 and 16 give F and
// F, shift 12 gives 8, and the rest give 0, so the text is "#FF8000". Bits above the lowest 24 are
// dropped, and a value that is not a number gives "#000000".
std::string color_text(const JsonValue& rgb) {
  const auto value = static_cast<std::uint32_t>(rgb.is_number() ? rgb.as_number().as_f64() : 0);
  constexpr std::string_view kHex = "0123456789ABCDEF";
  std::string text = "#";
  for (int shift = 20; shift >= 0; shift -= 4) text.push_back(kHex[(value >> shift) & 0xF]);
  return text;
}

// The text entered for a value: a string keeps itself as text (an
// apostrophe in front unless the cell's format is exactly "@").
std::string value_input(const model::Workbook& workbook, const model::Sheet& sheet, core::CellRef cell,
                        const JsonValue& value) {
  if (!value.is_string()) return cell_value_text(value);
  // The text \"007\" goes in unchanged where the format is \"@\", and as '007 elsewhere. Without
  // the apostrophe the entry could be read as the number 7.
  if (workbook.styles.get(sheet.style_at(cell.row, cell.col)).num_fmt.code() == "@") return value.as_string();
  return "'" + value.as_string();
}

// Runs an ordinary command on the working copy. Its reply is dropped, as only success matters
// here, and its error is marked for wrapping with the operation's number.
Applied dispatch_op(Engine& working, std::string_view id, JsonValue params) {
  CommandResult<JsonValue> result = dispatch_command(working, id, std::move(params));
  if (!result.ok()) return apply_failed(result.error());
  return std::nullopt;
}

JsonValue range_params(const VbaOperation& op) {
  JsonValue params = JsonValue::object();
  params.set("range", op.target);
  return params;
}

// Runs one edit inside the edit transaction, on the sheet that is active in the transaction's own
// workbook. The callback reports only a status; a null JSON value stands for success because
// run_edit expects a result.
Applied run_direct(Engine& working, const std::function<CommandStatus(EditContext&, std::uint64_t)>& edit) {
  EditResult result = run_edit(working, [&edit](EditContext& ctx) -> EditResult {
    const std::uint64_t sheet = ctx.workbook.active_sheet;
    YXO_CMD_TRY(edit(ctx, sheet));
    return JsonValue();
  });
  if (!result.ok()) return apply_failed(result.error());
  return std::nullopt;
}

// Fills a rectangle cell by cell in a single transaction, for literals, matrices and both formula
// notations. A failure at any cell fails the whole operation.
Applied write_cells(Engine& working, const VbaOperation& op) {
  const std::string_view word = op.kind == RK::FillValue       ? "Value range"
                                : op.kind == RK::SetValueArray ? "Value matrix range"
                                : op.kind == RK::FillFormula   ? "Formula range"
                                                              : "FormulaR1C1 range";
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(op.target);
  if (!range) return preflighted_failure("invalid preflighted " + std::string(word));
  const JsonValue& rows = payload_member(op, "rows");
  if (op.kind == RK::SetValueArray && !rows.is_array()) return preflighted_failure("invalid preflighted Value matrix");
  return run_direct(working, [&](EditContext& ctx, std::uint64_t sheet_index) -> CommandStatus {
    for (const core::CellRef cell : range->cells()) {
      std::string input;
      if (op.kind == RK::FillValue || op.kind == RK::SetValueArray) {
        // FillValue keeps this one value for the whole range; SetValueArray moves the pointer to
        // the matrix element for the current cell.
        const JsonValue* value = &payload_member(op, "value");
        if (op.kind == RK::SetValueArray) {
          // Matrix positions count from the target's top left corner. For a target of B2:C3, cell
          // C3 gives r = 1 and c = 1, so it takes the second item of the second row.
          const std::size_t r = cell.row - range->start.row;
          const std::size_t c = cell.col - range->start.col;
          // A matrix smaller than the target fails here instead of being read past its end. Rows
          // or items beyond the target are not looked at.
          if (r >= rows.items().size() || !rows.items()[r].is_array())
            return CommandError::failed("invalid preflighted Value matrix row");
          const std::vector<JsonValue>& row = rows.items()[r].items();
          if (c >= row.size()) return CommandError::failed("invalid preflighted Value matrix row");
          value = &row[c];
        }
        // The sheet is fetched anew for each cell, so no pointer is held across
        // store_entered_cell, which works on the workbook through the same context.
        YXO_CMD_ASSIGN_OR_RETURN(const model::Sheet* sheet, sheet_mut_checked(ctx.workbook, sheet_index));
        input = value_input(ctx.workbook, *sheet, cell, *value);
      } else if (op.kind == RK::FillFormula) {
        input = payload_member(op, "formula").is_string() ? payload_member(op, "formula").as_string() : std::string();
      } else {
        const std::string r1c1 = payload_member(op, "formula").is_string() ? payload_member(op, "formula").as_string() : std::string();
        // Converted separately for each cell because relative R1C1 references depend on where they
        // stand: =RC[-1] means A1 when entered in B1 but A2 when entered in B2.
        core::Result<std::string> converted = convert_r1c1_formula(r1c1, cell.row, cell.col);
        if (!converted.ok()) return CommandError::failed(converted.error());
        input = std::move(converted).value();
      }
      YXO_CMD_ASSIGN_OR_RETURN(std::optional<model::Cell> entered,
                               enter_cell_input(input, sheet_index, cell.row, cell.col, ctx));
      // Called only for its error; the sheet it yields is not used, since the store below takes
      // the index.
      YXO_CMD_TRY(sheet_mut_checked(ctx.workbook, sheet_index));
      store_entered_cell(ctx, sheet_index, cell, std::move(entered));
    }
    return CommandOk{};
  });
}

// Copies one cell's value to one cell or to a rectangle. The value goes over as it is, without
// passing through text entry as write_cells does.
Applied copy_values(Engine& working, const VbaOperation& op) {
  const JsonValue& source_text = payload_member(op, "source");
  const std::optional<core::CellRef> source =
      source_text.is_string() ? core::CellRef::parse_a1(source_text.as_string()) : std::nullopt;
  if (!source) return preflighted_failure("invalid preflighted Value source address");
  std::optional<core::RangeRef> targets;
  if (op.kind == RK::CopyCellValue) {
    const std::optional<core::CellRef> cell = core::CellRef::parse_a1(op.target);
    if (!cell) return preflighted_failure("invalid preflighted Value target address");
    // A single cell is widened to a one-cell rectangle so that the same loop serves both kinds.
    targets = core::RangeRef::from_cell(*cell);
  } else {
    targets = core::RangeRef::parse_a1(op.target);
    if (!targets) return preflighted_failure("invalid preflighted Value range");
  }
  return run_direct(working, [&](EditContext& ctx, std::uint64_t sheet_index) -> CommandStatus {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet* sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    // Read once, as a copy, before any target is written. The source may lie inside the target, as
    // with A1 copied to A1:A3, and the later cells still get the original value.
    const core::Value value = sheet->value_at(source->row, source->col);
    if (value.is_array()) return CommandError::failed("Value copy does not support array-valued sources");
    for (const core::CellRef cell : targets->cells()) {
      model::Cell copied = model::Cell::from_value(value);
      // The new cell holds only the value, so the target's own style is put back on it; the
      // source's formatting does not travel along.
      copied.style = sheet->style_at(cell.row, cell.col);
      // A sparkline sitting in the target cell is removed before the value is stored there.
      std::erase_if(sheet->sparklines, [cell](const model::Sparkline& line) { return line.cell == cell; });
      sheet->set_cell(cell.row, cell.col, std::move(copied));
      // set_cell works on the sheet alone, so the transaction has to be told about each changed
      // cell.
      ctx.note_changed_cell(sheet_index, cell.row, cell.col);
    }
    return CommandOk{};
  });
}

Applied hide_lines(Engine& working, const VbaOperation& op) {
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(op.target);
  if (!range) return preflighted_failure("invalid preflighted Hidden range");
  const bool rows = payload_member(op, "rows").is_bool() && payload_member(op, "rows").as_bool();
  const bool hidden = payload_member(op, "hidden").is_bool() && payload_member(op, "hidden").as_bool();
  return run_direct(working, [&](EditContext& ctx, std::uint64_t sheet_index) -> CommandStatus {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet* sheet, sheet_mut_checked(ctx.workbook, sheet_index));
    model::LineMap& lines = rows ? sheet->rows : sheet->cols;
    const std::uint32_t first = rows ? range->start.row : range->start.col;
    const std::uint32_t last = rows ? range->end.row : range->end.col;
    // The test sits at the bottom because `last` is included and may be the largest value the type
    // holds, where a condition of i <= last would never turn false. The loop counts on the range's
    // start not lying after its end.
    for (std::uint32_t i = first;; ++i) {
      model::LineInfo& line = lines[i];
      line.hidden = hidden;
      // A line being shown again may still have a stored size of zero, which would keep it
      // invisible. Dropping the size leaves it without one of its own; other sizes are kept.
      if (!hidden && line.size && *line.size == 0.0f) line.size.reset();
      if (i == last) break;
    }
    // No cell is noted as changed here, so this flag is what tells the transaction that rows or
    // columns were altered.
    ctx.structure_changed = true;
    return CommandOk{};
  });
}

// One-cell writes go through the cell.set command instead of a direct edit. Formulas and non-text
// values are passed on unchanged; only text needs the cell's format to decide its form.
Applied set_cell_value(Engine& working, const VbaOperation& op) {
  JsonValue params = JsonValue::object();
  params.set("cell", op.target);
  const JsonValue& value = payload_member(op, "value");
  if (op.kind == RK::SetCellFormula) {
    params.set("input", payload_member(op, "formula"));
  } else if (value.is_string()) {
    const std::optional<core::CellRef> cell = core::CellRef::parse_a1(op.target);
    if (!cell) return preflighted_failure("invalid preflighted cell address");
    // Read from the working copy, so it includes what earlier operations did. If the plan first
    // sets the format to \"@\" and then writes the text 007, no apostrophe is added.
    const Document* doc = working.active_document();
    const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
    if (sheet == nullptr) return apply_failed(CommandError::no_workbook());
    params.set("input", value_input(*doc->workbook, *sheet, *cell, value));
  } else {
    params.set("input", value);
  }
  return dispatch_op(working, "cell.set", std::move(params));
}

// Turns each clearing, font, fill, alignment or size operation into the command with the same
// effect. Most take the target as `range`; only row height and column width build their own
// parameters.
Applied apply_formatting(Engine& working, const VbaOperation& op) {
  JsonValue params = range_params(op);
  // Moves `params` out, so it can be called only once per operation. Anything else the command
  // needs must be set beforehand, as the underline case does with `on`.
  auto with = [&](std::string_view key, JsonValue value) {
    params.set(std::string(key), std::move(value));
    return std::move(params);
  };
  // Wraps the font settings as style.font and finishes through `with`, so it uses up `params` too.
  auto font_style = [&](JsonValue font) {
    JsonValue style = JsonValue::object();
    style.set("font", std::move(font));
    return with("style", std::move(style));
  };
  auto one = [](std::string_view key, const JsonValue& value) {
    JsonValue o = JsonValue::object();
    o.set(std::string(key), value);
    return o;
  };
  switch (op.kind) {
    case RK::Clear: return dispatch_op(working, "edit.clearAll", std::move(params));
    case RK::ClearContents: return dispatch_op(working, "edit.clearContents", std::move(params));
    case RK::ClearComments: return dispatch_op(working, "edit.clearComments", std::move(params));
    case RK::ClearHyperlinks: return dispatch_op(working, "edit.clearHyperlinks", std::move(params));
    case RK::ClearFormats: return dispatch_op(working, "edit.clearFormats", std::move(params));
    case RK::FontBold: return dispatch_op(working, "home.formatCells", font_style(one("bold", payload_member(op, "on"))));
    case RK::FontItalic: return dispatch_op(working, "home.formatCells", font_style(one("italic", payload_member(op, "on"))));
    case RK::FontStrikethrough: return dispatch_op(working, "home.formatCells", font_style(one("strike", payload_member(op, "on"))));
    case RK::FontStyle: {
      // Bold and italic go into one command, so the style is set in a single step.
      JsonValue font = one("bold", payload_member(op, "bold"));
      font.set("italic", payload_member(op, "italic"));
      return dispatch_op(working, "home.formatCells", font_style(std::move(font)));
    }
    case RK::FontSuperscript: return dispatch_op(working, "home.superscript", with("on", payload_member(op, "on")));
    case RK::FontSubscript: return dispatch_op(working, "home.subscript", with("on", payload_member(op, "on")));
    case RK::FontSize: return dispatch_op(working, "home.fontSize", with("size", payload_member(op, "size")));
    case RK::FontName: return dispatch_op(working, "home.fontName", with("name", payload_member(op, "name")));
    case RK::FontColor: return dispatch_op(working, "home.fontColor", with("color", color_text(payload_member(op, "rgb"))));
    case RK::InteriorColor: return dispatch_op(working, "home.fillColor", with("color", color_text(payload_member(op, "rgb"))));
    case RK::NumberFormat: return dispatch_op(working, "home.numberFormat", with("code", payload_member(op, "code")));
    case RK::WrapText: return dispatch_op(working, "home.wrapText", with("on", payload_member(op, "on")));
    case RK::ShrinkToFit: return dispatch_op(working, "home.shrinkToFit", with("on", payload_member(op, "on")));
    case RK::FontUnderline: {
      params.set("on", payload_member(op, "on"));
      return dispatch_op(working, "home.underline", with("style", payload_member(op, "style")));
    }
    case RK::Orientation: {
      const JsonValue& angle = payload_member(op, "angle");
      // 255 is handed on as the word \"vertical\"; other angles pass through unchanged.
      const bool vertical = angle.is_number() && angle.as_number().as_f64() == 255;
      return dispatch_op(working, "home.orientation", with("angle", vertical ? JsonValue("vertical") : angle));
    }
    case RK::HorizontalAlignment:
    case RK::VerticalAlignment: {
      const bool horizontal = op.kind == RK::HorizontalAlignment;
      const JsonValue& word = payload_member(op, "alignment");
      const std::string text = word.is_string() ? word.as_string() : std::string();
      // \"center\" occurs twice, once for each direction, so the order of this table matters. The
      // first four entries are horizontal and the last three vertical.
      const std::pair<std::string_view, std::string_view> commands[] = {
          {"left", "home.alignLeft"}, {"center", "home.alignCenter"}, {"right", "home.alignRight"},
          {"justify", "home.justify"}, {"top", "home.alignTop"},       {"center", "home.alignMiddle"},
          {"bottom", "home.alignBottom"}};
      // Limits the search to one half of the table. A vertical \"center\" starts at index 4 and
      // matches index 5, home.alignMiddle; starting from 0 it would find home.alignCenter instead.
      const std::size_t from = horizontal ? 0 : 4;
      const std::size_t to = horizontal ? 4 : 7;
      for (std::size_t i = from; i < to; ++i) {
        if (commands[i].first == text) return dispatch_op(working, commands[i].second, std::move(params));
      }
      return preflighted_failure(horizontal ? "invalid preflighted HorizontalAlignment" : "invalid preflighted VerticalAlignment");
    }
    case RK::RowHeight: {
      JsonValue rows = JsonValue::object();
      rows.set("rows", op.target);
      rows.set("height", payload_member(op, "height"));
      return dispatch_op(working, "home.rowHeight", std::move(rows));
    }
    case RK::ColumnWidth: {
      JsonValue cols = JsonValue::object();
      cols.set("cols", op.target);
      cols.set("chars", payload_member(op, "width"));
      return dispatch_op(working, "home.columnWidth", std::move(cols));
    }
    // An empty result counts as success. The kinds that apply_operation handles elsewhere do not
    // come here, but a new formatting kind without its own case would be reported as done with
    // nothing applied.
    default:
      return std::nullopt;
  }
}

// Chooses the way of applying by kind. The grouping runs alongside the one in check_operation, so
// a kind added to one needs a place in the other.
Applied apply_operation(Engine& working, const VbaOperation& op) {
  switch (op.kind) {
    case RK::SetCellValue:
    case RK::SetCellFormula:
      return set_cell_value(working, op);
    case RK::FillValue:
    case RK::SetValueArray:
    case RK::FillFormula:
    case RK::FillFormulaR1C1:
      return write_cells(working, op);
    case RK::CopyCellValue:
    case RK::FillCopiedValue:
      return copy_values(working, op);
    case RK::Hidden:
      return hide_lines(working, op);
    default:
      return apply_formatting(working, op);
  }
}

}  // namespace

// Works in stages: consent, finding the module, building the plan, preflight, applying on a clone,
// and installing the clone. The caller's engine is assigned only at the very end, so each earlier
// return leaves its document as it was.
CommandResult<JsonValue> run_limited_vba(Engine& engine, const JsonValue& params) {
  const JsonValue* enabled = params.find("enabled");
  // Only a JSON true counts. A missing key, the number 1 or the text \"true\" is refused.
  if (enabled == nullptr || !enabled->is_bool() || !enabled->as_bool())
    return refuse_run("explicit opt-in is required: pass `enabled:true` for this run");
  // The opt-in is the user's to give, like trust in a workbook's scripts:
  // an automation session cannot give it on the user's behalf.
  if (under_automation(engine)) return CommandError::failed(std::string(kTrustNeedsUser));
  const std::optional<std::string> module_name = arg_str(params, "module");
  if (!module_name) return refuse_run("missing `module`");
  const std::optional<std::string> procedure = arg_str(params, "procedure");
  if (!procedure) return refuse_run("missing `procedure`");
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::SharedBytes& bytes = doc->workbook->vba_project;
  if (!bytes) return refuse_run("This workbook has no preserved VBA project.");
  core::Result<package::VbaProject> project = package::read_vba_project(*bytes);
  if (!project.ok()) return refuse_run(project.error());
  const package::VbaModule* module = nullptr;
  for (const package::VbaModule& m : project->modules) {
    // The name must match exactly, including case. The pointer leads into `project`, which has to
    // stay alive until the reply is built.
    if (m.name == *module_name) {
      module = &m;
      break;
    }
  }
  if (module == nullptr) return refuse_run("No such VBA module.");
  // The whole procedure becomes a list of operations first, so one it cannot accept is refused
  // before any of them is applied.
  core::Result<VbaPlan> plan = run_vba_procedure(module->source, *procedure);
  if (!plan.ok()) return refuse_run("procedure rejected before execution: " + plan.error());

  // Used to find the same document again in the clone, where `doc` does not point.
  const std::uint64_t doc_id = doc->id;
  // Keeps the starting workbook for three uses: the preflight, the test for whether anything
  // changed, and the undo entry. Selection and undo list are saved along with it because the
  // operations may alter them in the working copy.
  const WorkbookRef before = doc->workbook;
  const Selection selection = doc->selection;
  const std::vector<UndoEntry> undo = doc->undo;
  const model::Sheet* sheet = before->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  // Judged against the starting workbook before the clone is made, so a refused plan costs no
  // copy.
  YXO_CMD_TRY(preflight_vba_plan(*before, *sheet, doc->unlocked_edit_ranges, plan.value()));

  Engine working = engine.clone();
  // The clone may start with requests already waiting, so only growth beyond this count is put
  // down to the procedure.
  const std::size_t queued = working.host_requests.size();
  {
    // File access is blocked for as long as this object lives. The surrounding braces end the
    // block as soon as the operations are done.
    const ScriptFileAccessBlock no_files;
    for (std::size_t n = 0; n < plan->size(); ++n) {
      Applied failure = apply_operation(working, plan.value()[n]);
      if (!failure) continue;
      if (failure->preflighted) return std::move(failure->error);
      // Operations are numbered from 1 for the user, so a failure at n = 2 reads as assignment 3.
      // Returning drops the working copy along with the operations that had succeeded.
      return refuse_run("assignment " + std::to_string(n + 1) + " failed; no changes were applied: " +
                        failure->error.text());
    }
  }
  if (working.host_requests.size() > queued)
    return refuse_run("The limited procedure requested UI; its changes were not applied.");
  // Compares references, not contents: a run that left the workbook object in place adds no undo
  // step and does not raise the revision here.
  if (Document* done = working.document_by_id(doc_id); done != nullptr && done->workbook != before) {
    // Puts back the list from before the run, discarding entries the single operations may have
    // added, so that one undo returns to `before`.
    done->undo = undo;
    done->undo.push_back(UndoEntry{"Run VBA: " + module->name + "." + *procedure, selection, before});
    // One entry was added, so removing the oldest is enough to return a full list to its limit.
    if (done->undo.size() > kUndoDepth) done->undo.erase(done->undo.begin());
    done->redo.clear();
    ++done->revision;
  }
  // The assignment below replaces the whole engine, including its count of nested dispatches.
  // Carrying the live value over keeps that count right for the command still in progress.
  working.dispatch_depth = engine.dispatch_depth;
  JsonValue reply = JsonValue::object();
  reply.set("atomic", true);
  reply.set("module", module->name);
  reply.set("procedure", *procedure);
  reply.set("ran", static_cast<std::uint64_t>(plan->size()));
  reply.order_keys_deep();
  // The point of commitment, after every exit that can fail. `doc` points into the engine being
  // replaced and must not be used after this line.
  engine = std::move(working);
  return reply;
}

}  // namespace tabloom::engine

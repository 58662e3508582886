// The neighbouring commands of the script module: second and hidden
// windows and the window list, moving a chart, the chart shape fill, shape
// rotation, Use in Formula and the list of tables.
#include <algorithm>
#include <string>

#include "engine/cmd/internal/chart_design_handlers.h"
#include "engine/cmd/internal/script_handlers.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/chart_build.h"
#include "engine/objects/internal/object_edit.h"
#include "model/color.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

// Handles window, chart, shape, formula and table-list commands, each taking the engine and JSON
// parameters and giving back a JSON reply or a CommandError. The window handlers share the
// engine's document list and hidden_windows, which stores positions in that list, so both must be
// read against the same document order. The chart and shape handlers settle their arguments first
// and then hand a small change to run_edit or edit_shape_by_id. The formula handler queues a
// request for the host, and the table list only reads the active workbook.
CommandResult<JsonValue> view_new_window(Engine& engine, const JsonValue& /*params*/) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* active, engine.active_document_or_err());
  // A linked copy: the same snapshot and path, clean, with its own history.
  Document window = Document::open(model::Workbook(), active->path, active->display_name() + ":2");
  // Both workbook fields are set from the active document's current workbook, so the new window
  // starts with nothing to save even if the active one has unsaved edits. Setting just the first
  // would leave saved_workbook as the empty workbook passed to open.
  window.workbook = active->workbook;
  window.saved_workbook = active->workbook;
  window.selection = active->selection;
  window.calc = active->calc;
  window.scripts_trusted = active->scripts_trusted;
  // The window is moved into the engine here, so its fields must be filled in before this call.
  // The active pointer is not read afterwards, since the call changes the document list it came
  // from.
  const std::size_t index = engine.add_document(std::move(window));
  JsonValue reply = JsonValue::object();
  reply.set("index", static_cast<std::uint64_t>(index));
  return reply;
}

CommandResult<JsonValue> view_hide_window(Engine& engine, const JsonValue& /*params*/) {
  YXO_CMD_TRY(engine.active_document_or_err());
  // The index must be recorded before set_active_document runs below, or the window switched to
  // would be marked hidden instead.
  engine.hidden_windows.push_back(engine.active_document_index());
  // With a single document there is no other window to switch to, so the active index stays as it
  // is.
  if (engine.documents().size() > 1) {
    std::size_t next = 0;
    // Takes the lowest index that is not hidden. With three documents, 0 hidden earlier and 1
    // hidden just now, the loop stops at 2. If every index is hidden, next keeps its starting
    // value of 0.
    for (std::size_t i = 0; i < engine.documents().size(); ++i) {
      if (std::find(engine.hidden_windows.begin(), engine.hidden_windows.end(), i) == engine.hidden_windows.end()) {
        next = i;
        break;
      }
    }
    engine.set_active_document(next);
  }
  return JsonValue();
}

CommandResult<JsonValue> view_switch_windows(Engine& engine, const JsonValue& /*params*/) {
  JsonValue list = JsonValue::array();
  for (std::size_t i = 0; i < engine.documents().size(); ++i) {
    JsonValue entry = JsonValue::object();
    entry.set("active", i == engine.active_document_index());
    // Hidden windows stay in the list with this flag set, so a caller can still offer them, and
    // the index in each entry remains the position in engine.documents().
    entry.set("hidden", std::find(engine.hidden_windows.begin(), engine.hidden_windows.end(), i) !=
                            engine.hidden_windows.end());
    entry.set("index", static_cast<std::uint64_t>(i));
    entry.set("title", engine.documents()[i].display_name());
    list.push_back(std::move(entry));
  }
  return list;
}

CommandResult<JsonValue> chart_move(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChartTarget target, resolve_chart_arg(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  // Without a sheet argument the chart stays on its own sheet, and the command then changes its
  // anchor cell, if one is given, and its place in the chart list.
  std::uint64_t destination = target.sheet;
  if (const std::optional<std::string> name = arg_str(params, "sheet")) {
    const std::optional<std::size_t> found = doc->workbook->sheet_index_by_name(*name);
    if (!found) return CommandError::invalid_params("chart.move", "no such sheet");
    destination = *found;
  }
  std::optional<core::CellRef> at;
  // A null value counts as absent, and the chart then keeps its anchor cell. The cell is resolved
  // against the destination sheet, so the sheet name has to be looked up first.
  if (const JsonValue* given = params.find("at"); given != nullptr && !given->is_null()) {
    YXO_CMD_ASSIGN_OR_RETURN(at, resolve_cell(engine, params, "at", destination));
  }
  // A move takes a chart from one sheet and adds it to another, so both must allow object changes.
  // When they are the same sheet, one check is enough.
  YXO_CMD_TRY(check_objects_unprotected(engine, target.sheet));
  if (destination != target.sheet) YXO_CMD_TRY(check_objects_unprotected(engine, destination));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    CommandResult<model::Sheet*> source = sheet_mut_checked(ctx.workbook, target.sheet);
    // The target was resolved before the edit began, so its position is tested again against the
    // workbook being edited, before it is used as an index.
    if (!source.ok() || target.position >= source.value()->charts.size())
      return CommandError::invalid_params("chart.move", "no such sheet");
    // The chart is moved out before its slot is erased, then appended to the destination. A move
    // within one sheet therefore also reorders: charts A, B, C with position 0 become B, C, A.
    model::Chart chart = std::move(source.value()->charts[target.position]);
    source.value()->charts.erase(source.value()->charts.begin() + static_cast<std::ptrdiff_t>(target.position));
    CommandResult<model::Sheet*> sheet = sheet_mut_checked(ctx.workbook, destination);
    if (!sheet.ok()) return CommandError::invalid_params("chart.move", "no such sheet");
    if (at) chart.anchor.cell = *at;
    sheet.value()->charts.push_back(std::move(chart));
    return JsonValue();
  });
}

CommandResult<JsonValue> chart_shape_fill(Engine& engine, const JsonValue& params) {
  // A missing kind compares unequal to "shape", so it takes the same route as any other kind and
  // goes to the general selection formatting.
  if (arg_str(params, "kind") != std::optional<std::string>("shape")) return format_selection_command(engine, params);
  const std::optional<std::string> text = arg_str(params, "color");
  // A missing colour and one that cannot be parsed both end as the automatic colour; neither gives
  // an error.
  const model::Color color = (text ? model::parse_hex_color(*text) : std::nullopt).value_or(model::Color::automatic());
  return edit_shape_by_id(engine, params, [&color](model::Shape& shape) { shape.fill = color; });
}

// No angle is stored, so a second call swaps the two sizes back and restores the first frame.
CommandResult<JsonValue> arrange_rotate(Engine& engine, const JsonValue& params) {
  // A quarter turn: the frame's width and height change places, the anchor cell stays.
  return edit_shape_by_id(engine, params, [](model::Shape& shape) { std::swap(shape.anchor.width, shape.anchor.height); });
}

CommandResult<JsonValue> use_in_formula(Engine& engine, const JsonValue& params) {
  const std::optional<std::string> name = arg_str(params, "name");
  if (!name) return CommandError::invalid_params("formulas.useInFormula", "missing `name`");
  // The name is used as given, with an equals sign in front: "Total" starts an edit with the text
  // "=Total". The cell itself is not changed here.
  engine.push_host_request(HostRequest::begin_edit("=" + *name));
  return JsonValue();
}

CommandResult<JsonValue> queries_connections(Engine& engine, const JsonValue& /*params*/) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  JsonValue list = JsonValue::array();
  // Walks the sheets in workbook order and their tables in stored order, so the reply has one flat
  // list, with the sheet name in each entry to tell them apart. A workbook without tables gives an
  // empty array.
  for (const model::SheetBlock& sheet : doc->workbook->sheets) {
    for (const model::Table& table : sheet->tables) {
      JsonValue entry = JsonValue::object();
      entry.set("name", table.name);
      entry.set("range", table.range.to_a1());
      // The difference between the last and first row, not the count of both ends: a range from
      // row 0 to row 4 gives 4, which leaves one row, such as a header, out of the number.
      entry.set("rows", static_cast<std::uint64_t>(table.range.end.row - table.range.start.row));
      entry.set("sheet", sheet->name);
      list.push_back(std::move(entry));
    }
  }
  return list;
}

}  // namespace tabloom::engine

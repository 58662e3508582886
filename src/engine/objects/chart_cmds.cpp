// The chart commands: insert a chart built from cells (or the best suggested
// type), list the suggestions, change a chart's properties, swap its series
// between rows and columns, delete it.
#include "core/json.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/chart_build.h"
#include "engine/objects/internal/object_edit.h"
#include "engine/objects/internal/object_handlers.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::json::JsonValue;

// The chart is built completely before the edit opens, so bad arguments fail with the sheet
// untouched. Building also settles which sheet it goes on, which is why the protection check comes
// second.
CommandResult<JsonValue> insert_chart_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(NewChart made, build_chart_from_args(engine, params));
  YXO_CMD_TRY(check_objects_unprotected(engine, made.sheet));
  // Read now because the edit below moves the chart out of `made`.
  const std::uint32_t id = made.chart.id;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, made.sheet));
    sheet->charts.push_back(std::move(made.chart));
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("chart", static_cast<std::uint64_t>(id));
  return out;
}

// Runs the insertion handler itself (not the dispatcher), so the command is
// journaled and undone once.
CommandResult<JsonValue> recommended_charts_command(Engine& engine, const JsonValue& params) {
  // A `type` that is present is passed on whatever its value; "auto" is filled in only when the
  // key is absent.
  if (params.is_object() && params.find("type") != nullptr) return insert_chart_command(engine, params);
  return insert_chart_command(engine, args_with(params, "type", JsonValue(std::string("auto"))));
}

CommandResult<JsonValue> chart_recommendations_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::vector<ChartRecommendation> list,
                           chart_recommendations(engine, params));
  JsonValue out = JsonValue::array();
  for (const ChartRecommendation& r : list) out.items().push_back(r.to_json());
  return out;
}

// The chart is found first because `at` is resolved against the sheet that holds it, which need
// not be the active one.
CommandResult<JsonValue> chart_set_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChartTarget target, resolve_target_chart(engine, params));
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<core::CellRef> at,
                           resolve_cell(engine, params, "at", target.sheet));
  YXO_CMD_TRY(check_objects_unprotected(engine, target.sheet));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, target.sheet));
    // The position was found before the edit, so it is checked again before indexing; a position
    // out of range ends the edit without a change.
    if (target.position >= sheet->charts.size()) return JsonValue();
    YXO_CMD_TRY(apply_chart_properties(sheet->charts[target.position], params, at));
    return JsonValue();
  });
}

// Works on a copy and writes it back only after a successful switch, so an error or a refusal
// leaves the stored chart as it was.
CommandResult<JsonValue> chart_switch_row_column_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChartTarget target, resolve_target_chart(engine, params));
  YXO_CMD_TRY(check_objects_unprotected(engine, target.sheet));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    const model::Sheet* read = ctx.workbook.sheet(target.sheet);
    if (read == nullptr || target.position >= read->charts.size()) return JsonValue();
    model::Chart chart = read->charts[target.position];
    YXO_CMD_ASSIGN_OR_RETURN(const bool switched,
                             switch_chart_rows_columns(ctx.workbook, target.sheet, chart));
    // The writable sheet is asked for only past this point; when nothing switched, the sheet has
    // only been read.
    if (!switched) return JsonValue();
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, target.sheet));
    sheet->charts[target.position] = std::move(chart);
    return JsonValue();
  });
}

// Erasing moves later charts down one position, so a position found for one command must not be
// kept for the next; ids stay the same.
CommandResult<JsonValue> chart_delete_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const ChartTarget target, resolve_target_chart(engine, params));
  YXO_CMD_TRY(check_objects_unprotected(engine, target.sheet));
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, target.sheet));
    if (target.position < sheet->charts.size())
      sheet->charts.erase(sheet->charts.begin() + static_cast<std::ptrdiff_t>(target.position));
    return JsonValue();
  });
}

}  // namespace tabloom::engine

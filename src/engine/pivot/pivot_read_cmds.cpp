// Describing PivotTables (pivot.list, pivot.fields) and adding a
// PivotChart that follows a PivotTable's report.
#include <algorithm>
#include <optional>
#include <string>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/objects/internal/chart_build.h"
#include "engine/pivot/internal/pivot_commands.h"
#include "engine/pivot/internal/pivot_frame.h"
#include "model/chart.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pivot/pivot_chart.h"
#include "pivot/pivot_items.h"
#include "pivot/pivot_render.h"
#include "pivot/pivot_source.h"

namespace tabloom::engine {

using core::equals_ascii_ci;
using core::json::JsonValue;

namespace {

// Turns stored PivotTables into JSON, and builds charts from a rendered report. One shared
// description serves both read commands: `pivot_list` returns it for each table, while
// `pivot_fields` extends it with the field list and either a record count or an error. The chart
// command finds its table by cell text or through `resolve_pivot`, then renders the report and
// stores the chart inside one edit. A table is passed between steps as a sheet index and a pivot
// index rather than a pointer, so the steps that use a location test it against the sheet first.
JsonValue describe_pivot(const model::Workbook& wb, std::size_t sheet, const model::PivotTable& p) {
  JsonValue o = JsonValue::object();
  o.set_ordered("anchor", p.anchor.to_a1());
  JsonValue calc = JsonValue::array();
  for (const model::PivotCalcField& c : p.calculated_fields) calc.push_back(calculated_field_json(c));
  o.set_ordered("calculatedFields", std::move(calc));
  JsonValue rows = JsonValue::array();
  for (const model::PivotField& f : p.rows) rows.push_back(axis_field_json(f));
  JsonValue columns = JsonValue::array();
  for (const model::PivotField& f : p.columns) columns.push_back(axis_field_json(f));
  JsonValue values = JsonValue::array();
  for (const model::PivotValue& v : p.values) values.push_back(value_field_json(v));
  JsonValue filters = JsonValue::array();
  for (const model::PivotFilter& f : p.filters) filters.push_back(filter_field_json(f, p));
  // Keys are set in alphabetical order, which is why the arrays are built beforehand and added at
  // separate places.
  o.set_ordered("columns", std::move(columns));
  o.set_ordered("enableShowDetails", p.enable_show_details);
  o.set_ordered("filters", std::move(filters));
  o.set_ordered("grandTotalsCols", p.grand_totals_cols);
  o.set_ordered("grandTotalsRows", p.grand_totals_rows);
  o.set_ordered("id", static_cast<std::uint64_t>(p.id));
  o.set_ordered("layout", pivot_layout_name(p.layout));
  o.set_ordered("name", p.name);
  // Null while the table has no report range, the same state in which `insert_pivot_chart` asks
  // for a refresh.
  o.set_ordered("range", p.last_range ? JsonValue(p.last_range->to_a1()) : JsonValue());
  o.set_ordered("rows", std::move(rows));
  const model::Sheet* s = wb.sheet(sheet);
  o.set_ordered("sheet", s != nullptr ? s->name : std::string());
  o.set_ordered("showHeaders", p.show_headers);
  o.set_ordered("source", p.source);
  o.set_ordered("style", p.style);
  // Two stored flags become one word from the set that `pivot_layout` accepts, so the value can be
  // sent back as an argument. With subtotals off, the stored position isn't shown.
  o.set_ordered("subtotals", !p.subtotals ? "none" : (p.subtotals_top ? "top" : "bottom"));
  o.set_ordered("values", std::move(values));
  o.set_ordered("valuesOnRows", p.values_on_rows);
  o.set_ordered("valuesPosition", p.values_position ? JsonValue(*p.values_position) : JsonValue());
  return o;
}

// The number of item labels a source field shows as its samples.
constexpr std::size_t kFieldSamples = 5;

// `column` indexes the parallel lists of names, dates, numeric flags and samples, so it must be
// below the number of field names.
JsonValue describe_source_field(const model::PivotTable& p, const pivot::PivotFieldSummary& source,
                                std::size_t column) {
  const std::string& h = source.field_names[column];
  // Works on the four area lists alike, since their entries share a `source_col` member. A field
  // may be in several areas: one used in rows and values gives ["rows", "values"].
  auto on = [&](const auto& list) {
    return std::any_of(list.begin(), list.end(),
                       [&](const auto& e) { return equals_ascii_ci(e.source_col, h); });
  };
  JsonValue areas = JsonValue::array();
  if (on(p.rows)) areas.push_back("rows");
  if (on(p.columns)) areas.push_back("columns");
  if (on(p.values)) areas.push_back("values");
  // A selection on a row or column field is also stored in `filters`. Such a field is reported
  // under its axis alone, so a filtered row field shows ["rows"].
  if (on(p.filters) && !has_axis_field(p, h)) areas.push_back("filters");
  JsonValue samples = JsonValue::array();
  for (const std::string& l : source.samples[column]) samples.push_back(l);
  JsonValue o = JsonValue::object();
  o.set_ordered("areas", std::move(areas));
  o.set_ordered("date", static_cast<bool>(source.dates[column]));
  o.set_ordered("name", h);
  o.set_ordered("numeric", static_cast<bool>(source.numeric[column]));
  o.set_ordered("samples", std::move(samples));
  return o;
}

}  // namespace

// Tables come in sheet order, then in their stored order within a sheet. A workbook without any
// gives an empty array, not an error.
PivotHandlerResult pivot_list(Engine& engine, const JsonValue&) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  JsonValue out = JsonValue::array();
  for (std::size_t s = 0; s < wb.sheet_count(); ++s)
    for (const model::PivotTable& p : wb.sheet(s)->pivots) out.push_back(describe_pivot(wb, s, p));
  return out;
}

PivotHandlerResult pivot_fields(Engine& engine, const JsonValue& args) {
  YXO_CMD_ASSIGN_OR_RETURN(const PivotLocation at, resolve_pivot(engine, args));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.sheet(at.sheet);
  // The indexes were resolved in a separate call, so they're tested before being used on the
  // sheet.
  if (sheet == nullptr || at.index >= sheet->pivots.size()) return pivot_failure(std::string(kNoSuchPivot));
  const model::PivotTable& p = sheet->pivots[at.index];
  JsonValue out = describe_pivot(wb, at.sheet, p);
  // The field list needs the types, samples and count of the records, not
  // the records themselves: one pass over the source's cells.
  const core::Result<pivot::PivotFieldSummary> source =
      pivot::summarize_pivot_source(wb, p.source, at.sheet, kFieldSamples);
  JsonValue fields = JsonValue::array();
  if (source.ok()) {
    for (std::size_t c = 0; c < source->field_names.size(); ++c) fields.push_back(describe_source_field(p, *source, c));
  }
  // Calculated fields are stored with the table and aren't columns of the source, so they're added
  // after the source fields, even when the source couldn't be read. They report no samples, and
  // `values` is the one area looked up for them.
  for (const model::PivotCalcField& c : p.calculated_fields) {
    const bool shown = std::any_of(p.values.begin(), p.values.end(), [&](const model::PivotValue& v) {
      return equals_ascii_ci(v.source_col, c.name);
    });
    JsonValue areas = JsonValue::array();
    if (shown) areas.push_back("values");
    JsonValue o = JsonValue::object();
    o.set_ordered("areas", std::move(areas));
    o.set_ordered("calculated", true);
    o.set_ordered("date", false);
    o.set_ordered("formula", c.formula);
    o.set_ordered("name", c.name);
    o.set_ordered("numeric", true);
    o.set_ordered("samples", JsonValue::array());
    fields.push_back(std::move(o));
  }
  out.set_ordered("fields", std::move(fields));
  if (source.ok()) {
    out.set_ordered("records", source->records);
  } else {
    out.set_ordered("error", source.error());
  }
  return out;
}

// ---- PivotChart ----

namespace {

// `pivot` given as a cell of a report ("Sheet2!B5", "B5"); none when the
// text names no cell of an existing sheet.
CommandResult<std::optional<PivotLocation>> pivot_at_cell_text(const model::Workbook& wb,
                                                               const std::string& text) {
  // Text without a sheet name refers to the active sheet.
  std::size_t sheet_index = wb.active_sheet;
  std::string_view cell_part = text;
  // Splitting at the last exclamation mark keeps one inside the sheet name: 'A!B'!C3 gives the
  // sheet 'A!B' and the cell C3.
  if (const std::size_t bang = text.rfind('!'); bang != std::string::npos) {
    std::string sheet_name(core::trim_white_space(std::string_view(text).substr(0, bang)));
    // The length test stops a lone quote from counting as both the opening and the closing one.
    if (sheet_name.size() >= 2 && sheet_name.front() == '\'' && sheet_name.back() == '\'') {
      std::string unquoted;
      for (std::size_t i = 1; i + 1 < sheet_name.size(); ++i) {
        unquoted.push_back(sheet_name[i]);
        // A doubled quote stands for one, so 'It''s' becomes It's. The `i + 2` bound keeps the
        // closing quote from being taken as the second half of a pair.
        if (sheet_name[i] == '\'' && i + 2 < sheet_name.size() && sheet_name[i + 1] == '\'') ++i;
      }
      sheet_name = std::move(unquoted);
    }
    const std::optional<std::size_t> found = wb.sheet_index_by_name(sheet_name);
    // An unknown sheet gives an empty result instead of an error, which lets the caller try
    // `resolve_pivot` next.
    if (!found) return std::optional<PivotLocation>();
    sheet_index = *found;
    cell_part = std::string_view(text).substr(bang + 1);
  }
  // Absolute markers are dropped before parsing, so $B$5 is read as B5.
  std::string plain;
  for (const char c : core::trim_white_space(cell_part))
    if (c != '$') plain.push_back(c);
  const std::optional<core::CellRef> cell = core::CellRef::parse_a1(plain);
  const model::Sheet* sheet = wb.sheet(sheet_index);
  if (!cell || sheet == nullptr) return std::optional<PivotLocation>();
  for (std::size_t i = 0; i < sheet->pivots.size(); ++i) {
    const model::PivotTable& p = sheet->pivots[i];
    // The anchor is tested as well, so a table that has no report range yet can still be found by
    // its cell.
    if ((p.last_range && p.last_range->contains(*cell)) || p.anchor == *cell)
      return std::optional<PivotLocation>(PivotLocation{sheet_index, i});
  }
  // Text that names a real cell outside the sheet's PivotTables stops here, without falling back
  // to `resolve_pivot`.
  return CommandError::invalid_params("insert.pivotChart", text + " is not in a PivotTable");
}

}  // namespace

PivotHandlerResult insert_pivot_chart(Engine& engine, const JsonValue& args) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  std::optional<PivotLocation> at;
  if (const std::optional<std::string> text = arg_str(args, "pivot")) {
    YXO_CMD_ASSIGN_OR_RETURN(at, pivot_at_cell_text(*doc->workbook, *text));
  }
  // Reached when `pivot` is missing or its text named no cell of an existing sheet.
  if (!at) {
    YXO_CMD_ASSIGN_OR_RETURN(at, resolve_pivot(engine, args));
  }
  const std::string type = arg_str(args, "type").value_or("column");
  const std::string subtype = arg_str(args, "subtype").value_or("");
  // Kept as a raw JSON pointer because a missing title and a null title lead to different results
  // further down.
  const JsonValue* title_arg = args.is_object() ? args.find("title") : nullptr;
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<core::CellRef> at_cell,
                           resolve_cell_on_active_sheet(engine, args, "at"));
  // Sizes are limited to the range 10 to 10000 instead of being refused: a width of 5 becomes 10,
  // and an omitted one is 480.
  const float width = static_cast<float>(std::clamp(arg_f64(args, "width").value_or(480.0), 10.0, 10000.0));
  const float height = static_cast<float>(std::clamp(arg_f64(args, "height").value_or(288.0), 10.0, 10000.0));
  const model::AnchorMode mode = arg_anchor_mode(args).value_or(model::AnchorMode::MoveAndSize);
  const PivotLocation loc = *at;

  // These carry results out of the edit callback, whose own return value is an empty JSON value.
  std::string pivot_name;
  std::uint64_t series_count = 0;
  std::uint32_t chart_id = 0;
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> CommandResult<JsonValue> {
    model::Workbook& wb = ctx.workbook;
    const model::Sheet* sheet = wb.sheet(loc.sheet);
    if (sheet == nullptr || loc.index >= sheet->pivots.size())
      return pivot_failure(std::string(kNoSuchPivot));
    // A copy, so the table's settings stay usable on their own while the workbook is being
    // changed.
    const model::PivotTable p = sheet->pivots[loc.index];
    if (!p.last_range) return pivot_failure("Refresh the PivotTable before adding a PivotChart.");
    if (sheet->is_protected())
      return pivot_failure("The cell or chart you're trying to change is on a protected sheet.");
    core::Result<pivot::RenderedPivot> rendered = pivot::render_pivot(wb, p, loc.sheet);
    if (!rendered.ok()) return pivot_failure(rendered.error());
    // A chart needs both categories and series; a report that lacks either one is refused before a
    // chart id is requested.
    if (rendered->chart_rows.empty() || rendered->chart_series.empty())
      return pivot_failure(
          "Add a field to the Values area and one to Rows or Columns before creating a PivotChart.");
    const core::CellRef origin = p.last_range->start;
    model::Chart chart;
    const core::Result<std::uint32_t> id = wb.next_object_id();
    if (!id.ok()) return pivot_failure(id.error());
    chart.id = *id;
    chart.kind = parse_chart_kind(type, subtype);
    chart.series = pivot::pivot_chart_series(sheet->name, origin, *rendered);
    // Without `at`, the chart starts on the report's first row, two columns past its right edge. A
    // report ending in column D puts it in F with E left free, and the limit keeps it on the
    // sheet's last column at most.
    chart.anchor.cell = at_cell.value_or(
        core::CellRef{origin.row, std::min<std::uint32_t>(p.last_range->end.col + 2, core::kLastCol)});
    chart.anchor.width = width;
    chart.anchor.height = height;
    chart.anchor.mode = mode;
    // A string is used as given, and an explicit null sets no title. A missing title, or one of
    // another type, gets "Total" for a single series and "Chart Title" otherwise.
    if (title_arg != nullptr && title_arg->is_string()) {
      chart.title = title_arg->as_string();
    } else if (title_arg == nullptr || !title_arg->is_null()) {
      chart.title = chart.series.size() == 1 ? "Total" : "Chart Title";
    }
    apply_new_chart_look(chart);
    // The link to the PivotTable is text built from the sheet and table names, not from the
    // location indexes.
    chart.pivot = pivot::pivot_link_text(sheet->name, p.name);
    pivot_name = p.name;
    // The count and id must be read before the chart is moved into the sheet below.
    series_count = chart.series.size();
    chart_id = chart.id;
    // Requested after the checks, the rendering and the chart setup, so a failure in those steps
    // leaves the sheet's charts as they were.
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * out, sheet_mut_checked(wb, loc.sheet));
    out->charts.push_back(std::move(chart));
    ctx.skip_protection_check = true;
    return JsonValue();
  }));
  JsonValue out = JsonValue::object();
  out.set_ordered("chart", static_cast<std::uint64_t>(chart_id));
  out.set_ordered("pivot", pivot_name);
  out.set_ordered("series", series_count);
  return out;
}

}  // namespace tabloom::engine

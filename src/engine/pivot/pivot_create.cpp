// Creating PivotTables: insert.pivotTable, table.summarizePivot and the
// recommended layouts of insert.recommendedPivotTables, with the source
// text read from the arguments or the selection.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/selection.h"
#include "engine/pivot/internal/pivot_commands.h"
#include "engine/pivot/internal/pivot_frame.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "pivot/pivot_items.h"
#include "pivot/pivot_place.h"
#include "pivot/pivot_source.h"

namespace tabloom::engine {

using core::equals_ascii_ci;
using core::json::JsonValue;

namespace {

// Turns JSON command arguments into a PivotTable stored on a sheet. insert_pivot_table does the
// work: it settles the destination, source text, name and field lists against the unchanged
// workbook, then hands run_edit a callback that builds and places the table. The table command and
// the recommendations prepare arguments and call it, so they share its checks. Suggestions use the
// entry format that add_area_entries reads, so a chosen one can be passed on unchanged.
constexpr std::string_view kInsertId = "insert.pivotTable";
// Entries past this count in one area's list are dropped without an error.
constexpr std::size_t kMaxListedFields = 512;

// A single string becomes a one-entry list. A missing argument, or one that is neither string nor
// array, gives an empty list, so the area stays empty and the command goes on.
std::vector<JsonValue> parse_field_list_arg(const JsonValue* value) {
  std::vector<JsonValue> out;
  if (value == nullptr) return out;
  if (value->is_string()) {
    out.push_back(*value);
  } else if (value->is_array()) {
    const std::vector<JsonValue>& items = value->items();
    out.assign(items.begin(),
               items.begin() + static_cast<std::ptrdiff_t>(std::min(items.size(), kMaxListedFields)));
  }
  return out;
}

CommandStatus add_area_entries(model::PivotTable& pivot, const pivot::PivotSource& source,
                               const std::vector<JsonValue>& entries, std::string_view area) {
  for (const JsonValue& entry : entries) {
    if (entry.is_string()) {
      YXO_CMD_TRY(place_field_in_area(kInsertId, pivot, source, entry.as_string(), area, std::nullopt,
                                      std::nullopt, std::nullopt));
      continue;
    }
    if (!entry.is_object())
      return CommandError::invalid_params(kInsertId, "fields are names or {field, func?, name?}");
    const std::optional<std::string> field = arg_str(entry, "field");
    if (!field) return CommandError::invalid_params(kInsertId, "a field object needs `field`");
    std::optional<model::PivotFunc> func;
    if (const std::optional<std::string> f = arg_str(entry, "func")) {
      func = parse_pivot_func(*f);
      if (!func) return CommandError::invalid_params(kInsertId, "unknown function `" + *f + "`");
    }
    YXO_CMD_TRY(place_field_in_area(kInsertId, pivot, source, *field, area, func, arg_str(entry, "name"),
                                    std::nullopt));
    // Grouping comes after placement because it is written onto the axis field that the placement
    // has just put in `pivot`.
    const std::optional<std::string> group_text = arg_str(entry, "group");
    const std::optional<model::PivotDateGroup> group =
        group_text ? parse_date_group(*group_text) : std::nullopt;
    // Group text that doesn't parse counts as no group. On values and filters `group` has no
    // effect.
    if (!group || *group == model::PivotDateGroup::None || (area != "rows" && area != "columns")) continue;
    // Only a column of dates groups by dates; another column stays ungrouped.
    const std::optional<std::size_t> column = pivot::find_source_field(source.field_names, *field);
    if (!column || !source.dates[*column]) continue;
    for (std::vector<model::PivotField>* axis : {&pivot.rows, &pivot.columns}) {
      auto it = std::find_if(axis->begin(), axis->end(), [&](const model::PivotField& f) {
        return equals_ascii_ci(f.source_col, *field);
      });
      if (it != axis->end()) {
        it->date_group = *group;
        break;
      }
    }
  }
  return CommandOk{};
}

// Where the report goes. `sheet` and `anchor` count only when `new_sheet` is false.
struct Destination {
  bool new_sheet = true;
  std::size_t sheet = 0;
  core::CellRef anchor;
};

// `destination` wins over `location`, and with neither the text is "new". A blank argument gives
// an empty string, which also means a new sheet.
std::string destination_text(const JsonValue& args) {
  std::optional<std::string> text = arg_str(args, "destination");
  if (!text) text = arg_str(args, "location");
  return std::string(core::trim_white_space(text.value_or("new")));
}

// Reads "new", a cell, or a cell with a sheet prefix. For example "Data!C5:D9" gives the sheet
// Data and the anchor C5, while a bare "C5" refers to the active sheet.
CommandResult<Destination> parse_destination(const model::Workbook& wb, const std::string& text) {
  Destination d;
  if (text.empty() || equals_ascii_ci(text, "new")) return d;
  d.new_sheet = false;
  auto [sheet_name, rest] = split_sheet_prefix(text);
  d.sheet = wb.active_sheet;
  if (sheet_name) {
    const std::optional<std::size_t> index = wb.sheet_index_by_name(*sheet_name);
    if (!index) return CommandError::invalid_params(kInsertId, "no sheet named `" + *sheet_name + "`");
    d.sheet = *index;
  }
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(rest);
  if (!range) return CommandError::invalid_params(kInsertId, "not a cell: `" + text + "`");
  d.anchor = range->start;
  return d;
}

}  // namespace

// Tries the table under the active cell first, even if a larger range is selected, then the block
// of cells around a single selected cell, then the selection itself. The result is text, a table
// name or a range with its sheet, in the form validate_pivot_source takes.
CommandResult<std::string> source_text_from_selection(const Engine& engine) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Sheet* sheet = wb.active();
  if (sheet == nullptr) return CommandError::no_workbook();
  const core::CellRef active = doc->selection.active;
  if (const model::Table* table = sheet->table_at(active.row, active.col)) return table->name;
  const core::RangeRef area = doc->selection.primary_range();
  core::RangeRef range = area;
  if (area.is_single_cell()) {
    range = current_region(*sheet, active.row, active.col);
  } else if (const std::optional<core::RangeRef> used = sheet->used_range()) {
    // Cutting the selection to the used range keeps whole-column selections small: with A1:F20 in
    // use, columns A:C become A1:C20. A selection wholly outside the used range stays as it is.
    if (const std::optional<core::RangeRef> both = area.intersection(*used)) range = *both;
  }
  if (range.is_single_cell() && sheet->value_at(range.start.row, range.start.col).is_empty()) {
    return pivot_failure(
        "The reference isn't valid. Select a cell in a range with labeled columns, or pass `source`.");
  }
  return pivot::pivot_source_text(sheet->name, range);
}

// `source` wins over `range`, and a blank text falls back to the selection. The result may still
// name nothing that exists, so callers validate it before use.
CommandResult<std::string> source_text_from_args(const Engine& engine, const JsonValue& args) {
  std::optional<std::string> text = arg_str(args, "source");
  if (!text) text = arg_str(args, "range");
  if (!text || core::trim_white_space(*text).empty()) return source_text_from_selection(engine);
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  std::string_view t = core::trim_white_space(*text);
  while (t.starts_with('=')) t.remove_prefix(1);
  const model::Sheet* sheet = doc->workbook->active();
  // A bare address gets the active sheet's name, so that it keeps meaning the same cells when
  // another sheet becomes active. Text with a sheet prefix, or a name that is no address, passes
  // through as written.
  if (t.find('!') == std::string_view::npos && sheet != nullptr) {
    if (const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(t))
      return pivot::pivot_source_text(sheet->name, *range);
  }
  return std::string(t);
}

PivotHandlerResult insert_pivot_table(Engine& engine, const JsonValue& args) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& before = *doc->workbook;
  const std::string dest_text = destination_text(args);
  // Repeats the test in parse_destination because protection has to be checked early, and just for
  // adding a sheet: a report on an existing sheet passes this check in a protected workbook.
  const bool to_new_sheet = dest_text.empty() || equals_ascii_ci(dest_text, "new");
  if (before.protected_structure && to_new_sheet)
    return pivot_failure("The workbook is protected and cannot be changed.");
  YXO_CMD_ASSIGN_OR_RETURN(const std::string source_text, source_text_from_args(engine, args));
  core::Result<pivot::PivotSource> checked =
      pivot::validate_pivot_source(before, source_text, before.active_sheet);
  if (!checked.ok()) return pivot_failure(checked.error());
  const pivot::PivotSource& source = checked.value();

  std::string name(core::trim_white_space(arg_str(args, "name").value_or("")));
  if (name.empty()) {
    name = model::unused_pivot_name(before);
  } else {
    // Names are unique across the whole workbook, ignoring ASCII letter case, so "sales" is
    // refused when another sheet holds "Sales".
    for (std::size_t s = 0; s < before.sheet_count(); ++s)
      for (const model::PivotTable& p : before.sheet(s)->pivots)
        if (equals_ascii_ci(p.name, name))
          return pivot_failure("A PivotTable with that name already exists.");
  }
  YXO_CMD_ASSIGN_OR_RETURN(const Destination dest, parse_destination(before, dest_text));
  const bool replace = arg_bool(args, "replace").value_or(false);
  const std::vector<JsonValue> rows = parse_field_list_arg(param_member(args, "rows"));
  const std::vector<JsonValue> columns = parse_field_list_arg(param_member(args, "columns"));
  const std::vector<JsonValue> values = parse_field_list_arg(param_member(args, "values"));
  const std::vector<JsonValue> filters = parse_field_list_arg(param_member(args, "filters"));

  // Set inside the edit and read after it, so that the new sheet is announced only once run_edit
  // has succeeded.
  std::optional<std::size_t> inserted;
  auto change = [&](EditContext& ctx) -> CommandResult<JsonValue> {
    model::Workbook& wb = ctx.workbook;
    const core::Result<std::uint32_t> id = model::next_pivot_id(wb);
    if (!id.ok()) return pivot_failure(id.error());
    std::size_t sheet_index = dest.sheet;
    core::CellRef anchor = dest.anchor;
    if (dest.new_sheet) {
      sheet_index = insert_pivot_sheet(wb, std::min<std::size_t>(wb.active_sheet, wb.sheet_count()),
                                       wb.unused_sheet_name());
      inserted = sheet_index;
      anchor = core::CellRef{2, 0};
    }
    model::PivotTable pivot;
    pivot.id = *id;
    pivot.name = name;
    pivot.source = source_text;
    pivot.anchor = anchor;
    // The table is still a local here, so a bad field ends the command before any sheet lists the
    // table.
    YXO_CMD_TRY(add_area_entries(pivot, source, rows, "rows"));
    YXO_CMD_TRY(add_area_entries(pivot, source, columns, "columns"));
    YXO_CMD_TRY(add_area_entries(pivot, source, values, "values"));
    YXO_CMD_TRY(add_area_entries(pivot, source, filters, "filters"));
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(wb, sheet_index));
    // `pivot` is moved from here on; the reply below therefore uses `name`, `id`, `anchor` and
    // `source_text`.
    sheet->pivots.push_back(std::move(pivot));
    // place_pivot finds the table by sheet and position, so the table has to be in the list first.
    const std::size_t position = sheet->pivots.size() - 1;
    const core::Result<core::RangeRef> placed = pivot::place_pivot(wb, sheet_index, position, replace);
    if (!placed.ok()) return pivot_failure(placed.error());
    wb.active_sheet = sheet_index;
    ctx.selection = Selection::at_cell(anchor.row, anchor.col);
    mark_pivot_changed(ctx);
    JsonValue out = JsonValue::object();
    out.set_ordered("anchor", anchor.to_a1());
    JsonValue fields = JsonValue::array();
    for (const std::string& f : source.field_names) fields.push_back(f);
    out.set_ordered("fields", std::move(fields));
    out.set_ordered("id", static_cast<std::uint64_t>(*id));
    out.set_ordered("name", name);
    out.set_ordered("range", placed->to_a1());
    out.set_ordered("sheet", wb.sheet(sheet_index)->name);
    out.set_ordered("source", source_text);
    return out;
  };
  YXO_CMD_ASSIGN_OR_RETURN(JsonValue result, run_edit(engine, change));
  if (inserted) note_inserted_sheet(engine, *inserted);
  return result;
}

// Rewrites the arguments for insert_pivot_table with the table's name as the source; the other
// members, such as field lists and destination, pass through. A given `table` name that isn't
// found is an error and doesn't fall back to the active cell.
PivotHandlerResult summarize_with_pivot(Engine& engine, const JsonValue& args) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const model::Table* table = nullptr;
  if (const std::optional<std::string> name = arg_str(args, "table")) {
    if (const auto found = wb.table_by_name(*name)) table = &wb.sheet(found->first)->tables[found->second];
  } else if (const model::Sheet* sheet = wb.active()) {
    table = sheet->table_at(doc->selection.active.row, doc->selection.active.col);
  }
  if (table == nullptr) return CommandError::unavailable("table.summarizePivot", "select a cell in a table");
  JsonValue next = args.is_object() ? args : JsonValue::object();
  // Replaces a `source` the caller passed, and also outranks a `range`, because
  // source_text_from_args looks at `source` first.
  next.set_ordered("source", table->name);
  std::erase_if(next.members(), [](const JsonValue::Member& m) { return m.first == "table"; });
  return insert_pivot_table(engine, next);
}

// ---- recommendations ----

namespace {

JsonValue value_spec(const std::string& field, std::string_view func) {
  JsonValue o = JsonValue::object();
  o.set_ordered("field", field);
  o.set_ordered("func", func);
  return o;
}

JsonValue names_json(std::initializer_list<JsonValue> items) {
  JsonValue a = JsonValue::array();
  for (const JsonValue& v : items) a.push_back(v);
  return a;
}

// Sorts the columns into dates, numbers and usable row labels, with dates tested first, and then
// builds layouts from the leading candidates of each class. With two label columns, one date and
// two number columns the first five layouts fill the list and the average layout is left out.
JsonValue suggestions_for(const model::Workbook& wb, const pivot::PivotSource& source) {
  const std::size_t records = std::max<std::size_t>(source.records.size(), 1);
  std::vector<std::string> row_candidates;
  std::vector<std::string> value_candidates;
  std::vector<std::string> date_candidates;
  for (std::size_t c = 0; c < source.column_count(); ++c) {
    const std::string& name = source.field_names[c];
    if (source.dates[c]) {
      date_candidates.push_back(name);
    } else if (source.numeric[c]) {
      value_candidates.push_back(name);
    } else {
      // The limit is one above the 1000 accepted below, so that a column with more items is still
      // told apart from one with exactly 1000.
      const std::size_t d = pivot::field_items(wb, source, c, model::PivotDateGroup::None, 1001).size();
      // A label column has to repeat something: of 100 records, 100 different items are rejected
      // and 99 accepted. With one or two records that test is waived, as otherwise a tiny source
      // might offer no labels.
      if (d >= 1 && d <= 1000 && (d < records || records <= 2)) row_candidates.push_back(name);
    }
  }
  JsonValue out = JsonValue::array();
  // Drops layouts after the fifth. `index` is the position in the list, which is what `apply`
  // selects by.
  auto add = [&](std::string title, JsonValue rows, JsonValue columns, JsonValue values) {
    if (out.items().size() >= 5) return;
    JsonValue s = JsonValue::object();
    s.set_ordered("columns", std::move(columns));
    s.set_ordered("index", static_cast<std::uint64_t>(out.items().size()));
    s.set_ordered("rows", std::move(rows));
    s.set_ordered("title", std::move(title));
    s.set_ordered("values", std::move(values));
    out.push_back(std::move(s));
  };
  // These pointers go into the candidate vectors, which must not grow from here on.
  const std::string* r0 = row_candidates.size() > 0 ? &row_candidates[0] : nullptr;
  const std::string* r1 = row_candidates.size() > 1 ? &row_candidates[1] : nullptr;
  const std::string* v0 = value_candidates.size() > 0 ? &value_candidates[0] : nullptr;
  const std::string* v1 = value_candidates.size() > 1 ? &value_candidates[1] : nullptr;
  const std::string* d0 = date_candidates.empty() ? nullptr : &date_candidates[0];
  const JsonValue none = JsonValue::array();
  if (r0 && v0)
    add("Sum of " + *v0 + " by " + *r0, names_json({*r0}), none, names_json({value_spec(*v0, "sum")}));
  if (r0 && r1 && v0)
    add("Sum of " + *v0 + " by " + *r0 + " and " + *r1, names_json({*r0}), names_json({*r1}),
        names_json({value_spec(*v0, "sum")}));
  if (d0 && v0) {
    JsonValue grouped = JsonValue::object();
    grouped.set_ordered("field", *d0);
    grouped.set_ordered("group", "quarters");
    add("Sum of " + *v0 + " by " + *d0 + " (quarters)", names_json({grouped}), none,
        names_json({value_spec(*v0, "sum")}));
  }
  if (r0 && v0 && v1)
    add("Sum of " + *v0 + " and " + *v1 + " by " + *r0, names_json({*r0}), none,
        names_json({value_spec(*v0, "sum"), value_spec(*v1, "sum")}));
  // Counting needs no number column, so a source with labels but no numbers still gets a layout.
  if (r0)
    add("Count of " + *r0 + " by " + *r0, names_json({*r0}), none, names_json({value_spec(*r0, "count")}));
  if (r1 && v0)
    add("Average of " + *v0 + " by " + *r1, names_json({*r1}), none,
        names_json({value_spec(*v0, "average")}));
  // The case of number columns alone. A source with just date columns matches no layout and gives
  // an empty list.
  if (!r0 && !d0 && v0) add("Sum of " + *v0, none, none, names_json({value_spec(*v0, "sum")}));
  return out;
}

}  // namespace

// Without `apply` the layouts are returned; with it, the list is built again from the current data
// and one entry is inserted. An index is therefore dependable only while source and selection are
// unchanged.
PivotHandlerResult recommended_pivot_tables(Engine& engine, const JsonValue& args) {
  YXO_CMD_ASSIGN_OR_RETURN(const std::string source_text, source_text_from_args(engine, args));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  core::Result<pivot::PivotSource> source = pivot::validate_pivot_source(wb, source_text, wb.active_sheet);
  if (!source.ok()) return pivot_failure(source.error());
  JsonValue suggestions = suggestions_for(wb, source.value());
  const std::optional<std::uint32_t> apply = arg_u32(args, "apply");
  if (!apply) {
    JsonValue out = JsonValue::object();
    out.set_ordered("source", source_text);
    out.set_ordered("suggestions", std::move(suggestions));
    return out;
  }
  if (*apply >= suggestions.items().size())
    return CommandError::invalid_params("insert.recommendedPivotTables", "no suggestion with that index");
  const JsonValue chosen = suggestions.items()[*apply];
  JsonValue next = JsonValue::object();
  next.set_ordered("source", source_text);
  for (const char* key : {"rows", "columns", "values"}) {
    const JsonValue* v = chosen.find(key);
    next.set_ordered(key, v != nullptr ? *v : JsonValue::array());
  }
  // Just these two of the caller's arguments are carried over; a `name`, for instance, is not, so
  // the table gets a generated one.
  for (const char* key : {"destination", "replace"})
    if (const JsonValue* v = param_member(args, key)) next.set_ordered(key, *v);
  YXO_CMD_ASSIGN_OR_RETURN(JsonValue result, insert_pivot_table(engine, next));
  result.set_ordered("suggestion", chosen);
  return result;
}

}  // namespace tabloom::engine

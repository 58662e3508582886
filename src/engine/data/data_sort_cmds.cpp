// The sort commands: one column in one direction, or the keys, order,
// custom lists, colour keys and orientation of the Sort dialog.
#include <algorithm>
#include <utility>
#include <vector>

#include "engine/data/internal/data_args.h"
#include "engine/data/internal/data_handlers.h"
#include "engine/data/sort.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

using core::RangeRef;
using core::json::JsonValue;
using core::json::Number;

// The AutoFilter range to sort, with its header flag (a table owning the
// filter gives its data rows and its own flag).
CommandResult<std::pair<RangeRef, bool>> filter_target(const model::Sheet& sheet, std::string_view id) {
  if (!sheet.autofilter) return CommandError::invalid_params(id, "the sheet has no AutoFilter to sort");
  const RangeRef range = sheet.autofilter->range;
  // The first table whose filter range or whole range equals the AutoFilter range is taken as its
  // owner. Other tables on the sheet are passed over, and with no match the AutoFilter range
  // itself is sorted.
  for (const model::Table& table : sheet.tables) {
    if (table.filter_range() != range && table.range != range) continue;
    const std::optional<RangeRef> data = table.data_range();
    if (!data) return CommandError::invalid_params(id, "the table has no data rows to sort");
    // The target starts at the table's first cell and not at its first data row, so a header row
    // stays inside and the flag tells the sort to leave it in place. Table rows below the last
    // data row are left out.
    return std::pair{RangeRef{table.range.start, data->end}, table.header_row};
  }
  return std::pair{range, true};
}

// A key naming a column (or row) outside the sorted range would order the
// lines by cells that do not move: it is refused, naming the key and the range.
CommandError key_outside_range(std::string_view id, std::string_view key, const JsonValue& given,
                               const RangeRef& range) {
  return CommandError::invalid_params(
      id, backticked(key) + " " + core::json::to_string(given) + " is outside the sorted range " + range.to_a1());
}

// Shared body of the two one-column commands. It settles the target, the header flag and one key
// column, in that order because the column is read and checked against the target, then passes a
// one-key request to `run_sort`. `ascending` picks both the command id used in errors and the
// key's direction.
CommandResult<JsonValue> sort_one_column(Engine& engine, const JsonValue& params, bool ascending) {
  const std::string_view id = ascending ? "data.sortAscending" : "data.sortDescending";
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  const bool filter = arg_bool(params, "filter").value_or(false);
  RangeRef target;
  bool header = false;
  if (filter) {
    // The two parameters would name competing targets, so the pair is refused instead of one being
    // dropped unnoticed.
    if (param_value(params, "range") != nullptr) {
      return CommandError::invalid_params(id, "`filter` sorts the AutoFilter range and takes no `range`");
    }
    YXO_CMD_ASSIGN_OR_RETURN(auto found, filter_target(*sheet, id));
    target = found.first;
    header = found.second;
  } else {
    YXO_CMD_ASSIGN_OR_RETURN(target, resolve_data_range(engine, params));
    header = detect_header(*doc->workbook, *sheet, target);
  }
  // The active cell may be far from the filter, so a filter sort falls back to the first column of
  // its target.
  const std::uint32_t fallback = filter ? target.start.col : doc->selection.active.col;
  const JsonValue* given = param_value(params, "column");
  // An offset counts from the target's first column, but the result is a sheet column: offset 2 in
  // a target starting at D (index 3) gives 5, column F.
  const std::optional<std::uint32_t> named = column_arg(given, target.start.col);
  // A missing or null `column` means the fallback; a value that is there but unreadable is an
  // error.
  if (given != nullptr && !given->is_null() && !named) {
    return CommandError::invalid_params(
        id, "`column` " + core::json::to_string(*given) + " is not a column letter or a 0-based offset");
  }
  // This comes before the clamp below, which would otherwise move a named column to the nearest
  // edge and sort by a column nobody asked for.
  if (named && (*named < target.start.col || *named > target.end.col)) {
    return key_outside_range(id, "column", *given, target);
  }
  // Without a `column`, the active cell's column, or the range's nearest edge
  // when the active cell lies beside the range.
  const std::uint32_t column = named.value_or(fallback);
  SortRequest request;
  request.sheet = doc->workbook->active_sheet;
  request.target = target;
  request.header = header;
  // The clamp can only change the fallback, since a named column has passed the range check. With
  // target B2:D9 and the active cell in G (index 6), the key becomes 3, column D.
  request.keys.push_back(
      SortKey{"values", std::nullopt, std::clamp(column, target.start.col, target.end.col), !ascending});
  return run_sort(engine, request);
}

// Turns a key's `customList` into its items. An empty optional means no list was given, which
// differs from an inline list with no items: that one comes back present but empty.
CommandResult<std::optional<std::vector<std::string>>> read_custom_list(const Engine& engine,
                                                                        const JsonValue* v) {
  constexpr std::string_view id = "data.sort";
  if (v == nullptr || v->is_null()) return std::optional<std::vector<std::string>>();
  if (v->is_array()) {
    std::vector<std::string> items;
    for (const JsonValue& item : v->items()) {
      // Items that are not strings are dropped and the rest keep their order, so ["Low", 3,
      // "High"] becomes a list of two.
      if (item.is_string()) items.push_back(item.as_string());
    }
    return std::optional(std::move(items));
  }
  if (!v->is_number()) {
    return CommandError::invalid_params(id,
                                        "customList must be an inline list or a 1-based saved-list index");
  }
  const Number& n = v->as_number();
  // Zero has to be stopped here, because `n.u - 1` below would wrap around. Negative and
  // fractional numbers are not of kind U64 and are refused too.
  if (n.kind != Number::Kind::U64 || n.u == 0) {
    return CommandError::invalid_params(id, "customList must be a valid 1-based saved-list index");
  }
  const auto& lists = engine.prefs.custom_lists;
  // With three saved lists, index 3 passes and reads `lists[2]`, while 4 is refused.
  if (n.u > lists.size()) return CommandError::invalid_params(id, "no saved Custom List at that index");
  return std::optional(lists[n.u - 1]);
}

// The key's sheet row (columns sort) or sheet column (rows sort); none skips it.
CommandResult<std::optional<std::uint32_t>> key_index(const JsonValue& key, const RangeRef& range,
                                                      SortOrientation orientation) {
  // A rows sort looks at `column` alone; a `row` in the key has no effect on the index.
  if (orientation == SortOrientation::Rows) return column_arg(param_value(key, "column"), range.start.col);
  if (const JsonValue* row = param_value(key, "row");
      row != nullptr && row->is_number() && row->as_number().kind == Number::Kind::U64) {
    const std::uint64_t r = row->as_number().u;
    // Zero would wrap when 1 is subtracted, and a larger value than 32 bits hold would be cut
    // short by the cast. Sheet row 5 becomes index 4.
    if (r == 0 || r > std::numeric_limits<std::uint32_t>::max()) {
      return CommandError::invalid_params("data.sort", "sort key row must be 1 or greater");
    }
    return std::optional<std::uint32_t>(static_cast<std::uint32_t>(r - 1));
  }
  // Without a usable `row`, an offset in `column` counts down from the range's first row: offset 2
  // in a range starting at sheet row 5 (index 4) gives index 6.
  return column_arg(param_value(key, "column"), range.start.row);
}

}  // namespace

// `check_sort_key` takes the accepted `order` and `by` values from these specs, so a new choice
// has to be listed here before a key may use it.
std::vector<ParamSpec> sort_key_specs() {
  return {{.name = "column",
           .type = ParamType::Any,
           .description = "the key column: a letter (\"B\") or a 0-based offset in the range"},
          {.name = "row", .type = ParamType::Integer, .min = 1, .description = "the 1-based sheet row of a columns sort"},
          {.name = "order", .type = ParamType::Choice, .choices = {"asc", "desc"}, .default_json = "\"asc\""},
          {.name = "by",
           .type = ParamType::Choice,
           .choices = {"values", "cellColor", "fontColor"},
           .default_json = "\"values\""},
          {.name = "customList",
           .type = ParamType::Any,
           .description = "an inline list or a 1-based saved-list index"}};
}

namespace {

// A key's closed choices and its column: a key whose column (or row) cannot
// be read, lies outside the range, or whose order or kind the sort does not
// know, is refused rather than skipped or sorted some other way (a key
// outside the range would order the lines by cells that do not move).
CommandStatus check_sort_key(const JsonValue& key, std::size_t i, const std::optional<std::uint32_t>& index,
                             const RangeRef& range, SortOrientation orientation) {
  const std::string where = "keys[" + std::to_string(i) + "].";
  static const std::vector<ParamSpec> kMembers = sort_key_specs();
  for (const ParamSpec& member : kMembers) {
    const JsonValue* v = param_value(key, member.name);
    // Only `order` and `by` are choices. The other members are checked where they are read, and a
    // null choice counts as absent.
    if (member.type != ParamType::Choice || v == nullptr || v->is_null()) continue;
    if (check_param_value(member, *v)) {
      return CommandError::invalid_params("data.sort", choice_error(where + std::string(member.name), member.choices));
    }
  }
  const char* name = orientation == SortOrientation::Columns && param_value(key, "row") != nullptr ? "row" : "column";
  const JsonValue* given = param_value(key, name);
  // A key that names no line passes with no index, and `sort_command` then skips it.
  if (given == nullptr || given->is_null()) return CommandOk{};
  if (!index) {
    return CommandError::invalid_params("data.sort", backticked(where + name) + " " + core::json::to_string(*given) +
                                                         " is not a column letter or a 0-based offset");
  }
  // The index is a sheet position and both ends are inclusive. For B3:D9 a rows sort accepts 1 to
  // 3, a columns sort 2 to 8.
  const bool inside = orientation == SortOrientation::Rows
                          ? *index >= range.start.col && *index <= range.end.col
                          : *index >= range.start.row && *index <= range.end.row;
  if (inside) return CommandOk{};
  return key_outside_range("data.sort", where + name, *given, range);
}

}  // namespace

CommandResult<JsonValue> sort_ascending(Engine& engine, const JsonValue& params) {
  return sort_one_column(engine, params, true);
}

CommandResult<JsonValue> sort_descending(Engine& engine, const JsonValue& params) {
  return sort_one_column(engine, params, false);
}

// Reads the range and options first, since each key is resolved against the range and orientation.
// The result is a sort when at least one key remains, and otherwise a request to open the dialog.
CommandResult<JsonValue> sort_command(Engine& engine, const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->active();
  if (sheet == nullptr) return CommandError::no_workbook();
  YXO_CMD_ASSIGN_OR_RETURN(RangeRef range, resolve_data_range(engine, params));
  SortRequest request;
  request.sheet = doc->workbook->active_sheet;
  request.target = range;
  // `value_or` evaluates its argument first, so `detect_header` runs even when `header` is given;
  // the given value still wins.
  request.header = arg_bool(params, "header").value_or(detect_header(*doc->workbook, *sheet, range));
  request.orientation =
      arg_str(params, "orientation") == "columns" ? SortOrientation::Columns : SortOrientation::Rows;
  request.match_case = arg_bool(params, "matchCase").value_or(false);
  if (const JsonValue* keys = param_value(params, "keys"); keys != nullptr && keys->is_array()) {
    for (std::size_t i = 0; i < keys->items().size(); ++i) {
      const JsonValue& item = keys->items()[i];
      // The index must exist before `check_sort_key`, which reads a missing one as an unreadable
      // column.
      YXO_CMD_ASSIGN_OR_RETURN(std::optional<std::uint32_t> index,
                               key_index(item, range, request.orientation));
      YXO_CMD_TRY(check_sort_key(item, i, index, range, request.orientation));
      YXO_CMD_ASSIGN_OR_RETURN(std::optional<std::vector<std::string>> list,
                               read_custom_list(engine, param_value(item, "customList")));
      // The skip comes after the checks, so a bad choice or list is reported even for a key that
      // names no line.
      if (!index) continue;
      SortKey key;
      key.index = *index;
      key.custom_list = std::move(list);
      key.descending = arg_str(item, "order") == "desc";
      key.by = arg_str(item, "by").value_or("values");
      request.keys.push_back(std::move(key));
    }
  }
  // Reached when `keys` is missing, not an array, empty, or made up of skipped keys. The dialog
  // receives the header and range resolved above, and the command returns a null value without
  // sorting.
  if (request.keys.empty()) {
    JsonValue dialog = JsonValue::object();
    dialog.set("header", request.header);
    dialog.set("range", range.to_a1());
    engine.push_host_request(HostRequest::open_dialog("sort", std::move(dialog)));
    return JsonValue();
  }
  // Skipped keys do not count towards the limit. The message spells the number out, so it has to
  // change together with `kMaxSortKeys`.
  if (request.keys.size() > kMaxSortKeys) {
    return CommandError::invalid_params("data.sort", "too many sort levels (64 max)");
  }
  return run_sort(engine, request);
}

}  // namespace tabloom::engine

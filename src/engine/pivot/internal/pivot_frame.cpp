// The PivotTable command frame: resolution, the pivot edit, spellings,
// look-ups and the JSON shapes of fields.
#include "engine/pivot/internal/pivot_frame.h"

#include <algorithm>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/internal/args.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pivot/pivot_place.h"
#include "pivot/pivot_source.h"

namespace tabloom::engine {

using core::equals_ascii_ci;
using core::json::JsonValue;

namespace {

std::string lower_ascii(std::string_view text) { return core::to_ascii_lower(text); }

// A string is compared with the name without regard to ASCII case, and a number with the id. A
// text such as "3" is therefore only ever a name, and values of other JSON types match nothing.
bool pivot_matches(const model::PivotTable& p, const JsonValue& wanted) {
  if (wanted.is_string()) return equals_ascii_ci(p.name, wanted.as_string());
  if (!wanted.is_number()) return false;
  const core::json::Number& n = wanted.as_number();
  // Only integer numbers can be ids. A signed one is checked for being non-negative before the
  // cast, because -1 cast to 64 unsigned bits would become a huge id. A number of another kind
  // falls through to false.
  if (n.kind == core::json::Number::Kind::U64) return n.u == p.id;
  if (n.kind == core::json::Number::Kind::I64) return n.i >= 0 && static_cast<std::uint64_t>(n.i) == p.id;
  return false;
}

CommandError unavailable_pivot() {
  return CommandError::unavailable("pivot", "select a cell in a PivotTable (or pass `pivot`)");
}

// A PivotTable read from a file that the model cannot represent keeps its
// definition as read for saving; rebuilding it here would lose what the
// model leaves out.
CommandError kept_pivot_refusal(const model::KeptPivotReport& kept) {
  return CommandError::failed("PivotTable `" + kept.name +
                              "` uses fields YXO Sheets cannot represent: it is saved as it was read and cannot be "
                              "refreshed or edited");
}

}  // namespace

CommandError pivot_failure(std::string message) { return CommandError::failed(std::move(message)); }

// Two ways lead to a PivotTable. A non-null `pivot` is searched for in the whole workbook and
// never falls back to the selection when it isn't found. Without it, only the active sheet is
// examined, by cell. Both ways look at editable PivotTables before the kept ones, so a kept report
// is refused only when no editable one matches.
CommandResult<PivotLocation> resolve_pivot(const Engine& engine, const JsonValue& args) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  const JsonValue* wanted = args.is_object() ? args.find("pivot") : nullptr;
  if (wanted != nullptr && !wanted->is_null()) {
    // The active sheet comes first and the others follow in workbook order, so when two sheets
    // hold a PivotTable of the same name, the one on the active sheet wins. With sheet 2 active
    // among four, the order is 2, 0, 1, 3.
    std::vector<std::size_t> order;
    if (wb.active_sheet < wb.sheet_count()) order.push_back(wb.active_sheet);
    for (std::size_t s = 0; s < wb.sheet_count(); ++s)
      if (s != wb.active_sheet) order.push_back(s);
    for (const std::size_t s : order) {
      const model::Sheet& sheet = *wb.sheet(s);
      for (std::size_t i = 0; i < sheet.pivots.size(); ++i)
        if (pivot_matches(sheet.pivots[i], *wanted)) return PivotLocation{s, i};
    }
    // Kept reports are looked up by name only. A numeric `pivot` that matches no id goes straight
    // to the "no PivotTable" error.
    if (wanted->is_string()) {
      for (const std::size_t s : order)
        for (const model::KeptPivotReport& kept : wb.sheet(s)->kept_pivots)
          if (equals_ascii_ci(kept.name, wanted->as_string())) return kept_pivot_refusal(kept);
    }
    const std::string shown = wanted->is_string() ? wanted->as_string() : core::json::to_string(*wanted);
    return CommandError::invalid_params("pivot", "no PivotTable `" + shown + "`");
  }
  const model::Sheet* sheet = wb.active();
  if (sheet == nullptr) return CommandError::no_workbook();
  // The selection is the default; `cell` replaces it only if it parses as an A1 reference. The
  // cell is always taken to lie on the active sheet.
  core::CellRef cell = doc->selection.active;
  if (const std::optional<std::string> text = arg_str(args, "cell")) {
    if (const std::optional<core::CellRef> parsed = core::CellRef::parse_a1(*text)) cell = *parsed;
  }
  for (std::size_t i = 0; i < sheet->pivots.size(); ++i) {
    // A PivotTable without a last range occupies no cells yet, so it can be reached by `pivot` but
    // not by a cell.
    const std::optional<core::RangeRef>& r = sheet->pivots[i].last_range;
    if (r && r->contains(cell)) return PivotLocation{wb.active_sheet, i};
  }
  for (const model::KeptPivotReport& kept : sheet->kept_pivots)
    if (kept.range.contains(cell)) return kept_pivot_refusal(kept);
  // A cell outside every report names no PivotTable: acting on another one
  // would change a report the user did not point at.
  return unavailable_pivot();
}

// Called only once placement has succeeded, since turning off the later protection check relies on
// placement having made its own.
void mark_pivot_changed(EditContext& ctx) {
  ctx.structure_changed = true;
  ctx.skip_protection_check = true;
}

// The order matters: the source is validated before the change runs, because the change reads its
// field names, and the definition is stored before placement, because placement finds it in the
// workbook by sheet and index. An error from validation or from the change leaves the workbook as
// it was. An error from placement comes after the new definition has been stored, so the caller
// must not keep that working copy.
CommandResult<JsonValue> apply_pivot_edit(EditContext& ctx, PivotLocation at, PivotChange change, bool replace,
                                          const pivot::PivotSource* given) {
  const model::Sheet* sheet = ctx.workbook.sheet(at.sheet);
  if (sheet == nullptr || at.index >= sheet->pivots.size()) return pivot_failure(std::string(kNoSuchPivot));
  // The change works on this copy, so one that fails halfway leaves the stored definition whole.
  model::PivotTable definition = sheet->pivots[at.index];
  // Declared outside the branch because `given` points into it; the validated source has to
  // outlive the call of the change below.
  std::optional<core::Result<pivot::PivotSource>> own;
  if (given == nullptr) {
    own.emplace(pivot::validate_pivot_source(ctx.workbook, definition.source, at.sheet));
    if (!own->ok()) return pivot_failure(own->error());
    given = &own->value();
  }
  // The source passed here was settled before the change ran. A change that gives the definition
  // another source must therefore come with that source in `given`, or it would work from the
  // field names of the old one.
  YXO_CMD_ASSIGN_OR_RETURN(JsonValue result, change(definition, *given));
  YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * out, sheet_mut_checked(ctx.workbook, at.sheet));
  out->pivots[at.index] = std::move(definition);
  const core::Result<core::RangeRef> placed = pivot::place_pivot(ctx.workbook, at.sheet, at.index, replace);
  if (!placed.ok()) return pivot_failure(placed.error());
  mark_pivot_changed(ctx);
  // A change with nothing to report may return null and still gets an object holding "range". A
  // result that is neither null nor an object, such as an array, is returned without the range.
  if (result.is_null()) result = JsonValue::object();
  if (result.is_object()) result.set_ordered("range", placed->to_a1());
  return result;
}

// The PivotTable is resolved before the edit starts, so a bad name or cell is refused without
// opening one. The location found is a pair of indexes, which apply_pivot_edit checks again
// against the working copy.
CommandResult<JsonValue> run_pivot_edit(Engine& engine, const JsonValue& args, PivotChange change) {
  YXO_CMD_ASSIGN_OR_RETURN(const PivotLocation at, resolve_pivot(engine, args));
  // Without `replace` the edit asks placement not to replace.
  const bool replace = arg_bool(args, "replace").value_or(false);
  return run_edit(engine, [&](EditContext& ctx) { return apply_pivot_edit(ctx, at, change, replace); });
}

// ---- spellings ----

std::optional<model::PivotFunc> parse_pivot_func(std::string_view text) {
  using F = model::PivotFunc;
  // The text is lowered first, so the spellings below must be written in lower case to match. That
  // also lets the mixed-case names from pivot_func_name be read back: "countNumbers" becomes
  // "countnumbers".
  const std::string t = lower_ascii(text);
  if (t == "sum") return F::Sum;
  if (t == "count" || t == "counta") return F::Count;
  if (t == "average" || t == "avg" || t == "mean") return F::Average;
  if (t == "max") return F::Max;
  if (t == "min") return F::Min;
  if (t == "product") return F::Product;
  if (t == "countnumbers" || t == "countnums" || t == "count numbers") return F::CountNumbers;
  if (t == "stddev") return F::StdDev;
  if (t == "stddevp") return F::StdDevP;
  if (t == "var") return F::Var;
  if (t == "varp") return F::VarP;
  return std::nullopt;
}

std::optional<model::PivotDateGroup> parse_date_group(std::string_view text) {
  using G = model::PivotDateGroup;
  const std::string t = lower_ascii(text);
  if (t == "years" || t == "year") return G::Years;
  if (t == "quarters" || t == "quarter") return G::Quarters;
  if (t == "months" || t == "month") return G::Months;
  if (t == "days" || t == "day") return G::Days;
  // Ungrouping is a grouping value of its own, so it differs from nullopt, which means the text
  // wasn't understood.
  if (t == "none" || t == "ungroup") return G::None;
  return std::nullopt;
}

// The names given by show_as_name are accepted here in any ASCII case; "none" is a second spelling
// of "normal".
std::optional<model::PivotShowAs> parse_show_as(std::string_view text) {
  using S = model::PivotShowAs;
  const std::string t = lower_ascii(text);
  if (t == "normal" || t == "none") return S::Normal;
  if (t == "percentofgrandtotal") return S::PercentOfGrandTotal;
  if (t == "percentofcolumntotal") return S::PercentOfColumnTotal;
  if (t == "percentofrowtotal") return S::PercentOfRowTotal;
  if (t == "runningtotal") return S::RunningTotal;
  if (t == "rank") return S::Rank;
  return std::nullopt;
}

std::string_view pivot_func_name(model::PivotFunc f) {
  // Indexed by the enumerator's value, as are the name tables below. Each table must keep the
  // order of its enum and have an entry for each enumerator; a new enumerator without one would
  // read past the end.
  static constexpr std::string_view kNames[] = {"sum",          "count",  "average", "max", "min", "product",
                                                "countNumbers", "stdDev", "stdDevP", "var", "varP"};
  return kNames[static_cast<std::size_t>(f)];
}

std::string_view date_group_name(model::PivotDateGroup g) {
  static constexpr std::string_view kNames[] = {"none", "years", "quarters", "months", "days"};
  return kNames[static_cast<std::size_t>(g)];
}

std::string_view show_as_name(model::PivotShowAs s) {
  static constexpr std::string_view kNames[] = {"normal",           "percentOfGrandTotal", "percentOfColumnTotal",
                                                "percentOfRowTotal", "runningTotal",        "rank"};
  return kNames[static_cast<std::size_t>(s)];
}

std::string_view pivot_layout_name(model::PivotLayout l) {
  static constexpr std::string_view kNames[] = {"compact", "outline", "tabular"};
  return kNames[static_cast<std::size_t>(l)];
}

std::string_view pivot_sort_name(model::PivotSort s) {
  static constexpr std::string_view kNames[] = {"asc", "desc", "none"};
  return kNames[static_cast<std::size_t>(s)];
}

std::string value_caption(model::PivotFunc f, std::string_view field) {
  // The wording for captions is kept apart from the command spellings above, since the two differ:
  // "Count Numbers" against "countNumbers", "StdDevp" against "stdDevP". Both tables must follow
  // the same enum order.
  static constexpr std::string_view kWords[] = {"Sum", "Count",         "Average", "Max",      "Min", "Product",
                                                "Count Numbers", "StdDev", "StdDevp", "Var", "Varp"};
  return std::string(kWords[static_cast<std::size_t>(f)]) + " of " + std::string(field);
}

std::optional<std::uint32_t> arg_position(const JsonValue& args) { return arg_u32(args, "position"); }

// ---- look-ups ----

bool has_axis_field(const model::PivotTable& pivot, std::string_view name) {
  auto named = [&](const model::PivotField& f) { return equals_ascii_ci(f.source_col, name); };
  return std::any_of(pivot.rows.begin(), pivot.rows.end(), named) ||
         std::any_of(pivot.columns.begin(), pivot.columns.end(), named);
}

// Must be called after the axis has been changed, because the final test uses the new field count,
// while `index` is where the field went in or came out. Nothing happens if the Values entry is on
// the other axis or has no explicit position.
void shift_values_position(model::PivotTable& pivot, bool on_rows, std::size_t index, bool inserted) {
  if (pivot.values_on_rows != on_rows || !pivot.values_position) return;
  std::uint64_t p = *pivot.values_position;
  if (inserted) {
    // A field inserted exactly at the entry's position pushes it along: with the entry at 1, an
    // insertion at 0 or 1 moves it to 2, and one at 2 leaves it.
    if (index <= p) ++p;
  } else if (index < p) {
    --p;
  }
  const std::size_t count = on_rows ? pivot.rows.size() : pivot.columns.size();
  // A position is kept only while some axis field stands at or after it. With two fields and the
  // entry at 1, removing field 0 gives position 0 of one field, which is kept; removing field 1
  // leaves position 1 of one field, which is cleared.
  if (p < count) {
    pivot.values_position = p;
  } else {
    pivot.values_position.reset();
  }
}

// Returns the name as the source spells it, not as the caller typed it, so definitions store one
// spelling for each field.
CommandResult<std::string> resolve_source_field(std::string_view command, const pivot::PivotSource& source,
                                                std::string_view name) {
  if (const std::optional<std::size_t> c = pivot::find_source_field(source.field_names, name))
    return source.field_names[*c];
  return CommandError::invalid_params(command, "no field `" + std::string(name) + "` in the source data");
}

namespace {

const model::PivotCalcField* calculated_named(const model::PivotTable& pivot, std::string_view name) {
  // The wanted name is trimmed, the stored one is not.
  const std::string_view wanted = core::trim_white_space(name);
  for (const model::PivotCalcField& c : pivot.calculated_fields)
    if (equals_ascii_ci(c.name, wanted)) return &c;
  return nullptr;
}

// The calculated field a name denotes when no source column does.
const model::PivotCalcField* names_calculated(const model::PivotTable& pivot, const pivot::PivotSource& source,
                                              std::string_view name) {
  // A source column hides a calculated field of the same name, so the name keeps meaning the
  // column.
  if (pivot::find_source_field(source.field_names, name)) return nullptr;
  return calculated_named(pivot, name);
}

}  // namespace

// Tries the calculated field first, but names_calculated has already given way to a source column,
// so the column still wins. The error for an unknown name comes from resolve_source_field.
CommandResult<std::string> resolve_field_or_calculated(std::string_view command, const model::PivotTable& pivot,
                                                       const pivot::PivotSource& source, std::string_view name) {
  if (const model::PivotCalcField* c = names_calculated(pivot, source, name)) return c->name;
  return resolve_source_field(command, source, name);
}

// ---- areas ----

CommandResult<std::string> parse_pivot_area_arg(std::string_view command, const std::optional<std::string>& text) {
  if (!text) return CommandError::invalid_params(command, "missing `area` (rows|columns|values|filters)");
  const std::string t = lower_ascii(*text);
  if (t == "rows" || t == "row") return std::string("rows");
  if (t == "columns" || t == "column" || t == "cols") return std::string("columns");
  if (t == "values" || t == "value" || t == "data") return std::string("values");
  if (t == "filters" || t == "filter") return std::string("filters");
  return CommandError::invalid_params(command, "unknown area `" + t + "` (rows|columns|values|filters)");
}

// Removes the field from both axes, including repeated entries, and returns the settings of the
// last one removed. Rows are emptied first, so an entry on columns takes precedence. The result is
// empty if the field was on neither axis.
std::optional<model::PivotField> take_field_from_axes(model::PivotTable& pivot, std::string_view name) {
  std::optional<model::PivotField> last;
  for (const bool on_rows : {true, false}) {
    std::vector<model::PivotField>& axis = on_rows ? pivot.rows : pivot.columns;
    // The search starts afresh after each removal because erasing invalidates the iterator. The
    // Values entry is moved for each one in turn, since each index refers to the axis as it stood
    // just before that removal.
    for (;;) {
      auto it = std::find_if(axis.begin(), axis.end(),
                             [&](const model::PivotField& f) { return equals_ascii_ci(f.source_col, name); });
      if (it == axis.end()) break;
      const auto index = static_cast<std::size_t>(it - axis.begin());
      last = std::move(*it);
      axis.erase(it);
      shift_values_position(pivot, on_rows, index, false);
    }
  }
  return last;
}

void insert_axis_field(model::PivotTable& pivot, bool on_rows, model::PivotField field,
                       std::optional<std::uint32_t> position) {
  std::vector<model::PivotField>& axis = on_rows ? pivot.rows : pivot.columns;
  // A missing position appends, and one past the end is cut back to the end.
  const std::size_t index = std::min<std::size_t>(position.value_or(axis.size()), axis.size());
  axis.insert(axis.begin() + static_cast<std::ptrdiff_t>(index), std::move(field));
  shift_values_position(pivot, on_rows, index, true);
}

// Captions are compared without regard to ASCII case. `skip` leaves one value out of the
// comparison, so that a value being renamed doesn't collide with itself.
std::string unique_value_caption(const model::PivotTable& pivot, std::string_view caption,
                                 std::optional<std::size_t> skip) {
  auto taken = [&](std::string_view c) {
    for (std::size_t i = 0; i < pivot.values.size(); ++i)
      if (i != skip && equals_ascii_ci(pivot.values[i].name, c)) return true;
    return false;
  };
  if (!taken(caption)) return std::string(caption);
  // The number is appended directly, starting at 2: if "Sum of Sales" and "Sum of Sales2" are
  // taken, the result is "Sum of Sales3".
  for (int n = 2; n <= 9999; ++n) {
    std::string candidate = std::string(caption) + std::to_string(n);
    if (!taken(candidate)) return candidate;
  }
  return std::string(caption);
}

// Placing on rows or columns moves a field that is already on an axis, and placing in filters
// takes it off the axes. Placing in values adds an entry and leaves the axes alone, so one field
// can be both a row and a value, or several values. Each refusal comes before the definition is
// touched.
CommandStatus place_field_in_area(std::string_view command, model::PivotTable& pivot,
                                  const pivot::PivotSource& source, std::string_view field, std::string_view area,
                                  std::optional<model::PivotFunc> func, const std::optional<std::string>& caption,
                                  std::optional<std::uint32_t> position) {
  const bool calculated = names_calculated(pivot, source, field) != nullptr;
  if (calculated && area != "values")
    return pivot_failure("A calculated field can only be placed in the Values area.");
  YXO_CMD_ASSIGN_OR_RETURN(const std::string name, resolve_field_or_calculated(command, pivot, source, field));
  if (area == "rows" || area == "columns") {
    // A field already on an axis is let through at the limit, because it is moved and the total
    // doesn't grow.
    if (pivot.rows.size() + pivot.columns.size() >= 32 && !has_axis_field(pivot, name))
      return pivot_failure("A PivotTable can have at most 32 row and column fields.");
    // The existing entry is reused so that a move keeps its sorting, grouping and collapsed items.
    // It is taken out before the insertion, so `position` counts the remaining fields: in A, B, C,
    // moving A to position 2 gives B, C, A.
    std::optional<model::PivotField> entry = take_field_from_axes(pivot, name);
    if (!entry) {
      entry.emplace();
      entry->source_col = name;
    }
    // A filter without a selection is dropped when its field goes onto an axis. One with selected
    // items stays and goes on as the selection of that axis field.
    std::erase_if(pivot.filters, [&](const model::PivotFilter& f) {
      return !f.selected && equals_ascii_ci(f.source_col, name);
    });
    insert_axis_field(pivot, area == "rows", std::move(*entry), position);
    return CommandOk{};
  }
  if (area == "values") {
    if (pivot.values.size() >= kMaxPivotValueFields)
      return pivot_failure("A PivotTable can have at most 256 value fields.");
    // Without an explicit function, numeric columns and calculated fields get Sum and other
    // columns Count.
    model::PivotFunc f = model::PivotFunc::Count;
    if (func) {
      f = *func;
    } else {
      const std::optional<std::size_t> column = pivot::find_source_field(source.field_names, name);
      if (calculated || (column && source.numeric[*column])) f = model::PivotFunc::Sum;
    }
    std::string text;
    // A blank caption counts as none. A given one may not equal a source field name, but if it
    // only repeats another value's caption it is numbered by unique_value_caption instead of being
    // refused.
    if (caption && !core::trim_white_space(*caption).empty()) {
      if (pivot::find_source_field(source.field_names, *caption))
        return pivot_failure("PivotTable field name already exists.");
      text = *caption;
    } else {
      text = value_caption(f, name);
    }
    model::PivotValue value;
    value.source_col = name;
    value.func = f;
    // The value isn't in the list yet, so there is nothing to skip in the comparison.
    value.name = unique_value_caption(pivot, text, std::nullopt);
    const std::size_t index = std::min<std::size_t>(position.value_or(pivot.values.size()), pivot.values.size());
    pivot.values.insert(pivot.values.begin() + static_cast<std::ptrdiff_t>(index), std::move(value));
    return CommandOk{};
  }
  // Whatever isn't rows, columns or values is handled as filters. The axis entry is discarded here
  // along with its sorting and grouping.
  take_field_from_axes(pivot, name);
  model::PivotFilter entry;
  entry.source_col = name;
  // An existing filter for the field is moved with its selected items, so asking again only
  // changes its place. As on the axes, the position counts the filters left after the removal.
  auto it = std::find_if(pivot.filters.begin(), pivot.filters.end(),
                         [&](const model::PivotFilter& f) { return equals_ascii_ci(f.source_col, name); });
  if (it != pivot.filters.end()) {
    entry = std::move(*it);
    pivot.filters.erase(it);
  }
  const std::size_t index = std::min<std::size_t>(position.value_or(pivot.filters.size()), pivot.filters.size());
  pivot.filters.insert(pivot.filters.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
  return CommandOk{};
}

// Returns the source name of the field removed, also when a value was named by its caption. Names
// are copied out before the erase, which would leave the iterator invalid.
CommandResult<std::string> take_field_from_area(std::string_view command, model::PivotTable& pivot,
                                                std::string_view field, std::string_view area) {
  const std::string quoted = "`" + std::string(field) + "`";
  if (area == "rows" || area == "columns") {
    const bool on_rows = area == "rows";
    std::vector<model::PivotField>& axis = on_rows ? pivot.rows : pivot.columns;
    auto it = std::find_if(axis.begin(), axis.end(),
                           [&](const model::PivotField& f) { return equals_ascii_ci(f.source_col, field); });
    if (it == axis.end())
      return CommandError::invalid_params(command, quoted + " isn't in the " + std::string(area) + " area");
    const auto index = static_cast<std::size_t>(it - axis.begin());
    std::string name = it->source_col;
    axis.erase(it);
    shift_values_position(pivot, on_rows, index, false);
    // The selection goes with the field; if it stayed, it would count as a report filter once the
    // field is off the axes.
    std::erase_if(pivot.filters,
                  [&](const model::PivotFilter& f) { return equals_ascii_ci(f.source_col, name); });
    return name;
  }
  if (area == "values") {
    // Captions are tried before source names, since several values can share a field. With "Sum of
    // Sales" and "Max of Sales", the caption picks the exact one, while "Sales" removes whichever
    // comes first.
    auto it = std::find_if(pivot.values.begin(), pivot.values.end(),
                           [&](const model::PivotValue& v) { return equals_ascii_ci(v.name, field); });
    if (it == pivot.values.end())
      it = std::find_if(pivot.values.begin(), pivot.values.end(),
                        [&](const model::PivotValue& v) { return equals_ascii_ci(v.source_col, field); });
    if (it == pivot.values.end()) return CommandError::invalid_params(command, quoted + " isn't in the values area");
    std::string name = it->source_col;
    pivot.values.erase(it);
    return name;
  }
  // A selection on a row or column field isn't part of the filters area, so it can't be removed
  // here; it leaves with its field.
  auto it = std::find_if(pivot.filters.begin(), pivot.filters.end(), [&](const model::PivotFilter& f) {
    return equals_ascii_ci(f.source_col, field) && !has_axis_field(pivot, f.source_col);
  });
  if (it == pivot.filters.end()) return CommandError::invalid_params(command, quoted + " isn't in the filters area");
  std::string name = it->source_col;
  pivot.filters.erase(it);
  return name;
}

// ---- JSON shapes ----

namespace {

JsonValue texts_json(const std::vector<std::string>& texts) {
  JsonValue out = JsonValue::array();
  for (const std::string& t : texts) out.push_back(t);
  return out;
}

}  // namespace

JsonValue axis_field_json(const model::PivotField& f) {
  JsonValue o = JsonValue::object();
  o.set_ordered("collapsed", texts_json(f.collapsed_items));
  o.set_ordered("field", f.source_col);
  o.set_ordered("group", date_group_name(f.date_group));
  o.set_ordered("sort", pivot_sort_name(f.sort));
  return o;
}

JsonValue value_field_json(const model::PivotValue& v) {
  JsonValue o = JsonValue::object();
  o.set_ordered("field", v.source_col);
  o.set_ordered("func", pivot_func_name(v.func));
  o.set_ordered("name", v.name);
  o.set_ordered("numberFormat", v.number_format ? JsonValue(*v.number_format) : JsonValue());
  o.set_ordered("showAs", show_as_name(v.show_as));
  return o;
}

// "report" is worked out from the axes each time: true if the field is on neither, false if the
// filter only restricts a row or column field.
JsonValue filter_field_json(const model::PivotFilter& f, const model::PivotTable& pivot) {
  JsonValue o = JsonValue::object();
  o.set_ordered("field", f.source_col);
  o.set_ordered("report", !has_axis_field(pivot, f.source_col));
  // Null means that no selection is set, which differs from an empty array, a selection with no
  // items.
  o.set_ordered("selected", f.selected ? texts_json(*f.selected) : JsonValue());
  return o;
}

JsonValue calculated_field_json(const model::PivotCalcField& c) {
  JsonValue o = JsonValue::object();
  o.set_ordered("formula", c.formula);
  o.set_ordered("name", c.name);
  return o;
}

// ---- sheets ----

std::size_t insert_pivot_sheet(model::Workbook& workbook, std::size_t index, std::string name) {
  index = std::min(index, workbook.sheet_count());
  workbook.sheets.insert(workbook.sheets.begin() + static_cast<std::ptrdiff_t>(index),
                         model::make_sheet_block(model::Sheet(std::move(name))));
  // Scopes are sheet indexes, so those at or after the new sheet move up by one: after an
  // insertion at 1, scope 0 stays and scope 1 becomes 2. Workbook-level names have no scope and
  // are left alone.
  for (model::DefinedName& n : workbook.names)
    if (n.scope && *n.scope >= index) ++*n.scope;
  return index;
}

// Saved selections are matched to sheets by index, so the new sheet needs an entry at its own
// index, or the sheets after it would take their neighbour's selection. Pass the index returned by
// insert_pivot_sheet, which may be lower than the one asked for.
void note_inserted_sheet(Engine& engine, std::size_t index) {
  Document* doc = engine.active_document_mut();
  if (doc == nullptr) return;
  std::vector<Selection>& saved = doc->sheet_selections;
  // The list may be shorter than the index, so the insertion point is held to its end.
  saved.insert(saved.begin() + static_cast<std::ptrdiff_t>(std::min(index, saved.size())), default_selection());
}

}  // namespace tabloom::engine

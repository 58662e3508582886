// Field placement, value field settings and calculated fields of a PivotTable.
#include <algorithm>
#include <optional>
#include <string>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/pivot/internal/pivot_commands.h"
#include "engine/pivot/internal/pivot_frame.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pivot/pivot_calc.h"
#include "pivot/pivot_source.h"

namespace tabloom::engine {

using core::equals_ascii_ci;
using core::json::JsonValue;

namespace {

// Edits the field lists of an existing PivotTable. The commands parse their arguments first and
// then hand run_pivot_edit a callback that gets the table and its source, so a malformed argument
// is refused before the edit starts. Adding a field and moving it between areas go through
// place_field_in_area, while a move within one area reorders the list directly so that the entry
// keeps its settings. Names are matched ignoring ASCII letter case, and value fields refer to
// source columns and calculated fields alike through `source_col`.
constexpr std::string_view kNameTaken = "PivotTable field name already exists.";

CommandError missing_field(std::string_view command) {
  return CommandError::invalid_params(command, "missing `field`");
}

// Works on any list whose entries have `source_col`. Returns end() if nothing matches, and the
// iterator may die with the next insert or erase in that list.
template <class Entry>
typename std::vector<Entry>::iterator first_named(std::vector<Entry>& list, std::string_view name) {
  return std::find_if(list.begin(), list.end(),
                      [&](const Entry& e) { return equals_ascii_ci(e.source_col, name); });
}

// The value field a text names: by caption first, then by source field.
std::optional<std::size_t> value_index_named(const model::PivotTable& p, std::string_view text) {
  // All captions are tried before any source name. When one column is used for two value fields,
  // its source name finds the first, and the second is reached by its caption.
  for (std::size_t i = 0; i < p.values.size(); ++i)
    if (equals_ascii_ci(p.values[i].name, text)) return i;
  for (std::size_t i = 0; i < p.values.size(); ++i)
    if (equals_ascii_ci(p.values[i].source_col, text)) return i;
  return std::nullopt;
}

// A missing position, or one past the end, appends. Positions count the list without the moved
// entry: moving A in A, B, C to position 1 gives B, A, C.
template <class Entry>
void reinsert(std::vector<Entry>& list, Entry entry, std::optional<std::uint32_t> position) {
  const std::size_t index = std::min<std::size_t>(position.value_or(list.size()), list.size());
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), std::move(entry));
}

}  // namespace

PivotHandlerResult pivot_add_field(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.addField";
  const std::optional<std::string> field = arg_str(args, "field");
  if (!field) return missing_field(id);
  YXO_CMD_ASSIGN_OR_RETURN(const std::string area, parse_pivot_area_arg(id, arg_str(args, "area")));
  std::optional<model::PivotFunc> func;
  if (const std::optional<std::string> f = arg_str(args, "func")) {
    func = parse_pivot_func(*f);
    if (!func) return CommandError::invalid_params(id, "unknown function `" + *f + "`");
  }
  const std::optional<std::string> caption = arg_str(args, "name");
  const std::optional<std::uint32_t> position = arg_position(args);
  return run_pivot_edit(
      engine, args, [&](model::PivotTable& p, const pivot::PivotSource& source) -> CommandResult<JsonValue> {
        YXO_CMD_TRY(place_field_in_area(id, p, source, *field, area, func, caption, position));
        YXO_CMD_ASSIGN_OR_RETURN(const std::string name, resolve_field_or_calculated(id, p, source, *field));
        JsonValue out = JsonValue::object();
        out.set_ordered("area", area);
        out.set_ordered("field", name);
        return out;
      });
}

// With `area` the field must be in that area. Without it the field is taken out of all four, and
// being found in one of them is enough for success.
PivotHandlerResult pivot_remove_field(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.removeField";
  const std::optional<std::string> field = arg_str(args, "field");
  if (!field) return missing_field(id);
  std::optional<std::string> area;
  if (const std::optional<std::string> a = arg_str(args, "area")) {
    YXO_CMD_ASSIGN_OR_RETURN(area, parse_pivot_area_arg(id, a));
  }
  return run_pivot_edit(
      engine, args, [&](model::PivotTable& p, const pivot::PivotSource&) -> CommandResult<JsonValue> {
        if (area) {
          YXO_CMD_TRY(take_field_from_area(id, p, *field, *area));
        } else {
          bool any = false;
          // `|=` doesn't short-circuit, so the later areas are visited even after a hit.
          for (const char* a : {"rows", "columns", "values", "filters"})
            any |= take_field_from_area(id, p, *field, a).ok();
          if (!any) return CommandError::invalid_params(id, "`" + *field + "` isn't in the PivotTable");
        }
        return JsonValue::object();
      });
}

// Handles three cases in turn: the entry that stands for the value fields themselves, a reorder
// within one area, and a move between two areas, which removes and places the field and then puts
// back its axis settings.
PivotHandlerResult pivot_move_field(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.moveField";
  const std::optional<std::string> field = arg_str(args, "field");
  if (!field) return missing_field(id);
  YXO_CMD_ASSIGN_OR_RETURN(const std::string from, parse_pivot_area_arg(id, arg_str(args, "from")));
  YXO_CMD_ASSIGN_OR_RETURN(const std::string to, parse_pivot_area_arg(id, arg_str(args, "to")));
  const std::optional<std::uint32_t> position = arg_position(args);
  return run_pivot_edit(
      engine, args, [&](model::PivotTable& p, const pivot::PivotSource& source) -> CommandResult<JsonValue> {
        const std::string_view trimmed = core::trim_white_space(*field);
        // The word "values" works as a short form unless a source column has that name; then it
        // means the column.
        const bool values_entry =
            trimmed == kValuesEntry ||
            (equals_ascii_ci(trimmed, "values") && !pivot::find_source_field(source.field_names, trimmed));
        if (values_entry) {
          const std::string current = p.values_on_rows ? "rows" : "columns";
          // The entry sits on rows or columns as `values_on_rows` says, so `from` has to agree
          // with it.
          if (from != current)
            return CommandError::invalid_params(
                id, "`" + std::string(kValuesEntry) + "` isn't in the " + from + " area");
          if (to == "values" || to == "filters")
            return pivot_failure("The field you are moving cannot be placed in that PivotTable area.");
          p.values_on_rows = to == "rows";
          // A position is stored only if it lies before some row field. With two row fields 0 and
          // 1 are kept, while 2 or more, no position, or a move to columns clears it.
          if (to == "rows" && position && *position < p.rows.size()) {
            p.values_position = *position;
          } else {
            p.values_position.reset();
          }
          JsonValue out = JsonValue::object();
          out.set_ordered("field", kValuesEntry);
          out.set_ordered("to", to);
          return out;
        }
        const std::string quoted = "`" + *field + "`";
        if (from == to) {
          if (from == "rows" || from == "columns") {
            const bool on_rows = from == "rows";
            std::vector<model::PivotField>& axis = on_rows ? p.rows : p.columns;
            auto it = first_named(axis, *field);
            if (it == axis.end())
              return CommandError::invalid_params(id, quoted + " isn't in the " + from + " area");
            const auto index = static_cast<std::size_t>(it - axis.begin());
            model::PivotField entry = std::move(*it);
            axis.erase(it);
            // Reports the removal at `index` first, so that the position of the values entry fits
            // the shortened list when insert_axis_field adds the field again.
            shift_values_position(p, on_rows, index, false);
            insert_axis_field(p, on_rows, std::move(entry), position);
          } else if (from == "values") {
            // Looked up by caption first, unlike the other areas, because one column can appear
            // here more than once.
            const std::optional<std::size_t> index = value_index_named(p, *field);
            if (!index) return CommandError::invalid_params(id, quoted + " isn't in the values area");
            model::PivotValue entry = std::move(p.values[*index]);
            p.values.erase(p.values.begin() + static_cast<std::ptrdiff_t>(*index));
            reinsert(p.values, std::move(entry), position);
          } else {
            auto it = first_named(p.filters, *field);
            if (it == p.filters.end())
              return CommandError::invalid_params(id, quoted + " isn't in the filters area");
            model::PivotFilter entry = std::move(*it);
            p.filters.erase(it);
            reinsert(p.filters, std::move(entry), position);
          }
          return JsonValue::object();
        }
        // Copied before the removal below, which would take the settings along with the entry.
        std::optional<model::PivotField> axis_entry;
        if (auto it = first_named(p.rows, *field); it != p.rows.end()) {
          axis_entry = *it;
        } else if (auto jt = first_named(p.columns, *field); jt != p.columns.end()) {
          axis_entry = *jt;
        }
        std::optional<model::PivotFilter> filter_entry;
        if (auto it = first_named(p.filters, *field); it != p.filters.end()) filter_entry = *it;
        YXO_CMD_ASSIGN_OR_RETURN(const std::string name, take_field_from_area(id, p, *field, from));
        YXO_CMD_TRY(place_field_in_area(id, p, source, name, to, std::nullopt, std::nullopt, position));
        if (to == "rows" || to == "columns") {
          std::vector<model::PivotField>& axis = to == "rows" ? p.rows : p.columns;
          if (axis_entry) {
            // Overwrites the newly placed entry with the old one, so that settings such as date
            // grouping survive a move between rows and columns.
            if (auto it = first_named(axis, name); it != axis.end()) *it = *axis_entry;
          }
          // A filter with a selection stays in force when its field moves to an axis: it is put
          // back if the move took it out of the filters. A filter without a selection isn't put
          // back.
          if (filter_entry && filter_entry->selected && first_named(p.filters, name) == p.filters.end())
            p.filters.push_back(*filter_entry);
        }
        JsonValue out = JsonValue::object();
        out.set_ordered("field", name);
        out.set_ordered("to", to);
        return out;
      });
}

// The value field is chosen by `index`, else by `field`, else it is the only one there is.
// Settings that aren't passed stay as they are, apart from a default caption, which follows the
// function.
PivotHandlerResult pivot_value_settings(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.valueSettings";
  std::optional<model::PivotFunc> func;
  if (const std::optional<std::string> f = arg_str(args, "func")) {
    func = parse_pivot_func(*f);
    if (!func) return CommandError::invalid_params(id, "unknown function `" + *f + "`");
  }
  std::optional<model::PivotShowAs> show_as;
  if (const std::optional<std::string> s = arg_str(args, "showAs")) {
    show_as = parse_show_as(*s);
    if (!show_as) return CommandError::invalid_params(id, "unknown showAs `" + *s + "`");
  }
  const std::optional<std::string> field = arg_str(args, "field");
  const std::optional<std::uint32_t> index = arg_u32(args, "index");
  const std::optional<std::string> name = arg_str(args, "name");
  // Kept as a pointer to tell a missing `numberFormat`, which changes nothing, from a null, which
  // clears the format.
  const JsonValue* format = args.is_object() ? args.find("numberFormat") : nullptr;
  return run_pivot_edit(
      engine, args, [&](model::PivotTable& p, const pivot::PivotSource& source) -> CommandResult<JsonValue> {
        std::size_t at = 0;
        if (index) {
          at = *index;
        } else if (!field) {
          if (p.values.size() != 1) return CommandError::invalid_params(id, "pass `field` or `index`");
        } else {
          const std::optional<std::size_t> found = value_index_named(p, *field);
          if (!found) return CommandError::invalid_params(id, "`" + *field + "` isn't in the values area");
          at = *found;
        }
        if (at >= p.values.size()) return CommandError::invalid_params(id, "no value field at that index");
        // Edits a copy that is stored at the end, so a refused name or format leaves the table's
        // entry untouched.
        model::PivotValue edited = p.values[at];
        if (func) {
          // Worked out before `func` changes. A caption that is still the default, or the default
          // plus digits, follows the new function; a custom one stays. If the default is "Sum of
          // Sales", then "Sum of Sales2" is replaced and "Sum of Sales EU" is kept.
          const std::string old_default = value_caption(edited.func, edited.source_col);
          // Views `edited.name`, so it must not be read once that name has been assigned.
          const std::string_view current = edited.name;
          const bool numbered = current.starts_with(old_default) && current.size() > old_default.size() &&
                                std::all_of(current.begin() + static_cast<std::ptrdiff_t>(old_default.size()),
                                            current.end(), [](char c) { return c >= '0' && c <= '9'; });
          edited.func = *func;
          if (equals_ascii_ci(current, old_default) || numbered)
            edited.name = unique_value_caption(p, value_caption(*func, edited.source_col), at);
        }
        // Comes after the function, so an explicit name replaces the automatic caption.
        if (name) {
          const std::string_view trimmed = core::trim_white_space(*name);
          if (trimmed.empty()) return pivot_failure("The name isn't valid.");
          if (pivot::find_source_field(source.field_names, trimmed))
            return pivot_failure(std::string(kNameTaken));
          // The field's own caption is skipped, which allows a change of letter case alone.
          for (std::size_t i = 0; i < p.values.size(); ++i)
            if (i != at && equals_ascii_ci(p.values[i].name, trimmed))
              return pivot_failure(std::string(kNameTaken));
          edited.name = std::string(trimmed);
        }
        if (show_as) edited.show_as = *show_as;
        if (format != nullptr) {
          if (format->is_null() || (format->is_string() && format->as_string().empty())) {
            edited.number_format.reset();
          } else if (format->is_string() && format->as_string().size() <= 255) {
            edited.number_format = format->as_string();
          } else {
            return CommandError::invalid_params(id, "`numberFormat` is a format code or null");
          }
        }
        p.values[at] = edited;
        JsonValue out = JsonValue::object();
        out.set_ordered("name", edited.name);
        return out;
      });
}

// ---- calculated fields ----

namespace {

bool calculated_name_used(const model::PivotTable& p, std::string_view candidate) {
  return std::any_of(p.calculated_fields.begin(), p.calculated_fields.end(),
                     [&](const model::PivotCalcField& c) {
                       return equals_ascii_ci(c.name, core::trim_white_space(candidate));
                     });
}

// Changes nothing in the workbook: it asks the host for a dialog filled with a free name and a
// starting formula.
PivotHandlerResult open_calculated_field_dialog(Engine& engine, const JsonValue& args) {
  YXO_CMD_ASSIGN_OR_RETURN(const PivotLocation at, resolve_pivot(engine, args));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Sheet* sheet = doc->workbook->sheet(at.sheet);
  if (sheet == nullptr || at.index >= sheet->pivots.size()) return pivot_failure(std::string(kNoSuchPivot));
  const model::PivotTable& p = sheet->pivots[at.index];
  std::string proposed;
  // Takes the lowest number free among the calculated fields: with Field1 and Field3 present it
  // proposes Field2.
  for (std::uint64_t n = 1;; ++n) {
    proposed = "Field" + std::to_string(n);
    if (!calculated_name_used(p, proposed)) break;
  }
  JsonValue payload = JsonValue::object();
  payload.set_ordered("formula", "= 0");
  payload.set_ordered("name", proposed);
  payload.set_ordered("pivot", p.name);
  engine.push_host_request(HostRequest::open_dialog("pivotCalculatedField", std::move(payload)));
  return ok_null();
}

}  // namespace

// Adds, changes or deletes a calculated field, or opens the dialog when no name is passed. After
// an addition or change the whole set is compiled, and an error or a self-reference in this field
// refuses the command.
PivotHandlerResult pivot_calculated_field(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.calculatedField";
  const std::optional<std::string> raw_name = arg_str(args, "name");
  if (!raw_name) return open_calculated_field_dialog(engine, args);
  const std::string name(core::trim_white_space(*raw_name));
  std::size_t chars = 0;
  // Counts characters, not bytes, so a two-byte letter counts once; decode_utf8 moves `pos`
  // forward.
  for (std::size_t pos = 0; pos < name.size(); ++chars) core::decode_utf8(name, pos);
  if (chars == 0 || chars > 255)
    return CommandError::invalid_params(id, "`name` must be 1 to 255 characters");
  // The formula text is rewritten to placeholder names; a field named like
  // one could be confused with another field inside a formula.
  if (core::starts_with_ascii_ci(name, pivot::kCalcPlaceholderPrefix))
    return CommandError::invalid_params(id, "`" + name + "` is reserved; choose another name");
  const bool remove = arg_bool(args, "delete").value_or(false);
  const bool to_values = arg_bool(args, "values").value_or(true);
  std::optional<std::string> formula;
  if (const std::optional<std::string> f = arg_str(args, "formula")) {
    const std::string_view t = core::trim_white_space(*f);
    // Stores the formula with an equals sign: "Price*2" becomes "=Price*2".
    formula = t.starts_with('=') ? std::string(t) : "=" + std::string(t);
  }
  // Past this check a formula is present unless the field is being deleted, which is why the code
  // after the delete branch dereferences it without asking.
  if (!remove && !formula) return CommandError::invalid_params(id, "missing `formula`");
  return run_pivot_edit(
      engine, args, [&](model::PivotTable& p, const pivot::PivotSource& source) -> CommandResult<JsonValue> {
        auto it = std::find_if(p.calculated_fields.begin(), p.calculated_fields.end(),
                               [&](const model::PivotCalcField& c) { return equals_ascii_ci(c.name, name); });
        if (remove) {
          if (it == p.calculated_fields.end())
            return CommandError::invalid_params(id, "no calculated field `" + name + "`");
          // Copied before the erase, which destroys the entry but leaves value fields that refer
          // to it by this name; they are removed next.
          const std::string removed = it->name;
          p.calculated_fields.erase(it);
          std::erase_if(p.values,
                        [&](const model::PivotValue& v) { return equals_ascii_ci(v.source_col, removed); });
          JsonValue out = JsonValue::object();
          out.set_ordered("deleted", true);
          out.set_ordered("name", removed);
          return out;
        }
        if (pivot::find_source_field(source.field_names, name)) return pivot_failure(std::string(kNameTaken));
        // Has to be settled before push_back, which may invalidate `it`.
        const bool added = it == p.calculated_fields.end();
        std::string stored = name;
        // An existing field keeps its stored spelling: changing "margin" when "Margin" exists
        // updates and reports "Margin".
        if (!added) {
          it->formula = *formula;
          stored = it->name;
        } else {
          if (p.calculated_fields.size() >= pivot::kMaxCalcFields)
            return pivot_failure("A PivotTable can have at most 256 calculated fields.");
          p.calculated_fields.push_back(model::PivotCalcField{name, *formula});
        }
        // Compiled after the field is in the list, because the set is built from the table and has
        // to contain the new formula.
        const pivot::CalcFieldSet set = pivot::compile_calc_fields(p, source.field_names);
        const std::optional<std::size_t> compiled = set.find(stored);
        if (!compiled) return pivot_failure("There's no such calculated field.");
        if (const std::optional<std::string> error = set.error(*compiled))
          return CommandError::invalid_params(id, *error);
        if (set.refers_to_itself(*compiled))
          return CommandError::invalid_params(id, "`" + stored + "` refers to itself through its formula");
        // Just a new field is put into the values area. A changed one isn't, so a field the user
        // took out of values doesn't come back.
        if (added && to_values && first_named(p.values, stored) == p.values.end()) {
          YXO_CMD_TRY(place_field_in_area(id, p, source, stored, "values", model::PivotFunc::Sum,
                                          std::nullopt, std::nullopt));
        }
        JsonValue list = JsonValue::array();
        for (const model::PivotCalcField& c : p.calculated_fields) list.push_back(calculated_field_json(c));
        JsonValue out = JsonValue::object();
        out.set_ordered("calculatedFields", std::move(list));
        out.set_ordered("formula", *formula);
        out.set_ordered("name", stored);
        return out;
      });
}

}  // namespace tabloom::engine

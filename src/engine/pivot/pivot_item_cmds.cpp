// Field items (sort, date grouping, item filters, collapse) and the
// PivotTable-wide layout, totals, style and options commands.
#include <algorithm>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/pivot/internal/pivot_commands.h"
#include "engine/pivot/internal/pivot_frame.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "pivot/pivot_items.h"
#include "pivot/pivot_source.h"

namespace tabloom::engine {

using core::equals_ascii_ci;
using core::json::JsonValue;

namespace {

// Changes one stored PivotTable per command, by parsing the JSON arguments first and then running
// a callback inside an edit. Bad words such as an unknown order or layout are refused before the
// edit starts, while checks that need the table or its source run inside the callback. Sort,
// group, filter, collapse and layout share `run_pivot_edit`; grand totals and subtotals rewrite
// their arguments and pass through `pivot_layout`, and the options command drives `run_edit`
// itself. Item labels depend on a field's date grouping, so filter and collapse look that grouping
// up before building labels, and regrouping discards the collapsed ones.
CommandResult<model::PivotField*> find_axis_field(std::string_view command, model::PivotTable& p,
                                                  std::string_view name) {
  // Rows are searched before columns, ignoring ASCII case, and the first match wins. The returned
  // pointer reaches into the table's own vector, so callers change the stored field in place; it
  // goes stale once that vector grows or shrinks.
  for (std::vector<model::PivotField>* axis : {&p.rows, &p.columns})
    for (model::PivotField& f : *axis)
      if (equals_ascii_ci(f.source_col, name)) return &f;
  return CommandError::invalid_params(command,
                                      "`" + std::string(name) + "` isn't in the rows or columns area");
}

// Makes the same row-then-column search on a const table, but a field on neither axis counts as
// ungrouped instead of an error, because `pivot_filter` also accepts fields that sit outside both
// areas.
model::PivotDateGroup axis_group(const model::PivotTable& p, std::string_view name) {
  for (const std::vector<model::PivotField>* axis : {&p.rows, &p.columns})
    for (const model::PivotField& f : *axis)
      if (equals_ascii_ci(f.source_col, name)) return f.date_group;
  return model::PivotDateGroup::None;
}

// The pointer is borrowed from the active document, which keeps ownership, and is null when no
// document is active.
const model::Workbook* active_workbook(const Engine& engine) {
  const Document* doc = engine.active_document();
  return doc == nullptr ? nullptr : doc->workbook.get();
}

}  // namespace

// An omitted order means ascending. The word is lowercased before the comparison, so `Z-A` becomes
// `z-a` and gives Desc, while `random` is refused before any table is looked up.
PivotHandlerResult pivot_sort(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.sort";
  const std::optional<std::string> field = arg_str(args, "field");
  if (!field) return CommandError::invalid_params(id, "missing `field`");
  const std::string order = core::to_ascii_lower(arg_str(args, "order").value_or("asc"));
  model::PivotSort sort = model::PivotSort::Asc;
  if (order == "asc" || order == "ascending" || order == "a-z") {
    sort = model::PivotSort::Asc;
  } else if (order == "desc" || order == "descending" || order == "z-a") {
    sort = model::PivotSort::Desc;
  } else if (order == "none" || order == "manual" || order == "source") {
    sort = model::PivotSort::None;
  } else {
    return CommandError::invalid_params(id, "unknown order `" + order + "` (asc|desc|none)");
  }
  return run_pivot_edit(engine, args,
                        [&](model::PivotTable& p, const pivot::PivotSource&) -> CommandResult<JsonValue> {
                          YXO_CMD_ASSIGN_OR_RETURN(model::PivotField * f, find_axis_field(id, p, *field));
                          f->sort = sort;
                          // A stored item order is dropped for each accepted order, None included,
                          // so that it can't outlive the sort choice that replaces it.
                          f->item_order.clear();
                          return JsonValue::object();
                        });
}

// Sets the date grouping of a row or column field, by months when `by` is omitted. The source
// column is checked first and the axis field second, so a plain number column is refused before
// the table changes.
PivotHandlerResult pivot_group(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.group";
  const std::optional<std::string> field = arg_str(args, "field");
  if (!field) return CommandError::invalid_params(id, "missing `field`");
  const std::string by = arg_str(args, "by").value_or("months");
  const std::optional<model::PivotDateGroup> group = parse_date_group(by);
  if (!group)
    return CommandError::invalid_params(id,
                                        "unknown grouping `" + by + "` (years|quarters|months|days|none)");
  return run_pivot_edit(
      engine, args, [&](model::PivotTable& p, const pivot::PivotSource& source) -> CommandResult<JsonValue> {
        // Removing a grouping skips both source checks, so they don't stand in the way when the
        // column is gone from the source or no longer holds dates.
        if (*group != model::PivotDateGroup::None) {
          const std::optional<std::size_t> column = pivot::find_source_field(source.field_names, *field);
          if (!column)
            return CommandError::invalid_params(id, "no field `" + *field + "` in the source data");
          // Dates group by their calendar; plain numbers have none to group by.
          if (!source.dates[*column]) return pivot_failure("Cannot group that selection.");
        }
        // A date column of the source may still be on neither axis; this lookup refuses it then,
        // before anything is written.
        YXO_CMD_ASSIGN_OR_RETURN(model::PivotField * f, find_axis_field(id, p, *field));
        f->date_group = *group;
        // Collapsed items are stored as labels, and labels depend on the grouping. Those saved
        // under the old grouping would no longer name the same items.
        f->collapsed_items.clear();
        return JsonValue::object();
      });
}

namespace {

// A label the selection names: null is the empty item, a number the label
// its item shows under the column's format (so that 5 finds "5.00").
struct LabelSpec {
  // `read_selected` fills exactly one of the two members. `pivot_filter` tests this one first and
  // otherwise reads `number` without a test, so a spec with neither would break it.
  std::optional<std::string> text;
  std::optional<double> number;
};

// Has three outcomes: an error, an empty optional that means no restriction, or a list with at
// least one label. Callers must keep the last two apart, because an empty optional clears a
// selection.
CommandResult<std::optional<std::vector<LabelSpec>>> read_selected(const JsonValue& args) {
  constexpr std::string_view id = "pivot.filter";
  const JsonValue* v = args.is_object() ? args.find("selected") : nullptr;
  if (v == nullptr || v->is_null()) return std::optional<std::vector<LabelSpec>>();
  std::vector<LabelSpec> out;
  // A bare string is a list of one, so "East" and ["East"] select the same item.
  if (v->is_string()) {
    out.push_back(LabelSpec{v->as_string(), std::nullopt});
    return std::optional<std::vector<LabelSpec>>(std::move(out));
  }
  if (!v->is_array()) return CommandError::invalid_params(id, "`selected` is a list of item labels or null");
  // The count is tested before anything is copied. An empty list is refused next, since a filter
  // must keep an item; null is the way to lift it.
  if (v->items().size() > kMaxPivotLabels) return CommandError::invalid_params(id, "too many items");
  if (v->items().empty()) return pivot_failure("You must select at least one item.");
  for (const JsonValue& e : v->items()) {
    if (e.is_null()) {
      out.push_back(LabelSpec{std::string(pivot::kBlankItemLabel), std::nullopt});
    } else if (e.is_string()) {
      out.push_back(LabelSpec{e.as_string(), std::nullopt});
    } else if (e.is_number()) {
      // The number is kept as it is, because its label needs the column's format and grouping,
      // which are known only once the edit callback has the source.
      out.push_back(LabelSpec{std::nullopt, e.as_number().as_f64()});
    } else {
      // Other JSON values are matched by their serialized text, so true becomes the label "true".
      out.push_back(LabelSpec{core::json::to_string(e), std::nullopt});
    }
  }
  return std::optional<std::vector<LabelSpec>>(std::move(out));
}

}  // namespace

// Sets, replaces or lifts the item selection of one source field, which need not be in the rows or
// columns area. The reply carries the resolved field name instead of the text the caller typed.
PivotHandlerResult pivot_filter(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.filter";
  const std::optional<std::string> field = arg_str(args, "field");
  if (!field) return CommandError::invalid_params(id, "missing `field`");
  YXO_CMD_ASSIGN_OR_RETURN(const std::optional<std::vector<LabelSpec>> specs, read_selected(args));
  // The edit callback receives just the table and its source, while building labels also needs the
  // workbook.
  const model::Workbook* wb = active_workbook(engine);
  return run_pivot_edit(
      engine, args, [&](model::PivotTable& p, const pivot::PivotSource& source) -> CommandResult<JsonValue> {
        YXO_CMD_ASSIGN_OR_RETURN(const std::string name, resolve_source_field(id, source, *field));
        // `name` has already been resolved against this source, which is why the lookup is
        // dereferenced without a test. Later steps use it in place of the raw argument.
        const std::size_t column = *pivot::find_source_field(source.field_names, name);
        // Numbers and source items must be labelled under the same grouping, or a selected date
        // would not match the item it belongs to.
        const model::PivotDateGroup group = axis_group(p, name);
        // Left empty when the selection is null, which the steps below read as a request to lift
        // the filter.
        std::optional<std::vector<std::string>> labels;
        if (specs) {
          labels.emplace();
          for (const LabelSpec& s : *specs) {
            labels->push_back(s.text ? *s.text
                                     : pivot::pivot_item_label(*wb, core::Value::number(*s.number), group,
                                                               source.format_of(column)));
          }
          // A selection that keeps no item would show an empty report without a word.
          const std::vector<std::string> items =
              pivot::field_items(*wb, source, column, group, kMaxPivotLabels);
          // A list that reached the cap may be cut short, so finding no match in it proves nothing
          // and the test is skipped. Below the cap the list is taken as complete, and one matching
          // label is enough: ["East", "Nowhere"] passes if East exists.
          if (items.size() < kMaxPivotLabels) {
            const std::unordered_set<std::string> wanted(labels->begin(), labels->end());
            const bool any = std::any_of(items.begin(), items.end(),
                                         [&](const std::string& l) { return wanted.contains(l); });
            if (!any) return pivot_failure("The selection matches no item of " + name + ".");
          }
        }
        // An existing entry for the field is reused, so setting a filter twice replaces the
        // selection instead of adding a second entry.
        auto it = std::find_if(p.filters.begin(), p.filters.end(), [&](const model::PivotFilter& f) {
          return equals_ascii_ci(f.source_col, name);
        });
        if (it != p.filters.end()) {
          if (labels) {
            it->selected = std::move(labels);
          } else if (has_axis_field(p, name)) {
            // The field keeps its place in the report through its axis, so the entry has no
            // further use once the selection is lifted.
            p.filters.erase(it);
          } else {
            // Off both axes, this entry is what holds the field in the table. Just the selection
            // goes, and the field stays as an unrestricted filter.
            it->selected.reset();
          }
        } else if (labels) {
          // Reached when the field had no entry. A null selection for such a field changes nothing
          // and still succeeds.
          p.filters.push_back(model::PivotFilter{name, std::move(labels)});
        }
        JsonValue out = JsonValue::object();
        out.set_ordered("field", name);
        return out;
      });
}

// Collapses by default, and expands when `collapse` is false. Without an `items` array the command
// covers the whole field; with one it touches just the labels listed, so an empty array changes
// nothing.
PivotHandlerResult pivot_collapse(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.collapse";
  const std::optional<std::string> field = arg_str(args, "field");
  if (!field) return CommandError::invalid_params(id, "missing `field`");
  const bool collapse = arg_bool(args, "collapse").value_or(true);
  std::optional<std::vector<std::string>> items;
  if (const JsonValue* v = args.is_object() ? args.find("items") : nullptr; v != nullptr && v->is_array()) {
    items.emplace();
    // Entries past the cap are ignored without an error, as are entries that aren't strings.
    const std::size_t n = std::min(v->items().size(), kMaxPivotLabels);
    for (std::size_t i = 0; i < n; ++i)
      if (v->items()[i].is_string()) items->push_back(v->items()[i].as_string());
  }
  const model::Workbook* wb = active_workbook(engine);
  return run_pivot_edit(
      engine, args, [&](model::PivotTable& p, const pivot::PivotSource& source) -> CommandResult<JsonValue> {
        std::vector<std::string> labels;
        if (items) {
          labels = *items;
        } else if (const std::optional<std::size_t> c =
                       pivot::find_source_field(source.field_names, *field)) {
          // With no list given, labels are built from the source under the field's present
          // grouping, so they agree with the items of the report.
          labels = pivot::field_items(*wb, source, *c, axis_group(p, *field), kMaxPivotLabels);
        }
        YXO_CMD_ASSIGN_OR_RETURN(model::PivotField * f, find_axis_field(id, p, *field));
        // Compares without regard to ASCII case, so collapsing "east" when "East" is stored adds
        // no duplicate, and expanding "EAST" removes it.
        auto listed = [](const std::vector<std::string>& list, std::string_view label) {
          return std::any_of(list.begin(), list.end(),
                             [&](const std::string& l) { return equals_ascii_ci(l, label); });
        };
        if (collapse) {
          // Labels are appended up to the cap, and those beyond it are dropped quietly. The reply
          // lists what was really stored.
          for (const std::string& l : labels)
            if (!listed(f->collapsed_items, l) && f->collapsed_items.size() < kMaxPivotLabels)
              f->collapsed_items.push_back(l);
        } else if (!items) {
          // Expanding the whole field empties the list outright, which also removes labels that
          // the source no longer has.
          f->collapsed_items.clear();
        } else {
          std::erase_if(f->collapsed_items, [&](const std::string& l) { return listed(labels, l); });
        }
        JsonValue collapsed = JsonValue::array();
        for (const std::string& l : f->collapsed_items) collapsed.push_back(l);
        JsonValue out = JsonValue::object();
        out.set_ordered("collapsed", std::move(collapsed));
        return out;
      });
}

// ---- layout, totals, style, options ----

PivotHandlerResult pivot_layout(Engine& engine, const JsonValue& args) {
  constexpr std::string_view id = "pivot.layout";
  // An empty optional means the argument wasn't given, and the stored setting then stays as it is.
  // Parsing finishes before the edit, so a bad value leaves the table untouched.
  std::optional<model::PivotLayout> layout;
  if (const std::optional<std::string> l = arg_str(args, "layout")) {
    const std::string t = core::to_ascii_lower(*l);
    if (t == "compact") {
      layout = model::PivotLayout::Compact;
    } else if (t == "outline") {
      layout = model::PivotLayout::Outline;
    } else if (t == "tabular") {
      layout = model::PivotLayout::Tabular;
    } else {
      return CommandError::invalid_params(id, "unknown layout `" + t + "` (compact|outline|tabular)");
    }
  }
  std::optional<bool> subtotals;
  std::optional<bool> subtotals_top;
  if (const JsonValue* v = args.is_object() ? args.find("subtotals") : nullptr) {
    // A boolean switches subtotals on or off and says nothing of their position, so true keeps the
    // stored one. Values that are neither boolean nor string are ignored.
    if (v->is_bool()) {
      subtotals = v->as_bool();
    } else if (v->is_string()) {
      const std::string t = core::to_ascii_lower(v->as_string());
      if (t == "top") {
        subtotals = true;
        subtotals_top = true;
      } else if (t == "bottom") {
        subtotals = true;
        subtotals_top = false;
      } else if (t == "none" || t == "off") {
        subtotals = false;
      } else {
        return CommandError::invalid_params(id, "unknown subtotals `" + t + "` (top|bottom|none)");
      }
    }
  }
  const std::optional<std::string> style = arg_str(args, "style");
  // The limit counts bytes, not characters; a name of exactly 64 bytes passes.
  if (style && style->size() > 64) return CommandError::invalid_params(id, "style name too long");
  const std::optional<bool> rows = arg_bool(args, "grandTotalsRows");
  const std::optional<bool> cols = arg_bool(args, "grandTotalsCols");
  const std::optional<bool> headers = arg_bool(args, "showHeaders");
  return run_pivot_edit(engine, args,
                        [&](model::PivotTable& p, const pivot::PivotSource&) -> CommandResult<JsonValue> {
                          if (layout) {
                            p.layout = *layout;
                            // This must run before the explicit subtotals setting below. A request
                            // for tabular with subtotals "top" first gets false here and then
                            // true, so the explicit choice wins; tabular alone ends with subtotals
                            // at the bottom.
                            if (*layout == model::PivotLayout::Tabular) p.subtotals_top = false;
                          }
                          if (subtotals) p.subtotals = *subtotals;
                          if (subtotals_top) p.subtotals_top = *subtotals_top;
                          if (style) p.style = *style;
                          if (rows) p.grand_totals_rows = *rows;
                          if (cols) p.grand_totals_cols = *cols;
                          if (headers) p.show_headers = *headers;
                          JsonValue out = JsonValue::object();
                          out.set_ordered("layout", pivot_layout_name(p.layout));
                          return out;
                        });
}

// Translates a mode into the two flags that `pivot_layout` reads: `rows` gives rows true and
// columns false. Without a mode, `rows` and `cols` are taken separately, and one that is missing
// isn't added to the request.
PivotHandlerResult pivot_grand_totals(Engine& engine, const JsonValue& args) {
  std::optional<bool> rows;
  std::optional<bool> cols;
  if (const std::optional<std::string> m = arg_str(args, "mode")) {
    const std::string t = core::to_ascii_lower(*m);
    if (t == "off") {
      rows = false, cols = false;
    } else if (t == "on") {
      rows = true, cols = true;
    } else if (t == "rows") {
      rows = true, cols = false;
    } else if (t == "columns" || t == "cols") {
      rows = false, cols = true;
    } else {
      return CommandError::invalid_params("pivot.grandTotals",
                                          "unknown mode `" + t + "` (off|on|rows|columns)");
    }
  } else {
    rows = arg_bool(args, "rows");
    cols = arg_bool(args, "cols");
  }
  // A copy is extended because the arguments that pick the PivotTable must travel along. Layout or
  // style arguments in the same request take effect too.
  JsonValue next = args.is_object() ? args : JsonValue::object();
  if (rows) next.set_ordered("grandTotalsRows", *rows);
  if (cols) next.set_ordered("grandTotalsCols", *cols);
  return pivot_layout(engine, next);
}

PivotHandlerResult pivot_subtotals(Engine& engine, const JsonValue& args) {
  JsonValue next = args.is_object() ? args : JsonValue::object();
  // A missing mode means "top". The word isn't checked here; `pivot_layout` refuses unknown ones.
  next.set_ordered("subtotals", arg_str(args, "mode").value_or("top"));
  return pivot_layout(engine, next);
}

// Uses `run_edit` directly, and so makes its own location and protection checks.
PivotHandlerResult pivot_options(Engine& engine, const JsonValue& args) {
  const std::optional<bool> enable = arg_bool(args, "enableShowDetails");
  if (!enable)
    return CommandError::invalid_params("pivot.options", "provide `enableShowDetails` as true or false");
  YXO_CMD_ASSIGN_OR_RETURN(const PivotLocation at, resolve_pivot(engine, args));
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  std::string name;
  // Captures `name` by reference, so it must be called after `name` has been filled in, either by
  // the early return or by the edit.
  auto result = [&] {
    JsonValue out = JsonValue::object();
    out.set_ordered("enableShowDetails", *enable);
    out.set_ordered("pivot", name);
    return out;
  };
  if (const model::Sheet* sheet = doc->workbook->sheet(at.sheet);
      sheet != nullptr && at.index < sheet->pivots.size()) {
    name = sheet->pivots[at.index].name;
    // A flag that already has the requested value returns before an edit is started.
    if (sheet->pivots[at.index].enable_show_details == *enable) return result();
  }
  YXO_CMD_TRY(run_edit(engine, [&](EditContext& ctx) -> CommandResult<JsonValue> {
    YXO_CMD_ASSIGN_OR_RETURN(model::Sheet * sheet, sheet_mut_checked(ctx.workbook, at.sheet));
    // The location is a pair of indexes, so it's tested again against the sheet that the edit
    // works on.
    if (at.index >= sheet->pivots.size()) return pivot_failure(std::string(kNoSuchPivot));
    // A PivotTable on a protected sheet is as locked as its cells.
    if (sheet->is_protected())
      return pivot_failure("The cell or chart you're trying to change is on a protected sheet.");
    sheet->pivots[at.index].enable_show_details = *enable;
    name = sheet->pivots[at.index].name;
    // The protection test was made just above, with a message suited to PivotTables.
    ctx.skip_protection_check = true;
    return JsonValue();
  }));
  return result();
}

}  // namespace tabloom::engine

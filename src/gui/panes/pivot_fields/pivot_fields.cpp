// The PivotTable Fields pane's model, menus and commands.
#include "gui/panes/pivot_fields/internal/pivot_fields.h"

#include <algorithm>
#include <map>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/refusal_text.h"
#include "gui/state/internal/user_messages.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Turns the answer of "pivot.fields" into a PivotPaneModel, and turns ticks, drops and menu picks
// on the pane into engine commands. Data comes in through pivot_pane_model(), which keeps the last
// answer and has read_pivot_pane() parse it leniently: parts of the wrong type are passed over.
// The builders below run nothing; they return a PivotAction with a label, a command name and its
// params. run_pivot_action() is the step that runs one and shows a failure. The kept model is read
// anew once the document, its revision or the pivot's name differs.
std::string pivot_item_name(const JsonValue& e) {
  if (e.is_string()) return e.as_string();
  if (!e.is_object()) return {};
  for (const char* key : {"name", "field", "sourceCol"}) {
    if (const JsonValue* v = e.find(key); v != nullptr && v->is_string()) return v->as_string();
  }
  return {};
}

// Looks inside the nested "pivot" object first and at the top level second, so both shapes of
// answer are read. A nested value that is not an array does not end the search; null means neither
// place has one.
const JsonValue* pivot_area_array(const JsonValue& d, std::string_view key) {
  if (const JsonValue* p = d.find("pivot"); p != nullptr && p->is_object()) {
    if (const JsonValue* a = p->find(key); a != nullptr && a->is_array()) return a;
  }
  const JsonValue* a = d.find(key);
  return a != nullptr && a->is_array() ? a : nullptr;
}

// Takes string values only, so a param of another type has to be set on the returned object
// afterwards, as pivot_show_details() does.
JsonValue pivot_params(const std::string& pivot, std::initializer_list<std::pair<const char*, std::string>> more) {
  JsonValue p = JsonValue::object();
  p.set("pivot", pivot);
  for (const auto& [k, v] : more) p.set(k, v);
  return p;
}

// A divider is a default-built action, not a type of its own, so code that walks a menu has to
// tell it apart before running an entry.
PivotAction pivot_separator() { return {}; }

}  // namespace

// Always returns the four areas, even for an answer that is not an object, so callers can index
// them without checking the count.
PivotPaneModel read_pivot_pane(const JsonValue& d) {
  PivotPaneModel m;
  // The order is a rule: the code below reaches columns as areas[1], rows as areas[2] and values
  // as areas[3].
  m.areas = {{"filters", "Filters", {}}, {"columns", "Columns", {}}, {"rows", "Rows", {}}, {"values", "Values", {}}};
  if (!d.is_object()) return m;
  if (const JsonValue* fields = d.find("fields"); fields != nullptr && fields->is_array()) {
    for (const JsonValue& f : fields->items()) {
      PivotFieldRow row;
      // A malformed entry still takes a blank row, which keeps row numbers in step with the
      // positions in "fields".
      if (!f.is_object()) {
        m.fields.push_back(row);
        continue;
      }
      if (const JsonValue* n = f.find("name"); n != nullptr && n->is_string()) row.name = n->as_string();
      if (const JsonValue* a = f.find("areas"); a != nullptr && a->is_array())
        row.ticked = std::any_of(a->items().begin(), a->items().end(), [](const JsonValue& v) { return v.is_string(); });
      if (const JsonValue* n = f.find("numeric"); n != nullptr && n->is_bool()) row.numeric = n->as_bool();
      if (const JsonValue* s = f.find("samples"); s != nullptr && s->is_array()) {
        // Joins the string samples with a comma: "East", 7, "West" gives "East, West", since the
        // number is skipped.
        for (const JsonValue& v : s->items()) {
          if (v.is_string()) row.samples += (row.samples.empty() ? "" : ", ") + v.as_string();
        }
      }
      m.fields.push_back(std::move(row));
    }
  }
  if (const JsonValue* e = d.find("enableShowDetails"); e != nullptr && e->is_bool()) m.enable_show_details = e->as_bool();
  for (PivotArea& area : m.areas) {
    if (const JsonValue* a = pivot_area_array(d, area.key)) {
      for (const JsonValue& e : a->items()) {
        std::string name = pivot_item_name(e);
        // Entries without a usable name are dropped here, before the positions below are counted.
        if (!name.empty()) area.items.push_back(std::move(name));
      }
    }
  }
  // With two or more value fields the pane shows an extra entry that stands for the values
  // themselves. It sits among the columns unless "valuesOnRows" is true. With a single value field
  // no such entry is added.
  if (m.areas[3].items.size() >= 2) {
    const JsonValue* on_rows = d.find("valuesOnRows");
    PivotArea& axis = on_rows != nullptr && on_rows->is_bool() && on_rows->as_bool() ? m.areas[2] : m.areas[1];
    // Without a usable "valuesPosition" the entry goes last. A given position is held to the
    // list's length so that the insert stays in range: with two row fields, 0 puts it first and 5
    // becomes 2, the end.
    std::size_t at = axis.items.size();
    if (const JsonValue* pos = d.find("valuesPosition");
        pos != nullptr && pos->is_number() && pos->as_number().kind == core::json::Number::Kind::U64)
      at = std::min<std::size_t>(pos->as_number().u, axis.items.size());
    axis.items.insert(axis.items.begin() + static_cast<std::ptrdiff_t>(at), std::string(kPivotValuesEntry));
  }
  return m;
}

namespace {

// The last answer together with what it was asked for. A failed query is kept too, with ok false,
// so it is not sent again on each call while nothing has changed.
struct PivotPaneCache {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  std::string pivot;
  bool ok = false;
  PivotPaneModel model;
};

}  // namespace

// Null when no document is active or the query failed. The pointer leads into the one shared cache
// entry, so a later call for another pivot or a newer revision replaces what it points to; use it
// at once and don't keep it.
const PivotPaneModel* pivot_pane_model(AppCommands& commands, const engine::Engine& engine, const std::string& pivot) {
  static std::optional<PivotPaneCache> cache;
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return nullptr;
  // There is room for one pivot, so callers that alternate between two pivots run the command on
  // each switch.
  if (!cache || cache->document != doc->id || cache->revision != doc->revision || cache->pivot != pivot) {
    JsonValue p = JsonValue::object();
    p.set("pivot", pivot);
    core::Result<JsonValue> r = commands.run_engine_command("pivot.fields", std::move(p));
    cache = PivotPaneCache{doc->id, doc->revision, pivot, r.ok(), r.ok() ? read_pivot_pane(r.value()) : PivotPaneModel{}};
  }
  return cache->ok ? &cache->model : nullptr;
}

// Builds the menu in the order it is shown: moves, divider, the area's own commands, divider,
// removal. A field in "rows" gets three moves, two sorts, four groupings and Remove Field.
std::vector<PivotAction> pivot_item_menu(const std::string& pivot, std::string_view area, const std::string& item) {
  static const std::pair<const char*, const char*> kMoves[] = {{"rows", "Move to Row Labels"},
                                                               {"columns", "Move to Column Labels"},
                                                               {"filters", "Move to Report Filter"},
                                                               {"values", "Move to Values"}};
  const bool values_entry = item == kPivotValuesEntry;
  std::vector<PivotAction> out;
  for (const auto& [to, label] : kMoves) {
    if (to == area) continue;
    // The values entry is no real field and can only swap between rows and columns. Starting from
    // "columns", its whole menu is "Move to Row Labels".
    if (values_entry && std::string_view(to) != "rows" && std::string_view(to) != "columns") continue;
    out.push_back({label, "pivot.moveField", pivot_params(pivot, {{"field", item}, {"from", std::string(area)}, {"to", to}})});
  }
  // Summaries, sorting, grouping and removal all need a real field, so the values entry stops
  // here.
  if (values_entry) return out;
  out.push_back(pivot_separator());
  if (area == "values") {
    // The first element spells out std::pair because the bare brace pairs after it take their type
    // from it; the loops below rely on the same.
    for (const auto& [func, label] : {std::pair{"sum", "Summarize by Sum"}, {"count", "Summarize by Count"},
                                      {"average", "Summarize by Average"}, {"max", "Summarize by Max"},
                                      {"min", "Summarize by Min"}})
      out.push_back({label, "pivot.valueSettings", pivot_params(pivot, {{"field", item}, {"func", func}})});
    for (const auto& [show, label] : {std::pair{"normal", "Show as No Calculation"},
                                      {"percentOfGrandTotal", "Show as % of Grand Total"},
                                      {"runningTotal", "Show as Running Total"}, {"rank", "Show as Rank"}})
      out.push_back({label, "pivot.valueSettings", pivot_params(pivot, {{"field", item}, {"showAs", show}})});
  } else {
    for (const auto& [order, label] : {std::pair{"asc", "Sort A to Z"}, {"desc", "Sort Z to A"}})
      out.push_back({label, "pivot.sort", pivot_params(pivot, {{"field", item}, {"order", order}})});
    for (const auto& [by, label] : {std::pair{"years", "Group by Years"}, {"quarters", "Group by Quarters"},
                                    {"months", "Group by Months"}, {"none", "Ungroup"}})
      out.push_back({label, "pivot.group", pivot_params(pivot, {{"field", item}, {"by", by}})});
  }
  out.push_back(pivot_separator());
  out.push_back({"Remove Field", "pivot.removeField", pivot_params(pivot, {{"field", item}, {"area", std::string(area)}})});
  return out;
}

// `ticked` is the state asked for, not the present one. Ticking sends a numeric field to "values"
// and another to "rows". Unticking names no area, unlike Remove Field in pivot_item_menu(), which
// names the one it was opened on.
PivotAction pivot_field_toggle(const std::string& pivot, const PivotFieldRow& row, bool ticked) {
  if (ticked)
    return {row.name, "pivot.addField", pivot_params(pivot, {{"field", row.name}, {"area", row.numeric ? "values" : "rows"}})};
  return {row.name, "pivot.removeField", pivot_params(pivot, {{"field", row.name}})};
}

// None means the drop changes nothing or is not allowed, and there is nothing to run. A missing
// `from` marks a field that comes from no area, so it is added and not moved.
std::optional<PivotAction> pivot_drop(const std::string& pivot, const std::string& field,
                                      std::optional<std::string_view> from, std::string_view to) {
  if (from && *from == to) return std::nullopt;
  if (!from) return PivotAction{field, "pivot.addField", pivot_params(pivot, {{"field", field}, {"area", std::string(to)}})};
  // The same limit as in pivot_item_menu(): the values entry belongs on rows or columns, so
  // dropping it on "filters" does nothing.
  if (field == kPivotValuesEntry && to != "rows" && to != "columns") return std::nullopt;
  return PivotAction{field, "pivot.moveField",
                     pivot_params(pivot, {{"field", field}, {"from", std::string(*from)}, {"to", std::string(to)}})};
}

PivotAction pivot_refresh(const std::string& pivot) { return {"Refresh", "pivot.refresh", pivot_params(pivot, {})}; }

PivotAction pivot_calculated_field(const std::string& pivot) {
  return {"Calculated Field\xE2\x80\xA6", "pivot.calculatedField", pivot_params(pivot, {})};
}

std::vector<PivotAction> pivot_layout_entries(const std::string& pivot) {
  std::vector<PivotAction> out;
  for (const auto& [label, value] : {std::pair{"Compact", "compact"}, {"Outline", "outline"}, {"Tabular", "tabular"}})
    out.push_back({label, "pivot.layout", pivot_params(pivot, {{"layout", value}})});
  return out;
}

PivotAction pivot_show_details(const std::string& pivot, bool on) {
  JsonValue p = pivot_params(pivot, {});
  // Set as a JSON bool; read_pivot_pane() ignores the flag in any other type.
  p.set("enableShowDetails", on);
  return {"Enable Show Details", "pivot.options", std::move(p)};
}

// The failure is both shown in a message box and returned, so a caller can react to it without
// telling the user again.
core::Result<JsonValue> run_pivot_action(AppCommands& commands, UserMessages& messages, const PivotAction& action) {
  core::Result<JsonValue> r = with_error_text(commands.run_action(action.command, action.params));
  if (!r.ok()) messages.message_box = MessageBox{"PivotTable", user_error_text(r.error())};
  return r;
}

}  // namespace tabloom::gui

// The Sort dialog's levels and OK.
#include "gui/dialogs/sort/internal/state.h"

#include "core/addr.h"
#include "engine/engine.h"
#include "engine/selection.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "gui/app/internal/app.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

JsonValue new_sort_level(std::string_view column) {
  JsonValue level = JsonValue::object();
  level.set("column", std::string(column));
  level.set("order", "asc");
  return level;
}

void drop_sort_member(JsonValue& object, std::string_view key) {
  std::erase_if(object.members(), [&](const JsonValue::Member& m) { return m.first == key; });
}

// The range `data.sort` works on when the dialog sends the one it holds, or
// none: the table at the active cell (without its totals row), the region
// around a single active cell, else the selection within the used range.
std::optional<core::RangeRef> sort_range(const engine::Document& doc, const model::Sheet& sheet,
                                         std::string_view given) {
  if (!given.empty()) {
    if (const std::size_t bang = given.rfind('!'); bang != std::string_view::npos) given.remove_prefix(bang + 1);
    return core::RangeRef::parse_a1(given);
  }
  const core::CellRef active = doc.selection.active;
  if (const model::Table* table = sheet.table_at(active.row, active.col)) {
    if (const std::optional<core::RangeRef> data = table->data_range()) return core::RangeRef{table->range.start, data->end};
    return table->range;
  }
  const core::RangeRef primary = doc.selection.primary_range();
  if (primary.is_single_cell()) return engine::current_region(sheet, active.row, active.col);
  const std::optional<core::RangeRef> used = sheet.used_range();
  if (!used) return core::RangeRef::from_cell(active);
  return primary.intersection(*used).value_or(primary);
}

}  // namespace

std::vector<SortColumn> sort_columns(const GuiApp& app, const DialogState& d) {
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return {};
  const std::optional<core::RangeRef> range = sort_range(*doc, *sheet, tool_text(d, "range"));
  if (!range || range->end.col < range->start.col ||
      range->end.col - range->start.col >= kMaxSortColumnsListed) {
    return {};
  }
  std::vector<SortColumn> out;
  for (std::uint32_t col = range->start.col; col <= range->end.col; ++col) {
    out.push_back(SortColumn{core::column_letters(col), model::display_text(*doc->workbook, *sheet, range->start.row, col)});
  }
  return out;
}

core::Status open_sort_dialog(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  JsonValue values = JsonValue::object();
  values.set("header", true);
  JsonValue levels = JsonValue::array();
  levels.push_back(new_sort_level("A"));
  values.set("levels", std::move(levels));
  if (params.is_object()) {
    for (const char* key : {"header", "levels", "range"}) {
      if (const JsonValue* v = params.find(key)) values.set(key, *v);
    }
  }
  app.dialog = DialogState::custom(row.id, row.title, values);
  // The first level starts on the range's first column, not on a column the
  // sort would refuse as outside its range.
  if (params.is_object() && params.find("levels") != nullptr) return core::ok_status();
  if (const std::vector<SortColumn> columns = sort_columns(app, *app.dialog); !columns.empty()) {
    JsonValue first = JsonValue::array();
    first.push_back(new_sort_level(columns.front().letters));
    app.dialog->values.set("levels", std::move(first));
  }
  return core::ok_status();
}

const std::vector<SortChoice>& sort_by_choices() {
  static const std::vector<SortChoice> choices = {
      {"values", "Cell Values"}, {"cellColor", "Cell Color"}, {"fontColor", "Font Color"}};
  return choices;
}

std::string_view sort_by_label(std::string_view by) {
  if (by == "cellColor") return "Cell Color";
  if (by == "fontColor") return "Font Color";
  return "Cell Values";
}

std::vector<CustomListChoice> custom_list_choices(const std::vector<std::vector<std::string>>& lists) {
  std::vector<CustomListChoice> out = {{std::nullopt, "Cell Values", {}}};
  for (std::size_t i = 0; i < lists.size(); ++i) {
    std::string hover;
    for (const std::string& entry : lists[i]) hover += (hover.empty() ? "" : ", ") + entry;
    out.push_back({i + 1, "Custom List " + std::to_string(i + 1), std::move(hover)});
  }
  return out;
}

std::vector<JsonValue> sort_levels(const DialogState& d) {
  const JsonValue* levels = d.values.find("levels");
  if (levels == nullptr || !levels->is_array()) return {};
  return levels->items();
}

void set_sort_levels(DialogState& d, std::vector<JsonValue> levels) {
  JsonValue array = JsonValue::array();
  for (JsonValue& level : levels) array.push_back(std::move(level));
  d.values.set("levels", std::move(array));
}

void normalise_sort_level(JsonValue& level, std::size_t custom_list_count) {
  if (!level.is_object()) level = JsonValue::object();
  const JsonValue* column = level.find("column");
  std::string text = column != nullptr && column->is_string() ? column->as_string() : std::string("A");
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  level.set("column", text);
  const JsonValue* by = level.find("by");
  const std::string basis(sort_by_label(by != nullptr && by->is_string() ? std::string_view(by->as_string()) : ""));
  std::string by_value = "values";
  for (const SortChoice& c : sort_by_choices()) {
    if (c.label == basis) by_value = c.value;
  }
  level.set("by", by_value);
  bool keep_list = false;
  if (const JsonValue* list = level.find("customList"); list != nullptr && list->is_number() && by_value == "values") {
    const double n = list->as_number().as_f64();
    keep_list = n >= 1 && n <= static_cast<double>(custom_list_count) && n == static_cast<double>(static_cast<long>(n));
  }
  if (!keep_list) drop_sort_member(level, "customList");
  const JsonValue* order = level.find("order");
  level.set("order", order != nullptr && order->is_string() && order->as_string() == "desc" ? "desc" : "asc");
}

void add_sort_level(DialogState& d) {
  std::vector<JsonValue> levels = sort_levels(d);
  levels.push_back(new_sort_level("B"));
  set_sort_levels(d, std::move(levels));
}

bool delete_sort_level(DialogState& d, std::size_t index) {
  std::vector<JsonValue> levels = sort_levels(d);
  if (levels.size() <= 1 || index >= levels.size()) return false;
  levels.erase(levels.begin() + static_cast<std::ptrdiff_t>(index));
  set_sort_levels(d, std::move(levels));
  return true;
}

core::Result<JsonValue> sort_ok(GuiApp& app, DialogState& d) {
  std::vector<JsonValue> levels = sort_levels(d);
  for (JsonValue& level : levels) normalise_sort_level(level, app.engine.prefs.custom_lists.size());
  JsonValue keys = JsonValue::array();
  for (const JsonValue& level : levels) keys.push_back(level);
  JsonValue p = JsonValue::object();
  p.set("header", tool_flag(d, "header", true));
  p.set("keys", std::move(keys));
  if (const std::string range = tool_text(d, "range"); !range.empty()) p.set("range", range);
  return run_tool_command(app, d, "data.sort", std::move(p));
}

core::Result<JsonValue> confirm_sort_dialog(GuiApp& app) { return confirm_tool_dialog(app, sort_ok); }

}  // namespace tabloom::gui

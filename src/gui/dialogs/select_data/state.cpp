// Select Data's opening and its changes.
#include "gui/dialogs/select_data/internal/state.h"

#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/internal/params.h"
#include "gui/views/internal/view_registry.h"
#include "model/chart.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// A series name as the legend shows it: a quoted literal without its
// quotes, a reference to one cell as that cell's text.
std::string series_name(const model::Workbook& wb, const std::optional<std::string>& name) {
  if (!name) return {};
  std::string n = *name;
  if (!n.empty() && n.front() == '=') n.erase(0, 1);
  if (n.size() >= 2 && n.front() == '"' && n.back() == '"') return n.substr(1, n.size() - 2);
  const std::size_t bang = n.rfind('!');
  if (bang == std::string::npos) return n;
  std::string sheet_name = n.substr(0, bang);
  if (sheet_name.size() >= 2 && sheet_name.front() == '\'' && sheet_name.back() == '\'') {
    std::string unquoted;
    for (std::size_t i = 1; i + 1 < sheet_name.size(); ++i) {
      if (sheet_name[i] == '\'' && sheet_name[i + 1] == '\'') ++i;
      unquoted.push_back(sheet_name[i]);
    }
    sheet_name = std::move(unquoted);
  }
  const std::optional<core::CellRef> cell = core::CellRef::parse_a1(std::string_view(n).substr(bang + 1));
  if (!cell) return n;
  for (const auto& sheet : wb.sheets) {
    if (sheet->name == sheet_name) return sheet->value_at(cell->row, cell->col).to_text();
  }
  return n;
}

std::string text_of(const JsonValue& values, std::string_view key) { return text_param(values, key).value_or(""); }

}  // namespace

core::Status open_select_data(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  const JsonValue* id = params.is_object() ? params.find("chart") : nullptr;
  const engine::Document* doc = app.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  const model::Chart* chart = nullptr;
  if (id != nullptr && id->is_number() && sheet != nullptr) {
    const double want = id->as_number().as_f64();
    for (const model::Chart& c : sheet->charts) {
      if (static_cast<double>(c.id) == want) chart = &c;
    }
  }
  if (chart == nullptr) {
    app.messages.message_box = MessageBox{"Select Data", "Select a chart first."};
    return core::ok_status();
  }
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.values.set("chart", *id);
  const std::string range = chart->source ? "=" + *chart->source : std::string();
  std::string categories;
  if (!chart->series.empty() && chart->series.front().categories) categories = "=" + *chart->series.front().categories;
  d.values.set("range", range);
  d.values.set("range0", range);
  d.values.set("categories", categories);
  d.values.set("categories0", categories);
  JsonValue names = JsonValue::array();
  for (const model::Series& s : chart->series) names.push_back(series_name(*doc->workbook, s.name));
  d.values.set("names", std::move(names));
  d.values.set("remove", JsonValue::array());
  d.values.set("showHiddenData", chart->show_hidden_data);
  d.values.set("showHiddenData0", chart->show_hidden_data);
  app.dialog = std::move(d);
  return core::ok_status();
}

std::string series_caption(const JsonValue& values, std::size_t index) {
  const JsonValue* names = values.find("names");
  std::string name;
  if (names != nullptr && names->is_array() && index < names->items().size() && names->items()[index].is_string())
    name = names->items()[index].as_string();
  return name.empty() ? "Series" + std::to_string(index + 1) : name;
}

std::optional<JsonValue> select_data_changes(const JsonValue& v) {
  JsonValue p = JsonValue::object();
  const JsonValue* chart = v.find("chart");
  p.set("chart", chart != nullptr ? *chart : JsonValue());
  const std::string range = text_of(v, "range");
  const bool range_changed = range != text_of(v, "range0");
  // The command reads plain range texts; the "=" is the dialog's.
  auto bare = [](std::string t) { return !t.empty() && t.front() == '=' ? t.substr(1) : t; };
  if (range_changed) {
    p.set("range", bare(range));
  } else if (const JsonValue* remove = v.find("remove"); remove != nullptr && remove->is_array() &&
                                                          !remove->items().empty()) {
    p.set("removeSeries", *remove);
  }
  const std::string categories = text_of(v, "categories");
  if (categories != text_of(v, "categories0") || (range_changed && !categories.empty()))
    p.set("categories", bare(categories));
  const JsonValue* hidden = v.find("showHiddenData");
  const JsonValue* hidden0 = v.find("showHiddenData0");
  if ((hidden == nullptr) != (hidden0 == nullptr) || (hidden != nullptr && !(*hidden == *hidden0)))
    p.set("showHiddenData", hidden != nullptr && hidden->is_bool() && hidden->as_bool());
  if (p.members().size() == 1) return std::nullopt;
  return p;
}

}  // namespace tabloom::gui

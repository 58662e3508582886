// The Insert Chart dialog's choices and OK.
#include "gui/dialogs/insert_chart/internal/state.h"

#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/internal/app.h"
#include "gui/internal/control_methods.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

std::string chart_member_text(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.is_object() ? object.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

}  // namespace

const std::vector<ChartChoice>& all_chart_choices() {
  static const std::vector<ChartChoice> choices = {
      {"column", "", "Clustered Column"},   {"column", "stacked", "Stacked Column"},
      {"column", "stacked100", "100% Stacked Column"},
      {"bar", "", "Clustered Bar"},         {"bar", "stacked", "Stacked Bar"},
      {"bar", "stacked100", "100% Stacked Bar"},
      {"line", "", "Line"},                 {"line", "markers", "Line with Markers"},
      {"line", "stacked", "Stacked Line"},  {"pie", "", "Pie"},
      {"doughnut", "", "Doughnut"},         {"area", "", "Area"},
      {"area", "stacked", "Stacked Area"},  {"scatter", "", "Scatter"},
      {"scatter", "lines", "Scatter with Lines"},
      {"radar", "", "Radar"},               {"histogram", "", "Histogram"},
      {"waterfall", "", "Waterfall"},       {"funnel", "", "Funnel"},
      {"combo", "", "Combo"},
  };
  return choices;
}

std::vector<ChartChoice> chart_choices(const DialogState& d) {
  if (d.tab == "All Charts") return all_chart_choices();
  std::vector<ChartChoice> out;
  if (!d.result || !d.result->is_array()) return out;
  for (const JsonValue& e : d.result->items())
    out.push_back({chart_member_text(e, "type"), chart_member_text(e, "subtype"), chart_member_text(e, "label")});
  return out;
}

void select_chart_choice(DialogState& d, std::size_t i) {
  const std::vector<ChartChoice> choices = chart_choices(d);
  if (i >= choices.size()) return;
  d.list_index = i;
  d.values.set("type", choices[i].type);
  d.values.set("subtype", choices[i].subtype);
}

void switch_chart_tab(DialogState& d, const std::string& tab) {
  d.tab = tab;
  d.list_index = 0;
  erase_tool_value(d, "type");
  erase_tool_value(d, "subtype");
  select_chart_choice(d, 0);
}

core::Status open_insert_chart_dialog(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  core::Result<JsonValue> recommended = app.execute_tracking_clipboard("insert.chartRecommendations", JsonValue::object());
  if (!recommended.ok()) return core::make_error(user_error_text(recommended.error()));
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.result = recommended.value();
  std::string tab = "Recommended Charts";
  if (params.is_object()) {
    if (const JsonValue* t = params.find("tab"); t != nullptr && t->is_string() && t->as_string() == "All Charts")
      tab = "All Charts";
  }
  switch_chart_tab(d, tab);
  app.dialog = std::move(d);
  return core::ok_status();
}

core::Result<JsonValue> insert_chart_ok(GuiApp& app, DialogState& d) {
  JsonValue p = JsonValue::object();
  const JsonValue* type = d.values.find("type");
  const JsonValue* subtype = d.values.find("subtype");
  p.set("type", type != nullptr ? *type : JsonValue());
  if (subtype != nullptr && subtype->is_string() && !subtype->as_string().empty()) p.set("subtype", *subtype);
  core::Result<JsonValue> r = run_tool_command(app, d, "insert.chart", std::move(p));
  if (!r.ok()) return r;
  app.selected_chart.reset();
  if (const JsonValue* chart = r.value().is_object() ? r.value().find("chart") : nullptr;
      chart != nullptr && chart->is_number() && chart->as_number().kind == core::json::Number::Kind::U64)
    app.selected_chart = static_cast<std::uint32_t>(chart->as_number().u);
  return r;
}

core::Result<JsonValue> confirm_insert_chart_dialog(GuiApp& app) { return confirm_tool_dialog(app, insert_chart_ok); }

}  // namespace tabloom::gui

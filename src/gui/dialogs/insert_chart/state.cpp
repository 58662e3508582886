// The Insert Chart dialog's choices and OK.
#include "gui/dialogs/insert_chart/internal/state.h"

#include <algorithm>
#include <optional>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "gui/internal/refusal_text.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/internal/app_commands.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// Empty text when `object` isn't an object, the key is missing or its value isn't a string, so an
// incomplete recommendation still yields a list entry.
std::string chart_member_text(const JsonValue& object, std::string_view key) {
  const JsonValue* v = object.is_object() ? object.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

}  // namespace

// Built once and shared. The position in this list is the index that `select_chart_choice` takes,
// and an empty subtype means the type's basic form, which `insert_chart_params` leaves out of the
// command.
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

// Both lists come out in the same form, so selecting and painting needn't know which tab is
// current. A dialog without a result array has an empty recommended list.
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
  InsertChartDialog* chart = d.typed<InsertChartDialog>();
  // Checked before anything is written, so the highlighted index and the model's type and subtype
  // change together or not at all.
  if (chart == nullptr || i >= choices.size()) return;
  d.list_index = i;
  chart->type = choices[i].type;
  chart->subtype = choices[i].subtype;
}

void switch_chart_tab(DialogState& d, const std::string& tab) {
  d.tab = tab;
  d.list_index = 0;
  // Cleared before selecting, because selecting does nothing on an empty tab: without this, OK
  // would still insert the choice made on the tab just left.
  if (InsertChartDialog* chart = d.typed<InsertChartDialog>()) *chart = InsertChartDialog{};
  select_chart_choice(d, 0);
}

// The dialog is built completely before it goes into the context, so a refused recommendation
// leaves whatever dialog was open there untouched.
core::Status open_insert_chart_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  engine::CommandResult<JsonValue> recommended =
      ctx.commands.run_action("insert.chartRecommendations", JsonValue::object());
  if (!recommended.ok()) return core::make_error(user_error_text(recommended.error()));
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.model = std::make_unique<InsertChartDialog>();
  // Has to be set before `switch_chart_tab`, which reads the recommendations from it to select the
  // first one.
  d.result = recommended.value();
  // Any `tab` parameter other than exactly "All Charts" opens on the recommendations.
  std::string tab = "Recommended Charts";
  if (params.is_object()) {
    if (const JsonValue* t = params.find("tab"); t != nullptr && t->is_string() && t->as_string() == "All Charts")
      tab = "All Charts";
  }
  switch_chart_tab(d, tab);
  ctx.dialog = std::move(d);
  return core::ok_status();
}

namespace {

// What OK sends for the dialog's choice.
JsonValue insert_chart_params(const DialogState& d) {
  JsonValue p = JsonValue::object();
  const InsertChartDialog* chart = d.typed<InsertChartDialog>();
  p.set("type", chart != nullptr && chart->type ? JsonValue(*chart->type) : JsonValue());
  if (chart != nullptr && chart->subtype && !chart->subtype->empty()) p.set("subtype", *chart->subtype);
  return p;
}

// Everything the preview is remade for. The parameters are compared as their JSON text, so
// switching from a plain to a stacked column changes the key, while repainting doesn't.
struct ChartPreviewKey {
  std::uint64_t document = 0;
  std::uint64_t revision = 0;
  std::vector<core::RangeRef> selection;
  std::string params;
  bool operator==(const ChartPreviewKey&) const = default;
};

}  // namespace

// Keeps one preview, the latest, for the whole program. Cloning the engine and running a command
// is too much work for every frame, so it happens only when the key differs.
std::shared_ptr<const ChartPreview> insert_chart_preview(const engine::Engine& engine, const DialogState& d) {
  static std::optional<ChartPreviewKey> kept_key;
  static std::shared_ptr<const ChartPreview> kept;
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return nullptr;
  JsonValue params = insert_chart_params(d);
  ChartPreviewKey key{doc->id, doc->revision, doc->selection.ranges, core::json::to_string(params)};
  if (kept_key == key) return kept;
  // Stored before the work starts, with the old preview dropped, so a failure is remembered too:
  // later frames with the same key return null at once instead of trying again.
  kept_key = key;
  kept.reset();
  engine::Engine copy = engine.clone();
  // Cuts the copy off from the application's progress sink, so making a preview doesn't show up as
  // a running command.
  copy.progress.reset();
  core::Result<JsonValue> made = engine::execute(copy, "insert.chart", std::move(params));
  // The answer names the new chart by its object id.
  const JsonValue* id = made.ok() && made.value().is_object() ? made.value().find("chart") : nullptr;
  const engine::Document* shown = copy.active_document();
  if (id == nullptr || !id->is_number() || id->as_number().kind != core::json::Number::Kind::U64 || shown == nullptr)
    return nullptr;
  const std::size_t sheet = shown->workbook->active_sheet;
  const model::Sheet* s = shown->workbook->active();
  if (s == nullptr) return nullptr;
  // Searched by id rather than taken as the last chart, so nothing depends on where the command
  // puts it in the list.
  const auto chart = std::find_if(s->charts.begin(), s->charts.end(),
                                  [&](const model::Chart& c) { return c.id == id->as_number().u; });
  if (chart == s->charts.end()) return nullptr;
  auto preview = std::make_shared<ChartPreview>();
  // Shares ownership of the copy's workbook, which must outlive `copy`, destroyed when this
  // function returns.
  preview->workbook = shown->workbook;
  preview->sheet = sheet;
  preview->chart = *chart;
  preview->resolved = chart::resolve_chart(*shown->workbook, sheet, preview->chart);
  kept = std::move(preview);
  return kept;
}

// Types not named here, such as column, histogram, waterfall and combo, get the general chart
// icon.
Icon chart_family_icon(std::string_view type) {
  if (type == "line" || type == "area" || type == "radar") return Icon::LineChart;
  if (type == "pie" || type == "doughnut") return Icon::PieChart;
  if (type == "scatter") return Icon::Scatter;
  if (type == "bar" || type == "funnel") return Icon::ChartType;
  return Icon::Chart;
}

// On failure the chart selection stays as it was. On success the old one is cleared first, so an
// answer without a usable chart id leaves no chart selected rather than an earlier one.
core::Result<JsonValue> insert_chart_ok(const DialogContext& ctx, DialogState& d) {
  core::Result<JsonValue> r = run_tool_command(ctx, d, "insert.chart", insert_chart_params(d));
  if (!r.ok()) return r;
  ctx.sheet_view.selected_chart.reset();
  if (const JsonValue* chart = r.value().is_object() ? r.value().find("chart") : nullptr;
      chart != nullptr && chart->is_number() && chart->as_number().kind == core::json::Number::Kind::U64)
    ctx.sheet_view.selected_chart = static_cast<std::uint32_t>(chart->as_number().u);
  return r;
}

core::Result<JsonValue> confirm_insert_chart_dialog(const DialogContext& ctx) {
  return confirm_tool_dialog(ctx, insert_chart_ok);
}

}  // namespace tabloom::gui

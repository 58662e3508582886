// The Data Analysis dialog: tools, forms, starting values and the run.
#include "gui/dialogs/analysis/internal/state.h"

#include "engine/engine.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

constexpr std::string_view kOccupied = "already holds data";

DialogField analysis_field(FieldKind kind, const char* key, const char* label, std::vector<ChoiceOption> options = {}) {
  return make_field(kind, key, label, std::move(options));
}

std::vector<ChoiceOption> analysis_grouped_by() { return {{"columns", "Columns"}, {"rows", "Rows"}}; }

std::string analysis_param_of(const JsonValue& params, std::string_view key) {
  const JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string();
}

void analysis_random_fields(std::vector<DialogField>& out, const JsonValue& params) {
  using K = FieldKind;
  const std::string dist = analysis_param_of(params, "distribution");
  const bool patterned = dist == "patterned";
  out.push_back(analysis_field(K::Text, "variables", "Number of Variables:"));
  if (!patterned) out.push_back(analysis_field(K::Text, "count", "Number of Random Numbers:"));
  out.push_back(analysis_field(K::Choice, "distribution", "Distribution:",
                      {{"uniform", "Uniform"}, {"normal", "Normal"}, {"bernoulli", "Bernoulli"},
                       {"binomial", "Binomial"}, {"poisson", "Poisson"}, {"patterned", "Patterned"},
                       {"discrete", "Discrete"}}));
  if (dist == "normal") {
    out.push_back(analysis_field(K::Text, "mean", "Mean:"));
    out.push_back(analysis_field(K::Text, "standardDeviation", "Standard deviation:"));
  } else if (dist == "bernoulli") {
    out.push_back(analysis_field(K::Text, "p", "p Value:"));
  } else if (dist == "binomial") {
    out.push_back(analysis_field(K::Text, "p", "p Value:"));
    out.push_back(analysis_field(K::Text, "trials", "Number of trials:"));
  } else if (dist == "poisson") {
    out.push_back(analysis_field(K::Text, "lambda", "Lambda:"));
  } else if (patterned) {
    out.push_back(analysis_field(K::Note, "",
                        "Each number is repeated, then the whole sequence; together they set how many values are "
                        "written."));
    out.push_back(analysis_field(K::Text, "from", "From:"));
    out.push_back(analysis_field(K::Text, "to", "To:"));
    out.push_back(analysis_field(K::Text, "step", "In steps of:"));
    out.push_back(analysis_field(K::Text, "repeatEach", "Repeating each number (times):"));
    out.push_back(analysis_field(K::Text, "repeatSequence", "Repeating each sequence (times):"));
  } else if (dist == "discrete") {
    out.push_back(analysis_field(K::Reference, "valueRange", "Value and Probability Input Range:"));
  } else {
    out.push_back(analysis_field(K::Text, "from", "Between:"));
    out.push_back(analysis_field(K::Text, "to", "And:"));
  }
  if (!patterned) out.push_back(analysis_field(K::Text, "seed", "Random Seed (blank for a new sequence):"));
}

}  // namespace

std::span<const AnalysisTool> analysis_tools() { return engine::kAnalysisTools; }

bool is_analysis_tool(std::string_view id) {
  for (const AnalysisTool& t : analysis_tools()) {
    if (t.id == id) return true;
  }
  return false;
}

std::vector<DialogField> analysis_tool_form_fields(std::string_view tool, const JsonValue& params) {
  using K = FieldKind;
  std::vector<DialogField> out;
  const DialogField input = analysis_field(K::Reference, "range", "Input Range:");
  const DialogField labels = analysis_field(K::Check, "labels", "Labels in first row");
  const DialogField alpha = analysis_field(K::Text, "alpha", "Alpha:");
  const DialogField by = analysis_field(K::Choice, "groupedBy", "Grouped By:", analysis_grouped_by());
  const DialogField range1 = analysis_field(K::Reference, "range1", "Variable 1 Range:");
  const DialogField range2 = analysis_field(K::Reference, "range2", "Variable 2 Range:");
  const DialogField difference = analysis_field(K::Text, "hypothesizedDifference", "Hypothesized Mean Difference:");
  if (tool == "descriptive") {
    out = {input, by, labels, analysis_field(K::Check, "summary", "Summary statistics"),
           analysis_field(K::Text, "confidence", "Confidence Level for Mean (%), blank for none:"),
           analysis_field(K::Text, "kthLargest", "Kth Largest (blank for none):"),
           analysis_field(K::Text, "kthSmallest", "Kth Smallest (blank for none):")};
  } else if (tool == "histogram") {
    out = {input, analysis_field(K::Reference, "bins", "Bin Range (blank for automatic bins):"), labels,
           analysis_field(K::Check, "pareto", "Pareto (sorted histogram)"),
           analysis_field(K::Check, "cumulative", "Cumulative Percentage")};
  } else if (tool == "correlation" || tool == "covariance" || tool == "rankPercentile") {
    out = {input, by, labels};
  } else if (tool == "anovaSingle") {
    out = {input, by, labels, alpha};
  } else if (tool == "anovaTwoFactorWithout") {
    out = {input, analysis_field(K::Check, "labels", "Labels in first row and first column"), alpha};
  } else if (tool == "anovaTwoFactorWith") {
    out = {analysis_field(K::Note, "", "The input range holds column labels in its first row and sample labels in its first column."),
           input, analysis_field(K::Text, "rowsPerSample", "Rows per sample:"), alpha};
  } else if (tool == "regression") {
    out = {analysis_field(K::Reference, "inputY", "Input Y Range:"), analysis_field(K::Reference, "inputX", "Input X Range:"), labels,
           analysis_field(K::Check, "constantZero", "Constant is Zero"), analysis_field(K::Text, "confidence", "Confidence Level (%):"),
           analysis_field(K::Check, "residuals", "Residuals"), analysis_field(K::Check, "standardizedResiduals", "Standardized Residuals"),
           analysis_field(K::Check, "normalProbability", "Normal Probability")};
  } else if (tool == "movingAverage") {
    out = {input, labels, analysis_field(K::Text, "interval", "Interval:"), analysis_field(K::Check, "standardErrors", "Standard Errors")};
  } else if (tool == "exponentialSmoothing") {
    out = {input, labels, analysis_field(K::Text, "damping", "Damping factor:"),
           analysis_field(K::Check, "standardErrors", "Standard Errors")};
  } else if (tool == "fourierAnalysis") {
    out = {input, labels, analysis_field(K::Check, "inverse", "Inverse")};
  } else if (tool == "fTest") {
    out = {range1, range2, labels, alpha};
  } else if (tool == "zTest") {
    out = {range1, range2, difference, analysis_field(K::Text, "variance1", "Variable 1 Variance (known):"),
           analysis_field(K::Text, "variance2", "Variable 2 Variance (known):"), labels, alpha};
  } else if (tool == "tTestPaired" || tool == "tTestEqual" || tool == "tTestUnequal") {
    out = {range1, range2, difference, labels, alpha};
  } else if (tool == "sampling") {
    out = {input, labels, analysis_field(K::Choice, "method", "Sampling Method:", {{"periodic", "Periodic"}, {"random", "Random"}})};
    if (analysis_param_of(params, "method") == "random") {
      out.push_back(analysis_field(K::Text, "samples", "Number of Samples:"));
      out.push_back(analysis_field(K::Text, "seed", "Random Seed (blank for a new sequence):"));
    } else {
      out.push_back(analysis_field(K::Text, "period", "Period:"));
    }
  } else if (tool == "randomNumberGeneration") {
    analysis_random_fields(out, params);
  }
  return out;
}

JsonValue analysis_tool_default_params(const std::string& s, std::string_view tool) {
  JsonValue p = JsonValue::object();
  const bool regression = tool == "regression";
  const std::pair<const char*, JsonValue> defaults[] = {
      {"tool", JsonValue(std::string(tool))},
      {"range", JsonValue(s)},
      {"inputY", JsonValue(regression ? s : std::string())},
      {"inputX", JsonValue("")},
      {"range1", JsonValue(s)},
      {"range2", JsonValue("")},
      {"bins", JsonValue("")},
      {"groupedBy", JsonValue("columns")},
      {"labels", JsonValue(false)},
      {"summary", JsonValue(true)},
      {"confidence", JsonValue(regression ? "95" : "")},
      {"kthLargest", JsonValue("")},
      {"kthSmallest", JsonValue("")},
      {"interval", JsonValue("3")},
      {"damping", JsonValue("0.3")},
      {"alpha", JsonValue("0.05")},
      {"hypothesizedDifference", JsonValue("0")},
      {"rowsPerSample", JsonValue("")},
      {"variance1", JsonValue("")},
      {"variance2", JsonValue("")},
      {"inverse", JsonValue(false)},
      {"outputTo", JsonValue("newSheet")},
      {"output", JsonValue("")},
      {"newSheet", JsonValue("")},
      {"variables", JsonValue("1")},
      {"count", JsonValue("")},
      {"distribution", JsonValue("uniform")},
      {"from", JsonValue("0")},
      {"to", JsonValue("1")},
      {"mean", JsonValue("0")},
      {"standardDeviation", JsonValue("1")},
      {"p", JsonValue("0.5")},
      {"trials", JsonValue("10")},
      {"lambda", JsonValue("1")},
      {"step", JsonValue("1")},
      {"repeatEach", JsonValue("1")},
      {"repeatSequence", JsonValue("1")},
      {"valueRange", JsonValue("")},
      {"seed", JsonValue("")},
      {"method", JsonValue("periodic")},
      {"period", JsonValue("")},
      {"samples", JsonValue("")},
  };
  for (const auto& [key, value] : defaults) p.set(key, value);
  return p;
}

std::string analysis_selection_text(const GuiApp& app) {
  const engine::Document* doc = app.engine.active_document();
  if (doc == nullptr || doc->selection.ranges.empty()) return {};
  return doc->selection.ranges.back().to_a1();
}

core::Status open_analysis_dialog(GuiApp& app, const ViewRow& row, const JsonValue& params) {
  JsonValue values = JsonValue::object();
  values.set("tool", "");
  std::string pick;
  if (params.is_object()) {
    if (const JsonValue* t = params.find("tool"); t != nullptr && t->is_string()) pick = t->as_string();
  }
  values.set("pick", pick);
  DialogState d = DialogState::custom(row.id, row.title, values);
  if (is_analysis_tool(pick)) d.values = analysis_tool_default_params(analysis_selection_text(app), pick);
  app.dialog = std::move(d);
  return core::ok_status();
}

bool choose_analysis_tool(GuiApp& app, DialogState& d) {
  const std::string pick = tool_text(d, "pick");
  if (!is_analysis_tool(pick)) return false;
  d.values = analysis_tool_default_params(analysis_selection_text(app), pick);
  return true;
}

core::Result<JsonValue> analysis_run(GuiApp& app, DialogState& d) {
  JsonValue p = d.values;
  std::erase_if(p.members(), [](const JsonValue::Member& m) { return m.first == "askOverwrite" || m.first == "pick"; });
  // A Replace allows the run it answered, never a later one.
  erase_tool_value(d, "overwrite");
  // The tool runs on a worker; a refusal because the output holds data asks first.
  core::Result<JsonValue> started =
      start_long_run(app, d, "data.analysisToolPak", std::move(p),
                     [](GuiApp& app, DialogState* dialog, const core::Result<JsonValue>& r) {
                       if (r.ok()) return false;
                       if (dialog != nullptr && r.error().find(kOccupied) != std::string::npos) {
                         dialog->values.set("askOverwrite", true);
                       } else {
                         app.messages.message_box =
                             MessageBox{dialog != nullptr ? dialog->title : std::string("Data Analysis"),
                                        user_error_text(r.error())};
                       }
                       return true;
                     });
  if (!started.ok()) app.messages.message_box = MessageBox{d.title, user_error_text(started.error())};
  return started;
}

core::Result<JsonValue> analysis_replace(GuiApp& app, DialogState& d) {
  erase_tool_value(d, "askOverwrite");
  d.values.set("overwrite", true);
  return analysis_run(app, d);
}

core::Result<JsonValue> confirm_analysis_dialog(GuiApp& app) {
  if (!app.dialog) return core::make_error("no dialog is open");
  DialogState& d = *app.dialog;
  if (tool_flag(d, "askOverwrite", false)) return confirm_tool_dialog(app, analysis_replace);
  if (!is_analysis_tool(tool_text(d, "tool"))) {
    if (!choose_analysis_tool(app, d)) return core::make_error("Choose an analysis tool first.");
    return JsonValue();
  }
  return confirm_tool_dialog(app, analysis_run);
}

}  // namespace tabloom::gui

// The Data Analysis dialog without the toolkit: the tool list, each tool's
// form as data, the starting values, and the run with its overwrite
// question.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/result.h"
#include "engine/analysis/tools.h"
#include "gui/views/internal/dialog_model.h"

namespace tabloom::engine {
class Engine;
}

namespace tabloom::gui {

struct DialogContext;
struct DialogField;
struct DialogFrame;
struct DialogState;
struct ViewRow;

// A chosen tool's form, under the names `data.analysisToolPak` takes: every
// tool's values, of which its form shows some. The numbers are kept as
// typed; the check boxes below the defaults are none until first ticked.
// The input ranges and how they are read.
struct AnalysisInputs {
  std::string range;
  std::string input_y;
  std::string input_x;
  std::string range1;
  std::string range2;
  std::string bins;
  std::string grouped_by = "columns";
  bool labels = false;
  template <typename V>
  void visit(V&& v) {
    v("range", range);
    v("inputY", input_y);
    v("inputX", input_x);
    v("range1", range1);
    v("range2", range2);
    v("bins", bins);
    v("groupedBy", grouped_by);
    v("labels", labels);
  }
};

// The statistics tools' settings.
struct AnalysisSettings {
  bool summary = true;
  std::string confidence;
  std::string kth_largest;
  std::string kth_smallest;
  std::string interval = "3";
  std::string damping = "0.3";
  std::string alpha = "0.05";
  std::string hypothesized_difference = "0";
  std::string rows_per_sample;
  std::string variance1;
  std::string variance2;
  bool inverse = false;
  template <typename V>
  void visit(V&& v) {
    v("summary", summary);
    v("confidence", confidence);
    v("kthLargest", kth_largest);
    v("kthSmallest", kth_smallest);
    v("interval", interval);
    v("damping", damping);
    v("alpha", alpha);
    v("hypothesizedDifference", hypothesized_difference);
    v("rowsPerSample", rows_per_sample);
    v("variance1", variance1);
    v("variance2", variance2);
    v("inverse", inverse);
  }
};

// Where the results go.
struct AnalysisOutput {
  std::string output_to = "newSheet";  // "range" or "newSheet"
  std::string output;
  std::string new_sheet;
  template <typename V>
  void visit(V&& v) {
    v("outputTo", output_to);
    v("output", output);
    v("newSheet", new_sheet);
  }
};

// Random Number Generation's settings.
struct RandomNumberSettings {
  std::string variables = "1";
  std::string count;
  std::string distribution = "uniform";
  std::string from = "0";
  std::string to = "1";
  std::string mean = "0";
  std::string standard_deviation = "1";
  std::string p = "0.5";
  std::string trials = "10";
  std::string lambda = "1";
  std::string step = "1";
  std::string repeat_each = "1";
  std::string repeat_sequence = "1";
  std::string value_range;
  std::string seed;
  template <typename V>
  void visit(V&& v) {
    v("variables", variables);
    v("count", count);
    v("distribution", distribution);
    v("from", from);
    v("to", to);
    v("mean", mean);
    v("standardDeviation", standard_deviation);
    v("p", p);
    v("trials", trials);
    v("lambda", lambda);
    v("step", step);
    v("repeatEach", repeat_each);
    v("repeatSequence", repeat_sequence);
    v("valueRange", value_range);
    v("seed", seed);
  }
};

// Sampling's method and its size.
struct SamplingSettings {
  std::string method = "periodic";
  std::string period;
  std::string samples;
  template <typename V>
  void visit(V&& v) {
    v("method", method);
    v("period", period);
    v("samples", samples);
  }
};

// The check boxes without a default: none until first ticked.
struct AnalysisChecks {
  std::optional<bool> pareto;
  std::optional<bool> cumulative;
  std::optional<bool> constant_zero;
  std::optional<bool> residuals;
  std::optional<bool> standardized_residuals;
  std::optional<bool> normal_probability;
  std::optional<bool> standard_errors;
  template <typename V>
  void visit(V&& v) {
    v("pareto", pareto);
    v("cumulative", cumulative);
    v("constantZero", constant_zero);
    v("residuals", residuals);
    v("standardizedResiduals", standardized_residuals);
    v("normalProbability", normal_probability);
    v("standardErrors", standard_errors);
  }
};

struct AnalysisToolForm {
  AnalysisInputs inputs;
  AnalysisSettings settings;
  AnalysisOutput output;
  RandomNumberSettings random;
  SamplingSettings sampling;
  AnalysisChecks checks;
  template <typename V>
  void visit(V&& v) {
    inputs.visit(v);
    settings.visit(v);
    output.visit(v);
    random.visit(v);
    sampling.visit(v);
    checks.visit(v);
  }
};

// The Data Analysis dialog's state: the list with its highlighted tool
// (`pick`) until a tool is chosen, then that tool's form; `askOverwrite`
// while the question is shown, `overwrite` for the one run a Replace allows.
struct AnalysisDialog final : DialogModelOf<AnalysisDialog> {
  std::string tool;
  std::optional<std::string> pick;
  std::optional<AnalysisToolForm> form;
  std::optional<bool> ask_overwrite;
  std::optional<bool> overwrite;
  template <typename V>
  void visit(V&& v) {
    v("tool", tool);
    v("pick", pick);
    if (form) form->visit(v);
    v("askOverwrite", ask_overwrite);
    v("overwrite", overwrite);
  }
};
// The Data Analysis dialog's state when `dialog` is that dialog.
AnalysisDialog* analysis_dialog_of(DialogState& dialog);
const AnalysisDialog* analysis_dialog_of(const DialogState& dialog);

core::Status open_analysis_dialog(const DialogContext& ctx, const ViewRow& row, const core::json::JsonValue& params);
// OK from the control channel: in the list, choose the highlighted tool; in
// a form, run it; at the overwrite question, Replace.
core::Result<core::json::JsonValue> confirm_analysis_dialog(const DialogContext& ctx);

using engine::AnalysisTool;
// The engine's tools, in the order its list shows them.
std::span<const AnalysisTool> analysis_tools();
bool is_analysis_tool(std::string_view id);

// The tool's fields in screen order (some depend on `distribution` and `method`).
std::vector<DialogField> analysis_tool_form_fields(std::string_view tool, const AnalysisToolForm& form);
// The values of a freshly chosen tool over the selection text.
AnalysisToolForm analysis_tool_defaults(const std::string& selection, std::string_view tool);
// The active document's primary range without "$"; empty without one.
std::string analysis_selection_text(const engine::Engine& engine);

// Chooses the highlighted tool: its form with the starting values.
bool choose_analysis_tool(const engine::Engine& engine, DialogState& dialog);
// Runs the tool. An output that holds data asks first (every run: a
// Replace allows that one run only); other failures are shown under the
// dialog's title. The dialog may close only on success.
core::Result<core::json::JsonValue> analysis_run(const DialogContext& ctx, DialogState& dialog);
// "Replace" at the question: runs once with `overwrite`.
core::Result<core::json::JsonValue> analysis_replace(const DialogContext& ctx, DialogState& dialog);

}  // namespace tabloom::gui

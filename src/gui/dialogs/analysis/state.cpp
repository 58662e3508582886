// The Data Analysis dialog: tools, forms, starting values and the run.
#include "gui/dialogs/analysis/internal/state.h"

#include <memory>
#include <utility>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/internal/refusal_text.h"
#include "gui/state/internal/user_messages.h"
#include "gui/dialogs/data_tools/internal/data_tools.h"
#include "gui/dialogs/host/internal/long_run.h"
#include "gui/views/internal/dialog_context.h"
#include "gui/views/internal/dialog_state.h"
#include "gui/views/internal/view_registry.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// analysis_run searches a failed run's message for this text to tell an occupied output range from
// other errors. It is a plain substring match, so the wording has to stay part of that message: if
// the two drift apart, the refusal appears as an ordinary message box and the offer to replace is
// not made.
constexpr std::string_view kOccupied = "already holds data";

// The options come in by value and are moved on, so a braced list written at the call is not
// copied again on its way to make_field.
DialogField analysis_field(FieldKind kind, const char* key, const char* label, std::vector<ChoiceOption> options = {}) {
  return make_field(kind, key, label, std::move(options));
}

std::vector<ChoiceOption> analysis_grouped_by() { return {{"columns", "Columns"}, {"rows", "Rows"}}; }

// The questions depend on the distribution held in the form, so the list has to be built again
// after that choice changes. With poisson the result is variables, count, distribution, lambda and
// seed, in that order.
void analysis_random_fields(std::vector<DialogField>& out, const AnalysisToolForm& form) {
  using K = FieldKind;
  const std::string& dist = form.random.distribution;
  // A patterned series follows entirely from its bounds, step and repeats, so neither a count nor
  // a seed is asked for.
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
    // From 1 to 3 in steps of 1, with each number and the sequence repeated twice, gives 1 1 2 2 3
    // 3 1 1 2 2 3 3, which is 12 values. That product is what stands in for the missing count
    // field.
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
    // Uniform lands here, and so does a name not matched above, an empty one included. The keys
    // from and to are shared with the patterned form under other labels.
    out.push_back(analysis_field(K::Text, "from", "Between:"));
    out.push_back(analysis_field(K::Text, "to", "And:"));
  }
  if (!patterned) out.push_back(analysis_field(K::Text, "seed", "Random Seed (blank for a new sequence):"));
}

}  // namespace

// The engine's own table is seen through a span, not copied. A tool added there passes
// is_analysis_tool at once, but its form stays empty until analysis_tool_form_fields gets a branch
// for it.
std::span<const AnalysisTool> analysis_tools() { return engine::kAnalysisTools; }

// An exact, case-sensitive match. confirm_analysis_dialog also uses it to tell the two stages of
// the dialog apart: a tool that is not in the table means the list is still showing.
bool is_analysis_tool(std::string_view id) {
  for (const AnalysisTool& t : analysis_tools()) {
    if (t.id == id) return true;
  }
  return false;
}

// Builds the list afresh on each call and reads the form in just two cases, where an earlier
// answer changes what is asked next: the sampling method and the random distribution. An id
// without a branch gives an empty list.
std::vector<DialogField> analysis_tool_form_fields(std::string_view tool, const AnalysisToolForm& form) {
  using K = FieldKind;
  std::vector<DialogField> out;
  // Fields that several tools share are made once and copied into the lists below, so a key keeps
  // one meaning from tool to tool.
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
    // Here the first column carries names as well, so the common labels key gets wording that
    // covers both edges.
    out = {input, analysis_field(K::Check, "labels", "Labels in first row and first column"), alpha};
  } else if (tool == "anovaTwoFactorWith") {
    // No labels box is offered, because the note already requires labels along both edges of the
    // range.
    out = {analysis_field(K::Note, "", "The input range holds column labels in its first row and sample labels in its first column."),
           input, analysis_field(K::Text, "rowsPerSample", "Rows per sample:"), alpha};
  } else if (tool == "regression") {
    // Regression keeps its data under inputY and inputX, not under range, which is why
    // analysis_tool_defaults treats it separately.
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
    // A z-test works from variances known beforehand, so it asks for them. The t-tests in the next
    // branch estimate theirs from the samples and share one form.
    out = {range1, range2, difference, analysis_field(K::Text, "variance1", "Variable 1 Variance (known):"),
           analysis_field(K::Text, "variance2", "Variable 2 Variance (known):"), labels, alpha};
  } else if (tool == "tTestPaired" || tool == "tTestEqual" || tool == "tTestUnequal") {
    out = {range1, range2, difference, labels, alpha};
  } else if (tool == "sampling") {
    out = {input, labels, analysis_field(K::Choice, "method", "Sampling Method:", {{"periodic", "Periodic"}, {"random", "Random"}})};
    // Any method other than random, an empty one included, gets the period field. A seed has a use
    // only where samples are drawn by chance.
    if (form.sampling.method == "random") {
      out.push_back(analysis_field(K::Text, "samples", "Number of Samples:"));
      out.push_back(analysis_field(K::Text, "seed", "Random Seed (blank for a new sequence):"));
    } else {
      out.push_back(analysis_field(K::Text, "period", "Period:"));
    }
  } else if (tool == "randomNumberGeneration") {
    analysis_random_fields(out, form);
  }
  return out;
}

// Fills the first input with the selection s and leaves the second for the user. With B2:B20
// selected, a t-test starts with range1 at B2:B20 and range2 as the form type leaves it. Both
// range and range1 are set whichever the tool shows, so just regression needs a case of its own.
// An empty s gives blank inputs.
AnalysisToolForm analysis_tool_defaults(const std::string& s, std::string_view tool) {
  AnalysisToolForm form;
  const bool regression = tool == "regression";
  form.inputs.range = form.inputs.range1 = s;
  if (regression) {
    form.inputs.input_y = s;
    form.settings.confidence = "95";
  }
  return form;
}

// With several areas selected the last one in the list counts: A1:A5 followed by C1:C5 gives
// C1:C5. Without a document or a selection the text is empty, and the form then starts blank.
std::string analysis_selection_text(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || doc->selection.ranges.empty()) return {};
  return doc->selection.ranges.back().to_a1();
}

// The callers below take a null result to mean that the open dialog is of another kind.
AnalysisDialog* analysis_dialog_of(DialogState& dialog) { return dialog.typed<AnalysisDialog>(); }
const AnalysisDialog* analysis_dialog_of(const DialogState& dialog) { return dialog.typed<AnalysisDialog>(); }

namespace {

// The list gives way to the tool's form with its starting values.
void choose_tool(AnalysisDialog& analysis, const std::string& selection, const std::string& tool) {
  // Starting from a fresh value drops the pick, the overwrite state and the answers typed so far.
  // The tool argument must not refer to a string inside analysis, as this line would clear it
  // before the next one reads it.
  analysis = AnalysisDialog{};
  analysis.tool = tool;
  analysis.form = analysis_tool_defaults(selection, tool);
}

}  // namespace

// An object with a string under "tool" can open the dialog straight at that tool's form. Other
// params open the list, and an unknown name is no error: it merely stays in pick, where the next
// OK will turn it down.
core::Status open_analysis_dialog(const DialogContext& ctx, const ViewRow& row, const JsonValue& params) {
  AnalysisDialog analysis;
  std::string pick;
  if (params.is_object()) {
    if (const JsonValue* t = params.find("tool"); t != nullptr && t->is_string()) pick = t->as_string();
  }
  analysis.pick = pick;
  if (is_analysis_tool(pick)) choose_tool(analysis, analysis_selection_text(ctx.engine), pick);
  // The values object stays empty because this dialog keeps its state in the typed model, from
  // which analysis_run takes the parameters.
  DialogState d = DialogState::custom(row.id, row.title, JsonValue::object());
  d.model = std::make_unique<AnalysisDialog>(std::move(analysis));
  ctx.dialog = std::move(d);
  return core::ok_status();
}

// Moves the dialog from the list to the picked tool's form. The selection is read at this moment,
// not when the dialog opened. On false nothing has changed.
bool choose_analysis_tool(const engine::Engine& engine, DialogState& d) {
  AnalysisDialog* analysis = analysis_dialog_of(d);
  if (analysis == nullptr) return false;
  // This has to be a copy, since choose_tool resets the very object that holds pick.
  const std::string pick = analysis->pick.value_or("");
  if (!is_analysis_tool(pick)) return false;
  choose_tool(*analysis, analysis_selection_text(engine), pick);
  return true;
}

// The result tells whether the run could be started. How the tool itself fared arrives later, in
// the callback.
core::Result<JsonValue> analysis_run(const DialogContext& ctx, DialogState& d) {
  AnalysisDialog* analysis = analysis_dialog_of(d);
  if (analysis == nullptr) return core::make_error("the Data Analysis dialog is not open");
  JsonValue p = analysis->values();
  // These two members steer the dialog and are kept from the command. The values are taken before
  // overwrite is reset below; read afterwards, they would lose the consent that analysis_replace
  // has just set.
  std::erase_if(p.members(), [](const JsonValue::Member& m) { return m.first == "askOverwrite" || m.first == "pick"; });
  // A Replace allows the run it answered, never a later one.
  analysis->overwrite.reset();
  // The tool runs on a worker; a refusal because the output holds data asks first.
  core::Result<JsonValue> started = ctx.commands.start_long_run(
      d, "data.analysisToolPak", std::move(p),
      [](const DialogContext& ctx, DialogState* dialog, const core::Result<JsonValue>& r) {
        // False leaves a success to the caller, true says that the failure was dealt with here.
        if (r.ok()) return false;
        // The callback may get no dialog at all, or one of another kind. The question needs an
        // analysis dialog to hold it, so in those cases even an occupied range is reported in a
        // message box.
        AnalysisDialog* asked = dialog != nullptr ? analysis_dialog_of(*dialog) : nullptr;
        if (asked != nullptr && r.error().find(kOccupied) != std::string::npos) {
          asked->ask_overwrite = true;
        } else {
          ctx.messages.message_box =
              MessageBox{dialog != nullptr ? dialog->title : std::string("Data Analysis"), user_error_text(r.error())};
        }
        return true;
      });
  // Covers a run that could not be started, which is reported under the dialog's own title.
  if (!started.ok()) ctx.messages.message_box = MessageBox{d.title, user_error_text(started.error())};
  return started;
}

// Withdraws the question before running, so that the next OK is not taken for a second Replace,
// and sets the consent that analysis_run reads once and clears. For another kind of dialog nothing
// is set and analysis_run returns the error.
core::Result<JsonValue> analysis_replace(const DialogContext& ctx, DialogState& d) {
  if (AnalysisDialog* analysis = analysis_dialog_of(d)) {
    analysis->ask_overwrite.reset();
    analysis->overwrite = true;
  }
  return analysis_run(ctx, d);
}

// One OK button serves three stages. With histogram picked, the first OK swaps the list for its
// form, the second starts the run, and if the output range is occupied a third one replaces the
// data.
core::Result<JsonValue> confirm_analysis_dialog(const DialogContext& ctx) {
  if (!ctx.dialog) return core::make_error("no dialog is open");
  DialogState& d = *ctx.dialog;
  const AnalysisDialog* analysis = analysis_dialog_of(d);
  if (analysis == nullptr) return core::make_error("the Data Analysis dialog is not open");
  // This test comes first because a tool is already chosen while the question is open. Further
  // down, the OK would start a plain run and meet the same refusal again.
  if (analysis->ask_overwrite.value_or(false)) return confirm_tool_dialog(ctx, analysis_replace);
  if (!is_analysis_tool(analysis->tool)) {
    if (!choose_analysis_tool(ctx.engine, d)) return core::make_error("Choose an analysis tool first.");
    // The empty value reports success without a result: the form has appeared, but no tool has
    // run.
    return JsonValue();
  }
  return confirm_tool_dialog(ctx, analysis_run);
}

}  // namespace tabloom::gui

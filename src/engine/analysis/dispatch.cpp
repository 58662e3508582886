// The table of the nineteen analysis tools, their look-up by id or label,
// and the command handler that reads the seed, runs a tool and places its
// report.
#include "engine/analysis/internal/analysis.h"
#include "engine/engine.h"

namespace tabloom::engine {

using core::json::JsonValue;

// Turns the text of `tool` into one run of an analysis tool and a placed report. run_analysis_tool
// finds the row in this table, reads a seed if the tool draws random numbers, lets run_tool pick
// the function for the id, and passes the report on to be placed. The table also feeds the listing
// returned when no tool is named, in this order. The array size is part of its type, and a new row
// also needs a branch in run_tool.
const std::array<AnalysisTool, 19> kAnalysisTools{{
    {"anovaSingle", "Anova: Single Factor"},
    {"anovaTwoFactorWith", "Anova: Two-Factor With Replication"},
    {"anovaTwoFactorWithout", "Anova: Two-Factor Without Replication"},
    {"correlation", "Correlation"},
    {"covariance", "Covariance"},
    {"descriptive", "Descriptive Statistics"},
    {"exponentialSmoothing", "Exponential Smoothing"},
    {"fTest", "F-Test Two-Sample for Variances"},
    {"fourierAnalysis", "Fourier Analysis"},
    {"histogram", "Histogram"},
    {"movingAverage", "Moving Average"},
    {"randomNumberGeneration", "Random Number Generation"},
    {"rankPercentile", "Rank and Percentile"},
    {"regression", "Regression"},
    {"sampling", "Sampling"},
    {"tTestPaired", "t-Test: Paired Two Sample for Means"},
    {"tTestEqual", "t-Test: Two-Sample Assuming Equal Variances"},
    {"tTestUnequal", "t-Test: Two-Sample Assuming Unequal Variances"},
    {"zTest", "z-Test: Two Sample for Means"},
}};

// Keeps ASCII letters, lowered, and digits, and drops all other bytes, so "t-Test: Paired" and
// "TTEST paired" both become "ttestpaired". Text without letters or digits becomes empty.
std::string normalize_choice(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c >= 'A' && c <= 'Z') {
      out.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out.push_back(c);
    }
  }
  return out;
}

// Accepts an id or a label in any case and punctuation; the first matching row wins. The pointer
// refers to the static table, so the caller never frees it, and null means no match.
const AnalysisTool* find_analysis_tool(std::string_view text) {
  const std::string n = normalize_choice(text);
  for (const AnalysisTool& tool : kAnalysisTools) {
    if (normalize_choice(tool.id) == n || normalize_choice(tool.label) == n) return &tool;
  }
  return nullptr;
}

bool is_patterned_distribution(const Params& params) {
  std::optional<std::string> d = text_param(params, "distribution");
  return d && normalize_choice(*d) == "patterned";
}

// The text is trimmed but compared exactly. A missing method is an empty optional, which is
// unequal to "random" and gives false.
bool is_random_method(const Params& params) { return text_param(params, "method") == std::optional<std::string>("random"); }

namespace {

JsonValue tool_listing() {
  JsonValue tools = JsonValue::array();
  for (const AnalysisTool& tool : kAnalysisTools) {
    JsonValue row = JsonValue::object();
    row.set_ordered("id", std::string(tool.id));
    row.set_ordered("label", std::string(tool.label));
    tools.push_back(std::move(row));
  }
  JsonValue out = JsonValue::object();
  out.set_ordered("tools", std::move(tools));
  return out;
}

// Expects an id taken from kAnalysisTools, spelled exactly, not the caller's text. Only random
// number generation and sampling receive the seed.
ToolResult run_tool(const Engine& engine, const Params& params, std::string_view id, std::uint64_t seed,
                    bool random_method) {
  if (id == "anovaSingle") return anova_single_factor_tool(engine, params);
  if (id == "anovaTwoFactorWith") return anova_two_factor_with_tool(engine, params);
  if (id == "anovaTwoFactorWithout") return anova_two_factor_without_tool(engine, params);
  if (id == "correlation") return correlation_tool(engine, params);
  if (id == "covariance") return covariance_tool(engine, params);
  if (id == "descriptive") return descriptive_statistics_tool(engine, params);
  if (id == "exponentialSmoothing") return exponential_smoothing_tool(engine, params);
  if (id == "fTest") return f_test_tool(engine, params);
  if (id == "fourierAnalysis") return fourier_tool(engine, params);
  if (id == "histogram") return histogram_tool(engine, params);
  if (id == "movingAverage") return moving_average_tool(engine, params);
  if (id == "randomNumberGeneration") return random_number_generation_tool(engine, params, seed);
  if (id == "rankPercentile") return rank_percentile_tool(engine, params);
  if (id == "regression") return regression_tool(engine, params);
  if (id == "sampling") return sampling_tool(engine, params, random_method, seed);
  if (id == "zTest") return z_test_tool(engine, params);
  // The three t-tests share one function, which gets the id to tell them apart. Any id without a
  // branch above also ends here.
  return t_test_tool(engine, params, id);
}

}  // namespace

CommandResult<JsonValue> run_analysis_tool(Engine& engine, const Params& params) {
  const std::optional<std::string> tool_text = text_param(params, "tool");
  if (!tool_text) {
    engine.push_host_request(HostRequest::open_dialog("analysisToolPak", JsonValue::object()));
    return tool_listing();
  }
  const AnalysisTool* tool = find_analysis_tool(*tool_text);
  if (tool == nullptr) {
    return CommandError::invalid_params(kAnalysisCommand, "unknown tool `" + *tool_text + "`");
  }
  // Stays empty for runs that draw nothing, such as periodic sampling or a patterned distribution.
  // Such a run is passed 0, and its result has no "seed" member.
  std::optional<std::uint64_t> seed;
  const bool random_method = tool->id == "sampling" && is_random_method(params);
  if ((tool->id == "randomNumberGeneration" && !is_patterned_distribution(params)) || random_method) {
    YXO_CMD_ASSIGN_OR_RETURN(seed, read_seed(params));
  }
  // The report is complete before placing starts, so an error in the tool returns before
  // place_analysis_report is called.
  YXO_CMD_ASSIGN_OR_RETURN(AnalysisReport report, run_tool(engine, params, tool->id, seed.value_or(0), random_method));
  YXO_CMD_ASSIGN_OR_RETURN(JsonValue out, place_analysis_report(engine, params, tool->id, report));
  if (seed) out.set_ordered("seed", *seed);
  return out;
}

}  // namespace tabloom::engine

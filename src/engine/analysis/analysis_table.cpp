// The command table of the Data Analysis tools: one command that runs any of
// the nineteen tools (handlers in engine/analysis/).
#include <vector>

#include "engine/analysis/internal/analysis.h"
#include "engine/cmd/internal/module_tables.h"
#include "engine/registry.h"

namespace tabloom::engine {

namespace {

// Declares the single command through which callers reach the Data Analysis tools.
// analysis_commands hands built_commands one descriptor that ties the id data.analysisToolPak to
// its menu place, parameter list, flags and handler, run_analysis_tool. Nothing is interpreted
// here: the handler and its readers look parameters up by name in the JSON and apply their own
// fallbacks. A name or default therefore lives in two places, this description and the reading
// code, and both have to change together. The tool is chosen at run time from the text of `tool`,
// so a new tool needs no new command.
constexpr std::string_view kSynopsis =
    "{tool: anovaSingle|anovaTwoFactorWith|anovaTwoFactorWithout|correlation|covariance|descriptive|"
    "exponentialSmoothing|fTest|fourierAnalysis|histogram|movingAverage|randomNumberGeneration|rankPercentile|"
    "regression|sampling|tTestPaired|tTestEqual|tTestUnequal|zTest (or the tool's label), output?: \"E1\" "
    "(top-left of the report; default a new sheet), newSheet?: name, outputTo?: range|newSheet (picks between "
    "the two), overwrite?: bool (else non-empty output cells are refused), labels?: bool (first row/column holds "
    "names), groupedBy?: columns|rows, \u2026tool params} \u2014 range tools take `range`; descriptive: summary? "
    "(default true), confidence?: 95, kthLargest?, kthSmallest?; histogram: bins?: range (default evenly "
    "spaced), pareto?, cumulative?; regression: inputY, inputX, constantZero?, confidence?: 95, residuals?, "
    "standardizedResiduals?, normalProbability?; movingAverage: interval? (3), standardErrors?; "
    "exponentialSmoothing: damping? (0.3), standardErrors?; t-tests and fTest: range1, range2, alpha? (0.05), "
    "hypothesizedDifference? (0); anovaSingle: alpha?; anovaTwoFactorWithout: range, labels? (the first row "
    "holds column names and the first column row names), alpha?; anovaTwoFactorWith: range (first row and "
    "column hold labels), rowsPerSample, alpha?; zTest: range1, range2, variance1, variance2 (known variances), "
    "alpha?, hypothesizedDifference?; fourierAnalysis: range (one row or column of 2^k numbers or complex text, "
    "at most 4096), inverse?; randomNumberGeneration: variables? (1), count (per variable; not for patterned), "
    "distribution: uniform{from, to} | normal{mean, standardDeviation} | bernoulli{p} | binomial{p, trials} | "
    "poisson{lambda} | patterned{from, to, step, repeatEach, repeatSequence} | discrete{valueRange: two columns "
    "of value and probability}, seed? (whole number, not for patterned; the same seed repeats the numbers; the "
    "result reports the seed used), at most 1,000,000 numbers; sampling: range, method?: periodic|random, period "
    "(periodic), samples (random, with replacement), seed?. Writes static values. No `tool` \u2192 {tools} (the "
    "menu opens the dialog).";

}  // namespace

// Returns the list by value, with one element, and keeps no state between calls. The two
// using-enum declarations let the table write bare names such as Text, Range and Recordable, and
// being local to the function they do not spill those short names into the namespace. The
// default_json texts are JSON, not plain text, which is why the groupedBy default carries its own
// escaped quotes while false, 1 and 0.05 have none. They mirror fallbacks in the readers:
// alpha_param falls back to 0.05, flag_param to false and grouped_by_rows to columns when the
// parameter is absent.
std::vector<CommandDescriptor> analysis_commands() {
  using enum CommandFlags;
  using enum ParamType;
  // Every parameter sets handler_checks, and the exact limits are those of the readers: alpha is
  // bounded by 0 and 1 here, and alpha_param refuses both ends, so 0.05 passes and 1 does not. The
  // maximum of seed equals 2^53 - 1, up to which each whole number is exact in a double. `input`
  // is the name read_range_groups tries after `range`. `tool` must stay optional, since a call
  // without it lists the tools and opens the dialog. In notes, a space has to follow \x92, because
  // a hex digit there would be read as part of the escape.
  return built_commands({
      {.id = "data.analysisToolPak",
       .label = "Data Analysis\u2026",
       .menu = {"Data", "Analysis"},
       .notes = "\xE2\x86\x92 {tools} (the menu opens the dialog).",
       .param_specs =
           {
               {.name = "tool", .type = Text, .description = "tool id or label; none lists the tools", .handler_checks = true},
               {.name = "output", .type = Cell, .description = "top-left cell of the report", .handler_checks = true},
               {.name = "outputRange", .type = Cell, .description = "alias of output", .handler_checks = true},
               {.name = "outputTo", .type = Text, .description = "range or newSheet", .handler_checks = true},
               {.name = "newSheet", .type = Sheet, .description = "name of the new sheet", .handler_checks = true},
               {.name = "overwrite", .type = Boolean, .default_json = "false",
                .description = "write over cells that hold data", .handler_checks = true},
               {.name = "labels", .type = Boolean, .default_json = "false",
                .description = "the first row or column holds names", .handler_checks = true},
               {.name = "groupedBy", .type = Text, .default_json = "\"columns\"",
                .description = "columns or rows", .handler_checks = true},
               {.name = "range", .type = Range, .description = "the input range", .handler_checks = true},
               {.name = "input", .type = Range, .description = "alias of range", .handler_checks = true},
               {.name = "range1", .type = Range, .description = "first sample", .handler_checks = true},
               {.name = "range2", .type = Range, .description = "second sample", .handler_checks = true},
               {.name = "inputY", .type = Range, .description = "regression: the Y column", .handler_checks = true},
               {.name = "inputX", .type = Range, .description = "regression: up to 16 X columns", .handler_checks = true},
               {.name = "bins", .type = Range, .description = "histogram: bin upper bounds", .handler_checks = true},
               {.name = "valueRange", .type = Range, .description = "discrete distribution: values and probabilities", .handler_checks = true},
               {.name = "alpha", .type = Number, .min = 0.0, .max = 1.0, .default_json = "0.05",
                .description = "significance level", .handler_checks = true},
               {.name = "confidence", .type = Number, .description = "confidence level in percent", .handler_checks = true},
               {.name = "seed", .type = Integer, .min = 0.0, .max = 9007199254740991.0,
                .description = "seed of the random tools", .handler_checks = true},
               {.name = "distribution", .type = Text, .default_json = "\"uniform\"",
                .description = "uniform, normal, bernoulli, binomial, poisson, patterned or discrete", .handler_checks = true},
               {.name = "count", .type = Number, .description = "numbers per variable", .handler_checks = true},
               {.name = "variables", .type = Number, .default_json = "1", .description = "columns of numbers", .handler_checks = true},
           },
       .handler = run_analysis_tool,
       .flags = Recordable | Undoable | OpenParams},
  });
}

}  // namespace tabloom::engine

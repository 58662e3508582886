// The `check` subcommand: its records (options, per-file reports, the
// recalculation oracle's counts, round-trip finding sections, totals) and
// the steps the driver runs for each workbook.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/json.h"
#include "core/value.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::calc {
struct CalcState;
}  // namespace tabloom::calc

namespace tabloom::cli {

// Paths gathered from the command line and folders, at most.
inline constexpr std::size_t kMaxCheckPaths = 100'000;
// Folders below the one named are read down to this depth.
inline constexpr std::size_t kMaxCheckDepth = 32;

struct CheckOptions {
  double tolerance = 1e-9;        // relative tolerance of numeric comparisons; finite, not negative
  std::uint64_t max_report = 20;  // examples kept per file, per section and per ranking
};

struct FunctionStats {
  std::uint64_t checked = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t primary = 0;
  void add(const FunctionStats& other);
};

struct MismatchExample {
  std::string cell;     // "{sheet}!{A1}"
  std::string formula;  // "=..." or "{=...}", empty when the cell is gone
  std::vector<std::string> functions;
  core::Value expected;
  core::Value actual;
  std::string kind;  // blank, numeric, text, bool, error or type
  bool primary = true;
};

struct CalcReport {
  std::vector<MismatchExample> mismatch_examples;
  std::uint64_t formula_cells = 0;
  std::uint64_t checked = 0;
  std::uint64_t matched = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t no_oracle = 0;
  std::uint64_t volatile_cells = 0;
  std::uint64_t bool_as_number = 0;
  std::map<std::string, FunctionStats> functions;
  std::map<std::string, std::uint64_t> signatures;
  bool stale_cache = false;
};

// One compared aspect of the round trip: every finding counted, the first
// `limit` kept as text (built only when kept).
class FindingSection {
 public:
  FindingSection(std::string name, std::uint64_t limit) : name_(std::move(name)), limit_(limit) {}

  const std::string& name() const { return name_; }
  const std::vector<std::string>& examples() const { return examples_; }
  std::uint64_t diffs() const { return diffs_; }
  bool wants_text() const { return examples_.size() < limit_; }

  // Counts one finding (saturating); `make` builds its text only when kept.
  template <class Make>
  void push_with(Make&& make) {
    if (diffs_ != UINT64_MAX) ++diffs_;
    if (wants_text()) examples_.push_back(make());
  }
  void push(std::string text) {
    push_with([&] { return std::move(text); });
  }

 private:
  std::string name_;
  std::vector<std::string> examples_;
  std::uint64_t diffs_ = 0;
  std::uint64_t limit_ = 0;
};

struct RoundTripResult {
  std::vector<FindingSection> sections;
  std::optional<std::string> error;
};

// The producer's cached values against the opened workbook.
struct CachedValueReport {
  std::uint64_t checked = 0;
  std::uint64_t differing = 0;
  std::vector<std::string> examples;  // "Sheet1!A2: cached 2, opened (blank)"
};

struct FileReport {
  std::string path;
  std::optional<std::string> error;
  std::uint64_t warnings = 0;
  // What the open skipped as damaged: a file that lost content on reading
  // fails the check, whatever its round trip.
  std::vector<std::string> read_losses;
  // For a workbook package (.xlsx, .xlsm, .xltx, .xltm): what the open skipped
  // or left out otherwise, which a save of it does not write back (the
  // reader's other warnings of lost content). They fail the check too.
  std::vector<std::string> unkept;
  CachedValueReport cached_values;
  CalcReport calc;
  RoundTripResult round_trip;
};

struct CheckTotals {
  std::uint64_t files = 0;
  std::uint64_t opened = 0;
  std::uint64_t failed_to_open = 0;
  std::uint64_t formula_cells = 0;
  std::uint64_t checked = 0;
  std::uint64_t matched = 0;
  std::uint64_t mismatched = 0;
  std::uint64_t no_oracle = 0;
  std::uint64_t volatile_cells = 0;
  std::uint64_t bool_as_number = 0;
  std::uint64_t round_trip_failed = 0;
  std::uint64_t round_trip_differing = 0;
  std::map<std::string, std::uint64_t> categories_differing;
  std::map<std::string, FunctionStats> functions;
  std::map<std::string, std::uint64_t> signatures;
};

// ---- recalculation oracle ----
CalcReport recalculation_oracle(const model::Workbook& cached, const model::Workbook& recalculated,
                                const calc::CalcState& state, const CheckOptions& options,
                                bool cached_trusted);
bool values_match(const core::Value& cached, const core::Value& actual, double tolerance);
bool bool_saved_as_number(const core::Value& cached, const core::Value& actual);
std::string value_kind_label(const core::Value& value);
std::string mismatch_kind(const core::Value& expected, const core::Value& actual);

// ---- workbook comparison and round trip ----
// The 13 sections, in their fixed order.
std::vector<FindingSection> compare_workbooks(const model::Workbook& source, const model::Workbook& written,
                                              std::uint64_t limit);
// The workbook saved and read back in memory; `source_path` chooses the
// kind of package (a macro-enabled source stays macro-enabled).
RoundTripResult run_round_trip(const model::Workbook& workbook, std::string_view source_bytes,
                               std::string_view source_path, const CheckOptions& options);
bool round_trip_clean(const RoundTripResult& result);
// One finding per PivotTable whose report, laid out again from its source,
// differs from the cells stored for it (numbers within `tolerance`).
void find_redrawn_pivots(const model::Workbook& workbook, double tolerance, FindingSection& section);

// ---- driver ----
// One path to check, or a folder that could not be read (its message).
struct CheckInput {
  std::string path;
  std::optional<std::string> error;
};
// The paths in order; `capped` when the limit of one run cut the list.
struct CollectedPaths {
  std::vector<CheckInput> inputs;
  bool capped = false;
};
CollectedPaths collect_check_files(std::span<const std::string> positionals);
FileReport check_one_path(const std::string& path, const CheckOptions& options);
FileReport check_file(const std::string& path, std::string_view bytes, const CheckOptions& options);
CheckTotals compute_totals(std::span<const FileReport> reports);
bool file_passed(const FileReport& report);
// Every value the source package cached against the value `opened` (the
// workbook as the program opens it) shows at that cell; nothing for bytes
// that are no package.
CachedValueReport compare_cached_values(std::string_view bytes, const model::Workbook& opened,
                                        const CheckOptions& options);
// The arguments after `check`; the exit status 0, 1 or 2.
int check_main(std::span<const std::string> args);

// ---- reports ----
// The value as the check prints it (numbers by format_cli_number, texts as
// JSON literals).
std::string check_value_text(const core::Value& value);
core::json::JsonValue check_json_report(std::span<const FileReport> reports, const CheckOptions& options);
// The text report, line by line to standard output.
void text_report(std::span<const FileReport> reports, const CheckOptions& options);
// The same lines, gathered (for tests).
std::vector<std::string> text_report_lines(std::span<const FileReport> reports, const CheckOptions& options);

}  // namespace tabloom::cli

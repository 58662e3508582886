// `yxo-sheets-cli check`: its options, the workbooks gathered from files and
// folders, each checked (cached values against a recalculation, then a
// round trip) on a few threads with the reports kept in input order, the
// totals, and the exit status.
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <set>
#include <system_error>
#include <thread>
#include <variant>

#include "calc/state.h"
#include "check.h"
#include "check_package.h"
#include "cli_args.h"
#include "cli_output.h"
#include "cli_text.h"
#include "engine/file/file_io.h"
#include "engine/file/file_open.h"
#include "io/warning_kinds.h"
#include "package/xml/utf8.h"
#include "pivot/pivot_place.h"
#include "platform/thread.h"

namespace tabloom::cli {

namespace fs = std::filesystem;

namespace {

// Runs of more files than this show a progress line on a terminal.
constexpr std::size_t kProgressAbove = 3;
constexpr unsigned kMaxWorkers = 8;

std::string path_text(const fs::path& path) { return package::utf8_lossy(path.string()); }

bool is_workbook_name(const fs::path& path) {
  const std::string ext = ascii_lowered(path.extension().string());
  return ext == ".xlsx" || ext == ".xlsm";
}

class DirWalker {
 public:
  explicit DirWalker(std::vector<CheckInput>& out) : out_(out) {}

  void walk(const fs::path& folder, std::size_t depth) {
    if (depth > kMaxCheckDepth || out_.size() >= kMaxCheckPaths) return;
    std::error_code ec;
    const fs::path canonical = fs::canonical(folder, ec);
    if (ec) return fail(folder, "can't read folder: " + ec.message());
    // A folder met again through a link is not walked twice: link loops end.
    if (!visited_.insert(canonical).second) return;
    std::vector<fs::path> entries;
    fs::directory_iterator it(folder, ec);
    if (ec) return fail(folder, "can't list folder: " + ec.message());
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      entries.push_back(it->path());
    }
    if (ec) return fail(folder, "can't list folder: " + ec.message());
    std::sort(entries.begin(), entries.end());
    for (const fs::path& entry : entries) {
      visit(entry, depth);
      if (out_.size() >= kMaxCheckPaths) return;
    }
  }

 private:
  void fail(const fs::path& path, std::string message) {
    out_.push_back(CheckInput{path_text(path), std::move(message)});
  }

  void visit(const fs::path& entry, std::size_t depth) {
    const std::string name = entry.filename().string();
    if (name.starts_with(".") || name.starts_with("~$")) return;
    std::error_code ec;
    const fs::file_status status = fs::status(entry, ec);
    if (ec) {
      // A workbook that cannot even be looked at is a failure, not silence.
      if (is_workbook_name(entry)) fail(entry, "can't read file: " + ec.message());
      return;
    }
    if (fs::is_directory(status)) {
      walk(entry, depth + 1);
    } else if (is_workbook_name(entry)) {
      out_.push_back(CheckInput{path_text(entry), std::nullopt});
    }
  }

  std::vector<CheckInput>& out_;
  std::set<fs::path> visited_;
};

std::optional<double> parse_tolerance(std::string_view text) {
  std::string_view digits = text;
  if (digits.starts_with('+')) digits.remove_prefix(1);
  double value = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc() || end != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  if (!std::isfinite(value) || value < 0) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> parse_max_report(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One line: the message and the hint at `check --help` (the parser's own
// messages carry the hint already).
int usage_exit(std::string_view message) {
  const std::string hint = usage_hint();
  const bool hinted = message.size() >= hint.size() && message.substr(message.size() - hint.size()) == hint;
  print_err("yxo-sheets-cli: " + (hinted ? std::string(message) : usage_error(message).message));
  return 2;
}

// The options, or the exit status of a usage error.
std::variant<CheckOptions, int> read_options(const ParsedArgs& parsed) {
  CheckOptions options;
  auto tolerance = parsed.single_option("tolerance");
  if (!tolerance.ok()) return usage_exit(tolerance.error());
  if (*tolerance) {
    const std::optional<double> value = parse_tolerance(**tolerance);
    if (!value) return usage_exit("--tolerance needs a number \u2265 0, not `" + **tolerance + "`");
    options.tolerance = *value;
  }
  auto max_report = parsed.single_option("max-report");
  if (!max_report.ok()) return usage_exit(max_report.error());
  if (*max_report) {
    const std::optional<std::uint64_t> value = parse_max_report(**max_report);
    if (!value) return usage_exit("--max-report needs a whole number, not `" + **max_report + "`");
    options.max_report = *value;
  }
  return options;
}

class Progress {
 public:
  explicit Progress(std::size_t total)
      : total_(total),
        shown_(total > kProgressAbove && !stderr_closed && platform::is_terminal(Stream::Err)) {}

  void done_one() {
    const std::size_t done = ++done_;
    if (shown_) write("\rchecking: " + std::to_string(done) + " of " + std::to_string(total_) + " files");
  }
  void finish() {
    if (shown_) write("\r\033[K");
  }

 private:
  void write(const std::string& text) {
    if (stderr_closed) return;
    const WriteOutcome outcome = write_all(Stream::Err, text);
    if (!outcome.ok()) write_cli_stderr(outcome);
  }

  std::size_t total_;
  bool shown_;
  std::atomic<std::size_t> done_{0};
};

FileReport check_input(const CheckInput& input, const CheckOptions& options) {
  if (input.error) {
    FileReport report;
    report.path = input.path;
    report.error = input.error;
    return report;
  }
  return check_one_path(input.path, options);
}

// The reports in input order; files are shared out to a few threads with
// stacks large enough for evaluation.
std::vector<FileReport> check_all(const std::vector<CheckInput>& inputs, const CheckOptions& options) {
  std::vector<FileReport> reports(inputs.size());
  Progress progress(inputs.size());
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t i = next++; i < inputs.size(); i = next++) {
      reports[i] = check_input(inputs[i], options);
      progress.done_one();
    }
  };
  const unsigned hardware = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers = std::min<std::size_t>({hardware, kMaxWorkers, inputs.size()});
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < workers; ++i) {
    threads.emplace_back([&] {
      if (!platform::run_with_stack(platform::kEvaluationStackBytes, work).ok()) work();
    });
  }
  work();
  for (std::thread& t : threads) t.join();
  progress.finish();
  return reports;
}

}  // namespace

CollectedPaths collect_check_files(std::span<const std::string> positionals) {
  CollectedPaths collected;
  DirWalker walker(collected.inputs);
  for (const std::string& positional : positionals) {
    std::error_code ec;
    if (fs::is_directory(fs::path(positional), ec)) {
      walker.walk(fs::path(positional), 0);
    } else {
      collected.inputs.push_back(CheckInput{positional, std::nullopt});
    }
    if (collected.inputs.size() >= kMaxCheckPaths) {
      collected.capped = true;
      collected.inputs.resize(kMaxCheckPaths);
      break;
    }
  }
  return collected;
}

FileReport check_one_path(const std::string& path, const CheckOptions& options) {
  engine::CommandResult<std::string> bytes = engine::read_file_for_open(path);
  if (!bytes.ok()) {
    FileReport report;
    report.path = path;
    report.error = bytes.error().text();
    return report;
  }
  try {
    return check_file(path, bytes.value(), options);
  } catch (const std::exception& fault) {
    FileReport report;
    report.path = path;
    report.error = "internal error while checking: " + std::string(fault.what());
    return report;
  } catch (...) {
    FileReport report;
    report.path = path;
    report.error = "internal error while checking: ";
    return report;
  }
}

namespace {

// What the open left out of the workbook: every warning that says content
// was skipped, dropped or kept only as a value, with the salvage losses,
// in the order they were told.
std::vector<std::string> read_losses(const engine::OpenedWorkbook& opened) {
  std::vector<std::string> out;
  const auto add = [&out](const std::string& text) {
    if (std::find(out.begin(), out.end(), text) == out.end()) out.push_back(text);
  };
  for (const std::string& w : opened.warnings) {
    if (io::is_content_loss(io::classify_import_warning(w)) ||
        std::find(opened.losses.begin(), opened.losses.end(), w) != opened.losses.end())
      add(w);
  }
  for (const std::string& loss : opened.losses) add(loss);
  return out;
}

// A workbook package the round trip writes again as the same kind: what its
// reading left out is what a save of it would lose. Other formats are always
// saved as another, which their readers tell in notes of their own.
bool is_workbook_package_path(std::string_view path) {
  const std::string ext = ascii_lowered(std::filesystem::path(path).extension().string());
  return ext == ".xlsx" || ext == ".xlsm" || ext == ".xltx" || ext == ".xltm";
}

// A warning that names what a save would not keep ("... is not kept on
// save", "the PivotTable in ... is not saved").
bool says_a_save_drops_it(std::string_view warning) {
  const std::string lower = ascii_lowered(std::string(warning));
  for (std::string_view words : {"not kept on save", "is not saved", "are not saved", "not saved in"}) {
    if (lower.find(words) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

FileReport check_file(const std::string& path, std::string_view bytes, const CheckOptions& options) {
  FileReport report;
  report.path = path;
  engine::CommandResult<engine::OpenedWorkbook> opened =
      engine::open_workbook_bytes(path, bytes, std::nullopt, false);
  if (!opened.ok()) {
    report.error = opened.error().text();
    return report;
  }
  const model::Workbook& cached = opened.value().workbook;
  report.warnings = opened.value().warnings.size();
  // What the reading left out is lost on reading; of a workbook package,
  // which is written again as one, what the reader says a save would not
  // keep is told as such.
  for (std::string& lost : read_losses(opened.value())) {
    if (is_workbook_package_path(path) && says_a_save_drops_it(lost)) report.unkept.push_back(std::move(lost));
    else report.read_losses.push_back(std::move(lost));
  }
  {
    // The workbook as an open shows it: results missing from the file and
    // legacy array formulas computed.
    model::Workbook shown = cached.duplicate();
    calc::CalcState open_state;
    open_state.recalc_on_open(shown);
    report.cached_values = compare_cached_values(bytes, shown, options);
  }
  model::Workbook recalculated = cached.duplicate();
  calc::CalcState state;
  pivot::recalc_all_with_pivots(recalculated, state);
  const bool stale = requests_full_calc_on_load(bytes);
  report.calc = recalculation_oracle(cached, recalculated, state, options, !stale);
  report.round_trip = run_round_trip(recalculated, bytes, path, options);
  return report;
}

bool file_passed(const FileReport& report) {
  return !report.error && report.read_losses.empty() && report.unkept.empty() &&
         report.cached_values.differing == 0 &&
         report.calc.mismatched == 0 &&
         round_trip_clean(report.round_trip);
}

CheckTotals compute_totals(std::span<const FileReport> reports) {
  CheckTotals totals;
  totals.files = reports.size();
  for (const FileReport& r : reports) {
    if (r.error) {
      ++totals.failed_to_open;
      continue;
    }
    ++totals.opened;
    totals.formula_cells += r.calc.formula_cells;
    totals.checked += r.calc.checked;
    totals.matched += r.calc.matched;
    totals.mismatched += r.calc.mismatched;
    totals.no_oracle += r.calc.no_oracle;
    totals.volatile_cells += r.calc.volatile_cells;
    totals.bool_as_number += r.calc.bool_as_number;
    if (r.round_trip.error) ++totals.round_trip_failed;
    if (!round_trip_clean(r.round_trip)) ++totals.round_trip_differing;
    for (const FindingSection& section : r.round_trip.sections) {
      if (section.diffs() != 0) ++totals.categories_differing[section.name()];
    }
    for (const auto& [name, stats] : r.calc.functions) totals.functions[name].add(stats);
    for (const auto& [signature, count] : r.calc.signatures) totals.signatures[signature] += count;
  }
  return totals;
}

int check_main(std::span<const std::string> args) {
  static constexpr std::string_view kOptions[] = {"tolerance", "max-report"};
  static constexpr std::string_view kFlags[] = {"json"};
  auto parsed = parse_cli_args(args, kOptions, kFlags);
  if (!parsed.ok()) return usage_exit(parsed.error());
  if (parsed->positionals().empty()) return usage_exit("missing <file-or-dir>");
  const std::variant<CheckOptions, int> read = read_options(*parsed);
  if (const int* status = std::get_if<int>(&read)) return *status;
  const CheckOptions options = std::get<CheckOptions>(read);

  const CollectedPaths collected = collect_check_files(parsed->positionals());
  if (collected.capped) {
    print_err("yxo-sheets-cli: only the first " + std::to_string(kMaxCheckPaths) +
              " workbooks are checked in one run");
  }
  const std::vector<FileReport> reports = check_all(collected.inputs, options);
  if (parsed->has_flag("json")) {
    if (!stdout_closed) print_out(cli_pretty_json(check_json_report(reports, options)), true);
  } else {
    text_report(reports, options);
  }
  if (reports.empty()) {
    print_err("yxo-sheets-cli: no workbook was found to check");
    return 1;
  }
  return std::all_of(reports.begin(), reports.end(), file_passed) ? 0 : 1;
}

}  // namespace tabloom::cli

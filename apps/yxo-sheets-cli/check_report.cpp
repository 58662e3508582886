// The two forms of the `check` report: the JSON document ("tabloom-check/1")
// and the text report for people, both from the per-file reports and their
// totals.
#include <algorithm>
#include <functional>

#include "check.h"
#include "cli_output.h"
#include "cli_text.h"
#include "engine/inspect.h"

namespace tabloom::cli {

using core::json::JsonValue;

namespace {

using Ranked = std::vector<std::pair<std::string, FunctionStats>>;

// Primary mismatches weigh most, then all mismatches, then the name. A function with 3 primary and
// 3 mismatched comes before one with 1 primary and 9 mismatched. Names are unique map keys, so no
// two entries tie and the order is the same on each run.
Ranked ranked_function_stats(const std::map<std::string, FunctionStats>& functions) {
  Ranked ranked(functions.begin(), functions.end());
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
    if (a.second.primary != b.second.primary) return a.second.primary > b.second.primary;
    if (a.second.mismatched != b.second.mismatched) return a.second.mismatched > b.second.mismatched;
    return a.first < b.first;
  });
  return ranked;
}

JsonValue function_stats_json(const std::string& name, const FunctionStats& stats) {
  JsonValue out = JsonValue::object();
  out.set("checked", stats.checked);
  out.set("mismatched", stats.mismatched);
  out.set("name", name);
  out.set("primary", stats.primary);
  return out;
}

// Lists every function, including those without a mismatch; the text report's ranking leaves those
// out.
JsonValue ranked_functions_json(const std::map<std::string, FunctionStats>& functions) {
  JsonValue out = JsonValue::array();
  for (const auto& [name, stats] : ranked_function_stats(functions))
    out.push_back(function_stats_json(name, stats));
  return out;
}

// Turns a map into an object with one member per key, so the counts are looked up by name and not
// by position.
JsonValue counts_json(const std::map<std::string, std::uint64_t>& counts) {
  JsonValue out = JsonValue::object();
  for (const auto& [key, count] : counts) out.set(key, count);
  return out;
}

JsonValue texts_json(const std::vector<std::string>& texts) {
  JsonValue out = JsonValue::array();
  for (const std::string& text : texts) out.push_back(text);
  return out;
}

// The two values go through engine::value_to_json and keep their JSON form, whereas the text
// report prints them with check_value_text.
JsonValue mismatch_example_json(const MismatchExample& m) {
  JsonValue out = JsonValue::object();
  out.set("actual", engine::value_to_json(m.actual));
  out.set("cell", m.cell);
  out.set("expected", engine::value_to_json(m.expected));
  out.set("formula", m.formula);
  out.set("functions", texts_json(m.functions));
  out.set("kind", m.kind);
  out.set("primary", m.primary);
  return out;
}

// `mismatched` is the full count and `mismatches` holds only the recorded examples, so the array
// can be shorter than the number.
JsonValue calc_json(const CalcReport& calc) {
  JsonValue out = JsonValue::object();
  out.set("boolAsNumber", calc.bool_as_number);
  out.set("checked", calc.checked);
  out.set("formulaCells", calc.formula_cells);
  out.set("functions", ranked_functions_json(calc.functions));
  out.set("matched", calc.matched);
  out.set("mismatched", calc.mismatched);
  JsonValue mismatches = JsonValue::array();
  for (const MismatchExample& m : calc.mismatch_examples) mismatches.push_back(mismatch_example_json(m));
  out.set("mismatches", std::move(mismatches));
  out.set("noOracle", calc.no_oracle);
  out.set("signatures", counts_json(calc.signatures));
  out.set("staleCache", calc.stale_cache);
  out.set("volatile", calc.volatile_cells);
  return out;
}

// `equal` is derived from the count and not from the examples, because the examples need not cover
// every difference.
JsonValue finding_section_json(const FindingSection& section) {
  JsonValue out = JsonValue::object();
  out.set("diffs", section.diffs());
  out.set("equal", section.diffs() == 0);
  out.set("examples", texts_json(section.examples()));
  return out;
}

// Each section appears under `categories`, even with no differences, while `differing` names just
// those with some. A reader can thus tell a category that was compared and found equal from one
// that is absent.
JsonValue round_trip_json(const RoundTripResult& rt) {
  JsonValue categories = JsonValue::object();
  JsonValue differing = JsonValue::array();
  for (const FindingSection& section : rt.sections) {
    categories.set(section.name(), finding_section_json(section));
    if (section.diffs() != 0) differing.push_back(section.name());
  }
  JsonValue out = JsonValue::object();
  out.set("categories", std::move(categories));
  out.set("differing", std::move(differing));
  out.set("error", rt.error ? JsonValue(*rt.error) : JsonValue());
  return out;
}

// The members are the same whether or not the file opened. For a file that failed, `opened` is
// false, `error` holds the text, and the other members show whatever the report contains.
JsonValue file_report_json(const FileReport& report) {
  JsonValue out = JsonValue::object();
  out.set("calc", calc_json(report.calc));
  out.set("error", report.error ? JsonValue(*report.error) : JsonValue());
  out.set("opened", !report.error.has_value());
  out.set("path", report.path);
  out.set("readLosses", texts_json(report.read_losses));
  out.set("unkept", texts_json(report.unkept));
  JsonValue cached = JsonValue::object();
  cached.set("checked", report.cached_values.checked);
  cached.set("differing", report.cached_values.differing);
  cached.set("examples", texts_json(report.cached_values.examples));
  out.set("cachedValues", std::move(cached));
  out.set("roundTrip", round_trip_json(report.round_trip));
  out.set("warnings", report.warnings);
  return out;
}

// Signatures are not among these totals: check_json_report writes them, like the ranked functions,
// beside this object at the top level.
JsonValue totals_json(const CheckTotals& t) {
  JsonValue out = JsonValue::object();
  out.set("boolAsNumber", t.bool_as_number);
  out.set("categoriesDiffering", counts_json(t.categories_differing));
  out.set("checked", t.checked);
  out.set("failedToOpen", t.failed_to_open);
  out.set("files", t.files);
  out.set("formulaCells", t.formula_cells);
  out.set("matched", t.matched);
  out.set("mismatched", t.mismatched);
  out.set("noOracle", t.no_oracle);
  out.set("opened", t.opened);
  out.set("roundTripDiffering", t.round_trip_differing);
  out.set("roundTripFailed", t.round_trip_failed);
  out.set("volatile", t.volatile_cells);
  return out;
}

// ---- text report ----

using Sink = std::function<void(std::string)>;

// Keeps a finding on one line of the report even when a formula or cell text contains breaks.
// Backslashes are not escaped, so the result is for reading and can't be turned back without
// doubt. Working byte by byte is fine for UTF-8, where these three codes never occur inside a
// longer character.
std::string escape_line_breaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n')
      out += "\\n";
    else if (c == '\r')
      out += "\\r";
    else if (c == '\t')
      out += "\\t";
    else
      out += c;
  }
  return out;
}

// The last `count` characters of UTF-8 text.
std::string_view last_chars(std::string_view text, std::size_t count) {
  // Walks back from the end. Each round steps over one byte and then over UTF-8 continuation bytes
  // (binary 10xxxxxx) until it reaches the byte that starts the character, so the cut never splits
  // one. Text shorter than `count` is returned whole.
  std::size_t at = text.size();
  while (count > 0 && at > 0) {
    --at;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) --at;
    --count;
  }
  return text.substr(at);
}

// Keeps the end of the text, since the file name at the end of a path tells more than its first
// folders. The ellipsis takes one place: a path of 60 characters at width 50 becomes the ellipsis
// and its last 49 characters.
std::string fit_to_width(std::string_view text, std::size_t width) {
  if (char_count(text) <= width) return std::string(text);
  return "\u2026" + std::string(last_chars(text, width == 0 ? 0 : width - 1));
}

// The spaces go after the text, so it stands at the left of its column. Width is counted in
// characters and not bytes, which keeps columns with accented names in line. Text that is too long
// is returned uncut.
std::string pad_left(std::string_view text, std::size_t width) {
  const std::size_t n = char_count(text);
  return std::string(text) + std::string(n < width ? width - n : 0, ' ');
}

// The spaces go before the text, which lines numbers up on their last digit.
std::string pad_right(std::string_view text, std::size_t width) {
  const std::size_t n = char_count(text);
  return std::string(n < width ? width - n : 0, ' ') + std::string(text);
}

// `numbers` may hold at most as many entries as kWidths, because its index is used there
// unchecked. The header and the file rows both go through here, which keeps their columns aligned.
std::string table_row(std::string_view first, std::size_t width, const std::vector<std::string>& numbers,
                      std::string_view last) {
  // Each width fits its heading in file_table; "no-oracle" needs the 9.
  static constexpr std::size_t kWidths[] = {8, 8, 8, 8, 9, 8};
  std::string line = pad_left(first, width);
  for (std::size_t i = 0; i < numbers.size(); ++i) line += "  " + pad_right(numbers[i], kWidths[i]);
  return line + "  " + std::string(last);
}

// A file that didn't open gets its heading and the error and nothing else, as there are no results
// to show.
void file_section(const FileReport& r, const Sink& out) {
  out("== " + r.path);
  if (r.error) {
    out("  can't open: " + *r.error);
    return;
  }
  for (const std::string& loss : r.read_losses) out("  lost on reading: " + escape_line_breaks(loss));
  for (const std::string& loss : r.unkept) out("  not kept on saving: " + escape_line_breaks(loss));
  const CachedValueReport& cv = r.cached_values;
  if (cv.differing != 0) {
    out("  cached values: " + std::to_string(cv.differing) + " of " + std::to_string(cv.checked) +
        " differ after open");
    for (const std::string& example : cv.examples) out("    " + escape_line_breaks(example));
    // The examples may be fewer than the differences, so the rest is given as a number. The
    // comparison also guards the unsigned subtraction, which would wrap if there were more
    // examples than differences. The same pattern follows for mismatches and round trip sections.
    if (cv.differing > cv.examples.size())
      out("    \u2026 " + std::to_string(cv.differing - cv.examples.size()) + " more");
  }
  const CalcReport& c = r.calc;
  out("  formulas " + std::to_string(c.formula_cells) + ": " + std::to_string(c.checked) + " checked, " +
      std::to_string(c.matched) + " matched, " + std::to_string(c.mismatched) + " mismatched, " +
      std::to_string(c.no_oracle) + " no oracle, " + std::to_string(c.volatile_cells) + " volatile");
  if (c.stale_cache) {
    out("  (the producer asked for a full recalculation on load: its cached values aren't results)");
  }
  if (c.bool_as_number != 0) {
    out("  (" + std::to_string(c.bool_as_number) +
        " matched TRUE/FALSE results were saved by the producer as 1/0, without t=\"b\")");
  }
  for (const MismatchExample& m : c.mismatch_examples) {
    // Joins the names with single spaces; the index test leaves out the space before the first.
    std::string functions;
    for (std::size_t i = 0; i < m.functions.size(); ++i) functions += (i ? " " : "") + m.functions[i];
    // A mismatch that isn't primary is marked as downstream: a cell it depends on mismatches too,
    // so the primary ones are the place to start looking.
    out(std::string("  ") + (m.primary ? "mismatch" : "  (downstream)") + " " + m.cell + "  " +
        escape_line_breaks(m.formula) + "  expected " + check_value_text(m.expected) + "  got " +
        check_value_text(m.actual) + "  [" + functions + "]");
  }
  if (c.mismatched > c.mismatch_examples.size()) {
    out("  \u2026 " + std::to_string(c.mismatched - c.mismatch_examples.size()) + " more mismatches");
  }
  const RoundTripResult& rt = r.round_trip;
  if (rt.error) out("  round trip: " + *rt.error);
  if (round_trip_clean(rt)) out("  round trip: all equal");
  for (const FindingSection& s : rt.sections) {
    if (s.diffs() == 0) continue;
    out("  round trip " + s.name() + ": " + std::to_string(s.diffs()) + " difference(s)");
    for (const std::string& example : s.examples()) out("    " + escape_line_breaks(example));
    if (s.diffs() > s.examples().size())
      out("    \u2026 " + std::to_string(s.diffs() - s.examples().size()) + " more");
  }
}

// An error wins over any differences recorded beside it. Otherwise the names of the differing
// sections are joined with commas, or "ok" stands when there are none.
std::string round_trip_status(const RoundTripResult& rt) {
  if (rt.error) return "FAILED";
  std::string names;
  for (const FindingSection& s : rt.sections) {
    if (s.diffs() == 0) continue;
    if (!names.empty()) names += ",";
    names += s.name();
  }
  return names.empty() ? "ok" : names;
}

void file_table(std::span<const FileReport> reports, const Sink& out) {
  // Starts at the length of the heading "file". The column grows with the longest path but stops
  // at 50, and longer paths are shortened below to match.
  std::size_t width = 4;
  for (const FileReport& r : reports) width = std::max(width, char_count(r.path));
  width = std::clamp<std::size_t>(width, 4, 50);
  out(table_row("file", width, {"formulas", "checked", "matched", "mismatch", "no-oracle", "volatile"},
                "round trip"));
  for (const FileReport& r : reports) {
    const std::string shown = fit_to_width(r.path, width);
    if (r.error) {
      // A failed file has no counts, so the message takes the place of the number columns.
      out(pad_left(shown, width) + "  can't open: " + escape_line_breaks(fit_to_width(*r.error, 100)));
      continue;
    }
    const CalcReport& c = r.calc;
    // The last column has room for one verdict, so the first that applies is shown: losses on
    // reading, then on saving, then changed cached values, then the round trip. A file marked
    // "lost on reading" may therefore have other trouble too, which its own section lists.
    out(table_row(
        shown, width,
        {std::to_string(c.formula_cells), std::to_string(c.checked), std::to_string(c.matched),
         std::to_string(c.mismatched), std::to_string(c.no_oracle), std::to_string(c.volatile_cells)},
        !r.read_losses.empty()             ? "lost on reading"
        : !r.unkept.empty()                ? "not kept on saving"
        : r.cached_values.differing != 0 ? "cached values"
                                         : round_trip_status(r.round_trip)));
  }
}

// Both lists come from the totals over all files, and each is left out, heading included, when it
// would be empty.
void rankings(const CheckTotals& t, const CheckOptions& options, const Sink& out) {
  // A limit of 0 still gives one row, so a printed heading never stands without an entry.
  const std::uint64_t rows = std::max<std::uint64_t>(options.max_report, 1);
  Ranked functions;
  for (auto& entry : ranked_function_stats(t.functions)) {
    // Filtering after ranking keeps the order. Functions without mismatches are dropped here so
    // that they don't use up the limited rows.
    if (entry.second.mismatched > 0) functions.push_back(std::move(entry));
  }
  if (!functions.empty()) {
    out("");
    out("top mismatching functions (primary = no mismatching precedent):");
    out("  " + pad_left("function", 20) + "  " + pad_right("primary", 8) + "  " +
        pad_right("mismatched", 10) + "  " + pad_right("checked", 8));
    for (std::size_t i = 0; i < functions.size() && i < rows; ++i) {
      const auto& [name, s] = functions[i];
      out("  " + pad_left(name, 20) + "  " + pad_right(std::to_string(s.primary), 8) + "  " +
          pad_right(std::to_string(s.mismatched), 10) + "  " + pad_right(std::to_string(s.checked), 8));
    }
  }
  std::vector<std::pair<std::string, std::uint64_t>> signatures(t.signatures.begin(), t.signatures.end());
  // The pairs arrive in the map's key order and the sort is stable, so signatures with equal
  // counts stay in alphabetical order.
  std::stable_sort(signatures.begin(), signatures.end(),
                   [](const auto& a, const auto& b) { return a.second > b.second; });
  if (!signatures.empty()) {
    out("");
    out("mismatch signatures (expected \u2192 YXO Sheets):");
    for (std::size_t i = 0; i < signatures.size() && i < rows; ++i) {
      out("  " + pad_right(std::to_string(signatures[i].second), 8) + "  " + signatures[i].first);
    }
  }
}

void summary(const CheckTotals& t, const Sink& out) {
  out("");
  out("files: " + std::to_string(t.files) + " (" + std::to_string(t.opened) + " opened, " +
      std::to_string(t.failed_to_open) + " failed to open)");
  out("formula cells: " + std::to_string(t.formula_cells) + " (" + std::to_string(t.checked) + " checked: " +
      std::to_string(t.matched) + " matched, " + std::to_string(t.mismatched) + " mismatched; " +
      std::to_string(t.no_oracle) + " no oracle; " + std::to_string(t.volatile_cells) + " volatile)");
  if (t.bool_as_number != 0) {
    out("booleans saved as 1/0 by the producer: " + std::to_string(t.bool_as_number) +
        " (counted as matched)");
  }
  // The share is taken of the opened files, since a file that failed to open has no round trip to
  // compare.
  std::string line = "round trip: " + std::to_string(t.round_trip_differing) + " of " +
                     std::to_string(t.opened) + " files differ";
  if (t.round_trip_failed != 0) line += " (" + std::to_string(t.round_trip_failed) + " failed)";
  if (!t.categories_differing.empty()) {
    line += "; categories (files): ";
    bool first = true;
    // The number after each name counts files and not single differences, as the heading says. One
    // file can count under several categories, so the numbers may add up to more than the files
    // that differ.
    for (const auto& [name, count] : t.categories_differing) {
      if (!first) line += ", ";
      first = false;
      line += name + " " + std::to_string(count);
    }
  }
  out(line);
}

// Details come first and the summary last, so that on a terminal the totals are what remains in
// view. Every line goes through `out` without a line break at its end; how it is shown or stored
// is up to the sink.
void write_text_report(std::span<const FileReport> reports, const CheckOptions& options, const Sink& out) {
  for (const FileReport& r : reports) file_section(r, out);
  out("");
  file_table(reports, out);
  const CheckTotals totals = compute_totals(reports);
  rankings(totals, options, out);
  summary(totals, out);
}

}  // namespace

// Totals are computed from the same reports that are listed, so the two parts of the document
// agree. The tolerance is included because the mismatch counts mean little without it.
JsonValue check_json_report(std::span<const FileReport> reports, const CheckOptions& options) {
  const CheckTotals totals = compute_totals(reports);
  JsonValue files = JsonValue::array();
  for (const FileReport& r : reports) files.push_back(file_report_json(r));
  JsonValue out = JsonValue::object();
  out.set("files", std::move(files));
  out.set("functions", ranked_functions_json(totals.functions));
  out.set("schema", "tabloom-check/1");
  out.set("signatures", counts_json(totals.signatures));
  out.set("tolerance", options.tolerance);
  out.set("totals", totals_json(totals));
  return out;
}

// Shares write_text_report with text_report_lines, so the printed and the collected report have
// the same lines.
void text_report(std::span<const FileReport> reports, const CheckOptions& options) {
  write_text_report(reports, options, [](std::string line) { print_out(line); });
}

std::vector<std::string> text_report_lines(std::span<const FileReport> reports, const CheckOptions& options) {
  std::vector<std::string> lines;
  // The sink holds `lines` by reference, which works because it is called only while
  // write_text_report runs.
  write_text_report(reports, options, [&](std::string line) { lines.push_back(std::move(line)); });
  return lines;
}

}  // namespace tabloom::cli

// The analysis tools' parameter readers (with their defaults and messages)
// and the readers of input ranges and labelled groups of cells.
#include <charconv>
#include <cmath>
#include <limits>

#include "core/unicode.h"
#include "engine/analysis/internal/analysis.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/internal/args.h"
#include "engine/progress.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

using core::Value;
using core::json::JsonValue;

namespace {

// Reads what the analysis tools are given: scalar parameters out of the JSON, and cells out of the
// active document. The scalar readers build on text_param and number_param, and differ in whether
// an unusable value counts as absent or is an error. For cells, input_range_param resolves a text
// to a sheet and a bounded range, read_labelled_groups cuts it into named rows or columns, and
// numbers_of turns a group's values into doubles. Nothing is written to the workbook, and failures
// come back as a CommandError for the caller to pass on.
CommandError invalid(std::string message) { return CommandError::invalid_params(kAnalysisCommand, std::move(message)); }

// Percent signs at the end are dropped without scaling: "95%" gives 95, not 0.95. The whole text
// has to be a finite number, so "12abc" and "inf" give nothing.
std::optional<double> parse_decimal(std::string_view text) {
  text = core::trim_white_space(text);
  while (!text.empty() && text.back() == '%') text.remove_suffix(1);
  // For "95 %" the space before the sign is now at the end; left there, from_chars would stop
  // before it and the text would be refused.
  text = core::trim_white_space(text);
  if (text.empty()) return std::nullopt;
  double x = 0.0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, x);
  if (ec != std::errc() || ptr != end || !std::isfinite(x)) return std::nullopt;
  return x;
}

}  // namespace

// Tries the keys in order and skips those that are absent or not a string. A blank string ends the
// search instead: with range " " and input "A1:A5" the result is empty, and input is not
// consulted.
std::optional<std::string> text_param(const JsonValue& params, std::span<const std::string_view> keys) {
  for (std::string_view key : keys) {
    const JsonValue* v = param_member(params, key);
    if (v == nullptr || !v->is_string()) continue;
    const std::string_view trimmed = core::trim_white_space(v->as_string());
    if (trimmed.empty()) return std::nullopt;
    return std::string(trimmed);
  }
  return std::nullopt;
}

std::optional<std::string> text_param(const JsonValue& params, std::string_view key) {
  return text_param(params, std::span<const std::string_view>(&key, 1));
}

// Any number but 0 is true, while of the strings only exactly "true" and "1" are, so "TRUE" is
// false. Absent and other kinds of value are false.
bool flag_param(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr) return false;
  if (v->is_bool()) return v->as_bool();
  if (v->is_number()) return v->as_number().as_f64() != 0.0;
  if (v->is_string()) return v->as_string() == "true" || v->as_string() == "1";
  return false;
}

// Empty stands for both an absent and an unreadable value. Callers that must report the second go
// through optional_number_param.
std::optional<double> number_param(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr) return std::nullopt;
  if (v->is_number()) {
    const double x = v->as_number().as_f64();
    return std::isfinite(x) ? std::optional<double>(x) : std::nullopt;
  }
  if (v->is_string()) return parse_decimal(v->as_string());
  return std::nullopt;
}

// Absent, null and blank text succeed with an empty optional, so that the caller's default
// applies. Anything else must read as a number: "abc" is an error.
CommandResult<std::optional<double>> optional_number_param(const JsonValue& params, std::string_view key) {
  const JsonValue* v = param_member(params, key);
  if (v == nullptr || v->is_null()) return std::optional<double>();
  if (v->is_string() && core::trim_white_space(v->as_string()).empty()) return std::optional<double>();
  std::optional<double> x = number_param(params, key);
  if (!x) return CommandError::failed(backticked(key) + " must be a number.");
  return x;
}

CommandResult<double> number_param_or(const JsonValue& params, std::string_view key, double fallback) {
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<double> x, optional_number_param(params, key));
  return x.value_or(fallback);
}

// Without a fallback the parameter is required. The fallback is returned as it is, not checked
// against min. With min 1, the value 3 passes, while 0 and 2.5 fail.
CommandResult<double> whole_number_param(const JsonValue& params, std::string_view key,
                                         std::optional<double> fallback, double min) {
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<double> x, optional_number_param(params, key));
  if (!x) {
    if (fallback) return *fallback;
    return invalid("missing " + backticked(key));
  }
  if (*x < min || std::trunc(*x) != *x) {
    return CommandError::failed(backticked(key) + " must be a whole number of at least " + shortest_number(min) +
                                ".");
  }
  return *x;
}

CommandResult<double> alpha_param(const JsonValue& params) {
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<double> x, optional_number_param(params, "alpha"));
  const double alpha = x.value_or(0.05);
  if (!(alpha > 0.0 && alpha < 1.0)) return invalid("alpha must be between 0 and 1");
  return alpha;
}

// A level strictly between 0 and 1 is taken as a fraction: 0.95 becomes 95. 1 itself stays 1
// percent, and 0 and 100 are refused. An unreadable value counts as absent here, not as an error.
CommandResult<std::optional<double>> confidence_param(const JsonValue& params, std::string_view key) {
  std::optional<double> x = number_param(params, key);
  if (!x) return std::optional<double>();
  double level = *x;
  if (level > 0.0 && level < 1.0) level *= 100.0;
  if (!(level > 0.0 && level < 100.0)) return invalid("the confidence level must be between 0 and 100");
  return std::optional<double>(level);
}

// Only the first three letters count, in any case, so "row" and "Rows" both match; everything else
// means columns.
bool grouped_by_rows(const JsonValue& params) {
  const JsonValue* v = param_member(params, "groupedBy");
  if (v == nullptr || !v->is_string()) return false;
  const std::string& s = v->as_string();
  if (s.size() < 3) return false;
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return lower(s[0]) == 'r' && lower(s[1]) == 'o' && lower(s[2]) == 'w';
}

std::uint64_t saturating_u64(double x) {
  // Written as a negated comparison so that NaN gives 0 too. Converting a negative, NaN or too
  // large double directly would be undefined behaviour.
  if (!(x > 0.0)) return 0;
  // 2^64 is exactly representable; anything from it up saturates.
  if (x >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(x);
}

// A text without a sheet prefix refers to the active sheet; an unknown sheet name is an error, not
// a fall-back to the active one.
CommandResult<InputRange> resolve_analysis_range(const Engine& engine, std::string_view text) {
  YXO_CMD_ASSIGN_OR_RETURN(const Document* doc, engine.active_document_or_err());
  const model::Workbook& wb = *doc->workbook;
  auto [prefix, local] = split_sheet_prefix(text);
  std::uint64_t sheet = wb.active_sheet;
  if (prefix) {
    std::optional<std::size_t> found = wb.sheet_index_by_name(*prefix);
    if (!found) return invalid("no sheet named " + backticked(*prefix));
    sheet = *found;
  }
  std::optional<core::RangeRef> range = core::RangeRef::parse_a1(local);
  if (!range) return invalid("not a range: " + backticked(text));
  // Whole columns or rows are cut at the end of the used range, but counted from the first cell,
  // so leading blanks stay in. With B2:D10 used, A:A becomes A1:A10. If nothing is left, as for
  // F:F there or on an empty sheet, the first cell alone remains.
  if (range->is_whole_columns() || range->is_whole_rows()) {
    const model::Sheet* s = wb.sheet(sheet);
    std::optional<core::RangeRef> used = s != nullptr ? s->used_range() : std::nullopt;
    std::optional<core::RangeRef> cut;
    if (used) cut = range->intersection(core::RangeRef{core::CellRef{0, 0}, used->end});
    range = cut ? *cut : core::RangeRef::from_cell(range->start);
  }
  return InputRange{sheet, *range};
}

CommandResult<InputRange> input_range_param(const Engine& engine, const JsonValue& params,
                                            std::span<const std::string_view> keys) {
  std::optional<std::string> text = text_param(params, keys);
  if (!text) {
    const std::string_view first = keys.empty() ? std::string_view("range") : keys.front();
    return invalid("missing " + backticked(first) + " (the input range)");
  }
  YXO_CMD_ASSIGN_OR_RETURN(InputRange input, resolve_analysis_range(engine, *text));
  // Checked after whole columns have been cut, so A:A on a short sheet is measured by its used
  // rows.
  if (input.range.cell_count() > kMaxAnalysisInputCells) {
    return invalid("the input range is too large (" + std::to_string(kMaxAnalysisInputCells) + " cells at most)");
  }
  return input;
}

// Makes one group per row or column, each starting with the name default_name gives for its
// zero-based index. With labels, A1:B4 read by columns gives two groups of three values, named
// from A1 and B1.
CommandResult<std::vector<LabelledGroup>> read_labelled_groups(const Engine& engine, const InputRange& input,
                                                               bool by_rows, bool labels,
                                                               const DefaultName& default_name) {
  const Document* doc = engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->sheet(input.sheet) : nullptr;
  if (sheet == nullptr) return CommandError::no_workbook();
  const core::RangeRef& r = input.range;
  const std::uint32_t groups = by_rows ? r.row_count() : r.col_count();
  const std::uint32_t length = by_rows ? r.col_count() : r.row_count();
  std::vector<LabelledGroup> out(groups);
  ProgressTracker progress(engine, "Reading the input range", r.cell_count());
  std::uint64_t read = 0;
  for (std::uint32_t g = 0; g < groups; ++g) {
    LabelledGroup& group = out[g];
    group.name = default_name(g);
    group.values.reserve(length);
    for (std::uint32_t i = 0; i < length; ++i, ++read) {
      // read runs on across groups, so progress is reported and a stop noticed once per 65536
      // cells, the first time before any cell is read.
      if ((read & 0xFFFF) == 0 && !progress.update(read)) return analysis_stopped();
      const std::uint32_t row = by_rows ? r.start.row + g : r.start.row + i;
      const std::uint32_t col = by_rows ? r.start.col + i : r.start.col + g;
      group.values.push_back(sheet->value_at(row, col));
    }
    // The label cell leaves the values even when it is blank, which keeps the groups equally long;
    // the default name then stays. A group of one cell ends up with no values.
    if (labels && !group.values.empty()) {
      std::string label = group.values.front().to_text();
      group.values.erase(group.values.begin());
      if (!core::trim_white_space(label).empty()) group.name = std::move(label);
    }
  }
  return out;
}

CommandResult<std::vector<LabelledGroup>> read_range_groups(const Engine& engine, const JsonValue& params,
                                                            const DefaultName& default_name) {
  static constexpr std::string_view kKeys[] = {"range", "input"};
  YXO_CMD_ASSIGN_OR_RETURN(InputRange input, input_range_param(engine, params, kKeys));
  const bool by_rows = grouped_by_rows(params);
  return read_labelled_groups(engine, input, by_rows, flag_param(params, "labels"), default_name);
}

CommandResult<LabelledGroup> read_single_series(const Engine& engine, const JsonValue& params, std::string_view key,
                                                std::string_view default_name) {
  YXO_CMD_ASSIGN_OR_RETURN(InputRange input, input_range_param(engine, params, std::span(&key, 1)));
  if (input.range.row_count() > 1 && input.range.col_count() > 1) {
    return CommandError::failed("Input range must be a single row or column.");
  }
  const std::string name(default_name);
  // A range wider than one column has a single row here, so reading it by rows gives one group;
  // otherwise its one column is the group. The lambda may refer to the local name because it is
  // used only during this call.
  YXO_CMD_ASSIGN_OR_RETURN(std::vector<LabelledGroup> groups,
                           read_labelled_groups(engine, input, input.range.col_count() > 1,
                                                flag_param(params, "labels"),
                                                [&](std::size_t) { return name; }));
  if (groups.empty()) return invalid("empty input range");
  return std::move(groups.front());
}

// Any value that is neither a number nor a skipped blank fails the whole list. Skipping shortens
// the result, so positions may no longer match those of the input.
CommandResult<std::vector<double>> numbers_of(std::span<const Value> values, bool skip_blanks) {
  std::vector<double> out;
  out.reserve(values.size());
  for (const Value& v : values) {
    if (v.is_number()) {
      out.push_back(v.number_value());
    } else if (!(v.is_empty() && skip_blanks)) {
      return CommandError::failed(std::string(kNonNumeric));
    }
  }
  return out;
}

// The index is zero-based and the name counts from one: 0 gives "Column1", and "Column 1" in the
// spaced form.
std::string column_name_tight(std::size_t index) { return "Column" + std::to_string(index + 1); }
std::string column_name_spaced(std::size_t index) { return "Column " + std::to_string(index + 1); }

}  // namespace tabloom::engine

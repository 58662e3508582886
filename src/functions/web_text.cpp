// The web-style text and date rows: SPLIT, JOIN, ISBETWEEN, REGEXMATCH (on
// the text family's bounded regular expressions), EPOCHTODATE and the
// TO_DATE, TO_DOLLARS, TO_PERCENT and TO_PURE_NUMBER rows, whose number
// formats the evaluator implies from the function name.
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/date.h"
#include "core/unicode.h"
#include "functions/internal/adapt.h"
#include "functions/internal/held_cells.h"
#include "functions/internal/operator_codes.h"
#include "functions/internal/web_parts.h"
#include "functions/text_common.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

// ---- SPLIT ----

// The pieces of `text` cut at every character of `delimiter`.
std::vector<std::string_view> split_by_each(std::string_view text, std::string_view delimiter) {
  // The delimiter is decoded to code points so that a character of several bytes cuts as a whole
  // and never on one of its bytes. With the delimiter ",;" the text "a,b;c" gives "a", "b" and
  // "c".
  const std::u32string cuts = to_code_points(delimiter);
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    // decode_utf8 moves pos past the character, so its first byte is remembered here: the piece
    // ends at `at`, and the next one starts at the new pos.
    const std::size_t at = pos;
    const char32_t cp = core::decode_utf8(text, pos);
    if (cuts.find(cp) != std::u32string::npos) {
      pieces.push_back(text.substr(start, at - start));
      start = pos;
    }
  }
  // The rest after the last cut is a piece too, and it is empty when the text ends with a
  // delimiter.
  pieces.push_back(text.substr(start));
  return pieces;
}

// The pieces of `text` cut at every non-overlapping occurrence of `delimiter`.
std::vector<std::string_view> split_by_whole(std::string_view text, std::string_view delimiter) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  // The search resumes after the previous match, so matches do not overlap: "aaa" cut at "aa"
  // gives "" and "a". The delimiter must not be empty, since find would then match at start again
  // and again and the loop would not end; split_body rejects that case first.
  for (std::size_t at = text.find(delimiter); at != std::string_view::npos;
       at = text.find(delimiter, start)) {
    pieces.push_back(text.substr(start, at - start));
    start = at + delimiter.size();
  }
  pieces.push_back(text.substr(start));
  return pieces;
}

// Reads the text and the delimiter, then the two options, cuts the text and returns the kept
// pieces as one row. The first argument that fails to read decides the error.
FunctionResult split_body(ArgList args, EvalContext&) {
  ArgResult<std::string> text = text_arg(args, 0);
  if (!text.ok()) return text.error();
  ArgResult<std::string> delimiter = text_arg(args, 1);
  if (!delimiter.ok()) return delimiter.error();
  const std::string& t = text.value();
  const std::string& d = delimiter.value();
  // Checked before the options are read, so an empty text gives Value even when a later argument
  // holds an error.
  if (t.empty() || d.empty() || t.size() > kAssemblyGuardBytes || d.size() > kAssemblyGuardBytes) {
    return CellError::Value;
  }
  ArgResult<bool> each = bool_arg_or(args, 2, true);
  if (!each.ok()) return each.error();
  ArgResult<bool> remove_empty = bool_arg_or(args, 3, true);
  if (!remove_empty.ok()) return remove_empty.error();
  // The pieces are views into the strings held by `text` and `delimiter.value()`'s neighbour `t`,
  // so those must outlive the loop below.
  const std::vector<std::string_view> pieces = each.value() ? split_by_each(t, d) : split_by_whole(t, d);
  std::vector<Value> out;
  for (std::string_view piece : pieces) {
    if (keep_split_piece(remove_empty.value(), piece)) out.push_back(Value::text(piece));
  }
  // When no piece is kept the answer is the Calc error and not an array with zero columns.
  if (out.empty()) return CellError::Calc;
  // Read before the move, because the order in which call arguments are evaluated is not fixed and
  // a moved vector may already be empty.
  const std::size_t cols = out.size();
  return array_result(1, cols, std::move(out));
}

// ---- JOIN ----

FunctionResult join_body(ArgList args, EvalContext&) {
  ArgResult<std::string> delimiter = text_arg(args, 0);
  if (!delimiter.ok()) return delimiter.error();
  const std::string& d = delimiter.value();
  std::string out;
  // Shared by all arguments, so the delimiter also goes between the last element of one range and
  // the first of the next.
  bool first = true;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const ArrayArg a = value_as_array(args[i].value);
    // A single row, a single column or a single cell passes; a block such as 2 by 2 has no single
    // reading order and is refused.
    if (a->rows() > 1 && a->cols() > 1) return CellError::Value;
    // Carries an error out of the lambda, whose own return value can only be true or false.
    std::optional<CellError> failed;
    // Appends `count` copies of the element; copies that add nothing are
    // not walked one by one.
    const auto append = [&](const Value& element, std::uint64_t count) {
      core::CellResult<std::string> piece = element.display_text();
      if (!piece.ok()) {
        failed = piece.error();
        return false;
      }
      for (std::uint64_t k = 0; k < count; ++k) {
        // With an empty delimiter, further copies of an empty element change nothing, so a long
        // blank run ends here. With a delimiter each copy still adds its bytes, and the size guard
        // bounds the loop.
        if (!first && d.empty() && piece.value().empty()) break;
        const std::size_t added = (first ? 0 : d.size()) + piece.value().size();
        // Tested before anything is appended, so `out` never grows past the guard. With "ab"
        // built, the delimiter ", " and the piece "cd", four bytes are counted.
        if (out.size() + added > kAssemblyGuardBytes) {
          failed = CellError::Value;
          return false;
        }
        if (!first) out += d;
        out += piece.value();
        first = false;
      }
      return true;
    };
    for_each_cell(*a, append);
    if (failed) return *failed;
  }
  // The guard above counts bytes, while this limit counts UTF-16 units, so the finished text needs
  // its own test.
  if (utf16_units(out) > core::kMaxTextUtf16) return CellError::Value;
  return text_result(std::move(out));
}

// ---- ISBETWEEN ----

FunctionResult isbetween_body(ArgList args, EvalContext&) {
  ArgResult<double> value = number_arg(args, 0);
  if (!value.ok()) return value.error();
  ArgResult<double> lower = number_arg(args, 1);
  if (!lower.ok()) return lower.error();
  ArgResult<double> upper = number_arg(args, 2);
  if (!upper.ok()) return upper.error();
  ArgResult<bool> include_lower = bool_arg_or(args, 3, true);
  if (!include_lower.ok()) return include_lower.error();
  const double x = value.value();
  // The bound itself counts by default: 5 lies between 5 and 10, but not when include_lower is
  // FALSE.
  const bool above = include_lower.value() ? x >= lower.value() : x > lower.value();
  // A value that fails the lower test answers FALSE before the fifth argument is read, so an error
  // there is not reported in that case.
  if (!above) return Value::boolean(false);
  ArgResult<bool> include_upper = bool_arg_or(args, 4, true);
  if (!include_upper.ok()) return include_upper.error();
  return Value::boolean(include_upper.value() ? x <= upper.value() : x < upper.value());
}

// ---- REGEXMATCH ----

// Only a text is searched; the pattern and the search are REGEXTEST's, with
// its limits (pattern size, nesting, memory) and case-sensitive matching.
Value regexmatch_row(ArgList args, EvalContext& context) {
  ArgResult<const FunctionArg*> first = required_arg(args, 0);
  if (!first.ok()) return Value::error(first.error());
  const Value text = first.value()->value.to_scalar();
  if (text.is_error()) return text;
  // Numbers and booleans are not converted to text: a numeric 12 gives Value whatever the pattern
  // is.
  if (!text.is_text()) return Value::error(CellError::Value);
  // Passes on at most two arguments, so nothing after the pattern reaches regextest_fn. The
  // minimum is needed because asking a span for more elements than it has is undefined.
  return regextest_fn(args.first(std::min<std::size_t>(args.size(), 2)), context);
}

// ---- dates ----

FunctionResult epochtodate_body(ArgList args, EvalContext& context) {
  ArgResult<double> timestamp = number_arg(args, 0);
  if (!timestamp.ok()) return timestamp.error();
  double unit = 1.0;
  if (provided_arg(args, 1) != nullptr) {
    ArgResult<double> read = number_arg(args, 1);
    if (!read.ok()) return read.error();
    unit = read.value();
  }
  // The factor turns the timestamp into milliseconds. Units are compared exactly, so 1.5 gives Num
  // just as 4 does.
  double factor = 0.0;
  if (unit == 1.0) {
    factor = 1000.0;
  } else if (unit == 2.0) {
    factor = 1.0;
  } else if (unit == 3.0) {
    factor = 0.001;
  } else {
    return CellError::Num;
  }
  const double ts = timestamp.value();
  // The finite test is needed beside the sign test, because NaN is not less than zero and would
  // slip through.
  if (!std::isfinite(ts) || ts < 0.0) return CellError::Num;
  const core::DateSystem ds = context.date_system();
  const std::optional<double> epoch = core::date_to_serial(ds, 1970, 1, 1);
  if (!epoch) return CellError::Num;
  // Fractions of a millisecond are dropped: 1,500 microseconds become 1.5 and then 1.
  const double milliseconds = std::floor(ts * factor);
  // Serials count days, so milliseconds are divided by those in a day: a timestamp of 43,200
  // seconds adds 0.5, which is noon on 1 January 1970. The start value depends on the workbook's
  // date system.
  const double serial = *epoch + milliseconds / 86'400'000.0;
  // The conversion back is used only as a range test; a timestamp beyond the dates the system can
  // hold gives Num.
  if (!core::serial_to_datetime(ds, serial)) return CellError::Num;
  return number_result(serial);
}

// Shared by the four TO_ rows, which differ in name alone: the value is reduced to a scalar and
// otherwise handed on, so a text is not turned into a number here.
Value retain_row(ArgList args, EvalContext&) {
  ArgResult<const FunctionArg*> first = required_arg(args, 0);
  if (!first.ok()) return Value::error(first.error());
  return finish_function_result(first.value()->value.to_scalar());
}

constexpr NamedImpl kWebTextImpls[] = {
    {"SPLIT", adapt<split_body>},
    {"JOIN", adapt<join_body>},
    {"ISBETWEEN", adapt<isbetween_body>},
    {"REGEXMATCH", regexmatch_row},
    {"EPOCHTODATE", adapt<epochtodate_body>},
    {"TO_DATE", retain_row},
    {"TO_DOLLARS", retain_row},
    {"TO_PERCENT", retain_row},
    {"TO_PURE_NUMBER", retain_row},
};

}  // namespace

std::span<const NamedImpl> web_text_impls() { return kWebTextImpls; }

}  // namespace tabloom::functions

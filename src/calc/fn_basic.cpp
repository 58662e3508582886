// Functions the evaluator computes in place: the short-circuit choices (IF,
// IFS, IFERROR, IFNA, CHOOSE, SWITCH), the reference facts (ROW, COLUMN,
// ROWS, COLUMNS, AREAS, ISREF, ISFORMULA, FORMULATEXT, SHEET, SHEETS),
// ARRAYFORMULA, SPARKLINE, TEXT, the function-name argument of GROUPBY and
// PIVOTBY, and the external-provider functions, whose results only come
// from what the host stored in the workbook.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/dispatch.h"
#include "calc/internal/eval_context.h"
#include "calc/internal/special.h"
#include "calc/internal/util.h"
#include "core/unicode.h"
#include "formula/printer.h"
#include "functions/registry.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"

namespace tabloom::calc {

namespace {

using internal::is_given;

using core::Array;
using core::CellError;
using core::CellRef;
using core::RangeRef;
using core::Value;
using core::ValueKind;
using formula::Expr;

EvalResult value_error() { return EvalResult::error(CellError::Value); }

// Looks only at the expression and not at the count of arguments, so callers make sure the index
// is in range before they ask.
bool is_missing(const Expr& e) { return e.is(Expr::Kind::Missing); }

// The argument exists and is not an empty place between commas.

EvalResult from_array(std::size_t rows, std::size_t cols, std::vector<Value> data) {
  // `data` holds the cells row by row, rows * cols of them. Where no array can be made of them the
  // result is #VALUE!.
  std::optional<Array> array = Array::create(rows, cols, std::move(data));
  if (!array) return value_error();
  return Value::from_array(std::move(*array));
}

// ---- external-provider functions ----

constexpr std::size_t kMaxImageSourceBytes = 8192;
// Matched with its exact case. "yxo-cell:B2" names the picture in cell B2.
constexpr std::string_view kCellSourcePrefix = "yxo-cell:";

// The value the host stored for this call at the current cell, keyed by the
// call's written text; #GETTING_DATA until one is stored.
EvalResult stored_external_result(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  // The key is printed from the call alone, not taken from the cell's formula, so a call nested in
  // another function has the same key as one standing alone. The arguments are printed as written,
  // not as their values: a change in a cell they refer to leaves the key as it was.
  const Expr call = Expr::function(std::string(name), std::vector<Expr>(args.begin(), args.end()));
  const std::string text = formula::print_formula(call);
  const model::Workbook& wb = evaluator.workbook();
  // Stays empty when the evaluator's sheet index names no sheet; the lookup is then made without a
  // sheet name.
  std::optional<std::string_view> sheet_name;
  if (const model::Sheet* sheet = wb.sheet(evaluator.sheet)) sheet_name = sheet->name;
  const std::string cell = CellRef{evaluator.row, evaluator.col}.to_a1();
  std::optional<model::ExternalFormulaResult> stored = wb.external_result(text, sheet_name, cell);
  if (!stored) return EvalResult::error(CellError::GettingData);
  return std::move(stored->value);
}

// The cast to unsigned matters: where char is signed, the bytes of a non-ASCII UTF-8 character are
// negative and would count as below 0x20.
bool has_control_byte(std::string_view text) {
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) return true;
  }
  return false;
}

// A given height or width must be a number of at least 1.
bool valid_image_dimension(Evaluator& evaluator, const Expr& arg) {
  // Text that looks like a number is refused, and so are infinities, NaN and a size such as 0.5.
  const Value v = evaluator.evaluate_value(arg);
  return v.is_number() && std::isfinite(v.number_value()) && v.number_value() >= 1.0;
}

// Checks every given argument before the stored result is looked up, so a wrong call shows #VALUE!
// at once and never #GETTING_DATA. The arguments are source, alternative text, sizing, height and
// width.
EvalResult evaluate_image(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  if (args.empty() || args.size() > 5) return value_error();
  const Value source = evaluator.evaluate_value(args[0]);
  if (!source.is_text()) return value_error();
  const std::string_view text = source.text_value();

  std::optional<CellRef> cell_source;
  // A text with the prefix but no cell reference after it leaves `cell_source` empty. It then goes
  // through the web address test below, which it fails because it does not start with https.
  if (text.starts_with(kCellSourcePrefix))
    cell_source = CellRef::parse_a1(text.substr(kCellSourcePrefix.size()));
  if (cell_source) {
    // An in-cell picture may only be named by a text written in the formula.
    if (!args[0].is(Expr::Kind::Text) || text.size() > kMaxImageSourceBytes) return value_error();
  } else {
    if (text.size() > kMaxImageSourceBytes) return value_error();
    if (text.size() < 8 || !core::equals_ascii_ci(text.substr(0, 8), "https://")) return value_error();
  }
  // Applies to both kinds of source.
  if (has_control_byte(text)) return value_error();

  if (is_given(args, 1)) {
    const Value alt = evaluator.evaluate_value(args[1]);
    // An empty cell is accepted as no alternative text; a number or an error gives #VALUE!. The
    // value itself is not used further here.
    if (!alt.is_text() && !alt.is_empty()) return value_error();
  }
  double sizing = 0;
  if (is_given(args, 2)) {
    const Value v = evaluator.evaluate_value(args[2]);
    if (!v.is_number()) return value_error();
    sizing = v.number_value();
    // Sizing must be one of the whole numbers 0, 1, 2 and 3. 1.5 differs from its truncation 1 and
    // is refused; NaN is refused too, because it is unequal even to itself.
    if (sizing != std::trunc(sizing) || sizing < 0 || sizing > 3) return value_error();
  }
  const bool height_given = is_given(args, 3);
  const bool width_given = is_given(args, 4);

  // An in-cell picture is settled here, without asking for a stored result, and under tighter
  // rules than a web picture: no height or width, and a sizing of 0 or 1 only.
  if (cell_source) {
    if (is_given(args, 2)) {
      // The sizing must be a number written in the formula. A reference to a cell that holds 1
      // passed the range check above but has no number node, so it gives #VALUE!.
      const auto* literal = args[2].get_if<formula::NumberNode>();
      if (literal == nullptr || (literal->value != 0.0 && literal->value != 1.0)) return value_error();
    }
    if (height_given || width_given) return value_error();
    // The picture is searched on the formula's own sheet, because the source names only a row and
    // a column.
    const model::Sheet* sheet = evaluator.workbook().sheet(evaluator.sheet);
    if (sheet == nullptr || sheet->cell_pictures.count(*cell_source) == 0)
      return EvalResult::error(CellError::NA);
    // The cell's value is an empty text once the picture is known to exist.
    return Value::text("");
  }

  // Sizing 3 needs a height, a width or both; the other sizings allow neither. IMAGE(source,,3,50)
  // is accepted, while IMAGE(source,,1,50) gives #VALUE!. Comparing a double with == is exact
  // here, since only whole numbers from 0 to 3 get this far.
  if (sizing == 3) {
    if (!height_given && !width_given) return value_error();
    if (height_given && !valid_image_dimension(evaluator, args[3])) return value_error();
    if (width_given && !valid_image_dimension(evaluator, args[4])) return value_error();
  } else if (height_given || width_given) {
    return value_error();
  }
  return stored_external_result(evaluator, name, args);
}

// Checks what can be checked from the written arguments, then hands over to the stored result. A
// name without a case of its own goes straight to that lookup.
EvalResult evaluate_external(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  if (name == "IMAGE") return evaluate_image(evaluator, name, args);
  if (name == "GOOGLETRANSLATE") {
    if (args.empty() || args.size() > 3) return value_error();
    // A target language needs a source language.
    if (args.size() == 3 && is_missing(args[1]) && !is_missing(args[2])) return value_error();
  }
  // CALL and REGISTER.ID would run code outside the workbook: no result is
  // ever fetched for them, so without one kept from the file they fail
  // instead of waiting for data forever.
  if (name == "CALL" || name == "REGISTER.ID") {
    // Only #GETTING_DATA is turned into #VALUE!; a kept result with another error is returned as
    // it is.
    EvalResult kept = stored_external_result(evaluator, name, args);
    if (kept.value_error() == CellError::GettingData) return value_error();
    return kept;
  }
  return stored_external_result(evaluator, name, args);
}

// ---- short-circuit choices ----

EvalResult evaluate_if(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.empty() || args.size() > 3) return value_error();
  const Value condition = evaluator.evaluate_value(args[0]);
  // Must come before to_bool: an array has no single truth value, and its elements may choose
  // different branches.
  if (condition.is_array()) return evaluate_array_if(evaluator, condition, args);
  const core::CellResult<bool> truth = condition.to_bool();
  if (!truth.ok()) return EvalResult::error(truth.error());
  // Position of the chosen argument: 1 when true, 2 when false. IF(FALSE,5) has two arguments, so
  // branch 2 is absent and the result is the condition itself, FALSE.
  const std::size_t branch = truth.value() ? 1 : 2;
  if (branch >= args.size()) return Value::boolean(truth.value());
  // A place left empty between commas counts as 0, unlike an argument that is not there at all:
  // IF(TRUE,) is 0, IF(TRUE) is TRUE.
  if (is_missing(args[branch])) return Value::number(0);
  // Uses evaluate and not evaluate_value, so a chosen reference stays one and functions such as
  // ROWS or ISREF can still see it. The other branch is never evaluated.
  return evaluator.evaluate(args[branch]);
}

// Conditions are tried in order and the walk ends at the first true one. An error in a condition
// ends it as well, even if a later condition would be true; what stands after that point is not
// evaluated.
EvalResult evaluate_ifs(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.size() < 2 || args.size() % 2 != 0) return value_error();
  for (std::size_t i = 0; i < args.size(); i += 2) {
    const core::CellResult<bool> truth = evaluator.evaluate_value(args[i]).to_scalar().to_bool();
    if (!truth.ok()) return EvalResult::error(truth.error());
    if (truth.value()) return evaluator.evaluate(args[i + 1]);
  }
  return EvalResult::error(CellError::NA);
}

// IFERROR and IFNA. The fallback's scalar is computed only when an array
// element needs it.
EvalResult evaluate_if_error(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  if (args.size() != 2) return value_error();
  const bool only_na = name == "IFNA";
  const auto caught = [only_na](const Value& v) {
    return v.is_error() && (!only_na || v.error_value() == CellError::NA);
  };

  EvalResult first = evaluator.evaluate(args[0]);
  // A lambda holds no value to test, so it leaves before value() is asked for.
  if (first.is_lambda()) return first;
  const bool from_reference = first.is_reference();
  // `first` is kept beside its value: when nothing has to be replaced, the reference itself is
  // returned and not a copy of its cells.
  Value v = from_reference ? evaluator.to_value(first) : first.value();
  // A reference to one empty cell gives 0 here, the same as the empty elements of a larger range
  // further down.
  if (from_reference && v.is_empty()) return Value::number(0);
  if (v.is_error()) {
    if (caught(v)) return evaluator.evaluate(args[1]);
    return first;
  }
  if (!v.is_array()) return first;

  // A cell read from a reference shows an empty cell as 0; a computed array
  // keeps its Empty elements.
  const Array& array = v.array_value();
  // The same two conditions decide in map_cells below what is replaced. They must stay in step, or
  // an array that needs a change would be returned untouched.
  const auto changed = [&](const Value& e) { return caught(e) || (from_reference && e.is_empty()); };
  // Looks for any element to replace before building a new array. A run that repeats one fill
  // value is tested once, whatever its length.
  const bool unchanged = array.for_each_run(
      [&](const Value* cells, std::uint64_t count) { return std::none_of(cells, cells + count, changed); },
      [&](const Value& fill, std::uint64_t) { return !changed(fill); });
  if (unchanged) return first;

  // Evaluated at the first caught element and then reused, so the fallback runs at most once and
  // every caught element gets the same scalar.
  std::optional<Value> fallback;
  std::optional<Array> out = array.map_cells([&](const Value& e) {
    if (caught(e)) {
      if (!fallback) fallback = evaluator.evaluate_value(args[1]).to_scalar();
      return *fallback;
    }
    if (from_reference && e.is_empty()) return Value::number(0);
    return e;
  });
  if (!out) return value_error();
  return Value::from_array(std::move(*out));
}

// A number truncated toward zero into the signed 64-bit range; NaN is 0.
std::int64_t truncate_index(double x) {
  // NaN and values out of range are sorted out first, because converting them to an integer is
  // undefined behaviour.
  if (std::isnan(x)) return 0;
  constexpr double kLimit = 9223372036854775808.0;  // 2^63
  // The largest int64 has no exact double and would round up to 2^63, hence >= on this side. -2^63
  // is exact and still fits, hence < on the other.
  if (x >= kLimit) return std::numeric_limits<std::int64_t>::max();
  if (x < -kLimit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(std::trunc(x));
}

// CHOOSE with an array index: the registered CHOOSE sees every choice.
[[gnu::noinline]] EvalResult choose_over_array(Evaluator& evaluator, Value index,
                                               std::span<const Expr> args) {
  // The choices are all evaluated on this path, since different elements of the index may pick
  // different ones.
  const functions::FunctionSpec* spec = functions::lookup_function("CHOOSE");
  if (spec == nullptr) return EvalResult::error(CellError::Name);
  std::vector<functions::FunctionArg> values;
  values.reserve(args.size());
  // The index was already evaluated by the caller and is passed on, so its expression does not run
  // twice.
  values.push_back(functions::FunctionArg::from_value(std::move(index)));
  for (std::size_t i = 1; i < args.size(); ++i) {
    values.push_back(functions::FunctionArg::from_value(evaluator.evaluate_value(args[i])));
  }
  FunctionContext context(evaluator);
  return context.invoke(*spec, values);
}

EvalResult evaluate_choose(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.size() < 2) return value_error();
  Value index = evaluator.evaluate_value(args[0]);
  // Tested before the conversion to a number, which is meant for a single index.
  if (index.is_array()) return choose_over_array(evaluator, std::move(index), args);
  const core::CellResult<double> number = index.to_number_in(evaluator.date_system());
  if (!number.ok()) return EvalResult::error(number.error());
  const std::int64_t n = truncate_index(number.value());
  // args[0] is the index itself, so choice n is args[n] and the last valid n is args.size() - 1.
  // CHOOSE(2.9,"a","b") truncates to 2 and gives "b"; 0.9 truncates to 0 and gives #VALUE!.
  // Testing n < 1 first keeps negative numbers out of the unsigned comparison.
  if (n < 1 || static_cast<std::uint64_t>(n) >= args.size()) return value_error();
  return evaluator.evaluate(args[static_cast<std::size_t>(n)]);
}

// Equal order is not enough: the kinds must agree too, unless one side is empty. An error among
// the candidates matches nothing, so the search goes on past it. The subject is never an error
// here, as the caller returns those.
bool switch_case_matches(const Value& subject, const Value& candidate) {
  if (candidate.is_error()) return false;
  if (Value::compare(subject, candidate) != core::Ordering::Equal) return false;
  return subject.kind() == candidate.kind() || subject.is_empty() || candidate.is_empty();
}

EvalResult evaluate_switch(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.size() < 3) return value_error();
  const Value subject = evaluator.evaluate_value(args[0]).to_scalar();
  if (subject.is_error()) return subject;
  // The subject plus whole pairs is an odd count, so an even count means the last argument is a
  // default. With 4 arguments pairs_end is 3 and only the pair at 1 and 2 is tried; args[3] is the
  // default.
  const bool has_default = args.size() % 2 == 0;
  const std::size_t pairs_end = has_default ? args.size() - 1 : args.size();
  for (std::size_t i = 1; i + 1 < pairs_end; i += 2) {
    const Value candidate = evaluator.evaluate_value(args[i]).to_scalar();
    // Results are evaluated only when chosen, and no candidate after the match is looked at.
    if (switch_case_matches(subject, candidate)) return evaluator.evaluate(args[i + 1]);
  }
  if (has_default) return evaluator.evaluate(args.back());
  return EvalResult::error(CellError::NA);
}

// ---- reference facts ----

EvalResult line_numbers(std::uint32_t first, std::uint32_t last, bool as_column) {
  // `first` and `last` are zero-based and inclusive, with first <= last. A single line gives a
  // plain number and not a 1 by 1 array.
  if (first == last) return Value::number(static_cast<double>(first) + 1);
  std::vector<Value> numbers;
  numbers.reserve(static_cast<std::size_t>(last - first) + 1);
  // The counter is 64 bits wide so that the loop also ends when `last` is the largest 32-bit
  // value.
  for (std::uint64_t i = first; i <= last; ++i) numbers.push_back(Value::number(static_cast<double>(i) + 1));
  const std::size_t n = numbers.size();
  return as_column ? from_array(n, 1, std::move(numbers)) : from_array(1, n, std::move(numbers));
}

// ROW and COLUMN.
EvalResult evaluate_row_column(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  const bool row = name == "ROW";
  if (args.empty() || is_missing(args[0])) {
    // Without an argument the answer is the formula's own position, stored from zero and shown
    // from one.
    return Value::number(static_cast<double>(row ? evaluator.row : evaluator.col) + 1);
  }
  const EvalResult target = evaluator.evaluate(args[0]);
  if (target.is_lambda()) return value_error();
  // An error passes through; any other plain value, as in ROW(5), has no position and gives
  // #VALUE!.
  if (target.is_value()) return target.value().is_error() ? target : value_error();
  if (target.reference().empty()) return EvalResult::error(CellError::Ref);
  // Whole rows and columns count in full, wherever the used range ends: the
  // numbers are the reference's, not the stored cells'.
  const RangeRef& range = target.reference().front().range;
  // ROW(B3:D5) is the column 3, 4, 5 and COLUMN(B3:D5) the row 2, 3, 4. Only the first area of a
  // reference counts.
  return row ? line_numbers(range.start.row, range.end.row, true)
             : line_numbers(range.start.col, range.end.col, false);
}

// ROWS and COLUMNS: whole columns count in full.
EvalResult evaluate_rows_columns(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  if (args.size() != 1) return value_error();
  const bool rows = name == "ROWS";
  const EvalResult target = evaluator.evaluate(args[0]);
  if (target.is_lambda()) return value_error();
  if (target.is_reference()) {
    // Unlike ROW and COLUMN, a reference with several areas is refused, as is one with none.
    if (target.reference().size() != 1) return EvalResult::error(CellError::Ref);
    const RangeRef& range = target.reference().front().range;
    return Value::number(rows ? range.row_count() : range.col_count());
  }
  const Value& v = target.value();
  if (v.is_error()) return target;
  if (v.is_array())
    return Value::number(static_cast<double>(rows ? v.array_value().rows() : v.array_value().cols()));
  // Any other single value counts as one row and one column.
  return Value::number(1);
}

// Counts the areas of the reference without reading its cells. An error argument keeps its own
// error, while any other value gives #VALUE!.
EvalResult evaluate_areas(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.empty()) return value_error();
  const EvalResult target = evaluator.evaluate(args[0]);
  if (target.is_reference()) return Value::number(static_cast<double>(target.reference().size()));
  if (std::optional<CellError> e = target.value_error()) return EvalResult::error(*e);
  return value_error();
}

// An argument that evaluates to an error is simply not a reference, so the answer is FALSE and not
// the error.
EvalResult evaluate_isref(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.empty()) return Value::boolean(false);
  return Value::boolean(evaluator.evaluate(args[0]).is_reference());
}

// The stored formula of the first area's top-left cell; null when there is
// none. `counts` is false when the argument is not a reference with an area.
const model::SavedFormula* formula_of_first_cell(Evaluator& evaluator, std::span<const Expr> args,
                                                 bool& counts) {
  counts = false;
  if (args.empty()) return nullptr;
  const EvalResult target = evaluator.evaluate(args[0]);
  if (!target.is_reference() || target.reference().empty()) return nullptr;
  // Set before the sheet and the cell are looked up: from here on a null result means "no formula
  // there", not "no reference".
  counts = true;
  const SheetRange& area = target.reference().front();
  const model::Sheet* sheet = evaluator.workbook().sheet(area.sheet);
  if (sheet == nullptr) return nullptr;
  const std::optional<model::CellView> cell = sheet->cell(area.range.start);
  if (!cell || !cell->has_formula()) return nullptr;
  return cell->formula().get();
}

EvalResult evaluate_isformula(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  bool counts = false;
  const model::SavedFormula* f = formula_of_first_cell(evaluator, args, counts);
  // ISFORMULA tells the two null cases apart: #N/A without a reference, FALSE for a cell that
  // holds no formula.
  if (!counts) return EvalResult::error(CellError::NA);
  return Value::boolean(f != nullptr);
}

EvalResult evaluate_formulatext(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  bool counts = false;
  const model::SavedFormula* f = formula_of_first_cell(evaluator, args, counts);
  // FORMULATEXT gives #N/A in both null cases, so `counts` is not read.
  if (f == nullptr) return EvalResult::error(CellError::NA);
  return Value::text_from_string("=" + f->text());
}

// SHEET and SHEETS.
EvalResult evaluate_sheet(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  const bool count = name == "SHEETS";
  if (args.empty()) {
    return Value::number(
        static_cast<double>(count ? evaluator.workbook().sheet_count() : evaluator.sheet + 1));
  }
  const EvalResult target = evaluator.evaluate(args[0]);
  if (target.is_reference()) {
    const Reference& areas = target.reference();
    if (!count) {
      if (areas.empty()) return EvalResult::error(CellError::Ref);
      return Value::number(static_cast<double>(areas.front().sheet) + 1);
    }
    // Neighbouring areas on one sheet count once; the list is not sorted.
    std::uint64_t runs = 0;
    // Compares each area with the one before it only: areas on sheets 1, 1, 2, 1 make 3 runs,
    // because the return to sheet 1 counts again.
    for (std::size_t i = 0; i < areas.size(); ++i) {
      if (i == 0 || areas[i].sheet != areas[i - 1].sheet) ++runs;
    }
    return Value::number(static_cast<double>(runs));
  }
  // Only SHEET takes a sheet name as text; for SHEETS a text ends in the #N/A below, as do other
  // values and errors.
  if (!count && target.is_value() && target.value().is_text()) {
    const std::optional<std::size_t> index =
        evaluator.workbook().sheet_index_by_name(target.value().text_value());
    if (!index) return EvalResult::error(CellError::NA);
    return Value::number(static_cast<double>(*index) + 1);
  }
  return EvalResult::error(CellError::NA);
}

// ---- ARRAYFORMULA, SPARKLINE, TEXT ----

EvalResult evaluate_arrayformula(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.size() != 1) return value_error();
  // The result is passed on untouched, so a reference stays a reference.
  return evaluator.evaluate(args[0]);
}

// Only the number of arguments matters. They are not evaluated, so an error inside them does not
// show in the cell.
EvalResult evaluate_sparkline(Evaluator&, std::string_view, std::span<const Expr> args) {
  if (args.empty() || args.size() > 2) return value_error();
  return Value::text("");
}

// An error in the value wins over an error in the format. Formatting works on one pair of scalars;
// evaluate_text spreads it over arrays.
Value text_of(const Value& value, const Value& format, core::DateSystem ds) {
  if (value.is_error()) return value;
  const core::CellResult<std::string> code = format.display_text();
  if (!code.ok()) return Value::error(code.error());
  core::CellResult<std::string> out = numfmt::format_for_text_function(value, code.value(), ds);
  if (!out.ok()) return Value::error(out.error());
  return Value::text_from_string(std::move(out.value()));
}

// Length of one side when two arrays are paired: a side of 1 stretches to the other, otherwise the
// longer counts. 1 and 4 give 4; 3 and 2 give 3.
std::size_t broadcast_size(std::size_t a, std::size_t b) {
  if (a == 1) return b;
  if (b == 1) return a;
  return a > b ? a : b;
}

EvalResult evaluate_text(Evaluator& evaluator, std::string_view, std::span<const Expr> args) {
  if (args.size() != 2) return value_error();
  const Value value = evaluator.evaluate_value(args[0]);
  const Value format = evaluator.evaluate_value(args[1]);
  const core::DateSystem ds = evaluator.date_system();
  if (!value.is_array() && !format.is_array()) return text_of(value, format, ds);

  // With exactly one array, the result takes its shape and the scalar is used for each of its
  // elements.
  if (value.is_array() != format.is_array()) {
    const Array& array = value.is_array() ? value.array_value() : format.array_value();
    std::optional<Array> out = array.map_cells(
        [&](const Value& e) { return value.is_array() ? text_of(e, format, ds) : text_of(value, e, ds); });
    if (!out) return value_error();
    return Value::from_array(std::move(*out));
  }

  const Array& a = value.array_value();
  const Array& b = format.array_value();
  const std::size_t rows = broadcast_size(a.rows(), b.rows());
  const std::size_t cols = broadcast_size(a.cols(), b.cols());
  // A row and a column can pair into far more cells than either holds: an
  // array the evaluator would refuse is not built.
  const std::uint64_t charged = evaluator.cells_charged();
  // The test keeps the unsigned subtraction from wrapping once the budget is used up.
  const std::uint64_t room = charged >= evaluator.cell_budget ? 0 : evaluator.cell_budget - charged;
  // Dividing avoids the product rows * cols, which could overflow. With room for 10 cells and 3
  // columns, 10 / 3 is 3: three rows (9 cells) pass, four (12 cells) give #CALC!. It must stand
  // before the reserve below.
  if (rows > room / cols) return EvalResult::error(CellError::Calc);
  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c)
      out.push_back(text_of(a.get_broadcast(r, c), b.get_broadcast(r, c), ds));
  }
  return from_array(rows, cols, std::move(out));
}

// ---- GROUPBY and PIVOTBY ----

// A bare registered function name as the function argument becomes the
// text of that name.
EvalResult evaluate_group_pivot(Evaluator& evaluator, std::string_view name, std::span<const Expr> args) {
  // Index of the function argument: the third of GROUPBY, the fourth of PIVOTBY.
  const std::size_t position = name == "GROUPBY" ? 2 : 3;
  if (position < args.size()) {
    if (std::optional<std::string> function = resolve_function_name_arg(evaluator, args[position])) {
      // `args` is a read-only view of the formula, so the name is replaced in a copy, which lives
      // until the call returns. An argument that does not resolve to a function name goes on
      // unchanged.
      std::vector<Expr> rewritten(args.begin(), args.end());
      rewritten[position] = Expr::text(*function);
      return call_registered_function(evaluator, name, rewritten);
    }
  }
  return call_registered_function(evaluator, name, args);
}

// A handler is given the name, and those serving several functions tell them apart by it, with
// exact capitals. Many test for one name only: evaluate_row_column treats anything but "ROW" as
// COLUMN, so a new entry sharing a handler needs a look at those tests.
const SpecialFunction kBasicFunctions[] = {
    {"AI", evaluate_external},
    {"CALL", evaluate_external},
    {"CUBEKPIMEMBER", evaluate_external},
    {"CUBEMEMBER", evaluate_external},
    {"CUBEMEMBERPROPERTY", evaluate_external},
    {"CUBERANKEDMEMBER", evaluate_external},
    {"CUBESET", evaluate_external},
    {"CUBESETCOUNT", evaluate_external},
    {"CUBEVALUE", evaluate_external},
    {"DETECTLANGUAGE", evaluate_external},
    {"GOOGLEFINANCE", evaluate_external},
    {"GOOGLETRANSLATE", evaluate_external},
    {"IMAGE", evaluate_external},
    {"IMPORTDATA", evaluate_external},
    {"IMPORTFEED", evaluate_external},
    {"IMPORTHTML", evaluate_external},
    {"IMPORTRANGE", evaluate_external},
    {"IMPORTXML", evaluate_external},
    {"REGISTER.ID", evaluate_external},
    {"STOCKHISTORY", evaluate_external},
    {"TRANSLATE", evaluate_external},
    {"WEBSERVICE", evaluate_external},
    {"IF", evaluate_if},
    {"IFS", evaluate_ifs},
    {"IFERROR", evaluate_if_error},
    {"IFNA", evaluate_if_error},
    {"CHOOSE", evaluate_choose},
    {"SWITCH", evaluate_switch},
    {"ROW", evaluate_row_column},
    {"COLUMN", evaluate_row_column},
    {"ROWS", evaluate_rows_columns},
    {"COLUMNS", evaluate_rows_columns},
    {"AREAS", evaluate_areas},
    {"ISREF", evaluate_isref},
    {"ISFORMULA", evaluate_isformula},
    {"FORMULATEXT", evaluate_formulatext},
    {"SHEET", evaluate_sheet},
    {"SHEETS", evaluate_sheet},
    {"ARRAYFORMULA", evaluate_arrayformula},
    {"SPARKLINE", evaluate_sparkline},
    {"TEXT", evaluate_text},
    {"GROUPBY", evaluate_group_pivot},
    {"PIVOTBY", evaluate_group_pivot},
};

}  // namespace

// The view covers a static array, so it stays valid for the whole run of the program.
std::span<const SpecialFunction> basic_special_functions() { return kBasicFunctions; }

}  // namespace tabloom::calc

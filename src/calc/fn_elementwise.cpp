// IF over an array condition, element by element, and TO_TEXT and ISDATE,
// which render or classify each element under the number format of the
// cell it came from (or the format the argument's formula implies).
#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "calc/internal/special.h"
#include "calc/internal/util.h"
#include "calc/once.h"
#include "core/typed_input.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"

namespace tabloom::calc {

namespace {

using internal::cols_of;
using internal::element_at;
using internal::rows_of;

using core::CellError;
using core::Value;
using formula::Expr;

// These limits bound the work of one call before it grows. Too many elements, or too many format
// or result bytes in total, gives #NUM!, while a single format code that is too long gives
// #VALUE!.
constexpr std::uint64_t kMaxToTextElements = 1'000'000;
constexpr std::size_t kMaxFormatCodeBytes = 32'767;
// Charged per element, even when neighbours share a code: 1,024 elements under a 32,767-byte code
// add up to 33,553,408 and fit, and one more goes over.
constexpr std::uint64_t kMaxFormatBytesTotal = 33'554'432;
constexpr std::uint64_t kMaxResultBytesTotal = 16'777'216;

// The number-format code in force at a cell of a single-area argument;
// none when the sheet is missing or the position leaves 32-bit range.
std::optional<std::string_view> cell_code_at(const model::Workbook& wb, const SheetRange& origin,
                                             std::size_t i, std::size_t j) {
  const model::Sheet* sheet = wb.sheet(origin.sheet);
  if (sheet == nullptr) return std::nullopt;
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  // Added in 64 bits so that the sum cannot wrap: start row 4,294,967,295 with i = 1 gives
  // 4,294,967,296, which the check below rejects, where 32-bit arithmetic would land on row 0.
  const std::uint64_t row = std::uint64_t{origin.range.start.row} + i;
  const std::uint64_t col = std::uint64_t{origin.range.start.col} + j;
  if (row > kMax || col > kMax) return std::nullopt;
  const model::StyleId style =
      sheet->style_at(static_cast<std::uint32_t>(row), static_cast<std::uint32_t>(col));
  return wb.styles.get(style).num_fmt.code();
}

// Parses the text as typed input and judges only the number format the parser attaches. Text that
// parses without a format is not a date.
bool text_reads_as_date(std::string_view text, core::DateSystem ds) {
  const core::ParsedInput parsed = core::parse_typed_input_basic(text, ds);
  if (!parsed.number_format) return false;
  return numfmt::format_category(numfmt::NumberFormat::compile(*parsed.number_format)) ==
         numfmt::FormatCategory::Date;
}

EvalResult evaluate_to_text_isdate(Evaluator& ev, std::string_view name, std::span<const Expr> args) {
  if (args.size() != 1) return EvalResult::error(CellError::Value);
  // One body serves both names, so any name other than ISDATE behaves as TO_TEXT.
  const bool is_date = name == "ISDATE";

  // The argument is evaluated once and kept as a reference, because the cell positions that give
  // each element its format are gone once it becomes a value.
  const EvalResult full = ev.evaluate(args[0]);
  std::optional<SheetRange> origin;
  // A reference of several areas has no single origin to count i and j from, so its elements use
  // the fallback code.
  if (full.is_reference() && full.reference().size() == 1) origin = full.reference().front();
  const Value value = ev.to_value(full);

  const std::size_t rows = rows_of(value);
  const std::size_t cols = cols_of(value);
  // Dividing avoids overflow in rows * cols. With 3 columns the limit is 1,000,000 / 3 = 333,333
  // rows, so 333,334 rows give #NUM!.
  if (rows > kMaxToTextElements / cols) return EvalResult::error(CellError::Num);

  const model::Workbook& wb = ev.context().workbook();
  const core::DateSystem ds = wb.date_system;
  const std::optional<std::string> implied = implied_number_format(args[0]);
  // This view points into `implied`, which must therefore stay alive and unchanged until the loop
  // ends.
  const std::string_view fallback_code = implied ? std::string_view(*implied) : std::string_view("General");

  std::uint64_t format_bytes = 0;
  std::uint64_t result_bytes = 0;
  // Neighbouring elements mostly share a code: keep the last one compiled.
  std::optional<std::string> last_code;
  numfmt::NumberFormat format;

  std::vector<Value> out;
  out.reserve(rows * cols);
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t j = 0; j < cols; ++j) {
      const Value element = value.is_array() ? *value.array_value().get(i, j) : value;
      std::optional<std::string_view> code;
      if (origin) code = cell_code_at(wb, *origin, i, j);
      const std::string_view use = code ? *code : fallback_code;
      if (use.size() > kMaxFormatCodeBytes) return EvalResult::error(CellError::Value);
      format_bytes += use.size();
      // ISDATE parses text elements, so their length counts towards the same total as the format
      // codes.
      if (is_date && element.is_text()) format_bytes += element.text_value().size();
      if (format_bytes > kMaxFormatBytesTotal) return EvalResult::error(CellError::Num);
      // `last_code` starts out empty, so the first element always sets `format`, even if its code
      // is an empty string.
      if (!last_code || *last_code != use) {
        format = numfmt::NumberFormat::cached(use);
        last_code = std::string(use);
      }

      Value result;
      if (is_date) {
        bool date = false;
        if (element.is_number()) {
          // For a number only the cell's format decides; its magnitude plays no part.
          date = numfmt::format_category(format) == numfmt::FormatCategory::Date;
        } else if (element.is_text()) {
          date = text_reads_as_date(element.text_value(), ds);
        }
        result = Value::boolean(date);
      } else if (element.is_number()) {
        result = Value::text_from_string(numfmt::format_value_plain(element, format, ds).text);
      } else {
        // TO_TEXT hands on whatever is not a number unchanged, so an error stays an error in its
        // own element. ISDATE instead answers FALSE for anything that is neither number nor text.
        result = element;
      }
      if (result.is_text()) {
        result_bytes += result.text_value().size();
        if (result_bytes > kMaxResultBytesTotal) return EvalResult::error(CellError::Num);
      }
      out.push_back(std::move(result));
    }
  }
  // A single element comes back as a plain value, even when the argument was a 1 by 1 array.
  if (rows == 1 && cols == 1) return std::move(out.front());
  std::optional<core::Array> array = core::Array::create(rows, cols, std::move(out));
  if (!array) return EvalResult::error(CellError::Calc);
  return Value::from_array(std::move(*array));
}

const SpecialFunction kElementwiseFunctions[] = {
    {"TO_TEXT", evaluate_to_text_isdate},
    {"ISDATE", evaluate_to_text_isdate},
};

}  // namespace

std::span<const SpecialFunction> elementwise_special_functions() { return kElementwiseFunctions; }

// Builds the result in one of three ways, tried in order: sparse, lazy with a held block, or fully
// dense. All three use the same `choose`, so an element must not depend on which route was taken.
EvalResult evaluate_array_if(Evaluator& ev, const Value& condition, std::span<const Expr> args) {
  // Both branches are evaluated before any element is chosen.
  const Value when_true = args.size() >= 2 ? ev.evaluate_value(args[1]) : Value::boolean(true);
  const Value when_false = args.size() >= 3 ? ev.evaluate_value(args[2]) : Value::boolean(false);

  // Each axis takes the largest extent of the three operands: a 3 by 1 condition with a 1 by 4
  // branch gives a 3 by 4 result.
  const std::size_t rows = std::max({rows_of(condition), rows_of(when_true), rows_of(when_false)});
  const std::size_t cols = std::max({cols_of(condition), cols_of(when_true), cols_of(when_false)});
  // A test that cannot be read as a boolean puts its error in that element alone. An error in a
  // branch shows only where that branch is chosen.
  const auto choose = [](const Value& test, const Value& yes, const Value& no) {
    const core::CellResult<bool> truth = test.to_bool();
    if (!truth.ok()) return Value::error(truth.error());
    return truth.value() ? yes : no;
  };
  // Over whole columns only the stored block is chosen cell by cell; the
  // cells beyond it make one choice.
  const Value* operands[] = {&condition, &when_true, &when_false};
  if (internal::sparse_broadcast_fits(operands, rows, cols)) {
    // `cells` is filled in the order of `positions`, so the nth value belongs to the nth position;
    // reordering one without the other would misplace results.
    std::vector<std::uint64_t> positions = internal::sparse_broadcast_positions(operands);
    std::vector<Value> cells;
    cells.reserve(positions.size());
    for (std::uint64_t at : positions) {
      cells.push_back(choose(internal::element_at_position(condition, at), internal::element_at_position(when_true, at),
                             internal::element_at_position(when_false, at)));
    }
    Value fill = choose(internal::outside_value(condition), internal::outside_value(when_true),
                        internal::outside_value(when_false));
    std::optional<core::Array> array =
        core::Array::create_sparse(rows, cols, std::move(positions), std::move(cells), std::move(fill));
    if (!array) return EvalResult::error(CellError::Value);
    return Value::from_array(std::move(*array));
  }
  // A sparse operand that missed the sparse route may still be expanded, but only up to
  // kMaxRangeReadCells; this check comes before anything is reserved.
  if (internal::any_sparse(operands) && internal::saturating_mul(rows, cols) > kMaxRangeReadCells) {
    return EvalResult::error(CellError::Num);
  }
  // With a lazy plan only the held block is computed below, and the budget is checked against that
  // block rather than the full shape.
  const std::optional<internal::LazyBlock> lazy = internal::lazy_broadcast(operands, rows, cols);
  const std::size_t held_rows = lazy ? lazy->rows : rows;
  const std::size_t held_cols = lazy ? lazy->cols : cols;
  // A shape the evaluator's array budget cannot hold cannot be built.
  const std::uint64_t budget_left =
      ev.cell_budget > ev.cells_charged() ? ev.cell_budget - ev.cells_charged() : 0;
  // With 100 cells left and 8 held columns, 100 / 8 = 12, so 12 rows (96 cells) pass and 13 rows
  // (104) give #VALUE!. The zero test guards the division.
  if (held_cols != 0 && held_rows > budget_left / held_cols) return EvalResult::error(CellError::Value);

  std::vector<Value> out;
  out.reserve(held_rows * held_cols);
  for (std::size_t i = 0; i < held_rows; ++i) {
    for (std::size_t j = 0; j < held_cols; ++j) {
      out.push_back(
          choose(element_at(condition, i, j), element_at(when_true, i, j), element_at(when_false, i, j)));
    }
  }
  // The lazy form takes both the full and the held shape, plus one choice that stands for every
  // cell outside the held block.
  std::optional<core::Array> array =
      lazy ? core::Array::create_lazy(
                 rows, cols, held_rows, held_cols, std::move(out),
                 choose(internal::outside_value(condition), internal::outside_value(when_true),
                        internal::outside_value(when_false)))
           : core::Array::create(rows, cols, std::move(out));
  if (!array) return EvalResult::error(CellError::Value);
  return Value::from_array(std::move(*array));
}

}  // namespace tabloom::calc

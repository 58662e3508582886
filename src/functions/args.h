// The calling form shared by every worksheet function: FunctionArg, the
// EvalContext a call may ask of the running calculation, the argument
// readers with their coercions, the number collectors, the result builders
// and the decimal rounding helpers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"

namespace tabloom::functions {

struct HeldDatabaseLayout;

// One argument of a call. An omitted argument is Empty with from_reference
// false; a blank cell given by reference is Empty with from_reference true.
struct FunctionArg {
  core::Value value;
  bool from_reference = false;

  static FunctionArg from_value(core::Value value) { return FunctionArg{std::move(value), false}; }
  // Value::number: NaN and infinities become #NUM!, -0 becomes 0.
  static FunctionArg from_number(double x) { return FunctionArg{core::Value::number(x), false}; }
  static FunctionArg from_array(core::Array array) {
    return FunctionArg{core::Value::from_array(std::move(array)), true};
  }
};

using ArgList = std::span<const FunctionArg>;

// What a function body computes: a value or an error of its own checks.
using FunctionResult = core::CellResult<core::Value>;

template <class T>
using ArgResult = core::CellResult<T>;

// The services a worksheet function may ask of the calculation that
// runs it. Implemented by the evaluator for each registered-function call.
class EvalContext {
 public:
  virtual ~EvalContext() = default;
  // First column (0-based) of the hinted range; 0 without a hint.
  virtual std::uint32_t hint_column() const = 0;
  virtual bool date_1904() const = 0;
  // The date-time serial fixed for the whole calculation.
  virtual double now_serial() = 0;
  // In [0, 1); each call advances the calculation's sequence.
  virtual double next_random() = 0;
  // Whether a computed criterion written at (row, col) of the hinted
  // criteria range holds for record `record` (1 = first) of `database`;
  // none when there is no such criterion.
  virtual std::optional<bool> evaluate_formula_criterion(std::uint64_t row, std::uint64_t col,
                                                         const core::Array& database,
                                                         std::uint64_t record) = 0;
  // The same for record `record` of a database read as its stored cells,
  // whose cells are row `table_row` of `table` (a blank record when past
  // its rows).
  virtual std::optional<bool> evaluate_held_formula_criterion(std::uint64_t row, std::uint64_t col,
                                                              const core::Array& table, std::uint64_t table_row,
                                                              std::uint64_t record) {
    (void)record;
    return evaluate_formula_criterion(row, col, table, table_row);
  }
  // The layout of the database argument when it was read as its stored
  // cells, null otherwise.
  virtual const HeldDatabaseLayout* held_database() const { return nullptr; }
  virtual bool has_lambda() const = 0;
  // None without a lambda; otherwise its one-argument result.
  virtual std::optional<core::Value> call_lambda(const core::Value& argument) = 0;
  // Charges the bytes of a text put into an array result against the
  // calculation's array budget; false when the budget is spent (the result
  // is then #CALC!). Without a running calculation nothing is charged.
  virtual bool charge_text(std::size_t bytes) {
    (void)bytes;
    return true;
  }

  core::DateSystem date_system() const { return date_1904() ? core::DateSystem::D1904 : core::DateSystem::D1900; }
};

// A context without a running calculation: no hint, no criteria, no lambda,
// a fixed clock and the calculation's random generator on its own state.
class BasicEvalContext final : public EvalContext {
 public:
  explicit BasicEvalContext(double now = 0.0, bool date_1904 = false,
                            std::uint64_t random_state = 0x123456789ABCDEF0ULL)
      : now_(now), date_1904_(date_1904), random_state_(random_state) {}

  std::uint32_t hint_column() const override { return 0; }
  bool date_1904() const override { return date_1904_; }
  double now_serial() override { return now_; }
  double next_random() override;
  std::optional<bool> evaluate_formula_criterion(std::uint64_t, std::uint64_t, const core::Array&,
                                                 std::uint64_t) override {
    return std::nullopt;
  }
  bool has_lambda() const override { return false; }
  std::optional<core::Value> call_lambda(const core::Value&) override { return std::nullopt; }

 private:
  double now_;
  bool date_1904_;
  std::uint64_t random_state_;
};

// One step of the calculation's xorshift generator: advances `state` and
// gives a multiple of 2^-53 in [0, 1).
double next_random_from(std::uint64_t& state);

// ---- limits ----
inline constexpr std::size_t kMaxResultCells = 10'000'000;
inline constexpr double kMaxExactInteger = 9007199254740992.0;  // 2^53

// ---- argument access ----

// The argument at i, or #VALUE! when fewer than i + 1 were given.
ArgResult<const FunctionArg*> required_arg(ArgList args, std::size_t i);
// The argument at i, or null when absent or omitted; a blank cell given by
// reference counts as provided.
const FunctionArg* provided_arg(ArgList args, std::size_t i);
// The argument's single value: an Array's first element (Empty when it has none).
core::Value arg_scalar(const FunctionArg& arg);

ArgResult<double> number_arg(ArgList args, std::size_t i);
// The default only when the position is absent; an omitted argument reads as 0.
ArgResult<double> number_arg_or(ArgList args, std::size_t i, double fallback);
ArgResult<std::int64_t> integer_arg(ArgList args, std::size_t i);
ArgResult<std::int64_t> integer_arg_or(ArgList args, std::size_t i, std::int64_t fallback);
// Truncated toward zero; #NUM! when not finite or beyond 2^53 in magnitude.
ArgResult<std::int64_t> number_to_integer(double x);
ArgResult<std::string> text_arg(ArgList args, std::size_t i);
ArgResult<bool> bool_arg(ArgList args, std::size_t i);
// The default only when the position is absent; an omitted argument reads as FALSE.
ArgResult<bool> bool_arg_or(ArgList args, std::size_t i, bool fallback);

// An argument's value as an array without copying its cells: an Array value
// is shared, any other value is held as a 1 x 1 array.
class ArrayArg {
 public:
  explicit ArrayArg(const core::Value& value);
  const core::Array& operator*() const { return holder_.array_value(); }
  const core::Array* operator->() const { return &holder_.array_value(); }
  const core::Array& get() const { return holder_.array_value(); }
  // The shared Array value itself.
  const core::Value& value() const { return holder_; }

 private:
  core::Value holder_;
};

ArrayArg value_as_array(const core::Value& value);
inline ArrayArg value_as_array(const FunctionArg& arg) { return value_as_array(arg.value); }

// ---- collecting numbers ----

// Numbers of the arguments for sums, averages and the like: typed text and
// logicals are converted, those read through a reference or inside arrays
// are skipped; the first error ends the collection.
ArgResult<std::vector<double>> collect_numbers(ArgList args);
// The variant of the "A" statistics: text counts 0 (typed text is
// converted), logicals count 1 or 0.
ArgResult<std::vector<double>> collect_numbers_a(ArgList args);
// The numbers collect_numbers would give, each with how many times it
// stands in a row there: the implicit cells of a lazy or sparse array are
// one number counted many times, never held one by one.
ArgResult<std::vector<std::pair<double, std::uint64_t>>> collect_counted_numbers(ArgList args);
// One value as a typed argument of collect_numbers.
ArgResult<std::vector<double>> collect_numbers_of_value(const core::Value& value);
// The sum of the numbers collect_numbers would give, added left to right
// (the implicit cells of a lazy array through add_repeated).
ArgResult<double> sum_numbers(ArgList args);
// The count, sum (added as sum_numbers adds), least and greatest of the
// numbers collect_numbers (counting: collect_numbers_a) would give, without
// holding them; all 0 when there are none.
struct NumberSummary {
  std::uint64_t count = 0;
  double sum = 0.0;
  double min = 0.0;
  double max = 0.0;
};
ArgResult<NumberSummary> summarize_numbers(ArgList args, bool counting);
// Every value in order, arrays flattened row by row; nothing coerced.
std::vector<core::Value> flatten_arg_values(ArgList args);

// ---- lazy arrays ----

// Implicit cells of a lazy array that a function may expand one by one
// (the range-read limit); collecting more gives #NUM!.
inline constexpr std::uint64_t kMaxExpandedCells = 16'000'000;

// sum + x + x + ... (count times), left to right. At once when every
// partial sum is an exact integer (the same number); one addition at a time
// up to kMaxExpandedCells; beyond that, where no array could hold the cells,
// sum + x * count.
double add_repeated(double sum, double x, std::uint64_t count);

// The smallest top-left block that holds the stored block of each of some
// arrays of one shape: outside it every array reads its fill. When one of
// them is sparse, the cells any of them holds instead (`sparse`, with
// their ascending row-major `positions`).
struct SharedBlock {
  std::size_t rows = 0;
  std::size_t cols = 0;
  bool sparse = false;
  std::vector<std::uint64_t> positions;
};
SharedBlock shared_block(std::span<const core::Array* const> arrays);

// Walks the rows x cols cells of such arrays in row-major order:
// inside(r, c, i) for each cell of the block (i its row-major position in
// the whole shape), outside(count) for each run of cells beyond it. A
// callback returning false stops the walk, and the result is then false.
template <class Inside, class Outside>
bool walk_shared_block(std::size_t rows, std::size_t cols, const SharedBlock& block, Inside&& inside,
                       Outside&& outside) {
  if (block.sparse) {
    std::uint64_t next = 0;
    for (const std::uint64_t at : block.positions) {
      if (at > next && !outside(at - next)) return false;
      if (!inside(static_cast<std::size_t>(at / cols), static_cast<std::size_t>(at % cols), at)) return false;
      next = at + 1;
    }
    const std::uint64_t total = std::uint64_t{rows} * cols;
    return next == total || outside(total - next);
  }
  for (std::size_t r = 0; r < block.rows; ++r) {
    for (std::size_t c = 0; c < block.cols; ++c) {
      if (!inside(r, c, std::uint64_t{r} * cols + c)) return false;
    }
    if (cols > block.cols && !outside(std::uint64_t{cols - block.cols})) return false;
  }
  const std::uint64_t below = std::uint64_t{rows - block.rows} * cols;
  return below == 0 || outside(below);
}

// The cell at (r, c), row-major position i, of an array that is not malformed.
inline const core::Value& cell_at(const core::Array& array, std::size_t r, std::size_t c, std::uint64_t i) {
  return array.is_lazy() ? *array.get(r, c) : array.stored()[static_cast<std::size_t>(i)];
}

// The cells of the array for which pred holds: stored cells one by one,
// the implicit cells of a lazy array all at once through its fill.
template <class Pred>
std::uint64_t count_cells_where(const core::Array& array, Pred&& pred) {
  std::uint64_t n = 0;
  array.for_each_run(
      [&](const core::Value* cells, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count; ++i) n += pred(cells[i]) ? 1 : 0;
        return true;
      },
      [&](const core::Value& fill, std::uint64_t count) {
        if (pred(fill)) n += count;
        return true;
      });
  return n;
}

// ---- results ----

// Finite numbers as Number (-0 as 0); NaN and infinities #NUM!.
FunctionResult number_result(double x);
FunctionResult text_result(std::string text);
FunctionResult text_result_from_str(std::string_view text);
// #NUM! over 10,000,000 cells; #CALC! when the shape does not hold the values.
FunctionResult array_result(std::size_t rows, std::size_t cols, std::vector<core::Value> values);
// The Value of a result: errors as Error values, numbers through
// Value::number, texts over 32,767 UTF-16 units #VALUE!.
core::Value finish_function_result(FunctionResult result);
// UTF-16 length of valid UTF-8, counted from its bytes.
std::size_t utf16_units(std::string_view text);

// (rows, cols) of a requested array: #VALUE! for NaN, values below 1 or
// non-finite ones; #NUM! beyond the sheet's extent or 10,000,000 cells.
ArgResult<std::pair<std::size_t, std::size_t>> checked_array_size(double rows, double cols);

// The rows and columns TAKE or DROP keep of a block; ends exclusive.
struct TakeDropWindow {
  std::size_t row_start = 0;
  std::size_t row_end = 0;
  std::size_t col_start = 0;
  std::size_t col_end = 0;
  bool operator==(const TakeDropWindow&) const = default;
};
// Reads the row count (argument 2) and column count (argument 3) of a TAKE
// or DROP call against a block of the given size.
ArgResult<TakeDropWindow> take_drop_window(std::size_t rows, std::size_t cols, ArgList args, bool is_take);

// ---- rounding ----

// x rounded to `digits` decimal places (negative: tens, hundreds ...), halves
// away from zero, on its 15-significant-digit decimal form.
double round_decimal(double x, std::int32_t digits);
// The same rounding worked on the digits of the 15-digit text alone, without
// the arithmetic shortcut round_decimal takes where it can (what that
// shortcut is checked against).
double round_decimal_by_text(double x, std::int32_t digits);
// x rounded to n significant digits (at most 31); exact ties to even.
double round_to_significant_digits(double x, std::uint32_t n);

}  // namespace tabloom::functions

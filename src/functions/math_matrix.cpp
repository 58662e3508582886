// Matrix functions of the math family: MMULT, MDETERM, MINVERSE and MUNIT.
// Arguments are read once into flat row-major double buffers; results are
// built once from a buffer, so no call copies values per element beyond its
// input and output.
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "functions/internal/math_common.h"
#include "functions/internal/math_parts.h"

namespace tabloom::functions {

namespace {

using core::CellError;
using core::Value;

// Dense linear algebra on worksheet arrays: arguments are checked and copied into a Matrix, worked
// on in place and turned back into cell values. The determinant and the inverse share the
// square-matrix check, the pivot search and the row swap, and both overwrite their copy of the
// input. Size limits are tested before the cubic loops start. Failures of the whole call return
// one error value, whereas an overflowing element of a matrix result affects just its own cell.
constexpr std::size_t kMaxSquareRows = 2000;
constexpr double kMaxMultiplications = 2'000'000'000.0;

// data must hold rows * cols elements for row() to be valid; row() checks no index, and its
// pointers go stale if data is resized.
struct Matrix {
  std::size_t rows = 0;
  std::size_t cols = 0;
  std::vector<double> data;  // element (i, j) at i * cols + j

  double* row(std::size_t i) { return data.data() + i * cols; }
  const double* row(std::size_t i) const { return data.data() + i * cols; }
};

// Every member must be a number: an error member is the result, any other
// non-number #VALUE!; the first such member in row-major order decides.
ArgResult<Matrix> numeric_matrix(const FunctionArg& arg) {
  // Blank, text and logical members are not converted to numbers here; they end the call.
  const ArrayArg array = value_as_array(arg);
  Matrix m;
  m.rows = array->rows();
  m.cols = array->cols();
  const std::vector<Value>& values = array->values();
  m.data.resize(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    const Value& v = values[i];
    if (v.is_number()) {
      m.data[i] = v.number_value();
    } else if (v.is_error()) {
      return v.error_value();
    } else {
      return CellError::Value;
    }
  }
  return m;
}

ArgResult<Matrix> square_matrix_arg(ArgList args) {
  ArgResult<const FunctionArg*> arg = required_arg(args, 0);
  if (!arg.ok()) return arg.error();
  // Members are read before the shape is tested, so an error inside a non-square array is returned
  // rather than #VALUE!.
  ArgResult<Matrix> m = numeric_matrix(*arg.value());
  if (!m.ok()) return m;
  if (m.value().rows != m.value().cols) return CellError::Value;
  // Elimination costs on the order of n cubed steps, hence the cap on n. Shape is tested first:
  // 3000 x 2500 gives #VALUE!, 2001 x 2001 gives #NUM!.
  if (m.value().rows > kMaxSquareRows) return CellError::Num;
  return m;
}

// Finite members become numbers, others #NUM! in their cell only.
Value matrix_result(std::size_t rows, std::size_t cols, const std::vector<double>& data) {
  std::vector<Value> values;
  values.reserve(data.size());
  for (double x : data) values.push_back(std::isfinite(x) ? Value::number(x) : Value::error(CellError::Num));
  return finish_function_result(array_result(rows, cols, std::move(values)));
}

// The row from c to n - 1 with the largest magnitude in column c; the first
// of equal rows wins. `best` starts at `initial`.
std::pair<std::size_t, double> pivot_row(const Matrix& m, std::size_t c, double initial) {
  // Row c is the answer when no magnitude exceeds `initial`, so callers must look at the returned
  // magnitude before dividing. A column of 2, -5, 5 picks the row of -5, as the strict comparison
  // keeps the first.
  std::size_t pivot = c;
  double best = initial;
  for (std::size_t r = c; r < m.rows; ++r) {
    const double magnitude = std::fabs(m.row(r)[c]);
    if (magnitude > best) {
      best = magnitude;
      pivot = r;
    }
  }
  return {pivot, best};
}

void swap_rows(Matrix& m, std::size_t a, std::size_t b) {
  // The two rows must differ, since std::swap_ranges does not allow overlapping ranges; callers
  // test pivot != c first.
  std::swap_ranges(m.row(a), m.row(a) + m.cols, m.row(b));
}

Value mmult_impl(ArgList args, EvalContext&) {
  ArgResult<const FunctionArg*> first = required_arg(args, 0);
  if (!first.ok()) return Value::error(first.error());
  ArgResult<Matrix> a_result = numeric_matrix(*first.value());
  if (!a_result.ok()) return Value::error(a_result.error());
  ArgResult<const FunctionArg*> second = required_arg(args, 1);
  if (!second.ok()) return Value::error(second.error());
  ArgResult<Matrix> b_result = numeric_matrix(*second.value());
  if (!b_result.ok()) return Value::error(b_result.error());
  const Matrix& a = a_result.value();
  const Matrix& b = b_result.value();
  if (a.cols != b.rows) return Value::error(CellError::Value);
  // Counted in double so that a huge product cannot wrap around in std::size_t and slip under the
  // limits.
  const double cells = static_cast<double>(a.rows) * static_cast<double>(b.cols);
  if (cells > static_cast<double>(kMaxResultCells)) return Value::error(CellError::Num);
  if (cells * static_cast<double>(a.cols) > kMaxMultiplications) return Value::error(CellError::Num);

  std::vector<double> c(a.rows * b.cols, 0.0);
  for (std::size_t i = 0; i < a.rows; ++i) {
    double* out = c.data() + i * b.cols;
    const double* a_row = a.row(i);
    // The order i, k, j adds whole rows of b to the output row, reading memory in sequence. For
    // rows (1, 2) times (5, 6), (7, 8) the output grows from (5, 6) to (19, 22).
    for (std::size_t k = 0; k < a.cols; ++k) {
      const double factor = a_row[k];
      if (factor == 0.0) continue;
      const double* b_row = b.row(k);
      for (std::size_t j = 0; j < b.cols; ++j) out[j] += factor * b_row[j];
    }
  }
  return matrix_result(a.rows, b.cols, c);
}

// Gaussian elimination with partial pivoting on m, which it changes.
double determinant(Matrix& m) {
  const std::size_t n = m.rows;
  double result = 1.0;
  for (std::size_t c = 0; c < n; ++c) {
    // Starting from the diagonal's own magnitude means a swap happens just for a strictly larger
    // element below it.
    const auto [pivot, best] = pivot_row(m, c, std::fabs(m.row(c)[c]));
    // No nonzero element is left in the column, so the matrix is singular; returning here also
    // avoids dividing by zero.
    if (best == 0.0) return 0.0;
    if (pivot != c) {
      swap_rows(m, pivot, c);
      // Each row swap flips the sign. For rows (0, 2), (3, 4) the swap gives -1, then the pivots 3
      // and 2 make it -6.
      result = -result;
    }
    const double* pivot_values = m.row(c);
    const double p = pivot_values[c];
    for (std::size_t r = c + 1; r < n; ++r) {
      double* target = m.row(r);
      const double f = target[c] / p;
      if (f == 0.0) continue;
      for (std::size_t j = c; j < n; ++j) target[j] -= f * pivot_values[j];
    }
    result = p * result;
  }
  return result;
}

Value mdeterm_impl(ArgList args, EvalContext&) {
  ArgResult<Matrix> m = square_matrix_arg(args);
  if (!m.ok()) return Value::error(m.error());
  double d = determinant(m.value());
  // Rounding to 15 digits drops elimination noise, such as -2.0000000000000004 for rows (1, 2),
  // (3, 4). Tiny magnitudes up to 1e-300 are left as they are.
  if (std::fabs(d) > 1e-300) d = round_to_significant_digits(d, 15);
  return finish_function_result(number_result(d));
}

Value minverse_impl(ArgList args, EvalContext&) {
  ArgResult<Matrix> m_result = square_matrix_arg(args);
  if (!m_result.ok()) return Value::error(m_result.error());
  Matrix& m = m_result.value();
  const std::size_t n = m.rows;
  // x starts as the identity and receives every row operation done on m; once m is reduced to the
  // identity, x holds the inverse.
  Matrix x{n, n, std::vector<double>(n * n, 0.0)};
  for (std::size_t i = 0; i < n; ++i) x.row(i)[i] = 1.0;
  // The floor of 1e-300 keeps the thresholds usable for an all-zero matrix: 1e-15 / scale stays
  // finite.
  double scale = 1e-300;
  for (double v : m.data) scale = std::max(scale, std::fabs(v));

  for (std::size_t c = 0; c < n; ++c) {
    const auto [pivot, best] = pivot_row(m, c, 0.0);
    // Singularity is judged relative to the largest input element: with a largest element of 1000,
    // a pivot of 1e-12 or less gives #NUM!. The determinant tests for exact zero instead.
    if (best <= scale * 1e-15) return Value::error(CellError::Num);
    if (pivot != c) {
      swap_rows(m, pivot, c);
      swap_rows(x, pivot, c);
    }
    double* m_pivot = m.row(c);
    double* x_pivot = x.row(c);
    // Copied first because the loop below overwrites m_pivot[c] with 1.
    const double p = m_pivot[c];
    for (std::size_t j = 0; j < n; ++j) {
      m_pivot[j] /= p;
      x_pivot[j] /= p;
    }
    // Rows above the pivot are cleared as well as those below, so no back substitution is needed.
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c) continue;
      double* m_row = m.row(r);
      // f must be saved, as the update of m_row clears this element before x_row uses the factor.
      const double f = m_row[c];
      if (f == 0.0) continue;
      // Columns before c of M are never read again, so they are not updated.
      for (std::size_t j = c; j < n; ++j) m_row[j] -= f * m_pivot[j];
      double* x_row = x.row(r);
      for (std::size_t j = 0; j < n; ++j) x_row[j] -= f * x_pivot[j];
    }
  }
  // Residues far below the inverse's natural size of 1 / scale become exact zeros; with a largest
  // element of 4 the cutoff is 2.5e-16.
  const double t = 1e-15 / scale;
  for (double& v : x.data) {
    if (std::fabs(v) < t) v = 0.0;
  }
  return matrix_result(n, n, x.data);
}

Value munit_impl(ArgList args, EvalContext&) {
  ArgResult<double> dimension = number_arg(args, 0);
  if (!dimension.ok()) return Value::error(dimension.error());
  // Fractions are cut off, so 2.9 gives a 2 x 2 identity; checked_array_size judges the double
  // before it is used as a size.
  const double n = std::trunc(dimension.value());
  auto size = checked_array_size(n, n);
  if (!size.ok()) return Value::error(size.error());
  const std::size_t rows = size.value().first;
  std::vector<Value> values(rows * rows, Value::number(0.0));
  for (std::size_t i = 0; i < rows; ++i) values[i * rows + i] = Value::number(1.0);
  return finish_function_result(array_result(rows, rows, std::move(values)));
}

constexpr NamedImpl kMathMatrixImpls[] = {
    {"MMULT", mmult_impl},
    {"MDETERM", mdeterm_impl},
    {"MINVERSE", minverse_impl},
    {"MUNIT", munit_impl},
};

}  // namespace

// The table has static storage duration, so the returned span stays valid for the whole run.
std::span<const NamedImpl> matrix_impls() { return kMathMatrixImpls; }

}  // namespace tabloom::functions

// OFFSET, INDIRECT and INDEX, their arrays of references, R1C1 reference
// texts, and the clipping of whole-line references to the used range.
#include "calc/internal/fn_reference.h"
#include "calc/internal/util.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "calc/internal/sparse_broadcast.h"
#include "calc/internal/special.h"
#include "formula/parser.h"

namespace tabloom::calc {

using core::CellError;
using core::RangeRef;
using core::Value;
using formula::Expr;

namespace {

using internal::saturating_add;
using internal::is_given;
using internal::kMaxBroadcastCells;

constexpr std::int64_t kI64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kI64Min = std::numeric_limits<std::int64_t>::min();



// A row or column number of INDEX: no value counts as 0.
core::CellResult<std::int64_t> index_number(const std::optional<Value>& v) {
  // An omitted row or column thus selects the whole line in index_into, just as a written 0 does.
  if (!v) return std::int64_t{0};
  core::CellResult<double> x = v->to_number();
  if (!x.ok()) return x.error();
  return truncate_to_i64(x.value());
}

// One element of a broadcast reference function: the value of the one cell
// picked. A selection of several cells cannot fill one element; answering
// before reading keeps a whole-line selection from depending on how far the
// used range reaches.
Value element_value(Evaluator& ev, const EvalResult& picked) {
  // Two or more cells in one area are refused here by their count, before to_value reads any of
  // them.
  if (picked.is_reference() && picked.reference().size() == 1 &&
      picked.reference().front().range.cell_count() >= 2) {
    return Value::error(CellError::Calc);
  }
  const Value v = ev.to_value(picked);
  if (v.is_array() && v.array_value().cell_count() >= 2) return Value::error(CellError::Calc);
  return v.to_scalar();
}

// One element of a broadcast INDEX: the value picked, and of a row or column
// picked its first cell, which alone is read (so a whole line costs one cell
// whatever the used range).
Value index_element(Evaluator& ev, const EvalResult& picked) {
  // index_into answers with one area when its target is a reference; values and errors take the
  // last line instead.
  if (picked.is_reference() && picked.reference().size() == 1) {
    const SheetRange& area = picked.reference().front();
    const core::CellRef first = area.range.start;
    const SheetRange cell{RangeRef::make(first.row, first.col, first.row, first.col), area.sheet};
    return ev.to_value(Reference{cell}).to_scalar();
  }
  return ev.to_value(picked).to_scalar();
}

// The shape of a broadcast over the operands (each a 1x1 array, a row, a
// column or a block), or an error when it is beyond the limits or the
// evaluation's cell budget.
core::CellResult<std::pair<std::uint64_t, std::uint64_t>> broadcast_shape(Evaluator& ev,
                                                                         std::span<const core::Array* const> operands) {
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  for (const core::Array* a : operands) {
    rows = std::max(rows, a->rows());
    cols = std::max(cols, a->cols());
  }
  // Dividing first keeps rows * cols from overflowing, and the test for 0 columns keeps the
  // division valid.
  if (cols != 0 && rows > kMaxBroadcastCells / cols) return CellError::Num;
  const std::uint64_t n = rows * cols;
  if (n > kMaxBroadcastCells) return CellError::Num;
  // The first test makes the subtraction safe from wrapping. With a budget of 100 and 70 cells
  // charged, a shape of 40 cells fails because 70 is more than 60.
  if (n > ev.cell_budget || ev.cells_charged() > ev.cell_budget - n) return CellError::Calc;
  return std::pair{rows, cols};
}

// A broadcast beyond the cells of a plain one over operands that hold few
// of their cells, as a result that holds as few (see held_broadcast); none
// when it is not one.
template <class Element>
std::optional<Value> broadcast_held_cells(Evaluator& ev, std::span<const core::Array* const> operands,
                                          Element&& element) {
  std::uint64_t rows = 0;
  std::uint64_t cols = 0;
  for (const core::Array* a : operands) {
    rows = std::max<std::uint64_t>(rows, a->rows());
    cols = std::max<std::uint64_t>(cols, a->cols());
  }
  const std::optional<internal::HeldBroadcast> plan =
      internal::held_broadcast(operands, rows, cols, kMaxBroadcastCells);
  // None tells the caller to go on with the plain broadcast, so it is not an error.
  if (!plan) return std::nullopt;
  // The limit and the budget are applied to the cells held, not to rows * cols, which is what lets
  // a shape too large for broadcast_shape pass here.
  const std::uint64_t n = plan->held_cells();
  if (n > kMaxBroadcastCells) return Value::error(CellError::Num);
  if (n > ev.cell_budget || ev.cells_charged() > ev.cell_budget - n) return Value::error(CellError::Calc);
  std::optional<Value> out = internal::broadcast_held(*plan, rows, cols, element);
  return out ? std::move(*out) : Value::error(CellError::Calc);
}

// Evaluates INDEX once per position of the combined shape. A row operand of two rows, 1 and 3, and
// a column operand of two columns, 1 and 2, over A1:C3 give a 2x2 result from A1, B1, A3 and B3.
EvalResult broadcast_index(Evaluator& ev, const EvalResult& target, const std::optional<Value>& row_arg,
                           const std::optional<Value>& col_arg, std::int64_t area, bool two_args) {
  // These two values own the arrays that ra, ca and operands point into, so they have to stay
  // alive until the result is built.
  const Value rows_v = broadcast_operand(row_arg);
  const Value cols_v = broadcast_operand(col_arg);
  const core::Array& ra = rows_v.array_value();
  const core::Array& ca = cols_v.array_value();
  const core::Array* operands[] = {&ra, &ca};
  const auto element = [&](std::uint64_t i, std::uint64_t j) {
    const core::CellResult<std::int64_t> r = index_number(ra.get_broadcast(i, j));
    const core::CellResult<std::int64_t> c = index_number(ca.get_broadcast(i, j));
    // A bad number spoils only its own element; when both are bad, the row's error is the one
    // shown.
    if (!r.ok() || !c.ok()) return Value::error(!r.ok() ? r.error() : c.error());
    return index_element(ev, index_into(target, r.value(), c.value(), area, two_args));
  };
  // This must come before broadcast_shape, which would answer #NUM! for the large shapes that the
  // sparse path can still handle.
  if (std::optional<Value> sparse = broadcast_held_cells(ev, operands, element)) return std::move(*sparse);
  const auto shape = broadcast_shape(ev, operands);
  if (!shape.ok()) return EvalResult::error(shape.error());
  const auto [rows, cols] = shape.value();

  std::vector<Value> cells;
  cells.reserve(rows * cols);
  for (std::uint64_t i = 0; i < rows; ++i) {
    for (std::uint64_t j = 0; j < cols; ++j) cells.push_back(element(i, j));
  }
  std::optional<core::Array> out = core::Array::create(rows, cols, std::move(cells));
  if (!out) return EvalResult::error(CellError::Value);
  return Value::from_array(std::move(*out));
}

EvalResult index_handler(Evaluator& ev, std::string_view, std::span<const Expr> args) {
  return evaluate_index(ev, args);
}
EvalResult offset_handler(Evaluator& ev, std::string_view, std::span<const Expr> args) {
  return evaluate_offset(ev, args);
}
EvalResult indirect_handler(Evaluator& ev, std::string_view, std::span<const Expr> args) {
  return evaluate_indirect(ev, args);
}

const SpecialFunction kReferenceFunctions[] = {
    {"INDEX", index_handler},
    {"OFFSET", offset_handler},
    {"INDIRECT", indirect_handler},
};

// Decimal integers as the R1C1 parts write them: an optional "+" sign
// (and "-" for signed ones), then digits only.
bool unsigned_digits_follow(std::string_view& s) {
  // Takes the "+" off the caller's view, since std::from_chars does not accept one. The digit test
  // then refuses a second sign, as in "+-5".
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  return !s.empty() && s.front() >= '0' && s.front() <= '9';
}

bool parse_decimal_u32(std::string_view s, std::uint32_t& out) {
  if (!unsigned_digits_follow(s)) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // Both tests are needed: the first catches a number too large for the type, the second catches
  // text left over, as in "12x".
  return ec == std::errc() && end == s.data() + s.size();
}

bool parse_decimal_i64(std::string_view s, std::int64_t& out) {
  if (!s.empty() && s.front() == '-') {
    // The "-" stays in the text because std::from_chars reads it for signed types. A lone "-" and
    // "--5" fail here.
    if (s.size() < 2 || s[1] < '0' || s[1] > '9') return false;
  } else if (!unsigned_digits_follow(s)) {
    return false;
  }
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

}  // namespace

std::span<const SpecialFunction> reference_special_functions() { return kReferenceFunctions; }

std::int64_t truncate_to_i64(double x) {
  // NaN passes neither comparison below, and casting it to an integer would be undefined.
  if (std::isnan(x)) return 0;
  // 2^63 is exactly representable; everything below it converts exactly after truncation.
  constexpr double kTwo63 = 9223372036854775808.0;
  // Values outside the 64-bit range are held at its ends, as the cast is undefined for them; later
  // sums must therefore expect the extreme integers.
  if (x >= kTwo63) return kI64Max;
  if (x <= -kTwo63) return kI64Min;
  // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2, so a row of -0.5
  // counts as 0 in INDEX.
  return static_cast<std::int64_t>(x);
}

// ---- INDEX ----

Value broadcast_operand(const std::optional<Value>& operand) {
  // A missing operand becomes a 1x1 array of 0, which lets callers read every operand through
  // get_broadcast.
  if (!operand) return Value::from_array(core::Array::from_value(Value::number(0)));
  if (operand->is_array()) return *operand;
  return Value::from_array(core::Array::from_value(*operand));
}

// Picks from a reference or a value by 1-based row and column, where 0 keeps the full extent in
// that direction. A reference target yields a reference, so nothing is read from its cells here;
// an array target yields an element, a slice or the array itself.
EvalResult index_into(const EvalResult& target, std::int64_t row, std::int64_t col, std::int64_t area,
                      bool two_args) {
  if (row < 0 || col < 0) return EvalResult::error(CellError::Value);
  switch (target.kind()) {
    case EvalResult::Kind::Reference: {
      const Reference& ref = target.reference();
      if (area < 0) return EvalResult::error(CellError::Ref);
      // Areas count from 1, and 0 also picks the first area of a reference.
      const std::uint64_t index = area == 0 ? 0 : static_cast<std::uint64_t>(area) - 1;
      if (index >= ref.size()) return EvalResult::error(CellError::Ref);
      const SheetRange& chosen = ref[index];
      RangeRef range = chosen.range;
      const std::uint64_t height = range.row_count();
      const std::uint64_t width = range.col_count();
      // With just one index, a one-row range is counted along its columns: INDEX(B2:E2,3) becomes
      // row 1, column 3 and picks D2. A one-column range needs no swap, and a block is refused
      // because the index would be ambiguous.
      if (two_args) {
        if (height > 1 && width > 1) return EvalResult::error(CellError::Ref);
        if (height == 1) {
          col = row;
          row = 1;
        }
      }
      // Both numbers are known to be non-negative, so the casts keep their values. The check also
      // has to precede the narrowing to 32 bits below.
      if (static_cast<std::uint64_t>(row) > height || static_cast<std::uint64_t>(col) > width) {
        return EvalResult::error(CellError::Ref);
      }
      // Moving both ends to the same row leaves one row; 0 leaves the full height. In B2:D5, row 2
      // with column 0 gives B3:D3.
      if (row > 0) range.start.row = range.end.row = range.start.row + static_cast<std::uint32_t>(row - 1);
      if (col > 0) range.start.col = range.end.col = range.start.col + static_cast<std::uint32_t>(col - 1);
      return Reference{SheetRange{range, chosen.sheet}};
    }
    case EvalResult::Kind::Lambda:
      return EvalResult::error(CellError::Value);
    case EvalResult::Kind::Value:
      break;
  }
  const Value& v = target.value();
  // An error in the target wins over a wrong area number or a position outside the array, though
  // not over a negative index.
  if (v.is_error()) return v;
  // A value is one area.
  if (area != 1) return EvalResult::error(CellError::Ref);
  if (!v.is_array()) {
    // A single value acts as a 1x1 array, where 0 and 1 both select it.
    if (row <= 1 && col <= 1) return v;
    return EvalResult::error(CellError::Ref);
  }
  const core::Array& a = v.array_value();
  // Same swap as for a one-row range. Here a block is accepted with one index: the column stays 0,
  // so row 2 of a 3x3 array returns that whole row.
  if (two_args && a.rows() == 1) {
    col = row;
    row = 1;
  }
  const auto r = static_cast<std::uint64_t>(row);
  const auto c = static_cast<std::uint64_t>(col);
  if (r > a.rows() || c > a.cols()) return EvalResult::error(CellError::Ref);
  if (r > 0 && c > 0) {
    const Value* element = a.get(r - 1, c - 1);
    return element == nullptr ? Value::error(CellError::Ref) : *element;
  }
  if (r > 0) return Value::from_array(a.slice(r - 1, 0, 1, a.cols()));
  if (c > 0) return Value::from_array(a.slice(0, c - 1, a.rows(), 1));
  // Row and column are both 0 here, which selects the array as a whole.
  return v;
}

EvalResult evaluate_index(Evaluator& ev, std::span<const Expr> args) {
  if (args.empty() || args.size() > 4) return EvalResult::error(CellError::Value);
  // The target is evaluated without being turned into a value, so that a range stays a reference
  // and index_into can return a part of it.
  const EvalResult target = ev.evaluate(args[0]);
  std::optional<Value> row_arg;
  std::optional<Value> col_arg;
  if (is_given(args, 1)) row_arg = ev.evaluate_value(args[1]);
  if (is_given(args, 2)) col_arg = ev.evaluate_value(args[2]);
  const core::CellResult<double> area_number = ev.optional_number_arg(args, 3, 1.0);
  if (!area_number.ok()) return EvalResult::error(area_number.error());
  const std::int64_t area = truncate_to_i64(area_number.value());
  // This goes by the number of arguments, not by which ones are given: the swap for one-row
  // targets applies only to calls with exactly two.
  const bool two_args = args.size() == 2;

  // Even a 1x1 array takes the broadcast path here, unlike in OFFSET, where any_many asks for at
  // least two cells.
  const bool broadcast = (row_arg && row_arg->is_array()) || (col_arg && col_arg->is_array());
  if (broadcast) return broadcast_index(ev, target, row_arg, col_arg, area, two_args);
  const core::CellResult<std::int64_t> row = index_number(row_arg);
  if (!row.ok()) return EvalResult::error(row.error());
  const core::CellResult<std::int64_t> col = index_number(col_arg);
  if (!col.ok()) return EvalResult::error(col.error());
  return index_into(target, row.value(), col.value(), area, two_args);
}

// ---- OFFSET ----

namespace {

// The area OFFSET picks: rows and columns moved, then height and width
// (negative ones reach up and left), all checked against the sheet.
core::CellResult<RangeRef> offset_area(const RangeRef& origin, const std::int64_t (&numbers)[4]) {
  // The four numbers are rows moved, columns moved, height and width, the order in which
  // evaluate_offset fills them.
  const std::int64_t height = numbers[2];
  const std::int64_t width = numbers[3];
  if (height == 0 || width == 0) return CellError::Ref;

  // The inputs may sit at the ends of the 64-bit range after truncate_to_i64, so plain additions
  // could overflow; a saturated sum still fails the sheet check below.
  std::int64_t top = saturating_add(std::int64_t{origin.start.row}, numbers[0]);
  std::int64_t left = saturating_add(std::int64_t{origin.start.col}, numbers[1]);
  std::int64_t bottom = top;
  std::int64_t right = left;
  if (height > 0) {
    bottom = saturating_add(top, height - 1);
  } else {
    // The moved cell becomes the bottom one. From C5, one row down with height -3, the start is
    // index 5, top becomes 3 and bottom stays 5, which is rows 4 to 6.
    top = saturating_add(top, height + 1);
  }
  if (width > 0) {
    right = saturating_add(left, width - 1);
  } else {
    left = saturating_add(left, width + 1);
  }
  // Top never exceeds bottom and left never exceeds right at this point, so these four tests cover
  // the whole area. They also make the casts to 32 bits lossless.
  if (top < 0 || left < 0 || bottom > core::kLastRow || right > core::kLastCol) return CellError::Ref;
  return RangeRef::make(static_cast<std::uint32_t>(top), static_cast<std::uint32_t>(left),
                        static_cast<std::uint32_t>(bottom), static_cast<std::uint32_t>(right));
}

// The results of a broadcast OFFSET or INDIRECT, one per element: into the
// grid asked for, else each read as the element's value.
class GridBuilder {
 public:
  GridBuilder(Evaluator& ev, std::uint64_t rows, std::uint64_t cols, ReferenceGrid* grid)
      : ev_(ev), rows_(rows), cols_(cols), grid_(grid) {
    // The grid belongs to the caller and is emptied before use. Its cells are stored row by row,
    // so add must be called once per position in that order, rows * cols times.
    if (grid_ != nullptr) {
      grid_->rows = rows;
      grid_->cols = cols;
      grid_->cells.clear();
      grid_->cells.reserve(rows * cols);
    } else {
      values_.reserve(rows * cols);
    }
  }
  void add(EvalResult picked) {
    if (grid_ != nullptr) {
      grid_->cells.push_back(std::move(picked));
    } else {
      values_.push_back(element_value(ev_, picked));
    }
  }
  // The call's value: the array of the elements' values, or (the references
  // being in the grid) an empty one.
  EvalResult finish() {
    // The empty value is only a placeholder; evaluate_reference_argument hands the grid over
    // beside it.
    if (grid_ != nullptr) return Value();
    std::optional<core::Array> out = core::Array::create(rows_, cols_, std::move(values_));
    if (!out) return EvalResult::error(CellError::Value);
    return Value::from_array(std::move(*out));
  }

 private:
  Evaluator& ev_;
  std::uint64_t rows_;
  std::uint64_t cols_;
  // Null when the caller asked for no grid; then values_ collects the results instead.
  ReferenceGrid* grid_;
  std::vector<Value> values_;
};

// Whether any operand is an array of several elements: then the function
// answers one value per element.
bool any_many(std::span<const std::optional<Value>> operands) {
  // A 1x1 array does not count, and the single-result paths reduce it with to_scalar.
  return std::any_of(operands.begin(), operands.end(), [](const std::optional<Value>& v) {
    return v && v->is_array() && v->array_value().cell_count() >= 2;
  });
}

// OFFSET over arrays of positions or sizes: each element's area, into the
// grid when one was asked for, else read as that element's value (which N
// and the aggregates reduce).
EvalResult broadcast_offset(Evaluator& ev, const SheetRange& origin, const std::optional<Value> (&operands)[4],
                            const double (&fallbacks)[4], ReferenceGrid* grid) {
  // The pointers in shapes lead into arrays, so arrays must stay in place until the end of the
  // call.
  Value arrays[4];
  const core::Array* shapes[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    // An operand left out is filled with its fallback as a 1x1 array, which repeats at every
    // position without enlarging the shape.
    arrays[i] = operands[i] ? broadcast_operand(operands[i]) : broadcast_operand(Value::number(fallbacks[i]));
    shapes[i] = &arrays[i].array_value();
  }
  // Works out the area of one position without reading its cells. The first operand that is not a
  // number, in the order rows, columns, height, width, supplies the element's error.
  const auto picked = [&](std::uint64_t i, std::uint64_t j) -> EvalResult {
    std::int64_t numbers[4] = {};
    for (std::size_t k = 0; k < 4; ++k) {
      const core::CellResult<double> x = shapes[k]->get_broadcast(i, j).to_number();
      if (!x.ok()) return EvalResult::error(x.error());
      numbers[k] = truncate_to_i64(x.value());
    }
    const core::CellResult<RangeRef> area = offset_area(origin.range, numbers);
    if (!area.ok()) return EvalResult::error(area.error());
    return Reference{SheetRange{area.value(), origin.sheet}};
  };
  // The values of the areas picked; an array of references is built whole.
  if (grid == nullptr) {
    const auto element = [&](std::uint64_t i, std::uint64_t j) { return element_value(ev, picked(i, j)); };
    // Tried ahead of broadcast_shape, whose limits count all positions and not just those held.
    if (std::optional<Value> sparse = broadcast_held_cells(ev, shapes, element)) return std::move(*sparse);
  }
  const auto shape = broadcast_shape(ev, shapes);
  if (!shape.ok()) return EvalResult::error(shape.error());
  const auto [rows, cols] = shape.value();
  GridBuilder out(ev, rows, cols, grid);
  for (std::uint64_t i = 0; i < rows; ++i) {
    for (std::uint64_t j = 0; j < cols; ++j) out.add(picked(i, j));
  }
  return out.finish();
}

}  // namespace

EvalResult evaluate_offset(Evaluator& ev, std::span<const Expr> args) {
  // The request is taken before any argument is evaluated; otherwise an OFFSET or INDIRECT nested
  // in the arguments would fill the grid meant for this call. The null left behind also tells
  // evaluate_reference_argument that the request was picked up.
  ReferenceGrid* const grid = std::exchange(ev.reference_grid_request, nullptr);
  // Noted before the argument checks, so a call that ends in an error is volatile as well.
  ev.context().note_volatile();
  if (args.size() < 3 || args.size() > 5) return EvalResult::error(CellError::Value);
  const EvalResult base = ev.evaluate(args[0]);
  // OFFSET needs a base of exactly one area. An error in the base is passed on, and anything else
  // gives #VALUE!.
  if (!base.is_reference() || base.reference().size() != 1) {
    if (std::optional<CellError> e = base.value_error()) return EvalResult::error(*e);
    return EvalResult::error(CellError::Value);
  }
  const SheetRange origin = base.reference().front();
  // With no height or width given, the result keeps the size of the base; with no movement given,
  // it stays in place.
  const double fallbacks[4] = {0.0, 0.0, static_cast<double>(origin.range.row_count()),
                               static_cast<double>(origin.range.col_count())};
  std::optional<Value> operands[4];
  for (std::size_t i = 0; i < 4; ++i) {
    if (is_given(args, i + 1)) operands[i] = ev.evaluate_value(args[i + 1]);
  }
  // Only this branch can fill the grid. The single result below returns its reference directly and
  // leaves a requested grid empty.
  if (any_many(operands)) return broadcast_offset(ev, origin, operands, fallbacks, grid);

  std::int64_t numbers[4] = {};
  for (std::size_t i = 0; i < 4; ++i) {
    const core::CellResult<double> x = operands[i] ? operands[i]->to_scalar().to_number()
                                                   : core::CellResult<double>(fallbacks[i]);
    if (!x.ok()) return EvalResult::error(x.error());
    numbers[i] = truncate_to_i64(x.value());
  }
  const core::CellResult<RangeRef> area = offset_area(origin.range, numbers);
  if (!area.ok()) return EvalResult::error(area.error());
  return Reference{SheetRange{area.value(), origin.sheet}};
}

// ---- INDIRECT ----

namespace {

// The reference one INDIRECT text names, or #REF!.
EvalResult indirect_reference(Evaluator& ev, const Value& operand, bool a1) {
  // The operand is taken as its display text, so a number is read as the text it shows.
  const core::CellResult<std::string> shown = operand.display_text();
  if (!shown.ok()) return EvalResult::error(shown.error());
  std::string text = shown.value();
  bool plain_reference_allowed = true;
  if (!a1) {
    // R1C1 text is rewritten as A1 text relative to the calling cell, because the formula parser
    // below is what turns the text into a reference.
    ReferenceTextResult converted = parse_reference_text(text, ev.row, ev.col);
    switch (converted.kind) {
      case ReferenceTextResult::Kind::OutOfSheet:
        return EvalResult::error(CellError::Ref);
      case ReferenceTextResult::Kind::Converted:
        text = std::move(converted.text);
        break;
      case ReferenceTextResult::Kind::NotR1C1:
        // The text may still be a defined name or a structured reference, but A1 text such as "B5"
        // is not accepted in this mode.
        plain_reference_allowed = false;
        break;
    }
  }

  formula::ParseResult<Expr> parsed = formula::parse_formula(text);
  if (!parsed.ok()) return EvalResult::error(CellError::Ref);
  const Expr& tree = parsed.value();
  // Only the top node of the tree is tested, which rejects formulas such as "A1+1" or "SUM(A1)"
  // before anything is evaluated.
  const bool accepted = tree.is(Expr::Kind::Name) || tree.is(Expr::Kind::Structured) ||
                        (plain_reference_allowed && tree.is(Expr::Kind::Ref));
  if (!accepted) return EvalResult::error(CellError::Ref);
  // The text's references are its own, not the calling formula's.
  const OwnTreeScope own_tree(ev);
  EvalResult result = ev.evaluate(tree);
  // A name can stand for a constant or another non-reference, and an error from evaluating it ends
  // as #REF! too.
  if (!result.is_reference()) return EvalResult::error(CellError::Ref);
  return result;
}

// The first argument's value. A range of several cells given where one text
// is taken stands for one cell: in a legacy formula the cell in line with
// it (outside an array argument, where every cell still counts), else its
// first cell.
Value indirect_text_operand(Evaluator& ev, const Expr& arg) {
  const EvalResult full = ev.evaluate(arg);
  // A value, a reference of several areas and a single cell all need no choice of cell.
  if (!full.is_reference() || full.reference().size() != 1 || full.reference().front().range.is_single_cell()) {
    return ev.to_value(full);
  }
  // In this mode array_arg_depth decides: at 0 the range is reduced by intersection, and deeper it
  // is converted whole, which can lead to one result per text in evaluate_indirect.
  if (ev.intersect_mode) return ev.array_arg_depth == 0 ? ev.intersect_reference(full) : ev.to_value(full);
  const SheetRange& area = full.reference().front();
  return ev.context().cell_value(area.sheet, area.range.start.row, area.range.start.col);
}

}  // namespace

EvalResult evaluate_indirect(Evaluator& ev, std::span<const Expr> args) {
  // Taken before the text operand is evaluated, for the same reason as in evaluate_offset.
  ReferenceGrid* const grid = std::exchange(ev.reference_grid_request, nullptr);
  ev.context().note_volatile();
  if (args.empty() || args.size() > 2) return EvalResult::error(CellError::Value);
  const Value operand = indirect_text_operand(ev, args[0]);

  bool a1 = true;
  if (is_given(args, 1)) {
    const core::CellResult<bool> flag = ev.evaluate_value(args[1]).to_scalar().to_bool();
    a1 = !flag.ok() || flag.value();
  }
  if (!operand.is_array() || operand.array_value().cell_count() < 2) {
    return indirect_reference(ev, operand.to_scalar(), a1);
  }
  // Several texts: one reference per text, or the value of the cell it names.
  const core::Array& texts = operand.array_value();
  // With a single operand the shape is that of the texts themselves; the call serves to apply the
  // cell limit and the budget.
  const core::Array* shapes[] = {&texts};
  const auto shape = broadcast_shape(ev, shapes);
  if (!shape.ok()) return EvalResult::error(shape.error());
  const auto [rows, cols] = shape.value();
  GridBuilder out(ev, rows, cols, grid);
  for (std::uint64_t i = 0; i < rows; ++i) {
    for (std::uint64_t j = 0; j < cols; ++j) out.add(indirect_reference(ev, texts.get_broadcast(i, j), a1));
  }
  return out.finish();
}

// ---- arrays of references ----

EvalResult ReferenceGrid::at(std::uint64_t row, std::uint64_t col) const {
  // A grid with one row or one column repeats in that direction; a position outside it otherwise
  // gives #N/A.
  if (rows == 1) row = 0;
  if (cols == 1) col = 0;
  if (row >= rows || col >= cols) return EvalResult::error(CellError::NA);
  return cells[row * cols + col];
}

// Parentheses are looked through, but other functions are not: IF(A1,OFFSET(B1,1,0)) does not
// count as a direct call.
bool is_reference_function_call(const Expr& arg) {
  const Expr* e = &arg;
  while (const auto* paren = e->get_if<formula::ParenNode>()) e = paren->inner.get();
  const auto* call = e->get_if<formula::FunctionNode>();
  return call != nullptr && (call->name == "OFFSET" || call->name == "INDIRECT");
}

ReferenceArgument evaluate_reference_argument(Evaluator& ev, const Expr& arg) {
  ReferenceArgument out;
  // Without a direct call no grid is requested, and the result is only in single.
  if (!is_reference_function_call(arg)) {
    out.single = ev.evaluate(arg);
    return out;
  }
  ReferenceGrid grid;
  // An outer request may be pending, so it is set aside here and put back after the call. During
  // the evaluation the pointer leads to a local grid and must not remain in the evaluator once
  // this function returns.
  ReferenceGrid* const saved = std::exchange(ev.reference_grid_request, &grid);
  out.single = ev.evaluate(arg);
  // A call that never reached OFFSET or INDIRECT (a guard's error) leaves
  // the request standing: it is withdrawn here.
  const bool filled = ev.reference_grid_request == nullptr && !grid.cells.empty();
  ev.reference_grid_request = saved;
  // A call that took the request but had just one result leaves the cells empty; then only single
  // is set.
  if (filled) out.grid = std::move(grid);
  return out;
}

// ---- R1C1 texts ----

R1C1Part parse_r1c1_part(std::string_view text, std::uint32_t base, std::uint32_t limit) {
  using State = R1C1Part::State;
  // Base and result count from 0, while absolute numbers in the text count from 1. The sum is kept
  // in 64 bits and signed, so that positions before the first line can be recognized.
  std::int64_t value = 0;
  State state = State::Relative;
  if (text.empty()) {
    // A bare "R" or "C" means the line of the base cell, as a relative part.
    value = base;
  } else if (text.size() >= 2 && text.front() == '[' && text.back() == ']') {
    std::int64_t offset = 0;
    if (!parse_decimal_i64(text.substr(1, text.size() - 2), offset)) return R1C1Part{0, State::Invalid};
    // A huge offset is well-formed text, so its overflow is reported as outside the sheet and not
    // as invalid.
    if (__builtin_add_overflow(static_cast<std::int64_t>(base), offset, &value)) {
      return R1C1Part{0, State::OutOfRange};
    }
  } else {
    std::uint32_t n = 0;
    if (!parse_decimal_u32(text, n)) return R1C1Part{0, State::Invalid};
    if (n == 0) return R1C1Part{0, State::OutOfRange};
    value = std::int64_t{n} - 1;
    state = State::Absolute;
  }
  // Catches relative parts that leave the sheet, such as [-2] from base 1, and absolute numbers
  // beyond the limit.
  if (value < 0 || value >= std::int64_t{limit}) return R1C1Part{0, State::OutOfRange};
  return R1C1Part{static_cast<std::uint32_t>(value), state};
}

ReferenceTextResult parse_r1c1(std::uint32_t base_row, std::uint32_t base_col, std::string_view text) {
  using Kind = ReferenceTextResult::Kind;
  // The views below point into this copy, which therefore has to outlive both part parses.
  std::string upper(text);
  for (char& ch : upper) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  if (upper.empty() || upper.front() != 'R') return {Kind::NotR1C1, {}};
  const std::string_view rest = std::string_view(upper).substr(1);
  // A row part holds no letters, so the first "C" must begin the column part. In "RC" both parts
  // are empty and name the base cell itself.
  const std::size_t c = rest.find('C');
  if (c == std::string_view::npos) return {Kind::NotR1C1, {}};
  const R1C1Part row = parse_r1c1_part(rest.substr(0, c), base_row, core::kMaxRows);
  const R1C1Part col = parse_r1c1_part(rest.substr(c + 1), base_col, core::kMaxCols);
  using State = R1C1Part::State;
  // Invalid is tested first: with one malformed part the text is not R1C1 at all, even if the
  // other part is out of range.
  if (row.state == State::Invalid || col.state == State::Invalid) return {Kind::NotR1C1, {}};
  if (row.state == State::OutOfRange || col.state == State::OutOfRange) return {Kind::OutOfSheet, {}};
  std::string out;
  // Absolute parts get a "$" and relative ones do not. From C5, "R[-1]C4" has row index 3 and
  // column index 3 and becomes "$D4".
  if (col.state == State::Absolute) out += '$';
  out += core::column_letters(col.value);
  if (row.state == State::Absolute) out += '$';
  out += std::to_string(std::uint64_t{row.value} + 1);
  return {Kind::Converted, std::move(out)};
}

ReferenceTextResult parse_reference_text(std::string_view text, std::uint32_t base_row,
                                         std::uint32_t base_col) {
  using Kind = ReferenceTextResult::Kind;
  std::string prefix;
  std::string_view body = text;
  // The last "!" is the separator, so one inside a quoted sheet name stays in the prefix, which is
  // copied unchanged.
  if (const std::size_t bang = text.rfind('!'); bang != std::string_view::npos) {
    prefix = std::string(text.substr(0, bang + 1));
    body = text.substr(bang + 1);
  }
  std::string converted;
  if (const std::size_t colon = body.find(':'); colon != std::string_view::npos) {
    const ReferenceTextResult left = parse_r1c1(base_row, base_col, body.substr(0, colon));
    const ReferenceTextResult right = parse_r1c1(base_row, base_col, body.substr(colon + 1));
    // For a range, a corner outside the sheet outweighs one that is not R1C1.
    if (left.kind == Kind::OutOfSheet || right.kind == Kind::OutOfSheet) return {Kind::OutOfSheet, {}};
    if (left.kind == Kind::NotR1C1 || right.kind == Kind::NotR1C1) return {Kind::NotR1C1, {}};
    // From C5, "Data!R1C1:R2C[1]" gives "$A$1" and "D$2", and with the prefix "Data!$A$1:D$2".
    converted = left.text + ":" + right.text;
  } else {
    ReferenceTextResult single = parse_r1c1(base_row, base_col, body);
    if (single.kind != Kind::Converted) return single;
    converted = std::move(single.text);
  }
  return {Kind::Converted, prefix + converted};
}

// ---- clipping ----

RangeRef clip_to_current_used_range(Evaluator& ev, const SheetRange& area) {
  RangeRef out = ev.clip_to_used_range(area);
  // Nothing was cut off, so the arrays spilled in this run cannot add to the area.
  if (out == area.range) return out;
  const RangeRef& full = area.range;
  const RunState& run = ev.context().run;
  // The search starts at the sheet's first possible key and ends when the sheet changes, so only
  // spills of this sheet are visited.
  for (auto it = run.spills.lower_bound(CellKey{area.sheet, 0, 0});
       it != run.spills.end() && it->first.sheet == area.sheet; ++it) {
    if (!it->second.is_array()) continue;
    const core::Array& a = it->second.array_value();
    // An empty array has no last row or column, and subtracting 1 for it could give a position
    // before its anchor.
    if (a.rows() == 0 || a.cols() == 0) continue;
    // An array of 5 rows anchored at row index 9 reaches index 13. The sum is made in 64 bits and
    // capped at the sheet's last row.
    const std::uint64_t last_row =
        std::min<std::uint64_t>(std::uint64_t{it->first.row} + a.rows() - 1, core::kLastRow);
    const std::uint64_t last_col =
        std::min<std::uint64_t>(std::uint64_t{it->first.col} + a.cols() - 1, core::kLastCol);
    // A spill that ends before the area begins must not pull the end in front of the start.
    const auto reach_row = static_cast<std::uint32_t>(std::max<std::uint64_t>(last_row, full.start.row));
    const auto reach_col = static_cast<std::uint32_t>(std::max<std::uint64_t>(last_col, full.start.col));
    // The end only grows and never passes the area asked for. If A:A was clipped to 10 rows and a
    // spill at F1 has 20, the result reaches row 20 but stays in column A.
    out.end.row = std::max(out.end.row, std::min(full.end.row, reach_row));
    out.end.col = std::max(out.end.col, std::min(full.end.col, reach_col));
  }
  return out;
}

RangeRef clip_whole_lines(Evaluator& ev, const SheetRange& area) {
  const RangeRef& r = area.range;
  const bool all_rows = r.start.row == 0 && r.end.row == core::kLastRow;
  const bool all_cols = r.start.col == 0 && r.end.col == core::kLastCol;
  // A range that spans neither all rows nor all columns keeps its exact size, even where it lies
  // beyond the used cells.
  if (!all_rows && !all_cols) return r;
  return clip_to_current_used_range(ev, area);
}

}  // namespace tabloom::calc

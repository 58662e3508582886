// GETPIVOTDATA: one value, or an array of values element by element, read
// out of the rendered report of the PivotTable its reference meets.
#include "calc/internal/fn_pivot.h"
#include "calc/internal/util.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "calc/internal/special.h"
#include "core/unicode.h"
#include "model/pivot_report.h"
#include "model/pivot_table.h"
#include "model/workbook.h"

namespace tabloom::calc {

namespace {

using internal::rows_of;
using internal::cols_of;
using internal::element_at;

using core::CellError;
using core::Value;

// The data field and the reference count too, which leaves 252 arguments, or 126 pairs of field
// and item.
constexpr std::size_t kMaxPivotArgs = 254;
constexpr std::uint64_t kMaxPivotElements = 1'000'000;
// Bounds result elements times the report's rows and columns added together: a report with 200 of
// them allows 50,000 elements, and one more gives #NUM!.
constexpr std::uint64_t kMaxPivotWork = 10'000'000;



// One query of the report at one result position.
class PositionQuery {
 public:
  PositionQuery(Evaluator& ev, std::uint64_t sheet, const model::PivotReport& report)
      : ev_(ev), sheet_(sheet), report_(report) {}

  // values: the data field, then field and item of each pair.
  Value answer(const std::vector<Value>& values, std::size_t row, std::size_t col) {
    // An error here or in a pair becomes the answer of this position alone; the caller goes on
    // with the other positions.
    const core::CellResult<std::string> data_field = element_at(values[0], row, col).display_text();
    if (!data_field.ok()) return Value::error(data_field.error());
    // Both containers live on between positions, so without this the pairs of the previous
    // position would also restrict this one.
    pairs_.clear();
    seen_.clear();
    for (std::size_t k = 1; k + 1 < values.size(); k += 2) {
      core::CellResult<std::string> field = element_at(values[k], row, col).display_text();
      if (!field.ok()) return Value::error(field.error());
      Value item = element_at(values[k + 1], row, col);
      if (item.is_error()) return item;
      // The index stored is the one the pair will take in pairs_ further down. A field given again
      // in other letter case is found here: "Region", "East", "region", "East" keeps one pair,
      // while "region", "West" as the second pair contradicts the first and gives #REF!.
      const auto [it, added] = seen_.emplace(core::to_ascii_lower(field.value()), pairs_.size());
      if (!added) {
        if (Value::compare(pairs_[it->second].second, item) != core::Ordering::Equal) {
          return Value::error(CellError::Ref);
        }
        continue;
      }
      pairs_.emplace_back(std::move(field.value()), std::move(item));
    }
    const std::optional<core::CellRef> cell = report_.find_data_cell(data_field.value(), pairs_);
    if (!cell) return Value::error(CellError::Ref);
    // The report only locates the cell; its value is read through the evaluation context, and an
    // empty cell answers 0.
    Value v = ev_.context().cell_value(sheet_, cell->row, cell->col);
    return v.is_empty() ? Value::number(0) : v;
  }

 private:
  Evaluator& ev_;
  std::uint64_t sheet_;
  const model::PivotReport& report_;
  std::vector<model::PivotLookupPair> pairs_;
  std::unordered_map<std::string, std::size_t> seen_;
};

EvalResult evaluate_getpivotdata(Evaluator& ev, std::string_view, std::span<const formula::Expr> args) {
  const std::size_t n = args.size();
  // The data field and the reference make two and each pair adds two, so an odd count means a
  // field without its item.
  if (n < 2 || n > kMaxPivotArgs || n % 2 != 0) return EvalResult::error(CellError::Value);

  const EvalResult located = ev.evaluate(args[1]);
  if (std::optional<CellError> e = located.value_error()) return EvalResult::error(*e);
  if (!located.is_reference()) return EvalResult::error(CellError::Ref);
  const model::Workbook& wb = ev.context().workbook();
  const auto found = find_pivot_at(wb, located.reference());
  if (!found) return EvalResult::error(CellError::Ref);
  const auto [sheet_index, pivot_index] = *found;
  if (!ev.context().pivot_is_current(sheet_index, pivot_index)) return EvalResult::error(CellError::Ref);
  const model::Sheet* sheet = wb.sheet(sheet_index);
  // The index must be checked before the list is subscripted on the next step.
  if (sheet == nullptr || pivot_index >= sheet->pivots.size()) return EvalResult::error(CellError::Ref);
  // Held for the whole call: the report is shared and never changed in place.
  const std::shared_ptr<const model::PivotReport> report = sheet->pivots[pivot_index].report;
  if (report == nullptr) return EvalResult::error(CellError::Ref);

  // The reference, args[1], is left out, so fields land on odd indexes and their items on the even
  // ones after them, as PositionQuery::answer expects.
  std::vector<Value> values;
  values.reserve(n - 1);
  values.push_back(ev.evaluate_value(args[0]));
  for (std::size_t k = 2; k < n; ++k) values.push_back(ev.evaluate_value(args[k]));

  // Starting from 1 keeps both divisors below above zero.
  std::uint64_t rows = 1;
  std::uint64_t cols = 1;
  for (const Value& v : values) {
    rows = std::max<std::uint64_t>(rows, rows_of(v));
    cols = std::max<std::uint64_t>(cols, cols_of(v));
  }
  // Dividing avoids an overflow of rows * cols: with 2,000 rows and 600 columns the limit is 1,666
  // rows, so the call gives #NUM!.
  if (rows > kMaxPivotElements / cols) return EvalResult::error(CellError::Num);
  const std::uint64_t elements = rows * cols;
  const std::uint64_t per_element = std::max<std::uint64_t>(1, report->rows.size() + report->columns.size());
  if (per_element > kMaxPivotWork / elements) return EvalResult::error(CellError::Num);

  PositionQuery query(ev, sheet_index, *report);
  // A single position gives a plain value, not a 1x1 array.
  if (elements == 1) return query.answer(values, 0, 0);
  std::vector<Value> out;
  out.reserve(elements);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < cols; ++c) out.push_back(query.answer(values, r, c));
  }
  std::optional<core::Array> array = core::Array::create(rows, cols, std::move(out));
  if (!array) return EvalResult::error(CellError::Calc);
  return Value::from_array(std::move(*array));
}

const SpecialFunction kPivotFunctions[] = {
    {"GETPIVOTDATA", evaluate_getpivotdata},
};

}  // namespace

std::span<const SpecialFunction> pivot_special_functions() { return kPivotFunctions; }

std::optional<std::pair<std::uint64_t, std::size_t>> find_pivot_at(const model::Workbook& workbook,
                                                                   const Reference& reference) {
  for (const SheetRange& area : reference) {
    const model::Sheet* sheet = workbook.sheet(area.sheet);
    if (sheet == nullptr) continue;
    for (std::size_t i = 0; i < sheet->pivots.size(); ++i) {
      // A table without a last rendered range can't be met and is passed over.
      const std::optional<core::RangeRef>& last = sheet->pivots[i].last_range;
      if (last && last->intersects(area.range)) return std::make_pair(area.sheet, i);
    }
  }
  return std::nullopt;
}

}  // namespace tabloom::calc

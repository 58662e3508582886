// Pivot value aggregation: accumulators, summary functions, value-field
// resolution, the cell table with calculated values, and show-as.
#include "pivot/internal/pivot_values.h"

#include <algorithm>
#include <cmath>

#include "pivot/pivot_calc.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {

using core::CellError;
using core::Value;
using model::PivotFunc;
using model::PivotShowAs;

// Folds one value into the state. An empty value changes nothing, an error raises count and is
// kept if it is the first, and text or another kind raises only count. finish_accumulator can
// later read every summary function from this one state, so the records need a single pass.
void accumulate(ValueAccumulator& acc, const Value& v) {
  switch (v.kind()) {
    case core::ValueKind::Empty:
      return;
    case core::ValueKind::Number: {
      const double x = v.number_value();
      ++acc.count;
      ++acc.numbers;
      acc.sum += x;
      // The first number seeds product, min and max. Their initial zeros would otherwise hold the
      // product at 0 and pull the minimum of 5 and 8 down to 0.
      if (acc.numbers == 1) {
        acc.product = x;
        acc.min = x;
        acc.max = x;
      } else {
        acc.product *= x;
        acc.min = std::min(acc.min, x);
        acc.max = std::max(acc.max, x);
      }
      // Running variance: d is taken from the mean before x, and the m2 step uses the mean after
      // it, so these lines can't be reordered. For 2 then 4, d is 2, the mean becomes 3 and m2
      // becomes 2 * (4 - 3) = 2.
      const double d = x - acc.mean;
      acc.mean += d / static_cast<double>(acc.numbers);
      acc.m2 += d * (x - acc.mean);
      return;
    }
    case core::ValueKind::Error:
      ++acc.count;
      if (!acc.error) acc.error = v.error_value();
      return;
    default:
      ++acc.count;
      return;
  }
}

Value finish_accumulator(const ValueAccumulator& acc, PivotFunc func) {
  // Both counts are answered before the error check, so a cell that met an error still reports
  // them. For the other functions the first error becomes the result.
  if (func == PivotFunc::Count) return Value::number(static_cast<double>(acc.count));
  if (func == PivotFunc::CountNumbers) return Value::number(static_cast<double>(acc.numbers));
  if (acc.error) return Value::error(*acc.error);
  const double n = static_cast<double>(acc.numbers);
  switch (func) {
    case PivotFunc::Sum:
      return Value::number(acc.sum);
    case PivotFunc::Average:
      // Without numbers an average has no divisor and gives Div0, whereas Sum, Max, Min and
      // Product give 0.
      if (acc.numbers == 0) return Value::error(CellError::Div0);
      return Value::number(acc.sum / n);
    case PivotFunc::Max:
      return Value::number(acc.numbers == 0 ? 0.0 : acc.max);
    case PivotFunc::Min:
      return Value::number(acc.numbers == 0 ? 0.0 : acc.min);
    case PivotFunc::Product:
      return Value::number(acc.numbers == 0 ? 0.0 : acc.product);
    case PivotFunc::Var:
    case PivotFunc::StdDev: {
      // The sample forms divide by n - 1 and so need two numbers. For 2 and 4, m2 is 2, so Var is
      // 2 / 1 = 2 while VarP is 2 / 2 = 1. The clamp keeps a negative rounding result away from
      // sqrt.
      if (acc.numbers < 2) return Value::error(CellError::Div0);
      const double var = std::max(acc.m2 / (n - 1.0), 0.0);
      return Value::number(func == PivotFunc::Var ? var : std::sqrt(var));
    }
    case PivotFunc::VarP:
    case PivotFunc::StdDevP: {
      if (acc.numbers == 0) return Value::error(CellError::Div0);
      const double var = std::max(acc.m2 / n, 0.0);
      return Value::number(func == PivotFunc::VarP ? var : std::sqrt(var));
    }
    case PivotFunc::Count:
    case PivotFunc::CountNumbers:
      break;
  }
  return Value::number(acc.sum);
}

// Fields that name neither a source column nor a calculated field are dropped. The index k used by
// the cell table therefore counts resolved fields, not entries of pivot.values.
core::Result<ResolvedValueFields> resolve_value_fields(const model::PivotTable& pivot,
                                                       const PivotSource& source,
                                                       const CalcFieldSet& calc_fields) {
  ResolvedValueFields out;
  for (const model::PivotValue& v : pivot.values) {
    // A source column wins over a calculated field of the same name, and exactly one of the two
    // optionals is set in each resolved field.
    if (const auto column = find_source_field(source.field_names, v.source_col)) {
      out.fields.push_back(ResolvedValueField{v, column, std::nullopt});
    } else if (const auto calc = calc_fields.find(v.source_col)) {
      out.fields.push_back(ResolvedValueField{v, std::nullopt, calc});
    }
  }
  // Checked after binding, so dropped fields don't count towards the limit.
  if (out.fields.size() > kMaxPivotValueFields) {
    return core::make_error("A PivotTable can have at most " + std::to_string(kMaxPivotValueFields) +
                            " value fields.");
  }
  for (const ResolvedValueField& f : out.fields) {
    if (!f.calc_field) continue;
    // A calculated field is worked out from column totals, so each column it reaches, even through
    // other calculated fields, is tracked. The search keeps a column shared by several fields from
    // being accumulated twice.
    for (const std::string& name : calc_fields.base_fields(*f.calc_field)) {
      const std::optional<std::size_t> column = find_source_field(source.field_names, name);
      if (column && std::find(out.tracked.begin(), out.tracked.end(), *column) == out.tracked.end()) {
        out.tracked.push_back(*column);
      }
    }
  }
  return out;
}

Value percent_of(const Value& value, const std::optional<Value>& total) {
  // An error in the value itself takes precedence over an error in the total. A value of 25
  // against a total of 200 gives 0.125, and a zero total gives Div0.
  if (value.is_error() || !total) return value;
  if (total->is_number()) {
    if (!value.is_number()) return value;
    const double t = total->number_value();
    if (t == 0.0) return Value::error(CellError::Div0);
    return Value::number(value.number_value() / t);
  }
  if (total->is_error()) return *total;
  return value;
}

// None means that no particular format applies. Percent modes fall back to a percent format, since
// the source column's format describes the raw amounts; Rank uses only an explicit format, because
// a position isn't an amount.
std::optional<std::string> value_number_format(const ResolvedValueField& field, const PivotSource& source) {
  const model::PivotValue& v = field.value;
  switch (v.show_as) {
    case PivotShowAs::PercentOfGrandTotal:
    case PivotShowAs::PercentOfColumnTotal:
    case PivotShowAs::PercentOfRowTotal:
      return v.number_format ? *v.number_format : std::string("0.00%");
    case PivotShowAs::Rank:
      return v.number_format;
    case PivotShowAs::Normal:
    case PivotShowAs::RunningTotal:
      break;
  }
  std::string code;
  if (v.number_format) {
    // Counts don't inherit the column's format: counting a date column must not show the count as
    // a date.
    code = *v.number_format;
  } else if (v.func == PivotFunc::Count || v.func == PivotFunc::CountNumbers) {
    return std::nullopt;
  } else if (field.calc_field) {
    code = "General";
  } else {
    code = std::string(source.format_of(field.column.value_or(source.column_count())));
  }
  if (code == "General") return std::nullopt;
  return code;
}

// Each item takes four bytes, lowest byte first, so 258 becomes 2, 1, 0, 0. The fixed width means
// two paths give the same bytes only if they are equal.
void append_path_key(std::string& out, std::span<const std::uint32_t> path) {
  for (const std::uint32_t item : path) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((item >> shift) & 0xFF));
  }
}

namespace {

void append_u32(std::string& out, std::uint64_t n) {
  const std::uint32_t v = static_cast<std::uint32_t>(n);
  append_path_key(out, std::span<const std::uint32_t>(&v, 1));
}

}  // namespace

std::uint32_t PathTrie::child(std::uint32_t parent, std::uint32_t item) {
  const std::uint64_t key = (std::uint64_t{parent} << 32) | item;
  // Ids start at 1 because 0 stands for the empty path. try_emplace leaves a known entry alone, so
  // a path keeps its id: in a new trie, item 5 under 0 gets 1, then item 7 under 1 gets 2, and the
  // path {5, 7} is 2 from then on.
  auto [it, added] = ids_.try_emplace(key, static_cast<std::uint32_t>(ids_.size() + 1));
  return it->second;
}

std::optional<std::uint32_t> PathTrie::find(std::span<const std::uint32_t> path) const {
  std::uint32_t id = 0;
  for (const std::uint32_t item : path) {
    const auto it = ids_.find((std::uint64_t{id} << 32) | item);
    if (it == ids_.end()) return std::nullopt;
    id = it->second;
  }
  return id;
}

// The references are kept, so all four objects must outlive the table. The field lists must also
// keep their sizes, because per_cell_ is fixed here and sets the stride of the accumulator array.
PivotCellTable::PivotCellTable(const model::Workbook& workbook, const PivotSource& source,
                               const ResolvedValueFields& fields, const CalcFieldSet& calc_fields)
    : workbook_(workbook),
      source_(source),
      fields_(fields),
      calc_fields_(calc_fields),
      per_cell_(fields.fields.size() + fields.tracked.size()) {}

// Totals are gathered along with the details, since every prefix pair is a cell, including the
// empty paths. A row key {3, 7} and column key {2} give 3 row prefixes and 2 column prefixes, so
// the record feeds 6 cells, one of them the grand total.
void PivotCellTable::collect(std::span<const std::uint32_t> row_key,
                             std::span<const std::uint32_t> column_key, std::span<const Value> record,
                             RecordIds& ids) {
  row_prefixes_.assign(1, 0);
  for (const std::uint32_t item : row_key) row_prefixes_.push_back(rows_.child(row_prefixes_.back(), item));
  ids.row = row_prefixes_.back();
  ids.column_prefixes.assign(1, 0);
  for (const std::uint32_t item : column_key) {
    ids.column_prefixes.push_back(columns_.child(ids.column_prefixes.back(), item));
  }
  static const Value kEmpty;
  auto value_at = [&](std::size_t column) -> const Value& {
    // A record shorter than the column index reads as empty, which accumulate ignores.
    return column < record.size() ? record[column] : kEmpty;
  };
  const std::size_t nvalues = fields_.fields.size();
  for (const std::uint32_t r : row_prefixes_) {
    for (const std::uint32_t c : ids.column_prefixes) {
      const std::uint64_t key = (std::uint64_t{r} << 32) | c;
      auto [it, added] = cells_.try_emplace(key, static_cast<std::uint32_t>(cells_.size()));
      // Cells are numbered in order of creation and each adds one block, so cell n starts at n *
      // per_cell_. The pointer is taken after the resize, which may move the storage.
      if (added) accumulators_.resize(accumulators_.size() + per_cell_);
      ValueAccumulator* accs = accumulators_.data() + std::size_t{it->second} * per_cell_;
      for (std::size_t k = 0; k < nvalues; ++k) {
        // The slot of a calculated field stays unused; its inputs are in the tracked slots after
        // the value fields. With 2 fields and 1 tracked column, cell 4 starts at slot 12 and its
        // tracked total is slot 14.
        if (fields_.fields[k].column) accumulate(accs[k], value_at(*fields_.fields[k].column));
      }
      for (std::size_t j = 0; j < fields_.tracked.size(); ++j) {
        accumulate(accs[nvalues + j], value_at(fields_.tracked[j]));
      }
    }
  }
}

// Both paths can be known while no record joined them, so the pair needs its own lookup after the
// two tries.
std::optional<std::size_t> PivotCellTable::find_cell(std::span<const std::uint32_t> row_path,
                                                     std::span<const std::uint32_t> column_path) const {
  const std::optional<std::uint32_t> r = rows_.find(row_path);
  const std::optional<std::uint32_t> c = columns_.find(column_path);
  if (!r || !c) return std::nullopt;
  const auto it = cells_.find((std::uint64_t{*r} << 32) | *c);
  if (it == cells_.end()) return std::nullopt;
  return it->second;
}

std::optional<Value> PivotCellTable::cell_value(std::span<const std::uint32_t> row_path,
                                                std::span<const std::uint32_t> column_path, std::size_t k) {
  if (k >= fields_.fields.size()) return std::nullopt;
  const std::optional<std::size_t> cell = find_cell(row_path, column_path);
  if (!cell) return std::nullopt;
  const ResolvedValueField& field = fields_.fields[k];
  const ValueAccumulator* accs = accumulators_.data() + *cell * per_cell_;
  if (field.column) return finish_accumulator(accs[k], field.value.func);
  if (!field.calc_field) return std::nullopt;

  // Since k is below the field count, each (cell, field) pair has its own memo key: with 3 fields,
  // cell 2 and field 1 give 7. A memoized result isn't refreshed by later records, so collection
  // must be finished before calculated values are read.
  const std::uint64_t memo_key = static_cast<std::uint64_t>(*cell) * fields_.fields.size() + k;
  if (const auto it = calc_values_.find(memo_key); it != calc_values_.end()) return it->second;
  const std::size_t nvalues = fields_.fields.size();
  auto total = [&](std::string_view name) -> Value {
    const std::optional<std::size_t> column = find_source_field(source_.field_names, name);
    if (!column) return Value::number(0.0);
    for (std::size_t j = 0; j < fields_.tracked.size(); ++j) {
      // Calculated fields work on sums, whatever the summary function of the field. An error met
      // in the column is passed on to the formula as its value.
      if (fields_.tracked[j] == *column) return finish_accumulator(accs[nvalues + j], PivotFunc::Sum);
    }
    return Value::number(0.0);
  };
  Value v = calc_fields_.evaluate(*field.calc_field, workbook_, total);
  calc_values_.emplace(memo_key, v);
  return v;
}

// An empty path selects the total along that axis, which is how the percent modes find their
// denominators. The rank and running-total caches aren't keyed by siblings, so callers must pass
// the same lists each time, once all records are collected.
Value PivotCellTable::show_as_value(std::size_t k, std::span<const std::uint32_t> row_path,
                                    std::span<const std::uint32_t> column_path, const Value& raw,
                                    const SiblingLists& siblings) {
  if (k >= fields_.fields.size()) return raw;
  switch (fields_.fields[k].value.show_as) {
    case PivotShowAs::Normal:
      return raw;
    case PivotShowAs::PercentOfGrandTotal:
      return percent_of(raw, cell_value({}, {}, k));
    case PivotShowAs::PercentOfColumnTotal:
      return percent_of(raw, cell_value({}, column_path, k));
    case PivotShowAs::PercentOfRowTotal:
      return percent_of(raw, cell_value(row_path, {}, k));
    case PivotShowAs::RunningTotal:
      if (row_path.empty() || !raw.is_number()) return raw;
      return running_total(k, row_path, column_path, siblings);
    case PivotShowAs::Rank:
      // A grand total row has no siblings to be ranked among, so it is left empty.
      if (row_path.empty()) return Value();
      if (!raw.is_number()) return raw;
      return rank_of(k, row_path, column_path, raw.number_value(), siblings);
  }
  return raw;
}

Value PivotCellTable::rank_of(std::size_t k, std::span<const std::uint32_t> row_path,
                              std::span<const std::uint32_t> column_path, double x,
                              const SiblingLists& siblings) {
  const std::span<const std::uint32_t> parent = row_path.first(row_path.size() - 1);
  std::string key;
  // The parent's length comes first so that the join between the two paths is clear: without it,
  // parent {5} with no column path would give the same key as no parent with column path {5}.
  append_u32(key, parent.size());
  append_path_key(key, parent);
  append_path_key(key, column_path);
  append_u32(key, k);
  auto it = rank_numbers_.find(key);
  if (it == rank_numbers_.end()) {
    const std::vector<std::uint32_t>* list = nullptr;
    if (parent.empty()) {
      list = &siblings.top;
    } else {
      std::string parent_key;
      append_path_key(parent_key, parent);
      const auto found = siblings.children.find(parent_key);
      if (found != siblings.children.end()) list = &found->second;
    }
    std::vector<double> numbers;
    if (list != nullptr) {
      ItemPath path(parent.begin(), parent.end());
      path.push_back(0);
      for (const std::uint32_t s : *list) {
        path.back() = s;
        const std::optional<Value> v = cell_value(path, column_path, k);
        if (v && v->is_number()) numbers.push_back(v->number_value());
      }
    }
    std::sort(numbers.begin(), numbers.end());
    it = rank_numbers_.emplace(std::move(key), std::move(numbers)).first;
  }
  const std::vector<double>& numbers = it->second;
  // Ranks run from the largest down and ties share a place. Among 10, 20, 20 and 30, one number is
  // greater than 20, so both get rank 2, and 10 gets rank 4.
  const auto greater = numbers.end() - std::upper_bound(numbers.begin(), numbers.end(), x);
  return Value::number(1.0 + static_cast<double>(greater));
}

// Accumulates over the top-level items while the inner path stays fixed: for row {2, 7}, it adds
// up {s, 7} for each top item s up to 2. The whole series is computed once and then read by
// position.
Value PivotCellTable::running_total(std::size_t k, std::span<const std::uint32_t> row_path,
                                    std::span<const std::uint32_t> column_path,
                                    const SiblingLists& siblings) {
  if (top_position_.empty()) {
    for (std::size_t i = 0; i < siblings.top.size(); ++i) top_position_.try_emplace(siblings.top[i], i);
  }
  const std::span<const std::uint32_t> rest = row_path.subspan(1);
  std::string key;
  append_u32(key, rest.size());
  append_path_key(key, rest);
  append_path_key(key, column_path);
  append_u32(key, k);
  auto it = running_sums_.find(key);
  if (it == running_sums_.end()) {
    // Summed in display order, so every prefix equals the running sum.
    std::vector<double> sums;
    sums.reserve(siblings.top.size());
    ItemPath path;
    path.push_back(0);
    path.insert(path.end(), rest.begin(), rest.end());
    double sum = 0.0;
    for (const std::uint32_t s : siblings.top) {
      path.front() = s;
      const std::optional<Value> v = cell_value(path, column_path, k);
      if (v && v->is_number()) sum += v->number_value();
      // An item without a number still gets an entry, which keeps sums aligned with top_position_:
      // 10, a missing cell and 5 give 10, 10, 15.
      sums.push_back(sum);
    }
    it = running_sums_.emplace(std::move(key), std::move(sums)).first;
  }
  const std::vector<double>& sums = it->second;
  if (sums.empty()) return Value::number(0.0);
  const auto pos = top_position_.find(row_path.front());
  return Value::number(pos == top_position_.end() ? sums.back() : sums[pos->second]);
}

}  // namespace tabloom::pivot

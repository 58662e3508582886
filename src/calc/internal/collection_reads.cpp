// Large, sparsely filled areas read as collections of their stored cells,
// alone or paired position by position across the areas of one call.
#include "calc/internal/collection_reads.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>

namespace tabloom::calc {

using core::CellError;
using core::Value;

namespace {

// Functions whose result depends on the values of some range arguments in
// row-major order alone, not on the range's shape: every argument, or only
// argument `argument` (the others being scalars), and then only with exactly
// `only_with` arguments when that is not 0.
struct CollectionArguments {
  std::string_view name;
  bool every_argument;
  std::size_t only_with;
  std::size_t argument = 0;
};

constexpr CollectionArguments kCollectionArguments[] = {
    {"COUNTA", true, 0},       {"MAX", true, 0},        {"MIN", true, 0},        {"MAXA", true, 0},
    {"MINA", true, 0},         {"AVERAGEA", true, 0},   {"PRODUCT", true, 0},    {"SUMSQ", true, 0},
    {"STDEV", true, 0},        {"STDEV.S", true, 0},    {"STDEV.P", true, 0},    {"STDEVP", true, 0},
    {"STDEVA", true, 0},       {"STDEVPA", true, 0},    {"VAR", true, 0},        {"VAR.S", true, 0},
    {"VAR.P", true, 0},        {"VARP", true, 0},       {"VARA", true, 0},       {"VARPA", true, 0},
    {"MEDIAN", true, 0},       {"MODE", true, 0},       {"MODE.SNGL", true, 0},  {"MODE.MULT", true, 0},
    {"DEVSQ", true, 0},        {"AVEDEV", true, 0},     {"GEOMEAN", true, 0},    {"HARMEAN", true, 0},
    {"KURT", true, 0},         {"SKEW", true, 0},       {"SKEW.P", true, 0},     {"AND", true, 0},
    {"OR", true, 0},           {"XOR", true, 0},        {"CONCAT", true, 0},        {"LARGE", false, 0},     {"SMALL", false, 0},
    {"PERCENTILE", false, 0},  {"PERCENTILE.INC", false, 0}, {"PERCENTILE.EXC", false, 0},
    {"QUARTILE", false, 0},    {"QUARTILE.INC", false, 0},   {"QUARTILE.EXC", false, 0},
    {"PERCENTRANK", false, 0}, {"PERCENTRANK.INC", false, 0}, {"PERCENTRANK.EXC", false, 0},
    {"TRIMMEAN", false, 0},    {"FREQUENCY", true, 0}, {"RANK", false, 0, 1},   {"RANK.EQ", false, 0, 1},
    {"RANK.AVG", false, 0, 1}, {"COUNTIF", false, 2},   {"SUMIF", false, 2},     {"AVERAGEIF", false, 2},
    {"SUMPRODUCT", false, 1},  {"NPV", true, 0},       {"IRR", false, 0},       {"MIRR", false, 0},
    {"MULTINOMIAL", true, 0},  {"IMSUM", true, 0},     {"COUNTUNIQUE", true, 0}, {"PERCENTOF", true, 0},
    {"F.TEST", true, 0},       {"FTEST", true, 0},     {"Z.TEST", false, 0},    {"ZTEST", false, 0},
    {"FVSCHEDULE", false, 0, 1},
};

// A used block this large is read cell by cell only when it is mostly filled.
constexpr std::uint64_t kCollectionMinBlockCells = std::uint64_t{1} << 20;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// The range arguments a function pairs cell by cell: `extra`, and those from
// `first` to `last` every `step` arguments, in a call of `only_with`
// arguments when that is not 0. `keeps_blanks` when a position where every
// range is blank still counts.
struct PairedArguments {
  std::string_view name;
  std::size_t extra;
  std::size_t first;
  std::size_t step;
  std::size_t last;
  bool keeps_blanks;
  std::size_t only_with = 0;

  bool pairs(std::size_t i) const {
    return i == extra || (i >= first && i <= last && (i - first) % step == 0);
  }
};

constexpr PairedArguments kPairedArguments[] = {
    {"SUMPRODUCT", kNone, 0, 1, kNone, true}, {"SUMIFS", 0, 1, 2, kNone, true},
    {"AVERAGEIFS", 0, 1, 2, kNone, true},     {"MAXIFS", 0, 1, 2, kNone, true},
    {"MINIFS", 0, 1, 2, kNone, true},         {"COUNTIFS", kNone, 0, 2, kNone, true},
    {"CORREL", kNone, 0, 1, 1, false},        {"PEARSON", kNone, 0, 1, 1, false},
    {"RSQ", kNone, 0, 1, 1, false},           {"SLOPE", kNone, 0, 1, 1, false},
    {"INTERCEPT", kNone, 0, 1, 1, false},     {"STEYX", kNone, 0, 1, 1, false},
    {"COVAR", kNone, 0, 1, 1, false},         {"COVARIANCE.P", kNone, 0, 1, 1, false},
    {"COVARIANCE.S", kNone, 0, 1, 1, false},  {"SUMX2MY2", kNone, 0, 1, 1, false},
    {"SUMX2PY2", kNone, 0, 1, 1, false},      {"SUMXMY2", kNone, 0, 1, 1, false},
    {"FORECAST", kNone, 1, 1, 2, false},      {"FORECAST.LINEAR", kNone, 1, 1, 2, false},
    {"SUMIF", kNone, 0, 2, 2, true, 3},       {"AVERAGEIF", kNone, 0, 2, 2, true, 3},
    {"AVERAGE.WEIGHTED", kNone, 0, 1, 1, false, 2},
};

const PairedArguments* paired_arguments(std::string_view name) {
  for (const PairedArguments& row : kPairedArguments) {
    if (row.name == name) return &row;
  }
  return nullptr;
}

// The rows and columns of an evaluated argument taken as an array: several
// areas are read as one row of all their cells, and an error value is one
// cell; none for anything else.
std::optional<std::pair<std::uint64_t, std::uint64_t>> argument_shape(const EvalResult& r) {
  if (r.is_reference()) {
    if (r.reference().size() != 1) {
      std::uint64_t cells = 0;
      for (const SheetRange& area : r.reference()) cells += area.range.cell_count();
      return std::make_pair(std::uint64_t{1}, cells);
    }
    const core::RangeRef& range = r.reference().front().range;
    return std::make_pair(std::uint64_t{range.row_count()}, std::uint64_t{range.col_count()});
  }
  if (!r.is_value()) return std::nullopt;
  if (!r.value().is_array()) return std::make_pair(std::uint64_t{1}, std::uint64_t{1});
  const core::Array& a = r.value().array_value();
  return std::make_pair(std::uint64_t{a.rows()}, std::uint64_t{a.cols()});
}

// The error a call gives when its paired arguments do not match, found
// without reading them: SUMPRODUCT and the -IFS functions compare shapes
// (#VALUE!), the others element counts (#N/A); SUMIF and AVERAGEIF give
// their sum range the criteria range's shape and never mismatch, and
// AVERAGE.WEIGHTED is left to its own checks.
std::optional<CellError> mismatch_error(const PairedArguments& rule, std::span<const EvalResult> evaluated,
                                        const std::vector<std::size_t>& paired) {
  if (rule.only_with != 0) return std::nullopt;
  const bool by_shape = rule.keeps_blanks;
  std::optional<std::pair<std::uint64_t, std::uint64_t>> first;
  bool differ = false;
  for (std::size_t i : paired) {
    const std::optional<std::pair<std::uint64_t, std::uint64_t>> shape = argument_shape(evaluated[i]);
    if (!shape) return std::nullopt;
    if (!first) {
      first = shape;
      continue;
    }
    differ = differ || (by_shape ? *shape != *first : shape->first * shape->second != first->first * first->second);
  }
  if (!differ) return std::nullopt;
  return by_shape ? CellError::Value : CellError::NA;
}

// A row of the given cells, as long as `length` and blank beyond them when
// `keeps_blanks`, else the cells alone (one blank when there are none).
std::optional<Value> collection_row(std::vector<Value> cells, std::uint64_t length, bool keeps_blanks) {
  if (!keeps_blanks) {
    if (cells.empty()) cells.emplace_back();
    return Value::from_array(core::Array::from_row(std::move(cells)));
  }
  const std::size_t held = cells.size();
  std::optional<core::Array> row = core::Array::create_lazy(1, static_cast<std::size_t>(length), held == 0 ? 0 : 1,
                                                            held, std::move(cells), Value());
  if (!row) return std::nullopt;
  return Value::from_array(std::move(*row));
}

// The non-blank stored cells of an area by ascending position; none when
// more than `limit` of them are stored or the area cannot be walked.
std::optional<std::vector<StoredCell>> walk_stored_cells(Evaluator& evaluator, const SheetRange& area,
                                                         std::uint64_t limit) {
  std::vector<StoredCell> cells;
  bool dense = false;
  const std::uint64_t cols = area.range.col_count();
  const bool walked =
      evaluator.context().visit_stored_cells_at(area.sheet, area.range, [&](core::CellRef pos, const Value& v) {
        if (v.is_empty()) return true;
        if (cells.size() >= limit) {
          dense = true;
          return false;
        }
        cells.push_back(StoredCell{
            std::uint64_t{pos.row - area.range.start.row} * cols + (pos.col - area.range.start.col), v});
        return true;
      });
  if (!walked || dense) return std::nullopt;
  std::sort(cells.begin(), cells.end(),
            [](const StoredCell& a, const StoredCell& b) { return a.position < b.position; });
  return cells;
}

}  // namespace

bool reads_as_collection(std::string_view name, std::size_t count, std::size_t i) {
  for (const CollectionArguments& row : kCollectionArguments) {
    if (row.name != name) continue;
    if (row.only_with != 0 && row.only_with != count) return false;
    return row.every_argument || i == row.argument;
  }
  return false;
}

std::optional<Value> read_collection(Evaluator& evaluator, const SheetRange& area, bool keeps_blanks) {
  const std::uint64_t area_cells = area.range.cell_count();
  if (area_cells <= kUnclippedReadCells) return std::nullopt;
  const std::uint64_t block = evaluator.clip_to_used_range(area).cell_count();
  if (block < kCollectionMinBlockCells) return std::nullopt;
  std::optional<std::vector<StoredCell>> stored = walk_stored_cells(evaluator, area, block / 4);
  if (!stored) return std::nullopt;
  std::vector<Value> cells;
  cells.reserve(stored->size());
  for (StoredCell& c : *stored) cells.push_back(std::move(c.value));
  if (!evaluator.charge_cells(cells.size())) return Value::error(CellError::Calc);
  if (!keeps_blanks && cells.empty()) return Value();
  return collection_row(std::move(cells), area_cells, keeps_blanks);
}

std::optional<std::vector<StoredCell>> read_stored_cells(Evaluator& evaluator, const SheetRange& area) {
  if (area.range.cell_count() <= kUnclippedReadCells) return std::nullopt;
  const std::uint64_t block = evaluator.clip_to_used_range(area).cell_count();
  return walk_stored_cells(evaluator, area, block < kCollectionMinBlockCells ? block : block / 4);
}

namespace {

// The position of the first blank cell among cells sorted by position, or
// none when `count` cells hold no blank.
std::optional<std::uint64_t> first_blank(const std::vector<StoredCell>& cells, std::uint64_t count) {
  std::uint64_t at = 0;
  for (const StoredCell& c : cells) {
    if (c.position != at) break;
    ++at;
  }
  if (at >= count) return std::nullopt;
  return at;
}

// The first `count` cells of an area in row-major order, as a row; an error
// value when they cannot be read.
Value leading_row(Evaluator& evaluator, const SheetRange& area, std::uint64_t count) {
  const std::uint64_t cols = area.range.col_count();
  SheetRange top = area;
  top.range.end.row = static_cast<std::uint32_t>(area.range.start.row + (count - 1) / cols);
  Value read = evaluator.read_area(top, false);
  if (read.is_error() || !read.is_array()) return read;
  std::vector<Value> cells;
  cells.reserve(static_cast<std::size_t>(count));
  read.array_value().for_each_run(
      [&](const Value* first, std::uint64_t n) {
        for (std::uint64_t k = 0; k < n && cells.size() < count; ++k) cells.push_back(first[k]);
        return cells.size() < count;
      },
      [&](const Value& fill, std::uint64_t n) {
        for (std::uint64_t k = 0; k < n && cells.size() < count; ++k) cells.push_back(fill);
        return cells.size() < count;
      });
  return Value::from_array(core::Array::from_row(std::move(cells)));
}

// The values and dates arguments of XNPV and XIRR.
std::optional<std::pair<std::size_t, std::size_t>> dated_flow_arguments(std::string_view name) {
  if (name == "XNPV") return std::make_pair(std::size_t{1}, std::size_t{2});
  if (name == "XIRR") return std::make_pair(std::size_t{0}, std::size_t{1});
  return std::nullopt;
}

}  // namespace

bool reads_leading_cells(std::string_view name, std::size_t i) {
  return name == "MMULT" || ((name == "MDETERM" || name == "MINVERSE") && i == 0);
}

std::optional<Value> read_leading_cells(Evaluator& evaluator, const SheetRange& area) {
  std::optional<std::vector<StoredCell>> cells = read_stored_cells(evaluator, area);
  if (!cells) return std::nullopt;
  const std::optional<std::uint64_t> blank = first_blank(*cells, area.range.cell_count());
  if (!blank) return std::nullopt;
  if (!evaluator.charge_cells(*blank + 1)) return Value::error(CellError::Calc);
  std::vector<Value> row;
  row.reserve(static_cast<std::size_t>(*blank + 1));
  for (std::uint64_t k = 0; k < *blank; ++k) row.push_back(std::move((*cells)[k].value));
  row.emplace_back();
  return Value::from_array(core::Array::from_row(std::move(row)));
}

bool pairs_leading_cells(std::string_view name) { return dated_flow_arguments(name).has_value(); }

std::vector<std::optional<Value>> read_leading_pairs(Evaluator& evaluator, std::string_view name,
                                                     std::span<const EvalResult> evaluated) {
  const std::optional<std::pair<std::size_t, std::size_t>> which = dated_flow_arguments(name);
  if (!which || evaluated.size() <= which->second) return {};
  const EvalResult& values = evaluated[which->first];
  const EvalResult& dates = evaluated[which->second];
  if (!values.is_reference() || values.reference().size() != 1) return {};
  if (!dates.is_reference() || dates.reference().size() != 1) return {};
  const SheetRange& values_area = values.reference().front();
  const SheetRange& dates_area = dates.reference().front();
  const std::uint64_t count = values_area.range.cell_count();
  if (dates_area.range.cell_count() != count) return {};
  std::optional<Value> amounts = read_leading_cells(evaluator, values_area);
  if (!amounts) return {};
  std::vector<std::optional<Value>> out(evaluated.size());
  if (amounts->is_error()) {
    out[which->first] = std::move(*amounts);
    return out;
  }
  out[which->second] = leading_row(evaluator, dates_area, amounts->array_value().cell_count());
  out[which->first] = std::move(*amounts);
  return out;
}

bool pairs_range_arguments(std::string_view name, std::size_t count) {
  const PairedArguments* rule = paired_arguments(name);
  return rule != nullptr && (rule->only_with == 0 || rule->only_with == count);
}

std::vector<std::optional<Value>> read_paired_collections(Evaluator& evaluator, std::string_view name,
                                                          std::span<const EvalResult> evaluated) {
  if (!pairs_range_arguments(name, evaluated.size())) return {};
  const PairedArguments* rule = paired_arguments(name);
  std::vector<std::size_t> paired;
  bool areas = true;
  bool large = false;
  for (std::size_t i = 0; i < evaluated.size(); ++i) {
    if (!rule->pairs(i)) continue;
    const EvalResult& r = evaluated[i];
    const bool area = r.is_reference() && r.reference().size() == 1;
    areas = areas && area;
    large = large || (area && r.reference().front().range.cell_count() > kUnclippedReadCells);
    paired.push_back(i);
  }
  if (paired.empty() || !large) return {};
  if (std::optional<CellError> e = mismatch_error(*rule, evaluated, paired)) {
    std::vector<std::optional<Value>> out(evaluated.size());
    out[paired.front()] = Value::error(*e);
    return out;
  }
  if (!areas) return {};
  const core::RangeRef& shape = evaluated[paired.front()].reference().front().range;
  const std::uint64_t area_cells = shape.cell_count();
  if (area_cells <= kUnclippedReadCells) return {};
  bool large_block = false;
  for (std::size_t i : paired) {
    const SheetRange& area = evaluated[i].reference().front();
    if (area.range.row_count() != shape.row_count() || area.range.col_count() != shape.col_count()) return {};
    large_block = large_block || evaluator.clip_to_used_range(area).cell_count() >= kCollectionMinBlockCells;
  }
  if (!large_block) return {};

  // Each area's stored non-blank cells by their row-major position in it.
  std::vector<std::vector<StoredCell>> entries(paired.size());
  std::vector<std::uint64_t> positions;
  for (std::size_t k = 0; k < paired.size(); ++k) {
    const SheetRange& area = evaluated[paired[k]].reference().front();
    // As for one area: a mostly filled block is read the ordinary way.
    const std::uint64_t limit = std::max<std::uint64_t>(1, evaluator.clip_to_used_range(area).cell_count() / 4);
    std::optional<std::vector<StoredCell>> list = walk_stored_cells(evaluator, area, limit);
    if (!list) return {};
    entries[k] = std::move(*list);
    for (const StoredCell& e : entries[k]) positions.push_back(e.position);
  }
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

  std::vector<std::optional<Value>> out(evaluated.size());
  if (!evaluator.charge_cells(std::uint64_t{positions.size()} * paired.size())) {
    for (std::size_t i : paired) out[i] = Value::error(CellError::Calc);
    return out;
  }
  for (std::size_t k = 0; k < paired.size(); ++k) {
    std::vector<Value> cells(positions.size());
    std::size_t at = 0;
    for (StoredCell& e : entries[k]) {
      at = static_cast<std::size_t>(std::lower_bound(positions.begin() + static_cast<std::ptrdiff_t>(at),
                                                     positions.end(), e.position) -
                                    positions.begin());
      cells[at] = std::move(e.value);
    }
    std::optional<Value> row = collection_row(std::move(cells), area_cells, rule->keeps_blanks);
    if (!row) return {};
    out[paired[k]] = std::move(*row);
  }
  return out;
}

}  // namespace tabloom::calc

// AutoFilter criteria over a sheet's data rows, the re-filtering pass and
// the growth of filter ranges over rows filled right below them.
#include "engine/edit/internal/autofilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"
#include "engine/edit/edit_upkeep.h"
#include "engine/internal/args.h"
#include "functions/criteria.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "numfmt/number_format.h"

namespace tabloom::engine {

using core::Ordering;
using core::RangeRef;
using core::Value;

namespace {

// The sheet column of a criterion's offset; none when the sum leaves 32 bits.
std::optional<std::uint32_t> criterion_column(const RangeRef& range, std::uint32_t offset) {
  // Added in 64 bits so that the sum cannot wrap: a start column of 4294967295 and an offset of 1
  // would otherwise give column 0, and the criterion would test the wrong cells.
  const std::uint64_t col = std::uint64_t{range.start.col} + offset;
  if (col > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  return static_cast<std::uint32_t>(col);
}

// The numbers of one sheet column in the rows (shown values, spilled ones included).
std::vector<double> column_numbers(const model::Sheet& sheet, std::uint32_t col, std::uint32_t first_row,
                                   std::uint32_t last_row) {
  std::vector<double> out;
  // A column past the sheet or an upside-down row span has no numbers; no range is built for it.
  if (col >= core::kMaxCols || first_row > last_row) return out;
  const RangeRef column = RangeRef::make(first_row, col, last_row, col);
  for (const model::CellEntry& e : sheet.cells.iter_range(column)) {
    if (e.cell.value().is_number()) out.push_back(e.cell.value().number_value());
  }
  // Spilled values live apart from the stored cells, in a map ordered by row first. The walk
  // starts at the first position of first_row and meets the spills of every column in these rows,
  // hence the column test inside.
  for (auto it = sheet.spill_values.lower_bound(core::CellRef{first_row, 0});
       it != sheet.spill_values.end() && it->first.row <= last_row; ++it) {
    const auto& [pos, value] = *it;
    if (pos.col != col || !value.is_number()) continue;
    // A filled stored cell hides a spilled value at the same position, and the loop above has
    // already dealt with it; taking both would give the position two numbers.
    if (const std::optional<model::CellView> c = sheet.cell(pos); c && c->is_filled()) continue;
    out.push_back(value.number_value());
  }
  return out;
}

// How many numbers a top-N criterion takes, between 1 and the count there is, so that the caller
// can index with the result minus 1. 25 percent of 10 numbers is 2.5 and gives 3; 5 percent of 10
// still gives 1; a count of 10 over 4 numbers gives 4. With no numbers the upper bound is raised
// to 1 to keep the clamp's bounds in order.
std::uint64_t wanted_count(const model::Top10Filter& top, std::size_t numbers) {
  std::uint64_t n = top.count;
  if (top.percent) {
    const double x = std::ceil(static_cast<double>(numbers) * static_cast<double>(top.count) / 100.0);
    // Written as a negation so that NaN takes this branch too. The next branch catches 2^64 and
    // above, which a cast to a 64-bit integer could not represent.
    if (!(x > 0.0)) {
      n = 0;
    } else if (x >= 18446744073709551616.0) {
      n = std::numeric_limits<std::uint64_t>::max();
    } else {
      n = static_cast<std::uint64_t>(x);
    }
  }
  return std::clamp<std::uint64_t>(n, 1, std::max<std::uint64_t>(numbers, 1));
}

// One cell read for the row test; the shown text is formatted only when a
// criterion needs it.
class FilterCell {
 public:
  // The value is read once, here. The workbook and sheet are held by reference, so they must
  // outlive the object and stay unchanged while it is in use.
  FilterCell(const model::Workbook& workbook, const model::Sheet& sheet, std::uint32_t row, std::uint32_t col)
      : workbook_(workbook), sheet_(sheet), row_(row), col_(col), value_(sheet.value_at(row, col)) {}

  const Value& value() const { return value_; }
  // The text is formatted on the first call and kept, so the two conditions of a custom filter
  // share one formatting. The reference points into this object.
  const std::string& shown() {
    if (!shown_) shown_ = display_text_with_formulas(workbook_, sheet_, row_, col_);
    return *shown_;
  }
  const model::Style& style() const { return workbook_.styles.get(sheet_.style_at(row_, col_)); }
  std::optional<core::DateTimeParts> date() const { return cell_date_parts(workbook_, sheet_, row_, col_); }

 private:
  const model::Workbook& workbook_;
  const model::Sheet& sheet_;
  std::uint32_t row_;
  std::uint32_t col_;
  Value value_;
  std::optional<std::string> shown_;
};

// The tests run in a fixed order. An empty cell is decided by the blanks flag alone. When date
// items exist and the cell reads as a date, they alone decide: the listed texts are not consulted
// even if none of the items matches. Other cells fall through to the texts.
bool values_filter_passes(const model::ValuesFilter& f, FilterCell& cell) {
  if (cell.value().is_empty()) return f.blanks;
  if (!f.dates.empty()) {
    if (const std::optional<core::DateTimeParts> parts = cell.date()) {
      return std::any_of(f.dates.begin(), f.dates.end(),
                         [&](const model::DateGroupItem& item) { return item.matches(*parts); });
    }
  }
  if (f.values.empty()) return false;
  // Either text may match: a cell holding 0.5 and shown as "50%" passes for a listed "0.5" as well
  // as for "50%".
  const std::string own = cell.value().to_text();
  const std::string& shown = cell.shown();
  return std::any_of(f.values.begin(), f.values.end(), [&](const std::string& v) {
    return core::equals_ascii_ci(v, shown) || core::equals_ascii_ci(v, own);
  });
}

// Tests one cell against one criterion. The iterator may be the map's end, so has_stats must be
// checked before it is dereferenced; without statistics a top-N or above-average criterion fails
// the row.
bool criterion_passes(const model::FilterCriterion& criterion, FilterCell& cell,
                      const FilterStats::const_iterator stats, bool has_stats) {
  switch (criterion.kind()) {
    case model::FilterKind::Values:
      return values_filter_passes(*criterion.get_if<model::ValuesFilter>(), cell);
    case model::FilterKind::Custom: {
      const model::CustomFilter& f = *criterion.get_if<model::CustomFilter>();
      const bool a = custom_filter_matches(cell.value(), cell.shown(), f.a.op, f.a.value);
      // The second condition is evaluated only when the first leaves the result open: a false one
      // settles "and", a true one settles "or".
      if (!f.b) return a;
      if (f.and_ && !a) return false;
      if (!f.and_ && a) return true;
      return custom_filter_matches(cell.value(), cell.shown(), f.b->op, f.b->value);
    }
    case model::FilterKind::Top10: {
      if (!cell.value().is_number() || !has_stats) return false;
      const double x = cell.value().number_value();
      // Numbers equal to the threshold pass, so ties can show more rows than asked for: the top 2
      // of 9, 7, 7, 5 has the threshold 7 and lets three rows through. Without a threshold the
      // number is compared with itself and passes.
      const double threshold = stats->second.top_threshold.value_or(x);
      return criterion.get_if<model::Top10Filter>()->bottom ? x <= threshold : x >= threshold;
    }
    case model::FilterKind::AboveAverage: {
      if (!cell.value().is_number() || !has_stats) return false;
      const double x = cell.value().number_value();
      // Both comparisons are strict: a number equal to the average passes neither way, so a column
      // of 4, 4, 4 shows no row.
      return criterion.get_if<model::AboveAverageFilter>()->above ? x > stats->second.average
                                                                  : x < stats->second.average;
    }
    case model::FilterKind::FillColor:
      return cell.style().fill.fg == criterion.get_if<model::FillColorFilter>()->color;
    case model::FilterKind::FontColor:
      return cell.style().font.color == criterion.get_if<model::FontColorFilter>()->color;
    // Icons are not evaluated here. Since passing proves nothing for such a criterion,
    // refresh_autofilter leaves the hidden flags of passing rows alone when one is present.
    case model::FilterKind::Icon:
      return true;
  }
  return true;
}

// The sheet's AutoFilter belongs to one of its tables (it covers the table
// or the table's filter range).
bool owned_by_table(const model::Sheet& sheet, const RangeRef& range) {
  return std::any_of(sheet.tables.begin(), sheet.tables.end(), [&](const model::Table& t) {
    return ordered_range(t.range) == range || t.filter_range() == range;
  });
}

// Looks at stored cells only, so a spilled value does not count as content. A cell that was
// changed by clearing it is not filled either, and a row with nothing else in these columns stops
// the growth of the filter range.
bool row_has_content(const model::Sheet& sheet, std::uint32_t row, std::uint32_t first_col,
                     std::uint32_t last_col) {
  for (const model::CellEntry& e : sheet.cells.iter_row(row, first_col, last_col)) {
    if (e.cell.is_filled()) return true;
  }
  return false;
}

}  // namespace

std::optional<core::DateTimeParts> cell_date_parts(const model::Workbook& workbook, const model::Sheet& sheet,
                                                   std::uint32_t row, std::uint32_t col) {
  const Value value = sheet.value_at(row, col);
  if (!value.is_number()) return std::nullopt;
  const double serial = value.number_value();
  // The first day is serial 1 in the 1900 system and 0 in the 1904 system, so 0.5 is a bare time
  // in the former and noon of the first day in the latter. The negated form turns NaN away as
  // well.
  if (!(serial >= (workbook.date_system == core::DateSystem::D1904 ? 0.0 : 1.0))) return std::nullopt;
  const std::string_view code = workbook.styles.get(sheet.style_at(row, col)).num_fmt.code();
  if (code.size() > model::kMaxDisplayCodeBytes) return std::nullopt;  // shown as General
  if (numfmt::format_category(numfmt::NumberFormat::cached(code)) != numfmt::FormatCategory::Date) {
    return std::nullopt;
  }
  // Rounding to 1/86400 of a day removes floating-point residue before the split into parts:
  // 1.499999999 becomes 1.5, which reads as 12:00:00 and not 11:59:59.
  return core::serial_to_datetime(workbook.date_system, std::round(serial * 86400.0) / 86400.0);
}

bool custom_filter_matches(const Value& value, std::string_view shown, std::string_view op,
                           std::string_view operand) {
  // These four work on the shown text, with both sides lower-cased, even for numbers. Wildcard
  // characters have no special meaning here, and an empty operand is found in every text.
  if (op == "beginsWith" || op == "endsWith" || op == "contains" || op == "notContains") {
    const std::string text = core::to_lower_full(shown);
    const std::string part = core::to_lower_full(operand);
    if (op == "beginsWith") return text.starts_with(part);
    if (op == "endsWith") return text.ends_with(part);
    const bool found = text.find(part) != std::string::npos;
    return op == "contains" ? found : !found;
  }
  const bool relational = op == "<" || op == "<=" || op == ">" || op == ">=";
  if (!relational && op != "=" && op != "<>") return true;

  const std::optional<double> number = core::parse_numeric_text_default(operand);
  // Stays empty when the two sides have no order: text against a numeric operand under a
  // relational operator, such as "abc" > 5. All four relational operators are then false.
  std::optional<Ordering> order;
  if (value.is_number() && number) {
    // Two numbers compare by value, whatever the format: 5 shown as "5.00" equals the operand "5".
    const double x = value.number_value();
    order = x < *number ? Ordering::Less : (x > *number ? Ordering::Greater : Ordering::Equal);
  } else if (value.is_number() || !number || !relational) {
    // Reached when the operand is not numeric, or when text is tested with "=" or "<>". The
    // comparison uses the shown text, so a text cell "5" still equals the operand "5".
    order = core::compare_text_ci(shown, operand);
  }

  if (!relational) {
    bool equal;
    if (operand.find_first_of("*?") != std::string_view::npos) {
      // The wildcard rule of the criteria functions, so a filter and COUNTIF
      // with the same text match the same cells.
      equal = functions::WildcardPattern::compile(operand).matches(shown);
    } else {
      equal = order == Ordering::Equal;
    }
    return op == "=" ? equal : !equal;
  }
  if (op == ">") return order == Ordering::Greater;
  if (op == "<") return order == Ordering::Less;
  // An empty order has to be ruled out first: compared with != it would count as different from
  // Less and let the cell through. The tests with == above need no such guard.
  if (op == ">=") return order && *order != Ordering::Less;
  return order && *order != Ordering::Greater;
}

// Gathers the numbers from all data rows, hidden or not, so a row that another criterion hides
// still weighs in the average and the ranking. The result has to be computed before
// row_passes_autofilter runs, from the same filter and with the same excluded column.
FilterStats filter_column_stats(const model::Sheet& sheet, const model::AutoFilter& filter,
                                std::optional<std::uint32_t> excluded) {
  FilterStats stats;
  const RangeRef range = ordered_range(filter.range);
  for (const auto& [offset, criterion] : filter.criteria) {
    // An empty optional equals no offset, so passing none leaves every criterion in.
    if (offset == excluded) continue;
    const model::FilterKind kind = criterion.kind();
    if (kind != model::FilterKind::Top10 && kind != model::FilterKind::AboveAverage) continue;
    const std::optional<std::uint32_t> col = criterion_column(range, offset);
    if (!col) continue;
    // The first row of the range is the header and is skipped; a range of one row has no data.
    std::vector<double> numbers = range.start.row < range.end.row
                                      ? column_numbers(sheet, *col, range.start.row + 1, range.end.row)
                                      : std::vector<double>{};
    FilterColumnStats entry;
    if (!numbers.empty()) {
      double sum = 0.0;
      for (const double x : numbers) sum += x;
      entry.average = sum / static_cast<double>(numbers.size());
    }
    if (const auto* top = criterion.get_if<model::Top10Filter>(); top != nullptr && !numbers.empty()) {
      if (top->bottom) {
        std::stable_sort(numbers.begin(), numbers.end(), [](double a, double b) { return a < b; });
      } else {
        std::stable_sort(numbers.begin(), numbers.end(), [](double a, double b) { return a > b; });
      }
      // The last number that still belongs to the selection. For the bottom 3 of 8, 2, 5, 1 the
      // sorted list is 1, 2, 5, 8 and the threshold is 5.
      entry.top_threshold = numbers[wanted_count(*top, numbers.size()) - 1];
    }
    // Stored even when the column has no numbers, so that the row test finds an entry for each of
    // these criteria whose column is valid.
    stats[offset] = entry;
  }
  return stats;
}

// Stops at the first criterion that fails. A criterion whose column number overflows is skipped
// and restricts nothing, just as filter_column_stats leaves it out.
bool row_passes_autofilter(const model::Workbook& workbook, const model::Sheet& sheet,
                           const model::AutoFilter& filter, std::uint32_t row, const FilterStats& stats,
                           std::optional<std::uint32_t> excluded) {
  const RangeRef range = ordered_range(filter.range);
  for (const auto& [offset, criterion] : filter.criteria) {
    if (offset == excluded) continue;
    const std::optional<std::uint32_t> col = criterion_column(range, offset);
    if (!col) continue;
    FilterCell cell(workbook, sheet, row, *col);
    const auto it = stats.find(offset);
    if (!criterion_passes(criterion, cell, it, it != stats.end())) return false;
  }
  return true;
}

void refresh_autofilter(model::Workbook& workbook, std::uint64_t sheet_index) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  if (sheet == nullptr || !sheet->autofilter) return;
  const model::AutoFilter filter = *sheet->autofilter;
  const RangeRef range = ordered_range(filter.range);
  // Rows past the sheet (only a hand-made file holds them) are not visited.
  const std::uint32_t last_row = std::min(range.end.row, core::kMaxRows - 1);
  if (range.start.row >= last_row) return;

  const FilterStats stats = filter_column_stats(*sheet, filter, std::nullopt);
  // With an icon criterion a pass is not conclusive, so failing rows are hidden but no row is
  // shown again.
  const bool keep_passing =
      std::any_of(filter.criteria.begin(), filter.criteria.end(),
                  [](const model::FilterPair& p) { return p.second.kind() == model::FilterKind::Icon; });

  // (row, hidden) for every row whose flag changes, decided on the unchanged sheet.
  std::vector<std::pair<std::uint32_t, bool>> changes;
  // Turns the row test into a hidden flag. A failing row is hidden; a passing row without a record
  // is already visible and needs nothing.
  auto decide = [&](std::uint32_t row, bool passes) {
    const auto rec = sheet->rows.find(row);
    const model::LineInfo* info = rec == sheet->rows.end() ? nullptr : &rec->second;
    bool hidden;
    if (!passes) {
      hidden = true;
    } else if (keep_passing || info == nullptr) {
      return;
    } else {
      // Passing the filter does not always show a row: it stays hidden while either outline flag
      // is set.
      hidden = info->outline_hidden || info->outline_hidden_was_manual;
    }
    // Only real differences are recorded, so a pass that changes nothing returns before it asks
    // for a mutable sheet.
    if (info == nullptr || info->hidden != hidden) changes.emplace_back(row, hidden);
  };
  if (filter.criteria.empty()) {
    // Every row passes: only rows with a record can change.
    for (auto it = sheet->rows.upper_bound(range.start.row); it != sheet->rows.end() && it->first <= last_row;
         ++it) {
      decide(it->first, true);
    }
  } else {
    // Every data row is tested, with or without a record. The exit sits after the decision so that
    // last_row itself is included.
    for (std::uint32_t row = range.start.row + 1;; ++row) {
      decide(row, row_passes_autofilter(workbook, *sheet, filter, row, stats, std::nullopt));
      if (row == last_row) break;
    }
  }
  if (changes.empty()) return;

  model::LineMap& rows = workbook.sheet_mut(sheet_index)->rows;
  // Indexing creates a record for a row that had none, which happens only for rows being hidden.
  for (const auto& [row, hidden] : changes) rows[row].hidden = hidden;
}

// Returns the indexes of the sheets whose range grew, in ascending order and once each. Only the
// range is changed here; the rows' hidden flags still wait for refresh_autofilter.
std::vector<std::uint64_t> extend_autofilter_ranges(model::Workbook& workbook,
                                                    std::span<const calc::CellKey> changed) {
  std::vector<std::uint64_t> grown;
  if (changed.empty()) return grown;
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    const model::Sheet& sheet = *workbook.sheet(s);
    if (!sheet.autofilter) continue;
    const RangeRef range = ordered_range(sheet.autofilter->range);
    // A filter that belongs to a table is not grown by this pass.
    if (owned_by_table(sheet, range)) continue;

    // Rows below the range with a changed cell in the filter's columns.
    std::unordered_set<std::uint32_t> rows;
    for (const calc::CellKey& k : changed) {
      if (k.sheet == s && k.row > range.end.row && k.col >= range.start.col && k.col <= range.end.col) {
        rows.insert(k.row);
      }
    }
    std::uint32_t last = range.end.row;
    // Grows one row at a time, and each row must be both changed and filled. With a range ending
    // at row 10 and filled changes in rows 11, 12 and 14 it stops at 12, because 13 is not among
    // the changed rows. Content that was there before the edit does not extend the range by
    // itself.
    while (last < core::kMaxRows - 1 && rows.count(last + 1) != 0 &&
           row_has_content(sheet, last + 1, range.start.col, range.end.col)) {
      ++last;
    }
    if (last == range.end.row) continue;
    workbook.sheet_mut(s)->autofilter->range =
        RangeRef::make(range.start.row, range.start.col, last, range.end.col);
    grown.push_back(s);
  }
  return grown;
}

}  // namespace tabloom::engine

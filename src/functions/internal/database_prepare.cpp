// The database functions' preparation: argument checks, field resolution,
// criteria cells compiled once per call, and the selection of the records.
#include "functions/internal/database_prepare.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"

namespace tabloom::functions {

using core::Array;
using core::CellError;
using core::Value;

// Turns the arguments of a database call into the record rows that its criteria select.
// prepare_database_call checks the arguments, resolves the field, compiles the criteria cells into
// conditions and then tests the records against them. Row 0 of both arrays holds headers, so
// records and criteria rows count from 1. A condition whose header names a database column tests
// that column's cell, and the others are evaluated as formulas through the context. With a
// HeldDatabaseLayout the array is a reduced table of the area, so column and record numbers are
// translated through the layout and the blank records left out are counted separately.
std::optional<std::size_t> field_column(const Array& database, std::string_view text) {
  const std::string_view field = core::trim_white_space(text);
  if (database.rows() == 0) return std::nullopt;
  for (std::size_t j = 0; j < database.cols(); ++j) {
    const Value* header = database.get(0, j);
    if (header == nullptr) continue;
    if (header->is_number()) {
      // A number header must equal the field's text exactly: 2024 is found by "2024" but not by
      // "2024.0".
      if (core::format_general_number(header->number_value()) == field) return j;
    } else if (header->is_text()) {
      const std::string_view h = core::trim_white_space(header->text_value());
      if (core::compare_text_ci(h, field) == core::Ordering::Equal) return j;
    }
  }
  return std::nullopt;
}

// The result has two levels: an error means the field is invalid, while success holding an empty
// optional means the call has no field.
ArgResult<std::optional<std::size_t>> resolve_field(const Array& database, ArgList args,
                                                    const HeldDatabaseLayout* layout) {
  const FunctionArg* arg = provided_arg(args, 1);
  if (arg == nullptr) return std::optional<std::size_t>();
  const Value v = arg->value.to_scalar();
  switch (v.kind()) {
    case core::ValueKind::Empty:
      return std::optional<std::size_t>();
    case core::ValueKind::Number: {
      const double n = std::trunc(v.number_value());
      // With a layout the limit is the width of the area, which may exceed the number of columns
      // in the table.
      const double columns = static_cast<double>(layout != nullptr ? layout->column_count : database.cols());
      // Truncation comes first, so 1.9 names column 1 while 0.9 becomes 0 and gives #VALUE!. The
      // negated comparison also rejects NaN, and both tests must precede the cast to an unsigned
      // integer.
      if (!(n >= 1.0) || n > columns) return CellError::Value;
      const std::uint64_t column = static_cast<std::uint64_t>(n) - 1;
      if (layout == nullptr) return std::optional<std::size_t>(static_cast<std::size_t>(column));
      const std::optional<std::uint64_t> held = layout->table_column(column);
      if (!held) return CellError::Value;
      return std::optional<std::size_t>(static_cast<std::size_t>(*held));
    }
    case core::ValueKind::Text: {
      std::optional<std::size_t> column = field_column(database, v.text_value());
      if (!column) return CellError::Value;
      return std::optional<std::size_t>(column);
    }
    case core::ValueKind::Error:
      return v.error_value();
    default:
      return CellError::Value;
  }
}

// Binary search requires `columns` to be ascending. With columns {0, 3} and a column_count of 5,
// area column 3 gives table column 1, while the unlisted area column 1 gives 2, the index just
// past the listed columns.
std::optional<std::uint64_t> HeldDatabaseLayout::table_column(std::uint64_t area_column) const {
  if (area_column >= column_count) return std::nullopt;
  const auto it = std::lower_bound(columns.begin(), columns.end(), area_column);
  if (it != columns.end() && *it == area_column) return static_cast<std::uint64_t>(it - columns.begin());
  if (columns.size() == column_count) return std::nullopt;
  return std::uint64_t{columns.size()};
}

namespace {

// A text without operator that is no number, logical or error text.
bool is_plain_word(std::string_view text) {
  // The emptiness test must come first because front() is undefined on an empty view.
  if (!text.empty() && (text.front() == '=' || text.front() == '<' || text.front() == '>')) return false;
  if (core::parse_numeric_text_default(text)) return false;
  if (core::equals_ascii_ci(text, "TRUE") || core::equals_ascii_ci(text, "FALSE")) return false;
  return !core::parse_cell_error(text).has_value();
}

}  // namespace

std::optional<Criterion> database_criterion(const Value& cell, core::DateSystem ds) {
  if (cell.is_empty()) return std::nullopt;
  // "App" becomes "App*", whereas "=App", "12" and "App*" go on unchanged.
  if (cell.is_text() && is_plain_word(cell.text_value()) && !cell.text_value().ends_with('*')) {
    std::string prefix(cell.text_value());
    prefix.push_back('*');
    return Criterion::from_value(Value::text(prefix), ds);
  }
  return Criterion::from_value(cell, ds);
}

namespace {

struct Condition {
  std::optional<std::size_t> db_column;  // none: a computed criterion
  // Together with the row number this locates the criteria cell of a computed condition; row_holds
  // does not read it for a plain one.
  std::size_t criteria_column;
  // Filled for computed conditions too, but row_holds consults it only when db_column is set.
  Criterion criterion;
};

// The conditions are joined with AND, so a row with an empty list holds for every record. `row` is
// the index in the criteria array, where 0 is the header row.
struct CriteriaRow {
  std::size_t row;
  std::vector<Condition> conditions;
};

// The database column a criteria header names, if any.
std::optional<std::size_t> header_column(const Array& database, const Value* header) {
  if (header == nullptr) return std::nullopt;
  // Going through the General text lets a numeric criteria header match a database header stored
  // either as that number or as the same text.
  if (header->is_number()) return field_column(database, core::format_general_number(header->number_value()));
  if (header->is_text()) return field_column(database, header->text_value());
  return std::nullopt;
}

// Whether the criteria row holds for a record whose cells are row
// `table_row` of `database` (blank past its rows) and whose number is
// `record`.
bool row_holds(const CriteriaRow& row, const Array& database, std::size_t table_row, std::uint64_t record,
               EvalContext& context) {
  // The first failing condition ends the test, so formulas after it are not evaluated for this
  // record.
  for (const Condition& c : row.conditions) {
    bool ok = false;
    if (c.db_column) {
      const Value* cell = table_row < database.rows() ? database.get(table_row, *c.db_column) : nullptr;
      ok = c.criterion.matches(cell != nullptr ? *cell : Value());
    } else {
      // A formula that yields no truth value counts as not satisfied.
      ok = context.evaluate_held_formula_criterion(row.row, c.criteria_column, database, table_row, record)
               .value_or(false);
    }
    if (!ok) return false;
  }
  return true;
}

// The criteria rows compiled once; `takes_all` when one of them has no
// condition and so selects every record.
struct CompiledCriteria {
  // Ascending by row number. compile_criteria also keeps rows without conditions here, while
  // compile_held_criteria stores only rows that have one.
  std::vector<CriteriaRow> rows;
  bool takes_all = false;
};

// The criteria rows of a lazy criteria array whose implicit cells hold no
// condition, compiled from its held cells alone: a criteria row without
// any selects every record.
CompiledCriteria compile_held_criteria(const Array& database, const Array& criteria, core::DateSystem ds) {
  CompiledCriteria out;
  const std::uint64_t cols = criteria.cols();
  // Criteria columns and the database columns their headers name, as met.
  std::vector<std::pair<std::size_t, std::optional<std::size_t>>> columns;
  // Looks up each header once, on the first condition met in its column. Inserting at the lower
  // bound keeps `columns` sorted for the next search.
  const auto database_column = [&](std::size_t c) {
    const auto it = std::lower_bound(columns.begin(), columns.end(), c,
                                     [](const auto& entry, std::size_t key) { return entry.first < key; });
    if (it != columns.end() && it->first == c) return it->second;
    const std::optional<std::size_t> column = header_column(database, criteria.get(0, c));
    columns.insert(it, {c, column});
    return column;
  };
  criteria.for_each_held([&](std::uint64_t at, const Value& cell) {
    // Positions are row-major: with 4 columns, position 9 is row 2, column 1.
    const auto r = static_cast<std::size_t>(at / cols);
    const auto c = static_cast<std::size_t>(at % cols);
    if (r == 0) return;
    std::optional<Criterion> criterion = database_criterion(cell, ds);
    if (!criterion) return;
    // Comparing with the last row alone relies on the held cells arriving in row order. Otherwise
    // the conditions of one criteria row would be split into two rows and joined with OR instead
    // of AND.
    if (out.rows.empty() || out.rows.back().row != r) out.rows.push_back(CriteriaRow{r, {}});
    out.rows.back().conditions.push_back(Condition{database_column(c), c, std::move(*criterion)});
  });
  // Rows without conditions were never added, so a shortfall reveals them: 5 criteria rows leave 4
  // below the header, and 3 compiled rows mean one is blank. The subtraction cannot wrap because
  // compile_criteria handles fewer than 2 rows itself.
  out.takes_all = out.rows.size() < criteria.rows() - 1;
  return out;
}

CompiledCriteria compile_criteria(const Array& database, const Array& criteria, core::DateSystem ds) {
  CompiledCriteria out;
  // Criteria without a row below the headers restrict nothing.
  if (criteria.rows() < 2) {
    out.takes_all = true;
    return out;
  }
  // Implicit cells may be skipped only if their fill value makes no condition; otherwise each of
  // them counts and the full loop below has to visit it.
  if (criteria.is_lazy() && !database_criterion(criteria.fill(), ds)) {
    return compile_held_criteria(database, criteria, ds);
  }
  std::vector<std::optional<std::size_t>> columns(criteria.cols());
  for (std::size_t c = 0; c < criteria.cols(); ++c) columns[c] = header_column(database, criteria.get(0, c));
  out.rows.reserve(criteria.rows() - 1);
  for (std::size_t r = 1; r < criteria.rows(); ++r) {
    CriteriaRow row{r, {}};
    for (std::size_t c = 0; c < criteria.cols(); ++c) {
      const Value* cell = criteria.get(r, c);
      std::optional<Criterion> criterion = database_criterion(cell != nullptr ? *cell : Value(), ds);
      if (!criterion) continue;
      row.conditions.push_back(Condition{columns[c], c, std::move(*criterion)});
    }
    // Rows are joined with OR, so a single blank row selects every record whatever the others say.
    if (row.conditions.empty()) out.takes_all = true;
    out.rows.push_back(std::move(row));
  }
  return out;
}

bool selects(const CompiledCriteria& criteria, const Array& database, std::size_t table_row, std::uint64_t record,
             EvalContext& context) {
  if (criteria.takes_all) return true;
  for (const CriteriaRow& row : criteria.rows) {
    if (row_holds(row, database, table_row, record, context)) return true;
  }
  return false;
}

// Returns table rows, not record numbers. With a layout, `records` needs an entry for each table
// row below the header.
std::vector<std::size_t> selected_rows(const CompiledCriteria& criteria, const Array& database,
                                       const HeldDatabaseLayout* layout, EvalContext& context) {
  std::vector<std::size_t> out;
  if (database.rows() < 2) return out;
  const std::size_t records = database.rows() - 1;
  out.reserve(criteria.takes_all ? records : 0);
  for (std::size_t r = 1; r <= records; ++r) {
    // With records {2, 5}, table row 2 is record 5; computed conditions need that number as well
    // as the table row.
    const std::uint64_t record = layout != nullptr ? layout->records[r - 1] : r;
    if (selects(criteria, database, r, record, context)) out.push_back(r);
  }
  return out;
}

// One computed condition is enough, since its result may differ between records even if the row's
// other conditions are plain.
bool has_computed_condition(const CriteriaRow& row) {
  return std::any_of(row.conditions.begin(), row.conditions.end(),
                     [](const Condition& c) { return !c.db_column.has_value(); });
}

// The records a database read as its stored cells leaves out of its table
// that the criteria select: all blank, so a criteria row of plain
// conditions holds for all of them or none, and only computed conditions
// are asked record by record.
std::uint64_t blank_matches(const CompiledCriteria& criteria, const Array& database, const HeldDatabaseLayout& layout,
                            EvalContext& context) {
  // With 10 records in the area and 3 in the table, 7 are blank.
  const std::uint64_t blanks = layout.record_count - layout.records.size();
  if (blanks == 0) return 0;
  if (criteria.takes_all) return blanks;
  std::vector<const CriteriaRow*> computed;
  for (const CriteriaRow& row : criteria.rows) {
    if (has_computed_condition(row)) {
      computed.push_back(&row);
    } else if (row_holds(row, database, database.rows(), 0, context)) {
      return blanks;
    }
  }
  if (computed.empty()) return 0;
  std::uint64_t count = 0;
  std::size_t held = 0;
  for (std::uint64_t record = 1; record <= layout.record_count; ++record) {
    // Walks the record numbers and the held ones in step, which requires `records` to be
    // ascending. With records {2, 5} and a record_count of 5, only 1, 3 and 4 are tested.
    if (held < layout.records.size() && layout.records[held] == record) {
      ++held;
      continue;
    }
    for (const CriteriaRow* row : computed) {
      if (row_holds(*row, database, database.rows(), record, context)) {
        ++count;
        // Stops at the first matching row so that a record selected by several rows is counted
        // once.
        break;
      }
    }
  }
  return count;
}

}  // namespace

// With a layout, the matching blank records outside the table are not reported here.
std::vector<std::size_t> matching_rows(const Array& database, const Array& criteria, EvalContext& context) {
  const CompiledCriteria compiled = compile_criteria(database, criteria, context.date_system());
  return selected_rows(compiled, database, context.held_database(), context);
}

// The order of the checks decides which error is returned: a missing argument comes before an
// error value, the database before the criteria, and both before an invalid field.
ArgResult<PreparedDatabaseCall> prepare_database_call(ArgList args, EvalContext& context) {
  ArgResult<const FunctionArg*> db_arg = required_arg(args, 0);
  if (!db_arg.ok()) return db_arg.error();
  ArgResult<const FunctionArg*> criteria_arg = required_arg(args, 2);
  if (!criteria_arg.ok()) return criteria_arg.error();
  if (db_arg.value()->value.is_error()) return db_arg.value()->value.error_value();
  if (criteria_arg.value()->value.is_error()) return criteria_arg.value()->value.error_value();
  ArrayArg database = value_as_array(*db_arg.value());
  const ArrayArg criteria = value_as_array(*criteria_arg.value());
  // Implicit criteria cells that each hold a condition: too many to compile.
  if (criteria->is_lazy() && criteria->cell_count() > kMaxExpandedCells &&
      database_criterion(criteria->fill(), context.date_system())) {
    return CellError::Num;
  }
  const HeldDatabaseLayout* layout = context.held_database();
  // Resolved before the criteria are compiled, so an invalid field returns before any criteria
  // formula is evaluated.
  ArgResult<std::optional<std::size_t>> field = resolve_field(*database, args, layout);
  if (!field.ok()) return field.error();
  const CompiledCriteria compiled = compile_criteria(*database, *criteria, context.date_system());
  std::vector<std::size_t> rows = selected_rows(compiled, *database, layout, context);
  // Blank records add to a count of records alone: no field value of theirs
  // is a number, a text or anything else.
  const std::uint64_t blanks =
      layout != nullptr && !field.value() ? blank_matches(compiled, *database, *layout, context) : 0;
  // The database is moved only here, after the selection and the blank count have finished reading
  // it.
  return PreparedDatabaseCall{std::move(database), field.value(), std::move(rows), blanks};
}

}  // namespace tabloom::functions

// The database functions' preparation: argument checks, field resolution,
// criteria cells compiled once per call, and the selection of the records.
#include "functions/internal/database_prepare.h"

#include <cmath>
#include <string>

#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"

namespace tabloom::functions {

using core::Array;
using core::CellError;
using core::Value;

std::optional<std::size_t> field_column(const Array& database, std::string_view text) {
  const std::string_view field = core::trim_white_space(text);
  if (database.rows() == 0) return std::nullopt;
  for (std::size_t j = 0; j < database.cols(); ++j) {
    const Value* header = database.get(0, j);
    if (header == nullptr) continue;
    if (header->is_number()) {
      if (core::format_general_number(header->number_value()) == field) return j;
    } else if (header->is_text()) {
      const std::string_view h = core::trim_white_space(header->text_value());
      if (core::compare_text_ci(h, field) == core::Ordering::Equal) return j;
    }
  }
  return std::nullopt;
}

ArgResult<std::optional<std::size_t>> resolve_field(const Array& database, ArgList args) {
  const FunctionArg* arg = provided_arg(args, 1);
  if (arg == nullptr) return std::optional<std::size_t>();
  const Value v = arg->value.to_scalar();
  switch (v.kind()) {
    case core::ValueKind::Empty:
      return std::optional<std::size_t>();
    case core::ValueKind::Number: {
      const double n = std::trunc(v.number_value());
      if (!(n >= 1.0) || n > static_cast<double>(database.cols())) return CellError::Value;
      return std::optional<std::size_t>(static_cast<std::size_t>(n) - 1);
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

namespace {

// A text without operator that is no number, logical or error text.
bool is_plain_word(std::string_view text) {
  if (!text.empty() && (text.front() == '=' || text.front() == '<' || text.front() == '>')) return false;
  if (core::parse_numeric_text_default(text)) return false;
  if (core::equals_ascii_ci(text, "TRUE") || core::equals_ascii_ci(text, "FALSE")) return false;
  return !core::parse_cell_error(text).has_value();
}

}  // namespace

std::optional<Criterion> database_criterion(const Value& cell, core::DateSystem ds) {
  if (cell.is_empty()) return std::nullopt;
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
  std::size_t criteria_column;
  Criterion criterion;
};

struct CriteriaRow {
  std::size_t row;
  std::vector<Condition> conditions;
};

// The database column a criteria header names, if any.
std::optional<std::size_t> header_column(const Array& database, const Value* header) {
  if (header == nullptr) return std::nullopt;
  if (header->is_number()) return field_column(database, core::format_general_number(header->number_value()));
  if (header->is_text()) return field_column(database, header->text_value());
  return std::nullopt;
}

bool row_holds(const CriteriaRow& row, const Array& database, std::size_t record, EvalContext& context) {
  for (const Condition& c : row.conditions) {
    bool ok = false;
    if (c.db_column) {
      const Value* cell = database.get(record, *c.db_column);
      ok = c.criterion.matches(cell != nullptr ? *cell : Value());
    } else {
      ok = context.evaluate_formula_criterion(row.row, c.criteria_column, database, record).value_or(false);
    }
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::vector<std::size_t> matching_rows(const Array& database, const Array& criteria, EvalContext& context) {
  std::vector<std::size_t> out;
  if (database.rows() < 2) return out;
  const std::size_t records = database.rows() - 1;
  if (criteria.rows() < 2) {
    out.reserve(records);
    for (std::size_t r = 1; r <= records; ++r) out.push_back(r);
    return out;
  }

  std::vector<std::optional<std::size_t>> columns(criteria.cols());
  for (std::size_t c = 0; c < criteria.cols(); ++c) columns[c] = header_column(database, criteria.get(0, c));

  const core::DateSystem ds = context.date_system();
  std::vector<CriteriaRow> rows;
  rows.reserve(criteria.rows() - 1);
  bool any_row_takes_all = false;
  for (std::size_t r = 1; r < criteria.rows(); ++r) {
    CriteriaRow row{r, {}};
    for (std::size_t c = 0; c < criteria.cols(); ++c) {
      const Value* cell = criteria.get(r, c);
      std::optional<Criterion> criterion = database_criterion(cell != nullptr ? *cell : Value(), ds);
      if (!criterion) continue;
      row.conditions.push_back(Condition{columns[c], c, std::move(*criterion)});
    }
    if (row.conditions.empty()) any_row_takes_all = true;
    rows.push_back(std::move(row));
  }

  out.reserve(any_row_takes_all ? records : 0);
  for (std::size_t record = 1; record <= records; ++record) {
    bool selected = any_row_takes_all;
    for (std::size_t i = 0; !selected && i < rows.size(); ++i) selected = row_holds(rows[i], database, record, context);
    if (selected) out.push_back(record);
  }
  return out;
}

ArgResult<PreparedDatabaseCall> prepare_database_call(ArgList args, EvalContext& context) {
  ArgResult<const FunctionArg*> db_arg = required_arg(args, 0);
  if (!db_arg.ok()) return db_arg.error();
  ArgResult<const FunctionArg*> criteria_arg = required_arg(args, 2);
  if (!criteria_arg.ok()) return criteria_arg.error();
  if (db_arg.value()->value.is_error()) return db_arg.value()->value.error_value();
  if (criteria_arg.value()->value.is_error()) return criteria_arg.value()->value.error_value();
  ArrayArg database = value_as_array(*db_arg.value());
  const ArrayArg criteria = value_as_array(*criteria_arg.value());
  ArgResult<std::optional<std::size_t>> field = resolve_field(*database, args);
  if (!field.ok()) return field.error();
  std::vector<std::size_t> rows = matching_rows(*database, *criteria, context);
  return PreparedDatabaseCall{std::move(database), field.value(), std::move(rows)};
}

}  // namespace tabloom::functions

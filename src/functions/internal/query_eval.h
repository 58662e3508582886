// The meaning of QUERY plan pieces over typed data rows: operand values,
// the truth of the where condition, scalar functions, items over groups of
// rows (aggregates included), the ordering of values and the group key
// texts. Pure functions of the rows, the plan and the date system.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/value.h"
#include "functions/internal/query_plan.h"

namespace tabloom::functions {

// The typed data rows: a view of row-major cells, `columns` per row, and
// each column's kind. A cell reads as itself when it is of its column's kind
// (and, in a Text column, not the empty text), else as null; the cells
// themselves are never copied.
struct QueryRows {
  const core::Value* cells = nullptr;
  std::size_t rows = 0;
  std::size_t columns = 0;
  const core::ValueKind* kinds = nullptr;  // one per column; null: every cell as it is

  // Empty outside the rows.
  const core::Value& at(std::size_t row, std::size_t column) const;
};

core::Value evaluate_operand(const QueryOperand& operand, const QueryRows& data, std::size_t row, bool date_1904);
// Iterative over the condition's nodes, the right side of "and" and "or"
// evaluated only when needed.
bool evaluate_condition(const QueryCondition& condition, const QueryRows& data, std::size_t row, bool date_1904);
core::Value apply_scalar_function(QueryFunction function, const core::Value& argument, bool date_1904);
// The item over the given rows (indexes into `data`); null for a column
// item over no rows.
core::Value evaluate_item(const QueryItem& item, std::span<const std::uint32_t> rows, const QueryRows& data,
                          bool date_1904);

// Texts by code point, case counting; every other pair by Value::compare.
core::Ordering query_key_compare(const core::Value& a, const core::Value& b);
// Element by element; lists of equal length.
core::Ordering compare_key_lists(std::span<const core::Value> a, std::span<const core::Value> b);
// Length-prefixed parts: N + 16 hex digits of the bits (-0 as 0), T + text,
// B + true/false, E for the rest; "3:Tab5:Btrue".
std::string group_key_text(std::span<const core::Value> values);

}  // namespace tabloom::functions

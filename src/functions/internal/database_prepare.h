// The preparation shared by the database functions (DSUM ... DVARP): the
// argument checks, the field column and the records a criteria range
// selects (conditions of one criteria row joined with AND, rows with OR).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "functions/args.h"
#include "functions/criteria.h"
#include "functions/held_database.h"

namespace tabloom::functions {

// A call after its preparation: the database, the field column (none
// without a field) and the matching record rows (1 = first record),
// ascending. Of a database read as its stored cells, the rows are those of
// its table, and without a field `blank_matches` counts the matching
// records the table leaves out.
struct PreparedDatabaseCall {
  ArrayArg database;
  std::optional<std::size_t> field;
  std::vector<std::size_t> rows;
  std::uint64_t blank_matches = 0;
};

ArgResult<PreparedDatabaseCall> prepare_database_call(ArgList args, EvalContext& context);

// The field of argument 1: none when omitted or blank; a column number
// (1-based, truncated) or a header text; #VALUE! when it names no column.
// Of a database read as its stored cells (`layout`), the column number counts
// the area's columns and names its table column.
ArgResult<std::optional<std::size_t>> resolve_field(const core::Array& database, ArgList args,
                                                    const HeldDatabaseLayout* layout = nullptr);

// The first database column whose header matches the trimmed text: a number
// header by its General text, a text header trimmed and ignoring case.
std::optional<std::size_t> field_column(const core::Array& database, std::string_view text);

// The condition of one criteria cell: none for an empty cell; a plain word
// (no operator, not numeric, logical or an error text) matches the texts
// that begin with it.
std::optional<Criterion> database_criterion(const core::Value& cell, core::DateSystem ds);

// The record rows (1-based) that at least one criteria row selects; of a
// database read as its stored cells, the rows of its table.
std::vector<std::size_t> matching_rows(const core::Array& database, const core::Array& criteria,
                                       EvalContext& context);

}  // namespace tabloom::functions

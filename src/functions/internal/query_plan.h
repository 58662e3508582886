// The QUERY language up to its plan: tokens, items, operands, the where
// condition held as a flat node list, the plan of one query text, and the
// tokenizer and parser that make them. Every failure is a cell error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.h"
#include "functions/args.h"

namespace re2 {
class RE2;
}  // namespace re2

namespace tabloom::functions {

// ---- tokens ----

enum class QueryTokenKind : std::uint8_t { Word, QuotedName, Text, Number, Symbol };

struct QueryToken {
  QueryTokenKind kind = QueryTokenKind::Word;
  std::string text;     // words, names, texts and symbols as read (quotes undone)
  double number = 0.0;  // number tokens only; always finite
  bool operator==(const QueryToken&) const = default;
};

inline constexpr std::size_t kMaxQueryTextBytes = 32'767;
inline constexpr std::size_t kMaxQueryTokens = 8'192;

// #VALUE! for a text over 32,767 bytes, an unterminated quote, a trailing
// backslash inside quotes, a character outside the token rules or a number
// run that does not read as a number; #NUM! past 8,192 tokens or for a
// number beyond the finite range.
ArgResult<std::vector<QueryToken>> tokenize_query(std::string_view text);

// ---- items and operands ----

enum class QueryFunction : std::uint8_t {
  Upper, Lower, Year, Month, Day, Quarter, DayOfWeek, Hour, Minute, Second, Millisecond
};
enum class QueryAggregate : std::uint8_t { Sum, Avg, Count, Min, Max };

std::string_view query_function_name(QueryFunction f);    // "upper" ... "millisecond"
std::string_view query_aggregate_name(QueryAggregate a);  // "sum" ... "max"

// An item of the select, group by, pivot, order by, label and format
// clauses. A function item nests scalar functions around a column or an
// aggregate; the chain is kept flat, outermost function first, so equality
// and evaluation walk it without recursion. With no functions the item is a
// column item or an aggregate item.
struct QueryItem {
  std::vector<QueryFunction> functions;
  bool is_aggregate_base = false;
  QueryAggregate aggregate = QueryAggregate::Sum;
  std::uint32_t column = 0;
  bool operator==(const QueryItem&) const = default;

  bool is_column_item() const { return functions.empty() && !is_aggregate_base; }
  // An aggregate item, or a function item whose inner item contains one.
  bool contains_aggregate() const { return is_aggregate_base; }
};

// A value of the where clause: scalar functions (outermost first) around a
// column or a literal (Text, Number or Bool; dates are Numbers).
struct QueryOperand {
  std::vector<QueryFunction> functions;
  bool is_column = false;
  std::uint32_t column = 0;
  core::Value literal;
};

enum class QueryCompare : std::uint8_t { Eq, Ne, Lt, Gt, Le, Ge };

// The where clause as nodes of one list; children are indexes into it.
struct QueryConditionNode {
  enum class Kind : std::uint8_t { IsNull, Match, And, Or, Not, Compare };
  Kind kind = Kind::IsNull;
  bool negated = false;             // IsNull with "is not null"
  QueryCompare compare = QueryCompare::Eq;
  std::uint32_t left = 0;           // And, Or, Not (child); IsNull, Match, Compare (operand index)
  std::uint32_t right = 0;          // And, Or (child); Compare (operand index)
  std::shared_ptr<const re2::RE2> regex;  // Match
};

struct QueryCondition {
  std::vector<QueryConditionNode> nodes;
  std::vector<QueryOperand> operands;
  std::uint32_t root = 0;
};

struct QueryOrderItem {
  QueryItem item;
  bool descending = false;
};

struct QueryFormat {
  QueryItem item;  // always a column item
  std::string pattern;
};

struct QueryPlan {
  std::vector<QueryItem> select;
  std::optional<QueryCondition> where;
  std::vector<QueryItem> group_by;
  std::vector<QueryItem> pivot;
  std::vector<QueryOrderItem> order;
  std::int64_t limit = 1'000'000;
  std::int64_t offset = 0;
  std::vector<std::pair<QueryItem, std::string>> labels;  // one entry per item
  std::vector<QueryFormat> formats;                        // clause order
  bool no_format = false;
  // Group by, pivot, or an aggregate among the select or order items.
  bool grouped = false;

  // The label clause's text for an item, or null.
  const std::string* label_of(const QueryItem& item) const;
};

// ---- parsing ----

// What the parse needs of the call besides the tokens.
struct QueryParseInput {
  std::size_t columns = 0;         // data columns
  std::uint32_t first_column = 0;  // sheet column of the data range's first column
  bool date_1904 = false;
};

// The plan with every check after the last clause; the first failure is the
// result (#VALUE! for the grammar, #NUM! for its limits, a format pattern's
// own error when it fails on its sample).
ArgResult<QueryPlan> parse_query(const std::vector<QueryToken>& tokens, const QueryParseInput& input);

// "Col" and a number from 1, or capital column letters counted from the
// data's first sheet column; #VALUE! when it names no data column.
ArgResult<std::uint32_t> resolve_column_name(std::string_view name, std::size_t columns, std::uint32_t first_column);

// The serial of a date, datetime, timestamp or timeofday literal; #VALUE!
// when the text is not such a literal or names no day of the date system.
ArgResult<double> parse_date_literal(std::string_view keyword, std::string_view text, bool date_1904);

}  // namespace tabloom::functions

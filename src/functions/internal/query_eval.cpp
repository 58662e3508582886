// Evaluation of QUERY plan pieces over typed data rows: operands, the where
// condition (with an explicit stack), scalar functions, items and
// aggregates, the value ordering and the group key texts.
#include "functions/internal/query_eval.h"

#include <re2/re2.h>

#include <bit>
#include <cmath>

#include "core/date.h"
#include "core/unicode.h"

namespace tabloom::functions {

using core::Ordering;
using core::Value;
using core::ValueKind;

namespace {

// Evaluates the parts of a query plan against rows of typed cells. The where condition is walked
// node by node, and its leaves read operands through QueryRows::at, which turns a cell that does
// not fit its column into null. Items take a cell or an aggregate over a group of rows as their
// base, then pass it through the same scalar function chain that operands use. Comparisons, Min
// and Max and key lists share query_key_compare, so a change to that ordering reaches filtering,
// aggregation and key ordering together. Nothing is kept between calls except one immutable empty
// Value, which lets cell reads return a reference even when there is no cell.
const Value& empty_value() {
  static const Value empty;
  return empty;
}

// An empty chain returns the value unchanged. For {Upper, Lower} the Lower step runs first and
// Upper gets its result. A null stays null through the rest of the chain, because
// apply_scalar_function gives null for an argument of the wrong kind.
Value apply_functions(std::span<const QueryFunction> functions, Value value, bool date_1904) {
  // Outermost first: apply from the innermost out.
  for (auto it = functions.rbegin(); it != functions.rend(); ++it) value = apply_scalar_function(*it, value, date_1904);
  return value;
}

// The functions that need a real calendar day. The time functions are left out, so they still
// answer for serials whose day is rejected.
bool is_date_part(QueryFunction f) {
  return f == QueryFunction::Year || f == QueryFunction::Month || f == QueryFunction::Day ||
         f == QueryFunction::Quarter || f == QueryFunction::DayOfWeek;
}

// Nulls never take part: Count over nothing but nulls is 0, while the other aggregates give null.
Value aggregate_over(QueryAggregate aggregate, std::uint32_t column, std::span<const std::uint32_t> rows,
                     const QueryRows& data) {
  switch (aggregate) {
    case QueryAggregate::Count: {
      std::size_t count = 0;
      for (std::uint32_t r : rows) count += data.at(r, column).is_empty() ? 0 : 1;
      return Value::number(static_cast<double>(count));
    }
    case QueryAggregate::Sum:
    case QueryAggregate::Avg: {
      double sum = 0.0;
      std::size_t numbers = 0;
      for (std::uint32_t r : rows) {
        const Value& cell = data.at(r, column);
        // Sum and Avg skip text and logicals as well as nulls, and Avg divides by the numbers
        // found, not by the rows: 2, null, 4 averages to 3.
        if (!cell.is_number()) continue;
        sum += cell.number_value();
        ++numbers;
      }
      // Keeps Avg from dividing by zero and makes the Sum of no numbers null instead of 0.
      if (numbers == 0) return Value();
      // Value::number makes a result that is not finite #NUM!.
      return Value::number(aggregate == QueryAggregate::Sum ? sum : sum / static_cast<double>(numbers));
    }
    case QueryAggregate::Min:
    case QueryAggregate::Max: {
      const Ordering better = aggregate == QueryAggregate::Min ? Ordering::Less : Ordering::Greater;
      const Value* best = nullptr;
      for (std::uint32_t r : rows) {
        const Value& cell = data.at(r, column);
        if (cell.is_empty()) continue;
        // Only a strictly better cell replaces the best one, so the first of equal cells is kept.
        if (best == nullptr || query_key_compare(cell, *best) == better) best = &cell;
      }
      return best == nullptr ? Value() : *best;
    }
  }
  return Value();
}

bool holds(QueryCompare op, Ordering o) {
  switch (op) {
    case QueryCompare::Eq: return o == Ordering::Equal;
    case QueryCompare::Ne: return o != Ordering::Equal;
    case QueryCompare::Lt: return o == Ordering::Less;
    case QueryCompare::Gt: return o == Ordering::Greater;
    case QueryCompare::Le: return o != Ordering::Greater;
    case QueryCompare::Ge: return o != Ordering::Less;
  }
  return false;
}

// A null operand makes Match and Compare false, even for Ne. On a null cell "A != 1" is therefore
// false, while a Not node around "A = 1" is true.
bool evaluate_leaf(const QueryCondition& condition, const QueryConditionNode& node, const QueryRows& data,
                   std::size_t row, bool date_1904) {
  switch (node.kind) {
    case QueryConditionNode::Kind::IsNull: {
      const bool is_null = evaluate_operand(condition.operands[node.left], data, row, date_1904).is_empty();
      // With negated set, a present value gives false != true, which holds.
      return is_null != node.negated;
    }
    case QueryConditionNode::Kind::Match: {
      const Value v = evaluate_operand(condition.operands[node.left], data, row, date_1904);
      if (v.is_empty()) return false;
      core::CellResult<std::string> text = v.display_text();
      if (!text.ok()) return false;
      const std::string& s = text.value();
      // The match is unanchored: the expression may match anywhere in the text unless it carries
      // its own anchors. A Match node must have its regex set, since it is dereferenced here
      // unchecked.
      return RE2::PartialMatch(re2::StringPiece(s.data(), s.size()), *node.regex);
    }
    case QueryConditionNode::Kind::Compare: {
      const Value left = evaluate_operand(condition.operands[node.left], data, row, date_1904);
      const Value right = evaluate_operand(condition.operands[node.right], data, row, date_1904);
      if (left.is_empty() || right.is_empty()) return false;
      return holds(node.compare, query_key_compare(left, right));
    }
    default: return false;
  }
}

// The leading letter keeps kinds apart, so the number 1 and the text "1" never share a key. The
// length before the colon counts bytes, that letter included.
void append_group_key_part(std::string& out, const Value& value) {
  std::string part;
  switch (value.kind()) {
    case ValueKind::Number: {
      // Both zeros compare equal but differ in their sign bit, so they are brought to one form
      // before the bits are written.
      const double x = value.number_value() == 0.0 ? 0.0 : value.number_value();
      const auto bits = std::bit_cast<std::uint64_t>(x);
      static constexpr char kHex[] = "0123456789abcdef";
      part.reserve(17);
      part += 'N';
      for (int shift = 60; shift >= 0; shift -= 4) part += kHex[(bits >> shift) & 0xF];
      break;
    }
    case ValueKind::Text:
      part.reserve(1 + value.text_value().size());
      part += 'T';
      part += value.text_value();
      break;
    case ValueKind::Bool: part = value.bool_value() ? "Btrue" : "Bfalse"; break;
    default: part = "E"; break;
  }
  out += std::to_string(part.size());
  out += ':';
  out += part;
}

}  // namespace

const Value& QueryRows::at(std::size_t row, std::size_t column) const {
  if (row >= rows || column >= columns) return empty_value();
  const Value& cell = cells[row * columns + column];
  if (kinds == nullptr) return cell;
  const ValueKind kind = kinds[column];
  // A text in a Number column reads as null here, so every caller sees the same typed view without
  // checking kinds itself.
  if (cell.kind() != kind || (kind == ValueKind::Text && cell.text_value().empty())) return empty_value();
  return cell;
}

Value evaluate_operand(const QueryOperand& operand, const QueryRows& data, std::size_t row, bool date_1904) {
  if (operand.functions.empty()) return operand.is_column ? data.at(row, operand.column) : operand.literal;
  Value base = operand.is_column ? data.at(row, operand.column) : operand.literal;
  return apply_functions(operand.functions, std::move(base), date_1904);
}

bool evaluate_condition(const QueryCondition& condition, const QueryRows& data, std::size_t row, bool date_1904) {
  using Kind = QueryConditionNode::Kind;
  // Stage 0 means no child has been visited, 1 that the left child is done, 2 that the right child
  // is done. The value of the last finished subtree is in `result`, where its parent picks it up.
  struct Frame {
    std::uint32_t node;
    std::uint8_t stage;
  };
  // The nesting is bounded by the parser (128 predicates), so the stack
  // stays small; it grows on the heap, never on the call stack.
  std::vector<Frame> stack;
  stack.push_back({condition.root, 0});
  bool result = false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    const QueryConditionNode& node = condition.nodes[frame.node];
    switch (node.kind) {
      case Kind::Not:
        if (frame.stage == 0) {
          // The stage must be set before the push: push_back may reallocate the stack and leave
          // `frame` dangling.
          frame.stage = 1;
          stack.push_back({node.left, 0});
        } else {
          result = !result;
          stack.pop_back();
        }
        break;
      case Kind::And:
      case Kind::Or:
        if (frame.stage == 0) {
          frame.stage = 1;
          stack.push_back({node.left, 0});
        } else if (frame.stage == 1 && result == (node.kind == Kind::And)) {
          // "and" whose left side holds, "or" whose left side fails: the right side decides.
          frame.stage = 2;
          stack.push_back({node.right, 0});
        } else {
          // `result` already holds the node's value here. For "and" with a false left side it
          // stays false, and the right side is never visited.
          stack.pop_back();
        }
        break;
      default:
        result = evaluate_leaf(condition, node, data, row, date_1904);
        stack.pop_back();
        break;
    }
  }
  return result;
}

Value apply_scalar_function(QueryFunction function, const Value& argument, bool date_1904) {
  if (function == QueryFunction::Upper || function == QueryFunction::Lower) {
    if (!argument.is_text()) return Value();
    return Value::text_from_string(function == QueryFunction::Upper ? core::to_upper_full(argument.text_value())
                                                                    : core::to_lower_full(argument.text_value()));
  }
  if (!argument.is_number()) return Value();
  const std::optional<core::DateTimeParts> parts =
      core::serial_to_datetime(date_1904 ? core::DateSystem::D1904 : core::DateSystem::D1900, argument.number_value());
  if (!parts) return Value();
  if (is_date_part(function)) {
    // 1900 was not a leap year, so this day exists only in the spreadsheet serial count. Like day
    // 0, it has no date parts and gives null.
    const bool fictitious = parts->year == 1900 && parts->month == 2 && parts->day == 29;
    if (parts->day == 0 || fictitious) return Value();
  }
  switch (function) {
    case QueryFunction::Year: return Value::number(parts->year);
    // Months count from 0: January is 0 and December 11. Quarter below works from the 1 to 12
    // month, so May gives 4 / 3 + 1 = 2.
    case QueryFunction::Month: return Value::number(parts->month - 1);
    case QueryFunction::Day: return Value::number(parts->day);
    case QueryFunction::Quarter: return Value::number((parts->month - 1) / 3 + 1);
    case QueryFunction::DayOfWeek: {
      const std::int64_t days = core::days_from_civil(parts->year, static_cast<std::uint32_t>(parts->month),
                                                      static_cast<std::uint32_t>(parts->day));
      // The remainder takes the sign of the dividend in C++, so days before day 0 need the second
      // step: day -5 gives -1, then 6, and the result is 7.
      const std::int64_t weekday = ((days + 4) % 7 + 7) % 7;
      return Value::number(static_cast<double>(weekday + 1));
    }
    case QueryFunction::Hour: return Value::number(parts->hour);
    case QueryFunction::Minute: return Value::number(parts->minute);
    case QueryFunction::Second: return Value::number(parts->second);
    case QueryFunction::Millisecond: return Value::number(parts->millisecond);
    default: return Value();
  }
}

// A column item reads only the first row, so it speaks for the whole group only if the column is
// constant across it. Functions wrap the finished aggregate, not each row's value.
Value evaluate_item(const QueryItem& item, std::span<const std::uint32_t> rows, const QueryRows& data,
                    bool date_1904) {
  Value base;
  if (item.is_aggregate_base) {
    base = aggregate_over(item.aggregate, item.column, rows, data);
  } else if (!rows.empty()) {
    base = data.at(rows.front(), item.column);
  }
  return apply_functions(item.functions, std::move(base), date_1904);
}

Ordering query_key_compare(const Value& a, const Value& b) {
  if (a.is_text() && b.is_text()) {
    // UTF-8 byte order is code point order.
    const int c = a.text_value().compare(b.text_value());
    return c < 0 ? Ordering::Less : (c > 0 ? Ordering::Greater : Ordering::Equal);
  }
  return Value::compare(a, b);
}

// Only the common length is compared, so a list that is a prefix of the other counts as equal.
Ordering compare_key_lists(std::span<const Value> a, std::span<const Value> b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const Ordering o = query_key_compare(a[i], b[i]);
    if (o != Ordering::Equal) return o;
  }
  return Ordering::Equal;
}

// The lengths keep different lists from running together: "a", "b" gives "2:Ta2:Tb", while the
// single text "a2:Tb" gives "6:Ta2:Tb". An empty list gives an empty key.
std::string group_key_text(std::span<const Value> values) {
  std::string out;
  for (const Value& v : values) append_group_key_part(out, v);
  return out;
}

}  // namespace tabloom::functions

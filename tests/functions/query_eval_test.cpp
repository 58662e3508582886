// The meaning of QUERY plan pieces: scalar functions on dates and texts,
// the value ordering, group key texts, aggregates over rows and the truth of
// where conditions, null comparisons and pattern operators included.
#include "functions/internal/query_eval.h"

#include <bit>
#include <cstdio>

#include "core/date.h"
#include "query_test_util.h"

namespace tabloom::functions {
namespace query_eval_test {
namespace {

using namespace query_testing;
using core::Ordering;
using F = QueryFunction;

// An argument of the wrong kind, or a serial without a real calendar date, gives a null and not an
// error value. Months count from 0, so January is 0 and December 11, while quarters count from 1
// and weekdays run from Sunday as 1, which makes Wednesday 4.
TEST(QueryEvalTest, ScalarFunctions) {
  struct Case {
    F function;
    Value argument;
    // Chooses the day that serial 0 stands for: 1904-01-01 when true, while the 1900 system has no
    // calendar date for serial 0. The clock functions still work there, so hour of 0.75 is 18
    // although year of 0 is null.
    bool date_1904;
    Value expected;
  };
  // Serial 45322 is Wednesday 2024-01-31; 45657 is Tuesday 2024-12-31;
  // 25569 is Thursday 1970-01-01.
  const Case cases[] = {
      {F::Year, num(45322), false, num(2024)},
      {F::Month, num(45322), false, num(0)},
      {F::Month, num(45657), false, num(11)},
      {F::Day, num(45322), false, num(31)},
      {F::Quarter, num(45322), false, num(1)},
      {F::Quarter, num(45657), false, num(4)},
      {F::DayOfWeek, num(25569), false, num(5)},
      {F::DayOfWeek, num(45322), false, num(4)},
      {F::DayOfWeek, num(45657), false, num(3)},
      {F::DayOfWeek, num(1), false, num(2)},  // 1900-01-01, a Monday
      {F::Year, num(60), false, Value()},     // the fictitious 29 February 1900
      {F::Day, num(60), false, Value()},
      {F::Hour, num(60.5), false, num(12)},
      {F::Year, num(0), false, Value()},  // day 0 of the 1900 system
      {F::Hour, num(0.75), false, num(18)},
      {F::Year, num(0), true, num(1904)},
      {F::Month, num(0), true, num(0)},
      {F::Hour, num(0.5 + 1.0 / 24 / 60 * 30 + 45.0 / 86400), false, num(12)},
      {F::Minute, num(0.5 + 1.0 / 24 / 60 * 30 + 45.0 / 86400), false, num(30)},
      {F::Second, num(0.5 + 1.0 / 24 / 60 * 30 + 45.0 / 86400), false, num(45)},
      {F::Millisecond, num(0.25 / 86400), false, num(250)},
      {F::Year, num(-1), false, Value()},
      {F::Year, num(2958466), false, Value()},
      {F::Year, txt("2024"), false, Value()},
      {F::Hour, boolean(true), false, Value()},
      {F::Upper, txt("abc\xC3\xA0\xC3\x9F"), false,
       txt("ABC\xC3\x80SS")},  // a grave -> A grave; sharp s -> SS
      {F::Lower, txt("\xC3\x80X"), false, txt("\xC3\xA0x")},
      {F::Upper, num(1), false, Value()},
      {F::Lower, Value(), false, Value()},
  };
  // The sum 0.5 + 30 minutes + 45 seconds has no exact binary form, so its cases need the time
  // parts to tolerate a tiny error: plain truncation could turn second 45 into 44.
  for (const Case& c : cases) {
    const Value got = apply_scalar_function(c.function, c.argument, c.date_1904);
    EXPECT_EQ(got, c.expected) << query_function_name(c.function) << " of " << show(c.argument) << " gave "
                               << show(got);
  }
}

// The order across kinds is numbers, then texts, then logicals, with FALSE before TRUE, and a null
// compares equal to 0. Texts compare by code point without folding case, so "B" (0x42) comes
// before "a" (0x61).
TEST(QueryEvalTest, Ordering) {
  struct Case {
    Value a;
    Value b;
    Ordering expected;
  };
  const Case cases[] = {
      {txt("b"), txt("a"), Ordering::Greater},
      {txt("B"), txt("a"), Ordering::Less},
      {txt("a"), txt("A"), Ordering::Greater},
      {txt("\xC3\xA9"), txt("z"), Ordering::Greater},  // code point order
      {txt("ab"), txt("a"), Ordering::Greater},
      {num(1), num(2), Ordering::Less},
      {num(3), num(3.0000000000000004), Ordering::Equal},  // the comparison's tolerance
      {num(1), txt("1"), Ordering::Less},                  // numbers before texts
      {txt("z"), boolean(false), Ordering::Less},
      {boolean(false), boolean(true), Ordering::Less},
      {Value(), num(0), Ordering::Equal},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(query_key_compare(c.a, c.b), c.expected) << show(c.a) << " vs " << show(c.b);
  }
  // The lists share their first element, so the second decides: 2 against 3. Swapping the
  // arguments must reverse the answer, and a list must equal itself, or sorting by these keys
  // would not be consistent.
  const Value left[] = {txt("a"), num(2)};
  const Value right[] = {txt("a"), num(3)};
  EXPECT_EQ(compare_key_lists(left, right), Ordering::Less);
  EXPECT_EQ(compare_key_lists(right, left), Ordering::Greater);
  EXPECT_EQ(compare_key_lists(left, left), Ordering::Equal);
}

// Writes the 64 bits of a double as 16 lower-case hex digits, padded with zeros. The buffer has 17
// places for the digits and the closing null, and the cast makes the argument match the llx format
// on platforms where the 64-bit type is unsigned long.
std::string hex_bits(double x) {
  char buffer[17];
  std::snprintf(buffer, sizeof buffer, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(x)));
  return buffer;
}

// A key is a run of parts, each written as a length, a colon, a kind letter and the content. The
// length includes the letter: "ab" becomes "3:Tab", and a number takes 17, one letter and 16 hex
// digits.
TEST(QueryEvalTest, GroupKeyTexts) {
  const Value two[] = {txt("ab"), boolean(true)};
  EXPECT_EQ(group_key_text(two), "3:Tab5:Btrue");
  const Value mixed[] = {num(1), boolean(false), Value(), err(CellError::NA), txt("")};
  // A null and an error both become "1:E" and so fall into one group, while an empty text becomes
  // "1:T" and keeps a group of its own.
  EXPECT_EQ(group_key_text(mixed), "17:N" + hex_bits(1.0) + "6:Bfalse1:E1:E1:T");
  // Fixes the helper against a literal value, since the expectation above is built with the same
  // helper and could not show a mistake in it.
  EXPECT_EQ(hex_bits(1.0), "3ff0000000000000");
  // Zero and negative zero share a key; nearby numbers do not.
  const Value zero[] = {Value::number_as_read(0.0)};
  // The sign bit of negative zero would make its hex text start with 8, so the key must be built
  // from a zero with the sign removed. Otherwise two cells that both show 0 would form two groups.
  const Value negative_zero[] = {Value::number_as_read(-0.0)};
  EXPECT_EQ(group_key_text(zero), group_key_text(negative_zero));
  EXPECT_EQ(group_key_text(zero), "17:N0000000000000000");
  const Value one[] = {num(1)};
  // This is the next double after 1. Keys keep every bit, unlike query_key_compare, which treats 3
  // and its next double as equal, so grouping and ordering can disagree on such neighbours.
  const Value next[] = {num(1.0000000000000002)};
  EXPECT_NE(group_key_text(one), group_key_text(next));
  // A text that looks like another key's parts stays apart from it.
  const Value joined[] = {txt("a1:Tb")};
  // The joined text gives "6:Ta1:Tb" and the split pair "2:Ta2:Tb". The leading length tells where
  // a part ends, so content that contains a colon and a kind letter cannot pass for a new part.
  const Value split[] = {txt("a"), txt("b")};
  EXPECT_NE(group_key_text(joined), group_key_text(split));
  // No key values give an empty key, so rows grouped by nothing would all share one key.
  EXPECT_EQ(group_key_text({}), "");
}

// Rows of two columns: a kind-typed column of cells and a companion.
struct Table {
  // Cells stand row after row: with two columns, row 1 starts at index 2.
  std::vector<Value> cells;
  // Must not be zero, because rows() divides by it, and should divide the number of cells, or the
  // cells of an incomplete last row fall outside the row count.
  std::size_t columns;
  // The view points into cells and copies nothing, so the table must outlive it and cells must not
  // be resized while it is in use.
  QueryRows rows() const { return QueryRows{cells.data(), cells.size() / columns, columns}; }
};

// Builds an aggregate over a zero-based column with no functions around it; a test that needs a
// wrapper such as upper() fills in functions afterwards.
QueryItem aggregate(QueryAggregate a, std::uint32_t column) {
  QueryItem item;
  item.is_aggregate_base = true;
  item.aggregate = a;
  item.column = column;
  return item;
}

// Nulls take no part in aggregates. Column 0 has five cells but three numbers, so its count is 3
// and its average divides by 3. Over no rows at all a count is 0, while sum and max are null.
TEST(QueryEvalTest, ItemsOverRows) {
  const Table t{{num(3), txt("x"), Value(), txt("B"), num(3.0000000000000004), txt("a"), num(-1), Value(),
                 Value(), txt("A")},
                2};
  const std::uint32_t all[] = {0, 1, 2, 3, 4};
  // Contains the single index 0, so the average taken over it is that of the one cell 3.
  const std::uint32_t none[] = {0};
  struct Case {
    QueryItem item;
    // A span does not own its indices, so the arrays above have to live as long as the cases.
    std::span<const std::uint32_t> rows;
    Value expected;
  };
  QueryItem upper_min = aggregate(QueryAggregate::Min, 1);
  // Functions are listed from the outside in and applied from the back: min gives "A", upper keeps
  // "A", and lower makes "a". Applied in the other direction the result would be "A".
  upper_min.functions = {F::Lower, F::Upper};  // lower(upper(min(B)))
  // An item without an aggregate takes its value from the first of the given rows, here 3 from row
  // 0, and is null when there are no rows.
  QueryItem first_a;
  first_a.column = 0;
  const Case cases[] = {
      {aggregate(QueryAggregate::Count, 0), all, num(3)},
      {aggregate(QueryAggregate::Count, 1), all, num(4)},
      {aggregate(QueryAggregate::Sum, 0), all, num(3 + 3.0000000000000004 - 1)},
      {aggregate(QueryAggregate::Avg, 0), all, num((3 + 3.0000000000000004 - 1) / 3)},
      {aggregate(QueryAggregate::Min, 0), all, num(-1)},
      // Ties keep the earlier cell: 3 and 3.0000000000000004 compare equal.
      {aggregate(QueryAggregate::Max, 0), all, num(3)},
      // Texts by code point: "A" < "B" < "a" < "x".
      {aggregate(QueryAggregate::Min, 1), all, txt("A")},
      {aggregate(QueryAggregate::Max, 1), all, txt("x")},
      {upper_min, all, txt("a")},
      {first_a, all, num(3)},
      {first_a, std::span<const std::uint32_t>(), Value()},
      {aggregate(QueryAggregate::Count, 0), std::span<const std::uint32_t>(), num(0)},
      {aggregate(QueryAggregate::Sum, 0), std::span<const std::uint32_t>(), Value()},
      {aggregate(QueryAggregate::Max, 0), std::span<const std::uint32_t>(), Value()},
      {aggregate(QueryAggregate::Sum, 1), all, Value()},  // texts are not summed
      {aggregate(QueryAggregate::Avg, 0), std::span<const std::uint32_t>(none), num(3)},
  };
  for (const Case& c : cases) {
    const Value got = evaluate_item(c.item, c.rows, t.rows(), false);
    EXPECT_EQ(got, c.expected) << show(got);
  }
  // Logicals and texts count for min and max, ordered after numbers.
  const Table mixed{{num(7), boolean(false), txt("z"), num(-3)}, 1};
  const std::uint32_t four[] = {0, 1, 2, 3};
  // Logicals rank after numbers and texts, so FALSE is the maximum although 7 and "z" are present.
  EXPECT_EQ(evaluate_item(aggregate(QueryAggregate::Max, 0), four, mixed.rows(), false), boolean(false));
  EXPECT_EQ(evaluate_item(aggregate(QueryAggregate::Min, 0), four, mixed.rows(), false), num(-3));
  // Sum passes over what min and max take into account: FALSE and "z" add nothing, which leaves 7
  // - 3 = 4.
  EXPECT_EQ(evaluate_item(aggregate(QueryAggregate::Sum, 0), four, mixed.rows(), false), num(4));
}

TEST(QueryEvalTest, TypedView) {
  // A Number column and a Text column: other kinds and empty texts read as null.
  const std::vector<Value> cells{num(1),        txt("a"), txt("x"), txt(""),
                                 boolean(true), num(2),   Value(),  err(CellError::NA)};
  const core::ValueKind kinds[] = {core::ValueKind::Number, core::ValueKind::Text};
  // The fourth field gives one kind per column. Without it, as in Table::rows(), cells of any kind
  // are read as they are.
  const QueryRows rows{cells.data(), 4, 2, kinds};
  // Just the first row fits both kinds. Column 0 then meets "x", TRUE and a null, and column 1 an
  // empty text, 2 and an error; each of them reads as a null, the error included.
  const Value expected[] = {num(1), txt("a"), Value(), Value(), Value(), Value(), Value(), Value()};
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // Turns a flat index into row and column of a two-column table: index 5 is row 2, column 1,
    // the number 2 in the Text column.
    EXPECT_EQ(rows.at(i / 2, i % 2), expected[i]) << i;
  }
  // Rows are numbered 0 to 3 and columns 0 to 1, so this read and the next lie one past the end.
  // They give a null and do not touch the cells.
  EXPECT_EQ(rows.at(4, 0), Value());
  EXPECT_EQ(rows.at(0, 2), Value());
}

// Parses a where clause over the columns A (Number), B (Text), C (Bool).
QueryCondition where(std::string_view clause) {
  ArgResult<std::vector<QueryToken>> tokens = tokenize_query(std::string("where ") + std::string(clause));
  EXPECT_TRUE(tokens.ok()) << clause;
  ArgResult<QueryPlan> plan = parse_query(tokens.value(), QueryParseInput{3, 0, false});
  EXPECT_TRUE(plan.ok()) << clause;
  return plan.ok() ? *plan.value().where : QueryCondition{};
}

// A condition is either true or false, with no third state for null. On the null row both "A = 5"
// and "A != 5" are false, but "not (A = 5 or A = 12.5)" is true, because "not" turns the finished
// false around.
TEST(QueryEvalTest, Conditions) {
  // Row 0: 5, "Apple pie", TRUE; row 1: all null; row 2: 12.5, "50% off\nnow", FALSE.
  const Table t{{num(5), txt("Apple pie"), boolean(true), Value(), Value(), Value(), num(12.5),
                 txt("50% off\nnow"), boolean(false)},
                3};
  struct Case {
    const char* clause;
    bool row0;
    bool row1;
    bool row2;
  };
  // "matches" must cover the whole text, so 'pple.*' fails on "Apple pie", while "contains" takes
  // its operand literally and finds no '.' there. Date literals are plain serials: 1900-01-05 is
  // 5, which equals A in row 0, and noon is 0.5, which is below both numbers.
  const Case cases[] = {
      {"A = 5", true, false, false},
      {"A != 5", false, false, true},
      {"A <> 5", false, false, true},
      {"A < 12.5", true, false, false},
      {"A <= 12.5", true, false, true},
      {"A >= 5", true, false, true},
      {"A > 5", false, false, true},
      {"A = B", false, false, false},  // a number never equals a text
      {"A < B", true, false, true},    // numbers order before texts
      {"B = 'apple pie'", false, false, false},
      {"B > 'B'", false, false, false},
      {"C = true", true, false, false},
      {"C != TRUE", false, false, true},
      {"A is null", false, true, false},
      {"A is not null", true, false, true},
      {"not A is null", true, false, true},
      {"not not A is null", false, true, false},
      {"B contains 'pie'", true, false, false},
      {"B contains '%'", false, false, true},
      {"B contains '.'", false, false, false},
      {"B starts with 'App'", true, false, false},
      {"B starts with 'pie'", false, false, false},
      {"B ends with 'now'", false, false, true},
      {"B ends with 'pi'", false, false, false},
      {"B matches 'Apple.*'", true, false, false},
      {"B matches 'pple.*'", false, false, false},
      {"B matches '(?s)50.*now'", false, false, true},
      {"B matches '50.*now'", false, false, false},  // "." does not cross a line break without the s flag
      {"B matches 'APPLE PIE'", false, false, false},
      {"B like 'A%'", true, false, false},
      {"B like '50%'", false, false, true},  // % crosses the line break
      {"B like 'Apple_pie'", true, false, false},
      {"B like 'Apple'", false, false, false},
      {"B like '.*'", false, false, false},     // other characters are literal
      {"A matches '1.*'", false, false, true},  // numbers by their General text
      {"C matches 'TRUE'", true, false, false},
      {"A = 5 or B ends with 'now'", true, false, true},
      {"A = 5 and C = false", false, false, false},
      {"A > 1 and (B contains 'pie' or C = false)", true, false, true},
      {"not (A = 5 or A = 12.5)", false, true, false},
      {"A = 1 or A = 5 and C = false", false, false, false},  // and binds tighter
      {"(A = 1 or A = 5) and C = true", true, false, false},
      {"year(A) = 1900", true, false, true},
      {"upper(B) = 'APPLE PIE'", true, false, false},
      {"lower(upper(B)) starts with 'apple'", true, false, false},
      {"A = date '1900-01-05'", true, false, false},
      {"A < timeofday '12:00:00'", false, false, false},
      {"5 = A", true, false, false},
      {"'x' = 'x'", true, true, true},
  };
  for (const Case& c : cases) {
    // Parsed once and then evaluated for each row, so evaluation has to leave the condition
    // unchanged.
    const QueryCondition condition = where(c.clause);
    EXPECT_EQ(evaluate_condition(condition, t.rows(), 0, false), c.row0) << c.clause << " row 0";
    EXPECT_EQ(evaluate_condition(condition, t.rows(), 1, false), c.row1) << c.clause << " row 1";
    EXPECT_EQ(evaluate_condition(condition, t.rows(), 2, false), c.row2) << c.clause << " row 2";
  }
}

TEST(QueryEvalTest, LongConditionChainsAreWalkedWithoutRecursion) {
  // 128 predicates: a left-deep chain of "or" whose last one holds.
  std::string clause = "A = 0";
  // The text starts with one predicate, this loop adds 126, and the line after it adds the last,
  // which makes 128, the most that the parser accepts.
  for (int i = 1; i < 127; ++i) clause += " or A = 0";
  clause += " or A = 5";
  const Table t{{num(5)}, 1};
  // Since only the last predicate holds, the result is true only if the walk reaches the far end
  // of the chain.
  EXPECT_TRUE(evaluate_condition(where(clause), t.rows(), 0, false));
}

}  // namespace
}  // namespace query_eval_test
}  // namespace tabloom::functions

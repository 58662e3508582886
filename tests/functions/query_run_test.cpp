// QUERY end to end through its implementation: every clause over a small
// sales table whose results are worked out by hand, header guessing and
// column typing, pivot columns and labels, sorting ties, offset and limit,
// the data's first column, and the errors and budgets of a call.
#include <string>

#include "query_test_util.h"

namespace tabloom::functions {
namespace query_run_test {
namespace {

using namespace query_testing;

// Region, Rep, Units, Amount, Date (2024-01-31, 02-01, 03-01, 04-18, 04-19).
Value sales() {
  return arr({
      {txt("Region"), txt("Rep"), txt("Units"), txt("Amount"), txt("Date")},
      {txt("East"), txt("Ann"), num(3), num(30.5), num(45322)},
      {txt("West"), txt("Bob"), num(5), num(50), num(45323)},
      {txt("East"), txt("Cid"), num(2), num(20), num(45352)},
      {txt("North"), txt("Ann"), num(7), num(70.25), num(45400)},
      {txt("West"), txt("Dee"), num(1), num(10), num(45401)},
  });
}

struct Case {
  const char* query;
  Value expected;
};

void expect_cases(const Value& data, std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    const Value got = run_query(data, c.query);
    EXPECT_EQ(got, c.expected) << c.query << " gave " << show(got) << ", expected " << show(c.expected);
  }
}

const Value E = txt("");

TEST(QueryRunTest, Clauses) {
  expect_cases(sales(), {
      {"", sales()},
      {"select *", sales()},
      {"select A, D where C > 2",
       arr({{txt("Region"), txt("Amount")}, {txt("East"), num(30.5)}, {txt("West"), num(50)}, {txt("North"), num(70.25)}})},
      {"SELECT B WHERE A = 'East' AND NOT C < 3", arr({{txt("Rep")}, {txt("Ann")}})},
      {"select B where A starts with 'W' or B ends with 'n'",
       arr({{txt("Rep")}, {txt("Ann")}, {txt("Bob")}, {txt("Ann")}, {txt("Dee")}})},
      {"select B where B contains 'e'", arr({{txt("Rep")}, {txt("Dee")}})},
      {"select B where A matches 'E.s'", arr({{txt("Rep")}})},
      {"select B where A matches 'E.st'", arr({{txt("Rep")}, {txt("Ann")}, {txt("Cid")}})},
      {"select B where A like '_or%'", arr({{txt("Rep")}, {txt("Ann")}})},
      // A backslash in a quoted text takes the next character as it is.
      {"select B where D matches '\\d+\\.\\d+'", arr({{txt("Rep")}})},
      {"select B where D matches '\\\\d+\\\\.\\\\d+'", arr({{txt("Rep")}, {txt("Ann")}, {txt("Ann")}})},
      {"select B where A matches 'It''s|\\'|Ea.*'", arr({{txt("Rep")}, {txt("Ann")}, {txt("Cid")}})},
      {"select A, sum(D) group by A order by sum(D) desc label sum(D) 'Total'",
       arr({{txt("Region"), txt("Total")}, {txt("North"), num(70.25)}, {txt("West"), num(60)}, {txt("East"), num(50.5)}})},
      {"select A, count(B) group by A",
       arr({{txt("Region"), txt("count Rep")}, {txt("East"), num(2)}, {txt("North"), num(1)}, {txt("West"), num(2)}})},
      {"select A, max(D), min(B), avg(C) group by A",
       arr({{txt("Region"), txt("max Amount"), txt("min Rep"), txt("avg Units")},
            {txt("East"), num(30.5), txt("Ann"), num(2.5)},
            {txt("North"), num(70.25), txt("Ann"), num(7)},
            {txt("West"), num(50), txt("Bob"), num(3)}})},
      {"select sum(C), count(A)", arr({{txt("sum Units"), txt("count Region")}, {num(18), num(5)}})},
      {"select year(E), month(E), sum(C) group by year(E), month(E)",
       arr({{txt("year(Date)"), txt("month(Date)"), txt("sum Units")},
            {num(2024), num(0), num(3)},
            {num(2024), num(1), num(5)},
            {num(2024), num(2), num(2)},
            {num(2024), num(3), num(8)}})},
      {"select upper(B), lower(A) where C >= 5",
       arr({{txt("upper(Rep)"), txt("lower(Region)")}, {txt("BOB"), txt("west")}, {txt("ANN"), txt("north")}})},
      {"select B, C order by C desc limit 2", arr({{txt("Rep"), txt("Units")}, {txt("Ann"), num(7)}, {txt("Bob"), num(5)}})},
      {"select B order by A, B desc",
       arr({{txt("Rep")}, {txt("Cid")}, {txt("Ann")}, {txt("Ann")}, {txt("Dee")}, {txt("Bob")}})},
      {"select B offset 3", arr({{txt("Rep")}, {txt("Ann")}, {txt("Dee")}})},
      {"select B limit 1 offset 1", arr({{txt("Rep")}, {txt("Bob")}})},
      {"select B limit 0", arr({{txt("Rep")}})},
      {"select B offset 5", arr({{txt("Rep")}})},
      {"select B where E > date '2024-03-01'", arr({{txt("Rep")}, {txt("Ann")}, {txt("Dee")}})},
      {"select B where E >= date \"2024-03-01\"", arr({{txt("Rep")}, {txt("Cid")}, {txt("Ann")}, {txt("Dee")}})},
      {"select B where E = datetime '2024-01-31 00:00:00'", arr({{txt("Rep")}, {txt("Ann")}})},
      {"select B where dayofweek(E) = 4 and quarter(E) = 1", arr({{txt("Rep")}, {txt("Ann")}})},
      {"select A, D format D '#,##0.00'",
       arr({{txt("Region"), txt("Amount")},
            {txt("East"), txt("30.50")},
            {txt("West"), txt("50.00")},
            {txt("East"), txt("20.00")},
            {txt("North"), txt("70.25")},
            {txt("West"), txt("10.00")}})},
      {"select E, C where C > 4 format E 'd MMM yyyy', C '0.0%'",
       arr({{txt("Date"), txt("Units")}, {txt("1 Feb 2024"), txt("500.0%")}, {txt("18 Apr 2024"), txt("700.0%")}})},
      {"select B where C > 4 label B 'Who', B 'Seller'", arr({{txt("Seller")}, {txt("Bob")}, {txt("Ann")}})},
      {"select `Col2`, Col3 where Col3 > 5", arr({{txt("Rep"), txt("Units")}, {txt("Ann"), num(7)}})},
      {"select B where A != 'East' and A <> 'West'", arr({{txt("Rep")}, {txt("Ann")}})},
      // Texts compare by code point with case: no row has a region below "E".
      {"select B where A < 'E'", arr({{txt("Rep")}})},
      {"select B where A = 'east'", arr({{txt("Rep")}})},
      {"select * where D > 1000", arr({{txt("Region"), txt("Rep"), txt("Units"), txt("Amount"), txt("Date")}})},
  });
}

TEST(QueryRunTest, PivotColumns) {
  // Rows grouped by rep, one aggregate column per region in ascending order;
  // a rep without rows in a region has an empty cell there.
  expect_cases(sales(), {
      {"select B, sum(C) group by B pivot A",
       arr({{txt("Rep"), txt("East sum Units"), txt("North sum Units"), txt("West sum Units")},
            {txt("Ann"), num(3), num(7), E},
            {txt("Bob"), E, E, num(5)},
            {txt("Cid"), num(2), E, E},
            {txt("Dee"), E, E, num(1)}})},
      {"select sum(C) pivot A label sum(C) ''", arr({{txt("East"), txt("North"), txt("West")}, {num(5), num(7), num(6)}})},
      {"select count(B) where C < 3 pivot A, C",
       arr({{txt("East,2 count Rep"), txt("West,1 count Rep")}, {num(1), num(1)}})},
  });
}

TEST(QueryRunTest, HeadersAndTyping) {
  const Value guessed = arr({{txt("n"), txt("w")}, {num(1), txt("x")}, {num(2), txt("y")}});
  EXPECT_EQ(run_query(guessed, "select A, B"), guessed);
  // Headers 0: the first row is data; column A is a Number column, so its text becomes empty.
  EXPECT_EQ(run_query(guessed, "select A, B", num(0)), arr({{E, txt("w")}, {num(1), txt("x")}, {num(2), txt("y")}}));
  // An omitted headers argument reads as 0; -1 guesses.
  EXPECT_EQ(run_query(guessed, "select A", Value()), arr({{E}, {num(1)}, {num(2)}}));
  EXPECT_EQ(run_query(guessed, "select A", num(-1)), arr({{txt("n")}, {num(1)}, {num(2)}}));
  // Two header rows join their texts with a space; numbers in General form.
  EXPECT_EQ(run_query(guessed, "select A, B", num(2)), arr({{txt("n 1"), txt("w x")}, {num(2), txt("y")}}));
  // Headers equal to the row count: the header row only, or #N/A without labels.
  EXPECT_EQ(run_query(guessed, "select A", num(3)), arr({{txt("n 1 2")}}));
  EXPECT_EQ(run_query(arr({{Value(), Value()}, {Value(), Value()}}), "select A", num(2)), kNA);

  // Three numbers and three texts make a Text column: its numbers become empty.
  const Value mixed =
      column_of({txt("h"), num(1), txt("a"), num(2), txt("b"), num(3), txt("c")});
  EXPECT_EQ(run_query(mixed, "select A", num(1)), arr({{txt("h")}, {E}, {txt("a")}, {E}, {txt("b")}, {E}, {txt("c")}}));
  // Errors and logicals in a Number column are null: not counted, not summed.
  const Value noisy = column_of({txt("v"), num(4), err(CellError::Div0), boolean(true), num(6)});
  EXPECT_EQ(run_query(noisy, "select count(A), sum(A), avg(A)", num(1)),
            arr({{txt("count v"), txt("sum v"), txt("avg v")}, {num(2), num(10), num(5)}}));
  // Nothing to count: one row holding 0; a sum of texts is null.
  EXPECT_EQ(run_query(column_of({txt("Name")}), "select count(A)", num(1)), arr({{txt("count Name")}, {num(0)}}));
  EXPECT_EQ(run_query(column_of({txt("Name"), txt("p"), txt("q")}), "select sum(A), count(A)", num(1)),
            arr({{txt("sum Name"), txt("count Name")}, {E, num(2)}}));
  // No labels at all: aggregates are headed by their names alone, so a header row exists.
  EXPECT_EQ(run_query(column_of({num(1), num(2)}), "select count(A)", num(0)), arr({{txt("count")}, {num(2)}}));
  // Without labels and rows there is nothing to show.
  EXPECT_EQ(run_query(column_of({num(1), num(2)}), "select A limit 0", num(0)), kNA);
  EXPECT_EQ(run_query(column_of({num(1), num(2)}), "select A where A > 5", num(0)), kNA);
  // An error as the data is one null cell.
  EXPECT_EQ(run_query(err(CellError::Ref), ""), arr({{E}}));
}

TEST(QueryRunTest, GroupingAndSortingOrder) {
  const Value data = arr({{txt("k"), txt("v")},
                          {txt("b"), num(1)},
                          {txt("B"), num(2)},
                          {txt("a"), num(3)},
                          {txt("b"), num(4)},
                          {txt("a"), num(5)},
                          {txt("c"), num(6)}});
  // Keys group and sort with case: capital B first.
  EXPECT_EQ(run_query(data, "select A, count(B) group by A"),
            arr({{txt("k"), txt("count v")}, {txt("B"), num(1)}, {txt("a"), num(2)}, {txt("b"), num(2)}, {txt("c"), num(1)}}));
  // Equal counts keep the key-text order of their groups.
  EXPECT_EQ(run_query(data, "select A, count(B) group by A order by count(B) desc"),
            arr({{txt("k"), txt("count v")}, {txt("a"), num(2)}, {txt("b"), num(2)}, {txt("B"), num(1)}, {txt("c"), num(1)}}));
  // An ungrouped sort is stable: equal keys keep data order.
  EXPECT_EQ(run_query(data, "select B order by A desc"),
            arr({{txt("v")}, {num(6)}, {num(1)}, {num(4)}, {num(3)}, {num(5)}, {num(2)}}));
  // Numbers group by exact value but sort with the comparison's tolerance.
  const Value close = arr({{txt("x"), txt("n")}, {num(1.0000000000000002), num(1)}, {num(1), num(2)}});
  EXPECT_EQ(run_query(close, "select A, sum(B) group by A"),
            arr({{txt("x"), txt("sum n")}, {num(1), num(2)}, {num(1.0000000000000002), num(1)}}));
  // Null keys form one group, which sorts first.
  const Value nulls = arr({{txt("g"), txt("n")}, {txt("x"), num(1)}, {E, num(2)}, {E, num(3)}});
  EXPECT_EQ(run_query(nulls, "select A, sum(B) group by A"), arr({{txt("g"), txt("sum n")}, {E, num(5)}, {txt("x"), num(1)}}));
  // A null never compares: "is null" finds it.
  EXPECT_EQ(run_query(nulls, "select B where A != 'x'"), arr({{txt("n")}}));
  EXPECT_EQ(run_query(nulls, "select B where A is null"), arr({{txt("n")}, {num(2)}, {num(3)}}));
  EXPECT_EQ(run_query(nulls, "select B where not A is not null"), arr({{txt("n")}, {num(2)}, {num(3)}}));
}

TEST(QueryRunTest, SumThatOverflowsIsAnErrorCell) {
  const Value big = arr({{txt("x")}, {num(1e308)}, {num(1e308)}});
  EXPECT_EQ(run_query(big, "select sum(A), max(A)"), arr({{txt("sum x"), txt("max x")}, {kNum, num(1e308)}}));
}

TEST(QueryRunTest, DataFirstColumnShiftsLetters) {
  // The data written as C1:E3: C is its first column.
  const Value data = arr({{txt("p"), txt("q"), txt("r")}, {num(1), num(2), num(3)}, {num(4), num(5), num(6)}});
  EXPECT_EQ(run_query(data, "select C, Col1, E", std::nullopt, 2),
            arr({{txt("p"), txt("p"), txt("r")}, {num(1), num(1), num(3)}, {num(4), num(4), num(6)}}));
  EXPECT_EQ(run_query(data, "select B", std::nullopt, 2), kValue);
  EXPECT_EQ(run_query(data, "select F", std::nullopt, 2), kValue);
  EXPECT_EQ(run_query(data, "select A", std::nullopt, 0), arr({{txt("p")}, {num(1)}, {num(4)}}));
}

TEST(QueryRunTest, DateSystemOfTheWorkbook) {
  // Serial 0 of the 1904 system is 1904-01-01.
  const Value data = arr({{txt("d")}, {num(0)}, {num(1)}});
  EXPECT_EQ(run_query(data, "select year(A), day(A) where A = date '1904-01-02'", std::nullopt, 0, true),
            arr({{txt("year(d)"), txt("day(d)")}, {num(1904), num(2)}}));
  EXPECT_EQ(run_query(data, "select A format A 'yyyy-MM-dd'", std::nullopt, 0, true),
            arr({{txt("d")}, {txt("1904-01-01")}, {txt("1904-01-02")}}));
}

TEST(QueryRunTest, Errors) {
  expect_cases(sales(), {
      {"select a", kValue},
      {"select A where b > 3", kValue},
      {"select A, count(C) group by B", kValue},
      {"select sum(C) order by B", kValue},
      {"select A group by A pivot A", kValue},
      {"select sum(C) group by sum(C)", kValue},
      {"select count(*)", kValue},
      {"select A,", kValue},
      {"select A select B", kValue},
      {"select A limit 1 where C > 1", kValue},
      {"select A limit 2.5", kValue},
      {"select A limit -1", kValue},
      {"select A limit 1000001", kValue},
      {"select A offset x", kValue},
      {"select A where A - 1", kValue},
      {"select A where A = date '2024-02-30'", kValue},
      {"select A where A matches '('", kValue},
      {"select A where A starts 'x'", kValue},
      {"select A where A ! 'x'", kValue},
      {"select A where A = 1e400", kNum},
      {"select A label B 'x'", kValue},
      {"select A label A x", kValue},
      {"select A format B '0'", kValue},
      {"select A format upper(A) '@'", kValue},
      {"select C format C '0.0000000'", kValue},
      {"select C format C '0;(1)'", kValue},
      {"select A format A '0'", kValue},  // texts under a number pattern
      {"select C format C 'yes:no'", kValue},  // numbers under a logical pattern
      {"select A options", kValue},
      {"select Col6", kValue},
      {"select A where A = 'x", kValue},
      {"select A; B", kValue},
  });
  // no_format still checks the patterns on their samples but applies none.
  EXPECT_EQ(run_query(sales(), "select B limit 1 format C '0.0' options no_format"), arr({{txt("Rep")}, {txt("Ann")}}));
  EXPECT_EQ(run_query(sales(), "select B limit 1 format C '0.0000000' options no_format"), kValue);
  // Headers outside -1 .. rows, or not a number.
  EXPECT_EQ(run_query(sales(), "", num(-2)), kValue);
  EXPECT_EQ(run_query(sales(), "", num(7)), kValue);
  EXPECT_EQ(run_query(sales(), "", txt("x")), kValue);
  // Errors of the arguments come back unchanged; the query before the headers.
  EXPECT_EQ(run_query(sales(), "select a", err(CellError::Div0)), kValue);
  EXPECT_EQ(run_query(sales(), "", err(CellError::Div0)), err(CellError::Div0));
  std::vector<FunctionArg> args{FunctionArg{sales(), true}, FunctionArg::from_value(err(CellError::Ref))};
  QueryContext context;
  EXPECT_EQ(query_function(args, context), err(CellError::Ref));
}

TEST(QueryRunTest, WhereNestingAndPredicateLimits) {
  const Value data = arr({{txt("n")}, {num(1)}});
  const auto nested = [](int levels) {
    return "select A where " + std::string(static_cast<std::size_t>(levels), '(') + "A = 1" +
           std::string(static_cast<std::size_t>(levels), ')');
  };
  EXPECT_EQ(run_query(data, nested(10)), arr({{txt("n")}, {num(1)}}));
  EXPECT_EQ(run_query(data, nested(11)), kNum);
  EXPECT_EQ(run_query(data, nested(5000)), kNum);
  const auto chain = [](int predicates) {
    std::string q = "select A where A = 1";
    for (int i = 1; i < predicates; ++i) q += " and A = 1";
    return q;
  };
  EXPECT_EQ(run_query(data, chain(128)), arr({{txt("n")}, {num(1)}}));
  EXPECT_EQ(run_query(data, chain(129)), kNum);
  EXPECT_EQ(run_query(data, "select A where not not A is null"), arr({{txt("n")}}));
  std::string nots = "select A where";
  for (int i = 0; i < 40; ++i) nots += " not";
  EXPECT_EQ(run_query(data, nots + " A is null"), kNum);
  // Scalar functions nest at most 32 deep in items and operands.
  const auto wrapped = [](const std::string& head, const std::string& name, int depth) {
    std::string q = head;
    for (int i = 0; i < depth; ++i) q += "upper(";
    q += name;
    q += std::string(static_cast<std::size_t>(depth), ')');
    return q;
  };
  EXPECT_EQ(run_query(data, wrapped("select ", "A", 32)), arr({{txt(wrapped("", "n", 32))}, {E}}));
  EXPECT_EQ(run_query(data, wrapped("select ", "A", 33)), kNum);
  EXPECT_EQ(run_query(data, wrapped("select A where ", "A", 32) + " is null"), data);
  EXPECT_EQ(run_query(data, wrapped("select A where ", "A", 33) + " is null"), kNum);
  // A pattern text over 4,096 bytes.
  EXPECT_EQ(run_query(data, "select A where A like '" + std::string(4096, 'x') + "'"), arr({{txt("n")}}));
  EXPECT_EQ(run_query(data, "select A where A like '" + std::string(4097, 'x') + "'"), kNum);
}

TEST(QueryRunTest, Budgets) {
  // More than 1,024 data columns, or more than 1,000,000 cells.
  EXPECT_EQ(run_query(Value::from_array(*core::Array::create(1, 1025, std::vector<Value>(1025, num(1)))), "select A"),
            kNum);
  EXPECT_EQ(run_query(Value::from_array(*core::Array::create(1, 1024, std::vector<Value>(1024, num(1)))), "select A"),
            arr({{num(1)}}));
  EXPECT_EQ(run_query(column_of(std::vector<Value>(1'000'001, num(1))), "select A"), kNum);
  // Rows times (tokens + select items + order items): 1,000,000 x 10 is
  // the row budget, 1,000,000 x 11 is over it.
  const Value million = column_of(std::vector<Value>(1'000'000, num(1)));
  EXPECT_EQ(run_query(million, "select count(A) where A > 0"), arr({{txt("count")}, {num(1'000'000)}}));
  EXPECT_EQ(run_query(million, "select count(A) where not A > 0"), kNum);

  // 4 MiB of text times 32 tokens is the token budget; 34 tokens are over it.
  const Value text = column_of({Value::text(std::string(4 * 1024 * 1024, 'a'))});
  const std::string six = "select count(A), count(A), count(A), count(A), count(A), count(A) limit 1";
  EXPECT_EQ(run_query(text, six), arr({{txt("count"), txt("count"), txt("count"), txt("count"), txt("count"), txt("count")},
                                       {num(1), num(1), num(1), num(1), num(1), num(1)}}));
  EXPECT_EQ(run_query(text, six + " offset 0"), kNum);
  // Words upper and lower: 4 MiB x 2 x 3 passes, 4 MiB x 3 x 3 does not.
  EXPECT_EQ(run_query(text, "select upper(A), lower(A)").kind(), core::ValueKind::Array);
  EXPECT_EQ(run_query(text, "select upper(A), lower(A), upper(A)"), kNum);
  // More than 16 MiB of text in the data, or in the output.
  EXPECT_EQ(run_query(column_of(std::vector<Value>(17, Value::text(std::string(1024 * 1024, 'b')))), "select count(A)"),
            kNum);
  EXPECT_EQ(run_query(text, "select A, A, A, A").kind(), core::ValueKind::Array);  // 16 MiB exactly
  EXPECT_EQ(run_query(text, "select A, A, A, A, A"), kNum);

  // 257 distinct pivot values.
  std::vector<Value> keys{txt("k")};
  for (int i = 0; i < 257; ++i) keys.push_back(num(i));
  EXPECT_EQ(run_query(column_of(keys), "select count(A) pivot A"), kNum);
  keys.pop_back();
  const Value pivoted = run_query(column_of(keys), "select count(A) pivot A");
  ASSERT_TRUE(pivoted.is_array());
  EXPECT_EQ(pivoted.array_value().cols(), 256u);
  EXPECT_EQ(*pivoted.array_value().get(0, 255), txt("255 count k"));
  EXPECT_EQ(*pivoted.array_value().get(1, 255), num(1));
}

TEST(QueryRunTest, ListLimits) {
  const Value data = arr({{txt("n")}, {num(1)}});
  EXPECT_EQ(run_query(data, std::string(32'768, ' ')), kValue);
  EXPECT_EQ(run_query(data, std::string(32'767, ' ')), data);
  std::string items = "select A";
  for (int i = 1; i < 1024; ++i) items += ",A";
  EXPECT_EQ(run_query(data, items + " limit 0").array_value().cols(), 1024u);
  EXPECT_EQ(run_query(data, items + ",A limit 0"), kNum);
  std::string order = "select A order by A";
  for (int i = 1; i < 32; ++i) order += ",A";
  EXPECT_EQ(run_query(data, order), data);
  EXPECT_EQ(run_query(data, order + ",A"), kNum);
  EXPECT_EQ(run_query(data, "select count(A) pivot A,A,A,A,A,A,A,A").kind(), core::ValueKind::Array);
  EXPECT_EQ(run_query(data, "select count(A) pivot A,A,A,A,A,A,A,A,A"), kNum);
}

}  // namespace
}  // namespace query_run_test
}  // namespace tabloom::functions

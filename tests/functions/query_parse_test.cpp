// The QUERY language up to its plan: tokens, column names, date literals,
// the clauses and their items, and the checks after the last clause.
#include <cmath>

#include "functions/internal/query_plan.h"
#include "query_test_util.h"

namespace tabloom::functions {
namespace query_parse_test {
namespace {

using namespace query_testing;
using K = QueryTokenKind;

// Tokens are compared with all their fields, so the numeric field has to be 0 for every kind
// except Number.
QueryToken word(std::string text) { return {K::Word, std::move(text), 0.0}; }
QueryToken name(std::string text) { return {K::QuotedName, std::move(text), 0.0}; }
QueryToken text(std::string text) { return {K::Text, std::move(text), 0.0}; }
QueryToken symbol(std::string text) { return {K::Symbol, std::move(text), 0.0}; }
// A number token keeps its spelling next to its value: "+2" and "2" have the same value but are
// different tokens.
QueryToken number(std::string text, double x) { return {K::Number, std::move(text), x}; }

// A token carries its content with quotes removed and escapes resolved. A doubled quote stands for
// one quote, and a backslash gives the character after it, so \n in a query is the letter n and
// not a line break.
TEST(QueryParseTest, Tokens) {
  struct Case {
    const char* query;
    std::vector<QueryToken> expected;
  };
  // A sign belongs to the digits right after it, so "A-1" is a word and the number -1, and there
  // is no subtraction. Operators take the longest match, which splits "<=>=" into "<=" and ">=". A
  // number ends where it can no longer continue, so "10offset" gives 10 and a word.
  const Case cases[] = {
      {"", {}},
      {"select A,B", {word("select"), word("A"), symbol(","), word("B")}},
      {"x_1 _y", {word("x_1"), word("_y")}},
      {"A -1", {word("A"), number("-1", -1)}},
      {"A-1", {word("A"), number("-1", -1)}},
      {"1.5e+3 .5 5. +2 1E-2",
       {number("1.5e+3", 1500), number(".5", 0.5), number("5.", 5), number("+2", 2), number("1E-2", 0.01)}},
      {"10offset", {number("10", 10), word("offset")}},
      {"'it''s' \"a\\\"b\" 'a\\nb'", {text("it's"), text("a\"b"), text("anb")}},
      {"`Col 1` `a``b`", {name("Col 1"), name("a`b")}},
      {"<=>=!=<>< >!=(*)",
       {symbol("<="), symbol(">="), symbol("!="), symbol("<>"), symbol("<"), symbol(">"), symbol("!="),
        symbol("("), symbol("*"), symbol(")")}},
      {"a!b", {word("a"), symbol("!"), word("b")}},
      {"\xE3\x80\x80"
       "A\tB\nC",
       {word("A"), word("B"), word("C")}},  // ideographic space, tab, line feed
      {"'\xC3\xA9'", {text("\xC3\xA9")}},
  };
  for (const Case& c : cases) {
    ArgResult<std::vector<QueryToken>> got = tokenize_query(c.query);
    ASSERT_TRUE(got.ok()) << c.query;
    EXPECT_EQ(got.value(), c.expected) << c.query;
  }
  struct Bad {
    std::string query;
    CellError expected;
  };
  // Malformed input gives #VALUE!, while a well-formed number too large for a double gives #NUM!.
  // The last entry is nothing but spaces and is still refused, so the length of the query is
  // limited apart from its number of tokens.
  const Bad bad[] = {
      {"'abc", CellError::Value},
      {"'abc\\", CellError::Value},
      {"`abc", CellError::Value},
      {"A - 1", CellError::Value},
      {"1e", CellError::Value},
      {"1.2.3", CellError::Value},
      {"--1", CellError::Value},
      {".", CellError::Value},
      {"A;B", CellError::Value},
      {"A # B", CellError::Value},
      {"\xC3\xA9", CellError::Value},
      {"1e309", CellError::Num},
      {std::string(32'768, ' '), CellError::Value},
  };
  for (const Bad& b : bad) {
    ArgResult<std::vector<QueryToken>> got = tokenize_query(b.query);
    ASSERT_FALSE(got.ok()) << b.query.substr(0, 40);
    // The message shows at most 40 characters, because one of these queries is 32,768 characters
    // long.
    EXPECT_EQ(got.error(), b.expected) << b.query.substr(0, 40);
  }
  // Denormal and underflowing numbers read as numbers.
  EXPECT_EQ(tokenize_query("1e-400").value().front().number, 0.0);
}

TEST(QueryParseTest, TokenCount) {
  std::string many;
  // Each turn adds two characters, so the text is 16,384 long, half the length refused in the test
  // above. The error for one more token therefore comes from the token count.
  for (int i = 0; i < 8'192; ++i) many += "a ";
  EXPECT_EQ(tokenize_query(many).value().size(), 8'192u);
  EXPECT_EQ(tokenize_query(many + "a").error(), CellError::Num);
  // White space after the last token makes no token.
  EXPECT_TRUE(tokenize_query(many + "   ").ok());
}

// There are two ways to name a column. Letters name a sheet column and are shifted by the first
// column of the data; "Col" with a number counts from 1 within the data and ignores that shift.
TEST(QueryParseTest, ColumnNames) {
  struct Case {
    const char* name;
    std::size_t columns;
    // Zero-based sheet column where the data begins. With 2 the data starts at C, so "E" (4)
    // resolves to 2 and "B" (1) lies before the data.
    std::uint32_t first;
    std::optional<std::uint32_t> expected;
  };
  // Capital letters are read in base 26: "COL" is 3 x 676 + 15 x 26 + 12 = 2430, thus index 2429,
  // and not the "Col" prefix without its number. "Col4294967296" is 2^32, which would wrap to 0 in
  // 32 bits and has to be refused.
  const Case cases[] = {
      {"A", 3, 0, 0u},
      {"C", 3, 0, 2u},
      {"D", 3, 0, std::nullopt},
      {"C", 3, 2, 0u},
      {"E", 3, 2, 2u},
      {"B", 3, 2, std::nullopt},
      {"AA", 30, 0, 26u},
      {"AB", 3, 27, 0u},
      {"Col1", 3, 5, 0u},
      {"Col3", 3, 0, 2u},
      {"Col4", 3, 0, std::nullopt},
      {"Col0", 3, 0, std::nullopt},
      {"Col+2", 3, 0, 1u},
      {"Col02", 3, 0, 1u},
      {"Col", 3, 0, std::nullopt},
      {"Colx", 3, 0, std::nullopt},
      {"Col4294967296", 3, 0, std::nullopt},
      {"COL", 3000, 0, 2429u},
      {"a", 3, 0, std::nullopt},
      {"Ab", 3, 0, std::nullopt},
      {"", 3, 0, std::nullopt},
      {"A1", 3, 0, std::nullopt},
      {"ZZZZZZZZ", 3, 0, std::nullopt},  // 26^8 overflows 32 bits
  };
  for (const Case& c : cases) {
    ArgResult<std::uint32_t> got = resolve_column_name(c.name, c.columns, c.first);
    if (c.expected) {
      ASSERT_TRUE(got.ok()) << c.name;
      EXPECT_EQ(got.value(), *c.expected) << c.name;
    } else {
      ASSERT_FALSE(got.ok()) << c.name;
      EXPECT_EQ(got.error(), CellError::Value) << c.name;
    }
  }
}

// A literal becomes a serial number of days, with the time as the fraction of a day. Fields need
// their exact width, so "2024-1-31" and "1:00:00" are refused.
TEST(QueryParseTest, DateLiterals) {
  struct Case {
    const char* keyword;
    const char* text;
    bool date_1904;
    std::optional<double> expected;
  };
  // Milliseconds in a day. Dividing by it gives the expected fraction, such as 250 / 86,400,000
  // for a quarter of a second.
  const double ms = 86'400'000.0;
  // Serial 60 has no literal: 1900-03-01 is 61 and 1900-02-29 is refused. Dates before the start
  // of the chosen system are refused as well, so 1903-12-31 fails under 1904. Seconds take one to
  // three decimals, and exactly one space separates date and time.
  const Case cases[] = {
      {"date", "2024-01-31", false, 45322.0},
      {"date", "1900-01-01", false, 1.0},
      {"date", "1900-03-01", false, 61.0},
      {"date", "1904-01-01", true, 0.0},
      {"date", "1903-12-31", true, std::nullopt},
      {"date", "1899-12-31", false, std::nullopt},
      {"date", "2024-02-29", false, 45351.0},
      {"date", "2023-02-29", false, std::nullopt},
      {"date", "2024-02-30", false, std::nullopt},
      {"date", "1900-02-29", false, std::nullopt},
      {"date", "2024-13-01", false, std::nullopt},
      {"date", "2024-00-10", false, std::nullopt},
      {"date", "2024-01-00", false, std::nullopt},
      {"date", "2024-1-31", false, std::nullopt},
      {"date", "24-01-31", false, std::nullopt},
      {"date", "2024-01-31-1", false, std::nullopt},
      {"date", "2024/01/31", false, std::nullopt},
      {"timeofday", "23:59:59.5", false, 86'399'500.0 / ms},
      {"timeofday", "12:00:00", false, 0.5},
      {"timeofday", "00:00:00.25", false, 250.0 / ms},
      {"timeofday", "00:00:00.125", false, 125.0 / ms},
      {"timeofday", "00:00:00.1250", false, std::nullopt},
      {"timeofday", "00:00:00.", false, std::nullopt},
      {"timeofday", "24:00:00", false, std::nullopt},
      {"timeofday", "12:60:00", false, std::nullopt},
      {"timeofday", "12:00:60", false, std::nullopt},
      {"timeofday", "12:00", false, std::nullopt},
      {"timeofday", "1:00:00", false, std::nullopt},
      {"datetime", "2024-01-31 12:00:00", false, 45322.5},
      {"timestamp", "2024-01-31 06:00:00", false, 45322.25},
      {"datetime", "2024-01-31", false, std::nullopt},
      {"datetime", "2024-01-31  12:00:00", false, std::nullopt},
  };
  for (const Case& c : cases) {
    ArgResult<double> got = parse_date_literal(c.keyword, c.text, c.date_1904);
    if (c.expected) {
      ASSERT_TRUE(got.ok()) << c.keyword << " " << c.text;
      // Compares with a small tolerance, since most fractions of a day have no exact binary form
      // and two ways of computing them may differ in the last bits.
      EXPECT_DOUBLE_EQ(got.value(), *c.expected) << c.keyword << " " << c.text;
    } else {
      ASSERT_FALSE(got.ok()) << c.keyword << " " << c.text;
      EXPECT_EQ(got.error(), CellError::Value) << c.keyword << " " << c.text;
    }
  }
}

// Runs both stages and passes a tokenizer error on as the result, so a test can state the expected
// error without knowing which stage raises it. By default the data has four columns, A to D.
ArgResult<QueryPlan> plan_of(std::string_view query, std::size_t columns = 4, std::uint32_t first = 0) {
  ArgResult<std::vector<QueryToken>> tokens = tokenize_query(query);
  if (!tokens.ok()) return tokens.error();
  return parse_query(tokens.value(), QueryParseInput{columns, first, false});
}

// The expected form of a bare column. Fields that are not set here keep their defaults, so
// comparing with it also checks that the parser added neither an aggregate nor a function.
QueryItem column_item(std::uint32_t c) {
  QueryItem item;
  item.column = c;
  return item;
}

// The expected form of an aggregate over a plain column, such as sum(C) with column 2.
QueryItem aggregate_item(QueryAggregate a, std::uint32_t c) {
  QueryItem item;
  item.is_aggregate_base = true;
  item.aggregate = a;
  item.column = c;
  return item;
}

// The query names each clause once and in the order the parser demands, and it mixes upper and
// lower case to show that keywords and function names ignore it.
TEST(QueryParseTest, PlanOfEveryClause) {
  ArgResult<QueryPlan> parsed = plan_of(
      "SELECT year(B), Sum(C) WHERE B IS NOT NULL GROUP BY year(B) PIVOT A ORDER BY sum(C) DESC, year(B) ASC "
      "LIMIT 10 OFFSET 2 LABEL sum(C) 'Total', SUM(C) 'Sum' FORMAT C '0.0', B 'yyyy-MM-dd' OPTIONS "
      "NO_FORMAT");
  ASSERT_TRUE(parsed.ok());
  const QueryPlan& plan = parsed.value();
  QueryItem year_b = column_item(1);
  // year(B) is a single item, column 1 with a function around it, and not an item that refers to
  // another one.
  year_b.functions = {QueryFunction::Year};
  const QueryItem sum_c = aggregate_item(QueryAggregate::Sum, 2);
  EXPECT_EQ(plan.select, (std::vector<QueryItem>{year_b, sum_c}));
  ASSERT_TRUE(plan.where.has_value());
  // "is not null" makes one node, the null test with its negated flag set, and no separate "not"
  // node. This matters for the limits on predicates and depth.
  EXPECT_EQ(plan.where->nodes.size(), 1u);
  EXPECT_EQ(plan.where->nodes[0].kind, QueryConditionNode::Kind::IsNull);
  EXPECT_TRUE(plan.where->nodes[0].negated);
  EXPECT_EQ(plan.group_by, std::vector<QueryItem>{year_b});
  EXPECT_EQ(plan.pivot, std::vector<QueryItem>{column_item(0)});
  ASSERT_EQ(plan.order.size(), 2u);
  // Items are compared by what they mean, so the "sum(C)" written here equals the "Sum(C)" of the
  // select clause.
  EXPECT_EQ(plan.order[0].item, sum_c);
  EXPECT_TRUE(plan.order[0].descending);
  EXPECT_FALSE(plan.order[1].descending);
  EXPECT_EQ(plan.limit, 10);
  EXPECT_EQ(plan.offset, 2);
  // The later label of an equal item replaces the earlier one.
  ASSERT_EQ(plan.labels.size(), 1u);
  EXPECT_EQ(plan.labels[0].second, "Sum");
  ASSERT_EQ(plan.formats.size(), 2u);
  // B itself is not selected, only year(B), yet its format is kept. Labels are stricter: a label
  // for a column that is not selected is an error.
  EXPECT_EQ(plan.formats[1].item, column_item(1));
  EXPECT_EQ(plan.formats[1].pattern, "yyyy-MM-dd");
  EXPECT_TRUE(plan.no_format);
  EXPECT_TRUE(plan.grouped);
}

TEST(QueryParseTest, DefaultsAndStar) {
  // An empty query and a bare star must lead to the same plan: all columns in order, no condition
  // and no grouping.
  for (const char* query : {"", "select *"}) {
    ArgResult<QueryPlan> parsed = plan_of(query, 3);
    ASSERT_TRUE(parsed.ok()) << query;
    EXPECT_EQ(parsed.value().select,
              (std::vector<QueryItem>{column_item(0), column_item(1), column_item(2)}));
    // The default limit is also the highest one that can be written, as "limit 1000001" is
    // refused.
    EXPECT_EQ(parsed.value().limit, 1'000'000);
    EXPECT_EQ(parsed.value().offset, 0);
    EXPECT_FALSE(parsed.value().grouped);
    EXPECT_FALSE(parsed.value().where.has_value());
  }
  // Keywords ignore case, names do not; C and Col3 are the same item.
  EXPECT_EQ(plan_of("select C label Col3 'x'").value().labels.size(), 1u);
  EXPECT_EQ(plan_of("select C where D > 3").value().select, plan_of("SELECT C WHERE D > 3").value().select);
  // A function or aggregate name without "(" is a column name when written in capitals.
  EXPECT_EQ(plan_of("select UPPER", 10'000'000).value().select,
            std::vector<QueryItem>{column_item(9'888'675)});
  // SUM as a column is 19 x 676 + 21 x 26 + 13 = 13,403, thus index 13,402. The ten million
  // columns are there so that such long names fall inside the data.
  EXPECT_EQ(plan_of("select SUM", 10'000'000).value().select, std::vector<QueryItem>{column_item(13'402)});
  // In lower case and without a parenthesis the word is neither a call nor a column name, so it is
  // refused.
  EXPECT_EQ(plan_of("select upper", 10'000'000).error(), CellError::Value);
  // A date pattern passes its trial on the sample 1.234567.
  EXPECT_TRUE(plan_of("format A 'yyyy-MM-dd'").ok());
}

TEST(QueryParseTest, Grouping) {
  struct Case {
    const char* query;
    // Tells three outcomes apart: a plan with grouping, a plan without it, and a refusal.
    std::optional<bool> grouped;  // none: #VALUE!
  };
  // In a grouped query an item must be an aggregate, a grouped item, or a function of a grouped
  // item, so that it has one value per group. Grouping by B fixes year(B), but grouping by year(B)
  // leaves B open. An aggregate alone also groups, with or without a function around it.
  // Aggregates cannot serve as group or pivot keys, and one column cannot be both.
  const Case cases[] = {
      {"select count(C) group by B", true},
      {"select B, count(C) group by B", true},
      {"select A, count(C) group by B", std::nullopt},
      {"select year(B), sum(C) group by year(B)", true},
      {"select month(year(B)), sum(C) group by year(B)", true},
      {"select year(B), sum(C) group by B", true},
      {"select B, sum(C) group by year(B)", std::nullopt},
      {"select upper(max(A))", true},
      {"select sum(C) order by B", std::nullopt},
      {"select B order by count(A)", std::nullopt},
      {"select B group by B order by count(A)", true},
      {"select A group by A pivot A", std::nullopt},
      {"select A group by A pivot B", true},
      {"select A group by year(B) pivot B", std::nullopt},
      {"select A pivot B", std::nullopt},
      {"select count(A) pivot B", true},
      {"select A group by sum(C)", std::nullopt},
      {"select A pivot year(max(C))", std::nullopt},
      {"select A order by B", false},
  };
  for (const Case& c : cases) {
    ArgResult<QueryPlan> parsed = plan_of(c.query);
    // Tests whether an expectation is present, not whether it is true: a plan that must parse
    // without grouping also takes this branch.
    if (c.grouped) {
      ASSERT_TRUE(parsed.ok()) << c.query;
      EXPECT_EQ(parsed.value().grouped, *c.grouped) << c.query;
    } else {
      ASSERT_FALSE(parsed.ok()) << c.query;
      EXPECT_EQ(parsed.error(), CellError::Value) << c.query;
    }
  }
}

TEST(QueryParseTest, Errors) {
  struct Case {
    std::string query;
    CellError expected;
  };
  // Clauses have a fixed order and appear at most once, so "limit 1 where A = 1" and a second
  // "limit" fail. A function may enclose an aggregate but not the reverse, hence sum(upper(A)) is
  // refused. The four backslashes are two in the query and one in the pattern, a back-reference.
  // The nested repeats ask for 100 x 100 x 100 copies, which is too much to compile and gives
  // #VALUE!, whereas a pattern over 4,096 bytes gives #NUM!.
  const Case cases[] = {
      {"select", CellError::Value},
      {"select a", CellError::Value},
      {"select A,", CellError::Value},
      {"select A B", CellError::Value},
      {"select * , A", CellError::Value},
      {"select 'A'", CellError::Value},
      {"select upper", CellError::Value},
      {"select upper(A", CellError::Value},
      {"select sum(A", CellError::Value},
      {"select sum(upper(A))", CellError::Value},
      {"select count(*)", CellError::Value},
      {"select `x`", CellError::Value},
      {"where", CellError::Value},
      {"where A", CellError::Value},
      {"where A is", CellError::Value},
      {"where A is not", CellError::Value},
      {"where A = ", CellError::Value},
      {"where A = (", CellError::Value},
      {"where (A = 1", CellError::Value},
      {"where A starts 'x'", CellError::Value},
      {"where A starts with B", CellError::Value},
      {"where A contains 1", CellError::Value},
      {"where A like", CellError::Value},
      {"where A between 1", CellError::Value},
      {"where A ! 1", CellError::Value},
      {"where A = date 1", CellError::Value},
      {"where A = date '2024-02-30'", CellError::Value},
      {"where A = upper('x'", CellError::Value},
      {"where A matches '(?P<n>'", CellError::Value},
      {"where A matches '\\\\1'", CellError::Value},
      {"where A = 1 and", CellError::Value},
      {"group A", CellError::Value},
      {"order A", CellError::Value},
      {"order by", CellError::Value},
      {"limit", CellError::Value},
      {"limit 'x'", CellError::Value},
      {"limit 1.5", CellError::Value},
      {"limit -1", CellError::Value},
      {"limit 1000001", CellError::Value},
      {"offset 1e7", CellError::Value},
      {"label A", CellError::Value},
      {"label A x", CellError::Value},
      {"select A label B 'x'", CellError::Value},
      {"format A", CellError::Value},
      {"format sum(A) '0'", CellError::Value},
      {"format A 7", CellError::Value},
      {"options", CellError::Value},
      {"options none", CellError::Value},
      {"limit 1 where A = 1", CellError::Value},
      {"select A select B", CellError::Value},
      {"select A limit 1 limit 2", CellError::Value},
      {"options no_format no_format", CellError::Value},
      {"select A)", CellError::Value},
      // Format patterns are tried on their samples at once.
      {"format A '0.0000000'", CellError::Value},
      {"format A 'yes:'", CellError::Value},
      {"format A '0;(1)'", CellError::Value},
      {"format A 'yyyy'", CellError::Value},
      // Limits.
      {"where A like '" + std::string(4'097, '%') + "'", CellError::Num},
      {"where A matches '(((a{100}){100}){100})'", CellError::Value},
  };
  for (const Case& c : cases) {
    ArgResult<QueryPlan> parsed = plan_of(c.query);
    // Shortened because the query with the overlong pattern would flood the output.
    ASSERT_FALSE(parsed.ok()) << c.query.substr(0, 60);
    EXPECT_EQ(parsed.error(), c.expected) << c.query.substr(0, 60);
  }
}

// These parentheses stand inside a quoted text, so the where clause's own nesting limit of ten
// does not apply to them.
TEST(QueryParseTest, DeepGroupsInAPatternAreTheEnginesToBound) {
  // Within the 4,096-byte pattern limit, 2,000 nested groups compile.
  EXPECT_TRUE(plan_of("where A matches '" + std::string(2'000, '(') + std::string(2'000, ')') + "'").ok());
}

// Both bounds, 0 and 1,000,000, are accepted themselves. What counts is the value and not the
// spelling: 1e3 and 3.0 are whole numbers and pass, while 1.5 is refused.
TEST(QueryParseTest, LimitAndOffsetBounds) {
  EXPECT_EQ(plan_of("limit 1000000").value().limit, 1'000'000);
  EXPECT_EQ(plan_of("limit 0").value().limit, 0);
  EXPECT_EQ(plan_of("limit 1e3").value().limit, 1'000);
  EXPECT_EQ(plan_of("offset 3.0").value().offset, 3);
}

TEST(QueryParseTest, NestingDepth) {
  // Ten levels of parentheses in the where clause pass, eleven give #NUM!.
  const auto nested = [](int levels) {
    // Two levels give "where ((A = 1))", so the depth grows while the number of predicates stays
    // at one.
    return "where " + std::string(static_cast<std::size_t>(levels), '(') + "A = 1" +
           std::string(static_cast<std::size_t>(levels), ')');
  };
  EXPECT_TRUE(plan_of(nested(10)).ok());
  EXPECT_EQ(plan_of(nested(11)).error(), CellError::Num);
  // Thirty "not" put the innermost predicate at depth 32; thirty-one at 33.
  const auto nots = [](int count) {
    std::string q = "where";
    // Two turns give "where not not A is null". Each "not" adds a level of depth without any
    // parenthesis, so this reaches a different limit from the one above.
    for (int i = 0; i < count; ++i) q += " not";
    return q + " A is null";
  };
  EXPECT_TRUE(plan_of(nots(30)).ok());
  EXPECT_EQ(plan_of(nots(31)).error(), CellError::Num);
  // 128 predicates joined by "and" pass, 129 give #NUM!; "not" counts as one.
  std::string chain = "where A = 1";
  // Starts at 1 because the text already contains one predicate, which makes 128 after the loop.
  for (int i = 1; i < 128; ++i) chain += " and A = 1";
  EXPECT_TRUE(plan_of(chain).ok());
  EXPECT_EQ(plan_of(chain + " and A = 1").error(), CellError::Num);
  // Position 6 is just behind "where ", so this inserts "not " before the first predicate: 128
  // predicates and one "not" make 129. The call changes the chain itself and therefore comes after
  // the checks that need it as it was.
  EXPECT_EQ(plan_of(chain.replace(6, 0, "not ")).error(), CellError::Num);
}

}  // namespace
}  // namespace query_parse_test
}  // namespace tabloom::functions

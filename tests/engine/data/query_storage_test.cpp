// Saved local query storage: the name rule, the definition limits, the
// 8192-byte limit of the stored text with the size tested before the name,
// quotation marks doubled and undone, and names stored by other means
// (invalid formulas, another prefix case, sheet scope) listed and loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data_test_util.h"
#include "engine/data/query/internal/query.h"

namespace tabloom::engine {
namespace query_storage_test {
namespace {

using namespace test_util;
using model::local_query::Definition;
using model::local_query::Step;
using model::local_query::StepOp;

// The smallest useful definition: no steps, and column B left free between the source and the
// output so that the two cannot overlap.
Definition small_definition() {
  Definition d;
  d.source_sheet = "Sheet1";
  d.range = "A1:A2";
  d.destination_sheet = "Sheet1";
  d.at = "C1";
  return d;
}

// The message alone, without the "invalid parameters for `data.query`: " that `text()` puts in
// front of it.
std::string message(const CommandError& e) { return e.message(); }

// The column may be left out for steps that act on whole rows, such as `RemoveBlankRows`.
Step step_of(StepOp op, std::string column = {}) {
  Step s;
  s.op = op;
  s.column = std::move(column);
  return s;
}

TEST(SavedQueryName, Rule) {
  const std::string refused = "Use a query name of 1\u201364 letters, digits or underscores";
  EXPECT_EQ(saved_query_name("Sales_2024").value(), "_yxo_query_Sales_2024");
  // 64 characters is the longest name accepted; the list below has the same name with one more.
  EXPECT_EQ(saved_query_name(std::string(64, 'a')).value(), "_yxo_query_" + std::string(64, 'a'));
  // One name for each way to break the rule: a hyphen, a space, a letter outside ASCII, no
  // characters at all, and 65 characters.
  for (const std::string& bad : {std::string("Sales-2024"), std::string("Sales 2024"), std::string("Ums\u00e4tze"),
                                 std::string(), std::string(65, 'a')}) {
    const CommandResult<std::string> r = saved_query_name(bad);
    ASSERT_FALSE(r.ok()) << bad;
    EXPECT_EQ(r.error().text(), "invalid parameters for `data.query`: " + refused) << bad;
  }
}

TEST(SavedQueryEncoding, SizeLimitComesBeforeTheName) {
  Definition d = small_definition();
  d.steps.push_back(step_of(StepOp::Rename, "x"));
  // Measures the stored text while `to` is still empty. The letter 'a' needs no escape in JSON and
  // no doubling, so each one added later makes the formula exactly one byte longer.
  const std::size_t base = encode_saved_query("Q", d).value().formula.size();
  // Fills the formula up to the limit: if the base were 200 bytes, 7992 letters would make 8192.
  // That length is still accepted.
  d.steps[0].to = std::string(kMaxStoredQueryFormulaBytes - base, 'a');
  EXPECT_EQ(encode_saved_query("Q", d).value().formula.size(), kMaxStoredQueryFormulaBytes);
  // One byte more is refused, so the limit itself is the last size that passes.
  d.steps[0].to += 'a';
  EXPECT_EQ(message(encode_saved_query("Q", d).error()), "The saved query exceeds the 8192-byte definition limit");
  // The name is wrong as well, because of its space, yet the size is what gets reported. Testing
  // the name first would change this message.
  EXPECT_EQ(message(encode_saved_query("bad name", d).error()),
            "The saved query exceeds the 8192-byte definition limit");
}

TEST(SavedQueryEncoding, DefinitionLimits) {
  Definition d = small_definition();
  // 65 steps are one too many; after the `pop_back` below, 64 pass.
  d.steps.assign(65, step_of(StepOp::RemoveBlankRows));
  EXPECT_EQ(message(parse_query_definition(d.to_json_value()).error()), "The query exceeds its definition limits");
  d.steps.pop_back();
  EXPECT_TRUE(parse_query_definition(d.to_json_value()).ok());
  // The step count is back within its limit, so only the sheet name of 129 bytes can cause this
  // refusal.
  d.source_sheet = std::string(129, 's');
  EXPECT_EQ(message(parse_query_definition(d.to_json_value()).error()), "The query exceeds its definition limits");
  // The source name goes back to the longest length allowed, which leaves the destination name as
  // the only one over the limit.
  d.source_sheet = std::string(128, 's');
  d.destination_sheet = std::string(129, 's');
  EXPECT_EQ(message(parse_query_definition(d.to_json_value()).error()), "The query exceeds its definition limits");
}

class StoredQueryTest : public data_test::DataTest {
 protected:
  // Adds the name straight to the workbook, past the name rule, the encoding and the size limit,
  // so a test can store what `data.saveQuery` would refuse. It does not look for an existing name.
  void add_name(std::string name, std::string formula, std::optional<std::uint64_t> scope = std::nullopt) {
    prepare([&](model::Workbook& w, model::Sheet&) {
      model::DefinedName n;
      n.name = std::move(name);
      n.formula = std::move(formula);
      n.scope = scope;
      n.hidden = true;
      w.names.push_back(std::move(n));
    });
  }
  // Gives either the definition as JSON or "error: " and the bare message, without the command
  // prefix that `run` would show.
  std::string load(std::string_view name) {
    CommandResult<Definition> d = load_saved_query(engine, name);
    return d.ok() ? d.value().write_json() : "error: " + d.error().message();
  }
};

TEST_F(StoredQueryTest, QuotationMarksAreDoubledAndUndone) {
  Definition d = small_definition();
  core::json::JsonValue quoted(std::string("say \"hi\""));
  d.steps.push_back(step_of(StepOp::Filter, "A"));
  d.steps.back().value = quoted;
  CommandResult<model::DefinedName> encoded = encode_saved_query("Q", d);
  ASSERT_TRUE(encoded.ok());
  // Two layers of quoting meet here. JSON writes the value as `"say \"hi\""`, and the formula,
  // itself a quoted text, then doubles each quotation mark, so `\"` becomes `\""` and the closing
  // pair `\""` becomes `\""""`.
  EXPECT_NE(encoded.value().formula.find(R"(""say \""hi\"""")"), std::string::npos) << encoded.value().formula;
  // Puts the encoded name into the workbook without the command, so the test covers only encoding,
  // storing and loading.
  prepare([&](model::Workbook& w, model::Sheet&) { replace_saved_query(w, encoded.value()); });
  EXPECT_EQ(load("Q"), d.write_json());
}

TEST_F(StoredQueryTest, NamesStoredByOtherMeans) {
  // A cell reference instead of a quoted text. It is listed like the others and fails only when it
  // is loaded.
  add_name("_yxo_query_x", "=A1");
  // The prefix is matched with its letter case, so this name counts as no saved query: the list
  // leaves it out and loading "y" finds nothing.
  add_name("_YXO_QUERY_y", "\"{}\"");
  // Scoped to the first sheet and without a "steps" member. It is found all the same, and the
  // missing steps load as an empty list.
  add_name("_yxo_query_s", "\"" + std::string(R"({""sourceSheet"":""Sheet1"",""range"":""A1"",""destinationSheet"":""Sheet1"",""at"":""B1""})") + "\"", 0);
  // A single quotation mark is both the first and the last character, so looking at the two ends
  // is not enough to know a quoted text. It must come out as invalid.
  add_name("_yxo_query_q", "\"");
  // One space more than 16384. Spaces are no definition either, so the answer "too large" shows
  // that the size is tested before the content is parsed.
  add_name("_yxo_query_big", "\"" + std::string(16'385, ' ') + "\"");
  // The list follows the order of storage and does not check whether an entry can be loaded.
  EXPECT_EQ(run("data.listQueries", "{}"), R"(["x","s","q","big"])");
  EXPECT_EQ(load("x"), "error: Invalid saved query");
  EXPECT_EQ(load("q"), "error: Invalid saved query");
  EXPECT_EQ(load("big"), "error: The saved query is too large");
  EXPECT_EQ(load("y"), "error: No such saved query");
  EXPECT_EQ(load("s"), R"({"sourceSheet":"Sheet1","range":"A1","destinationSheet":"Sheet1","at":"B1","steps":[]})");
}

TEST_F(StoredQueryTest, RecordedBlockMustStartAtTheAnchor) {
  column("A1", {"Head", "1"});
  // The quotation marks are doubled by hand because this piece goes inside a quoted formula; the
  // braces and the outer marks are added for each name below.
  const std::string head = R"(""sourceSheet"":""Sheet1"",""range"":""A1:A2"",""destinationSheet"":""Sheet1"",""at"":""C1"")";
  // The right size for the output, but it starts at D1 while the definition writes at C1. A
  // refresh must not treat cells away from its anchor as its own output.
  add_name("_yxo_query_moved", "\"{" + head + R"(,""outputRange"":""D1:D2""})" + "\"");
  // Not a range at all, so it gets a message of its own.
  add_name("_yxo_query_junk", "\"{" + head + R"(,""outputRange"":""D1:""})" + "\"");
  // Starts at C1 as it should, but covers two whole columns, over two million cells, and is
  // refused for its extent.
  add_name("_yxo_query_huge", "\"{" + head + R"(,""outputRange"":""C:D""})" + "\"");
  EXPECT_EQ(run("data.refreshQuery", R"({"name":"moved"})"),
            "error: invalid parameters for `data.query`: The saved query output range exceeds its limits");
  EXPECT_EQ(run("data.refreshQuery", R"({"name":"junk"})"),
            "error: invalid parameters for `data.query`: Invalid saved query output range");
  EXPECT_EQ(run("data.refreshQuery", R"({"name":"huge"})"),
            "error: invalid parameters for `data.query`: The saved query output range exceeds its limits");
  // `shown` puts "|" between the cells, so a lone "|" means two cells that show nothing.
  EXPECT_EQ(shown("C1:C2"), "|");
  // `inputs` gives "-" for each of the two cells, so the refused refreshes wrote nothing, not even
  // a part of the block.
  EXPECT_EQ(inputs("C1:C2"), "-|-");
}

TEST_F(StoredQueryTest, RefreshReportsTheSizeLimitOfTheRecordedBlock) {
  column("A1", {"Head", "1"});
  Definition d = small_definition();
  d.at = "C1";
  d.steps.push_back(step_of(StepOp::Filter, "Head"));
  d.steps.back().comparison = model::local_query::Comparison::Ne;
  d.steps.back().value = core::json::JsonValue(std::string());
  // Measured with an empty filter value, so that the length of the value can be worked out from
  // what is left.
  const std::size_t base = encode_saved_query("Q", d).value().formula.size();
  // Just under the limit when saved; the output range a refresh records passes it.
  d.steps.back().value = core::json::JsonValue(std::string(kMaxStoredQueryFormulaBytes - base - 2, 'x'));
  // The parameters are built as a JSON value, which saves pasting a definition of several thousand
  // bytes into a text.
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set("name", "Q");
  params.set("definition", d.to_json_value());
  ASSERT_TRUE(dispatch_command(engine, "data.saveQuery", params).ok());
  // Kept to compare with the workbook after the refusal. The size is known only once the output
  // range is, and by then no changed workbook may have been put into the document.
  const WorkbookRef before = doc().workbook;
  EXPECT_EQ(run("data.refreshQuery", R"({"name":"Q"})"),
            "error: invalid parameters for `data.query`: The saved query exceeds the 8192-byte definition limit");
  EXPECT_EQ(doc().workbook, before);
}

}  // namespace
}  // namespace query_storage_test
}  // namespace tabloom::engine

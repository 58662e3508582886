// data.validation through the executor: the stored first formula of list
// rules, the words read for kind, operator and alert style, new rules
// carving older ones (whose formulas follow their anchor), and clearing.
// The dialog request is in validation.cases.
#include <gtest/gtest.h>

#include <string>

#include "data_test_util.h"
#include "engine/data/internal/validation_rules.h"
#include "engine/data/validation_check.h"
#include "engine/engine.h"
#include "model/validation.h"

namespace tabloom::engine::data_test {
namespace {

using test_util::rng;

class ValidationTest : public DataTest {
 protected:
  // Looks the list up afresh on every call, since a command run in between can change the rules or
  // the workbook that holds them.
  const std::vector<model::Validation>& rules() { return sheet().validations; }
  // Keeps the stored order of the ranges, which the tests on carving depend on.
  std::string ranges(const model::Validation& rule) {
    std::string out;
    for (const core::RangeRef& r : rule.ranges) out += (out.empty() ? "" : ",") + r.to_a1();
    return out;
  }
  // Sends the source as a JSON value, so quotation marks in it need no escaping. Every call uses
  // A1, where the new rule takes over from the one before, and the new rule is read from the end
  // of the list.
  std::string f1_of(std::string_view formula1) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("range", "A1");
    p.set("type", "list");
    p.set("formula1", std::string(formula1));
    EXPECT_EQ(core::json::to_string(dispatch_command(engine, "data.validation", p).value()), "null");
    return rules().back().f1;
  }
};

TEST_F(ValidationTest, ListSourcesAreFormulasNamesOrLiteralItems) {
  // One defined name has to exist, because whether a bare word is a name or a list item depends on
  // the workbook.
  prepare([](model::Workbook& w, model::Sheet&) {
    model::DefinedName name;
    name.name = "Fruits";
    name.formula = "Sheet1!$A$1:$A$3";
    w.names.push_back(name);
  });
  EXPECT_EQ(f1_of("Yes,No"), "\"Yes,No\"");
  // The spaces around the source and the equals sign are taken off; what is left is stored as a
  // formula without quotation marks.
  EXPECT_EQ(f1_of(" =$A$1:$A$5 "), "$A$1:$A$5");
  EXPECT_EQ(f1_of("Fruits"), "Fruits");
  // The same form as "Fruits", but no such name is defined, so the word becomes a list with one
  // item. The equals sign in the next call makes it a formula even without a definition.
  EXPECT_EQ(f1_of("Veggies"), "\"Veggies\"");
  EXPECT_EQ(f1_of("=Veggies"), "Veggies");
  // A source that already has its quotation marks is not quoted a second time; only the space
  // after it goes.
  EXPECT_EQ(f1_of("\"a,b\" "), "\"a,b\"");
  // Marks inside a literal list are doubled before the outer pair is added, as a text in a formula
  // requires.
  EXPECT_EQ(f1_of("say \"hi\",bye"), "\"say \"\"hi\"\",bye\"");
  // Both equals signs in "==5" are removed, and the second formula is treated in the same way as
  // the first.
  run("data.validation", R"({"range":"B1","type":"whole","formula1":"==5","formula2":"=10"})");
  EXPECT_EQ(rules().back().f1, "5");
  EXPECT_EQ(rules().back().f2, "10");
}

TEST_F(ValidationTest, WordsForKindOperatorAndAlertStyle) {
  // An unknown operator is not refused but read as `Between`, while "greaterThan" and "greater"
  // both give `Greater`. A missing alert style becomes `Stop`.
  const struct {
    std::string_view params;
    model::ValidationKind kind;
    model::CfOperator op;
    model::ErrorStyle style;
  } cases[] = {
      {R"("type":"any")", model::ValidationKind::Any, model::CfOperator::Between, model::ErrorStyle::Stop},
      {R"("type":"any","operator":"foo","errorStyle":"STOP")", model::ValidationKind::Any,
       model::CfOperator::Between, model::ErrorStyle::Stop},
      {R"("type":"decimal","operator":"greaterThan","errorStyle":"warning")", model::ValidationKind::Decimal,
       model::CfOperator::Greater, model::ErrorStyle::Warning},
      {R"("type":"textLength","operator":"lessOrEqual","errorStyle":"information")",
       model::ValidationKind::TextLength, model::CfOperator::LessOrEqual, model::ErrorStyle::Information},
      {R"("type":"date","operator":"greater")", model::ValidationKind::Date, model::CfOperator::Greater,
       model::ErrorStyle::Stop},
  };
  for (const auto& c : cases) {
    // The same cell each time, so each rule replaces the last and the count stays at one.
    ASSERT_EQ(run("data.validation", R"({"range":"C3",)" + std::string(c.params) + "}"), "null") << c.params;
    ASSERT_EQ(rules().size(), 1u) << c.params;
    EXPECT_EQ(rules()[0].kind, c.kind) << c.params;
    EXPECT_EQ(rules()[0].op, c.op) << c.params;
    EXPECT_EQ(rules()[0].error_style, c.style) << c.params;
    // None of the cases sends these three settings, so this checks that they are on by default.
    EXPECT_TRUE(rules()[0].show_input && rules()[0].show_error && rules()[0].allow_blank);
  }
  // A kind the rules do not know is refused, not stored as "any value".
  for (std::string_view type : {"foo", "wholes", "Whole"}) {
    EXPECT_EQ(run("data.validation", R"({"range":"D4","type":")" + std::string(type) + R"("})"),
              "error: invalid parameters for `data.validation`: `type` must be one of any, whole, decimal, list, date, "
              "time, textLength, custom")
        << type;
  }
  // Still only the rule on C3: the refused calls left nothing behind on D4.
  EXPECT_EQ(rules().size(), 1u);
}

TEST_F(ValidationTest, NewRulesCarveOlderOnesAndMoveTheirFormulas) {
  run("data.validation", R"({"range":"A1:A10","type":"custom","formula1":"B1>0"})");
  run("data.validation", R"({"range":"A1:A3","type":"whole","formula1":"1"})");
  ASSERT_EQ(rules().size(), 2u);
  EXPECT_EQ(ranges(rules()[0]), "A4:A10");
  // The first cell of the older rule moves from A1 to A4, three rows down, and its formula moves
  // with it from B1 to B4. Left as it was, A4 would be judged by B1 and every later cell by a row
  // three too high.
  EXPECT_EQ(rules()[0].f1, "B4>0");
  EXPECT_EQ(ranges(rules()[1]), "A1:A3");
  run("data.validation", R"({"range":"D1:F3","type":"custom","formula1":"D1>0"})");
  // A rule of kind "any" also cuts into older rules and is stored as a rule itself, which makes
  // four in all.
  run("data.validation", R"({"range":"E2","type":"any"})");
  // Cutting the middle cell out of a block leaves the full row above, the full row below, and then
  // the pieces to the left and right. The first cell is still D1, so the formula stays as it is.
  EXPECT_EQ(ranges(rules()[2]), "D1:F1,D3:F3,D2,F2");
  EXPECT_EQ(rules()[2].f1, "D1>0");
  EXPECT_EQ(run("data.validation", R"({"range":"A1:A3","clear":true})"), "null");
  // Clearing removes the rule on A1:A3 and adds none in its place, so four become three.
  EXPECT_EQ(rules().size(), 3u);
  EXPECT_EQ(ranges(rules()[0]), "A4:A10");
  // Clearing cells without a rule is accepted and changes nothing.
  EXPECT_EQ(run("data.validation", R"({"range":"H1:H3","clear":true})"), "null");
  EXPECT_EQ(rules().size(), 3u);
}

TEST(ValidationAnchor, SmallestStartByRowThenColumn) {
  EXPECT_EQ(ranges_anchor(std::vector<core::RangeRef>{}), std::nullopt);
  // The row decides before the column, so E1 comes ahead of A2. The result is the start of one of
  // the ranges and not the corner A1 of a box around them all.
  const std::vector<core::RangeRef> ranges{rng("C2:D4"), rng("E1"), rng("A2")};
  EXPECT_EQ(ranges_anchor(ranges), test_util::at("E1"));
}

}  // namespace
}  // namespace tabloom::engine::data_test

namespace tabloom::engine::data_test {
namespace {

class ValidationCheckTest : public DataTest {
 protected:
  // Sends the input as if typed into the cell, without storing it, and gives the answer or the
  // refusal as text.
  std::string check(std::string_view cell, std::string_view input) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("cell", std::string(cell));
    p.set("input", std::string(input));
    CommandResult<core::json::JsonValue> r = dispatch_command(engine, "data.validate", p);
    return r.ok() ? core::json::to_string(r.value()) : "error: " + r.error().text();
  }
  bool ok(std::string_view cell, std::string_view input) { return check(cell, input) == R"({"ok":true})"; }
};

TEST_F(ValidationCheckTest, ListsCompareExactlyByTextOrValue) {
  run("data.validation", R"({"range":"A1","type":"list","formula1":"Red,Green"})");
  EXPECT_TRUE(ok("A1", "Red"));
  // Items of a literal list are matched with their letter case, and the next line shows that a
  // space in front is not ignored either.
  EXPECT_FALSE(ok("A1", "red"));
  EXPECT_FALSE(ok("A1", " Red"));
  column("F1", {"50%", "x"});
  run("data.validation", R"({"range":"B1","type":"list","formula1":"$F$1:$F$3"})");
  // F1 holds one half shown as a percentage. The input may match the cell as it is shown or by its
  // value, so both "50%" and "0.5" are accepted.
  EXPECT_TRUE(ok("B1", "50%"));
  EXPECT_TRUE(ok("B1", "0.5"));
  EXPECT_FALSE(ok("B1", "y"));
  // The item between the two commas is dropped and leaves "a" and "b". With `ignoreBlank` off, an
  // empty input therefore has no item to match and is refused.
  run("data.validation", R"({"range":"C1","type":"list","formula1":"\"a,,b\"","ignoreBlank":false})");
  EXPECT_EQ(list_item_texts(*doc().workbook, 0, sheet().validations.back(), 0, 2),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(ok("C1", ""));
}

TEST_F(ValidationCheckTest, CircleInvalidListsBrokenCellsOfTheFirstRule) {
  // A sheet without any rules gives an empty list, not an error.
  EXPECT_EQ(run("data.circleInvalid", "{}"), R"({"invalid":[]})");
  column("A1", {"5", "50", "=A1*2", "7"});
  run("data.validation", R"({"range":"A1:A4","type":"whole","formula1":"1","formula2":"10"})");
  prepare([](model::Workbook&, model::Sheet& s) {
    // Added directly, because the command would carve A4 out of the older rule and the two would
    // never overlap.
    model::Validation open;
    open.ranges = {test_util::rng("A4")};
    open.kind = model::ValidationKind::Whole;
    open.op = model::CfOperator::Greater;
    open.f1 = "100";
    s.validations.push_back(open);  // a later overlapping rule, as a file may hold
  });
  // A2 is over the upper bound. A3 is listed too, although 5 * 2 = 10 lies within 1 to 10. A4
  // holds 7, which meets the first rule; the later rule, which asks for more than 100, is not
  // consulted.
  EXPECT_EQ(run("data.circleInvalid", "{}"), R"({"invalid":["A2","A3"]})");
  EXPECT_EQ(run("data.clearValidationCircles", "{}"), R"({"cleared":true})");
}

}  // namespace
}  // namespace tabloom::engine::data_test

namespace tabloom::engine::data_test {
namespace {

TEST(ValidationCheckDirect, NumbersOutsideTheBoundsFail) {
  model::Workbook workbook = model::Workbook::without_sheets();
  model::Sheet sheet("Data");
  sheet.set_cell(0, 1, model::Cell::from_value(core::Value::number(95000)));
  sheet.set_cell(1, 1, model::Cell::from_value(core::Value::number(500)));
  workbook.push_sheet(std::move(sheet));
  // The rule is handed straight to the check and never added to the sheet. It sets no operator,
  // and the default takes the two formulas as a lower and an upper bound.
  model::Validation rule;
  rule.ranges = {test_util::rng("B1:B2")};
  rule.kind = model::ValidationKind::Whole;
  rule.f1 = "10";
  rule.f2 = "90000";
  const model::Sheet& s = *workbook.sheet(0);
  EXPECT_EQ(s.input_text_at(0, 1), "95000");
  // A result with a value means that the input breaks the rule: 95000 is over 90000. For 500,
  // within 10 to 90000, the result is empty.
  EXPECT_TRUE(check_validation(workbook, 0, 0, 1, rule, s.input_text_at(0, 1)).has_value());
  EXPECT_FALSE(check_validation(workbook, 0, 1, 1, rule, s.input_text_at(1, 1)).has_value());
}

}  // namespace
}  // namespace tabloom::engine::data_test

// data.validation through the executor: the stored first formula of list
// rules, the words read for kind, operator and alert style, new rules
// carving older ones (whose formulas follow their anchor), clearing, and
// the dialog request.
#include <gtest/gtest.h>

#include <string>

#include "data_test_util.h"
#include "engine/data/validation_rules.h"
#include "engine/engine.h"
#include "model/validation.h"

namespace tabloom::engine::data_test {
namespace {

using test_util::rng;

class ValidationTest : public DataTest {
 protected:
  const std::vector<model::Validation>& rules() { return sheet().validations; }
  std::string ranges(const model::Validation& rule) {
    std::string out;
    for (const core::RangeRef& r : rule.ranges) out += (out.empty() ? "" : ",") + r.to_a1();
    return out;
  }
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
  prepare([](model::Workbook& w, model::Sheet&) {
    model::DefinedName name;
    name.name = "Fruits";
    name.formula = "Sheet1!$A$1:$A$3";
    w.names.push_back(name);
  });
  EXPECT_EQ(f1_of("Yes,No"), "\"Yes,No\"");
  EXPECT_EQ(f1_of(" =$A$1:$A$5 "), "$A$1:$A$5");
  EXPECT_EQ(f1_of("Fruits"), "Fruits");
  EXPECT_EQ(f1_of("Veggies"), "\"Veggies\"");
  EXPECT_EQ(f1_of("=Veggies"), "Veggies");
  EXPECT_EQ(f1_of("\"a,b\" "), "\"a,b\"");
  EXPECT_EQ(f1_of("say \"hi\",bye"), "\"say \"\"hi\"\",bye\"");
  run("data.validation", R"({"range":"B1","type":"whole","formula1":"==5","formula2":"=10"})");
  EXPECT_EQ(rules().back().f1, "5");
  EXPECT_EQ(rules().back().f2, "10");
}

TEST_F(ValidationTest, WordsForKindOperatorAndAlertStyle) {
  const struct {
    std::string_view params;
    model::ValidationKind kind;
    model::CfOperator op;
    model::ErrorStyle style;
  } cases[] = {
      {R"("type":"any")", model::ValidationKind::Any, model::CfOperator::Between, model::ErrorStyle::Stop},
      {R"("type":"foo","operator":"foo","errorStyle":"STOP")", model::ValidationKind::Any,
       model::CfOperator::Between, model::ErrorStyle::Stop},
      {R"("type":"decimal","operator":"greaterThan","errorStyle":"warning")", model::ValidationKind::Decimal,
       model::CfOperator::Greater, model::ErrorStyle::Warning},
      {R"("type":"textLength","operator":"lessOrEqual","errorStyle":"information")",
       model::ValidationKind::TextLength, model::CfOperator::LessOrEqual, model::ErrorStyle::Information},
      {R"("type":"date","operator":"greater")", model::ValidationKind::Date, model::CfOperator::Greater,
       model::ErrorStyle::Stop},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(run("data.validation", R"({"range":"C3",)" + std::string(c.params) + "}"), "null") << c.params;
    ASSERT_EQ(rules().size(), 1u) << c.params;
    EXPECT_EQ(rules()[0].kind, c.kind) << c.params;
    EXPECT_EQ(rules()[0].op, c.op) << c.params;
    EXPECT_EQ(rules()[0].error_style, c.style) << c.params;
    EXPECT_TRUE(rules()[0].show_input && rules()[0].show_error && rules()[0].allow_blank);
  }
}

TEST_F(ValidationTest, NewRulesCarveOlderOnesAndMoveTheirFormulas) {
  run("data.validation", R"({"range":"A1:A10","type":"custom","formula1":"B1>0"})");
  run("data.validation", R"({"range":"A1:A3","type":"whole","formula1":"1"})");
  ASSERT_EQ(rules().size(), 2u);
  EXPECT_EQ(ranges(rules()[0]), "A4:A10");
  EXPECT_EQ(rules()[0].f1, "B4>0");
  EXPECT_EQ(ranges(rules()[1]), "A1:A3");
  run("data.validation", R"({"range":"D1:F3","type":"custom","formula1":"D1>0"})");
  run("data.validation", R"({"range":"E2","type":"any"})");
  EXPECT_EQ(ranges(rules()[2]), "D1:F1,D3:F3,D2,F2");
  EXPECT_EQ(rules()[2].f1, "D1>0");
  EXPECT_EQ(run("data.validation", R"({"range":"A1:A3","clear":true})"), "null");
  EXPECT_EQ(rules().size(), 3u);
  EXPECT_EQ(ranges(rules()[0]), "A4:A10");
  EXPECT_EQ(run("data.validation", R"({"range":"H1:H3","clear":true})"), "null");
  EXPECT_EQ(rules().size(), 3u);
}

TEST_F(ValidationTest, NoTypeAsksForTheDialog) {
  engine.take_host_requests();
  EXPECT_EQ(run("data.validation", R"({"range":"A1"})"), "null");
  const std::vector<HostRequest> requests = engine.take_host_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].name, "dataValidation");
  EXPECT_EQ(core::json::to_string(requests[0].params), "{}");
  EXPECT_TRUE(rules().empty());
}

TEST(ValidationAnchor, SmallestStartByRowThenColumn) {
  EXPECT_EQ(ranges_anchor(std::vector<core::RangeRef>{}), std::nullopt);
  const std::vector<core::RangeRef> ranges{rng("C2:D4"), rng("E1"), rng("A2")};
  EXPECT_EQ(ranges_anchor(ranges), test_util::at("E1"));
}

}  // namespace
}  // namespace tabloom::engine::data_test

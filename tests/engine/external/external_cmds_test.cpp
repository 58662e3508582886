// The external formula result protocol: calls of a cell, results stored
// bound or unbound and answered from the workbook, decoding of provider
// values, refresh requests marked with their origin, and CALL and
// REGISTER.ID refused. The calculation commands are in calculation.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "../engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace external_cmds_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

class ExternalTest : public CommandTest {
 protected:
  void set(std::string_view cell, std::string_view input) { ASSERT_EQ(CommandTest::set(cell, input), "ok") << cell; }
  core::Value value(std::string_view cell) { return doc().workbook->sheet(0)->value_at(at(cell).row, at(cell).col); }
};

TEST_F(ExternalTest, StatusSetResultAndClear) {
  set("B2", "=AI(A1:A10)");
  EXPECT_EQ(value("B2"), core::Value::error(core::CellError::GettingData));
  EXPECT_EQ(run("formulas.externalData.status", R"j({"cell":"B2"})j"),
            R"j({"calls":[{"call":"AI(A1:A10)","cell":"B2","sheet":"Sheet1","status":"pending"}],"cell":"B2","sheet":"Sheet1"})j");
  EXPECT_EQ(run("formulas.externalData.setResult", R"j({"cell":"B2","value":"done","provider":"x"})j"),
            R"j({"call":"AI(A1:A10)","cell":"B2","provider":"x","refreshedAt":"","sheet":"Sheet1","status":"ready","value":"done"})j");
  EXPECT_EQ(value("B2"), core::Value::text("done"));
  EXPECT_EQ(run("formulas.externalData.setResult", R"j({"call":"AI(A1:A10)","value":1})j"),
            "error: external formula calls with cell references or names require a sheet and cell context");
  EXPECT_EQ(run("formulas.externalData.clearResult", R"j({"cell":"B2"})j"),
            R"j({"call":"AI(A1:A10)","cell":"B2","cleared":true,"sheet":"Sheet1"})j");
  EXPECT_EQ(value("B2"), core::Value::error(core::CellError::GettingData));
  EXPECT_EQ(run("formulas.externalData.clearResult", R"j({"cell":"B2"})j"),
            R"j({"call":"AI(A1:A10)","cell":"B2","cleared":false,"sheet":"Sheet1"})j");
}

TEST_F(ExternalTest, UnboundResultsServeEveryCellAndBoundOnesWin) {
  set("A1", "=WEBSERVICE(\"https://example.com/x\")");
  set("A2", "=WEBSERVICE(\"https://example.com/x\")");
  run("formulas.externalData.setResult", R"j({"call":" =WEBSERVICE(\"https://example.com/x\") ","value":7})j");
  EXPECT_EQ(value("A1"), core::Value::number(7));
  EXPECT_EQ(value("A2"), core::Value::number(7));
  run("formulas.externalData.setResult", R"j({"cell":"A2","value":[[1,{"error":"#n/a"}]]})j");
  EXPECT_EQ(value("A1"), core::Value::number(7));
  EXPECT_EQ(run("formulas.evaluate", R"j({"formula":"=INDEX(A2#,1,2)"})j"), R"j({"error":"#N/A"})j");
  EXPECT_EQ(run("formulas.externalData.pending", "{}"), "[]");
  EXPECT_EQ(run("formulas.externalData.refresh", "{}"), R"j({"queued":0,"requests":[],"status":"up_to_date"})j");
  EXPECT_TRUE(engine.host_requests.empty());
}

TEST_F(ExternalTest, ValueDecodingErrors) {
  set("B2", "=AI(\"x\")");
  struct Case {
    std::string value;
    std::string message;
  };
  for (const Case& c : std::vector<Case>{{"[[1,2],[3]]", "array result rows must have equal length"},
                                         {"[[1,[2]]]", "array result must be two-dimensional"},
                                         {"[1]", "array result must be two-dimensional"},
                                         {"[]", "array result cannot be empty"},
                                         {"[[]]", "array result must contain 1 to 100000 cells"},
                                         {R"j({"error":"#BAD!"})j", "unknown cell error `#BAD!`"},
                                         {R"j({"x":1})j", "objects must have an `error` field"}}) {
    EXPECT_EQ(run("formulas.externalData.setResult", R"j({"cell":"B2","value":)j" + c.value + "}"),
              "error: invalid parameters for `formulas.externalData.setResult`: " + c.message)
        << c.value;
  }
  EXPECT_EQ(run("formulas.externalData.setResult", R"j({"cell":"B2"})j"),
            "error: invalid parameters for `formulas.externalData.setResult`: missing `value`");
  set("C1", "=AI(AI(\"a\"))");
  EXPECT_EQ(run("formulas.externalData.setResult", R"j({"cell":"C1","value":1})j"),
            "error: invalid parameters for `formulas.externalData`: the cell has multiple external calls; specify "
            "`call`");
  set("D1", "=1+1");
  EXPECT_EQ(run("formulas.externalData.status", R"j({"cell":"D1"})j"), R"j({"calls":[],"cell":"D1","sheet":"Sheet1"})j");
  EXPECT_EQ(run("formulas.externalData.status", R"j({"cell":"E1"})j"),
            "error: invalid parameters for `formulas.externalData`: the cell has no formula");
}

TEST_F(ExternalTest, TextAtTheCommandLimitIsStillRefusedByTheStore) {
  set("B2", "=AI(\"x\")");
  JsonValue params = JsonValue::object();
  params.set("cell", "B2");
  params.set("value", std::string(262'144, 'a'));
  CommandResult<JsonValue> at_limit = dispatch_command(engine, "formulas.externalData.setResult", params);
  ASSERT_FALSE(at_limit.ok());
  EXPECT_EQ(at_limit.error().text(), "external formula result is larger than 256 KiB");
  params.set("value", std::string(262'145, 'a'));
  CommandResult<JsonValue> over = dispatch_command(engine, "formulas.externalData.setResult", params);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().text(),
            "invalid parameters for `formulas.externalData.setResult`: text result is larger than 256 KiB");
}

TEST_F(ExternalTest, PendingAndRefreshQueueMissingCallsWithTheirOrigin) {
  set("A1", "=WEBSERVICE(\"u\")");
  set("C1", "=AI(\"q\")");
  set("A5", "=AI(\"q\")");
  EXPECT_EQ(run("formulas.externalData.pending", "{}"),
            R"j([{"call":"AI(\"q\")","cell":"C1","sheet":"Sheet1","status":"pending"},)j"
            R"j({"call":"AI(\"q\")","cell":"A5","sheet":"Sheet1","status":"pending"},)j"
            R"j({"call":"WEBSERVICE(\"u\")","cell":"A1","sheet":"Sheet1","status":"pending"}])j");
  const std::string r = run("formulas.externalData.refresh", "{}");
  EXPECT_NE(r.find(R"j("queued":3)j"), std::string::npos) << r;
  ASSERT_EQ(engine.host_requests.size(), 1u);
  const HostRequest& request = engine.host_requests[0];
  EXPECT_EQ(request.kind, HostRequest::Kind::ExternalDataRequest);
  EXPECT_EQ(core::json::to_string(*request.params.find("origin")),
            R"j({"command":"formulas.externalData.refresh","document":"Book1"})j");
  EXPECT_EQ(request.params.find("requests")->items().size(), 3u);
}

TEST_F(ExternalTest, CallAndRegisterIdAreRefused) {
  set("A1", "=CALL(\"kernel32\",\"Beep\",\"JJ\",1,1)");
  set("A2", "=REGISTER.ID(\"x\",\"y\")");
  const std::string refused =
      "error: invalid parameters for `formulas.externalData`: `CALL` and `REGISTER.ID` would run code outside the "
      "workbook and are not supported";
  EXPECT_EQ(run("formulas.externalData.setResult", R"j({"cell":"A1","value":1})j"), refused);
  EXPECT_EQ(run("formulas.externalData.setResult", R"j({"call":"register.id(\"x\",\"y\")","value":1})j"), refused);
  EXPECT_NE(run("formulas.externalData.status", R"j({"cell":"A1"})j").find(R"j("status":"refused")j"), std::string::npos);
  EXPECT_EQ(run("formulas.externalData.pending", "{}"), "[]");
  EXPECT_EQ(run("formulas.externalData.refresh", "{}"), R"j({"queued":0,"requests":[],"status":"up_to_date"})j");
  EXPECT_TRUE(engine.host_requests.empty());
}

}  // namespace
}  // namespace external_cmds_test
}  // namespace tabloom::engine

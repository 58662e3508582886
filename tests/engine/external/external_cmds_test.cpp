// The external formula result protocol: unbound results answered to every
// cell of the call and bound ones winning, the size limit of a text result,
// refresh requests marked with their origin, and CALL and REGISTER.ID
// refused. A call's status, a result set and cleared and the values refused
// are in external_data.cases; the calculation commands in calculation.cases.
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

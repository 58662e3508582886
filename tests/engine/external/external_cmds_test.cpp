// The external formula result protocol: the size limit of a text result.
// Unbound results answered to every cell of the call and bound ones
// winning, refresh requests marked with their origin, CALL and REGISTER.ID
// refused, a call's status, a result set and cleared and the values refused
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
};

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

}  // namespace
}  // namespace external_cmds_test
}  // namespace tabloom::engine

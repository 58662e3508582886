// Parameters that are not a JSON object are refused, and none at all are an
// empty object. A name the command does not take, refused before anything
// changes, and the names the handlers read are in param_names.cases.
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace param_names_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

class ParamNamesTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    engine.new_workbook();
    ASSERT_TRUE(dispatch_command(engine, "cell.set", js(R"({"cell": "B2", "input": "7"})")).ok());
  }
};

TEST_F(ParamNamesTest, ParametersMustBeAnObject) {
  CommandResult<JsonValue> r = dispatch_command(engine, "cell.set", js(R"(["B5", "hello"])"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(),
            "invalid parameters for `cell.set`: the parameters must be a JSON object of named members");
  // No parameters at all are an empty object.
  EXPECT_TRUE(dispatch_command(engine, "selection.stats", JsonValue()).ok());
}

}  // namespace
}  // namespace param_names_test
}  // namespace tabloom::engine

// The information and web-style rows: the argument-count check of calls.
#include "text_test_util.h"

namespace tabloom::functions {
namespace info_table_test {
namespace {

using namespace text_testing;

TEST(InfoTableTest, ArgumentCountsOfCalls) {
  EXPECT_EQ(call("NA", {num(1)}), err(CellError::Value));
  EXPECT_EQ(call("RTD", {txt("a"), txt("b")}), err(CellError::Value));
  EXPECT_EQ(call("RTD", std::vector<Value>(255, txt("t"))), err(CellError::NA));
  EXPECT_EQ(call("RTD", std::vector<Value>(256, txt("t"))), err(CellError::Value));
  EXPECT_EQ(call("CUBEVALUE", {txt("conn"), txt("m")}), err(CellError::NA));
  EXPECT_EQ(call("WEBSERVICE", {txt("http://example.com")}), err(CellError::Value));
  EXPECT_EQ(call("ADD", {num(1)}), err(CellError::Value));
}

}  // namespace
}  // namespace info_table_test
}  // namespace tabloom::functions

// The math family's rows in the registry: argument kinds and counts, shared
// implementations, and the count check before the call.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "functions/internal/math_parts.h"
#include "functions/registry.h"

namespace tabloom::functions {
namespace math_table_test {
namespace {

using core::CellError;
using core::Value;

// The tests below read the registry through this lookup, so they check the same row that a call by
// name would use. The reference points at the row itself, which is why two results can be compared
// by their implementation member.
const FunctionSpec& row(std::string_view name) {
  const FunctionSpec* spec = lookup_function(name);
  EXPECT_NE(spec, nullptr) << name;
  return *spec;
}

TEST(MathTableTest, ArgumentKinds) {
  struct Case {
    const char* name;
    // Each entry is the expected lifts_argument result at its own index, so the length of the list
    // decides how many positions are checked.
    std::vector<bool> lifted;  // positions 0, 1, 2 ...
  };
  // Lists go on past the first criterion to check the repeating part of a row: SUMIFS has a target
  // at 0, then range and criterion at 1 and 2 and again at 3 and 4.
  const Case cases[] = {
      {"SUM", {false, false, false}},
      {"SUMPRODUCT", {false, false}},
      {"GCD", {false, false}},
      {"MINVERSE", {false}},
      {"ROUND", {true, true}},
      {"MUNIT", {true}},
      {"SERIESSUM", {true, true, true, false, false}},
      {"SUMIF", {false, true, false, false}},
      {"AVERAGEIF", {false, true, false}},
      {"COUNTIF", {false, true, true}},
      {"SUMIFS", {false, false, true, false, true}},
      {"MINIFS", {false, false, true, false, true}},
      {"COUNTIFS", {false, true, false, true}},
  };
  for (const Case& c : cases) {
    const FunctionSpec& spec = row(c.name);
    for (std::size_t i = 0; i < c.lifted.size(); ++i) {
      EXPECT_EQ(spec.lifts_argument(i), c.lifted[i]) << c.name << " position " << i;
    }
  }
  // The criteria-pair rows carry 256 kinds: after the target range the last
  // one is a range; without it (COUNTIFS) a criterion.
  for (const char* name : {"SUMIFS", "AVERAGEIFS", "MAXIFS", "MINIFS", "COUNTIFS"}) {
    const FunctionSpec& spec = row(name);
    // The parity differs because COUNTIFS has no target in front. Its ranges sit at even positions
    // and its criteria at odd ones, so 254 is a range and 255 a criterion. In the other four rows
    // the target shifts each pair by one, so 254 is a criterion and 255 a range.
    const bool pairs_only = std::string_view(name) == "COUNTIFS";
    EXPECT_EQ(spec.arg_kinds.size(), 256u) << name;
    EXPECT_EQ(spec.lifts_argument(254), !pairs_only) << name;
    EXPECT_EQ(spec.lifts_argument(255), pairs_only) << name;
  }
}

TEST(MathTableTest, ArgumentCounts) {
  struct Case {
    const char* name;
    std::uint64_t count;
    bool accepted;
  };
  // Most rows are probed on both sides of a bound, such as SUM at 255 and 256. SUMIFS accepts 4
  // although that leaves a range without its criterion, so this check does not look at pairing.
  const Case cases[] = {
      {"PI", 0, true},        {"PI", 1, false},          {"RAND", 1, false},
      {"ROUND", 1, false},    {"ROUND", 2, true},        {"TRUNC", 1, true},
      {"TRUNC", 3, false},    {"CEILING.MATH", 3, true}, {"CEILING.MATH", 4, false},
      {"SUM", 0, false},      {"SUM", 255, true},        {"SUM", 256, false},
      {"SUMIF", 2, true},     {"SUMIF", 4, false},       {"SUMIFS", 2, false},
      {"SUMIFS", 3, true},    {"SUMIFS", 4, true},       {"SUMIFS", 255, true},
      {"SUMIFS", 256, false}, {"COUNTIFS", 2, true},     {"SERIESSUM", 3, false},
      {"SERIESSUM", 4, true}, {"PERCENTOF", 2, true},    {"PERCENTOF", 3, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(row(c.name).accepts_arg_count(c.count), c.accepted) << c.name << " with " << c.count;
  }
}

TEST(MathTableTest, SharedImplementations) {
  // Equal implementation members mean that both names run the same code, so a change made for one
  // name reaches the other.
  EXPECT_EQ(row("ECMA.CEILING").implementation, row("CEILING").implementation);
  EXPECT_EQ(row("ISO.CEILING").implementation, row("CEILING.PRECISE").implementation);
}

TEST(MathTableTest, InvokeChecksTheCountBeforeTheCall) {
  BasicEvalContext context;
  std::vector<FunctionArg> args(255, FunctionArg::from_number(1));
  EXPECT_EQ(row("SUM").invoke(args, context), Value::number(255));
  // The same vector grows from 255 to 256 arguments. The first call adds 255 ones to 255; the
  // second exceeds the bound and gives #VALUE!, not 256.
  args.push_back(FunctionArg::from_number(1));
  EXPECT_EQ(row("SUM").invoke(args, context), Value::error(CellError::Value));
  const std::vector<FunctionArg> one{FunctionArg::from_number(1)};
  EXPECT_EQ(row("PI").invoke(one, context), Value::error(CellError::Value));
}

}  // namespace
}  // namespace math_table_test
}  // namespace tabloom::functions

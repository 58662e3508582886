// The engineering family's rows in the registry: argument kinds, counts
// that agree with each signature, and the count check of calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "functions/internal/engineering_parts.h"
#include "functions/registry.h"

namespace tabloom::functions {
namespace engineering_table_test {
namespace {

using core::CellError;
using core::Value;

// The counts agree with the signature: each name is one argument, a name in
// brackets is optional, and "..." makes the count unbounded.
TEST(EngineeringTableTest, CountsFollowSignatures) {
  for (const FunctionSpec& spec : family_functions(FunctionFamily::Engineering)) {
    const std::string_view sig = spec.signature;
    ASSERT_TRUE(sig.starts_with(std::string(spec.name) + "(")) << sig;
    ASSERT_TRUE(sig.ends_with(")")) << sig;
    // Cuts off the name and the two parentheses: a signature of 8 characters with a 5-character
    // name leaves 8 - 5 - 2 = 1.
    const std::string_view inside = sig.substr(spec.name.size() + 1, sig.size() - spec.name.size() - 2);
    std::uint64_t required = 0;
    std::uint64_t total = 0;
    bool unbounded = false;
    std::size_t start = 0;
    // With <=, an empty argument list still goes round once, yields an empty item and counts
    // nothing.
    while (start <= inside.size()) {
      std::size_t comma = inside.find(',', start);
      // Without this, the advance to comma + 1 would wrap npos to 0 and the loop would start over
      // for ever.
      if (comma == std::string_view::npos) comma = inside.size();
      std::string_view item = inside.substr(start, comma - start);
      while (item.starts_with(' ')) item.remove_prefix(1);
      // The dots set the flag but are not counted as an argument themselves.
      if (item == "...") {
        unbounded = true;
      } else if (!item.empty()) {
        ++total;
        if (!item.starts_with('[')) ++required;
      }
      start = comma + 1;
    }
    EXPECT_EQ(spec.min_args, required) << sig;
    EXPECT_EQ(spec.max_args, unbounded ? kUnboundedArgs : total) << sig;
  }
}

TEST(EngineeringTableTest, ArgumentKinds) {
  for (const FunctionSpec& spec : family_functions(FunctionFamily::Engineering)) {
    // These two take their arguments whole, so that an array is consumed as a list of terms rather
    // than giving one result per element.
    const bool whole = spec.name == "IMSUM" || spec.name == "IMPRODUCT";
    for (std::uint64_t i = 0; i < 4; ++i) EXPECT_EQ(spec.lifts_argument(i), !whole) << spec.name << " " << i;
  }
}

TEST(EngineeringTableTest, CountsAreChecked) {
  BasicEvalContext context;
  const std::vector<FunctionArg> none;
  const std::vector<FunctionArg> four(4, FunctionArg::from_number(1));
  for (const FunctionSpec& spec : family_functions(FunctionFamily::Engineering)) {
    EXPECT_EQ(spec.invoke(none, context), Value::error(CellError::Value)) << spec.name;
    // Functions that accept four or more arguments are left out, as four would be a valid count
    // for them.
    if (spec.max_args < 4) {
      EXPECT_EQ(spec.invoke(four, context), Value::error(CellError::Value)) << spec.name;
    }
  }
  const std::vector<FunctionArg> many(256, FunctionArg::from_number(1));
  EXPECT_EQ(lookup_function("IMSUM")->invoke(many, context), Value::error(CellError::Value));
  const std::vector<FunctionArg> most(255, FunctionArg::from_number(1));
  // 255 is the largest accepted count. The 255 ones add up to 255, which comes back as text
  // because complex results are text.
  EXPECT_EQ(lookup_function("IMSUM")->invoke(most, context), Value::text("255"));
}

}  // namespace
}  // namespace engineering_table_test
}  // namespace tabloom::functions

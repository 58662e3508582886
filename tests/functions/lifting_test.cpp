// Array lifting: result shapes, broadcasting with #N/A outside an array,
// the cell limit and the lookup work estimate, and what each call sees.
#include "functions/internal/lifting.h"

#include <gtest/gtest.h>

#include "functions/registry.h"

namespace tabloom::functions {
namespace lifting_test {
namespace {

using core::Array;
using core::CellError;
using core::Value;

int g_calls = 0;

// Joins the display texts of its arguments with "|" and marks referenced ones.
Value join_args(ArgList args, EvalContext&) {
  ++g_calls;
  std::string out;
  for (const FunctionArg& a : args) {
    if (!out.empty()) out += "|";
    if (a.value.is_array()) {
      out += "A" + std::to_string(a.value.array_value().rows()) + "x" +
             std::to_string(a.value.array_value().cols());
    } else {
      auto t = a.value.display_text();
      out += t.ok() ? t.value() : std::string(core::as_str(t.error()));
    }
    if (a.from_reference) out += "@";
  }
  return Value::text(out);
}

Value array_answer(ArgList, EvalContext&) {
  ++g_calls;
  return Value::from_array(Array::from_row({Value::number(7), Value::number(8)}));
}

FunctionSpec row(std::string_view name, std::vector<ArgKind> kinds, FunctionImpl impl = join_args) {
  FunctionSpec spec;
  spec.name = name;
  spec.arg_kinds = std::move(kinds);
  spec.implementation = impl;
  return spec;
}

Value grid(std::size_t rows, std::size_t cols, int start = 1) {
  std::vector<Value> data;
  for (std::size_t i = 0; i < rows * cols; ++i) data.push_back(Value::number(start + static_cast<int>(i)));
  return Value::from_array(*Array::create(rows, cols, std::move(data)));
}

std::vector<std::string> texts(const Value& v) {
  std::vector<std::string> out;
  if (!v.is_array()) {
    out.push_back(std::string(v.text_value()));
    return out;
  }
  for (const Value& e : v.array_value().values()) out.push_back(std::string(e.text_value()));
  return out;
}

TEST(LiftingTest, NoArrayInAScalarPositionCallsOnce) {
  BasicEvalContext ctx;
  g_calls = 0;
  const FunctionSpec spec = row("F", {ArgKind::Array, ArgKind::Scalar});
  const std::vector<FunctionArg> args = {FunctionArg{grid(2, 2), true}, FunctionArg::from_number(5)};
  EXPECT_EQ(lift_over_arrays(spec, args, ctx), Value::text("A2x2@|5"));
  EXPECT_EQ(g_calls, 1);
  // An empty kinds list never lifts.
  const FunctionSpec never = row("G", {});
  const std::vector<FunctionArg> arrays = {FunctionArg{grid(3, 1), false}};
  EXPECT_EQ(lift_over_arrays(never, arrays, ctx), Value::text("A3x1"));
}

TEST(LiftingTest, ShapesBroadcastAndPadWithNA) {
  BasicEvalContext ctx;
  const FunctionSpec spec = row("F", {ArgKind::Scalar});
  // 3 x 1 with 1 x 2: a 3 x 2 result pairing row r with column c.
  const std::vector<FunctionArg> cross = {FunctionArg{grid(3, 1), true}, FunctionArg{grid(1, 2, 10), false}};
  const Value r = lift_over_arrays(spec, cross, ctx);
  ASSERT_TRUE(r.is_array());
  EXPECT_EQ(r.array_value().rows(), 3u);
  EXPECT_EQ(r.array_value().cols(), 2u);
  EXPECT_EQ(texts(r), (std::vector<std::string>{"1@|10", "1@|11", "2@|10", "2@|11", "3@|10", "3@|11"}));
  // 2 x 2 with 3 x 3: the 2 x 2 argument reads #N/A in the third row and column.
  const std::vector<FunctionArg> pad = {FunctionArg{grid(2, 2), false}, FunctionArg{grid(3, 3, 10), false}};
  const Value p = lift_over_arrays(spec, pad, ctx);
  EXPECT_EQ(texts(p), (std::vector<std::string>{"1|10", "2|11", "#N/A|12", "3|13", "4|14", "#N/A|15",
                                                "#N/A|16", "#N/A|17", "#N/A|18"}));
  // A 1 x 1 array gives the plain value.
  const std::vector<FunctionArg> one = {FunctionArg{grid(1, 1), false}};
  EXPECT_EQ(lift_over_arrays(spec, one, ctx), Value::text("1"));
}

TEST(LiftingTest, ArrayAnswersGiveTheirFirstElement) {
  BasicEvalContext ctx;
  const FunctionSpec spec = row("F", {ArgKind::Scalar}, array_answer);
  const std::vector<FunctionArg> args = {FunctionArg{grid(2, 1), false}};
  const Value r = lift_over_arrays(spec, args, ctx);
  EXPECT_EQ(r, Value::from_array(*Array::create(2, 1, {Value::number(7), Value::number(7)})));
}

TEST(LiftingTest, CellLimitAndLookupWork) {
  BasicEvalContext ctx;
  g_calls = 0;
  const FunctionSpec spec = row("F", {ArgKind::Scalar});
  const std::vector<FunctionArg> big = {FunctionArg{grid(5000, 1), false}, FunctionArg{grid(1, 2001), false}};
  EXPECT_EQ(lift_over_arrays(spec, big, ctx), Value::error(CellError::Num));
  EXPECT_EQ(g_calls, 0);

  const FunctionSpec vlookup =
      row("VLOOKUP", {ArgKind::Scalar, ArgKind::Array, ArgKind::Scalar, ArgKind::Scalar});
  const Value table = grid(600000, 2);
  const std::vector<FunctionArg> many = {FunctionArg{grid(1000, 1), false}, FunctionArg{table, true},
                                         FunctionArg::from_number(2)};
  EXPECT_EQ(lift_over_arrays(vlookup, many, ctx), Value::error(CellError::Num));
  EXPECT_EQ(g_calls, 0);
  const std::vector<FunctionArg> fewer = {FunctionArg{grid(100, 1), false}, FunctionArg{table, true},
                                          FunctionArg::from_number(2)};
  EXPECT_TRUE(lift_over_arrays(vlookup, fewer, ctx).is_array());
  EXPECT_EQ(g_calls, 100);
  // The same sizes under a name outside the lookup family are computed.
  const FunctionSpec other = row("NOTLOOKUP", {ArgKind::Scalar, ArgKind::Array, ArgKind::Scalar});
  EXPECT_TRUE(lift_over_arrays(other, many, ctx).is_array());
}

// The work of a lifted lookup counts the cells its searches visit: the
// stored cells of a lazy line and the held cells of a sparse one, not the
// length of the line, and a halving step per search that an index serves.
TEST(LiftingTest, LookupWorkFollowsTheCellsTheSearchesVisit) {
  BasicEvalContext ctx;
  const FunctionSpec xmatch = row("XMATCH", {ArgKind::Scalar, ArgKind::Array});
  const auto column = [](std::size_t rows, std::vector<Value> stored) {
    const std::size_t n = stored.size();
    return Value::from_array(*Array::create_lazy(rows, 1, n, 1, std::move(stored), Value()));
  };
  const auto texts = [](std::size_t n, const char* prefix) {
    std::vector<Value> out;
    for (std::size_t i = 0; i < n; ++i) out.push_back(Value::text(prefix + std::to_string(i)));
    return Value::from_array(*Array::create(n, 1, std::move(out)));
  };
  const auto calls = [&](const FunctionSpec& spec, std::vector<FunctionArg> args) {
    g_calls = 0;
    const Value v = lift_over_arrays(spec, args, ctx);
    return v.is_error() ? -1 : g_calls;
  };
  // 3,000 wildcard patterns (each a walk) over a whole column holding one cell.
  const Value patterns = texts(3000, "*");
  EXPECT_EQ(calls(xmatch, {FunctionArg{patterns, false}, FunctionArg{column(1048576, {Value::number(5)}), true}}), 3000);
  // The same over a column of 1,000,000 stored cells is refused, before any call.
  std::vector<Value> stored(1000000, Value());
  EXPECT_EQ(calls(xmatch, {FunctionArg{patterns, false}, FunctionArg{column(1048576, stored), true}}), -1);
  // Texts without wildcards and numbers are found through the column's index.
  EXPECT_EQ(calls(xmatch, {FunctionArg{texts(3000, "k"), false}, FunctionArg{column(1048576, stored), true}}), 3000);
  EXPECT_EQ(calls(xmatch, {FunctionArg{grid(3000, 1), false}, FunctionArg{column(1048576, stored), true}}), 3000);
  // Logicals are walked.
  const Value logicals = Value::from_array(*Array::create(3000, 1, std::vector<Value>(3000, Value::boolean(true))));
  EXPECT_EQ(calls(xmatch, {FunctionArg{logicals, false}, FunctionArg{column(1048576, stored), true}}), -1);
  // The nearest text is found by a walk unless the search halves the line.
  const FunctionSpec xmatch4 = row("XMATCH", {ArgKind::Scalar, ArgKind::Array, ArgKind::Scalar, ArgKind::Scalar});
  const FunctionArg nearest = FunctionArg::from_number(1);
  EXPECT_EQ(calls(xmatch4, {FunctionArg{texts(3000, "k"), false}, FunctionArg{column(1048576, stored), true}, nearest,
                            FunctionArg::from_number(1)}),
            -1);
  EXPECT_EQ(calls(xmatch4, {FunctionArg{texts(3000, "k"), false}, FunctionArg{column(1048576, stored), true}, nearest,
                            FunctionArg::from_number(2)}),
            3000);
  // A sparse line of 2^24 positions holding two cells costs its two cells.
  const Value sparse = Value::from_array(
      *Array::create_sparse(16777216, 1, {0, 16777215}, {Value::number(5), Value::number(7)}, Value()));
  EXPECT_EQ(calls(xmatch, {FunctionArg{patterns, false}, FunctionArg{sparse, true}}), 3000);
}

TEST(LiftingTest, LookupFamily) {
  for (std::string_view n : {"VLOOKUP", "HLOOKUP", "LOOKUP", "MATCH", "XLOOKUP", "XMATCH"}) {
    EXPECT_TRUE(is_lookup_family(n)) << n;
  }
  EXPECT_FALSE(is_lookup_family("match"));
  EXPECT_FALSE(is_lookup_family("INDEX"));
}

}  // namespace
}  // namespace lifting_test
}  // namespace tabloom::functions

// The function registry: name lookup with its normalisation, argument kinds
// and counts, invoke, the once-built table under concurrent first use, and
// per-thread overrides.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "functions/registry.h"

namespace tabloom::functions {
namespace registry_test {
namespace {

using core::CellError;
using core::Value;

// Each written spelling goes through lookup_function, and a null found means the result must be
// nullptr. Together the rows fix the rule: outer blanks go first (tab, U+00A0 and U+3000
// included), then leading _xlfn. and _xlws. prefixes whatever their case, order or repetition, and
// the rest is upper-cased. So "_xlws._xlfn.sort" becomes "SORT", while a blank left inside, as in
// "SU M" or right after a prefix, leaves a name that matches no row.
TEST(RegistryTest, LookupNormalisesTheName) {
  struct Case {
    const char* written;
    const char* found;  // null: none
  };
  const Case cases[] = {
      {"SUM", "SUM"},
      {" sum ", "SUM"},
      {"Sum", "SUM"},
      {"\t\u00A0sum\u3000", "SUM"},
      {"_xlfn.sum", "SUM"},
      {"_XLFN._XLWS.SORT", "SORT"},
      {"_xlws._xlfn.sort", "SORT"},
      {"_xlfn._xlfn._XlWs.Sort", "SORT"},
      {"forecast.ets", "FORECAST.ETS"},
      {"array_constrain", "ARRAY_CONSTRAIN"},
      {"_XLFN.", nullptr},
      {"", nullptr},
      {"   ", nullptr},
      {"SU M", nullptr},
      {"_xlfn. SUM", nullptr},
      {"\u017Fum", nullptr},  // long s: only a-z are upper-cased
      {"LET", nullptr},
      {"OFFSET", nullptr},
      {"NOSUCH", nullptr},
  };
  for (const Case& c : cases) {
    const FunctionSpec* spec = lookup_function(c.written);
    if (c.found == nullptr) {
      EXPECT_EQ(spec, nullptr) << "'" << c.written << "'";
    } else {
      // ASSERT rather than EXPECT, because the next check reads through spec and a null must end
      // the test first.
      ASSERT_NE(spec, nullptr) << "'" << c.written << "'";
      EXPECT_EQ(spec->name, c.found);
    }
  }
  // Checks the text itself, with blanks, a prefix and mixed case together, independent of which
  // rows are registered.
  EXPECT_EQ(normalize_function_name(" _xlfn.Sum "), "SUM");
}

TEST(RegistryTest, CategoryTexts) {
  const char* expected[] = {"Financial", "Logical",     "Text",     "DateTime",      "Lookup", "MathTrig", "Statistical",
                            "Engineering", "Information", "Database", "Compatibility", "Web",    "Cube",     "AddIn"};
  // The index is the enumerator's numeric value, so inserting or reordering a category shifts the
  // texts and fails here: value 3 has to read "DateTime".
  for (int i = 0; i < 14; ++i) EXPECT_EQ(category_text(static_cast<FunctionCategory>(i)), expected[i]);
}

// Returns how many arguments arrived, so a numeric result proves that invoke reached the
// implementation, and with how many arguments; an error value can't come from here.
Value count_args(ArgList args, EvalContext&) { return Value::number(static_cast<double>(args.size())); }

FunctionSpec row(std::string_view name, std::uint64_t min_args, std::uint64_t max_args, std::vector<ArgKind> kinds) {
  FunctionSpec spec;
  spec.name = name;
  spec.min_args = min_args;
  spec.max_args = max_args;
  spec.arg_kinds = std::move(kinds);
  spec.implementation = count_args;
  return spec;
}

TEST(FunctionSpecTest, ArgumentKindsRepeatTheLastEntry) {
  std::vector<ArgKind> sumifs(256);
  // Gives Array at 0 and at odd positions, Scalar at 2, 4 and so on: the sum range, then
  // alternating criteria ranges and criteria.
  for (std::size_t i = 0; i < sumifs.size(); ++i) sumifs[i] = (i == 0 || i % 2 == 1) ? ArgKind::Array : ArgKind::Scalar;
  const FunctionSpec ifs = row("SUMIFS", 3, kUnboundedArgs, sumifs);
  EXPECT_FALSE(ifs.lifts_argument(0));
  EXPECT_FALSE(ifs.lifts_argument(1));
  EXPECT_TRUE(ifs.lifts_argument(2));
  const FunctionSpec vlookup = row("VLOOKUP", 3, 4, {ArgKind::Scalar, ArgKind::Array, ArgKind::Scalar, ArgKind::Scalar});
  EXPECT_TRUE(vlookup.lifts_argument(0));
  EXPECT_FALSE(vlookup.lifts_argument(1));
  // Position 7 lies past the four entries and takes the kind of the last one, Scalar, which lifts.
  EXPECT_TRUE(vlookup.lifts_argument(7));
  const FunctionSpec none = row("X", 0, 1, {});
  // With an empty kind list there is no last entry to repeat, and the answer is false at each
  // position tried.
  for (std::uint64_t i : {0u, 1u, 300u}) EXPECT_FALSE(none.lifts_argument(i));
}

TEST(FunctionSpecTest, InvokeChecksTheCountWithoutCalling) {
  BasicEvalContext ctx;
  const FunctionSpec pi = row("PI", 0, 0, {});
  const FunctionSpec dsum = row("DSUM", 3, 3, {});
  const FunctionSpec sum = row("SUM", 1, kUnboundedArgs, {});
  // One more than the largest accepted count, so first(n) can cut each argument list from the same
  // storage.
  std::vector<FunctionArg> args(256, FunctionArg::from_number(1));
  EXPECT_EQ(pi.invoke(std::span(args).first(0), ctx), Value::number(0));
  EXPECT_EQ(pi.invoke(std::span(args).first(1), ctx), Value::error(CellError::Value));
  EXPECT_EQ(dsum.invoke(std::span(args).first(2), ctx), Value::error(CellError::Value));
  EXPECT_EQ(sum.invoke(std::span(args).first(255), ctx), Value::number(255));
  // kUnboundedArgs still stops at 255 arguments: the 256 here are refused with a Value error.
  EXPECT_EQ(sum.invoke(args, ctx), Value::error(CellError::Value));
  EXPECT_TRUE(sum.accepts_arg_count(255));
  EXPECT_FALSE(sum.accepts_arg_count(256));
  EXPECT_FALSE(sum.accepts_arg_count(0));
}

TEST(RegistryTest, FirstRowOfANameWins) {
  std::vector<FunctionSpec> rows;
  rows.push_back(row("A", 0, 0, {}));
  rows.push_back(row("A", 1, 1, {}));
  const FunctionRegistry registry(std::move(rows));
  ASSERT_EQ(registry.specs().size(), 2u);
  // Both rows stay in specs() in the order given; the lookup returns the address of the first one,
  // not of a copy.
  EXPECT_EQ(registry.lookup("a"), &registry.specs()[0]);
}

TEST(RegistryTest, ConcurrentFirstUseBuildsOnce) {
  const FunctionSpec* seen[8] = {};
  std::vector<std::thread> threads;
  // Each thread writes only its own slot, so seen needs no lock; the joins below make the writes
  // visible before they are read.
  for (int i = 0; i < 8; ++i) threads.emplace_back([&seen, i] { seen[i] = lookup_function("sum"); });
  for (std::thread& t : threads) t.join();
  for (const FunctionSpec* s : seen) EXPECT_EQ(s, seen[0]);
  // Also rules out eight equal nulls, which the loop above would accept. It relies on SUM being
  // the table's first row.
  EXPECT_EQ(&function_table()[0], seen[0]);
}

TEST(RegistryTest, OverrideIsPerThreadAndNests) {
  std::vector<FunctionSpec> rows;
  rows.push_back(row("ONLYHERE", 0, 0, {}));
  // Declared outside the block so that it outlives the guard that puts it in force.
  const FunctionRegistry local(std::move(rows));
  {
    ScopedRegistryOverride guard(local);
    EXPECT_NE(lookup_function("onlyhere"), nullptr);
    EXPECT_EQ(lookup_function("SUM"), nullptr);
    EXPECT_EQ(function_table().size(), 1u);
    const FunctionSpec* other_thread = nullptr;
    // The temporary thread is joined in the same statement, so reading other_thread afterwards is
    // no race. SUM is found there because the override holds only on the thread that made it.
    std::thread([&] { other_thread = lookup_function("SUM"); }).join();
    EXPECT_NE(other_thread, nullptr);
  }
  EXPECT_EQ(lookup_function("onlyhere"), nullptr);
  EXPECT_EQ(function_table().size(), build_function_rows().size());
}

// Names written as the rows' own are answered from what was found before;
// that never outlives the registry in force: an override's rows, the
// process-wide rows again after it, and a later registry of the same names
// (perhaps at the same place) each give their own row.
TEST(RegistryTest, NamesFoundBeforeAreAnsweredFromTheRegistryInForce) {
  const FunctionSpec* sum = lookup_function("SUM");
  ASSERT_NE(sum, nullptr);
  EXPECT_EQ(lookup_function("SUM"), sum);
  EXPECT_EQ(lookup_function("sum"), sum);
  for (int round = 0; round < 3; ++round) {
    std::vector<FunctionSpec> rows;
    // The round number becomes both argument counts, so the three registries share their names but
    // not their contents. Each is destroyed at the end of its round, before the next is built.
    rows.push_back(row("SUM", static_cast<std::uint64_t>(round), static_cast<std::uint64_t>(round), {}));
    rows.push_back(row("ROUND", 0, 0, {}));
    const FunctionRegistry local(std::move(rows));
    {
      ScopedRegistryOverride guard(local);
      // The second pass repeats the same lookups once their answers have been found, including the
      // miss for COUNT.
      for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(lookup_function("SUM"), &local.specs()[0]);
        EXPECT_EQ(lookup_function("ROUND"), &local.specs()[1]);
        EXPECT_EQ(lookup_function("COUNT"), nullptr);
      }
    }
    EXPECT_EQ(lookup_function("SUM"), sum);
    // The miss recorded under the override must not survive it either.
    EXPECT_NE(lookup_function("COUNT"), nullptr);
    EXPECT_EQ(lookup_function("ROUND")->max_args, function_registry().lookup("ROUND")->max_args);
  }
}

}  // namespace
}  // namespace registry_test
}  // namespace tabloom::functions

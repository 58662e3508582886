// The facts the function catalog carries beyond signatures: which arguments
// a function takes whole, lazy arrays, the lookup family, the implied number
// format and the prefix files store, and the registry rows made from them.
#include <gtest/gtest.h>

#include <cstddef>
#include <string_view>

#include "functions/catalog.h"
#include "functions/internal/lifting.h"
#include "functions/registry.h"

namespace tabloom::functions {
namespace {

const CatalogRow& row_of(std::string_view name) {
  const CatalogRow* row = find_catalog_row(name);
  EXPECT_NE(row, nullptr) << name;
  static const CatalogRow kNone{};
  return row != nullptr ? *row : kNone;
}

TEST(CatalogFacts, ArgumentsTakenWhole) {
  struct Case {
    std::string_view name;
    std::size_t position;
    bool whole;
  };
  const Case cases[] = {
      {"SUM", 0, true},           {"SUM", 40, true},          {"ROUND", 0, false},
      {"WORKDAY", 1, false},      {"WORKDAY", 2, true},       {"NETWORKDAYS.INTL", 3, true},
      {"GCD", 0, true},           {"GCD", 5, true},           {"LCM", 2, true},
      {"DSUM", 0, true},          {"DSUM", 2, true},          {"TRIMMEAN", 0, true},
      {"SUMIFS", 0, true},        {"SUMIFS", 1, true},        {"SUMIFS", 2, false},
      {"SUMIFS", 3, true},        {"SUMIFS", 4, false},       {"INDEX", 0, true},
      {"INDEX", 1, false},        {"VLOOKUP", 0, false},      {"VLOOKUP", 1, true},
      {"OFFSET", 3, true},  // the evaluator takes its arguments as they are
  };
  for (const Case& c : cases) {
    EXPECT_EQ(takes_argument_whole(row_of(c.name), c.position), c.whole) << c.name << " at " << c.position;
  }
}

// How a legacy formula reads arguments where it matters most: the lookups
// and the array functions take arrays, the aggregates references, the
// numbers and criteria single values; the evaluator's own forms references.
TEST(CatalogFacts, LegacyReadingOfArguments) {
  struct Case {
    std::string_view name;
    std::size_t position;
    LegacyArgument kind;
  };
  const Case cases[] = {
      {"SUMPRODUCT", 3, LegacyArgument::Array}, {"LOOKUP", 1, LegacyArgument::Array},
      {"LOOKUP", 0, LegacyArgument::Single},    {"MATCH", 1, LegacyArgument::Array},
      {"INDEX", 0, LegacyArgument::Array},      {"INDEX", 1, LegacyArgument::Single},
      {"AGGREGATE", 2, LegacyArgument::Array},  {"AGGREGATE", 0, LegacyArgument::Reference},
      {"MMULT", 1, LegacyArgument::Array},      {"ROWS", 0, LegacyArgument::Array},
      {"SUM", 0, LegacyArgument::Reference},    {"SUMIF", 1, LegacyArgument::Single},
      {"SUMIF", 2, LegacyArgument::Reference},  {"COUNTIFS", 2, LegacyArgument::Reference},
      {"COUNTIFS", 3, LegacyArgument::Single},  {"IF", 0, LegacyArgument::Reference},
      {"ROUND", 0, LegacyArgument::Single},     {"OFFSET", 1, LegacyArgument::Reference},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(legacy_argument(row_of(c.name), c.position), c.kind) << c.name << " at " << c.position;
  }
}

// The whole-argument test agrees with the registry's lifting, which expands
// the same pattern, for every registry row and the first 12 positions.
TEST(CatalogFacts, WholeArgumentsAgreeWithLifting) {
  for (const FunctionSpec& spec : function_table()) {
    const CatalogRow& row = row_of(spec.name);
    for (std::size_t i = 0; i < 12; ++i) {
      EXPECT_EQ(takes_argument_whole(row, i), !spec.lifts_argument(i)) << spec.name << " at " << i;
    }
  }
}

TEST(CatalogFacts, LazyArraysAndLookupFamilyReachTheRegistry) {
  EXPECT_TRUE(lookup_function("SUMIFS")->lazy_arrays);
  EXPECT_TRUE(lookup_function("TAKE")->lazy_arrays);
  EXPECT_FALSE(lookup_function("ROUND")->lazy_arrays);
  for (std::string_view name : {"VLOOKUP", "HLOOKUP", "LOOKUP", "MATCH", "XLOOKUP", "XMATCH"}) {
    EXPECT_TRUE(row_of(name).facts.lookup_family) << name;
  }
  EXPECT_FALSE(row_of("INDEX").facts.lookup_family);
}

TEST(CatalogFacts, ImpliedFormatsAndFilePrefixes) {
  EXPECT_EQ(row_of("DATE").facts.implied_format, "m/d/yyyy");
  EXPECT_EQ(row_of("NOW").facts.implied_format, "m/d/yyyy h:mm");
  EXPECT_EQ(row_of("TO_DOLLARS").facts.implied_format, "\"$\"#,##0.00");
  EXPECT_EQ(row_of("SUM").facts.implied_format, "");
  EXPECT_EQ(file_prefix_text(row_of("XLOOKUP").facts.file_prefix), "_xlfn.");
  EXPECT_EQ(file_prefix_text(row_of("FILTER").facts.file_prefix), "_xlfn._xlws.");
  EXPECT_EQ(file_prefix_text(row_of("VLOOKUP").facts.file_prefix), "");
}

// Every function stored behind a prefix is a function files of the first
// edition did not know; none of the classic lookups, sums or dates is.
TEST(CatalogFacts, ClassicFunctionsAreStoredWithoutPrefix) {
  for (std::string_view name : {"SUM", "IF", "INDEX", "MATCH", "DATE", "WORKDAY", "NETWORKDAYS", "GCD", "ROUND"}) {
    EXPECT_EQ(row_of(name).facts.file_prefix, FilePrefix::None) << name;
  }
}

}  // namespace
}  // namespace tabloom::functions

// Function-name tables and the two-way lookup through them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/unicode.h"
#include "formula/language.h"

namespace tabloom::formula {
namespace name_tables_test {
namespace {

using L = FormulaLanguage;

TEST(NameTablesTest, TableShapes) {
  // Languages without rows leave names as they are in both directions, which the English and
  // Ukrainian cases in Lookups pin down.
  EXPECT_TRUE(function_name_table(L::English).empty());
  EXPECT_TRUE(function_name_table(L::Ukrainian).empty());
  EXPECT_EQ(function_name_table(L::German).size(), 12u);
  const auto spanish = function_name_table(L::Spanish);
  ASSERT_EQ(spanish.size(), 570u);
  std::size_t same = 0;
  std::set<std::string_view> non_ascii;
  for (const auto& row : spanish) {
    // A row with two equal names still matters: it lets a lookup hit and return the stored
    // upper-case spelling, as "let" gives LET, where a miss would hand back "let".
    if (row.english == row.local) ++same;
    if (!core::is_ascii(row.local)) non_ascii.insert(row.local);
  }
  EXPECT_EQ(same, 137u);
  // The bytes C3 91 are a capital N with tilde in UTF-8. Folding only ASCII letters would miss
  // lower-case spellings of these two names.
  EXPECT_EQ(non_ascii, (std::set<std::string_view>{"A\xC3\x91O", "FRAC.A\xC3\x91O"}));
}

TEST(NameTablesTest, KeysUniqueAndUpperCase) {
  for (L lang : {L::Spanish, L::German}) {
    // One set per column, because a word may stand in both columns on different rows, as DECIMAL
    // does in Spanish. Within a column, insert reports false for a repeat, which would make a
    // lookup ambiguous.
    std::set<std::string> english, local;
    for (const auto& row : function_name_table(lang)) {
      EXPECT_TRUE(english.insert(core::to_upper_full(row.english)).second) << row.english;
      EXPECT_TRUE(local.insert(core::to_upper_full(row.local)).second) << row.local;
      EXPECT_EQ(core::to_upper_full(row.english), row.english);
      EXPECT_EQ(core::to_upper_full(row.local), row.local);
    }
  }
}

TEST(NameTablesTest, EveryRowRoundTrips) {
  for (L lang : {L::Spanish, L::German}) {
    for (const auto& row : function_name_table(lang)) {
      EXPECT_EQ(localize_function_name(lang, row.english), row.local) << row.english;
      // DECIMAL is both an English name and the Spanish name of FIXED.
      if (lang == L::Spanish && row.english == "DECIMAL") continue;
      EXPECT_EQ(canonical_function_name(lang, row.local), row.english) << row.local;
    }
  }
}

// A hit ignores case, also for accented letters, and returns the table's spelling. The direction
// matters: Spanish DECIMAL read as a local name gives FIXED, but read as an English name gives
// CONV.DECIMAL.
TEST(NameTablesTest, Lookups) {
  struct Case {
    L lang;
    bool to_local;
    std::string_view name, want;
  } cases[] = {
      {L::German, true, "sum", "SUMME"},         {L::German, false, "Summe", "SUM"},
      {L::German, false, "SUM", "SUM"},          {L::German, false, "z\xC3\xA4hlenwenn", "COUNTIF"},
      {L::German, true, "TRUE", "WAHR"},         {L::Spanish, true, "MyFunc", "MyFunc"},
      {L::English, true, "sum", "sum"},          {L::English, false, "suma", "suma"},
      {L::Ukrainian, true, "IF", "IF"},          {L::Ukrainian, false, "SUMA", "SUMA"},
      {L::Spanish, false, "a\xC3\xB1o", "YEAR"}, {L::Spanish, false, "frac.a\xC3\xB1o", "YEARFRAC"},
      {L::Spanish, false, "DECIMAL", "FIXED"},   {L::Spanish, true, "DECIMAL", "CONV.DECIMAL"},
      {L::Spanish, true, "fixed", "DECIMAL"},    {L::Spanish, true, "_XLFN.XLOOKUP", "_XLFN.XLOOKUP"},
      {L::Spanish, true, "XLOOKUP", "BUSCARX"},  {L::Spanish, true, "let", "LET"},
      {L::Spanish, false, "verdadero", "TRUE"},  {L::Spanish, true, "", ""},
  };
  for (const Case& c : cases) {
    const auto got =
        c.to_local ? localize_function_name(c.lang, c.name) : canonical_function_name(c.lang, c.name);
    EXPECT_EQ(got, c.want) << c.name;
  }
}

TEST(NameTablesTest, MissReturnsCallersName) {
  const std::string name = "MyFunc";
  const auto got = localize_function_name(L::Spanish, name);
  // Equal data pointers prove that a miss returns a view of the caller's buffer and not a copy, so
  // the result must not outlive that buffer.
  EXPECT_EQ(got.data(), name.data());
}

}  // namespace
}  // namespace name_tables_test
}  // namespace tabloom::formula

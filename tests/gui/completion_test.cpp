// Completion words and argument hints: LAMBDA names, the catalog, and
// matching by whole words and by their parts.
#include "gui/editor/internal/completion.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "model/names.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using Params = std::optional<std::vector<std::string>>;

// Two kinds of empty answer are kept apart: nullopt means the formula is not one whole LAMBDA,
// while an empty list means it is a LAMBDA that takes no parameters.
TEST(Completion, LambdaParameters) {
  EXPECT_EQ(lambda_parameters("=LAMBDA(price, rate, price*(1+rate))"), Params({"price", "rate"}));
  EXPECT_EQ(lambda_parameters("=_xlfn.LAMBDA(_xlpm.x, _xlpm.x+1)"), Params({"x"}));
  // The trailing `(5)` calls the LAMBDA at once, so the formula yields a value and there is
  // nothing left for a caller to fill in.
  EXPECT_EQ(lambda_parameters("=LAMBDA(x, x+1)(5)"), std::nullopt);
  // The last argument is the body, never a parameter. Its commas sit inside parentheses, a quoted
  // text with doubled quotes, and array braces, so a plain split at commas would report pieces of
  // the body beside `a`.
  EXPECT_EQ(lambda_parameters("=LAMBDA(a, IF(a>0, \"p, \"\"q\"\"\", {1,2}))"), Params({"a"}));
  EXPECT_EQ(lambda_parameters("=LAMBDA()"), Params(std::vector<std::string>{}));
  // A single argument is the body, so the list is empty rather than holding "1".
  EXPECT_EQ(lambda_parameters("=LAMBDA(1)"), Params(std::vector<std::string>{}));
  EXPECT_EQ(lambda_parameters("=SUM(1,2)"), std::nullopt);
  EXPECT_EQ(lambda_parameters("=LAMBDA(x, x"), std::nullopt);
}

// A name without a scope belongs to the whole workbook; a scope number limits it to the sheet
// asked for by that same number in the calls below.
model::DefinedName name_of(std::string name, std::string formula, std::optional<std::uint64_t> scope = {},
                           bool hidden = false) {
  model::DefinedName n;
  n.name = std::move(name);
  n.formula = std::move(formula);
  n.scope = scope;
  n.hidden = hidden;
  return n;
}

TEST(Completion, CandidatesAndHints) {
  model::Workbook wb;
  wb.names.push_back(name_of("ADDTAX", "=LAMBDA(price, rate, price*(1+rate))"));
  wb.names.push_back(name_of("Secret", "=LAMBDA(x, x)", std::nullopt, true));
  wb.names.push_back(name_of("Other", "=LAMBDA(x, x)", 1));
  // Differs from the workbook's ADDTAX in letter case only, so it hides that name on sheet 0 only
  // if names are compared without regard to case.
  wb.names.push_back(name_of("addtax", "=LAMBDA(amount, amount*2)", 0));
  const std::vector<std::string> words = completion_candidates(wb, 0);
  EXPECT_NE(std::find(words.begin(), words.end(), "addtax"),
            words.end());  // the sheet's own hides the workbook's
  EXPECT_EQ(std::find(words.begin(), words.end(), "ADDTAX"), words.end());
  EXPECT_EQ(std::find(words.begin(), words.end(), "Secret"), words.end());
  EXPECT_EQ(std::find(words.begin(), words.end(), "Other"), words.end());
  using formula::FormulaLanguage;
  // The hint shows the spelling of the definition found, not the one typed: on sheet 0 "ADDTAX"
  // finds the sheet's `addtax`, while sheet 1 has no such name of its own and falls back to the
  // workbook's.
  EXPECT_EQ(hint_signature(wb, 0, "ADDTAX", FormulaLanguage::English), "addtax(amount)");
  EXPECT_EQ(hint_signature(wb, 1, "ADDTAX", FormulaLanguage::English), "ADDTAX(price, rate)");
  // A blank comment is no description.
  EXPECT_EQ(hint_description(wb, 1, "ADDTAX", FormulaLanguage::English, i18n::Language::en), std::nullopt);
  ASSERT_TRUE(hint_signature(wb, 0, "sum", FormulaLanguage::English).has_value());
  // `rfind` with position 0 tests only the start, so the catalog may word SUM's arguments as it
  // likes.
  EXPECT_EQ(hint_signature(wb, 0, "sum", FormulaLanguage::English)->rfind("SUM(", 0), 0u);
  EXPECT_TRUE(hint_description(wb, 0, "SUM", FormulaLanguage::English, i18n::Language::en).has_value());
  // A formula language that separates arguments with ";" writes LAMBDA
  // hints and the worksheet functions' signatures with it.
  EXPECT_EQ(hint_signature(wb, 1, "ADDTAX", FormulaLanguage::German), "ADDTAX(price; rate)");
  const std::optional<std::string> summe = hint_signature(wb, 0, "SUMME", FormulaLanguage::German);
  ASSERT_TRUE(summe.has_value());
  EXPECT_NE(summe->find(';'), std::string::npos) << *summe;
  EXPECT_EQ(summe->find(','), std::string::npos) << *summe;
}

TEST(Completion, DefinedNamesAreOfferedBesideTheFunctions) {
  model::Workbook wb;
  wb.names.push_back(name_of("SalesTotal", "=Sheet1!$B$2:$B$9"));
  wb.names.push_back(name_of("TaxShare", "=0.2", 0));
  wb.names.push_back(name_of("Hidden", "=1", std::nullopt, true));
  wb.names.push_back(name_of("Elsewhere", "=2", 1));
  // Its `hidden` flag stays false, so the name itself has to keep it off the list.
  wb.names.push_back(name_of("_xlnm._FilterDatabase", "=Sheet1!$A$1:$A$3"));
  wb.names.push_back(name_of("ADDTAX", "=LAMBDA(price, rate, price*(1+rate))"));
  const std::vector<std::string> words = completion_candidates(wb, 0);
  auto offered = [&words](std::string_view w) { return std::find(words.begin(), words.end(), w) != words.end(); };
  EXPECT_TRUE(offered("SalesTotal"));
  EXPECT_TRUE(offered("TaxShare"));  // the sheet's own
  EXPECT_TRUE(offered("ADDTAX"));
  EXPECT_TRUE(offered("SUM"));
  EXPECT_FALSE(offered("Hidden"));
  EXPECT_FALSE(offered("Elsewhere"));  // another sheet's
  EXPECT_FALSE(offered("_xlnm._FilterDatabase"));
  EXPECT_EQ(matching_completions(words, "sal"), (std::vector<std::string>{"SalesTotal"}));
  // Taking a function or a LAMBDA opens its call; a name of cells stays a name.
  struct Case {
    const char* word;
    bool opens_call;
  };
  // A call opens unless the word is a visible name that holds no LAMBDA. `Elsewhere` belongs to
  // sheet 1, so on sheet 0 it does not count as a name of cells, and the answer is true.
  for (const Case& c : {Case{"SUM", true}, Case{"ADDTAX", true}, Case{"salestotal", false}, Case{"taxshare", false}, Case{"RATE", true},
                        Case{"Elsewhere", true}}) {
    EXPECT_EQ(completion_opens_call(wb, 0, c.word), c.opens_call) << c.word;
  }
}

TEST(Completion, AWordWrittenOutInFullNeedsNoList) {
  // The word typed stays in the list while longer candidates share its start; once it would be the
  // sole entry, the list is empty.
  const std::vector<std::string> candidates = {"SUM", "SUMIF", "SUMIFS", "TODAY"};
  struct Case {
    const char* word;
    std::vector<std::string> offered;
  };
  const std::vector<Case> cases = {
      {"sum", {"SUM", "SUMIF", "SUMIFS"}},  // SUM is written out but others still start with it
      {"sumifs", {}},                      // the only one left is the word itself
      {"today", {}},
      {"toda", {"TODAY"}},
      {"xyz", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(matching_completions(candidates, c.word), c.offered) << c.word;
}

TEST(Completion, MatchingByWordsAndParts) {
  const std::vector<std::string> candidates = {"DISTINCT", "NORM.DIST", "SUM", "T.TEST", "TEXT"};
  // A match may begin at the start of the word or just after a dot, and the results keep the
  // candidates' order: "dist" finds NORM.DIST through its second part.
  EXPECT_EQ(matching_completions(candidates, "dist"), (std::vector<std::string>{"DISTINCT", "NORM.DIST"}));
  EXPECT_EQ(matching_completions(candidates, "TEST"), (std::vector<std::string>{"T.TEST"}));
  EXPECT_EQ(matching_completions(candidates, "te"), (std::vector<std::string>{"T.TEST", "TEXT"}));
  EXPECT_TRUE(matching_completions(candidates, "").empty());
  model::Workbook wb;
  const std::vector<std::string> all = completion_candidates(wb, 0);
  // The catalog holds more words matching "s" than the list may show, so the size equals the cap
  // exactly.
  EXPECT_EQ(matching_completions(all, "s").size(), kMaxCompletions);
}

}  // namespace
}  // namespace tabloom::gui

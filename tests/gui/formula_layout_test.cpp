// Coloured reference runs, the composition underline and F4's anchor cycle.
#include "gui/editor/internal/formula_layout.h"

#include <gtest/gtest.h>

namespace tabloom::gui {
namespace {

using formula::FormulaLanguage;

TEST(FormulaLayout, EqualReferencesShareAColourAndTheNinthWraps) {
  const std::string text = "=A1+B2:C3+A1+Sheet2!D4+E5+F6+G7+H8+I9+J10";
  const std::vector<ReferenceSpan> spans = formula_reference_spans(text, FormulaLanguage::English);
  ASSERT_EQ(spans.size(), 10u);
  EXPECT_EQ(text.substr(spans[1].start, spans[1].end - spans[1].start), "B2:C3");
  EXPECT_EQ(text.substr(spans[3].start, spans[3].end - spans[3].start), "Sheet2!D4");
  EXPECT_EQ(spans[0].colour, spans[2].colour);  // A1 twice
  EXPECT_EQ(spans[1].colour, 1);
  EXPECT_EQ(spans[9].colour, 0);  // J10 is the ninth distinct reference
  EXPECT_TRUE(formula_reference_spans("=SUM(1,2)", FormulaLanguage::English).empty());
  EXPECT_TRUE(formula_reference_spans("A1", FormulaLanguage::English).empty());
  // A name is not a reference; whole columns are when they make a range.
  EXPECT_TRUE(formula_reference_spans("=ABC+1", FormulaLanguage::English).empty());
  EXPECT_EQ(formula_reference_spans("=SUM(A:A)", FormulaLanguage::English).size(), 1u);
  // A function whose name reads like a cell is a function before "(".
  const std::vector<ReferenceSpan> log10 = formula_reference_spans("=LOG10(A1)+LOG10", FormulaLanguage::English);
  ASSERT_EQ(log10.size(), 2u);
  EXPECT_EQ(log10[0].start, 7u);   // A1 only, not the name before "("
  EXPECT_EQ(log10[1].start, 11u);  // the last LOG10 is a cell: no "(" follows
}

TEST(FormulaLayout, OneReferenceKeepsItsColourWhateverItsLetterCaseOrAnchors) {
  struct Case {
    const char* formula;
    std::vector<std::uint8_t> colours;  // of the references in order
  };
  const Case cases[] = {
      {"=b2+B2", {0, 0}},
      {"=B2+$B$2+b$2+C3", {0, 0, 0, 1}},
      {"=a1:b2+A1:B2+A1:B3", {0, 0, 1}},
      {"=sheet2!c3+Sheet2!C3+C3", {0, 0, 1}},
      {"=a:a+A:A+$A:$A+B:B", {0, 0, 0, 1}},
      {"=A1+A10", {0, 1}},  // another cell, however alike its text
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> got;
    for (const ReferenceSpan& span : formula_reference_spans(c.formula, FormulaLanguage::English)) got.push_back(span.colour);
    EXPECT_EQ(got, c.colours) << c.formula;
  }
}

TEST(FormulaLayout, SectionsCarryReferenceColoursAndTheCompositionUnderline) {
  const std::string text = "=A1+ab";
  const std::vector<ReferenceSpan> spans = formula_reference_spans(text, FormulaLanguage::English);
  const std::vector<TextSection> sections = formula_text_layout(text, spans, 0x000000FF, std::make_pair(4u, 6u));
  const std::vector<TextSection> want = {
      {0, 1, 0x000000FF, false}, {1, 3, reference_colour(0), false}, {3, 4, 0x000000FF, false},
      {4, 6, 0x000000FF, true}};
  EXPECT_EQ(sections, want);
  // A span or composition that cuts a character in two is ignored.
  const std::string plain = "é";
  const std::vector<TextSection> whole = formula_text_layout(plain, {ReferenceSpan{0, 1, 2}}, 7, std::make_pair(1u, 2u));
  ASSERT_EQ(whole.size(), 1u);
  EXPECT_EQ(whole[0], (TextSection{0, 2, 7, false}));
  EXPECT_EQ(reference_colour(1), 0xD03C3CFFu);
}

TEST(FormulaLayout, F4CyclesAnchorsOfTheReferenceUnderTheCaret) {
  std::string text = "=SUM(A1:B2)";
  const char* expected[] = {"=SUM($A$1:$B$2)", "=SUM(A$1:B$2)", "=SUM($A1:$B2)", "=SUM(A1:B2)"};
  std::size_t caret = 7;  // inside A1:B2
  for (const char* want : expected) {
    auto next = toggle_reference_anchors(text, caret, FormulaLanguage::English);
    ASSERT_TRUE(next.has_value()) << text;
    EXPECT_EQ(next->first, want);
    text = next->first;
    caret = next->second;
    EXPECT_EQ(text[caret], ')');  // right after the reference
  }
  auto sheet = toggle_reference_anchors("=Sheet2!C3+1", 10, FormulaLanguage::English);
  ASSERT_TRUE(sheet.has_value());
  EXPECT_EQ(sheet->first, "=Sheet2!$C$3+1");
  // The caret just after the reference still counts; in a function name it does not.
  EXPECT_TRUE(toggle_reference_anchors("=A1", 3, FormulaLanguage::English).has_value());
  EXPECT_FALSE(toggle_reference_anchors("=SUM(A1)", 2, FormulaLanguage::English).has_value());
  EXPECT_FALSE(toggle_reference_anchors("plain A1", 8, FormulaLanguage::English).has_value());
  EXPECT_EQ(cycle_reference_part("A"), "$A");
  EXPECT_EQ(cycle_reference_part("$A"), "A");
}

}  // namespace
}  // namespace tabloom::gui

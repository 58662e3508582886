// Stored formulas that share one tree: moving a body, what FormulaSharer
// shares while a sheet is read and what it keeps apart.
#include <gtest/gtest.h>

#include "formula/ast.h"
#include "formula/parser.h"
#include "model/cell.h"

namespace tabloom::model {
namespace {

SavedFormula fields(std::string text) { return SavedFormula(std::move(text), {}, std::nullopt, false); }

TEST(FormulaSharerTest, MovedFormulaPrintsAndParsesAsTheCopiedText) {
  const SavedFormula base = SavedFormula::from_text("=SUM($A$1:A1)+B$2*C3+Other!D4+SUM(E:E)");
  struct Case {
    std::int64_t rows, cols;
    const char* text;
  };
  for (const Case& c : {Case{1, 0, "SUM($A$1:A2)+B$2*C4+Other!D5+SUM(E:E)"},
                        Case{5, 2, "SUM($A$1:C6)+D$2*E8+Other!F9+SUM(G:G)"},
                        Case{0, 1, "SUM($A$1:B1)+C$2*D3+Other!E4+SUM(F:F)"}}) {
    const std::optional<SavedFormula> moved = base.moved_by(c.rows, c.cols);
    ASSERT_TRUE(moved.has_value()) << c.text;
    EXPECT_EQ(moved->text(), c.text);
    EXPECT_EQ(moved->body_id(), base.body_id());
    const auto parsed = formula::parse_formula(c.text);
    ASSERT_TRUE(parsed.ok());
    EXPECT_TRUE(formula::Expr::equals(*moved->expr_view(), parsed.value())) << c.text;
    EXPECT_EQ(*moved, SavedFormula::from_text(c.text));
    // Moving back gives the base's text again.
    EXPECT_EQ(moved->moved_by(-c.rows, -c.cols)->text(), base.text());
  }
}

TEST(FormulaSharerTest, NoMoveTakesAReferenceOffTheSheet) {
  const SavedFormula base = SavedFormula::from_text("=A2+$B$1");
  EXPECT_TRUE(base.moved_by(-1, 0).has_value());
  EXPECT_FALSE(base.moved_by(-2, 0).has_value());
  EXPECT_FALSE(base.moved_by(0, -1).has_value());
  EXPECT_FALSE(base.moved_by(1048576, 0).has_value());
  EXPECT_FALSE(SavedFormula::from_text("=1+").moved_by(1, 0).has_value());  // no tree
}

TEST(FormulaSharerTest, ChangedFieldsOfAMovedFormulaStandAtItsPlace) {
  const SavedFormula moved = *SavedFormula::from_text("=A1*2").moved_by(3, 1);
  const SavedFormula arrayed = moved.with_array(core::RangeRef::parse_a1("B4:B5"));
  EXPECT_EQ(arrayed.text(), "B4*2");
  EXPECT_EQ(arrayed.row_offset(), 0);
  EXPECT_NE(arrayed.body_id(), moved.body_id());
  EXPECT_TRUE(formula::Expr::equals(*arrayed.cached_expr(), *moved.expr_view()));
}

TEST(FormulaSharerTest, FilledFormulasShareOneBody) {
  FormulaSharer sharer;
  std::vector<SavedFormula> read;
  for (std::uint32_t r = 1; r < 50; ++r) {
    const std::string n = std::to_string(r);
    read.push_back(sharer.share(fields("A" + n + "+LOG10(B" + n + ")&\"C1\""), core::CellRef{r, 2}));
  }
  EXPECT_EQ(sharer.body_count(), 1u);
  for (std::uint32_t r = 1; r < 50; ++r) {
    const std::string n = std::to_string(r);
    EXPECT_EQ(read[r - 1].text(), "A" + n + "+LOG10(B" + n + ")&\"C1\"");
    EXPECT_EQ(read[r - 1].body_id(), read[0].body_id());
  }
}

TEST(FormulaSharerTest, KeepsApartWhatIsNotTheSameFormulaMoved) {
  struct Case {
    const char* name;
    SavedFormula first, second;
  };
  FileFunctions prefixed{{"SORT", {FileFunctionPrefix::Xlfn}}};
  const Case cases[] = {
      // The texts in quotes differ although the references move alike.
      {"text", fields("A1&\"A1\""), fields("A2&\"A2\"")},
      // Not the canonical form: kept as written, so never printed from a tree.
      {"lower case", fields("a1+1"), fields("a2+1")},
      {"spaces", fields("A1 + 1"), fields("A2 + 1")},
      {"prefixes", fields("SORT(A1)"), SavedFormula("SORT(A2)", prefixed, std::nullopt, false)},
      {"flags", fields("A1+1"), SavedFormula("A2+1", {}, std::nullopt, true)},
      {"array", SavedFormula("A1+1", {}, core::RangeRef::parse_a1("B1:B2"), false),
       SavedFormula("A2+1", {}, core::RangeRef::parse_a1("B2:B3"), false)},
  };
  for (const Case& c : cases) {
    FormulaSharer sharer;
    const SavedFormula a = sharer.share(c.first, core::CellRef{0, 1});
    const SavedFormula b = sharer.share(c.second, core::CellRef{1, 1});
    EXPECT_NE(a.body_id(), b.body_id()) << c.name;
    EXPECT_EQ(b.text(), c.second.text()) << c.name;
    EXPECT_EQ(b.file_functions(), c.second.file_functions()) << c.name;
    EXPECT_EQ(b.legacy_implicit(), c.second.legacy_implicit()) << c.name;
    EXPECT_EQ(b.array(), c.second.array()) << c.name;
  }
}

}  // namespace
}  // namespace tabloom::model

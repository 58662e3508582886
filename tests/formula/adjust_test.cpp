// Reference adjustment: structural edits, sheet deletion and renaming,
// copying by an offset, rebasing and the relative-reference test.
#include "formula/adjust.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/parser.h"
#include "formula/printer.h"

namespace tabloom::formula {
namespace adjust_test {
namespace {

// Parses formula text, applies one reference adjustment to the tree and compares the printed
// result with the wanted text. Structural edits mostly run through edited() and check_edit(),
// where "none" stands for an empty optional: no reference had to change. Edit structs count rows
// and columns from zero while A1 text counts from one, so InsertLines{4, 2, false} puts two rows
// before row 5. edited() and the sheet deletion test also hold the form that reports changes
// against the form that returns a tree unconditionally.
Expr parse(std::string_view text) {
  auto result = parse_formula(text);
  EXPECT_TRUE(result.ok()) << text << ": " << (result.ok() ? "" : result.error().message);
  return result.ok() ? std::move(result).value() : Expr::missing();
}

// The adjusted text, or "none" when adjust_refs_for_insert_delete reports no change.
std::string edited(std::string_view formula, const RefEdit& edit, std::string_view formula_sheet = "Sheet1",
                   std::string_view edited_sheet = "Sheet1") {
  const Expr tree = parse(formula);
  const auto result = adjust_refs_for_insert_delete(tree, formula_sheet, edited_sheet, edit);
  // Returns before the comparison below, so the unconditional form is checked here just for edits
  // that change something.
  if (!result) return "none";
  // The unconditional form gives the same tree.
  EXPECT_EQ(*result, adjust_refs(tree.clone_tree(), formula_sheet, edited_sheet, edit)) << formula;
  return print_formula(*result);
}

struct EditCase {
  std::string_view formula;
  std::string_view want;
};

// Uses the defaults of edited(): the formula stands on Sheet1, which is also the sheet being
// edited.
void check_edit(const RefEdit& edit, std::initializer_list<EditCase> cases) {
  for (const EditCase& c : cases) EXPECT_EQ(edited(c.formula, edit), c.want) << c.formula;
}

// Spans are inclusive zero-based pairs. The arguments after them are the position, the line count,
// true for insert or false for delete, and the number of lines on the axis.
TEST(AdjustTest, AxisSpans) {
  using P = std::pair<std::uint32_t, std::uint32_t>;
  const std::uint32_t L = 1048576;
  // Position 4 lies inside 0..9, so the start stays and the end moves to 9 + 2 = 11. In the next
  // case the span starts at 4 and moves as a whole.
  EXPECT_EQ(adjust_span(0, 9, 4, 2, true, L), P(0, 11));
  EXPECT_EQ(adjust_span(4, 9, 4, 2, true, L), P(6, 11));
  // The end is already on the last line and stays there, while the start moves to 1047999 + 10 =
  // 1048009.
  EXPECT_EQ(adjust_span(1047999, L - 1, 0, 10, true, L), P(1048009, L - 1));
  // The start would become 1048579, past the last index 1048575, so nothing of the span is left.
  EXPECT_EQ(adjust_span(1048569, L - 1, 0, 10, true, L), std::nullopt);
  EXPECT_EQ(adjust_span(0, 9, 2, 3, false, L), P(0, 6));
  EXPECT_EQ(adjust_span(2, 4, 2, 3, false, L), std::nullopt);
  EXPECT_EQ(adjust_span(1, 3, 2, 3, false, L), P(1, 1));
  // Here the start falls in the gap and lands on the first line after it, now numbered 2; the end
  // becomes 7 - 3 = 4.
  EXPECT_EQ(adjust_span(3, 7, 2, 3, false, L), P(2, 4));
  EXPECT_EQ(adjust_span(0, 5, 0, 3, false, L), P(0, 2));
  // A deletion reaching past the last line saturates instead of wrapping.
  EXPECT_EQ(adjust_span(5, 9, 3, 0xFFFFFFFFu, false, L), std::nullopt);
  EXPECT_EQ(adjust_index(3, 4, 2, true, L), 3u);
  EXPECT_EQ(adjust_index(4, 4, 2, true, L), 6u);
  EXPECT_EQ(adjust_index(L - 1, 0, 1, true, L), std::nullopt);
  // In 32 bits, 3 + 0xFFFFFFFF wraps to 2, which would make index 5 look as if it lay beyond the
  // deleted lines.
  EXPECT_EQ(adjust_index(5, 3, 0xFFFFFFFFu, false, L), std::nullopt);
  EXPECT_EQ(adjust_index(9, 2, 3, false, L), 6u);
  // The second argument marks an absolute index, which ignores the offset even when it would lead
  // off the sheet.
  EXPECT_EQ(offset_index(5, true, -100, 16384), 5u);
  EXPECT_EQ(offset_index(5, false, -5, 16384), 0u);
  EXPECT_EQ(offset_index(5, false, -6, 16384), std::nullopt);
  EXPECT_EQ(offset_index(0, false, INT64_MAX, 16384), std::nullopt);
  // The low 32 bits of INT64_MIN are zero, so narrowing the offset too early would give back 16383
  // as if it were valid.
  EXPECT_EQ(offset_index(16383, false, INT64_MIN, 16384), std::nullopt);
}

TEST(AdjustTest, InsertRows) {
  // A4 has index 3 and lies above the insertion, whereas A5 has index 4 and moves. The $ signs
  // give no protection from a structural edit, and B:B has no row bounds to shift.
  check_edit(InsertLines{4, 2, false}, {
                                           {"A1:A10", "A1:A12"},
                                           {"A5", "A7"},
                                           {"A4", "none"},
                                           {"A5:A10", "A7:A12"},
                                           {"$A$5", "$A$7"},
                                           {"5:7", "7:9"},
                                           {"B:B", "none"},
                                           {"A10:B5", "A7:B12"},  // corners come out in order
                                           {"$A$10:B$5", "$A$7:B$12"},
                                           {"SUM(A4,A5)+A5*2", "SUM(A4,A7)+A7*2"},
                                       });
  // Ten rows inserted at the top push A1048570 off the sheet. A range that reaches the last row
  // survives as long as its start still fits, and a lost reference is replaced inside the formula,
  // leaving +1 in place.
  check_edit(InsertLines{0, 10, false}, {
                                            {"A1048000:A1048576", "A1048010:A1048576"},
                                            {"A1048570:A1048576", "#REF!"},
                                            {"A1048570+1", "#REF!+1"},
                                            {"1048570:1048576", "#REF!"},
                                        });
}

TEST(AdjustTest, DeleteRowsAndColumns) {
  // Removes rows 3 to 5. A2:A4 shrinks to one cell but stays a range, A2:A2; A4:A8 begins in the
  // gap, so it becomes A3:A5.
  check_edit(DeleteLines{2, 3, false}, {
                                           {"A1:A10", "A1:A7"},
                                           {"A4", "#REF!"},
                                           {"A3:A5", "#REF!"},
                                           {"A2:A4", "A2:A2"},
                                           {"A4:A8", "A3:A5"},
                                           {"SUM(A4,B9)", "SUM(#REF!,B6)"},
                                           {"A:C", "none"},
                                       });
  // Removes columns B and C. Whole rows such as 1:3 have no column bounds and are left alone.
  check_edit(DeleteLines{1, 2, true}, {
                                          {"A1:D1", "A1:B1"},
                                          {"C1", "#REF!"},
                                          {"B:C", "#REF!"},
                                          {"$D$1", "$B$1"},
                                          {"1:3", "none"},
                                      });
  check_edit(InsertLines{1, 1, true}, {{"A1:B2", "A1:C2"}, {"XFD1", "#REF!"}, {"$B:$C", "$C:$D"}});
}

TEST(AdjustTest, InsertAndDeleteCells) {
  // Row, column, row, column from zero: this is B2:C3.
  const auto b2c3 = core::RangeRef::make(1, 1, 2, 2);
  // Cells shift right by two columns within rows 2 and 3. D1:D3 also covers row 1, so it can't
  // move as a unit and is left as it was.
  check_edit(InsertCells{b2c3, true}, {
                                          {"D2", "F2"},
                                          {"D2:E3", "F2:G3"},
                                          {"A2", "none"},
                                          {"D1:D3", "none"},
                                      });
  // Cells below shift up by two rows within columns B and C. B1:B10 lies inside that band and
  // shrinks to B1:B8, while A1:C10 sticks out into column A and stays.
  check_edit(DeleteCells{b2c3, false}, {
                                           {"B5", "B3"},
                                           {"B3", "#REF!"},
                                           {"B1:B10", "B1:B8"},
                                           {"D5", "none"},
                                           {"A1:C10", "none"},
                                       });
}

TEST(AdjustTest, MoveRange) {
  // Moves B2:C3 so that its top left corner lands on E5, three rows and three columns on. A
  // reference follows if it lies wholly inside the moved block; one that overlaps partly, or
  // points at the destination, keeps its text.
  check_edit(MoveRange{core::RangeRef::make(1, 1, 2, 2), core::CellRef{4, 4}}, {
                                                                                   {"B2", "E5"},
                                                                                   {"$B$2", "$E$5"},
                                                                                   {"B2:C3", "E5:F6"},
                                                                                   {"A1:C3", "none"},
                                                                                   {"B2:B10", "none"},
                                                                                   {"E5", "none"},
                                                                               });
  // A move that pushes a reference off the sheet destroys it.
  check_edit(MoveRange{core::RangeRef::make(1, 1, 2, 2), core::CellRef{1048575, 0}},
             {{"B2", "A1048576"}, {"B3", "#REF!"}});
}

TEST(AdjustTest, MoveToSheet) {
  // The same move as above, but onto another sheet, so a reference that follows must also name
  // that sheet, even if it was written without one.
  const MoveToSheet edit{"Sheet2", core::RangeRef::make(1, 1, 2, 2), core::CellRef{4, 4}};
  check_edit(edit, {{"B2", "Sheet2!E5"}, {"Sheet1!C3", "Sheet2!F6"}, {"A1", "none"}});
  // A formula on Sheet2 refers to its own cells: nothing of it is concerned.
  EXPECT_EQ(edited("B2", edit, "Sheet2", "Sheet1"), "none");
}

// A reference without a sheet belongs to the sheet the formula stands on. Sheet names match
// regardless of case and keep their written spelling. Spans such as Sheet1:Sheet3 are left alone
// even when one end is the edited sheet.
TEST(AdjustTest, WhichSheetsAreConcerned) {
  const RefEdit edit = InsertLines{0, 1, false};
  EXPECT_EQ(edited("Sheet1!A1+A1", edit, "Other", "Sheet1"), "Sheet1!A2+A1");
  EXPECT_EQ(edited("sheet1!A1", edit, "Other", "Sheet1"), "sheet1!A2");
  EXPECT_EQ(edited("A1", edit, "Other", "Sheet1"), "none");
  EXPECT_EQ(edited("A1", edit, "SHEET1", "Sheet1"), "A2");
  EXPECT_EQ(edited("Other!A1+Sheet2!B2", edit), "none");
  EXPECT_EQ(edited("SUM(Sheet1:Sheet3!A1)", edit), "none");
  EXPECT_EQ(edited("SUM(Sheet0:Sheet1!A1)", edit, "Sheet5", "Sheet1"), "none");
}

TEST(AdjustTest, EditKeepsUntouchedNodes) {
  const Expr tree = parse("IF(A5>0,\"x\",Table1[Col])&Name1&{1,2}");
  const auto result = adjust_refs_for_insert_delete(tree, "S", "S", InsertLines{0, 1, false});
  ASSERT_TRUE(result);
  EXPECT_EQ(print_formula(*result), "IF(A6>0,\"x\",Table1[Col])&Name1&{1,2}");
  // The input tree must still print its old text, as the adjustment returns a new tree.
  EXPECT_EQ(print_formula(tree), "IF(A5>0,\"x\",Table1[Col])&Name1&{1,2}");
}

TEST(AdjustTest, PlainRanges) {
  const auto a1a10 = core::RangeRef::make(0, 0, 9, 0);
  EXPECT_EQ(adjust_range(a1a10, InsertLines{4, 2, false}), core::RangeRef::make(0, 0, 11, 0));
  // Deleting all ten rows, or in the next case the single column, leaves no range.
  EXPECT_EQ(adjust_range(a1a10, DeleteLines{0, 10, false}), std::nullopt);
  EXPECT_EQ(adjust_range(a1a10, DeleteLines{0, 1, true}), std::nullopt);
  EXPECT_EQ(adjust_range(a1a10, InsertLines{0, 1, true}), core::RangeRef::make(0, 1, 9, 1));
}

TEST(AdjustTest, SheetDelete) {
  // Tab order, with the deleted sheet still listed. A deleted end is replaced by its neighbour
  // towards the other end: Jan:Mar without Jan becomes Feb:Mar, and the reversed Mar:Jan becomes
  // Mar:Feb. When both ends meet, the span turns into a single sheet.
  const std::vector<std::string> sheets = {"Jan", "Feb", "Mar", "Apr"};
  struct Case {
    std::string_view formula, deleted, want;
  } cases[] = {
      {"SUM(Jan:Mar!A1)", "Jan", "SUM(Feb:Mar!A1)"},
      {"Jan!A1", "Jan", "#REF!"},
      {"jan!A1+1", "Jan", "#REF!+1"},
      {"SUM(Jan:Mar!A1)", "Mar", "SUM(Jan:Feb!A1)"},
      {"SUM(Jan:Mar!A1)", "Feb", "none"},
      {"Jan:Feb!A1", "Jan", "Feb!A1"},
      {"Mar:Jan!A1", "Jan", "Mar:Feb!A1"},
      {"Mar:Apr!A1", "Apr", "Mar!A1"},
      {"Feb:Feb!A1", "Feb", "#REF!"},
      {"Jan:Dec!A1", "Jan", "none"},  // an end not among the sheets
      {"A1+Feb!B2+Jan!Total+Table1[x]", "Jan", "none"},
  };
  for (const Case& c : cases) {
    const Expr tree = parse(c.formula);
    const auto result = adjust_refs_for_sheet_delete_if_changed(tree, c.deleted, sheets);
    EXPECT_EQ(result ? print_formula(*result) : "none", c.want) << c.formula << " - " << c.deleted;
    // Where the other form reports no change, this one must give the formula back as written.
    const Expr direct = adjust_refs_for_sheet_delete(tree.clone_tree(), c.deleted, sheets);
    EXPECT_EQ(print_formula(direct), c.want == "none" ? std::string(c.formula) : std::string(c.want));
  }
}

// Unlike deletion, renaming also reaches sheet-qualified names such as Jan!Total. In Feb!Jan the
// match comes after the "!", so it isn't a sheet.
TEST(AdjustTest, RenameSheet) {
  struct Case {
    std::string_view formula, want;
  } cases[] = {
      {"Jan!A1+SUM(Jan:Mar!B1)+Jan!Total", "Data!A1+SUM(Data:Mar!B1)+Data!Total"},
      {"jan!A1", "Data!A1"},
      {"SUM(Nov:Jan!A1)", "SUM(Nov:Data!A1)"},
      {"Feb!A1+A1+Total+Feb!Jan", "none"},
      {"'x!Jan'!Total", "none"},  // the sheet part is before the last "!"
  };
  for (const Case& c : cases) {
    const Expr tree = parse(c.formula);
    const auto result = rename_sheet_in_refs_if_changed(tree, "Jan", "Data");
    EXPECT_EQ(result ? print_formula(*result) : "none", c.want) << c.formula;
  }
  // The lookup ignores case, and the new name is printed quoted with its apostrophe doubled.
  EXPECT_EQ(print_formula(rename_sheet_in_refs(parse("'My S'!A1+'My S'!x"), "my s", "It's")),
            "'It''s'!A1+'It''s'!x");
  // A rename to the same name changes nothing.
  EXPECT_FALSE(rename_sheet_in_refs_if_changed(parse("Jan!A1"), "Jan", "Jan"));
  // A rename that alters just the case still counts as a change, although the two names match each
  // other.
  EXPECT_TRUE(rename_sheet_in_refs_if_changed(parse("Jan!A1"), "Jan", "jan"));
}

// Models copying a formula: parts without $ move, so B$1 by (1, 2) becomes D$1 and $C1 becomes
// $C2. One corner off the sheet destroys the whole range, as with A1:A3 moved up a row. Sheet
// spans shift here, though row insertion leaves them alone.
TEST(AdjustTest, OffsetRelativeRefs) {
  struct Case {
    std::string_view formula;
    std::int64_t drow, dcol;
    std::string_view want;
  } cases[] = {
      {"A1+$B$1+B$1+$C1", 1, 2, "C2+$B$1+D$1+$C2"},
      {"A1", -1, 0, "#REF!"},
      {"A1:A3", -1, 0, "#REF!"},
      {"Other!A1:B2", 1, 1, "Other!B2:C3"},
      {"SUM(Jan:Feb!B5)", -4, 0, "SUM(Jan:Feb!B1)"},
      {"3:$5", 2, 7, "5:$5"},
      {"A:$B", 5, 1, "B:$B"},
      {"XFD1", 0, 1, "#REF!"},
      {"$A$1", INT64_MAX, INT64_MIN, "$A$1"},
      {"A1", INT64_MAX, 0, "#REF!"},
      {"A1#+1", 1, 0, "A2#+1"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(print_formula(offset_relative_refs(parse(c.formula), c.drow, c.dcol)), c.want) << c.formula;
  }
  // A destroyed spill reference prints as #REF!, not #REF!#.
  EXPECT_EQ(print_formula(offset_relative_refs(parse("A1#"), -1, 0)), "#REF!");
}

TEST(AdjustTest, RebaseRelativeRefs) {
  // Rebasing wraps around the sheet edges where offsetting gives #REF!: one step up and left of A1
  // is the last cell, XFD1048576.
  EXPECT_EQ(print_formula(rebase_relative_refs(parse("A1"), -1, -1)), "XFD1048576");
  EXPECT_EQ(print_formula(rebase_relative_refs(parse("$A1"), -1, -1)), "$A1048576");
  // Row index 1048575 + 2 wraps to 1, which is row 2; the column wraps the same way to B.
  EXPECT_EQ(print_formula(rebase_relative_refs(parse("XFD1048576"), 2, 2)), "B2");
  const char* formulas[] = {"A1+B$7*$C9:D10", "SUM(S1:S2!3:5)+Sheet2!C:$E", "$A$1"};
  // INT64_MIN + 1 is the lowest usable value, because the loop negates d and -INT64_MIN can't be
  // represented.
  for (std::int64_t d : {std::int64_t{1}, std::int64_t{-5}, std::int64_t{123456789}, INT64_MIN + 1}) {
    for (const char* f : formulas) {
      const Expr tree = parse(f);
      EXPECT_EQ(rebase_relative_refs(rebase_relative_refs(tree.clone_tree(), d, d), -d, -d), tree) << f;
    }
  }
}

// A single part without $ is enough, such as the row of $B2. Whole columns have no row part to
// count, and names are not relative references.
TEST(AdjustTest, HasRelativeRefs) {
  EXPECT_FALSE(formula_has_relative_refs(parse("$A$1+SUM($B$1:$C$2)")));
  EXPECT_TRUE(formula_has_relative_refs(parse("$A$1:$B2")));
  EXPECT_TRUE(formula_has_relative_refs(parse("$1:5")));
  EXPECT_FALSE(formula_has_relative_refs(parse("$A:$C+Name+1")));
}

TEST(AdjustTest, LongChains) {
  // Built directly: a chain this long exceeds the length limit of formula text.
  Expr tree = Expr::ref(RefExpr{RefSheet::none(), RefCoord{0, 0, false, false}});
  // Left-nested, so the tree is 5000 levels deep. The rows cycle through A1 to A100, with one
  // extra A1 in front.
  for (std::uint32_t i = 0; i < 5000; ++i) {
    tree = Expr::binary(BinaryOp::Add, std::move(tree),
                        Expr::ref(RefExpr{RefSheet::none(), RefCoord{i % 100, 0, false, false}}));
  }
  const auto result = adjust_refs_for_insert_delete(tree, "S", "S", DeleteLines{0, 1, false});
  ASSERT_TRUE(result);
  const std::string text = print_formula(*result);
  // The leading A1 and the first A1 of the cycle are both deleted, giving two six-character
  // pieces.
  EXPECT_EQ(text.substr(0, 12), "#REF!+#REF!+");
  EXPECT_NE(text.find("+A99+"), std::string::npos);
  // Row index 200 lies below the last referenced index, 99, so the whole chain is searched without
  // finding a change.
  EXPECT_FALSE(adjust_refs_for_insert_delete(tree, "S", "S", InsertLines{200, 1, false}));
  Expr named = Expr::binary(BinaryOp::Add, tree.clone_tree(), Expr::name("Jan!Total"));
  EXPECT_TRUE(rename_sheet_in_refs_if_changed(named, "Jan", "Feb"));
  EXPECT_FALSE(rename_sheet_in_refs_if_changed(tree, "Jan", "Feb"));
  EXPECT_TRUE(formula_has_relative_refs(tree));
  // The positive shift has to come first: moving up by 5 at the start would destroy A1 to A5, and
  // the way back couldn't restore them.
  EXPECT_EQ(offset_relative_refs(offset_relative_refs(tree.clone_tree(), 5, 5), -5, -5), tree);
}

}  // namespace
}  // namespace adjust_test
}  // namespace tabloom::formula

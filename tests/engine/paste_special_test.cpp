// edit.pasteSpecial where a case file cannot say it: what each `what`
// carries and its exact match, operations on pictures, links to other
// sheets and documents, validations, column records, merges, and the
// repetition plan. The operations, skip blanks, transpose, the tiled limit
// and outside text are in paste_special.cases.
#include "calc/state.h"
#include "engine/clipboard/internal/paste_special.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../support/show_value.h"
#include "clipboard_command_test.h"
#include "core/json.h"
#include "engine/clipboard/internal/paste_apply.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/validation.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace paste_special_test {
namespace {

using namespace test_util;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;
using test_support::show;

class PasteSpecialTest : public test_util::ClipboardCommandTest {};

// Relative references in `f1` count from the top-left cell of the first range, so the two
// arguments have to agree: A1>0 over A1:A10 means A5>0 at A5. The formula is given without a
// leading equals sign.
model::Validation custom_rule(std::vector<RangeRef> ranges, std::string f1) {
  model::Validation v;
  v.ranges = std::move(ranges);
  v.kind = model::ValidationKind::Custom;
  v.f1 = std::move(f1);
  return v;
}

// A1 is pasted two columns to the right, so everything relative moves by two: B1 becomes D1 in the
// formula and the rule A1>0 becomes C1>0. The values cases show 10, which is B1 times 2 and not a
// formula.
TEST_F(PasteSpecialTest, EachWhatCarriesItsParts) {
  set("B1", "5");
  set("A1", "=B1*2");
  set("C1", "old");
  // Source and destination differ in every part that is checked, so each result shows which side a
  // part came from. With allExceptBorders, for example, "b 0.0 T" is the source's bold and number
  // format with the destination's own top border.
  prepare([](model::Workbook& w, model::Sheet& s) {
    model::Style src = w.styles.get(0);
    src.font.bold = true;
    src.num_fmt = model::NumFmt("0.0");
    src.borders.left.style = model::BorderStyle::Thin;
    model::Style dst = w.styles.get(0);
    dst.font.italic = true;
    dst.num_fmt = model::NumFmt("0.00");
    dst.borders.top.style = model::BorderStyle::Thin;
    s.set_style_at(0, 0, w.styles.intern(src));
    s.set_style_at(0, 2, w.styles.intern(dst));
    s.comments[at("A1")] = model::Comment::note("me", "src");
    s.comments[at("C1")] = model::Comment::note("me", "dest");
    // The rule covers A1:A2 but only A1 is copied, so a pasted rule has to be cut down to the
    // copied cell.
    s.validations.push_back(custom_rule({rng("A1:A2")}, "A1>0"));
    s.cols[0].size = 123.0f;
  });
  ok("edit.copy", R"({"range": "A1"})");
  // Taken after the copy, this reference is the common starting point of all the cases. It only
  // works while a paste installs a new workbook and leaves this one unchanged.
  const WorkbookRef original = doc().workbook;

  struct Case {
    std::string what;
    std::string content;
    // The parts are joined in the order given here with single spaces, and the loop below builds
    // its string in the same order. A new part has to be added in both places.
    std::string style;  // b bold, i italic, the number format, L left border, T top border
    std::string comment;
    std::string rule;  // the validation formula at C1, or -
    float width;       // of column C (64 is the default)
  };
  const std::vector<Case> cases = {
      {"all", "=D1*2", "b 0.0 L", "src", "C1>0", 64},
      {"formulas", "=D1*2", "i 0.00 T", "dest", "-", 64},
      {"values", "10", "i 0.00 T", "dest", "-", 64},
      {"formats", "\"old\"", "b 0.0 L", "dest", "-", 64},
      {"comments", "\"old\"", "i 0.00 T", "src", "-", 64},
      {"notes", "\"old\"", "i 0.00 T", "src", "-", 64},
      {"validation", "\"old\"", "i 0.00 T", "dest", "C1>0", 64},
      {"allExceptBorders", "=D1*2", "b 0.0 T", "dest", "C1>0", 64},
      {"columnWidths", "\"old\"", "i 0.00 T", "dest", "-", 123},
      {"formulasAndNumberFormats", "=D1*2", "i 0.0 T", "dest", "-", 64},
      {"valuesAndNumberFormats", "10", "i 0.0 T", "dest", "-", 64},
  };
  for (const Case& c : cases) {
    // Without the reset a case would see the parts pasted by the case before it. The clipboard is
    // not part of the workbook, so one copy serves the whole table.
    doc().workbook = original;
    // The calculation state lives beside the workbook in the document. After the workbook is
    // swapped by hand it would still describe the formula the previous case put in C1.
    doc().calc->sync_dependencies(*doc().workbook);
    CommandResult<JsonValue> r = run("edit.pasteSpecial", R"({"at": "C1", "what": ")" + c.what + R"("})");
    ASSERT_TRUE(r.ok()) << c.what << ": " << r.error().text();
    EXPECT_EQ(content("C1"), c.content) << c.what;
    const model::Style& st = style_at("C1");
    std::string style;
    if (st.font.bold) style += "b ";
    if (st.font.italic) style += "i ";
    style += std::string(st.num_fmt.code());
    if (!st.borders.left.is_none()) style += " L";
    if (!st.borders.top.is_none()) style += " T";
    EXPECT_EQ(style, c.style) << c.what;
    // `at` throws when there is no comment, so C1 must have one in every case: its own "dest", or
    // "src" when the comment is carried.
    EXPECT_EQ(sheet().comments.at(at("C1")).text, c.comment) << c.what;
    // Row 0 and column 2 are zero-based, which is C1. A null result means that no rule covers the
    // cell and is shown as "-".
    const model::Validation* v = model::validation_at(sheet().validations, 0, 2);
    EXPECT_EQ(v ? v->f1 : "-", c.rule) << c.what;
    EXPECT_EQ(sheet().col_width(2), c.width) << c.what;
  }
}

TEST_F(PasteSpecialTest, WhatIsMatchedExactly) {
  ok("edit.copy", R"({"range": "A1"})");
  for (const std::string what : {"Values", "ALL", "value", ""}) {
    CommandResult<JsonValue> r = run("edit.pasteSpecial", R"({"what": ")" + what + R"("})");
    ASSERT_FALSE(r.ok()) << what;
    EXPECT_EQ(r.error().text(), "invalid parameters for `edit.pasteSpecial`: unknown `what`: " + what);
  }
  // Checked before anything else, even without a clipboard.
  ok("edit.clearClipboard", "{}");
  EXPECT_EQ(outcome(run("edit.pasteSpecial", R"({"what": "Values"})")),
            "error: invalid parameters for `edit.pasteSpecial`: unknown `what`: Values");
}

// The two rows cover both directions: A1 is a picture pasted onto the number in C1, and A2 is a
// number pasted onto the picture in C2. Neither side can act as a number, so both give an error
// value.
TEST_F(PasteSpecialTest, OperationsOnPicturesGiveValueError) {
  prepare([](model::Workbook&, model::Sheet& s) {
    s.set_cell_picture(0, 0, model::CellPicture{nullptr, "image/png", "a"});  // A1
    s.set_cell(1, 0, model::Cell::from_value(Value::number(2)));              // A2
    s.set_cell_picture(1, 2, model::CellPicture{nullptr, "image/png", "c"});  // C2
    s.set_cell(0, 2, model::Cell::from_value(Value::number(1)));              // C1
  });
  ok("edit.copy", R"({"range": "A1:A2"})");
  ok("edit.pasteSpecial", R"({"at": "C1", "operation": "power"})");
  EXPECT_EQ(contents("C1:C2"), "C1:#VALUE! C2:#VALUE!");
  // The error replaces the picture as well as the value. The source picture must not arrive in C1,
  // and the picture that was in C2 must go, while A1 keeps its own.
  EXPECT_EQ(sheet().cell_pictures.count(at("C1")), 0u);
  EXPECT_EQ(sheet().cell_pictures.count(at("C2")), 0u);
  EXPECT_EQ(sheet().cell_pictures.count(at("A1")), 1u);
}

TEST_F(PasteSpecialTest, LinksReferToTheSource) {
  prepare([](model::Workbook& w, model::Sheet&) { w.push_sheet(model::Sheet::new_named("My Data")); });
  set("B2", "7");
  ok("edit.copy", R"({"range": "B2:B3"})");
  ok("edit.pasteSpecial", R"({"at": "D1", "link": true})");
  // A link is written for each copied cell, even for the empty B3. The references keep the source
  // address and are not moved by the paste offset.
  EXPECT_EQ(contents("D1:D2"), "D1:=B2 D2:=B3");
  EXPECT_EQ(show(sheet().value_at(0, 3)), "7");
  ok("edit.pasteSpecial", R"({"at": "A1", "link": true, "sheet": "My Data"})");
  // The second argument is the sheet index: "My Data" was pushed after the first sheet and so has
  // index 1. On another sheet a bare =B2 would read the wrong cell, so the sheet name is added.
  EXPECT_EQ(content("A1", 1), "=Sheet1!B2");
  // From another document the link names the sheet even on the same index.
  engine.new_workbook();
  ok("edit.pasteSpecial", R"({"at": "A1", "link": true})");
  EXPECT_EQ(content("A1"), "=Sheet1!B2");
}

TEST_F(PasteSpecialTest, LinksToASheetWhoseNameNeedsQuotes) {
  prepare([](model::Workbook& w, model::Sheet&) { w.push_sheet(model::Sheet::new_named("My Data")); });
  // The source has to be the sheet with the space in its name, so it is made active before the
  // cell is set and copied. The paste then happens back on sheet 0.
  ok("sheet.activate", R"({"sheet": "My Data"})");
  set("A1", "5");
  ok("edit.copy", R"({"range": "A1"})");
  ok("sheet.activate", R"({"sheet": 0})");
  ok("edit.pasteSpecial", R"({"at": "C3", "link": true})");
  EXPECT_EQ(content("C3"), "='My Data'!A1");
  // The value shows that the quoted reference was also resolved and calculated, not merely written
  // as text.
  EXPECT_EQ(show(sheet().value_at(2, 2)), "5");
}

TEST_F(PasteSpecialTest, ValidationsAreCopiedPerCellAndCarvedOutOfTheDestination) {
  prepare([](model::Workbook&, model::Sheet& s) {
    s.validations.push_back(custom_rule({rng("A1:A10")}, "A1>0"));
    s.validations.push_back(custom_rule({rng("C1:C4"), rng("C5:C10")}, "C1<9"));
    // This rule overlaps the one above it on C5:C6 and mixes a relative with an absolute row. It
    // shows what happens to a formula when the first cell of its range is cut away.
    s.validations.push_back(custom_rule({rng("C5:C6")}, "C5<>C$1"));
  });
  ok("edit.copy", R"({"range": "A5"})");
  ok("edit.pasteSpecial", R"({"at": "C5", "what": "validation"})");
  const std::vector<model::Validation>& v = sheet().validations;
  // Three rules become four: the pasted cell gets a rule of its own instead of joining A1:A10, and
  // the older rules only lose C5.
  ASSERT_EQ(v.size(), 4u);
  EXPECT_EQ(v[0].ranges, (std::vector<RangeRef>{rng("A1:A10")}));
  EXPECT_EQ(v[1].ranges, (std::vector<RangeRef>{rng("C1:C4"), rng("C6:C10")}));
  EXPECT_EQ(v[1].f1, "C1<9");  // its anchor stays
  EXPECT_EQ(v[2].ranges, (std::vector<RangeRef>{rng("C6")}));
  // The range now starts at C6 instead of C5, so the relative C5 moves down one row while C$1
  // stays. Left as it was, the formula would compare C5 when C6 is checked.
  EXPECT_EQ(v[2].f1, "C6<>C$1");  // moved with its anchor
  EXPECT_EQ(v[3].ranges, (std::vector<RangeRef>{rng("C5")}));
  EXPECT_EQ(v[3].f1, "C5>0");
  // A rule left without ranges disappears.
  ok("edit.copy", R"({"range": "A6"})");
  ok("edit.pasteSpecial", R"({"at": "C6", "what": "validation"})");
  // The C6<>C$1 rule loses its last cell and is dropped while the new C6 rule is added, so the
  // count is 4 - 1 + 1.
  EXPECT_EQ(sheet().validations.size(), 4u);
  EXPECT_EQ(model::validation_at(sheet().validations, 5, 2)->f1, "C6>0");
  // Pasting over earlier one-cell copies replaces them.
  ok("edit.copy", R"({"range": "A5:A6"})");
  ok("edit.pasteSpecial", R"({"at": "C5", "what": "all"})");
  ok("edit.pasteSpecial", R"({"at": "C5", "what": "all"})");
  // The four are the rule of column A, the C1<9 rule without C5 and C6, and one rule for each
  // pasted cell. A larger count would mean that repeated pastes pile up copies.
  ASSERT_EQ(sheet().validations.size(), 4u);
  EXPECT_EQ(sheet().validations[2].ranges, (std::vector<RangeRef>{rng("C5")}));
  EXPECT_EQ(sheet().validations[3].ranges, (std::vector<RangeRef>{rng("C6")}));
}

TEST_F(PasteSpecialTest, ColumnWidthsCopyRecordsOnly) {
  // Column A has a width record and B has none. Pasted at D, only D changes: E keeps its 30 and is
  // not set back to the default width.
  prepare([](model::Workbook&, model::Sheet& s) {
    s.cols[0].size = 120.0f;
    s.cols[4].size = 30.0f;  // E, under the column without a record
    // The value is there to show that columnWidths leaves cell contents behind: D1:E1 stays empty.
    s.set_cell(0, 0, model::Cell::from_value(Value::number(1)));
  });
  ok("edit.copy", R"({"range": "A1:B1"})");
  ok("edit.pasteSpecial", R"({"at": "D1", "what": "columnWidths"})");
  EXPECT_EQ(sheet().col_width(3), 120.0f);
  EXPECT_EQ(sheet().col_width(4), 30.0f);
  EXPECT_EQ(contents("D1:E1"), "");
}

TEST_F(PasteSpecialTest, MergesFollowAllAndFormatsButNotTranspose) {
  prepare([](model::Workbook&, model::Sheet& s) {
    s.merges = {rng("A1:B1"), rng("A3:A5")};  // the second lies partly outside the copy
    // A pasted merge removes the merges it overlaps. At E2 the copy of A1:B1 lands on E2:F2 and
    // replaces E2:G2. At E1 it lands on E1:F1, so E2:G2 survives although it reaches into the
    // pasted block.
    s.merges.push_back(rng("E2:G2"));         // in the way of the pasted merge
  });
  ok("edit.copy", R"({"range": "A1:B4"})");
  struct Case {
    std::string params;
    std::vector<RangeRef> merges;
  };
  const std::vector<Case> cases = {
      {R"({"at": "E2", "what": "formats"})", {rng("A1:B1"), rng("A3:A5"), rng("E2:F2")}},
      {R"({"at": "E2"})", {rng("A1:B1"), rng("A3:A5"), rng("E2:F2")}},
      {R"({"at": "E1", "what": "formats"})", {rng("A1:B1"), rng("A3:A5"), rng("E2:G2"), rng("E1:F1")}},
      {R"({"at": "E2", "what": "formats", "transpose": true})", {rng("A1:B1"), rng("A3:A5"), rng("E2:G2")}},
      {R"({"at": "E2", "what": "values"})", {rng("A1:B1"), rng("A3:A5"), rng("E2:G2")}},
  };
  const WorkbookRef original = doc().workbook;
  for (const Case& c : cases) {
    doc().workbook = original;
    ok("edit.pasteSpecial", c.params);
    EXPECT_EQ(sheet().merges, c.merges) << c.params;
  }
}

TEST(PlanTiling, RulesInOrder) {
  struct Case {
    std::string dest;
    // `rows` and `cols` are the size of the copied block, and the steps are the distance from one
    // repetition to the next. They differ for whole columns: 10 rows of content, but a step of the
    // full sheet height.
    std::uint64_t rows, cols, step_rows, step_cols;
    bool transposed, at_given, move;
    TilingPlan plan;
  };
  // The destination must be a whole multiple of the step in both directions. D1:G4 is 4 by 4 with
  // a step of 2, which gives 2 by 2 copies; D1:F4 is 3 columns wide and gets a single copy. A5:A8
  // is narrower than its three-column block and still repeats four times downwards. The last row
  // has a block of zero rows, which must give one copy and no division by zero.
  const std::vector<Case> cases = {
      {"D1:G4", 2, 2, 2, 2, false, false, false, {2, 2, true}},
      {"D1:F4", 2, 2, 2, 2, false, false, false, {1, 1, false}},
      {"D1:G4", 2, 2, 2, 2, false, true, false, {1, 1, false}},  // `at` given
      {"D1:G4", 2, 2, 2, 2, false, false, true, {1, 1, false}},  // a move
      {"D1", 1, 1, 1, 1, false, false, false, {1, 1, false}},    // one cell
      {"C:E", 10, 1, 1048576, 1, false, false, false, {1, 3, true}},
      {"C:C", 10, 1, 1048576, 1, false, false, false, {1, 1, false}},
      {"C:F", 10, 3, 1048576, 3, false, false, false, {1, 1, false}},  // 4 not a multiple of 3
      {"3:6", 1, 5, 1, 16384, false, false, false, {4, 1, true}},
      {"A5:A8", 1, 3, 1, 3, false, false, false, {4, 1, true}},  // narrower than the block
      {"A5:A8", 1, 3, 1, 3, true, false, false, {1, 1, false}},  // transposed: rule 4 only
      {"A1:D4", 2, 2, 2, 2, true, false, false, {2, 2, true}},
      {"A1:B6", 3, 2, 3, 2, false, false, false, {2, 1, true}},
      {"C:E", 10, 1, 10, 1, true, false, false, {1, 1, false}},  // whole columns, transposed
      {"A1:B2", 0, 2, 0, 2, false, false, false, {1, 1, false}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        plan_tiling(rng(c.dest), c.rows, c.cols, c.step_rows, c.step_cols, c.transposed, c.at_given, c.move),
        c.plan)
        << c.dest << " " << c.rows << "x" << c.cols << " t" << c.transposed;
  }
}

// `x` is the left operand, as 10 - 4 = 6 shows. Empty counts as 0 and the text "2" counts as a
// number. Otherwise the operand that is not a number is the result: "a" or #N/A from the left, "t"
// or TRUE from the right, so a boolean is not counted as 1. Negative zero is a zero divisor, and
// Other returns `y` unchanged.
TEST(CombinePasteValues, TableOfKinds) {
  struct Case {
    Value x, y;
    PasteOperation op;
    std::string result;
  };
  const std::vector<Case> cases = {
      {Value::number(10), Value::number(4), PasteOperation::Subtract, "6"},
      {Value(), Value(), PasteOperation::Add, "0"},
      {Value::text("2"), Value(), PasteOperation::Multiply, "0"},
      {Value::text("a"), Value::number(1), PasteOperation::Add, "\"a\""},
      {Value::error(core::CellError::NA), Value(), PasteOperation::Add, "#N/A"},
      {Value::number(1), Value::text("t"), PasteOperation::Add, "\"t\""},
      {Value::number(1), Value::boolean(true), PasteOperation::Add, "TRUE"},
      {Value::number(-1), Value::number(-1), PasteOperation::Divide, "1"},
      {Value::number(0), Value::number(-0.0), PasteOperation::Divide, "#DIV/0!"},
      {Value::number(1), Value::number(2), PasteOperation::Other, "2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(show(combine_paste_values(c.x, c.y, c.op)), c.result) << show(c.x) << " " << show(c.y);
  }
}

}  // namespace
}  // namespace paste_special_test
}  // namespace tabloom::engine

// edit.paste through the executor: the engine clipboard's formulas (with
// relative references moved), styles, comments and pictures; repetition
// over a larger selection; the choice between the program's own copy and
// outside text; the paste of outside text with its limits; undo.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../support/show_value.h"
#include "clipboard_command_test.h"
#include "core/json.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace paste_cmds_test {
namespace {

using namespace test_util;
using core::RangeRef;
using core::json::JsonValue;
using test_support::show;

class PasteTest : public test_util::ClipboardCommandTest {};

TEST_F(PasteTest, FormulasMoveTheirRelativeReferences) {
  set("A1", "1");
  set("A2", "=A1*2+$A$1");
  set("B2", "=SUM(A$1:A1)");
  ok("edit.copy", R"({"range": "A1:B2"})");
  EXPECT_EQ(pasted(run("edit.paste", R"({"at": "C3"})")), R"({"pasted":"C3:D4"})");
  EXPECT_EQ(contents("C3:D4"), "C3:1 C4:=C3*2+$A$1 D4:=SUM(C$1:C3)");
  EXPECT_EQ(show(sheet().value_at(3, 2)), "3");  // recalculated
  // A reference pushed off the sheet becomes #REF!.
  ok("edit.copy", R"({"range": "A2"})");
  ok("edit.paste", R"({"at": "Z1"})");
  EXPECT_EQ(content("Z1"), "=#REF!*2+$A$1");
  // The same block can be pasted again.
  ok("edit.paste", R"({"at": "Z5"})");
  EXPECT_EQ(content("Z5"), "=Z4*2+$A$1");
}

TEST_F(PasteTest, PasteWithoutAtStartsAtTheSelectionAndRepeatsOverIt) {
  set("A1", "1");
  set("B1", "2");
  set("A2", "3");
  set("B2", "=A2");
  ok("edit.copy", R"({"range": "A1:B2"})");
  struct Case {
    std::string selection;
    std::string params;
    std::string result;
    std::string written;  // content of the destination area
    std::string area;
  };
  const std::vector<Case> cases = {
      {"D1:G4", "{}", R"({"pasted":"D1:G4"})",
       "D1:1 E1:2 F1:1 G1:2 D2:3 E2:=D2 F2:3 G2:=F2 D3:1 E3:2 F3:1 G3:2 D4:3 E4:=D4 F4:3 G4:=F4", "D1:G4"},
      {"D1:F4", "{}", R"({"pasted":"D1:E2"})", "D1:1 E1:2 D2:3 E2:=D2", "D1:G4"},
      {"D1:G4", R"({"at": "C1"})", R"({"pasted":"C1:D2"})", "C1:1 D1:2 C2:3 D2:=C2", "C1:G4"},
      {"D5", "{}", R"({"pasted":"D5:E6"})", "D5:1 E5:2 D6:3 E6:=D6", "D5:E6"},
  };
  for (const Case& c : cases) {
    ok("edit.clearAll", R"({"range": "C1:H8"})");
    select(c.selection);
    EXPECT_EQ(pasted(run("edit.paste", c.params)), c.result) << c.selection << " " << c.params;
    EXPECT_EQ(contents(c.area), c.written) << c.selection << " " << c.params;
  }
}

TEST_F(PasteTest, WholeColumnCopyRepeatsColumnByColumnAndRowOverNarrowSelection) {
  for (int r = 1; r <= 10; ++r) set("A" + std::to_string(r), std::to_string(r));
  ok("edit.copy", R"({"range": "A:A"})");
  select("C:E");
  EXPECT_EQ(pasted(run("edit.paste", "{}")), R"({"pasted":"C:E"})");
  EXPECT_EQ(content("C10"), "10");
  EXPECT_EQ(content("E10"), "10");
  EXPECT_EQ(content("F1"), "");
  EXPECT_EQ(content("C11"), "");

  set("G1", "a");
  set("H1", "b");
  set("I1", "c");
  ok("edit.copy", R"({"range": "G1:I1"})");
  select("G5:G8");
  EXPECT_EQ(pasted(run("edit.paste", "{}")), R"({"pasted":"G5:G8"})");
  EXPECT_EQ(contents("G5:I8"),
            R"(G5:"a" H5:"b" I5:"c" G6:"a" H6:"b" I6:"c" G7:"a" H7:"b" I7:"c" G8:"a" H8:"b" I8:"c")");
}

TEST_F(PasteTest, StylesCommentsAndPicturesTravelWithAPlainPaste) {
  model::StyleId bold = 0;
  prepare([&](model::Workbook& w, model::Sheet& s) {
    model::Style st = w.styles.get(0);
    st.font.bold = true;
    bold = w.styles.intern(st);
    s.set_cell(0, 0, model::Cell{core::Value::number(4), nullptr, bold});
    s.comments[at("A1")] = model::Comment::note("me", "note");
    s.set_cell_picture(1, 0, model::CellPicture{nullptr, "image/png", "pic"});
    s.set_cell(0, 5, model::Cell::from_value(core::Value::text("old")));  // F1, overwritten
    s.set_cell(1, 5, model::Cell::from_value(core::Value::text("old")));  // F2, overwritten by the picture
  });
  ok("edit.copy", R"({"range": "A1:A3"})");
  ok("edit.paste", R"({"at": "F1"})");
  ASSERT_TRUE(sheet().cell(at("F1")));
  EXPECT_EQ(sheet().cell(at("F1"))->style(), bold);
  EXPECT_EQ(content("F1"), "4");
  EXPECT_EQ(sheet().comments.at(at("F1")).text, "note");
  ASSERT_EQ(sheet().cell_pictures.count(at("F2")), 1u);
  EXPECT_EQ(sheet().cell_pictures.at(at("F2")).alt, "pic");
  EXPECT_EQ(content("F2"), "#VALUE!");
}

TEST_F(PasteTest, StylesAreImportedOnceIntoAnotherWorkbook) {
  prepare([&](model::Workbook& w, model::Sheet& s) {
    model::Style st = w.styles.get(0);
    st.font.italic = true;
    const model::StyleId id = w.styles.intern(st);
    st.font.italic = false;
    st.num_fmt = model::NumFmt("0.000");
    const model::StyleId other = w.styles.intern(st);
    s.set_cell(0, 0, model::Cell{core::Value::number(1), nullptr, id});
    s.set_cell(1, 0, model::Cell{core::Value::number(2), nullptr, other});
    s.set_cell(2, 0, model::Cell{core::Value::number(3), nullptr, id});
  });
  ok("edit.copy", R"({"range": "A1:A3"})");
  engine.new_workbook();
  const std::size_t styles_before = doc().workbook->styles.size();
  ok("edit.paste", R"({"at": "B1"})");
  const model::StyleTable& styles = doc().workbook->styles;
  EXPECT_EQ(styles.size(), styles_before + 2);
  EXPECT_TRUE(styles.get(sheet().cell(at("B1"))->style()).font.italic);
  EXPECT_EQ(styles.get(sheet().cell(at("B2"))->style()).num_fmt.code(), "0.000");
  EXPECT_EQ(sheet().cell(at("B3"))->style(), sheet().cell(at("B1"))->style());
}

TEST_F(PasteTest, OwnCopyIsRecognisedApartFromTrailingLineBreaks) {
  set("A1", "=1+1");
  CommandResult<JsonValue> copy = run("edit.copy", R"({"range": "A1"})");
  ASSERT_TRUE(copy.ok());
  const std::string text = copy.value().find("text")->as_string();
  EXPECT_EQ(text, "2\n");
  struct Case {
    std::string text;
    std::string at;
    std::string expect;
  };
  const std::vector<Case> cases = {
      {"2\r\n", "B1", "=1+1"},  // the program's own copy: the formula
      {"2", "B2", "=1+1"},
      {" 2\n", "B3", "2"},  // outside text: typed input
      {"3\n", "B4", "3"},
  };
  for (const Case& c : cases) {
    JsonValue p = JsonValue::object();
    p.set_ordered("at", c.at);
    p.set_ordered("text", c.text);
    ASSERT_TRUE(runj("edit.paste", p).ok()) << c.text;
    EXPECT_EQ(content(c.at), c.expect) << c.text;
  }
  // A text that is not a string counts as absent: the engine clipboard.
  ok("edit.paste", R"({"at": "B5", "text": 5})");
  EXPECT_EQ(content("B5"), "=1+1");
}

TEST_F(PasteTest, OutsideTextIsEnteredAsTypedInput) {
  ok("selection.set", R"({"range": "B2"})");
  JsonValue p = JsonValue::object();
  p.set_ordered("text", "a\tb\r\n\"x\ty\"\tz\n");
  EXPECT_EQ(pasted(runj("edit.paste", p)), R"({"cols":2,"rows":2})");
  EXPECT_EQ(contents("B2:C3"), "B2:\"a\" C2:\"b\" B3:\"x\ty\" C3:\"z\"");
  EXPECT_EQ(doc().selection.to_a1_text(), "B2:C3");
  EXPECT_EQ(doc().selection.active, at("B2"));

  // Numbers, formulas and dates are typed input; ragged rows give the longest width.
  p = JsonValue::object();
  p.set_ordered("at", "E1");
  p.set_ordered("text", "12\t=E1*2\n\t\tTRUE\n");
  EXPECT_EQ(pasted(runj("edit.paste", p)), R"({"cols":3,"rows":2})");
  EXPECT_EQ(contents("E1:G2"), "E1:12 F1:=E1*2 G2:TRUE");
  EXPECT_EQ(show(sheet().value_at(0, 5)), "24");
}

TEST_F(PasteTest, EmptyFieldsClearUnlessBlanksAreSkipped) {
  set("A1", "x");
  set("B1", "y");
  ok("edit.paste", R"({"at": "A1", "text": "\t1\n"})");
  EXPECT_EQ(contents("A1:B1"), "B1:1");
  set("A1", "x");
  ok("edit.pasteSpecial", R"({"at": "A1", "text": "\t2\n", "skipBlanks": true})");
  EXPECT_EQ(contents("A1:B1"), "A1:\"x\" B1:2");
}

TEST_F(PasteTest, RefusedInputIsStoredAsLiteralText) {
  ok("edit.paste", R"({"at": "A1", "text": "=ABS(1,2)\t=SUM(1\t5\n"})");
  EXPECT_EQ(content("A1"), "\"=ABS(1,2)\"");
  EXPECT_EQ(content("B1"), "=SUM(1)");  // a missing parenthesis is supplied
  EXPECT_EQ(content("C1"), "5");        // the paste goes on
}

TEST_F(PasteTest, OutsideTextAtTheSheetEdgeWritesWhatFits) {
  EXPECT_EQ(pasted(run("edit.paste", R"({"at": "XFD1048576", "text": "a\tb\nc\td\n"})")),
            R"({"cols":2,"rows":2})");
  EXPECT_EQ(content("XFD1048576"), "\"a\"");
  EXPECT_EQ(doc().selection.to_a1_text(), "XFD1048576");
  ok("edit.paste", R"({"at": "A1048576", "text": "a\tb\nc\td\n"})");
  EXPECT_EQ(contents("A1048575:B1048576"), "A1048576:\"a\" B1048576:\"b\"");
  EXPECT_EQ(doc().selection.to_a1_text(), "A1048576:B1048576");
}

TEST_F(PasteTest, HtmlFlavourRefinesAgreeingFields) {
  const std::string html =
      R"(<table><tr><td data-sheets-value='{"1":3,"3":1234.5}' data-sheets-numberformat='{"1":2,"2":"#,##0.00"}'>1,234.50</td>)"
      R"(<td>other</td></tr></table>)";
  JsonValue p = JsonValue::object();
  p.set_ordered("at", "A1");
  p.set_ordered("html", html);
  p.set_ordered("text", "1,234.50\tmismatch\n");
  ok("edit.paste", core::json::to_string(p));
  EXPECT_EQ(content("A1"), "1234.5");
  EXPECT_EQ(doc().workbook->styles.get(sheet().cell(at("A1"))->style()).num_fmt.code(), "#,##0.00");
  EXPECT_EQ(content("B1"), "\"mismatch\"");
}

TEST_F(PasteTest, OutsideTextLimits) {
  struct Case {
    std::string text;
    std::string message;
  };
  const std::vector<Case> cases = {
      {std::string(5'000'000, 'a'), "external clipboard text exceeds the 4 MiB limit"},
      // Six lines against a five-row limit: the engine's limit reaches the check.
      {std::string(5, '\n'), "external clipboard dimensions exceed the worksheet limits"},
      {std::string(16'384, '\t'), "external clipboard dimensions exceed the worksheet limits"},
  };
  engine.limits.clipboard_text.max_rows = 5;
  set("A1", "keep");
  for (const Case& c : cases) {
    JsonValue p = JsonValue::object();
    p.set_ordered("text", c.text);
    for (const std::string id : {"edit.pasteSpecial", "edit.paste"}) {
      CommandResult<JsonValue> r = runj(id, p);
      ASSERT_FALSE(r.ok()) << id;
      EXPECT_EQ(r.error().kind(), CommandError::Kind::InvalidParams);
      EXPECT_EQ(r.error().text(), "invalid parameters for `" + id + "`: " + c.message) << id;
    }
  }
  EXPECT_EQ(content("A1"), "\"keep\"");
  // Just inside: 16,383 tabs make one row of 16,384 fields.
  JsonValue p = JsonValue::object();
  p.set_ordered("text", std::string(16'383, '\t') + "end");
  ASSERT_TRUE(runj("edit.paste", p).ok());
  EXPECT_EQ(content("XFD1"), "\"end\"");
}

TEST_F(PasteTest, NothingToPaste) {
  for (const std::string params : {"{}", R"({"at": "A1"})", R"({"text": null})"}) {
    CommandResult<JsonValue> r = run("edit.paste", params);
    ASSERT_FALSE(r.ok()) << params;
    EXPECT_EQ(r.error().text(), "Nothing to paste.") << params;
  }
  CommandResult<JsonValue> r = run("edit.pasteSpecial", R"({"what": "values"})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "Nothing to paste.");
}

TEST_F(PasteTest, UndoOfAPasteRestoresEverything) {
  set("A1", "1");
  set("A2", "=A1+1");
  prepare([](model::Workbook&, model::Sheet& s) {
    s.comments[at("A1")] = model::Comment::note("me", "from");
    s.comments[at("C1")] = model::Comment::note("me", "there before");
    s.set_cell(1, 2, model::Cell::from_value(core::Value::text("before")));
  });
  const WorkbookRef before = doc().workbook;
  const Selection selection_before = doc().selection;
  ok("edit.copy", R"({"range": "A1:A2"})");
  ok("edit.paste", R"({"at": "C1"})");
  EXPECT_EQ(contents("C1:C2"), "C1:1 C2:=C1+1");
  ASSERT_FALSE(doc().undo.empty());
  EXPECT_EQ(doc().undo.back().label, "Paste");
  ok("edit.undo", "{}");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().selection, selection_before);
  EXPECT_EQ(sheet().comments.at(at("C1")).text, "there before");
  EXPECT_EQ(content("C2"), "\"before\"");
}

TEST_F(PasteTest, ProtectedCellsRefuseThePasteAndChangeNothing) {
  set("A1", "1");
  prepare([](model::Workbook&, model::Sheet& s) { s.protection = model::SheetProtection{}; });
  ok("edit.copy", R"({"range": "A1"})");
  const WorkbookRef before = doc().workbook;
  CommandResult<JsonValue> r = run("edit.paste", R"({"at": "B1"})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(engine.clipboard);
}

}  // namespace
}  // namespace paste_cmds_test
}  // namespace tabloom::engine

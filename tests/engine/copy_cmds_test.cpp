// Copy, cut and Cancel Copy through the executor: the returned range, text
// and HTML, clipping of whole rows and columns, packing of several ranges
// and its refusals, and the recognition of the program's own copy. Their
// journal entries, with no undo step, and the payload kept as a snapshot
// are in copy.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../support/show_value.h"
#include "clipboard_command_test.h"
#include "core/json.h"
#include "engine/clipboard/internal/paste_payload.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace copy_cmds_test {
namespace {

using namespace test_util;
using core::RangeRef;
using core::json::JsonValue;
using test_support::show;

// These tests drive the clipboard commands by name with JSON parameters and check each one twice:
// through the JSON it returns and through the payload left in engine.clipboard. Cells are set up
// first, then run() goes through the executor, so parameter parsing is covered along with the copy
// itself. The payload is a shared pointer that a successful copy or cut replaces, which lets tests
// compare pointers to tell a new payload from a kept one. The final test needs no engine and calls
// the text comparison on a payload built by hand.
class CopyTest : public test_util::ClipboardCommandTest {};

TEST_F(CopyTest, CopyReturnsRangeAndTabSeparatedTextAndFillsThePayload) {
  set("A1", "1");
  set("B1", "two");
  set("A2", "=A1*3");
  CommandResult<JsonValue> r = run("edit.copy", R"({"range": "A1:B2"})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  // Every row ends in a line break, the last one included. A2 contributes its result 3 rather than
  // its formula, and the empty B2 still gets its tab, hence "3\t\n".
  EXPECT_EQ(core::json::to_string(r.value()), R"({"range":"A1:B2","text":"1\ttwo\n3\t\n"})");
  ASSERT_TRUE(engine.clipboard);
  EXPECT_EQ(engine.clipboard->document_id, doc().id);
  EXPECT_EQ(engine.clipboard->source_workbook, doc().workbook);  // shared, not copied
  EXPECT_FALSE(engine.clipboard->is_cut);
  // Stays empty for a single range; only a packed copy records its sources here.
  EXPECT_TRUE(engine.clipboard->source_ranges.empty());

  ASSERT_TRUE(run("edit.cut", "{}").ok());  // the selection, A1
  EXPECT_TRUE(engine.clipboard->is_cut);
  EXPECT_EQ(engine.clipboard->copied_range, rng("A1"));
}

TEST_F(CopyTest, WholeRowsAndColumnsAreClippedToTheUsedArea) {
  struct Case {
    std::string data;  // cell holding a value, or empty for an empty sheet
    std::string range;
    std::string copied;
  };
  // Whole columns stop at the last used row and whole rows at the last used column: with E3
  // filled, 2:4 becomes A2:E3. Columns entirely beyond the used area shrink to the first of them,
  // so D:E with data in B2 gives D1:D2. An ordinary block such as A1:Z9 is never clipped, however
  // little of it is filled.
  const std::vector<Case> cases = {
      {"", "A:A", "A1"},      {"", "C:D", "C1"},        {"C20", "B:C", "B1:C20"},   {"E3", "2:4", "A2:E3"},
      {"B2", "D:E", "D1:D2"}, {"B2", "A1:Z9", "A1:Z9"}, {"Z30", "A:XFD", "A1:Z30"},
  };
  for (const Case& c : cases) {
    // A new engine for each case keeps the value of an earlier case from widening the used area.
    Engine fresh;
    fresh.new_workbook();
    engine = std::move(fresh);
    if (!c.data.empty()) set(c.data, "x");
    CommandResult<JsonValue> r = run("edit.copy", R"({"range": ")" + c.range + R"("})");
    ASSERT_TRUE(r.ok()) << c.range;
    EXPECT_EQ(member(r.value(), "range"), c.copied) << c.data << " " << c.range;
    // The payload also remembers the range as requested, before clipping.
    EXPECT_EQ(engine.clipboard->selected_range, rng(c.range)) << c.range;
  }
}

TEST_F(CopyTest, HtmlOnlyForJsonTrueAndWithinTheCellLimit) {
  set("A1", "5");
  struct Case {
    std::string params;
    bool html;
  };
  // Only the JSON boolean counts, so "yes" and 1 give no HTML. The limit is inclusive: 10,000
  // cells still produce it, while 10,001 drop the HTML but let the copy succeed.
  const std::vector<Case> cases = {
      {R"({"range": "A1", "html": true})", true},        {R"({"range": "A1", "html": "yes"})", false},
      {R"({"range": "A1", "html": 1})", false},          {R"({"range": "A1"})", false},
      {R"({"range": "A1:A10000", "html": true})", true}, {R"({"range": "A1:A10001", "html": true})", false},
  };
  for (const Case& c : cases) {
    CommandResult<JsonValue> r = run("edit.copy", c.params);
    ASSERT_TRUE(r.ok()) << c.params;
    const std::string html = member(r.value(), "html");
    EXPECT_EQ(html != "<absent>", c.html) << c.params;
    if (c.html) {
      EXPECT_NE(html.find("<table"), std::string::npos);
    }
  }
}

TEST_F(CopyTest, SeveralRangesArePackedAsValues) {
  set("A1", "1");
  set("A2", "2");
  set("A3", "3");
  set("C1", "=A1*10");
  set("C2", "=A2*10");
  set("C3", "x");
  // The ranges are given right to left on purpose: packing orders them by position on the sheet,
  // so column A comes first in the text, while source_ranges keeps the order of the request.
  CommandResult<JsonValue> r = run("edit.copy", R"({"range": "C1:C3,A1:A3"})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(member(r.value(), "range"), "A1:B3");
  EXPECT_EQ(member(r.value(), "text"), "1\t10\n2\t20\n3\tx\n");
  // This refers into the payload owned by engine.clipboard, so it must not be read after the next
  // copy replaces that payload.
  const ClipboardPayload& p = *engine.clipboard;
  EXPECT_EQ(p.source_ranges, (std::vector<RangeRef>{rng("C1:C3"), rng("A1:A3")}));
  // Unlike a single-range copy, packing works in a workbook of its own, which is why the open
  // document keeps its formulas.
  EXPECT_NE(p.source_workbook, doc().workbook);
  const model::Sheet& packed = *p.source_workbook->sheet(0);
  // C1 has moved to B1 and holds the result 10 as a plain value.
  const std::optional<model::CellView> b1 = packed.cell(at("B1"));
  ASSERT_TRUE(b1);
  EXPECT_FALSE(b1->has_formula());
  EXPECT_EQ(show(b1->value()), "10");
  // The document itself is untouched.
  EXPECT_TRUE(sheet().cell(at("C1"))->has_formula());

  // Ranges sharing the same columns close up vertically: row 3 lands directly under row 1.
  ASSERT_TRUE(run("edit.copy", R"({"range": "A1:B1,A3:B3"})").ok());  // stacked
  EXPECT_EQ(engine.clipboard->copied_range, rng("A1:B2"));
}

TEST_F(CopyTest, PackingCarriesStylesCommentsMergesAndColumnRecords) {
  // Rows and columns are zero-based in the model, so column 3 below is D.
  prepare([](model::Workbook& w, model::Sheet& s) {
    model::Style bold = w.styles.get(0);
    bold.font.bold = true;
    const model::StyleId id = w.styles.intern(bold);
    s.set_cell(0, 3, model::Cell{core::Value::number(7), nullptr, id});  // D1
    s.comments[at("D2")] = model::Comment::note("me", "hello");
    s.merges.push_back(rng("D3:E3"));
    s.cols[3].size = 99.0f;
    s.set_cell(0, 0, model::Cell::from_value(core::Value::number(1)));
  });
  // One column plus two pack into A1:C3. D1:E3 shifts two columns left, so D1 is expected at B1,
  // the comment at B2, the merge at B3:C3 and the width of column 3 under column 1.
  ASSERT_TRUE(run("edit.copy", R"({"range": "A1:A3,D1:E3"})").ok());
  const model::Workbook& w = *engine.clipboard->source_workbook;
  const model::Sheet& packed = *w.sheet(0);
  EXPECT_EQ(engine.clipboard->copied_range, rng("A1:C3"));
  ASSERT_TRUE(packed.cell(at("B1")));
  EXPECT_TRUE(w.styles.get(packed.cell(at("B1"))->style()).font.bold);
  EXPECT_EQ(packed.comments.count(at("B2")), 1u);
  // Outside the block the copied sheet keeps what it had.
  EXPECT_EQ(packed.comments.count(at("D2")), 1u);
  // The comparison depends on order: the existing merge stays first and the shifted one is
  // appended.
  EXPECT_EQ(packed.merges, (std::vector<RangeRef>{rng("D3:E3"), rng("B3:C3")}));
  ASSERT_EQ(packed.cols.count(1), 1u);
  EXPECT_EQ(packed.cols.at(1).size, 99.0f);
}

TEST_F(CopyTest, RefusedCopiesAndCutsKeepThePreviousPayload) {
  set("A1", "keep");
  ASSERT_TRUE(run("edit.copy", R"({"range": "A1"})").ok());
  // Holding the pointer keeps the old payload alive and makes the checks below test identity, so
  // replacing it with an equal payload would also fail.
  const std::shared_ptr<const ClipboardPayload> before = engine.clipboard;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"edit.copy", R"({"range": "A1:A3,A5:B5"})"},  // neither same rows nor same columns
      {"edit.copy", R"({"range": "A1:B2,B1:C2"})"},  // same rows, overlapping
      {"edit.copy", R"({"range": "A1:A2,A2:A3"})"},  // same columns, overlapping
      {"edit.cut", R"({"range": "A1,C1"})"},         // a cut of several ranges
      {"edit.cut", R"({"range": "A1:A2,C1:C2"})"},
  };
  // The last case has a shape that copy accepts, with equal rows and no overlap; cut refuses it
  // all the same.
  for (const auto& [id, params] : cases) {
    CommandResult<JsonValue> r = run(id, params);
    ASSERT_FALSE(r.ok()) << params;
    EXPECT_EQ(r.error().text(), "This action won't work on multiple selections.") << params;
    EXPECT_EQ(engine.clipboard, before) << params;
  }
  // A range that cannot be parsed takes a different error path, but must leave the payload alone
  // too.
  CommandResult<JsonValue> bad = run("edit.copy", R"({"range": "nonsense"})");
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(engine.clipboard, before);
}

TEST_F(CopyTest, CopyWithoutWorkbookFails) {
  engine.close_document(0);
  CommandResult<JsonValue> r = run("edit.copy", "{}");
  ASSERT_FALSE(r.ok());
  // The kind is checked here, not the message, since the command is unavailable rather than given
  // bad input.
  EXPECT_EQ(r.error().kind(), CommandError::Kind::Unavailable);
}

TEST_F(CopyTest, ClearClipboardEmptiesClipboardAndFormatPainter) {
  ASSERT_TRUE(run("edit.copy", R"({"range": "A1"})").ok());
  ASSERT_TRUE(run("edit.formatPainter", "{}").ok());
  ASSERT_TRUE(engine.format_painter);
  CommandResult<JsonValue> r = run("edit.clearClipboard", "{}");
  ASSERT_TRUE(r.ok());
  EXPECT_TRUE(r.value().is_null());
  EXPECT_FALSE(engine.clipboard);
  EXPECT_FALSE(engine.format_painter);
  EXPECT_TRUE(run("edit.clearClipboard", "{}").ok());  // also when already empty
  // With the clipboard cleared, paste must fail with a message instead of reusing the earlier
  // copy.
  CommandResult<JsonValue> paste = run("edit.paste", "{}");
  ASSERT_FALSE(paste.ok());
  EXPECT_EQ(paste.error().text(), "Nothing to paste.");
}

TEST(ClipboardTextDiffers, OnlyTrailingLineBreaksAreIgnored) {
  ClipboardPayload p;
  p.copied_text = "a\tb\n";
  struct Case {
    std::string text;
    bool differs;
  };
  // Any mix of \r and \n at the end is ignored, but spaces, letter case and inner line breaks
  // count. Empty text differs from a payload that has content.
  const std::vector<Case> cases = {
      {"a\tb\n", false},       {"a\tb", false},   {"a\tb\r\n", false},
      {"a\tb\n\r\n\r", false}, {" a\tb\n", true}, {"a\tb \n", true},
      {"a\tB\n", true},        {"a\nb\n", true},  {"", true},
  };
  for (const Case& c : cases) EXPECT_EQ(clipboard_text_differs(p, c.text), c.differs) << c.text;
  // The payload's own trailing breaks are dropped as well, so one made only of breaks equals empty
  // text.
  p.copied_text = "\r\n";
  EXPECT_FALSE(clipboard_text_differs(p, ""));
}

}  // namespace
}  // namespace copy_cmds_test
}  // namespace tabloom::engine

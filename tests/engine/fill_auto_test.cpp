// AutoFill and the directional fills where a case file cannot say it:
// dates and formats set directly, style rules of each mode, budgets,
// merged areas, in-cell pictures and undo. Series and copies in every
// direction, the directional fills, formulas moved like a copy, the
// selection after a drag, protection and custom lists are in
// fill_auto.cases.
#include "calc/state.h"
#include "engine/fill/internal/fill_auto.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "../support/show_value.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace fill_auto_test {
namespace {

using namespace test_util;
using core::Value;
using core::json::JsonValue;
using test_support::show;

using Cells = std::vector<std::pair<std::string, std::string>>;

// Each test gets its own Engine with a new workbook. Starting cells are put straight into the
// model by prepare or put, run sends the command by its id as a caller would, and shown,
// formula_text and style_id then read the result from sheet 0.
class FillTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  // Looks the sheet up through the document on each call, because prepare replaces the workbook.
  // Don't keep the reference across a prepare, put or run.
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }

  // Applies the change to a duplicate and then swaps that in, so a WorkbookRef taken earlier still
  // holds the old state. This goes around the commands and adds no undo entry:
  // UndoRestoresTheWorkbook counts exactly one entry after a put and one fill.
  template <class F>
  void prepare(F&& change) {
    model::Workbook w = doc().workbook->duplicate();
    change(w);
    doc().workbook = make_workbook_ref(std::move(w));
    // No command ran, so the calc state has to be brought in line with the formulas of the
    // swapped-in workbook here.
    doc().calc->sync_dependencies(*doc().workbook);
  }
  // Text starting with '=' becomes a formula, text that strtod reads to its end becomes a number,
  // and the rest stays text: "45322" is a number, "Item 3" is text.
  static model::Cell cell_of(std::string_view text, model::StyleId style = 0) {
    model::Cell c;
    if (text.starts_with('=')) {
      c = model::Cell::with_formula(model::SavedFormula::from_text(text));
    } else {
      // strtod needs a terminating null, which a string_view does not promise.
      const std::string s(text);
      char* end = nullptr;
      const double x = std::strtod(s.c_str(), &end);
      // For empty text strtod stops at once on the null, so without the empty check it would count
      // as the number 0.
      c.value = !s.empty() && *end == '\0' ? Value::number(x) : Value::text(text);
    }
    c.style = style;
    return c;
  }
  void put(const Cells& cells) {
    prepare([&](model::Workbook& w) {
      for (const auto& [a1, text] : cells) w.sheet_mut(0)->set_cell(at(a1).row, at(a1).col, cell_of(text));
    });
  }
  // Builds on style 0 and interns the result in w, so the id belongs to that workbook and must be
  // used on its cells.
  static model::StyleId style_with(model::Workbook& w, std::string_view format, bool bold = false) {
    model::Style s = w.styles.get(0);
    s.num_fmt = model::NumFmt(format);
    s.font.bold = bold;
    return w.styles.intern(std::move(s));
  }

  CommandResult<JsonValue> run(std::string_view id, std::string_view params) {
    return dispatch_command(engine, id, js(params));
  }
  // The shown value, or <absent> when no cell is stored there.
  std::string shown(std::string_view a1) {
    if (!sheet().cell(at(a1))) return "<absent>";
    return show(sheet().value_at(at(a1).row, at(a1).col));
  }
  // The text comes back without the leading '=': a cell set from "=1+1" gives "1+1".
  std::string formula_text(std::string_view a1) {
    std::optional<model::CellView> c = sheet().cell(at(a1));
    return c && c->has_formula() ? c->formula()->text() : "<no formula>";
  }
  model::StyleId style_id(std::string_view a1) { return sheet().style_at(at(a1).row, at(a1).col); }
};

TEST_F(FillTest, DatesContinueByDayOrAreCopiedByAlternate) {
  prepare([](model::Workbook& w) {
    const model::StyleId date = style_with(w, "yyyy-mm-dd");
    w.sheet_mut(0)->set_cell(0, 0, cell_of("45322", date));  // 2024-01-31
    w.sheet_mut(0)->set_cell(0, 1, cell_of("45322", date));
  });
  // With a date format a single source cell is enough for a series: 45322 gives 45323 in A2 and
  // 45324 in A3. The same value in column B stays 45322 under alternate.
  ASSERT_TRUE(run("edit.autoFill", R"({"source":"A1","target":"A1:A3"})").ok());
  ASSERT_TRUE(run("edit.autoFill", R"({"source":"B1","target":"B1:B3","mode":"alternate"})").ok());
  EXPECT_EQ(shown("A2"), "45323");
  EXPECT_EQ(shown("A3"), "45324");
  EXPECT_EQ(style_id("A3"), style_id("A1"));
  EXPECT_EQ(shown("B3"), "45322");
}

// The d in [Red] would be a day code outside the brackets. If it were taken for one, the 5 would
// run on to 7 in A3 and B3.
TEST_F(FillTest, AColouredOrConditionalFormatIsNoDate) {
  prepare([](model::Workbook& w) {
    w.sheet_mut(0)->set_cell(0, 0, cell_of("5", style_with(w, "[Red]0.00")));
    w.sheet_mut(0)->set_cell(0, 1, cell_of("5", style_with(w, "[>100]0;[Red]0")));
  });
  ASSERT_TRUE(run("edit.autoFill", R"({"source":"A1","target":"A1:A3"})").ok());
  ASSERT_TRUE(run("edit.autoFill", R"({"source":"B1","target":"B1:B3"})").ok());
  // A lone number repeats; only a date format would continue it by days.
  EXPECT_EQ(shown("A3"), "5");
  EXPECT_EQ(shown("B3"), "5");
}

TEST_F(FillTest, StylesFollowEachMode) {
  model::StyleId bold = 0, italic = 0, red = 0;
  auto setup = [&] {
    // A fresh engine for each mode, so that the cells and styles filled by one mode are not the
    // targets of the next.
    engine = Engine();
    engine.new_workbook();
    prepare([&](model::Workbook& w) {
      bold = style_with(w, "0.0", true);
      italic = style_with(w, "0.00");
      red = style_with(w, "0.000");
      model::Sheet& s = *w.sheet_mut(0);
      s.set_cell(0, 0, cell_of("1", bold));
      s.set_cell(1, 0, cell_of("2", italic));
      s.set_cell(2, 0, cell_of("old", red));  // A3 formatted target
      s.set_cell(4, 0, cell_of("=1+1"));      // A5 formula target
    });
  };
  struct Case {
    std::string mode;
    std::vector<std::string> values;  // A3..A6
    // Pointers, because the table is built before setup has interned the styles. They are read
    // after setup, when the ids are known.
    std::vector<model::StyleId*> styles;
  };
  model::StyleId zero = 0;
  // The two source rows alternate, so A3 and A5 follow A1 while A4 and A6 follow A2. Modes without
  // formats leave A3 red and the others at style 0. The formats row must stay last, since the
  // check after the loop reads the A5 it leaves behind.
  const std::vector<Case> cases = {
      {"series", {"3", "4", "5", "6"}, {&bold, &italic, &bold, &italic}},
      {"copy", {"1", "2", "1", "2"}, {&bold, &italic, &bold, &italic}},
      {"seriesNoFormats", {"3", "4", "5", "6"}, {&red, &zero, &zero, &zero}},
      {"values", {"1", "2", "1", "2"}, {&red, &zero, &zero, &zero}},
      {"formats", {"\"old\"", "<empty>", "2", "<empty>"}, {&bold, &italic, &bold, &italic}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    setup();
    ASSERT_TRUE(run("edit.autoFill", R"({"source":"A1:A2","target":"A1:A6","mode":")" + c.mode + "\"}").ok());
    const std::vector<std::string> cells = {"A3", "A4", "A5", "A6"};
    for (std::size_t i = 0; i < cells.size(); ++i) {
      EXPECT_EQ(shown(cells[i]), c.values[i]) << cells[i];
      if (shown(cells[i]) != "<absent>") {
        EXPECT_EQ(style_id(cells[i]), *c.styles[i]) << cells[i];
      }
    }
  }
  // Formats keeps the formula of A5.
  EXPECT_EQ(formula_text("A5"), "1+1");
}

TEST_F(FillTest, FormatsGiveStyleZeroWhereTheSourceCellIsAbsent) {
  prepare([&](model::Workbook& w) {
    const model::StyleId red = style_with(w, "0.000");
    w.sheet_mut(0)->set_cell(0, 0, cell_of("1"));
    w.sheet_mut(0)->set_cell(3, 0, cell_of("keep", red));  // A4
  });
  // The two-row source repeats, so A4 takes its format from A2, which is not stored. A4 keeps its
  // text but loses its red style.
  ASSERT_TRUE(run("edit.autoFill", R"({"source":"A1:A2","target":"A1:A4","mode":"formats"})").ok());
  EXPECT_EQ(shown("A4"), "\"keep\"");
  EXPECT_EQ(style_id("A4"), 0u);
}

TEST_F(FillTest, BudgetsAndMissingTarget) {
  struct Case {
    std::string command;
    std::string params;
    std::string error;
  };
  // Source and target are each limited: five full columns are 5 x 1,048,576 = 5,242,880 cells. The
  // last case passes far fewer in either range, but 16,384 columns by 1,048,576 rows would be
  // written. A target with a sheet name is reported as missing, and fillDown reports its errors
  // under `edit.fill`.
  const std::vector<Case> cases = {
      {"edit.fillDown", R"({"range":"A1:BXY2500"})", "invalid parameters for `edit.fill`: range too large"},
      {"edit.autoFill", R"({"source":"A1"})", "invalid parameters for `edit.autoFill`: missing `target`"},
      {"edit.autoFill", R"({"source":"A1","target":"Sheet1!A1:A3"})",
       "invalid parameters for `edit.autoFill`: missing `target`"},
      {"edit.autoFill", R"({"source":"A1:E1048576","target":"A1:A1048576"})",
       "invalid parameters for `edit.autoFill`: range too large"},
      {"edit.autoFill", R"({"source":"A1","target":"A1:E1048576"})",
       "invalid parameters for `edit.autoFill`: range too large"},
      // A row of sources stretched down a single column would write 16,384 columns.
      {"edit.autoFill", R"({"source":"A1:XFD1","target":"A1:A1048576"})",
       "invalid parameters for `edit.autoFill`: range too large"},
  };
  for (const Case& c : cases) {
    CommandResult<JsonValue> r = run(c.command, c.params);
    ASSERT_FALSE(r.ok()) << c.params;
    EXPECT_EQ(r.error().text(), c.error) << c.params;
  }
  // 2,500 x 2,001 = 5,002,500 cells.
  EXPECT_EQ(rng("A1:BXY2500").cell_count(), 5'002'500u);
  // A refused command must leave no undo entry.
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(FillTest, MergedAreasGetNoSpecialTreatment) {
  put({{"A1", "x"}});
  // A3 lies inside the merge but is not its first cell, and the fill still writes to it.
  prepare([](model::Workbook& w) { w.sheet_mut(0)->merges.push_back(rng("A2:A3")); });
  ASSERT_TRUE(run("edit.fillDown", R"({"range":"A1:A4"})").ok());
  EXPECT_EQ(shown("A3"), "\"x\"");
  EXPECT_EQ(shown("A4"), "\"x\"");
}

TEST_F(FillTest, InCellPicturesAreCopiedToEachRepeat) {
  prepare([](model::Workbook& w) {
    w.sheet_mut(0)->set_cell_picture(
        0, 0, model::CellPicture{model::make_shared_bytes({1, 2, 3}), "image/png", "dot"});
    // This picture sits in B4, a target whose source B1 holds plain text, so the fill has to
    // remove it.
    w.sheet_mut(0)->set_cell_picture(3, 1,
                                     model::CellPicture{model::make_shared_bytes({9}), "image/png", "old"});
    w.sheet_mut(0)->set_cell(0, 1, cell_of("b"));
  });
  ASSERT_TRUE(run("edit.fillDown", R"({"range":"A1:B4"})").ok());
  for (const char* a1 : {"A2", "A3", "A4"}) {
    auto it = sheet().cell_pictures.find(at(a1));
    ASSERT_NE(it, sheet().cell_pictures.end()) << a1;
    EXPECT_EQ(it->second.alt, "dot");
    // A cell with a picture has #VALUE! as its value, so the copies must carry that along with the
    // picture.
    EXPECT_EQ(shown(a1), "#VALUE!");
  }
  EXPECT_EQ(sheet().cell_pictures.count(at("B4")), 0u);
  EXPECT_EQ(shown("B4"), "\"b\"");
}

TEST_F(FillTest, UndoRestoresTheWorkbook) {
  put({{"A1", "1"}, {"A2", "2"}});
  const WorkbookRef before = doc().workbook;
  ASSERT_TRUE(run("edit.autoFill", R"({"source":"A1:A2","target":"A1:A5"})").ok());
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo.back().label, "AutoFill");
  ASSERT_TRUE(run("edit.undo", "{}").ok());
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(shown("A3"), "<absent>");
  ASSERT_TRUE(run("edit.fillDown", R"({"range":"A2:A3"})").ok());
  EXPECT_EQ(doc().undo.back().label, "Fill Down");
}

TEST_F(FillTest, PreviewShowsTheFarthestValue) {
  put({{"A1", "1"}, {"A2", "2"}, {"B1", "=A1"}, {"C5", "Item 3"}, {"C6", "x"}});
  // Stays valid through the loop because no command runs there to replace the workbook.
  const model::Workbook& wb = *doc().workbook;
  struct Case {
    std::string source;
    std::string target;
    FillMode mode;
    std::string expected;  // "cell value", or "none"
  };
  // The farthest cell is the one at the end away from the source, so filling upwards from C5:C6
  // previews C1. Every second cell continues "Item 3": C3 is Item 2 and C1 is Item 1, while
  // downwards C7 is Item 4 and C9 is Item 5. In copy mode A10 is nine rows below A1, an odd
  // offset, so it repeats A2. A target equal to the source or a formula as source gives no
  // preview.
  const std::vector<Case> cases = {
      {"A1:A2", "A1:A10", FillMode::Series, "A10 10"},
      {"A1:A2", "A1:A10", FillMode::Copy, "A10 2"},
      {"A1:A2", "A1:A2", FillMode::Series, "none"},
      {"B1", "B1:B5", FillMode::Copy, "none"},
      {"C5:C6", "C1:C6", FillMode::Series, "C1 \"Item 1\""},
      {"C5:C6", "C5:C9", FillMode::Series, "C9 \"Item 5\""},
      {"A1:A4097", "A1:A5000", FillMode::Series, "none"},
  };
  for (const Case& c : cases) {
    const auto got = fill_preview(wb, 0, rng(c.source), rng(c.target), c.mode, {});
    EXPECT_EQ(got ? got->first.to_a1() + " " + show(got->second) : "none", c.expected)
        << c.source << c.target;
  }
}

}  // namespace
}  // namespace fill_auto_test
}  // namespace tabloom::engine

// The Clear commands through the executor on sheets built directly: what
// each kind keeps and removes, checkbox cells, rows hidden by a filter,
// conditional-format carving and its limits, the used-range rule, partial
// merges, several ranges and undo. Protection is in clear.cases.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "../support/show_value.h"
#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/edit/internal/clear_cells.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/cond_format.h"
#include "model/sheet.h"
#include "model/sparkline.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace clear_cmds_test {
namespace {

using namespace test_util;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;
using test_support::show;

model::Comment note(std::string text) {
  model::Comment c;
  c.author = "me";
  c.text = std::move(text);
  return c;
}

// Most checks compare summary(), one line that describes the whole first sheet, with a literal
// string. A command that touches a feature it should leave alone therefore fails the test even
// when that feature is not the one being tested.
class ClearTest : public ::testing::Test {
 protected:
  Engine engine;
  // Style ids are given short labels so that expected strings do not depend on the order in which
  // styles are interned. Style 0 has an empty label and is therefore left out of the line.
  std::map<model::StyleId, std::string> style_names{{0, ""}};

  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }

  template <class F>
  void prepare(F&& change) {
    // Both callback arguments refer to the same duplicate, the second being its first sheet. The
    // change does not go through a command and adds no undo step, which the later check for
    // exactly one step relies on.
    model::Workbook w = doc().workbook->duplicate();
    change(w, *w.sheet_mut(0));
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  model::StyleId named_style(model::Workbook& w, const std::string& name, std::string_view format) {
    model::Style s = w.styles.get(0);
    s.num_fmt = model::NumFmt(format);
    // The name does more than label the style: "bold" and "italic" also set the matching font
    // flag, and any other name sets neither.
    s.font.bold = name == "bold";
    s.font.italic = name == "italic";
    const model::StyleId id = w.styles.intern(std::move(s));
    style_names[id] = name;
    return id;
  }
  static model::CondFormat cf_over(std::vector<RangeRef> ranges) {
    // The tests look at the ranges of a conditional format and not at its effect, so a rule that
    // is true for every cell will do.
    return model::CondFormat{std::move(ranges), model::cf::Expression{"TRUE", model::Style()}, 1, false};
  }
  CommandResult<JsonValue> run(std::string_view id, std::string_view params) {
    return dispatch_command(engine, id, js(params));
  }

  std::string style_name(model::StyleId id) {
    auto it = style_names.find(id);
    if (it != style_names.end()) return it->second;
    // Styles a command creates have no label and are written as their format code, with "+bold"
    // when bold. Italic is not shown here.
    const model::Style& s = doc().workbook->styles.get(id);
    return std::string(s.num_fmt.code()) + (s.font.bold ? "+bold" : "");
  }
  // The sheet's cells and features in one line.
  std::string summary() {
    // Each section heading is written even when the section is empty, so a removed feature shows
    // as a bare "links;". The expected strings list cells row by row, for example A1, C1, A2.
    std::string out = "cells";
    for (const model::CellEntry& e : sheet().cells.iter()) {
      out += " " + e.pos.to_a1() + ":" +
             (e.cell.has_formula() ? "=" + e.cell.formula()->text() : show(e.cell.value()));
      const std::string name = style_name(e.cell.style());
      if (!name.empty()) out += "/" + name;
    }
    out += "; notes";
    for (const auto& [pos, c] : sheet().comments) out += " " + pos.to_a1();
    out += "; links";
    for (const auto& [pos, h] : sheet().hyperlinks) out += " " + pos.to_a1();
    out += "; merges";
    for (const RangeRef& m : sheet().merges) out += " " + m.to_a1();
    out += "; cf";
    for (const model::CondFormat& f : sheet().cond_formats) {
      // Each conditional format has its own brackets and keeps its ranges in stored order, so a
      // reordering of the pieces fails a comparison too.
      out += " [";
      for (std::size_t i = 0; i < f.ranges.size(); ++i) out += (i ? " " : "") + f.ranges[i].to_a1();
      out += "]";
    }
    out += "; sparks";
    for (const model::Sparkline& s : sheet().sparklines) out += " " + s.cell.to_a1();
    out += "; pictures";
    for (const auto& [pos, p] : sheet().cell_pictures) out += " " + pos.to_a1();
    return out;
  }

  void rich_sheet() {
    // The tests clear A1:C3. D5 and the merge C4:D5 lie outside it and must survive every command,
    // while the merge B1:B2 and the conditional format lie wholly inside.
    prepare([&](model::Workbook& w, model::Sheet& s) {
      const model::StyleId bold = named_style(w, "bold", "General");
      const model::StyleId italic = named_style(w, "italic", "General");
      s.set_cell(0, 0, model::Cell{Value::number(1), nullptr, bold});                                 // A1
      // The stored text does not keep the equals sign given here: summary() adds one of its own
      // and the expected line shows just one.
      s.set_cell(1, 0, model::Cell::with_formula(model::SavedFormula::from_text("=A1+1")));           // A2
      s.set_cell(2, 0, model::Cell{Value(), nullptr, italic});                                        // A3
      s.set_cell(2, 2, model::Cell::from_value(Value::text("far")));                                  // C3
      s.set_cell(4, 3, model::Cell::from_value(Value::text("out")));                                  // D5
      // Setting a picture also gives C1 a cell with the value #VALUE!, which is why it appears
      // among the cells as well as the pictures.
      s.set_cell_picture(0, 2, model::CellPicture{model::make_shared_bytes({1}), "image/png", "p"});  // C1
      s.comments[at("A1")] = note("note");
      s.hyperlinks[at("A2")] = model::Hyperlink{"https://example.com", std::nullopt, true};
      s.merges = {rng("B1:B2"), rng("C4:D5")};
      s.cond_formats.push_back(cf_over({rng("A1:C3")}));
      s.sparklines.push_back(model::Sparkline{at("A1"), "E1:E5", model::SparklineKind::Line, {}, false});
      // B3 has no cell, which tells two commands apart: clearing contents drops the sparkline at
      // A1 and leaves this one, while clearing all removes both.
      s.sparklines.push_back(model::Sparkline{at("B3"), "E1:E5", model::SparklineKind::Line, {}, false});
    });
  }
};

TEST_F(ClearTest, WhatEachKindRemoves) {
  struct Case {
    std::string command;
    std::string after;
  };
  const std::string untouched =
      "cells A1:1/bold C1:#VALUE! A2:=A1+1 A3:<empty>/italic C3:\"far\" D5:\"out\"; notes A1; links A2; "
      "merges B1:B2 C4:D5; cf [A1:C3]; sparks A1 B3; pictures C1";
  // Clearing formats also splits the merge B1:B2 and removes A3, which had nothing but a style.
  // Clearing contents keeps A1 and A3 as empty styled cells, drops A2 and C3, and takes the
  // picture with its cell.
  const std::vector<Case> cases = {
      {"edit.clearAll", "cells D5:\"out\"; notes; links; merges C4:D5; cf; sparks; pictures"},
      {"edit.clearFormats",
       "cells A1:1 C1:#VALUE! A2:=A1+1 C3:\"far\" D5:\"out\"; notes A1; links A2; merges C4:D5; cf; "
       "sparks A1 B3; pictures C1"},
      {"edit.clearContents",
       "cells A1:<empty>/bold A3:<empty>/italic D5:\"out\"; notes A1; links A2; merges B1:B2 C4:D5; cf "
       "[A1:C3]; "
       "sparks B3; pictures"},
      {"edit.clearComments",
       "cells A1:1/bold C1:#VALUE! A2:=A1+1 A3:<empty>/italic C3:\"far\" D5:\"out\"; notes; links A2; "
       "merges B1:B2 C4:D5; cf [A1:C3]; sparks A1 B3; pictures C1"},
      {"edit.clearHyperlinks",
       "cells A1:1/bold C1:#VALUE! A2:=A1+1 A3:<empty>/italic C3:\"far\" D5:\"out\"; notes A1; links; "
       "merges B1:B2 C4:D5; cf [A1:C3]; sparks A1 B3; pictures C1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // A new engine gives each command the same sheet and an empty undo list. The style labels stay
    // in the fixture, and rich_sheet() writes them again for the new workbook's ids.
    engine = Engine();
    engine.new_workbook();
    rich_sheet();
    ASSERT_EQ(summary(), untouched);
    CommandResult<JsonValue> r = run(c.command, R"({"range":"A1:C3"})");
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_TRUE(r.value().is_null());
    EXPECT_EQ(summary(), c.after);
    ASSERT_EQ(doc().undo.size(), 1u);
    // One undo must bring back every feature the command removed, so the complete line is compared
    // and not just the cells.
    ASSERT_TRUE(run("edit.undo", "{}").ok());
    EXPECT_EQ(summary(), untouched);
  }
}

TEST_F(ClearTest, UndoLabelsAndRecalculation) {
  rich_sheet();
  prepare([](model::Workbook&, model::Sheet& s) {
    s.set_cell(5, 0, model::Cell::with_formula(model::SavedFormula::from_text("=A1*10")));  // A6
  });
  ASSERT_TRUE(run("edit.clearContents", R"({"range":"A1"})").ok());
  EXPECT_EQ(doc().undo.back().label, "Clear Contents");
  // A6 is A1*10 and A1 is now empty, which counts as 0. The clear must therefore recalculate cells
  // outside its range.
  EXPECT_EQ(show(sheet().value_at(5, 0)), "0");
  ASSERT_TRUE(run("edit.clearComments", R"({"range":"A1"})").ok());
  EXPECT_EQ(doc().undo.back().label, "Clear Comments and Notes");
}

TEST_F(ClearTest, CheckboxCellsUntickThenEmpty) {
  prepare([&](model::Workbook& w, model::Sheet& s) {
    model::Style checkbox = w.styles.get(0);
    checkbox.num_fmt = model::NumFmt("checkbox");
    checkbox.font.bold = true;
    const model::StyleId box = w.styles.intern(std::move(checkbox));
    style_names[box] = "box";
    s.set_cell(0, 0, model::Cell{Value::boolean(true), nullptr, box});
    // One ticked and one unticked box show that the choice is made for the range as a whole: while
    // A1 is ticked, the first clear makes both FALSE and does not empty A2. With no tick left, the
    // second clear empties both.
    s.set_cell(1, 0, model::Cell{Value::boolean(false), nullptr, box});
  });
  ASSERT_TRUE(run("edit.clearContents", R"({"range":"A1:A2"})").ok());
  EXPECT_EQ(summary(), "cells A1:FALSE/box A2:FALSE/box; notes; links; merges; cf; sparks; pictures");
  ASSERT_TRUE(run("edit.clearContents", R"({"range":"A1:A2"})").ok());
  // Both keep a style, with the General number format in place of the box.
  EXPECT_EQ(
      summary(),
      "cells A1:<empty>/General+bold A2:<empty>/General+bold; notes; links; merges; cf; sparks; pictures");
}

TEST_F(ClearTest, FilteredRowsAreLeftAlone) {
  prepare([&](model::Workbook&, model::Sheet& s) {
    for (std::uint32_t r = 0; r < 7; ++r) s.set_cell(r, 0, model::Cell::from_value(Value::number(r + 1)));
    // Rows 3 and 5 are hidden inside the filter's range and are skipped. Row 7 is hidden as well
    // but lies below the range, so it is cleared like a visible row.
    s.autofilter = model::AutoFilter{rng("A1:A6"), {model::FilterPair{0, model::FilterCriterion{}}}};
    s.rows[2].hidden = true;  // A3, filtered
    s.rows[4].hidden = true;  // A5, filtered
    s.rows[6].hidden = true;  // A7, hidden by hand below the filter
    s.comments[at("A3")] = note("kept");
    s.comments[at("A4")] = note("gone");
    s.merges = {rng("A3:A4"), rng("A1:A2")};
    s.cond_formats.push_back(cf_over({rng("A1:A7")}));
  });
  ASSERT_TRUE(run("edit.clearAll", R"({"range":"A1:A7"})").ok());
  // The merge A3:A4 stays because one of its rows is filtered out, although the note on A4 goes.
  // Of the conditional format A1:A7, just the two skipped cells remain.
  EXPECT_EQ(summary(), "cells A3:3 A5:5; notes A3; links; merges A3:A4; cf [A3 A5]; sparks; pictures");
}

TEST_F(ClearTest, CarvingLeavesPiecesInOrder) {
  prepare([&](model::Workbook&, model::Sheet& s) {
    s.cond_formats.push_back(cf_over({rng("A1:C3")}));
    s.cond_formats.push_back(cf_over({rng("B2"), rng("E5:E6")}));
  });
  ASSERT_TRUE(run("edit.clearFormats", R"({"range":"B2"})").ok());
  // Cutting B2 out of A1:C3 leaves the row above, the row below, then the cell to the left and the
  // one to the right. In the second format B2 is covered completely and leaves no piece. The sheet
  // has no cells, so this carving does not depend on the used range.
  EXPECT_EQ(summary(), "cells; notes; links; merges; cf [A1:C1 A3:C3 A2 C2] [E5:E6]; sparks; pictures");

  std::vector<RangeRef> out;
  // The cut reaches past the right and bottom edges, so there are pieces above and to the left,
  // the left one limited to rows 2 and 3. The second call does not overlap and returns the range
  // whole. Results are appended to out, which is why three ranges are counted after both calls.
  subtract_range(rng("A1:C3"), rng("B2:D9"), out);
  subtract_range(rng("A1:C3"), rng("E1"), out);
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0].to_a1(), "A1:C1");
  EXPECT_EQ(out[1].to_a1(), "A2:A3");
  EXPECT_EQ(out[2].to_a1(), "A1:C3");
}

TEST_F(ClearTest, OnlyInsideTheUsedRangeForCellFeatures) {
  prepare([&](model::Workbook&, model::Sheet& s) {
    s.set_cell(0, 0, model::Cell::from_value(Value::number(1)));
    s.comments[at("A10")] = note("note");
    s.hyperlinks[at("A10")] = model::Hyperlink{"https://example.com", std::nullopt, true};
    s.merges = {rng("A10:B11")};
    s.cond_formats.push_back(cf_over({rng("A1:A20")}));
  });
  // A1 is the one cell with content, so A10:B12 lies outside the used range. Clearing all leaves
  // the note, link and merge there but still cuts rows 10 to 12 out of the conditional format.
  ASSERT_TRUE(run("edit.clearAll", R"({"range":"A10:B12"})").ok());
  EXPECT_EQ(summary(),
            "cells A1:1; notes A10; links A10; merges A10:B11; cf [A1:A9 A13:A20]; sparks; pictures");
  // The separate commands for comments and hyperlinks do reach outside the used range.
  ASSERT_TRUE(run("edit.clearComments", R"({"range":"A10:B12"})").ok());
  ASSERT_TRUE(run("edit.clearHyperlinks", R"({"range":"A10:B12"})").ok());
  EXPECT_EQ(summary(), "cells A1:1; notes; links; merges A10:B11; cf [A1:A9 A13:A20]; sparks; pictures");
}

TEST_F(ClearTest, PartialMergesStayAndSeveralRangesAreClearedInTurn) {
  prepare([&](model::Workbook&, model::Sheet& s) {
    for (const char* a1 : {"A1", "B1", "A2", "B2", "C3", "D5"}) {
      s.set_cell(at(a1).row, at(a1).col, model::Cell::from_value(Value::text(a1)));
    }
    s.merges = {rng("B2:C3"), rng("A1:A2")};
  });
  // The merge B2:C3 sticks out of A1:B3 and stays, though the value in B2 is cleared. The merge
  // A1:A2 is wholly covered and goes. B1:B2 repeats cells the first range has already cleared,
  // which must do no harm.
  ASSERT_TRUE(run("edit.clearAll", R"({"range":"A1:B3,B1:B2,D5"})").ok());
  EXPECT_EQ(summary(), "cells C3:\"C3\"; notes; links; merges B2:C3; cf; sparks; pictures");
}

TEST_F(ClearTest, SelectionIsTheDefaultTarget) {
  prepare([&](model::Workbook&, model::Sheet& s) {
    s.set_cell(0, 0, model::Cell::from_value(Value::number(1)));
    s.set_cell(3, 3, model::Cell::from_value(Value::number(2)));
  });
  // D4 lies inside this selection and A1 outside it, so the empty parameters below must clear the
  // 2 and keep the 1.
  doc().selection = Selection::from_range(rng("C3:E5"));
  ASSERT_TRUE(run("edit.clearContents", "{}").ok());
  EXPECT_EQ(summary(), "cells A1:1; notes; links; merges; cf; sparks; pictures");
}

TEST_F(ClearTest, ConditionalFormatLimits) {
  struct Case {
    std::string command;
    std::string error;
  };
  // Clearing all fails with a message that names edit.clearFormats, so the same text is expected
  // for both commands.
  const std::vector<Case> cases = {
      {"edit.clearFormats",
       "invalid parameters for `edit.clearFormats`: conditional-format range fragmentation exceeds the safe "
       "edit limit"},
      {"edit.clearAll",
       "invalid parameters for `edit.clearFormats`: conditional-format range fragmentation exceeds the safe "
       "edit limit"},
  };
  prepare([&](model::Workbook&, model::Sheet& s) {
    std::vector<RangeRef> many;
    // Each row gives a separate one-cell range, which puts the format one piece over the limit of
    // 100,000 before any command runs.
    for (std::uint32_t r = 0; r < 100'001; ++r) many.push_back(RangeRef::from_cell({r, 0}));
    s.cond_formats.push_back(cf_over(std::move(many)));
  });
  const WorkbookRef before = doc().workbook;
  // Clearing one of 100,001 pieces leaves 100,000: allowed; then one more piece is too many.
  for (const Case& c : cases) {
    // Z1 touches none of the ranges, but the result would still have 100,001 pieces, and that
    // count is what gets refused.
    EXPECT_EQ(run(c.command, R"({"range":"Z1"})").error().text(), c.error);
    EXPECT_EQ(doc().workbook, before);
  }
  ASSERT_TRUE(run("edit.clearFormats", R"({"range":"A1"})").ok());
  EXPECT_EQ(sheet().cond_formats[0].ranges.size(), 100'000u);

  // Alternating filtered rows cut a format into ever more pieces.
  engine = Engine();
  engine.new_workbook();
  prepare([&](model::Workbook&, model::Sheet& s) {
    s.set_cell(0, 0, model::Cell::from_value(Value::number(1)));
    s.autofilter = model::AutoFilter{rng("A1:A2000"), {model::FilterPair{0, model::FilterCriterion{}}}};
    // Every second row from row 2 on is hidden, leaving 1,000 visible rows to cut separately. The
    // outcome would be about 2,000 pieces, a B cell for each visible row and an A:B strip for each
    // hidden one. That is far below the limit on pieces, so the refusal comes from a separate
    // limit on work, with its own message.
    for (std::uint32_t r = 1; r < 2000; r += 2) s.rows[r].hidden = true;
    s.cond_formats.push_back(cf_over({rng("A1:B2000")}));
  });
  EXPECT_EQ(
      run("edit.clearFormats", R"({"range":"A:A"})").error().text(),
      "invalid parameters for `edit.clearFormats`: conditional-format edit exceeds the safe work limit");
}

}  // namespace
}  // namespace clear_cmds_test
}  // namespace tabloom::engine

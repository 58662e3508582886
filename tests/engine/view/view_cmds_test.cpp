// The view and page layout commands: toggles, zoom (clean documents stay
// clean, the undo history keeps real edits), frozen panes, page setup,
// headers and footers with the reported 255-character cut, and themes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/view/internal/header_footer.h"
#include "engine/themes.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace view_cmds_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

// Sends view and page layout commands with JSON parameters to an engine, then checks the reply
// text and the state left in the workbook, sheet, undo list or journal. The base fixture supplies
// the engine and the helpers that run a command and reach the current document. Commands within
// one test build on each other, so many expected values depend on the lines before them. The
// header and footer text functions are also tested directly, without an engine.
class ViewTest : public CommandTest {};

TEST_F(ViewTest, TogglesInvertOrSetAndStayOnTheirTarget) {
  // The workbook is changed as a copy and then put back as a new reference, not edited in place.
  model::Workbook wb = doc().workbook->duplicate();
  wb.push_sheet(model::Sheet::new_named("Sheet2"));
  // With the second sheet active, a command that wrongly worked on the first sheet would be
  // noticed.
  wb.active_sheet = 1;
  doc().workbook = make_workbook_ref(std::move(wb));
  // Without `on` the command flips the current state, so two calls return to the start; with `on`
  // it sets the value, and repeating it changes nothing.
  EXPECT_EQ(run("view.gridlines", "{}"), R"({"on":false})");
  EXPECT_EQ(run("view.gridlines", "{}"), R"({"on":true})");
  EXPECT_EQ(run("view.gridlines", R"({"on":true})"), R"({"on":true})");
  EXPECT_EQ(run("view.gridlines", R"({"on":"false"})"), R"({"on":false})");  // a text counts as absent
  EXPECT_EQ(run("view.showZeros", R"({"on":false})"), R"({"on":false})");
  EXPECT_FALSE(sheet(doc().workbook->active_sheet).show_zeros);
  // The loop makes sure that a setting for one sheet has not leaked to the others.
  for (std::size_t i = 0; i < doc().workbook->sheet_count(); ++i) {
    if (i != doc().workbook->active_sheet) {
      EXPECT_TRUE(sheet(i).show_zeros);
    }
  }
  EXPECT_EQ(run("pageLayout.printGridlines", "{}"), R"({"on":true})");
  EXPECT_TRUE(sheet(doc().workbook->active_sheet).print.gridlines);
  EXPECT_EQ(run("view.showSheetTabs", R"({"on":false})"), R"({"on":false})");
  EXPECT_FALSE(doc().workbook->show_sheet_tabs);
  // The sheet tabs flag belongs to a workbook: the new one starts with tabs shown, while the first
  // document keeps them hidden.
  engine.new_workbook();
  EXPECT_TRUE(doc().workbook->show_sheet_tabs);
  EXPECT_TRUE(engine.documents()[0].workbook->show_sheet_tabs == false);
}

TEST_F(ViewTest, UndoRestoresAToggleAndTheFormulaBarNeedsNoWorkbook) {
  EXPECT_EQ(run("view.rightToLeft", "{}"), R"({"on":true})");
  ASSERT_EQ(doc().undo.back().label, "Sheet Right-to-Left");
  run("edit.undo", "{}");
  EXPECT_FALSE(sheet().right_to_left);

  // A separate engine is used because the formula bar is an engine preference. Toggling it must
  // work without the fixture's document and must leave the journal as it was.
  Engine bare;
  const std::size_t journal = bare.journal.size();
  EXPECT_EQ(core::json::to_string(dispatch_command(bare, "view.formulaBar", js("{}")).value()),
            R"({"on":false})");
  EXPECT_FALSE(bare.prefs.formula_bar);
  EXPECT_EQ(bare.journal.size(), journal);
}

TEST_F(ViewTest, ZoomIsJournaledOnceAndNeverPushesEditsOutOfUndo) {
  // This is the real edit that has to survive all the zooming below.
  ASSERT_TRUE(dispatch_command(engine, "cell.set", js(R"({"cell":"A1","input":"5"})")).ok());
  const std::size_t undo = doc().undo.size();
  // Clearing the journal first lets the next check count exactly one entry for a single zoom
  // command.
  engine.journal.clear();
  EXPECT_EQ(run("view.zoom100", "{}"), R"({"zoom":100})");
  ASSERT_EQ(engine.journal.size(), 1u);
  EXPECT_EQ(engine.journal[0].id, "view.zoom100");
  // The loop zooms from 50 to 199 percent. If each step took an undo entry, the count would grow
  // or the cell edit could be pushed out.
  for (int i = 0; i < 150; ++i) run("view.zoom", R"({"percent":)" + std::to_string(50 + i) + "}");
  EXPECT_EQ(doc().undo.size(), undo);
  ASSERT_FALSE(doc().undo.empty());
  // One undo must empty the cell again, which shows that the last undo entry is still the edit and
  // not a zoom.
  run("edit.undo", "{}");
  EXPECT_TRUE(sheet().value_at(0, 0).is_empty());
}

TEST_F(ViewTest, PageSetupCommands) {
  // Parameter values are case-sensitive here: the capital letter leaves the page in portrait.
  run("pageLayout.orientation", R"({"orientation":"Landscape"})");
  EXPECT_EQ(sheet().print.orientation, model::Orientation::Portrait);
  run("pageLayout.orientation", R"({"orientation":"landscape"})");
  EXPECT_EQ(sheet().print.orientation, model::Orientation::Landscape);
  run("pageLayout.size", R"({"paper":"B5"})");
  EXPECT_EQ(sheet().print.paper, "B5");
  // The preset supplies the base and single values override it within 0 to 20. Left becomes 2, top
  // 25 is cut to 20 and bottom -1 is raised to 0, while right keeps 1 from the preset.
  run("pageLayout.margins", R"({"preset":"wide","left":2,"top":25,"bottom":-1})");
  EXPECT_EQ(sheet().print.margins, (model::PageMargins{2.0f, 1.0f, 20.0f, 0.0f, 0.5f, 0.5f}));
  run("pageLayout.printArea", R"({"range":"A1:F50"})");
  EXPECT_EQ(sheet().print.print_area, rng("A1:F50"));
  // A range that cannot be read is an error even together with `clear`, and the existing print
  // area stays.
  EXPECT_NE(run("pageLayout.printArea", R"({"clear":true,"range":"not a range"})").find("error"),
            std::string::npos);
  EXPECT_TRUE(sheet().print.print_area.has_value());
  // A call replaces both kinds of titles, so the columns set here are gone after the next call
  // names only rows. Rows are stored from zero with both ends included: `1:2` becomes 0 and 1.
  run("pageLayout.printTitles", R"({"cols":"A:B"})");
  run("pageLayout.printTitles", R"({"rows":"1:2"})");
  EXPECT_EQ(sheet().print.title_rows, (std::pair<std::uint32_t, std::uint32_t>{0, 1}));
  EXPECT_FALSE(sheet().print.title_cols.has_value());
  // A text that names no rows (or columns) is refused and the titles stay.
  for (const char* bad : {R"({"rows":"not rows"})", R"({"rows":"A:B"})", R"({"cols":"3:4"})", R"({"rows":"1:2","cols":"?"})"}) {
    SCOPED_TRACE(bad);
    EXPECT_NE(run("pageLayout.printTitles", bad).find("error"), std::string::npos);
    EXPECT_EQ(sheet().print.title_rows, (std::pair<std::uint32_t, std::uint32_t>{0, 1}));
  }
  run("pageLayout.printTitles", R"({"rows":"$1:$1","cols":"$A:$B"})");
  EXPECT_EQ(sheet().print.title_rows, (std::pair<std::uint32_t, std::uint32_t>{0, 0}));
  EXPECT_EQ(sheet().print.title_cols, (std::pair<std::uint32_t, std::uint32_t>{0, 1}));
  run("pageLayout.printTitles", R"({"rows":"1:2"})");
  // A scale below the minimum is raised to 10, not refused.
  run("pageLayout.scaleToFit", R"({"scale":5})");
  EXPECT_EQ(sheet().print.scale, 10);
  // A width that is not whole counts as 0, and a height above the limit is cut to 32767.
  run("pageLayout.scaleToFit", R"({"width":1.5,"height":70000})");
  EXPECT_EQ(sheet().print.fit_to, (std::pair<std::uint16_t, std::uint16_t>{0, 32767}));
  // A cell sets a break for its row and its column, so C5 gives row 4 and column 2 counted from
  // zero. Repeating it adds nothing, and B9 shows that the lists stay sorted: column 1 comes
  // before column 2.
  run("pageLayout.breaks", R"({"cell":"C5"})");
  run("pageLayout.breaks", R"({"cell":"C5"})");
  run("pageLayout.breaks", R"({"cell":"B9"})");
  EXPECT_EQ(sheet().print.row_breaks, (std::vector<std::uint32_t>{4, 8}));
  EXPECT_EQ(sheet().print.col_breaks, (std::vector<std::uint32_t>{1, 2}));
  run("pageLayout.breaks", R"({"cell":"C5","remove":true})");
  EXPECT_EQ(sheet().print.row_breaks, (std::vector<std::uint32_t>{8}));
  // Reset wins over insert when both are given.
  run("pageLayout.breaks", R"({"reset":true,"insert":true})");
  EXPECT_TRUE(sheet().print.row_breaks.empty() && sheet().print.col_breaks.empty());
}

TEST(HeaderFooterText, SplitJoinAndFieldCodes) {
  EXPECT_EQ(join_header_footer_text(split_header_footer_text("&LA&CB&RC")), "&LA&CB&RC");
  // The parts are indexed left, center, right. Text before a marker goes to the center, markers
  // work in lower case, and `&&` is a literal ampersand, not the start of a marker.
  EXPECT_EQ(split_header_footer_text("Top&rRight&&x")[1], "Top");
  EXPECT_EQ(split_header_footer_text("Top&rRight&&x")[2], "Right&&x");
  // The escaped `&&[Page]` must stay as it is, or literal text would turn into a page number.
  EXPECT_EQ(header_footer_fields_to_codes("Page &[Page] of &[Pages] &&[Page]"), "Page &P of &N &&[Page]");
}

TEST_F(ViewTest, HeaderFooterSectionsAndTheReportedCut) {
  run("pageLayout.headerFooter", R"({"footer":"&CConfidential"})");
  // Writing the right section keeps the center text from the call before and turns the field names
  // into codes.
  const std::string r = run("pageLayout.headerFooter",
                            R"({"part":"footer","section":"right","text":"Page &[Page] of &[Pages]"})");
  EXPECT_NE(r.find(R"("footer":"&CConfidential&RPage &P of &N")"), std::string::npos) << r;
  EXPECT_EQ(r.find("truncated"), std::string::npos);
  run("pageLayout.headerFooter", R"({"header":"&LA&CB&RC"})");
  // A section without `text` is removed along with its marker; the other two stay.
  run("pageLayout.headerFooter", R"({"part":"header","section":"center"})");
  EXPECT_EQ(sheet().print.header, "&LA&RC");
  EXPECT_EQ(run("pageLayout.headerFooter", R"({"part":"Header"})"),
            "error: invalid parameters for `pageLayout.headerFooter`: `part` must be header or footer, not "
            "`Header`");
  EXPECT_EQ(run("pageLayout.headerFooter", R"({"section":"middle"})"),
            "error: invalid parameters for `pageLayout.headerFooter`: `section` must be left, center or "
            "right, not `middle`");
  EXPECT_EQ(run("pageLayout.headerFooter", R"({"section":"left","page":"last"})"),
            "error: invalid parameters for `pageLayout.headerFooter`: `page` must be odd, even or first, not "
            "`last`");
  run("pageLayout.headerFooter",
      R"({"page":"first","section":"center","text":"Cover","differentFirst":true})");
  EXPECT_EQ(sheet().print.first_header, "&CCover");
  EXPECT_TRUE(sheet().print.different_first);

  // 300 two-byte characters: stored as the first 255 characters, and said so.
  std::string long_text;
  // Each character takes two bytes, so the limit of 255 characters leaves 510 bytes. A cut by
  // bytes would give a different size and could split a character.
  for (int i = 0; i < 300; ++i) long_text += "\xC3\xA9";
  const std::string cut = run("pageLayout.headerFooter", R"({"sheet":0,"header":")" + long_text + R"("})");
  EXPECT_NE(cut.find(R"("truncated":["header"])"), std::string::npos) << cut;
  EXPECT_EQ(sheet().print.header.size(), 510u);
}

TEST_F(ViewTest, ThemesByNameOrCustomColours) {
  EXPECT_EQ(builtin_themes().front().name, "Loom");
  EXPECT_EQ(builtin_themes().back().name, "Graphite");
  EXPECT_EQ(builtin_themes().size(), 7u);
  EXPECT_EQ(builtin_themes().front().colors, model::Theme::default_theme().colors);
  // The lower-case name finds the built-in theme, and the workbook keeps the name as it was typed.
  run("pageLayout.theme", R"({"name":"ocean"})");
  EXPECT_EQ(doc().workbook->theme.name, "ocean");
  EXPECT_EQ(doc().workbook->theme.colors[4], 0x1F78B4u);
  // An unknown name is refused on its own, yet the same name is accepted below once twelve colours
  // come with it.
  EXPECT_EQ(run("pageLayout.theme", R"({"name":"Sunset"})"),
            "error: invalid parameters for `pageLayout.theme`: unknown theme `Sunset`");
  JsonValue colors = JsonValue::array();
  for (int i = 0; i < 12; ++i) colors.push_back("#112233");
  run("pageLayout.theme", R"({"name":"Sunset","colors":)" + core::json::to_string(colors) + "}");
  EXPECT_EQ(doc().workbook->theme.colors[11], 0x112233u);
  // One unreadable colour discards the whole custom list: Ember then gets its built-in colours,
  // and none of the eleven good entries is used. The major font from the same call still applies.
  colors.items().back() = "zz";
  run("pageLayout.theme",
      R"({"name":"Ember","majorFont":"Georgia","colors":)" + core::json::to_string(colors) + "}");
  EXPECT_EQ(doc().workbook->theme.colors[4], 0xD9532Bu);
  EXPECT_EQ(doc().workbook->theme.major_font, "Georgia");
  EXPECT_EQ(doc().workbook->theme.minor_font, "Calibri");
}

}  // namespace
}  // namespace view_cmds_test
}  // namespace tabloom::engine

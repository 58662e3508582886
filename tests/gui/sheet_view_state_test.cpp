// Remembered scroll offsets written back as the sheets' top-left cells on
// save, and the font families a workbook draws with.
#include <gtest/gtest.h>

#include "command_fixture.h"
#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/fonts/internal/font_registry.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

class SheetViewStateTest : public test::CommandFixture {
 protected:
  engine::Document& doc() { return *h.app.engine.active_document_mut(); }
  const model::Sheet& sheet() { return *doc().workbook->active(); }
};

TEST_F(SheetViewStateTest, SavedViewGivesTheScrollAndSavesWriteItBack) {
  model::Workbook wb = doc().workbook->duplicate();
  wb.sheet_mut(0)->freeze = std::make_pair(2u, 1u);
  wb.sheet_mut(0)->view_top_left = core::CellRef{5, 3};
  doc().install_view_change(std::move(wb));
  const auto [x, y] = h.app.saved_view_scroll();
  EXPECT_FLOAT_EQ(x, static_cast<float>(sheet().col_offset(3) - sheet().col_offset(1)));
  EXPECT_FLOAT_EQ(y, static_cast<float>(sheet().row_offset(5) - sheet().row_offset(2)));
  EXPECT_EQ(h.app.active_sheet_scroll(), h.app.saved_view_scroll());

  // Scrolled two more rows down; a save stores the new top-left cell and
  // leaves the document clean.
  h.app.active_sheet_scroll_mut().second += static_cast<float>(sheet().row_offset(7) - sheet().row_offset(5));
  EXPECT_EQ(h.app.sheet_view.sheet_scroll.size(), 1u);
  const bool dirty = doc().is_dirty();
  h.app.store_scroll_positions();
  EXPECT_EQ(sheet().view_top_left, (core::CellRef{7, 3}));
  EXPECT_EQ(doc().is_dirty(), dirty);
  // A key of another document is left alone.
  h.app.sheet_view.sheet_scroll.clear();
  h.app.sheet_view.sheet_scroll[SheetKey{doc().id + 1, sheet().identity}] = {0, 0};
  h.app.store_scroll_positions();
  EXPECT_EQ(sheet().view_top_left, (core::CellRef{7, 3}));
}

TEST_F(SheetViewStateTest, FontFamiliesComeFromStylesThemeAndShapes) {
  run("home.fontName", R"({"range":"A1","name":"Georgia"})");
  run("insert.textBox", R"({"text":"t"})");
  model::Workbook wb = doc().workbook->duplicate();
  wb.sheet_mut(0)->shapes.back().format.font = "Verdana";
  wb.theme.major_font = "Cambria";
  doc().install_view_change(std::move(wb));
  const std::set<std::string> names = h.app.workbook_font_families();
  for (const char* want : {"Georgia", "Verdana", "Cambria", "Calibri"}) EXPECT_EQ(names.count(want), 1u) << want;
}

TEST_F(SheetViewStateTest, FontsAreAskedForAgainOnlyWhenTheWorkbookNamesOthers) {
  // Before the scan nothing is asked; the scan's result is whatever the
  // system has (or what another test of this process set).
  set_installed_font_families({});
  // The first frames build the interface fonts alone and put them in use;
  // the next one asks for the workbook's families and lets them settle.
  h.frames(2);
  ASSERT_TRUE(h.app.fonts.ready);
  h.frame();
  ASSERT_TRUE(h.app.window.fonts.has_value());
  EXPECT_EQ(h.app.window.fonts->families, h.app.fonts.workbook_fonts);
  EXPECT_TRUE(h.app.fonts.settling);
  const std::set<std::string> first = h.app.fonts.workbook_fonts;
  for (int i = 0; i < 3; ++i) {
    h.frame();
    EXPECT_FALSE(h.app.window.fonts.has_value());  // idle frames compare nothing new
  }
  EXPECT_FALSE(h.app.fonts.settling);
  run("cell.set", R"({"cell":"A1","input":"1"})");
  h.frame();
  EXPECT_FALSE(h.app.window.fonts.has_value());  // a change that names no other family
  run("home.fontName", R"({"range":"A1","name":"Georgia"})");
  h.frame();
  ASSERT_TRUE(h.app.window.fonts.has_value());
  EXPECT_EQ(h.app.fonts.workbook_fonts.count("Georgia"), 1u);
  EXPECT_EQ(h.app.window.fonts->families.count("Georgia"), 1u);
  EXPECT_NE(h.app.fonts.workbook_fonts, first);
}

}  // namespace
}  // namespace tabloom::gui

// The AutoFilter drop-down through the application's input: the filter
// button opens it with the column's values, the search narrows what shows
// and the select-all box changes only what shows, Apply and Clear send
// their commands, Escape sends nothing, and the list is gathered once.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/executor.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

void filter_run(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

void filter_click(Harness& h, view::PointF at) {
  h.app.injected_input.push_back({InputEvent::moved(at.x, at.y), InputEvent::button_event(at.x, at.y, PointerButton::Primary, true, {}),
                                  InputEvent::button_event(at.x, at.y, PointerButton::Primary, false, {})});
  h.frame();
}

// The labels of the rows that show, and a click on the row with a label.
std::vector<std::string> filter_rows(const Harness& h) {
  std::vector<std::string> out;
  for (const grid::popups::MenuEntry& e : grid::popups::open_popup_entries(h.app)) out.push_back(e.label);
  return out;
}
void filter_choose(Harness& h, std::string_view label) {
  const std::optional<grid::popups::PopupLayout> layout = grid::popups::popup_layout(h.app);
  ASSERT_TRUE(layout.has_value());
  const std::vector<grid::popups::MenuEntry> entries = grid::popups::open_popup_entries(h.app);
  for (const grid::popups::PopupRow& row : layout->rows) {
    if (row.index < entries.size() && entries[row.index].label == label) {
      filter_click(h, {(row.rect.left + row.rect.right) / 2, (row.rect.top + row.rect.bottom) / 2});
      return;
    }
  }
  ADD_FAILURE() << "no row " << label;
}

void open_fruit_filter(Harness& h) {
  filter_run(h, "range.setValues",
             R"({"range":"A1:A6","values":[["Fruit"],["apple"],["Apple pie"],["banana"],[null],["cherry"]]})");
  filter_run(h, "data.filter", R"({"range":"A1:A6"})");
  h.frame();
  const grid::GridViewport v = *grid::current_viewport(h.app);
  const std::optional<view::RectF> button =
      grid::popups::filter_button_rect(*h.app.engine.active_document()->workbook->active(), v, core::CellRef{0, 0});
  ASSERT_TRUE(button.has_value());
  filter_click(h, {(button->left + button->right) / 2, (button->top + button->bottom) / 2});
  ASSERT_TRUE(h.app.grid->popups.open.has_value());
  ASSERT_EQ(h.app.grid->popups.open->kind, grid::popups::PopupKind::FilterMenu);
}

std::string filter_last_sent(const Harness& h) {
  const engine::JournalEntry& e = h.app.engine.journal.back();
  return e.id + " " + core::json::to_string(e.args);
}

TEST(GridFilterMenu, SearchNarrowsAndApplySendsTheChosenValues) {
  Harness h;
  open_fruit_filter(h);
  std::vector<std::string> rows = filter_rows(h);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "(Select All)"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "banana"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Blanks"), rows.end());
  const std::uint64_t gathered = h.app.grid->popups.open->items_revision;
  // Typing "ap": only the entries holding it show; the box then speaks of the search.
  h.app.injected_input.push_back({InputEvent::text_event("a"), InputEvent::text_event("p")});
  h.frame();
  rows = filter_rows(h);
  EXPECT_EQ(std::find(rows.begin(), rows.end(), "banana"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "Apple pie"), rows.end());
  filter_choose(h, "(Select All Search Results)");  // every matching one off
  EXPECT_EQ(h.app.grid->popups.open->items_revision, gathered);
  // Backspace twice: all show again; banana is still on.
  h.app.injected_input.push_back({InputEvent::key_event(Key::Backspace, true, {}), InputEvent::key_event(Key::Backspace, true, {})});
  h.frame();
  const std::size_t journal = h.app.engine.journal.size();
  filter_choose(h, "Apply");
  ASSERT_GT(h.app.engine.journal.size(), journal);
  EXPECT_EQ(filter_last_sent(h), R"(data.filterBy {"blanks":true,"column":"A","dates":[],"values":["banana","cherry"]})");
  EXPECT_FALSE(h.app.grid->popups.open.has_value());
  const model::Sheet& sheet = *h.app.engine.active_document()->workbook->active();
  EXPECT_TRUE(sheet.row_hidden(1));
  EXPECT_FALSE(sheet.row_hidden(3));
}

TEST(GridFilterMenu, EverythingChosenClearsAndEscapeSendsNothing) {
  Harness h;
  open_fruit_filter(h);
  filter_choose(h, "Apply");
  EXPECT_EQ(filter_last_sent(h), R"(data.filterBy {"clear":true,"column":"A"})");
  const grid::GridViewport v = *grid::current_viewport(h.app);
  const view::RectF a1 = v.cell_rect(0, 0);
  grid::popups::open_filter_menu(h.app, core::CellRef{0, 0}, view::PointF{a1.right, a1.bottom});
  const std::size_t journal = h.app.engine.journal.size();
  h.app.injected_input.push_back({InputEvent::key_event(Key::Escape, true, {})});
  h.frame();
  EXPECT_FALSE(h.app.grid->popups.open.has_value());
  EXPECT_EQ(h.app.engine.journal.size(), journal);
  grid::popups::open_filter_menu(h.app, core::CellRef{0, 0}, view::PointF{a1.right, a1.bottom});
  filter_choose(h, "\xE2\x86\x93  Sort Z to A");
  EXPECT_EQ(filter_last_sent(h), R"(data.sortDescending {"column":"A","filter":true})");
}

}  // namespace
}  // namespace tabloom::gui

// Following hyperlinks from the grid and the cell menu, the link tip and
// the note tips: targets classified (places in the workbook gone to,
// web and mail addresses through the open-link dialog, others refused and
// said so), the click's 80 % rule, and which notes show.
#include <gtest/gtest.h>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/app/internal/app.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/popups/internal/grid_popups.h"
#include "gui/i18n/shown_text.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

// A fatal assertion in a helper ends only the helper, so after a refused command the calling test
// runs on; the id and error printed here tell which setup step failed.
void links_run(Harness& h, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(h.app.engine, id, object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

TEST(GridLinks, TargetsAreGoneToOpenedOrRefused) {
  Harness h;
  // The cases point at Sheet2, so a second sheet has to exist. Sheet 0 is then activated, so that
  // going to Sheet2 is a real move from another sheet.
  links_run(h, "home.insertSheet", "{}");
  links_run(h, "sheet.activate", R"({"sheet":0})");
  struct Case {
    std::string target;
    std::string reference;  // what edit.goTo is sent; empty: not sent
    std::string dialog;     // the dialog opened
    std::string message;    // the message box's text
  };
  const std::vector<Case> cases = {
      {"#Sheet2!B5", "Sheet2!B5", "", ""},
      {"Sheet2!B5", "Sheet2!B5", "", ""},
      {"##B5", "B5", "", ""},
      {"HTTPS://example.com/a", "", "openLink", ""},
      {"C:\\docs\\a.xlsx", "", "", "Links of type \"c:\" aren't opened. Only http, https and mailto links are allowed."},
      {"//server/share", "", "", "Links to network locations aren't opened."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // The dialog and the message box outlive a case. Without the resets, the dialog opened for the
    // https address would still be there when the cases after it expect none.
    h.app.dialog.reset();
    h.app.messages.message_box.reset();
    // Read anew for each case, because the sheet.activate at the end of a case adds to the journal
    // too. Only growth from here on shows that follow_link itself ran a command.
    const std::size_t journal = h.app.engine.journal.size();
    grid::popups::follow_link(popup_parts_of(h.app), c.target);
    if (!c.reference.empty()) {
      ASSERT_GT(h.app.engine.journal.size(), journal);
      EXPECT_EQ(h.app.engine.journal.back().id, "edit.goTo");
      EXPECT_EQ(core::json::to_string(h.app.engine.journal.back().args), R"({"reference":")" + c.reference + R"("})");
      links_run(h, "sheet.activate", R"({"sheet":0})");
    }
    // Both are compared in every case, with an absent one read as an empty string. A place that is
    // gone to must therefore open no dialog and leave no message.
    EXPECT_EQ(h.app.dialog ? h.app.dialog->kind : std::string(), c.dialog);
    EXPECT_EQ(h.app.messages.message_box ? h.app.messages.message_box->text : std::string(), c.message);
  }
  // A place that is not there is said so, not dropped.
  h.app.messages.message_box.reset();
  // The target has the form of a place in the workbook, but no sheet has that name, so the failure
  // comes from going there and not from the kind of link.
  grid::popups::follow_link(popup_parts_of(h.app), "#Nowhere!A1");
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  EXPECT_EQ(h.app.messages.message_box->title, "Hyperlink");
}

TEST(GridLinks, AClickLeftOfFourFifthsFollowsTheLink) {
  Harness h;
  links_run(h, "cell.set", R"({"cell":"B2","input":"go"})");
  links_run(h, "insert.link", R"({"cell":"B2","target":"#D9"})");
  h.frame();
  // The viewport is taken after a frame has run, and the click positions are worked out from it.
  // Rows and columns count from zero, so cell_rect(1, 1) is B2.
  const grid::GridViewport v = *grid::current_viewport(sheet_view_parts_of(h.app));
  const view::RectF b2 = v.cell_rect(1, 1);
  // Move, press and release go in as one batch and are handled by one frame. The clock then moves
  // on by 600, which sets successive clicks apart in time.
  auto click = [&h](float x, float y, Modifiers m) {
    h.app.control.injected_input.push_back(
        {InputEvent::moved(x, y), InputEvent::button_event(x, y, PointerButton::Primary, true, m),
         InputEvent::button_event(x, y, PointerButton::Primary, false, m)});
    h.frame();
    h.now += 600;
  };
  const float y = (b2.top + b2.bottom) / 2;
  // 0.9 of the width lies right of the four-fifths limit, so the click only selects B2. The later
  // clicks at 0.5 lie left of it.
  click(b2.left + 0.9f * b2.width(), y, {});
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "B2");
  // The same place with modifier keys held does not lead to D9: the position alone does not
  // decide. The plain click that follows shows that the place itself would.
  click(b2.left + 0.5f * b2.width(), y, Modifiers{false, true, false, false, true});
  EXPECT_NE(h.app.engine.active_document()->selection.active.to_a1(), "D9");
  click(b2.left + 0.5f * b2.width(), y, {});
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "D9");
  // The tip of the linked cell under the pointer.
  EXPECT_EQ(grid::popups::link_tip(h.app.engine, h.app.editing, core::CellRef{1, 1}),
            std::optional<std::string>("#D9:\nClick once to follow. Click and hold to select this cell."));
  // A neighbouring cell without a link gives no tip at all, not an empty one.
  EXPECT_FALSE(grid::popups::link_tip(h.app.engine, h.app.editing, core::CellRef{2, 1}).has_value());
  // In a translated interface the tip's instructions are in its language, the target as it is.
  i18n::set_frame_language(i18n::Language::de);
  const std::optional<std::string> german = grid::popups::link_tip(h.app.engine, h.app.editing, core::CellRef{1, 1});
  // The language is set through a free function and not on the harness, so it is put back before
  // the comparison, and a failing expectation cannot leave German behind for later code.
  i18n::set_frame_language(i18n::Language::en);
  EXPECT_EQ(german, std::optional<std::string>("#D9:\nEinmal klicken, um dem Link zu folgen. Klicken und gedrückt halten, "
                                                "um diese Zelle auszuwählen."));
}

TEST(GridLinks, WhichNotesShowTheirTips) {
  Harness h;
  links_run(h, "review.newNote", R"({"cell":"B2","text":"first"})");
  links_run(h, "review.newNote", R"({"cell":"D4","text":"second"})");
  h.frame();
  // With no cell pointed at and show_all_notes still off, neither of the two notes shows.
  EXPECT_TRUE(grid::popups::note_tips(sheet_view_parts_of(h.app), std::nullopt).empty());
  const std::vector<grid::popups::NoteTip> hovered =
      grid::popups::note_tips(sheet_view_parts_of(h.app), core::CellRef{3, 3});
  ASSERT_EQ(hovered.size(), 1u);
  // The tip is a strong paragraph followed by the note's text in normal weight. Only D4's note is
  // expected, although B2 has one as well.
  ASSERT_EQ(hovered[0].paragraphs.size(), 2u);
  EXPECT_TRUE(hovered[0].paragraphs[0].strong);
  EXPECT_EQ(hovered[0].paragraphs[1].text, "second");
  EXPECT_FALSE(hovered[0].paragraphs[1].strong);
  // With the flag on, both notes show although no cell is pointed at.
  h.app.engine.show_all_notes = true;
  EXPECT_EQ(grid::popups::note_tips(sheet_view_parts_of(h.app), std::nullopt).size(), 2u);
}

}  // namespace
}  // namespace tabloom::gui

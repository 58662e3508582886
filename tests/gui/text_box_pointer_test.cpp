// Pointer input over the grid: text boxes found at their anchors, selected
// by a press and opened for editing by a double press; and a press on a
// cell while a formula waits for a reference points at that cell.
#include <gtest/gtest.h>

#include <cmath>

#include "command_fixture.h"
#include "engine/document.h"
#include "gui/app/internal/app.h"
#include "gui/editor/internal/text_box_edit.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/sheet/internal/text_box_view.h"
#include "model/drawing.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

class GridPointerTest : public test::CommandFixture {
 protected:
  const model::Sheet& sheet() const { return *h.app.engine.active_document()->workbook->active(); }
  const model::Shape& last_shape() const { return sheet().shapes.back(); }

  // The centre of a shape as the grid draws it.
  std::pair<float, float> centre_of(const model::Shape& shape) const {
    const std::optional<Rect> r = anchor_screen_rect(sheet_view_parts_of(h.app), shape.anchor);
    EXPECT_TRUE(r.has_value());
    return r ? std::make_pair(r->x + r->w / 2, r->y + r->h / 2) : std::make_pair(0.0f, 0.0f);
  }
  std::pair<float, float> cell_centre(const char* a1) const {
    const core::CellRef c = *core::CellRef::parse_a1(a1);
    return *h.app.cell_screen_center(c.row, c.col);
  }
  // A press and release in a frame of its own.
  void click(std::pair<float, float> at, Modifiers m = {}) {
    h.app.control.injected_input.push_back(
        {InputEvent::button_event(at.first, at.second, PointerButton::Primary, true, m),
         InputEvent::button_event(at.first, at.second, PointerButton::Primary, false, m)});
    h.frame();
  }
  void type(const std::string& text) {
    h.app.control.injected_input.push_back({InputEvent::text_event(text)});
    h.frame();
  }
};

TEST_F(GridPointerTest, AnchorsLieAtTheirCellAndOffsetAtTheGridZoom) {
  model::Anchor anchor;
  anchor.cell = core::CellRef{1, 1};
  anchor.dx = 10;
  anchor.dy = 5;
  anchor.width = 100;
  anchor.height = 40;
  for (const int scale : {100, 200}) {
    h.app.ui_state.grid_scale = scale;
    // 0.8 points per sheet unit at 100 %.
    const float z = 0.8f * static_cast<float>(scale) / 100.0f;
    const Rect cell = *h.app.cell_screen_rect(1, 1);
    const std::optional<Rect> r = anchor_screen_rect(sheet_view_parts_of(h.app), anchor);
    ASSERT_TRUE(r.has_value());
    EXPECT_FLOAT_EQ(r->x, cell.x + 10 * z);
    EXPECT_FLOAT_EQ(r->y, cell.y + 5 * z);
    EXPECT_FLOAT_EQ(r->w, 100 * z);
    EXPECT_FLOAT_EQ(r->h, 40 * z);
  }
  // Sizes kept as read may be unusable: such an object is neither drawn nor hit.
  for (const float bad : {0.0f, -5.0f, std::nanf("")}) {
    model::Anchor a = anchor;
    a.width = bad;
    EXPECT_FALSE(anchor_screen_rect(sheet_view_parts_of(h.app), a).has_value()) << bad;
  }
}

TEST_F(GridPointerTest, APressSelectsATextBoxAndADoublePressEditsIt) {
  run("insert.textBox", R"({"text":"Notes"})");
  const std::uint32_t id = last_shape().id;
  const auto at = centre_of(last_shape());
  const core::CellRef active = h.app.engine.active_document()->selection.active;

  click(at);
  EXPECT_EQ(h.app.sheet_view.selected_chart, std::optional<std::uint32_t>(id));
  EXPECT_FALSE(h.app.editing.text_box_edit.has_value());
  // The press went to the box, not to the cell beneath it.
  EXPECT_EQ(h.app.engine.active_document()->selection.active, active);

  click(at);  // the second press, 20 ms later: a double press
  ASSERT_TRUE(h.app.editing.text_box_edit.has_value());
  EXPECT_EQ(h.app.editing.text_box_edit->text, "Notes");
  type(" for Q1");
  EXPECT_EQ(h.app.editing.text_box_edit->text, "Notes for Q1");

  // Pressing inside the box being edited keeps the edit; a press on a cell
  // outside it stores the text.
  click(at);
  ASSERT_TRUE(h.app.editing.text_box_edit.has_value());
  click(cell_centre("A20"));
  EXPECT_FALSE(h.app.editing.text_box_edit.has_value());
  EXPECT_EQ(last_shape().text, "Notes for Q1");
}

TEST_F(GridPointerTest, TypingStopsAtTheTextBoxLimitAndTheFullTextIsStored) {
  // What fits, counted in UTF-16 units; a character is never split.
  struct Room {
    std::size_t held;  // units already in the box
    std::string typed;
    std::string fits;
  };
  const std::string smile = "\xF0\x9F\x98\x80";  // two units
  const Room rooms[] = {{0, "abc", "abc"},
                        {32'765, "abc", "ab"},
                        {32'766, "\xC3\xA9\xC3\xA9", "\xC3\xA9"},  // é is one unit in two bytes
                        {32'766, smile, ""},
                        {32'765, smile + "x", smile},
                        {32'767, "a", ""},
                        {40'000, "a", ""}};
  for (const Room& r : rooms) {
    EXPECT_EQ(text_box_room_for(std::string(r.held, 'a'), r.typed), r.fits) << r.held << " + " << r.typed;
  }

  run("insert.textBox", ("{\"text\":\"" + std::string(32'760, 'a') + "\"}").c_str());
  const std::uint32_t id = last_shape().id;
  ASSERT_TRUE(begin_text_box_edit(h.text_box_edit_parts(), id));
  type("bcdefghij");  // nine typed, seven fit
  EXPECT_EQ(h.app.editing.text_box_edit->text.size(), 32'767u);
  EXPECT_EQ(h.app.editing.text_box_edit->text.substr(32'760), "bcdefgh");
  EXPECT_EQ(h.app.editing.text_box_edit->cursor, 32'767u);
  type("x");
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Enter, true, Modifiers{})});
  h.frame();
  EXPECT_EQ(h.app.editing.text_box_edit->text.substr(32'760), "bcdefgh");  // no more, and no line break
  // Room made by a Backspace takes one unit again, not a two-unit character.
  h.app.control.injected_input.push_back({InputEvent::key_event(Key::Backspace, true, Modifiers{})});
  h.frame();
  type(smile);
  EXPECT_EQ(h.app.editing.text_box_edit->text.substr(32'760), "bcdefg");
  type("z");
  EXPECT_EQ(h.app.editing.text_box_edit->text.substr(32'760), "bcdefgz");
  // The full box is stored: the command takes exactly the limit.
  EXPECT_FALSE(commit_text_box_edit(h.app, h.app.engine, h.app.editing).has_value());
  EXPECT_FALSE(h.app.editing.text_box_edit.has_value());
  EXPECT_EQ(last_shape().text.size(), 32'767u);
  EXPECT_EQ(last_shape().text.substr(32'760), "bcdefgz");
}

TEST_F(GridPointerTest, PressesFarApartOrSlowAreNoDoublePress) {
  run("insert.textBox", R"({"text":"Notes"})");
  const auto at = centre_of(last_shape());
  click(at);
  click({at.first + 10, at.second});  // moved too far
  EXPECT_FALSE(h.app.editing.text_box_edit.has_value());
  h.frames(30);  // 600 ms later
  click({at.first + 10, at.second});
  EXPECT_FALSE(h.app.editing.text_box_edit.has_value());
}

TEST_F(GridPointerTest, APressOnACellPointsAtItWhileAFormulaWaitsForAReference) {
  run("selection.set", R"({"active":"C1","range":"C1"})");
  type("=SUM(");
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  click(cell_centre("A2"));
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(A2");
  EXPECT_EQ(h.app.editing.edit_mode, EditMode::Point);
  // Another press replaces the pointed reference; Shift extends it to a range.
  click(cell_centre("B3"));
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(B3");
  Modifiers shift;
  shift.shift = true;
  click(cell_centre("B5"), shift);
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(B3:B5");
  type(")");
  // After a character that cannot precede a reference the press commits and selects.
  click(cell_centre("E7"));
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  const core::CellRef c1{0, 2};
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->input_text_at(c1.row, c1.col), "=SUM(B3:B5)");
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "E7");
}

TEST_F(GridPointerTest, DraggingFromAPointedCellPointsAtTheRange) {
  run("selection.set", R"({"active":"D1","range":"D1"})");
  type("=SUM(");
  const auto from = cell_centre("A2");
  const auto to = cell_centre("B4");
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(from.first, from.second, PointerButton::Primary, true, Modifiers{})});
  h.frame();
  h.app.control.injected_input.push_back({InputEvent::moved(to.first, to.second)});
  h.frame();
  ASSERT_TRUE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(A2:B4");
  h.app.control.injected_input.push_back(
      {InputEvent::button_event(to.first, to.second, PointerButton::Primary, false, Modifiers{})});
  h.frame();
  // After the release, moving the pointer changes nothing.
  const auto away = cell_centre("F9");
  h.app.control.injected_input.push_back({InputEvent::moved(away.first, away.second)});
  h.frame();
  EXPECT_EQ(h.app.editing.cell_editor->text, "=SUM(A2:B4");
  EXPECT_EQ(h.app.engine.active_document()->selection.active.to_a1(), "D1");
}

TEST_F(GridPointerTest, APressOnACellCommitsPlainText) {
  run("selection.set", R"({"active":"C1","range":"C1"})");
  type("abc");
  click(cell_centre("A2"));
  EXPECT_FALSE(h.app.editing.cell_editor.has_value());
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->input_text_at(0, 2), "abc");
}

}  // namespace
}  // namespace tabloom::gui

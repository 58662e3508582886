// The open dialog's fields are noted with the label they are read by: the
// text or radio button before them on their row, or the text or section
// heading on the line above; else the label of the field or combo box
// before them on their row; else their hint. The control channel finds
// them by that label, passing over the label's own text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gui/dialogs/host/internal/drawn_controls.h"

namespace tabloom::gui {
namespace {

using K = DialogControl::Kind;

struct Placed {
  const char* caption;
  K kind;
  float x, y, width, height;
};

TEST(DrawnControls, AFieldIsReadByTheLabelBeforeItBesideOrAboveElseByItsRowOrHint) {
  // Every field is 200 by 26 at (100, 100).
  const struct Case {
    const char* what;
    std::optional<Placed> before;  // the control noted just before the field
    const char* hint;
    const char* name;
    K kind;  // of the field
  } cases[] = {
      {"a text left of it on its row", Placed{"Reference:", K::Text, 10, 106, 60, 14}, "", "Reference:", K::TextField},
      {"a radio button left of it on its row", Placed{"Output Range:", K::RadioButton, 10, 100, 80, 26}, "",
       "Output Range:", K::TextField},
      {"a text on the line above", Placed{"Step value:", K::Text, 100, 82, 70, 14}, "", "Step value:", K::TextField},
      {"a section heading above", Placed{"Import script JSON", K::Section, 0, 70, 400, 26}, "", "Import script JSON", K::TextField},
      {"a text two lines above", Placed{"Step value:", K::Text, 100, 40, 70, 14}, "hint", "hint", K::TextField},
      {"a text above but off to the right", Placed{"Other", K::Text, 320, 82, 70, 14}, "", "", K::TextField},
      {"a text on the row but right of it", Placed{"after", K::Text, 310, 106, 40, 14}, "", "", K::TextField},
      {"a button before it", Placed{"Browse\xE2\x80\xA6", K::Button, 10, 100, 70, 26}, "Search", "Search", K::TextField},
      {"a radio button on the line above", Placed{"Linear", K::RadioButton, 100, 70, 80, 26}, "", "", K::TextField},
      {"nothing before it", std::nullopt, "Search sheets", "Search sheets", K::TextField},
      {"a combo box before it on its row", Placed{"A1 reference", K::ComboBox, 10, 100, 80, 26}, "", "A1 reference",
       K::TextField},
      {"a combo box before it, and a hint", Placed{"A1 reference", K::ComboBox, 10, 100, 80, 26}, "Search", "Search",
       K::TextField},
      {"a drag box before it on its row", Placed{"to", K::DragBox, 10, 100, 80, 26}, "end col", "to end col",
       K::DragBox},
      {"a drag box's words after its label", Placed{"column", K::Text, 10, 106, 60, 14}, "start", "column start",
       K::DragBox},
      {"a drag box with no words", Placed{"Step value:", K::Text, 10, 106, 60, 14}, "", "Step value:", K::DragBox},
      {"a field before it on the line above", Placed{"Other", K::TextField, 100, 70, 200, 26}, "", "", K::TextField},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    begin_dialog_controls();
    if (c.before) note_dialog_control(c.before->caption, c.before->x, c.before->y, c.before->width, c.before->height,
                                      c.before->kind);
    note_dialog_field(c.kind, "B7", 100, 100, 200, 26, true, c.hint);
    end_dialog_controls();
    const std::vector<DialogControl>& drawn = last_dialog_controls();
    ASSERT_EQ(drawn.size(), c.before ? 2u : 1u);
    const DialogControl& field = drawn.back();
    EXPECT_EQ(field.caption, c.name);
    EXPECT_EQ(field.kind, c.kind);
    EXPECT_EQ(field.value, "B7");
    EXPECT_TRUE(field.focused);
    EXPECT_EQ(field.x, 100);
    EXPECT_EQ(field.width, 200);
  }
}

TEST(DrawnControls, TheChannelFindsAFieldByItsLabelPastTheLabelsText) {
  begin_dialog_controls();
  note_dialog_control("Go to:", 10, 10, 40, 14, K::Text);
  note_dialog_control("Reference:", 10, 56, 60, 14, K::Text);
  note_dialog_field(K::TextField, "A1", 80, 50, 200, 26, false);
  note_dialog_control("Output Range:", 10, 90, 90, 26, K::RadioButton);
  note_dialog_field(K::TextField, "$E$1", 120, 90, 160, 26, false);
  end_dialog_controls();
  const std::optional<DialogControl> reference = find_dialog_control("Reference:");
  ASSERT_TRUE(reference.has_value());
  EXPECT_EQ(reference->kind, K::TextField);
  EXPECT_EQ(reference->x, 80);
  // The radio button comes first, the field it names after it.
  const std::optional<DialogControl> radio = find_dialog_control("Output Range:");
  const std::optional<DialogControl> output = find_dialog_control("Output Range:", 1);
  ASSERT_TRUE(radio.has_value() && output.has_value());
  EXPECT_EQ(radio->kind, K::RadioButton);
  EXPECT_EQ(output->kind, K::TextField);
  EXPECT_EQ(output->value, "$E$1");
  // A text is never what is pressed.
  EXPECT_FALSE(find_dialog_control("Go to:").has_value());
  // Outside a dialog's frame nothing is noted.
  note_dialog_field(K::DragBox, "3", 0, 0, 50, 26, false, "Count");
  EXPECT_FALSE(find_dialog_control("Count").has_value());
}

}  // namespace
}  // namespace tabloom::gui

// Every drop-down list of the program takes the same keys, drawn in a
// headless toolkit frame and used as a person would: the File view's Print
// and Save As lists, opened by a click or by Enter on the focused box, and
// the dialogs' combo boxes, opened by a click, Alt+Down or Space on the box
// last used. Arrows, Page Up/Down, Home and End walk, Enter takes the row
// and Escape closes only the list: the page or the dialog stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app_harness.h"
#include "shell_view_parts.h"
#include "core/json.h"
#include "gui/app/internal/app.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/dialogs/host/internal/drawn_controls.h"
#include "gui/dialogs/sort/internal/state.h"
#include "gui/shell/internal/dialog_host.h"
#include "gui/shell/internal/file_view_draw.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

// The program drawn the way the window draws it, and what the toolkit held
// at the end of each frame handed back, as the window does.
struct ListScreen {
  Harness h;
  HeadlessToolkit toolkit{1280, 1000, false};
  ListScreen() { h.app.display.window_size = {1280, 1000}; }
  void draw(const InputBatch& events = {}) {
    toolkit.frame(events, [this] {
      if (h.app.file_host.backstage) test::draw_file_view_of(h.app);
      draw_dialog(h.ctx(), h.app.workers, h.app.display);
    });
    h.app.display.toolkit_keyboard = toolkit_keyboard_state();
  }
  void settle() {
    for (int i = 0; i < 3; ++i) draw();
  }
  void click(float x, float y) {
    draw({InputEvent::moved(x, y)});
    draw({InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})});
    draw({InputEvent::button_event(x, y, PointerButton::Primary, false, Modifiers{})});
    settle();
  }
  void key(Key k, Modifiers m = {}) {
    draw({InputEvent::key_event(k, true, m), InputEvent::key_event(k, false, m)});
    settle();
  }
  const FileViewItem* item(std::string_view id) const {
    const auto& items = h.app.file_host.file_view.items;
    const auto at = std::find_if(items.begin(), items.end(), [id](const FileViewItem& i) { return i.id == id; });
    return at == items.end() ? nullptr : &*at;
  }
  // The dialog's combo box drawn at the `nth` place among its combo boxes.
  std::optional<DialogControl> combo(std::size_t nth) const {
    for (const DialogControl& c : last_dialog_controls())
      if (c.kind == DialogControl::Kind::ComboBox && nth-- == 0) return c;
    return std::nullopt;
  }
  // Whether a list of the toolkit is open.
  bool list_open() const { return h.app.display.toolkit_keyboard.popup_open; }
};

std::string level_by(const GuiApp& app) {
  const SortDialog* sort = app.dialog ? app.dialog->typed<SortDialog>() : nullptr;
  if (sort == nullptr || sort->levels.empty()) return "?";
  return sort->levels[0].by;
}

std::string dialog_text(const GuiApp& app, std::string_view key) {
  const JsonValue* v = app.dialog ? app.dialog->values.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : "?";
}

// How a case opens its list.
enum class Opening { Click, EnterOnFocus, AltDownAfterEscape, SpaceAfterChoosing };

struct ListCase {
  const char* name;
  const char* page;     // the File view page, or empty for a dialog
  const char* dialog;   // the command opening the dialog
  const char* box;      // the File view item, or the dialog's combo box by its place ("0", "1")
  Opening opening;
  std::vector<Key> keys;  // with the list open
  std::function<std::string(const GuiApp&)> value;
  std::string before, after;
};

TEST(DropDownLists, EveryListWalksWithTheKeysTakesWithEnterAndEscapeClosesOnlyTheList) {
  const auto label_of = [](std::string id) {
    return [id](const GuiApp& app) {
      for (const FileViewItem& i : app.file_host.file_view.items)
        if (i.id == id) return i.label;
      return std::string("?");
    };
  };
  const ListCase cases[] = {
      {"print scope by End",
       "print",
       "",
       "combo:printScope",
       Opening::Click,
       {Key::End, Key::Enter},
       [](const GuiApp& app) {
         return std::string(app.file_host.file_view.print_entire_workbook ? "workbook" : "active");
       },
       "active",
       "workbook"},
      {"save as type by Down",
       "saveAs",
       "",
       "combo:saveAsType",
       Opening::Click,
       {Key::ArrowDown, Key::Enter},
       [](const GuiApp& app) { return app.file_host.file_view.save_as_type; },
       "xlsx",
       "csv"},
      {"save as type, Escape keeps it",
       "saveAs",
       "",
       "combo:saveAsType",
       Opening::Click,
       {Key::ArrowDown, Key::ArrowDown, Key::Escape},
       [](const GuiApp& app) { return app.file_host.file_view.save_as_type; },
       "xlsx",
       "xlsx"},
      {"orientation opened by Enter",
       "print",
       "",
       "combo:printOrientation",
       Opening::EnterOnFocus,
       {Key::ArrowDown, Key::Enter},
       label_of("combo:printOrientation"),
       "Portrait Orientation",
       "Landscape Orientation"},
      {"paper by Page Down, Home and Down",
       "print",
       "",
       "combo:printPaper",
       Opening::Click,
       {Key::PageDown, Key::Home, Key::ArrowDown, Key::Enter},
       label_of("combo:printPaper"),
       "Letter",
       "Legal"},
      {"sort by, Down Down",
       "",
       "sort",
       "0",
       Opening::Click,
       {Key::ArrowDown, Key::ArrowDown, Key::Enter},
       level_by,
       "values",
       "fontColor"},
      {"sort by, Up from the top stays",
       "",
       "sort",
       "0",
       Opening::Click,
       {Key::ArrowUp, Key::Enter},
       level_by,
       "values",
       "values"},
      {"validation allow by Alt+Down",
       "",
       "dataValidation",
       "0",
       Opening::AltDownAfterEscape,
       {Key::End, Key::Enter},
       [](const GuiApp& app) { return dialog_text(app, "type"); },
       "any",
       "custom"},
      {"validation allow by Space",
       "",
       "dataValidation",
       "0",
       Opening::SpaceAfterChoosing,
       {Key::Home, Key::PageDown, Key::Enter},
       [](const GuiApp& app) { return dialog_text(app, "type"); },
       "any",
       "custom"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.name);
    ListScreen s;
    if (*c.page != '\0') {
      s.h.app.open_backstage(c.page);
    } else {
      s.h.app.run_command(c.dialog, JsonValue::object());
      ASSERT_TRUE(s.h.app.dialog.has_value());
    }
    s.settle();
    const std::string kind = s.h.app.dialog ? s.h.app.dialog->kind : "";
    EXPECT_EQ(c.value(s.h.app), c.before);
    // Where the closed box is.
    auto box = [&]() -> std::optional<Rect> {
      if (*c.page != '\0') {
        const FileViewItem* i = s.item(c.box);
        return i != nullptr ? std::optional<Rect>(i->rect) : std::nullopt;
      }
      const std::optional<DialogControl> d = s.combo(static_cast<std::size_t>(std::stoi(c.box)));
      return d ? std::optional<Rect>(Rect{d->x, d->y, d->width, d->height}) : std::nullopt;
    };
    const std::optional<Rect> at = box();
    ASSERT_TRUE(at.has_value()) << "no box";
    const float x = at->x + at->w / 2, y = at->y + at->h / 2;
    switch (c.opening) {
      case Opening::Click:
        s.click(x, y);
        break;
      case Opening::EnterOnFocus:
        s.h.app.file_host.file_view.focused = c.box;
        s.settle();
        ASSERT_FALSE(s.list_open());
        EXPECT_TRUE(file_view_key(s.h.app.file_host.file_view, Key::Enter, false));
        s.settle();
        break;
      case Opening::AltDownAfterEscape:
        s.click(x, y);
        ASSERT_TRUE(s.list_open());
        s.key(Key::Escape);
        ASSERT_FALSE(s.list_open()) << "Escape left the list open";
        ASSERT_TRUE(s.h.app.dialog.has_value()) << "Escape in the list closed the dialog";
        ASSERT_TRUE(s.combo(0)->focused) << "the box let go of the keyboard";
        // The whole chord within one frame, as fast typing on a busy machine brings it.
        s.draw({InputEvent::key_event(Key::AltLeft, true, Modifiers{.alt = true}),
                InputEvent::key_event(Key::ArrowDown, true, Modifiers{.alt = true}),
                InputEvent::key_event(Key::ArrowDown, false, Modifiers{.alt = true}),
                InputEvent::key_event(Key::AltLeft, false, Modifiers{})});
        s.settle();
        break;
      case Opening::SpaceAfterChoosing:
        s.click(x, y);
        s.key(Key::ArrowDown);
        s.key(Key::Enter);  // the row after "Any value"
        ASSERT_FALSE(s.list_open());
        ASSERT_TRUE(s.h.app.dialog.has_value()) << "the list's Enter confirmed the dialog";
        EXPECT_EQ(c.value(s.h.app), "whole");
        s.key(Key::Space);
        break;
    }
    ASSERT_TRUE(s.list_open()) << "the list did not open";
    for (std::size_t i = 0; i < c.keys.size(); ++i) {
      s.key(c.keys[i]);
      // Only the last key (Enter or Escape) closes the list.
      EXPECT_EQ(s.list_open(), i + 1 < c.keys.size()) << "after key " << i;
    }
    EXPECT_EQ(c.value(s.h.app), c.after);
    // The page or the dialog stays, the box keeps the keyboard.
    if (*c.page != '\0') {
      EXPECT_TRUE(s.h.app.file_host.backstage.has_value());
    } else {
      ASSERT_TRUE(s.h.app.dialog.has_value()) << "the list's key closed the dialog";
      EXPECT_EQ(s.h.app.dialog->kind, kind);
      EXPECT_TRUE(s.combo(0)->focused);
    }
  }
}

// Keys typed faster than the frames come (a busy machine): two presses of
// Down within one frame move the highlight two rows, and the modifier of a
// chord let go within that frame still counts for it.
TEST(DropDownLists, KeysTypedWithinOneFrameAreEachTaken) {
  ListScreen s;
  s.h.app.run_command("sort", JsonValue::object());
  s.settle();
  std::optional<DialogControl> box = s.combo(0);
  ASSERT_TRUE(box.has_value());
  s.click(box->x + box->width / 2, box->y + box->height / 2);
  ASSERT_TRUE(s.list_open());
  const auto press = [](Key k, bool down) { return InputEvent::key_event(k, down, Modifiers{}); };
  s.draw({press(Key::ArrowDown, true), press(Key::ArrowDown, false), press(Key::ArrowDown, true),
          press(Key::ArrowDown, false), press(Key::Enter, true), press(Key::Enter, false)});
  s.settle();
  EXPECT_FALSE(s.list_open());
  EXPECT_EQ(level_by(s.h.app), "fontColor");
  ASSERT_TRUE(s.h.app.dialog.has_value());
}

// The closed box shows what its list took, and an assistive tool reads it
// as a box whose list is open or closed.
TEST(DropDownLists, ADialogsComboBoxIsNotedWithItsValueAndWhetherItsListIsOpen) {
  ListScreen s;
  s.h.app.run_command("sort", JsonValue::object());
  s.settle();
  std::optional<DialogControl> box = s.combo(0);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Cell Values");
  EXPECT_FALSE(box->on);
  EXPECT_FALSE(box->focused);
  s.click(box->x + box->width / 2, box->y + box->height / 2);
  box = s.combo(0);
  ASSERT_TRUE(box.has_value());
  EXPECT_TRUE(box->on);
  s.key(Key::End);
  s.key(Key::Enter);
  box = s.combo(0);
  ASSERT_TRUE(box.has_value());
  EXPECT_EQ(box->caption, "Font Color");
  EXPECT_FALSE(box->on);
  EXPECT_TRUE(box->focused);
  // A click on the dialog's OK button takes the keyboard from the box.
  std::optional<DialogControl> ok;
  for (const DialogControl& c : last_dialog_controls())
    if (c.kind == DialogControl::Kind::Button && c.caption.find("OK") != std::string::npos) ok = c;
  ASSERT_TRUE(ok.has_value());
  s.draw({InputEvent::moved(ok->x + 4, ok->y + 4)});
  s.draw({InputEvent::button_event(ok->x + 4, ok->y + 4, PointerButton::Primary, true, Modifiers{})});
  s.draw();
  box = s.combo(0);
  ASSERT_TRUE(box.has_value());
  EXPECT_FALSE(box->focused);
}

// No list can miss the keys: the shell opens a combo box only through the
// one helper that gives its list the keyboard.
TEST(DropDownLists, EveryComboBoxOfTheShellGoesThroughTheOneHelper) {
  const std::filesystem::path shell = std::filesystem::path(YXO_SOURCE_ROOT) / "src" / "gui" / "shell";
  ASSERT_TRUE(std::filesystem::is_directory(shell));
  int combos = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(shell)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".cpp") continue;
    const std::string name = entry.path().filename().string();
    std::ifstream in(entry.path());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
      const bool helper = name == "widgets.cpp" || name == "ui_text.cpp";
      if (line.find("ComboList") != std::string::npos || line.find("combo_choice(") != std::string::npos ||
          line.find("PageCombo") != std::string::npos)
        ++combos;
      if (!helper && line.find("begin_combo(") != std::string::npos)
        ADD_FAILURE() << name << ":" << number << " opens a combo box without the drop-down keys:\n  " << line
                      << "\nDraw it as a ComboList (shell/internal/widgets.h).";
    }
  }
  EXPECT_GT(combos, 20);
}

}  // namespace
}  // namespace tabloom::gui

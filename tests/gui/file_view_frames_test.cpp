// The File view drawn in a headless toolkit frame, as the window draws it:
// every page drawn 200 times runs no engine command and writes nothing to
// the journal (the Print page lays out its preview once, on a worker);
// every page draws its navigation column with the current page selected; a
// press on an entry goes to its page; a refused number entry takes only the
// Enter that ended it.
#include <gtest/gtest.h>

#include <algorithm>

#include "app_harness.h"
#include "shell_view_parts.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/chrome/file_view/internal/file_view.h"
#include "gui/chrome/file_view/options/internal/options.h"
#include "gui/chrome/file_view/print/internal/print_page.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/file_view_draw.h"
#include "gui/shell/internal/toolkit_input.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;

const FileViewItem* drawn_item(const GuiApp& app, std::string_view id) {
  const auto& items = app.file_host.file_view.items;
  const auto found = std::find_if(items.begin(), items.end(), [id](const FileViewItem& i) { return i.id == id; });
  return found == items.end() ? nullptr : &*found;
}

void fill_for_pages(Harness& h) {
  auto run = [&h](std::string_view id, std::string_view params) {
    core::Result<JsonValue> r = engine::execute(h.app.engine, id, core::json::parse(params).value());
    ASSERT_TRUE(r.ok()) << id << ": " << r.error();
  };
  run("range.setValues", R"({"range":"A1:B2","values":[["Item","Cost"],["Rent",900]]})");
  run("options.addCustomList", R"({"items":["North","South"]})");
  h.app.ui_state.recent = {"/nowhere/Budget.xlsx", "/nowhere/Plan.xlsx"};
}

TEST(FileViewFrames, TwoHundredFramesOfEachPageRunNoCommand) {
  for (std::size_t i = 0; i < kBackstagePageCount; ++i) {
    const auto page = static_cast<BackstagePage>(i);
    SCOPED_TRACE(std::string(page_key(page)));
    Harness h;
    fill_for_pages(h);
    h.app.display.window_size = {1280, 900};
    h.app.open_backstage(std::string(page_key(page)));
    const std::size_t journal = h.app.engine.journal.size();
    const std::uint64_t commands = h.app.clock.engine_commands_run;
    const std::uint64_t revision = h.app.engine.active_document()->revision;
    HeadlessToolkit toolkit(1280, 900, false);
    for (int f = 0; f < 200; ++f) toolkit.frame({}, [&h] { test::draw_file_view_of(h.app); });
    // The Print page lays its page list out on a worker, which a busy machine
    // can keep past these frames: the frames after it has come back draw it.
    wait_for_print_preview(h.app.file_host.file_view);
    for (int f = 0; f < 2; ++f) toolkit.frame({}, [&h] { test::draw_file_view_of(h.app); });
    EXPECT_EQ(h.app.file_host.backstage, std::optional<std::string>(std::string(page_key(page))));
    EXPECT_EQ(h.app.engine.journal.size(), journal);
    EXPECT_EQ(h.app.clock.engine_commands_run, commands);
    EXPECT_EQ(h.app.engine.active_document()->revision, revision);
    EXPECT_FALSE(h.app.messages.message_box.has_value());
    // The column: Back, the pages, Save and Close, the current page selected.
    const std::string nav = "nav:" + std::string(page_key(page));
    ASSERT_NE(drawn_item(h.app, nav), nullptr);
    EXPECT_TRUE(drawn_item(h.app, nav)->selected);
    for (const char* id : {"nav:back", "nav:save", "nav:close", "nav:options"}) EXPECT_NE(drawn_item(h.app, id), nullptr) << id;
    // The same entries are what the accessibility layer hears.
    const grid::AccessibilityTree tree = file_view_accessibility(h.app.file_host);
    EXPECT_EQ(tree.nodes.size(), h.app.file_host.file_view.items.size());
    // Each page draws its own pieces.
    const std::pair<BackstagePage, std::string_view> pieces[] = {{BackstagePage::Print, "preview:page"},
                                                                 {BackstagePage::Home, "tile:budget"},
                                                                 {BackstagePage::Open, "recent:1"},
                                                                 {BackstagePage::Options, "field:customList"}};
    for (const auto& [on, id] : pieces) {
      if (on == page) {
        EXPECT_NE(drawn_item(h.app, id), nullptr) << id;
      }
    }
  }
}

TEST(FileViewFrames, APressOnAnEntryGoesToItsPageAndBackCloses) {
  Harness h;
  h.app.display.window_size = {1280, 900};
  h.app.open_backstage("home");
  HeadlessToolkit toolkit(1280, 900, false);
  auto draw = [&h] { test::draw_file_view_of(h.app); };
  toolkit.frame({}, draw);
  auto press = [&](std::string_view id) {
    const FileViewItem* item = drawn_item(h.app, id);
    ASSERT_NE(item, nullptr) << id;
    const float x = item->rect.x + item->rect.w / 2, y = item->rect.y + item->rect.h / 2;
    toolkit.frame({InputEvent::moved(x, y)}, draw);
    toolkit.frame({InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})}, draw);
    toolkit.frame({InputEvent::button_event(x, y, PointerButton::Primary, false, Modifiers{})}, draw);
    toolkit.frame({}, draw);
  };
  press("nav:info");
  EXPECT_EQ(h.app.file_host.backstage, std::optional<std::string>("info"));
  press("nav:options");
  EXPECT_EQ(h.app.file_host.backstage, std::optional<std::string>("options"));
  press("nav:back");
  EXPECT_FALSE(h.app.file_host.backstage.has_value());
}

// A refused Maximum Iterations entry ended by Enter takes that Enter from
// what is drawn after the page in the frame, and no other key; one ended by
// a click elsewhere takes nothing.
TEST(FileViewFrames, ARefusedNumberEntryTakesOnlyTheEnterThatEndedIt) {
  Harness h;
  JsonValue on = JsonValue::object();
  on.set("iterative", true);
  ASSERT_TRUE(engine::execute(h.app.engine, "formulas.calculationOptions", std::move(on)).ok());
  h.app.display.window_size = {1280, 2400};
  h.app.open_backstage("options");
  HeadlessToolkit toolkit(1280, 2400, false);
  bool enter_after = false, f5_after = false;
  auto draw = [&] {
    test::draw_file_view_of(h.app);
    enter_after = key_pressed(Key::Enter);  // what a widget drawn later would see
    f5_after = key_pressed(Key::F5);
  };
  toolkit.frame({}, draw);
  const FileViewItem* field = drawn_item(h.app, "field:maxIterations");
  ASSERT_NE(field, nullptr);
  const float x = field->rect.x + field->rect.w - 20, y = field->rect.y + field->rect.h / 2;
  auto type_zero = [&] {
    toolkit.frame({InputEvent::moved(x, y)}, draw);
    toolkit.frame({InputEvent::button_event(x, y, PointerButton::Primary, true, Modifiers{})}, draw);
    toolkit.frame({InputEvent::button_event(x, y, PointerButton::Primary, false, Modifiers{})}, draw);
    for (int i = 0; i < 3; ++i) {
      toolkit.frame({InputEvent::key_event(Key::Backspace, true, {}), InputEvent::key_event(Key::Backspace, false, {})},
                    draw);
      toolkit.frame({}, draw);  // the release, so the next press is a press again
    }
    toolkit.frame({InputEvent::text_event("0")}, draw);
  };
  struct Case {
    const char* name;
    InputBatch ending;
  };
  const std::vector<Case> cases = {
      {"ended by Enter", {InputEvent::key_event(Key::Enter, true, {}), InputEvent::key_event(Key::F5, true, {})}},
      {"ended by a click",
       {InputEvent::moved(x, y + 400), InputEvent::button_event(x, y + 400, PointerButton::Primary, true, {}),
        InputEvent::key_event(Key::F5, true, {})}},
  };
  for (const Case& c : cases) {
    h.app.messages.message_box.reset();
    type_zero();
    const CalculationDrafts* drafts =
        calculation_drafts_of(h.app.file_host.calculation_drafts, h.app.engine.active_document()->id);
    ASSERT_TRUE(drafts != nullptr && drafts->max_iterations == std::optional<std::string>("0")) << c.name;
    toolkit.frame(c.ending, draw);
    ASSERT_TRUE(h.app.messages.message_box.has_value()) << c.name;
    EXPECT_EQ(h.app.messages.message_box->text, "Maximum Iterations must be between 1 and 32,767.") << c.name;
    EXPECT_FALSE(enter_after) << c.name << ": the Enter that ended it is gone";
    EXPECT_TRUE(f5_after) << c.name << ": another key of the frame stays";
    toolkit.frame({InputEvent::key_event(Key::Enter, false, {}), InputEvent::key_event(Key::F5, false, {}),
                   InputEvent::button_event(x, y + 400, PointerButton::Primary, false, {})},
                  draw);
  }
  EXPECT_EQ(h.app.engine.active_document()->workbook->calc.max_iterations, 100u);
}

}  // namespace
}  // namespace tabloom::gui

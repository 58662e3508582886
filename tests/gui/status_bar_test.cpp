// The status bar without a window: the zoom steps and the slider's scale,
// the selection statistics' texts through the active cell's format, asked
// of the engine once per revision and selection, and the translated mode
// and notices.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"
#include "gui/chrome/internal/bottom_strip.h"
#include "gui/chrome/status_bar/internal/status_bar.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

// Runs one engine command directly, with its parameters given as JSON text. ASSERT_TRUE returns
// only from this helper, so after a failure the calling test still goes on to its next line; the
// id and the engine's error are in the message for that reason.
void run_bar_command(GuiApp& app, std::string_view id, std::string_view params) {
  core::Result<JsonValue> r = engine::execute(app.engine, id, test::object_of(params));
  ASSERT_TRUE(r.ok()) << id << ": " << r.error();
}

// Builds the parameters value by value instead of as JSON text, so an input with quotes or
// backslashes needs no escaping. No sheet is named: the cell is set on whichever sheet is active,
// which the two-sheet test below relies on.
void set_cell(GuiApp& app, std::string_view cell, std::string_view input) {
  JsonValue p = JsonValue::object();
  p.set("cell", std::string(cell));
  p.set("input", std::string(input));
  ASSERT_TRUE(engine::execute(app.engine, "cell.set", std::move(p)).ok());
}

// The range text goes to the engine as it is, so a list such as "A1,A1" can be selected too.
void select(GuiApp& app, std::string_view range) {
  JsonValue p = JsonValue::object();
  p.set("range", std::string(range));
  ASSERT_TRUE(engine::execute(app.engine, "selection.set", std::move(p)).ok());
}

std::vector<std::string> texts(const std::vector<StatItem>& items) {
  std::vector<std::string> out;
  for (const StatItem& i : items) out.push_back(i.text);
  return out;
}

TEST(StatusBar, ZoomButtonsStepToTheNextTenWithinTenToFourHundred) {
  struct Case {
    int z, in, out;
  };
  // Off a multiple of ten, a step goes to the neighbouring multiple and not ten further: 105 gives
  // 110 and 100, not 115 and 95. At the ends the value stays put, so 400 in is 400 and 10 out is
  // 10, while 399 in stops at 400.
  for (const Case& c : std::vector<Case>{{100, 110, 90}, {105, 110, 100}, {400, 400, 390}, {10, 20, 10},
                                         {15, 20, 10}, {399, 400, 390}}) {
    EXPECT_EQ(zoom_in_percent(c.z), c.in) << c.z;
    EXPECT_EQ(zoom_out_percent(c.z), c.out) << c.z;
  }
}

TEST(StatusBar, SliderScaleIsLogarithmicAndRoundsToWholePercents) {
  EXPECT_FLOAT_EQ(zoom_slider_fraction(10), 0.0f);
  EXPECT_FLOAT_EQ(zoom_slider_fraction(400), 1.0f);
  // On a logarithmic scale the middle is the square root of 10 * 400, about 63.2456, and not the
  // average of the ends, 205.
  EXPECT_NEAR(zoom_slider_fraction(63.2456f), 0.5f, 1e-4);  // the geometric middle
  // A percent turned into a slider position and back must be the same percent, or reading the
  // slider would shift a zoom nobody changed. The float error of the trip is absorbed by the
  // rounding.
  for (int z : {10, 37, 100, 150, 399, 400}) EXPECT_EQ(zoom_at_slider_fraction(zoom_slider_fraction(z)), z);
  // Positions beyond the ends, as when the pointer leaves the slider, give the end values.
  EXPECT_EQ(zoom_at_slider_fraction(-3), 10);
  EXPECT_EQ(zoom_at_slider_fraction(7), 400);
  // NaN compares false with everything, so an ordinary range check can let it through, and
  // converting it to an integer is undefined. It has to come out as the lowest zoom.
  EXPECT_EQ(zoom_at_slider_fraction(std::nanf("")), 10);
}

TEST(StatusBar, StatisticsReadThroughTheActiveCellsFormat) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> cells;
    std::string range;
    std::vector<std::string> shown;
  };
  // Count takes in texts, Average and Sum only numbers: 0.25 and "x" give Count 2 but Average
  // 0.25, which is 0.25 / 1. With texts alone only Count is left, and with blank cells alone there
  // is nothing to show.
  for (const Case& c : std::vector<Case>{
           {{{"A1", "1"}, {"A2", "2"}}, "A1:A2", {"Average: 1.5", "Count: 2", "Sum: 3"}},
           {{{"A1", "1000"}, {"A2", "2000"}}, "A1:A2", {"Average: 1,500", "Count: 2", "Sum: 3,000"}},
           {{{"A1", "a"}, {"A2", "b"}}, "A1:A2", {"Count: 2"}},
           {{}, "A1:A2", {}},
           {{{"A1", "5"}}, "A1", {}},  // one cell: nothing
           {{{"A1", "5"}}, "A1,A1", {}},  // the same cell twice is one cell
           {{{"A1", "0.25"}, {"A2", "x"}}, "A1:B2", {"Average: 0.25", "Count: 2", "Sum: 0.25"}},
       }) {
    // A new app for each case, so cells set by one case cannot add to the figures of the next.
    test::Harness h;
    for (const auto& [cell, input] : c.cells) set_cell(h.app, cell, input);
    select(h.app, c.range);
    EXPECT_EQ(texts(status_stat_items_of(status_bar_parts_of(h.app))), c.shown) << c.range;
  }
}

TEST(StatusBar, OnlyTheGeneralReplacementLosesItsTrailingPoint) {
  test::Harness h;
  set_cell(h.app, "A1", "1");
  set_cell(h.app, "A2", "2");
  const model::Workbook& wb = *h.app.engine.active_document()->workbook;
  const model::Sheet& sheet = *wb.active();
  // A whole number must not keep the bare decimal point that optional decimals would leave, as in
  // "1,234."; 1234.5 shows that the point stays when digits follow it. The pair {0, 0} is cell A1.
  EXPECT_EQ(format_stat_value(wb, sheet, {0, 0}, 1234), "1,234");
  EXPECT_EQ(format_stat_value(wb, sheet, {0, 0}, 1234.5), "1,234.5");
  // A format whose own literal ends in a point keeps it.
  run_bar_command(h.app, "home.numberFormat", R"({"range":"A1","code":"0\".\""})");
  // The workbook is fetched again after the format command instead of relying on the earlier
  // reference still naming the current one.
  const model::Workbook& after = *h.app.engine.active_document()->workbook;
  EXPECT_EQ(format_stat_value(after, *after.active(), {0, 0}, 3), "3.");
}

TEST(StatusBar, StatisticsAreAskedOncePerRevisionAndSelection) {
  test::Harness h;
  set_cell(h.app, "A1", "1000");
  set_cell(h.app, "A2", "2000");
  select(h.app, "A1:A2");
  // Taken after the set-up, so the differences below come from the statistics alone. The helpers
  // call the engine directly and do not move this counter.
  const std::uint64_t before = h.app.clock.engine_commands_run;
  for (int i = 0; i < 200; ++i) (void)status_stat_items_of(status_bar_parts_of(h.app));
  // The first of the 200 readings asks the engine; the other 199 are answered from the kept
  // result.
  EXPECT_EQ(h.app.clock.engine_commands_run, before + 1);
  set_cell(h.app, "A2", "3000");  // a new revision
  EXPECT_EQ(texts(status_stat_items_of(status_bar_parts_of(h.app))).back(), "Sum: 4,000");
  select(h.app, "A1:A3");  // a new selection
  (void)status_stat_items_of(status_bar_parts_of(h.app));
  // Three questions in all: the first reading, the one after the edit of A2 and the one after the
  // selection grew to A3. The edit and the selection themselves add nothing.
  EXPECT_EQ(h.app.clock.engine_commands_run, before + 3);
  // Another sheet with the same selection and no edit: its own figures.
  run_bar_command(h.app, "home.insertSheet", R"({"name":"Other"})");
  set_cell(h.app, "A1", "5");
  set_cell(h.app, "A2", "6");
  run_bar_command(h.app, "sheet.activate", R"({"sheet":0})");
  select(h.app, "A1:A2");
  EXPECT_EQ(texts(status_stat_items_of(status_bar_parts_of(h.app))).back(), "Sum: 4,000");
  run_bar_command(h.app, "sheet.activate", R"({"sheet":1})");
  select(h.app, "A1:A2");
  // Both sheets have A1:A2 selected and nothing is edited between the two readings. A result kept
  // by revision and range alone could show the first sheet's 4,000 here instead of 5 + 6 = 11.
  EXPECT_EQ(texts(status_stat_items_of(status_bar_parts_of(h.app))).back(), "Sum: 11");
}

TEST(StatusBar, LabelsModeAndNoticesFollowTheInterfaceLanguage) {
  test::Harness h;
  set_cell(h.app, "A1", "1");
  set_cell(h.app, "A2", "2");
  select(h.app, "A1:A2");
  h.app.ui_state.language = "de";
  // Only the labels are translated; the number keeps its decimal point, 1.5 and not 1,5.
  EXPECT_EQ(texts(status_stat_items_of(status_bar_parts_of(h.app))),
            (std::vector<std::string>{"Mittelwert: 1.5", "Anzahl: 2", "Summe: 3"}));
  EXPECT_EQ(status_left_texts(h.app.engine, h.app.ui_state, h.app.editing).front().text, "Bereit");
  // Manual calculation, a circular reference and a pending copy, in this order.
  h.app.ui_state.language = "en";
  run_bar_command(h.app, "sheet.rename", R"({"sheet":0,"name":"Data"})");
  run_bar_command(h.app, "formulas.calculationOptions", R"({"mode":"manual"})");
  // B1 refers to itself, which makes the circular reference.
  set_cell(h.app, "B1", "=B1+1");
  run_bar_command(h.app, "edit.copy", "{}");
  std::vector<std::string> left;
  for (const StatusNotice& n : status_left_texts(h.app.engine, h.app.ui_state, h.app.editing))
    left.push_back(n.text);
  // Guards the indexing below. The mode comes first and the copy prompt last, with the other
  // notices between them.
  ASSERT_GE(left.size(), 3u);
  EXPECT_EQ(left[0], "Ready");
  EXPECT_EQ(left[1], "Calculate");
  EXPECT_EQ(left.back(), "Select destination and press Enter or choose Paste");
}

TEST(StatusBar, TheCopyPromptShowsWhileTheCopiedCellsAreMarked) {
  test::Harness h;
  set_cell(h.app, "A1", "1");
  // Asks for the notices afresh on each call, so every check sees the state left by the command
  // just before it.
  auto prompt_shown = [&h] {
    const std::vector<StatusNotice> left = status_left_texts(h.app.engine, h.app.ui_state, h.app.editing);
    return std::any_of(left.begin(), left.end(), [](const StatusNotice& n) {
      return n.text == "Select destination and press Enter or choose Paste";
    });
  };
  EXPECT_FALSE(prompt_shown());
  run_bar_command(h.app, "edit.copy", "{}");
  EXPECT_TRUE(prompt_shown());
  // On another sheet, where the copy is to go, it still shows.
  run_bar_command(h.app, "home.insertSheet", "{}");
  EXPECT_TRUE(prompt_shown());
  // In French too.
  h.app.ui_state.language = "fr";
  EXPECT_EQ(status_left_texts(h.app.engine, h.app.ui_state, h.app.editing).back().text,
            "S\u00e9lectionnez la destination, puis Entr\u00e9e ou Coller");
  h.app.ui_state.language = "en";
  // Dropping the copy (what Escape sends) takes the prompt away with the marks.
  run_bar_command(h.app, "edit.clearClipboard", "{}");
  EXPECT_FALSE(prompt_shown());
  // A cut brings up the same prompt as a copy.
  run_bar_command(h.app, "edit.cut", "{}");
  EXPECT_TRUE(prompt_shown());
}

TEST(StatusBar, LayoutPlacesStatisticsLeftOfTheViewButtonsAndTheZoomAtTheRight) {
  const Rect bar{0, 974, 1400, kStatusBarPanelHeight};
  // Text is measured as 7 units per byte, so the layout needs no font and its numbers are the same
  // everywhere: "Average: 1.5" is 12 * 7 = 84 wide.
  const StatusBarLayout l = layout_status_bar(bar, 100, {{"Average: 1.5", "1.5"}, {"Count: 2", "2"}, {"Sum: 3", "3"}},
                                              [](std::string_view t) { return 7.0f * static_cast<float>(t.size()); });
  // The checks go from the right edge to the left: percent, zoom in, slider, zoom out, view
  // buttons, then the statistics.
  EXPECT_FLOAT_EQ(l.percent.x + l.percent.w, 1400 - 12);
  EXPECT_LT(l.zoom_in.x, l.percent.x);
  EXPECT_LT(l.slider.x, l.zoom_in.x);
  EXPECT_LT(l.zoom_out.x, l.slider.x);
  EXPECT_LT(l.views[2].x, l.zoom_out.x);
  EXPECT_LT(l.views[0].x, l.views[1].x);
  ASSERT_EQ(l.stats.size(), 3u);
  EXPECT_EQ(l.stats[0].first.text, "Average: 1.5");  // reading left to right
  EXPECT_LT(l.stats[0].second.x, l.stats[2].second.x);
  EXPECT_LT(l.stats[2].second.x + l.stats[2].second.w, l.views[0].x);
}

TEST(StatusBar, SliderPreviewsLocallyAndSendsOneZoomOnRelease) {
  test::Harness h;
  const Rect bar{0, 974, 1400, kStatusBarPanelHeight};
  // No frame is drawn in this test, so the layout that the pointer input is matched against is put
  // in place by hand.
  h.app.chrome.status_bar.layout =
      layout_status_bar(bar, 100, {}, [](std::string_view t) { return 7.0f * static_cast<float>(t.size()); });
  const Rect s = h.app.chrome.status_bar.layout->slider;
  const float y = s.y + s.h / 2;
  const std::uint64_t before = h.app.clock.engine_commands_run;
  h.app.handle_input({InputEvent::button_event(s.x + 2, y, PointerButton::Primary, true, {})});
  // The last of the 20 moves reaches the slider's right end, which previews 400. The sheet's own
  // zoom and the command count must not have moved by then.
  for (int i = 1; i <= 20; ++i) h.app.handle_input({InputEvent::moved(s.x + s.w * static_cast<float>(i) / 20, y)});
  EXPECT_EQ(status_zoom(h.app.chrome.status_bar, h.app.engine), 400);  // the preview
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, 100);
  EXPECT_EQ(h.app.clock.engine_commands_run, before);
  // The release is at the middle of the slider, not where the last move ended, so the zoom sent
  // comes from the release position: 63, from 63.2456 rounded.
  h.app.handle_input({InputEvent::button_event(s.x + s.w * 0.5f, y, PointerButton::Primary, false, {})});
  EXPECT_EQ(h.app.clock.engine_commands_run, before + 1);
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, zoom_at_slider_fraction(0.5f));
  // Zoom In steps from there.
  const Rect in = h.app.chrome.status_bar.layout->zoom_in;
  h.app.handle_input({InputEvent::button_event(in.x + 5, in.y + 5, PointerButton::Primary, true, {})});
  // From 63 the next multiple of ten is 70. The press alone does it; no release is sent.
  EXPECT_EQ(h.app.engine.active_document()->workbook->active()->zoom, zoom_in_percent(zoom_at_slider_fraction(0.5f)));
}

TEST(StatusBar, AClickOnAStatisticCopiesItsValueAlone) {
  test::Harness h;
  std::string copied;
  // Stands in for the system clipboard, so the copied text can be read back.
  h.app.host.set_clipboard_plain = [&](const std::string& text) { copied = text; };
  set_cell(h.app, "A1", "1000");
  set_cell(h.app, "A2", "2000");
  select(h.app, "A1:A2");
  const Rect bar{0, 974, 1400, kStatusBarPanelHeight};
  // Laid out from the live statistics, because each placed item carries the value that a click on
  // it copies.
  h.app.chrome.status_bar.layout =
      layout_status_bar(bar, 100, status_stat_items_of(status_bar_parts_of(h.app)),
                        [](std::string_view t) { return 7.0f * static_cast<float>(t.size()); });
  const Rect sum = h.app.chrome.status_bar.layout->stats.back().second;
  h.app.handle_input({InputEvent::button_event(sum.x + 3, sum.y + 5, PointerButton::Primary, true, {})});
  // The value is copied as it is shown, with its thousands separator but without the "Sum: "
  // label.
  EXPECT_EQ(copied, "3,000");
}

TEST(StatusBar, EachViewButtonSendsItsViewsCommandOnceAndThatViewIsShownPressed) {
  test::Harness h;
  const Rect bar{0, 974, 1400, kStatusBarPanelHeight};
  struct Press {
    std::size_t button;  // left to right: Normal, Page Layout, Page Break Preview
    const char* command;
    const char* view;
  };
  // Normal is pressed twice at the end: a click on the view already shown still sends its command.
  const Press presses[] = {{1, "view.pageLayout", "pageLayout"},
                           {2, "view.pageBreakPreview", "pageBreakPreview"},
                           {0, "view.normal", "normal"},
                           {0, "view.normal", "normal"}};
  for (const Press& p : presses) {
    SCOPED_TRACE(p.command);
    h.app.chrome.status_bar.layout = layout_status_bar(
        bar, 100, {}, [](std::string_view t) { return 7.0f * static_cast<float>(t.size()); });
    const Rect r = h.app.chrome.status_bar.layout->views[p.button];
    const std::size_t journal = h.app.engine.journal.size();
    h.app.handle_input({InputEvent::button_event(r.x + r.w / 2, r.y + r.h / 2, PointerButton::Primary, true, {}),
                        InputEvent::button_event(r.x + r.w / 2, r.y + r.h / 2, PointerButton::Primary, false, {})});
    // Press and release together must add exactly one journal entry. This is an ASSERT because the
    // lines below read the last entry as the one this click made.
    ASSERT_EQ(h.app.engine.journal.size(), journal + 1);
    EXPECT_EQ(h.app.engine.journal.back().id, p.command);
    EXPECT_EQ(core::json::to_string(h.app.engine.journal.back().args), "{}");
    EXPECT_EQ(status_view_text(h.app.engine), p.view);
    // The button's index has to mean the same view in the table of rows and in the layout's
    // rectangles.
    EXPECT_EQ(view_button_rows()[p.button].view, p.view);
    EXPECT_FALSE(h.app.messages.message_box.has_value());
  }
}

}  // namespace
}  // namespace tabloom::gui

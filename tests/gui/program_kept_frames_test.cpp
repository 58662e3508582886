// The real program keeps its frames and draws only what changed: after
// scrolling a filled sheet (by notches, then by a few pixels), moving the
// selection and typing into a cell, the window looks the same to the pixel
// as the same steps drawn whole every frame (TABLOOM_KEPT_FRAMES=off); the
// scrolls draw again the tiles of the cells' texts, which a renderer may
// shade a little otherwise when moved, so on these sheets, a text in
// every cell, they are not moved. By default (no setting)
// the frames of a scroll are drawn whole and the others kept, and the window
// looks the same to the pixel too; and so it does with every frame drawn
// whole or only in the sheet's area, the ribbon and bars around it kept
// (TABLOOM_KEPT_FRAMES=sheet). So does a window scrolled by the wheel down
// and right over frozen panes with a range selected and merged and wrapped
// cells in view, kept always or by default. The same holds on a sheet of
// Hebrew, Arabic, Thai and Japanese cells. The screenshots are kept in the
// build folder.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/json.h"
#include "program_launcher.h"
#include "program_screenshot.h"
#include "view/types.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using Image = io::testing::DecodedImage;

struct KeptShots {
  std::vector<Image> images;
  double moves = 0;            // areas moved over the run
  double nudge_moves = 0;      // over the scrolls of a few pixels
  double redrawn_pixels = -1;  // by the frame of the last screenshot's scene
  double scroll_area_frames = 0;  // frames of the scrolls drawn only in the sheet's area
  double area_frames = 0;         // over the whole run
  double select_area_frames = 0;  // frames of the cell chosen drawn only in the sheet's area and the formula bar's row
  double jump_area_frames = 0;    // of scrolls right after a cell was chosen, drawn only in those areas
  double screen_pixels = 0;
  double stand_ins = -1;  // glyphs drawn from a picture of another em over the run
};

double kept_perf_number(mcp::ControlClient& client, const char* name) {
  const JsonValue r = test::control_call(client, "ui.inspect");
  return r.find("perf")->find(name)->as_number().as_f64();
}

void kept_command(mcp::ControlClient& client, const std::string& name, const std::string& params) {
  (void)test::control_call(client, "command", R"({"command":")" + name + R"(","params":)" + params + "}");
}

// What a run fills its sheet with, and the text it types into a cell.
struct KeptSheet {
  void (*fill)(mcp::ControlClient& client) = nullptr;
  std::string typed;
};

// Texts, numbers in a format, a filled band of columns, borders and a
// wrapped column: rows that differ, so that a scroll shows new pixels.
void fill_latin(mcp::ControlClient& client) {
  kept_command(client, "range.fill", R"({"range":"A1:A400","input":"Widget"})");
  kept_command(client, "range.fill", R"({"range":"B1:F400","input":"1234.25","numberFormat":"#,##0.00"})");
  kept_command(client, "range.fill", R"({"range":"G1:G400","input":"A note long enough to wrap in its cell"})");
  kept_command(client, "home.fillColor", R"({"range":"C:D","color":"#DDEBF7"})");
  kept_command(client, "home.borders", R"({"range":"B:F","preset":"bottom","style":"thin","color":"#A0A0A0"})");
  kept_command(client, "home.wrapText", R"({"range":"G:G","on":true})");
  for (int r = 3; r < 400; r += 7) {
    kept_command(client, "cell.set", R"({"cell":"H)" + std::to_string(r) + R"(","input":"row )" + std::to_string(r) + "\"}");
  }
}

// Hebrew, Arabic, Thai and Japanese cells, drawn from the pictures of their
// faces (a wrapped Japanese column among them), and numbers between them.
void fill_scripts(mcp::ControlClient& client) {
  kept_command(client, "range.fill", R"({"range":"A1:A400","input":"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD \u05E2\u05D5\u05DC\u05DD"})");
  kept_command(client, "range.fill", R"({"range":"B1:B400","input":"\u0645\u0631\u062D\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645"})");
  kept_command(client, "range.fill", R"({"range":"C1:C400","input":"\u0E19\u0E49\u0E33\u0E43\u0E08 \u0E1C\u0E39\u0E49\u0E43\u0E2B\u0E0D\u0E48"})");
  kept_command(client, "range.fill", R"({"range":"D1:D400","input":"\u6771\u4EAC\u90FD\u3001\u304B\u306A"})");
  kept_command(client, "range.fill", R"({"range":"E1:F400","input":"1234.25","numberFormat":"#,##0.00"})");
  kept_command(client, "range.fill", R"({"range":"G1:G400","input":"\u6771\u4EAC\u90FD\u306E\u8868\u306F\u5E83\u3044\u5217\u306B\u6298\u308A\u8FD4\u3057\u3066\u793A\u3055\u308C\u308B"})");
  kept_command(client, "home.fillColor", R"({"range":"C:D","color":"#DDEBF7"})");
  kept_command(client, "home.wrapText", R"({"range":"G:G","on":true})");
  for (int r = 3; r < 400; r += 7) {
    kept_command(client, "cell.set", R"({"cell":"H)" + std::to_string(r) + R"(","input":"\u05E9\u05D5\u05E8\u05D4 )" + std::to_string(r) + "\"}");
  }
}

// The same steps in a program started with `prefix`, a screenshot after each.
KeptShots kept_run_steps(const std::string& label, std::vector<std::string> prefix, std::string& skip,
                         const KeptSheet& sheet = KeptSheet{fill_latin, "Kept"}) {
  KeptShots shots;
  test::ScratchDir dir("kept-frames-" + label);
  test::StartedProgram started = test::start_program(dir, {}, std::move(prefix));
  if (!started.skip.empty()) {
    skip = started.skip;
    return shots;
  }
  EXPECT_TRUE(started.client) << started.program->log();
  if (!started.client) return shots;
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)test::control_call(client, "ui.set", R"({"animations":false})");
  // The runs start from the same fonts: the atlas built for the workbook's
  // families and the glyphs asked for at start in it. (Until then a cell's
  // text may be drawn in the interface font, which then takes its letters,
  // and the toolkit's glyphs lie elsewhere in the texture.)
  (void)test::wait_glyphs_arrived(client);
  sheet.fill(client);
  (void)test::control_call(client, "selection.set", R"({"range":"B3"})");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  const JsonValue cell = test::control_call(client, "ui.cell.rect", R"({"cell":"D8"})");
  const std::string at = R"("x":)" + std::to_string(cell.find("x")->as_number().as_f64() + 10) + R"(,"y":)" +
                         std::to_string(cell.find("y")->as_number().as_f64() + 5);
  const double moves_before = kept_perf_number(client, "keptMoves");
  const double area_before = kept_perf_number(client, "sheetAreaFrames");
  // Down a notch at a time, a frame each, then one back up.
  for (int i = 0; i < 6; ++i) {
    (void)test::control_call(client, "ui.wheel", "{" + at + R"(,"dy":-120})");
    test::wait_frames(client, 1);
  }
  (void)test::control_call(client, "ui.wheel", "{" + at + R"(,"dy":120})");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  shots.moves = kept_perf_number(client, "keptMoves") - moves_before;
  shots.images.push_back(test::kept_screenshot(client, "kept-frames/" + label + "-scrolled.png"));
  // A few pixels at a time: the picture moves in bands a few rows thick.
  const double nudges_before = kept_perf_number(client, "keptMoves");
  for (int i = 0; i < 4; ++i) {
    (void)test::control_call(client, "ui.wheel", "{" + at + R"(,"dy":-3})");
    test::wait_frames(client, 1);
  }
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  shots.nudge_moves = kept_perf_number(client, "keptMoves") - nudges_before;
  shots.scroll_area_frames = kept_perf_number(client, "sheetAreaFrames") - area_before;
  shots.images.push_back(test::kept_screenshot(client, "kept-frames/" + label + "-nudged.png"));
  // A cell chosen, then the sheet scrolled a notch, three times over: by
  // default the choosing frames are kept by their tiles, and each scroll's
  // frame right after them still keeps the window around the sheet.
  const double jump_before = kept_perf_number(client, "sheetAreaFrames");
  for (int i = 0; i < 3; ++i) {
    (void)test::control_call(client, "ui.click", "{" + at + "}");
    test::wait_input_handled(client);
    test::wait_frames(client, 2);
    (void)test::control_call(client, "ui.wheel", "{" + at + (i % 2 == 0 ? R"(,"dy":-120})" : R"(,"dy":120})"));
    test::wait_input_handled(client);
    test::wait_frames(client, 2);
  }
  // Jumps of the selection far down and back, as the arrow keys reveal
  // it: the row headers widen and the horizontal bar's thumb changes with
  // the columns shown, and still the ribbon and the status bar are kept.
  for (int i = 0; i < 4; ++i) {
    (void)test::control_call(client, "selection.set", i % 2 == 0 ? R"({"range":"B100001"})" : R"({"range":"B4"})");
    test::wait_input_handled(client);
    test::wait_frames(client, 2);
    (void)test::control_call(client, "ui.key", R"({"key":"ArrowUp"})");
    test::wait_input_handled(client);
    test::wait_frames(client, 2);
  }
  shots.jump_area_frames = kept_perf_number(client, "sheetAreaFrames") - jump_before;
  // Another cell chosen, then a text typed into it (its caret blinking).
  const double select_before = kept_perf_number(client, "sheetAreaFrames");
  (void)test::control_call(client, "ui.click", "{" + at + "}");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  shots.select_area_frames = kept_perf_number(client, "sheetAreaFrames") - select_before;
  shots.images.push_back(test::kept_screenshot(client, "kept-frames/" + label + "-selected.png"));
  JsonValue typing = JsonValue::object();
  typing.set("text", sheet.typed);
  (void)test::control_call(client, "ui.text", core::json::to_string(typing));
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  shots.redrawn_pixels = kept_perf_number(client, "redrawnPixels");
  shots.area_frames = kept_perf_number(client, "sheetAreaFrames") - area_before;
  const Image typed = test::kept_screenshot(client, "kept-frames/" + label + "-typing.png");
  shots.screen_pixels = static_cast<double>(typed.width) * typed.height;
  shots.images.push_back(typed);
  const JsonValue fonts = test::control_call(client, "command", R"({"command":"ui.fonts"})");
  if (const JsonValue* glyphs = fonts.find("glyphs"); glyphs != nullptr) {
    if (const JsonValue* n = glyphs->find("cellPictureStandIns"); n != nullptr) shots.stand_ins = n->as_number().as_f64();
  }
  (void)client.call("app.quit", JsonValue::object());
  (void)started.program->wait_exit(10000);
  return shots;
}

// Each scene of each run is the same to the pixel as that of the run drawn whole.
void expect_same_pixels(const KeptShots& whole, const std::vector<std::pair<const KeptShots*, const char*>>& runs) {
  const char* scenes[] = {"scrolled", "nudged", "selected", "typing"};
  for (const auto& [run, name] : runs) {
    for (std::size_t i = 0; i < 4; ++i) {
      SCOPED_TRACE(std::string(scenes[i]) + name);
      const Image& a = run->images[i];
      const Image& b = whole.images[i];
      ASSERT_GT(a.width, 0u);
      ASSERT_EQ(a.width, b.width);
      ASSERT_EQ(a.height, b.height);
      std::size_t differing = 0;
      for (std::uint32_t y = 0; y < a.height; ++y) {
        for (std::uint32_t x = 0; x < a.width; ++x) {
          const auto p = a.pixel(x, y), q = b.pixel(x, y);
          if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
        }
      }
      EXPECT_EQ(differing, 0u);
    }
  }
}

TEST(ProgramKeptFrames, AScrolledAndEditedWindowLooksTheSameToThePixelAsOneDrawnWholeEachFrame) {
  std::string skip;
  const KeptShots kept = kept_run_steps("kept", {"env", "TABLOOM_KEPT_FRAMES=on"}, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const KeptShots whole = kept_run_steps("whole", {"env", "TABLOOM_KEPT_FRAMES=off"}, skip);
  // The program's own choice under the test's software rasteriser.
  const KeptShots chosen = kept_run_steps("default", {}, skip);
  // Each frame drawn whole or only in the sheet's area, never by its tiles.
  const KeptShots area = kept_run_steps("sheet", {"env", "TABLOOM_KEPT_FRAMES=sheet"}, skip);
  ASSERT_EQ(kept.images.size(), 4u);
  ASSERT_EQ(whole.images.size(), 4u);
  ASSERT_EQ(chosen.images.size(), 4u);
  ASSERT_EQ(area.images.size(), 4u);
  EXPECT_EQ(whole.area_frames, 0);
  EXPECT_EQ(kept.area_frames, 0) << "frames kept by their tiles always";
  EXPECT_GE(area.scroll_area_frames, 8) << "most frames of the scrolls drew only the sheet's area";
  EXPECT_EQ(area.moves + area.nudge_moves, 0);
  EXPECT_GE(area.select_area_frames, 1) << "choosing a cell changed the name box too, and kept the ribbon";
  EXPECT_LT(area.redrawn_pixels, area.screen_pixels) << "the typing scene's last frame kept the ribbon";
  EXPECT_EQ(whole.moves, 0);
  EXPECT_GE(kept.redrawn_pixels, 0);
  EXPECT_LT(kept.redrawn_pixels, kept.screen_pixels / 4) << "typing redraws the cell and the formula bar, not the window";
  EXPECT_EQ(chosen.moves + chosen.nudge_moves, 0) << "by default the frames of a scroll are drawn whole";
  EXPECT_GE(chosen.jump_area_frames, 7) << "a scroll right after a frame kept by its tiles kept the ribbon";
  EXPECT_GE(chosen.redrawn_pixels, 0);
  EXPECT_LT(chosen.redrawn_pixels, chosen.screen_pixels / 4) << "by default typing is drawn kept";
  expect_same_pixels(whole, {{&kept, ", kept always"}, {&chosen, ", by default"}, {&area, ", in the sheet's area"}});
}

// What a run of wheel scrolls over frozen panes showed, and how its frames were drawn.
struct ScrollShots {
  std::vector<Image> images;  // after the scrolls down, right, and back up and left
  double area_frames = 0;     // frames drawn only in the sheet's area, the window around it kept
  double moves = 0;           // areas of the kept picture moved by a scroll
};

// The sheet of fill_latin with merged cells every few rows, frozen at C3
// and a range selected, scrolled by the wheel down and right, a notch or
// a few pixels a frame, then back up and left, a screenshot after each way.
ScrollShots scroll_run(const std::string& label, std::vector<std::string> prefix, std::string& skip) {
  ScrollShots shots;
  test::ScratchDir dir("kept-scrolls-" + label);
  test::StartedProgram started = test::start_program(dir, {}, std::move(prefix));
  if (!started.skip.empty()) {
    skip = started.skip;
    return shots;
  }
  EXPECT_TRUE(started.client) << started.program->log();
  if (!started.client) return shots;
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)test::control_call(client, "ui.set", R"({"animations":false})");
  fill_latin(client);
  for (int r = 6; r < 200; r += 9) {
    kept_command(client, "home.mergeCells",
                 R"({"range":"B)" + std::to_string(r) + ":C" + std::to_string(r + 2) + R"("})");
  }
  kept_command(client, "home.mergeCells", R"({"range":"E4:H5"})");
  kept_command(client, "view.freezePanes", R"({"cell":"C3"})");
  (void)test::control_call(client, "selection.set", R"({"range":"D7:F12"})");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  const JsonValue cell = test::control_call(client, "ui.cell.rect", R"({"cell":"E9"})");
  const std::string at = R"("x":)" + std::to_string(cell.find("x")->as_number().as_f64() + 10) + R"(,"y":)" +
                         std::to_string(cell.find("y")->as_number().as_f64() + 5);
  const double moves_before = kept_perf_number(client, "keptMoves");
  const double area_before = kept_perf_number(client, "sheetAreaFrames");
  const auto wheel = [&](const char* delta, int times) {
    for (int i = 0; i < times; ++i) {
      (void)test::control_call(client, "ui.wheel", "{" + at + delta + "}");
      test::wait_frames(client, 1);
    }
    test::wait_input_handled(client);
    test::wait_frames(client, 3);
  };
  wheel(R"(,"dy":-120)", 5);
  wheel(R"(,"dy":-7)", 3);
  shots.images.push_back(test::kept_screenshot(client, "kept-frames/" + label + "-scrolled-down.png"));
  wheel(R"(,"dx":-40)", 3);
  wheel(R"(,"dx":-5)", 2);
  shots.images.push_back(test::kept_screenshot(client, "kept-frames/" + label + "-scrolled-right.png"));
  wheel(R"(,"dy":120)", 3);
  wheel(R"(,"dx":40)", 2);
  shots.images.push_back(test::kept_screenshot(client, "kept-frames/" + label + "-scrolled-back.png"));
  shots.moves = kept_perf_number(client, "keptMoves") - moves_before;
  shots.area_frames = kept_perf_number(client, "sheetAreaFrames") - area_before;
  (void)client.call("app.quit", JsonValue::object());
  (void)started.program->wait_exit(10000);
  return shots;
}

// Wheel scrolls down and right over frozen panes, a notch or a few pixels
// a frame, with a range selected and merged and wrapped cells in view:
// the window looks the same to the pixel as the same scrolls drawn whole
// every frame, by default (the frames of the scrolls drawn only in the
// sheet's area, the ribbon and bars around it kept), with every frame
// drawn whole or in the sheet's area (TABLOOM_KEPT_FRAMES=sheet) and with
// every frame kept by its tiles, the scrolled panes moved
// (TABLOOM_KEPT_FRAMES=on).
TEST(ProgramKeptFrames, WheelScrollsOverFrozenPanesLookTheSameToThePixelAsFramesDrawnWhole) {
  std::string skip;
  const ScrollShots chosen = scroll_run("default", {}, skip);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const ScrollShots whole = scroll_run("whole", {"env", "TABLOOM_KEPT_FRAMES=off"}, skip);
  const ScrollShots area = scroll_run("area", {"env", "TABLOOM_KEPT_FRAMES=sheet"}, skip);
  const ScrollShots kept = scroll_run("kept", {"env", "TABLOOM_KEPT_FRAMES=on"}, skip);
  ASSERT_EQ(chosen.images.size(), 3u);
  ASSERT_EQ(whole.images.size(), 3u);
  ASSERT_EQ(area.images.size(), 3u);
  ASSERT_EQ(kept.images.size(), 3u);
  EXPECT_EQ(whole.area_frames, 0);
  EXPECT_EQ(whole.moves, 0);
  // Most of the 19 scrolls drew only the sheet's area.
  EXPECT_GE(chosen.area_frames, 15);
  EXPECT_GE(area.area_frames, 15);
  EXPECT_EQ(chosen.moves + area.moves, 0) << "frames of a scroll are drawn, not moved";
  EXPECT_EQ(kept.area_frames, 0) << "frames kept by their tiles always";
  const char* scenes[] = {"down", "right", "back"};
  for (const auto& [run, name] : {std::pair{&chosen, "by default"}, std::pair{&area, "in the sheet's area"},
                                  std::pair{&kept, "kept always"}}) {
    for (std::size_t i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(scenes[i]) + ", " + name);
      const Image& a = run->images[i];
      const Image& b = whole.images[i];
      ASSERT_GT(a.width, 0u);
      ASSERT_EQ(a.width, b.width);
      ASSERT_EQ(a.height, b.height);
      std::size_t differing = 0;
      for (std::uint32_t y = 0; y < a.height; ++y) {
        for (std::uint32_t x = 0; x < a.width; ++x) {
          const auto p = a.pixel(x, y), q = b.pixel(x, y);
          if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) ++differing;
        }
      }
      EXPECT_EQ(differing, 0u);
    }
  }
}

// The same on a sheet of Hebrew, Arabic, Thai and Japanese cells, whose
// glyphs are drawn from pictures added to the atlas as they scroll into
// view, with a Hebrew text typed: the kept frames and those drawn only in
// the sheet's area look the same to the pixel as frames drawn whole.
// The runs fall differently between the commands that fill the sheet, so
// their atlases are built at other moments, holding other pictures in
// another order; the glyphs, the toolkit's and the pictures alike, must
// still sample the texture alike.
TEST(ProgramKeptFrames, ASheetOfHebrewArabicThaiAndJapaneseCellsLooksTheSameToThePixelAsOneDrawnWholeEachFrame) {
  const KeptSheet scripts{fill_scripts, "\u05E9\u05DC\u05D5\u05DD"};
  std::string skip;
  const KeptShots kept = kept_run_steps("scripts-kept", {"env", "TABLOOM_KEPT_FRAMES=on"}, skip, scripts);
  if (!skip.empty()) GTEST_SKIP() << skip;
  const KeptShots whole = kept_run_steps("scripts-whole", {"env", "TABLOOM_KEPT_FRAMES=off"}, skip, scripts);
  const KeptShots area = kept_run_steps("scripts-sheet", {"env", "TABLOOM_KEPT_FRAMES=sheet"}, skip, scripts);
  ASSERT_EQ(kept.images.size(), 4u);
  ASSERT_EQ(whole.images.size(), 4u);
  ASSERT_EQ(area.images.size(), 4u);
  EXPECT_GE(area.scroll_area_frames, 8) << "most frames of the scrolls drew only the sheet's area";
  EXPECT_LT(kept.redrawn_pixels, kept.screen_pixels / 4) << "typing redraws the cell and the formula bar, not the window";
  for (const KeptShots* run : {&kept, &whole, &area}) {
    EXPECT_EQ(run->stand_ins, 0) << "no zoom: every glyph drawn from a picture of its own em";
  }
  expect_same_pixels(whole, {{&kept, ", kept always"}, {&area, ", in the sheet's area"}});
}

// Panes frozen at C3, the sheet scrolled down and right by the wheel, with
// a range selected in the scrolled part, a merge across the freeze and a
// filled band of scrolled columns: each pane draws only inside its own
// rectangle. No fill of a scrolled cell (the band's, the selection's) lies
// over the frozen rows or columns, and the texts of the frozen columns are
// drawn whole, not under a scrolled neighbour's number cut to their place.
TEST(ProgramFrozenPanes, ScrolledCellsAreNotDrawnOverTheFrozenRowsAndColumns) {
  test::ScratchDir dir("frozen-panes-clip");
  test::StartedProgram started = test::start_program(dir, {});
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  (void)test::control_call(client, "ui.set", R"({"animations":false})");
  fill_latin(client);
  kept_command(client, "home.mergeCells", R"({"range":"B15:C17"})");
  kept_command(client, "view.freezePanes", R"({"cell":"C3"})");
  (void)test::control_call(client, "selection.set", R"({"range":"D7:F12"})");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  const auto box = [&](const char* cell) {
    const JsonValue r = test::control_call(client, "ui.cell.rect", std::string(R"({"cell":")") + cell + "\"}");
    const auto n = [&](const char* k) { return static_cast<float>(r.find(k)->as_number().as_f64()); };
    return view::RectF{n("x"), n("y"), n("x") + n("w"), n("y") + n("h")};
  };
  const view::RectF e9 = box("E9");
  const std::string at = R"("x":)" + std::to_string(e9.left + 10) + R"(,"y":)" + std::to_string(e9.top + 5);
  const auto wheel = [&](const char* delta, int times) {
    for (int i = 0; i < times; ++i) {
      (void)test::control_call(client, "ui.wheel", "{" + at + delta + "}");
      test::wait_frames(client, 1);
    }
    test::wait_input_handled(client);
    test::wait_frames(client, 3);
  };
  wheel(R"(,"dy":-40)", 2);
  wheel(R"(,"dx":-40)", 3);
  wheel(R"(,"dx":-5)", 2);
  (void)test::kept_screenshot(client, "frozen-panes/scrolled-over-frozen-panes.png");
  const view::RectF a1 = box("A1"), b2 = box("B2"), e11 = box("E11");
  const float fx = b2.right, fy = b2.bottom;  // the freeze lines
  // The scroll moved C and D partly under the frozen columns.
  ASSERT_LT(box("D1").left, fx - 10.0f) << "the scroll right did not move the scrolled columns under the frozen ones";
  const JsonValue report = test::control_call(client, "ui.inspect", R"({"range":"A1:H40"})");
  const JsonValue* list = report.find("sheetView")->find("displayList");
  ASSERT_NE(list, nullptr);
  struct Drawn {
    std::string kind, colour, text;
    view::RectF rect, clip;
    float x = 0, advance = 0;
  };
  std::vector<Drawn> shapes;
  for (const JsonValue& s : list->items()) {
    const std::vector<JsonValue>& r = s.find("rect")->items();
    const std::vector<JsonValue>& c = s.find("clip")->items();
    const auto f = [](const JsonValue& v) { return static_cast<float>(v.as_number().as_f64()); };
    Drawn d{s.find("kind")->as_string(), core::json::to_string(*s.find("color")), "",
            view::RectF{f(r[0]), f(r[1]), f(r[0]) + f(r[2]), f(r[1]) + f(r[3])},
            view::RectF{f(c[0]), f(c[1]), f(c[0]) + f(c[2]), f(c[1]) + f(c[3])}};
    if (d.kind == "text") {
      d.text = s.find("text")->as_string();
      d.x = f(*s.find("x"));
      d.advance = f(*s.find("advance"));
    }
    shapes.push_back(std::move(d));
  }
  // The selection's tint: the fill that covers E11 and reaches over D and F.
  std::string tint;
  for (const Drawn& d : shapes) {
    if (d.kind == "rect" && d.rect.left <= e11.left - 10 && d.rect.right >= e11.right + 10 &&
        d.rect.top <= e11.top && d.rect.bottom >= e11.bottom && d.colour != "[255,255,255,255]" && d.colour != "[221,235,247,255]")
      tint = d.colour;
  }
  ASSERT_FALSE(tint.empty()) << "no selection fill over E11";
  int fills = 0, frozen_texts = 0;
  for (const Drawn& d : shapes) {
    const view::RectF shown = d.rect.intersect(d.clip);
    if (d.kind == "rect" && (d.colour == tint || d.colour == "[221,235,247,255]") && !shown.empty()) {
      ++fills;
      EXPECT_GE(shown.left, fx - 0.5f) << d.colour << " fill at x " << shown.left << " over the frozen columns";
      EXPECT_GE(shown.top, fy - 0.5f) << d.colour << " fill at y " << shown.top << " over the frozen rows";
    }
    // A text of the frozen columns (below the frozen rows) is whole within its clip.
    if (d.kind == "text" && d.clip.right <= fx + 0.5f && d.clip.top >= fy - 0.5f && d.x < d.clip.right &&
        d.x + d.advance > d.clip.left) {
      ++frozen_texts;
      EXPECT_GE(d.x, d.clip.left - 0.5f) << "'" << d.text << "' cut at the left in the frozen columns";
      EXPECT_LE(d.x + d.advance, d.clip.right + 0.5f) << "'" << d.text << "' cut at the right in the frozen columns";
      EXPECT_GE(d.x, a1.left) << "'" << d.text << "' starts left of the cells";
    }
  }
  EXPECT_GE(fills, 2);
  EXPECT_GT(frozen_texts, 10);
  // Copied, the range shows its marching outline; neither it nor the
  // selection's frame lies over the frozen rows or columns.
  kept_command(client, "edit.copy", "{}");
  test::wait_input_handled(client);
  test::wait_frames(client, 3);
  const JsonValue copied = test::control_call(client, "ui.inspect", R"({"range":"A1:H40"})");
  int frame_pieces = 0;
  for (const JsonValue& s : copied.find("sheetView")->find("displayList")->items()) {
    if (core::json::to_string(*s.find("color")) != "[16,124,65,255]") continue;
    const std::vector<JsonValue>& r = s.find("rect")->items();
    const std::vector<JsonValue>& c = s.find("clip")->items();
    const auto f = [](const JsonValue& v) { return static_cast<float>(v.as_number().as_f64()); };
    const view::RectF clip{f(c[0]), f(c[1]), f(c[0]) + f(c[2]), f(c[1]) + f(c[3])};
    if (clip.left < a1.left - 0.5f || clip.top < a1.top - 0.5f) continue;  // the headers' marks
    const view::RectF shown = view::RectF{f(r[0]), f(r[1]), f(r[0]) + f(r[2]), f(r[1]) + f(r[3])}.intersect(clip);
    if (shown.right < shown.left || shown.bottom < shown.top) continue;
    ++frame_pieces;
    EXPECT_GE(shown.left, fx - 1.5f) << s.find("kind")->as_string() << " of the frame at x " << shown.left;
    EXPECT_GE(shown.top, fy - 1.5f) << s.find("kind")->as_string() << " of the frame at y " << shown.top;
  }
  EXPECT_GT(frame_pieces, 2);
  (void)client.call("app.quit", JsonValue::object());
  (void)started.program->wait_exit(10000);
}

}  // namespace
}  // namespace tabloom::gui

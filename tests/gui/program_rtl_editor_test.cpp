// The real program under Xvfb: a Hebrew draft edited in its cell is a
// right-to-left paragraph. Its first letter stands at the right, the caret
// starts at the left end, and Right moves the caret back through the word
// as the screen shows it, so a letter typed after two presses lands between
// the second and the third letter. The screenshot stays in the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "core/json.h"
#include "mcp/control_client.h"
#include "program_launcher.h"
#include "program_screenshot.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;

std::string rtl_cell_input(mcp::ControlClient& client, std::string_view cell) {
  const JsonValue r = test::control_call(client, "command",
                                         R"({"command":"cell.get","params":{"cell":")" + std::string(cell) + R"("}})");
  const JsonValue* result = r.find("result") != nullptr ? r.find("result") : &r;
  const JsonValue* input = result->find("input");
  return input != nullptr && input->is_string() ? input->as_string() : core::json::to_string(r);
}

std::optional<std::string> rtl_editor_text(mcp::ControlClient& client) {
  const JsonValue r = test::control_call(client, "ui.inspect");
  const JsonValue* editor = r.find("editor");
  if (editor == nullptr || !editor->is_object()) return std::nullopt;
  return editor->find("text")->as_string();
}

TEST(ProgramRightToLeftEditor, TheArrowsMoveTheCaretAsAHebrewDraftIsShown) {
  test::ScratchDir dir("program-rtl-editor");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  const std::string shalom = "\u05E9\u05DC\u05D5\u05DD";  // שלום
  test::control_call(client, "command", R"({"command":"home.columnWidth","params":{"cols":"B:B","width":140}})");
  test::control_call(client, "command", R"({"command":"cell.set","params":{"cell":"B2","input":")" + shalom + R"("}})");
  test::control_call(client, "command", R"({"command":"selection.set","params":{"cell":"B2"}})");
  test::wait_frames(client);
  test::control_call(client, "ui.key", R"({"key":"F2"})");
  std::optional<std::string> text;
  for (int i = 0; i < 100 && !text; ++i) {
    text = rtl_editor_text(client);
    if (!text) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(text, shalom);
  test::wait_frames(client);  // the draft's caret places are drawn
  // The caret starts after the last letter, at the left end: nothing lies left of it.
  test::control_call(client, "ui.key", R"({"key":"ArrowLeft"})");
  test::wait_input_handled(client);
  for (int i = 0; i < 2; ++i) {
    test::control_call(client, "ui.key", R"({"key":"ArrowRight"})");
    test::wait_input_handled(client);
    test::wait_frames(client);
  }
  test::control_call(client, "ui.text", R"({"text":"X"})");
  test::wait_input_handled(client);
  EXPECT_EQ(rtl_editor_text(client), "\u05E9\u05DC" "X" "\u05D5\u05DD");
  test::wait_frames(client);
  (void)test::kept_screenshot(client, "gui-rtl-editor.png");
  test::control_call(client, "ui.key", R"({"key":"Enter"})");
  test::wait_input_handled(client);
  EXPECT_EQ(rtl_cell_input(client, "B2"), "\u05E9\u05DC" "X" "\u05D5\u05DD");

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// The editor as `ui.inspect` reports it: the caret, each caret place, and
// whether the draft is drawn as a right-to-left paragraph.
struct RtlEditorState {
  std::size_t cursor = 0;
  std::vector<std::pair<double, double>> carets;
  bool rtl = false;
};
// The cell's input set by command, and the cell selected.
void rtl_set_and_select(mcp::ControlClient& client, const std::string& cell, const std::string& input) {
  JsonValue p = JsonValue::object();
  p.set("cell", cell);
  p.set("input", input);
  JsonValue cmd = JsonValue::object();
  cmd.set("command", "cell.set");
  cmd.set("params", std::move(p));
  test::control_call(client, "command", core::json::to_string(cmd));
  test::control_call(client, "command", R"({"command":"selection.set","params":{"cell":")" + cell + R"("}})");
}

std::optional<RtlEditorState> rtl_editor_state(mcp::ControlClient& client) {
  const JsonValue r = test::control_call(client, "ui.inspect");
  const JsonValue* editor = r.find("editor");
  if (editor == nullptr || !editor->is_object() || editor->find("carets") == nullptr) return std::nullopt;
  RtlEditorState s;
  s.cursor = static_cast<std::size_t>(editor->find("cursor")->as_number().as_f64());
  s.rtl = editor->find("rightToLeft")->as_bool();
  for (const JsonValue& at : editor->find("carets")->items()) {
    s.carets.emplace_back(at.items()[0].as_number().as_f64(), at.items()[1].as_number().as_f64());
  }
  return s;
}

// Presses a key and waits until the editor has been drawn after it.
std::optional<RtlEditorState> rtl_press(mcp::ControlClient& client, std::string_view key) {
  test::control_call(client, "ui.key", R"({"key":")" + std::string(key) + R"("})");
  test::wait_input_handled(client);
  test::wait_frames(client);
  return rtl_editor_state(client);
}

// Two lines of Hebrew in one cell: both read from the right, each line's
// first letter at the right edge; Home and End go to the ends of the
// caret's line on the screen. A formula whose first letter is Hebrew reads
// from the right too, one of Latin letters from the left, and a
// composition typed into a Hebrew draft keeps the draft right to left.
TEST(ProgramRightToLeftEditor, LinesFormulasAndCompositionsOfAHebrewDraftReadFromTheRight) {
  test::ScratchDir dir("program-rtl-paragraph");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  const std::string shalom = "\u05E9\u05DC\u05D5\u05DD", olam = "\u05E2\u05D5\u05DC\u05DD";  // שלום, עולם
  test::control_call(client, "command", R"({"command":"home.columnWidth","params":{"cols":"B:B","width":160}})");
  test::control_call(client, "command", R"({"command":"home.rowHeight","params":{"rows":"2:2","height":40}})");
  rtl_set_and_select(client, "B2", shalom + "\n" + olam);
  test::wait_frames(client);
  test::control_call(client, "ui.key", R"({"key":"F2"})");
  std::optional<RtlEditorState> s;
  for (int i = 0; i < 100 && !(s && s->carets.size() == 10); ++i) {
    test::wait_frames(client);
    s = rtl_editor_state(client);
  }
  ASSERT_TRUE(s && s->carets.size() == 10u) << started.program->log();
  EXPECT_TRUE(s->rtl);
  EXPECT_EQ(s->cursor, 9u);
  const auto& c = s->carets;
  // The first line's places, then the line feed's (its line's left end),
  // then the second line's one line lower.
  for (std::size_t i = 1; i < 5; ++i) {
    EXPECT_LT(c[i].first, c[i - 1].first) << i;
    EXPECT_EQ(c[i].second, c[0].second) << i;
  }
  for (std::size_t i = 6; i < 10; ++i) {
    EXPECT_LT(c[i].first, c[i - 1].first) << i;
    EXPECT_EQ(c[i].second, c[5].second) << i;
  }
  EXPECT_GT(c[5].second, c[0].second);
  EXPECT_NEAR(c[0].first, c[5].first, 0.5);  // both lines start at the right edge
  (void)test::kept_screenshot(client, "gui-rtl-two-lines.png");

  s = rtl_press(client, "Home");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cursor, 5u);  // the second line's start, at its right
  s = rtl_press(client, "End");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cursor, 9u);
  // Up goes to the first line, Down back to the second, End to its end.
  const double first_row = c[0].second, second_row = c[5].second;
  s = rtl_press(client, "ArrowUp");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->carets[s->cursor].second, first_row);
  s = rtl_press(client, "ArrowDown");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->carets[s->cursor].second, second_row);
  s = rtl_press(client, "End");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->cursor, 9u);
  test::control_call(client, "ui.key", R"({"key":"ArrowRight"})");
  test::wait_input_handled(client);
  for (int i = 0; i < 4; ++i) (void)rtl_press(client, "ArrowRight");
  s = rtl_editor_state(client);
  ASSERT_TRUE(s);
  ASSERT_EQ(s->cursor, 5u);  // Right walks the second line back to its start
  test::control_call(client, "ui.text", R"({"text":"X"})");
  test::wait_input_handled(client);
  EXPECT_EQ(rtl_editor_text(client), shalom + "\nX" + olam);
  test::wait_frames(client);
  s = rtl_editor_state(client);
  ASSERT_TRUE(s && s->carets.size() == 11u && s->cursor == 6u);
  // "X" reads left to right at the line's start, at the right: the place
  // after it (before the first Hebrew letter) is at its left.
  const double after_x = s->carets[6].first, line_top = s->carets[6].second;
  EXPECT_GT(after_x, s->carets[7].first);

  // A composition in the draft keeps it a right-to-left paragraph: its
  // underlined letters stand left of the line's start.
  test::control_call(client, "ui.ime", R"({"preedit":"\u05D0\u05D1"})");
  test::wait_input_handled(client);
  test::wait_frames(client);
  const io::testing::DecodedImage composing = test::kept_screenshot(client, "gui-rtl-composition.png");
  // The composition's underline: a dark row of pixels just left of "X",
  // below the line's letters.
  bool underlined = false;
  for (int y = static_cast<int>(line_top) + 8; y < static_cast<int>(line_top) + 26 && !underlined; ++y) {
    int run = 0;
    for (int x = static_cast<int>(after_x) - 14; x < static_cast<int>(after_x) - 2; ++x) {
      const auto p = composing.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      run = p[0] + p[1] + p[2] < 3 * 140 ? run + 1 : 0;
      underlined = underlined || run >= 8;
    }
  }
  EXPECT_TRUE(underlined) << "no underline left of the line's start";
  test::control_call(client, "ui.ime", R"({"preedit":""})");
  test::control_call(client, "ui.key", R"({"key":"Escape"})");
  test::wait_input_handled(client);

  // Formulas: the first strong letter decides.
  const struct {
    const char* input;
    bool rtl;
  } formulas[] = {{"=\"\u05E9\u05DC\u05D5\u05DD\"", true}, {"=LEN(\"\u05E9\u05DC\")", false}};
  for (const auto& f : formulas) {
    rtl_set_and_select(client, "D4", std::string(f.input));
    test::wait_frames(client);
    test::control_call(client, "ui.key", R"({"key":"F2"})");
    test::wait_input_handled(client);
    test::wait_frames(client);
    s = rtl_editor_state(client);
    ASSERT_TRUE(s && s->carets.size() >= 2) << f.input;
    EXPECT_EQ(s->rtl, f.rtl) << f.input;
    // The "=" stands at the paragraph's start: the right or the left end.
    EXPECT_EQ(s->carets.front().first > s->carets.back().first, f.rtl) << f.input;
    test::control_call(client, "ui.key", R"({"key":"Escape"})");
    test::wait_input_handled(client);
  }

  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// The longest run of dark grey pixels on one row below a line of the editor,
// from x0 on: where the composition's underline starts and how long it is.
std::pair<int, int> underline_run(const io::testing::DecodedImage& shot, double x0, double line_top) {
  std::pair<int, int> best{0, 0};
  for (int y = static_cast<int>(line_top) + 8; y < static_cast<int>(line_top) + 26; ++y) {
    int start = 0, run = 0;
    for (int x = static_cast<int>(x0) - 2; x < static_cast<int>(x0) + 200; ++x) {
      const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
      // Dark and grey, as the text is: the cell's green frame is no underline.
      const bool grey = std::abs(p[0] - p[1]) < 30 && std::abs(p[1] - p[2]) < 30;
      if (grey && p[0] + p[1] + p[2] < 3 * 140) {
        if (run == 0) start = x;
        ++run;
      } else {
        run = 0;
      }
      if (run > best.second) best = {start, run};
    }
  }
  return best;
}

// An input method that marks one clause of its composition: only that
// clause is underlined, where the caret is, in a draft read left to right.
TEST(ProgramRightToLeftEditor, OnlyTheClauseTheInputMethodMarksIsUnderlined) {
  test::ScratchDir dir("program-composition-clause");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  test::control_call(client, "command", R"({"command":"home.columnWidth","params":{"cols":"B:B","width":260}})");
  test::control_call(client, "command", R"({"command":"selection.set","params":{"cell":"B2"}})");
  test::wait_frames(client);
  test::control_call(client, "ui.text", R"({"text":"=1+"})");
  test::wait_input_handled(client);
  test::wait_frames(client);
  const std::optional<RtlEditorState> s = rtl_editor_state(client);
  ASSERT_TRUE(s && s->carets.size() == 4u && !s->rtl);
  const double caret_x = s->carets.back().first, line_top = s->carets.back().second;

  test::control_call(client, "ui.ime", R"({"preedit":"wwwwww"})");
  test::wait_input_handled(client);
  test::wait_frames(client);
  const std::pair<int, int> whole = underline_run(test::kept_screenshot(client, "gui-composition-whole.png"), caret_x, line_top);
  ASSERT_GT(whole.second, 24) << "the whole composition is underlined when no clause is marked";
  EXPECT_NEAR(whole.first, caret_x, 3);

  test::control_call(client, "ui.ime", R"({"preedit":"wwwwww","highlight":[3,6]})");
  test::wait_input_handled(client);
  test::wait_frames(client);
  const std::pair<int, int> clause = underline_run(test::kept_screenshot(client, "gui-composition-clause.png"), caret_x, line_top);
  // The second half of the six equal letters, and nothing under the first.
  EXPECT_NEAR(clause.first, whole.first + whole.second / 2.0, 3);
  EXPECT_NEAR(clause.second, whole.second / 2.0, 3);

  test::control_call(client, "ui.ime", R"({"preedit":""})");
  test::control_call(client, "ui.key", R"({"key":"Escape"})");
  test::wait_input_handled(client);
  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// A composition begun with the caret inside the draft shows at the caret:
// its underline starts where the caret stood, not at the draft's end, and
// the draft's rest moves on past it; Escape ends it and keeps the draft.
TEST(ProgramRightToLeftEditor, ACompositionInsideTheDraftShowsAtTheCaret) {
  test::ScratchDir dir("program-composition-caret");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  test::control_call(client, "command", R"({"command":"home.columnWidth","params":{"cols":"B:B","width":260}})");
  rtl_set_and_select(client, "B2", "=1+22");
  test::wait_frames(client);
  test::control_call(client, "ui.key", R"({"key":"F2"})");  // the cell's edit, its arrows moving the caret
  test::wait_input_handled(client);
  test::wait_frames(client);
  for (int i = 0; i < 2; ++i) test::control_call(client, "ui.key", R"({"key":"ArrowLeft"})");
  test::wait_input_handled(client);
  test::wait_frames(client);
  const std::optional<RtlEditorState> s = rtl_editor_state(client);
  ASSERT_TRUE(s && s->carets.size() == 6u && !s->rtl) << core::json::to_string(test::control_call(client, "ui.inspect"));
  ASSERT_EQ(s->cursor, 3u);  // between "+" and "22"
  const double caret_x = s->carets[3].first, line_top = s->carets[3].second;
  const double end_x = s->carets.back().first;

  test::control_call(client, "ui.ime", R"({"preedit":"wwwwww"})");
  test::wait_input_handled(client);
  test::wait_frames(client);
  const std::pair<int, int> under = underline_run(test::kept_screenshot(client, "gui-composition-inside.png"), caret_x, line_top);
  ASSERT_GT(under.second, 24) << "no composition underlined at the caret";
  EXPECT_NEAR(under.first, caret_x, 3) << "the composition is not at the caret";
  EXPECT_GT(std::abs(under.first - end_x), 10) << "the composition sits at the draft's end";

  test::control_call(client, "ui.ime", R"({"preedit":""})");
  test::wait_input_handled(client);
  const JsonValue report = test::control_call(client, "ui.inspect");
  ASSERT_TRUE(report.find("editor")->is_object());
  EXPECT_EQ(report.find("editor")->find("text")->as_string(), "=1+22");
  test::control_call(client, "ui.key", R"({"key":"Escape"})");
  test::wait_input_handled(client);
  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

// A Hebrew draft under a Hebrew word of its column: the rest AutoComplete
// proposes reads on at the draft's left, marked, not past its right end;
// and a line of the draft that begins with a Latin letter begins at its
// right end, so Home puts the caret before that letter.
TEST(ProgramRightToLeftEditor, TheSuggestionsRestAndALatinLetterAtALinesStartSitWhereTheTextReads) {
  test::ScratchDir dir("program-rtl-suggestion");
  test::StartedProgram started = test::start_program(dir);
  if (!started.skip.empty()) GTEST_SKIP() << started.skip;
  ASSERT_TRUE(started.client) << started.program->log();
  mcp::ControlClient& client = *started.client;
  (void)test::inspect_when_drawn(client);
  test::control_call(client, "command", R"({"command":"home.columnWidth","params":{"cols":"B:B","width":200}})");
  rtl_set_and_select(client, "B2", "\u05E9\u05DC\u05D5\u05DD");  // שלום
  test::control_call(client, "command", R"({"command":"selection.set","params":{"cell":"B3"}})");
  test::wait_frames(client);
  test::control_call(client, "ui.text", R"({"text":"\u05E9\u05DC"})");  // של
  test::wait_input_handled(client);
  test::wait_frames(client);
  std::optional<RtlEditorState> s = rtl_editor_state(client);
  ASSERT_TRUE(s && s->rtl && s->carets.size() == 3u);  // the draft's own places only
  const double draft_left = std::min(s->carets.front().first, s->carets.back().first);
  const double draft_right = std::max(s->carets.front().first, s->carets.back().first);
  const double line_top = s->carets.front().second;
  const io::testing::DecodedImage shot = test::kept_screenshot(client, "gui-rtl-suggestion.png");
  // The marked rest: the light set's soft accent, #DFF1E6.
  auto marked_columns = [&](double from, double to) {
    int found = 0;
    for (int x = static_cast<int>(from); x < static_cast<int>(to); ++x) {
      bool column = false;
      for (int y = static_cast<int>(line_top) + 1; y < static_cast<int>(line_top) + 12 && !column; ++y) {
        const auto p = shot.pixel(static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y));
        column = std::abs(p[0] - 0xDF) < 8 && std::abs(p[1] - 0xF1) < 8 && std::abs(p[2] - 0xE6) < 8;
      }
      found += column ? 1 : 0;
    }
    return found;
  };
  EXPECT_GT(marked_columns(draft_left - 40, draft_left - 1), 6) << "the rest reads on at the draft's left";
  EXPECT_EQ(marked_columns(draft_right + 1, draft_right + 40), 0) << "nothing past the draft's right end";
  test::control_call(client, "ui.key", R"({"key":"Escape"})");
  test::control_call(client, "ui.key", R"({"key":"Escape"})");
  test::wait_input_handled(client);

  // "שלום" over "Xאב": the second line begins with X, at its right end.
  rtl_set_and_select(client, "B5", "\u05E9\u05DC\u05D5\u05DD\nX\u05D0\u05D1");
  test::wait_frames(client);
  test::control_call(client, "ui.key", R"({"key":"F2"})");
  test::wait_input_handled(client);
  test::wait_frames(client);
  s = rtl_editor_state(client);
  ASSERT_TRUE(s && s->rtl && s->carets.size() == 9u) << (s ? s->carets.size() : 0);
  EXPECT_GT(s->carets[5].first, s->carets[6].first + 3) << "the place before X is right of it, the one after it left";
  s = rtl_press(client, "Home");
  ASSERT_TRUE(s.has_value());
  EXPECT_EQ(s->cursor, 5u) << "Home goes before X, the line's first letter";
  test::control_call(client, "ui.key", R"({"key":"Escape"})");
  test::wait_input_handled(client);
  test::control_call(client, "app.quit");
  EXPECT_EQ(started.program->wait_exit(10000), std::optional<int>(0)) << started.program->log();
}

}  // namespace
}  // namespace tabloom::gui

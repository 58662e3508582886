// The clipboard bridge: copies reach a fake system clipboard, pastes choose
// between the engine's own copy and the system's text.
#include "gui/app/internal/clipboard.h"

#include <gtest/gtest.h>

#include <tuple>

#include "app_harness.h"
#include "engine/document.h"
#include "engine/executor.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using test::Harness;
using test::object_of;

struct FakeClipboard {
  std::optional<std::string> text;
  std::optional<std::string> html;
  int html_writes = 0;
};

void attach(Harness& h, FakeClipboard& clip, bool with_html) {
  h.app.host.read_clipboard_plain = [&clip] { return clip.text; };
  h.app.host.set_clipboard_plain = [&clip](const std::string& t) {
    clip.text = t;
    clip.html.reset();
  };
  if (with_html) {
    h.app.host.set_clipboard_html = [&clip](const std::string& html, const std::string& t) {
      clip.text = t;
      clip.html = html;
      ++clip.html_writes;
      return core::ok_status();
    };
    h.app.host.read_clipboard_html = [&clip] { return clip.html; };
  }
}

std::string input_at(const Harness& h, std::uint32_t row, std::uint32_t col) {
  return h.app.engine.active_document()->workbook->active()->input_text_at(row, col);
}

void select(Harness& h, const char* range) {
  JsonValue p = JsonValue::object();
  p.set("range", range);
  ASSERT_TRUE(engine::execute(h.app.engine, "selection.set", std::move(p)).ok());
}

TEST(Clipboard, LineBreaksAndComparison) {
  EXPECT_EQ(clipboard_line_breaks("a\tb\nc\td\n"), "a\tb\r\nc\td\r\n");
  EXPECT_EQ(clipboard_line_breaks("\"a\nb\"\tc\n"), "\"a\nb\"\tc\r\n");
  EXPECT_EQ(clipboard_line_breaks("x\r\ny"), "x\r\ny");
  EXPECT_EQ(clipboard_line_breaks("\"say \"\"hi\"\"\nnow\"\n"), "\"say \"\"hi\"\"\nnow\"\r\n");
  EXPECT_TRUE(texts_equal_ignoring_line_end(std::string("a\r\n"), std::string("a")));
  EXPECT_FALSE(texts_equal_ignoring_line_end(std::string("a"), std::nullopt));
  EXPECT_FALSE(texts_equal_ignoring_line_end(std::string("a "), std::string("a")));
  // Another program holding our copy may have turned its CR LF into LF.
  const std::tuple<const char*, const char*, bool> pairs[] = {
      {"a\tb\r\nc\td\r\n", "a\tb\nc\td\n", true},
      {"a\tb\r\nc\td\r\n", "a\tb\nc\td", true},
      {"\"x\r\ny\"\tz\r\n", "\"x\ny\"\tz", true},
      {"a\r\nb", "ab", false},
      {"a\rb", "a\nb", false},
      {"a\n\nb", "a\r\nb", false},
  };
  for (const auto& [ours, theirs, same] : pairs) {
    EXPECT_EQ(texts_equal_ignoring_line_end(std::string(ours), std::string(theirs)), same) << ours;
    EXPECT_EQ(texts_equal_ignoring_line_end(std::string(theirs), std::string(ours)), same) << ours;
  }
}

// Row ends outside quoted fields become CR LF; a quote opens a field only
// when the field ends at its closing quote.
TEST(Clipboard, RowEndsBecomeCrLfOutsideFieldsThatAreQuotedWhole) {
  const std::pair<const char*, const char*> cases[] = {
      {"a\tb\nc", "a\tb\r\nc"},
      {"a\tb\r\nc", "a\tb\r\nc"},
      {"\"x\ny\"\tz\n", "\"x\ny\"\tz\r\n"},
      {"\"x\ny\"\r\nz", "\"x\ny\"\r\nz"},
      {"\"x\ny\"", "\"x\ny\""},
      {"\"a\"b\nc", "\"a\"b\r\nc"},
      {"\"a\nb\"c\n", "\"a\r\nb\"c\r\n"},
      {"\"open\nrow", "\"open\r\nrow"},
      {"a b\"c\nd", "a b\"c\r\nd"},
      {"a\rb", "a\rb"},
      {"\"x\"\"\ny\"\tz", "\"x\"\"\ny\"\tz"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(clipboard_line_breaks(in), out) << in;
}

TEST(Clipboard, CopyThenPasteUsesTheEnginesCopyUntilAnotherProgramCopies) {
  Harness h;
  FakeClipboard clip;
  attach(h, clip, true);
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"A2","input":"=A1*2"})")).ok());
  select(h, "A2");
  h.app.control.injected_input.push_back(
      {InputEvent::key_event(Key::C, true, Modifiers{false, true, false, false, true})});
  h.frame();
  ASSERT_TRUE(clip.text.has_value());
  EXPECT_EQ(clip.html_writes, 1);
  // The program's own copy is pasted: the formula, moved with the paste,
  // not the text "0" that went to the system clipboard.
  select(h, "B2");
  h.app.paste_into_selection();
  EXPECT_EQ(input_at(h, 1, 1), "=B1*2");
  // Another program copied a word: it is pasted as text.
  clip.text = "hello";
  clip.html.reset();
  select(h, "C1");
  h.app.paste_into_selection();
  EXPECT_EQ(input_at(h, 0, 2), "hello");
}

TEST(Clipboard, CutPastedTwiceDoesNotPasteTheOldText) {
  Harness h;
  FakeClipboard clip;
  attach(h, clip, false);
  ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", object_of(R"({"cell":"A1","input":"7"})")).ok());
  h.app.copy_to_system_clipboard(ClipboardTake::Cut);
  ASSERT_TRUE(h.app.session.cut_text.has_value());
  select(h, "B2");
  h.app.paste_into_selection();
  EXPECT_EQ(input_at(h, 1, 1), "7");
  EXPECT_EQ(input_at(h, 0, 0), "");
  h.app.messages.message_box.reset();
  select(h, "C3");
  h.app.paste_into_selection();
  EXPECT_EQ(input_at(h, 2, 2), "");  // the cut's text is not pasted again
}

}  // namespace
}  // namespace tabloom::gui

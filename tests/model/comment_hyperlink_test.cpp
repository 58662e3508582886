// Comments and hyperlinks: their JSON forms (the one key a comment may leave
// out), their readers with defaults and errors, the in-memory values that
// cell inspection carries, and their place in the worksheet's JSON form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/json.h"
#include "model/comment.h"
#include "model/hyperlink.h"
#include "model/sheet.h"
#include "record_test_util.h"

namespace tabloom::model {
namespace comment_hyperlink_test {
namespace {

using core::CellRef;
using core::json::Layout;

using record_testing::read_as;
using record_testing::read_error;
using record_testing::write_text;

// The shared thread: quotes and a newline exercise escaping, and its two replies differ in having
// a date.
Comment sample_thread() {
  Comment c = Comment::thread("Ann", "Is \"Q1\" right?");
  c.replies = {{"Bo", "Yes"}, {"Cy", "No\nsee row 4"}};
  c.resolved = true;
  // Dates go by message: index 0 is the opening text and index 1 the first reply. The empty string
  // holds the place of an undated opening; the second reply has no entry at all.
  c.dates = {"", "2024-05-01T09:30:00"};
  return c;
}

// ---- comments ----

TEST(CommentJson, DatesKeyOnlyWhenStamped) {
  // With no dates the key is left out entirely, not written as an empty list.
  Comment note = Comment::note("Ann", "Hi");
  EXPECT_EQ(write_text(note),
            "{\"author\":\"Ann\",\"text\":\"Hi\",\"replies\":[],\"threaded\":false,\"resolved\":false,"
            "\"visible\":false}");
  note.dates = {"2024-01-01"};
  EXPECT_EQ(write_text(note),
            "{\"author\":\"Ann\",\"text\":\"Hi\",\"replies\":[],\"threaded\":false,\"resolved\":false,"
            "\"visible\":false,\"dates\":[\"2024-01-01\"]}");
  // The empty first date is written out. Dropping it would shift the reply's date onto the opening
  // message.
  EXPECT_EQ(write_text(sample_thread()),
            "{\"author\":\"Ann\",\"text\":\"Is \\\"Q1\\\" right?\",\"replies\":[[\"Bo\",\"Yes\"],[\"Cy\","
            "\"No\\nsee row 4\"]],\"threaded\":true,\"resolved\":true,\"visible\":false,\"dates\":[\"\","
            "\"2024-05-01T09:30:00\"]}");
}

TEST(CommentJson, RoundTripsInBothLayouts) {
  // The blank note covers the form without a dates key, the thread the form with every list
  // filled.
  for (const Comment& c : {sample_thread(), Comment::note("", "")}) {
    for (Layout layout : {Layout::Compact, Layout::Pretty}) {
      const std::string text = write_text(c, layout);
      auto back = read_as<Comment>(text);
      ASSERT_TRUE(back.ok()) << back.error();
      EXPECT_EQ(*back, c);
      // Writing the value again must give the same bytes, which also catches a difference that
      // equality would not see.
      EXPECT_EQ(write_text(*back, layout), text);
    }
  }
}

TEST(CommentJson, ReaderDefaultsAndForms) {
  // The array form follows the written key order, and only the last element, the dates, may be
  // left off.
  const std::string six = "[\"A\",\"t\",[[\"B\",\"r\"]],true,false,false]";
  auto from_six = read_as<Comment>(six);
  ASSERT_TRUE(from_six.ok()) << from_six.error();
  EXPECT_TRUE(from_six->dates.empty());
  EXPECT_EQ(from_six->replies, (std::vector<CommentReply>{{"B", "r"}}));
  auto from_seven = read_as<Comment>("[\"A\",\"t\",[],true,false,false,[\"d\"]]");
  ASSERT_TRUE(from_seven.ok());
  EXPECT_EQ(from_seven->dates, (std::vector<std::string>{"d"}));
  // Left without its closing brace so that each case below can append its own keys.
  const std::string obj =
      "{\"author\":\"A\",\"text\":\"t\",\"replies\":[],\"threaded\":false,\"resolved\":false,"
      "\"visible\":true";
  auto no_dates = read_as<Comment>(obj + "}");
  auto empty_dates = read_as<Comment>(obj + ",\"dates\":[]}");
  ASSERT_TRUE(no_dates.ok() && empty_dates.ok());
  // A missing list and an empty one read as equal values, so the distinction does not survive a
  // round trip.
  EXPECT_EQ(*no_dates, *empty_dates);
  // Three dates for a comment with a single message are accepted; the reader does not match the
  // two lengths. "Text" differs from "text" in case, so it counts as an unknown key and is skipped
  // with its nested value.
  auto long_dates = read_as<Comment>(obj + ",\"dates\":[\"a\",\"b\",\"c\"],\"Text\":{\"x\":[]}}");
  ASSERT_TRUE(long_dates.ok()) << long_dates.error();
  EXPECT_EQ(long_dates->dates.size(), 3u);
  EXPECT_EQ(long_dates->text, "t");
}

TEST(CommentJson, ReadingErrors) {
  // Lacks the replies and the closing brace, so each case adds just the part it tests.
  const std::string head =
      "{\"author\":\"A\",\"text\":\"t\",\"threaded\":false,\"resolved\":false,\"visible\":false";
  // Leaving out the dates is fine, but an explicit null is refused. Replies must be arrays of
  // exactly two strings, with no object form. An array of five values is too short, and the
  // message names the full count of 7 although six are enough.
  const std::pair<std::string, std::string> cases[] = {
      {"{}", "missing field `author`"},
      {head + "}", "missing field `replies`"},
      {head + ",\"replies\":[[\"B\"]]}", "invalid length 1, expected a tuple of size 2"},
      {head + ",\"replies\":[[\"B\",\"r\",\"x\"]]}", "trailing characters"},
      {head + ",\"replies\":[{\"author\":\"B\",\"text\":\"r\"}]}",
       "invalid type: map, expected a tuple of size 2"},
      {head + ",\"replies\":[[\"B\",3]]}", "invalid type: integer `3`, expected a string"},
      {head + ",\"replies\":[],\"dates\":null}", "invalid type: null, expected a sequence"},
      {head + ",\"replies\":[],\"visible\":true}", "duplicate field `visible`"},
      {"{\"author\":null}", "invalid type: null, expected a string"},
      {"[\"A\",\"t\",[],true,false]", "invalid length 5, expected struct Comment with 7 elements"},
      {"[\"A\",\"t\",[],true,false,false,[],1]", "trailing characters"},
      {"\"note\"", "invalid type: string \"note\", expected struct Comment"},
  };
  for (const auto& [text, message] : cases) EXPECT_EQ(read_error<Comment>(text), message) << text;
}

TEST(Comment, DateOfMessage) {
  const Comment c = sample_thread();
  // An empty string can be a stored placeholder, as here, or an index past the end, as with 2
  // below; the caller sees no difference.
  EXPECT_EQ(c.date_of(0), "");
  EXPECT_EQ(c.date_of(1), "2024-05-01T09:30:00");
  EXPECT_EQ(c.date_of(2), "");  // the list ends with the last stamped message
}

TEST(Comment, InMemoryValueKeepsKeysInByteOrder) {
  // Collects the names in the order the value holds them, so the checks below see ordering as well
  // as presence.
  auto keys = [](const core::json::JsonValue& v) {
    std::vector<std::string> out;
    for (const auto& m : v.members()) out.push_back(m.first);
    return out;
  };
  // The in-memory form sorts its keys, unlike the written text, where "text" comes second and
  // "dates" last.
  const core::json::JsonValue thread = sample_thread().to_json_value();
  EXPECT_EQ(keys(thread), (std::vector<std::string>{"author", "dates", "replies", "resolved", "text",
                                                    "threaded", "visible"}));
  EXPECT_EQ(core::json::to_string(*thread.find("replies")), "[[\"Bo\",\"Yes\"],[\"Cy\",\"No\\nsee row 4\"]]");
  // The dates key is left out of the in-memory value too when there are none.
  EXPECT_EQ(keys(Comment::note("a", "b").to_json_value()),
            (std::vector<std::string>{"author", "replies", "resolved", "text", "threaded", "visible"}));
}

// ---- hyperlinks ----

TEST(HyperlinkJson, WritingAndInMemoryValue) {
  // Unlike a comment's dates, an absent tooltip is still written, as null.
  const Hyperlink bare{"#Sheet2!A1", std::nullopt, false};
  EXPECT_EQ(write_text(bare), "{\"target\":\"#Sheet2!A1\",\"tooltip\":null,\"external\":false}");
  const Hyperlink web{"https://example.com", "Go \"there\"", true};
  // Here too the in-memory keys are sorted, so "external" comes before "target", while the text
  // written above starts with "target".
  EXPECT_EQ(core::json::to_string(web.to_json_value()),
            "{\"external\":true,\"target\":\"https://example.com\",\"tooltip\":\"Go \\\"there\\\"\"}");
  EXPECT_EQ(core::json::to_string(bare.to_json_value()),
            "{\"external\":false,\"target\":\"#Sheet2!A1\",\"tooltip\":null}");
  for (Layout layout : {Layout::Compact, Layout::Pretty}) {
    auto back = read_as<Hyperlink>(write_text(web, layout));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(*back, web);
  }
}

TEST(HyperlinkJson, ReaderDefaultsAndErrors) {
  // Only the target is required in the object form; a missing tooltip reads as absent and a
  // missing external flag as false. In the array form the flag alone may be left off. An empty
  // target is accepted.
  const std::pair<const char*, Hyperlink> reads[] = {
      {"{\"target\":\"x\"}", Hyperlink{"x", std::nullopt, false}},
      {"{\"target\":\"x\",\"tooltip\":null}", Hyperlink{"x", std::nullopt, false}},
      {"[\"x\",null]", Hyperlink{"x", std::nullopt, false}},
      {"[\"x\",\"tip\",true]", Hyperlink{"x", "tip", true}},
      {"{\"external\":true,\"note\":[{}],\"target\":\"\"}", Hyperlink{"", std::nullopt, true}},
  };
  for (const auto& [text, link] : reads) {
    auto r = read_as<Hyperlink>(text);
    ASSERT_TRUE(r.ok()) << text << ": " << r.error();
    EXPECT_EQ(*r, link) << text;
  }
  // Null is allowed for the tooltip but not for the flag, even though the flag may be omitted. A
  // one-element array fails because the tooltip must be present by position. "Target" is an
  // unknown key, so the real one counts as missing.
  const std::pair<const char*, const char*> errors[] = {
      {"{}", "missing field `target`"},
      {"{\"Target\":\"x\"}", "missing field `target`"},
      {"{\"target\":\"x\",\"target\":\"x\"}", "duplicate field `target`"},
      {"{\"target\":\"x\",\"external\":null}", "invalid type: null, expected a boolean"},
      {"{\"target\":null}", "invalid type: null, expected a string"},
      {"[\"x\"]", "invalid length 1, expected struct Hyperlink with 3 elements"},
      {"[\"x\",null,false,1]", "trailing characters"},
      {"true", "invalid type: boolean `true`, expected struct Hyperlink"},
  };
  for (const auto& [text, message] : errors) EXPECT_EQ(read_error<Hyperlink>(text), message) << text;
}

// ---- in the worksheet ----

TEST(CommentHyperlinkSheet, WrittenUnderTheirCellsAndReadBack) {
  Sheet s = Sheet::new_named("S");
  // Cell references are zero-based with the row first: {9, 0} is A10. Column 27 is one past AA, so
  // {0, 27} is AB1.
  s.comments[CellRef{9, 0}] = sample_thread();
  s.comments[CellRef{0, 27}] = Comment::note("Ann", "first");
  s.hyperlinks[CellRef{1, 1}] = Hyperlink{"https://a.example", "A", true};
  core::json::Writer w;
  s.write_json(w);
  const std::string text = w.take();
  // AB1 must come first because row 0 precedes row 9. Sorting the names as text would put A10
  // ahead, since '1' sorts before 'B'.
  const auto comments_at = text.find("\"comments\":{\"AB1\":{");
  ASSERT_NE(comments_at, std::string::npos);
  EXPECT_LT(comments_at, text.find("\"A10\":{\"author\":\"Ann\""));
  EXPECT_NE(text.find("\"hyperlinks\":{\"B2\":{\"target\":\"https://a.example\""), std::string::npos);

  auto back = read_as<Sheet>(text);
  ASSERT_TRUE(back.ok()) << back.error();
  // Comparing the whole maps checks that the cell names turn back into the same references, along
  // with the records under them.
  EXPECT_EQ(back->comments, s.comments);
  EXPECT_EQ(back->hyperlinks, s.hyperlinks);
}

TEST(CommentHyperlinkSheet, ARecordErrorIsTheSheetsError) {
  Sheet s = Sheet::new_named("S");
  core::json::Writer w;
  s.write_json(w);
  std::string text = w.take();
  const std::string empty = "\"hyperlinks\":{}";
  // Swaps the empty map for one link that lacks its target. This relies on the empty sheet writing
  // that key in exactly this compact form; without a match, replace would throw std::out_of_range.
  text.replace(text.find(empty), empty.size(), "\"hyperlinks\":{\"C3\":{\"tooltip\":\"t\"}}");
  // The link's own message comes through unchanged, with no cell name or key added in front.
  EXPECT_EQ(read_error<Sheet>(text), "missing field `target`");
}

}  // namespace
}  // namespace comment_hyperlink_test
}  // namespace tabloom::model

// Tests of reading an object's members in runs on several threads: the
// members read, and the error of a text that fails with its line and
// column, are those of reading them one by one, whatever the split and
// whether the text is whole or streamed.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/json.h"
#include "support/stepped_reader.h"

namespace tabloom::core::json {
namespace json_member_runs_test {
namespace {

using test_support::SteppedReader;

// Notes each member of a run as key=value.
class Recorder final : public MemberRunReader {
 public:
  std::vector<std::vector<std::string>> runs = std::vector<std::vector<std::string>>(16);

  bool read_run(std::size_t index, Source& src) override {
    std::vector<std::string>& out = runs.at(index);
    out.clear();
    for (;;) {
      Result<std::optional<std::string>> key = src.next_key();
      if (!key.ok()) return false;
      if (!*key) return true;
      Result<JsonValue> value = src.take_value();
      if (!value.ok()) return false;
      out.push_back(**key + "=" + to_string(*value));
    }
  }
};

struct Outcome {
  std::string trace;    // every member, or the error
  std::size_t runs = 0;  // members runs read
};

// Reads a document whose top-level object holds objects: the members of
// "items" in runs (with `parts` above 1), everything else one by one.
Outcome read_doc(TextSource& src, std::size_t parts, std::size_t bytes) {
  Outcome out;
  auto fail = [&](const std::string& e) {
    out.trace += " | error: " + e;
    return out;
  };
  if (Status s = src.begin_object(); !s.ok()) return fail(s.error());
  for (;;) {
    Result<std::optional<std::string>> key = src.next_key();
    if (!key.ok()) return fail(key.error());
    if (!*key) break;
    if (**key != "items") {
      Result<JsonValue> v = src.take_value();
      if (!v.ok()) return fail(v.error());
      out.trace += **key + "=" + to_string(*v) + "\n";
      continue;
    }
    if (Status s = src.begin_object(); !s.ok()) return fail(s.error());
    Recorder recorder;
    if (parts > 1) {
      while (std::size_t taken = src.read_member_runs(parts, bytes, recorder)) {
        out.runs += taken;
        for (std::size_t i = 0; i < taken; ++i) {
          for (const std::string& member : recorder.runs[i]) out.trace += " " + member + "\n";
        }
      }
    }
    for (;;) {
      Result<std::optional<std::string>> item = src.next_key();
      if (!item.ok()) return fail(item.error());
      if (!*item) break;
      Result<JsonValue> v = src.take_value();
      if (!v.ok()) return fail(v.error());
      out.trace += " " + **item + "=" + to_string(*v) + "\n";
    }
    if (Status s = src.end_object(); !s.ok()) return fail(s.error());
  }
  if (Status s = src.end_object(); !s.ok()) return fail(s.error());
  if (Status s = src.finish(); !s.ok()) return fail(s.error());
  return out;
}

// Whole (step 0) or streamed `step` bytes at a time through a small window.
Outcome read_text(std::string_view text, std::size_t parts, std::size_t bytes, std::size_t step) {
  if (step == 0) {
    TextSource src(text);
    return read_doc(src, parts, bytes);
  }
  SteppedReader reader(text, step);
  TextSource src(reader, 64);
  return read_doc(src, parts, bytes);
}

// Items of every kind, strings holding what the cuts look for (line
// breaks written as escapes, commas, braces, quotes), then another object
// whose members stand at the same indentation.
std::string sample_text() {
  JsonValue doc = JsonValue::object();
  doc.set("head", JsonValue(1));
  JsonValue items = JsonValue::object();
  for (int i = 0; i < 120; ++i) {
    JsonValue item = JsonValue::object();
    item.set("n", JsonValue(i));
    item.set("text", JsonValue(i % 4 == 0 ? "line\n  \"key\": {},\n" : "plain " + std::to_string(i)));
    JsonValue list = JsonValue::array();
    for (int k = 0; k < i % 5; ++k) list.push_back(JsonValue(k * 0.5));
    item.set("list", std::move(list));
    if (i % 7 == 0) {
      items.set("k" + std::to_string(i), JsonValue(i));
    } else if (i % 11 == 0) {
      items.set("k" + std::to_string(i), JsonValue("a, \"b\": {"));
    } else {
      items.set("k" + std::to_string(i), std::move(item));
    }
  }
  doc.set("items", std::move(items));
  JsonValue other = JsonValue::object();
  for (int i = 0; i < 40; ++i) other.set("o" + std::to_string(i), JsonValue(i));
  doc.set("other", std::move(other));
  return to_string(doc, Layout::Pretty, 2);
}

TEST(MemberRuns, RunsReadTheMembersReadOneByOne) {
  const std::string text = sample_text();
  const Outcome serial = read_text(text, 1, 0, 0);
  ASSERT_EQ(serial.trace.find("error"), std::string::npos) << serial.trace;
  struct Case {
    std::size_t parts;
    std::size_t bytes;
    std::size_t step;
  };
  const Case cases[] = {{2, 1, 0},     {3, 600, 0},   {4, 16000, 0},  {8, 1, 0},
                        {2, 2000, 13}, {3, 900, 500}, {5, 4000, 64},  {4, 16000, 1000}};
  for (const Case& c : cases) {
    const Outcome runs = read_text(text, c.parts, c.bytes, c.step);
    EXPECT_EQ(runs.trace, serial.trace) << c.parts << " parts over " << c.bytes << ", step " << c.step;
    EXPECT_GT(runs.runs, 1u) << c.parts << " parts over " << c.bytes << ", step " << c.step;
  }
}

TEST(MemberRuns, TextsWithoutTheIndentedLayoutAreLeftToTheCaller) {
  const std::string pretty = sample_text();
  // Compact, and indented by tabs.
  std::string tabs;
  bool line_start = true;
  for (char c : pretty) {
    line_start = c == '\n' || (line_start && c == ' ');
    tabs += line_start && c == ' ' ? '\t' : c;
  }
  for (const std::string& text : {to_string(*parse(pretty)), tabs}) {
    const Outcome serial = read_text(text, 1, 0, 0);
    const Outcome runs = read_text(text, 4, 1, 0);
    EXPECT_EQ(runs.trace, serial.trace);
    EXPECT_EQ(runs.runs, 0u);
  }
}

// Texts broken at and around the cuts (the comma, the line break and the key
// after it) and inside members: the same members, or the same error at the
// same place, as reading one by one.
TEST(MemberRuns, BrokenTextsFailAsTheyDoOneByOne) {
  const std::string text = sample_text();
  std::vector<std::size_t> lines;
  const std::string key_line = "\n    \"";
  for (std::size_t at = text.find(key_line); at != std::string::npos; at = text.find(key_line, at + 1)) {
    lines.push_back(at);
  }
  ASSERT_GT(lines.size(), 100u);
  struct Edit {
    std::ptrdiff_t offset;  // from the line feed before a key
    std::size_t erase;
    const char* insert;
  };
  const Edit edits[] = {
      {-1, 1, ""},  {-1, 0, ","},      {-2, 1, ""},  {0, 1, ""},   {5, 1, ""},
      {6, 0, "\\"}, {8, 0, " 1"},      {12, 1, "]"}, {20, 0, "{"}, {0, 0, "\"x\": 1,"},
      {0, std::string::npos, ""},      {30, std::string::npos, ""},
  };
  for (const Edit& e : edits) {
    for (std::size_t k = 0; k < lines.size(); k += 4) {
      std::string broken = text;
      const auto at = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(lines[k]) + e.offset);
      if (at > broken.size()) continue;
      broken.replace(at, std::min(e.erase, broken.size() - at), e.insert);
      const Outcome serial = read_text(broken, 1, 0, 0);
      for (std::size_t parts : {2, 5}) {
        for (std::size_t step : {0, 211}) {
          const Outcome runs = read_text(broken, parts, 700, step);
          EXPECT_EQ(runs.trace, serial.trace) << "edit at " << e.offset << " of line " << k << ", " << parts
                                              << " parts, step " << step;
        }
      }
    }
  }
}

}  // namespace
}  // namespace json_member_runs_test
}  // namespace tabloom::core::json

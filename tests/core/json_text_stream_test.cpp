// Tests of the streamed JSON text reader: fed in chunks of every small size,
// it reads what the in-memory reader reads and fails with the same message at
// the same position, whichever byte a chunk ends on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/json.h"
#include "support/stepped_reader.h"

namespace tabloom::core::json {
namespace json_text_stream_test {
namespace {

using test_support::SteppedReader;

// What a whole-document parse gives: the compact text of the value, or the error.
std::string outcome(TextSource& src) {
  Result<JsonValue> v = src.take_value();
  if (!v.ok()) return "error: " + v.error();
  Status end = src.finish();
  if (!end.ok()) return "error: " + end.error();
  return to_string(*v);
}

// "@line:column" for a text source, nothing for a tree.
std::string position(const Source& src) {
  const auto* text = dynamic_cast<const TextSource*>(&src);
  if (text == nullptr) return "";
  return "@" + std::to_string(text->line()) + ":" + std::to_string(text->column());
}

// Walks a document through the typed-reader calls: every second member of an
// object is skipped whole, scalars are read by kind, and the source's position
// is noted after each container. Keys are taken as strings, or as views
// (read before the member's value, as view readers do).
std::string walk(Source& src, bool key_views = false) {
  std::string trace;
  std::vector<bool> in_object;
  auto fail = [&](const std::string& e) { return trace + " | error: " + e; };
  int member = 0;
  for (;;) {
    if (!in_object.empty()) {
      if (in_object.back()) {
        std::optional<std::string> key;
        if (key_views) {
          Result<std::optional<std::string_view>> view = src.next_key_view();
          if (!view.ok()) return fail(view.error());
          if (*view) key.emplace(**view);
        } else {
          Result<std::optional<std::string>> owned = src.next_key();
          if (!owned.ok()) return fail(owned.error());
          key = std::move(*owned);
        }
        if (!key) {
          Status s = src.end_object();
          if (!s.ok()) return fail(s.error());
          in_object.pop_back();
          trace += "}" + position(src) + " ";
          if (in_object.empty()) break;
          continue;
        }
        trace += *key + "=";
        if (++member % 2 == 0) {
          Status s = src.skip_value();
          if (!s.ok()) return fail(s.error());
          trace += "skipped ";
          continue;
        }
      } else {
        Result<bool> more = src.next_element();
        if (!more.ok()) return fail(more.error());
        if (!*more) {
          Status s = src.end_array();
          if (!s.ok()) return fail(s.error());
          in_object.pop_back();
          trace += "]" + position(src) + " ";
          if (in_object.empty()) break;
          continue;
        }
      }
    }
    Result<Peek> kind = src.peek();
    if (!kind.ok()) return fail(kind.error());
    switch (*kind) {
      case Peek::Object: {
        Status s = src.begin_object();
        if (!s.ok()) return fail(s.error());
        in_object.push_back(true);
        continue;
      }
      case Peek::Array: {
        Status s = src.begin_array();
        if (!s.ok()) return fail(s.error());
        in_object.push_back(false);
        continue;
      }
      default: {
        Result<std::string> d = src.describe_next();
        if (!d.ok()) return fail(d.error());
        trace += *d + " ";
      }
    }
    if (in_object.empty()) break;
  }
  auto* text = dynamic_cast<TextSource*>(&src);
  if (text == nullptr) return trace;
  Status end = text->finish();
  return end.ok() ? trace : fail(end.error());
}

std::vector<std::string> documents() {
  std::vector<std::string> docs = {
      "",
      "   ",
      "\n",
      "[1",
      "{\"a\" 1}",
      "[1 2]",
      "{\"a\":1 \"b\":2}",
      "trux",
      "[1,]",
      "{,}",
      "[1] x",
      "01",
      "1.x",
      "1e+",
      "1e400",
      "[-1e400]",
      "1e99999999999",
      "\"\\u12G4\"",
      "\"\\u12",
      "\"\\uD800\\u0041\"",
      "\"\\uD83D\\uDE00 smile\"",
      "\"a\nb\"",
      "\"\xed\xa0\x80\"",
      "{\n  \"a\": 1,\n  \"b\" 2\n}",
      "[\r\n  1,\r\n  ]",
      "{\"skip\": {\"deep\": [1, 2, {\"x\": \"\\u00e9\"}]}, \"keep\": [true, false, null, -0.0, 1.5e3]}",
      "{\"a\": 1, \"b\": [1, 2 3], \"c\": 2}",
      "{\"a\": 1, \"b\": \"unterminated",
      "{\"a\": 1, \"b\": \"bad \\q escape\", \"c\": 3}",
      "12345678901234567890123456789012345678901234567890",
      "-9223372036854775808",
      "18446744073709551616",
      "1.000000000000000111022302462515654042363166809082031250001",
  };
  // Pretty text over many lines, with long indentation runs and a string
  // longer than any window.
  std::string pretty = "{\n";
  for (int i = 0; i < 40; ++i) {
    pretty += std::string(static_cast<std::size_t>(2 + i % 11), ' ') + "\"k" + std::to_string(i) + "\": ";
    pretty += i % 3 == 0 ? "\"" + std::string(static_cast<std::size_t>(i * 7), 'x') + "\\n\\\"é\"" : std::to_string(i * 1.25);
    pretty += i + 1 < 40 ? ",\n" : "\n";
  }
  pretty += "}";
  docs.push_back(pretty);
  std::string broken = pretty;
  broken.insert(broken.size() - 30, "@");
  docs.push_back(broken);
  docs.push_back("[\"" + std::string(5000, 'y') + "\"]");
  // Keys that cannot be shown where they stand, or that end a window.
  docs.push_back("{\"a\\\"b\": 1, \"\\u00e9t\u00e9\": 2, \"plain\": 3, \"\xc3\xa9\": [4]}");
  docs.push_back("{\"ok\": 1, \"\xff\": 2}");
  docs.push_back("{\"ok\": 1, \"a\tb\": 2}");
  docs.push_back("{\"ok\": 1, \"unterminated");
  docs.push_back("{\"" + std::string(300, 'k') + "\": 1, \"" + std::string(70, 'j') + "\\n\": {\"x\": 2}}");
  return docs;
}

TEST(JsonTextStream, ChunkedTextReadsAndFailsAsTheWholeText) {
  for (const std::string& doc : documents()) {
    TextSource whole(doc);
    const std::string expected = outcome(whole);
    for (std::size_t step : {1, 2, 3, 5, 8, 13, 64, 100000}) {
      for (std::size_t window : {64, 256, 4096}) {
        SteppedReader reader(doc, step);
        TextSource streamed(reader, window);
        EXPECT_EQ(outcome(streamed), expected) << "doc: " << doc << " step " << step << " window " << window;
      }
    }
  }
}

TEST(JsonTextStream, TypedReadingSkipsAndPositionsMatchTheWholeText) {
  for (const std::string& doc : documents()) {
    TextSource whole(doc);
    const std::string expected = walk(whole);
    for (std::size_t step : {1, 3, 7, 100000}) {
      SteppedReader reader(doc, step);
      TextSource streamed(reader, 64);
      EXPECT_EQ(walk(streamed), expected) << "doc: " << doc << " step " << step;
    }
  }
}

TEST(JsonTextStream, KeyViewsReadAndFailAsKeyStrings) {
  for (const std::string& doc : documents()) {
    TextSource whole(doc);
    const std::string expected = walk(whole);
    TextSource whole_views(doc);
    EXPECT_EQ(walk(whole_views, true), expected) << "doc: " << doc;
    for (std::size_t step : {1, 3, 7, 100000}) {
      SteppedReader reader(doc, step);
      TextSource streamed(reader, 64);
      EXPECT_EQ(walk(streamed, true), expected) << "doc: " << doc << " step " << step;
    }
    // A tree hands its keys out through the same call.
    Result<JsonValue> tree = parse(doc);
    if (!tree.ok()) continue;
    TreeSource from_tree(*tree);
    TreeSource from_tree_views(*tree);
    EXPECT_EQ(walk(from_tree_views, true), walk(from_tree)) << "doc: " << doc;
  }
}

TEST(JsonTextStream, ReadDocumentRefusesTrailingTextFromAStream) {
  const std::string text = "{\"n\": 5}\n\n  x";
  SteppedReader reader(text, 2);
  Result<std::uint64_t> r = read_document(reader, [](Source& src) -> Result<std::uint64_t> {
    YXO_TRY(src.begin_object());
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) return src.missing_field("n");
    YXO_ASSIGN_OR_RETURN(std::uint64_t n, src.read_u64());
    YXO_ASSIGN_OR_RETURN(key, src.next_key());
    YXO_TRY(src.end_object());
    return n;
  });
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "trailing characters at line 3 column 3");
}

}  // namespace
}  // namespace json_text_stream_test
}  // namespace tabloom::core::json

// The pull reader over a stream of bytes: for every window size from one
// byte up, and bytes handed over in pieces of any size, the events, their
// offsets, attributes, namespace resolution, skips and errors are those of
// the same text read in memory; pinned views survive the window moving on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "package/xml/reader.h"
#include "support/text_pieces.h"

namespace tabloom::package {
namespace reader_window_test {
namespace {

using tabloom::testing::TextPieces;

// One line per event, with everything a reader can ask of it.
std::string describe(const XmlReader& reader, bool namespaces) {
  static constexpr const char* kKinds[] = {"S", "E", "/", "T", "C", "R", "!", "?", "end"};
  std::string line = kKinds[static_cast<int>(reader.kind())];
  line += " @" + std::to_string(reader.offset()) + "-" + std::to_string(reader.end_offset());
  line += " " + std::string(reader.name()) + "|" + std::string(reader.content());
  const bool tag = reader.kind() == XmlEventKind::StartTag || reader.kind() == XmlEventKind::EmptyTag;
  if (tag) {
    for (const XmlRawAttribute& a : reader.attributes()) line += " " + std::string(a.name) + "=" + std::string(a.value);
  }
  if (namespaces && tag) {
    const XmlQualifiedName n = reader.resolve_element_name(reader.name());
    line += " {" + std::string(n.uri) + "}" + std::string(n.local);
    for (const XmlRawAttribute& a : reader.attributes()) {
      const XmlQualifiedName an = reader.resolve_attribute_name(a.name);
      line += " {" + std::string(an.uri) + "}" + std::string(an.local);
    }
  }
  return line;
}

// Every event of a read to its end or its error. With `skip_tag`, the
// content of each element of that name is passed over with skip_to, up to
// its end tag, the window widened until it holds that.
std::vector<std::string> trace(XmlReader& reader, bool namespaces, std::string_view skip_tag = {}) {
  std::vector<std::string> out;
  for (;;) {
    if (!reader.next()) {
      out.push_back("error: " + reader.error().text);
      return out;
    }
    out.push_back(describe(reader, namespaces));
    if (reader.kind() == XmlEventKind::End) return out;
    if (!skip_tag.empty() && reader.kind() == XmlEventKind::StartTag && reader.name() == skip_tag) {
      const std::string end_tag = "</" + std::string(skip_tag) + ">";
      std::size_t at;
      while ((at = reader.window().find(end_tag, reader.end_offset() - reader.window_offset())) ==
             std::string_view::npos) {
        if (!reader.widen_window()) break;
      }
      if (at != std::string_view::npos) reader.skip_to(reader.window_offset() + at);
    }
  }
}

std::vector<std::string> trace_in_memory(std::string_view bytes, bool namespaces, std::string_view skip_tag = {}) {
  std::string storage;
  XmlReader reader(decode_xml_text_bytes(bytes, storage), XmlReaderOptions{.namespaces = namespaces});
  return trace(reader, namespaces, skip_tag);
}

std::vector<std::string> trace_streamed(std::string_view bytes, bool namespaces, std::size_t window,
                                        std::size_t piece, std::string_view skip_tag = {}) {
  TextPieces source(bytes, piece);
  XmlReader reader(source, XmlReaderOptions{.namespaces = namespaces}, window);
  return trace(reader, namespaces, skip_tag);
}

// Documents whose every byte position may fall on a window's edge: names,
// attributes with both quotes and spaces around "=", references of each
// kind, CDATA and comments holding markup, instructions, namespaces
// declared, shadowed and undeclared, and damage of every kind the reader
// reports at the end of its input or inside it.
const std::vector<std::string>& crafted_documents() {
  static const std::vector<std::string> documents = {
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<root a='1' b = \"two &amp; 3\" c=\"&#x41;\">"
      "text &lt; more &#65; &unknown; & lone<e/><f x=\"y\"/></root>",
      "<a><![CDATA[<not a tag> ]] ]]]]><!-- <b> -- comment --><?pi with body?><b>t</b >&amp;&gt;&quot;</a>",
      "<office:doc xmlns:office=\"urn:o\" xmlns=\"urn:d\" xmlns:t=\"urn:t\"><t:cell t:v=\"1\" v=\"2\" "
      "xml:lang=\"en\"/><plain/><t:x xmlns:t=\"urn:other\"><t:in/></t:x><t:y/><u:z/></office:doc>",
      "<row r=\"1\" spans=\"1:3\"><c r=\"A1\" s=\"1\"><v>1.5</v></c><c r=\"B1\" t=\"s\"><v>0</v></c></row>"
      "<row r=\"2\"><c r=\"A2\"><f>SUM(A1:B1)</f><v>1.5</v></c></row>",
      "\xEF\xBB\xBF<bom>after the mark</bom>",
      std::string("\xFF\xFE<\0a\0>\0x\0<\0/\0a\0>\0", 16),
      "<a  x = 'y'  / >\n<b\tz=\"w\"\n/><c/ ></a>",
      "<a x=y z=\"ok\" w></a>",
      "<a>unclosed &amp; text",
      "<a><!-- unclosed comment",
      "<a><![CDATA[ unclosed",
      "<a><?unclosed",
      "<a b=\"unclosed>",
      "<a><b",
      "<a></b",
      "<a><",
      "<a><!DOCTYPE x [<!ENTITY e \"boom\">]><b/></a>",
      "<a><!doc></a>",
      "<a><!-x></a>",
      "<a></ b>",
      "<a><b <c/></a>",
      "<a><=/></a>",
      "",
      "   ",
      "<a/>trailing text",
  };
  return documents;
}

TEST(XmlReaderWindow, EveryWindowSizeGivesTheEventsOfTheTextInMemory) {
  for (const std::string& document : crafted_documents()) {
    for (const bool namespaces : {false, true}) {
      const std::vector<std::string> expected = trace_in_memory(document, namespaces);
      for (std::size_t window = 1; window <= document.size() + 1; ++window) {
        SCOPED_TRACE(::testing::Message() << "window " << window << " of \"" << document << "\"");
        EXPECT_EQ(trace_streamed(document, namespaces, window, window), expected);
        // Pieces smaller than the room the reader asks for.
        EXPECT_EQ(trace_streamed(document, namespaces, window, 1), expected);
        EXPECT_EQ(trace_streamed(document, namespaces, window, 3), expected);
      }
    }
  }
}

TEST(XmlReaderWindow, SkipsWithinTheWindowLandWhereTheyDoInMemory) {
  const std::string document =
      "<sheet><row r=\"1\"><c><v>1</v></c><c><v>2</v></c></row><row r=\"2\"><c><v>3</v></c></row>"
      "<other/></sheet>";
  const std::vector<std::string> expected = trace_in_memory(document, false, "row");
  // The cells inside the rows are passed over: the sheet and its two rows start.
  ASSERT_EQ(std::count_if(expected.begin(), expected.end(), [](const std::string& e) { return e[0] == 'S'; }), 3);
  for (std::size_t window = 1; window <= document.size() + 1; ++window) {
    SCOPED_TRACE(window);
    EXPECT_EQ(trace_streamed(document, false, window, window, "row"), expected);
  }
}

// A pin keeps the bytes from its offset on, so that views taken from events
// after it stay valid (and unchanged) however far the window moves; the
// window's memory stays near its size once the pin goes.
TEST(XmlReaderWindow, PinnedViewsStayValidWhileTheWindowMovesOn) {
  std::string document = "<root>";
  for (int i = 0; i < 200; ++i) document += "<c r=\"A" + std::to_string(i) + "\"><v>" + std::to_string(i * 7) + "</v></c>";
  document += "</root>";
  for (const std::size_t window : {1u, 2u, 16u, 100u}) {
    TextPieces source(document, window);
    XmlReader reader(source, {}, window);
    ASSERT_TRUE(reader.next());  // <root>
    ASSERT_TRUE(reader.next());  // the first <c>
    const std::size_t earlier = reader.pin(reader.offset());
    EXPECT_EQ(earlier, std::string::npos);
    std::vector<std::string_view> values;
    std::vector<std::string> copies;
    while (reader.next() && reader.kind() != XmlEventKind::End) {
      if (reader.kind() == XmlEventKind::Text) {
        values.push_back(reader.content());
        copies.emplace_back(reader.content());
      }
      if (reader.kind() == XmlEventKind::StartTag && reader.name() == "c") {
        values.push_back(reader.attributes().front().value);
        copies.emplace_back(reader.attributes().front().value);
      }
    }
    ASSERT_EQ(values.size(), 399u);
    for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i], copies[i]) << window << " " << i;
    // The window holds everything from the pin on.
    EXPECT_LE(reader.window_offset(), document.find("<c "));
    reader.unpin(earlier);
  }
}

TEST(XmlReaderWindow, WideningKeepsTheCurrentEventAndReadsOn) {
  const std::string document = "<a x=\"1\">" + std::string(1000, 'y') + "</a>";
  TextPieces source(document, 7);
  XmlReader reader(source, {}, 8);
  ASSERT_TRUE(reader.next());
  const std::string_view x = reader.attributes().front().value;
  EXPECT_TRUE(reader.more_to_come());
  while (reader.window().find("</a>") == std::string_view::npos) ASSERT_TRUE(reader.widen_window());
  // The current event's views outlive the widening.
  EXPECT_EQ(x, "1");
  EXPECT_EQ(reader.name(), "a");
  EXPECT_EQ(reader.window_offset(), 0u);
  EXPECT_FALSE(reader.more_to_come());
  EXPECT_FALSE(reader.widen_window());
  ASSERT_TRUE(reader.next());
  EXPECT_EQ(reader.content().size(), 1000u);
}

TEST(XmlReaderWindow, ASourceErrorEndsTheReadWithThatError) {
  const std::string document = "<a><b>text</b><c/></a>";
  for (std::size_t fail_at = 0; fail_at < document.size(); ++fail_at) {
    TextPieces source(document, 3, fail_at);
    XmlReader reader(source, {}, 4);
    while (reader.next()) {
      ASSERT_NE(reader.kind(), XmlEventKind::End) << fail_at;
      // Every event is one the text in memory gives.
      EXPECT_LE(reader.end_offset(), fail_at);
    }
    EXPECT_EQ(reader.error().kind, XlsxErrorKind::Zip);
    EXPECT_EQ(reader.error().text, "source failed");
    EXPECT_FALSE(reader.next());
  }
}

}  // namespace
}  // namespace reader_window_test
}  // namespace tabloom::package

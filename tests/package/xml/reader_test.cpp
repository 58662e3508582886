// Tests of the XML pull reader: the events it gives, namespace resolution
// for the readers that ask for it, and byte decoding.
#include "package/xml/reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tabloom::package {
namespace reader_test {
namespace {

// One line per event: kind letter, name, content.
std::vector<std::string> events(std::string_view xml) {
  std::vector<std::string> out;
  XmlReader reader(xml);
  // The end of the input is an event of its own and returns from inside the loop, so leaving the
  // loop by next() giving false means an error.
  while (reader.next()) {
    // Indexed by the number of the event kind, so the labels must stay in the order of the
    // XmlEventKind enumerators.
    static constexpr const char* kKinds[] = {"S", "E", "/", "T", "C", "R", "!", "?", "end"};
    std::string line = kKinds[static_cast<int>(reader.kind())];
    if (reader.kind() == XmlEventKind::End) {
      out.push_back(line);
      return out;
    }
    line += " " + std::string(reader.name()) + "|" + std::string(reader.content());
    for (const XmlRawAttribute& a : reader.attributes()) {
      if (reader.kind() == XmlEventKind::StartTag || reader.kind() == XmlEventKind::EmptyTag) {
        line += " " + std::string(a.name) + "=" + std::string(a.value);
      }
    }
    out.push_back(line);
  }
  out.push_back("error: " + reader.error().text);
  return out;
}

TEST(XmlReader, Events) {
  // The reader hands out raw pieces: y keeps &amp; undecoded, and the text breaks into separate
  // events around &lt;. The & of &x has no closing semicolon, so it is ordinary text and not a
  // reference.
  EXPECT_EQ(events("<?xml version=\"1.0\"?><a x='1' y = \"&amp;\"><!--c-->t&lt;&x<b/><![CDATA[d]]></a >"),
            (std::vector<std::string>{"? xml| version=\"1.0\"", "S a| x=1 y=&amp;", "! |c", "T |t",
                                      "R lt|", "T |&x", "E b|", "C |d", "/ a|", "end"}));
  // A reference to a character XML does not allow is still an event; refusing it is left to
  // resolve_xml_reference.
  EXPECT_EQ(events("<a>&#1;&</a>"), (std::vector<std::string>{"S a|", "R #1|", "T |&", "/ a|", "end"}));
}

TEST(XmlReader, OffsetsOfEvents) {
  XmlReader reader("<a>text<b/></a>");
  std::vector<std::size_t> offsets;
  while (reader.next() && reader.kind() != XmlEventKind::End) offsets.push_back(reader.offset());
  // An offset is where the event starts: <a> fills bytes 0 to 2, text 3 to 6, <b/> 7 to 10, and
  // </a> begins at 11.
  EXPECT_EQ(offsets, (std::vector<std::size_t>{0, 3, 7, 11}));
}

TEST(XmlReader, NamespacesAreResolvedWhenAsked) {
  XmlReader reader(
      "<office:doc xmlns:office=\"urn:o\" xmlns=\"urn:d\" xmlns:t=\"urn:t\">"
      "<t:cell t:v=\"1\" v=\"2\" xml:lang=\"en\"/><plain/><t:x xmlns:t=\"urn:other\"/><t:y/></office:doc>",
      XmlReaderOptions{.namespaces = true});
  std::vector<std::string> seen;
  while (reader.next() && reader.kind() != XmlEventKind::End) {
    // End tags are passed over so that each element gives one line.
    if (reader.kind() == XmlEventKind::EndTag) continue;
    const XmlQualifiedName n = reader.resolve_element_name(reader.name());
    std::string line = std::string(n.uri) + " " + std::string(n.local);
    for (const XmlRawAttribute& a : reader.attributes()) {
      const XmlQualifiedName an = reader.resolve_attribute_name(a.name);
      line += " [" + std::string(an.uri) + "]" + std::string(an.local);
    }
    seen.push_back(line);
  }
  // A default namespace applies to elements but not to attributes: plain gets urn:d, while the
  // unprefixed v gets none. The t declared on the empty t:x holds for that element alone, so t:y
  // is back in urn:t.
  EXPECT_EQ(seen, (std::vector<std::string>{
                      "urn:o doc [http://www.w3.org/2000/xmlns/]office []xmlns [http://www.w3.org/2000/xmlns/]t",
                      "urn:t cell [urn:t]v []v [http://www.w3.org/XML/1998/namespace]lang",
                      "urn:d plain",
                      "urn:other x [http://www.w3.org/2000/xmlns/]t",
                      "urn:t y",
                  }));
}

TEST(XmlReader, DecodeTextBytes) {
  std::string storage;
  EXPECT_EQ(decode_xml_text_bytes("\xEF\xBB\xBF<a/>", storage), "<a/>");
  // The length is given because the text holds zero bytes, at which a plain C string would end.
  EXPECT_EQ(decode_xml_text_bytes(std::string("\xFF\xFE<\0a\0", 6), storage), "<a");
  EXPECT_EQ(decode_xml_text_bytes(std::string("\xFE\xFF\0<\0a", 6), storage), "<a");
  // With no mark, only the place of the zero byte beside < distinguishes the two orders.
  EXPECT_EQ(decode_xml_text_bytes(std::string("<\0a\0", 4), storage), "<a");
  EXPECT_EQ(decode_xml_text_bytes(std::string("\0<\0a", 4), storage), "<a");
  // An unpaired surrogate and a last odd byte.
  EXPECT_EQ(decode_xml_text_bytes(std::string("\xFF\xFE\x00\xD8x\0!", 7), storage), "\xEF\xBF\xBDx");
  // A surrogate pair becomes one character: D83D and DE00 give 0x10000 + 0xF400 + 0x200 = U+1F600,
  // four bytes in UTF-8.
  EXPECT_EQ(decode_xml_text_bytes(std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), storage), "\xF0\x9F\x98\x80");
  EXPECT_EQ(decode_xml_text_bytes("<a/>", storage), "<a/>");
}

TEST(XmlReader, AttributeValues) {
  EXPECT_EQ(normalize_xml_attribute_value("a&#x41;&#66;"), "aAB");
  // The reference cannot be resolved, so the value is returned as written, and its line feed does
  // not become a space.
  EXPECT_EQ(normalize_xml_attribute_value("a&#0;b\n"), "a&#0;b\n");
  EXPECT_EQ(normalize_xml_attribute_value("a & b"), "a & b");
  EXPECT_EQ(resolve_xml_reference("#x10FFFF"), U'\U0010FFFF');
  // One past the last Unicode code point, which the line before still accepts.
  EXPECT_EQ(resolve_xml_reference("#x110000"), std::nullopt);
  EXPECT_EQ(resolve_xml_reference("#27"), std::nullopt);
  EXPECT_EQ(resolve_xml_reference("#x1f"), std::nullopt);
  EXPECT_EQ(resolve_xml_reference("#xFFFF"), std::nullopt);
  EXPECT_EQ(resolve_xml_reference("#9"), U'\t');
  EXPECT_EQ(resolve_xml_reference("#13"), U'\r');
  EXPECT_EQ(resolve_xml_reference("#x7F"), U'\x7F');
  EXPECT_EQ(resolve_xml_reference("#xDFFF"), std::nullopt);
  // At least one digit is needed after # or #x, and nothing but digits may follow.
  EXPECT_EQ(resolve_xml_reference("#"), std::nullopt);
  EXPECT_EQ(resolve_xml_reference("#x"), std::nullopt);
  EXPECT_EQ(resolve_xml_reference("#12a"), std::nullopt);
  // Leading zeros do not count against the number, however many digits they add.
  EXPECT_EQ(resolve_xml_reference("#0000000065"), U'A');
  EXPECT_EQ(resolve_xml_reference("apos"), U'\'');
}

}  // namespace
}  // namespace reader_test
}  // namespace tabloom::package

// Fuzz target: the XML element tree and pull reader on untrusted bytes, with
// production and with small limits, streamed and not, read in memory and
// through small windows of a stream; and the XML text
// helpers, whose output must read back as what was written.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/unicode.h"
#include "fuzz_check.h"
#include "fuzz_util.h"
#include "package/xml/element.h"
#include "package/xml/number.h"
#include "package/xml/reader.h"
#include "package/xml/text.h"

namespace tabloom::fuzz {
namespace {

using package::XlsxErrorKind;
using package::XlsxResult;
using package::XmlElement;
using package::XmlLimits;

// Depth of the tree (the root is 1) and whether every text in it is UTF-8.
void check_tree(const XmlElement& root, const XmlLimits& limits, const std::string& where) {
  // An explicit stack replaces recursion, so the depth of the tree costs heap and not call stack.
  // Elements come off last child first, which is fine because each check looks at one element
  // alone.
  std::vector<std::pair<const XmlElement*, std::size_t>> work{{&root, 1}};
  while (!work.empty()) {
    auto [e, depth] = work.back();
    work.pop_back();
    // One level past the limit is accepted: with max_depth 6 an element at depth 7 passes and one
    // at depth 8 fails.
    FUZZ_CHECK(depth <= limits.max_depth + 1, where);
    FUZZ_CHECK(valid_utf8(e->name) && valid_utf8(e->text), where);
    FUZZ_CHECK(e->text.size() <= limits.max_text_bytes, where);
    FUZZ_CHECK(e->attributes.size() <= limits.max_attributes, where);
    for (const auto& a : e->attributes) {
      FUZZ_CHECK(valid_utf8(a.name) && valid_utf8(a.value), where);
      // Lookup by name must find each listed attribute; only its presence is compared, not its
      // value.
      FUZZ_CHECK(e->attr(a.name).has_value(), where);
    }
    for (const XmlElement& c : e->children) work.emplace_back(&c, depth + 1);
  }
  FUZZ_CHECK(root.descendant_count() <= limits.max_elements, where);
}

void check_xml_error(const package::XlsxError& error, std::size_t text_size, const std::string& where) {
  FUZZ_CHECK(error.kind == XlsxErrorKind::Xml, where << " error " << error.text);
  FUZZ_CHECK(!error.text.empty(), where);
  // The last match is taken, as the message may itself contain these words earlier. The 9 below is
  // the length of " at byte ". An error that names no position passes.
  const std::size_t at = error.text.rfind(" at byte ");
  if (at != std::string::npos) {
    const std::size_t offset = std::stoull(error.text.substr(at + 9));
    // An offset equal to the size is allowed, as input can break off at its very end.
    FUZZ_CHECK(offset <= text_size, where << " error " << error.text);
  }
}

void check_parse(std::string_view bytes, const XmlLimits& limits) {
  const std::string where = "xml " + quote_bytes(bytes);
  std::string storage;
  // Error offsets are held against the length of the decoded text, which can differ from that of
  // the raw bytes.
  const std::size_t text_size = package::decode_xml_text_bytes(bytes, storage).size();
  auto full = XmlElement::parse(bytes, limits);
  if (!full.ok()) {
    check_xml_error(full.error(), text_size, where);
  } else {
    check_tree(*full, limits, where);
    const XmlElement copy = *full;
    FUZZ_CHECK(copy == *full, where);
  }

  // Streaming the names that occur most in workbook parts, plus the root's own.
  std::vector<std::string_view> streamed{"row", "si", "c"};
  std::size_t streamed_total = 0;
  auto part = XmlElement::parse_with_limits(bytes, streamed, [&](XmlElement e) -> XlsxResult<void> {
    FUZZ_CHECK(e.name == "row" || e.name == "si" || e.name == "c", where);
    // Counts the handed element itself plus everything below it. For a root holding one row with
    // one c, the full tree has 2 descendants; streamed, the root keeps 0 and this sum reaches 2.
    streamed_total += 1 + e.descendant_count();
    return {};
  }, limits);
  // The check runs one way: what parses whole must also parse streamed. When the whole parse
  // fails, the streamed one may do either, and only an error it gives is examined.
  if (full.ok()) {
    FUZZ_CHECK(part.ok(), where << " streamed: " << part.error().text);
    // Equal for one top-level element; elements inside a later (dropped)
    // top-level element still reach the handler.
    FUZZ_CHECK(part->descendant_count() + streamed_total >= full->descendant_count(), where);
    FUZZ_CHECK(part->name == full->name && part->attributes == full->attributes, where);
  } else if (!part.ok()) {
    check_xml_error(part.error(), text_size, where);
  }
}

void check_reader(std::string_view bytes) {
  std::string storage;
  const std::string_view text = package::decode_xml_text_bytes(bytes, storage);
  package::XmlReader reader(text, package::XmlReaderOptions{.namespaces = true});
  std::size_t last = 0;
  for (std::size_t events = 0;; ++events) {
    // A false return means an error; the regular end arrives as an End event, so these are the two
    // ways out of the loop.
    if (!reader.next()) {
      check_xml_error(reader.error(), text.size(), "reader " + quote_bytes(bytes));
      return;
    }
    FUZZ_CHECK(reader.offset() >= last && reader.offset() <= text.size(), quote_bytes(bytes));
    // The offset test above lets an offset repeat, so a reader stuck in place would pass it
    // forever. This bound on the event count ends such a loop.
    FUZZ_CHECK(events <= text.size() + 1, "reader does not advance on " << quote_bytes(bytes));
    last = reader.offset();
    if (reader.kind() == package::XmlEventKind::End) return;
    if (reader.kind() == package::XmlEventKind::StartTag || reader.kind() == package::XmlEventKind::EmptyTag) {
      (void)reader.resolve_element_name(reader.name());
      for (const auto& a : reader.attributes()) (void)reader.resolve_attribute_name(a.name);
    }
  }
}

// Hands out bytes at most `piece` a call.
class FuzzPieces final : public package::XmlByteSource {
 public:
  // Keeps a view, so the bytes must outlive the source. A piece of 0 would look like the end of
  // the stream at once.
  FuzzPieces(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
  package::XlsxResult<std::size_t> read(char* dest, std::size_t room) override {
    // pos_ never passes the size, so the subtraction cannot wrap. Once all bytes are handed out n
    // is 0, the only sign of the end this source gives.
    const std::size_t n = std::min({room, piece_, bytes_.size() - pos_});
    bytes_.copy(dest, n, pos_);
    pos_ += n;
    return n;
  }

 private:
  std::string_view bytes_;
  std::size_t piece_;
  std::size_t pos_ = 0;
};

// One line per event, with what a reader may ask of it.
std::string fuzz_event_line(const package::XmlReader& reader) {
  // Offsets are part of the line, so a windowed reader must report positions in the whole text and
  // not within its window.
  std::string line = std::to_string(static_cast<int>(reader.kind())) + "@" + std::to_string(reader.offset()) + "-" +
                     std::to_string(reader.end_offset()) + " " + std::string(reader.name()) + "|" +
                     std::string(reader.content());
  if (reader.kind() == package::XmlEventKind::StartTag || reader.kind() == package::XmlEventKind::EmptyTag) {
    line += " {" + std::string(reader.resolve_element_name(reader.name()).uri) + "}";
    for (const auto& a : reader.attributes()) {
      line += " " + std::string(a.name) + "=" + std::string(a.value) + "{" +
              std::string(reader.resolve_attribute_name(a.name).uri) + "}";
    }
  }
  return line;
}

std::vector<std::string> fuzz_events(package::XmlReader& reader) {
  std::vector<std::string> out;
  while (reader.next()) {
    out.push_back(fuzz_event_line(reader));
    if (reader.kind() == package::XmlEventKind::End) return out;
  }
  // The error becomes the last line, so two readers match only if they fail after the same events
  // with the same message.
  out.push_back("error " + reader.error().text);
  return out;
}

// The reader over a stream, through small windows and pieces, gives the
// events of the text in memory.
void check_windowed_reader(std::string_view bytes) {
  std::string storage;
  package::XmlReader whole(package::decode_xml_text_bytes(bytes, storage), package::XmlReaderOptions{.namespaces = true});
  const std::vector<std::string> expected = fuzz_events(whole);
  // The + 1 keeps the last window at 1 or more for empty input; 300 bytes give 101.
  const std::size_t windows[] = {1, 2, 7, bytes.size() / 3 + 1};
  for (std::size_t i = 0; i < std::size(windows); ++i) {
    // Each pass needs a new source, since pos_ is never rewound. Pieces are 1, 3, 7 and 3 bytes,
    // so they both match the window and differ from it.
    FuzzPieces source(bytes, i % 2 == 0 ? windows[i] : 3);
    package::XmlReader streamed(source, package::XmlReaderOptions{.namespaces = true}, windows[i]);
    FUZZ_CHECK(fuzz_events(streamed) == expected, "window " << windows[i] << " on " << quote_bytes(bytes));
  }
}

// The characters of `text` that XML can hold.
std::string xml_chars_only(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    // decode_utf8 moves pos past the character, so start to pos spans its original bytes.
    if (package::is_xml_char(core::decode_utf8(text, pos))) out.append(text.substr(start, pos - start));
  }
  return out;
}

// Line ends as character data reads them: CR LF and a lone CR become LF.
std::string read_line_ends(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      out.push_back(text[i]);
    } else if (i + 1 >= text.size() || text[i + 1] != '\n') {
      out.push_back('\n');
    }
  }
  return out;
}

void check_text_helpers(std::string_view text) {
  if (!valid_utf8(text)) return;  // the program's texts are UTF-8
  const std::string where = "text " + quote_bytes(text);
  FUZZ_CHECK(package::unescape_ooxml_text(package::escape_ooxml_text(text)) == text, where);

  auto element = XmlElement::parse("<a>" + package::xml_escape_text(text) + "</a>");
  FUZZ_CHECK(element.ok(), where);
  // Filtering must come first: CR, U+0001, LF loses its middle character and then reads as one LF,
  // where the other order would expect two.
  FUZZ_CHECK(element->text == read_line_ends(xml_chars_only(text)), where << " read " << quote_bytes(element->text));

  auto attr = XmlElement::parse("<a v=\"" + package::xml_escape_attr(text) + "\"/>");
  FUZZ_CHECK(attr.ok(), where);
  // No line-end folding is expected here: a CR in an attribute must come back as a CR.
  FUZZ_CHECK(attr->attr("v") == xml_chars_only(text), where);

  auto t = XmlElement::parse(package::xml_text_element(text));
  FUZZ_CHECK(t.ok() && t->name == "t", where);
  // Nothing is filtered here, so characters XML cannot hold must return through the OOXML escapes.
  FUZZ_CHECK(package::unescape_ooxml_text(t->text) == read_line_ends(text), where);

  if (text.size() >= 8) {
    double value;
    std::memcpy(&value, text.data(), sizeof value);
    const std::string written = package::format_xml_number(value);
    const auto back = package::parse_xml_f64(written);
    FUZZ_CHECK(back.has_value(), written);
    // Infinities and NaN need only parse; a NaN would never compare equal to itself.
    if (std::isfinite(value)) FUZZ_CHECK(*back == value, written);
  }
}

}  // namespace
}  // namespace tabloom::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tabloom;
  const std::string_view bytes = fuzz::as_text(data, size);
  fuzz::check_parse(bytes, package::XmlLimits{});
  package::XmlLimits small;
  // Limits this low let short inputs reach the refusals that the default limits leave out of
  // range.
  small.max_depth = 6;
  small.max_elements = 40;
  small.max_attributes = 3;
  small.max_text_bytes = 48;
  fuzz::check_parse(bytes, small);
  fuzz::check_reader(bytes);
  fuzz::check_windowed_reader(bytes);
  fuzz::check_text_helpers(bytes);
  return 0;
}

// The XML pull reader under every XML part: a tokenizer over UTF-8 text that
// hands out tags, character data, references and the rest one event at a time,
// with optional namespace resolution for the readers that need URIs. It reads
// a text in memory, or a stream of bytes through a window of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "package/xlsx_error.h"

namespace tabloom::package {

// The bytes of an XML part as UTF-8: a UTF-8 byte-order mark is dropped (a
// view into `bytes`, no copy); UTF-16 with a byte-order mark, or recognisable
// by its zero bytes, is decoded into `storage` (unpaired surrogates become
// U+FFFD) and the result views it. The encoding of a declaration is ignored.
std::string_view decode_xml_text_bytes(std::string_view bytes, std::string& storage);

enum class XmlEventKind : std::uint8_t {
  StartTag,     // <a ...>
  EmptyTag,     // <a .../>, one event
  EndTag,       // </a>, never compared with its start tag
  Text,         // character data between markup, raw (no references, line ends as written)
  CData,        // the content of <![CDATA[...]]>
  Reference,    // &name; or &#...; in character data: `name` is the text between & and ;
  Comment,      // <!--...-->, content not checked
  Instruction,  // <?target ...?>, the XML declaration included
  End,          // end of input
};

// One attribute of a tag as written: the full name and the value between the
// quotes, references not yet resolved.
struct XmlRawAttribute {
  std::string_view name;
  std::string_view value;
};

struct XmlReaderOptions {
  // Attributes in one tag beyond this number end the read with an error.
  std::size_t max_attributes = 10'000;
  // Keeps a scope of namespace declarations so that resolve_element_name and
  // resolve_attribute_name can answer; off by default (the element tree keeps
  // local names only).
  bool namespaces = false;
};

// A name split at its last colon and, when namespaces are on, the URI bound
// to its prefix (empty when none is bound).
struct XmlQualifiedName {
  std::string_view uri;
  std::string_view local;
};

// The bytes after the last ':' of a qualified name (the whole name without one).
std::string_view xml_local_name(std::string_view qualified);

// The start of the error text the reader gives for a document type declaration.
inline constexpr std::string_view kDoctypeRefusal = "a document type declaration (DOCTYPE) is not allowed";
// True for the reader's refusal of a document type declaration.
bool is_doctype_refusal(const XlsxError& error);

// Bytes of an XML part handed out in order, for a reader that never holds
// the whole part.
class XmlByteSource {
 public:
  virtual ~XmlByteSource() = default;
  // Fills `dest` with up to `room` (> 0) next bytes: how many, 0 only at the
  // end. An error ends the read (the reader reports it as its own).
  virtual XlsxResult<std::size_t> read(char* dest, std::size_t room) = 0;
};

// Tokenizes `text` (UTF-8, see decode_xml_text_bytes) without copying it. A
// document type declaration is refused (no entity is ever declared, expanded
// or fetched); malformed markup ends the read with an Xml error naming the
// byte offset. Tolerant where workbook files need it: end tags are not matched
// against start tags, a "&" that begins no reference is text, unclosed
// elements are simply left open at the end.
class XmlReader {
 public:
  explicit XmlReader(std::string_view text, XmlReaderOptions options = {});
  // Reads the bytes of `source` (which must outlive the reader) through a
  // window of about `window_bytes`, refilled as the events move on; an event
  // larger than the window widens it. Offsets, events and errors are those of
  // the text in memory (decode_xml_text_bytes applied: a UTF-16 part is read
  // whole and decoded). Views handed out stay valid until the next call of
  // next(), and those at or after a pin until the pin is released.
  explicit XmlReader(XmlByteSource& source, XmlReaderOptions options = {}, std::size_t window_bytes = 256 * 1024);
  XmlReader(const XmlReader&) = delete;
  XmlReader& operator=(const XmlReader&) = delete;

  // Moves to the next event; false (with error() set) when the text is malformed.
  bool next();
  XmlEventKind kind() const { return kind_; }
  // Tag name for tags, the reference's name (without & and ;) for references,
  // the target of an instruction; empty otherwise.
  std::string_view name() const { return name_; }
  // Character data, CDATA content, comment text or instruction body.
  std::string_view content() const { return content_; }
  // The attributes of the current start or empty tag, malformed ones left out.
  const std::vector<XmlRawAttribute>& attributes() const { return attributes_; }
  // Byte offset at which the current event starts.
  std::size_t offset() const { return base_ + event_offset_; }
  // Byte offset just past the current event (where the next one starts).
  std::size_t end_offset() const { return base_ + pos_; }
  const XlsxError& error() const { return error_; }
  // The text in memory from window_offset() on: the whole text when reading
  // from memory, else the bytes read so far that are still held (at least
  // from the current event's start, or from the pin when there is one).
  std::string_view window() const { return text_; }
  std::size_t window_offset() const { return base_; }
  // Whether bytes past the window are still to come.
  bool more_to_come() const { return !at_end_; }
  // Reads more bytes into the window, keeping the current event and what is
  // pinned (views of them stay valid); false at the end of the bytes or on a
  // source error (then error() says why and the read ends).
  bool widen_window();
  // Keeps every byte from `offset` (at or after the window's start) on in
  // the window, with the views into them, until the pin is moved back; gives
  // the earlier pin (none: npos) to hand back to unpin.
  std::size_t pin(std::size_t offset);
  void unpin(std::size_t earlier);
  // Makes the next event start at `offset`, at or after end_offset() and
  // within the window: for a reader that took the markup in between apart
  // itself (balanced elements without namespace declarations). Nothing in
  // between is checked.
  void skip_to(std::size_t offset) {
    if (offset >= base_ + pos_ && offset <= base_ + text_.size()) pos_ = offset - base_;
  }

  // Namespace resolution (only with options.namespaces): valid for the current
  // start or empty tag and, for names in scope, afterwards until its end.
  XmlQualifiedName resolve_element_name(std::string_view qualified) const;
  // Unprefixed attribute names have no namespace, as XML namespaces say.
  XmlQualifiedName resolve_attribute_name(std::string_view qualified) const;

 private:
  bool fail(std::string_view what, std::size_t at);
  // A failure found at the end of the window: more bytes may mend it.
  bool fail_at_end(std::string_view what, std::size_t at);
  bool read_event();
  bool start_stream();
  // Moves the window on so that it holds the bytes from `keep_from` (in the
  // window) on and room after them, then fills it; `retire` keeps the old
  // window's memory for the views into it.
  bool refill(std::size_t keep_from, bool retire);
  std::string_view keep_binding(std::string_view text);
  bool read_markup();
  bool read_tag(bool end_tag);
  bool read_attributes(std::size_t& pos);
  bool read_text();
  void push_namespace_scope();
  void pop_namespace_scope();

  // Windows of a streamed read: the current one, earlier ones that pinned
  // views still point into, and free ones for reuse.
  struct Window {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
  };

  std::string_view text_;  // the window (the whole text when reading from memory)
  XmlReaderOptions options_;
  XmlByteSource* source_ = nullptr;
  bool at_end_ = true;  // no bytes past text_
  bool need_more_ = false;
  bool started_ = true;
  std::size_t base_ = 0;  // offset of text_[0] in the text
  std::size_t window_bytes_ = 0;
  std::size_t pin_ = static_cast<std::size_t>(-1);
  Window window_;
  std::vector<Window> retired_;
  std::vector<Window> spare_;
  std::string decoded_;  // a UTF-16 part, decoded whole
  std::deque<std::string> binding_texts_;  // namespace URIs and prefixes of a streamed read
  std::size_t pos_ = 0;
  XmlEventKind kind_ = XmlEventKind::End;
  std::string_view name_;
  std::string_view content_;
  std::size_t event_offset_ = 0;
  std::vector<XmlRawAttribute> attributes_;
  XlsxError error_;
  bool failed_ = false;
  // Namespace scope: bindings in order, and how many each open element added.
  std::vector<std::pair<std::string_view, std::string_view>> bindings_;
  std::vector<std::uint32_t> scope_sizes_;
  bool pop_scope_pending_ = false;
};

// Resolves the references of an attribute value and normalises it as XML 1.0
// does for CDATA attributes (TAB, LF, CR and CR LF become one space each;
// character references and the five predefined entities are replaced). When
// a reference is malformed or names another entity, or the value is not valid
// UTF-8, gives the raw value instead, invalid UTF-8 replaced by U+FFFD.
// Control characters XML does not allow are left out first.
std::string normalize_xml_attribute_value(std::string_view raw);

// A C0 control other than TAB, LF and CR: XML does not allow it, written or
// as a reference. The readers leave such characters out of the text and
// attribute values they hand on, keeping the rest.
inline bool is_forbidden_xml_control(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}
std::string without_forbidden_xml_controls(std::string_view text);
// How many such characters the readers of this thread have left out since it
// started: the difference over a part's reading is what that part lost.
std::uint64_t xml_controls_left_out();
void count_xml_controls_left_out(std::uint64_t count);
// The same normalisation, strict: none when the value is not valid UTF-8 or
// holds a reference that is malformed or names another entity.
std::optional<std::string> unescape_xml_attribute_value(std::string_view raw);

// The character of a reference name ("amp", "#65", "#x41"): a character
// reference to a character XML allows (not a C0 control other than TAB, LF
// and CR, not a surrogate, U+FFFE or U+FFFF, at most U+10FFFF; hexadecimal
// only after a lower-case x) or one of the five predefined entities.
std::optional<char32_t> resolve_xml_reference(std::string_view name);

}  // namespace tabloom::package

// The XML pull reader under every XML part: a tokenizer over UTF-8 text that
// hands out tags, character data, references and the rest one event at a time,
// with optional namespace resolution for the readers that need URIs.
#pragma once

#include <cstddef>
#include <cstdint>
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

// Tokenizes `text` (UTF-8, see decode_xml_text_bytes) without copying it. A
// document type declaration is refused (no entity is ever declared, expanded
// or fetched); malformed markup ends the read with an Xml error naming the
// byte offset. Tolerant where workbook files need it: end tags are not matched
// against start tags, a "&" that begins no reference is text, unclosed
// elements are simply left open at the end.
class XmlReader {
 public:
  explicit XmlReader(std::string_view text, XmlReaderOptions options = {});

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
  std::size_t offset() const { return event_offset_; }
  // Byte offset just past the current event (where the next one starts).
  std::size_t end_offset() const { return pos_; }
  const XlsxError& error() const { return error_; }
  // The whole text being read.
  std::string_view text() const { return text_; }
  // Makes the next event start at `offset`, at or after end_offset(): for a
  // reader that took the markup in between apart itself (balanced elements
  // without namespace declarations). Nothing in between is checked.
  void skip_to(std::size_t offset) {
    if (offset >= pos_ && offset <= text_.size()) pos_ = offset;
  }

  // Namespace resolution (only with options.namespaces): valid for the current
  // start or empty tag and, for names in scope, afterwards until its end.
  XmlQualifiedName resolve_element_name(std::string_view qualified) const;
  // Unprefixed attribute names have no namespace, as XML namespaces say.
  XmlQualifiedName resolve_attribute_name(std::string_view qualified) const;

 private:
  bool fail(std::string_view what, std::size_t at);
  bool read_markup();
  bool read_tag(bool end_tag);
  bool read_attributes(std::size_t& pos);
  bool read_text();
  void push_namespace_scope();
  void pop_namespace_scope();

  std::string_view text_;
  XmlReaderOptions options_;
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
std::string normalize_xml_attribute_value(std::string_view raw);
// The same normalisation, strict: none when the value is not valid UTF-8 or
// holds a reference that is malformed or names another entity.
std::optional<std::string> unescape_xml_attribute_value(std::string_view raw);

// The character of a reference name ("amp", "#65", "#x41"): a character
// reference to a valid code point (not 0, not a surrogate, at most U+10FFFF;
// hexadecimal only after a lower-case x) or one of the five predefined entities.
std::optional<char32_t> resolve_xml_reference(std::string_view name);

}  // namespace tabloom::package

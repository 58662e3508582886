// The element tree every XML part is read into: local names, attributes in
// order, child elements and the element's own text, with the accessors the
// readers ask by name. Large parts stream chosen elements to a handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "package/xlsx_error.h"
#include "package/xml/reader.h"

namespace tabloom::package {

struct XmlAttribute {
  std::string name;  // local name
  std::string value;  // normalised, references resolved
  bool operator==(const XmlAttribute&) const = default;
};

// Bounds of one parse. The defaults are the production limits; tests lower them.
struct XmlLimits {
  std::size_t max_depth = 256;             // elements open at the same time
  std::size_t max_elements = 1'000'000;    // elements held in the tree (the root not counted)
  std::size_t max_attributes = 10'000;     // attributes in one tag
  std::size_t max_text_bytes = 128u << 20; // the text of one element
};

class XmlChildrenNamed;

// What a reader of a streamed element must respect so that the parse fails
// exactly where building the element tree would.
struct XmlStreamBudget {
  const XmlLimits& limits;
  std::size_t depth = 0;  // elements open around the streamed one
  std::size_t held = 0;   // elements held in the tree; each element completed inside adds one
};

// Reads a streamed element straight from the pull reader: called with the
// reader at its start (or empty) tag, returns with the reader at its end tag
// or at the end of input. It keeps the tree's rules: text as
// append_xml_character_data, a depth check on each start tag, one count in
// `held` (checked against max_elements) per element completed inside it, the
// count given back when the streamed element ends.
using XmlRawHandler = std::function<XlsxResult<void>(XmlReader&, XmlStreamBudget&)>;

// One element. Copies, moves and destruction walk the tree without recursion,
// so a tree of any depth is safe to hold.
struct XmlElement {
  std::string name;  // local name: after the last ':' of the tag name
  std::vector<XmlAttribute> attributes;
  std::vector<XmlElement> children;
  std::string text;  // character data directly inside, concatenated, untrimmed

  XmlElement() = default;
  explicit XmlElement(std::string element_name) : name(std::move(element_name)) {}
  XmlElement(const XmlElement& other);
  XmlElement(XmlElement&&) noexcept = default;
  XmlElement& operator=(const XmlElement& other);
  XmlElement& operator=(XmlElement&& other) noexcept;
  ~XmlElement();

  // Takes each completed element whose name is streamed; an error ends the parse.
  using Handler = std::function<XlsxResult<void>(XmlElement)>;

  // The root element of `bytes` (any of the encodings decode_xml_text_bytes
  // knows), or an Xml error: malformed markup with its byte offset, a document
  // type declaration, "no root element", or a limit passed.
  static XlsxResult<XmlElement> parse(std::string_view bytes, const XmlLimits& limits = {});
  // As parse, but each completed element (not the root) named in `streamed` is
  // handed to `handler` and left out of the tree, so a worksheet's rows or the
  // shared strings' items are never all held.
  static XlsxResult<XmlElement> parse_with_limits(std::string_view bytes,
                                                  const std::vector<std::string_view>& streamed,
                                                  const Handler& handler,
                                                  const XmlLimits& limits = {});
  // As parse_with_limits, but each streamed element (not the root) is read by
  // `reader` from its start tag on, never built.
  static XlsxResult<XmlElement> parse_with_readers(std::string_view bytes,
                                                   const std::vector<std::string_view>& streamed,
                                                   const XmlRawHandler& reader, const XmlLimits& limits = {});
  // As parse_with_readers, reading the bytes from `source` through a window
  // of about `window_bytes` (see XmlReader): the part is never held whole.
  static XlsxResult<XmlElement> parse_stream_with_readers(XmlByteSource& source,
                                                          const std::vector<std::string_view>& streamed,
                                                          const XmlRawHandler& reader, const XmlLimits& limits = {},
                                                          std::size_t window_bytes = 256 * 1024);

  // The first attribute of that local name.
  std::optional<std::string_view> attr(std::string_view attr_name) const;
  // "1", "true", "on", "t" -> true; "0", "false", "off", "f" -> false (trimmed,
  // case-sensitive); anything else or no attribute -> none.
  std::optional<bool> attr_bool(std::string_view attr_name) const;
  bool attr_bool_or(std::string_view attr_name, bool fallback) const;
  // Trimmed, optional sign, ASCII digits only; none when malformed or out of range.
  std::optional<std::int64_t> attr_int(std::string_view attr_name) const;
  std::optional<std::uint32_t> attr_u32(std::string_view attr_name) const;
  // Trimmed decimal number with optional exponent; none when not finite.
  std::optional<double> attr_f64(std::string_view attr_name) const;

  const XmlElement* child(std::string_view child_name) const;
  XmlChildrenNamed children_named(std::string_view child_name) const;
  // One child() step per name; the element itself for an empty list.
  const XmlElement* child_path(std::initializer_list<std::string_view> path) const;
  const XmlElement* child_path(std::span<const std::string_view> path) const;
  // The "val" attribute of child(name).
  std::optional<std::string_view> child_val(std::string_view child_name) const;
  // The child of that name when it is the only one.
  const XmlElement* only_child(std::string_view child_name) const;
  // Whether every attribute (child) name is in the list.
  bool attrs_within(std::initializer_list<std::string_view> names) const;
  bool children_within(std::initializer_list<std::string_view> names) const;
  // Children plus, recursively, their descendants (counted without recursion).
  std::size_t descendant_count() const;

  bool operator==(const XmlElement& other) const;
};

// The children of one name, in document order, found as the range is walked.
class XmlChildrenNamed {
 public:
  class iterator {
   public:
    using value_type = XmlElement;
    using difference_type = std::ptrdiff_t;
    using reference = const XmlElement&;
    using pointer = const XmlElement*;
    using iterator_category = std::forward_iterator_tag;

    iterator() = default;
    iterator(const XmlElement* at, const XmlElement* end, std::string_view name)
        : at_(at), end_(end), name_(name) {
      skip();
    }
    const XmlElement& operator*() const { return *at_; }
    const XmlElement* operator->() const { return at_; }
    iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    iterator operator++(int) {
      iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const iterator& other) const { return at_ == other.at_; }

   private:
    void skip() {
      while (at_ != end_ && at_->name != name_) ++at_;
    }
    const XmlElement* at_ = nullptr;
    const XmlElement* end_ = nullptr;
    std::string_view name_;
  };

  XmlChildrenNamed(const std::vector<XmlElement>& children, std::string_view name)
      : begin_(children.data()), end_(children.data() + children.size()), name_(name) {}
  iterator begin() const { return iterator(begin_, end_, name_); }
  iterator end() const { return iterator(end_, end_, name_); }
  bool empty() const { return begin() == end(); }
  std::size_t count() const;

 private:
  const XmlElement* begin_;
  const XmlElement* end_;
  std::string_view name_;
};

// An element record from a tag as the reader gives it: the local name, and
// the attributes in order under their local names with values normalised,
// namespace declarations ("xmlns", "xmlns:...") dropped. No children, no text.
XmlElement element_from_start_tag(std::string_view tag_name, std::span<const XmlRawAttribute> attributes);

// For raw handlers: the element at the reader's start (or empty) tag with
// all it holds, built as the tree would build it (streamed elements inside
// it go to `reader`); the reader is left at its end tag or the end of input.
// Counts the element and its descendants in `budget.held`.
XlsxResult<XmlElement> read_xml_subtree(XmlReader& reader, XmlStreamBudget& budget,
                                        const std::vector<std::string_view>& streamed,
                                        const XmlRawHandler& raw);
// Appends the reader's Text, CData or Reference event to an element's text
// as the tree does: line ends of text as LF, control characters XML does not
// allow left out, references resolved (unknown ones and those to such
// characters kept as written), CDATA with invalid UTF-8 replaced; an Xml error for
// invalid UTF-8 in text or text longer than `max_text_bytes`.
XlsxResult<void> append_xml_character_data(std::string& text, const XmlReader& reader,
                                           std::size_t max_text_bytes);
// Whether an attribute name declares a namespace ("xmlns", "xmlns:..."): the
// tree leaves those out.
bool is_namespace_declaration(std::string_view name);
// The attribute value as the tree holds it (normalize_xml_attribute_value):
// the raw view when nothing changes, else the normalised text in `storage`.
std::string_view xml_attribute_value(std::string_view raw, std::string& storage);

}  // namespace tabloom::package

// The element tree: building it from the pull reader's events under the
// limits, streaming named elements, and the non-recursive copy and teardown.
#include "package/xml/element.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/unicode.h"
#include "package/xml/number.h"
#include "package/xml/utf8.h"

namespace tabloom::package {

namespace {

// Turns the pull reader's events into a tree of XmlElement values, and gives that tree its
// copying, teardown, comparison and lookups by name. The parse functions set up an XmlReader and
// run a TreeBuilder over it, which keeps the open elements on a stack: a start tag pushes one, and
// an end tag pops it into its parent, a handler or the root slot. At a streamed tag a raw handler
// takes over the reader itself and may call read_xml_subtree, which runs a second TreeBuilder on
// the same reader. The count of held elements passes through the XmlStreamBudget between the two,
// so one max_elements limit covers both.
std::string lossy_name(std::string_view qualified) { return utf8_lossy(xml_local_name(qualified)); }

// Appends character data, CR LF and lone CR read as LF.
// Line ends as LF, and control characters XML does not allow left out.
void append_normalized_line_ends(std::string& out, std::string_view text) {
  // `from` is the start of the run not yet copied. For "a", CR, LF, "b" the loop copies "a",
  // pushes one LF, steps over the LF of the pair and sets `from` to 3; the last append adds "b".
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\r' && !is_forbidden_xml_control(c)) continue;
    out.append(text.substr(from, i - from));
    if (c == '\r') {
      out.push_back('\n');
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      count_xml_controls_left_out(1);
    }
    from = i + 1;
  }
  out.append(text.substr(from));
}

void fill_from_tag(XmlElement& element, std::string_view tag_name, std::span<const XmlRawAttribute> attributes) {
  // Appends to the name, so the element must come in with an empty one.
  append_utf8_lossy(element.name, xml_local_name(tag_name));
  if (attributes.empty()) return;
  element.attributes.reserve(attributes.size());
  for (const XmlRawAttribute& a : attributes) {
    // Tested on the qualified name: once the prefix is cut, "xmlns:r" would be a plain "r" and
    // look like an ordinary attribute.
    if (is_namespace_declaration(a.name)) continue;
    element.attributes.push_back({lossy_name(a.name), normalize_xml_attribute_value(a.value)});
  }
}

XlsxResult<void> check_text_size(const std::string& text, std::size_t max_text_bytes) {
  if (text.size() > max_text_bytes) {
    return XlsxError::xml("an element's text is longer than " + std::to_string(max_text_bytes) + " bytes");
  }
  return {};
}

// Builds the element tree from the reader's events: the whole document, or
// (subtree mode) the one element at the reader's current tag. Streamed
// elements go to the handler when complete, or to the raw handler from their
// start tag on.
class TreeBuilder {
 public:
  // Keeps references to the list, the limits and the count, so all three must outlive the builder.
  TreeBuilder(const std::vector<std::string_view>& streamed, const XmlElement::Handler* handler,
              const XmlRawHandler* raw, const XmlLimits& limits, std::size_t base_depth, std::size_t& held)
      : streamed_(streamed), handler_(handler), raw_(raw), limits_(limits), base_depth_(base_depth), held_(held) {}

  XlsxResult<XmlElement> run(XmlReader& reader) {
    open_.reserve(32);
    for (;;) {
      if (!reader.next()) return reader.error();
      // The step comes before the End test because the End event itself completes the elements
      // still open, and that is what fills root_.
      YXO_XLSX_TRY(step(reader));
      if (reader.kind() == XmlEventKind::End) {
        if (!root_) return XlsxError::xml("no root element");
        return std::move(*root_);
      }
    }
  }

  // The reader already stands on the element's tag, so the loop handles the current event before
  // it advances. An empty tag is therefore finished in the first step, with the reader left where
  // it was.
  XlsxResult<XmlElement> run_subtree(XmlReader& reader) {
    subtree_ = true;
    for (;;) {
      YXO_XLSX_TRY(step(reader));
      if (root_ && open_.empty()) return std::move(*root_);
      if (!reader.next()) return reader.error();
    }
  }

 private:
  // Handles the reader's current event.
  XlsxResult<void> step(XmlReader& reader) {
    switch (reader.kind()) {
      case XmlEventKind::StartTag:
        // The stack does not hold the new element yet, so with a limit of 256 and no outer
        // elements the 256th nested start tag passes and the 257th fails. base_depth_ adds the
        // elements that surround a subtree.
        if (base_depth_ + open_.size() >= limits_.max_depth) return XlsxError::xml("XML nested too deeply");
        // Decided before the push: the raw handler reads through the end tag itself, so the
        // element must not be on the stack.
        if (is_raw_streamed(reader.name())) return read_raw(reader);
        fill_from_tag(open_.emplace_back(), reader.name(), reader.attributes());
        return {};
      case XmlEventKind::EmptyTag:
        if (is_raw_streamed(reader.name())) return read_raw(reader);
        fill_from_tag(open_.emplace_back(), reader.name(), reader.attributes());
        return pop_and_complete();
      case XmlEventKind::EndTag:
        if (!open_.empty()) return pop_and_complete();
        return {};
      case XmlEventKind::Text:
      case XmlEventKind::CData:
      case XmlEventKind::Reference:
        // Character data outside the root has no element to go to and is dropped.
        if (!open_.empty()) return append_xml_character_data(open_.back().text, reader, limits_.max_text_bytes);
        return {};
      case XmlEventKind::Comment:
      case XmlEventKind::Instruction:
        return {};
      // Closes what is still open from the inside out: with a, b and c open, c joins b, b joins a,
      // and a becomes the root.
      case XmlEventKind::End:
        while (!open_.empty()) YXO_XLSX_TRY(pop_and_complete());
        return {};
    }
    return {};
  }

  bool is_streamed(std::string_view name) const {
    return !streamed_.empty() && std::find(streamed_.begin(), streamed_.end(), name) != streamed_.end();
  }

  // A streamed element (never the root) the raw handler reads from its tag on.
  bool is_raw_streamed(std::string_view tag_name) const {
    // An empty stack means this tag is the root of the run. In subtree mode that also keeps a raw
    // handler that calls read_xml_subtree on its own element from being handed the same tag again
    // without end.
    if (!raw_ || open_.empty() || streamed_.empty()) return false;
    const std::string_view local = xml_local_name(tag_name);
    // A valid name is compared as a view, with no string built. An invalid one is compared in its
    // lossy form, the form the tree would store.
    if (find_invalid_utf8(local) == std::string_view::npos) return is_streamed(local);
    return is_streamed(utf8_lossy(local));
  }

  XlsxResult<void> read_raw(XmlReader& reader) {
    // The depth counts the elements around the streamed one, not the streamed one itself. The
    // count goes in as a copy and is stored back after the call, so whatever the handler adds or
    // gives back carries on into the rest of the parse.
    XmlStreamBudget budget{limits_, base_depth_ + open_.size(), held_};
    YXO_XLSX_TRY((*raw_)(reader, budget));
    held_ = budget.held;
    // The handler stopped at the end of input: the open elements complete.
    if (reader.kind() == XmlEventKind::End) return step(reader);
    return {};
  }

  // Counts first and compares after, so exactly max_elements elements are accepted and the next
  // one fails.
  XlsxResult<void> count_held() {
    ++held_;
    if (held_ > limits_.max_elements) {
      return XlsxError::xml("the part holds more than " + std::to_string(limits_.max_elements) + " elements");
    }
    return {};
  }

  // Completes the innermost open element: it becomes the root, goes to the
  // handler, or joins its parent's children.
  XlsxResult<void> pop_and_complete() {
    // A reference into open_, valid only until the pop, so each branch moves out what it needs
    // first.
    XmlElement& element = open_.back();
    if (open_.size() == 1) {
      // The root of a whole document is not counted. The root of a subtree is, because it lies
      // inside a larger document.
      if (subtree_) YXO_XLSX_TRY(count_held());
      // Only the first top-level element is kept; a later one would be dropped.
      if (!root_) root_.emplace(std::move(element));
      open_.pop_back();
      return {};
    }
    if (handler_ && is_streamed(element.name)) {
      // Must be taken before the move, which empties the children. These descendants were counted
      // as they joined their parents, while the streamed element itself never is: a row of 3 cells
      // with one value each gives back 6.
      const std::size_t below = element.descendant_count();
      XmlElement taken = std::move(element);
      open_.pop_back();
      YXO_XLSX_TRY((*handler_)(std::move(taken)));
      // Stops at zero, since the unsigned subtraction would otherwise wrap to a huge count and
      // trip the limit.
      held_ = held_ > below ? held_ - below : 0;
      return {};
    }
    YXO_XLSX_TRY(count_held());
    // The stack holds at least two elements here, as a size of 1 returned above, so the parent is
    // the entry just below the top.
    open_[open_.size() - 2].children.push_back(std::move(element));
    open_.pop_back();
    return {};
  }

  const std::vector<std::string_view>& streamed_;
  const XmlElement::Handler* handler_;
  const XmlRawHandler* raw_;
  const XmlLimits& limits_;
  std::size_t base_depth_;
  // Belongs to the caller: a local for a whole document, the budget's field for a subtree.
  std::size_t& held_;
  // The path from the root to the innermost open element; each entry's parent is the one before
  // it.
  std::vector<XmlElement> open_;
  std::optional<XmlElement> root_;
  bool subtree_ = false;
};

// Copies name, attributes and text; children are filled in by the caller.
XmlElement shallow_copy(const XmlElement& from) {
  // Fields are assigned one by one because the copy constructor would bring the children along and
  // re-enter copy_children, making the copy recursive.
  XmlElement to;
  to.name = from.name;
  to.attributes = from.attributes;
  to.text = from.text;
  return to;
}

// Gives `to` deep copies of the children of `from`, level by level.
void copy_children(const XmlElement& from, XmlElement& to) {
  // Each pair is a source element and its copy whose children are still missing.
  std::vector<std::pair<const XmlElement*, XmlElement*>> work{{&from, &to}};
  while (!work.empty()) {
    auto [src, dst] = work.back();
    work.pop_back();
    dst->children.reserve(src->children.size());
    for (const XmlElement& c : src->children) dst->children.push_back(shallow_copy(c));
    // A second loop, because the addresses queued here hold only once the destination vector has
    // all its children and will not grow again.
    for (std::size_t i = 0; i < src->children.size(); ++i) {
      if (!src->children[i].children.empty()) work.emplace_back(&src->children[i], &dst->children[i]);
    }
  }
}

// An absent attribute gives none, a blank one an empty view. The view points into the element's
// own string.
std::optional<std::string_view> trimmed_attr(const XmlElement& e, std::string_view name) {
  const auto value = e.attr(name);
  if (!value) return std::nullopt;
  return core::trim_white_space(*value);
}

bool name_in(std::string_view name, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

XmlElement element_from_start_tag(std::string_view tag_name, std::span<const XmlRawAttribute> attributes) {
  XmlElement element;
  fill_from_tag(element, tag_name, attributes);
  return element;
}

XmlElement::XmlElement(const XmlElement& other)
    : name(other.name), attributes(other.attributes), text(other.text) {
  copy_children(other, *this);
}

XmlElement& XmlElement::operator=(const XmlElement& other) {
  // The full copy is made before anything here changes, so `other` may be a descendant of this
  // element, and a copy that throws leaves this element as it was.
  if (this != &other) *this = XmlElement(other);
  return *this;
}

XmlElement& XmlElement::operator=(XmlElement&& other) noexcept {
  // `other` may live inside this element's children: take it out first.
  XmlElement taken(std::move(other));
  name = std::move(taken.name);
  attributes = std::move(taken.attributes);
  text = std::move(taken.text);
  // Swapped rather than overwritten, so the old children, and `other` if it was among them, live
  // until the function returns.
  children.swap(taken.children);
  return *this;  // the old children go with `taken`
}

namespace {
// How many ~XmlElement calls are active on this thread: shallow trees are torn
// down by ordinary recursion, deeper levels are flattened first.
thread_local int t_destroy_depth = 0;
constexpr int kRecursiveDestroyDepth = 32;
}  // namespace

XmlElement::~XmlElement() {
  if (children.empty()) return;
  // In a chain of 100 nested elements the outer 32 levels recurse, each raising the counter while
  // its children are destroyed. The next level finds the counter at 32 and flattens all that lies
  // below, which bounds the use of the machine stack.
  if (t_destroy_depth < kRecursiveDestroyDepth) {
    ++t_destroy_depth;
    children.clear();
    --t_destroy_depth;
    return;
  }
  // Flatten the subtree so that each destructor below sees no grandchildren.
  std::vector<XmlElement> pending;
  // Children without children of their own stay and die in place. The others are moved out,
  // leaving childless shells behind.
  for (XmlElement& c : children) {
    if (!c.children.empty()) pending.push_back(std::move(c));
  }
  while (!pending.empty()) {
    XmlElement e = std::move(pending.back());
    pending.pop_back();
    // Moves the deeper children out before `e` dies at the end of the pass, so its destructor
    // meets only childless elements.
    for (XmlElement& c : e.children) {
      if (!c.children.empty()) pending.push_back(std::move(c));
    }
  }
}

XlsxResult<XmlElement> XmlElement::parse(std::string_view bytes, const XmlLimits& limits) {
  static const std::vector<std::string_view> kNone;
  // Never called, since the list of streamed names is empty; it only fills the parameter.
  static const Handler kNever = [](XmlElement) -> XlsxResult<void> { return {}; };
  return parse_with_limits(bytes, kNone, kNever, limits);
}

namespace {
XlsxResult<XmlElement> parse_document(std::string_view bytes, const std::vector<std::string_view>& streamed,
                                      const XmlElement::Handler* handler, const XmlRawHandler* raw,
                                      const XmlLimits& limits) {
  // Declared before the reader because the decoded view may point into it and has to stay valid
  // for the whole run.
  std::string storage;
  XmlReader reader(decode_xml_text_bytes(bytes, storage), XmlReaderOptions{limits.max_attributes, false});
  std::size_t held = 0;
  return TreeBuilder(streamed, handler, raw, limits, 0, held).run(reader);
}
}  // namespace

XlsxResult<XmlElement> XmlElement::parse_with_limits(std::string_view bytes,
                                                     const std::vector<std::string_view>& streamed,
                                                     const Handler& handler, const XmlLimits& limits) {
  return parse_document(bytes, streamed, &handler, nullptr, limits);
}

XlsxResult<XmlElement> XmlElement::parse_with_readers(std::string_view bytes,
                                                      const std::vector<std::string_view>& streamed,
                                                      const XmlRawHandler& raw, const XmlLimits& limits) {
  return parse_document(bytes, streamed, nullptr, &raw, limits);
}

XlsxResult<XmlElement> XmlElement::parse_stream_with_readers(XmlByteSource& source,
                                                             const std::vector<std::string_view>& streamed,
                                                             const XmlRawHandler& raw, const XmlLimits& limits,
                                                             std::size_t window_bytes) {
  XmlReader reader(source, XmlReaderOptions{limits.max_attributes, false}, window_bytes);
  std::size_t held = 0;
  return TreeBuilder(streamed, nullptr, &raw, limits, 0, held).run(reader);
}

XlsxResult<XmlElement> read_xml_subtree(XmlReader& reader, XmlStreamBudget& budget,
                                        const std::vector<std::string_view>& streamed,
                                        const XmlRawHandler& raw) {
  // Passes budget.held by reference, so the elements counted here are seen by the calling handler.
  // A streamed name inside the subtree goes to `raw` in turn.
  return TreeBuilder(streamed, nullptr, &raw, budget.limits, budget.depth, budget.held).run_subtree(reader);
}

XlsxResult<void> append_xml_character_data(std::string& text, const XmlReader& reader,
                                           std::size_t max_text_bytes) {
  switch (reader.kind()) {
    case XmlEventKind::Text: {
      const std::string_view raw = reader.content();
      // The whole run is checked before any of it is appended, so a failure leaves `text`
      // untouched.
      const std::size_t bad = find_invalid_utf8(raw);
      if (bad != std::string_view::npos) {
        return XlsxError::xml("invalid UTF-8 in character data at byte " + std::to_string(reader.offset() + bad));
      }
      append_normalized_line_ends(text, raw);
      break;
    }
    case XmlEventKind::CData:
      append_utf8_lossy(text, without_forbidden_xml_controls(reader.content()));
      break;
    case XmlEventKind::Reference:
      if (const auto cp = resolve_xml_reference(reader.name())) {
        core::append_utf8(text, *cp);
      } else {
        // An unknown entity stays as written; it must still be valid UTF-8.
        const std::size_t bad = find_invalid_utf8(reader.name());
        if (bad != std::string_view::npos) {
          // The extra 1 steps over the ampersand, which the reference's name does not include.
          return XlsxError::xml("invalid UTF-8 in character data at byte " +
                                std::to_string(reader.offset() + 1 + bad));
        }
        text.push_back('&');
        text.append(reader.name());
        text.push_back(';');
      }
      break;
    default:
      return {};
  }
  // Measures the text gathered so far, not just this event: under a limit of 128 MiB, two runs of
  // 70 MiB pass the first time and fail the second.
  return check_text_size(text, max_text_bytes);
}

bool is_namespace_declaration(std::string_view name) {
  // starts_with ensures five characters and the size test comes first, so index 5 is read only
  // when it exists. "xmlnsfoo" is an ordinary attribute.
  return name.starts_with("xmlns") && (name.size() == 5 || name[5] == ':');
}

// The result views either `raw` or `storage`, so both must outlive it, and using `storage` for
// another value can invalidate an earlier result.
std::string_view xml_attribute_value(std::string_view raw, std::string& storage) {
  bool plain = true;
  for (char c : raw) {
    // Only an ampersand, a control character such as tab or line feed, or a non-ASCII byte sends
    // the value to the full routine. The casts matter where char is signed, as bytes from 0x80 up
    // would be negative.
    if (c == '&' || static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x80) {
      plain = false;
      break;
    }
  }
  if (plain) return raw;
  storage = normalize_xml_attribute_value(raw);
  return storage;
}

std::optional<std::string_view> XmlElement::attr(std::string_view attr_name) const {
  for (const XmlAttribute& a : attributes) {
    if (a.name == attr_name) return std::string_view(a.value);
  }
  return std::nullopt;
}

std::optional<bool> XmlElement::attr_bool(std::string_view attr_name) const {
  const auto v = attr(attr_name);
  return v ? parse_xml_bool(*v) : std::nullopt;
}

bool XmlElement::attr_bool_or(std::string_view attr_name, bool fallback) const {
  // The fallback also stands in for a value that is present but not a recognised boolean.
  return attr_bool(attr_name).value_or(fallback);
}

std::optional<std::int64_t> XmlElement::attr_int(std::string_view attr_name) const {
  const auto v = trimmed_attr(*this, attr_name);
  if (!v) return std::nullopt;
  return parse_xml_int(*v);
}

std::optional<std::uint32_t> XmlElement::attr_u32(std::string_view attr_name) const {
  const auto v = attr(attr_name);
  return v ? parse_xml_u32(*v) : std::nullopt;
}

std::optional<double> XmlElement::attr_f64(std::string_view attr_name) const {
  const auto v = trimmed_attr(*this, attr_name);
  if (!v) return std::nullopt;
  return parse_xml_f64(*v);
}

const XmlElement* XmlElement::child(std::string_view child_name) const {
  for (const XmlElement& c : children) {
    if (c.name == child_name) return &c;
  }
  return nullptr;
}

XmlChildrenNamed XmlElement::children_named(std::string_view child_name) const {
  // The range keeps pointers into `children` and a view of the name, so neither may change or go
  // away while it is in use.
  return XmlChildrenNamed(children, child_name);
}

const XmlElement* XmlElement::child_path(std::initializer_list<std::string_view> path) const {
  return child_path(std::span<const std::string_view>(path.begin(), path.size()));
}

const XmlElement* XmlElement::child_path(std::span<const std::string_view> path) const {
  const XmlElement* at = this;
  for (std::string_view step : path) {
    // Follows the first match at each step and never goes back: if the first "a" has no "b", the
    // path a, b gives null even when a second "a" has one.
    at = at->child(step);
    if (!at) return nullptr;
  }
  return at;
}

std::optional<std::string_view> XmlElement::child_val(std::string_view child_name) const {
  const XmlElement* c = child(child_name);
  return c ? c->attr("val") : std::nullopt;
}

const XmlElement* XmlElement::only_child(std::string_view child_name) const {
  const XmlElement* found = nullptr;
  for (const XmlElement& c : children) {
    if (c.name != child_name) continue;
    // A second match gives the same null as no match, so callers cannot tell the two apart.
    if (found) return nullptr;
    found = &c;
  }
  return found;
}

// True for an element without attributes, whatever the list; with an empty list, true only then.
bool XmlElement::attrs_within(std::initializer_list<std::string_view> names) const {
  return std::all_of(attributes.begin(), attributes.end(),
                     [&](const XmlAttribute& a) { return name_in(a.name, names); });
}

bool XmlElement::children_within(std::initializer_list<std::string_view> names) const {
  return std::all_of(children.begin(), children.end(),
                     [&](const XmlElement& c) { return name_in(c.name, names); });
}

std::size_t XmlElement::descendant_count() const {
  std::size_t count = 0;
  // An explicit stack, on the machine stack while it is small.
  constexpr std::size_t kInline = 64;
  const XmlElement* inline_stack[kInline];
  std::size_t inline_size = 0;
  std::vector<const XmlElement*> overflow;
  const XmlElement* e = this;
  for (;;) {
    count += e->children.size();
    for (const XmlElement& c : e->children) {
      // Leaves were counted with their parent's child count, so only elements with children need a
      // visit: three children, one of them with two, give 3 + 2 = 5.
      if (c.children.empty()) continue;
      if (inline_size < kInline) {
        inline_stack[inline_size++] = &c;
      } else {
        overflow.push_back(&c);
      }
    }
    if (!overflow.empty()) {
      e = overflow.back();
      overflow.pop_back();
    } else if (inline_size > 0) {
      e = inline_stack[--inline_size];
    } else {
      return count;
    }
  }
}

bool XmlElement::operator==(const XmlElement& other) const {
  std::vector<std::pair<const XmlElement*, const XmlElement*>> work{{this, &other}};
  while (!work.empty()) {
    auto [a, b] = work.back();
    work.pop_back();
    // Attributes are compared in order, so the same set in another order is unequal. The child
    // counts must match before the loop below indexes both vectors.
    if (a->name != b->name || a->attributes != b->attributes || a->text != b->text ||
        a->children.size() != b->children.size()) {
      return false;
    }
    for (std::size_t i = 0; i < a->children.size(); ++i) work.emplace_back(&a->children[i], &b->children[i]);
  }
  return true;
}

std::size_t XmlChildrenNamed::count() const {
  std::size_t n = 0;
  // Walks the children anew on each call; nothing is cached.
  for (auto it = begin(); it != end(); ++it) ++n;
  return n;
}

}  // namespace tabloom::package

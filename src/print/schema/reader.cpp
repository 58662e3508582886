// One forward pass over XML events into the Print Schema model. The pull
// reader tokenizes; this file keeps the namespace scopes, checks that tags
// match, and runs the stacks that decide where each element lands.
#include "print/schema/reader.h"

#include <charconv>
#include <limits>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "package/xml/reader.h"

namespace tabloom::print {

// Turns Print Schema XML into a ticket or capabilities document in a single pass, or into an error
// with a kind and, for schema faults, a position. SchemaReader::run pulls events, read_tag
// resolves names against the bindings in scope, on_start opens a node on the stacks, take_text
// gathers the text of a Value, and on_end closes the node and appends it to its parent. Finished
// values wait in a single slot until the enclosing element's end tag takes them. The first error
// ends the read, so the stacks need no repair after a failure.
std::string DocumentReadError::text() const {
  switch (kind) {
    case Kind::InvalidXml:
      return "Invalid xml";
    case Kind::InvalidSchema:
      return "Invalid print schema: (at " + std::to_string(position.line + 1) + ":" +
             std::to_string(position.column + 1) + ") " + message;
    case Kind::WrongDocumentType:
      return "Wrong document type: expected " + std::string(document_kind_text(expected)) + " but found " +
             std::string(document_kind_text(found));
  }
  return {};
}

namespace {

using Bindings = std::vector<std::pair<std::string, std::string>>;

// A Value whose end tag has not come yet. Its text grows piece by piece, while the start position
// serves error messages and the copied bindings resolve a QName in the text.
struct RawValue {
  std::string text;
  QName value_type;
  SourcePosition position;
  Bindings namespaces;
};

// Elements that nest have stacks: a start tag pushes an empty list, children append to the top
// one, and the end tag pops it into the finished node. The pushes in on_start and the pops in
// on_end must stay paired for each element, or children land in the wrong parent.
struct ReaderState {
  std::uint64_t depth = 0;
  // The root's start tag fills either this list or the next, never both, and that tells on_end
  // whether a ParameterDef or a ParameterInit is allowed.
  std::optional<std::vector<ParameterDef>> capabilities_parameter_defs;
  std::optional<std::vector<ParameterInit>> ticket_parameter_inits;
  std::vector<QName> feature_names;
  std::vector<std::vector<Feature>> feature_lists;
  std::vector<std::vector<Option>> option_lists;
  std::vector<QName> property_names;
  std::vector<std::vector<Property>> property_lists;
  std::vector<std::optional<QName>> scored_property_names;
  std::vector<std::vector<ScoredProperty>> scored_property_lists;
  std::optional<QName> option_name;
  std::optional<QName> parameter_ref_name;
  std::optional<QName> parameter_def_name;
  std::optional<QName> parameter_init_name;
  std::optional<RawValue> open_value;
  // The last converted Value, waiting for the end of the ParameterInit, ScoredProperty or Property
  // that takes it and empties the slot.
  std::optional<SchemaValue> pending_value;
};

struct Attribute {
  std::optional<std::string> uri;
  std::string local;
  std::string value;
};

struct Tag {
  std::optional<std::string> uri;
  std::optional<std::string> prefix;
  std::string local;
  std::vector<Attribute> attributes;
};

// A binding list searched from its end (innermost first).
const std::string* lookup(const Bindings& b, std::string_view prefix) {
  for (auto it = b.rbegin(); it != b.rend(); ++it) {
    if (it->first == prefix) return &it->second;
  }
  return nullptr;
}

// Splits at the first colon, so "psk:ISOA4" gives the prefix psk and the local name ISOA4. An
// undeclared prefix is no error here: the name keeps its prefix and has no namespace. Text without
// a colon does not pick up the default namespace.
QName resolve_qname(std::string_view text, const Bindings& bindings) {
  QName q;
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    q.local_name = std::string(text);
    return q;
  }
  q.prefix = std::string(text.substr(0, colon));
  q.local_name = std::string(text.substr(colon + 1));
  if (const std::string* uri = lookup(bindings, *q.prefix); uri != nullptr && !uri->empty()) q.namespace_uri = *uri;
  return q;
}

// Accepts an optional sign and decimal digits, nothing else: "+5" and "007" are read, while "",
// "-" and " 5" give none.
std::optional<std::int32_t> parse_int32(std::string_view t) {
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return std::nullopt;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::int64_t v = 0;
  for (char c : t) {
    v = v * 10 + (c - '0');
    // Stopping just above 2147483648 keeps the 64-bit sum from overflowing however many digits
    // follow. That value itself has to pass here because -2147483648 is valid; without the minus
    // sign the range check below refuses it.
    if (v > std::int64_t{1} << 31) return std::nullopt;
  }
  if (negative) v = -v;
  if (v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(v);
}

bool is_white(std::string_view t) {
  for (char c : t) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// Character data with XML's line-end rule: CR LF and a lone CR become LF.
void append_text(std::string& out, std::string_view t) {
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] != '\r') {
      out.push_back(t[i]);
    } else if (i + 1 >= t.size() || t[i + 1] != '\n') {
      out.push_back('\n');
    }
  }
}

// Reads one document: the state is never reset, so each text needs a reader of its own, and the
// text has to outlive it because only views are kept.
class SchemaReader {
 public:
  explicit SchemaReader(std::string_view text) : text_(text), xml_(text) {}

  SchemaResult<PrintSchemaDocument> run();

 private:
  DocumentReadError invalid_xml(std::string what) const {
    DocumentReadError e;
    e.kind = DocumentReadError::Kind::InvalidXml;
    e.xml_error = std::move(what);
    return e;
  }
  DocumentReadError schema_error(SourcePosition at, std::string message) const {
    DocumentReadError e;
    e.kind = DocumentReadError::Kind::InvalidSchema;
    e.position = at;
    e.message = std::move(message);
    return e;
  }
  SourcePosition position_of(std::size_t offset);
  std::optional<DocumentReadError> read_tag(Tag& tag);
  std::optional<DocumentReadError> on_start(const Tag& tag, SourcePosition at);
  std::optional<DocumentReadError> on_end(const Tag& tag, SourcePosition at, std::optional<PrintSchemaDocument>& done);
  std::optional<DocumentReadError> take_text(std::string_view t, bool whitespace);

  // Only an unprefixed name attribute counts. Its value is resolved in the current bindings, so
  // read_tag must have added the tag's own declarations first.
  std::optional<QName> name_attribute(const Tag& tag) const {
    for (const Attribute& a : tag.attributes) {
      if (a.local == "name" && !a.uri) return resolve_qname(a.value, bindings_);
    }
    return std::nullopt;
  }

  std::string_view text_;
  package::XmlReader xml_;
  ReaderState s_;
  Bindings bindings_{{"xml", "http://www.w3.org/XML/1998/namespace"}};
  // For each open element, how many bindings its start tag added; that many are removed again at
  // its end.
  std::vector<std::size_t> scope_sizes_;
  std::vector<std::string> open_names_;
  std::size_t elements_ = 0;
  std::size_t text_bytes_ = 0;
  // Position tracking: the line and column at `pos_offset_`.
  std::size_t pos_offset_ = 0;
  SourcePosition pos_;
};

// Moves a cursor forward from the last call, so the whole document is scanned only once, and
// offsets must not go backwards. Lines and columns count from zero, and UTF-8 continuation bytes
// are skipped: a two-byte letter advances the column by one.
SourcePosition SchemaReader::position_of(std::size_t offset) {
  while (pos_offset_ < offset && pos_offset_ < text_.size()) {
    const auto c = static_cast<unsigned char>(text_[pos_offset_]);
    if (c == '\n') {
      ++pos_.line;
      pos_.column = 0;
    } else if ((c & 0xC0) != 0x80) {
      ++pos_.column;
    }
    ++pos_offset_;
  }
  return pos_;
}

// Works in two rounds, declarations first and names second, because a prefix may be used in the
// tag before the attribute that declares it. The bindings it adds stay until run() removes them
// after on_end.
std::optional<DocumentReadError> SchemaReader::read_tag(Tag& tag) {
  const std::size_t scope = bindings_.size();
  std::vector<std::pair<std::string, std::string>> plain;
  for (const package::XmlRawAttribute& raw : xml_.attributes()) {
    std::optional<std::string> value = package::unescape_xml_attribute_value(raw.value);
    if (!value) return invalid_xml("a malformed attribute value");
    if (raw.name == "xmlns") {
      bindings_.emplace_back("", *value);
    } else if (raw.name.starts_with("xmlns:")) {
      if (value->empty()) return invalid_xml("an empty namespace declaration");
      bindings_.emplace_back(std::string(raw.name.substr(6)), *value);
    } else {
      plain.emplace_back(std::string(raw.name), std::move(*value));
    }
  }
  scope_sizes_.push_back(bindings_.size() - scope);
  const std::string_view name = xml_.name();
  const std::size_t colon = name.find(':');
  if (colon == std::string_view::npos) {
    tag.local = std::string(name);
    // An empty default namespace, as in xmlns="", takes the element out of any namespace, the same
    // as having no declaration.
    if (const std::string* def = lookup(bindings_, ""); def != nullptr && !def->empty()) tag.uri = *def;
  } else {
    tag.prefix = std::string(name.substr(0, colon));
    tag.local = std::string(name.substr(colon + 1));
    const std::string* uri = lookup(bindings_, *tag.prefix);
    if (uri == nullptr) return invalid_xml("an undeclared prefix");
    tag.uri = *uri;
  }
  for (auto& [qualified, value] : plain) {
    Attribute a;
    const std::size_t c = qualified.find(':');
    if (c == std::string::npos) {
      // An unprefixed attribute has no namespace, even where a default one is in force.
      a.local = qualified;
    } else {
      const std::string* uri = lookup(bindings_, qualified.substr(0, c));
      if (uri == nullptr) return invalid_xml("an undeclared prefix");
      a.uri = *uri;
      a.local = qualified.substr(c + 1);
    }
    a.value = std::move(value);
    tag.attributes.push_back(std::move(a));
  }
  return std::nullopt;
}

std::optional<DocumentReadError> SchemaReader::take_text(std::string_view t, bool whitespace) {
  // Text outside a typed Value carries no data and is ignored.
  if (!s_.open_value) return std::nullopt;
  std::string& out = s_.open_value->text;
  const std::size_t before = out.size();
  if (whitespace) {
    // A run of nothing but white space counts as one space, however long it is.
    out.push_back(' ');
  } else {
    append_text(out, t);
  }
  text_bytes_ += out.size() - before;
  // One limit holds for a single Value and four times as much for all Values together. Both count
  // the bytes stored, after line ends and blank runs have been folded.
  if (out.size() > kSchemaMaxTextBytes || text_bytes_ > 4 * kSchemaMaxTextBytes) {
    return schema_error(s_.open_value->position,
                        "Value text is longer than " + std::to_string(kSchemaMaxTextBytes) + " bytes");
  }
  return std::nullopt;
}

std::optional<DocumentReadError> SchemaReader::on_start(const Tag& tag, SourcePosition at) {
  // Depth and element count come before the namespace test, so elements of other namespaces use up
  // the limits too.
  ++s_.depth;
  if (s_.depth > kSchemaMaxDepth) {
    return schema_error(at, "Elements are nested deeper than " + std::to_string(kSchemaMaxDepth) + " levels");
  }
  if (++elements_ > kSchemaMaxElements) {
    return schema_error(at, "The document has more than " + std::to_string(kSchemaMaxElements) + " elements");
  }
  // An element of another namespace is passed over, but its children are not: a Print Schema
  // element inside it is handled as if it stood directly in the parent.
  if (!tag.uri || *tag.uri != kPsfNamespace) return std::nullopt;
  const std::string& l = tag.local;
  if (l == "PrintCapabilities" || l == "PrintTicket") {
    // Refusing a nested root ensures that the bottom lists belong to the one document being read.
    if (s_.depth > 1) return schema_error(at, l + " should be root element");
    s_.feature_lists.emplace_back();
    s_.property_lists.emplace_back();
    if (l == "PrintCapabilities") {
      s_.capabilities_parameter_defs.emplace();
    } else {
      s_.ticket_parameter_inits.emplace();
    }
  } else if (l == "ParameterDef") {
    s_.parameter_def_name = name_attribute(tag);
    s_.property_lists.emplace_back();
  } else if (l == "ParameterInit") {
    s_.parameter_init_name = name_attribute(tag);
  } else if (l == "Feature") {
    std::optional<QName> name = name_attribute(tag);
    if (!name) return schema_error(at, "Feature name not found");
    s_.feature_names.push_back(std::move(*name));
    s_.feature_lists.emplace_back();
    s_.property_lists.emplace_back();
    s_.option_lists.emplace_back();
  } else if (l == "Option") {
    s_.option_name = name_attribute(tag);
    s_.property_lists.emplace_back();
    s_.scored_property_lists.emplace_back();
  } else if (l == "ParameterRef") {
    s_.parameter_ref_name = name_attribute(tag);
  } else if (l == "ScoredProperty") {
    s_.scored_property_names.push_back(name_attribute(tag));
    s_.property_lists.emplace_back();
    s_.scored_property_lists.emplace_back();
    // Clears a value or reference left over from before this element, which would otherwise be
    // attached to it.
    s_.pending_value.reset();
    s_.parameter_ref_name.reset();
  } else if (l == "Property") {
    std::optional<QName> name = name_attribute(tag);
    if (!name) return schema_error(at, "Property name not found");
    s_.property_names.push_back(std::move(*name));
    s_.property_lists.emplace_back();
    s_.pending_value.reset();
  } else if (l == "Value") {
    for (const Attribute& a : tag.attributes) {
      // Without an xsi:type attribute nothing is opened: the text is dropped and no value results.
      if (a.local == "type" && a.uri && *a.uri == kXsiNamespace) {
        s_.open_value = RawValue{{}, resolve_qname(a.value, bindings_), at, bindings_};
        break;
      }
    }
  } else {
    std::string shown = "{" + *tag.uri + "}";
    if (tag.prefix) shown += *tag.prefix + ":";
    shown += l;
    return schema_error(at, "Invalid element: " + shown);
  }
  return std::nullopt;
}

template <class T>
T pop(std::vector<T>& stack) {
  T top = std::move(stack.back());
  stack.pop_back();
  return top;
}

// Takes the node's parts off the stacks first and checks afterwards whether it may stand here.
// Only the end of the root fills `done`. A ParameterRef needs no branch, since the ScoredProperty
// around it collects the name.
std::optional<DocumentReadError> SchemaReader::on_end(const Tag& tag, SourcePosition at,
                                                      std::optional<PrintSchemaDocument>& done) {
  --s_.depth;
  if (!tag.uri || *tag.uri != kPsfNamespace) return std::nullopt;
  const std::string& l = tag.local;
  if (l == "PrintCapabilities" || l == "PrintTicket") {
    // A root opened deeper was refused at its start, so the lists are the root's.
    std::vector<Feature> features = pop(s_.feature_lists);
    std::vector<Property> properties = pop(s_.property_lists);
    if (l == "PrintCapabilities") {
      done = PrintCapabilitiesDocument{std::move(properties), std::move(*s_.capabilities_parameter_defs),
                                       std::move(features)};
    } else {
      done = PrintTicketDocument{std::move(properties), std::move(*s_.ticket_parameter_inits), std::move(features)};
    }
  } else if (l == "ParameterDef") {
    std::optional<QName> name = std::exchange(s_.parameter_def_name, std::nullopt);
    std::vector<Property> properties = pop(s_.property_lists);
    // The list exists only under a PrintCapabilities root, so a ParameterDef in a ticket is
    // refused here.
    if (!s_.capabilities_parameter_defs) return schema_error(at, "ParameterDef cannot be here");
    if (!name) return schema_error(at, "ParameterDef name not found");
    s_.capabilities_parameter_defs->push_back({std::move(*name), std::move(properties)});
  } else if (l == "ParameterInit") {
    std::optional<QName> name = std::exchange(s_.parameter_init_name, std::nullopt);
    std::optional<SchemaValue> value = std::exchange(s_.pending_value, std::nullopt);
    // Unlike a Property or ScoredProperty, which may go without, an initialiser must have a value.
    if (!value) return schema_error(at, "ParameterInit value not found");
    if (!s_.ticket_parameter_inits) return schema_error(at, "ParameterInit cannot be here");
    if (!name) return schema_error(at, "ParameterInit name not found");
    s_.ticket_parameter_inits->push_back({std::move(*name), std::move(*value)});
  } else if (l == "Feature") {
    QName name = pop(s_.feature_names);
    std::vector<Feature> subs = pop(s_.feature_lists);
    std::vector<Property> properties = pop(s_.property_lists);
    std::vector<Option> options = pop(s_.option_lists);
    // The feature's own list of sub-features is already popped, so the top now belongs to the
    // parent feature or the root. An empty stack means that no root is open.
    if (s_.feature_lists.empty()) return schema_error(at, "Feature cannot be here");
    s_.feature_lists.back().push_back({std::move(name), std::move(options), std::move(properties), std::move(subs)});
  } else if (l == "Option") {
    std::optional<QName> name = std::exchange(s_.option_name, std::nullopt);
    std::vector<Property> properties = pop(s_.property_lists);
    std::vector<ScoredProperty> scored = pop(s_.scored_property_lists);
    // Only a Feature pushes an option list, so an Option placed directly under the root finds the
    // stack empty.
    if (s_.option_lists.empty()) return schema_error(at, "Option cannot be here");
    s_.option_lists.back().push_back({std::move(name), std::move(scored), std::move(properties)});
  } else if (l == "ScoredProperty") {
    std::optional<QName> name = pop(s_.scored_property_names);
    std::vector<Property> properties = pop(s_.property_lists);
    std::vector<ScoredProperty> nested = pop(s_.scored_property_lists);
    // After its own list is popped, one must remain from an Option or an outer ScoredProperty.
    if (s_.scored_property_lists.empty()) return schema_error(at, "ScoredProperty cannot be here");
    std::optional<ParameterRef> ref;
    if (std::optional<QName> r = std::exchange(s_.parameter_ref_name, std::nullopt)) ref = ParameterRef{std::move(*r)};
    s_.scored_property_lists.back().push_back({std::move(name), std::move(ref),
                                               std::exchange(s_.pending_value, std::nullopt), std::move(nested),
                                               std::move(properties)});
  } else if (l == "Property") {
    QName name = pop(s_.property_names);
    std::vector<Property> nested = pop(s_.property_lists);
    if (s_.property_lists.empty()) return schema_error(at, "Property cannot be here");
    s_.property_lists.back().push_back(
        {std::move(name), std::exchange(s_.pending_value, std::nullopt), std::move(nested)});
  } else if (l == "Value") {
    std::optional<RawValue> raw = std::exchange(s_.open_value, std::nullopt);
    // The Value had no type, so there is nothing to convert.
    if (!raw) return std::nullopt;
    const QName& type = raw->value_type;
    // The type is compared by namespace and local name, so any prefix bound to the XML Schema
    // namespace works. Types other than string, integer and QName are kept as their text together
    // with the type's name.
    if (type.namespace_uri && *type.namespace_uri == kXsdNamespace && type.local_name == "string") {
      s_.pending_value = SchemaValue::string(std::move(raw->text));
    } else if (type.namespace_uri && *type.namespace_uri == kXsdNamespace && type.local_name == "integer") {
      const std::optional<std::int32_t> n = parse_int32(raw->text);
      // Reported at the start of the Value rather than at its end tag.
      if (!n) return schema_error(raw->position, "Invalid integer");
      s_.pending_value = SchemaValue::integer(*n);
    } else if (type.namespace_uri && *type.namespace_uri == kXsdNamespace && type.local_name == "QName") {
      s_.pending_value = SchemaValue::qname(resolve_qname(raw->text, raw->namespaces));
    } else {
      s_.pending_value = SchemaValue{OtherValue{std::move(raw->value_type), std::move(raw->text)}};
    }
  }
  return std::nullopt;
}

// Drives the read event by event until the root closes or something fails. Checking the encoding
// first means that a bad byte anywhere, even after the root, refuses the whole text.
SchemaResult<PrintSchemaDocument> SchemaReader::run() {
  if (!core::is_valid_utf8(text_)) return invalid_xml("text that is not UTF-8");
  std::optional<PrintSchemaDocument> done;
  while (true) {
    if (!xml_.next()) return invalid_xml(xml_.error().text);
    const SourcePosition at = position_of(xml_.offset());
    switch (xml_.kind()) {
      case package::XmlEventKind::End:
        if (!open_names_.empty()) return invalid_xml("the document ends inside an element");
        // Reached when the text holds no element at all, or when the outermost one was not a Print
        // Schema root.
        return schema_error(at, "No valid root element found");
      case package::XmlEventKind::Instruction:
      case package::XmlEventKind::Comment:
        break;
      case package::XmlEventKind::Text:
        if (open_names_.empty() && !is_white(xml_.content())) return invalid_xml("text outside the root element");
        if (auto e = take_text(xml_.content(), is_white(xml_.content()))) return std::move(*e);
        break;
      case package::XmlEventKind::CData:
        if (open_names_.empty()) return invalid_xml("character data outside the root element");
        if (auto e = take_text(xml_.content(), false)) return std::move(*e);
        break;
      case package::XmlEventKind::Reference: {
        const std::optional<char32_t> c = package::resolve_xml_reference(xml_.name());
        if (!c) return invalid_xml("an unknown reference");
        if (open_names_.empty()) return invalid_xml("a reference outside the root element");
        std::string one;
        core::append_utf8(one, *c);
        // Passed as not being white space, so a tab written as a reference stays a tab instead of
        // turning into a space.
        if (auto e = take_text(one, false)) return std::move(*e);
        break;
      }
      case package::XmlEventKind::StartTag:
      case package::XmlEventKind::EmptyTag: {
        const bool empty = xml_.kind() == package::XmlEventKind::EmptyTag;
        Tag tag;
        if (auto e = read_tag(tag)) return std::move(*e);
        open_names_.emplace_back(xml_.name());
        if (auto e = on_start(tag, at)) return std::move(*e);
        // An empty tag gets no end event, so its end is handled at once with the same tag and
        // position. <psf:PrintTicket/> thus yields a complete, empty document.
        if (empty) {
          open_names_.pop_back();
          if (auto e = on_end(tag, at, done)) return std::move(*e);
          bindings_.resize(bindings_.size() - pop(scope_sizes_));
          if (done) return std::move(*done);
        }
        break;
      }
      case package::XmlEventKind::EndTag: {
        // Tags are matched by the name as written, prefix included; another prefix for the same
        // namespace does not close the element.
        if (open_names_.empty() || open_names_.back() != xml_.name()) return invalid_xml("mismatched end tag");
        open_names_.pop_back();
        Tag tag;
        const std::string_view name = xml_.name();
        const std::size_t colon = name.find(':');
        const std::string prefix = colon == std::string_view::npos ? "" : std::string(name.substr(0, colon));
        tag.local = std::string(colon == std::string_view::npos ? name : name.substr(colon + 1));
        if (const std::string* uri = lookup(bindings_, prefix); uri != nullptr && !uri->empty()) tag.uri = *uri;
        // The element's own bindings are removed only after this, because its end tag may use a
        // prefix that its start tag declared.
        if (auto e = on_end(tag, at, done)) return std::move(*e);
        bindings_.resize(bindings_.size() - pop(scope_sizes_));
        // The read stops at the end of the root, and events after it are not fetched.
        if (done) return std::move(*done);
        break;
      }
    }
  }
}

}  // namespace

SchemaResult<PrintSchemaDocument> read_ticket_document(std::string_view bytes) {
  std::string storage;
  // The reader keeps only views of the decoded text, so `storage` has to live until run() returns.
  // The document it returns owns its strings.
  return SchemaReader(package::decode_xml_text_bytes(bytes, storage)).run();
}

SchemaResult<PrintTicketDocument> read_print_ticket_document(std::string_view text) {
  SchemaResult<PrintSchemaDocument> doc = read_ticket_document(text);
  if (!doc.ok()) return std::move(doc).take_error();
  // The variant has just two alternatives, so a document that is not a ticket must be a
  // capabilities document, and the error can name it without another check.
  if (auto* t = std::get_if<PrintTicketDocument>(&*doc)) return std::move(*t);
  DocumentReadError e;
  e.kind = DocumentReadError::Kind::WrongDocumentType;
  e.expected = DocumentKind::PrintTicket;
  e.found = DocumentKind::PrintCapabilities;
  return e;
}

SchemaResult<PrintCapabilitiesDocument> read_print_capabilities(std::string text) {
  SchemaResult<PrintSchemaDocument> doc = read_ticket_document(text);
  if (!doc.ok()) return std::move(doc).take_error();
  if (auto* c = std::get_if<PrintCapabilitiesDocument>(&*doc)) return std::move(*c);
  DocumentReadError e;
  e.kind = DocumentReadError::Kind::WrongDocumentType;
  e.expected = DocumentKind::PrintCapabilities;
  e.found = DocumentKind::PrintTicket;
  return e;
}

}  // namespace tabloom::print

// The ticket tree over the XML pull reader with namespace scopes.
#include "print/ticket_xml.h"

#include <charconv>

#include "package/xml/reader.h"
#include "print/schema/model.h"
#include "print/schema/reader.h"

namespace tabloom::print {

// Turns ticket XML into a tree of TicketNode and answers questions about it. read_ticket_tree
// keeps a stack of open elements while it pulls events, and stores resolved namespaces in the
// nodes, so the lookups afterwards compare namespaces and never depend on the prefixes a driver
// chose. The finders return pointers into the tree, which stay good only as long as its root is
// kept.
core::Result<std::unique_ptr<TicketNode>> read_ticket_tree(std::string_view bytes) {
  // The decoded text may live in here, so it has to outlast the reader.
  std::string storage;
  const std::string_view text = package::decode_xml_text_bytes(bytes, storage);
  package::XmlReader xml(text, package::XmlReaderOptions{.namespaces = true});
  std::unique_ptr<TicketNode> root;
  // Plain pointers are enough: each node sits in its own allocation, so a growing children vector
  // does not move it.
  std::vector<TicketNode*> open;
  std::size_t elements = 0;
  while (true) {
    if (!xml.next()) return core::make_error("the ticket is not well-formed XML: " + xml.error().text);
    const package::XmlEventKind kind = xml.kind();
    if (kind == package::XmlEventKind::End) break;
    if (kind == package::XmlEventKind::StartTag || kind == package::XmlEventKind::EmptyTag) {
      // A root exists but nothing is open, so this tag would start a second root.
      if (root && open.empty()) return core::make_error("the ticket has more than one root element");
      // Empty tags count towards both limits too. The depth is tested before the push, so exactly
      // kSchemaMaxDepth nested elements are still accepted.
      if (++elements > kSchemaMaxElements || open.size() >= kSchemaMaxDepth) {
        return core::make_error("the ticket is too large or too deeply nested");
      }
      auto node = std::make_unique<TicketNode>();
      const package::XmlQualifiedName n = xml.resolve_element_name(xml.name());
      node->uri = std::string(n.uri);
      node->local = std::string(n.local);
      for (const package::XmlRawAttribute& a : xml.attributes()) {
        // Matches the unprefixed attribute alone; one such as "x:name" is passed over.
        if (a.name != "name") continue;
        node->name = package::normalize_xml_attribute_value(a.value);
        // Resolved now, while the prefix bindings in force at this tag are known. A name without a
        // colon is left unresolved, as the lookup would give it the default namespace, which
        // belongs to elements.
        if (node->name.find(':') != std::string::npos) {
          node->name_uri = std::string(xml.resolve_element_name(node->name).uri);
        }
        break;
      }
      TicketNode* raw = node.get();
      if (open.empty()) {
        root = std::move(node);
      } else {
        open.back()->children.push_back(std::move(node));
      }
      // An empty tag has no end tag to pop it, so it is never pushed.
      if (kind == package::XmlEventKind::StartTag) open.push_back(raw);
    } else if (kind == package::XmlEventKind::EndTag) {
      if (open.empty()) return core::make_error("the ticket is not well-formed XML: a stray end tag");
      open.pop_back();
    } else if (!open.empty() && (kind == package::XmlEventKind::Text || kind == package::XmlEventKind::CData)) {
      open.back()->text += xml.content();
    } else if (!open.empty() && kind == package::XmlEventKind::Reference) {
      // A character below 0x80 is a single byte in UTF-8 and can be appended directly: a reference
      // to code 56 adds the digit 8.
      if (const std::optional<char32_t> c = package::resolve_xml_reference(xml.name())) {
        if (*c < 0x80) open.back()->text.push_back(static_cast<char>(*c));
      }
    }
  }
  if (!root) return core::make_error("the ticket has no root element");
  // The input can run out with elements still open, and a partial tree must not be returned.
  if (!open.empty()) return core::make_error("the ticket is not well-formed XML: it ends inside an element");
  return root;
}

bool is_psf(const TicketNode& n, std::string_view local) { return n.uri == kPsfNamespace && n.local == local; }

// The prefix itself is ignored and only its binding counts, so "a:Copies" matches "Copies" when a
// is bound to the keywords namespace.
bool has_keyword_name(const TicketNode& n, std::string_view keyword) {
  const std::size_t colon = n.name.find(':');
  return colon != std::string::npos && n.name_uri == kPskNamespace &&
         std::string_view(n.name).substr(colon + 1) == keyword;
}

// Looks at direct children only, so a feature nested in another is not found.
const TicketNode* find_feature(const TicketNode& root, std::string_view keyword) {
  for (const auto& c : root.children) {
    if (is_psf(*c, "Feature") && has_keyword_name(*c, keyword)) return c.get();
  }
  return nullptr;
}

// The first option in document order is taken as the selected one; null when there is none.
const TicketNode* selected_option(const TicketNode& feature) {
  for (const auto& c : feature.children) {
    if (is_psf(*c, "Option")) return c.get();
  }
  return nullptr;
}

std::optional<std::uint32_t> read_property_value(const TicketNode& node, std::string_view kind,
                                                 std::string_view keyword) {
  // Walks the tree with an explicit stack instead of recursion.
  std::vector<const TicketNode*> work{&node};
  while (!work.empty()) {
    const TicketNode* n = work.back();
    work.pop_back();
    if (is_psf(*n, kind) && has_keyword_name(*n, keyword)) {
      for (const auto& c : n->children) {
        if (!is_psf(*c, "Value")) continue;
        std::string_view t = c->text;
        while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) {
          t.remove_prefix(1);
        }
        while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r')) {
          t.remove_suffix(1);
        }
        std::uint32_t v = 0;
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
        // The whole trimmed text must be a number: " 300 " gives 300, while "300x", "-1", an empty
        // text and a value above 32 bits give nothing.
        if (t.empty() || ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
        return v;
      }
      // The first match settles the search even without a value; later matches are not tried.
      return std::nullopt;
    }
    // Pushed in reverse so that the first child is popped first, which keeps the search in
    // document order.
    for (auto it = n->children.rbegin(); it != n->children.rend(); ++it) work.push_back(it->get());
  }
  return std::nullopt;
}

}  // namespace tabloom::print

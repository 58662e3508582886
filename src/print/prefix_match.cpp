// Prefix matching: a parse that keeps byte offsets of start tags, attribute
// values and text, the prefix map, the edits and their verification.
#include "print/prefix_match.h"

#include <algorithm>
#include <mutex>

#include "core/unicode.h"
#include "package/xml/reader.h"
#include "print/builder.h"
#include "print/options.h"

namespace tabloom::print {

namespace {

// Swaps the prefixes a job's ticket uses for private namespaces for the ones the printer's default
// ticket gives the same URIs, touching only the bytes of those prefixes.
// complete_with_driver_prefixes gets the default ticket by merging an empty one, then passes both
// texts to match_driver_prefixes. That parses both, pairs prefixes by URI, collects edits for the
// root's declarations, QName attributes and QName text, and applies them in one sweep. The
// rewritten text is parsed again and has to show the expected bindings before it is accepted.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Namespaces of the Print Schema, XML Schema and XML itself are left out of the matching, so a
// ticket that binds them to unusual prefixes keeps those prefixes.
bool is_standard(std::string_view uri) {
  return uri == kPsfNamespace || uri == kPskNamespace || uri == kXsiNamespace || uri == kXsdNamespace ||
         uri == kXmlNamespace;
}

using Bindings = std::vector<std::pair<std::string, std::string>>;

// The raw value is a view into the parsed text with its references still escaped, and value_offset
// is where it starts there, so an edit can be placed without searching again.
struct ParsedAttribute {
  std::string prefix;  // empty when unprefixed
  std::string local;
  std::string uri;  // empty for an unprefixed attribute
  std::string_view raw_value;
  std::size_t value_offset = 0;
};

struct ParsedElement {
  std::size_t offset = 0;
  std::string prefix;
  std::string uri;
  std::vector<std::pair<std::string, std::string>> declarations;  // on this start tag
  std::vector<ParsedAttribute> attributes;
  // A full copy for each element, because the parser's own scope shrinks again at end tags while
  // values_resolve looks prefixes up after the parse is over.
  Bindings scope;  // in scope at this element, innermost last
  bool qname_typed = false;
};

struct ParsedText {
  std::size_t offset = 0;
  std::string_view text;
  // Index into ParsedTicket::elements of the innermost element open around the text.
  std::size_t element = 0;
};

struct ParsedTicket {
  std::vector<ParsedElement> elements;
  std::vector<ParsedText> texts;
};

// Searches from the end so that an inner redeclaration hides an outer one. Gives null for an
// unbound prefix; the pointer is into the list and lasts only as long as the list is unchanged.
const std::string* bound(const Bindings& b, std::string_view prefix) {
  for (auto it = b.rbegin(); it != b.rend(); ++it) {
    if (it->first == prefix) return &it->second;
  }
  return nullptr;
}

// Gives none on malformed XML, an undeclared prefix, a tag left open or no element at all. The
// strings are copied, but raw values and text pieces stay views, so `text` has to outlive the
// result.
std::optional<ParsedTicket> parse(std::string_view text) {
  package::XmlReader xml(text);
  ParsedTicket out;
  Bindings scope{{"xml", std::string(kXmlNamespace)}};
  std::vector<std::pair<std::size_t, std::size_t>> open;  // (element index, scope size before it)
  while (true) {
    if (!xml.next()) return std::nullopt;
    const package::XmlEventKind kind = xml.kind();
    if (kind == package::XmlEventKind::End) break;
    if (kind == package::XmlEventKind::StartTag || kind == package::XmlEventKind::EmptyTag) {
      // Both limits are tested before the element is added: a start tag with 65 open ancestors is
      // refused, and the list can reach 100,001 elements.
      if (out.elements.size() > 100'000 || open.size() > 64) return std::nullopt;
      ParsedElement e;
      e.offset = xml.offset();
      const std::size_t before = scope.size();
      // A declaration counts for its whole tag, even for attributes written before it, as in <a
      // p:x="1" xmlns:p="u">. Other attributes therefore wait here until the scope is complete.
      std::vector<const package::XmlRawAttribute*> plain;
      for (const package::XmlRawAttribute& a : xml.attributes()) {
        if (a.name == "xmlns" || a.name.starts_with("xmlns:")) {
          std::optional<std::string> v = package::unescape_xml_attribute_value(a.value);
          if (!v) return std::nullopt;
          const std::string prefix = a.name == "xmlns" ? "" : std::string(a.name.substr(6));
          e.declarations.emplace_back(prefix, *v);
          scope.emplace_back(prefix, *v);
        } else {
          plain.push_back(&a);
        }
      }
      const std::string_view name = xml.name();
      const std::size_t colon = name.find(':');
      e.prefix = colon == std::string_view::npos ? "" : std::string(name.substr(0, colon));
      const std::string* uri = bound(scope, e.prefix);
      // An unbound empty prefix only means that the element has no namespace; an unbound named
      // prefix makes the ticket unusable.
      if (uri == nullptr && !e.prefix.empty()) return std::nullopt;
      e.uri = uri != nullptr ? *uri : "";
      for (const package::XmlRawAttribute* a : plain) {
        ParsedAttribute pa;
        const std::size_t c = a->name.find(':');
        if (c != std::string_view::npos) {
          pa.prefix = std::string(a->name.substr(0, c));
          const std::string* au = bound(scope, pa.prefix);
          if (au == nullptr) return std::nullopt;
          pa.uri = *au;
          pa.local = std::string(a->name.substr(c + 1));
        } else {
          pa.local = std::string(a->name);
        }
        pa.raw_value = a->value;
        // The difference of two pointers is an offset only because the reader's value is a view
        // into this same text.
        pa.value_offset = static_cast<std::size_t>(a->value.data() - text.data());
        // Marks elements whose text is itself a QName. Only the part after the last colon is
        // compared, so "xsd:QName" and "QName" both count.
        if (pa.uri == kXsiNamespace && pa.local == "type") {
          const std::size_t last = a->value.rfind(':');
          e.qname_typed = (last == std::string_view::npos ? a->value : a->value.substr(last + 1)) == "QName";
        }
        e.attributes.push_back(std::move(pa));
      }
      e.scope = scope;
      out.elements.push_back(std::move(e));
      if (kind == package::XmlEventKind::StartTag) {
        open.emplace_back(out.elements.size() - 1, before);
      } else {
        // An empty tag brings no end tag event, so its declarations leave the scope here.
        scope.resize(before);
      }
    } else if (kind == package::XmlEventKind::EndTag) {
      if (open.empty()) return std::nullopt;
      scope.resize(open.back().second);
      open.pop_back();
    } else if (kind == package::XmlEventKind::Text && !open.empty()) {
      out.texts.push_back({xml.offset(), xml.content(), open.back().first});
    }
  }
  if (out.elements.empty() || !open.empty()) return std::nullopt;
  return out;
}

// Looks at the root's own declarations only, in text order; front() relies on parse() refusing a
// ticket without elements.
std::vector<std::pair<std::string, std::string>> private_namespaces(const ParsedTicket& t) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& [prefix, uri] : t.elements.front().declarations) {
    if (!is_standard(uri)) out.emplace_back(prefix, uri);
  }
  return out;
}

// Replaces the bytes from start up to, but not including, end of the job's text with the driver's
// prefix.
struct PrefixEdit {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string prefix;
};

using PrefixMap = std::vector<std::pair<std::string, std::string>>;

const std::string* mapped(const PrefixMap& map, std::string_view prefix) {
  for (const auto& [job, driver] : map) {
    if (job == prefix) return &driver;
  }
  return nullptr;
}

// These are the attributes whose value may begin with a prefix that has to follow the renaming. An
// attribute in the xsi namespace counts whatever its local name, which covers the type in
// xsi:type.
bool is_qname_attribute(const ParsedAttribute& a) {
  return (a.uri.empty() && (a.local == "name" || a.local == "constrained")) || a.uri == kXsiNamespace;
}

// The prefix of a QName value ("" without a colon).
std::string_view value_prefix(std::string_view value) {
  const std::size_t colon = value.find(':');
  return colon == std::string_view::npos ? std::string_view() : value.substr(0, colon);
}

std::string_view trim_leading(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r')) {
    t.remove_prefix(1);
  }
  return t;
}

// Checks that each prefix used in a name or constrained attribute, or in QName text, is bound
// where it stands. A value without a colon has no prefix and passes.
bool values_resolve(const ParsedTicket& t) {
  for (const ParsedElement& e : t.elements) {
    for (const ParsedAttribute& a : e.attributes) {
      if (!a.uri.empty() || (a.local != "name" && a.local != "constrained")) continue;
      const std::string_view p = value_prefix(a.raw_value);
      if (!p.empty() && bound(e.scope, p) == nullptr) return false;
    }
  }
  for (const ParsedText& x : t.texts) {
    const ParsedElement& e = t.elements[x.element];
    if (!e.qname_typed) continue;
    std::string_view v = trim_leading(x.text);
    while (!v.empty() && (v.back() == ' ' || v.back() == '\t' || v.back() == '\n' || v.back() == '\r')) {
      v.remove_suffix(1);
    }
    const std::string_view p = value_prefix(v);
    if (!p.empty() && bound(e.scope, p) == nullptr) return false;
  }
  return true;
}

}  // namespace

std::string empty_ticket_xml() {
  return "<psf:PrintTicket version=\"1\" xmlns:psf=\"" + std::string(kPsfNamespace) + "\" xmlns:psk=\"" +
         std::string(kPskNamespace) + "\" xmlns:xsi=\"" + std::string(kXsiNamespace) + "\" xmlns:xsd=\"" +
         std::string(kXsdNamespace) + "\"/>";
}

std::vector<std::pair<std::size_t, std::string>> xmlns_declarations(std::string_view text, std::size_t offset) {
  std::vector<std::pair<std::size_t, std::string>> out;
  char quote = 0;
  char32_t previous = 0;
  bool first = true;
  std::size_t pos = offset;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t c = core::decode_utf8(text, pos);
    // Quotes are tracked so that a > or an xmlns: inside an attribute value neither ends the tag
    // nor counts as a declaration.
    if (quote != 0) {
      if (c == static_cast<char32_t>(quote)) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = static_cast<char>(c);
    } else if (c == '>') {
      break;
    } else if (c == 'x' && !first && (previous == ' ' || previous == '\t' || previous == '\n' || previous == '\r') &&
               text.substr(at).starts_with("xmlns:")) {
      // For <a xmlns:p="u"> at offset 0 the x is at 3, so the prefix starts at 9 and the pair is
      // (9, "p").
      const std::size_t start = at + 6;
      std::size_t end = start;
      while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\n' && text[end] != '\r' &&
             text[end] != '=') {
        ++end;
      }
      out.emplace_back(start, std::string(text.substr(start, end - start)));
    }
    previous = c;
    first = false;
  }
  return out;
}

std::optional<std::string> match_driver_prefixes(std::string_view job, std::string_view driver_default) {
  const std::optional<ParsedTicket> j = parse(job);
  const std::optional<ParsedTicket> d = parse(driver_default);
  if (!j || !d) return std::nullopt;
  const auto job_private = private_namespaces(*j);
  const auto default_private = private_namespaces(*d);
  PrefixMap map;
  for (const auto& [prefix, uri] : job_private) {
    for (const auto& [dp, du] : default_private) {
      if (du != uri) continue;
      // Equal prefixes need no edit and stay out of the map. The break makes the first default
      // declaration of a URI win when several prefixes share it.
      if (dp != prefix) map.emplace_back(prefix, dp);
      break;
    }
  }
  // Nothing to rename, so the caller keeps the ticket it has.
  if (map.empty()) return std::nullopt;
  const ParsedElement& root = j->elements.front();
  std::vector<std::string> prefixes;
  std::vector<std::string> in_scope;
  for (const auto& [prefix, uri] : root.scope) in_scope.push_back(prefix);
  std::sort(in_scope.begin(), in_scope.end());
  in_scope.erase(std::unique(in_scope.begin(), in_scope.end()), in_scope.end());
  for (const std::string& p : in_scope) {
    const std::string* m = mapped(map, p);
    prefixes.push_back(m != nullptr ? *m : p);
  }
  std::sort(prefixes.begin(), prefixes.end());
  // Two prefixes must not become one. If the job binds ns0 to A and ns1 to B and the driver binds
  // only ns0 to B, ns1 would turn into ns0 beside the job's own ns0, so the match is given up. A
  // plain swap of ns0 and ns1 passes, since each edit refers to the original text.
  if (std::unique(prefixes.begin(), prefixes.end()) != prefixes.end()) return std::nullopt;
  std::vector<std::string> changed_uris;
  for (const auto& [job_prefix, unused] : map) {
    if (const std::string* uri = bound(root.scope, job_prefix)) changed_uris.push_back(*uri);
  }
  auto changed_uri = [&](const std::string& uri) {
    return !uri.empty() && std::find(changed_uris.begin(), changed_uris.end(), uri) != changed_uris.end();
  };
  for (std::size_t i = 0; i < j->elements.size(); ++i) {
    const ParsedElement& e = j->elements[i];
    if (i != 0) {
      for (const auto& [prefix, uri] : e.declarations) {
        // The map holds for the whole document, so a mapped prefix declared again further down
        // could mean another namespace there and the renaming would be ambiguous.
        if (mapped(map, prefix) != nullptr) return std::nullopt;
      }
    }
    // Element and attribute names are not edited. One in a renamed namespace, such as <ns1:Foo>,
    // would lose its declaration, so the job's ticket is kept instead.
    if (changed_uri(e.uri)) return std::nullopt;
    for (const ParsedAttribute& a : e.attributes) {
      if (changed_uri(a.uri)) return std::nullopt;
    }
  }
  std::vector<PrefixEdit> edits;
  for (const auto& [at, prefix] : xmlns_declarations(job, root.offset)) {
    if (const std::string* m = mapped(map, prefix)) edits.push_back({at, at + prefix.size(), *m});
  }
  for (const ParsedElement& e : j->elements) {
    for (const ParsedAttribute& a : e.attributes) {
      if (!is_qname_attribute(a)) continue;
      const std::string_view p = value_prefix(a.raw_value);
      if (const std::string* m = p.empty() ? nullptr : mapped(map, p)) {
        edits.push_back({a.value_offset, a.value_offset + p.size(), *m});
      }
    }
  }
  for (const ParsedText& x : j->texts) {
    if (!j->elements[x.element].qname_typed) continue;
    const std::string_view v = trim_leading(x.text);
    const std::string_view p = value_prefix(v);
    if (const std::string* m = p.empty() ? nullptr : mapped(map, p)) {
      // Skips the white space before the value. With the text "\n  ns1:Foo" at offset 100, 10
      // bytes shrink to 7, so the edit covers 103 to 106.
      const std::size_t start = x.offset + (x.text.size() - v.size());
      edits.push_back({start, start + p.size(), *m});
    }
  }
  // The edits were collected by kind, not by position, and the copying below only moves forward.
  std::sort(edits.begin(), edits.end(), [](const PrefixEdit& a, const PrefixEdit& b) { return a.start < b.start; });
  std::string out;
  out.reserve(job.size());
  std::size_t copied = 0;
  for (const PrefixEdit& e : edits) {
    // An edit that starts before the end of the previous one would overlap it, so the rewrite is
    // dropped.
    if (e.start < copied || e.end > job.size()) return std::nullopt;
    out.append(job.substr(copied, e.start - copied));
    out += e.prefix;
    copied = e.end;
  }
  out.append(job.substr(copied));
  if (!core::is_valid_utf8(out)) return std::nullopt;
  const std::optional<ParsedTicket> rewritten = parse(out);
  if (!rewritten) return std::nullopt;
  // The root must now declare the job's private namespaces under the mapped prefixes. This also
  // catches a mapped default namespace: xmlns="..." gets no edit, so the two lists differ and the
  // result is none.
  auto expected = job_private;
  for (auto& [prefix, uri] : expected) {
    if (const std::string* m = mapped(map, prefix)) prefix = *m;
  }
  auto got = private_namespaces(*rewritten);
  std::sort(expected.begin(), expected.end());
  std::sort(got.begin(), got.end());
  if (expected != got || !values_resolve(*rewritten)) return std::nullopt;
  return out;
}

PrintTicket complete_with_driver_prefixes(platform::PrintBackend& backend, const PrinterDevice& device,
                                          PrintTicket validated) {
  // Held until the function returns, so creating the builder, merging and matching all happen
  // under the one lock.
  std::lock_guard<std::mutex> lock(print_ticket_lock());
  core::Outcome<PrintTicketBuilder, PrintFailure> builder = PrintTicketBuilder::create(backend, device);
  if (!builder.ok()) return validated;
  // The empty ticket is a root element without any settings, so the merge brings in none from the
  // job.
  if (builder->merge_and_validate_ticket(PrintTicket::from_xml(empty_ticket_xml()))) return validated;
  const PrintTicket driver_default = std::move(*builder).build();
  if (!core::is_valid_utf8(validated.as_bytes()) || !core::is_valid_utf8(driver_default.as_bytes())) return validated;
  if (std::optional<std::string> text = match_driver_prefixes(validated.as_bytes(), driver_default.as_bytes())) {
    return PrintTicket::from_xml(std::move(*text));
  }
  return validated;
}

}  // namespace tabloom::print

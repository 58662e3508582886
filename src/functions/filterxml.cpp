// FILTERXML: selects nodes of an XML text with an XPath 1.0 expression and
// returns their texts as typed values (one value, or one column). The XML
// comes from workbooks and is untrusted: it is bounded in length, nesting
// and node count, parsed once by pugixml into the tree that the XPath
// evaluator reads, and a document type declaration, which that same parse
// reports as a node, is refused; nothing outside the text is ever read.
#include <pugixml.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/typed_input.h"
#include "core/unicode.h"
#include "functions/web_query.h"

namespace tabloom::functions {

using core::CellError;
using core::Value;

namespace {

constexpr std::size_t kMaxXmlBytes = 32'767;
constexpr std::size_t kMaxXpathBytes = 1'024;
constexpr int kMaxOpenParentheses = 32;
constexpr std::size_t kMaxElementDepth = 64;
constexpr std::size_t kMaxNodes = 256;

using NamespaceTable = std::map<std::string, std::string, std::less<>>;

// Literals, parentheses and brackets of the expression: literals closed,
// at most 32 open parentheses, predicates not nested, everything balanced.
bool xpath_shape_ok(std::string_view xpath) {
  int parentheses = 0;
  int brackets = 0;
  char quote = 0;
  for (char c : xpath) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      continue;
    }
    switch (c) {
      case '"':
      case '\'': quote = c; break;
      case '(':
        if (++parentheses > kMaxOpenParentheses) return false;
        break;
      case ')':
        if (parentheses-- == 0) return false;
        break;
      case '[':
        if (brackets++ == 1) return false;
        break;
      case ']':
        if (brackets-- == 0) return false;
        break;
      default: break;
    }
  }
  return quote == 0 && parentheses == 0 && brackets == 0;
}

bool is_ascii_alpha(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_name_start(unsigned char c) { return is_ascii_alpha(c) || c == '_' || c >= 0x80; }
bool is_name_char(unsigned char c) {
  return is_name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Every prefix the expression uses (a name before a single colon, outside
// literals) is xml or declared in the document.
bool xpath_prefixes_declared(std::string_view xpath, const NamespaceTable& namespaces) {
  char quote = 0;
  std::size_t i = 0;
  while (i < xpath.size()) {
    const auto c = static_cast<unsigned char>(xpath[i]);
    if (quote != 0) {
      if (c == static_cast<unsigned char>(quote)) quote = 0;
      ++i;
    } else if (c == '"' || c == '\'') {
      quote = static_cast<char>(c);
      ++i;
    } else if (is_name_start(c)) {
      const std::size_t start = i;
      while (i < xpath.size() && is_name_char(static_cast<unsigned char>(xpath[i]))) ++i;
      const bool single_colon = i < xpath.size() && xpath[i] == ':' && !(i + 1 < xpath.size() && xpath[i + 1] == ':');
      if (single_colon) {
        const std::string_view prefix = xpath.substr(start, i - start);
        if (prefix != "xml" && namespaces.find(prefix) == namespaces.end()) return false;
      }
    } else {
      ++i;
    }
  }
  return true;
}

bool is_xml_char(std::uint32_t cp) {
  return cp == 0x9 || cp == 0xA || cp == 0xD || (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
         (cp >= 0x10000 && cp <= 0x10FFFF);
}

// The character of a numeric reference body ("#65", "#x41"); none when it
// is not a legal XML character.
std::optional<std::uint32_t> char_reference(std::string_view body) {
  if (body.size() < 2 || body[0] != '#') return std::nullopt;
  const bool hex = body[1] == 'x';
  const std::string_view digits = body.substr(hex ? 2 : 1);
  if (digits.empty() || digits.size() > 8) return std::nullopt;
  std::uint32_t cp = 0;
  for (char c : digits) {
    std::uint32_t d = 0;
    if (c >= '0' && c <= '9') {
      d = static_cast<std::uint32_t>(c - '0');
    } else if (hex && c >= 'a' && c <= 'f') {
      d = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (hex && c >= 'A' && c <= 'F') {
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    cp = cp * (hex ? 16 : 10) + d;
  }
  if (!is_xml_char(cp)) return std::nullopt;
  return cp;
}

// Raw text with its references decoded: the five predefined entities and
// character references. Without a document type no other entity exists, so
// any other "&" makes the document malformed. `pieces` counts the text runs
// and references the reader meets.
struct Decoded {
  std::string text;
  std::size_t pieces = 0;
};

std::optional<Decoded> decode_references(std::string_view raw) {
  static constexpr std::pair<std::string_view, char> kEntities[] = {
      {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
  Decoded out;
  out.text.reserve(raw.size());
  bool in_run = false;
  std::size_t i = 0;
  while (i < raw.size()) {
    if (raw[i] != '&') {
      if (!in_run) ++out.pieces;
      in_run = true;
      out.text += raw[i++];
      continue;
    }
    const std::size_t end = raw.find(';', i + 1);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view body = raw.substr(i + 1, end - i - 1);
    bool known = false;
    for (const auto& [name, c] : kEntities) {
      if (body == name) {
        out.text += c;
        known = true;
      }
    }
    if (!known) {
      const std::optional<std::uint32_t> cp = char_reference(body);
      if (!cp) return std::nullopt;
      core::append_utf8(out.text, static_cast<char32_t>(*cp));
    }
    ++out.pieces;
    in_run = false;
    i = end + 1;
  }
  return out;
}

bool is_xml_space_only(std::string_view text) {
  return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

std::string_view prefix_of(std::string_view qualified_name) {
  const std::size_t colon = qualified_name.find(':');
  return colon == std::string_view::npos ? std::string_view() : qualified_name.substr(0, colon);
}

// What the walk over the parsed tree learns.
struct DocumentFacts {
  NamespaceTable namespaces;
  bool default_namespace_lifted = false;
};

class NodeBudget {
 public:
  bool add(std::size_t n) {
    used_ += n;
    return used_ <= kMaxNodes;
  }

 private:
  std::size_t used_ = 1;
};

// Checks one element's attributes, decodes their values and enters its
// namespace declarations; gives the default namespace in scope for its
// content, or none when the element breaks a rule.
std::optional<std::string> check_element(pugi::xml_node element, const std::string& inherited_default,
                                         NodeBudget& budget, DocumentFacts& facts) {
  if (!budget.add(1)) return std::nullopt;
  std::string default_namespace = inherited_default;
  for (pugi::xml_attribute a = element.first_attribute(); a; a = a.next_attribute()) {
    if (!budget.add(1)) return std::nullopt;
    const std::string_view name = a.name();
    for (pugi::xml_attribute b = a.next_attribute(); b; b = b.next_attribute()) {
      if (name == b.name()) return std::nullopt;
    }
    const std::optional<Decoded> value = decode_references(a.value());
    if (!value) return std::nullopt;
    a.set_value(value->text.c_str());
    if (name == "xmlns") {
      default_namespace = value->text;
    } else if (name.starts_with("xmlns:")) {
      const auto [it, inserted] = facts.namespaces.emplace(std::string(name.substr(6)), value->text);
      if (!inserted && it->second != value->text) return std::nullopt;
    }
  }
  // A name without a prefix in a default namespace loses the namespace:
  // the tree matches names as written.
  if (prefix_of(element.name()).empty() && !default_namespace.empty()) facts.default_namespace_lifted = true;
  return default_namespace;
}

// Walks the whole tree without recursion: the limits on depth and nodes,
// one root element, attribute rules and namespaces, and the decoding of
// every text. Fails on the first broken rule.
std::optional<DocumentFacts> check_document(pugi::xml_document& document) {
  DocumentFacts facts;
  NodeBudget budget;
  std::size_t roots = 0;
  bool first = true;
  for (pugi::xml_node n = document.first_child(); n; n = n.next_sibling(), first = false) {
    switch (n.type()) {
      case pugi::node_element: ++roots; break;
      case pugi::node_pcdata:
        if (!is_xml_space_only(n.value())) return std::nullopt;
        break;
      case pugi::node_declaration:
        if (!first) return std::nullopt;
        break;
      case pugi::node_doctype: return std::nullopt;
      default: break;
    }
  }
  if (roots != 1) return std::nullopt;

  struct Frame {
    pugi::xml_node node;
    std::size_t depth;  // open elements around the node's content
    std::string default_namespace;
  };
  std::vector<Frame> stack;
  stack.push_back({document, 0, std::string()});
  while (!stack.empty()) {
    Frame frame = std::move(stack.back());
    stack.pop_back();
    for (pugi::xml_node n = frame.node.last_child(); n; n = n.previous_sibling()) {
      switch (n.type()) {
        case pugi::node_element: {
          if (frame.depth + 1 > kMaxElementDepth) return std::nullopt;
          std::optional<std::string> scope = check_element(n, frame.default_namespace, budget, facts);
          if (!scope) return std::nullopt;
          stack.push_back({n, frame.depth + 1, std::move(*scope)});
          break;
        }
        case pugi::node_pcdata: {
          const std::optional<Decoded> text = decode_references(n.value());
          if (!text || !budget.add(text->pieces)) return std::nullopt;
          n.set_value(text->text.c_str());
          break;
        }
        case pugi::node_cdata:
        case pugi::node_comment:
        case pugi::node_pi:
          if (!budget.add(1)) return std::nullopt;
          break;
        case pugi::node_doctype: return std::nullopt;
        default: break;
      }
    }
  }
  return facts;
}

// Child texts of an element (not those of deeper elements), an attribute's
// value, nothing for other nodes.
std::string node_text(const pugi::xpath_node& selected) {
  if (selected.attribute()) return selected.attribute().value();
  const pugi::xml_node node = selected.node();
  std::string text;
  if (node.type() != pugi::node_element) return text;
  for (pugi::xml_node child = node.first_child(); child; child = child.next_sibling()) {
    if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
  }
  return text;
}

Value convert_node_text(std::string_view raw, core::DateSystem ds) {
  const std::string_view text = core::trim_white_space(raw);
  if (text.empty()) return Value::error(CellError::Value);
  if (text.front() == '\'' || core::parse_cell_error(text)) return Value::text(text);
  return core::parse_typed_input_basic(text, ds).value;
}

// The selected nodes in document order; none when the expression does not
// compile, does not evaluate, or is not a node-set.
std::optional<pugi::xpath_node_set> select_nodes(const pugi::xml_document& document, const std::string& xpath) {
  // pugixml's evaluator throws for syntax and evaluation errors and for
  // memory exhaustion; each is a refusal of this call.
  try {
    const pugi::xpath_query query(xpath.c_str());
    if (query.return_type() != pugi::xpath_type_node_set) return std::nullopt;
    pugi::xpath_node_set nodes = query.evaluate_node_set(document);
    nodes.sort();
    return nodes;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

FunctionResult run_filterxml(ArgList args, EvalContext& context) {
  ArgResult<std::string> xml = text_arg(args, 0);
  if (!xml.ok()) return xml.error();
  ArgResult<std::string> xpath = text_arg(args, 1);
  if (!xpath.ok()) return xpath.error();
  const std::string& x = xml.value();
  const std::string& path = xpath.value();
  if (x.empty() || x.size() > kMaxXmlBytes || path.empty() || path.size() > kMaxXpathBytes) return CellError::Value;
  // NUL is no XML character, and the XPath compiler reads up to the first one.
  if (x.find('\0') != std::string::npos || path.find('\0') != std::string::npos) return CellError::Value;
  if (!xpath_shape_ok(path)) return CellError::Value;

  // Entities are decoded by check_document, which refuses any but the
  // predefined ones; the parse itself never resolves a reference.
  constexpr unsigned kParseOptions = pugi::parse_cdata | pugi::parse_comments | pugi::parse_pi |
                                     pugi::parse_declaration | pugi::parse_doctype | pugi::parse_ws_pcdata |
                                     pugi::parse_eol | pugi::parse_wconv_attribute | pugi::parse_fragment;
  pugi::xml_document document;
  const pugi::xml_parse_result parsed = document.load_buffer(x.data(), x.size(), kParseOptions, pugi::encoding_utf8);
  if (!parsed) return CellError::Value;
  const std::optional<DocumentFacts> facts = check_document(document);
  if (!facts) return CellError::Value;
  if (!xpath_prefixes_declared(path, facts->namespaces)) return CellError::Value;
  if (facts->default_namespace_lifted && path.find("namespace-uri") != std::string::npos) return CellError::Value;

  const std::optional<pugi::xpath_node_set> nodes = select_nodes(document, path);
  if (!nodes || nodes->empty()) return CellError::Value;

  const core::DateSystem ds = context.date_system();
  std::vector<Value> values;
  values.reserve(nodes->size());
  for (const pugi::xpath_node& node : *nodes) values.push_back(convert_node_text(node_text(node), ds));
  if (values.size() == 1) return std::move(values.front());
  const std::size_t rows = values.size();
  return array_result(rows, 1, std::move(values));
}

}  // namespace

core::Value filterxml_function(ArgList args, EvalContext& context) {
  return finish_function_result(run_filterxml(args, context));
}

}  // namespace tabloom::functions

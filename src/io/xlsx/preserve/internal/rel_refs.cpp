// Reading the relationships of kept parts and collecting or remapping the
// relationship references of XML text.
#include "io/xlsx/preserve/internal/rel_refs.h"

#include "core/unicode.h"
#include "package/opc/relationships.h"
#include "package/xml/element.h"
#include "package/xml/text.h"
#include "package/xml/utf8.h"

namespace tabloom::io::xlsx {

namespace {

// Reads a part's relationships into Relationship records, and walks XML text either to gather the
// relationship Ids it names or to replace them. Collecting and remapping share one streaming pass:
// rewrite_relationship_references drives the reader and hands start and empty tags to
// rewrite_element_references, while other events are copied as bytes. ReferenceModeState carries
// the output list or the Id map, and one set of prefixes lives for the whole pass, so a reference
// is recognised once its prefix has been bound on the same tag or an earlier one. A pass that
// fails returns none rather than partial text.
constexpr std::uint64_t kRelationshipPartLimit = 16'777'216;
constexpr std::size_t kMaxKeptRelationships = 10'000;
// Counts open start tags: the 257th nested one makes the whole pass fail.
constexpr std::size_t kMaxReferenceDepth = 256;

bool is_relationships_namespace(std::string_view uri) {
  return uri == kTransitionalRelationshipsNs || uri == kStrictRelationshipsNs;
}

// A value as written, inside double quotes: one that was written between
// single quotes may hold a double quote, which becomes its entity.
void push_raw_value(std::string& out, std::string_view raw) {
  for (char c : raw) {
    if (c == '"') {
      out += "&quot;";
    } else {
      out += c;
    }
  }
}

bool is_tag_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Whether every attribute of a start or empty tag, as written, has a name
// and a quoted value: the reader passes malformed ones over, and a fragment
// rewritten without them would lose them.
bool tag_attributes_well_formed(std::string_view tag) {
  // Starts past the '<' and skips the element name; each turn of the loop below then consumes one
  // attribute.
  std::size_t pos = 1;
  while (pos < tag.size() && !is_tag_space(tag[pos]) && tag[pos] != '/' && tag[pos] != '>') ++pos;
  while (true) {
    const std::size_t before = pos;
    while (pos < tag.size() && is_tag_space(tag[pos])) ++pos;
    if (pos >= tag.size()) return false;
    if (tag[pos] == '>' || tag.substr(pos, 2) == "/>") return true;
    // Nothing separates this attribute from what came before, as in a="1"b="2", so the tag is
    // refused.
    if (pos == before) return false;
    const std::size_t name_start = pos;
    while (pos < tag.size() && !is_tag_space(tag[pos]) && tag[pos] != '=' && tag[pos] != '/' &&
           tag[pos] != '>')
      ++pos;
    if (pos == name_start) return false;
    while (pos < tag.size() && is_tag_space(tag[pos])) ++pos;
    if (pos >= tag.size() || tag[pos] != '=') return false;
    ++pos;
    while (pos < tag.size() && is_tag_space(tag[pos])) ++pos;
    if (pos >= tag.size() || (tag[pos] != '"' && tag[pos] != '\'')) return false;
    // The value runs to the next quote of the kind that opened it, so a '>' or the other kind of
    // quote inside it does not end it.
    const std::size_t close = tag.find(tag[pos], pos + 1);
    if (close == std::string_view::npos) return false;
    pos = close + 1;
  }
}

}  // namespace

core::Result<std::vector<Relationship>> read_kept_relationships(WorkbookReadContext& context,
                                                                std::string_view part_name) {
  const std::string rels = package::relationships_part_name(part_name);
  auto bytes = package::read_package_part(context.package, rels, kRelationshipPartLimit);
  if (!bytes.ok()) return core::make_error(bytes.error().text);
  std::vector<Relationship> list;
  if (!bytes->has_value()) return list;
  const std::string_view text(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size());
  auto root = XmlElement::parse(text);
  if (!root.ok()) return core::make_error(rels + ": " + root.error().text);
  // Internal targets are relative to the folder of the owning part, not to that of the
  // relationship part they are read from.
  const std::string folder = package::split_part_path(part_name).folder;
  for (const XmlElement& element : root->children_named("Relationship")) {
    // Tested before the Id and Target check, so once 10,000 entries are kept any further
    // Relationship element fails the read, even one that would have been skipped.
    if (list.size() >= kMaxKeptRelationships) return core::make_error(rels + ": too many relationships");
    const auto id = element.attr("Id");
    const auto target = element.attr("Target");
    // Trimming serves only this test; the Id is stored with the white space it was written with.
    if (!id || !target || core::trim_white_space(*id).empty() || core::trim_white_space(*target).empty())
      continue;
    Relationship rel;
    rel.id = std::string(*id);
    rel.type = std::string(element.attr("Type").value_or(""));
    // A type ending in "/relationships/image" gives the kind "image". A type without a slash is
    // used whole, and a missing Type leaves the kind empty.
    const std::size_t slash = rel.type.rfind('/');
    rel.kind = slash == std::string::npos ? rel.type : rel.type.substr(slash + 1);
    const auto mode = element.attr("TargetMode");
    rel.external = mode && core::equals_ascii_ci(*mode, "External");
    rel.raw_target = std::string(*target);
    // An external target is no part name, so it stays as written; an internal one is resolved and
    // normalized so that it can be used to read the part.
    rel.target = rel.external
                     ? rel.raw_target
                     : package::normalize_part_name(package::resolve_relationship_target(folder, *target));
    list.push_back(std::move(rel));
  }
  return list;
}

std::optional<std::string> rewrite_element_references(std::string_view tag_name,
                                                      const std::vector<package::XmlRawAttribute>& attributes,
                                                      bool empty_element,
                                                      std::unordered_set<std::string>& prefixes,
                                                      ReferenceMode mode, ReferenceModeState& state) {
  // Bindings are gathered before anything is written because a tag may use a prefix ahead of
  // declaring it: in <a r:id="rId1" xmlns:r="..."> the r:id must still count as a reference.
  for (const package::XmlRawAttribute& a : attributes) {
    if (a.name.starts_with("xmlns:") &&
        is_relationships_namespace(package::normalize_xml_attribute_value(a.value))) {
      prefixes.insert(std::string(a.name.substr(6)));
    }
  }
  std::string out = "<";
  out += tag_name;
  for (const package::XmlRawAttribute& a : attributes) {
    if (package::find_invalid_utf8(a.value) != std::string_view::npos) return std::nullopt;
    out += ' ';
    out += a.name;
    out += "=\"";
    const std::size_t colon = a.name.find(':');
    // For "r:id" the prefix "r" is looked up in the set. Declarations are ruled out first, and a
    // name without a colon is never a reference, since a default namespace does not apply to
    // attributes.
    const bool reference = !a.name.starts_with("xmlns") && colon != std::string_view::npos &&
                           prefixes.count(std::string(a.name.substr(0, colon))) != 0;
    if (!reference) {
      push_raw_value(out, a.value);
    } else {
      std::string value = package::normalize_xml_attribute_value(a.value);
      // Collecting records the resolved value but writes the raw one, so lookups see entities
      // decoded while the copied text keeps them.
      if (mode == ReferenceMode::Collect) {
        if (state.collected) state.collected->push_back(value);
        push_raw_value(out, a.value);
      } else {
        if (!state.ids) return std::nullopt;
        const auto it = state.ids->find(value);
        // One Id without an entry fails the whole rewrite, so no text comes back with old and new
        // Ids mixed.
        if (it == state.ids->end()) return std::nullopt;
        package::push_xml_escaped_attr(out, it->second);
      }
    }
    out += '"';
  }
  out += empty_element ? "/>" : ">";
  return out;
}

std::optional<std::string> rewrite_relationship_references(std::string_view xml, ReferenceMode mode,
                                                           ReferenceModeState& state) {
  package::XmlReader reader(xml);
  std::unordered_set<std::string> prefixes;
  std::string out;
  out.reserve(xml.size());
  std::size_t depth = 0;
  while (true) {
    if (!reader.next()) return std::nullopt;
    const package::XmlEventKind kind = reader.kind();
    if (kind == package::XmlEventKind::End) break;
    if (kind == package::XmlEventKind::StartTag || kind == package::XmlEventKind::EmptyTag) {
      const bool empty = kind == package::XmlEventKind::EmptyTag;
      // An empty tag has no end tag to bring the depth down again, so it is left out of the count.
      if (!empty && ++depth > kMaxReferenceDepth) return std::nullopt;
      if (!tag_attributes_well_formed(xml.substr(reader.offset(), reader.end_offset() - reader.offset()))) {
        return std::nullopt;
      }
      auto tag = rewrite_element_references(reader.name(), reader.attributes(), empty, prefixes, mode, state);
      if (!tag) return std::nullopt;
      out += *tag;
      continue;
    }
    // The guard keeps the unsigned depth from wrapping on an end tag that has no start.
    if (kind == package::XmlEventKind::EndTag && depth > 0) --depth;
    out += xml.substr(reader.offset(), reader.end_offset() - reader.offset());
  }
  return out;
}

std::optional<std::vector<std::string>> collect_relationship_references(std::string_view xml) {
  std::vector<std::string> ids;
  ReferenceModeState state{&ids, nullptr};
  // The rewritten text is dropped here; the result is the list filled through the state, and a
  // failed pass discards what it had gathered.
  if (!rewrite_relationship_references(xml, ReferenceMode::Collect, state)) return std::nullopt;
  return ids;
}

std::optional<std::string> remap_relationship_references(std::string_view xml, const RelationshipIdMap& ids) {
  ReferenceModeState state{nullptr, &ids};
  return rewrite_relationship_references(xml, ReferenceMode::Remap, state);
}

}  // namespace tabloom::io::xlsx

// The strict reader of .xlsb package metadata, the content-type check and
// the package test.
#include "io/xlsb/internal/package_meta.h"

#include <array>
#include <optional>

#include "core/unicode.h"
#include "io/xlsb/records.h"
#include "package/opc/part_names.h"
#include "package/opc/relationships.h"
#include "package/xml/reader.h"
#include "package/xml/utf8.h"
#include "package/zip/zip_reader.h"

namespace tabloom::io::xlsb {

namespace {

// Reads the content types and relationships of an .xlsb package and answers questions about them.
// read_package_metadata flattens either XML part into the root's direct children, and
// content_types_from and relationships_from give those meaning. Two routes supply the bytes: the
// read_xlsb functions take them from an opened Package and report errors, while is_xlsb_package
// takes them straight from the zip archive and turns every failure into false. Both share the same
// parsing, so a change in strictness affects recognition as well as reading.
constexpr std::string_view kContentTypesNs = "http://schemas.openxmlformats.org/package/2006/content-types";
constexpr std::string_view kRelationshipsNs = "http://schemas.openxmlformats.org/package/2006/relationships";
// Tested after an element is pushed, so 256 open elements are accepted and the 257th is refused.
constexpr std::size_t kMaxMetadataDepth = 256;

// True for empty text as well. These four characters are the only white space XML knows.
bool all_xml_space(std::string_view text) {
  for (char c : text) {
    if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
  }
  return true;
}

// Names with a colon are left out, so a foreign attribute such as x:Id can't be taken for Id. One
// value that can't be unescaped fails the whole element.
XlsxResult<std::vector<std::pair<std::string, std::string>>> unprefixed_attributes(const package::XmlReader& reader) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const package::XmlRawAttribute& a : reader.attributes()) {
    if (a.name.find(':') != std::string_view::npos) continue;
    std::optional<std::string> value = package::unescape_xml_attribute_value(a.value);
    if (!value) return XlsxError::xml("invalid attribute value of " + std::string(a.name));
    out.emplace_back(std::string(a.name), std::move(*value));
  }
  return out;
}

}  // namespace

// The pointer leads into this element's own storage, so it lasts only while the element lives and
// its attributes stay unchanged. Null means absent, which differs from present but empty. Case
// matters.
const std::string* MetadataElement::attr(std::string_view attribute) const {
  for (const auto& [name, value] : attributes) {
    if (name == attribute) return &value;
  }
  return nullptr;
}

// Walks the XML events with a stack of open element names. With an empty stack only the root may
// start; with one open element a child is recorded; deeper elements are checked for nesting and
// then forgotten. Any violation fails the whole part, so no partial list is returned.
XlsxResult<std::vector<MetadataElement>> read_package_metadata(std::string_view xml, std::string_view ns,
                                                               std::string_view root_name) {
  // Must outlive the reader and the `open` stack, since the decoded text may lie in it and both
  // work with views of that text.
  std::string storage;
  const std::string_view text = package::decode_xml_text_bytes(xml, storage);
  package::XmlReader reader(text, {.namespaces = true});
  std::vector<MetadataElement> out;
  std::vector<std::string_view> open;  // names of the open elements, to match end tags
  bool root_seen = false;
  for (;;) {
    // False means an error, not the end of input, which arrives as its own End event.
    if (!reader.next()) {
      if (package::is_doctype_refusal(reader.error())) return xlsb_error("DOCTYPE in package metadata is unsupported");
      return reader.error();
    }
    switch (reader.kind()) {
      case package::XmlEventKind::StartTag:
      case package::XmlEventKind::EmptyTag: {
        const package::XmlQualifiedName name = reader.resolve_element_name(reader.name());
        // The test for an empty URI keeps elements without a namespace from matching if a caller
        // passes an empty `ns`.
        const bool ours = name.uri == ns && !name.uri.empty();
        if (open.empty()) {
          // root_seen catches a second root: after the first one closes the stack is empty again,
          // and its name alone would pass.
          if (root_seen || !ours || name.local != root_name) return xlsb_error("invalid package metadata root");
          root_seen = true;
        } else if (open.size() == 1 && ours) {
          // Only children in the expected namespace are recorded. Others are passed over here but
          // still go on the stack below, so that their end tags match.
          YXO_XLSX_ASSIGN(auto attributes, unprefixed_attributes(reader));
          out.push_back({std::string(name.local), std::move(attributes)});
        }
        // An empty tag has no end tag to pop it, so it is not pushed. A root written as an empty
        // tag is therefore valid and gives an empty list.
        if (reader.kind() == package::XmlEventKind::StartTag) {
          open.push_back(reader.name());
          if (open.size() > kMaxMetadataDepth) return xlsb_error("package metadata is nested too deeply");
        }
        break;
      }
      case package::XmlEventKind::EndTag:
        if (open.empty()) return xlsb_error("unexpected metadata end");
        // Compares names as written, prefix included, so two prefixes bound to the same namespace
        // don't match each other.
        if (open.back() != reader.name()) {
          return XlsxError::xml("mismatched end tag </" + std::string(reader.name()) + "> at byte " +
                                std::to_string(reader.offset()));
        }
        open.pop_back();
        break;
      case package::XmlEventKind::Text:
        // Text inside elements is discarded, yet it must still be valid UTF-8.
        if (package::find_invalid_utf8(reader.content()) != std::string_view::npos)
          return XlsxError::xml("invalid UTF-8 at byte " + std::to_string(reader.offset()));
        if (open.empty() && !all_xml_space(reader.content())) return xlsb_error("text outside package metadata");
        break;
      case package::XmlEventKind::Reference: {
        // A character reference counts as the character it stands for: outside the root, &#65; is
        // refused just like a plain letter A.
        const std::optional<char32_t> ch = package::resolve_xml_reference(reader.name());
        if (!ch) return XlsxError::xml("unresolvable reference at byte " + std::to_string(reader.offset()));
        if (open.empty() && *ch != U' ' && *ch != U'\t' && *ch != U'\n' && *ch != U'\r')
          return xlsb_error("text outside package metadata");
        break;
      }
      case package::XmlEventKind::End:
        // Catches input without any element, and input that stops while elements are still open.
        if (!root_seen || !open.empty()) return xlsb_error("incomplete package metadata");
        return out;
      case package::XmlEventKind::CData:
      case package::XmlEventKind::Comment:
      case package::XmlEventKind::Instruction:
        break;
    }
  }
}

// Types under the transitional and strict OOXML prefixes come out as the same short kind, so
// callers compare one word, such as "worksheet". An unknown type keeps its full text behind
// "unsupported:", so it can't equal a short kind.
std::string xlsb_relationship_kind(std::string_view type) {
  static constexpr std::array<std::string_view, 3> kPrefixes{
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/",
      "http://purl.oclc.org/ooxml/officeDocument/relationships/",
      "http://schemas.microsoft.com/office/2006/relationships/",
  };
  for (std::string_view prefix : kPrefixes) {
    if (type.starts_with(prefix)) return std::string(type.substr(prefix.size()));
  }
  return "unsupported:" + std::string(type);
}

namespace {

// Borrows the bytes without copying, so they must outlive the view.
std::string_view as_text(const package::Bytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

XlsxResult<std::vector<MetadataElement>> content_types_from(std::optional<package::Bytes> bytes) {
  if (!bytes) return xlsb_error("missing content types");
  return read_package_metadata(as_text(*bytes), kContentTypesNs, "Types");
}

// "xl/workbook.bin" gives "xl/_rels/workbook.bin.rels". The package itself has neither folder nor
// file name, which gives "_rels/.rels".
std::string relationships_part_of(const package::PartPath& path) {
  return path.folder.empty() ? "_rels/" + path.file + ".rels" : path.folder + "/_rels/" + path.file + ".rels";
}

// `source` serves only the error text; `path` supplies the folder that relative targets start
// from. Each relationship needs a non-empty Id that is unique in the part, a Type and a Target,
// and one bad entry fails the whole list.
XlsxResult<std::vector<XlsbRelationship>> relationships_from(std::optional<package::Bytes> bytes,
                                                             std::string_view source,
                                                             const package::PartPath& path) {
  if (!bytes) return xlsb_error_fmt("missing relationships for " + std::string(source));
  YXO_XLSX_ASSIGN(const std::vector<MetadataElement> elements,
                  read_package_metadata(as_text(*bytes), kRelationshipsNs, "Relationships"));
  std::vector<XlsbRelationship> out;
  for (const MetadataElement& e : elements) {
    if (e.name != "Relationship") continue;
    const std::string* id = e.attr("Id");
    if (id == nullptr || id->empty()) return xlsb_error("relationship has no ID");
    for (const XlsbRelationship& earlier : out) {
      if (earlier.id == *id) return xlsb_error("duplicate relationship ID");
    }
    const std::string* type = e.attr("Type");
    if (type == nullptr) return xlsb_error("relationship has no type");
    const std::string* target = e.attr("Target");
    if (target == nullptr) return xlsb_error("relationship has no target");
    const std::string* mode = e.attr("TargetMode");
    XlsbRelationship rel;
    rel.id = *id;
    rel.kind = xlsb_relationship_kind(*type);
    // Only the exact value "External" counts. A missing or different mode makes the target a part
    // of the package.
    rel.external = mode != nullptr && *mode == "External";
    // An external target is not a part name, so it is kept as written. An internal one is resolved
    // and normalized, ready to be looked up; raw_target keeps the original text in both cases.
    rel.target = rel.external ? *target
                            : package::normalize_part_name(package::resolve_relationship_target(path.folder, *target));
    rel.raw_target = *target;
    out.push_back(std::move(rel));
  }
  return out;
}

// A metadata part read straight from the archive, under the metadata limit;
// none when absent, damaged or too large (the package test then says no).
std::optional<package::Bytes> archive_metadata_part(const package::zip::ZipArchive& archive,
                                                    std::string_view name) {
  const std::optional<std::size_t> index = package::find_part_entry(archive, name);
  if (!index) return std::nullopt;
  auto read = archive.read(*index, kMetadataPartLimit, kMetadataPartLimit);
  if (!read.ok() || read->over_limit) return std::nullopt;
  return std::move(read->bytes);
}

}  // namespace

XlsxResult<std::vector<MetadataElement>> read_xlsb_content_types(Package& package) {
  YXO_XLSX_ASSIGN(std::optional<package::Bytes> bytes,
                  package::read_package_part(package, "[Content_Types].xml", kMetadataPartLimit));
  return content_types_from(std::move(bytes));
}

// A missing relationships part is an error here. Use the _if_any form for a part that may have
// none.
XlsxResult<std::vector<XlsbRelationship>> read_xlsb_relationships(Package& package, std::string_view source) {
  const package::PartPath path = package::split_part_path(source);
  YXO_XLSX_ASSIGN(std::optional<package::Bytes> bytes,
                  package::read_package_part(package, relationships_part_of(path), kMetadataPartLimit));
  return relationships_from(std::move(bytes), source, path);
}

XlsxResult<std::optional<std::vector<XlsbRelationship>>> read_xlsb_relationships_if_any(
    Package& package, std::string_view source) {
  const package::PartPath path = package::split_part_path(source);
  YXO_XLSX_ASSIGN(std::optional<package::Bytes> bytes,
                  package::read_package_part(package, relationships_part_of(path), kMetadataPartLimit));
  // Tested before relationships_from, which would report absence as an error. A part that is
  // present but malformed still fails.
  if (!bytes) return std::optional<std::vector<XlsbRelationship>>{};
  YXO_XLSX_ASSIGN(std::vector<XlsbRelationship> rels, relationships_from(std::move(bytes), source, path));
  return std::optional<std::vector<XlsbRelationship>>(std::move(rels));
}

// An Override for the exact part wins over a Default for its extension, and within each kind the
// first match counts. Both part names are normalized first, so different spellings of one name
// still meet.
XlsxResult<void> check_part_content_type(const std::vector<MetadataElement>& content_types,
                                         std::string_view part_name, std::string_view expected) {
  const std::string wanted = package::normalize_part_name(part_name);
  const MetadataElement* found = nullptr;
  for (const MetadataElement& e : content_types) {
    const std::string* name = e.attr("PartName");
    if (e.name == "Override" && name != nullptr && package::normalize_part_name(*name) == wanted) {
      found = &e;
      break;
    }
  }
  // Defaults are tried only when no Override matched, so an Override with the wrong type is not
  // rescued by a fitting Default.
  if (found == nullptr) {
    const std::size_t dot = part_name.rfind('.');
    // "xl/workbook.bin" gives "bin". A name without a dot is compared whole.
    const std::string_view ext = dot == std::string_view::npos ? part_name : part_name.substr(dot + 1);
    for (const MetadataElement& e : content_types) {
      const std::string* extension = e.attr("Extension");
      if (e.name == "Default" && extension != nullptr && core::equals_ascii_ci(*extension, ext)) {
        found = &e;
        break;
      }
    }
  }
  const std::string* type = found != nullptr ? found->attr("ContentType") : nullptr;
  // A matching entry without a ContentType leaves `type` null and fails. The macro-enabled
  // spelling is accepted only where the main workbook type is expected, so callers ask for that
  // one type and get both.
  if (type != nullptr &&
      (*type == expected || (expected == "application/vnd.ms-excel.main" &&
                             *type == "application/vnd.ms-excel.sheet.binary.macroEnabled.main"))) {
    return {};
  }
  return xlsb_error_fmt("wrong or missing content type for " + std::string(part_name));
}

// Turns absence into an error, so callers receive real bytes or a message naming the part.
XlsxResult<package::Bytes> read_xlsb_part(Package& package, std::string_view part_name) {
  YXO_XLSX_ASSIGN(std::optional<package::Bytes> bytes, package::read_package_part_default(package, part_name));
  if (!bytes) return xlsb_error_fmt("missing part " + std::string(part_name));
  return std::move(*bytes);
}

bool is_xlsb_package(std::string_view bytes) {
  // The archive's entries of the two small parts this reads alone: a package
  // index of every entry would cost more than they do, on a package of many
  // parts.
  constexpr std::string_view kTypes = "[Content_Types].xml";
  const package::PartPath root = package::split_part_path("");
  const std::string root_rels = relationships_part_of(root);
  // The filter keeps just these two entries, compared without regard to case, so no other part can
  // be looked up through this archive.
  auto archive = package::zip::ZipArchive::open_keeping(
      {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, package::PackageLimits{}.max_entries,
      [&](std::string_view name) {
        return package::same_part_name_ignoring_case(name, kTypes) ||
               package::same_part_name_ignoring_case(name, root_rels);
      });
  if (!archive.ok()) return false;
  auto types = content_types_from(archive_metadata_part(*archive, kTypes));
  if (!types.ok()) return false;
  auto rels = relationships_from(archive_metadata_part(*archive, root_rels), "", root);
  if (!rels.ok()) return false;
  const XlsbRelationship* main = nullptr;
  for (const XlsbRelationship& rel : *rels) {
    if (rel.kind != "officeDocument") continue;
    // Two main-document relationships leave it unclear which part is the workbook, so the answer
    // is no rather than the first one.
    if (main != nullptr) return false;
    main = &rel;
  }
  if (main == nullptr || main->external) return false;
  // The target was normalized by relationships_from, so it can be checked as it is. The workbook
  // part itself is never opened: only its declared type decides.
  return check_part_content_type(*types, main->target, "application/vnd.ms-excel.main").ok();
}

}  // namespace tabloom::io::xlsb

// The package reading helpers of `check` and its structure check of a
// written package: content types for every part, no declaration for a
// missing part, relationship parts describing existing parts, unique ids,
// and internal targets that exist.
#include "check_package.h"

#include <algorithm>
#include <limits>
#include <set>
#include <span>

#include "cli_text.h"
#include "package/xml/reader.h"
#include "package/xml/utf8.h"

namespace tabloom::cli {

using package::zip::ZipArchive;

namespace {

// The span views the text's own memory without copying, so it is valid only while that text lives.
std::span<const std::uint8_t> as_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Returns -1 for anything that is not a hex digit, which lets the caller tell a real escape from a
// stray percent sign.
int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Decodes bytes first and reads them as UTF-8 only at the end, because one character may be spread
// over several escapes: "%C3%A9" becomes two bytes and then one letter. A percent sign without two
// hex digits after it stays as it is, so "50%" and "%zz" pass through unchanged.
std::string percent_decoded(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int hi = hex_digit(text[i + 1]);
      const int lo = hex_digit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        // Skips the two digits; the loop's own increment then steps past the percent sign.
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  return package::utf8_lossy(bytes);
}

std::string_view last_segment(std::string_view text) {
  const std::size_t slash = text.rfind('/');
  return slash == std::string_view::npos ? text : text.substr(slash + 1);
}

// The match is exact, case included, so callers pass a name as the archive spells it. When two
// entries share a name, the first one wins.
std::optional<std::size_t> entry_index(const ZipArchive& archive, std::string_view name) {
  const std::size_t count = std::min(archive.size(), kCheckMaxEntries);
  for (std::size_t i = 0; i < count; ++i) {
    if (archive.entry(i).name == name) return i;
  }
  return std::nullopt;
}

// An override must match the whole name, while a default needs only the extension, and both sets
// hold lowercased text. The dot is looked for in the last segment alone, so a dot in a folder name
// doesn't count. For "_rels/.rels" the extension is "rels".
bool has_content_type(std::string_view normalized, const std::set<std::string>& defaults,
                      const std::set<std::string>& overrides) {
  if (overrides.count(std::string(normalized))) return true;
  const std::string_view file = last_segment(normalized);
  const std::size_t dot = file.rfind('.');
  return dot != std::string_view::npos && defaults.count(std::string(file.substr(dot + 1)));
}

// The relationship findings of one relationship part.
void check_relationships(std::string_view rels, const RelsPartInfo& info,
                         const std::vector<CheckXmlElement>& elements, const std::set<std::string>& existing,
                         std::vector<std::string>& findings) {
  std::set<std::string> ids;
  for (const CheckXmlElement& e : elements) {
    if (e.name != "Relationship") continue;
    // A relationship without an Id counts as having an empty one, so two of them in one part are
    // reported as duplicates.
    const std::string id(e.attr("Id").value_or(""));
    if (!ids.insert(id).second) findings.push_back(std::string(rels) + ": duplicate relationship id " + id);
    // This comes after the id check because external relationships share the part's id space, but
    // their targets lie outside the package and can't be looked up.
    if (e.attr("TargetMode") == std::optional<std::string_view>("External")) continue;
    const std::string target =
        resolve_relationship_target(info.source_directory, e.attr("Target").value_or(""));
    // The names in `existing` are normalised, so the target must be lowercased for the lookup. The
    // finding below still shows it with its own letter case.
    if (existing.count(ascii_lowered(target))) continue;
    const std::optional<std::string_view> type = e.attr("Type");
    findings.push_back(std::string(rels) + ": " + id + " (" + std::string(type ? last_segment(*type) : "?") +
                       ") targets missing part " + target);
  }
}

}  // namespace

// The returned view points into this element's stored value, so it must not outlive the element.
std::optional<std::string_view> CheckXmlElement::attr(std::string_view local) const {
  for (const auto& [key, value] : attributes) {
    if (key == local) return std::string_view(value);
  }
  return std::nullopt;
}

core::Result<ZipArchive> open_check_package(std::string_view bytes) {
  // Entries past the cap are simply not looked at, so the archive itself
  // may list more.
  auto archive = ZipArchive::open(as_bytes(bytes), std::numeric_limits<std::uint64_t>::max());
  if (!archive.ok()) return core::make_error("not a zip package: " + archive.error().text);
  return std::move(archive).value();
}

// Entries that can't be opened are left out along with folder entries. To the structure check such
// an entry is a missing part, and an override or relationship that names it becomes a finding.
// Names keep their archive spelling, which read_check_part needs to find them again.
std::vector<std::string> package_part_names(const ZipArchive& archive) {
  std::vector<std::string> names;
  const std::size_t count = std::min(archive.size(), kCheckMaxEntries);
  for (std::size_t i = 0; i < count; ++i) {
    const std::string& name = archive.entry(i).name;
    if (name.empty() || name.back() == '/') continue;
    if (!archive.open_entry(i).ok()) continue;
    names.push_back(name);
  }
  return names;
}

std::string normalize_check_part_name(std::string_view name) {
  while (!name.empty() && name.front() == '/') name.remove_prefix(1);
  return ascii_lowered(name);
}

// `normalized` must already be lowercase and without a leading slash, since only the listed names
// are normalised here. The archive spelling is returned, ready for read_check_part.
std::optional<std::string> find_check_part(const std::vector<std::string>& parts,
                                           std::string_view normalized) {
  for (const std::string& part : parts) {
    if (normalize_check_part_name(part) == normalized) return part;
  }
  return std::nullopt;
}

core::Result<std::string> read_check_part(const ZipArchive& archive, std::string_view name) {
  const std::optional<std::size_t> index = entry_index(archive, name);
  if (!index) return core::make_error(std::string(name) + ": no such part");
  auto data = archive.open_entry(*index);
  if (!data.ok()) return core::make_error(std::string(name) + ": " + data.error().text);
  // Stored data is already plain, so it is copied directly and the cap is applied by hand. Other
  // entries go through the inflater, which receives the same cap.
  if (archive.entry(*index).method == package::zip::kMethodStored) {
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(data->size(), kCheckPartCap));
    return std::string(reinterpret_cast<const char*>(data->data()), n);
  }
  std::vector<std::uint8_t> out;
  auto inflated = package::zip::inflate_bounded(*data, out, kCheckPartCap, kCheckPartCap, 1u << 20);
  if (!inflated.ok()) return core::make_error(std::string(name) + ": " + inflated.error().text);
  return std::string(out.begin(), out.end());
}

// Text and other events are skipped, and end tags leave no trace, so the result is a flat list
// without nesting. An error anywhere discards the tags gathered so far.
core::Result<std::vector<CheckXmlElement>> parse_xml_elements(std::string_view bytes) {
  // Declared before the reader and kept for the whole loop, because the decoded text the reader
  // walks may live in it.
  std::string storage;
  package::XmlReader reader(package::decode_xml_text_bytes(bytes, storage));
  std::vector<CheckXmlElement> elements;
  while (true) {
    if (!reader.next()) return core::make_error("invalid XML: " + reader.error().text);
    const package::XmlEventKind kind = reader.kind();
    if (kind == package::XmlEventKind::End) return elements;
    if (kind != package::XmlEventKind::StartTag && kind != package::XmlEventKind::EmptyTag) continue;
    CheckXmlElement element;
    element.name = package::utf8_lossy(package::xml_local_name(reader.name()));
    for (const package::XmlRawAttribute& a : reader.attributes()) {
      element.attributes.emplace_back(package::utf8_lossy(package::xml_local_name(a.name)),
                                      package::normalize_xml_attribute_value(a.value));
    }
    elements.push_back(std::move(element));
  }
}

// With source folder "xl/worksheets", the target "../drawings/drawing1.xml#a" loses "#a", is
// joined to "xl/worksheets/../drawings/drawing1.xml" and ends as "xl/drawings/drawing1.xml". The
// result has no leading slash, like the normalised part names, but keeps its letter case.
std::string resolve_relationship_target(std::string_view source_directory, std::string_view target) {
  // The fragment is cut before decoding, so an escaped "%23" stays part of the name.
  const std::size_t hash = target.find('#');
  if (hash != std::string_view::npos) target = target.substr(0, hash);
  const std::string decoded = percent_decoded(target);
  std::string path;
  // A leading slash means the target starts at the package root, so the source folder is ignored.
  if (!decoded.empty() && decoded.front() == '/') {
    path = decoded.substr(1);
  } else if (source_directory.empty()) {
    path = decoded;
  } else {
    path = std::string(source_directory) + "/" + decoded;
  }
  // These views point into `path`, which must stay unchanged until the segments are joined.
  std::vector<std::string_view> kept;
  std::string_view rest = path;
  while (true) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    if (segment == "..") {
      // At the root there is nothing left to drop, so a surplus ".." is ignored: "../../a.xml"
      // from "xl" gives "a.xml".
      if (!kept.empty()) kept.pop_back();
    } else if (!segment.empty() && segment != ".") {
      kept.push_back(segment);
    }
    if (slash == std::string_view::npos) break;
    rest.remove_prefix(slash + 1);
  }
  std::string joined;
  for (std::size_t i = 0; i < kept.size(); ++i) {
    if (i > 0) joined += '/';
    joined += kept[i];
  }
  return joined;
}

// For "xl/_rels/workbook.xml.rels" the folder becomes "xl" and the source part "xl/workbook.xml".
// For "_rels/.rels" both come out empty, meaning the package itself, and check_package then has no
// source part to look for. The suffix tests are case-sensitive, so the name must be lowercased
// first.
std::optional<RelsPartInfo> relationship_part_info(std::string_view normalized_name) {
  if (!normalized_name.ends_with(".rels")) return std::nullopt;
  const std::size_t slash = normalized_name.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  std::string_view directory = normalized_name.substr(0, slash);
  if (!directory.ends_with("_rels")) return std::nullopt;
  const std::string_view file = normalized_name.substr(slash + 1);
  // Five characters are "_rels" here and ".rels" in the file name below. Both suffixes were tested
  // above, so neither cut can run past the start.
  directory.remove_suffix(5);
  while (!directory.empty() && directory.back() == '/') directory.remove_suffix(1);
  RelsPartInfo info;
  info.source_directory = std::string(directory);
  const std::string_view source_file = file.substr(0, file.size() - 5);
  info.source_part =
      directory.empty() ? std::string(source_file) : info.source_directory + "/" + std::string(source_file);
  return info;
}

// Structural trouble is collected as findings and the check goes on, but a part that can't be read
// or parsed ends it with an error and the findings so far are dropped.
core::Result<std::vector<std::string>> check_package(std::string_view bytes) {
  YXO_ASSIGN_OR_RETURN(const ZipArchive archive, open_check_package(bytes));
  std::vector<std::string> parts = package_part_names(archive);
  std::set<std::string> existing;
  for (const std::string& part : parts) existing.insert(normalize_check_part_name(part));

  std::vector<std::string> findings;
  std::set<std::string> defaults;
  std::set<std::string> overrides;
  if (const std::optional<std::string> types = find_check_part(parts, "[content_types].xml")) {
    YXO_ASSIGN_OR_RETURN(const std::string text, read_check_part(archive, *types));
    auto elements = parse_xml_elements(text);
    if (!elements.ok()) return core::make_error("[Content_Types].xml: " + elements.error());
    for (const CheckXmlElement& e : *elements) {
      if (e.name == "Default") {
        if (auto ext = e.attr("Extension")) defaults.insert(ascii_lowered(*ext));
      } else if (e.name == "Override") {
        if (auto name = e.attr("PartName")) overrides.insert(normalize_check_part_name(*name));
      }
    }
  } else {
    // Both sets stay empty in this case, so the loop below also reports each part as having no
    // content type.
    findings.push_back("no [Content_Types].xml");
  }

  // Sorting makes the order of findings independent of the archive order. It comes after
  // find_check_part, which takes the first match in archive order.
  std::sort(parts.begin(), parts.end());
  for (const std::string& part : parts) {
    const std::string normalized = normalize_check_part_name(part);
    // The content types part is exempt, as it doesn't declare a type for itself.
    if (normalized == "[content_types].xml" || has_content_type(normalized, defaults, overrides)) continue;
    findings.push_back("part " + part + " has no content type");
  }
  for (const std::string& name : overrides) {
    if (!existing.count(name)) findings.push_back("content type override for missing part /" + name);
  }
  for (const std::string& part : parts) {
    const std::optional<RelsPartInfo> info = relationship_part_info(normalize_check_part_name(part));
    if (!info) continue;
    if (!info->source_part.empty() && !existing.count(info->source_part)) {
      findings.push_back(part + " describes missing part " + info->source_part);
    }
    // Reading uses the original spelling in `part`, since the archive lookup is case-sensitive;
    // the normalised name serves only for comparisons.
    YXO_ASSIGN_OR_RETURN(const std::string text, read_check_part(archive, part));
    auto elements = parse_xml_elements(text);
    if (!elements.ok()) return core::make_error(part + ": " + elements.error());
    check_relationships(part, *info, *elements, existing, findings);
  }
  return findings;
}

}  // namespace tabloom::cli

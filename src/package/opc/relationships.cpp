// Reading relationships parts and resolving their targets.
#include "package/opc/relationships.h"

#include <unordered_set>

#include "core/unicode.h"
#include "package/opc/xml_part.h"

namespace tabloom::package {

// Puts "_rels" between folder and file: "xl/workbook.xml" gives "xl/_rels/workbook.xml.rels", and
// the empty name of the package itself gives "_rels/.rels".
std::string relationships_part_name(std::string_view part_name) {
  const PartPath path = split_part_path(part_name);
  if (path.folder.empty()) return "_rels/" + path.file + ".rels";
  return path.folder + "/_rels/" + path.file + ".rels";
}

std::string resolve_relationship_target(std::string_view folder, std::string_view target) {
  // The fragment is cut off first, so slashes or dots after '#' never count as segments.
  std::string t(target.substr(0, target.find('#')));
  for (char& c : t) {
    if (c == '\\') c = '/';
  }
  // These views point into `folder` and `t`, so neither may change until the segments are joined.
  std::vector<std::string_view> segments;
  auto split = [](std::string_view text, auto&& each) {
    std::size_t start = 0;
    while (true) {
      const std::size_t end = text.find('/', start);
      each(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
      if (end == std::string_view::npos) return;
      start = end + 1;
    }
  };
  // A target with a leading slash starts from an empty list and ignores the folder. Otherwise the
  // folder's segments come first: from "xl/worksheets", "../media/image1.png" pops "worksheets"
  // and gives "xl/media/image1.png".
  if (t.empty() || t[0] != '/') split(folder, [&](std::string_view s) { segments.push_back(s); });
  split(t, [&](std::string_view s) {
    if (s.empty() || s == ".") return;
    if (s == "..") {
      if (!segments.empty()) segments.pop_back();
      return;
    }
    segments.push_back(s);
  });
  std::string out;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i) out += '/';
    out += segments[i];
  }
  return out;
}

XlsxResult<std::vector<Relationship>> read_part_relationships(Package& package, std::string_view part_name) {
  const std::string folder = split_part_path(part_name).folder;
  const std::string rels = relationships_part_name(part_name);
  auto bytes = read_package_part_default(package, rels);
  YXO_XLSX_TRY(bytes);
  std::vector<Relationship> list;
  if (!bytes->has_value()) return list;
  auto root = parse_part_xml(rels, **bytes);
  YXO_XLSX_TRY(root);
  if (root->name != "Relationships") {
    return XlsxError::invalid(rels + ": expected <Relationships>, found <" + root->name + ">");
  }
  std::unordered_set<std::string> ids;
  for (const XmlElement& r : root->children_named("Relationship")) {
    // A missing attribute and an empty one both read as "", so the checks below treat them alike.
    const std::string id(r.attr("Id").value_or(""));
    if (id.empty()) return XlsxError::invalid(rels + ": relationship has no ID");
    // IDs are compared exactly, so "rId1" and "RID1" are two different IDs.
    if (!ids.insert(id).second) return XlsxError::invalid(rels + ": duplicate relationship ID " + id);
    const std::string_view type = r.attr("Type").value_or("");
    if (type.empty()) return XlsxError::invalid(rels + ": relationship " + id + " has no type");
    const std::string_view target = r.attr("Target").value_or("");
    if (target.empty()) return XlsxError::invalid(rels + ": relationship " + id + " has no target");
    Relationship rel;
    rel.id = id;
    rel.type = std::string(type);
    const std::size_t slash = type.rfind('/');
    // Callers match on this last piece, so types that differ only in the namespace before it are
    // handled alike. A type without a slash is its own kind.
    rel.kind = std::string(slash == std::string_view::npos ? type : type.substr(slash + 1));
    const auto mode = r.attr("TargetMode");
    rel.external = mode && core::equals_ascii_ci(*mode, "External");
    // An external target is not a part name, so it is kept as written and not joined to the
    // folder.
    rel.target = rel.external ? std::string(target) : resolve_relationship_target(folder, target);
    rel.raw_target = std::string(target);
    list.push_back(std::move(rel));
  }
  return list;
}

}  // namespace tabloom::package

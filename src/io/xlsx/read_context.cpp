// The per-read state of the OOXML reader and its lenient part reading.
#include "io/xlsx/read_context.h"

#include <limits>

#include "core/unicode.h"
#include "io/xlsx/internal/colors.h"
#include "package/opc/xml_part.h"

namespace tabloom::io::xlsx {

namespace {

// Reads package parts for one workbook read and turns most failures into warnings, so that a
// damaged part does not stop the import. The context is passed to the part readers, which add to
// its warnings and hand back a TooLarge error for the caller to pass on. Content types take
// another path: they are read on the first lookup and kept in the context, and a failure there is
// only warned about. Relationship lookups work on lists the caller holds and return pointers into
// them.
constexpr std::uint64_t kContentTypesPartLimit = 16'777'216;

// A part that cannot be read is told of as any other part is; its types
// are then unknown.
DeclaredContentTypes read_declared_content_types(Package& package, ImportWarnings& warnings) {
  DeclaredContentTypes types;
  constexpr std::string_view kName = "[Content_Types].xml";
  auto bytes = package::read_package_part(package, kName, kContentTypesPartLimit);
  // Any error ends here as a warning, a size error included, unlike in read_xml_part_with: the
  // caller gets a plain value and has no error to pass on.
  if (!bytes.ok()) {
    warnings.push("skipped " + std::string(kName) + ": " + bytes.error().message());
    return types;
  }
  // An absent list gives no warning; only `readable`, still false, tells it from a list that
  // declares nothing.
  if (!bytes->has_value()) return types;
  auto root = package::parse_part_xml(kName, **bytes);
  if (!root.ok()) {
    warnings.push("skipped " + std::string(kName) + ": " + root.error().message());
    return types;
  }
  for (const XmlElement& d : root->children_named("Default")) {
    const auto extension = d.attr("Extension");
    const auto type = d.attr("ContentType");
    // emplace keeps the first entry when an extension is declared twice. An entry lacking either
    // attribute is passed over.
    if (extension && type) types.by_extension.emplace(core::to_ascii_lower(*extension), std::string(*type));
  }
  for (const XmlElement& o : root->children_named("Override")) {
    const auto name = o.attr("PartName");
    const auto type = o.attr("ContentType");
    if (name && type) {
      // The key is normalised, then lower-cased, exactly as content_type_in builds its own; change
      // both together or overrides stop matching.
      types.by_part.emplace(core::to_ascii_lower(package::normalize_part_name(*name)), std::string(*type));
    }
  }
  types.readable = true;
  return types;
}

}  // namespace

// The package is held by reference and must outlive the context. The palette starts with the
// default colours, so it is filled before any part is read.
WorkbookReadContext::WorkbookReadContext(Package& opened, IsLocalFunction support)
    : package(opened), indexed_colors(default_indexed_colors()), function_support(support) {}

std::uint32_t WorkbookReadContext::take_object_id() {
  const std::uint32_t id = next_object_id;
  if (next_object_id != std::numeric_limits<std::uint32_t>::max()) ++next_object_id;
  return id;
}

model::StyleId WorkbookReadContext::xf_style_id(std::optional<std::uint32_t> index) const {
  // With three styles, index 2 gives the last one, while index 3 or no index gives style 0.
  if (!index || *index >= xf_styles.size()) return 0;
  return xf_styles[*index];
}

model::StyleId WorkbookReadContext::xf_style_id_of(const XmlElement& element) const {
  std::optional<std::uint32_t> index = element.attr_u32("s");
  // `style` is tried only when `s` is absent. An `s` that is present but unreadable gives style 0,
  // whatever `style` says.
  if (!index && !element.attr("s")) index = element.attr_u32("style");
  return xf_style_id(index);
}

XlsxResult<std::optional<XmlElement>> read_xml_part_with(WorkbookReadContext& context, std::string_view name,
                                                         bool warn_missing) {
  auto part = package::read_xml_package_part(context.package, name);
  if (!part.ok()) {
    if (part.error().kind == package::XlsxErrorKind::TooLarge) return std::move(part).take_error();
    context.warnings.push_loss("skipped " + std::string(name) + ": " + part.error().message());
    // Success with no tree: the caller sees the same result for a damaged part as for a missing
    // one.
    return std::optional<XmlElement>{};
  }
  if (!part->has_value() && warn_missing) context.warnings.push_loss("missing part " + std::string(name));
  return std::move(part).value();
}

XlsxResult<std::optional<XmlElement>> read_xml_part(WorkbookReadContext& context, std::string_view name) {
  return read_xml_part_with(context, name, true);
}

XlsxResult<std::optional<XmlElement>> read_optional_xml_part(WorkbookReadContext& context,
                                                             std::string_view name) {
  return read_xml_part_with(context, name, false);
}

const DeclaredContentTypes& declared_content_types(WorkbookReadContext& context) {
  // A failed read is stored too, so the part is not read again and its warning is not repeated on
  // later lookups.
  if (!context.content_types) context.content_types = read_declared_content_types(context.package, context.warnings);
  return *context.content_types;
}

std::optional<std::string> content_type_in(const DeclaredContentTypes& types, std::string_view part_name) {
  const std::string key = core::to_ascii_lower(package::normalize_part_name(part_name));
  if (const auto it = types.by_part.find(key); it != types.by_part.end()) return it->second;
  const std::size_t slash = key.rfind('/');
  const std::size_t dot = key.rfind('.');
  // The dot must come after the last slash: in "xl/a.b/part" the dot is at 4 and the slash at 6,
  // so the name has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::nullopt;
  if (const auto it = types.by_extension.find(key.substr(dot + 1)); it != types.by_extension.end()) {
    return it->second;
  }
  return std::nullopt;
}

std::optional<std::string> declared_content_type(WorkbookReadContext& context, std::string_view part_name) {
  return content_type_in(declared_content_types(context), part_name);
}

XlsxResult<std::vector<Relationship>> read_relationships_or_warn(WorkbookReadContext& context,
                                                                 std::string_view part_name,
                                                                 std::string_view subject,
                                                                 std::string_view consequence) {
  auto read = package::read_part_relationships(context.package, part_name);
  if (read.ok()) return read;
  if (is_too_large(read.error())) return std::move(read).take_error();
  context.warnings.push_loss(std::string(subject) + " could not be read (" + read.error().message() + "); " +
                        std::string(consequence));
  return std::vector<Relationship>{};
}

const Relationship* relationship_by_kind(const std::vector<Relationship>& relationships,
                                         std::string_view kind) {
  for (const Relationship& r : relationships)
    if (r.kind == kind) return &r;
  return nullptr;
}

const Relationship* relationship_by_id(const std::vector<Relationship>& relationships, std::string_view id) {
  for (const Relationship& r : relationships)
    if (r.id == id) return &r;
  return nullptr;
}

RelationshipIndex::RelationshipIndex(const std::vector<Relationship>& relationships) {
  by_id_.reserve(relationships.size());
  // try_emplace keeps the first of duplicate ids, as relationship_by_id does. Both the keys and
  // the pointers refer into the list.
  for (const Relationship& r : relationships) by_id_.try_emplace(r.id, &r);
}

const Relationship* RelationshipIndex::find(std::string_view id) const {
  const auto it = by_id_.find(id);
  return it == by_id_.end() ? nullptr : it->second;
}

std::string sheet_warning(std::string_view sheet_name, std::string_view rest) {
  std::string text = "sheet \"";
  text += sheet_name;
  text += "\" ";
  text += rest;
  return text;
}

}  // namespace tabloom::io::xlsx

// Reading pivot caches: the workbook's cacheId list and one cache definition
// part into its source reference and fields with their item labels.
#include <string>

#include "core/date_system.h"
#include "core/general_number.h"
#include "core/unicode.h"
#include "formula/printer.h"
#include "io/xlsx/internal/pivot_names.h"
#include "io/xlsx/internal/pivot_reader.h"
#include "io/xlsx/sheet_data.h"
#include "package/xml/number.h"

namespace tabloom::io::xlsx {

namespace {

// Turns pivot cache XML into a source text, fields and item labels. read_pivot_caches runs on the
// workbook's root element and maps cacheIds to part names; read_pivot_cache_definition then loads
// one cache part, settling its source before its fields. A cache that cannot be used gives an
// empty optional, and the cases found here add a warning to the context, while an error comes only
// from reading the part. Date labels depend on the workbook's date system, which is passed down to
// pivot_item_label.
constexpr std::size_t kMaxCacheFields = 16'384;

model::PivotDateGroup group_by_from(const XmlElement& field_group) {
  const XmlElement* range = field_group.child("rangePr");
  const std::optional<std::string_view> word = range ? range->attr("groupBy") : std::nullopt;
  // Without a rangePr or a groupBy, word is empty and equals none of these, so the result is None;
  // so it is for a word outside the four, such as hours.
  if (word == "years") return model::PivotDateGroup::Years;
  if (word == "quarters") return model::PivotDateGroup::Quarters;
  if (word == "months") return model::PivotDateGroup::Months;
  if (word == "days") return model::PivotDateGroup::Days;
  return model::PivotDateGroup::None;
}

std::vector<std::string> item_labels(const XmlElement* list, bool date_1904) {
  std::vector<std::string> labels;
  if (list == nullptr) return labels;
  labels.reserve(list->children.size());
  // One label per child, whatever its element name, so a label's index equals its item's position
  // in the list.
  for (const XmlElement& item : list->children) labels.push_back(pivot_item_label(item, date_1904));
  return labels;
}

// The source text of a worksheetSource element; none (after a warning) when it has none.
std::optional<std::string> cache_source_text(WorkbookReadContext& context, const XmlElement& source,
                                             std::string_view default_sheet) {
  // A name wins over ref and sheet and is returned without being looked up; a blank one counts as
  // absent.
  if (const auto name = source.attr("name"); name && !core::trim_white_space(*name).empty())
    return std::string(core::trim_white_space(*name));
  // This only warns: ref is still read below as if the sheet were in this workbook.
  if (source.attr("id"))
    context.warnings.push_str(
        "a PivotTable's source is in another workbook; its source reference may not resolve");
  std::string ref(source.attr("ref").value_or(""));
  // Absolute marks are dropped before parsing, so $A$1:$D$9 is parsed as A1:D9.
  std::erase(ref, '$');
  const auto range = source.attr("ref") ? core::RangeRef::parse_a1(ref) : std::nullopt;
  if (!range) {
    context.warnings.push_str("a PivotTable's source reference is missing or invalid; kept as plain cells");
    return std::nullopt;
  }
  const std::optional<std::string_view> sheet = source.attr("sheet");
  // An empty sheet attribute is treated like an absent one; both take default_sheet.
  const std::string_view sheet_name = sheet && !sheet->empty() ? *sheet : default_sheet;
  return formula::quote_sheet_name(sheet_name) + "!" + range->to_a1();
}

LoadedCacheField read_cache_field(const XmlElement& element, UniqueFieldNames& names, std::size_t position,
                                  bool date_1904) {
  LoadedCacheField field;
  field.shared_items = item_labels(element.child("sharedItems"), date_1904);
  if (const XmlElement* group = element.child("fieldGroup")) {
    field.group = LoadedCacheGroup{group->attr_u32("base"), group_by_from(*group),
                                   item_labels(group->child("groupItems"), date_1904)};
  }
  std::string name(core::trim_white_space(element.attr("name").value_or("")));
  // position counts from 0, so an unnamed first field becomes Column1. The made-up name goes
  // through names like one from the file.
  if (name.empty()) name = "Column" + std::to_string(position + 1);
  field.name = names.take(name);
  field.database_field = element.attr_bool_or("databaseField", true);
  if (const auto formula = element.attr("formula")) field.formula = std::string(*formula);
  return field;
}

}  // namespace

PivotReadState read_pivot_caches(const XmlElement& workbook_root,
                                 const std::vector<Relationship>& workbook_rels) {
  PivotReadState state;
  const XmlElement* caches = workbook_root.child("pivotCaches");
  if (caches == nullptr) return state;
  for (const XmlElement& cache : caches->children_named("pivotCache")) {
    const std::optional<std::uint32_t> cache_id = cache.attr_u32("cacheId");
    const std::optional<std::string_view> rel_id = cache.attr("id");
    // Entries without a cacheId or relationship id, and those whose relationship is unknown or
    // external, are skipped without a warning; their ids are simply absent from cache_parts.
    if (!cache_id || !rel_id) continue;
    const Relationship* rel = relationship_by_id(workbook_rels, *rel_id);
    if (rel == nullptr || rel->external) continue;
    // When a cacheId is repeated, the last usable entry wins.
    state.cache_parts[*cache_id] = rel->target;
  }
  return state;
}

std::string pivot_item_label(const XmlElement& item, bool date_1904) {
  const std::string_view v = item.attr("v").value_or("");
  if (item.name == "m") return "(blank)";
  if (item.name == "n") {
    // Formatting the parsed value gives 1 and 1.0 the same label; text that is not a number stays
    // as it is.
    if (const auto number = package::parse_xml_f64(v)) return core::format_general_number(*number);
    return std::string(v);
  }
  if (item.name == "b") {
    const std::string_view trimmed = core::trim_white_space(v);
    // Anything else, an absent v included, reads as FALSE.
    return trimmed == "1" || trimmed == "true" ? "TRUE" : "FALSE";
  }
  if (item.name == "d") {
    // The label of a date is its serial number: 2024-01-01 gives 45292 in the 1900 system and
    // 43830 in the 1904 system. A date that cannot be parsed falls through to its raw text.
    const auto serial = parse_cell_date(core::trim_white_space(v),
                                        date_1904 ? core::DateSystem::D1904 : core::DateSystem::D1900);
    if (serial) return core::format_general_number(*serial);
  }
  return std::string(v);
}

XlsxResult<std::optional<LoadedPivotCache>> read_pivot_cache_definition(WorkbookReadContext& context,
                                                                        std::string_view part_name,
                                                                        std::string_view default_sheet) {
  auto read = read_xml_part(context, part_name);
  if (!read.ok()) return std::move(read).take_error();
  // Neither an error nor a document came back; the cache is given up with no warning added here.
  if (!read->has_value()) return std::optional<LoadedPivotCache>();
  const XmlElement& root = **read;
  if (root.name != "pivotCacheDefinition") {
    context.warnings.push(std::string(part_name) +
                          " is not a pivot cache definition; its PivotTable was kept as plain cells");
    return std::optional<LoadedPivotCache>();
  }
  const XmlElement* cache_source = root.child("cacheSource");
  // An absent cacheSource or type passes as worksheet, so a cache without any source gets the
  // warning about its worksheet source below, not the one about an unsupported type.
  const std::string_view type = cache_source ? cache_source->attr("type").value_or("worksheet") : "worksheet";
  if (type != "worksheet") {
    context.warnings.push("PivotTables with a " + std::string(type) +
                          " data source are not supported; kept as plain cells");
    return std::optional<LoadedPivotCache>();
  }
  const XmlElement* worksheet_source = cache_source ? cache_source->child("worksheetSource") : nullptr;
  if (worksheet_source == nullptr) {
    context.warnings.push_str("a PivotTable's cache has no worksheet source; kept as plain cells");
    return std::optional<LoadedPivotCache>();
  }
  // Settled before the fields, so a cache without a usable source costs no field reading.
  std::optional<std::string> source = cache_source_text(context, *worksheet_source, default_sheet);
  if (!source) return std::optional<LoadedPivotCache>();

  LoadedPivotCache cache;
  cache.source = std::move(*source);
  UniqueFieldNames names;
  if (const XmlElement* fields = root.child("cacheFields")) {
    for (const XmlElement& element : fields->children_named("cacheField")) {
      // Fields past the limit are left out and the earlier ones kept.
      if (cache.fields.size() == kMaxCacheFields) break;
      // The size before the append is the new field's position.
      cache.fields.push_back(read_cache_field(element, names, cache.fields.size(), context.date_1904));
    }
  }
  // Covers an absent cacheFields as well as an empty one, so a returned cache has at least one
  // field.
  if (cache.fields.empty()) {
    context.warnings.push_str("a PivotTable's cache has no fields; kept as plain cells");
    return std::optional<LoadedPivotCache>();
  }
  return std::optional<LoadedPivotCache>(std::move(cache));
}

}  // namespace tabloom::io::xlsx

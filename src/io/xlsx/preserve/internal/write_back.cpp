// Writing the kept parts, relationships and fragments of the workbook and of
// each worksheet back into the package being saved.
#include "io/xlsx/preserve/internal/write_back.h"

#include <algorithm>
#include <limits>

#include "core/unicode.h"
#include "io/format.h"
#include "io/xlsx/preserve/internal/vml.h"
#include "package/opc/part_names.h"
#include "package/opc/relationships.h"

namespace tabloom::io::xlsx {

namespace {

// Puts content kept from reading back into the package on save, first for a worksheet and then for
// the workbook. Both follow one path: parts get free names and are written, the resulting name map
// redirects relationship targets, the owner hands out new Ids, and those Ids are put into the kept
// XML fragments. The begin and prepare functions must therefore run before the functions that take
// their write-back result. The name allocator and the pending package relationships live in the
// writer and are shared across calls, so names do not clash between sheets and workbook.
constexpr std::string_view kKnownLocations[] = {
    "customxml/",         "docprops/custom.xml", "customui/",      "docprops/thumbnail",
    "xl/externallinks/",  "xl/connections.xml",  "xl/xmlmaps.xml", "xl/querytables/",
    "xl/ctrlprops/",      "xl/embeddings/",      "xl/activex/",    "xl/webextensions/",
    "xl/printersettings/"};

constexpr std::string_view kVmlDrawingContentType =
    "application/vnd.openxmlformats-officedocument.vmlDrawing";

// Expects a name already in lower case, and the table entries must be lower case too. This is a
// prefix test, so "docprops/thumbnail" matches whatever the extension is.
bool in_known_location(std::string_view lower) {
  return std::any_of(std::begin(kKnownLocations), std::end(kKnownLocations),
                     [&](std::string_view location) { return lower.starts_with(location); });
}

// Returns a view into the shared bytes, valid only while they live; absent data reads as empty
// text.
std::string_view kept_part_text(const model::SharedBytes& data) {
  if (!data) return {};
  return {reinterpret_cast<const char*>(data->data()), data->size()};
}

// The fragments of one element, remapped; those that cannot be are left out.
std::string remapped_fragments(const Passthrough* passthrough, std::string_view element,
                               const RelationshipIdMap& ids) {
  // The matching fragments are joined in their kept order with nothing between them.
  std::string out;
  if (!passthrough) return out;
  for (const XmlFragment& fragment : passthrough->fragments) {
    if (fragment.element != element) continue;
    if (auto text = remap_relationship_references(fragment.xml, ids)) out += *text;
  }
  return out;
}

// Passes no content type for the relationships part. Call it at most once per owner, as the part's
// name follows from the owner's name alone.
void add_kept_relationships_part(PackageWriter& writer, std::string_view owner_name,
                                 const std::vector<Relationship>& relationships,
                                 const PartNameMap& part_names) {
  writer.add_part(package::relationships_part_name(owner_name),
                  kept_relationships_xml(relationships, part_names), std::nullopt);
}

}  // namespace

// Names are compared in lower case because package part names ignore case, while the returned name
// keeps its spelling. Each returned name is reserved in `names`, so asking twice for the same part
// yields two different names.
std::string allocate_kept_part_name(KeptPartNames& names, std::string_view part_name) {
  const std::string lower = core::to_ascii_lower(part_name);
  const bool known = in_known_location(lower);
  if (known && names.used_names.insert(lower).second) return std::string(part_name);
  const package::PartPath path = package::split_part_path(part_name);
  const std::size_t dot = path.file.rfind('.');
  const std::string stem = dot == std::string::npos ? path.file : path.file.substr(0, dot);
  const std::string suffix = dot == std::string::npos ? std::string() : path.file.substr(dot);
  // In a known location a clash extends the old stem: xl/ctrlProps/ctrlProp1.xml becomes
  // ctrlProp1_1.xml when the counter was 0. Elsewhere the stem is replaced even without a clash,
  // so xl/drawings/vmlDrawing1.vml becomes xl/drawings/kept1.vml. Folder and extension stay.
  const std::string base = known ? stem + "_" : "kept";
  constexpr std::uint32_t kLast = std::numeric_limits<std::uint32_t>::max();
  while (true) {
    // The counter belongs to `names` and is not reset per part, so numbers run on from one
    // allocation to the next.
    if (names.counter != kLast) ++names.counter;
    std::string candidate = path.folder.empty() ? std::string() : path.folder + "/";
    candidate += base + std::to_string(names.counter) + suffix;
    if (names.used_names.insert(core::to_ascii_lower(candidate)).second || names.counter == kLast)
      return candidate;
  }
}

// All names are settled before the first part is written, because a part's relationships may point
// to a part later in the list or back to an earlier one. Parts with the same key share one name,
// and only the first of them is written.
PartNameMap write_kept_parts(PackageWriter& writer, const std::vector<PassthroughPart>& parts) {
  PartNameMap names;
  for (const PassthroughPart& part : parts) {
    const std::string key = kept_part_key(part.name);
    if (!names.count(key)) names.emplace(key, allocate_kept_part_name(writer.kept_names(), part.name));
  }
  std::unordered_set<std::string> written;
  for (const PassthroughPart& part : parts) {
    const std::string& name = names.at(kept_part_key(part.name));
    if (!written.insert(name).second) continue;
    writer.add_part(name, kept_part_text(part.data), part.content_type);
    if (!part.relationships.empty()) add_kept_relationships_part(writer, name, part.relationships, names);
  }
  return names;
}

std::optional<std::string> kept_relationship_target(const Relationship& relationship,
                                                    const PartNameMap& part_names) {
  if (relationship.external) return relationship.target;
  const auto it = part_names.find(kept_part_key(relationship.target));
  if (it == part_names.end()) return std::nullopt;
  // The leading slash makes the target absolute within the package, so it holds whichever folder
  // the owning part ends up in.
  return "/" + it->second;
}

// The Ids stay as read, because the bytes of the owning part are written unchanged and still refer
// to them. Relationships whose target was not written are left out.
std::string kept_relationships_xml(const std::vector<Relationship>& relationships,
                                   const PartNameMap& part_names) {
  std::vector<RelationshipEntry> entries;
  for (const Relationship& r : relationships) {
    if (auto target = kept_relationship_target(r, part_names)) {
      entries.push_back({r.id, r.type, std::move(*target), r.external});
    }
  }
  return relationships_part_xml(entries);
}

// Unlike a kept part, the owner is written anew and has relationships of its own, so each kept one
// gets a fresh Id. The result maps old Ids to new; an Id missing from it means that its target was
// not written.
RelationshipIdMap remap_owner_relationships(Relationships& owner,
                                            const std::vector<Relationship>& relationships,
                                            const PartNameMap& part_names) {
  RelationshipIdMap ids;
  for (const Relationship& r : relationships) {
    const auto target = kept_relationship_target(r, part_names);
    if (!target) continue;
    ids[r.id] = owner.add_raw(r.type, *target, r.external);
  }
  return ids;
}

// ---- worksheet ----

SheetWriteBack begin_sheet_write_back(const model::Sheet& sheet, Relationships& sheet_relationships,
                                      PackageWriter& writer) {
  SheetWriteBack write_back;
  write_back.handle = sheet.preserved_extensions;
  write_back.passthrough = passthrough_of(write_back.handle);
  const Passthrough* kept = write_back.passthrough;
  if (!kept) return write_back;
  // Works on a copy because query table parts are appended, and the kept record may be shared with
  // other sheets.
  std::vector<PassthroughPart> parts = kept->parts;
  for (const QueryTableEntry& entry : kept->query_tables) {
    // A query table is written only while a table of that name is still in the sheet; the
    // comparison ignores ASCII case. After a rename or deletion its part is not added here.
    const bool table_exists =
        std::any_of(sheet.tables.begin(), sheet.tables.end(),
                    [&](const model::Table& t) { return core::equals_ascii_ci(t.name, entry.table_name); });
    if (table_exists) parts.push_back(entry.part);
  }
  write_back.part_names = write_kept_parts(writer, parts);
  // Needs the name map from the line before. Query table relationships are not among these, as
  // they belong to the table part and are added by write_table_query_relationships.
  write_back.relationship_ids =
      remap_owner_relationships(sheet_relationships, kept->relationships, write_back.part_names);
  return write_back;
}

std::optional<std::string> page_setup_relationship_id(const SheetWriteBack& write_back) {
  if (!write_back.passthrough) return std::nullopt;
  for (const XmlFragment& fragment : write_back.passthrough->fragments) {
    if (fragment.element != "pageSetup") continue;
    // For this element the fragment text is the old relationship Id itself, not XML, so it serves
    // directly as the lookup key. The first such fragment decides the result.
    const auto it = write_back.relationship_ids.find(fragment.xml);
    if (it == write_back.relationship_ids.end()) return std::nullopt;
    return it->second;
  }
  return std::nullopt;
}

std::optional<std::string> write_kept_legacy_drawing(const SheetWriteBack& write_back,
                                                     Relationships& sheet_relationships,
                                                     PackageWriter& writer) {
  if (!write_back.passthrough || !write_back.passthrough->legacy_drawing) return std::nullopt;
  const PassthroughPart& drawing = *write_back.passthrough->legacy_drawing;
  // The drawing is held apart from the kept parts, so begin_sheet_write_back has not named or
  // written it. Its relationships do point to those parts, which is why the sheet's name map is
  // used below.
  const std::string name = allocate_kept_part_name(writer.kept_names(), drawing.name);
  writer.add_part(name, kept_part_text(drawing.data), kVmlDrawingContentType);
  if (!drawing.relationships.empty()) {
    add_kept_relationships_part(writer, name, drawing.relationships, write_back.part_names);
  }
  return sheet_relationships.add("vmlDrawing", "/" + name);
}

std::string merge_legacy_drawing(const SheetWriteBack& write_back, std::string_view vml_part_name,
                                 std::string_view written_vml, PackageWriter& writer) {
  if (!write_back.passthrough || !write_back.passthrough->legacy_drawing) return std::string(written_vml);
  const PassthroughPart& drawing = *write_back.passthrough->legacy_drawing;
  // The merged text goes under the caller's part name, so the kept drawing's relationships must be
  // attached to that name. The caller adds the drawing part itself, and this function only returns
  // its text.
  if (!drawing.relationships.empty()) {
    add_kept_relationships_part(writer, vml_part_name, drawing.relationships, write_back.part_names);
  }
  return merge_vml_drawings(kept_part_text(drawing.data), written_vml);
}

std::string sheet_control_fragments(const SheetWriteBack& write_back) {
  std::string out;
  // The worksheet schema fixes the order of its child elements, and these three must follow one
  // another in this sequence.
  for (std::string_view element : {"picture", "oleObjects", "controls"}) {
    out += remapped_fragments(write_back.passthrough, element, write_back.relationship_ids);
  }
  return out;
}

void write_table_query_relationships(const SheetWriteBack& write_back, std::string_view table_name,
                                     std::string_view table_part_name, PackageWriter& writer) {
  if (!write_back.passthrough) return;
  for (const QueryTableEntry& entry : write_back.passthrough->query_tables) {
    if (!core::equals_ascii_ci(entry.table_name, table_name)) continue;
    // The relationship is written only if begin_sheet_write_back wrote the query table part. It
    // keeps its old Id, and the search ends at the first entry for the table either way.
    if (kept_relationship_target(entry.relationship, write_back.part_names)) {
      add_kept_relationships_part(writer, table_part_name, {entry.relationship}, write_back.part_names);
    }
    return;
  }
}

std::string sheet_extension_records(const SheetWriteBack& write_back) {
  return remapped_fragments(write_back.passthrough, "ext", write_back.relationship_ids);
}

// ---- workbook ----

namespace {

const PassthroughPart* kept_part_named(const Passthrough& kept, std::string_view name) {
  // Both sides go through kept_part_key, so different spellings of a name that give the same key
  // match. The returned pointer is into `kept`.
  const std::string key = kept_part_key(name);
  for (const PassthroughPart& part : kept.parts)
    if (kept_part_key(part.name) == key) return &part;
  return nullptr;
}

// The texts and written name of a kept cache that modelled PivotTables were
// read from; none when no modelled PivotTable was.
std::optional<KeptCacheParts> kept_cache_parts(const Passthrough& kept, const KeptPivotCache& cache,
                                               const PartNameMap& part_names) {
  if (!cache.model_cache_id) return std::nullopt;
  // Searches by the Id as read, so `cache` must be the kept entry and not one already carrying a
  // new Id.
  const auto rel = std::find_if(kept.relationships.begin(), kept.relationships.end(),
                                [&](const Relationship& r) { return r.id == cache.relationship_id && !r.external; });
  if (rel == kept.relationships.end()) return std::nullopt;
  const PassthroughPart* definition = kept_part_named(kept, rel->target);
  auto target = kept_relationship_target(*rel, part_names);
  // The definition text and its written target are both required; the records below are optional.
  if (definition == nullptr || !target) return std::nullopt;
  KeptCacheParts out;
  out.cache_id = cache.cache_id;
  out.model_cache_id = *cache.model_cache_id;
  out.target = std::move(*target);
  out.definition = std::string(kept_part_text(definition->data));
  for (const Relationship& r : definition->relationships) {
    if (r.external || !core::equals_ascii_ci(r.kind, "pivotCacheRecords")) continue;
    if (const PassthroughPart* records = kept_part_named(kept, r.target))
      out.records = std::string(kept_part_text(records->data));
    // Only the first internal records relationship counts, whether or not its part was kept.
    break;
  }
  return out;
}

}  // namespace

}  // namespace tabloom::io::xlsx

namespace tabloom::io {

bool keeps_macro_sheets(const model::Workbook& workbook) {
  const xlsx::Passthrough* kept = xlsx::passthrough_of(workbook.preserved_parts);
  return kept && std::any_of(kept->chart_sheets.begin(), kept->chart_sheets.end(),
                             [](const xlsx::ChartSheetEntry& entry) { return entry.macro; });
}

}  // namespace tabloom::io

namespace tabloom::io::xlsx {

WorkbookWriteBack prepare_workbook_write_back(const model::Workbook& workbook,
                                              Relationships& workbook_relationships, PackageWriter& writer,
                                              bool macro_enabled) {
  WorkbookWriteBack out;
  const Passthrough* kept = passthrough_of(workbook.preserved_parts);
  if (!kept) return out;

  // Shared by all calls of the loop, so names gathered for one chart sheet can be reused.
  ChartSheetNameCache cache;
  std::vector<const ChartSheetEntry*> kept_sheets;
  std::unordered_set<std::string> dropped_ids;
  for (const ChartSheetEntry& entry : kept->chart_sheets) {
    if ((macro_enabled || !entry.macro) && keep_chart_sheet(workbook, *kept, entry, cache)) {
      kept_sheets.push_back(&entry);
    } else {
      dropped_ids.insert(entry.relationship_id);
    }
  }

  // Parts that only dropped chart sheets reach are not written.
  std::unordered_set<std::string> dropped_parts;
  // Collects everything that dropped sheets reach, then takes back what a remaining relationship
  // also reaches. If a dropped sheet reaches A and B and a remaining one reaches B, only A is left
  // out. The second pass must follow the first, or shared parts would be lost.
  for (const Relationship& r : kept->relationships) {
    if (!dropped_ids.count(r.id) || r.external) continue;
    for (const std::string& key : reachable_kept_parts(*kept, r.target)) dropped_parts.insert(key);
  }
  if (!dropped_parts.empty()) {
    for (const Relationship& r : kept->relationships) {
      if (dropped_ids.count(r.id) || r.external) continue;
      for (const std::string& key : reachable_kept_parts(*kept, r.target)) dropped_parts.erase(key);
    }
  }
  std::vector<PassthroughPart> parts;
  for (const PassthroughPart& part : kept->parts) {
    if (!dropped_parts.count(kept_part_key(part.name))) parts.push_back(part);
  }
  std::vector<Relationship> relationships;
  // Relationships of dropped sheets go too, so that no new Id is handed out for them and fragments
  // cannot be remapped to them.
  for (const Relationship& r : kept->relationships) {
    if (!dropped_ids.count(r.id)) relationships.push_back(r);
  }

  // Order matters from here on: writing the parts yields the names, the names allow the owner's
  // relationships to be added, and these yield the Ids that the caches, fragments and chart sheets
  // need.
  out.part_names = write_kept_parts(writer, parts);
  const PartNameMap& part_names = out.part_names;
  const RelationshipIdMap ids = remap_owner_relationships(workbook_relationships, relationships, part_names);
  for (const KeptPivotCache& cache : kept->pivot_caches) {
    const auto it = ids.find(cache.relationship_id);
    if (it == ids.end()) continue;
    out.pivot_caches.push_back({cache.cache_id, it->second, cache.model_cache_id});
    // Passes the kept entry with its old Id, because the lookup inside runs over the relationships
    // as read.
    if (auto shared = kept_cache_parts(*kept, cache, part_names)) out.shared_pivot_caches.push_back(std::move(*shared));
  }
  for (const Relationship& r : kept->package_relationships) {
    if (auto target = kept_relationship_target(r, part_names)) {
      // Only queued here, with targets already moved to the new names;
      // add_kept_package_relationships adds them to the package later.
      writer.kept_names().package_relationships.push_back({r.type, std::move(*target), r.external});
    }
  }
  out.external_references = remapped_fragments(kept, "externalReferences", ids);
  out.extensions = remapped_fragments(kept, "ext", ids);
  for (const ChartSheetEntry* entry : kept_sheets) {
    const auto it = ids.find(entry->relationship_id);
    if (it == ids.end()) continue;
    // The entry is copied before its Id is replaced, so the kept record stays as read and can
    // serve another save.
    ChartSheetEntry written = *entry;
    written.relationship_id = it->second;
    out.chart_sheets.push_back(std::move(written));
  }
  return out;
}

// Returns the text as read, with no Ids remapped, so it suits only fragments that refer to no
// relationship.
std::string workbook_fragments_named(const model::Workbook& workbook, std::string_view element) {
  std::string out;
  const Passthrough* kept = passthrough_of(workbook.preserved_parts);
  if (!kept) return out;
  for (const XmlFragment& fragment : kept->fragments) {
    if (fragment.element == element) out += fragment.xml;
  }
  return out;
}

void add_kept_pivot_relationships(WorkbookWriteBack& write_back, const model::Sheet& sheet,
                                  Relationships& sheet_relationships) {
  const Passthrough* kept = passthrough_of(sheet.preserved_extensions);
  // A copy of the sheet shares its kept record but not its PivotTables.
  if (!kept || sheet.kept_pivots.empty()) return;
  for (const Relationship& r : kept->pivot_tables) {
    // Looks the target up in the workbook's name map, since the workbook's write-back wrote these
    // parts and the sheet's map does not cover them. The target is tested before the insert, so a
    // part that was not written is never marked as related.
    auto target = kept_relationship_target(r, write_back.part_names);
    if (target && write_back.related_pivot_tables.insert(*target).second)
      sheet_relationships.add_raw(r.type, *target, false);
  }
}

// Must run after prepare_workbook_write_back, which fills the list; before that there is nothing
// to add. The list is not emptied, so a second call would add the relationships again.
void add_kept_package_relationships(Relationships& package_relationships, PackageWriter& writer) {
  for (const KeptPackageRelationship& r : writer.kept_names().package_relationships) {
    package_relationships.add_raw(r.type, r.target, r.external);
  }
}

}  // namespace tabloom::io::xlsx

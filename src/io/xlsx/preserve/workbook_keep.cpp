// Keeping what the workbook part and the package root hold beyond the model:
// custom properties, add-in parts and the thumbnail, custom XML, connections
// and XML maps, chart sheets, links to external workbooks, fileVersion and
// the workbook's extension records.
#include <algorithm>

#include "core/unicode.h"
#include "io/xlsx/preserve/internal/keep_common.h"
#include "io/xlsx/preserve/internal/rel_refs.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Builds the workbook-level Passthrough record, or only warns about what will be lost when the
// budget forbids keeping. preserve_unmodelled_parts drives the rest: it finds the chart and macro
// sheets, then runs the keeping steps in a fixed order over one record, one budget and one set of
// kept names. Each part is therefore copied once, and earlier steps have first call on the budget.
// Most refusals become warnings in the context, and the read goes on. Small pieces of workbook XML
// are rebuilt as self-contained fragments instead of being copied.
constexpr std::string_view kCalcFeaturesUri = "{B58B0392-4F1F-4190-BB64-5DF3571DCE5F}";
constexpr std::string_view kCalcFeaturesNs =
    "http://schemas.microsoft.com/office/spreadsheetml/2018/calcfeatures";
// The attributes file_version_fragment carries over, in the order it writes them. Others on the
// element are left out.
constexpr std::string_view kFileVersionAttributes[] = {"appName", "lastEdited", "lowestEdited", "rupBuild",
                                                       "codeName"};

// The two pointers borrow from the relationship list and the workbook tree, so both must stay
// alive and unchanged while candidates are in use. Field order matters, because
// chart_sheet_candidates fills the struct by position.
struct ChartSheetCandidate {
  std::string name;
  const Relationship* relationship = nullptr;
  const XmlElement* element = nullptr;
  std::size_t position = 0;
  bool macro = false;
};

// Sheets of macro content: XLM macro sheets (international ones too) and
// dialog sheets.
bool is_macro_sheet_kind(std::string_view kind) {
  return core::equals_ascii_ci(kind, "xlMacrosheet") || core::equals_ascii_ci(kind, "xlIntlMacrosheet") ||
         core::equals_ascii_ci(kind, "dialogsheet");
}

// The `sheet` entries that became no worksheet and name a chart, macro or
// dialog sheet.
std::vector<ChartSheetCandidate> chart_sheet_candidates(
    const XmlElement& workbook_root, const std::vector<std::optional<std::size_t>>& sheet_index_map,
    const std::vector<Relationship>& relationships) {
  std::vector<ChartSheetCandidate> out;
  const XmlElement* sheets = workbook_root.child("sheets");
  if (!sheets) return out;
  std::size_t index = 0;
  std::size_t worksheets_before = 0;
  for (const XmlElement& sheet : sheets->children_named("sheet")) {
    // The map is indexed by place among the sheet elements, so index has to advance for every
    // entry, including those skipped below. An entry past the end of the map counts as not a
    // worksheet.
    const bool is_worksheet = index < sheet_index_map.size() && sheet_index_map[index].has_value();
    ++index;
    if (is_worksheet) {
      ++worksheets_before;
      continue;
    }
    const auto id = sheet.attr("id");
    if (!id) continue;
    const Relationship* rel = relationship_by_id(relationships, *id);
    // Entries with no id, no matching internal relationship or another kind are passed over
    // without a warning.
    if (!rel || rel->external) continue;
    const bool macro = is_macro_sheet_kind(rel->kind);
    if (!macro && !core::equals_ascii_ci(rel->kind, "chartsheet")) continue;
    // The position is the number of worksheets listed before this sheet. For worksheet, chart
    // sheet, worksheet with the map {0, none, 1}, the chart sheet gets position 1.
    out.push_back({std::string(sheet.attr("name").value_or("")), rel, &sheet, worksheets_before, macro});
  }
  return out;
}

// What the reader says of a macro or dialog sheet it could not keep.
std::string macro_sheet_skipped(const ChartSheetCandidate& c) {
  return "sheet \"" + c.name + "\" is a " + c.relationship->kind + " and was skipped";
}

// Used both to find the record in calc_features_fragment and as the predicate handed to
// keep_extension_records. An entry without a uri doesn't match.
bool is_calc_features_extension(const XmlElement& ext) {
  const auto uri = ext.attr("uri");
  return uri && core::equals_ascii_ci(*uri, kCalcFeaturesUri);
}

// Absent attributes are omitted, so an element with none of the listed ones yields an empty
// fileVersion, while a missing element yields no fragment at all.
std::optional<XmlFragment> file_version_fragment(const XmlElement& workbook_root) {
  const XmlElement* version = workbook_root.child("fileVersion");
  if (!version) return std::nullopt;
  std::string xml = "<fileVersion";
  for (std::string_view name : kFileVersionAttributes) {
    if (const auto value = version->attr(name)) {
      xml += ' ';
      xml += name;
      xml += "=\"";
      package::push_xml_escaped_attr(xml, *value);
      xml += '"';
    }
  }
  xml += "/>";
  return XmlFragment{"fileVersion", std::move(xml)};
}

// Rebuilds the record with its own xcalcf namespace declaration, so the fragment doesn't depend on
// prefixes declared elsewhere in the workbook. Features without a name are left out.
std::optional<XmlFragment> calc_features_fragment(const XmlElement& workbook_root) {
  const XmlElement* list = workbook_root.child("extLst");
  if (!list) return std::nullopt;
  for (const XmlElement& ext : list->children_named("ext")) {
    if (!is_calc_features_extension(ext)) continue;
    const XmlElement* features = ext.child("calcFeatures");
    // The first matching record decides; later ones aren't searched.
    if (!features) return std::nullopt;
    std::string xml = "<ext uri=\"";
    xml += kCalcFeaturesUri;
    xml += "\" xmlns:xcalcf=\"";
    xml += kCalcFeaturesNs;
    xml += "\"><xcalcf:calcFeatures>";
    for (const XmlElement& feature : features->children_named("feature")) {
      const auto name = feature.attr("name");
      if (!name) continue;
      xml += "<xcalcf:feature name=\"";
      package::push_xml_escaped_attr(xml, *name);
      xml += "\"/>";
    }
    xml += "</xcalcf:calcFeatures></ext>";
    return XmlFragment{"ext", std::move(xml)};
  }
  return std::nullopt;
}

void keep_package_root_parts(PassthroughBudget& budget, WorkbookReadContext& context, Passthrough& record,
                             KeptNameSet& kept) {
  auto root_rels = read_kept_relationships(context, "");
  if (!root_rels.ok()) return;
  for (const Relationship& r : *root_rels) {
    if (!has_kind(r, {"custom-properties", "extensibility", "webextensiontaskpanes", "thumbnail"})) continue;
    // keep_related_parts files roots under relationships, but these belong to the package root.
    // Collecting them in a separate record lets them be moved to package_relationships without
    // mixing with the workbook's own.
    Passthrough fresh;
    // One root per call, so a refused graph costs only that relationship and the loop goes on.
    auto kept_graph = keep_related_parts(budget, context, fresh, {r}, kept);
    if (!kept_graph.ok()) {
      context.warnings.push(r.kind + " was dropped: " + kept_graph.error());
      continue;
    }
    for (Relationship& rel : fresh.relationships) record.package_relationships.push_back(std::move(rel));
    for (PassthroughPart& part : fresh.parts) record.parts.push_back(std::move(part));
  }
}

// Links are kept all together or not at all. Formulas name an external workbook by its place in
// this list, as in [2]Sheet1!A1, so leaving out one refused link would make later numbers point at
// the wrong workbook.
void keep_external_links(PassthroughBudget& budget, WorkbookReadContext& context, Passthrough& record,
                         KeptNameSet& kept, const XmlElement& workbook_root,
                         const std::vector<Relationship>& relationships) {
  const XmlElement* references = workbook_root.child("externalReferences");
  if (!references) return;
  std::vector<std::string> ids;
  for (const XmlElement& reference : references->children_named("externalReference")) {
    if (const auto id = reference.attr("id")) ids.emplace_back(*id);
  }
  if (ids.empty()) return;
  std::string error;
  // An id that can't be resolved, or that leads to something other than an externalLink, rejects
  // the whole list before any part is copied.
  const auto roots = relationships_for_ids(ids, relationships);
  if (!roots || std::any_of(roots->begin(), roots->end(), [](const Relationship& r) {
        return !core::equals_ascii_ci(r.kind, "externalLink");
      })) {
    error = "a link has no part";
  } else if (auto kept_graph = keep_related_parts(budget, context, record, *roots, kept); !kept_graph.ok()) {
    error = kept_graph.error();
  }
  if (!error.empty()) {
    context.warnings.push("links to external workbooks were dropped: " + error);
    return;
  }
  std::string xml = "<externalReferences xmlns:r=\"";
  xml += kTransitionalRelationshipsNs;
  xml += "\">";
  // Written only after the parts and relationships are in the record, and in the order read, so
  // each r:id here has its relationship beside it.
  for (const std::string& id : ids) {
    xml += "<externalReference r:id=\"";
    package::push_xml_escaped_attr(xml, id);
    xml += "\"/>";
  }
  xml += "</externalReferences>";
  record.fragments.push_back({"externalReferences", std::move(xml)});
  context.warnings.push("links to external workbooks were kept; they are not followed or refreshed");
}

// The workbook's cacheId for the cache definition its relationship `id` reaches.
std::optional<std::uint32_t> pivot_cache_id(const XmlElement& workbook_root, std::string_view id) {
  const XmlElement* caches = workbook_root.child("pivotCaches");
  if (!caches) return std::nullopt;
  for (const XmlElement& cache : caches->children_named("pivotCache")) {
    // The first entry with this id decides. If its cacheId gives no number, the result is the same
    // as for an unlisted cache.
    if (cache.attr("id") == id) return cache.attr_u32("cacheId");
  }
  return std::nullopt;
}

// PivotTables the model cannot represent keep their parts and their caches'
// parts as read; a PivotTable whose cache cannot be kept is not kept either.
void keep_pivot_tables(PassthroughBudget& budget, WorkbookReadContext& context, Passthrough& record,
                       KeptNameSet& kept, const XmlElement& workbook_root,
                       const std::vector<Relationship>& relationships) {
  // These kinds are modelled, so a walk would otherwise refuse them, starting with the root
  // itself.
  static const std::vector<std::string_view> kPivotKinds = {"pivotTable", "pivotCacheDefinition",
                                                            "pivotCacheRecords"};
  // Several PivotTables can share a cache. These two sets remember the verdict for each cache
  // part, so it is walked and recorded once, and a refused one isn't tried again.
  KeptNameSet kept_caches;
  KeptNameSet refused_caches;
  for (const WorkbookReadContext::KeptPivotTable& pivot : context.kept_pivots) {
    const std::string cache_key = kept_part_key(pivot.cache_part);
    std::string error;
    if (refused_caches.count(cache_key)) {
      error = "its pivot cache could not be kept";
    } else if (!kept_caches.count(cache_key)) {
      // Matched by part key rather than by relationship id, because the PivotTable names its cache
      // by part.
      const auto cache_rel = std::find_if(relationships.begin(), relationships.end(), [&](const Relationship& r) {
        return !r.external && core::equals_ascii_ci(r.kind, "pivotCacheDefinition") &&
               kept_part_key(r.target) == cache_key;
      });
      const std::optional<std::uint32_t> cache_id =
          cache_rel == relationships.end() ? std::nullopt : pivot_cache_id(workbook_root, cache_rel->id);
      // Covers both a cache without a workbook relationship and one without a usable cacheId.
      if (!cache_id) {
        error = "its pivot cache is not listed in the workbook";
      } else if (auto kept_cache = keep_related_parts_with(budget, context, record, {*cache_rel}, kept, kPivotKinds);
                 !kept_cache.ok()) {
        error = "its pivot cache could not be kept (" + kept_cache.error() + ")";
      } else {
        // Links the workbook's cacheId and relationship id to the cache id the PivotTable itself
        // carries.
        record.pivot_caches.push_back({*cache_id, cache_rel->id, pivot.cache_id});
        kept_caches.insert(cache_key);
      }
      if (!error.empty()) refused_caches.insert(cache_key);
    }
    if (error.empty()) {
      // The cache must be kept first: its parts are then in kept, and the table's relationship to
      // the cache definition is skipped instead of copied again. The walk is called directly so
      // that the PivotTable's own relationship isn't filed among the workbook's.
      auto parts = walk_related_parts(budget, context, pivot.relationship, kept, kPivotKinds);
      if (parts.ok()) {
        for (PassthroughPart& part : *parts) {
          // walk_related_parts doesn't update kept, so the names are added here; without this, a
          // later step could copy the same parts again.
          kept.insert(kept_part_key(part.name));
          record.parts.push_back(std::move(part));
        }
        continue;
      }
      error = parts.error();
    }
    context.warnings.push("the PivotTable in " + pivot.relationship.target +
                          " is not saved: " + error);
  }
}

}  // namespace

// Returns a null reference when nothing was kept. Failing to keep an item gives a warning, but
// exceeding the package budget is an error on both ways out.
XlsxResult<model::OpaqueRef> preserve_unmodelled_parts(
    PassthroughBudget& budget, WorkbookReadContext& context, std::string_view workbook_part,
    const XmlElement& workbook_root, const std::vector<std::optional<std::size_t>>& sheet_index_map) {
  auto read_rels = read_kept_relationships(context, workbook_part);
  // Unreadable relationships are treated as an empty list, so the steps that look parts up through
  // them find none.
  const std::vector<Relationship> relationships =
      read_rels.ok() ? std::move(read_rels).value() : std::vector<Relationship>{};
  const auto chart_sheets = chart_sheet_candidates(workbook_root, sheet_index_map, relationships);

  // Nothing is copied on this path. Each chart sheet, PivotTable and the custom table styles get a
  // warning instead, and a Strict workbook gets one more for the rest.
  if (!budget.preserve) {
    for (const ChartSheetCandidate& c : chart_sheets) {
      context.warnings.push(c.macro ? macro_sheet_skipped(c)
                                    : "chart sheet \"" + c.name + "\" was skipped and is not kept on save");
    }
    for (const WorkbookReadContext::KeptPivotTable& pivot : context.kept_pivots) {
      context.warnings.push("the PivotTable in " + pivot.relationship.target + " is not saved");
    }
    if (!context.table_styles.styles.empty()) {
      context.warnings.push(std::to_string(context.table_styles.styles.size()) +
                            " custom table style(s) were skipped and are not kept on save");
    }
    if (budget.strict) {
      context.warnings.push(
          "unmodelled content of a Strict Open XML workbook (custom XML, links, controls\u2026) is not kept "
          "on save");
    }
    YXO_XLSX_TRY(package_budget_check(context));
    return model::OpaqueRef{};
  }

  Passthrough record;
  // Takes the styles out of the context, so nothing after this line should read them from there.
  record.table_styles = std::move(context.table_styles);
  // Shared by all the steps below, so a part reached from two of them is stored once.
  KeptNameSet kept;
  keep_package_root_parts(budget, context, record, kept);

  for (const Relationship& r : relationships) {
    if (!has_kind(r, {"customXml", "connections", "xmlMaps"})) continue;
    // Called once per relationship, so one that is refused doesn't take the others with it.
    auto kept_graph = keep_related_parts(budget, context, record, {r}, kept);
    if (!kept_graph.ok()) {
      context.warnings.push(r.kind + " part " + r.target + " was dropped: " + kept_graph.error());
    }
  }

  // The sheet's own kind has to be listed too, because the walk tests its root against the list.
  // Case is ignored in that comparison.
  static const std::vector<std::string_view> kChartKinds = {
      "chartsheet", "drawing", "chart", "chartex", "chartstyle", "chartcolorstyle", "chartusershapes"};
  // A macro or dialog sheet is kept unread with its drawings and notes.
  static const std::vector<std::string_view> kMacroSheetKinds = {
      "xlMacrosheet", "xlIntlMacrosheet", "dialogsheet", "drawing", "vmlDrawing", "comments",
      "chart", "chartstyle", "chartcolorstyle", "chartusershapes"};
  for (const ChartSheetCandidate& c : chart_sheets) {
    auto kept_graph = keep_related_parts_with(budget, context, record, {*c.relationship}, kept,
                                              c.macro ? kMacroSheetKinds : kChartKinds);
    // The entry below is added only once the parts are kept, so no entry refers to a sheet whose
    // parts were refused.
    if (!kept_graph.ok()) {
      context.warnings.push(c.macro ? macro_sheet_skipped(c) + ": " + kept_graph.error()
                                    : "chart sheet \"" + c.name + "\" was dropped: " + kept_graph.error());
      continue;
    }
    ChartSheetEntry entry;
    entry.name = c.name;
    entry.relationship_id = c.relationship->id;
    // A missing, unreadable or zero sheetId leaves the field unset.
    if (const auto id = c.element->attr_u32("sheetId"); id && *id != 0) entry.sheet_id = id;
    entry.position = c.position;
    const auto state = c.element->attr("state");
    // A missing or unknown state falls through to 0, the same as a visible sheet.
    entry.state = state == "hidden" ? 1 : state == "veryHidden" ? 2 : 0;
    entry.macro = c.macro;
    record.chart_sheets.push_back(std::move(entry));
  }

  keep_pivot_tables(budget, context, record, kept, workbook_root, relationships);
  keep_external_links(budget, context, record, kept, workbook_root, relationships);
  if (auto fragment = file_version_fragment(workbook_root)) record.fragments.push_back(std::move(*fragment));
  if (auto fragment = calc_features_fragment(workbook_root)) record.fragments.push_back(std::move(*fragment));

  ExtensionRecordWarnings warnings;
  warnings.unavailable = "workbook XML was unavailable for extension preservation";
  warnings.read_failed = "workbook extension metadata could not be preserved: ";
  warnings.scan_failed = "workbook extension metadata could not be scanned and may be lost when saved";
  warnings.invalid_xml = "a workbook extension record could not be preserved because its XML was invalid";
  warnings.limit_reached =
      "workbook extension metadata exceeded its preservation limit; remaining records were not kept";
  warnings.invalid_markup = "a workbook extension record with invalid relationship markup was not preserved";
  warnings.unknown_reference = "a workbook extension record with relationship references was not preserved";
  warnings.graph_refused =
      "a workbook extension record referenced a relationship graph that could not be safely preserved";
  // Runs last, when kept already holds the names of all parts stored by the steps above.
  keep_extension_records(budget, context, record, kept, workbook_part, relationships, warnings,
                         is_calc_features_extension);
  // Checked after every step that may expand more of the package, so going over the limit fails
  // the read instead of returning the record.
  YXO_XLSX_TRY(package_budget_check(context));
  return share_passthrough(std::move(record));
}

}  // namespace tabloom::io::xlsx

// The order of a whole OOXML workbook read: package, workbook part,
// package-wide parts into the reading context, the sheets in the order of
// the workbook's sheet list, then the workbook-level records and what is
// kept for the next save.
#include "io/xlsx/workbook_reader.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "core/unicode.h"
#include "io/xlsx/internal/ink_textures.h"
#include "io/xlsx/internal/pivot_reader.h"
#include "io/xlsx/internal/preserve.h"
#include "io/xlsx/internal/shared_strings.h"
#include "io/xlsx/styles_part.h"
#include "io/xlsx/sheet_reader.h"
#include "model/name_respell.h"
#include "model/workbook.h"
#include "package/opc/xml_part.h"
#include "package/richdata/checkbox_bags.h"
#include "package/styles/theme_part.h"

namespace tabloom::io::xlsx {

namespace {

// The byte length of the first `count` characters of UTF-8 text.
std::size_t prefix_of_chars(std::string_view text, std::size_t count) {
  // Counts code points by stepping over UTF-8 continuation bytes, so a cut at the result never
  // splits a character. For "é€" and a count of 1 the result is 2, the two bytes of "é".
  std::size_t pos = 0;
  for (std::size_t n = 0; n < count && pos < text.size(); ++n) {
    ++pos;
    while (pos < text.size() && (static_cast<unsigned char>(text[pos]) & 0xC0) == 0x80) ++pos;
  }
  return pos;
}

// One warning per part whose text or attribute values held control
// characters XML does not allow (left out as the part was read).
void warn_left_out_controls(const Package& package, ImportWarnings& warnings) {
  for (const auto& [part, count] : package.parts_with_left_out_controls()) {
    warnings.push("left out " + std::to_string(count) + (count == 1 ? " control character" : " control characters") +
                  " that XML does not allow from " + part);
  }
}

// The workbook part: its name from the office-document relationship, with
// the conventional name as the fallback a damaged package may still hold.
XlsxResult<std::pair<std::string, XmlElement>> find_workbook_part(
    Package& package, const std::vector<Relationship>& package_rels) {
  const Relationship* office = relationship_by_kind(package_rels, "officeDocument");
  std::string name = office ? office->target : std::string("xl/workbook.xml");
  auto part = package::read_xml_package_part(package, name);
  // Two kinds of failure are kept apart: an error while reading ends the search, while a part that
  // is simply absent leads on to the fallback.
  if (!part.ok()) return std::move(part).take_error();
  if (part->has_value()) return std::pair{name, std::move(**part)};
  // The name check avoids a second attempt at a part already found to be missing.
  if (package::package_has_part(package, "xl/workbook.xml") && name != "xl/workbook.xml") {
    auto fallback = package::read_xml_package_part(package, "xl/workbook.xml");
    if (!fallback.ok()) return std::move(fallback).take_error();
    // The relationships and kept content stay looked up under the name the
    // relationship gave, as the package names its parts from there.
    if (fallback->has_value()) return std::pair{name, std::move(**fallback)};
    return XlsxError::invalid("no workbook part");
  }
  // A content.xml part is the mark of an OpenDocument package, which earns a clearer message than
  // the general one.
  if (package::package_has_part(package, "content.xml"))
    return XlsxError::invalid("this is an OpenDocument file, not XLSX");
  return XlsxError::invalid("no workbook part");
}

// The checkbox flags of the workbook's feature property bags.
XlsxResult<std::vector<bool>> read_checkbox_bags(WorkbookReadContext& context,
                                                 const std::vector<Relationship>& workbook_rels) {
  const Relationship* rel = relationship_by_kind(workbook_rels, "FeaturePropertyBag");
  // A workbook without checkboxes has no such relationship, so an empty list is the normal result
  // and not an error.
  if (!rel) return std::vector<bool>{};
  auto root = read_xml_part(context, rel->target);
  if (!root.ok()) return std::move(root).take_error();
  if (!root->has_value()) return std::vector<bool>{};
  return package::read_checkbox_feature_bags(**root);
}

// Fills the context with what cells, tables and conditional formats look up by number, so it has
// to run before any sheet is read. A missing styles part is only a warning; a part that fails to
// read ends the import.
XlsxResult<void> read_styles(WorkbookReadContext& context, const std::vector<Relationship>& workbook_rels,
                             const std::vector<bool>& checkbox_bags, model::Workbook& workbook) {
  const Relationship* rel = relationship_by_kind(workbook_rels, "styles");
  if (!rel) {
    context.warnings.push("no styles part");
    return {};
  }
  auto root = read_xml_part(context, rel->target);
  if (!root.ok()) return std::move(root).take_error();
  if (!root->has_value()) return {};
  StylesPart styles = read_styles_part(**root, checkbox_bags);
  for (std::string& warning : styles.warnings) context.warnings.push(std::move(warning));
  // With no cell formats the style table stays as the context set it up.
  if (!styles.cell_formats.empty()) {
    model::Style base;
    // The default style takes only the font of the first cell format, not its fill, borders or
    // number format.
    base.font = styles.cell_formats.front().font;
    context.style_table = model::StyleTable::with_default_style(std::move(base));
    // xf_styles gets one entry per cell format, in file order, so a cell's style number indexes it
    // directly. Equal formats may share an interned style but still keep separate entries here.
    context.xf_styles.reserve(styles.cell_formats.size());
    for (model::Style& format : styles.cell_formats)
      context.xf_styles.push_back(context.style_table.intern(std::move(format)));
  }
  context.dxfs = std::move(styles.dxfs);
  context.table_styles = std::move(styles.table_styles);
  // A palette is replaced only when the file gives one; otherwise the context keeps the palette it
  // has.
  if (!styles.indexed_colors.empty()) context.indexed_colors = std::move(styles.indexed_colors);
  context.custom_number_formats = std::move(styles.custom_num_fmts);
  workbook.cell_styles = std::move(styles.cell_styles);
  return {};
}

XlsxResult<void> read_theme(WorkbookReadContext& context, const std::vector<Relationship>& workbook_rels,
                            model::Workbook& workbook) {
  const Relationship* rel = relationship_by_kind(workbook_rels, "theme");
  if (!rel) return {};
  auto root = read_xml_part(context, rel->target);
  if (!root.ok()) return std::move(root).take_error();
  if (root->has_value()) workbook.theme = package::read_theme_part(**root);
  return {};
}

// Person names are a convenience, so every failure here is silent and the import goes on without
// them.
void read_persons(WorkbookReadContext& context, const std::vector<Relationship>& workbook_rels) {
  const Relationship* rel = relationship_by_kind(workbook_rels, "person");
  if (!rel) return;
  auto root = package::read_xml_package_part(context.package, rel->target);
  if (!root.ok() || !root->has_value()) return;
  for (const XmlElement& person : (*root)->children_named("person")) {
    std::optional<std::string_view> id = person.attr("id");
    std::optional<std::string_view> name = person.attr("displayName");
    // Both attributes are needed, and a repeated id keeps the last name.
    if (id && name) context.persons[std::string(*id)] = std::string(*name);
  }
}

// Macros are optional content: a missing or damaged part gives a warning and the workbook opens
// without them. Only a part that is too large ends the import, so that the size limits hold here
// too.
XlsxResult<void> read_vba_project(WorkbookReadContext& context,
                                  const std::vector<Relationship>& workbook_rels, model::Workbook& workbook) {
  const Relationship* rel = relationship_by_kind(workbook_rels, "vbaProject");
  if (!rel) return {};
  auto bytes = package::read_package_part_default(context.package, rel->target);
  if (!bytes.ok()) {
    if (is_too_large(bytes.error())) return std::move(bytes).take_error();
    context.warnings.push("macros (VBA project) could not be read and were dropped: " +
                          bytes.error().message());
    return {};
  }
  if (!bytes->has_value()) {
    context.warnings.push("macros (VBA project) reference a missing part and were dropped");
    return {};
  }
  workbook.vba_project = model::make_shared_bytes(std::move(**bytes));
  context.warnings.push("macros (VBA project) were kept but not executed");
  return {};
}

// Holds pointers into the workbook's XML and its relationship list, so both must stay alive and
// unchanged while the entries are in use.
struct SheetEntry {
  const XmlElement* element = nullptr;
  std::string name;  // from the naming pass; empty for entries without a worksheet
  const Relationship* rel = nullptr;  // the sheet's part; null when it names none
};

}  // namespace

// Makes a usable name that differs from those in taken, and records it there. Names are compared
// in ASCII lower case, so "Data" followed by "data" gives "Data" and "data (2)". position is the
// zero-based place in the sheet list and must differ for each call that shares these containers.
std::string unique_sheet_name(std::unordered_set<std::string>& taken,
                              std::unordered_map<std::string, std::uint32_t>& counters, std::string_view name,
                              std::size_t position) {
  std::string candidate;
  for (char c : name) {
    // Removing single bytes is harmless to UTF-8 here, since the characters listed are all ASCII.
    // "Q1/Q2" becomes "Q1Q2".
    if (std::string_view("*/:?[\\]").find(c) == std::string_view::npos) candidate.push_back(c);
  }
  candidate.resize(prefix_of_chars(candidate, 31));
  // A name with nothing left but white space is replaced by its place in the list: position 2
  // gives "Sheet3".
  if (core::trim_white_space(candidate).empty()) candidate = "Sheet" + std::to_string(position + 1);
  if (taken.insert(core::to_ascii_lower(candidate)).second) return candidate;

  // Cutting to 25 characters leaves six for the suffix, enough for " (999)" within the limit of
  // 31.
  const std::string base = candidate.substr(0, prefix_of_chars(candidate, 25));
  const std::string base_key = core::to_ascii_lower(base);
  auto counter = counters.find(base_key);
  // The counter remembers the next number to try for this base, so a long run of equal names does
  // not start again from 2 each time. Names that share their first 25 characters also share the
  // counter.
  std::uint32_t n = counter == counters.end() ? 2 : counter->second;
  std::string result;
  for (;;) {
    std::string formed = base + " (" + std::to_string(n) + ")";
    // The number stops at its maximum and does not wrap to 0, which is what lets the check below
    // end the loop.
    if (n != std::numeric_limits<std::uint32_t>::max()) ++n;
    if (taken.insert(core::to_ascii_lower(formed)).second) {
      result = std::move(formed);
      break;
    }
    if (n == std::numeric_limits<std::uint32_t>::max()) {
      // Every number is taken: a name cannot be formed this way any more, so
      // the clash is settled by the position, which no other entry shares.
      result = base + " (#" + std::to_string(position + 1) + ")";
      taken.insert(core::to_ascii_lower(result));
      break;
    }
  }
  counters[base_key] = n;
  return result;
}

namespace {

// Whether an element or any below it carries a relationship id (r:id,
// r:embed, r:link, read under their local names).
bool refers_to_relationships(const XmlElement& root) {
  // An explicit list of pending elements replaces recursion, so deep nesting does not use up the
  // call stack. The order of visits does not matter, since one hit decides the result.
  std::vector<const XmlElement*> pending{&root};
  while (!pending.empty()) {
    const XmlElement* element = pending.back();
    pending.pop_back();
    for (const package::XmlAttribute& attribute : element->attributes) {
      if (attribute.name == "id" || attribute.name == "embed" || attribute.name == "link") return true;
    }
    for (const XmlElement& child : element->children) pending.push_back(&child);
  }
  return false;
}

}  // namespace

std::vector<std::string> scan_workbook_extensions(const Package& package, const XmlElement& workbook_root) {
  static const std::pair<std::string_view, std::string_view> kPrefixes[] = {
      {"xl/slicers/", "slicers"},
      {"xl/slicercaches/", "slicer caches"},
      {"xl/timelines/", "timelines"},
      {"xl/timelinecaches/", "timeline caches"},
      {"xl/model/", "the embedded data model"},
      {"xl/datamodel/", "the embedded data model"},
  };
  // A set gives one warning per kind of content however many parts there are, and in a fixed
  // order. Both data-model prefixes share one label and so one warning.
  std::set<std::string_view> labels;
  for (const std::string& part : package.part_names()) {
    // The prefixes are in lower case, so the part name is folded before the comparison.
    const std::string lower = core::to_ascii_lower(part);
    for (const auto& [prefix, label] : kPrefixes)
      if (lower.starts_with(prefix)) labels.insert(label);
  }
  std::vector<std::string> warnings;
  for (std::string_view label : labels)
    warnings.push_back("Unsupported " + std::string(label) +
                       " package parts were detected; they may be lost when this workbook is saved");
  // Extension records are kept as they were read; only those that refer to
  // package parts through relationships may lose what they point at.
  if (const XmlElement* ext_list = workbook_root.child("extLst")) {
    for (const XmlElement& ext : ext_list->children_named("ext")) {
      if (!refers_to_relationships(ext)) continue;
      warnings.push_back("The workbook extension " + std::string(ext.attr("uri").value_or("without a name")) +
                         " refers to package parts; what it refers to may be lost when this workbook is saved");
    }
  }
  return warnings;
}

// The order of steps matters. Sheet names, styles, shared strings, persons and pivot caches are
// gathered before the first sheet, because reading a sheet draws on them; defined names and kept
// parts follow the last sheet, because they need the finished index map. Errors in optional
// content mostly become warnings, while a part that is too large ends the read.
XlsxResult<XlsxReadOutcome> read_xlsx_package(std::span<const std::uint8_t> bytes,
                                              IsLocalFunction function_support,
                                              const package::PackageLimits& limits) {
  auto opened = package::open_package(bytes, limits);
  if (!opened.ok()) return std::move(opened).take_error();
  Package package = std::move(opened).value();
  WorkbookReadContext context(package, function_support);
  std::unordered_set<std::string> taken;
  std::unordered_map<std::string, std::uint32_t> counters;
  // Maps a place in the file's sheet list to an index in the model, or to nullopt for an entry
  // that became no sheet. A worksheet, a chart sheet and a worksheet give 0, nullopt, 1.
  std::vector<std::optional<std::size_t>> sheet_index_map;

  auto package_rels = package::read_part_relationships(package, "");
  if (!package_rels.ok()) return std::move(package_rels).take_error();
  auto workbook_part = find_workbook_part(package, *package_rels);
  if (!workbook_part.ok()) return std::move(workbook_part).take_error();
  const std::string& workbook_name = workbook_part->first;
  const XmlElement& root = workbook_part->second;
  if (root.name != "workbook")
    return XlsxError::invalid("unexpected root element <" + root.name + "> in workbook part");
  for (std::string& warning : scan_workbook_extensions(package, root))
    context.warnings.push(std::move(warning));

  // The declared types are read now, so that a damaged list is told of
  // whether or not a later part asks for its type.
  (void)declared_content_type(context, workbook_name);
  auto workbook_rels = package::read_part_relationships(package, workbook_name);
  if (!workbook_rels.ok()) return std::move(workbook_rels).take_error();
  const std::vector<Relationship>& rels = *workbook_rels;

  // The naming pass: worksheet names are settled before any sheet is read,
  // so that the features of one sheet can name another.
  std::vector<SheetEntry> entries;
  const RelationshipIndex rels_by_id(rels);
  if (const XmlElement* sheets = root.child("sheets")) {
    const auto listed = sheets->children_named("sheet");
    const auto count = static_cast<std::size_t>(std::distance(listed.begin(), listed.end()));
    // The limit is checked before any name is formed or any sheet is read.
    if (count > model::kMaxSheets) {
      return XlsxError::too_large("the workbook lists " + std::to_string(count) + " sheets; at most " +
                                  std::to_string(model::kMaxSheets) + " can be opened");
    }
    for (const XmlElement& sheet : listed) {
      const Relationship* rel = rels_by_id.find(sheet.attr("id").value_or(""));
      SheetEntry entry{&sheet, {}, rel};
      if (rel && rel->kind == "worksheet") {
        // entries also holds the sheets that are not worksheets, so its size is the place in the
        // file's list and differs for each call.
        entry.name = unique_sheet_name(taken, counters, sheet.attr("name").value_or(""), entries.size());
        // The part name is normalized for the key, so a lookup has to normalize its name in the
        // same way.
        context.sheet_names_by_part[package::normalize_part_name(rel->target)] = entry.name;
      }
      entries.push_back(std::move(entry));
    }
  }

  // One budget is shared by the kept parts of all the sheets and those of the workbook, so what
  // the sheets use reduces what is left at the end.
  PassthroughBudget budget = read_passthrough_budget(context);

  auto rich =
      package::read_rich_data_parts(package, rels, [&](std::string_view w) { context.warnings.push_str(w); });
  if (rich.ok()) {
    context.rich_values = std::move(rich).value();
  } else {
    // Losing the cell pictures does not stop the import, since the cells still have their plain
    // values.
    context.warnings.push("cell-picture data could not be read (" + rich.error().message() +
                          "); scalar fallbacks were retained");
  }

  model::Workbook workbook = model::Workbook::without_sheets();
  // The flags are read ahead of the styles because read_styles_part needs them to interpret the
  // cell formats.
  auto checkbox_bags = read_checkbox_bags(context, rels);
  if (!checkbox_bags.ok()) return std::move(checkbox_bags).take_error();
  YXO_XLSX_TRY(read_styles(context, rels, *checkbox_bags, workbook));
  YXO_XLSX_TRY(read_theme(context, rels, workbook));
  if (const Relationship* strings = relationship_by_kind(rels, "sharedStrings"))
    YXO_XLSX_TRY(read_shared_strings(context, strings->target));
  read_persons(context, rels);
  // The active tab is a place in the file's sheet list, so it is held here until the index map
  // exists to translate it.
  const std::uint32_t active_tab = read_workbook_settings(root, context, workbook);
  PivotReadState pivot_state = read_pivot_caches(root, rels);

  // Every path through the loop that does not end the import adds exactly one entry to
  // sheet_index_map. A new branch must do the same, or all later sheets would be mapped to the
  // wrong index.
  for (const SheetEntry& entry : entries) {
    const XmlElement& element = *entry.element;
    const std::string raw_name(element.attr("name").value_or(""));
    const Relationship* rel = entry.rel;
    if (!rel) {
      // Recorded as a loss and not just a warning, so read_xlsx can report it separately.
      context.warnings.push_loss(sheet_warning(raw_name, "has no part; skipped"));
      sheet_index_map.push_back(std::nullopt);
      continue;
    }
    // Chart, macro and dialog sheets are kept, or said to be skipped, by the
    // preservation of the workbook's unmodelled parts.
    if (rel->kind == "chartsheet" || rel->kind == "xlMacrosheet" || rel->kind == "xlIntlMacrosheet" ||
        rel->kind == "dialogsheet") {
      sheet_index_map.push_back(std::nullopt);
      continue;
    }
    if (rel->kind != "worksheet") {
      context.warnings.push(sheet_warning(raw_name, "is a " + rel->kind + " and was skipped"));
      sheet_index_map.push_back(std::nullopt);
      continue;
    }
    auto read = read_worksheet_part(context, rel->target, entry.name);
    model::Sheet sheet;
    if (read.ok()) {
      sheet = std::move(read).value();
    } else {
      // A sheet that is too large ends the import; any other error costs only that sheet's
      // content.
      if (is_too_large(read.error())) return std::move(read).take_error();
      context.warnings.push_loss(sheet_warning(entry.name, "could not be read: " + read.error().message()));
      // An empty sheet takes the place of the unreadable one under its settled name, so references
      // from other sheets and the later indexes still fit.
      sheet = model::Sheet::new_named(entry.name);
    }
    // A sheetId of 0 is treated like a missing one and leaves the model's default.
    if (std::optional<std::uint32_t> id = element.attr_u32("sheetId"); id && *id != 0)
      sheet.file_sheet_id = *id;
    auto pivots = read_pivot_table_part(context, pivot_state, rel->target, entry.name);
    if (pivots.ok()) {
      sheet.pivots = std::move(pivots).value();
    } else {
      // The cells are already read at this point, so a pivot error other than size leaves the
      // sheet without its PivotTables but otherwise whole.
      if (is_too_large(pivots.error())) return std::move(pivots).take_error();
      context.warnings.push("PivotTables on sheet \"" + entry.name +
                            "\" could not be read: " + pivots.error().message());
    }
    for (const WorkbookReadContext::KeptPivotTable& pivot : context.kept_pivots) {
      // The list in the context can hold reports of other sheets, so each is matched by the part
      // of the sheet it belongs to.
      if (pivot.sheet_part == rel->target) sheet.kept_pivots.push_back(pivot.report);
    }
    // Runs after the cells and PivotTables are in place, because it is given the sheet as read so
    // far.
    auto kept = preserve_sheet_unmodelled_parts(budget, context, rel->target, entry.name, sheet);
    if (!kept.ok()) return std::move(kept).take_error();
    sheet.preserved_extensions = std::move(kept).value();
    // Only the two exact values hide a sheet; a missing or unknown state gives a visible one.
    const std::optional<std::string_view> state = element.attr("state");
    sheet.visibility = state == std::optional<std::string_view>("hidden") ? model::Visibility::Hidden
                       : state == std::optional<std::string_view>("veryHidden")
                           ? model::Visibility::VeryHidden
                           : model::Visibility::Visible;
    // The count is taken before the push, when it equals the index the new sheet is about to get.
    sheet_index_map.push_back(workbook.sheet_count());
    workbook.push_sheet(std::move(sheet));
  }
  // A workbook of chart sheets alone also ends up here, so the model has at least one sheet from
  // this point on. The added sheet has no entry in the index map, as it is not in the file's list.
  if (workbook.sheet_count() == 0) {
    context.warnings.push("the workbook has no worksheets; added an empty sheet");
    workbook.push_sheet(model::Sheet::new_named("Sheet1"));
  }

  drop_data_order_item_lists(workbook);
  // Needs the complete index map, since the file gives the active tab and the scope of names as
  // places in its own sheet list.
  const auto chart_names = read_active_sheet_and_names(root, sheet_index_map, active_tab, workbook);
  resolve_chart_names(chart_names, workbook);
  read_document_properties(package, *package_rels, workbook);
  YXO_XLSX_TRY(read_vba_project(context, rels, workbook));
  // Comes after the loop for the same map, and works with what the sheets left of the budget.
  auto kept = preserve_unmodelled_parts(budget, context, workbook_name, root, sheet_index_map);
  if (!kept.ok()) return std::move(kept).take_error();
  workbook.preserved_parts = std::move(kept).value();
  read_ink_textures_part(context, rels, workbook);
  model::respell_defined_name_refs(workbook);
  // Moves the style table out of the context, so nothing after this may intern a style. The sheets
  // refer to styles by what was interned during the read.
  workbook.styles = std::move(context.style_table);
  // Left until the parts have been read, because the counts are gathered as each part is parsed.
  warn_left_out_controls(package, context.warnings);
  return XlsxReadOutcome{std::move(workbook), std::move(context.warnings)};
}

// Wraps read_xlsx_package for callers that hold the file as text and want plain messages. It uses
// the default size limits and reduces an error to its message.
core::Result<ImportedWorkbook> read_xlsx(std::string_view bytes, IsLocalFunction function_support) {
  // The bytes are only viewed under another type and not copied, so the caller's buffer must last
  // through the call.
  auto read = read_xlsx_package({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()},
                                function_support);
  if (!read.ok()) return core::Error{read.error().message()};
  XlsxReadOutcome outcome = std::move(read).value();
  warn_long_texts(outcome.workbook, outcome.warnings);
  // The losses are copied out before take() moves the warnings away in the next statement.
  std::vector<std::string> losses = outcome.warnings.losses();
  return ImportedWorkbook{std::move(outcome.workbook), std::move(outcome.warnings).take(), std::move(losses)};
}

}  // namespace tabloom::io::xlsx

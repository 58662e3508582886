// Keeping what one worksheet holds beyond the model: query tables of its
// tables, query-table, single-cell-table and document-task parts, printer
// settings, pictures, controls and embedded objects with their VML drawing,
// and the extension records the worksheet reader does not read.
#include "io/xlsx/preserve/internal/sheet_keep.h"

#include <algorithm>

#include "core/unicode.h"
#include "io/xlsx/internal/sheet_features.h"
#include "io/xlsx/preserve/internal/keep_common.h"
#include "io/xlsx/preserve/internal/rel_refs.h"
#include "io/xlsx/preserve/internal/scan.h"
#include "io/xlsx/preserve/internal/vml.h"
#include "package/xml/utf8.h"

namespace tabloom::io::xlsx {

namespace {

// Gathers what a worksheet holds beyond the model into one Passthrough record and returns it as a
// shared reference. preserve_sheet_unmodelled_parts reads the sheet's relationships once, then
// handles pivot tables, query tables, directly linked parts, controls and extension records in
// that order. The steps that copy parts share one budget and one set of kept names, and do the
// copying through keep_related_parts. A step that fails loses its own piece, mostly with a
// warning, while an error of the package budget check ends the sheet's read.
constexpr std::uint64_t kTablePartLimit = 16'777'216;
constexpr std::uint64_t kVmlDrawingLimit = 16'777'216;
constexpr std::string_view kKeptVmlContentType = "application/vnd.openxmlformats-officedocument.vmlDrawing";

constexpr std::string_view kModelledSheetExtensionUris[] = {
    "{CCE6A557-97BC-4b89-ADB6-D9C93CAAB3DF}",  // data validations
    "{05C60535-1F16-4fd2-B633-F4F36F0B64E0}",  // sparkline groups
    "{78C0D931-6437-407d-A8A1-0F90B4350D7D}",  // conditional formats
};

std::string sheet_said(std::string_view sheet_name, std::string_view rest) {
  return "sheet \"" + std::string(sheet_name) + "\": " + std::string(rest);
}

std::string table_said(std::string_view table_name, std::string_view sheet_name, std::string_view rest) {
  return "table \"" + std::string(table_name) + "\" on sheet \"" + std::string(sheet_name) +
         "\": " + std::string(rest);
}

// Data validations none of which has a range the model holds (a range of
// deleted cells) are kept as read.
bool is_modelled_sheet_extension(const XmlElement& ext) {
  const XmlElement* validations = ext.child("dataValidations");
  // Has to come before the uri match: such validations normally carry a modelled uri, and would
  // otherwise be counted as modelled.
  if (validations != nullptr && validations_all_unreadable(*validations)) return false;
  if (const auto uri = ext.attr("uri")) {
    for (std::string_view modelled : kModelledSheetExtensionUris) {
      // Letter case is ignored, so a uri written with other case in its hex digits still matches.
      if (core::equals_ascii_ci(*uri, modelled)) return true;
    }
  }
  // A record with a missing or different uri still counts as modelled when one of its children is
  // an element of these names.
  return std::any_of(ext.children.begin(), ext.children.end(), [](const XmlElement& child) {
    return child.name == "dataValidations" || child.name == "sparklineGroups" ||
           child.name == "conditionalFormattings";
  });
}

}  // namespace

void keep_query_tables(PassthroughBudget& budget, WorkbookReadContext& context, Passthrough& record,
                       KeptNameSet& kept, const std::vector<Relationship>& sheet_relationships,
                       std::string_view sheet_name, const model::Sheet& sheet) {
  for (const Relationship& table_rel : sheet_relationships) {
    if (table_rel.external || !core::equals_ascii_ci(table_rel.kind, "table")) continue;
    auto bytes = package::read_package_part(context.package, table_rel.target, kTablePartLimit);
    // A table part that is missing or cannot be read is passed over without a warning, as are
    // damaged XML and a table without a name below.
    if (!bytes.ok() || !bytes->has_value()) continue;
    auto root = XmlElement::parse(bytes_view(**bytes));
    if (!root.ok()) continue;
    // displayName is preferred; `name` is the fallback when that attribute is absent.
    auto name_attr = root->attr("displayName");
    if (!name_attr) name_attr = root->attr("name");
    if (!name_attr) continue;
    const std::string table_name(*name_attr);
    const auto same_name =
        std::count_if(sheet.tables.begin(), sheet.tables.end(),
                      [&](const model::Table& t) { return core::equals_ascii_ci(t.name, table_name); });
    // The query table is stored under the table's name, so that name must pick out exactly one
    // table of the model. With none or several matches, ignoring case, there is no single owner to
    // attach it to.
    if (same_name != 1) continue;
    auto table_rels = read_kept_relationships(context, table_rel.target);
    if (!table_rels.ok()) {
      context.warnings.push(
          table_said(table_name, sheet_name,
                     "query-table relationships could not be read (" + table_rels.error() + ")"));
      continue;
    }
    // These pointers lead into table_rels, which must stay alive and unchanged while they are
    // used.
    std::vector<const Relationship*> query;
    for (const Relationship& r : *table_rels) {
      if (core::equals_ascii_ci(r.kind, "queryTable")) query.push_back(&r);
    }
    if (query.empty()) continue;
    // One internal query table per table is the layout handled here; two of them, or one with an
    // external target, is reported and left out.
    if (query.size() > 1 || query.front()->external) {
      context.warnings.push(table_said(table_name, sheet_name,
                                       "unsupported query-table relationship layout was not preserved"));
      continue;
    }
    const Relationship& query_rel = *query.front();
    auto query_rels = read_kept_relationships(context, query_rel.target);
    if (!query_rels.ok()) {
      context.warnings.push(
          table_said(table_name, sheet_name,
                     "query-table part relationships could not be read (" + query_rels.error() + ")"));
      continue;
    }
    // The record holds a single part for each query table, so one that links to further parts is
    // refused and not kept incomplete.
    if (!query_rels->empty()) {
      context.warnings.push(table_said(table_name, sheet_name,
                                       "query-table parts with their own relationships were not preserved"));
      continue;
    }
    // A separate record catches the copied part, so that it can be moved into query_tables and
    // does not end up among the sheet's general parts.
    Passthrough scratch;
    auto kept_graph = keep_related_parts(budget, context, scratch, {query_rel}, kept);
    if (!kept_graph.ok()) {
      context.warnings.push(
          table_said(table_name, sheet_name, "query table was not preserved (" + kept_graph.error() + ")"));
      continue;
    }
    const std::string key = kept_part_key(query_rel.target);
    // Both names pass through kept_part_key, so they are compared in the same form. The part is
    // looked up even after a successful call, because success alone does not show that it was
    // placed in this scratch record.
    const auto part = std::find_if(scratch.parts.begin(), scratch.parts.end(),
                                   [&](const PassthroughPart& p) { return kept_part_key(p.name) == key; });
    if (part == scratch.parts.end()) {
      context.warnings.push(table_said(table_name, sheet_name, "query-table part could not be retained"));
      continue;
    }
    record.query_tables.push_back({table_name, query_rel, std::move(*part)});
  }
}

core::Result<KeptLegacyDrawing> keep_legacy_drawing(PassthroughBudget& budget, WorkbookReadContext& context,
                                                    const std::vector<Relationship>& sheet_relationships,
                                                    const std::optional<std::string>& drawing_id,
                                                    KeptNameSet& kept) {
  const Relationship* drawing = nullptr;
  if (drawing_id) {
    for (const Relationship& r : sheet_relationships) {
      // The Id must match exactly, letter case included, and an external relationship is no
      // candidate because there is no part to read behind it.
      if (!r.external && r.id == *drawing_id) {
        drawing = &r;
        break;
      }
    }
  }
  if (!drawing) return core::make_error("the sheet has no VML drawing");
  // Caught before the read, since the limit computed below would then be zero.
  if (budget.remaining_bytes == 0) return core::make_error("it is too large");
  // The smaller limit wins: with 1,000,000 bytes left in the budget, a drawing of 1,000,001 bytes
  // is refused although the fixed limit would allow it.
  auto bytes = package::read_package_part(context.package, drawing->target,
                                          std::min(kVmlDrawingLimit, budget.remaining_bytes));
  if (!bytes.ok()) {
    // Either limit can cause this error, so both get the same wording as an exhausted budget.
    if (bytes.error().kind == package::XlsxErrorKind::TooLarge) return core::make_error("it is too large");
    return core::make_error(bytes.error().text);
  }
  if (!bytes->has_value()) return core::make_error(drawing->target + " is missing");
  // Charged with the size as read, before the note shapes are removed, and not given back when a
  // later step fails.
  take_from_budget(budget.remaining_bytes, (*bytes)->size());
  const std::string_view text = bytes_view(**bytes);
  if (package::find_invalid_utf8(text) != std::string_view::npos) {
    return core::make_error("the VML drawing is not UTF-8");
  }
  std::string kept_text = remove_note_shapes(text);
  auto drawing_rels = read_kept_relationships(context, drawing->target);
  if (!drawing_rels.ok()) return core::make_error(drawing_rels.error());
  // Parts are followed through internal relationships only, but the full list, external ones
  // included, is stored with the drawing further down so that Ids in its text still resolve.
  std::vector<Relationship> internal;
  for (const Relationship& r : *drawing_rels) {
    if (!r.external) internal.push_back(r);
  }
  // Copied parts collect here and reach the caller only with a complete result, so a failure adds
  // none of them to the sheet's record.
  Passthrough scratch;
  auto kept_graph = keep_related_parts(budget, context, scratch, internal, kept);
  if (!kept_graph.ok()) return std::move(kept_graph).take_error();
  KeptLegacyDrawing out;
  out.drawing.name = drawing->target;
  out.drawing.content_type = std::string(kKeptVmlContentType);
  out.drawing.relationships = std::move(drawing_rels).value();
  out.drawing.data = model::make_shared_bytes(package::Bytes(kept_text.begin(), kept_text.end()));
  out.parts = std::move(scratch.parts);
  return out;
}

void keep_sheet_controls(PassthroughBudget& budget, WorkbookReadContext& context, Passthrough& record,
                         KeptNameSet& kept, std::string_view part_name,
                         const std::vector<Relationship>& sheet_relationships, std::string_view sheet_name) {
  auto bytes = package::read_package_part_default(context.package, part_name);
  // Stays empty when the part cannot be read, is missing or cannot be scanned, so one warning
  // covers the three cases.
  std::optional<WorksheetScan> scan;
  if (bytes.ok() && bytes->has_value()) scan = try_scan_worksheet(bytes_view(**bytes));
  if (!scan) {
    context.warnings.push(
        sheet_said(sheet_name, "controls and embedded objects could not be read and were dropped"));
    return;
  }
  if (scan->page_setup_id) {
    const Relationship* printer = relationship_by_id(sheet_relationships, *scan->page_setup_id);
    // The Id on pageSetup is followed only when it leads to printer settings; any other kind is
    // left alone without a warning.
    if (printer && core::equals_ascii_ci(printer->kind, "printerSettings")) {
      auto kept_graph = keep_related_parts(budget, context, record, {*printer}, kept);
      if (kept_graph.ok()) {
        // For "pageSetup" the fragment's text is the relationship Id and not XML, unlike the other
        // fragments stored in this list.
        record.fragments.push_back({"pageSetup", printer->id});
      } else {
        context.warnings.push(sheet_said(sheet_name, "printer settings were dropped: " + kept_graph.error()));
      }
    }
  }
  std::vector<XmlFragment> fragments = std::move(scan->fragments);
  // Controls and embedded objects depend on the sheet's VML drawing, while a picture stands
  // without it.
  const bool needs_drawing = std::any_of(fragments.begin(), fragments.end(),
                                         [](const XmlFragment& f) { return f.element != "picture"; });
  if (needs_drawing) {
    auto drawing = keep_legacy_drawing(budget, context, sheet_relationships, scan->legacy_drawing_id, kept);
    if (!drawing.ok()) {
      context.warnings.push(
          sheet_said(sheet_name, "controls and embedded objects were dropped: " + drawing.error()));
      // Without the drawing just the pictures go on, so one unusable VML part does not cost the
      // sheet its background picture.
      std::erase_if(fragments, [](const XmlFragment& f) { return f.element != "picture"; });
    } else {
      for (PassthroughPart& part : drawing->parts) record.parts.push_back(std::move(part));
      // Set for now; it is cleared at the end if none of the objects that need it could be kept.
      record.legacy_drawing = std::move(drawing->drawing);
    }
  }
  bool objects_kept = false;
  for (XmlFragment& fragment : fragments) {
    std::string error;
    // Each test runs only if the one before it passed: the fragment's Ids are collected, then
    // matched to the sheet's relationships, then the parts behind them are copied. An empty
    // `error` afterwards means that all three succeeded.
    const auto ids = collect_relationship_references(fragment.xml);
    if (!ids) {
      error = "its XML is damaged";
    } else if (const auto roots = relationships_for_ids(*ids, sheet_relationships); !roots) {
      error = "it refers to a missing relationship";
    } else if (auto kept_graph = keep_related_parts(budget, context, record, *roots, kept);
               !kept_graph.ok()) {
      error = kept_graph.error();
    }
    if (!error.empty()) {
      context.warnings.push(sheet_said(sheet_name, fragment.element + " were dropped: " + error));
      continue;
    }
    // Read before the fragment is moved into the record on the next line, which leaves its strings
    // unspecified.
    if (fragment.element == "oleObjects" || fragment.element == "controls") objects_kept = true;
    record.fragments.push_back(std::move(fragment));
  }
  if (objects_kept) {
    context.warnings.push(
        sheet_said(sheet_name, "embedded objects and form controls are not shown; they are kept for saving"));
  } else {
    // Reached also when the sheet had pictures alone, where there is no drawing set and the reset
    // does nothing.
    record.legacy_drawing.reset();
  }
}

XlsxResult<model::OpaqueRef> preserve_sheet_unmodelled_parts(PassthroughBudget& budget,
                                                             WorkbookReadContext& context,
                                                             std::string_view part_name,
                                                             std::string_view sheet_name,
                                                             const model::Sheet& sheet) {
  // With preservation off, the sheet gets an empty reference and none of its parts are read here.
  if (!budget.preserve) return model::OpaqueRef{};
  auto sheet_rels = read_kept_relationships(context, part_name);
  // Each later step relies on these relationships, so without them everything is given up with one
  // warning and an empty reference, not an error.
  if (!sheet_rels.ok()) {
    context.warnings.push(sheet_said(sheet_name, "relationships could not be read (" + sheet_rels.error() +
                                                     "); unmodelled content was dropped"));
    YXO_XLSX_TRY(package_budget_check(context));
    return model::OpaqueRef{};
  }
  const std::vector<Relationship>& relationships = *sheet_rels;
  Passthrough record;
  for (const WorkbookReadContext::KeptPivotTable& pivot : context.kept_pivots) {
    // Only the relationship is recorded here, for the pivot tables whose sheet part has exactly
    // this name.
    if (pivot.sheet_part == part_name) record.pivot_tables.push_back(pivot.relationship);
  }
  // Shared by all the steps below, so that each one knows which parts an earlier one has already
  // taken.
  KeptNameSet kept;
  keep_query_tables(budget, context, record, kept, relationships, sheet_name, sheet);
  for (const Relationship& r : relationships) {
    if (!has_kind(r, {"queryTable", "tableSingleCells", "documentTask"})) continue;
    // Each relationship is passed on its own, so a part that cannot be kept does not take the
    // others with it.
    auto kept_graph = keep_related_parts(budget, context, record, {r}, kept);
    if (!kept_graph.ok()) {
      context.warnings.push(sheet_said(sheet_name, r.kind + " was dropped: " + kept_graph.error()));
    }
  }
  // The worksheet is read and scanned again only when a relationship of one of these kinds exists;
  // without one, no picture, object or printer setting could be resolved.
  if (std::any_of(relationships.begin(), relationships.end(), [](const Relationship& r) {
        return has_kind(r, {"oleObject", "ctrlProp", "control", "image", "package", "printerSettings"});
      })) {
    keep_sheet_controls(budget, context, record, kept, part_name, relationships, sheet_name);
  }
  ExtensionRecordWarnings warnings;
  warnings.sheet_name = sheet_name;
  warnings.unavailable = "worksheet XML was unavailable for extension preservation";
  warnings.read_failed = "extension metadata could not be preserved: ";
  warnings.scan_failed = "extension metadata could not be scanned and may be lost when saved";
  warnings.invalid_xml = "an extension record had invalid XML and was not preserved";
  warnings.limit_reached = "extension metadata exceeded its preservation limit; remaining records were not kept";
  warnings.invalid_markup = "an extension record with invalid relationship markup was not preserved";
  warnings.unknown_reference = "an extension record with relationship references was not preserved";
  warnings.graph_refused = "an extension relationship graph could not be safely preserved";
  keep_extension_records(budget, context, record, kept, part_name, relationships, warnings,
                         is_modelled_sheet_extension);
  // Read failures in the steps above became warnings, so this check is where an overrun of the
  // package budget can still be returned as an error.
  YXO_XLSX_TRY(package_budget_check(context));
  return share_passthrough(std::move(record));
}

}  // namespace tabloom::io::xlsx

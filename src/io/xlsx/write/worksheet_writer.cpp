// The worksheet part of one sheet: the fixed order of its elements, the
// sheet-level elements (properties, dimension, view, merged cells), and the
// calls that add the sheet's related and kept parts in an order that fixes
// relationship ids and part numbers.
#include "io/xlsx/write/worksheet_writer.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "io/xlsx/drawing/internal/drawing_parts.h"
#include "io/xlsx/internal/styles_writer.h"
#include "io/xlsx/preserve/internal/write_back.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"
#include "io/xlsx/write/internal/worksheet_elements.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

namespace {

// Builds the XML of one worksheet together with its relationships, while related parts go into the
// package. write_worksheet_part drives everything: it prepares the tables and the cell plan first,
// then appends each element in the order the schema demands. Most helpers append to the same
// string, and those that can find nothing to say leave their element out. Elements that point at
// another part use the `r` prefix declared here, with ids from the one Relationships object of the
// sheet.
constexpr std::string_view kWorksheetStart =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">";
constexpr std::uint16_t kMinZoom = 10;
constexpr std::uint16_t kMaxZoom = 400;
constexpr std::size_t kMaxSelectionRanges = 1024;

void write_sheet_pr(std::string& out, const model::Sheet& sheet) {
  // Both flags default to true in the format, so `outlinePr` is needed once either is false; it
  // then states both.
  const bool summary = !sheet.summary_below || !sheet.summary_right;
  if (!sheet.tab_color && !sheet.print.fit_to && !sheet.code_name && !summary) return;
  out += "<sheetPr";
  if (sheet.code_name) {
    out += " codeName=\"";
    package::push_xml_escaped_attr(out, *sheet.code_name);
    out += '"';
  }
  out += '>';
  // The schema fixes the order of the children: tab colour, outline, page set-up.
  if (sheet.tab_color) {
    out += "<tabColor ";
    out += write_color_attrs(*sheet.tab_color);
    out += "/>";
  }
  if (summary) {
    out += "<outlinePr summaryBelow=\"";
    out += sheet.summary_below ? '1' : '0';
    out += "\" summaryRight=\"";
    out += sheet.summary_right ? '1' : '0';
    out += "\"/>";
  }
  if (sheet.print.fit_to) out += "<pageSetUpPr fitToPage=\"1\"/>";
  out += "</sheetPr>";
}

void write_dimension(std::string& out, const std::optional<core::RangeRef>& bounds) {
  out += "<dimension ref=\"";
  // A sheet with nothing to write has no bounds, and "A1" stands in for them.
  out += bounds ? bounds->to_a1() : "A1";
  out += "\"/>";
}

struct ViewSelection {
  std::vector<core::RangeRef> ranges;
  std::size_t active = 0;  // the range holding the active cell
};

// The stored selection when its last range holds the active cell (at most
// 1,024 ranges, the last kept), else the active cell alone. A selection read
// from a file repeats its active range at the end; that copy is not written
// again but named by `activeCellId`, so that the selection does not grow by
// one range with every save and open.
ViewSelection selection_for_view(const model::Sheet& sheet) {
  const auto& stored = sheet.view_ranges;
  if (stored.empty() || !stored.back().contains(sheet.view_active)) {
    return {{core::RangeRef::from_cell(sheet.view_active)}, 0};
  }
  std::vector<core::RangeRef> ranges = stored;
  std::size_t active = ranges.size() - 1;
  // Looks backwards for an earlier copy of the last range. Stored A1:B2, D4, A1:B2 loses its last
  // entry and leaves `active` at 0, so the written ranges are A1:B2 and D4. Leaving the loop at
  // once matters, because back() is another range after the pop.
  for (std::size_t i = ranges.size() - 1; i-- > 0;) {
    if (ranges[i] == ranges.back()) {
      ranges.pop_back();
      active = i;
      break;
    }
  }
  // The first 1,023 ranges and the last one stay. With 1,500 ranges and no repeated copy, `active`
  // goes from 1,499 to 1,023, the new place of the last range.
  if (ranges.size() > kMaxSelectionRanges) {
    const core::RangeRef last = ranges.back();
    ranges.resize(kMaxSelectionRanges - 1);
    ranges.push_back(last);
    active = std::min(active, ranges.size() - 1);
  }
  return {std::move(ranges), active};
}

void push_sqref(std::string& out, const std::vector<core::RangeRef>& ranges) {
  for (std::size_t i = 0; i < ranges.size(); ++i) {
    if (i > 0) out += ' ';
    out += ranges[i].to_a1();
  }
}

std::optional<std::string_view> pane_name(const model::Sheet& sheet) {
  // The active pane is the one that scrolls: below frozen rows, right of frozen columns, or both.
  // A freeze of zero rows and zero columns counts as no pane.
  if (!sheet.freeze) return std::nullopt;
  const auto [rows, cols] = *sheet.freeze;
  if (rows > 0 && cols > 0) return "bottomRight";
  if (rows > 0) return "bottomLeft";
  if (cols > 0) return "topRight";
  return std::nullopt;
}

// Requires `sheet.freeze` to be set; a name returned by pane_name guarantees that.
void write_pane(std::string& out, const model::Sheet& sheet, std::string_view pane) {
  const auto [rows, cols] = *sheet.freeze;
  out += "<pane";
  if (cols > 0) push_attr_u64(out, "xSplit", cols);
  if (rows > 0) push_attr_u64(out, "ySplit", rows);
  // The scrolling pane cannot begin inside the frozen part, so the larger value wins. With 2
  // frozen rows and a stored top row of index 0 it starts at index 2, the third row. The outer
  // limit keeps the cell within the sheet.
  const core::CellRef top_left{std::min(std::max(rows, sheet.view_top_left.row), core::kLastRow),
                               std::min(std::max(cols, sheet.view_top_left.col), core::kLastCol)};
  push_attr_text(out, "topLeftCell", top_left.to_a1());
  push_attr_text(out, "activePane", pane);
  out += " state=\"frozen\"/>";
}

void write_sheet_views(std::string& out, const model::Sheet& sheet, bool selected) {
  out += "<sheetViews><sheetView";
  if (selected) out += " tabSelected=\"1\"";
  if (!sheet.show_gridlines) out += " showGridLines=\"0\"";
  if (!sheet.show_headings) out += " showRowColHeaders=\"0\"";
  if (!sheet.show_outline_symbols) out += " showOutlineSymbols=\"0\"";
  if (sheet.show_formulas) out += " showFormulas=\"1\"";
  if (!sheet.show_zeros) out += " showZeros=\"0\"";
  if (sheet.right_to_left) out += " rightToLeft=\"1\"";
  if (!model::is_normal(sheet.view)) push_attr_text(out, "view", model::as_str(sheet.view));
  // 100 is the default and stays unwritten; a zoom outside 10 to 400 is dropped, not moved to the
  // nearest limit.
  if (sheet.zoom != 100 && sheet.zoom >= kMinZoom && sheet.zoom <= kMaxZoom)
    push_attr_u64(out, "zoomScale", sheet.zoom);
  // Here 0 is let through as well, and 100 is written when it is set.
  if (sheet.zoom_normal &&
      (*sheet.zoom_normal == 0 || (*sheet.zoom_normal >= kMinZoom && *sheet.zoom_normal <= kMaxZoom))) {
    push_attr_u64(out, "zoomScaleNormal", *sheet.zoom_normal);
  }
  // With a freeze, `view_top_left` belongs to the scrolling pane and is written by write_pane; the
  // view itself then takes the corner of the frozen part. Without a freeze the same field
  // describes the whole view, and A1 needs no mention.
  if (sheet.freeze) {
    if (sheet.view_top_left_frozen) push_attr_text(out, "topLeftCell", sheet.view_top_left_frozen->to_a1());
  } else if (sheet.view_top_left != core::CellRef{0, 0}) {
    push_attr_text(out, "topLeftCell", sheet.view_top_left.to_a1());
  }
  out += " workbookViewId=\"0\">";
  const auto pane = pane_name(sheet);
  if (pane) write_pane(out, sheet, *pane);
  const ViewSelection selection = selection_for_view(sheet);
  out += "<selection";
  if (pane) push_attr_text(out, "pane", *pane);
  push_attr_text(out, "activeCell", sheet.view_active.to_a1());
  // With a single range the index can only be 0, which is the default.
  if (selection.ranges.size() >= 2) push_attr_u64(out, "activeCellId", selection.active);
  out += " sqref=\"";
  push_sqref(out, selection.ranges);
  out += "\"/></sheetView></sheetViews>";
}

void write_merge_cells(std::string& out, const model::Sheet& sheet) {
  // A merge of one cell merges nothing and is skipped. The count uses the same test as the loop
  // below, so the attribute and the number of elements agree.
  const auto count = std::count_if(sheet.merges.begin(), sheet.merges.end(),
                                   [](const core::RangeRef& range) { return !range.is_single_cell(); });
  if (count == 0) return;
  out += "<mergeCells";
  push_attr_u64(out, "count", static_cast<std::uint64_t>(count));
  out += '>';
  for (const core::RangeRef& range : sheet.merges) {
    if (range.is_single_cell()) continue;
    out += "<mergeCell ref=\"";
    out += range.to_a1();
    out += "\"/>";
  }
  out += "</mergeCells>";
}

// The sheet's AutoFilter, unless a table filters the same range.
void write_sheet_auto_filter(std::string& out, const model::Sheet& sheet, PackageWriter& package) {
  if (!sheet.autofilter) return;
  const core::RangeRef& range = sheet.autofilter->range;
  // On a match write_table_parts puts the sheet's criteria into that table's own part, and writing
  // them here too would filter the range twice. A table without a filter range never matches.
  for (const model::Table& table : sheet.tables) {
    if (table.filter_range() == range) return;
  }
  out += write_auto_filter(range, sheet.autofilter->criteria, false, package);
}

}  // namespace

// The sequence of calls is part of the output: it sets the element order in the XML, and also the
// order in which relationships and package counters are used. Moving a call can therefore break
// the schema order or renumber parts.
XlsxResult<WorksheetText> write_worksheet_part(const model::Workbook& workbook, std::size_t sheet_index,
                                               bool selected, PackageWriter& package,
                                               ArrayNameCache& array_cache) {
  WorksheetText result{package.begin_part(), {}};
  const model::Sheet* found = workbook.sheet(sheet_index);
  // An unknown sheet index is no error: the result holds the part just begun, without any
  // worksheet text, and no relationships.
  if (found == nullptr) return result;
  const model::Sheet& sheet = *found;
  Relationships& relationships = result.relationships;
  // A reference to the text inside `result.xml`. write_sheet_data receives `result.xml` itself,
  // and both must add to the same text for the order to hold.
  std::string& out = result.xml.text();

  // Tables come before the cells because the cell plan takes their final column names, and the
  // dimension is computed from that plan. The same `tables` are used again near the end, so names
  // in the cells and in the table parts cannot differ.
  const std::vector<PreparedTable> tables = prepare_tables(workbook, sheet_index, package.table_naming);
  const SheetDataPlan plan = plan_sheet_data(sheet, tables);
  // `cells` keeps a pointer to this object, so it has to be declared first and outlive it.
  FilledFormulaTexts filled_texts(workbook, sheet_index);
  SheetCellContext cells{workbook, sheet_index, workbook.styles.size(), package, {}, &filled_texts};

  out.reserve(1024);
  out += kWorksheetStart;
  write_sheet_pr(out, sheet);
  write_dimension(out, written_dimension(sheet, plan));
  write_sheet_views(out, sheet, selected);
  write_sheet_format_and_cols(out, sheet, cells.style_count);
  write_sheet_data(result.xml, plan, cells, array_cache);
  out += write_sheet_protection(sheet);
  out += write_protected_ranges(sheet);
  write_sheet_auto_filter(out, sheet, package);
  write_merge_cells(out, sheet);
  out += write_conditional_formatting(sheet, package);
  out += write_data_validations(sheet);
  out += write_hyperlinks(workbook, sheet_index, relationships);
  write_print_options(out, sheet.print);
  // Has to run before the page elements, which need the relationship id of the page set-up. The
  // comment and table writers then receive the same object, so it stays in use to the end of the
  // sheet.
  SheetWriteBack write_back = begin_sheet_write_back(sheet, relationships, package);
  write_page_elements(out, sheet.print, page_setup_relationship_id(write_back));
  // No value means that the sheet has no drawing to point at, and the element is left out; the
  // comments' legacy drawing below works the same way.
  if (const auto drawing = write_drawing_parts(workbook, sheet_index, package, relationships)) {
    out += "<drawing r:id=\"";
    package::push_xml_escaped_attr(out, *drawing);
    out += "\"/>";
  }
  if (const auto legacy = write_comment_parts(workbook, sheet_index, package, relationships, write_back)) {
    out += "<legacyDrawing r:id=\"";
    package::push_xml_escaped_attr(out, *legacy);
    out += "\"/>";
  }
  out += sheet_control_fragments(write_back);
  out += write_table_parts(tables, workbook, sheet_index, package, relationships, write_back);
  // The extension list must be the last child of the worksheet.
  write_sheet_ext_list(out, sheet, sheet_extension_records(write_back));
  out += "</worksheet>";
  return result;
}

}  // namespace tabloom::io::xlsx

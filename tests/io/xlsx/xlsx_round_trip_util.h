// Helpers of the round-trip tests: the OOXML fixtures, workbooks made
// comparable (what is tied to one opened file cleared), and comparisons
// that name the first difference of each kind.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/addr.h"
#include "io/xlsx/write/xlsx_writer.h"
#include "model/features.h"
#include "model/workbook.h"
#include "xlsx_test_util.h"

namespace tabloom::io::xlsx::round_trip {

// Binary mode keeps the bytes of a package as they are on disk. A file that can't be opened gives
// an empty string rather than an error, so a caller that must tell the two apart checks for the
// file or for empty text itself.
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The xlsx, xlsm, xltx and xltm files of the shared fixtures, by name.
inline std::vector<std::filesystem::path> ooxml_fixtures() {
  std::vector<std::filesystem::path> out;
  // With an error code passed in, a folder that can't be opened gives an iterator already at its
  // end instead of an exception. The list is then empty, which the tests that loop over the
  // fixtures report as a failure.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(YXO_SHARED_FIXTURES_DIR, ec)) {
    const std::string ext = entry.path().extension().string();
    // The extension includes its dot and is matched by exact case, so "book.xlsx" is taken and
    // "book.XLSX" is passed over.
    if (ext == ".xlsx" || ext == ".xlsm" || ext == ".xltx" || ext == ".xltm") out.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting makes each run visit the fixtures, and
  // report their failures, in the same sequence.
  std::sort(out.begin(), out.end());
  return out;
}

// The save's refusal of a workbook whose in-cell pictures were not written.
// The workbook without what belongs to the file it came from (the kept
// parts of the package and the paths), and with one form for what the
// model can hold two ways: no selection is the active cell selected, which
// the reader holds as that range followed by the active range.
inline model::Workbook comparable(model::Workbook wb) {
  // The parameter is the function's own workbook, so these edits are made to it and the result is
  // returned. Both sides of a comparison must go through here, or a cleared member would be held
  // against a filled one.
  wb.preserved_parts = {};
  wb.absolute_path.reset();
  wb.file_path.reset();
  for (std::size_t i = 0; i < wb.sheet_count(); ++i) {
    model::Sheet& sheet = *wb.sheet_mut(i);
    sheet.preserved_extensions = {};
    if (sheet.view_ranges.empty()) {
      // With B3 active and no ranges, the sheet gets B3:B3 twice: once as the selection and once
      // as the active range after it.
      const core::RangeRef active{sheet.view_active, sheet.view_active};
      sheet.view_ranges = {active, active};
    }
  }
  return wb;
}

inline void compare_workbook_settings(const model::Workbook& a, const model::Workbook& b) {
  // A fatal check leaves only this function, and the test that called it carries on. That is why
  // its loop over the sheets stops at the smaller of the two counts. It also keeps the loop below
  // from indexing past the end of b.
  ASSERT_EQ(a.sheet_count(), b.sheet_count());
  // Sheets are paired by position, so two swapped sheets show up as name differences.
  for (std::size_t i = 0; i < a.sheet_count(); ++i) {
    EXPECT_EQ(a.sheet(i)->name, b.sheet(i)->name);
    EXPECT_EQ(a.sheet(i)->visibility, b.sheet(i)->visibility) << a.sheet(i)->name;
    EXPECT_EQ(a.sheet(i)->file_sheet_id, b.sheet(i)->file_sheet_id) << a.sheet(i)->name;
    EXPECT_TRUE(a.sheet(i)->print.print_area == b.sheet(i)->print.print_area) << a.sheet(i)->name;
    EXPECT_EQ(a.sheet(i)->print.title_rows, b.sheet(i)->print.title_rows) << a.sheet(i)->name;
    EXPECT_EQ(a.sheet(i)->print.title_cols, b.sheet(i)->print.title_cols) << a.sheet(i)->name;
  }
  // Names are paired by index too. When the counts differ, the function returns here and the
  // checks from the styles on don't run.
  ASSERT_EQ(a.names.size(), b.names.size());
  for (std::size_t i = 0; i < a.names.size(); ++i) {
    EXPECT_EQ(a.names[i].name, b.names[i].name);
    EXPECT_EQ(a.names[i].scope, b.names[i].scope) << a.names[i].name;
    EXPECT_EQ(a.names[i].formula, b.names[i].formula) << a.names[i].name;
    // Catches a difference in what the equality of a name covers beyond the three members above.
    EXPECT_TRUE(a.names[i] == b.names[i]) << a.names[i].name;
  }
  EXPECT_EQ(a.styles.size(), b.styles.size());
  EXPECT_TRUE(a.styles.styles() == b.styles.styles()) << "style tables differ";
  EXPECT_TRUE(a.cell_styles == b.cell_styles) << "named cell styles differ";
  EXPECT_TRUE(a.theme == b.theme) << "themes differ";
  EXPECT_EQ(a.date_system, b.date_system);
  EXPECT_TRUE(a.calc == b.calc) << "calculation settings differ";
  EXPECT_EQ(a.active_sheet, b.active_sheet);
  EXPECT_EQ(a.show_sheet_tabs, b.show_sheet_tabs);
  EXPECT_EQ(a.show_horizontal_scroll, b.show_horizontal_scroll);
  EXPECT_EQ(a.show_vertical_scroll, b.show_vertical_scroll);
  EXPECT_TRUE(a.props == b.props) << "document properties differ";
  EXPECT_EQ(a.protected_structure, b.protected_structure);
  EXPECT_TRUE(a.structure_password == b.structure_password) << "workbook passwords differ";
  EXPECT_TRUE(model::same_bytes(a.vba_project, b.vba_project)) << "VBA projects differ";
}

// Joins the ranges in their order, so the same ranges in another order compare as different. As
// text, a failed check prints the addresses themselves. No ranges give an empty string.
inline std::string ranges_text(const std::vector<core::RangeRef>& ranges) {
  std::string out;
  for (const core::RangeRef& r : ranges) out += r.to_a1() + " ";
  return out;
}

// Every check here is non-fatal, so one run reports each kind of difference in the sheet, and the
// trace adds the sheet's name to each failure.
inline void compare_sheet(const model::Sheet& a, const model::Sheet& b) {
  SCOPED_TRACE("sheet " + a.name);
  const std::vector<core::CellRef> differ = model::CellStore::diff(a.cells, b.cells);
  EXPECT_EQ(a.cells.len(), b.cells.len());
  // Only the first differing cell is spelled out, with the number of the others included in the
  // count, so a wholly different sheet still gives one short message.
  if (!differ.empty()) {
    const core::CellRef& at = differ.front();
    // The cell may exist on one side only. The absent side prints "(none)" and style 0, so that 0
    // says nothing about a real style.
    const auto ca = a.cell(at.row, at.col);
    const auto cb = b.cell(at.row, at.col);
    ADD_FAILURE() << differ.size() << " cells differ, first " << at.to_a1() << ": "
                  << (ca ? ca->input_text() : "(none)") << " style " << (ca ? ca->style() : 0) << " vs "
                  << (cb ? cb->input_text() : "(none)") << " style " << (cb ? cb->style() : 0);
  }
  EXPECT_TRUE(a.merges == b.merges) << "merges differ";
  EXPECT_TRUE(a.cols == b.cols) << "columns differ";
  EXPECT_TRUE(a.rows == b.rows) << "rows differ";
  EXPECT_EQ(a.default_col_width, b.default_col_width);
  EXPECT_EQ(a.default_row_height, b.default_row_height);
  EXPECT_TRUE(a.freeze == b.freeze) << "freeze differs";
  EXPECT_TRUE(a.print == b.print) << "print settings differ";
  EXPECT_EQ(a.view_active.to_a1(), b.view_active.to_a1());
  // Relies on both workbooks having passed through comparable(), which fills in empty selections.
  EXPECT_EQ(ranges_text(a.view_ranges), ranges_text(b.view_ranges));
  EXPECT_EQ(a.view_top_left.to_a1(), b.view_top_left.to_a1());
  EXPECT_TRUE(a.view_top_left_frozen == b.view_top_left_frozen) << "frozen top-left cells differ";
  EXPECT_EQ(a.view, b.view);
  EXPECT_EQ(a.zoom, b.zoom);
  EXPECT_EQ(a.zoom_normal, b.zoom_normal);
  EXPECT_TRUE(a.tab_color == b.tab_color) << "tab colours differ";
  // Eight flags share this check, so its failure doesn't tell which of them changed.
  EXPECT_TRUE(a.show_gridlines == b.show_gridlines && a.show_headings == b.show_headings &&
              a.show_outline_symbols == b.show_outline_symbols && a.show_formulas == b.show_formulas &&
              a.show_zeros == b.show_zeros && a.right_to_left == b.right_to_left &&
              a.summary_below == b.summary_below && a.summary_right == b.summary_right)
      << "sheet display flags differ";
  EXPECT_EQ(a.code_name, b.code_name);
  EXPECT_TRUE(a.cond_formats == b.cond_formats) << "conditional formats differ";
  EXPECT_TRUE(a.validations == b.validations) << "validations differ";
  EXPECT_TRUE(a.tables == b.tables) << "tables differ";
  EXPECT_TRUE(a.autofilter == b.autofilter) << "filters differ";
  EXPECT_TRUE(a.comments == b.comments) << "comments differ";
  EXPECT_TRUE(a.hyperlinks == b.hyperlinks) << "hyperlinks differ";
  EXPECT_TRUE(a.protection == b.protection) << "protection differs";
  EXPECT_TRUE(a.pivots == b.pivots) << "PivotTables differ";
  EXPECT_EQ(a.cell_pictures.size(), b.cell_pictures.size()) << "in-cell pictures";
  EXPECT_TRUE(a.cell_pictures == b.cell_pictures) << "in-cell pictures differ";
  EXPECT_TRUE(a.images == b.images) << "images differ";
  EXPECT_TRUE(a.charts == b.charts) << "charts differ";
  EXPECT_TRUE(a.shapes == b.shapes) << "shapes differ";
  EXPECT_TRUE(a.sparklines == b.sparklines) << "sparklines differ";
  EXPECT_TRUE(a.slicers == b.slicers) << "slicers differ";
  EXPECT_TRUE(a.edit_ranges == b.edit_ranges) << "edit ranges differ";
  // If this is the sheet's only failure, the difference lies in something the equality of sheets
  // covers and no check above names.
  EXPECT_TRUE(a == b) << "the sheets differ beyond the parts compared one by one";
}

}  // namespace tabloom::io::xlsx::round_trip

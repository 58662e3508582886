// A worksheet: its cells, row and column records, view settings and
// sheet-level features, the defaults of a new sheet, and the operations that
// read and change cells (shown values including spilled ones, the style in
// force, in-cell pictures, tables and merges at a position, filter buttons,
// filtered rows, the used range and the row and column geometry).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/addr.h"
#include "core/result.h"
#include "core/value.h"
#include "model/cell.h"
#include "model/autofilter.h"
#include "model/cell_picture.h"
#include "model/color.h"
#include "model/comment.h"
#include "model/hyperlink.h"
#include "model/line_info.h"
#include "model/merge_list.h"
#include "model/print_settings.h"
#include "model/shared.h"
#include "model/shared_cell_map.h"
#include "model/sheet_protection.h"
#include "model/store.h"

namespace tabloom::core::json {
class Writer;
class Source;
}  // namespace tabloom::core::json

namespace tabloom::model {

// The larger feature records are only declared here: a sheet holds them in
// vectors and its special members are defined out of line, so what reads a
// sheet parses their headers only when it uses them (model/chart.h,
// model/drawing.h, model/table.h, ...; model/features.h has them all).
struct Chart;
struct CondFormat;
struct Image;
struct KeptPivotReport;
struct PivotTable;
struct Shape;
struct Slicer;
struct Sparkline;
struct Table;
struct Validation;

enum class Visibility : std::uint8_t { Visible = 0, Hidden = 1, VeryHidden = 2 };

// "Visible", "Hidden" or "VeryHidden".
std::string_view as_str(Visibility v);

enum class SheetViewMode : std::uint8_t { Normal = 0, PageLayout = 1, PageBreakPreview = 2 };

// "normal", "pageLayout" or "pageBreakPreview".
std::string_view as_str(SheetViewMode mode);
// Exact, case-sensitive match of one of the three texts.
std::optional<SheetViewMode> sheet_view_mode_from_str(std::string_view text);
inline bool is_normal(SheetViewMode mode) { return mode == SheetViewMode::Normal; }

// Saved selection areas kept with a sheet.
inline constexpr std::size_t kMaxSavedRanges = 1024;

struct Sheet {
  std::string name;  // stored as given; Workbook::check_sheet_name is the gate
  std::optional<std::string> code_name;
  CellStore cells;
  // Each position also holds a #VALUE! cell.
  SharedCellMap<CellPicture> cell_pictures;
  LineMap cols;
  LineMap rows;
  float default_col_width = kDefaultColWidth;
  float default_row_height = kDefaultRowHeight;
  MergeList merges;
  // (frozen rows, frozen columns).
  std::optional<std::pair<std::uint32_t, std::uint32_t>> freeze;
  std::optional<Color> tab_color;
  Visibility visibility = Visibility::Visible;
  bool show_gridlines = true;
  bool show_headings = true;
  bool show_outline_symbols = true;
  bool summary_below = true;
  bool summary_right = true;
  bool show_formulas = false;
  bool show_zeros = true;
  bool right_to_left = false;
  std::uint16_t zoom = 100;
  std::optional<std::uint16_t> zoom_normal;
  std::vector<CondFormat> cond_formats;
  std::vector<Validation> validations;
  std::vector<Table> tables;
  std::optional<AutoFilter> autofilter;
  SharedCellMap<Comment> comments;
  SharedCellMap<Hyperlink> hyperlinks;
  std::vector<Chart> charts;
  std::vector<Image> images;
  std::vector<Shape> shapes;
  std::vector<Sparkline> sparklines;
  std::vector<Slicer> slicers;
  std::vector<PivotTable> pivots;
  // Not persisted in the JSON form: the file's own PivotTable parts are
  // kept with preserved_extensions.
  std::vector<KeptPivotReport> kept_pivots;
  std::optional<SheetProtection> protection;  // present: the sheet is protected
  std::vector<EditRange> edit_ranges;
  PrintSettings print;
  core::CellRef view_active;
  std::vector<core::RangeRef> view_ranges;
  core::CellRef view_top_left;
  std::optional<core::CellRef> view_top_left_frozen;
  SheetViewMode view = SheetViewMode::Normal;

  // Not persisted. Written by recalculation: values that dynamic-array
  // results put into cells other than their anchor, and the range each
  // spilling anchor occupies. Shared between copies of the sheet like the
  // feature maps, so that an edit beside a large spill (and its undo
  // snapshot) does not copy the spilled values.
  SharedCellMap<core::Value> spill_values;
  SharedCellMap<core::RangeRef> spill_ranges;
  // Kept for the workbook file writer.
  std::optional<std::uint32_t> file_sheet_id;
  // Kept for the workbook file writer: the base column width in characters
  // that the file's sheet format gave, so that the sheet is written back the
  // way it was read.
  std::optional<double> file_base_col_width;
  // Kept for the workbook file writer: the first column of the run to the
  // sheet's last column that the file spelled out at the default width
  // (some programs take only such columns' widths, not the default's).
  std::optional<std::uint32_t> file_default_cols_from;
  OpaqueRef preserved_extensions;
  // Not persisted, not compared. The identity of this sheet for the life of
  // the process: a new sheet (made or read) gets a fresh one; a copy of the
  // record (a snapshot, or the copy made before a change) keeps it, so later
  // workbooks find the same sheet whatever sheets were inserted, deleted,
  // moved or renamed. A command that adds a duplicate of a sheet must call
  // renew_identity() on it.
  std::uint64_t identity = next_sheet_identity();
  void renew_identity() { identity = next_sheet_identity(); }
  static std::uint64_t next_sheet_identity();

  Sheet();
  explicit Sheet(std::string sheet_name);
  static Sheet new_named(std::string_view sheet_name) { return Sheet(std::string(sheet_name)); }
  // Copying a sheet copies every record; the cell store, the row and column
  // records and the cell-keyed feature maps share their blocks.
  Sheet(const Sheet& other);
  Sheet(Sheet&& other) noexcept;
  Sheet& operator=(const Sheet& other);
  Sheet& operator=(Sheet&& other) noexcept;
  ~Sheet();

  std::optional<CellView> cell(std::uint32_t row, std::uint32_t col) const { return cells.get(row, col); }
  std::optional<CellView> cell(core::CellRef pos) const { return cells.get(pos); }
  bool is_protected() const { return protection.has_value(); }

  // The value shown: a stored cell's value when it has a value or formula,
  // else the spilled value there, else Empty.
  core::Value value_at(std::uint32_t row, std::uint32_t col) const;
  // value_at, the store searched from where the hint points (see CellHint).
  core::Value value_near(std::uint32_t row, std::uint32_t col, CellHint& hint) const;
  // The same value by reference; null when neither exists.
  const core::Value* value_ref(std::uint32_t row, std::uint32_t col) const;
  // A stored cell's style (even 0), else the row's style, else the column's, else 0.
  StyleId style_at(std::uint32_t row, std::uint32_t col) const;

  // Removes any in-cell picture there, then stores the cell (a blank cell
  // removes the position). Positions off the sheet are ignored.
  void set_cell(std::uint32_t row, std::uint32_t col, Cell cell);
  // set_cell with the style in force at the position.
  void set_cell_keep_style(std::uint32_t row, std::uint32_t col, Cell cell);
  // Replaces the style of the stored cell (or of an empty cell); an in-cell
  // picture stays.
  void set_style_at(std::uint32_t row, std::uint32_t col, StyleId style);
  std::optional<Cell> remove_cell(std::uint32_t row, std::uint32_t col);
  std::vector<std::pair<core::CellRef, Cell>> remove_range(const core::RangeRef& range);
  // Stores a #VALUE! cell with the style in force, then the picture.
  void set_cell_picture(std::uint32_t row, std::uint32_t col, CellPicture picture);
  // Empty text at a picture; else the stored cell's input text, or empty.
  std::string input_text_at(std::uint32_t row, std::uint32_t col) const;

  // The first table (merged range) in list order containing the position.
  const Table* table_at(std::uint32_t row, std::uint32_t col) const;
  std::optional<core::RangeRef> merge_at(std::uint32_t row, std::uint32_t col) const;
  bool has_filter_button(std::uint32_t row, std::uint32_t col) const;
  // Width of the filter button in sheet units: 0 without a button, else
  // 16.666666 divided by zoom / 100 held in 0.1..1.0.
  float filter_button_width(std::uint32_t row, std::uint32_t col) const;
  bool row_hidden_by_filter(std::uint32_t row) const;
  // Rows with a record that a filter hides, ascending.
  std::set<std::uint32_t> row_infos() const;
  // Bounds of the stored cells widened by every spill range; none when empty.
  std::optional<core::RangeRef> used_range() const;

  // Row and column geometry in sheet units.
  float row_height(std::uint32_t row) const { return line_size(rows, row, default_row_height); }
  float col_width(std::uint32_t col) const { return line_size(cols, col, default_col_width); }
  bool row_hidden(std::uint32_t row) const { return line_hidden(rows, row); }
  bool col_hidden(std::uint32_t col) const { return line_hidden(cols, col); }
  double row_offset(std::uint32_t row) const {
    return line_offset(rows, row, default_row_height, kRowLineCount);
  }
  double col_offset(std::uint32_t col) const {
    return line_offset(cols, col, default_col_width, kColLineCount);
  }
  std::uint32_t row_at_offset(double y) const {
    return line_at_offset(rows, y, default_row_height, kRowLineCount);
  }
  std::uint32_t col_at_offset(double x) const {
    return line_at_offset(cols, x, default_col_width, kColLineCount);
  }

  // Every field equal; cells compared cell by cell (shared blocks skipped).
  bool operator==(const Sheet& other) const;

  // The JSON form: 36 to 42 keys in field order.
  void write_json(core::json::Writer& w) const;
  // An object or an array of the 42 values; nothing is checked across fields.
  static core::Result<Sheet> read_json(core::json::Source& src);
};

}  // namespace tabloom::model

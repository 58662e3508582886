// Column, row, merge, view and calculation records of .xls worksheets, and
// the warnings of the features that are not imported.
#include <cmath>

#include "io/xls/internal/sheet_context.h"
#include "io/xlsx/internal/ooxml_units.h"
#include "package/biff/biff_helpers.h"

namespace tabloom::io::xls {

namespace {

// Applies the layout and calculation records of a worksheet to its XlsSheetContext.
// read_layout_record dispatches on the record type: a known record goes to its reader, which
// writes to ctx.sheet or ctx.calc, and a record of a feature that is not imported leaves a
// warning. Its result tells the caller whether the record was handled here. Column and row readers
// compare sizes with the sheet's defaults at that moment, so the default row height has to be read
// before the rows that rely on it.
constexpr std::size_t kMaxMerges = 100'000;

XlsxResult<void> read_colinfo(RecordCursor& c, XlsSheetContext& ctx) {
  std::uint16_t first = 0, last = 0, width = 0, xf = 0, options = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), first));
  YXO_XLSX_TRY(read_into(c.read_u16(), last));
  YXO_XLSX_TRY(read_into(c.read_u16(), width));
  YXO_XLSX_TRY(read_into(c.read_u16(), xf));
  YXO_XLSX_TRY(read_into(c.read_u16(), options));
  // The grid has 256 columns, so a last column of 256 becomes 255. A range that starts past the
  // grid, such as 300 to 310, then has its last below its first and is ignored.
  last = std::min<std::uint16_t>(last, 255);
  if (last < first) return {};
  model::LineInfo info;
  // The width is in 1/256 of a character: 2560 is 10 characters.
  const float px = xlsx::column_width_to_pixels(width / 256.0);
  // A size is stored when the record marks it as set by hand or when it differs from the default;
  // otherwise the columns go on following the sheet's default.
  if ((options & 0x0002) || !(px == ctx.sheet.default_col_width)) info.size = px;
  info.hidden = (options & 0x0001) != 0;
  // The outline level sits in bits 8 to 10. Options of 0x1201 give level 2, hidden and collapsed.
  info.outline = static_cast<std::uint8_t>((options >> 8) & 0x7);
  info.collapsed = (options & 0x1000) != 0;
  if (const model::StyleId style = ctx.style_for_xf(xf); style != 0) info.style = style;
  // A record that says nothing beyond the defaults adds no entries to the column map.
  if (info == model::LineInfo{}) return {};
  for (std::uint32_t col = first; col <= last; ++col) ctx.sheet.cols[col] = info;
  return {};
}

XlsxResult<void> read_row(RecordCursor& c, XlsSheetContext& ctx) {
  std::uint16_t row = 0, height = 0;
  std::uint32_t options = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), row));
  YXO_XLSX_TRY(c.skip(4));
  YXO_XLSX_TRY(read_into(c.read_u16(), height));
  YXO_XLSX_TRY(c.skip(4));
  YXO_XLSX_TRY(read_into(c.read_u32(), options));
  // The top bit is not part of the height. The rest is in twentieths of a point, so 300 is 15
  // points.
  const float px = xlsx::row_height_to_pixels((height & 0x7FFF) / 20.0);
  model::LineInfo info;
  info.hidden = (options & 0x20) != 0;
  info.custom = (options & 0x40) != 0;
  info.collapsed = (options & 0x10) != 0;
  info.outline = static_cast<std::uint8_t>(options & 0x7);
  // A height set by hand is stored even when it equals the default. Otherwise a difference of up
  // to half a pixel counts as rounding and the row keeps the default.
  if (info.custom || std::fabs(px - ctx.sheet.default_row_height) > 0.5f) info.size = px;
  // The XF index in bits 16 to 27 counts only when bit 0x80 is set: options of 0x000F0080 give XF
  // 15. Without that bit the index is ignored.
  if (options & 0x80) {
    if (const model::StyleId style = ctx.style_for_xf(static_cast<std::uint16_t>((options >> 16) & 0xFFF));
        style != 0)
      info.style = style;
  }
  if (info == model::LineInfo{}) return {};
  ctx.sheet.rows[row] = info;
  return {};
}

XlsxResult<void> read_default_row_height(RecordCursor& c, XlsSheetContext& ctx) {
  std::uint16_t options = 0, height = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), options));
  YXO_XLSX_TRY(read_into(c.read_u16(), height));
  // With bit 0x0002 set, or with a height of zero, the sheet keeps the default it already had.
  if (!(options & 0x0002) && height != 0)
    ctx.sheet.default_row_height = xlsx::row_height_to_pixels(height / 20.0);
  return {};
}

XlsxResult<void> read_merged_cells(RecordCursor& c, XlsSheetContext& ctx) {
  std::uint16_t count = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), count));
  // A range takes 8 bytes, so a count larger than the data is cut to the whole ranges present.
  const std::uint64_t n = std::min<std::uint64_t>(count, c.remaining() / 8);
  for (std::uint64_t i = 0; i < n; ++i) {
    std::uint16_t r1 = 0, r2 = 0, c1 = 0, c2 = 0;
    YXO_XLSX_TRY(read_into(c.read_u16(), r1));
    YXO_XLSX_TRY(read_into(c.read_u16(), r2));
    YXO_XLSX_TRY(read_into(c.read_u16(), c1));
    YXO_XLSX_TRY(read_into(c.read_u16(), c2));
    // A reversed range or one past column 255 is skipped alone, and the ranges after it are still
    // read.
    if (r1 > r2 || c1 > c2 || c2 > 255) continue;
    if (ctx.sheet.merges.size() >= kMaxMerges) return XlsxError::too_large("XLS: too many merged ranges");
    // The record stores both rows and then both columns, while make takes corner by corner. A
    // range of one cell merges nothing and is left out.
    const core::RangeRef range = core::RangeRef::make(r1, c1, r2, c2);
    if (!range.is_single_cell()) ctx.sheet.merges.push_back(range);
  }
  return {};
}

void read_window2(RecordCursor& c, XlsSheetContext& ctx) {
  // A record under 10 bytes is ignored without an error, and the sheet keeps its view flags.
  if (c.remaining() < 10) return;
  auto options = c.read_u16();
  if (!options.ok()) return;
  model::Sheet& s = ctx.sheet;
  s.show_formulas = package::window_flag(*options, 0x01);
  s.show_gridlines = package::window_flag(*options, 0x02);
  s.show_headings = package::window_flag(*options, 0x04);
  s.show_zeros = package::window_flag(*options, 0x10);
  s.right_to_left = package::window_flag(*options, 0x40);
}

XlsxResult<void> read_calc_record(std::uint16_t type, RecordCursor& c, XlsSheetContext& ctx) {
  // This record holds an 8-byte double, so it must be handled before the 16-bit read that the
  // other three types share.
  if (type == 0x0010) {
    double delta = 0;
    YXO_XLSX_TRY(read_into(c.read_f64(), delta));
    ctx.calc.set_max_change(delta);
    return {};
  }
  std::uint16_t v = 0;
  YXO_XLSX_TRY(read_into(c.read_u16(), v));
  if (type == 0x000C) ctx.calc.set_max_iterations(v);
  if (type == 0x000D)
    ctx.calc.mode = v == 0xFFFF ? model::CalcMode::AutomaticExceptTables
                    : v == 0    ? model::CalcMode::Manual
                                : model::CalcMode::Automatic;
  if (type == 0x0011) ctx.calc.iterative = v == 1;
  return {};
}

constexpr std::string_view kDrawingObjectsWarning = "Pictures, charts and shapes in .xls files are not imported yet.";

// An object record's type (its first field): a cell comment's object goes
// with the comment, told apart; a drawing with no object holds nothing.
bool is_comment_object(const BiffRecord& record) {
  RecordCursor c(record.fragments);
  std::uint16_t field = 0, size = 0, object_type = 0;
  // A record too short to tell its type is not taken for a comment, so it gets the drawing
  // warning.
  if (!read_into(c.read_u16(), field).ok() || !read_into(c.read_u16(), size).ok() ||
      !read_into(c.read_u16(), object_type).ok())
    return false;
  return field == 0x0015 && object_type == 0x0019;
}

std::string_view feature_warning(std::uint16_t type) {
  switch (type) {
    case 0x001C:
      return "Cell comments in .xls files are not imported yet.";
    case 0x005D:
      return kDrawingObjectsWarning;
    case 0x00B0:
      return "PivotTables in .xls files are not imported yet; their values were kept.";
    case 0x01B0:
    case 0x0879:
      return "Conditional formatting in .xls files is not imported yet.";
    case 0x01B8:
      return "Hyperlinks in .xls files are not imported yet.";
    case 0x0236:
      return "What-if data tables are not supported; their values were kept.";
    default:
      return {};
  }
}

}  // namespace

// False means the record is not one of these and the caller may try elsewhere. True covers records
// applied and those answered with a warning. A failed read is returned as the error, for the
// caller to judge.
XlsxResult<bool> read_layout_record(const BiffRecord& record, XlsSheetContext& ctx,
                                    ImportWarnings& warnings) {
  RecordCursor c(record.fragments);
  const std::uint16_t type = record.record_type;
  XlsxResult<void> read;
  switch (type) {
    case 0x007D:
      read = read_colinfo(c, ctx);
      break;
    case 0x0208:
      read = read_row(c, ctx);
      break;
    case 0x0225:
      read = read_default_row_height(c, ctx);
      break;
    case 0x00E5:
      read = read_merged_cells(c, ctx);
      break;
    case 0x023E:
      read_window2(c, ctx);
      break;
    case 0x000C:
    case 0x000D:
    case 0x0010:
    case 0x0011:
      read = read_calc_record(type, c, ctx);
      break;
    default: {
      const std::string_view warning = feature_warning(type);
      if (warning.empty()) return false;
      // The object behind a cell comment is handled without a word, because the comment's own
      // record brings its warning; otherwise a sheet with comments alone would also be said to
      // have lost drawings.
      if (type == 0x005D && is_comment_object(record)) return true;
      warnings.push_str(warning);
      return true;
    }
  }
  if (!read.ok()) return std::move(read).take_error();
  return true;
}

}  // namespace tabloom::io::xls

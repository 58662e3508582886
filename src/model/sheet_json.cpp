// JSON form of the worksheet: the 42 keys in field order, the cell-keyed
// maps, the in-cell picture pairs, the saved selection with its limit and the
// two enumerations.
#include <array>
#include <cfloat>
#include <cmath>
#include <map>
#include <string>

#include "core/json.h"
#include "model/b64.h"
#include "model/feature_json.h"
#include "model/object_json.h"
#include "model/record_json.h"
#include "model/sheet.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Peek;
using core::json::Source;
using core::json::Writer;
using record_json::FieldKind;

constexpr std::array<std::string_view, 3> kVisibilityNames = {"Visible", "Hidden", "VeryHidden"};
constexpr std::array<std::string_view, 3> kViewNames = {"normal", "pageLayout", "pageBreakPreview"};

enum SheetField : std::size_t {
  kName,
  kCodeName,
  kCells,
  kCellPictures,
  kCols,
  kRows,
  kDefaultColWidth,
  kDefaultRowHeight,
  kMerges,
  kFreeze,
  kTabColor,
  kVisibility,
  kShowGridlines,
  kShowHeadings,
  kShowOutlineSymbols,
  kSummaryBelow,
  kSummaryRight,
  kShowFormulas,
  kShowZeros,
  kRightToLeft,
  kZoom,
  kZoomNormal,
  kCondFormats,
  kValidations,
  kTables,
  kAutofilter,
  kComments,
  kHyperlinks,
  kCharts,
  kImages,
  kShapes,
  kSparklines,
  kSlicers,
  kPivots,
  kProtection,
  kEditRanges,
  kPrint,
  kViewActive,
  kViewRanges,
  kViewTopLeft,
  kViewTopLeftFrozen,
  kView,
  kSheetFieldCount
};

constexpr std::array<record_json::Field, kSheetFieldCount> kSheetFields = {{
    {"name", FieldKind::Required},
    {"code_name", FieldKind::Default},
    {"cells", FieldKind::Required},
    {"cell_pictures", FieldKind::Default},
    {"cols", FieldKind::Required},
    {"rows", FieldKind::Required},
    {"default_col_width", FieldKind::Required},
    {"default_row_height", FieldKind::Required},
    {"merges", FieldKind::Required},
    {"freeze", FieldKind::Optional},
    {"tab_color", FieldKind::Optional},
    {"visibility", FieldKind::Required},
    {"show_gridlines", FieldKind::Required},
    {"show_headings", FieldKind::Required},
    {"show_outline_symbols", FieldKind::Default},
    {"summary_below", FieldKind::Default},
    {"summary_right", FieldKind::Default},
    {"show_formulas", FieldKind::Required},
    {"show_zeros", FieldKind::Required},
    {"right_to_left", FieldKind::Required},
    {"zoom", FieldKind::Required},
    {"zoom_normal", FieldKind::Default},
    {"cond_formats", FieldKind::Required},
    {"validations", FieldKind::Required},
    {"tables", FieldKind::Required},
    {"autofilter", FieldKind::Optional},
    {"comments", FieldKind::Required},
    {"hyperlinks", FieldKind::Required},
    {"charts", FieldKind::Required},
    {"images", FieldKind::Required},
    {"shapes", FieldKind::Required},
    {"sparklines", FieldKind::Required},
    {"slicers", FieldKind::Default},
    {"pivots", FieldKind::Default},
    {"protection", FieldKind::Optional},
    {"edit_ranges", FieldKind::Default},
    {"print", FieldKind::Required},
    {"view_active", FieldKind::Required},
    {"view_ranges", FieldKind::Default},
    {"view_top_left", FieldKind::Required},
    {"view_top_left_frozen", FieldKind::Default},
    {"view", FieldKind::Default},
}};

// ---- writing ----

void write_cell_pictures_json(Writer& w, const CellMap<CellPicture>& pictures) {
  w.begin_array();
  for (const auto& [pos, picture] : pictures) {
    w.begin_array();
    pos.write_json(w);
    picture.write_json(w);
    w.end_array();
  }
  w.end_array();
}

// Entries at positions off the sheet are left out: their A1 keys would not
// read back, and the file must always reopen.
template <class T, class WriteRecord>
void write_cell_map_json(Writer& w, const CellMap<T>& map, WriteRecord&& write_record) {
  w.begin_object();
  for (const auto& [pos, record] : map) {
    if (!pos.is_valid()) continue;
    w.key(pos.to_a1());
    write_record(w, record);
  }
  w.end_object();
}

// At most 1,024 ranges: beyond that the first 1,023 and the last one.
void write_saved_ranges_json(Writer& w, const std::vector<core::RangeRef>& ranges) {
  w.begin_array();
  if (ranges.size() <= kMaxSavedRanges) {
    for (const core::RangeRef& r : ranges) r.write_json(w);
  } else {
    for (std::size_t i = 0; i + 1 < kMaxSavedRanges; ++i) ranges[i].write_json(w);
    ranges.back().write_json(w);
  }
  w.end_array();
}

// A list of records, each by its own writer.
template <class T>
void write_record_list(Writer& w, const std::vector<T>& list) {
  w.begin_array();
  for (const T& r : list) r.write_json(w);
  w.end_array();
}

// ---- reading ----

Result<float> read_f32(Source& src) {
  YXO_ASSIGN_OR_RETURN(double d, src.read_f64());
  // A number beyond the 32-bit range is held at the largest finite float, so
  // that it is written back as a number and the file reads again.
  if (d > FLT_MAX) return FLT_MAX;
  if (d < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(d);
}

Result<std::uint16_t> read_u16(Source& src) { return record_json::read_u16(src); }

// A later pair for the same cell replaces the earlier one.
Result<CellMap<CellPicture>> read_cell_pictures_json(Source& src) {
  CellMap<CellPicture> out;
  YXO_TRY(src.begin_array());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    core::CellRef pos;
    CellPicture picture;
    YXO_TRY(record_json::read_fixed_array(src, 2, [&](std::size_t index, Source& in) -> Status {
      if (index == 0) {
        YXO_ASSIGN_OR_RETURN(pos, core::CellRef::read_json(in));
      } else {
        YXO_ASSIGN_OR_RETURN(picture, CellPicture::read_json(in));
      }
      return core::ok_status();
    }));
    out.insert_or_assign(pos, std::move(picture));
  }
  YXO_TRY(src.end_array());
  return out;
}

// Keys are read into a map by text first, so that of two texts naming one
// cell (B2 and $B$2) the later in byte order wins, whatever the file order.
template <class T, class ReadRecord>
Result<CellMap<T>> read_cell_map_json(Source& src, ReadRecord&& read_record) {
  std::map<std::string, T> by_text;
  YXO_TRY(src.begin_object());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(std::optional<std::string> key, src.next_key());
    if (!key) break;
    YXO_ASSIGN_OR_RETURN(T record, read_record(src));
    by_text.insert_or_assign(std::move(*key), std::move(record));
  }
  YXO_TRY(src.end_object());
  CellMap<T> out;
  for (auto& [text, record] : by_text) {
    std::optional<core::CellRef> pos = core::CellRef::parse_a1(text);
    if (!pos) return src.error("invalid cell reference `" + text + "`");
    out.insert_or_assign(*pos, std::move(record));
  }
  return out;
}

Result<std::vector<core::RangeRef>> read_saved_ranges_json(Source& src) {
  std::vector<core::RangeRef> out;
  YXO_TRY(src.begin_array());
  out.reserve(kMaxSavedRanges);
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    if (out.size() < kMaxSavedRanges) {
      YXO_ASSIGN_OR_RETURN(core::RangeRef r, core::RangeRef::read_json(src));
      out.push_back(r);
    } else {
      YXO_TRY(src.skip_value());
    }
  }
  YXO_TRY(src.end_array());
  out.shrink_to_fit();
  return out;
}

Result<std::vector<core::RangeRef>> read_range_list(Source& src) {
  std::vector<core::RangeRef> out;
  YXO_TRY(src.begin_array());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    YXO_ASSIGN_OR_RETURN(core::RangeRef r, core::RangeRef::read_json(src));
    out.push_back(r);
  }
  YXO_TRY(src.end_array());
  return out;
}

// A JSON array of records, each read by T::read_json.
template <class T>
Status read_record_list(Source& src, std::vector<T>& out) {
  std::vector<T> list;
  YXO_TRY(src.begin_array());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    YXO_ASSIGN_OR_RETURN(T record, T::read_json(src));
    list.push_back(std::move(record));
  }
  YXO_TRY(src.end_array());
  out = std::move(list);
  return core::ok_status();
}

template <class T, class ReadInner>
Status read_opt_into(Source& src, std::optional<T>& out, ReadInner&& read_inner) {
  YXO_ASSIGN_OR_RETURN(out, record_json::read_optional<T>(src, read_inner));
  return core::ok_status();
}

Status read_sheet_field(Sheet& s, std::size_t index, Source& in) {
  switch (static_cast<SheetField>(index)) {
    case kName: {
      YXO_ASSIGN_OR_RETURN(s.name, in.read_string());
      break;
    }
    case kCodeName:
      return read_opt_into(in, s.code_name, [](Source& x) { return x.read_string(); });
    case kCells: {
      YXO_ASSIGN_OR_RETURN(s.cells, CellStore::read_json(in));
      break;
    }
    case kCellPictures: {
      YXO_ASSIGN_OR_RETURN(s.cell_pictures, read_cell_pictures_json(in));
      break;
    }
    case kCols: {
      YXO_ASSIGN_OR_RETURN(s.cols, read_line_map_json(in));
      break;
    }
    case kRows: {
      YXO_ASSIGN_OR_RETURN(s.rows, read_line_map_json(in));
      break;
    }
    case kDefaultColWidth: {
      YXO_ASSIGN_OR_RETURN(s.default_col_width, read_f32(in));
      break;
    }
    case kDefaultRowHeight: {
      YXO_ASSIGN_OR_RETURN(s.default_row_height, read_f32(in));
      break;
    }
    case kMerges: {
      YXO_ASSIGN_OR_RETURN(s.merges, read_range_list(in));
      break;
    }
    case kFreeze:
      return read_opt_into(in, s.freeze, [](Source& x) -> Result<std::pair<std::uint32_t, std::uint32_t>> {
        std::pair<std::uint32_t, std::uint32_t> pair;
        YXO_TRY(record_json::read_fixed_array(x, 2, [&](std::size_t i, Source& e) -> Status {
          YXO_ASSIGN_OR_RETURN(std::uint32_t v, e.read_u32());
          (i == 0 ? pair.first : pair.second) = v;
          return core::ok_status();
        }));
        return pair;
      });
    case kTabColor:
      return read_opt_into(in, s.tab_color, [](Source& x) { return Color::read_json(x); });
    case kVisibility: {
      YXO_ASSIGN_OR_RETURN(std::size_t v, record_json::read_unit_variant(in, kVisibilityNames));
      s.visibility = static_cast<Visibility>(v);
      break;
    }
    case kShowGridlines: {
      YXO_ASSIGN_OR_RETURN(s.show_gridlines, in.read_bool());
      break;
    }
    case kShowHeadings: {
      YXO_ASSIGN_OR_RETURN(s.show_headings, in.read_bool());
      break;
    }
    case kShowOutlineSymbols: {
      YXO_ASSIGN_OR_RETURN(s.show_outline_symbols, in.read_bool());
      break;
    }
    case kSummaryBelow: {
      YXO_ASSIGN_OR_RETURN(s.summary_below, in.read_bool());
      break;
    }
    case kSummaryRight: {
      YXO_ASSIGN_OR_RETURN(s.summary_right, in.read_bool());
      break;
    }
    case kShowFormulas: {
      YXO_ASSIGN_OR_RETURN(s.show_formulas, in.read_bool());
      break;
    }
    case kShowZeros: {
      YXO_ASSIGN_OR_RETURN(s.show_zeros, in.read_bool());
      break;
    }
    case kRightToLeft: {
      YXO_ASSIGN_OR_RETURN(s.right_to_left, in.read_bool());
      break;
    }
    case kZoom: {
      YXO_ASSIGN_OR_RETURN(s.zoom, read_u16(in));
      break;
    }
    case kZoomNormal:
      return read_opt_into(in, s.zoom_normal, [](Source& x) { return read_u16(x); });
    case kCondFormats:
      return read_record_list(in, s.cond_formats);
    case kValidations:
      return read_record_list(in, s.validations);
    case kTables: {
      YXO_ASSIGN_OR_RETURN(s.tables, feature_json::read_list<Table>(in, Table::read_json));
      break;
    }
    case kAutofilter:
      return read_opt_into(in, s.autofilter, AutoFilter::read_json);
    case kComments: {
      YXO_ASSIGN_OR_RETURN(s.comments, read_cell_map_json<Comment>(in, Comment::read_json));
      break;
    }
    case kHyperlinks: {
      YXO_ASSIGN_OR_RETURN(s.hyperlinks, read_cell_map_json<Hyperlink>(in, Hyperlink::read_json));
      break;
    }
    case kCharts:
      return object_json::read_into(
          in, s.charts, [](Source& x) { return object_json::read_list<Chart>(x, Chart::read_json); });
    case kImages:
      return object_json::read_into(
          in, s.images, [](Source& x) { return object_json::read_list<Image>(x, Image::read_json); });
    case kShapes:
      return object_json::read_into(
          in, s.shapes, [](Source& x) { return object_json::read_list<Shape>(x, Shape::read_json); });
    case kSparklines:
      return object_json::read_into(in, s.sparklines, [](Source& x) {
        return object_json::read_list<Sparkline>(x, Sparkline::read_json);
      });
    case kSlicers:
      return object_json::read_into(
          in, s.slicers, [](Source& x) { return object_json::read_list<Slicer>(x, Slicer::read_json); });
    case kPivots:
      return read_record_list(in, s.pivots);
    case kProtection:
      return read_opt_into(in, s.protection, SheetProtection::read_json);
    case kEditRanges: {
      YXO_ASSIGN_OR_RETURN(s.edit_ranges, feature_json::read_list<EditRange>(in, EditRange::read_json));
      break;
    }
    case kPrint: {
      YXO_ASSIGN_OR_RETURN(s.print, PrintSettings::read_json(in));
      break;
    }
    // View cells are kept as read, even off the sheet.
    case kViewActive: {
      YXO_ASSIGN_OR_RETURN(s.view_active, core::CellRef::read_json_unchecked(in));
      break;
    }
    case kViewRanges: {
      YXO_ASSIGN_OR_RETURN(s.view_ranges, read_saved_ranges_json(in));
      break;
    }
    case kViewTopLeft: {
      YXO_ASSIGN_OR_RETURN(s.view_top_left, core::CellRef::read_json_unchecked(in));
      break;
    }
    case kViewTopLeftFrozen:
      return read_opt_into(in, s.view_top_left_frozen,
                           [](Source& x) { return core::CellRef::read_json_unchecked(x); });
    case kView: {
      YXO_ASSIGN_OR_RETURN(std::size_t v, record_json::read_unit_variant(in, kViewNames));
      s.view = static_cast<SheetViewMode>(v);
      break;
    }
    case kSheetFieldCount:
      break;
  }
  return core::ok_status();
}

}  // namespace

void Sheet::write_json(Writer& w) const {
  w.begin_object();
  w.key("name");
  w.string(name);
  if (code_name) {
    w.key("code_name");
    w.string(*code_name);
  }
  w.key("cells");
  cells.write_json(w);
  if (!cell_pictures.empty()) {
    w.key("cell_pictures");
    write_cell_pictures_json(w, cell_pictures);
  }
  w.key("cols");
  write_line_map_json(w, cols);
  w.key("rows");
  write_line_map_json(w, rows);
  w.key("default_col_width");
  write_f32_json(w, default_col_width);
  w.key("default_row_height");
  write_f32_json(w, default_row_height);
  w.key("merges");
  w.begin_array();
  for (const core::RangeRef& m : merges) m.write_json(w);
  w.end_array();
  w.key("freeze");
  if (freeze) {
    w.begin_array();
    w.number(freeze->first);
    w.number(freeze->second);
    w.end_array();
  } else {
    w.null();
  }
  w.key("tab_color");
  if (tab_color) {
    tab_color->write_json(w);
  } else {
    w.null();
  }
  w.key("visibility");
  w.string(as_str(visibility));
  const std::pair<const char*, bool> flags[] = {{"show_gridlines", show_gridlines},
                                                {"show_headings", show_headings},
                                                {"show_outline_symbols", show_outline_symbols},
                                                {"summary_below", summary_below},
                                                {"summary_right", summary_right},
                                                {"show_formulas", show_formulas},
                                                {"show_zeros", show_zeros},
                                                {"right_to_left", right_to_left}};
  for (const auto& [key, flag] : flags) {
    w.key(key);
    w.boolean(flag);
  }
  w.key("zoom");
  w.number(std::uint32_t{zoom});
  if (zoom_normal) {
    w.key("zoom_normal");
    w.number(std::uint32_t{*zoom_normal});
  }
  w.key("cond_formats");
  write_record_list(w, cond_formats);
  w.key("validations");
  write_record_list(w, validations);
  w.key("tables");
  w.begin_array();
  for (const Table& t : tables) t.write_json(w);
  w.end_array();
  w.key("autofilter");
  if (autofilter) {
    autofilter->write_json(w);
  } else {
    w.null();
  }
  w.key("comments");
  write_cell_map_json(w, comments, [](Writer& ww, const Comment& c) { c.write_json(ww); });
  w.key("hyperlinks");
  write_cell_map_json(w, hyperlinks, [](Writer& ww, const Hyperlink& h) { h.write_json(ww); });
  w.key("charts");
  object_json::write_list(w, charts, [](Writer& ww, const Chart& r) { r.write_json(ww); });
  w.key("images");
  object_json::write_list(w, images, [](Writer& ww, const Image& r) { r.write_json(ww); });
  w.key("shapes");
  object_json::write_list(w, shapes, [](Writer& ww, const Shape& r) { r.write_json(ww); });
  w.key("sparklines");
  object_json::write_list(w, sparklines, [](Writer& ww, const Sparkline& r) { r.write_json(ww); });
  w.key("slicers");
  object_json::write_list(w, slicers, [](Writer& ww, const Slicer& r) { r.write_json(ww); });
  w.key("pivots");
  write_record_list(w, pivots);
  w.key("protection");
  if (protection) {
    protection->write_json(w);
  } else {
    w.null();
  }
  if (!edit_ranges.empty()) {
    w.key("edit_ranges");
    w.begin_array();
    for (const EditRange& e : edit_ranges) e.write_json(w);
    w.end_array();
  }
  w.key("print");
  print.write_json(w);
  w.key("view_active");
  view_active.write_json(w);
  if (!view_ranges.empty()) {
    w.key("view_ranges");
    write_saved_ranges_json(w, view_ranges);
  }
  w.key("view_top_left");
  view_top_left.write_json(w);
  if (view_top_left_frozen) {
    w.key("view_top_left_frozen");
    view_top_left_frozen->write_json(w);
  }
  w.key("view");
  w.string(as_str(view));
  w.end_object();
}

Result<Sheet> Sheet::read_json(Source& src) {
  Sheet s;
  YXO_TRY(record_json::read_record(src, "struct Sheet", kSheetFields, [&](std::size_t index, Source& in) {
    return read_sheet_field(s, index, in);
  }));
  return s;
}

}  // namespace tabloom::model

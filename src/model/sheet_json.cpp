// JSON form of the worksheet: the 42 keys in field order, the cell-keyed
// maps, the in-cell picture pairs, the saved selection with its limit and the
// two enumerations.
#include <array>
#include <map>
#include <string>

#include "core/json.h"
#include "model/features.h"
#include "model/record_json.h"
#include "model/record_codec.h"
#include "model/sheet.h"

namespace tabloom::model {

namespace {

using core::Result;
using core::Status;
using core::json::Source;
using core::json::Writer;
using record_codec::FieldKind;

// Saves a worksheet as JSON and reads it back through one table of fields that serves both
// directions. The public write and read calls hand over to that table, which pairs each saved
// member with a codec, a struct with a static read and write. The codecs defined here adapt the
// line maps, cell-keyed maps, pictures, saved ranges, merges and view cells, and several lean on
// the free functions above them for the element-by-element work. Shared cell maps are written
// through a plain view and read into a plain map, which is wrapped only once it is complete.
constexpr std::array<std::string_view, 3> kVisibilityNames = {"Visible", "Hidden", "VeryHidden"};
// Listed in the order of the SheetViewMode values 0, 1 and 2, with the same texts that as_str
// gives for them.
constexpr std::array<std::string_view, 3> kViewNames = {"normal", "pageLayout", "pageBreakPreview"};

// ---- writing ----

void write_cell_pictures_json(Writer& w, const CellMap<CellPicture>& pictures) {
  w.begin_array();
  for (const auto& [pos, picture] : pictures) {
    w.begin_array();
    // The position comes first and the picture second. The reader tells the two apart by index
    // alone, so this order is part of the format.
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
    // The bound stops at index 1022, which leaves one place for the last range. With 1,030 ranges,
    // indexes 0 to 1022 and then 1029 are written, 1,024 in all, and 1023 to 1028 are dropped. The
    // sheet's own list is not changed.
    for (std::size_t i = 0; i + 1 < kMaxSavedRanges; ++i) ranges[i].write_json(w);
    ranges.back().write_json(w);
  }
  w.end_array();
}

// ---- reading ----

// A later pair for the same cell replaces the earlier one.
Result<CellMap<CellPicture>> read_cell_pictures_json(Source& src) {
  CellMap<CellPicture> out;
  YXO_TRY(src.begin_array());
  for (;;) {
    YXO_ASSIGN_OR_RETURN(bool more, src.next_element());
    if (!more) break;
    core::CellRef pos;
    CellPicture picture;
    // The callback runs with index 0 for the position and 1 for the picture and fills the two
    // locals, which are new for each pair, so nothing carries over from the pair before.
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
    // The same text given twice is settled here, in file order: the later record replaces the
    // earlier one. Different texts for one cell both stay until the second loop.
    by_text.insert_or_assign(std::move(*key), std::move(record));
  }
  YXO_TRY(src.end_object());
  CellMap<T> out;
  // The map yields its keys in ascending byte order, and each insert replaces what an earlier text
  // put at that cell. `$` sorts before the letters, so `$B$2` is stored first and `B2` then
  // overwrites it.
  for (auto& [text, record] : by_text) {
    std::optional<core::CellRef> pos = core::CellRef::parse_a1(text);
    // Keys are parsed only after the whole object has been read, so an error inside a record is
    // reported before a bad key, wherever the two stand in the file. One bad key fails the whole
    // map.
    if (!pos) return src.error("invalid cell reference `" + text + "`");
    out.insert_or_assign(*pos, std::move(record));
  }
  return out;
}

// Keeps the first 1,024 ranges in file order, unlike the writer, which saves the last range of a
// longer list. A list the writer has shortened has exactly 1,024 entries and so reads back whole.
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
      // Ranges past the limit still have to be consumed, or the source would not reach the end of
      // the array. They are skipped as plain JSON values, so they need not be valid ranges.
      YXO_TRY(src.skip_value());
    }
  }
  YXO_TRY(src.end_array());
  out.shrink_to_fit();
  return out;
}

// ---- codecs of the sheet's own fields ----

namespace rc = record_codec;

// Any number as a float, held at the largest finite float beyond the range.
struct Width {
  static Status read(Source& s, float& v) {
    YXO_ASSIGN_OR_RETURN(v, record_json::read_f32_held(s));
    return core::ok_status();
  }
  static void write(Writer& w, float v) { write_f32_json(w, v); }
};

// Pictures are pairs in an array, not an object keyed by A1 text as comments and hyperlinks are.
// The member is assigned only after the full list has been read.
struct CellPictures {
  static Status read(Source& s, SharedCellMap<CellPicture>& v) {
    YXO_ASSIGN_OR_RETURN(CellMap<CellPicture> read, read_cell_pictures_json(s));
    v = SharedCellMap<CellPicture>(std::move(read));
    return core::ok_status();
  }
  static void write(Writer& w, const SharedCellMap<CellPicture>& v) { write_cell_pictures_json(w, v.view()); }
};

struct Lines {
  static Status read(Source& s, LineMap& v) {
    YXO_ASSIGN_OR_RETURN(v, read_line_map_json(s));
    return core::ok_status();
  }
  static void write(Writer& w, const LineMap& v) { write_line_map_json(w, v); }
};

// Records keyed by the A1 text of their cell.
struct ByCell {
  template <class T>
  static Status read(Source& s, SharedCellMap<T>& v) {
    // T has to be named here because it appears only in the function's return type and cannot be
    // deduced from the arguments. Any record type with a static read_json and a write_json member
    // fits this codec.
    YXO_ASSIGN_OR_RETURN(CellMap<T> read, read_cell_map_json<T>(s, [](Source& in) { return T::read_json(in); }));
    v = SharedCellMap<T>(std::move(read));
    return core::ok_status();
  }
  template <class T>
  static void write(Writer& w, const SharedCellMap<T>& v) {
    write_cell_map_json(w, v.view(), [](Writer& ww, const T& record) { record.write_json(ww); });
  }
};

// Applies the limit in both directions, so a selection of more than 1,024 ranges comes back
// shortened after a save and a read.
struct SavedRanges {
  static Status read(Source& s, std::vector<core::RangeRef>& v) {
    YXO_ASSIGN_OR_RETURN(v, read_saved_ranges_json(s));
    return core::ok_status();
  }
  static void write(Writer& w, const std::vector<core::RangeRef>& v) { write_saved_ranges_json(w, v); }
};

// View cells are kept as read, even off the sheet.
struct ViewCell {
  static Status read(Source& s, core::CellRef& v) {
    YXO_ASSIGN_OR_RETURN(v, core::CellRef::read_json_unchecked(s));
    return core::ok_status();
  }
  static void write(Writer& w, const core::CellRef& v) { v.write_json(w); }
};

using Sh = Sheet;
using Records = rc::List<rc::Json>;

// The merged ranges as a list of records.
struct MergeRecords {
  static Status read(Source& s, MergeList& v) { return Records::read(s, v.edit()); }
  static void write(Writer& w, const MergeList& v) { Records::write(w, v.ranges()); }
};
using rc::D;
using rc::O;
// The order of the entries is the order of the written keys and of the values in the array form,
// so inserting or moving one changes what an array position means. The six entries with IfAbsent
// or IfEmpty can be left out, which gives 36 to 42 keys; each also carries D, since reading must
// accept the missing key. A member not listed here, such as kept_pivots, the spill maps or the
// file_ fields, is not saved.
constexpr auto kSheetSchema = rc::schema<Sh>(
    "struct Sheet", rc::field<&Sh::name, rc::Str>("name"),
    rc::field<&Sh::code_name, rc::Opt<rc::Str>, rc::IfAbsent>("code_name", D),
    rc::field<&Sh::cells, rc::Json>("cells"),
    rc::field<&Sh::cell_pictures, CellPictures, rc::IfEmpty>("cell_pictures", D),
    rc::field<&Sh::cols, Lines>("cols"), rc::field<&Sh::rows, Lines>("rows"),
    rc::field<&Sh::default_col_width, Width>("default_col_width"),
    rc::field<&Sh::default_row_height, Width>("default_row_height"),
    rc::field<&Sh::merges, MergeRecords>("merges"),
    rc::field<&Sh::freeze, rc::Opt<rc::Array2<rc::U32, rc::U32>>>("freeze", O),
    rc::field<&Sh::tab_color, rc::Opt<rc::Json>>("tab_color", O),
    rc::field<&Sh::visibility, rc::Enum<kVisibilityNames, true>>("visibility"),
    rc::field<&Sh::show_gridlines, rc::Bool>("show_gridlines"),
    rc::field<&Sh::show_headings, rc::Bool>("show_headings"),
    rc::field<&Sh::show_outline_symbols, rc::Bool>("show_outline_symbols", D),
    rc::field<&Sh::summary_below, rc::Bool>("summary_below", D),
    rc::field<&Sh::summary_right, rc::Bool>("summary_right", D),
    rc::field<&Sh::show_formulas, rc::Bool>("show_formulas"),
    rc::field<&Sh::show_zeros, rc::Bool>("show_zeros"),
    rc::field<&Sh::right_to_left, rc::Bool>("right_to_left"), rc::field<&Sh::zoom, rc::U16>("zoom"),
    rc::field<&Sh::zoom_normal, rc::Opt<rc::U16>, rc::IfAbsent>("zoom_normal", D),
    rc::field<&Sh::cond_formats, Records>("cond_formats"),
    rc::field<&Sh::validations, Records>("validations"), rc::field<&Sh::tables, Records>("tables"),
    rc::field<&Sh::autofilter, rc::Opt<rc::Json>>("autofilter", O),
    rc::field<&Sh::comments, ByCell>("comments"), rc::field<&Sh::hyperlinks, ByCell>("hyperlinks"),
    rc::field<&Sh::charts, Records>("charts"), rc::field<&Sh::images, Records>("images"),
    rc::field<&Sh::shapes, Records>("shapes"), rc::field<&Sh::sparklines, Records>("sparklines"),
    rc::field<&Sh::slicers, Records>("slicers", D), rc::field<&Sh::pivots, Records>("pivots", D),
    rc::field<&Sh::protection, rc::Opt<rc::Json>>("protection", O),
    rc::field<&Sh::edit_ranges, Records, rc::IfEmpty>("edit_ranges", D),
    rc::field<&Sh::print, rc::Json>("print"), rc::field<&Sh::view_active, ViewCell>("view_active"),
    rc::field<&Sh::view_ranges, SavedRanges, rc::IfEmpty>("view_ranges", D),
    rc::field<&Sh::view_top_left, ViewCell>("view_top_left"),
    rc::field<&Sh::view_top_left_frozen, rc::Opt<ViewCell>, rc::IfAbsent>("view_top_left_frozen", D),
    rc::field<&Sh::view, rc::Enum<kViewNames, true>>("view", D));

}  // namespace

void Sheet::write_json(Writer& w) const { kSheetSchema.write(w, *this); }

// The sheet read gets a fresh identity, and its spill maps stay empty until a recalculation fills
// them.
Result<Sheet> Sheet::read_json(Source& src) { return kSheetSchema.read(src); }

}  // namespace tabloom::model

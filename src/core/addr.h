// Cell and range addresses of one sheet: the sheet limits, CellRef, RangeRef,
// A1 text (cells, ranges, whole rows 3:7, whole columns B:D), column letters,
// offsets, set operations, lazy walking of a range's cells and the JSON form.
// Everything is a plain value; nothing here allocates except the functions
// that produce text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "core/result.h"

namespace tabloom::core {

namespace json {
class Writer;
class Source;
}  // namespace json

// Rows of a sheet: valid row indexes are 0 to 1,048,575.
inline constexpr std::uint32_t kMaxRows = 0x100000;
// Columns of a sheet: valid column indexes are 0 to 16,383 (the last is XFD).
inline constexpr std::uint32_t kMaxCols = 0x4000;
inline constexpr std::uint32_t kLastRow = kMaxRows - 1;
inline constexpr std::uint32_t kLastCol = kMaxCols - 1;

// One cell address, 0-based (sheet row 1 and column A are 0). Any pair of
// 32-bit values can be held; is_valid tells whether it lies on the sheet.
// A CellRef read from JSON is taken as read and may lie beyond the sheet:
// callers that store one into a sheet must check is_valid first.
struct CellRef {
  std::uint32_t row = 0;
  std::uint32_t col = 0;

  constexpr bool is_valid() const { return row < kMaxRows && col < kMaxCols; }

  // Column letters followed by row + 1, such as "B2"; never writes "$".
  // Values beyond the sheet are written too.
  std::string to_a1() const;
  // The whole text must be one cell address ("$" markers accepted and
  // dropped); no trimming, no sheet name.
  static std::optional<CellRef> parse_a1(std::string_view text);

  // The cell moved by the deltas, or nothing when it would leave the sheet.
  std::optional<CellRef> checked_offset(std::int64_t row_delta, std::int64_t col_delta) const;
  // The cell moved by the deltas (saturating), then pushed back onto the sheet.
  CellRef offset_clamped(std::int64_t row_delta, std::int64_t col_delta) const;
  constexpr CellRef clamp_to_sheet() const {
    return CellRef{row < kLastRow ? row : kLastRow, col < kLastCol ? col : kLastCol};
  }

  constexpr bool operator==(const CellRef&) const = default;

  // {"row": r, "col": c}.
  void write_json(json::Writer& w) const;
  // An object with "row" and "col" in any order or an array [row, col].
  // A cell off the sheet is refused: a stored address must name a cell.
  static Result<CellRef> read_json(json::Source& src);
  // The same form taken as read, without the limit check (range corners,
  // which are clamped onto the sheet afterwards).
  static Result<CellRef> read_json_unchecked(json::Source& src);
};

// Result of reading a cell address at the start of a text.
struct CellPrefix {
  std::uint32_t col = 0;
  std::uint32_t row = 0;
  bool col_absolute = false;  // "$" before the letters
  bool row_absolute = false;  // "$" between the letters and the digits
  std::string_view rest;      // unread remainder: a view into the caller's text

  bool operator==(const CellPrefix&) const = default;
};

// Reads a cell address (optional "$", 1 to 3 letters up to XFD, optional "$",
// 1 to 7 digits for rows 1 to 1,048,576) at the start of the text. No trimming.
std::optional<CellPrefix> parse_a1_cell_prefix(std::string_view text);

// Capital letters of a column index: 0 "A", 25 "Z", 26 "AA", 16,383 "XFD".
// Accepts every 32-bit index, also beyond the sheet.
std::string column_letters(std::uint32_t col);
// 1 to 3 ASCII letters of either case up to XFD; no blanks, no "$".
std::optional<std::uint32_t> parse_column_letters(std::string_view text);

// Lazy row-major walk over the cells of a normalised range; usable in a
// range-for loop and never builds a list of cells.
class CellSequence {
 public:
  class Iterator {
   public:
    using value_type = CellRef;
    using difference_type = std::ptrdiff_t;
    using reference = CellRef;
    using iterator_concept = std::forward_iterator_tag;
    using iterator_category = std::input_iterator_tag;  // yields values, not references

    Iterator() = default;
    CellRef operator*() const { return cur_; }
    Iterator& operator++() {
      if (cur_.col < last_col_) {
        ++cur_.col;
      } else if (cur_.row < last_row_) {
        ++cur_.row;
        cur_.col = first_col_;
      } else {
        done_ = true;
      }
      return *this;
    }
    Iterator operator++(int) {
      Iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const Iterator& o) const {
      return done_ == o.done_ && (done_ || cur_ == o.cur_);
    }
    bool operator==(std::default_sentinel_t) const { return done_; }

   private:
    friend class CellSequence;
    Iterator(CellRef first, std::uint32_t first_col, std::uint32_t last_row, std::uint32_t last_col)
        : cur_(first), first_col_(first_col), last_row_(last_row), last_col_(last_col), done_(false) {}

    CellRef cur_;
    std::uint32_t first_col_ = 0;
    std::uint32_t last_row_ = 0;
    std::uint32_t last_col_ = 0;
    bool done_ = true;
  };

  CellSequence(CellRef start, CellRef end) : start_(start), end_(end) {}
  Iterator begin() const { return Iterator(start_, start_.col, end_.row, end_.col); }
  std::default_sentinel_t end() const { return {}; }

 private:
  CellRef start_;
  CellRef end_;
};

// An inclusive rectangle of cells. Invariant: start.row <= end.row and
// start.col <= end.col; every factory and operation here establishes it.
// Whole rows / whole columns follow from the numbers alone (no kind field).
struct RangeRef {
  CellRef start;
  CellRef end;

  // The range with the given corners in any order; no clamping.
  static constexpr RangeRef make(std::uint32_t row1, std::uint32_t col1, std::uint32_t row2,
                                 std::uint32_t col2) {
    return RangeRef{CellRef{row1 < row2 ? row1 : row2, col1 < col2 ? col1 : col2},
                    CellRef{row1 < row2 ? row2 : row1, col1 < col2 ? col2 : col1}};
  }
  static constexpr RangeRef from_cell(CellRef cell) { return RangeRef{cell, cell}; }
  static constexpr RangeRef whole_rows(std::uint32_t row1, std::uint32_t row2) {
    return make(row1, 0, row2, kLastCol);
  }
  static constexpr RangeRef whole_columns(std::uint32_t col1, std::uint32_t col2) {
    return make(0, col1, kLastRow, col2);
  }
  static constexpr RangeRef whole_sheet() { return make(0, 0, kLastRow, kLastCol); }

  constexpr bool is_whole_rows() const { return start.col == 0 && end.col == kLastCol; }
  constexpr bool is_whole_columns() const { return start.row == 0 && end.row == kLastRow; }
  constexpr bool is_single_cell() const { return start == end; }

  constexpr std::uint32_t row_count() const { return end.row - start.row + 1; }
  constexpr std::uint32_t col_count() const { return end.col - start.col + 1; }
  // 64-bit: the whole sheet holds 17,179,869,184 cells.
  constexpr std::uint64_t cell_count() const {
    return (std::uint64_t{end.row} - start.row + 1) * (std::uint64_t{end.col} - start.col + 1);
  }

  constexpr bool contains(std::uint32_t row, std::uint32_t col) const {
    return start.row <= row && row <= end.row && start.col <= col && col <= end.col;
  }
  constexpr bool contains(CellRef cell) const { return contains(cell.row, cell.col); }
  constexpr bool contains_range(const RangeRef& other) const {
    return contains(other.start) && contains(other.end);
  }
  // True when the two share at least one cell (adjacent ranges do not).
  constexpr bool intersects(const RangeRef& other) const {
    return start.row <= other.end.row && other.start.row <= end.row &&
           start.col <= other.end.col && other.start.col <= end.col;
  }
  // The overlap, or nothing when the ranges do not intersect.
  constexpr std::optional<RangeRef> intersection(const RangeRef& other) const {
    if (!intersects(other)) return std::nullopt;
    return RangeRef{CellRef{start.row > other.start.row ? start.row : other.start.row,
                            start.col > other.start.col ? start.col : other.start.col},
                    CellRef{end.row < other.end.row ? end.row : other.end.row,
                            end.col < other.end.col ? end.col : other.end.col}};
  }
  // The bounding rectangle of both (may include cells of neither).
  constexpr RangeRef union_with(const RangeRef& other) const {
    return RangeRef{CellRef{start.row < other.start.row ? start.row : other.start.row,
                            start.col < other.start.col ? start.col : other.start.col},
                    CellRef{end.row > other.end.row ? end.row : other.end.row,
                            end.col > other.end.col ? end.col : other.end.col}};
  }

  // Every cell, row by row, left to right; lazy.
  CellSequence cells() const { return CellSequence(start, end); }

  // "B2:D7", "B2", "3:7" (whole rows), "B:D" (whole columns); the whole
  // sheet is "A1:XFD1048576".
  std::string to_a1() const;
  // Trims Unicode white space around the whole text, then reads a cell,
  // two cells, two column parts or two row parts joined by ":" ("$" allowed
  // and dropped). Corners in any order; mixed forms give nothing.
  static std::optional<RangeRef> parse_a1(std::string_view text);

  constexpr bool operator==(const RangeRef&) const = default;

  // {"start": {...}, "end": {...}}.
  void write_json(json::Writer& w) const;
  // Reads a SavedRange, clamps each corner to the sheet and normalises.
  static Result<RangeRef> read_json(json::Source& src);
};

// The stored shape a range is read through: corners exactly as read,
// neither clamped nor normalised.
struct SavedRange {
  CellRef start;
  CellRef end;

  // An object with "start" and "end" in any order or an array [start, end].
  static Result<SavedRange> read_json(json::Source& src);

  bool operator==(const SavedRange&) const = default;
};

}  // namespace tabloom::core

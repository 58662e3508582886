// Worksheet targets of the limited VBA subset (Range("...") or Cells(r, c),
// refined by at most one Offset, Resize or relative Cells member), and the
// two structured right sides: colours (RGB calls or colour numbers) and
// Array(...) literals.
#include <cmath>
#include <string>

#include "core/unicode.h"
#include "engine/vba/internal/vba_statement.h"

namespace tabloom::engine {

using core::json::JsonValue;

namespace {

// `.` and optional blanks, then `member` ending at a word boundary.
bool starts_with_member(std::string_view text, std::size_t position, std::string_view member) {
  // Only peeks: the position comes by value and no cursor moves, so the caller can pick a branch
  // first and let the reader take the text from the dot on.
  if (position >= text.size() || text[position] != '.') return false;
  std::size_t i = position + 1;
  while (i < text.size() && is_vba_space(text[i])) ++i;
  // The end is compared with the text size before the substring is taken. The word boundary keeps
  // a longer name such as `.OffsetX` from passing as `Offset`.
  const std::size_t end = i + member.size();
  return end <= text.size() && core::equals_ascii_ci(text.substr(i, member.size()), member) &&
         (end == text.size() || !is_vba_word_byte(text[end]));
}

// Whole rows and whole columns are turned away by the three member readers below, whose arithmetic
// moves or sizes both corners as plain cells.
bool is_finite_rect(const core::RangeRef& r) { return !r.is_whole_rows() && !r.is_whole_columns(); }

// The usual way to read punctuation here, because expect_char itself does not skip blanks.
core::Status expect_after_spaces(StatementCursor& cursor, char c) {
  skip_spaces(cursor);
  return expect_char(cursor, c);
}

// `.`, the member keyword and `(`.
core::Status open_member(StatementCursor& cursor, std::string_view member) {
  // No blanks are skipped before the dot, so the cursor must already stand on it; parse_vba_target
  // sees to that. Blanks after the dot and before the parenthesis are allowed, as in
  // starts_with_member.
  YXO_TRY(expect_char(cursor, '.'));
  skip_spaces(cursor);
  YXO_TRY(expect_keyword(cursor, member));
  return expect_after_spaces(cursor, '(');
}

// Moves both corners by the same amounts, so the size stays as it was. Zero-based A1:B2 moved by 2
// rows and 1 column becomes rows 2 to 3 and columns 1 to 2, which is B3:C4.
core::Result<core::RangeRef> offset_target(const core::RangeRef& r, std::int32_t rows, std::int32_t cols) {
  // The sums are made in 64 bits because an unsigned row plus a negative 32-bit offset would wrap
  // instead of going below zero.
  const std::int64_t r1 = std::int64_t{r.start.row} + rows;
  const std::int64_t r2 = std::int64_t{r.end.row} + rows;
  // The start is tested against the top edge and the end against the bottom edge, which covers the
  // whole rectangle as long as start is not past end. A result off the sheet is an error and is
  // not clipped.
  if (r1 < 0 || r2 >= core::kMaxRows) return core::make_error("Range.Offset row result is outside the worksheet");
  const std::int64_t c1 = std::int64_t{r.start.col} + cols;
  const std::int64_t c2 = std::int64_t{r.end.col} + cols;
  if (c1 < 0 || c2 >= core::kMaxCols) return core::make_error("Range.Offset column result is outside the worksheet");
  return core::RangeRef::make(static_cast<std::uint32_t>(r1), static_cast<std::uint32_t>(c1),
                              static_cast<std::uint32_t>(r2), static_cast<std::uint32_t>(c2));
}

// Keeps the top left corner and replaces the size; the old end corner plays no part in the result.
core::Result<core::RangeRef> resize_target(const core::RangeRef& r, std::int32_t rows, std::int32_t cols) {
  if (rows < 1 || cols < 1) return core::make_error("Range.Resize dimensions must be positive integers");
  // The end corner is inclusive, hence the minus one: start row 4 with 3 rows ends at row 6. With
  // 64 bits even the largest 32-bit size cannot overflow before the limit is tested.
  const std::int64_t last_row = std::int64_t{r.start.row} + rows - 1;
  const std::int64_t last_col = std::int64_t{r.start.col} + cols - 1;
  if (last_row >= core::kMaxRows || last_col >= core::kMaxCols)
    return core::make_error("Range.Resize result is outside the worksheet");
  return core::RangeRef::make(r.start.row, r.start.col, static_cast<std::uint32_t>(last_row),
                              static_cast<std::uint32_t>(last_col));
}

core::Status read_offset_member(StatementCursor& cursor, VbaTarget& target) {
  YXO_TRY(open_member(cursor, "Offset"));
  YXO_ASSIGN_OR_RETURN(const std::int32_t rows, parse_i32_argument(cursor, "Offset row"));
  // A missing column argument means no sideways move, so `.Offset(2)` shifts rows only.
  std::int32_t cols = 0;
  skip_spaces(cursor);
  if (cursor.position < cursor.text.size() && cursor.text[cursor.position] == ',') {
    ++cursor.position;
    YXO_ASSIGN_OR_RETURN(cols, parse_i32_argument(cursor, "Offset column"));
  }
  YXO_TRY(expect_after_spaces(cursor, ')'));
  // Tested after the closing parenthesis is read, so a syntax error in the arguments is reported
  // before an unsuitable rectangle.
  if (!is_finite_rect(target.rect)) return core::make_error("Range.Offset supports only finite cell rectangles");
  // The target is replaced only when the shifted rectangle fits; on an error the function returns
  // with the old one still in place.
  YXO_ASSIGN_OR_RETURN(target.rect, offset_target(target.rect, rows, cols));
  return {};
}

core::Status read_resize_member(StatementCursor& cursor, VbaTarget& target) {
  YXO_TRY(open_member(cursor, "Resize"));
  YXO_ASSIGN_OR_RETURN(const std::int32_t rows, parse_i32_argument(cursor, "Resize row size"));
  // A missing column size keeps the present width: `.Resize(5)` on B2:D2 gives five rows of three
  // columns, B2:D6.
  std::int32_t cols = static_cast<std::int32_t>(target.rect.col_count());
  skip_spaces(cursor);
  if (cursor.position < cursor.text.size() && cursor.text[cursor.position] == ',') {
    ++cursor.position;
    YXO_ASSIGN_OR_RETURN(cols, parse_i32_argument(cursor, "Resize column size"));
  }
  YXO_TRY(expect_after_spaces(cursor, ')'));
  if (!is_finite_rect(target.rect)) return core::make_error("Range.Resize supports only finite cell rectangles");
  YXO_ASSIGN_OR_RETURN(target.rect, resize_target(target.rect, rows, cols));
  return {};
}

core::Status read_relative_cells_member(StatementCursor& cursor, VbaTarget& target) {
  // The flag is set only by the Range branch of parse_vba_target, so `Cells(1, 1).Cells(2, 2)` is
  // refused. Both tests here come before any text is consumed.
  if (!target.range_anchor) return core::make_error("Range.Cells relative targets require a Range string anchor");
  if (!is_finite_rect(target.rect)) return core::make_error("Range.Cells relative targets require a finite cell rectangle");
  YXO_TRY(open_member(cursor, "Cells"));
  YXO_ASSIGN_OR_RETURN(const std::uint32_t row, parse_cells_index_argument(cursor, "relative Cells row", core::kMaxRows));
  YXO_TRY(expect_after_spaces(cursor, ','));
  YXO_ASSIGN_OR_RETURN(const std::uint32_t col,
                       parse_cells_index_argument(cursor, "relative Cells column", core::kMaxCols));
  YXO_TRY(expect_after_spaces(cursor, ')'));
  // The indexes count from 1 at the top left corner, so `Range("B2").Cells(1, 1)` is B2 itself and
  // `Cells(2, 3)` is D3. Only the sheet limits are tested, so the cell may lie outside the anchor
  // rectangle.
  const std::uint64_t r = std::uint64_t{target.rect.start.row} + row - 1;
  const std::uint64_t c = std::uint64_t{target.rect.start.col} + col - 1;
  if (r >= core::kMaxRows || c >= core::kMaxCols) return core::make_error("Range.Cells relative target is outside the worksheet");
  // The result is a single cell, whatever the size of the rectangle it was counted from.
  target.rect = core::RangeRef::from_cell(core::CellRef{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)});
  return {};
}

core::Result<std::uint32_t> parse_rgb_component(StatementCursor& cursor) {
  skip_spaces(cursor);
  // Goes through the shared scalar reader, so a declared local that holds a number works as a
  // component too; a string or Boolean is refused below.
  YXO_ASSIGN_OR_RETURN(const JsonValue value, parse_scalar_literal(cursor));
  if (!value.is_number()) return core::make_error("RGB components must be numeric byte literals");
  const double v = value.as_number().as_f64();
  // Comparing with the floor refuses fractions such as 1.5. The range test must come before the
  // cast, since converting an out-of-range double to an unsigned integer is undefined.
  if (v != std::floor(v) || v < 0 || v > 255) return core::make_error("RGB components must be integer literals from 0 through 255");
  return static_cast<std::uint32_t>(v);
}

}  // namespace

// Both error texts come from the caller, so each statement kind can word its own refusal. The
// argument must be one quoted string.
core::Result<core::RangeRef> read_a1_literal_range(StatementCursor& cursor, std::string_view sheet_message,
                                                   std::string_view a1_message) {
  skip_spaces(cursor);
  YXO_TRY(expect_char(cursor, '('));
  skip_spaces(cursor);
  YXO_ASSIGN_OR_RETURN(const std::string literal, parse_string_literal(cursor));
  YXO_TRY(expect_after_spaces(cursor, ')'));
  // Tested before the A1 parser runs, so that a text such as `Sheet2!A1` gets the sheet message
  // and not the general A1 one.
  if (literal.find('!') != std::string::npos) return core::make_error(std::string(sheet_message));
  const std::optional<core::RangeRef> range = core::RangeRef::parse_a1(literal);
  if (!range) return core::make_error(std::string(a1_message));
  return *range;
}

core::Result<core::CellRef> read_cells_call(StatementCursor& cursor) {
  skip_spaces(cursor);
  YXO_TRY(expect_char(cursor, '('));
  YXO_ASSIGN_OR_RETURN(const std::uint32_t row, parse_cells_index_argument(cursor, "row", core::kMaxRows));
  YXO_TRY(expect_after_spaces(cursor, ','));
  YXO_ASSIGN_OR_RETURN(const std::uint32_t col, parse_cells_index_argument(cursor, "column", core::kMaxCols));
  YXO_TRY(expect_after_spaces(cursor, ')'));
  // Cells counts from 1 and CellRef from 0, so `Cells(3, 2)` becomes row 2, column 1, which is B3.
  // The subtraction is unsigned and relies on both indexes being at least 1.
  return core::CellRef{row - 1, col - 1};
}

// Reads the base and then at most one member. Whatever follows, such as a property name or a
// second member, stays unread at the cursor for the caller.
core::Result<VbaTarget> parse_vba_target(StatementCursor& cursor) {
  VbaTarget target;
  skip_spaces(cursor);
  // A failed expect_keyword leaves the cursor where it was, so `Cells` can be tried at the same
  // position.
  if (expect_keyword(cursor, "Range").ok()) {
    YXO_ASSIGN_OR_RETURN(target.rect,
                         read_a1_literal_range(cursor, "sheet-qualified Range assignments are not supported",
                                               "Range must contain a local A1 cell or rectangular A1 range"));
    target.range_anchor = true;
  } else {
    YXO_TRY(expect_keyword(cursor, "Cells"));
    YXO_ASSIGN_OR_RETURN(const core::CellRef cell, read_cells_call(cursor));
    target.rect = core::RangeRef::from_cell(cell);
  }
  skip_spaces(cursor);
  if (starts_with_member(cursor.text, cursor.position, "Offset")) {
    YXO_TRY(read_offset_member(cursor, target));
  } else if (starts_with_member(cursor.text, cursor.position, "Resize")) {
    YXO_TRY(read_resize_member(cursor, target));
  } else if (starts_with_member(cursor.text, cursor.position, "Cells")) {
    YXO_TRY(read_relative_cells_member(cursor, target));
  }
  return target;
}

// Expects the cursor just behind the `RGB` keyword, which parse_color_value has consumed.
core::Result<std::uint32_t> parse_rgb_call(StatementCursor& cursor) {
  YXO_TRY(expect_after_spaces(cursor, '('));
  YXO_ASSIGN_OR_RETURN(const std::uint32_t red, parse_rgb_component(cursor));
  YXO_TRY(expect_after_spaces(cursor, ','));
  YXO_ASSIGN_OR_RETURN(const std::uint32_t green, parse_rgb_component(cursor));
  YXO_TRY(expect_after_spaces(cursor, ','));
  YXO_ASSIGN_OR_RETURN(const std::uint32_t blue, parse_rgb_component(cursor));
  YXO_TRY(expect_after_spaces(cursor, ')'));
  // Red is the lowest byte: RGB(1, 2, 3) is 1 + 512 + 196608 = 197121. With components of at most
  // 255 the sum cannot pass 16777215, the same limit parse_color_value sets for plain numbers.
  return red + green * 256 + blue * 65536;
}

core::Result<std::uint32_t> parse_color_value(StatementCursor& cursor, std::string_view property) {
  // The RGB form is read on a copy, so the caller's cursor moves only once the whole call has been
  // read. After the keyword matches, a bad call is an error and is not retried as a scalar.
  StatementCursor copy = cursor;
  if (expect_keyword(copy, "RGB").ok()) {
    YXO_ASSIGN_OR_RETURN(const std::uint32_t value, parse_rgb_call(copy));
    cursor.position = copy.position;
    return value;
  }
  YXO_ASSIGN_OR_RETURN(const JsonValue value, parse_scalar_literal(cursor));
  const std::string name(property);
  if (!value.is_number())
    return core::make_error(name + " must be assigned a numeric RGB literal or RGB(byte, byte, byte)");
  const double v = value.as_number().as_f64();
  if (v != std::floor(v) || v < 0 || v > 16777215)
    return core::make_error(name + " must be an integer RGB value from 0 through 16777215");
  return static_cast<std::uint32_t>(v);
}

core::Result<JsonValue> parse_array_literal(StatementCursor& cursor, int level) {
  // With the outer array at level 0, its rows are level 1 and anything deeper is refused, which
  // also bounds the recursion.
  if (level > 1) return core::make_error("Range.Value arrays support only a two-dimensional literal matrix");
  YXO_TRY(expect_after_spaces(cursor, '('));
  JsonValue elements = JsonValue::array();
  while (true) {
    skip_spaces(cursor);
    if (cursor.position < cursor.text.size() && cursor.text[cursor.position] == ')') {
      if (elements.items().empty()) return core::make_error("empty Range.Value arrays are not supported");
      ++cursor.position;
      return elements;
    }
    // Tested before each element is read. The count is that of this array alone, where a nested
    // row counts as one element.
    if (elements.items().size() >= kVbaCellLimit)
      return core::make_error("Range.Value Array is limited to 4096 elements");
    // The keyword has to be tried first, because the scalar reader would take the word `Array` for
    // a local variable name. Scalars and rows are stored as they come; their mix and the row
    // lengths are not compared here.
    if (expect_keyword(cursor, "Array").ok()) {
      YXO_ASSIGN_OR_RETURN(JsonValue row, parse_array_literal(cursor, level + 1));
      elements.push_back(std::move(row));
    } else {
      YXO_ASSIGN_OR_RETURN(JsonValue scalar, parse_scalar_literal(cursor));
      elements.push_back(std::move(scalar));
    }
    skip_spaces(cursor);
    if (cursor.position < cursor.text.size() && cursor.text[cursor.position] == ')') {
      ++cursor.position;
      return elements;
    }
    if (cursor.position < cursor.text.size() && cursor.text[cursor.position] == ',') {
      ++cursor.position;
      continue;
    }
    return core::make_error("Array elements must be comma-separated and enclosed in parentheses");
  }
}

}  // namespace tabloom::engine

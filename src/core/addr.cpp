// A1 text of cells and ranges, column letters and cell offsets.
#include "core/addr.h"
#include "core/ascii.h"

#include <algorithm>
#include <limits>

#include "core/unicode.h"

namespace tabloom::core {
namespace {


// Longest letters of a 32-bit column index: 26^7 > 2^32.
constexpr std::size_t kMaxLetters = 7;
// Digits of row + 1 for every 32-bit row: 4,294,967,296 has 10.
constexpr std::size_t kMaxRowDigits = 10;
constexpr std::size_t kMaxCellText = kMaxLetters + kMaxRowDigits;

// Writes the letters of `col` ending at `end` (backwards); returns the first.
char* put_letters(char* end, std::uint32_t col) {
  // Widened before adding 1, so the largest 32-bit column does not wrap to 0. Letters have no zero
  // digit, hence the n - 1 in each step: column 27 gives n = 28, writes 'B', goes on with n = 1
  // and writes 'A', which makes "AB".
  std::uint64_t n = std::uint64_t{col} + 1;
  while (n > 0) {
    *--end = static_cast<char>('A' + (n - 1) % 26);
    n = (n - 1) / 26;
  }
  return end;
}

// Writes the decimal digits of `n` ending at `end` (backwards); returns the first.
char* put_decimal(char* end, std::uint64_t n) {
  // The body runs at least once, so 0 still yields a digit.
  do {
    *--end = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  return end;
}

// Writes the A1 text of a cell into buf[0, kMaxCellText); returns its length.
std::size_t put_cell(char* buf, CellRef cell) {
  // The letters come out last first and their count is unknown beforehand, so they are built at
  // the end of a scratch buffer and then copied to the front of `buf`.
  char letters[kMaxLetters];
  char* first = put_letters(letters + kMaxLetters, cell.col);
  std::size_t n = static_cast<std::size_t>(letters + kMaxLetters - first);
  std::copy(first, letters + kMaxLetters, buf);
  char digits[kMaxRowDigits];
  char* d = put_decimal(digits + kMaxRowDigits, std::uint64_t{cell.row} + 1);
  std::copy(d, digits + kMaxRowDigits, buf + n);
  return n + static_cast<std::size_t>(digits + kMaxRowDigits - d);
}

// Takes off one dollar at most; a second one stays and makes the parse that follows fail.
std::string_view drop_one_dollar(std::string_view s) {
  if (!s.empty() && s.front() == '$') s.remove_prefix(1);
  return s;
}

// A non-empty run of ASCII digits read as an unsigned 32-bit number.
std::optional<std::uint32_t> parse_u32_digits(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : s) {
    if (!is_ascii_digit(c)) return std::nullopt;
    v = v * 10 + static_cast<std::uint64_t>(c - '0');
    // Checked after every digit, so v stays far below the 64-bit limit however long the text is.
    // Leading zeros are accepted.
    if (v > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(v);
}

std::int64_t saturating_add(std::int64_t a, std::int64_t b) {
  std::int64_t r;
  if (!__builtin_add_overflow(a, b, &r)) return r;
  // A sum overflows only when both operands have the same sign, so the sign of b tells which end
  // was passed.
  return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

std::uint32_t clamp_index(std::int64_t v, std::uint32_t last) {
  if (v < 0) return 0;
  if (v > static_cast<std::int64_t>(last)) return last;
  return static_cast<std::uint32_t>(v);
}

}  // namespace

std::string column_letters(std::uint32_t col) {
  char buf[kMaxLetters];
  char* first = put_letters(buf + kMaxLetters, col);
  return std::string(first, buf + kMaxLetters);
}

// Takes one to three letters of either case and returns a zero-based index: "AB" is 1 × 26 + 2 =
// 28, so 27. The text has at least one letter, so value is at least 1 and the subtraction cannot
// wrap.
std::optional<std::uint32_t> parse_column_letters(std::string_view text) {
  if (text.empty() || text.size() > 3) return std::nullopt;
  std::uint32_t value = 0;
  for (char c : text) {
    if (!is_ascii_letter(c)) return std::nullopt;
    value = value * 26 + static_cast<std::uint32_t>(ascii_upper(c) - 'A' + 1);
  }
  if (value > kMaxCols) return std::nullopt;
  return value - 1;
}

// Reads a cell at the start of the text and hands back what follows in `rest`, leaving the caller
// to judge it: "$B12+1" gives column 1, absolute, row 11, relative, and the rest "+1". `rest` is a
// view into `text` and lives no longer than its characters.
std::optional<CellPrefix> parse_a1_cell_prefix(std::string_view text) {
  CellPrefix out;
  std::size_t pos = 0;
  if (pos < text.size() && text[pos] == '$') {
    out.col_absolute = true;
    ++pos;
  }
  std::size_t letters_start = pos;
  while (pos < text.size() && is_ascii_letter(text[pos])) ++pos;
  std::size_t letters = pos - letters_start;
  if (letters == 0 || letters > 3) return std::nullopt;
  std::optional<std::uint32_t> col = parse_column_letters(text.substr(letters_start, letters));
  if (!col) return std::nullopt;
  out.col = *col;

  if (pos < text.size() && text[pos] == '$') {
    out.row_absolute = true;
    ++pos;
  }
  std::size_t digits_start = pos;
  while (pos < text.size() && is_ascii_digit(text[pos])) ++pos;
  std::size_t digits = pos - digits_start;
  // Seven digits at most keep `number` within 32 bits; leading zeros count towards the seven.
  if (digits == 0 || digits > 7) return std::nullopt;
  std::uint32_t number = 0;
  for (std::size_t i = digits_start; i < pos; ++i) {
    number = number * 10 + static_cast<std::uint32_t>(text[i] - '0');
  }
  // Row numbers in text start at 1, so 0 is refused before the subtraction could wrap.
  if (number == 0 || number > kMaxRows) return std::nullopt;
  out.row = number - 1;
  out.rest = text.substr(pos);
  return out;
}

std::string CellRef::to_a1() const {
  char buf[kMaxCellText];
  return std::string(buf, put_cell(buf, *this));
}

std::optional<CellRef> CellRef::parse_a1(std::string_view text) {
  std::optional<CellPrefix> p = parse_a1_cell_prefix(text);
  // The whole text has to be the cell. Dollar signs are accepted, but the result does not record
  // them.
  if (!p || !p->rest.empty()) return std::nullopt;
  return CellRef{p->row, p->col};
}

// A target outside the grid gives nothing, where offset_clamped stops at the edge. The additions
// are checked first, because overflow of a signed integer is undefined and would make the range
// test meaningless.
std::optional<CellRef> CellRef::checked_offset(std::int64_t row_delta, std::int64_t col_delta) const {
  std::int64_t r;
  std::int64_t c;
  if (__builtin_add_overflow(static_cast<std::int64_t>(row), row_delta, &r)) return std::nullopt;
  if (__builtin_add_overflow(static_cast<std::int64_t>(col), col_delta, &c)) return std::nullopt;
  if (r < 0 || r >= kMaxRows || c < 0 || c >= kMaxCols) return std::nullopt;
  return CellRef{static_cast<std::uint32_t>(r), static_cast<std::uint32_t>(c)};
}

CellRef CellRef::offset_clamped(std::int64_t row_delta, std::int64_t col_delta) const {
  // Saturating before clamping keeps an extreme delta on its own side: a huge positive one ends at
  // the last row instead of wrapping to the first.
  return CellRef{clamp_index(saturating_add(row, row_delta), kLastRow),
                 clamp_index(saturating_add(col, col_delta), kLastCol)};
}

std::string RangeRef::to_a1() const {
  bool rows = is_whole_rows();
  bool columns = is_whole_columns();
  // Two cells and a colon at most.
  char buf[2 * kMaxCellText + 1];
  char* const buf_end = buf + sizeof buf;
  // A range that is both whole rows and whole columns fits neither short form and is written as
  // two cells.
  if (rows && !columns) {
    // Filled from the end of the buffer backwards: the end row, the colon, then the start row.
    char* p = put_decimal(buf_end, std::uint64_t{end.row} + 1);
    *--p = ':';
    p = put_decimal(p, std::uint64_t{start.row} + 1);
    return std::string(p, buf_end);
  }
  if (columns && !rows) {
    char* p = put_letters(buf_end, end.col);
    *--p = ':';
    p = put_letters(p, start.col);
    return std::string(p, buf_end);
  }
  std::size_t n = put_cell(buf, start);
  if (is_single_cell()) return std::string(buf, n);
  buf[n++] = ':';
  n += put_cell(buf + n, end);
  return std::string(buf, n);
}

std::optional<RangeRef> RangeRef::parse_a1(std::string_view text) {
  text = trim_white_space(text);
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    std::optional<CellRef> cell = CellRef::parse_a1(text);
    if (!cell) return std::nullopt;
    return from_cell(*cell);
  }
  std::string_view first = text.substr(0, colon);
  std::string_view second = text.substr(colon + 1);

  // The forms are tried in turn: two cells, two columns, two rows. Both sides have to be of the
  // same form, so "A1:B" and "A:5" give nothing.
  std::optional<CellRef> a = CellRef::parse_a1(first);
  std::optional<CellRef> b = a ? CellRef::parse_a1(second) : std::nullopt;
  if (a && b) return make(a->row, a->col, b->row, b->col);

  // Each side may carry its own dollar, as in "$A:$C" or "$2:5".
  std::optional<std::uint32_t> c1 = parse_column_letters(drop_one_dollar(first));
  std::optional<std::uint32_t> c2 = c1 ? parse_column_letters(drop_one_dollar(second)) : std::nullopt;
  if (c1 && c2) return whole_columns(*c1, *c2);

  std::optional<std::uint32_t> r1 = parse_u32_digits(drop_one_dollar(first));
  std::optional<std::uint32_t> r2 = parse_u32_digits(drop_one_dollar(second));
  if (!r1 || !r2) return std::nullopt;
  // Both numbers are checked while still one-based, so that 0 cannot wrap below; "2:5" becomes
  // rows 1 to 4.
  if (*r1 < 1 || *r1 > kMaxRows || *r2 < 1 || *r2 > kMaxRows) return std::nullopt;
  return whole_rows(*r1 - 1, *r2 - 1);
}

}  // namespace tabloom::core

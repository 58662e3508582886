// R1C1 references of a clipboard formula rewritten as A1 references
// relative to the destination cell.
#include <charconv>
#include <string>
#include <system_error>

#include "core/addr.h"
#include "core/unicode.h"
#include "engine/clipboard/clipboard_apply.h"

namespace tabloom::engine {

namespace {

enum class PartKind : std::uint8_t { Relative, Absolute };

// The defaults describe an omitted part, so "RC" means the destination cell itself. `digits` is a
// view into the formula text and must not outlive it.
struct Part {
  PartKind kind = PartKind::Relative;
  std::int64_t offset = 0;  // Relative
  std::string_view digits;  // Absolute, 1-based
};

struct Reference {
  Part row;
  Part col;
  // Index just past the reference, where the scan goes on.
  std::size_t end = 0;
};

bool is_digit(char c) { return c >= '0' && c <= '9'; }

char32_t code_point_at(std::string_view text, std::size_t pos, std::size_t& next) {
  next = pos;
  return core::decode_utf8(text, next);
}

// Letters and digits of any script count, not just ASCII, as do "_" and ".". This decides where a
// name ends.
bool is_word_char(std::string_view text, std::size_t pos) {
  const char c = text[pos];
  if (c == '_' || c == '.') return true;
  std::size_t next = 0;
  const char32_t cp = code_point_at(text, pos, next);
  return core::is_alphabetic(cp) || core::is_numeric(cp);
}

// A part at `pos`: "[" signed integer "]", ASCII digits, or nothing.
std::optional<Part> read_part(std::string_view text, std::size_t& pos) {
  // No value means a malformed bracket, and `pos` is then unmoved. An absent part is a success: it
  // returns the relative offset 0 and consumes nothing.
  Part part;
  if (pos < text.size() && text[pos] == '[') {
    const std::size_t close = text.find(']', pos + 1);
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view number = text.substr(pos + 1, close - pos - 1);
    // std::from_chars takes a minus but no plus, so one plus is removed first: "[+3]" reads as 3,
    // and "[++3]" is refused.
    if (!number.empty() && number.front() == '+') number.remove_prefix(1);
    if (number.empty() || number.front() == '+') return std::nullopt;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), part.offset);
    // The number must fill the brackets, so "[1.5]" and "[2x]" are not parts.
    if (ec != std::errc() || end != number.data() + number.size()) return std::nullopt;
    pos = close + 1;
    return part;
  }
  const std::size_t start = pos;
  while (pos < text.size() && is_digit(text[pos])) ++pos;
  if (pos > start) {
    part.kind = PartKind::Absolute;
    part.digits = text.substr(start, pos - start);
  }
  return part;
}

// Matches capital "R" and "C" only, with the row part before the column part. No value means that
// no reference starts here, and the caller then reads a name instead.
std::optional<Reference> read_reference(std::string_view text, std::size_t pos) {
  if (text[pos] != 'R') return std::nullopt;
  ++pos;
  Reference ref;
  std::optional<Part> row = read_part(text, pos);
  if (!row || pos >= text.size() || text[pos] != 'C') return std::nullopt;
  ++pos;
  std::optional<Part> col = read_part(text, pos);
  if (!col) return std::nullopt;
  // Looks one character past the match, so that "R1C1(" stays a call and "R1C1_total" a name
  // instead of being cut after a reference.
  if (pos < text.size() && (text[pos] == '(' || is_word_char(text, pos))) return std::nullopt;
  ref.row = *row;
  ref.col = *col;
  ref.end = pos;
  return ref;
}

// The 0-based index a part names from the destination's index, below `limit`.
std::optional<std::uint32_t> resolve_part(const Part& part, std::uint32_t base, std::uint32_t limit) {
  if (part.kind == PartKind::Absolute) {
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(part.digits.data(), part.digits.data() + part.digits.size(), n);
    // Numbering starts at 1, so "R0" names nothing, and a digit run too long for 64 bits fails in
    // the conversion. "R3" gives index 2.
    if (ec != std::errc() || n == 0 || n - 1 >= limit) return std::nullopt;
    return static_cast<std::uint32_t>(n - 1);
  }
  // Offsets this large leave the sheet whatever the base; checked first so
  // the sum cannot overflow.
  constexpr std::int64_t kFar = std::int64_t{1} << 40;
  if (part.offset > kFar || part.offset < -kFar) return std::nullopt;
  // From row index 4, "R[-2]" gives 2, while "R[-5]" gives -1, which is off the sheet and makes
  // the whole conversion fail.
  const std::int64_t index = static_cast<std::int64_t>(base) + part.offset;
  if (index < 0 || index >= static_cast<std::int64_t>(limit)) return std::nullopt;
  return static_cast<std::uint32_t>(index);
}

// Closing the run at the next matching quote that is not doubled; the end
// of the text when there is none.
std::size_t quoted_run_end(std::string_view text, std::size_t start) {
  const char quote = text[start];
  std::size_t i = start + 1;
  while (i < text.size()) {
    if (text[i] == quote) {
      if (i + 1 < text.size() && text[i + 1] == quote) {
        i += 2;
        continue;
      }
      return i + 1;
    }
    ++i;
  }
  return text.size();
}

}  // namespace

// Each pass consumes a quoted run, a character that starts no name, a reference, or a whole name.
// With the destination at C5 (row 4, col 2), "=SUM(R[-2]C:R1C1)*2" becomes "=SUM(C3:$A$1)*2".
std::optional<std::string> r1c1_formula_to_a1(std::string_view formula, std::uint32_t row,
                                              std::uint32_t col) {
  std::string out;
  out.reserve(formula.size());
  std::size_t i = 0;
  while (i < formula.size()) {
    const char c = formula[i];
    // Covers string literals and quoted sheet names, whose text may look like a reference.
    if (c == '"' || c == '\'') {
      const std::size_t end = quoted_run_end(formula, i);
      out.append(formula, i, end - i);
      i = end;
      continue;
    }
    std::size_t next = 0;
    const char32_t cp = code_point_at(formula, i, next);
    // Copies a whole code point, so multi-byte characters are not split. Digits, operators and
    // brackets pass through here.
    if (c != '_' && !core::is_alphabetic(cp)) {
      out.append(formula, i, next - i);
      i = next;
      continue;
    }
    if (std::optional<Reference> ref = read_reference(formula, i)) {
      const std::optional<std::uint32_t> r = resolve_part(ref->row, row, core::kMaxRows);
      const std::optional<std::uint32_t> k = resolve_part(ref->col, col, core::kMaxCols);
      if (!r || !k) return std::nullopt;
      // A1 puts the column first, and each half gets its own "$". With the destination in column
      // C, "R2C[1]" becomes "D$2".
      if (ref->col.kind == PartKind::Absolute) out.push_back('$');
      out += core::column_letters(*k);
      if (ref->row.kind == PartKind::Absolute) out.push_back('$');
      out += std::to_string(*r + 1);
      i = ref->end;
      continue;
    }
    // The name is taken in one go, so the "RC" inside "SRC" is never tried as a reference.
    std::size_t end = i;
    while (end < formula.size() && is_word_char(formula, end)) {
      code_point_at(formula, end, next);
      end = next;
    }
    const std::string_view token = formula.substr(i, end - i);
    // "ROUND" is copied, as its tail is not all digits. A name starting with "R" or "C" directly
    // before "[" ends the conversion, which also covers malformed parts such as "R[x]C".
    if (token.front() == 'R' || token.front() == 'C') {
      const std::string_view tail = token.substr(1);
      bool all_digits = !tail.empty();
      for (char d : tail) all_digits = all_digits && is_digit(d);
      if (all_digits || (end < formula.size() && formula[end] == '[')) return std::nullopt;
    }
    out.append(token);
    i = end;
  }
  return out;
}

}  // namespace tabloom::engine

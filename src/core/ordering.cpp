// The spreadsheet order of values and the case-insensitive text order.
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <string>

#include "core/general_number.h"
#include "core/unicode.h"
#include "core/value.h"

namespace tabloom::core {

namespace {

template <class T>
Ordering order_of(T x, T y) {
  if (x < y) return Ordering::Less;
  if (y < x) return Ordering::Greater;
  return Ordering::Equal;
}

// The Arabic combining marks in their collation order; rank = position + 1.
constexpr char16_t kArabicMarks[] = {
    0x06EC, 0x0611, 0x0612, 0x0613, 0x0614, 0x06DB, 0x0656, 0x0657, 0x0610, 0x06EB, 0x0615, 0x06D9,
    0x06E4, 0x06E1, 0x06DA, 0x06DC, 0x06EA, 0x06E3, 0x06D8, 0x0655, 0x065F, 0x0654, 0x06E7, 0x0653,
    0x06E8, 0x06ED, 0x06E2, 0x0658, 0x064B, 0x064C, 0x064D, 0x064E, 0x064F, 0x0650, 0x0652, 0x0651,
    0x0670, 0x0659, 0x065A, 0x065B, 0x065C, 0x065D, 0x065E, 0x0616, 0x0617, 0x0618, 0x0619, 0x061A,
};
static_assert(std::size(kArabicMarks) == 48);

// Mark rank by code point - U+0600 (all marks lie in that block); 0 for non-marks.
constexpr std::array<std::uint8_t, 256> kMarkRank = [] {
  std::array<std::uint8_t, 256> table{};
  for (std::size_t i = 0; i < std::size(kArabicMarks); ++i) table[kArabicMarks[i] - 0x0600] = static_cast<std::uint8_t>(i + 1);
  return table;
}();

unsigned mark_rank(char32_t cp) { return cp >= 0x0600 && cp <= 0x06FF ? kMarkRank[cp - 0x0600] : 0; }

bool is_ignorable(char32_t cp) {
  if (cp < 0x00AD) return false;
  return cp == 0x00AD || cp == 0x034F || cp == 0x061C || cp == 0x0640 || (cp >= 0x200C && cp <= 0x200F) ||
         (cp >= 0x202A && cp <= 0x202E) || cp == 0x2060 || (cp >= 0x2066 && cp <= 0x2069) || cp == 0xFEFF;
}

// 0 for ASCII and every other character, 1 for Arabic-Indic, 2 for Extended Arabic-Indic digits.
unsigned digit_class(char32_t cp) {
  if (cp >= 0x0660 && cp <= 0x0669) return 1;
  if (cp >= 0x06F0 && cp <= 0x06F9) return 2;
  return 0;
}

char32_t fold_digit(char32_t cp) {
  if (cp >= 0x0660 && cp <= 0x0669) return U'0' + (cp - 0x0660);
  if (cp >= 0x06F0 && cp <= 0x06F9) return U'0' + (cp - 0x06F0);
  return cp;
}

// The characters of a text mapped to their full lower case, ignorables
// dropped. The mapping of one character (at most a few code points) stays in
// the string's inline buffer, so walking allocates nothing.
class LowerChars {
 public:
  LowerChars(std::string_view text, std::size_t start) : text_(text), pos_(start) {}

  bool next(char32_t& cp) {
    for (;;) {
      if (mapped_pos_ < mapped_.size()) {
        cp = decode_utf8(mapped_, mapped_pos_);
      } else if (pos_ >= text_.size()) {
        return false;
      } else if (static_cast<unsigned char>(text_[pos_]) < 0x80) {
        cp = static_cast<unsigned char>(ascii_lower(text_[pos_++]));
      } else {
        mapped_.clear();
        mapped_pos_ = 0;
        append_lower_full(mapped_, decode_utf8(text_, pos_));
        continue;
      }
      if (!is_ignorable(cp)) return true;
    }
  }

 private:
  std::string_view text_;
  std::size_t pos_;
  std::string mapped_;
  std::size_t mapped_pos_ = 0;
};

// Level 1: marks dropped, native digits folded. Notes whether it met a mark
// or a native digit, the only characters on which the later levels can differ.
class PrimaryKeys {
 public:
  PrimaryKeys(std::string_view text, std::size_t start) : chars_(text, start) {}
  bool next(std::uint32_t& key) {
    char32_t cp;
    while (chars_.next(cp)) {
      if (mark_rank(cp) != 0) {
        saw_secondary_ = true;
        continue;
      }
      if (digit_class(cp) != 0) saw_secondary_ = true;
      key = fold_digit(cp);
      return true;
    }
    return false;
  }
  bool saw_secondary() const { return saw_secondary_; }

 private:
  LowerChars chars_;
  bool saw_secondary_ = false;
};

// Level 2: a mark gives its rank, any other character the items 0 and its digit class.
class SecondaryKeys {
 public:
  SecondaryKeys(std::string_view text, std::size_t start) : chars_(text, start) {}
  bool next(std::uint32_t& key) {
    if (has_pending_) {
      has_pending_ = false;
      key = pending_;
      return true;
    }
    char32_t cp;
    if (!chars_.next(cp)) return false;
    if (unsigned rank = mark_rank(cp)) {
      key = rank;
      return true;
    }
    key = 0;
    pending_ = digit_class(cp);
    has_pending_ = true;
    return true;
  }

 private:
  LowerChars chars_;
  std::uint32_t pending_ = 0;
  bool has_pending_ = false;
};

// Level 3: the lower-cased characters themselves.
class TertiaryKeys {
 public:
  TertiaryKeys(std::string_view text, std::size_t start) : chars_(text, start) {}
  bool next(std::uint32_t& key) {
    char32_t cp;
    if (!chars_.next(cp)) return false;
    key = cp;
    return true;
  }

 private:
  LowerChars chars_;
};

// Lexicographic order of two key streams; a proper prefix is less.
template <class Keys>
Ordering compare_keys(Keys& a, Keys& b) {
  for (;;) {
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    bool has_x = a.next(x);
    bool has_y = b.next(y);
    if (!has_x || !has_y) return order_of(has_x, has_y);
    if (x != y) return order_of(x, y);
  }
}

template <class Keys>
Ordering compare_level(std::string_view s, std::string_view t, std::size_t start) {
  Keys a(s, start);
  Keys b(t, start);
  return compare_keys(a, b);
}

// The three-level order of the texts' remainders from `start`; the bytes
// before it are ASCII and equal ignoring case in both, so equal at every level.
Ordering compare_unicode(std::string_view s, std::string_view t, std::size_t start) {
  PrimaryKeys a(s, start);
  PrimaryKeys b(t, start);
  Ordering primary = compare_keys(a, b);
  if (primary != Ordering::Equal) return primary;
  // Without marks or native digits the other levels see the same characters.
  if (!a.saw_secondary() && !b.saw_secondary()) return Ordering::Equal;
  Ordering secondary = compare_level<SecondaryKeys>(s, t, start);
  if (secondary != Ordering::Equal) return secondary;
  return compare_level<TertiaryKeys>(s, t, start);
}

Ordering compare_bools(bool p, bool q) { return order_of(p, q); }

}  // namespace

Ordering compare_text_ci(std::string_view s, std::string_view t) {
  if (s.data() == t.data() && s.size() == t.size()) return Ordering::Equal;
  // Byte path while both texts are ASCII. A difference between two ASCII
  // characters decides at level 1 whatever follows, so the result holds even
  // when non-ASCII characters come later.
  std::size_t n = std::min(s.size(), t.size());
  std::size_t i = 0;
  for (; i < n; ++i) {
    auto x = static_cast<unsigned char>(s[i]);
    auto y = static_cast<unsigned char>(t[i]);
    if ((x | y) >= 0x80) break;
    if (x != y) {
      auto lx = static_cast<unsigned char>(ascii_lower(static_cast<char>(x)));
      auto ly = static_cast<unsigned char>(ascii_lower(static_cast<char>(y)));
      if (lx != ly) return order_of(lx, ly);
    }
  }
  if (i == s.size() && i == t.size()) return Ordering::Equal;
  // A non-ASCII character, or the end of one text: what remains may hold
  // ignorable characters, so the Unicode levels decide.
  return compare_unicode(s, t, i);
}

int Value::kind_rank() const {
  switch (kind_) {
    case ValueKind::Number: return 0;
    case ValueKind::Text: return 1;
    case ValueKind::Bool: return 2;
    case ValueKind::Error: return 3;
    case ValueKind::Empty: return 4;
    case ValueKind::Array: return 5;
  }
  return 5;
}

Ordering Value::compare(const Value& a, const Value& b) {
  ValueKind ka = a.kind();
  ValueKind kb = b.kind();
  if (ka == kb) {
    switch (ka) {
      case ValueKind::Empty: return Ordering::Equal;
      case ValueKind::Number: return compare_numbers(a.number_value(), b.number_value());
      case ValueKind::Text:
        if (a.text_identity() == b.text_identity()) return Ordering::Equal;
        return compare_text_ci(a.text_value(), b.text_value());
      case ValueKind::Bool: return compare_bools(a.bool_value(), b.bool_value());
      case ValueKind::Error: return order_of(type_code(a.error_value()), type_code(b.error_value()));
      case ValueKind::Array: return Ordering::Equal;
    }
  }
  // Empty stands for 0, the empty text and false against those kinds.
  if (ka == ValueKind::Empty) {
    switch (kb) {
      case ValueKind::Number: return compare_numbers(0.0, b.number_value());
      case ValueKind::Text: return b.text_value().empty() ? Ordering::Equal : Ordering::Less;
      case ValueKind::Bool: return compare_bools(false, b.bool_value());
      default: break;
    }
  } else if (kb == ValueKind::Empty) {
    switch (ka) {
      case ValueKind::Number: return compare_numbers(a.number_value(), 0.0);
      case ValueKind::Text: return a.text_value().empty() ? Ordering::Equal : Ordering::Greater;
      case ValueKind::Bool: return compare_bools(a.bool_value(), false);
      default: break;
    }
  }
  return order_of(a.kind_rank(), b.kind_rank());
}

Ordering Value::sort_compare(const Value& a, const Value& b) {
  if (a.is_empty()) return b.is_empty() ? Ordering::Equal : Ordering::Greater;
  if (b.is_empty()) return Ordering::Less;
  if (a.is_error() && b.is_error()) return Ordering::Equal;
  return compare(a, b);
}

}  // namespace tabloom::core

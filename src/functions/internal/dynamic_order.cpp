// The text collation, the row comparison and the stable sort on keys
// computed once per value.
#include "functions/internal/dynamic_order.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "core/general_number.h"
#include "core/unicode.h"

namespace tabloom::functions::dynamic {

using core::Ordering;
using core::Value;
using core::ValueKind;

namespace {

// Orders texts and cell values by turning each into a key and comparing the keys. A text key has a
// first level of packed character elements, where accents, apostrophes and hyphens don't count,
// and a second level of lower-case characters that settles ties. Both levels sit in buffers shared
// through one store, so two texts can be compared once both were added to the same store. The row
// sort first builds the keys of every row, then merges small records that carry the first key and
// the row number; further keys stay in a side table found by that number.
template <class T>
Ordering order_of(const T& x, const T& y) {
  if (x < y) return Ordering::Less;
  if (y < x) return Ordering::Greater;
  return Ordering::Equal;
}

// Negates the underlying number, which relies on Less and Greater being opposite numbers and Equal
// being zero.
Ordering reversed(Ordering o) { return static_cast<Ordering>(-static_cast<int>(o)); }

// ---- collation tables ----

constexpr std::string_view kSymbols = " !\"#$%&()*,./:;?@[\\]^_`{|}~+<=>";
// The position in kSymbols is the sort code of a symbol, and other characters of that class are
// shifted by 31 to follow them. A change of the list's length has to be matched at both places
// that add 31 and in the table size of ascii_rank.
static_assert(kSymbols.size() == 31);

// Both ends of a range are included; a single character is a range whose ends are equal.
struct FoldGroup {
  std::string_view result;
  std::vector<std::pair<char32_t, char32_t>> ranges;
};

// Ordered by code point alone, so a search can use an entry with an empty result. The views point
// at string literals and stay valid after the local groups are gone.
struct FoldEntry {
  char32_t cp;
  std::string_view result;
  bool operator<(const FoldEntry& other) const { return cp < other.cp; }
};

// Lower-case accented Latin letters and ligatures with their first-level letters.
const std::vector<FoldEntry>& fold_table() {
  static const std::vector<FoldEntry> table = [] {
    auto one = [](char32_t cp) { return std::pair<char32_t, char32_t>{cp, cp}; };
    const FoldGroup groups[] = {
        {"a", {{0xE0, 0xE5}, one(0x101), one(0x103), one(0x105), one(0x1CE), one(0x1DF), one(0x1E1), one(0x1FB),
               one(0x201), one(0x203), one(0x227), one(0x1EA1), one(0x1EA3), one(0x1EA5), one(0x1EA7), one(0x1EA9),
               one(0x1EAB), one(0x1EAD), one(0x1EAF), one(0x1EB1), one(0x1EB3), one(0x1EB5), one(0x1EB7)}},
        {"ae", {one(0xE6)}},
        {"c", {one(0xE7), one(0x107), one(0x109), one(0x10B), one(0x10D)}},
        {"d", {one(0x10F), one(0x111)}},
        {"e", {{0xE8, 0xEB}, one(0x113), one(0x115), one(0x117), one(0x119), one(0x11B), one(0x205), one(0x207),
               one(0x1EB9), one(0x1EBB), one(0x1EBD), one(0x1EBF), one(0x1EC1), one(0x1EC3), one(0x1EC5),
               one(0x1EC7)}},
        {"g", {one(0x11D), one(0x11F), one(0x121), one(0x123)}},
        {"h", {one(0x125), one(0x127)}},
        {"i", {{0xEC, 0xEF}, one(0x129), one(0x12B), one(0x12D), one(0x12F), one(0x131), one(0x1D0), one(0x209),
               one(0x20B), one(0x1EC9), one(0x1ECB)}},
        {"ij", {one(0x133)}},
        {"j", {one(0x135)}},
        {"k", {one(0x137)}},
        {"l", {one(0x13A), one(0x13C), one(0x13E), one(0x140), one(0x142)}},
        {"n", {one(0xF1), one(0x144), one(0x146), one(0x148), one(0x14B)}},
        {"o", {{0xF2, 0xF6}, one(0xF8), one(0x14D), one(0x14F), one(0x151), one(0x1D2), one(0x1EB), one(0x1ED),
               one(0x20D), one(0x20F), one(0x22B), one(0x22D), one(0x22F), one(0x1ECD), one(0x1ECF), one(0x1ED1),
               one(0x1ED3), one(0x1ED5), one(0x1ED7), one(0x1ED9), one(0x1EDB), one(0x1EDD), one(0x1EDF),
               one(0x1EE1), one(0x1EE3)}},
        {"oe", {one(0x153)}},
        {"r", {one(0x155), one(0x157), one(0x159)}},
        {"s", {one(0x15B), one(0x15D), one(0x15F), one(0x161), one(0x219)}},
        {"ss", {one(0xDF)}},
        {"t", {one(0x163), one(0x165), one(0x167), one(0x21B)}},
        {"u", {{0xF9, 0xFC}, one(0x169), one(0x16B), one(0x16D), one(0x16F), one(0x171), one(0x173), one(0x1D4),
               one(0x1D6), one(0x1D8), one(0x1DA), one(0x1DC), one(0x215), one(0x217), one(0x1EE5), one(0x1EE7),
               one(0x1EE9), one(0x1EEB), one(0x1EED), one(0x1EEF), one(0x1EF1)}},
        {"w", {one(0x175)}},
        {"y", {one(0xFD), one(0xFF), one(0x177), one(0x1EF3), one(0x1EF5), one(0x1EF7), one(0x1EF9)}},
        {"z", {one(0x17A), one(0x17C), one(0x17E)}},
    };
    std::vector<FoldEntry> entries;
    for (const FoldGroup& g : groups) {
      for (auto [first, last] : g.ranges) {
        for (char32_t cp = first; cp <= last; ++cp) entries.push_back({cp, g.result});
      }
    }
    // The groups are listed by base letter, not by code point, and the binary search in folded
    // needs code point order.
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  return table;
}

// The folding of a lower-case character, or empty when it maps to itself.
std::string_view folded(char32_t cp) {
  // 0xDF is the smallest entry of the table, so ASCII and other low characters skip the search.
  if (cp < 0xDF) return {};
  const auto& table = fold_table();
  auto it = std::lower_bound(table.begin(), table.end(), FoldEntry{cp, {}});
  if (it == table.end() || it->cp != cp) return {};
  return it->result;
}

// Decides whether a combining mark after this character is dropped from the first level. Both
// cases and the extended Latin blocks count.
bool is_latin_letter(char32_t cp) {
  return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0x24F) ||
         (cp >= 0x1E00 && cp <= 0x1EFF) || (cp >= 0x2C60 && cp <= 0x2C7F) || (cp >= 0xA720 && cp <= 0xA7FF) ||
         (cp >= 0xAB30 && cp <= 0xAB6F);
}

bool is_arabic(char32_t cp) {
  return (cp >= 0x600 && cp <= 0x6FF) || (cp >= 0x750 && cp <= 0x77F) || (cp >= 0x870 && cp <= 0x8FF) ||
         (cp >= 0xFB50 && cp <= 0xFDFF) || (cp >= 0xFE70 && cp <= 0xFEFF);
}

bool is_combining_mark(char32_t cp) { return cp >= 0x300 && cp <= 0x36F; }

// Elements packed as class << 21 | code, so that they compare as integers.
constexpr int kClassShift = 21;

// The class decides before the code, so symbols (0) come before numerals (1) and numerals before
// letters (2). 21 bits hold any Unicode code point, even with 31 added: 0x10FFFF + 31 is below
// 0x200000.
std::uint32_t pack(std::uint32_t klass, std::uint32_t code) { return (klass << kClassShift) | code; }

// Packed elements of the ASCII characters.
const std::array<std::uint32_t, 128>& ascii_elements() {
  static const std::array<std::uint32_t, 128> table = [] {
    std::array<std::uint32_t, 128> t{};
    for (std::uint32_t c = 0; c < 128; ++c) {
      const auto ch = static_cast<char>(c);
      if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) {
        // Upper-case letters get their own codes here, but text keys are lowered before the
        // lookup, so case does not affect their order.
        t[c] = pack(2, c);
      } else if (ch >= '0' && ch <= '9') {
        t[c] = pack(1, c);
      } else if (std::size_t pos = kSymbols.find(ch); pos != std::string_view::npos) {
        t[c] = pack(0, static_cast<std::uint32_t>(pos));
      } else {
        // Characters outside kSymbols follow the 31 listed ones, whose codes are 0 to 30. The
        // smallest code here is 31 for the null character and the largest 158 for code 127.
        t[c] = pack(0, c + 31);
      }
    }
    return t;
  }();
  return table;
}

// Gives characters beyond ASCII the same three classes, with the code point as the code within a
// class. The shift by 31 continues the ASCII scheme: character 128 gets 159, just after the last
// ASCII code.
std::uint32_t element_of(char32_t cp) {
  if (cp < 128) return ascii_elements()[cp];
  if (core::is_alphabetic(cp)) return pack(2, cp);
  if (core::is_numeric(cp)) return pack(1, cp);
  return pack(0, cp + 31);
}

// The byte rank (1 and up) of an element that an ASCII character gives, in
// element order; 0 for every other element. Such elements fit the inline
// prefix of a sort key, which decides most comparisons without touching the
// text store.
std::uint8_t ascii_rank(std::uint32_t element) {
  // One block of 160 codes per class, enough because ASCII codes end at 158. Slots that no ASCII
  // character fills stay 0, which is how other elements with a small code are recognised.
  static const std::array<std::uint8_t, 3 * 160> table = [] {
    std::vector<std::uint32_t> elements(ascii_elements().begin(), ascii_elements().end());
    std::sort(elements.begin(), elements.end());
    elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
    std::array<std::uint8_t, 3 * 160> t{};
    for (std::size_t i = 0; i < elements.size(); ++i) {
      const std::uint32_t klass = elements[i] >> kClassShift;
      const std::uint32_t code = elements[i] & ((1u << kClassShift) - 1);
      // The 128 ASCII elements are distinct, so ranks run from 1 to 128 and fit a byte. Space has
      // the lowest element and gets 1; '0' follows the 66 symbols and control characters and gets
      // 67; 'z' is the last with 128.
      t[klass * 160 + code] = static_cast<std::uint8_t>(i + 1);
    }
    return t;
  }();
  const std::uint32_t klass = element >> kClassShift;
  const std::uint32_t code = element & ((1u << kClassShift) - 1);
  // The bounds test comes first, because elements from other scripts have codes far beyond the
  // table.
  return klass < 3 && code < 160 ? table[klass * 160 + code] : 0;
}

constexpr std::size_t kPrefixLength = 12;

// The start of a text's first-level elements as byte ranks, as far as they
// come from ASCII characters (at most kPrefixLength of them).
struct TextPrefix {
  // Comparing these bytes as unsigned numbers gives the same order as comparing the elements they
  // stand for.
  std::array<std::uint8_t, kPrefixLength> bytes{};
  std::uint8_t length = 0;
  bool complete = false;  // the bytes hold every first-level element
  bool arabic = false;
  // ASCII without apostrophes and hyphens: one element per character, so
  // equal complete prefixes mean equal texts at every level.
  bool simple = false;
};

// The collation data of one text, appended to shared buffers.
struct TextKey {
  // The ranges are half open and kept as indexes, since the shared buffers may move when later
  // texts are added.
  std::size_t primary_begin = 0;
  std::size_t primary_end = 0;
  std::size_t lower_begin = 0;
  std::size_t lower_end = 0;
  std::size_t dashes = 0;  // apostrophes and hyphens
  bool arabic = false;
  // A view, not a copy: the text must outlive the key, as comparing two Arabic texts reads it
  // again.
  std::string_view text;
};

// Keys are appended and not removed; the index returned by add stays valid for the life of the
// store.
class TextKeyStore {
 public:
  std::size_t add(std::string_view text, TextPrefix* prefix = nullptr) {
    TextKey key;
    key.text = text;
    key.primary_begin = primary_.size();
    key.lower_begin = lower_.size();
    char32_t last_kept = 0;
    std::string mapped;
    auto take_lower = [&](char32_t cp) {
      lower_.push_back(cp);
      // Apostrophes and hyphens stay on the second level, so "co-op" and "coop" tie on the first
      // level and are told apart afterwards. They also leave last_kept alone, so a mark after a
      // hyphen still belongs to the letter before it.
      if (cp == U'\'' || cp == U'-') return;
      if (is_combining_mark(cp)) {
        // A mark on a Latin letter is dropped like the accent of a composed letter, so e followed
        // by U+0301 has the same first level as U+00E9. After other characters, or at the start of
        // a text, the mark remains an element of its own.
        if (is_latin_letter(last_kept)) return;
        primary_.push_back(element_of(cp));
        return;
      }
      last_kept = cp;
      std::string_view fold = folded(cp);
      if (fold.empty()) {
        primary_.push_back(element_of(cp));
      } else {
        // Folded letters are plain ASCII, so a ligature such as U+00E6 adds the elements of a and
        // e.
        for (char c : fold) primary_.push_back(ascii_elements()[static_cast<unsigned char>(c)]);
      }
    };
    for (std::size_t pos = 0; pos < text.size();) {
      const auto byte = static_cast<unsigned char>(text[pos]);
      if (byte < 0x80) {
        ++pos;
        if (byte == '\'' || byte == '-') ++key.dashes;
        take_lower(static_cast<unsigned char>(core::ascii_lower(static_cast<char>(byte))));
        continue;
      }
      // decode_utf8 moves pos past the character; the loop has no other step for bytes of 0x80 and
      // up.
      const char32_t cp = core::decode_utf8(text, pos);
      if (is_arabic(cp)) key.arabic = true;
      mapped.clear();
      core::append_lower_full(mapped, cp);
      // One character may lower-case to several, so the whole mapped string is decoded and each
      // part goes through the same rules.
      for (std::size_t m = 0; m < mapped.size();) take_lower(core::decode_utf8(mapped, m));
    }
    key.primary_end = primary_.size();
    key.lower_end = lower_.size();
    // Both range ends must be set before this, since the prefix is read back from the first-level
    // buffer.
    if (prefix != nullptr) fill_prefix(key, *prefix);
    keys_.push_back(key);
    return keys_.size() - 1;
  }

  Ordering compare(std::size_t i, std::size_t j) const {
    const TextKey& a = keys_[i];
    const TextKey& b = keys_[j];
    // Two texts that both contain Arabic characters bypass the levels. If just one of them does,
    // the levels below apply.
    if (a.arabic && b.arabic) return core::compare_text_ci(a.text, b.text);
    Ordering o = compare_range(primary_, a.primary_begin, a.primary_end, b.primary_begin, b.primary_end);
    if (o != Ordering::Equal) return o;
    // Reached when the first levels tie: "resume" comes before its accented spelling, because e is
    // a smaller code point than the accented e, and "co-op" comes before "coop", because a hyphen
    // is smaller than o.
    o = compare_range(lower_, a.lower_begin, a.lower_end, b.lower_begin, b.lower_end);
    if (o != Ordering::Equal) return o;
    return order_of(a.dashes, b.dashes);
  }

  // Undoes pack: the high bits are the class and the low 21 bits the code. The result is a copy
  // and does not depend on the store.
  std::vector<CollationElement> elements(std::size_t i) const {
    std::vector<CollationElement> out;
    for (std::size_t k = keys_[i].primary_begin; k < keys_[i].primary_end; ++k) {
      out.push_back({static_cast<std::uint8_t>(primary_[k] >> kClassShift), primary_[k] & ((1u << kClassShift) - 1)});
    }
    return out;
  }

 private:
  void fill_prefix(const TextKey& key, TextPrefix& prefix) const {
    prefix.arabic = key.arabic;
    prefix.simple = key.dashes == 0 && core::is_ascii(key.text);
    std::size_t k = key.primary_begin;
    for (; k < key.primary_end && prefix.length < kPrefixLength; ++k) {
      const std::uint8_t rank = ascii_rank(primary_[k]);
      // Stops at the first element without an ASCII rank. Skipping it instead would line up later
      // bytes with the wrong positions of another text.
      if (rank == 0) break;
      prefix.bytes[prefix.length++] = rank;
    }
    // Also true for an empty text and for one of exactly 12 elements; false when the loop stopped
    // early at a rank of 0 or at the length limit.
    prefix.complete = k == key.primary_end;
  }

  template <class T>
  static Ordering compare_range(const std::vector<T>& data, std::size_t a0, std::size_t a1, std::size_t b0,
                                std::size_t b1) {
    // The first difference decides; if there is none, the shorter range comes first, so "ab" is
    // before "abc".
    const std::size_t n = std::min(a1 - a0, b1 - b0);
    for (std::size_t k = 0; k < n; ++k) {
      if (data[a0 + k] != data[b0 + k]) return order_of(data[a0 + k], data[b0 + k]);
    }
    return order_of(a1 - a0, b1 - b0);
  }

  std::vector<std::uint32_t> primary_;
  std::vector<char32_t> lower_;
  std::vector<TextKey> keys_;
};

// ---- value keys ----

// Kind ranks of the sort order; Empty after everything.
enum class Rank : std::uint8_t { Number, Text, Bool, Error, Array, Empty };

struct ValueKey {
  double number = 0.0;   // Number: the value on the 15-digit grid; Bool: 0 or 1
  std::size_t text = 0;  // Text: index in the text store
  TextPrefix prefix;     // Text: the start of its first level
  Rank rank = Rank::Empty;
};

// Numbers are compared on their 15-significant-digit values: this orders any
// two numbers exactly as the tolerant number comparison does (values within
// its tolerance round alike, values beyond it keep their order), but as a
// plain key.
double number_key(double x) {
  // Makes -0 and 0 the same key.
  if (x == 0.0) return 0.0;
  // A whole number below 1e15 has at most 15 digits and is already on the grid, so the rounding is
  // skipped. A value such as 0.1 + 0.2 is rounded and gets the key of 0.3.
  if (std::fabs(x) < 1e15 && x == std::trunc(x)) return x;
  return core::round_to_15_digits(x);
}

// Only a text adds to the store, and its key is then meaningful just with that store. Errors and
// arrays carry nothing but their rank, so any two errors, or any two arrays, tie.
ValueKey make_key(const Value& v, TextKeyStore& texts) {
  ValueKey key;
  switch (v.kind()) {
    case ValueKind::Number:
      key.rank = Rank::Number;
      key.number = number_key(v.number_value());
      break;
    case ValueKind::Text:
      key.rank = Rank::Text;
      key.text = texts.add(v.text_value(), &key.prefix);
      break;
    case ValueKind::Bool:
      key.rank = Rank::Bool;
      key.number = v.bool_value() ? 1.0 : 0.0;
      break;
    case ValueKind::Error: key.rank = Rank::Error; break;
    case ValueKind::Array: key.rank = Rank::Array; break;
    case ValueKind::Empty: key.rank = Rank::Empty; break;
  }
  return key;
}

// Two texts: their inline prefixes decide when they can, the store otherwise.
Ordering compare_texts(const ValueKey& x, const ValueKey& y, const TextKeyStore& texts) {
  const TextPrefix& p = x.prefix;
  const TextPrefix& q = y.prefix;
  // Two Arabic texts must go to the store, whose rule for such a pair does not follow the element
  // order of the prefixes.
  if (!(p.arabic && q.arabic)) {
    const std::size_t n = std::min(p.length, q.length);
    // Looks at the bytes both prefixes have; a difference there is the first difference of the
    // first levels.
    const int c = std::memcmp(p.bytes.data(), q.bytes.data(), n);
    if (c != 0) return c < 0 ? Ordering::Less : Ordering::Greater;
    // Without simple this would be too early: "co-op" and "coop" have equal complete prefixes but
    // differ on the second level.
    if (p.complete && q.complete && p.length == q.length && p.simple && q.simple) return Ordering::Equal;
    // A complete, shorter prefix is a proper prefix of the other first level.
    if (p.complete && p.length < q.length) return Ordering::Less;
    // The mirror case. When neither shortcut fits, for example with two texts that share their
    // first 12 elements, the store compares them in full.
    if (q.complete && q.length < p.length) return Ordering::Greater;
  }
  return texts.compare(x.text, y.text);
}

Ordering compare_keys(const ValueKey& x, const ValueKey& y, std::int64_t direction, const TextKeyStore& texts) {
  const bool x_empty = x.rank == Rank::Empty;
  const bool y_empty = y.rank == Rank::Empty;
  // Returns before the direction is applied, so empty values come last in descending order too.
  // Two empty values tie.
  if (x_empty || y_empty) return order_of(x_empty, y_empty);
  Ordering o = order_of(x.rank, y.rank);
  if (o == Ordering::Equal) {
    switch (x.rank) {
      case Rank::Number:
      case Rank::Bool: o = order_of(x.number, y.number); break;
      case Rank::Text: o = compare_texts(x, y, texts); break;
      default: break;
    }
  }
  // The direction turns the order of kinds as well: descending gives logicals, then texts, then
  // numbers. Zero counts as ascending.
  return direction < 0 ? reversed(o) : o;
}

// A stable merge sort. It stays well defined even for a comparison that is
// not transitive (the pairwise rule for two Arabic texts can make
// mixed-script orders so), where std::stable_sort would not.
template <class T, class Less>
void merge_sort(std::vector<T>& items, Less less) {
  const std::size_t n = items.size();
  constexpr std::size_t kRun = 24;
  for (std::size_t start = 0; start < n; start += kRun) {
    const std::size_t end = std::min(n, start + kRun);
    for (std::size_t i = start + 1; i < end; ++i) {
      T item = std::move(items[i]);
      std::size_t j = i;
      // The strict test stops at an equal item, which keeps equal items in their original order.
      // The merge below likewise takes from the right half only when that item is strictly less.
      while (j > start && less(item, items[j - 1])) {
        items[j] = std::move(items[j - 1]);
        --j;
      }
      items[j] = std::move(item);
    }
  }
  if (n <= kRun) return;
  std::vector<T> buffer(n);
  for (std::size_t width = kRun; width < n; width *= 2) {
    for (std::size_t left = 0; left < n; left += 2 * width) {
      // Clamping to n leaves the right half empty for a last run without a partner, which is then
      // simply copied.
      const std::size_t mid = std::min(n, left + width);
      const std::size_t right = std::min(n, left + 2 * width);
      std::size_t i = left;
      std::size_t j = mid;
      std::size_t out = left;
      while (i < mid && j < right) buffer[out++] = less(items[j], items[i]) ? items[j++] : items[i++];
      while (i < mid) buffer[out++] = items[i++];
      while (j < right) buffer[out++] = items[j++];
    }
    // After each pass the merged items are back in items, so the result is there however many
    // passes ran.
    items.swap(buffer);
  }
}

// A row in the sort: its first key inline, the others by index.
struct SortItem {
  ValueKey first;
  // The original row number. It finds the row's other keys, which don't move during the sort, and
  // becomes the result.
  std::size_t index = 0;
};

}  // namespace

std::vector<CollationElement> collation_elements(std::string_view text) {
  TextKeyStore store;
  return store.elements(store.add(text));
}

Ordering compare_text_collated(std::string_view a, std::string_view b) {
  // Both texts go into one store, because compare takes two indexes of the same store.
  TextKeyStore store;
  const std::size_t i = store.add(a);
  const std::size_t j = store.add(b);
  return store.compare(i, j);
}

Ordering compare_rows(std::span<const Value> a, std::span<const Value> b, std::span<const std::int64_t> directions) {
  TextKeyStore texts;
  for (std::size_t k = 0; k < directions.size(); ++k) {
    // A column that either row lacks is ignored, as if it tied. Keys are built column by column,
    // so those after the deciding column cost nothing.
    if (k >= a.size() || k >= b.size()) continue;
    const ValueKey x = make_key(a[k], texts);
    const ValueKey y = make_key(b[k], texts);
    const Ordering o = compare_keys(x, y, directions[k], texts);
    if (o != Ordering::Equal) return o;
  }
  return Ordering::Equal;
}

// Wraps the values as pointers, whose type selects the other overload. The pointers refer to the
// caller's values and are used during this call alone.
std::vector<std::size_t> stable_sorted_order(std::span<const Value> keys, std::size_t count,
                                             std::span<const std::int64_t> directions) {
  std::vector<const Value*> pointers(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) pointers[i] = &keys[i];
  return stable_sorted_order(pointers, count, directions);
}

// Returns row numbers in sorted order; the keys themselves are not moved. They are read row-major
// with one column per direction, so keys must hold at least count * directions.size() pointers,
// none of them null.
std::vector<std::size_t> stable_sorted_order(std::span<const Value* const> keys, std::size_t count,
                                             std::span<const std::int64_t> directions) {
  const std::size_t width = directions.size();
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  // Must come before the reserve below, where width - 1 would wrap around for a width of 0. With
  // no keys the rows keep their order.
  if (width == 0 || count < 2) return order;
  TextKeyStore texts;
  std::vector<SortItem> items(count);
  // Keys after the first, row-major; empty for a single key.
  std::vector<ValueKey> rest;
  rest.reserve(count * (width - 1));
  for (std::size_t i = 0; i < count; ++i) {
    items[i].first = make_key(*keys[i * width], texts);
    items[i].index = i;
    for (std::size_t k = 1; k < width; ++k) rest.push_back(make_key(*keys[i * width + k], texts));
  }
  auto less = [&](const SortItem& x, const SortItem& y) {
    Ordering o = compare_keys(x.first, y.first, directions[0], texts);
    for (std::size_t k = 1; o == Ordering::Equal && k < width; ++k) {
      // Rows have width - 1 entries in rest, starting with key 1. With a width of 3, key 2 of row
      // 4 is at 4 * 2 + 2 - 1 = 9.
      o = compare_keys(rest[x.index * (width - 1) + k - 1], rest[y.index * (width - 1) + k - 1], directions[k],
                       texts);
    }
    // Rows that tie on every key are not less in either direction, so the merge sort leaves them
    // in input order.
    return o == Ordering::Less;
  };
  merge_sort(items, less);
  for (std::size_t i = 0; i < count; ++i) order[i] = items[i].index;
  return order;
}

}  // namespace tabloom::functions::dynamic

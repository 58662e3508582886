// Criteria compilation and testing, and the wildcard matcher behind them.
//
// A pattern is split at its stars into star-free pieces. The text matches
// when the first piece matches at its start, the last at its end, and the
// pieces between can be placed in order without overlap; placing each at its
// leftmost occurrence is optimal because every piece has a fixed length. The
// leftmost occurrence of a piece is found with a bit-parallel (shift-and)
// scan, so no input makes the matcher backtrack.
#include "functions/criteria.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/general_number.h"
#include "core/typed_input.h"
#include "core/unicode.h"

namespace tabloom::functions {

using core::CellError;
using core::DateSystem;
using core::Ordering;
using core::Value;

namespace {

template <class T>
Ordering order_of(T a, T b) {
  if (a < b) return Ordering::Less;
  if (b < a) return Ordering::Greater;
  return Ordering::Equal;
}

char32_t fold_char_slow(char32_t cp) {
  std::string lowered;
  core::append_lower_full(lowered, cp);
  if (lowered.empty()) return cp;
  std::size_t pos = 0;
  return core::decode_utf8(lowered, pos);
}

// Folds of the code points below U+0800 (Latin, Greek, Cyrillic and more),
// computed once: non-ASCII texts are folded a character at a time.
constexpr char32_t kFoldTableSize = 0x800;

const std::array<char32_t, kFoldTableSize>& fold_table() {
  static const std::array<char32_t, kFoldTableSize> table = [] {
    std::array<char32_t, kFoldTableSize> t{};
    for (char32_t cp = 0; cp < kFoldTableSize; ++cp) t[cp] = fold_char_slow(cp);
    return t;
  }();
  return table;
}

// A text's characters as fold_char sees them: the ASCII bytes of an ASCII
// text, lowered on access.
struct AsciiText {
  std::string_view text;
  std::size_t size() const { return text.size(); }
  std::uint32_t operator[](std::size_t i) const {
    return static_cast<unsigned char>(core::ascii_lower(text[i]));
  }
};

// The folded code points of any other text.
struct FoldedText {
  const std::uint32_t* data;
  std::size_t count;
  std::size_t size() const { return count; }
  std::uint32_t operator[](std::size_t i) const { return data[i]; }
};

// Per-thread buffer of folded code points, reused so that matching a
// non-ASCII text allocates only while the buffer grows.
FoldedText fold_text(std::string_view text) {
  thread_local std::vector<std::uint32_t> buffer;
  buffer.clear();
  for (std::size_t pos = 0; pos < text.size();) buffer.push_back(fold_char(core::decode_utf8(text, pos)));
  return FoldedText{buffer.data(), buffer.size()};
}

// True when the text's full lower-case expansion equals `lowered`.
bool lower_full_equals(std::string_view text, std::string_view lowered) {
  std::size_t j = 0;
  std::string mapped;
  for (std::size_t pos = 0; pos < text.size();) {
    auto byte = static_cast<unsigned char>(text[pos]);
    if (byte < 0x80) {
      if (j >= lowered.size() || lowered[j] != core::ascii_lower(static_cast<char>(byte))) return false;
      ++j;
      ++pos;
      continue;
    }
    mapped.clear();
    core::append_lower_full(mapped, core::decode_utf8(text, pos));
    if (lowered.size() - j < mapped.size() || lowered.compare(j, mapped.size(), mapped) != 0) return false;
    j += mapped.size();
  }
  return j == lowered.size();
}

// Number of characters, counted up to `limit`.
std::size_t count_chars_up_to(std::string_view text, std::size_t limit) {
  std::size_t n = 0;
  for (std::size_t pos = 0; pos < text.size() && n < limit; ++n) core::decode_utf8(text, pos);
  return n;
}

const Value& first_element(const Value& value) {
  static const Value empty;
  const Value* first = value.array_value().first();
  return first == nullptr ? empty : *first;
}

}  // namespace

// ---------------------------------------------------------------------------
// Operators and folding

bool ordering_satisfies(CompareOp op, Ordering ordering) {
  switch (op) {
    case CompareOp::Eq:
      return ordering == Ordering::Equal;
    case CompareOp::Ne:
      return ordering != Ordering::Equal;
    case CompareOp::Lt:
      return ordering == Ordering::Less;
    case CompareOp::Le:
      return ordering != Ordering::Greater;
    case CompareOp::Gt:
      return ordering == Ordering::Greater;
    case CompareOp::Ge:
      return ordering != Ordering::Less;
  }
  return false;
}

ParsedOperator parse_criterion_operator(std::string_view text) {
  static constexpr std::pair<std::string_view, CompareOp> kPrefixes[] = {
      {">=", CompareOp::Ge}, {"<=", CompareOp::Le}, {"<>", CompareOp::Ne},
      {"=", CompareOp::Eq},  {">", CompareOp::Gt},  {"<", CompareOp::Lt},
  };
  for (const auto& [prefix, op] : kPrefixes) {
    if (text.starts_with(prefix)) return ParsedOperator{op, text.substr(prefix.size())};
  }
  return ParsedOperator{CompareOp::Eq, text};
}

char32_t fold_char(char32_t cp) {
  if (cp < 0x80) return static_cast<unsigned char>(core::ascii_lower(static_cast<char>(cp)));
  if (cp < kFoldTableSize) return fold_table()[cp];
  return fold_char_slow(cp);
}

std::vector<std::uint32_t> compile_wildcard_pattern(std::string_view pattern) {
  std::vector<std::uint32_t> tokens;
  tokens.reserve(pattern.size());
  for (std::size_t pos = 0; pos < pattern.size();) {
    char32_t cp = core::decode_utf8(pattern, pos);
    if (cp == U'*') {
      tokens.push_back(kAnyRun);
    } else if (cp == U'?') {
      tokens.push_back(kAnyOne);
    } else if (cp == U'~' && pos < pattern.size() &&
               (pattern[pos] == '*' || pattern[pos] == '?' || pattern[pos] == '~')) {
      // "~*", "~?" and "~~" stand for the character after the tilde.
      tokens.push_back(static_cast<unsigned char>(pattern[pos]));
      ++pos;
    } else {
      tokens.push_back(fold_char(cp));
    }
  }
  return tokens;
}

// ---------------------------------------------------------------------------
// Star-free pieces and their shift-and search tables

// The piece record has a name outside the anonymous namespace: the public
// pattern's Impl holds a list of them.
namespace wildcard_search {

// The search tables of one star-free piece of L tokens, in W = ceil(L / 64)
// words. Every position whose token is "?" or character c is set in the
// mask of c. Characters occurring at least W times ("dense", at most 64 of
// them) keep a full mask; rarer ones ("sparse") keep their positions, so a
// step costs O(W) in both cases and the tables take O(L) words.
struct Piece {
  std::uint32_t begin = 0;  // index of the first token in the pattern
  std::uint32_t len = 0;
  std::uint32_t words = 0;
  // Class of a character: >= 0 a dense mask, -1 only the "?" positions,
  // <= -2 the sparse list -2 - class.
  std::array<std::int32_t, 128> ascii_class{};
  std::vector<std::pair<std::uint32_t, std::int32_t>> other_class;  // sorted by code point
  std::vector<std::uint64_t> any_one;
  std::vector<std::uint64_t> dense;
  std::vector<std::uint32_t> sparse_positions;
  std::vector<std::uint32_t> sparse_begin;  // one more entry than sparse lists

  std::int32_t class_of(std::uint32_t c) const {
    if (c < 128) return ascii_class[c];
    auto it = std::lower_bound(other_class.begin(), other_class.end(), std::make_pair(c, INT32_MIN));
    return (it != other_class.end() && it->first == c) ? it->second : -1;
  }
};

}  // namespace wildcard_search

namespace {

using wildcard_search::Piece;

Piece build_piece(const std::vector<std::uint32_t>& tokens, std::uint32_t begin, std::uint32_t len) {
  Piece piece;
  piece.begin = begin;
  piece.len = len;
  piece.words = (len + 63) / 64;
  piece.ascii_class.fill(-1);
  piece.any_one.assign(piece.words, 0);
  std::vector<std::pair<std::uint32_t, std::uint32_t>> literals;  // (character, position)
  for (std::uint32_t j = 0; j < len; ++j) {
    std::uint32_t t = tokens[begin + j];
    if (t == kAnyOne) {
      piece.any_one[j / 64] |= std::uint64_t{1} << (j % 64);
    } else {
      literals.emplace_back(t, j);
    }
  }
  std::sort(literals.begin(), literals.end());
  piece.sparse_begin.push_back(0);
  for (std::size_t i = 0; i < literals.size();) {
    std::size_t end = i;
    while (end < literals.size() && literals[end].first == literals[i].first) ++end;
    const std::uint32_t c = literals[i].first;
    std::int32_t cls;
    if (end - i >= piece.words) {
      cls = static_cast<std::int32_t>(piece.dense.size() / piece.words);
      std::size_t base = piece.dense.size();
      piece.dense.insert(piece.dense.end(), piece.any_one.begin(), piece.any_one.end());
      for (std::size_t k = i; k < end; ++k) {
        std::uint32_t j = literals[k].second;
        piece.dense[base + j / 64] |= std::uint64_t{1} << (j % 64);
      }
    } else {
      cls = -2 - static_cast<std::int32_t>(piece.sparse_begin.size() - 1);
      for (std::size_t k = i; k < end; ++k) piece.sparse_positions.push_back(literals[k].second);
      piece.sparse_begin.push_back(static_cast<std::uint32_t>(piece.sparse_positions.size()));
    }
    if (c < 128) {
      piece.ascii_class[c] = cls;
    } else {
      piece.other_class.emplace_back(c, cls);
    }
    i = end;
  }
  return piece;
}

template <class Text>
bool piece_at(const std::uint32_t* tokens, const Piece& piece, const Text& text, std::size_t pos) {
  const std::uint32_t* t = tokens + piece.begin;
  for (std::uint32_t j = 0; j < piece.len; ++j) {
    if (t[j] != kAnyOne && t[j] != text[pos + j]) return false;
  }
  return true;
}

thread_local std::uint64_t search_steps = 0;

// The leftmost start >= from of an occurrence of the piece ending at or before limit.
template <class Text>
std::optional<std::size_t> scan_piece(const Piece& piece, const Text& text, std::size_t from, std::size_t limit) {
  const std::size_t len = piece.len;
  if (limit < from || limit - from < len) return std::nullopt;
  if (len == 0) return from;
  const std::size_t last_word = (len - 1) / 64;
  const std::uint64_t last_bit = std::uint64_t{1} << ((len - 1) % 64);
  if (piece.words == 1) {
    std::uint64_t state = 0;
    for (std::size_t i = from; i < limit; ++i) {
      std::int32_t cls = piece.class_of(text[i]);
      std::uint64_t mask = cls >= 0 ? piece.dense[static_cast<std::size_t>(cls)] : piece.any_one[0];
      state = ((state << 1) | 1) & mask;
      if (state & last_bit) return i + 1 - len;
    }
    return std::nullopt;
  }
  const std::size_t words = piece.words;
  thread_local std::vector<std::uint64_t> state;
  thread_local std::vector<std::uint64_t> shifted;
  state.assign(words, 0);
  shifted.resize(words);
  for (std::size_t i = from; i < limit; ++i) {
    std::uint64_t carry = 1;
    for (std::size_t w = 0; w < words; ++w) {
      shifted[w] = (state[w] << 1) | carry;
      carry = state[w] >> 63;
    }
    std::int32_t cls = piece.class_of(text[i]);
    if (cls >= 0) {
      const std::uint64_t* mask = piece.dense.data() + static_cast<std::size_t>(cls) * words;
      for (std::size_t w = 0; w < words; ++w) state[w] = shifted[w] & mask[w];
    } else {
      for (std::size_t w = 0; w < words; ++w) state[w] = shifted[w] & piece.any_one[w];
      if (cls <= -2) {
        auto k = static_cast<std::size_t>(-2 - cls);
        for (std::uint32_t p = piece.sparse_begin[k]; p < piece.sparse_begin[k + 1]; ++p) {
          std::uint32_t j = piece.sparse_positions[p];
          state[j / 64] |= shifted[j / 64] & (std::uint64_t{1} << (j % 64));
        }
      }
    }
    if (state[last_word] & last_bit) return i + 1 - len;
  }
  return std::nullopt;
}

// scan_piece, counting its work: each text character it reads costs one step
// per 64-bit word of the piece's state.
template <class Text>
std::optional<std::size_t> search_piece(const Piece& piece, const Text& text, std::size_t from,
                                        std::size_t limit) {
  const std::optional<std::size_t> found = scan_piece(piece, text, from, limit);
  if (limit >= from) {
    const std::size_t read = found ? *found + piece.len - from : limit - from;
    search_steps += std::uint64_t{read} * std::max<std::uint32_t>(piece.words, 1);
  }
  return found;
}

}  // namespace

std::uint64_t wildcard_search_steps() { return search_steps; }

struct WildcardPattern::Impl {
  std::vector<std::uint32_t> tokens;
  bool has_star = false;
  // The piece before the first star, the non-empty pieces between stars and
  // the piece after the last star (the first and last may be empty); a
  // pattern without stars is one piece.
  std::vector<Piece> pieces;

  template <class Text>
  bool matches(const Text& text) const {
    const std::size_t n = text.size();
    const Piece& first = pieces.front();
    if (!has_star) return n == first.len && piece_at(tokens.data(), first, text, 0);
    const Piece& last = pieces.back();
    if (std::size_t{first.len} + last.len > n) return false;
    if (!piece_at(tokens.data(), first, text, 0) || !piece_at(tokens.data(), last, text, n - last.len)) {
      return false;
    }
    std::size_t pos = first.len;
    const std::size_t limit = n - last.len;
    for (std::size_t i = 1; i + 1 < pieces.size(); ++i) {
      auto found = search_piece(pieces[i], text, pos, limit);
      if (!found) return false;
      pos = *found + pieces[i].len;
    }
    return true;
  }

  // A prefix match is a whole match of the pattern followed by a star, so
  // after the first piece every piece floats. Placing the rest greedily only
  // gets harder the later it starts, so the first occurrence of the first
  // piece decides.
  template <class Text>
  std::optional<std::size_t> find(const Text& text, std::size_t start) const {
    const std::size_t n = text.size();
    if (tokens.empty()) return start <= n ? std::optional<std::size_t>(start) : std::nullopt;
    const Piece& first = pieces.front();
    std::size_t result = start;
    if (first.len == 0) {
      if (start > n) return std::nullopt;
    } else {
      if (start >= n) return std::nullopt;
      auto found = search_piece(first, text, start, n);
      if (!found) return std::nullopt;
      result = *found;
    }
    std::size_t pos = result + first.len;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
      auto found = search_piece(pieces[i], text, pos, n);
      if (!found) return std::nullopt;
      pos = *found + pieces[i].len;
    }
    return result;
  }
};

WildcardPattern::WildcardPattern(std::vector<std::uint32_t> tokens) {
  auto impl = std::make_shared<Impl>();
  impl->tokens = std::move(tokens);
  const auto& t = impl->tokens;
  const auto count = static_cast<std::uint32_t>(t.size());
  std::uint32_t piece_start = 0;
  for (std::uint32_t i = 0; i <= count; ++i) {
    if (i < count && t[i] != kAnyRun) continue;
    const bool is_first = impl->pieces.empty() && !impl->has_star;
    const std::uint32_t len = i - piece_start;
    if (is_first || len > 0 || i == count) impl->pieces.push_back(build_piece(t, piece_start, len));
    if (i < count) impl->has_star = true;
    piece_start = i + 1;
  }
  impl_ = std::move(impl);
}

const std::vector<std::uint32_t>& WildcardPattern::tokens() const { return impl_->tokens; }

bool WildcardPattern::matches(std::string_view text) const {
  if (core::is_ascii(text)) return impl_->matches(AsciiText{text});
  return impl_->matches(fold_text(text));
}

std::optional<std::size_t> WildcardPattern::find(std::string_view text, std::size_t start) const {
  if (core::is_ascii(text)) return impl_->find(AsciiText{text}, start);
  return impl_->find(fold_text(text), start);
}

bool has_wildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

bool match_wildcard_tokens(std::span<const std::uint32_t> tokens, std::string_view text) {
  return WildcardPattern(std::vector<std::uint32_t>(tokens.begin(), tokens.end())).matches(text);
}

bool wildcard_text_match(std::string_view pattern, std::string_view text) {
  return WildcardPattern::compile(pattern).matches(text);
}

std::optional<std::size_t> criteria_wildcard_match(std::string_view pattern, std::string_view text,
                                                   std::size_t start) {
  return WildcardPattern::compile(pattern).find(text, start);
}

bool text_equal_ci(std::string_view a, std::string_view b) {
  if (a == b) return true;
  if (core::is_ascii(a) && core::is_ascii(b)) return core::equals_ascii_ci(a, b);
  return lower_full_equals(a, core::to_lower_full(b));
}

// ---------------------------------------------------------------------------
// Criteria

Criterion Criterion::number(double x, CompareOp op, DateSystem ds) {
  Criterion c(OperandKind::Number, op, ds);
  c.number_ = x;
  return c;
}

Criterion Criterion::boolean(bool b, CompareOp op, DateSystem ds) {
  Criterion c(OperandKind::Bool, op, ds);
  c.flag_ = b;
  return c;
}

Criterion Criterion::error(CellError e, CompareOp op, DateSystem ds) {
  Criterion c(OperandKind::Error, op, ds);
  c.error_ = e;
  return c;
}

Criterion Criterion::text(std::string_view text, CompareOp op, DateSystem ds) {
  Criterion c(OperandKind::Text, op, ds);
  c.text_ = std::string(text);
  c.lowered_ = core::to_lower_full(text);
  // Only a star or a question mark makes a pattern: without one the text is
  // compared as written, every tilde included.
  if (has_wildcards(text)) {
    c.pattern_ = WildcardPattern::compile(text);
  }
  return c;
}

Criterion Criterion::blank(CompareOp op, DateSystem ds) { return Criterion(OperandKind::Blank, op, ds); }

Criterion Criterion::blank_only_criterion(DateSystem ds) {
  Criterion c(OperandKind::Blank, CompareOp::Eq, ds);
  c.blank_only_ = true;
  return c;
}

Criterion parse_criterion_text(std::string_view text, DateSystem ds) {
  if (text.empty()) return Criterion::blank_only_criterion(ds);
  const auto [op, rest] = parse_criterion_operator(text);
  if (rest.empty()) return Criterion::blank(op, ds);
  if (std::optional<double> x = core::parse_numeric_text(rest, ds)) return Criterion::number(*x, op, ds);
  if (core::equals_ascii_ci(rest, "TRUE")) return Criterion::boolean(true, op, ds);
  if (core::equals_ascii_ci(rest, "FALSE")) return Criterion::boolean(false, op, ds);
  if (std::optional<CellError> e = core::parse_cell_error(rest)) return Criterion::error(*e, op, ds);
  return Criterion::text(rest, op, ds);
}

Criterion Criterion::from_value(const Value& value, DateSystem ds) {
  const Value* v = &value;
  while (v->is_array()) v = &first_element(*v);
  switch (v->kind()) {
    case core::ValueKind::Number:
      return number(v->number_value(), CompareOp::Eq, ds);
    case core::ValueKind::Bool:
      return boolean(v->bool_value(), CompareOp::Eq, ds);
    case core::ValueKind::Error:
      return error(v->error_value(), CompareOp::Eq, ds);
    case core::ValueKind::Text:
      return parse_criterion_text(v->text_value(), ds);
    default:
      return number(0.0, CompareOp::Eq, ds);
  }
}

core::CellResult<Criterion> Criterion::from_argument(const Value& value, DateSystem ds) {
  const Value* v = &value;
  while (v->is_array()) v = &first_element(*v);
  if (v->is_text() && count_chars_up_to(v->text_value(), 256) >= 256) return CellError::Value;
  return from_value(*v, ds);
}

bool Criterion::text_equals_operand(std::string_view text) const {
  return text == text_ || lower_full_equals(text, lowered_);
}

bool Criterion::matches(const Value& value) const {
  return matches_scalar(value.is_array() ? first_element(value) : value);
}

bool Criterion::matches_scalar(const Value& v) const {
  if (blank_only_) return v.is_empty() || (v.is_text() && v.text_value().empty());
  switch (kind_) {
    case OperandKind::Number: {
      double x;
      if (v.is_number()) {
        x = v.number_value();
      } else if (op_ == CompareOp::Eq && v.is_text()) {
        std::optional<double> read = core::parse_numeric_text(v.text_value(), ds_);
        if (!read) return false;
        x = *read;
      } else {
        return op_ == CompareOp::Ne;
      }
      return ordering_satisfies(op_, core::compare_numbers(x, number_));
    }
    case OperandKind::Bool:
      if (!v.is_bool()) return op_ == CompareOp::Ne;
      return ordering_satisfies(op_, order_of(v.bool_value(), flag_));
    case OperandKind::Error:
      if (!v.is_error()) return op_ == CompareOp::Ne;
      return ordering_satisfies(op_, order_of(core::type_code(v.error_value()), core::type_code(error_)));
    case OperandKind::Text: {
      if (op_ == CompareOp::Eq || op_ == CompareOp::Ne) {
        bool equal = v.is_text() &&
                     (pattern_ ? pattern_->matches(v.text_value()) : text_equals_operand(v.text_value()));
        return (op_ == CompareOp::Eq) == equal;
      }
      if (!v.is_text()) return false;
      return ordering_satisfies(op_, core::compare_text_ci(v.text_value(), text_));
    }
    case OperandKind::Blank:
      if (op_ == CompareOp::Eq) return v.is_empty();
      if (op_ == CompareOp::Ne) return !v.is_empty();
      if (!v.is_text() || v.text_value().empty()) return false;
      return ordering_satisfies(op_, core::compare_text_ci(v.text_value(), std::string_view()));
  }
  return false;
}

bool criterion_matches(const Criterion& criterion, const Value& value) { return criterion.matches(value); }

std::optional<PlainTextCriterion> plain_text_criterion(std::string_view text, DateSystem ds) {
  if (text.empty() || text.front() == '<' || text.front() == '=' || text.front() == '>') return std::nullopt;
  if (count_chars_up_to(text, 256) >= 256) return std::nullopt;
  Criterion criterion = parse_criterion_text(text, ds);
  if (criterion.op() != CompareOp::Eq || criterion.blank_only() ||
      criterion.operand_kind() != OperandKind::Text || criterion.pattern() != nullptr) {
    return std::nullopt;
  }
  return PlainTextCriterion{std::string(text), std::move(criterion)};
}

// ---------------------------------------------------------------------------
// Lookup equality

LookupMatcher::LookupMatcher(const Value& key, bool wildcards) : key_(key) {
  if (!key_.is_text()) return;
  if (wildcards) {
    pattern_ = WildcardPattern::compile(key_.text_value());
  } else {
    lowered_ = core::to_lower_full(key_.text_value());
  }
}

bool LookupMatcher::matches(const Value& candidate) const {
  if (candidate.kind() != key_.kind()) return false;
  switch (key_.kind()) {
    case core::ValueKind::Empty:
      return true;
    case core::ValueKind::Number:
      return candidate.number_value() == key_.number_value();
    case core::ValueKind::Text: {
      std::string_view text = candidate.text_value();
      if (pattern_) return pattern_->matches(text);
      return text == key_.text_value() || lower_full_equals(text, lowered_);
    }
    case core::ValueKind::Bool:
      return candidate.bool_value() == key_.bool_value();
    case core::ValueKind::Error:
      return candidate.error_value() == key_.error_value();
    case core::ValueKind::Array:
      return false;
  }
  return false;
}

bool lookup_value_matches(const Value& key, const Value& candidate, bool wildcards) {
  return LookupMatcher(key, wildcards).matches(candidate);
}

}  // namespace tabloom::functions

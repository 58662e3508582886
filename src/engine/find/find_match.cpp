// The text test of find and replace and the replacement of occurrences.
#include "engine/find/find_match.h"

#include <algorithm>

#include "core/unicode.h"

namespace tabloom::engine {

namespace {

using Piece = WildcardProgram::Piece;
using Kind = WildcardToken::Kind;

// Needles up to this length go to the library search, whose worst case is
// this many steps per text byte.
constexpr std::size_t kShortNeedle = 64;
constexpr std::size_t kWordBits = 64;
// The largest size_t, which cannot be a real position in a text.
constexpr std::size_t kNoPlace = static_cast<std::size_t>(-1);

void decode_into(std::u32string& out, std::string_view text) {
  out.clear();
  for (std::size_t pos = 0; pos < text.size();) out.push_back(core::decode_utf8(text, pos));
}

// A tilde alone does not count, so "a~b" is searched as plain text with its tilde. "~*" does
// count, and wildcard_tokens then turns it into a literal star.
bool has_wildcard(std::string_view pattern) { return pattern.find_first_of("*?") != std::string_view::npos; }

void set_bit(std::uint64_t* mask, std::size_t k) { mask[k / kWordBits] |= std::uint64_t{1} << (k % kWordBits); }

// Builds the bit masks find_piece works with. Bit k in the mask of a character says that token k
// accepts it. The tokens must hold no AnyRun, as the program's constructor splits at those.
Piece make_piece(std::vector<WildcardToken> tokens) {
  Piece p;
  p.tokens = std::move(tokens);
  const std::size_t m = p.tokens.size();
  // At least one word even for an empty piece, so the mask tables are not empty.
  p.words = std::max<std::size_t>(1, (m + kWordBits - 1) / kWordBits);
  p.any_masks.assign(p.words, 0);
  for (std::size_t k = 0; k < m; ++k) {
    const WildcardToken& t = p.tokens[k];
    if (t.kind == Kind::AnyOne) set_bit(p.any_masks.data(), k);
    if (t.kind == Kind::Char && t.ch >= 0x80) p.other_chars.push_back(t.ch);
  }
  // Sorted and without duplicates, since mask_of finds a character's row by binary search and the
  // rows of other_masks follow this order.
  std::sort(p.other_chars.begin(), p.other_chars.end());
  p.other_chars.erase(std::unique(p.other_chars.begin(), p.other_chars.end()), p.other_chars.end());
  p.ascii_masks.reserve(128 * p.words);
  // Each character's row starts as a copy of the AnyOne bits, because those tokens accept whatever
  // is read; the loop further down adds the literal positions.
  for (int c = 0; c < 128; ++c) p.ascii_masks.insert(p.ascii_masks.end(), p.any_masks.begin(), p.any_masks.end());
  p.other_masks.reserve(p.other_chars.size() * p.words);
  for (std::size_t i = 0; i < p.other_chars.size(); ++i) {
    p.other_masks.insert(p.other_masks.end(), p.any_masks.begin(), p.any_masks.end());
  }
  for (std::size_t k = 0; k < m; ++k) {
    const WildcardToken& t = p.tokens[k];
    if (t.kind != Kind::Char) continue;
    if (t.ch < 0x80) {
      set_bit(&p.ascii_masks[t.ch * p.words], k);
    } else {
      const auto at = std::lower_bound(p.other_chars.begin(), p.other_chars.end(), t.ch);
      set_bit(&p.other_masks[static_cast<std::size_t>(at - p.other_chars.begin()) * p.words], k);
    }
  }
  return p;
}

// An ASCII text read as code points without decoding.
struct AsciiText {
  std::string_view bytes;
  std::size_t size() const { return bytes.size(); }
  char32_t operator[](std::size_t i) const { return static_cast<unsigned char>(bytes[i]); }
};

// Returns a row of p.words words inside the piece, valid while the piece is left unchanged.
const std::uint64_t* mask_of(const Piece& p, char32_t c) {
  if (c < 0x80) return &p.ascii_masks[c * p.words];
  const auto at = std::lower_bound(p.other_chars.begin(), p.other_chars.end(), c);
  // A character the piece does not name can still match its AnyOne tokens.
  if (at == p.other_chars.end() || *at != c) return p.any_masks.data();
  return &p.other_masks[static_cast<std::size_t>(at - p.other_chars.begin()) * p.words];
}

// Compares in place without bounds checks, so the caller must make sure that pos plus the token
// count stays within the text.
template <class Text>
bool matches_at(const Piece& p, const Text& text, std::size_t pos) {
  for (std::size_t k = 0; k < p.tokens.size(); ++k) {
    const WildcardToken& t = p.tokens[k];
    if (t.kind != Kind::AnyOne && t.ch != text[pos + k]) return false;
  }
  return true;
}

// The leftmost start of the piece inside text[from, limit), or kNoPlace
// (shift-and: bit k of the state says tokens 0..k match the text just read).
template <class Text>
std::size_t find_piece(const Piece& p, const Text& text, std::size_t from, std::size_t limit) {
  const std::size_t m = p.tokens.size();
  // An empty piece, as between two adjacent stars, matches where the search starts and uses no
  // text.
  if (m == 0) return from;
  // The first test keeps the unsigned subtraction in the second from wrapping.
  if (limit < from || limit - from < m) return kNoPlace;
  const std::size_t top_word = (m - 1) / kWordBits;
  const std::uint64_t top_bit = std::uint64_t{1} << ((m - 1) % kWordBits);
  if (p.words == 1) {
    std::uint64_t state = 0;
    for (std::size_t i = from; i < limit; ++i) {
      // The shift extends each partial match by one token, the 1 lets a new match start here, and
      // the mask drops those that do not accept the character. For "ab" in "xab" the state goes 0,
      // 01, 10; the top bit is set at i = 2, so the start is 2 + 1 - 2 = 1.
      state = ((state << 1) | 1) & mask_of(p, text[i])[0];
      if (state & top_bit) return i + 1 - m;
    }
    return kNoPlace;
  }
  std::vector<std::uint64_t> state(p.words, 0);
  for (std::size_t i = from; i < limit; ++i) {
    const std::uint64_t* mask = mask_of(p, text[i]);
    std::uint64_t carry = 1;
    for (std::size_t w = 0; w < p.words; ++w) {
      // The bit shifted out of this word must be read before the word is overwritten; it enters
      // the next word as its lowest bit, so pieces over 64 tokens work as one long state.
      const std::uint64_t next_carry = state[w] >> (kWordBits - 1);
      state[w] = ((state[w] << 1) | carry) & mask[w];
      carry = next_carry;
    }
    if (state[top_word] & top_bit) return i + 1 - m;
  }
  return kNoPlace;
}

}  // namespace

// A tilde makes the next character literal, so "a~*b?" becomes a, a literal star, b and AnyOne. A
// tilde at the end has nothing to escape and is dropped.
std::vector<WildcardToken> wildcard_tokens(std::string_view pattern) {
  std::vector<WildcardToken> tokens;
  for (std::size_t pos = 0; pos < pattern.size();) {
    const char32_t cp = core::decode_utf8(pattern, pos);
    if (cp == U'~') {
      if (pos >= pattern.size()) break;
      tokens.push_back({Kind::Char, core::decode_utf8(pattern, pos)});
    } else if (cp == U'*') {
      tokens.push_back({Kind::AnyRun, 0});
    } else if (cp == U'?') {
      tokens.push_back({Kind::AnyOne, 0});
    } else {
      tokens.push_back({Kind::Char, cp});
    }
  }
  return tokens;
}

// Cuts the tokens at each star, so n stars give n + 1 pieces, empty ones included: "*a*" becomes
// an empty piece, "a" and an empty piece. There is at least one piece even for an empty pattern,
// which run relies on.
WildcardProgram::WildcardProgram(const std::vector<WildcardToken>& tokens) {
  std::vector<WildcardToken> current;
  for (const WildcardToken& t : tokens) {
    if (t.kind == Kind::AnyRun) {
      has_star_ = true;
      pieces_.push_back(make_piece(std::move(current)));
      // A moved-from vector has an unspecified content, so it is cleared before reuse.
      current.clear();
    } else {
      current.push_back(t);
    }
  }
  pieces_.push_back(make_piece(std::move(current)));
}

bool WildcardProgram::matches(std::u32string_view text) const { return run(text); }

// ASCII text is matched byte by byte without decoding. Otherwise scratch is overwritten with the
// code points; a caller that passes the same string again reuses its storage.
bool WildcardProgram::matches_utf8(std::string_view text, std::u32string& scratch) const {
  if (core::is_ascii(text)) return run(AsciiText{text});
  decode_into(scratch, text);
  return run(std::u32string_view(scratch));
}

// Compares by code point, so AnyOne stands for one code point whatever its length in bytes.
template <class Text>
bool WildcardProgram::run(const Text& text) const {
  const Piece& first = pieces_.front();
  const std::size_t n = text.size();
  if (!has_star_) return n == first.tokens.size() && matches_at(first, text, 0);
  // Stars in between: the first piece is anchored at the start, the last at
  // the end, and each middle piece taken at its leftmost place leaves the
  // most room for the rest.
  const Piece& last = pieces_.back();
  // Keeps the two anchored pieces from sharing characters: "a*a" must not match "a", where 1 + 1
  // exceeds 1. It also keeps limit from wrapping and both matches_at calls within the text.
  if (first.tokens.size() + last.tokens.size() > n) return false;
  const std::size_t limit = n - last.tokens.size();
  if (!matches_at(first, text, 0) || !matches_at(last, text, limit)) return false;
  std::size_t cursor = first.tokens.size();
  // Middle pieces are searched in order between the anchored ends, each starting after the one
  // before it.
  for (std::size_t i = 1; i + 1 < pieces_.size(); ++i) {
    const std::size_t at = find_piece(pieces_[i], text, cursor, limit);
    if (at == kNoPlace) return false;
    cursor = at + pieces_[i].tokens.size();
  }
  return true;
}

// Compiles the pattern on each call; for many texts a TextMatcher does that work once.
bool wildcard_match(std::string_view text, std::string_view pattern) {
  std::u32string points;
  return WildcardProgram(wildcard_tokens(pattern)).matches_utf8(text, points);
}

// Long needles get a failure table: fail_[i] is the length of the longest proper prefix of the
// first i bytes that also ends them. For a needle starting "abab" the entries begin 0, 0, 0, 1, 2.
// The table lets find avoid stepping back in the text.
PlainSearcher::PlainSearcher(std::string needle) : needle_(std::move(needle)) {
  if (needle_.size() <= kShortNeedle) return;
  fail_.assign(needle_.size() + 1, 0);
  std::size_t k = 0;
  for (std::size_t i = 1; i < needle_.size(); ++i) {
    while (k > 0 && needle_[i] != needle_[k]) k = fail_[k];
    if (needle_[i] == needle_[k]) ++k;
    fail_[i + 1] = k;
  }
}

std::size_t PlainSearcher::find(std::string_view text, std::size_t from) const {
  // An empty table marks a short needle, which the constructor left to the library search.
  if (fail_.empty()) return text.find(needle_, from);
  std::size_t k = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    while (k > 0 && text[i] != needle_[k]) k = fail_[k];
    if (text[i] == needle_[k]) ++k;
    // Returns at the first full match, so k stays below the needle's size when needle_[k] is read.
    // The start is i + 1 - k, counted from the beginning of the text and not from `from`.
    if (k == needle_.size()) return i + 1 - k;
  }
  return std::string_view::npos;
}

// The output is cleared first, so text must not be a view into it. The ASCII path keeps the
// length; the other goes character by character, as a full lower case can take more bytes.
void lower_full_into(std::string& out, std::string_view text) {
  out.clear();
  if (core::is_ascii(text)) {
    out.resize(text.size());
    std::transform(text.begin(), text.end(), out.begin(), core::ascii_lower);
    return;
  }
  for (std::size_t pos = 0; pos < text.size();) core::append_lower_full(out, core::decode_utf8(text, pos));
}

TextMatcher::TextMatcher(std::string_view pattern, bool match_case, bool whole_cell)
    : match_case_(match_case), whole_cell_(whole_cell), wildcard_(has_wildcard(pattern)) {
  // The pattern is lowered here once and the texts in matches, so both sides are compared in the
  // same case.
  std::string folded = match_case ? std::string(pattern) : core::to_lower_full(pattern);
  if (wildcard_) {
    std::vector<WildcardToken> tokens = wildcard_tokens(folded);
    if (!whole_cell) {
      // Stars on both sides turn the anchored whole-text match into a search for the pattern
      // anywhere in the cell.
      tokens.insert(tokens.begin(), WildcardToken{Kind::AnyRun, 0});
      tokens.push_back(WildcardToken{Kind::AnyRun, 0});
    }
    program_ = WildcardProgram(tokens);
  }
  plain_ = PlainSearcher(std::move(folded));
}

// Not const, because it writes the buffers lowered_ and points_ to reuse their storage between
// calls. One matcher must therefore not be used by two threads at once.
bool TextMatcher::matches(std::string_view text) {
  std::string_view folded = text;
  if (!match_case_) {
    lower_full_into(lowered_, text);
    folded = lowered_;
  }
  if (wildcard_) return program_.matches_utf8(folded, points_);
  if (whole_cell_) return folded == plain_.needle();
  // An empty pattern is found at position 0, so without whole_cell it matches each text.
  return plain_.find(folded) != std::string_view::npos;
}

bool text_matches(std::string_view text, std::string_view pattern, bool match_case, bool whole_cell) {
  return TextMatcher(pattern, match_case, whole_cell).matches(text);
}

std::string replace_exact(std::string_view text, std::string_view search, std::string_view replacement) {
  // An empty search would be found again at the same place and the loop below would not end.
  if (search.empty()) return std::string(text);
  const PlainSearcher searcher{std::string(search)};
  std::string out;
  std::size_t copied = 0;
  // Searching goes on in the original text after the match, so occurrences do not overlap and a
  // replacement is not searched again: "aa" to "b" turns "aaa" into "ba".
  for (std::size_t at = searcher.find(text); at != std::string_view::npos; at = searcher.find(text, copied)) {
    out.append(text.substr(copied, at - copied));
    out.append(replacement);
    copied = at + search.size();
  }
  out.append(text.substr(copied));
  return out;
}

// Searches a lowered copy but cuts from the original text, so the parts between matches keep their
// case. The two tables translate positions, since lowering can change byte lengths.
std::string replace_ignore_case(std::string_view text, std::string_view search, std::string_view replacement) {
  std::string lowered_search = core::to_lower_full(search);
  if (lowered_search.empty()) return replace_exact(text, search, replacement);
  // Where each character of the text starts, in the text and in its lower case.
  std::string lowered;
  // Both tables have one entry per character and share its index. For "İx" the lower case of the
  // first character takes three bytes instead of two, so the starts are 0, 3 in the lower case and
  // 0, 2 in the text.
  std::vector<std::size_t> lower_start;
  std::vector<std::size_t> text_start;
  for (std::size_t pos = 0; pos < text.size();) {
    lower_start.push_back(lowered.size());
    text_start.push_back(pos);
    core::append_lower_full(lowered, core::decode_utf8(text, pos));
  }
  // The end positions close both tables, so last + 1 is valid below even for the final character.
  lower_start.push_back(lowered.size());
  text_start.push_back(text.size());
  // The character whose lower case holds the byte.
  const auto char_at = [&](std::size_t byte) {
    // Finds the first start beyond the byte and steps back one: with starts 0, 3, 4, byte 2
    // belongs to character 0.
    return static_cast<std::size_t>(std::upper_bound(lower_start.begin(), lower_start.end(), byte) -
                                    lower_start.begin()) -
           1;
  };

  const PlainSearcher searcher{std::move(lowered_search)};
  const std::size_t length = searcher.needle().size();
  std::string out;
  std::size_t copied = 0;
  for (std::size_t at = searcher.find(lowered); at != std::string::npos;) {
    const std::size_t first = char_at(at);
    // The last byte of the match is looked up, not the one after it. If a match begins or ends
    // inside a character's lower case, the whole character is replaced, as it cannot be split in
    // the text.
    const std::size_t last = char_at(at + length - 1);
    out.append(text.substr(copied, text_start[first] - copied));
    out.append(replacement);
    copied = text_start[last + 1];
    // Resumes at the next whole character, not at the end of the match, so a character already
    // replaced is not matched again and copied does not run ahead of the next cut.
    at = searcher.find(lowered, lower_start[last + 1]);
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace tabloom::engine

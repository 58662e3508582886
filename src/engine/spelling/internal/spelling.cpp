// The word list, the known-word test, suggestions, related words and the
// splitting of cell text into words.
#include "engine/spelling/internal/spelling.h"

#include <algorithm>
#include <array>
#include <fstream>

#include "core/unicode.h"
#include "engine/engine.h"

namespace tabloom::engine {

namespace {

// Checks spelling against a sorted, lower-case word list. words_to_check cuts text into pieces,
// is_known_word looks a word up directly and then by its stem, and spelling_suggestions keeps
// those results of spelling_edits that the list holds. thesaurus_words uses the same sort order to
// find neighbours by prefix. The overloads without a list argument go through system_word_list,
// which looks first at this thread-local pointer and then at a list shared by the whole process.
thread_local std::shared_ptr<const WordList> t_word_list_override;

// Well-formed UTF-8 (a decoded U+FFFD must have been written as such).
bool is_utf8(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    if (core::decode_utf8(text, pos) == U'\uFFFD' && text.substr(start, 3) != "\xEF\xBF\xBD") return false;
  }
  return true;
}

// The code points of the text, each as its UTF-8 bytes.
std::vector<std::string> characters(std::string_view text) {
  std::vector<std::string> out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t start = pos;
    core::decode_utf8(text, pos);
    out.emplace_back(text.substr(start, pos - start));
  }
  return out;
}

std::size_t char_count(std::string_view text) {
  std::size_t n = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    core::decode_utf8(text, pos);
    ++n;
  }
  return n;
}

// The first character changes when lower-cased: a capital letter.
bool begins_with_capital(std::string_view word) {
  if (word.empty()) return false;
  std::size_t pos = 0;
  const char32_t cp = core::decode_utf8(word, pos);
  std::string lower;
  // Full case mapping may turn one code point into several, so the result is a string and is
  // compared with the original bytes.
  core::append_lower_full(lower, cp);
  return lower != word.substr(0, pos);
}

std::string capitalised(std::string_view word) {
  if (word.empty()) return {};
  std::size_t pos = 0;
  const char32_t cp = core::decode_utf8(word, pos);
  std::string out;
  core::append_upper_full(out, cp);
  out.append(word.substr(pos));
  return out;
}

}  // namespace

WordList WordList::from_text(std::string_view text, std::size_t max_lines) {
  WordList list;
  std::size_t lines = 0;
  std::size_t start = 0;
  while (start < text.size() && lines < max_lines) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    ++lines;
    const std::string_view word = core::trim_white_space(text.substr(start, end - start));
    if (!word.empty()) list.words_.push_back(core::to_lower_full(word));
    // At the last line this steps past the end of the text and stops the loop; a final newline
    // therefore adds no extra line to the count.
    start = end + 1;
  }
  // Both lookups are binary searches and need this order, and unique removes only equal
  // neighbours, so the sort has to come first.
  std::sort(list.words_.begin(), list.words_.end());
  list.words_.erase(std::unique(list.words_.begin(), list.words_.end()), list.words_.end());
  return list;
}

WordList WordList::from_first_readable(std::span<const std::string> paths, std::size_t max_lines) {
  for (const std::string& path : paths) {
    std::ifstream in(path, std::ios::binary);
    if (!in) continue;
    std::string text;
    std::string line;
    std::size_t lines = 0;
    bool readable = true;
    // The limit is tested before reading, so bytes past the last permitted line are neither read
    // as lines nor checked for UTF-8.
    while (lines < max_lines && std::getline(in, line)) {
      ++lines;
      if (!is_utf8(line)) {
        readable = false;
        break;
      }
      text += line;
      text += '\n';
    }
    // A malformed line or a read error drops the whole file, including the lines already gathered,
    // and the next path is tried. A file that opens but is empty still ends the search with an
    // empty list.
    if (!readable || in.bad()) continue;
    return from_text(text, max_lines);
  }
  return WordList();
}

bool WordList::contains(std::string_view word) const {
  return std::binary_search(words_.begin(), words_.end(), word, std::less<>());
}

std::span<const std::string> WordList::with_prefix(std::string_view prefix) const {
  // In byte order all words sharing a prefix stand together, starting at the first word not less
  // than the prefix. An empty prefix gives the whole list.
  const auto first = std::lower_bound(words_.begin(), words_.end(), prefix, std::less<>());
  auto last = first;
  while (last != words_.end() && std::string_view(*last).substr(0, prefix.size()) == prefix) ++last;
  return std::span<const std::string>(first, last);
}

std::span<const std::string> system_word_files() {
  static const std::array<std::string, 3> kFiles = {
      "/usr/share/dict/words", "/usr/share/dict/american-english", "/usr/share/dict/british-english"};
  return kFiles;
}

const WordList& system_word_list() {
  // Tested before the static below, so a thread with an override does not cause the word files to
  // be read. The reference returned here points into the override's list and must not outlive it.
  if (t_word_list_override) return *t_word_list_override;
  static const WordList list = WordList::from_first_readable(system_word_files());
  return list;
}

ScopedWordListOverride::ScopedWordListOverride(WordList words)
    : words_(std::make_shared<const WordList>(std::move(words))), previous_(t_word_list_override) {
  // The earlier pointer was already saved in the initialiser list, so overrides nest, provided
  // they end in reverse order of creation.
  t_word_list_override = words_;
}

ScopedWordListOverride::~ScopedWordListOverride() { t_word_list_override = previous_; }

bool is_known_word(const Engine& engine, std::string_view word) {
  return is_known_word(system_word_list(), engine.prefs.user_dictionary, word);
}

bool is_known_word(const WordList& list, std::span<const std::string> user_dictionary,
                   std::string_view word) {
  const std::string w = core::to_lower_full(word);
  if (list.contains(w)) return true;
  // User entries are matched against the whole word only; the stems tried below are looked up in
  // the list alone.
  for (const std::string& entry : user_dictionary) {
    if (core::equals_ascii_ci(entry, word)) return true;
  }
  for (std::string_view suffix : {"s", "es", "ed", "ing", "ly", "er", "ers", "'s"}) {
    if (!w.ends_with(suffix)) continue;
    const std::string stem = w.substr(0, w.size() - suffix.size());
    // Short stems would let too much through. For "making", the suffix "ing" leaves "mak", which
    // is just long enough, and "make" is then found by adding the "e".
    if (stem.size() < 3) continue;
    if (list.contains(stem) || list.contains(stem + "e")) return true;
  }
  // "tries" becomes "tr" plus "y", giving "try"; the three-byte minimum does not apply here.
  return w.ends_with("ies") && list.contains(w.substr(0, w.size() - 3) + "y");
}

std::vector<std::string> spelling_edits(std::string_view word) {
  const std::vector<std::string> chars = characters(word);
  const std::size_t n = chars.size();
  if (n > kMaxEditedWordChars) return {};
  auto join = [&](std::size_t from, std::size_t to) {
    std::string out;
    for (std::size_t i = from; i < to; ++i) out += chars[i];
    return out;
  };
  std::vector<std::string> edits;
  // For n characters there are n deletions, n - 1 exchanges, 26n replacements and 26(n + 1)
  // insertions, so a three-letter word gives 187 edits.
  edits.reserve(54 * n + 25);
  // The loop includes n itself so that a letter can also be added after the last character.
  for (std::size_t i = 0; i <= n; ++i) {
    const std::string head = join(0, i);
    if (i < n) edits.push_back(head + join(i + 1, n));
    if (i + 1 < n) edits.push_back(head + chars[i + 1] + chars[i] + join(i + 2, n));
    if (i < n) {
      const std::string tail = join(i + 1, n);
      for (char c = 'a'; c <= 'z'; ++c) edits.push_back(head + c + tail);
    }
    const std::string rest = join(i, n);
    for (char c = 'a'; c <= 'z'; ++c) edits.push_back(head + c + rest);
  }
  return edits;
}

std::vector<std::string> spelling_suggestions(std::string_view word) {
  return spelling_suggestions(system_word_list(), word);
}

std::vector<std::string> spelling_suggestions(const WordList& list, std::string_view word) {
  std::vector<std::string> found;
  for (std::string& edit : spelling_edits(core::to_lower_full(word))) {
    if (list.contains(edit)) found.push_back(std::move(edit));
  }
  // Different edits can give the same word: dropping either "l" of "hello" gives "helo". Repeats
  // must go before the cut, or they would use up places.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  if (found.size() > kMaxSuggestions) found.resize(kMaxSuggestions);
  if (begins_with_capital(word)) {
    for (std::string& s : found) s = capitalised(s);
  }
  return found;
}

std::vector<std::string> thesaurus_words(const WordList& list, std::string_view word) {
  const std::string w = core::to_lower_full(word);
  // This counts bytes while the stem below counts characters, so "éa" passes with three bytes but
  // two characters, and k is then held to 2.
  if (w.size() < 3) return {};
  const std::vector<std::string> chars = characters(w);
  // The larger of 3 and n - 2, never past the word's end.
  const std::size_t k = std::min(chars.size(), chars.size() > 5 ? chars.size() - 2 : std::size_t{3});
  std::string stem;
  for (std::size_t i = 0; i < k; ++i) stem += chars[i];
  std::vector<std::string> out;
  for (const std::string& candidate : list.with_prefix(stem)) {
    if (candidate == w || candidate.size() > w.size() + 4) continue;
    out.push_back(candidate);
    if (out.size() == kMaxThesaurusWords) break;
  }
  return out;
}

std::vector<std::string> words_to_check(std::string_view text) {
  std::vector<std::string> words;
  auto finish = [&words](std::string_view piece) {
    while (!piece.empty() && piece.front() == '\'') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == '\'') piece.remove_suffix(1);
    // The length test also stops an empty piece, for which the all-capitals test would be true.
    if (char_count(piece) < 2 || !core::is_ascii(piece)) return;
    if (std::all_of(piece.begin(), piece.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) return;
    words.emplace_back(piece);
  };
  std::size_t start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    const char32_t cp = core::decode_utf8(text, pos);
    // Leaving start alone lets the current piece grow; any other character, such as a digit, ends
    // it, so "abc1def" gives "abc" and "def".
    if (cp == U'\'' || core::is_alphabetic(cp)) continue;
    finish(text.substr(start, at - start));
    start = pos;
  }
  // The last piece has no separator after it. When the text ends in one, start equals the size and
  // the piece is empty.
  finish(text.substr(start));
  return words;
}

}  // namespace tabloom::engine

// Spelling support: the system word list (read once per process from the
// first readable word file), the known-word test with its suffix rules and
// the user dictionary, single-edit suggestions, the related words of the
// thesaurus, and how a cell's text is split into the words checked.
#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tabloom::engine {

class Engine;

inline constexpr std::size_t kMaxWordListLines = 2'000'000;
inline constexpr std::size_t kMaxSuggestions = 6;
inline constexpr std::size_t kMaxEditedWordChars = 64;
inline constexpr std::size_t kMaxThesaurusWords = 20;

// Lower-case words, sorted in byte order without repeats.
class WordList {
 public:
  WordList() = default;
  // Each line trimmed of white space and lower-cased; empty lines and lines
  // past `max_lines` are left out.
  static WordList from_text(std::string_view text, std::size_t max_lines = kMaxWordListLines);
  // The first of the files that can be read as UTF-8 text; empty when none can.
  static WordList from_first_readable(std::span<const std::string> paths,
                                      std::size_t max_lines = kMaxWordListLines);

  bool empty() const { return words_.empty(); }
  std::size_t size() const { return words_.size(); }
  bool contains(std::string_view word) const;
  // The words beginning with the prefix, in byte order.
  std::span<const std::string> with_prefix(std::string_view prefix) const;

 private:
  std::vector<std::string> words_;
};

// The word files tried, in order.
std::span<const std::string> system_word_files();
// The system word list: built on first use (concurrent first uses wait for
// one build) and kept for the life of the process; a test override on this
// thread takes its place.
const WordList& system_word_list();

// While one lives on this thread, system_word_list gives its words instead
// of the machine's (tests must not depend on the machine's word file).
class ScopedWordListOverride {
 public:
  explicit ScopedWordListOverride(WordList words);
  ~ScopedWordListOverride();
  ScopedWordListOverride(const ScopedWordListOverride&) = delete;
  ScopedWordListOverride& operator=(const ScopedWordListOverride&) = delete;

 private:
  std::shared_ptr<const WordList> words_;
  std::shared_ptr<const WordList> previous_;
};

// The word is in the word list or (ignoring ASCII case) the user
// dictionary, or is a known word with one of the suffixes s, es, ed, ing,
// ly, er, ers, 's (a stem of 3 bytes at least, also with an "e" added), or
// ends in "ies" after a known word ending in "y".
bool is_known_word(const Engine& engine, std::string_view word);
bool is_known_word(const WordList& list, std::span<const std::string> user_dictionary, std::string_view word);
// Every deletion, exchange of neighbours, replacement by a to z (the
// unchanged word included) and insertion of a to z, position by position;
// duplicates kept; none for a word of more than 64 characters.
std::vector<std::string> spelling_edits(std::string_view word);
// The edits of the lower-cased word that the list holds, in byte order
// without repeats, at most 6, capitalised when the word begins with a
// capital letter.
std::vector<std::string> spelling_suggestions(std::string_view word);
std::vector<std::string> spelling_suggestions(const WordList& list, std::string_view word);
// Words of the list sharing the word's stem (its first max(3, n - 2)
// characters), other than the word, at most 4 bytes longer, in byte order,
// at most 20; none for a word shorter than 3 bytes.
std::vector<std::string> thesaurus_words(const WordList& list, std::string_view word);

// The words of a cell text worth checking: split at every character that is
// neither alphabetic nor an apostrophe, apostrophes trimmed from both ends;
// pieces shorter than 2 characters, all in capitals, or holding a non-ASCII
// character are left out.
std::vector<std::string> words_to_check(std::string_view text);

}  // namespace tabloom::engine

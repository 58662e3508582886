// The spelling word rules: reading a word list, the known-word test with
// its suffix rules and the user dictionary, single edits, suggestions,
// related words and the splitting of cell text; plus one look at the
// machine's own word file when there is one.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/spelling/internal/spelling.h"

namespace tabloom::engine {
namespace spelling_words_test {
namespace {

using Words = std::vector<std::string>;

WordList list_of(std::string_view text) { return WordList::from_text(text); }

TEST(SpellingWordList, LinesAreTrimmedLowerCasedAndCapped) {
  const WordList list = list_of("  Apple \r\nbanana\n\n\tCHERRY\nÉclair\nbanana\n");
  EXPECT_EQ(list.size(), 4u);
  for (std::string_view w : {"apple", "banana", "cherry", "éclair"}) EXPECT_TRUE(list.contains(w)) << w;
  EXPECT_FALSE(list.contains("Apple"));
  EXPECT_FALSE(list.contains(""));
  // Only the first lines are taken, empty ones counted.
  const WordList capped = WordList::from_text("one\n\ntwo\nthree\n", 3);
  EXPECT_TRUE(capped.contains("two"));
  EXPECT_FALSE(capped.contains("three"));
}

TEST(SpellingWordList, TheFirstReadableTextFileIsUsed) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "yxo_spelling_words_test";
  std::filesystem::create_directories(dir);
  const std::string missing = (dir / "missing").string();
  const std::string binary = (dir / "binary").string();
  const std::string good = (dir / "good").string();
  std::ofstream(binary, std::ios::binary) << "fine\n\xFF\xFE broken\n";
  std::ofstream(good, std::ios::binary) << "Zebra\n";
  const std::vector<std::string> paths = {missing, (dir).string(), binary, good};
  const WordList list = WordList::from_first_readable(paths);
  EXPECT_EQ(list.size(), 1u);
  EXPECT_TRUE(list.contains("zebra"));
  EXPECT_TRUE(WordList::from_first_readable(std::vector<std::string>{missing}).empty());
  std::filesystem::remove_all(dir);
}

TEST(SpellingWordList, TheSystemFileWhenPresent) {
  const std::vector<std::string> files(system_word_files().begin(), system_word_files().end());
  ASSERT_EQ(files.front(), "/usr/share/dict/words");
  const WordList list = WordList::from_first_readable(files);
  if (list.empty()) GTEST_SKIP() << "no word file on this machine";
  // Every English word list holds these.
  for (std::string_view w : {"the", "house", "walk"}) EXPECT_TRUE(list.contains(w)) << w;
  EXPECT_TRUE(is_known_word(list, {}, "Walking"));
  EXPECT_FALSE(is_known_word(list, {}, "qwzxv"));
}

TEST(SpellingKnownWords, SuffixRulesAndTheUserDictionary) {
  const WordList list = list_of("walk\nbake\ncity\nbus\nfly\nit\ndon't\n");
  const Words user = {"YXO", "Tabloom"};
  struct Case {
    std::string word;
    bool known;
  };
  const std::vector<Case> cases = {
      {"walk", true},   {"WALK", true},    {"walks", true},  {"walked", true}, {"walking", true},
      {"walker", true}, {"walkers", true}, {"walkly", true}, {"walk's", true}, {"baked", true},
      {"baker", true},  {"bakes", true},   {"cities", true}, {"flies", true},  {"buses", true},
      {"its", false},  // the stem "it" is shorter than 3 bytes
      {"yxo", true},    {"tabLOOM", true}, {"Don't", true},  {"walkz", false}, {"bakeing", true},
      {"citys", true},  {"runs", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_known_word(list, user, c.word), c.known) << c.word;
}

TEST(SpellingEdits, EveryKindOfEditInOrder) {
  const Words edits = spelling_edits("ab");
  ASSERT_EQ(edits.size(), 54u * 2 + 25);
  // Position 0: deletion, exchange, 26 replacements, 26 insertions.
  EXPECT_EQ(edits[0], "b");
  EXPECT_EQ(edits[1], "ba");
  EXPECT_EQ(edits[2], "ab");  // the first replacement, by "a", leaves the word as it was
  EXPECT_EQ(edits[3], "bb");
  EXPECT_EQ(edits[2 + 25], "zb");
  EXPECT_EQ(edits[28], "aab");  // first insertion before position 0
  // Position 1: deletion, no exchange, replacements, insertions; then the end.
  EXPECT_EQ(edits[54], "a");
  EXPECT_EQ(edits[55], "aa");
  EXPECT_EQ(edits.back(), "abz");
  EXPECT_EQ(spelling_edits("").size(), 26u);
  EXPECT_EQ(spelling_edits(std::string(64, 'x')).size(), 54u * 64 + 25);
  EXPECT_TRUE(spelling_edits(std::string(65, 'x')).empty());
  // Characters, not bytes: deleting the one character of "é" leaves nothing.
  EXPECT_EQ(spelling_edits("é").front(), "");
}

TEST(SpellingSuggestions, SortedUniqueCappedAndCapitalised) {
  const WordList list = list_of("the\nten\ntea\ntee\ntech\nteeth\ntel\nteh\n");
  // "teh" itself is in the list (the unchanged word is one of its edits).
  EXPECT_EQ(spelling_suggestions(list, "teh"), (Words{"tea", "tech", "tee", "teh", "tel", "ten"}));
  EXPECT_EQ(spelling_suggestions(list, "Teh"), (Words{"Tea", "Tech", "Tee", "Teh", "Tel", "Ten"}));
  EXPECT_EQ(spelling_suggestions(list, "TEHH"), (Words{"Tech", "Teh"}));
  EXPECT_EQ(spelling_suggestions(list, "zzzzz"), Words{});
}

TEST(SpellingThesaurus, WordsSharingTheStem) {
  const WordList list =
      list_of("run\nrunner\nrunning\nrunnings\nrunningmates\nrunnier\nrunniest\nrunnily\nrunny\nrung\nab\n");
  // "running": stem "runni"; "runniest" is 1 byte longer, kept; the word itself is not.
  EXPECT_EQ(thesaurus_words(list, "running"), (Words{"runnier", "runniest", "runnily", "runnings"}));
  // "Runny": five characters, so the stem is "run"; longer than 9 bytes is left out.
  EXPECT_EQ(thesaurus_words(list, "Runny"),
            (Words{"run", "rung", "runner", "runnier", "runniest", "runnily", "running", "runnings"}));
  EXPECT_EQ(thesaurus_words(list, "ab"), Words{});
  EXPECT_EQ(thesaurus_words(list, ""), Words{});
  EXPECT_EQ(thesaurus_words(WordList(), "running"), Words{});
  // At most 20, in byte order.
  std::string many;
  for (int i = 0; i < 30; ++i)
    many += "abc" + std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i) + "\n";
  const Words capped = thesaurus_words(list_of(many), "abcd");
  ASSERT_EQ(capped.size(), 20u);
  EXPECT_TRUE(std::is_sorted(capped.begin(), capped.end()));
}

TEST(SpellingSplit, WordsOfACellText) {
  struct Case {
    std::string text;
    Words words;
  };
  const std::vector<Case> cases = {
      {"Teh quick, brwn fox!", {"Teh", "quick", "brwn", "fox"}},
      {"NASA and I", {"and"}},
      {"a naïve café", {}},
      {"don't 'quoted' ''x''", {"don't", "quoted"}},
      {"x2y 123 ab_cd", {"ab", "cd"}},
      {"O'NEIL", {"O'NEIL"}},  // the apostrophe is not a capital letter
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(words_to_check(c.text), c.words) << c.text;
}

}  // namespace
}  // namespace spelling_words_test
}  // namespace tabloom::engine

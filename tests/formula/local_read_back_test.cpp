// Local formula text read into the canonical tree: whatever
// parse_local_formula accepts is stored as canonical text, which must parse
// again to the same tree; and a tree shown in a language reads back there as
// itself or is refused. Checked on inputs found by fuzzing and over texts from
// a small deterministic generator in each of the four languages.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "formula/language.h"
#include "formula/parser.h"
#include "formula/printer.h"
#include "formula/translate.h"

namespace tabloom::formula {
namespace local_read_back_test {
namespace {

using L = FormulaLanguage;

const char* language_name(L lang) {
  switch (lang) {
    case L::English:
      return "English";
    case L::Spanish:
      return "Spanish";
    case L::German:
      return "German";
    case L::Ukrainian:
      return "Ukrainian";
  }
  return "?";
}

// When the local text is accepted, its canonical text (what a cell stores)
// parses to the same tree and prints the same again. Returns whether it was
// accepted.
bool check_stored_form(const std::string& local, L lang, WorkbookNameTest names) {
  auto tree = parse_local_formula(local, lang, names);
  if (!tree) {
    EXPECT_FALSE(tree.error().message.empty()) << local;
    EXPECT_LE(tree.error().position, local.size()) << local;
    return false;
  }
  const std::string stored = print_formula(tree.value());
  auto again = parse_formula(stored);
  EXPECT_TRUE(again.ok()) << language_name(lang) << " " << local << " stored as " << stored << ": "
                          << (again ? "" : again.error().message);
  if (!again) return true;
  EXPECT_TRUE(again.value() == tree.value()) << language_name(lang) << " " << local << " stored as " << stored
                                             << " reads as " << print_formula(again.value());
  EXPECT_EQ(print_formula(again.value()), stored) << language_name(lang) << " " << local;
  return true;
}

// A tree shown in the language either reads back there as itself or is
// refused with a message. Returns whether it was shown.
bool check_shown_form(const Expr& tree, L lang, WorkbookNameTest names) {
  auto shown = print_local_formula(tree, lang, names);
  if (!shown) {
    EXPECT_FALSE(shown.error().message.empty());
    return false;
  }
  auto back = parse_local_formula(shown.value(), lang, names);
  EXPECT_TRUE(back.ok()) << language_name(lang) << " " << print_formula(tree) << " shown as " << shown.value()
                         << ": " << (back ? "" : back.error().message);
  if (back) {
    EXPECT_TRUE(back.value() == tree) << language_name(lang) << " " << print_formula(tree) << " shown as "
                                      << shown.value() << " reads back as " << print_formula(back.value());
  }
  return true;
}

auto no_names = [](std::string_view) { return false; };

// Inputs found by fuzzing, as the fuzzer gave them: the first byte names the
// language (its value modulo 4), the rest is the local text. A point before
// digits is no decimal mark in these languages and the comma alone no
// argument separator: each is refused with a parse error.
TEST(LocalReadBack, FoundInputs) {
  struct Case {
    std::string bytes;
    L lang;
  };
  const Case cases[] = {
      {"B.1c", L::German},
      {"C.1c", L::Ukrainian},
      {"AN>.41z", L::Spanish},
      {std::string("\x01=SI(,)"), L::Spanish},
  };
  for (const Case& c : cases) {
    const L lang = static_cast<L>(static_cast<unsigned char>(c.bytes[0]) % 4);
    ASSERT_EQ(lang, c.lang) << c.bytes;
    const std::string text = c.bytes.substr(1);
    auto tree = parse_local_formula(text, lang);
    EXPECT_FALSE(tree.ok()) << text << " reads as " << print_formula(tree.value());
    check_stored_form(text, lang, no_names);
  }
  EXPECT_EQ(parse_local_formula(".1c", L::German).error().message, "unexpected `.1c`");
  EXPECT_EQ(parse_local_formula("=SI(,)", L::Spanish).error().message, "unexpected character `,`");
}

// A name that no workbook defines but that the language reads as a function
// or a boolean word would show as text that reads back as something else.
TEST(LocalReadBack, NamesTakenByTheLanguageAreNotShown) {
  struct Case {
    const char* canonical;
    L lang;
    const char* message;  // empty: shown and read back
  };
  const Case cases[] = {
      {"SI(,)", L::Spanish, "SI cannot be shown in the selected formula language, where it reads as IF"},
      {"1+si(1)", L::Spanish, "SI cannot be shown in the selected formula language, where it reads as IF"},
      {"SUMME(1)", L::German,
       "SUMME cannot be shown in the selected formula language, where it reads as SUM"},
      {"WAHR+1", L::German, "WAHR cannot be shown in the selected formula language, where it reads as TRUE"},
      {"BYROW(A1:B2,SUMA)", L::Spanish,
       "SUMA cannot be shown in the selected formula language, where it reads as SUM"},
      // Where the language reads the word as it stands, it shows.
      {"SI(,)", L::German, ""},
      {"SI(,)", L::Ukrainian, ""},
      {"WAHR+1", L::Spanish, ""},
      {"WAHR A1", L::German, ""},  // beside an intersection a word stays a name
      {"LET(SI,LAMBDA(x,x),SI(1))", L::Spanish, ""},
      {"LET(WAHR,1,WAHR+1)", L::German, ""},
      {"BYROW(A1:B2,LAMBDA(SUMA,SUMA))", L::Spanish, ""},
      {"FIXED(1)+DECIMAL(\"1\",2)", L::Spanish, ""},
  };
  for (const Case& c : cases) {
    auto tree = parse_formula(c.canonical);
    ASSERT_TRUE(tree.ok()) << c.canonical;
    auto shown = print_local_formula(tree.value(), c.lang);
    if (std::string(c.message).empty()) {
      ASSERT_TRUE(shown.ok()) << c.canonical << ": " << shown.error().message;
      check_shown_form(tree.value(), c.lang, no_names);
    } else {
      ASSERT_FALSE(shown.ok()) << c.canonical << " shown as " << shown.value();
      EXPECT_EQ(shown.error().message, c.message);
      EXPECT_EQ(shown.error().position, 0u);
    }
  }
  // A workbook name of that spelling reads back as the name it is.
  auto defines_si = [](std::string_view name) { return names_equal_ignore_case(name, "SI"); };
  const Expr si = parse_formula("SI(1)").value();
  EXPECT_EQ(print_local_formula(si, L::Spanish, defines_si).value(), "SI(1)");
  check_shown_form(si, L::Spanish, defines_si);
}

// Formula texts as a user of the language might type them, right and wrong:
// local and English function names, local and foreign decimal marks, points
// inside and at the ends of names, boolean words, error literals, array
// constants with the language's column separator, LET and LAMBDA names.
class LocalTextGenerator {
 public:
  LocalTextGenerator(L lang, std::uint64_t seed) : lang_(lang), rng_(seed) {
    for (const FunctionNamePair& row : function_name_table(lang)) {
      local_functions_.emplace_back(row.local);
      english_functions_.emplace_back(row.english);
    }
    for (const char* name : {"SUM", "IF", "AVERAGE", "MAX", "ROUND", "LEN", "NOW", "IFERROR", "LOG10"}) {
      english_functions_.emplace_back(name);
    }
  }

  std::string formula() { return (chance(70) ? "=" : "") + expr(0); }

 private:
  std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool chance(int percent) { return static_cast<int>(pick(100)) < percent; }
  const std::string& pick_of(const std::vector<std::string>& options) {
    return options[pick(options.size())];
  }

  std::string sep() const { return std::string(1, argument_separator(lang_)); }
  std::string col_sep() const { return std::string(1, array_column_separator(lang_)); }
  std::string mark() const { return std::string(1, decimal_separator_for(lang_)); }

  std::string digits() {
    std::string out;
    for (std::size_t n = 1 + pick(3); n > 0; --n) out.push_back(static_cast<char>('0' + pick(10)));
    return out;
  }

  std::string number() {
    switch (pick(9)) {
      case 0:
        return digits();
      case 1:
        return digits() + mark() + digits();
      case 2:
        return mark() + digits();
      case 3:
        return digits() + mark() + digits() + (chance(50) ? "E" : "e-") + digits();
      case 4:
        return digits() + "." + digits();  // the English mark
      case 5:
        return "." + digits() + (chance(50) ? "" : "z");
      case 6:
        return digits() + ".";
      case 7:
        return digits() + mark();
      default:
        return digits() + "e";
    }
  }

  std::string function_name() {
    static const std::vector<std::string> odd = {
        "SI",  "SUMA",       "SUMME",       "WENN",      "DECIMAL",  "CONV.DECIMAL", "Año",  "F",    "A1",
        "x.y", "_xlfn.SUMA", "_xlws.SUMME", "_xludf.SI", "_xlfn.SI", "VERDADERO",    "WAHR", "TRUE", ".5x"};
    switch (pick(4)) {
      case 0:
        return local_functions_.empty() ? pick_of(odd) : pick_of(local_functions_);
      case 1:
        return pick_of(english_functions_);
      default:
        return pick_of(odd);
    }
  }

  std::string name() {
    static const std::vector<std::string> names = {
        "x",     "Total", "Año",       "a.b",         ".x",       "x.",     "a.1",       "_foo",
        "\\bar", "q?",    "Data.2024", "WAHR",        "wahr",     "FALSCH", "VERDADERO", "falso",
        "TRUE",  "false", "SUMME",     "SUMA",        "SI",       "IF",     "HOY",       "A1.",
        ".1c",   "x.1e5", "Straße",    "_xleta.WAHR", "_xleta.x", "R1C1"};
    return pick_of(names);
  }

  std::string leaf() {
    static const std::vector<std::string> refs = {
        "A1",     "$A$1",      "b$2",           "XFD1048576", "A1:B2",    "A:C",
        "3:5",    "Sheet1!A1", "'My Sheet'!B2", "Año!C3",     "'x;y'!A1", "A1.:B3",
        "A1:.B3", "A1#",       "Table1[Col]",   "[@Price]",   "S1:S3!D4", "'It''s'!A1"};
    static const std::vector<std::string> errors = {"#WERT!",     "#N/V",   "#BEZUG!", "#ZAHL!",
                                                    "#ÜBERLAUF!", "#N/A",   "#VALUE!", "#REF!",
                                                    "#DIV/0!",    "#NAME?", "#wert!",  "#NULL!"};
    static const std::vector<std::string> texts = {"\"a;b\"", "\"x,y\"", "\"\\\"", "\"\"", "\"é\"\"\""};
    switch (pick(6)) {
      case 0:
        return number();
      case 1:
        return pick_of(refs);
      case 2:
        return name();
      case 3:
        return pick_of(errors);
      case 4:
        return pick_of(texts);
      default:
        return array();
    }
  }

  std::string array() {
    static const std::vector<std::string> words = {"WAHR", "FALSCH", "VERDADERO", "falso",
                                                   "TRUE", "#N/V",   "\"a\""};
    std::string out = "{";
    const std::size_t rows = 1 + pick(2), cols = 1 + pick(3);
    for (std::size_t r = 0; r < rows; ++r) {
      if (r > 0) out += ";";
      for (std::size_t c = 0; c < cols; ++c) {
        if (c > 0) out += chance(85) ? col_sep() : ",";
        out += chance(60) ? number() : pick_of(words);
      }
    }
    return out + "}";
  }

  std::string args(std::size_t depth) {
    std::string out;
    for (std::size_t n = pick(4), i = 0; i < n; ++i) {
      if (i > 0) out += chance(90) ? sep() : ",";
      if (!chance(10)) out += expr(depth + 1);
    }
    return out;
  }

  std::string expr(std::size_t depth) {
    if (depth > 3) return leaf();
    switch (pick(12)) {
      case 0:
      case 1:
        return leaf();
      case 2: {
        static const std::vector<std::string> ops = {"+", "-",  "*",  "/", "^", "&",
                                                     "=", "<>", "<=", ">", ":", " "};
        return expr(depth + 1) + pick_of(ops) + expr(depth + 1);
      }
      case 3:
        return (chance(50) ? "-" : "@") + expr(depth + 1) + (chance(30) ? "%" : "");
      case 4:
        return "(" + expr(depth + 1) + (chance(20) ? sep() + expr(depth + 1) : "") + ")";
      case 5:
      case 6:
      case 7:
        return function_name() + "(" + args(depth) + ")";
      case 8: {
        const std::string bound = chance(50) ? name() : function_name();
        return "LET(" + bound + sep() + expr(depth + 1) + sep() + bound +
               (chance(50) ? "(" + args(depth) + ")" : "") + "+" + expr(depth + 1) + ")";
      }
      case 9: {
        const std::string param = chance(50) ? name() : function_name();
        return "LAMBDA(" + param + sep() + param + "+" + expr(depth + 1) + ")(" + expr(depth + 1) + ")";
      }
      case 10: {
        static const std::vector<std::string> takers = {"BYROW", "MAP",       "REDUCE",
                                                        "SCAN",  "MAKEARRAY", "BYCOL"};
        return pick_of(takers) + "(A1:B2" + sep() + (chance(50) ? "0" + sep() : "") +
               (chance(50) ? function_name() : name()) + ")";
      }
      default: {
        static const std::vector<std::string> joins = {".:", ":.", "#", "%", ""};
        return leaf() + pick_of(joins) + (chance(50) ? leaf() : "");
      }
    }
  }

  L lang_;
  std::mt19937_64 rng_;
  std::vector<std::string> local_functions_;
  std::vector<std::string> english_functions_;
};

TEST(LocalReadBack, GeneratedTextsInEveryLanguage) {
  auto some_names = [](std::string_view name) {
    for (std::string_view bound : {"SUMA", "WAHR", "SI", "Total", "CONV.DECIMAL", "x"}) {
      if (names_equal_ignore_case(name, bound)) return true;
    }
    return false;
  };
  for (L lang : {L::English, L::Spanish, L::German, L::Ukrainian}) {
    for (int variant = 0; variant < 2; ++variant) {
      const WorkbookNameTest names = variant == 0 ? WorkbookNameTest(no_names) : WorkbookNameTest(some_names);
      LocalTextGenerator gen(lang, 20261101 + 10 * static_cast<std::uint64_t>(lang) + variant);
      std::size_t accepted = 0, shown = 0, refused = 0;
      for (int i = 0; i < 4000; ++i) {
        const std::string text = gen.formula();
        if (!check_stored_form(text, lang, names)) continue;
        ++accepted;
        // The stored tree shown in every language, as a user of another
        // interface language would see the same cell.
        const Expr tree = parse_local_formula(text, lang, names).value();
        for (L target : {L::English, L::Spanish, L::German, L::Ukrainian}) {
          ++(check_shown_form(tree, target, names) ? shown : refused);
        }
        if (::testing::Test::HasFailure()) return;  // one report is enough
      }
      // Enough of the texts must be formulas for the check to mean something.
      EXPECT_GT(accepted, 800u) << language_name(lang);
      EXPECT_GT(shown, accepted * 3) << language_name(lang);
    }
  }
}

}  // namespace
}  // namespace local_read_back_test
}  // namespace tabloom::formula

// The warnings the file readers leave, as the window shows them in every
// interface language. The readers keep their English sentences (the CLI and
// the MCP server print them); the window finds each in the catalogue as a
// notice template. The sweep below reads the readers' own sources for every
// sentence they can put together, the way they put it together, so a new
// warning without a catalogue entry fails here; the file test opens small
// workbooks that raise a set of them and reads what the window shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "../io/xlsx/xlsx_test_util.h"
#include "core/json.h"
#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/file/program_codecs.h"
#include "gui/app/internal/app.h"
#include "gui/i18n/internal/tables.h"
#include "gui/i18n/message_text.h"
#include "languages_with_tables.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

namespace fs = std::filesystem;
using i18n::Language;

// ---- Reading C++ sources: just enough of the language for string literals.

struct Token {
  enum Kind { word, text, mark } kind;
  std::string value;  // a word, a literal's decoded text, or one punctuation character ("::" kept whole)
};

bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// A literal's text with its escapes decoded (\" \\ \n and \uXXXX as UTF-8).
std::string decoded(std::string_view body) {
  std::string out;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != '\\' || i + 1 == body.size()) {
      out += body[i];
      continue;
    }
    const char e = body[++i];
    if (e == 'n') {
      out += '\n';
    } else if (e == 'u' && i + 4 < body.size()) {
      core::append_utf8(out, static_cast<char32_t>(std::stoul(std::string(body.substr(i + 1, 4)), nullptr, 16)));
      i += 4;
    } else {
      out += e;
    }
  }
  return out;
}

// The tokens of a source file, comments left out, adjacent literals joined
// as the compiler joins them. Raw literals count as code (XML), not text.
std::vector<Token> tokens_of(std::string_view s) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    const char c = s[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
    } else if (s.substr(i, 2) == "//") {
      i = s.find('\n', i);
      if (i == std::string_view::npos) break;
    } else if (s.substr(i, 2) == "/*") {
      i = s.find("*/", i);
      if (i == std::string_view::npos) break;
      i += 2;
    } else if (c == 'R' && s.substr(i, 2) == "R\"" && (i == 0 || !word_char(s[i - 1]))) {
      const std::size_t open = s.find('(', i);
      const std::string close = ")" + std::string(s.substr(i + 2, open - i - 2)) + "\"";
      i = s.find(close, open) + close.size();
      out.push_back({Token::mark, "R"});
    } else if (c == '"') {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != '"') j += s[j] == '\\' ? 2 : 1;
      std::string text = decoded(s.substr(i + 1, j - i - 1));
      if (!out.empty() && out.back().kind == Token::text) {
        out.back().value += text;
      } else {
        out.push_back({Token::text, std::move(text)});
      }
      i = j + 1;
    } else if (c == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(s[i - 1])))) {
      std::size_t j = i + 1;
      while (j < s.size() && s[j] != '\'') j += s[j] == '\\' ? 2 : 1;
      out.push_back({Token::mark, "'"});
      i = j + 1;
    } else if (word_char(c) || c == '\'') {
      std::size_t j = i;
      while (j < s.size() && (word_char(s[j]) || (s[j] == '\'' && j > i))) ++j;
      out.push_back({Token::word, std::string(s.substr(i, j - i))});
      i = j;
    } else if (s.substr(i, 2) == "::" || s.substr(i, 2) == "->" || s.substr(i, 2) == "==" ||
               s.substr(i, 2) == "!=") {
      out.push_back({Token::mark, std::string(s.substr(i, 2))});
      i += 2;
    } else {
      out.push_back({Token::mark, std::string(1, c)});
      ++i;
    }
  }
  return out;
}

bool is_mark(const Token& t, std::string_view m) { return t.kind == Token::mark && t.value == m; }

// Where the expression that starts at `from` ends: the ")" closing the
// bracket it is inside, or a ";" outside brackets.
std::size_t expression_end(const std::vector<Token>& t, std::size_t from) {
  int depth = 0;
  for (std::size_t i = from; i < t.size(); ++i) {
    if (t[i].kind != Token::mark) continue;
    const std::string& m = t[i].value;
    if (m == "(" || m == "[" || m == "{") ++depth;
    if (m == ")" || m == "]" || m == "}") {
      if (--depth < 0) return i;
    }
    if (m == ";" && depth == 0) return i;
  }
  return t.size();
}

bool is_constant_name(std::string_view w) {
  return w.size() > 1 && w[0] == 'k' && std::isupper(static_cast<unsigned char>(w[1]));
}

// A warning as its source puts it together: the literal pieces, in order.
struct Sentence {
  std::string where;
  std::vector<std::string> pieces;
};

// The sentences an expression (tokens [from, to)) builds. Its literals, and
// those inside std::string(...) or plain brackets, are pieces of one
// sentence; "?" and ":" (the two choices of a condition) and "," between
// arguments start another; literals handed to another function
// (find("x"), attr("uri")) are not words of the message, and the warning
// helpers' own calls are read where they are called. A named text with
// words is a sentence of its own.
void read_sentences(const std::vector<Token>& t, std::size_t from, std::size_t to,
                    const std::map<std::string, std::string>& constants, const std::string& where,
                    std::vector<Sentence>& out) {
  Sentence current{where, {}};
  const auto finish = [&] {
    if (!current.pieces.empty()) out.push_back(current);
    current.pieces.clear();
  };
  // For each open bracket: whether its literals belong to the message.
  std::vector<bool> message_depth;
  const auto in_message = [&] {
    return std::all_of(message_depth.begin(), message_depth.end(), [](bool b) { return b; });
  };
  for (std::size_t i = from; i < to; ++i) {
    const Token& tok = t[i];
    if (tok.kind == Token::text) {
      if (in_message()) current.pieces.push_back(tok.value);
    } else if (tok.kind == Token::word) {
      if (in_message() && is_constant_name(tok.value)) {
        const auto it = constants.find(tok.value);
        // A named part ("[Content_Types].xml") is a name the sentence holds.
        if (it != constants.end() && it->second.find(' ') != std::string::npos) {
          out.push_back({where, {it->second}});
        }
      }
    } else if (tok.value == "(" || tok.value == "[" || tok.value == "{") {
      const Token* before = i > from ? &t[i - 1] : nullptr;
      const bool wrapper = before == nullptr || before->kind == Token::mark ||
                           before->value == "string" || before->value == "string_view" ||
                           before->value == "move" || before->value == "return";
      message_depth.push_back(wrapper);
    } else if (tok.value == ")" || tok.value == "]" || tok.value == "}") {
      if (!message_depth.empty()) message_depth.pop_back();
    } else if ((tok.value == "?" || tok.value == ":") && in_message()) {
      finish();
    } else if (tok.value == "," && message_depth.empty()) {
      finish();
    }
  }
  finish();
}

bool names_a_warning_helper(std::string_view w) {
  return w.find("warn") != std::string_view::npos || w.ends_with("_said") || w.ends_with("_note") ||
         w == "told" || w == "lost";
}

// Every sentence the readers can leave as a warning: those under src/io and
// the cell-picture reader of the package layer, which warns through them.
std::vector<Sentence> reader_warning_sentences() {
  std::vector<std::pair<std::string, std::vector<Token>>> files;
  for (const char* folder : {"src/io", "src/package/richdata"}) {
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(fs::path(YXO_SOURCE_ROOT) / folder)) {
      const std::string ext = e.path().extension().string();
      if (!e.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      std::ifstream in(e.path(), std::ios::binary);
      std::stringstream text;
      text << in.rdbuf();
      files.emplace_back(e.path().lexically_relative(YXO_SOURCE_ROOT).string(), tokens_of(text.str()));
    }
  }
  // Named texts: kName = "..." "...";
  std::map<std::string, std::string> constants;
  for (const auto& [name, t] : files) {
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
      if (t[i].kind == Token::word && is_constant_name(t[i].value) && is_mark(t[i + 1], "=") &&
          t[i + 2].kind == Token::text && is_mark(t[i + 3], ";")) {
        constants[t[i].value] = t[i + 2].value;
      }
    }
  }
  std::vector<Sentence> out;
  for (const auto& [name, t] : files) {
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
      if (t[i].kind != Token::word) continue;
      const std::string where = name + " near \"" + t[i].value + "\"";
      const bool receiver = t[i].value.find("warn") != std::string::npos;
      // warnings.push(...), warnings->push_back(...)
      if (receiver && (is_mark(t[i + 1], ".") || is_mark(t[i + 1], "->")) && i + 3 < t.size() &&
          is_mark(t[i + 3], "(")) {
        const std::string& method = t[i + 2].value;
        if (method == "push" || method == "push_str" || method == "push_loss" || method == "push_back" ||
            method == "emplace_back") {
          read_sentences(t, i + 4, expression_end(t, i + 4), constants, where, out);
          continue;
        }
      }
      // warnings.read_failed = "...";
      if (receiver && is_mark(t[i + 1], ".") && i + 3 < t.size() && t[i + 2].kind == Token::word &&
          is_mark(t[i + 3], "=")) {
        read_sentences(t, i + 4, expression_end(t, i + 4), constants, where, out);
        continue;
      }
      if (!names_a_warning_helper(t[i].value) || !is_mark(t[i + 1], "(")) continue;
      const std::size_t close = expression_end(t, i + 2);
      // A helper's definition: the sentences it returns. A call: its arguments.
      std::size_t body = close + 1;
      if (body < t.size() && t[body].value == "const") ++body;
      if (body < t.size() && is_mark(t[body], "{")) {
        const std::size_t end = expression_end(t, body + 1);
        for (std::size_t r = body + 1; r < end; ++r) {
          if (t[r].kind == Token::word && t[r].value == "return") {
            read_sentences(t, r + 1, expression_end(t, r + 1), constants, where, out);
          }
        }
      } else {
        read_sentences(t, i + 2, close, constants, where, out);
      }
    }
  }
  // Pieces that hold no word ("\": ", ")") say nothing alone.
  std::erase_if(out, [](const Sentence& s) {
    return std::none_of(s.pieces.begin(), s.pieces.end(), [](const std::string& p) {
      return std::any_of(p.begin(), p.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    });
  });
  return out;
}

// Whether the pieces occur in the text in their order.
bool holds_in_order(std::string_view text, const std::vector<std::string>& pieces) {
  std::size_t at = 0;
  for (const std::string& piece : pieces) {
    const std::size_t found = text.find(piece, at);
    if (found == std::string_view::npos) return false;
    at = found + piece.size();
  }
  return true;
}

TEST(ReaderWarningText, EveryWarningTheReadersCanLeaveIsInEveryTable) {
  const std::vector<Sentence> sentences = reader_warning_sentences();
  // The readers leave well over a hundred; a sweep that found few would
  // have stopped reading them.
  EXPECT_GE(sentences.size(), 180u);
  const std::vector<Language> languages = test::languages_with_tables();
  ASSERT_EQ(languages.size(), 10u);
  for (const Sentence& s : sentences) {
    std::string_view found;
    for (std::string_view key : i18n::detail::common_keys()) {
      std::string_view text = key;
      if (text.starts_with(i18n::kNoticeContext)) text.remove_prefix(i18n::kNoticeContext.size());
      if (holds_in_order(text, s.pieces)) {
        found = key;
        break;
      }
    }
    std::string shown;
    for (const std::string& p : s.pieces) shown += "[" + p + "]";
    if (found.empty()) {
      ADD_FAILURE() << s.where << ": no catalogue text or notice template holds the warning " << shown;
      continue;
    }
    for (Language language : languages) {
      const auto table = i18n::detail::table_for(language);
      const bool held = std::any_of(table.begin(), table.end(),
                                    [&](const i18n::CatalogueEntry& e) { return e.key == found; });
      EXPECT_TRUE(held) << i18n::code(language) << " lacks " << found;
    }
  }
}

// ---- What the window shows after opening workbooks that raise warnings.

namespace x = io::xlsx::testing;

std::string worksheet(std::string_view inside) {
  return "<worksheet xmlns=\"" + std::string(x::kMainNs) + "\" xmlns:r=\"" + std::string(x::kRelNs) + "\">" +
         std::string(inside) + "</worksheet>";
}

// No styles part, a conditional format of a kind not read, a date filter,
// slicer parts, and a sheet whose part is not in the package.
std::string workbook_with_reader_warnings() {
  x::WorkbookParts book;
  book.sheets.emplace_back(
      "Data", worksheet(R"(<sheetData><row r="1"><c r="A1"><v>1</v></c></row></sheetData>)"
                        R"(<autoFilter ref="A1:A3"><filterColumn colId="0"><dynamicFilter type="today"/>)"
                        R"(</filterColumn></autoFilter>)"
                        R"(<conditionalFormatting sqref="A1"><cfRule type="madeUpKind" priority="1"/>)"
                        R"(</conditionalFormatting>)"));
  book.extra_parts.emplace_back("xl/slicers/slicer1.xml", "<slicers/>");
  return x::workbook_package(book);
}

std::vector<std::string> shown_after_open(const std::string& path) {
  GuiApp app{engine::Engine{}};
  core::json::JsonValue params = core::json::JsonValue::object();
  params.set("path", path);
  app.open_workbook_with(params, params, path);
  std::vector<std::string> shown;
  if (app.messages.notice) shown.push_back(app.messages.notice->text);
  if (app.messages.message_box) shown.push_back(app.messages.message_box->text);
  return shown;
}

TEST(ReaderWarningText, TheWarningsOfAnOpenAreShownTranslated) {
  engine::install_program_codecs();
  const test::ScratchDir dir("reader-warning-texts");
  const std::string path = dir.str("warned.xlsx");
  std::ofstream(path, std::ios::binary) << workbook_with_reader_warnings();
  const std::vector<std::string> shown = shown_after_open(path);
  ASSERT_EQ(shown.size(), 2u) << "a notice and the box listing the warnings";
  const std::string& box = shown[1];
  for (const char* warning : {"no styles part", "conditional format type \"madeUpKind\" is not supported",
                              "date filters in AutoFilters are not supported",
                              "Unsupported slicers package parts were detected"}) {
    EXPECT_NE(box.find(warning), std::string::npos) << warning << " is not among: " << box;
  }
  for (const std::string& text : shown) {
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = i18n::translate_message(language, text);
      EXPECT_TRUE(m.whole) << i18n::code(language) << " lacks a notice template for a paragraph of: " << text;
      EXPECT_NE(m.text, text) << i18n::code(language);
    }
  }
  // The kind the reader named comes through as it was written.
  const std::string de = i18n::translate_message(Language::de, box).text;
  EXPECT_NE(de.find("Der Typ der bedingten Formatierung „madeUpKind“ wird nicht unterstützt."), std::string::npos)
      << de;
}

// Warnings put together from parts: the names stay, a warning inside a
// sheet's warning is translated too, and a reader's error sentence the
// catalogue does not know stays as it came inside the translated words.
TEST(ReaderWarningText, NamesStayAndInnerWarningsAreTranslated) {
  struct Case {
    Language language;
    std::string_view english, wanted;
  };
  const Case cases[] = {
      {Language::de, "sheet \"Plan 2026\" has no part; skipped", "Blatt „Plan 2026“ hat keinen Teil; übersprungen."},
      {Language::fr, "sheet \"Q1\": hyperlinks past the first 500 cells were dropped",
       "Feuille «\u00a0Q1\u00a0»\u00a0: Les liens hypertexte au-delà des 500 premières cellules ont été supprimés."},
      {Language::ja, "table \"T1\" on sheet \"S\": query-table part could not be retained",
       "シート「S」のテーブル「T1」：クエリ テーブル パーツを保持できませんでした。"},
      // The notice inside holds " (" itself: the cut after it is the one that reads.
      {Language::es, "an embedded object (SmartArt, OLE…) was skipped (xl/drawings/drawing1.xml, object 3)",
       "Se omitió un objeto incrustado (SmartArt, OLE…). (xl/drawings/drawing1.xml, objeto 3)"},
      {Language::ru, "chart style part xl/charts/style1.xml was skipped: the part is not valid UTF-8",
       "Часть стиля диаграммы xl/charts/style1.xml пропущена: the part is not valid UTF-8"},
      {Language::cs, "sheet \"Data\": controls and embedded objects were dropped: it refers to a missing relationship",
       "List „Data“: Ovládací prvky a vložené objekty byly zahozeny: odkazuje na chybějící relaci"},
      {Language::zh, "left out 3 control characters that XML does not allow from xl/sharedStrings.xml",
       "已从 xl/sharedStrings.xml 中删除 3 个 XML 不允许的控制字符。"},
      // The cell-picture reader leaves the detail empty for a part that is missing.
      {Language::pt, "missing or damaged cell-picture part xl/richData/richValueRel.xml: ",
       "A parte de imagens em células xl/richData/richValueRel.xml está ausente ou danificada."},
      {Language::ko, "Some formulas use a shared formula that is missing from the file; their saved results were kept as values.",
       "일부 수식이 파일에 없는 공유 수식을(를) 사용합니다. 저장된 결과를 값으로 유지했습니다."},
      // What a formula uses is said in the language too.
      {Language::de, "Some formulas use unknown function; their saved results were kept as values.",
       "Einige Formeln verwenden eine unbekannte Funktion; ihre gespeicherten Ergebnisse wurden als Werte beibehalten."},
  };
  for (const Case& c : cases) {
    const i18n::TranslatedMessage m = i18n::translate_message(c.language, c.english);
    EXPECT_TRUE(m.whole) << c.english;
    EXPECT_EQ(m.text, c.wanted) << i18n::code(c.language);
  }
}

}  // namespace
}  // namespace tabloom::gui

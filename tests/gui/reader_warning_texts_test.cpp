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
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "../io/xlsx/xlsx_test_util.h"
#include "core/json.h"
#include "engine/engine.h"
#include "engine/file/program_codecs.h"
#include "gui/app/internal/app.h"
#include "gui/i18n/internal/tables.h"
#include "gui/i18n/message_text.h"
#include "languages_with_tables.h"
#include "scratch_dir.h"
#include "reader_warning_sentences.h"
#include "source_sentences.h"

namespace tabloom::gui {
namespace {

using i18n::Language;
using namespace test::source;

// Each sentence found in the catalogue, as a text or a notice template, and
// held by every table.
void expect_in_every_table(const std::vector<Sentence>& sentences) {
  const std::vector<Language> languages = test::languages_with_tables();
  ASSERT_EQ(languages.size(), 10u);
  for (const Sentence& s : sentences) {
    std::string_view found;
    for (std::string_view key : i18n::detail::common_keys()) {
      std::string_view text = key;
      if (text.starts_with(i18n::kNoticeContext)) text.remove_prefix(i18n::kNoticeContext.size());
      for (const std::string& reading : test::source::english_readings(text)) {
        if (holds_in_order(reading, s.pieces)) found = key;
      }
      if (!found.empty()) break;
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

TEST(ReaderWarningText, EveryWarningTheReadersCanLeaveIsInEveryTable) {
  const std::vector<Sentence> sentences = reader_warning_sentences();
  // The readers leave well over a hundred; a sweep that found few would
  // have stopped reading them.
  EXPECT_GE(sentences.size(), 180u);
  expect_in_every_table(sentences);
}

// The open adds notes of its own to the readers' warnings (a password
// removed, content that did not match the extension, formulas past the
// limits): each is put in the list as `warnings.push_back(...)`,
// `emplace_back(...)` or `insert(where, ...)`.
TEST(ReaderWarningText, TheOpensOwnNotesAreInEveryTable) {
  std::vector<SourceFile> files = source_files({"src/engine/file"});
  std::erase_if(files, [](const SourceFile& f) { return f.name.find("file_open") == std::string::npos; });
  ASSERT_GE(files.size(), 3u);
  const std::map<std::string, std::string> constants = named_texts(files);
  std::vector<Sentence> sentences;
  for (const auto& [name, t] : files) {
    for (std::size_t i = 0; i + 4 < t.size(); ++i) {
      if (t[i].kind != Token::word || t[i].value != "warnings" || !is_mark(t[i + 1], ".") || !is_mark(t[i + 3], "("))
        continue;
      const std::string& method = t[i + 2].value;
      if (method != "push_back" && method != "emplace_back" && method != "insert") continue;
      read_sentences(t, i + 4, expression_end(t, i + 4), constants, name + " near \"" + method + "\"", sentences);
    }
  }
  std::erase_if(sentences, [](const Sentence& s) {
    return std::none_of(s.pieces.begin(), s.pieces.end(), [](const std::string& p) {
      return std::count_if(p.begin(), p.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }) > 3;
    });
  });
  // The password note, the content that is not its extension's (as text, as
  // JSON, empty), the formula results put back, and the formulas past the
  // limits, one by one and counted.
  EXPECT_GE(sentences.size(), 7u);
  expect_in_every_table(sentences);
}

// ---- The reasons a reader gives for refusing a file or dropping a part,
// which the window shows inside its own sentence ("the file is not a valid
// spreadsheet: …", "macros (VBA project) could not be read and were
// dropped: …").

bool names_a_reader_error(const std::vector<Token>& t, std::size_t i) {
  const std::string& w = t[i].value;
  if (w == "make_error" || w == "xlsb_error" || w == "xlsb_error_fmt" || w == "xls_error" || w == "xls_error_str" ||
      w == "ods_xml_error")
    return true;
  return (w == "invalid" || w == "xml" || w == "zip" || w == "too_large") && i >= 2 && is_mark(t[i - 1], "::") &&
         t[i - 2].value == "XlsxError";
}

// The arguments of every call that makes a reader's error, under src/io
// and src/package. The zip, XML, package and compound-file layers and the
// decryption are swept with the lower layers' details; the writers, the
// exports and the clipboard never speak for an open.
std::vector<Sentence> reader_error_sentences() {
  std::vector<SourceFile> files = source_files({"src/io", "src/package"});
  std::erase_if(files, [](const SourceFile& f) {
    for (std::string_view skipped : {"src/package/zip/", "src/package/xml/", "src/package/opc/", "src/package/cfb/",
                                     "src/io/xlsx/crypto/", "write", "export", "clipboard"}) {
      if (f.name.find(skipped) != std::string::npos) return true;
    }
    return false;
  });
  const std::map<std::string, std::string> constants = named_texts(files);
  std::vector<Sentence> out;
  for (const auto& [name, t] : files) {
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
      if (t[i].kind != Token::word || !is_mark(t[i + 1], "(") || !names_a_reader_error(t, i)) continue;
      const std::size_t close = expression_end(t, i + 2);
      // A definition of the maker is no message.
      if (close + 1 < t.size() && (is_mark(t[close + 1], "{") || t[close + 1].value == "const")) continue;
      read_sentences(t, i + 2, close, constants, name + " near \"" + t[i].value + "\"", out);
    }
  }
  // The format's name the makers put first ("XLSB: ") says nothing alone.
  std::erase_if(out, [](const Sentence& s) {
    return std::none_of(s.pieces.begin(), s.pieces.end(), [](std::string p) {
      for (std::string_view head : {"XLSB: ", "XLS: ", "ODS: "}) {
        if (p.starts_with(head)) p.erase(0, head.size());
      }
      return std::any_of(p.begin(), p.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
    });
  });
  return out;
}

// The reason as a reader gives it, with a stand-in where the source puts a
// value: before a piece that starts after one, between pieces, and after a
// last piece that leads into one.
std::string with_values(const std::vector<std::string>& pieces) {
  const auto leads_in = [](std::string_view p) {
    return p.ends_with(' ') || p.ends_with('<') || p.ends_with('/') || p.ends_with('\'') || p.ends_with('"') ||
           p.ends_with('(');
  };
  const std::string_view first = pieces.front();
  std::string out = first.starts_with(' ') || first.starts_with(':') ? "xl/part1.xml" : "";
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i > 0) out += "7";
    out += pieces[i];
  }
  if (leads_in(pieces.back())) out += "7";
  return out;
}

// The English words that must not be left in a translation: each piece,
// cut where the catalogue's wrappers ("XLS: {reason}", "{reason} at byte
// {offset}") hold words of their own, without the marks around the words.
std::vector<std::string> english_words(const Sentence& s) {
  constexpr std::string_view kMarks = " :\"'<>/(),;";
  std::vector<std::string> out;
  for (std::string p : s.pieces) {
    for (std::string_view cut : {" at byte ", "XLSB: ", "XLS: ", "ODS: "}) {
      for (std::size_t at = p.find(cut); at != std::string::npos; at = p.find(cut)) p.replace(at, cut.size(), "\t");
    }
    for (std::size_t start = 0, tab = 0; tab != std::string::npos; start = tab + 1) {
      tab = p.find('\t', start);
      std::string words = p.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      while (!words.empty() && kMarks.find(words.front()) != std::string_view::npos) words.erase(0, 1);
      while (!words.empty() && kMarks.find(words.back()) != std::string_view::npos) words.pop_back();
      const auto letters =
          std::count_if(words.begin(), words.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); });
      if (letters > 3) out.push_back(std::move(words));
    }
  }
  return out;
}

TEST(ReaderWarningText, EveryReasonAReaderRefusesAFileForIsShownTranslated) {
  const std::vector<Sentence> sentences = reader_error_sentences();
  // Well over a hundred places make one; a sweep that found few would have
  // stopped reading them.
  EXPECT_GE(sentences.size(), 150u);
  for (const Sentence& s : sentences) {
    const std::string shown = "We can't open 'a.xlsx': the file is not a valid spreadsheet: " + with_values(s.pieces);
    const std::vector<std::string> english = english_words(s);
    for (Language language : test::languages_with_tables()) {
      const std::string text = i18n::translate_message(language, shown).text;
      for (const std::string& words : english) {
        EXPECT_EQ(text.find(words), std::string::npos)
            << s.where << ": " << i18n::code(language) << " leaves \"" << words << "\" in: " << text;
      }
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
      // The open's own notes, and a reader's reason inside the refusal.
      {Language::de, "Data!A1: formula is nested too deeply; the cell shows #NAME?",
       "Data!A1: Formel ist zu tief verschachtelt; die Zelle zeigt #NAME?"},
      {Language::ru, "'leer.xlsx' is empty (0 bytes), not a .xlsx workbook: it was opened as an empty sheet",
       "\u0424\u0430\u0439\u043b \u00ab"
       "leer.xlsx\u00bb \u043f\u0443\u0441\u0442 (0 \u0431\u0430\u0439\u0442) \u0438 \u043d\u0435 "
       "\u044f\u0432\u043b\u044f\u0435\u0442\u0441\u044f \u043a\u043d\u0438\u0433\u043e\u0439 .xlsx: "
       "\u043e\u043d \u043e\u0442\u043a\u0440\u044b\u0442 \u043a\u0430\u043a \u043f\u0443\u0441\u0442\u043e\u0439 "
       "\u043b\u0438\u0441\u0442"},
      {Language::ja,
       "We can't open 'a.xls': the file is not a valid spreadsheet: XLS: the workbook has no worksheets YXO Sheets can read",
       "\u300ca.xls\u300d\u3092\u958b\u3051\u307e\u305b\u3093\uff1a\u30d5\u30a1\u30a4\u30eb\u306f\u6709\u52b9\u306a"
       "\u30b9\u30d7\u30ec\u30c3\u30c9\u30b7\u30fc\u30c8\u3067\u306f\u3042\u308a\u307e\u305b\u3093\uff1aXLS\uff1a"
       "\u3053\u306e\u30d6\u30c3\u30af\u306b\u306f YXO Sheets \u304c\u8aad\u307f\u53d6\u308c\u308b\u30ef\u30fc\u30af"
       "\u30b7\u30fc\u30c8\u304c\u3042\u308a\u307e\u305b\u3093"},
      // An import limit a reader refuses a file for.
      {Language::de, "We can't open 'gross.xls': the file is too large: XLS: too many sheets",
       "\u201egross.xls\u201c kann nicht ge\u00f6ffnet werden: Die Datei ist zu gro\u00df: XLS: zu viele Bl"
       "\u00e4tter"},
      {Language::zh, "We can't import 'big.ods': the file is too large: ODS exceeds worksheet height",
       "\u65e0\u6cd5\u5bfc\u5165\u201cbig.ods\u201d\uff1a\u8be5\u6587\u4ef6\u592a\u5927\uff1aODS "
       "\u8d85\u51fa\u4e86\u5de5\u4f5c\u8868\u9ad8\u5ea6"},
      // A file that is not the kind its name says.
      {Language::ja,
       "We can't open 'alt.xls': the file is not a valid spreadsheet: XLS: unsupported BIFF version (only 97-2003 BIFF8 "
       "files are read)",
       "\u300calt.xls\u300d\u3092\u958b\u3051\u307e\u305b\u3093\uff1a\u30d5\u30a1\u30a4\u30eb\u306f\u6709"
       "\u52b9\u306a\u30b9\u30d7\u30ec\u30c3\u30c9\u30b7\u30fc\u30c8\u3067\u306f\u3042\u308a\u307e\u305b"
       "\u3093\uff1aXLS"
       "\uff1a\u30b5\u30dd\u30fc\u30c8\u3055\u308c\u3066\u3044\u306a\u3044 BIFF \u306e\u30d0\u30fc\u30b8"
       "\u30e7\u30f3\u3067\u3059 (97-2003 \u306e BIFF8 \u30d5\u30a1\u30a4\u30eb\u306e\u307f\u8aad\u307f"
       "\u8fbc\u3081\u307e\u3059)"},
      // A damaged file's reason inside the refusal, and inside a warning.
      {Language::ja, "We can't open 'b.xlsb': the file is not a valid spreadsheet: XLSB: duplicate relationship ID",
       "\u300cb.xlsb\u300d\u3092\u958b\u3051\u307e\u305b\u3093\uff1a\u30d5\u30a1\u30a4\u30eb\u306f\u6709"
       "\u52b9\u306a\u30b9\u30d7\u30ec\u30c3\u30c9\u30b7\u30fc\u30c8\u3067\u306f\u3042\u308a\u307e\u305b"
       "\u3093\uff1aXLSB\uff1a\u30ea\u30ec\u30fc\u30b7\u30e7\u30f3\u30b7\u30c3\u30d7 ID \u304c\u91cd\u8907"
       "\u3057\u3066\u3044\u307e\u3059"},
      {Language::ja,
       "We can't open 'c.ods': the file contains invalid XML: ODS: mismatched closing element </table:table> at "
       "byte 120",
       "\u300cc.ods\u300d\u3092\u958b\u3051\u307e\u305b\u3093\uff1a\u30d5\u30a1\u30a4\u30eb\u306b\u7121"
       "\u52b9\u306a XML \u304c\u542b\u307e\u308c\u3066\u3044\u307e\u3059\uff1aODS\uff1a\u5bfe\u5fdc"
       "\u3057\u306a\u3044\u7d42\u4e86\u8981\u7d20 </table:table> (\u30d0\u30a4\u30c8 120)"},
      {Language::de,
       "We can't open 'alt.xls': the file is not a valid spreadsheet: XLS: sheet 'Plan' points outside the Workbook "
       "stream",
       "\u201ealt.xls\u201c kann nicht ge\u00f6ffnet werden: Die Datei ist keine g\u00fcltige "
       "Tabellenkalkulationsdatei: XLS: Blatt \u201ePlan\u201c verweist au\u00dferhalb des Workbook-Datenstroms"},
      {Language::de, "macros (VBA project) could not be read and were dropped: truncated VBA record",
       "Makros (VBA-Projekt) konnten nicht gelesen werden und wurden verworfen: abgeschnittener VBA-Datensatz"},
      // A save refused for a format that is only read.
      {Language::fr, "ODS is supported for data import only. Save as .xlsx or another supported export format.",
       "Le format ODS n\u2019est pris en charge que pour l\u2019importation de donn\u00e9es. Enregistrez au format .xlsx "
       "ou dans un autre format d\u2019exportation pris en charge."},
  };
  for (const Case& c : cases) {
    const i18n::TranslatedMessage m = i18n::translate_message(c.language, c.english);
    EXPECT_TRUE(m.whole) << c.english;
    EXPECT_EQ(m.text, c.wanted) << i18n::code(c.language);
  }
}

}  // namespace
}  // namespace tabloom::gui

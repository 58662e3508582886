// The error details of the lower layers, the operating system's error texts,
// the lists of pages, cells and characters of the print warnings, and the
// save warnings and refusals, as the window shows them in every interface
// language: inside a translated sentence nothing is left in English but
// the names, paths, counts and cell addresses the message carries. The
// engine and the readers keep their English (the CLI and the MCP server
// print it); the window finds each part in the catalogue.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_harness.h"
#include "core/json.h"
#include "engine/automation.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/file/program_codecs.h"
#include "gui/app/internal/app.h"
#include "gui/i18n/internal/tables.h"
#include "gui/i18n/message_text.h"
#include "gui/internal/refusal_text.h"
#include "languages_with_tables.h"
#include "platform/files.h"
#include "scratch_dir.h"
#include "source_sentences.h"

namespace tabloom::gui {
namespace {

using i18n::Language;
using i18n::translate_message;

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Names of formats and encodings that every language writes as English does.
bool is_technical(std::string_view word) {
  for (std::string_view w : {"ZIP", "CRC", "XML", "UTF", "NUL", "DIFAT", "FAT", "CDATA", "DOCTYPE", "OOXML", "JSON",
                             "YXO", "Sheets", "deflate", "zip", "Relationships", "MiB", "PDF"}) {
    if (word == w) return true;
  }
  return false;
}

// The English words of `english` (three letters or more, the kept parts
// taken out first) that `shown` still holds as whole words.
std::vector<std::string> english_words_left(std::string english, const std::vector<std::string>& kept,
                                            std::string shown) {
  for (const std::string& k : kept) {
    for (std::string* text : {&english, &shown}) {
      for (std::size_t at = text->find(k); at != std::string::npos; at = text->find(k)) text->replace(at, k.size(), " ");
    }
  }
  std::vector<std::string> left;
  for (std::size_t i = 0; i < english.size();) {
    if (!is_letter(english[i])) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < english.size() && is_letter(english[j])) ++j;
    const std::string word = english.substr(i, j - i);
    i = j;
    if (word.size() < 3 || is_technical(word)) continue;
    for (std::size_t at = shown.find(word); at != std::string_view::npos; at = shown.find(word, at + 1)) {
      const bool starts = at == 0 || !is_letter(shown[at - 1]);
      const bool ends = at + word.size() == shown.size() || !is_letter(shown[at + word.size()]);
      if (starts && ends) {
        left.push_back(word);
        break;
      }
    }
  }
  return left;
}

// Words some languages spell as English does, which are their own there.
bool own_word(Language language, std::string_view word) {
  struct Own {
    std::string_view word;
    std::vector<Language> languages;
  };
  using L = Language;
  static const std::vector<Own> kOwn = {
      {"mini", {L::es, L::pt, L::fr, L::cs, L::sr}}, {"central", {L::es, L::pt, L::fr}},
      {"byte", {L::es, L::pt}}, {"bytes", {L::es, L::pt}}, {"sector", {L::es}}, {"use", {L::es, L::pt}},
      {"link", {L::pt}}, {"data", {L::cs}}, {"integrity", {L::cs}}, {"administrator", {L::sr}}, {"package", {L::fr}}, {"page", {L::fr}}, {"pages", {L::fr}},
      {"Permission", {L::fr}}, {"Image", {L::fr}}, {"image", {L::fr}}, {"destination", {L::fr}},
      {"standard", {L::fr}}, {"parent", {L::fr}}, {"segment", {L::fr}}, {"document", {L::fr}}, {"type", {L::fr}},
  };
  for (const Own& o : kOwn) {
    if (o.word == word) return std::find(o.languages.begin(), o.languages.end(), language) != o.languages.end();
  }
  return false;
}

struct Case {
  std::string english;
  std::vector<std::string> kept;  // names, paths, counts and addresses the sentence carries
};

// Each case in every language: found whole, every kept part shown as it
// came, and no English word left beside them.
void expect_translated(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = translate_message(language, c.english);
      const std::string_view code = i18n::code(language);
      EXPECT_TRUE(m.whole) << code << " lacks a part of: " << c.english;
      EXPECT_NE(m.text, c.english) << code;
      for (const std::string& k : c.kept) EXPECT_NE(m.text.find(k), std::string::npos) << code << " lost " << k << ": " << m.text;
      for (const std::string& w : english_words_left(c.english, c.kept, m.text)) {
        if (!own_word(language, w)) ADD_FAILURE() << code << " keeps the English \"" << w << "\": " << m.text;
      }
    }
  }
}

TEST(ErrorDetailText, TheWordCheckFindsEnglishLeftBesideTheKeptParts) {
  EXPECT_EQ(english_words_left("'a.xlsx': the disk is full", {"a.xlsx"}, "„a.xlsx“: the disk is voll"),
            (std::vector<std::string>{"the", "disk"}));
  // A kept part's words are the message's data, wherever they stand.
  EXPECT_TRUE(english_words_left("/tmp/no such folder/a.xlsx: No such file", {"/tmp/no such folder/a.xlsx"},
                                 "/tmp/no such folder/a.xlsx: Datei fehlt")
                  .empty());
  // A word inside another is no word; names of formats are everyone's.
  EXPECT_TRUE(english_words_left("page 3", {}, "Seite 3 (pages)").empty());
  EXPECT_TRUE(english_words_left("a CRC mismatch", {}, "CRC stimmt nicht").empty());
}

TEST(ErrorDetailText, TheZipXmlAndPackageReadersDetailsAreTranslated) {
  const std::string book = "We can't open 'Bericht.xlsx': ";
  expect_translated({
      {"We can't open '/home/anna/Quartal 3.xlsx': the file is not a valid zip package: end of central directory not "
       "found",
       {"/home/anna/Quartal 3.xlsx"}},
      {book + "the file contains invalid XML: /xl/workbook.xml: unclosed attribute value at byte 140",
       {"Bericht.xlsx", "/xl/workbook.xml", "140"}},
      {book + "the file is not a valid zip package: xl/styles.xml: CRC mismatch", {"Bericht.xlsx", "xl/styles.xml"}},
      {book + "the file is not a valid zip package: entry expands to 812 bytes, not the 900 its directory record says",
       {"Bericht.xlsx", "812", "900"}},
      {book + "the file is too large: 70000 zip entries", {"Bericht.xlsx", "70000"}},
      {book + "the file is too large: xl/worksheets/sheet1.xml expands to more than 268435456 bytes",
       {"Bericht.xlsx", "xl/worksheets/sheet1.xml", "268435456"}},
      {book + "the file is not a valid spreadsheet: xl/_rels/workbook.xml.rels: duplicate relationship ID rId7",
       {"Bericht.xlsx", "xl/_rels/workbook.xml.rels", "rId7"}},
      {book + "the file is not a valid zip package: unsafe entry name \"../evil.xml\" (parent folder segment)",
       {"Bericht.xlsx", "\"../evil.xml\""}},
      {"We can't open 'Geheim.xlsx': the encrypted file is damaged (no saltValue).", {"Geheim.xlsx", "saltValue"}},
      {"We can't open 'Geheim.xlsx': the encrypted file is damaged (encrypted package integrity verification failed).",
       {"Geheim.xlsx"}},
      {book + "the file contains invalid XML: xl/sharedStrings.xml: a document type declaration (DOCTYPE) is not "
              "allowed at byte 39",
       {"Bericht.xlsx", "xl/sharedStrings.xml", "39"}},
  });
}

// The kind of damage of a compound file that cannot be read at all.
TEST(ErrorDetailText, TheDamageOfACompoundFileIsTranslated) {
  expect_translated({
      {"We can't open 'Alt 1997.xls': it is a damaged compound file: truncated header.", {"Alt 1997.xls"}},
      {"We can't open 'Alt.xls': it is a damaged compound file: sector out of range (the file may be truncated).",
       {"Alt.xls"}},
      {"We can't open 'Alt.xls': it is a damaged compound file: mini sector missing from the mini FAT.", {"Alt.xls"}},
  });
  EXPECT_EQ(translate_message(Language::de, "We can't open 'Alt.xls': it is a damaged compound file: truncated header.")
                .text,
            "„Alt.xls“ kann nicht geöffnet werden: Es handelt sich um eine beschädigte Verbunddatei (abgeschnittener "
            "Header).");
}

TEST(ErrorDetailText, OperatingSystemErrorsAfterAPathAreTranslated) {
  expect_translated({
      {"/home/anna/Berichte/Mappe.xlsx: Permission denied", {"/home/anna/Berichte/Mappe.xlsx"}},
      {"/home/anna/Mappe.xlsx: No space left on device", {"/home/anna/Mappe.xlsx"}},
      {"/media/stick/Mappe.xlsx: Read-only file system", {"/media/stick/Mappe.xlsx"}},
      {"/home/anna/Mappe.xlsx: File too large", {"/home/anna/Mappe.xlsx"}},
      {"Mappe.xlsx: not a regular file; only a regular file can be replaced by a save", {"Mappe.xlsx"}},
      {"/tmp/x/Mappe.xlsx: a link that leads nowhere; only a regular file can be replaced by a save",
       {"/tmp/x/Mappe.xlsx"}},
      {"/home/anna/Mappe.xlsx: the file now points to a different destination; reopen it or use Save As.",
       {"/home/anna/Mappe.xlsx"}},
  });
  // Every error a file operation can meet, as this system's C library words it.
  for (int error : {ENOENT, EACCES, EPERM, ENOSPC, EROFS, EFBIG, EISDIR, ENOTDIR, EEXIST, EXDEV, EMFILE, ENFILE,
                    ENAMETOOLONG, EIO, EDQUOT, EBUSY, ETXTBSY, ELOOP, ENOTEMPTY, EINVAL, ENOMEM, EAGAIN, EINTR, ENXIO,
                    ENODEV, ESTALE, EBADF, EOVERFLOW, EPIPE}) {
    const std::string text = std::string("/tmp/Mappe.xlsx: ") + std::strerror(error);
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = translate_message(language, text);
      EXPECT_TRUE(m.whole && m.text != text) << i18n::code(language) << ": " << text;
    }
  }
  // A sentence after a path that the catalogue does not know is not taken
  // for a translated one.
  EXPECT_FALSE(translate_message(Language::de, "/tmp/Mappe.xlsx: the moon is blue").whole);
}

TEST(ErrorDetailText, PageAndCellListsOfPrintWarningsAreTranslated) {
  expect_translated({
      {"3 characters that the standard PDF fonts cannot show printed as \"?\" on pages 1, 2 and 5, first in "
       "'Plan 2026'!B3 and 'Plan 2026'!C4.",
       {"1, 2", "5", "'Plan 2026'!B3", "'Plan 2026'!C4"}},
      {"1 character that the standard PDF fonts cannot show printed as \"?\" on page 4.", {"4"}},
      {"12 pages were cut short: a page's content passed 64 MiB (pages 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 and others).",
       {"12", "1, 2, 3, 4, 5, 6, 7, 8, 9, 10"}},
      {"4 characters have no glyph in any installed font and printed as a box: U+0E3F \"\u0e3f\" in 'Plan'!B3; "
       "U+0E40 \"\u0e40\" and U+0E41 \"\u0e41\" in 'Plan'!C9; and in 2 other cells; U+1F600 \"\U0001F600\" in a "
       "header, footer, shape or chart.",
       {"U+0E3F \"\u0e3f\"", "'Plan'!B3", "U+0E40 \"\u0e40\"", "U+0E41 \"\u0e41\"", "'Plan'!C9",
        "U+1F600 \"\U0001F600\""}},
      {"1 character has no glyph in any installed font and printed as a box: U+0E3F \"\u0e3f\" in 'Plan'!B3; and in "
       "1 other cell.",
       {"U+0E3F \"\u0e3f\"", "'Plan'!B3"}},
  });
  // The count of other cells is phrased so that no plural form is needed; the first count takes its form.
  EXPECT_EQ(translate_message(Language::ru, "2 characters have no glyph in any installed font and printed as a box: "
                                            "U+0E3F \"\u0e3f\" in B3; and in 21 other cells.")
                .text,
            "У 2 знаков нет глифа ни в одном установленном шрифте, они напечатаны как прямоугольники: U+0E3F \"\u0e3f\" "
            "в B3; и ещё в других ячейках (21).");
  // The places are joined as the language punctuates a list.
  EXPECT_EQ(translate_message(Language::zh, "1 character has no glyph in any installed font and printed as a box: U+0E3F "
                                            "\"\u0e3f\" in B3; and in 1 other cell.")
                .text,
            "1 个字符在任何已安装的字体中都没有字形，已打印为方框：B3 中的 U+0E3F \"\u0e3f\"；以及另外 1 个单元格。");
  EXPECT_EQ(translate_message(Language::de, "1 page was cut short: a page's content passed 64 MiB (page 7).").text,
            "1 Seite wurde gekürzt: Der Inhalt einer Seite überschritt 64 MiB (Seite 7).");
}

TEST(ErrorDetailText, SaveWarningsAndRefusalsAreTranslated) {
  // The window's refusal of a save over the file a salvaged copy was read
  // from, as the engine words it for scripts.
  const std::string salvaged = refusal_text(std::string_view(
      "/home/anna/Plan.xlsx: this workbook is a salvaged copy of the file, read with damaged content skipped (sheet "
      "\"Data\" is damaged (CRC mismatch); kept 12 rows; and 2 more); saving would replace the whole file with it. "
      "Save it under another name, or save with overwrite: true to replace the file.")).text;
  EXPECT_EQ(salvaged.find("overwrite"), std::string::npos) << "the window offers no such parameter: " << salvaged;
  expect_translated({
      {"Mappe.xlsx was saved without some objects; they stay in this window:\n\npicture 3 has no image data and was "
       "left out\n\nchart 2 could not be written and was left out\n\nshape 4 (an ink stroke) could not be written and "
       "was left out\n\n7 additional save warnings.",
       {"Mappe.xlsx", "7"}},
      {"Mappe.xlsx was saved without the slicers of sheet \"Umsatz\" (and of any other sheet): YXO Sheets does not "
       "write them to OOXML files yet. They stay in this window; save as a JSON workbook to keep them.",
       {"Mappe.xlsx", "Umsatz"}},
      {salvaged, {"/home/anna/Plan.xlsx", "Data", "12", "2"}},
      // A file shared with others that could not keep its owner or group.
      {"/srv/team/Plan.xlsx: the saved file now belongs to anna instead of bernd (only an administrator can save a "
       "file under another user's name); its group team was kept.",
       {"/srv/team/Plan.xlsx", "anna", "bernd", "team"}},
      {"/srv/team/Plan.xlsx: the saved file now belongs to anna (only an administrator can save a file under another "
       "user's name); its group is now anna instead of team, whose members may no longer be able to change it.",
       {"/srv/team/Plan.xlsx", "anna", "team"}},
      {"/home/anna/Plan.xlsx: this workbook is a salvaged copy of the file, read with damaged content skipped (damaged "
       "content); saving would replace the whole file with it. Save it under another name.",
       {"/home/anna/Plan.xlsx"}},
  });
}

// A session confined to folders refuses a path outside them; the window
// shows the refusal of a dialog an agent opened with such a path.
TEST(ErrorDetailText, AConfinedSessionsRefusalsAreTranslated) {
  const test::ScratchDir dir("confined-refusals");
  const std::string root = std::filesystem::canonical(dir.path()).string();
  core::Result<engine::AutomationPolicy> reading = engine::AutomationPolicy::make(std::nullopt, root, std::nullopt);
  ASSERT_TRUE(reading.ok()) << reading.error();
  const std::string outside = "/etc/shadow";
  const std::optional<std::string> read = reading.value().check_path(outside, engine::AccessMode::Read);
  const std::optional<std::string> write = reading.value().check_path(root + "/Plan.xlsx", engine::AccessMode::Write);
  ASSERT_TRUE(read && write);
  EXPECT_EQ(*read, "automation path rejected: outside the read root " + root + ": " + outside);
  EXPECT_EQ(*write, "automation filesystem access is not granted: write root is absent: " + root + "/Plan.xlsx");
  test::Harness h;
  h.app.engine.automation_policy = std::make_shared<engine::AutomationPolicy>(std::move(reading).value());
  h.app.run_command("insertPicture", test::object_of(R"({"path":"/etc/shadow"})"));
  ASSERT_TRUE(h.app.messages.message_box.has_value());
  const std::string box = h.app.messages.message_box->text;
  EXPECT_NE(box.find(root), std::string::npos) << box;
  expect_translated({
      {*read, {root, outside}},
      {*write, {root + "/Plan.xlsx"}},
      {box, {root, outside}},
      {"automation path rejected: a link that leads nowhere: " + root + "/old.xlsx", {root + "/old.xlsx"}},
      {"automation path rejected: cannot resolve (Permission denied): " + root + "/x/a.png", {root + "/x/a.png"}},
      {"automation path rejected: not a regular file: " + root + "/pipe.png", {root + "/pipe.png"}},
  });
  EXPECT_EQ(translate_message(Language::de, *read).text,
            "Pfad f\u00fcr die Automatisierung abgelehnt: au\u00dferhalb des Stammordners zum Lesen " + root + ": " +
                outside);
}

// The file layer's errors when a file cannot be read or the settings
// folder cannot be made, as the file layer words them.
TEST(ErrorDetailText, TheFileLayersErrorsAreTranslated) {
  const test::ScratchDir dir("file-layer-errors");
  const std::string missing = dir.str("prefs.json");
  const std::string file = dir.str("YXOSheets");
  std::ofstream(file) << "not a folder";
  std::vector<std::pair<std::string, std::string>> errors;  // (the error, the path it names)
  const core::Result<std::string> read = platform::read_file(missing);
  ASSERT_FALSE(read.ok());
  errors.emplace_back(read.error(), missing);
  for (const std::string& folder : {file, file + "/logs"}) {
    const core::Status made = platform::create_private_dir(folder);
    ASSERT_FALSE(made.ok()) << folder;
    errors.emplace_back(made.error(), folder);
  }
  EXPECT_EQ(errors[0].first, "cannot open " + missing + ": No such file or directory");
  EXPECT_EQ(errors[1].first, "not a folder: " + file);
  EXPECT_EQ(errors[2].first, "cannot create folder " + file + "/logs: Not a directory");
  std::vector<Case> cases;
  for (const auto& [error, path] : errors) cases.push_back({error, {path}});
  const core::Status empty = platform::create_private_dir("");
  ASSERT_FALSE(empty.ok());
  cases.push_back({empty.error(), {}});
  cases.push_back({"cannot read " + missing + ": Input/output error", {missing}});
  expect_translated(cases);
  EXPECT_EQ(translate_message(Language::fr, errors[2].first).text,
            "Impossible de cr\u00e9er le dossier " + file + "/logs\u00a0: Ce n\u2019est pas un dossier");
}

// A real print job's warning about characters no font has: the list of
// characters and cells is data, the words around it are the language's.
TEST(ErrorDetailText, ARealPrintJobsWarningReadsInTheInterfaceLanguage) {
  test::Harness h;
  h.app.host.print_pdf_handler = [](const std::string&) {};
  for (const auto& [cell, input] : {std::pair<std::string, std::string>{"C2", "\xF4\x8F\xBF\xBD and \xF4\x8F\xBF\xBC"},
                                    {"E7", "\xF4\x8F\xBF\xBB"}}) {
    core::json::JsonValue p = core::json::JsonValue::object();
    p.set("cell", cell);
    p.set("input", input);
    ASSERT_TRUE(engine::execute(h.app.engine, "cell.set", std::move(p)).ok()) << cell;
  }
  h.app.execute_and_report("file.print", core::json::JsonValue::object());
  ASSERT_TRUE(h.app.messages.notice.has_value());
  const std::string& text = h.app.messages.notice->text;
  ASSERT_NE(text.find("U+10FFFD"), std::string::npos) << text;
  ASSERT_NE(text.find(" and "), std::string::npos) << "a list of more than one: " << text;
  expect_translated({{text, {"U+10FFFD", "U+10FFFC", "U+10FFFB", "Sheet1!C2", "Sheet1!E7"}}});
}

// ---- Every detail the lower layers can give, read from their sources.

namespace src = test::source;

bool names_an_error_maker(const std::vector<src::Token>& t, std::size_t i) {
  const std::string& w = t[i].value;
  if (w == "damaged" || w == "entry_damaged" || w == "fail" || w == "fail_at_end" || w == "make_error") return true;
  const bool kind = w == "zip" || w == "xml" || w == "invalid" || w == "too_large";
  return kind && i > 0 && src::is_mark(t[i - 1], "::");
}

// The sentences the zip, XML, package and compound-file readers, the zip
// writer and the decryption of a password-protected workbook put into their
// errors: the arguments of each call that makes one,
// and the texts of their named tables of messages ("kFatTexts = {...}").
std::vector<src::Sentence> lower_layer_details() {
  const std::vector<src::SourceFile> files =
      src::source_files({"src/package/zip", "src/package/xml", "src/package/opc", "src/package/cfb", "src/io/xlsx/crypto"});
  const std::map<std::string, std::string> constants = src::named_texts(files);
  std::vector<src::Sentence> out;
  for (const src::SourceFile& f : files) {
    const std::vector<src::Token>& t = f.tokens;
    for (std::size_t i = 0; i + 2 < t.size(); ++i) {
      if (t[i].kind != src::Token::word) continue;
      const std::string where = f.name + " near \"" + t[i].value + "\"";
      if (src::is_constant_name(t[i].value) && src::is_mark(t[i + 1], "=") && src::is_mark(t[i + 2], "{")) {
        for (std::size_t j = i + 3; j < t.size() && !src::is_mark(t[j], "}"); ++j) {
          if (t[j].kind == src::Token::text) out.push_back({where, {t[j].value}});
        }
        continue;
      }
      if (!src::is_mark(t[i + 1], "(") || !names_an_error_maker(t, i)) continue;
      const std::size_t close = src::expression_end(t, i + 2);
      // A definition of the maker is no message.
      if (close + 1 < t.size() && (src::is_mark(t[close + 1], "{") || t[close + 1].value == "const")) continue;
      src::read_sentences(t, i + 2, close, constants, where, out);
    }
  }
  std::erase_if(out, [](const src::Sentence& s) {
    return std::none_of(s.pieces.begin(), s.pieces.end(), [](const std::string& p) {
      return std::any_of(p.begin(), p.end(), [](char c) { return is_letter(c); });
    });
  });
  return out;
}

// Whether a template's text ("no {name}") reads a whole literal detail
// ("no spinCount"): its fixed words begin and end the detail, in order.
bool template_reads(std::string_view text, std::string_view detail) {
  std::vector<std::string> literals;
  std::size_t at = 0;
  for (std::size_t open = text.find('{'); open != std::string_view::npos; open = text.find('{', at)) {
    literals.emplace_back(text.substr(at, open - at));
    const std::size_t close = text.find('}', open);
    if (close == std::string_view::npos) return false;
    at = close + 1;
  }
  if (literals.empty()) return false;
  literals.emplace_back(text.substr(at));
  return detail.starts_with(literals.front()) && detail.ends_with(literals.back()) &&
         detail.size() > literals.front().size() + literals.back().size() && src::holds_in_order(detail, literals);
}

TEST(ErrorDetailText, EveryDetailTheLowerLayersCanGiveIsInEveryTable) {
  const std::vector<src::Sentence> sentences = lower_layer_details();
  // Nearly a hundred places make one; a sweep that found few would have
  // stopped reading them.
  EXPECT_GE(sentences.size(), 90u);
  for (src::Sentence s : sentences) {
    // The words the catalogue's wrappers hold ("{part}: {reason}", "damaged
    // compound file: {reason}", "{reason} at byte {offset}") around a detail.
    for (std::string_view head : {": ", "damaged compound file: "}) {
      if (s.pieces.front().starts_with(head)) s.pieces.front().erase(0, head.size());
    }
    for (std::string& p : s.pieces) {
      if (p.ends_with(" at byte ")) p.erase(p.size() - 9);
    }
    std::erase(s.pieces, std::string());
    std::string_view found;
    for (std::string_view key : i18n::detail::common_keys()) {
      std::string_view text = key;
      for (std::string_view context : {i18n::kNoticeContext, i18n::kDetailContext}) {
        if (text.starts_with(context)) text.remove_prefix(context.size());
      }
      for (const std::string& reading : src::english_readings(text)) {
        if (src::holds_in_order(reading, s.pieces) || (s.pieces.size() == 1 && template_reads(reading, s.pieces.front())))
          found = key;
      }
      if (!found.empty()) break;
    }
    std::string shown;
    for (const std::string& p : s.pieces) shown += "[" + p + "]";
    EXPECT_FALSE(found.empty()) << s.where << ": no catalogue text holds the detail " << shown;
  }
}

// Real failures of the window's own file flows, read back from its message box.
TEST(ErrorDetailText, AFailedOpenAndAFailedSaveReadInTheInterfaceLanguage) {
  engine::install_program_codecs();
  const test::ScratchDir dir("error-detail-texts");
  const std::string truncated = dir.str("Quartal 3.xlsx");
  {
    // A package cut off before its directory.
    GuiApp maker{engine::Engine{}};
    (void)maker.run_action("file.new", core::json::JsonValue::object());
    const std::string whole = dir.str("whole.xlsx");
    ASSERT_TRUE(maker.save_to_chosen_path(whole, "xlsx"));
    std::ifstream in(whole, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
  }
  std::vector<std::pair<std::string, std::string>> boxes;  // (what was done, the box's text)
  {
    GuiApp app{engine::Engine{}};
    core::json::JsonValue params = core::json::JsonValue::object();
    params.set("path", truncated);
    app.open_workbook_with(params, params, truncated);
    ASSERT_TRUE(app.messages.message_box.has_value());
    boxes.emplace_back(truncated, app.messages.message_box->text);
  }
  const std::string missing = (std::filesystem::path(dir.str("no such folder")) / "Mappe.xlsx").string();
  const std::string folder = dir.str("Ordner.xlsx");
  std::filesystem::create_directory(folder);
  for (const std::string& path : {missing, folder}) {
    GuiApp app{engine::Engine{}};
    (void)app.run_action("file.new", core::json::JsonValue::object());
    EXPECT_FALSE(app.save_to_chosen_path(path, "xlsx")) << path;
    ASSERT_TRUE(app.messages.message_box.has_value()) << path;
    boxes.emplace_back(path, app.messages.message_box->text);
  }
  EXPECT_NE(boxes[0].second.find("end of central directory not found"), std::string::npos) << boxes[0].second;
  EXPECT_NE(boxes[1].second.find("No such file or directory"), std::string::npos) << boxes[1].second;
  EXPECT_NE(boxes[2].second.find("not a regular file"), std::string::npos) << boxes[2].second;
  std::vector<Case> cases;
  for (const auto& [path, text] : boxes) cases.push_back({text, {path}});
  expect_translated(cases);
  EXPECT_EQ(translate_message(Language::de, boxes[1].second).text,
            missing + ": Datei oder Verzeichnis nicht gefunden");
}

}  // namespace
}  // namespace tabloom::gui

// The notices the engine and the window compose, in every interface
// language: how a composed message is matched against the catalogue's keys
// and notice templates, and the notices and message box an open of each
// kind of file leaves, each of which must come out translated.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "../io/ods/ods_test_util.h"
#include "../io/xls/xls_test_util.h"
#include "../io/xlsb/xlsb_test_util.h"
#include "core/json.h"
#include "engine/engine.h"
#include "engine/file/file_open.h"
#include "engine/file/program_codecs.h"
#include "engine/links/link_target.h"
#include "engine/prefs.h"
#include "gui/app/internal/app.h"
#include "gui/i18n/composed_messages.h"
#include "gui/i18n/internal/tables.h"
#include "gui/i18n/shown_text.h"
#include "gui/i18n/message_text.h"
#include "gui/i18n/translate.h"
#include "gui/internal/refusal_text.h"
#include "io/decrypt_error.h"
#include "kept_results_workbook.h"
#include "languages_with_tables.h"
#include "scratch_dir.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using i18n::Language;
using i18n::translate_message;

// Checks the three results of a match: whole tells that all of the message was translated, text is
// what to show, and key is the catalogue entry that read it. In a key, {count} stands for the
// number and {count|cell|cells} for the word form that goes with it, so 7 is read through "cells"
// and "were".
TEST(NoticeText, ATemplateFillsItsPartsIntoTheTranslation) {
  const i18n::TranslatedMessage de = translate_message(Language::de, "7 cells outside the grid were skipped.");
  EXPECT_TRUE(de.whole);
  EXPECT_EQ(de.text, "Zellen außerhalb des Rasters wurden übersprungen: 7.");
  EXPECT_EQ(de.key, "Notice|{count} {count|cell|cells} outside the grid {count|was|were} skipped.");
  // English shows the message as it came.
  EXPECT_EQ(translate_message(Language::en, "7 cells outside the grid were skipped.").text,
            "7 cells outside the grid were skipped.");
  // The singular has its own entry, chosen over the template.
  const std::string one =
      "Saved formula results were kept and may be out of date: 1 formula had no saved result and was calculated "
      "with YXO Sheets' supported functions.";
  // The plural message goes through the counted template, while the one above it has an entry of
  // its own. Both must still read as one family in French.
  const std::string many =
      "Saved formula results were kept and may be out of date: 12 formulas had no saved result and were "
      "calculated with YXO Sheets' supported functions.";
  // The searched text starts with the no-break space French puts before a colon, so a translation
  // with a plain space fails here. The verb is included because it has to change with the count:
  // n’avait for 1, n’avaient for 12.
  EXPECT_NE(translate_message(Language::fr, one).text.find("\u00a0: 1 formule n’avait"), std::string::npos);
  EXPECT_NE(translate_message(Language::fr, many).text.find("\u00a0: 12 formules n’avaient"), std::string::npos);
}

// A count takes the word forms its language gives it: Russian and Serbian
// tell 1 and 21 from 2 and 22 and from 0, 5, 11 and 25; Czech tells 1 from 2
// from the rest. The English reader writes "kept 1 row" and "kept 5 rows".
// The encryption a file uses that cannot be opened is named in the
// interface language: the reader's method words are list words, and a
// method that is only a name (RC4) or an id is kept as it came.
// What a save over its source would lose is named in the interface
// language: the first loss the reader told, and how many more there are.
TEST(NoticeText, WhatASaveWouldLoseIsNamedInTheLanguage) {
  // Only the first loss is put into words; the others are just counted. With three losses the
  // German text ends in "und 2 weitere", which is the list's size less one. The last entry, "x",
  // has no translation and does no harm, since it is not shown.
  const std::vector<std::string> one = {"a picture without embedded image data was skipped"};
  const std::vector<std::string> three = {one[0], "the PivotTable in pivotTable1.xml is not saved", "x"};
  EXPECT_EQ(i18n::first_of_losses(Language::de, one), "Ein Bild ohne eingebettete Bilddaten wurde übersprungen");
  EXPECT_EQ(i18n::first_of_losses(Language::de, three),
            "Ein Bild ohne eingebettete Bilddaten wurde übersprungen; und 2 weitere");
  // In English the reader's clause stays as it came, without a capital or a full stop. Making
  // sentences of clauses is the work of as_sentences, tested further down.
  EXPECT_EQ(i18n::first_of_losses(Language::en, three), one[0] + "; and 2 more");
  EXPECT_EQ(i18n::first_of_losses(Language::en, {}), "");
  // As the reader tells it, with the part and the object it skipped.
  const std::string placed = i18n::first_of_losses(Language::de, {one[0] + " (xl/drawings/drawing1.xml, object 1)"});
  // The bracketed place is appended to a loss that already has a translation, so the known
  // sentence must still be recognised in front of it. Only the start and the part's path are
  // compared, which leaves each language free to word "object 1" in its own way.
  EXPECT_TRUE(placed.starts_with("Ein Bild ohne eingebettete Bilddaten wurde \u00fcbersprungen")) << placed;
  EXPECT_NE(placed.find("xl/drawings/drawing1.xml"), std::string::npos) << placed;
}

// Each method goes through engine::encryption_error_message first, so the test reads the notice as
// the engine composes it. A change to the engine's wording that is not carried into the
// catalogue's template shows up here as a notice that is no longer whole.
TEST(NoticeText, TheEncryptionMethodOfAFileThatCannotBeOpenedIsTranslated) {
  struct Case {
    std::string method;
    std::string german;  // the words after "verwendet die Verschlüsselung "
    std::string english_word;  // a word no translation keeps
  };
  // The German column holds the words with their case ending or preposition, since they have to
  // fit after "verwendet die Verschlüsselung". Ids and versions keep their digits, while the word
  // around them changes: "cipher 0x6611" becomes "mit dem Verfahren 0x6611".
  const std::vector<Case> cases = {
      {"certificate", "per Zertifikat", "certificate"},
      {"external", "eines externen Anbieters", "external"},
      {"rights-management", "der Rechteverwaltung", "rights-management"},
      {"version 9.1", "der Version 9.1", ""},
      {"cipher 0x6611", "mit dem Verfahren 0x6611", ""},
      {"hash 0x8003", "mit dem Hashverfahren 0x8003", ""},
      {"RC4", "RC4", ""},
      // A file that names no cipher, hash or chaining, or a hash this
      // program does not know.
      {"an unnamed cipher", "mit einem unbenannten Verfahren", "unnamed"},
      {"an unnamed hash", "mit einem unbenannten Hashverfahren", "unnamed"},
      {"AES with an unnamed chaining", "AES mit einem unbenannten Verkettungsmodus", "unnamed"},
      {"SHA384 hash", "mit dem Hashverfahren SHA384", ""},
  };
  for (const Case& c : cases) {
    const std::string notice = engine::encryption_error_message("locked.xlsx", io::DecryptError::unsupported(c.method));
    const i18n::TranslatedMessage de = translate_message(Language::de, notice);
    EXPECT_TRUE(de.whole) << notice;
    // The ", die" after the method pins where it ends. Without it, a translation that left extra
    // English words behind the German ones would still pass.
    EXPECT_NE(de.text.find("verwendet die Verschl\u00fcsselung " + c.german + ", die"), std::string::npos) << de.text;
    // English keeps the reader's words.
    EXPECT_EQ(translate_message(Language::en, notice).text, notice);
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage shown = translate_message(language, notice);
      EXPECT_TRUE(shown.whole) << i18n::code(language) << ": " << notice;
      // A notice can count as whole and still repeat the English, so the text is compared as well.
      // This holds for RC4 too: the name stays, but the sentence around it must change.
      EXPECT_NE(shown.text, notice) << i18n::code(language);
      // Cases without such a word are skipped, because a search for empty text succeeds at
      // position 0 and the check for npos would fail. The guard is needed for names and ids that
      // rightly stay the same in each language.
      if (!c.english_word.empty()) {
        EXPECT_EQ(shown.text.find(c.english_word), std::string::npos) << i18n::code(language) << ": " << shown.text;
      }
    }
  }
}

// English counts take one or other form ("1 row", "2 rows"), and the
// window still reads each form with the one template.
// A reader's own English is a clause; the English interface shows it as a
// sentence, paragraph by paragraph, and leaves a sentence as it is. Other
// languages show their tables' sentences unchanged.
TEST(NoticeText, TheEnglishInterfaceShowsAReadersClauseAsASentence) {
  // The first letter of a paragraph is raised, and a full stop is added only where the paragraph
  // has no closing mark. "#NAME?" already ends in a question mark and "a first paragraph:" in a
  // colon, so neither gets one. The second paragraph is treated by itself and gets its own
  // capital.
  struct Case {
    std::string_view message, shown;
  };
  const Case cases[] = {
      {"the file is UTF-16 text with an odd number of bytes; its last byte, half a character, was dropped",
       "The file is UTF-16 text with an odd number of bytes; its last byte, half a character, was dropped."},
      {"sheet \"Data\" is damaged (bad row); kept 2 rows", "Sheet \"Data\" is damaged (bad row); kept 2 rows."},
      {"left out 1 control character that XML does not allow from xl/styles.xml",
       "Left out 1 control character that XML does not allow from xl/styles.xml."},
      {"There is nothing to undo.", "There is nothing to undo."},
      {"2 more formulas are beyond the length or nesting limit and show #NAME?",
       "2 more formulas are beyond the length or nesting limit and show #NAME?"},
      {"a first paragraph:\n\nthe second one", "A first paragraph:\n\nThe second one."},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(i18n::as_sentences(Language::en, c.message), c.shown) << c.message;
  // The German clause starts with a small letter and has no full stop, and must come back exactly
  // so. The English rule of capital and stop would be wrong to apply to text that comes from a
  // table.
  EXPECT_EQ(i18n::as_sentences(Language::de, "kein Formatvorlagenteil"), "kein Formatvorlagenteil");
}

// The toast a cancelled open leaves is read in every language, the file's
// name as it is.
TEST(NoticeText, ACancelledOpenIsToldInTheInterfaceLanguage) {
  const std::string toast = "large.csv: the open was cancelled; the file was not opened.";
  EXPECT_EQ(translate_message(Language::de, toast).text,
            "large.csv: Das Öffnen wurde abgebrochen; die Datei wurde nicht geöffnet.");
  // These languages are checked for what must hold in any wording: the whole message is read, the
  // file's name survives and the English verb is gone. The exact sentence is compared for German
  // alone.
  for (Language language : {Language::fr, Language::ja, Language::ko, Language::ru}) {
    const i18n::TranslatedMessage m = translate_message(language, toast);
    EXPECT_TRUE(m.whole) << i18n::code(language);
    EXPECT_NE(m.text.find("large.csv"), std::string::npos) << m.text;
    EXPECT_EQ(m.text.find("cancelled"), std::string::npos) << m.text;
  }
}

// Runs each template both ways. Filling the key in English must give the reader's sentence, and
// reading that sentence must lead back to the same key. If the engine's wording and the key drift
// apart, one of the two directions fails.
TEST(NoticeText, AnEnglishCountTakesItsFormAndEitherFormIsRead) {
  struct Case {
    std::string_view key;
    // The position in this array is the count itself, because the loop below uses n both as the
    // index and as the number it fills in. Reordering the sentences would break that link.
    std::string_view english[3];  // for 0, 1 and 2
  };
  const Case cases[] = {
      {"Notice|sheet \"{sheet}\" is damaged ({error}); kept {count} {count|row|rows}",
       {"sheet \"Data\" is damaged (bad row); kept 0 rows", "sheet \"Data\" is damaged (bad row); kept 1 row",
        "sheet \"Data\" is damaged (bad row); kept 2 rows"}},
      {"Notice|{count} {count|cell|cells} outside the grid {count|was|were} skipped.",
       {"0 cells outside the grid were skipped.", "1 cell outside the grid was skipped.",
        "2 cells outside the grid were skipped."}},
      {"Notice|{count} additional save {count|warning|warnings}.",
       {"0 additional save warnings.", "1 additional save warning.", "2 additional save warnings."}},
      {"Notice|{count} more {count|formula is|formulas are} beyond the length or nesting limit and {count|shows|show} "
       "#NAME?",
       {"0 more formulas are beyond the length or nesting limit and show #NAME?",
        "1 more formula is beyond the length or nesting limit and shows #NAME?",
        "2 more formulas are beyond the length or nesting limit and show #NAME?"}},
      {"Notice|left out {count} {count|control character|control characters} that XML does not allow from {part}",
       {"left out 0 control characters that XML does not allow from xl/styles.xml",
        "left out 1 control character that XML does not allow from xl/styles.xml",
        "left out 2 control characters that XML does not allow from xl/styles.xml"}},
  };
  for (const Case& c : cases) {
    for (int n = 0; n < 3; ++n) {
      const std::string english(c.english[n]);
      // The key's own English, filled, is the reader's sentence.
      EXPECT_EQ(i18n::translate_with_args(Language::en, c.key,
                                          {{"count", std::to_string(n)}, {"sheet", "Data"}, {"error", "bad row"},
                                           {"part", "xl/styles.xml"}}),
                english);
      EXPECT_EQ(translate_message(Language::en, english).text, english);
      for (Language language : {Language::de, Language::ru, Language::fr}) {
        const i18n::TranslatedMessage m = translate_message(language, english);
        EXPECT_TRUE(m.whole) << i18n::code(language) << ": " << english;
        // The key must be the same for 0, 1 and 2, so none of these messages may gain a separate
        // singular entry without a change here. The saved formula results tested further up are
        // the opposite case.
        EXPECT_EQ(m.key, c.key) << english;
        EXPECT_NE(m.text.find(std::to_string(n)), std::string::npos) << m.text;
      }
    }
  }
  // German sets the number after a colon, so one wording serves all counts and "Zellen" stands
  // even for 1. The template still has to accept the English singular to get there.
  EXPECT_EQ(translate_message(Language::de, "1 cell outside the grid was skipped.").text,
            "Zellen au\u00dferhalb des Rasters wurden \u00fcbersprungen: 1.");
  // A form the count does not take is no reading of the template.
  EXPECT_FALSE(translate_message(Language::de, "1 cells outside the grid were skipped.").whole);
  // Both choices in the template depend on the same count, so "cell" and "was" are accepted only
  // together with 1. Here they agree with each other but not with the 2, and the message is left
  // unread.
  EXPECT_FALSE(translate_message(Language::de, "2 cell outside the grid was skipped.").whole);
}

// An object left out of a save is named in the case and gender the
// sentence asks for: "У рисунка 3", "Obrázek 3 … byl vynechán", "L’image
// 3 … écrite", "Sliku 3 nije bilo moguće upisati".
TEST(NoticeText, AnObjectLeftOutOfASaveIsNamedAsItsSentenceAsks) {
  // The five warnings differ in the kind of object and in what went wrong with it. The part up to
  // the first colon names the sheet and is translated apart from the rest, which is why the
  // expected texts keep a capital after it, as in "Лист «Data»: У рисунка 3".
  const std::string picture = "sheet \"Data\": picture 3 has no image data and was left out";
  const std::string chart = "sheet \"Data\": chart 2 could not be written and was left out";
  const std::string ink = "sheet \"Data\": shape 4 (an ink stroke) could not be written and was left out";
  const std::string link =
      "sheet \"Data\": the hyperlink of picture 1 to https://example.com/ could not be saved and was left out";
  const std::string to_sheet =
      "sheet \"Data\": the hyperlink of shape 2 to sheet \"Plan\" could not be saved and was left out";
  struct Case {
    Language language;
    // A pointer to one of the strings above, which live until the test ends. Several languages
    // share the same English sentence this way, and the loop further down goes through the same
    // five strings.
    const std::string* english;
    std::string_view shown;
  };
  // The cases are picked for grammar that a bare noun in a slot would get wrong. French needs
  // "écrite" and "omise" for la forme but "écrit" and "omis" for le graphique, and Serbian says
  // "izostavljena" for slika but "izostavljen" for grafikon.
  const Case cases[] = {
      {Language::ru, &picture, "Лист «Data»: У рисунка 3 нет данных изображения; рисунок пропущен."},
      {Language::ru, &chart, "Лист «Data»: Не удалось записать диаграмму 2; она пропущена."},
      {Language::ru, &ink, "Лист «Data»: Не удалось записать фигуру 4 (рукописный штрих); она пропущена."},
      {Language::ru, &link, "Лист «Data»: Не удалось сохранить гиперссылку рисунка 1 на https://example.com/; она пропущена."},
      {Language::cs, &picture, "List „Data“: Obrázek 3 nemá žádná obrazová data a byl vynechán."},
      {Language::cs, &chart, "List „Data“: Graf 2 nebylo možné zapsat a byl vynechán."},
      {Language::cs, &link, "List „Data“: Hypertextový odkaz obrázku 1 na https://example.com/ nebylo možné uložit a byl vynechán."},
      {Language::sr, &picture, "List „Data“: Slika 3 nema podatke slike i izostavljena je."},
      {Language::sr, &chart, "List „Data“: Grafikon 2 nije bilo moguće upisati i izostavljen je."},
      {Language::sr, &ink, "List „Data“: Oblik 4 (potez mastilom) nije bilo moguće upisati i izostavljen je."},
      {Language::fr, &picture, "Feuille «\u00a0Data\u00a0»\u00a0: L’image 3 n’a pas de données d’image et a été omise."},
      {Language::fr, &chart, "Feuille «\u00a0Data\u00a0»\u00a0: Le graphique 2 n’a pas pu être écrit et a été omis."},
      {Language::fr, &ink, "Feuille «\u00a0Data\u00a0»\u00a0: La forme 4 (un trait d’encre) n’a pas pu être écrite et a été omise."},
      // A link to a sheet names the sheet in the language's words.
      {Language::de, &to_sheet, "Blatt „Data“: Der Hyperlink von Form 2 auf Blatt „Plan“ konnte nicht gespeichert werden und wurde weggelassen."},
      {Language::sr, &to_sheet, "List „Data“: Hipervezu oblika 2 ka listu „Plan“ nije bilo moguće sačuvati i izostavljena je."},
  };
  for (const Case& c : cases) {
    const i18n::TranslatedMessage m = translate_message(c.language, *c.english);
    EXPECT_TRUE(m.whole) << *c.english;
    EXPECT_EQ(m.text, c.shown) << i18n::code(c.language);
  }
  // Every language has a sentence of its own for each kind of object.
  for (Language language : test::languages_with_tables()) {
    for (const std::string* english : {&picture, &chart, &ink, &link, &to_sheet}) {
      // Cuts off the sheet's prefix: the first colon followed by a space ends it, and the 2 skips
      // both characters. "sheet "Data": chart 2 could not be written..." becomes "chart 2 could
      // not be written...", so the key found below is that of the warning and not of the prefix.
      const std::string warning = english->substr(english->find(": ") + 2);
      const i18n::TranslatedMessage m = translate_message(language, warning);
      // A key with {object} would be one template shared by all kinds of object, which cannot
      // agree in gender or case. Each language must therefore read the warning through a key that
      // spells out the kind, such as picture or chart.
      EXPECT_TRUE(m.whole && m.key.find("{object}") == std::string_view::npos)
          << i18n::code(language) << ": " << warning << " read by " << m.key;
    }
  }
}

TEST(NoticeText, ACountTakesTheWordFormsOfItsLanguage) {
  // The length of this list also sets the length of each tail array below. A count added here
  // without a tail in each language leaves an empty entry, and the comparison for that count
  // fails. It is static so that the local struct can refer to it.
  static constexpr int counts[] = {0, 1, 2, 5, 11, 21, 22, 25};
  struct Case {
    Language language;
    // Ends just before the verb, because the verb changes with the count as well as the noun.
    // Russian goes from "сохранена 1 строка" to "сохранены 2 строки", so the tail has to carry
    // both.
    std::string_view sheet_part;  // the translation up to the count's words
    std::string_view tail[std::size(counts)];
  };
  const Case cases[] = {
      {Language::ru, "Лист «Data» повреждён (bad row); ",
       {"сохранено 0 строк.", "сохранена 1 строка.", "сохранены 2 строки.", "сохранено 5 строк.",
        "сохранено 11 строк.", "сохранена 21 строка.", "сохранены 22 строки.", "сохранено 25 строк."}},
      {Language::cs, "List „Data“ je poškozený (bad row); ",
       {"zachováno 0 řádků.", "zachován 1 řádek.", "zachovány 2 řádky.", "zachováno 5 řádků.",
        "zachováno 11 řádků.", "zachováno 21 řádků.", "zachováno 22 řádků.", "zachováno 25 řádků."}},
      {Language::sr, "List „Data“ je oštećen (bad row); ",
       {"zadržano je 0 redova.", "zadržan je 1 red.", "zadržana su 2 reda.", "zadržano je 5 redova.",
        "zadržano je 11 redova.", "zadržan je 21 red.", "zadržana su 22 reda.", "zadržano je 25 redova."}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < std::size(counts); ++i) {
      // The message is composed by the English rule, where only 1 takes "row". The count 21 is
      // therefore written "21 rows" and still has to come out as the singular in Russian,
      // "сохранена 21 строка". The form is chosen anew from the number and not copied from the
      // English word.
      const std::string message =
          "sheet \"Data\" is damaged (bad row); kept " + std::to_string(counts[i]) + (counts[i] == 1 ? " row" : " rows");
      const i18n::TranslatedMessage m = translate_message(c.language, message);
      EXPECT_TRUE(m.whole) << message;
      EXPECT_EQ(m.text, std::string(c.sheet_part) + std::string(c.tail[i])) << i18n::code(c.language);
    }
  }
  // The PDF job's count of warnings, where 1 has a sentence of its own.
  struct Job {
    Language language;
    int count;
    std::string_view shown;
  };
  // After "с" and "sa" the noun stands in another case than in the table above, so these forms
  // need their own check: 21 gives "предупреждением" and 22 "предупреждениями". All the counts are
  // above 1, which lets the message below use "warnings" throughout.
  const Job jobs[] = {
      {Language::ru, 21, "PDF экспортирован с 21 предупреждением:"},
      {Language::ru, 22, "PDF экспортирован с 22 предупреждениями:"},
      {Language::cs, 3, "PDF bylo exportováno s 3 upozorněními:"},
      {Language::sr, 21, "PDF je izvezen sa 21 upozorenjem:"},
      {Language::sr, 25, "PDF je izvezen sa 25 upozorenja:"},
  };
  for (const Job& j : jobs) {
    const std::string message = "The PDF was exported with " + std::to_string(j.count) + " warnings:";
    EXPECT_EQ(translate_message(j.language, message).text, j.shown) << i18n::code(j.language);
  }
}

TEST(NoticeText, ANoticeWithinANoticeIsTranslatedToo) {
  // The text after "First: " is itself a notice with a template of its own. It is translated
  // first-hand and set into the outer sentence, so both counts must land in the right place: 3 for
  // the items, 40 for the cells.
  const i18n::TranslatedMessage ja = translate_message(
      Language::ja, "3 items in this file were handled differently. First: 40 cells outside the grid were skipped.");
  EXPECT_TRUE(ja.whole);
  EXPECT_EQ(ja.text,
            "このファイルの 3 個の項目は異なる方法で処理されました。最初の項目："
            "グリッドの範囲外にあるセルをスキップしました：40 個。");
  // The inner notice unknown: the outer words are translated, the whole is not.
  const i18n::TranslatedMessage partly =
      translate_message(Language::de, "2 items in this file were handled differently. First: the moon is blue");
  // An unknown inner notice makes the result not whole, yet the outer words are still translated.
  // Callers that need a full translation must look at whole, since a text that differs from the
  // English does not prove it.
  EXPECT_FALSE(partly.whole);
  EXPECT_EQ(partly.text, "2 Elemente dieser Datei wurden anders behandelt. Zuerst: the moon is blue");
}

// Messages are split at blank lines and put together again with the same break. The first
// paragraph here is a plain catalogue key and the second a counted template, so both ways of
// matching work within one message.
TEST(NoticeText, ParagraphsAreTranslatedOneByOne) {
  const i18n::TranslatedMessage ru =
      translate_message(Language::ru, "Nothing to paste.\n\n9 additional import warnings.");
  EXPECT_TRUE(ru.whole);
  EXPECT_EQ(ru.text, "Нечего вставлять.\n\nДругие предупреждения импорта: 9.");
  const i18n::TranslatedMessage mixed = translate_message(Language::ru, "Nothing to paste.\n\nunknown words");
  // One unread paragraph is enough to make the whole false, wherever it stands. The paragraphs
  // that were read keep their translation.
  EXPECT_FALSE(mixed.whole);
  EXPECT_EQ(mixed.text, "Нечего вставлять.\n\nunknown words");
}

TEST(NoticeText, WordsThatDifferFromEveryTemplateMatchNothing) {
  // Each text is close to the template for skipped cells but misses one piece of it. A template
  // has to cover the message from its first character to its last; reading these loosely would
  // show a sentence that says something else. A message that matches nothing comes back unchanged.
  for (const char* text : {"cells outside the grid were skipped.",  // no count
                           "7 cells outside the grid were skipped",  // no full stop
                           "7 cells inside the grid were skipped.", ""}) {
    const i18n::TranslatedMessage m = translate_message(Language::de, text);
    EXPECT_FALSE(m.whole) << text;
    EXPECT_EQ(m.text, text);
  }
}

// The refusals the window turns the engine's errors into.
TEST(NoticeText, RefusalsOfTheWindowAreTranslated) {
  // The list mixes short engine clauses with two composed errors, one that carries an internal
  // code and one that carries a command's id and a reason. All of them pass through refusal_text
  // first, and it is the sentence it returns, not the engine's error, that the tables must know.
  for (const char* error : {"the clipboard is empty", "nothing to undo", "nothing to redo", "no workbook open",
                            "no preserved VBA project", "select a cell in a PivotTable",
                            "Select a cell inside a table first", "select a cell in a table",
                            "explicit opt-in is required", "internal error in `x.y` (z): boom",
                            "command `review.nextComment` is not available right now: there are no comments in "
                            "this workbook"}) {
    const std::string shown = refusal_text(std::string_view(error)).text;
    for (Language language : test::languages_with_tables()) {
      // Both conditions are needed: whole shows that the message was read to its end, and the
      // comparison shows that the table's entry is not just the English again.
      const i18n::TranslatedMessage m = translate_message(language, shown);
      EXPECT_TRUE(m.whole && m.text != shown) << i18n::code(language) << ": " << shown;
    }
  }
}

// The Solver's refusals to save or load a model, as the engine words them:
// each reads as its catalogue entry in every language, its cells and
// counts as they came.
TEST(NoticeText, TheSolversModelRefusalsAreTranslatedWithTheirCells) {
  using Parts = std::vector<std::pair<std::string, std::string>>;
  // Holds the sentence as the engine words it, the key that must read it and the parts that key
  // must pull out. A sentence without changing parts is its own key, without the Notice prefix.
  struct Case {
    std::string engine;
    std::string key;
    Parts parts;
  };
  // The start shared by the five keys about a place that is already taken. Each of them completes
  // it with its own reason, so the catalogue holds five full sentences and no half ones.
  const std::string options = "Notice|The saved model's options fill {range}, but ";
  // In the case of XFA9, XFA is column 16381, and ten cells from there would reach column 16390,
  // beyond XFD, which is column 16384 and the last of an xlsx sheet. The other cells and ranges
  // only need to differ from one another, so that swapped parts are noticed.
  const std::vector<Case> cases = {
      {"Save Model needs each side of a constraint to be one range.",
       "Save Model needs each side of a constraint to be one range.", {}},
      {"The range doesn't hold a Solver model saved with Save Model.",
       "The range doesn't hold a Solver model saved with Save Model.", {}},
      {"The model's options row doesn't hold the 8 or more numbers Save Model writes, so the range isn't a complete "
       "model saved with Save Model.",
       "The model's options row doesn't hold the 8 or more numbers Save Model writes, so the range isn't a complete "
       "model saved with Save Model.",
       {}},
      {"The saved model doesn't fit below that cell.", "The saved model doesn't fit below that cell.", {}},
      {"The saved model's options need 10 cells to the right from XFA9; choose another place to save it.",
       "Notice|The saved model's options need {count} {count|cell|cells} to the right from {cell}; choose another "
       "place to save it.",
       {{"count", "10"}, {"cell", "XFA9"}}},
      {"The saved model's options fill B9:J9, but C9 is a cell of the model; choose another place to save it.",
       options + "{cell} is a cell of the model; choose another place to save it.",
       {{"range", "B9:J9"}, {"cell", "C9"}}},
      {"The saved model's options fill B9:J9, but D9 isn't empty; choose another place to save it.",
       options + "{cell} isn't empty; choose another place to save it.", {{"range", "B9:J9"}, {"cell", "D9"}}},
      {"The saved model's options fill B9:J9, but E9 holds the values of another formula; choose another place to "
       "save it.",
       options + "{cell} holds the values of another formula; choose another place to save it.",
       {{"range", "B9:J9"}, {"cell", "E9"}}},
      {"The saved model's options fill B9:J9, but merged cells are in the way; choose another place to save it.",
       options + "merged cells are in the way; choose another place to save it.", {{"range", "B9:J9"}}},
      {"The saved model's options fill B9:J9, but a table is in the way; choose another place to save it.",
       options + "a table is in the way; choose another place to save it.", {{"range", "B9:J9"}}},
      {"Load Model reads a model saved on the active sheet.", "Load Model reads a model saved on the active sheet.",
       {}},
      {"No options row ends the model within 1003 cells of H2, so it isn't a model saved with Save Model.",
       "Notice|No options row ends the model within {count} {count|cell|cells} of {cell}, so it isn't a model saved "
       "with Save Model.",
       {{"count", "1003"}, {"cell", "H2"}}},
      {"The range is too large for a saved model (at most 1003 cells).",
       "Notice|The range is too large for a saved model (at most {count} {count|cell|cells}).", {{"count", "1003"}}},
      {"K7 holds no formula, so the range isn't a model saved with Save Model.",
       "Notice|{cell} holds no formula, so the range isn't a model saved with Save Model.", {{"cell", "K7"}}},
      {"K5:K9 doesn't end with the model's options row, so it isn't a complete model saved with Save Model.",
       "Notice|{range} doesn't end with the model's options row, so it isn't a complete model saved with Save Model.",
       {{"range", "K5:K9"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engine);
    // Checks the table of cases itself before any language is tried: the key filled with its parts
    // must give the engine's sentence letter for letter. It is an assertion that ends the test,
    // because the comparisons below mean nothing once key and sentence disagree.
    ASSERT_EQ(i18n::translate_with_args(Language::en, c.key, c.parts), c.engine) << "the key's English differs";
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = translate_message(language, c.engine);
      EXPECT_TRUE(m.whole) << i18n::code(language) << ": " << m.text;
      EXPECT_NE(m.text, c.engine) << i18n::code(language);
      // The right side fills the known key with the known parts, the left side starts from the
      // bare sentence. They agree only if the matcher chose this key and cut out the same parts.
      // For the sentence about C9, that means B9:J9 as the range and C9 as the cell.
      EXPECT_EQ(m.text, i18n::translate_with_args(language, c.key, c.parts)) << i18n::code(language);
      for (const auto& [name, value] : c.parts) {
        // Values must appear exactly as they came, so a table may not group digits: 1003 has to
        // stay 1003, without a separator.
        EXPECT_NE(m.text.find(value), std::string::npos) << i18n::code(language) << ": " << m.text;
      }
    }
  }
}

// The Solver's and the query engine's refusals that no dialog box names, as
// the engine words them for scripts: the window says each as a sentence
// with no parameter names, and every table translates it.
TEST(NoticeText, TheSolversAndQueriesRemainingRefusalsAreSentencesInEveryLanguage) {
  using engine::CommandError;
  // An error together with the sentence the user is to read. The errors are built with the two
  // makers the engine offers here, failed with a bare message and invalid_params with a command's
  // id in front of it.
  struct Case {
    CommandError error;
    std::string said;
  };
  // Three kinds of outcome are mixed. Finished sentences pass unchanged. Clauses such as "Invalid
  // source" gain a capital or a full stop. Messages that show a parameter name or echo the input
  // are replaced, so both complaints about a constraint's right side end in the same sentence. "no
  // such sheet" reads alike from either maker.
  const std::vector<Case> cases = {
      {CommandError::failed("The objective must be a single cell."), "The objective must be a single cell."},
      {CommandError::failed("Too many variable cells (at most 200)."), "Too many variable cells (at most 200)."},
      {CommandError::failed("The variable cells must be on the objective cell's sheet."),
       "The variable cells must be on the objective cell's sheet."},
      {CommandError::failed("Constraint cells must be on the objective cell's sheet."),
       "Constraint cells must be on the objective cell's sheet."},
      {CommandError::failed("Integer, binary, and AllDifferent constraints must be on variable cells."),
       "Integer, binary, and AllDifferent constraints must be on variable cells."},
      {CommandError::failed("The constraint's two sides must be the same size (or the right side one cell)."),
       "The constraint's two sides must be the same size (or the right side one cell)."},
      {CommandError::failed("Too many constraints (at most 1000 cells)."), "Too many constraints (at most 1000 cells)."},
      {CommandError::failed("Too many constraints (at most 1000)."), "Too many constraints (at most 1000)."},
      {CommandError::failed("Too many report sheets."), "Too many report sheets."},
      {CommandError::failed("The workbook is protected and cannot be changed."),
       "The workbook is protected and cannot be changed."},
      {CommandError::failed("The Sensitivity report does not apply to integer or binary models."),
       "The Sensitivity report does not apply to integer or binary models."},
      {CommandError::failed("The Sensitivity report currently requires the Simplex LP method."),
       "The Sensitivity report currently requires the Simplex LP method."},
      {CommandError::failed("The Sensitivity report needs an objective to maximise or minimise."),
       "The Sensitivity report needs an objective to maximise or minimise."},
      {CommandError::failed("The Limits report doesn't apply to models with integer, binary, or AllDifferent constraints."),
       "The Limits report doesn't apply to models with integer, binary, or AllDifferent constraints."},
      {CommandError::invalid_params("data.solver", "all cells of a reference must be on one sheet"),
       "All cells of a reference must be on one sheet."},
      {CommandError::invalid_params("data.solver", "not a reference: `B5:`"),
       "A constraint's cells must be a reference such as B5 or B5:B9."},
      {CommandError::invalid_params("data.solver", "missing the constraint's right side"),
       "A constraint needs a number or a reference on its right side."},
      {CommandError::invalid_params("data.solver", "the constraint's right side must be a number"),
       "A constraint needs a number or a reference on its right side."},
      {CommandError::invalid_params("data.solverSaveModel", "missing `to` (the first cell of the saved model)"),
       "Enter a cell in Save at."},
      {CommandError::invalid_params("data.solverLoadModel", "missing `from` (the saved model's range)"),
       "Enter the saved model's range in Load from."},
      {CommandError::failed("no such sheet"), "The sheet is no longer in the workbook."},
      {CommandError::invalid_params("sheet.move", "no such sheet"), "The sheet is no longer in the workbook."},
      {CommandError::invalid_params("data.query", "Query output exceeds 1000000 cells"),
       "Query output exceeds 1000000 cells."},
      {CommandError::invalid_params("data.query", "Invalid source"), "Invalid source."},
      {CommandError::invalid_params("data.query", "The saved query is too large"), "The saved query is too large."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.text());
    // The command's id, such as data.solver, must not reach the user, and comparing with the full
    // sentence makes sure of that. The same result is then used as the message to translate, so a
    // new wording in user_error_text also needs an entry in each table.
    const std::string said = user_error_text(c.error);
    EXPECT_EQ(said, c.said);
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = translate_message(language, said);
      EXPECT_TRUE(m.whole) << i18n::code(language) << ": " << m.text;
      EXPECT_NE(m.text, said) << i18n::code(language);
    }
  }
  // A sheet named in the message keeps the engine's own sentence.
  EXPECT_NE(user_error_text(CommandError::invalid_params("formulas.defineName", "no such sheet `Plan`")).find("Plan"),
            std::string::npos);
}

// The messages the window composes with changing parts, from their
// templates: each is a notice template of the catalogue and is shown in
// every language with its parts as they came and a box's label translated.
TEST(NoticeText, EveryComposedMessageIsTranslatedWithItsParts) {
  // One value for each placeholder the composed messages may use. A single message needs only some
  // of them. The values are unlike one another, so that finding one in the translation shows that
  // this very part was kept.
  const std::vector<std::pair<std::string, std::string>> parts = {
      {"opening", "Budget 2026.xlsx"}, {"file", "Plan.ods"}, {"value", "12abc"}, {"cell", "$C$4"},
      {"range", "$B$2:$B$9"},          {"min", "1"},         {"max", "32767"},  {"field", "Set cell"}};
  for (std::string_view message : i18n::kComposedMessages) {
    SCOPED_TRACE(std::string(message));
    // A composed message is stored in the catalogue under the notice prefix. Looking the key up
    // directly separates a missing entry from an entry that exists but fails to match the filled
    // sentence.
    EXPECT_TRUE(i18n::is_catalogue_key(std::string(i18n::kNoticeContext) + std::string(message)));
    const std::string english = i18n::fill_placeholders(message, parts);
    // Stops at a placeholder that has no value in the list above. Whoever adds a composed message
    // with a new placeholder has to add a part for it here, or the test would go on with a
    // sentence no user sees.
    ASSERT_EQ(english.find('{'), std::string::npos) << english;
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = translate_message(language, english);
      EXPECT_TRUE(m.whole && m.text != english) << i18n::code(language) << ": " << m.text;
      for (const auto& [name, value] : parts) {
        // Parts the message does not mention are passed over, and so is the field, whose value is
        // not kept as it came. It is the label of a box and is checked in its translated form
        // below.
        if (name == "field" || message.find("{" + name + "}") == std::string_view::npos) continue;
        EXPECT_NE(m.text.find(value), std::string::npos) << i18n::code(language) << ": " << m.text;
      }
      if (message.find("{field}") != std::string_view::npos) {
        // The label is looked up with its colon, "Set cell:", as the dialog's key has it, and the
        // colon is then removed because the sentence quotes the label without it. The loop takes
        // off plain colons and spaces.
        std::string label(i18n::translate(language, "Set cell:"));
        while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
        // The full-width colon of Chinese and Japanese takes three bytes in UTF-8 and the no-break
        // space two, so they are cut by their length. The order matters: in French the no-break
        // space stands before the colon and only comes to the end once the loop has removed the
        // colon.
        if (label.ends_with("\uff1a")) label.resize(label.size() - 3);
        if (label.ends_with("\u00a0")) label.resize(label.size() - 2);
        EXPECT_NE(m.text.find(label), std::string::npos) << i18n::code(language) << ": " << m.text;
      }
    }
  }
}

// Files of each kind the program imports, each leaving notices on open.
std::string xls_with_repeated_names() {
  namespace x = io::xls::testing;
  // Two sheets carry the same name, "Data", which a workbook cannot keep for both. That gives the
  // reader something to tell about in an otherwise plain file.
  const x::Bytes file =
      x::container(x::workbook_stream({}, {{"Data", x::number(0, 0, 1)}, {"Data", x::number(0, 0, 2)}}));
  return std::string(file.begin(), file.end());
}

// The smallest of the samples, one sheet with one number. Nothing in it is damaged, and the test
// below still expects an open of this kind of file to say something.
std::string xlsb_one_cell() {
  namespace x = io::xlsb::test_util;
  return x::xlsb_package({{"Data", x::worksheet({{0, x::row_header(0)}, {5, x::cell(0, x::f64_bytes(1))}})}});
}

std::string ods_with_a_long_name() {
  namespace o = io::ods::test_util;
  const std::string cell =
      R"(<table:table-row><table:table-cell office:value-type="float" office:value="1"/></table:table-row>)";
  // The sheet's name is forty letters long, over the 31 that Excel's formats allow, so it cannot
  // be taken over as it is.
  return o::ods_package(o::content_doc(o::table(std::string(40, 'N'), cell)));
}

// The path of a file of the scratch folder written with `bytes`.
std::string written(const test::ScratchDir& dir, const std::string& name, const std::string& bytes) {
  const std::string path = dir.str(name);
  // Binary mode keeps the bytes as given; in text mode Windows would turn each newline into two
  // characters and spoil the packages. The stream is a temporary that closes at the end of this
  // statement, so the file is complete on disk before the path is handed back.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// Takes the notices from real opens and not from a list of sentences, so a notice whose wording
// changes in a reader is caught here even if no other case names it. The codecs are installed
// first because the app needs them to read these formats.
TEST(NoticeText, TheNoticesOfEveryKindOfOpenAreTranslated) {
  engine::install_program_codecs();
  const test::ScratchDir dir("notice-texts");
  const auto write = [&](const std::string& name, const std::string& bytes) { return written(dir, name, bytes); };
  // One file for each way in. The CSV has a quote that is opened and not closed, which makes the
  // rest of the file one field. The last entry is written by a shared helper that returns its path
  // as the others do.
  const std::vector<std::string> paths = {
      write("names.xls", xls_with_repeated_names()),
      write("cells.xlsb", xlsb_one_cell()),
      write("long.ods", ods_with_a_long_name()),
      write("open.csv", "a,b\n1,\"never closed\n2,3\n"),
      test::write_kept_results_workbook(dir),
  };
  std::size_t notices = 0;
  for (const std::string& path : paths) {
    // A fresh app for each file, so a notice left by one open cannot be mistaken for the next
    // one's.
    GuiApp app{engine::Engine{}};
    JsonValue params = JsonValue::object();
    params.set("path", path);
    app.open_workbook_with(params, params, path);
    std::vector<std::string> shown;
    // An open may answer with a notice, with a message box or with both. Both places are read, and
    // it is enough that one of them holds something.
    if (app.messages.notice) shown.push_back(app.messages.notice->text);
    if (app.messages.message_box) shown.push_back(app.messages.message_box->text);
    EXPECT_FALSE(shown.empty()) << path << " opened without a notice";
    for (const std::string& text : shown) {
      ++notices;
      for (Language language : test::languages_with_tables()) {
        const i18n::TranslatedMessage m = translate_message(language, text);
        EXPECT_TRUE(m.whole) << i18n::code(language) << " lacks a key or notice template for: " << text;
        EXPECT_NE(m.text, text) << i18n::code(language) << ": " << text;
      }
    }
  }
  EXPECT_GE(notices, paths.size());
}

// What a message box says after a save or an export that kept less than
// the workbook, or wrote another name than the one typed, and after a start
// that repaired the saved pens, is translated with the file's name as it is.
TEST(NoticeText, TheMessagesOfASaveAnExportAndARepairAreTranslated) {
  engine::install_program_codecs();
  const test::ScratchDir dir("save-message-texts");
  // Collects the messages first and translates them together afterwards, so the pen messages,
  // which need no app, go through the same checks as those of the save and the export.
  std::vector<std::pair<std::string, std::string>> shown;  // the message and a part it must keep
  // The export is given a name without an extension and must report the one it wrote, with its
  // full path: Prices becomes Prices.csv. The save then goes to that same file, so it runs second,
  // and its message needs to keep only the file's name.
  for (const auto& [command, path, kept] :
       {std::tuple<std::string, std::string, std::string>{"file.exportCsv", dir.str("Prices"), dir.str("Prices.csv")},
        std::tuple<std::string, std::string, std::string>{"file.save", dir.str("Prices.csv"), "Prices.csv"}}) {
    GuiApp app{engine::Engine{}};
    (void)app.run_engine_command("file.new", JsonValue::object());
    JsonValue params = JsonValue::object();
    params.set("path", path);
    const core::Result<JsonValue> done = app.run_engine_command(command, params);
    ASSERT_TRUE(done.ok()) << command << ": " << done.error();
    // The message box is read only after the host requests have been drained, so this call has to
    // stay between the command and the check.
    app.drain_host_requests();
    ASSERT_TRUE(app.messages.message_box.has_value()) << command << " said nothing";
    shown.emplace_back(app.messages.message_box->text, kept);
  }
  // The counts 1, 2 and 5 reach the three word forms that Czech, Russian and Serbian tell apart.
  // These messages name no file, so they have no part that must be kept.
  for (std::size_t count : {1u, 2u, 5u}) shown.emplace_back(engine::pen_repair_message(count), std::string());
  for (const auto& [text, kept] : shown) {
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = translate_message(language, text);
      EXPECT_TRUE(m.whole && m.text != text) << i18n::code(language) << ": " << text;
      EXPECT_NE(m.text.find(kept), std::string::npos) << i18n::code(language) << ": " << m.text;
    }
  }
}

// A cell's link the program does not follow says why, in the interface
// language, under a translated title.
TEST(NoticeText, ALinkNotFollowedSaysWhyInTheLanguage) {
  // Three different reasons to refuse: a scheme that is not followed, a network path and a control
  // character inside an address. The last literal is written in two pieces because a hex escape
  // takes in all hex digits that follow, and "\x01b" would be the single character 0x1b.
  for (const char* target : {"ftp://files.example.com/a.txt", "\\\\server\\share\\plan.xlsx", "http://a\x01" "b"}) {
    const engine::LinkTarget link = engine::validate_link_target(target);
    // Only a refused link has a reason in its text, so the test stops here if a target is
    // accepted.
    ASSERT_EQ(link.kind, engine::LinkTarget::Kind::Refused) << target;
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = translate_message(language, link.text);
      EXPECT_TRUE(m.whole && m.text != link.text) << i18n::code(language) << ": " << link.text;
      // The title is a plain key, looked up separately from the reason. It must differ from the
      // English in each language that has tables.
      EXPECT_NE(i18n::translate(language, "Hyperlink"), "Hyperlink") << i18n::code(language);
    }
  }
  // The refused scheme is a part of the message and stays as typed, in straight quotes and with
  // its colon, also within the German sentence.
  EXPECT_NE(translate_message(Language::de, engine::validate_link_target("ftp://x").text).text.find("\"ftp:\""),
            std::string::npos);
}

// A failed open tells why in a message box, in the interface language, with
// the file's name as it is.
TEST(NoticeText, AFailedOpenSaysWhyInTheInterfaceLanguage) {
  engine::install_program_codecs();
  const test::ScratchDir dir("failed-open-texts");
  const auto write = [&](const std::string& name, const std::string& bytes) { return written(dir, name, bytes); };
  // The first file begins with the eight-byte PNG signature, the second with the signature of a
  // zip entry followed by filler, so it looks like a package but has no directory at its end. The
  // third is a file without usable content. All three are named xlsx, so the reason has to come
  // from the bytes and not from the extension.
  const std::vector<std::string> paths = {
      write("picture.xlsx", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(64, '\0')),
      write("Quartal 3.xlsx", std::string("PK\x03\x04", 4) + std::string(40, 'x')),
      write("empty.xlsx", ""),
  };
  for (const std::string& path : paths) {
    GuiApp app{engine::Engine{}};
    JsonValue params = JsonValue::object();
    params.set("path", path);
    app.open_workbook_with(params, params, path);
    // An open that succeeds or fails silently ends the test here, before the box's text is read.
    ASSERT_TRUE(app.messages.message_box.has_value()) << path << " opened";
    const std::string& text = app.messages.message_box->text;
    const std::string name = std::filesystem::path(path).filename().string();
    for (Language language : test::languages_with_tables()) {
      const i18n::TranslatedMessage m = translate_message(language, text);
      EXPECT_TRUE(m.whole) << i18n::code(language) << " lacks a template for: " << text;
      EXPECT_NE(m.text, text) << i18n::code(language);
      EXPECT_NE(m.text.find(name), std::string::npos) << i18n::code(language) << ": " << m.text;
    }
    // Searching backwards from position 0 can only match at the start, so this asks whether the
    // text begins with the German opening. It names the full path in German quotation marks; the
    // loop above asks only for the file's name.
    EXPECT_EQ(translate_message(Language::de, text).text.rfind("„" + path + "“ kann nicht geöffnet werden: ", 0), 0u)
        << text;
  }
  // What the file turned out to be, the kind of damage and the reader's own
  // detail after it are words of the sentence too.
  const std::string png = dir.str("picture.xlsx"), zip = dir.str("Quartal 3.xlsx");
  // The reason after the path is a message of its own inside the outer sentence, and the kind of
  // file inside that reason is translated too: "a PNG image" becomes "ein PNG-Bild". Comparing the
  // full sentence shows that the nested pieces fit together grammatically.
  EXPECT_EQ(translate_message(Language::de, "We can't open '" + png + "': it looks like a PNG image, not a workbook.").text,
            "„" + png + "“ kann nicht geöffnet werden: Die Datei sieht aus wie ein PNG-Bild, nicht wie eine Arbeitsmappe.");
  // Goes one level deeper: the outer sentence holds the kind of damage, and after another colon
  // comes the reader's own detail. All three must be known for the result to be whole, and the
  // French text has a no-break space before both colons and inside the quotation marks.
  const i18n::TranslatedMessage damaged = translate_message(
      Language::fr, "We can't open '" + zip + "': the file is not a valid zip package: end of central directory not found");
  EXPECT_TRUE(damaged.whole);
  EXPECT_EQ(damaged.text, "Impossible d’ouvrir «\u00a0" + zip +
                              "\u00a0»\u00a0: le fichier n’est pas un package zip valide\u00a0: fin du répertoire central introuvable");
}

}  // namespace
}  // namespace tabloom::gui

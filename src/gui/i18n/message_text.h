// Messages the engine or the window composed (a notice, a status text, a
// toast, a message box's text) in the interface language. Such a message is
// English with parts filled in ("3 cells outside the grid were skipped."),
// so it is found in the catalogue either as a key or as a notice template:
// a key "Notice|{count} cells outside the grid were skipped." whose words
// match the message and whose placeholders stand for the parts between.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "gui/i18n/language.h"

namespace tabloom::gui::i18n {

// The context of the catalogue's notice templates.
inline constexpr std::string_view kNoticeContext = "Notice|";
// The context of the lower layers' error details (the zip, XML and compound
// file readers, the operating system's error texts), read only inside an
// error's sentence.
inline constexpr std::string_view kDetailContext = "Detail|";
// The context of the words of a list of pages, cells or characters ("pages
// {list} and {page}"), read only inside a placeholder that holds such a list.
inline constexpr std::string_view kListContext = "List|";

struct TranslatedMessage {
  std::string text;      // what to show
  std::string_view key;  // the catalogue key of the first paragraph (static data)
  bool whole = false;    // every paragraph was found in the catalogue
};

// The message in the language. Paragraphs (the parts between blank lines)
// are translated one by one: a paragraph that is a key, or a notice
// template's text without placeholders, shows its translation; one that a
// notice template matches shows the template's translation with the parts
// it matched filled in. A part matched by "{notice}" is itself such a
// message and is translated in turn, and must be found for the whole to be;
// so is one matched by "{reason}", read among the details too ("{path}:
// {reason}" with "Permission denied");
// one matched by "{error}", "{what}" or "{damage}" (a reader's error
// sentence, the words for what a formula uses, the kind of damage) is
// translated when the catalogue knows it, by its notices and its details,
// and is kept as it came otherwise; one matched by "{pages}", "{cells}",
// "{characters}", "{object}", "{method}" or "{target}" is a list or a name
// whose words ("and", "pages", "picture", "sheet") are translated and whose
// items, numbers and names are kept; "{places}" is such lists one after another, between
// "; "; "{field}" is a dialog box's name, its label without the colon, shown
// as the label's translation without its colon; other parts (counts, names, part names) are kept. A paragraph found nowhere stays as it is and `whole` is false.
TranslatedMessage translate_message(Language language, std::string_view text);

// A message's paragraphs as the sentences a person reads: a reader's or a
// command's own English is a clause ("the file is UTF-16 text ... was
// dropped"), shown in English with a capital first and a full stop last;
// the other languages' tables give whole sentences of their own.
std::string as_sentences(Language language, std::string_view text);

// What a save would lose, as a person reads it: the first loss the reader
// told, in the language, and how many more there are ("{what}; and
// {count} more").
std::string first_of_losses(Language language, const std::vector<std::string>& losses);

// A message's paragraphs one after another on one line, for a row that
// shows a single line (the notice bar): "A:\n\nB\n\nC" is "A: B C".
std::string on_one_line(std::string_view text);

}  // namespace tabloom::gui::i18n

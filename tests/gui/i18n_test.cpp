// Interface languages, the lookup of interface texts, the compiled tables
// against the catalogue's rules, and template filling.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "gui/i18n/catalogue_rules.h"
#include "gui/i18n/internal/tables.h"
#include "gui/i18n/language.h"
#include "gui/i18n/plural.h"
#include "gui/i18n/shown_text.h"
#include "gui/i18n/translate.h"

namespace tabloom::gui::i18n {
namespace {

using L = Language;

// A language with no compiled table gets an empty range from table_for. English and Ukrainian are
// such languages, so they show the key itself, and tests that expect a translation have to skip
// them.
bool has_table(Language language) { return !detail::table_for(language).empty(); }

TEST(I18nLanguage, CodesNamesAndTags) {
  struct Case {
    Language language;
    std::string_view code;
    std::string_view name;
  };
  const Case cases[] = {{L::en, "en", "English"},        {L::es, "es", "Español"},
                        {L::zh, "zh", "简体中文"},       {L::ja, "ja", "日本語"},
                        {L::ko, "ko", "한국어"},         {L::ru, "ru", "Русский"},
                        {L::pt, "pt", "Português (Brasil)"}, {L::de, "de", "Deutsch"},
                        {L::cs, "cs", "Čeština"},        {L::fr, "fr", "Français"},
                        {L::sr, "sr", "Srpski"},         {L::uk, "uk", "Українська"}};
  // This stops the test rather than only noting a failure, because the loop below indexes cases up
  // to kLanguageCount and would read past the end of a shorter array.
  ASSERT_EQ(std::size(cases), kLanguageCount);
  for (std::size_t i = 0; i < kLanguageCount; ++i) {
    // A row's place has to equal its enumerator's value, counted from 0. A new language therefore
    // needs its row at the same position as in the enum, not just somewhere in the list.
    EXPECT_EQ(static_cast<std::size_t>(cases[i].language), i);
    EXPECT_EQ(code(cases[i].language), cases[i].code);
    EXPECT_EQ(display_name(cases[i].language), cases[i].name);
    EXPECT_EQ(language_from_tag(cases[i].code), cases[i].language);
  }
  // A region after "-" or "_" is dropped and letter case does not matter, so "pt-BR" gives pt and
  // "DE_at" gives de. What stands before the separator must match a code whole: "deu" below gives
  // nothing, although it starts with "de".
  EXPECT_EQ(language_from_tag("pt-BR"), L::pt);
  EXPECT_EQ(language_from_tag("DE_at"), L::de);
  EXPECT_EQ(language_from_tag("JA"), L::ja);
  EXPECT_EQ(language_from_tag("xx"), std::nullopt);
  EXPECT_EQ(language_from_tag(""), std::nullopt);
  EXPECT_EQ(language_from_tag("deu"), std::nullopt);
  // Unlike language_from_tag, which answers nullopt for an unknown tag, this one has to give a
  // usable language.
  EXPECT_EQ(language_or_english("klingon"), L::en);
}

// Lookups whose answer does not depend on any table's contents.
TEST(I18nLookup, FallbackRules) {
  struct Case {
    std::string_view text;
    std::string_view shown;
  };
  // The expected text follows from the bars alone. The context ends at the last bar, so "a|b|c"
  // shows "c", and a bar at the very end leaves an empty text rather than the whole key.
  const Case cases[] = {
      {"Paste", "Paste"},
      {"Options|General", "General"},
      {"Sheet Options|View", "View"},
      {"a|b|c", "c"},
      {"trailing|", ""},
      {"|", ""},
      {"", ""},
      {"No bar at all", "No bar at all"},
  };
  // These two have no table, so each lookup is a miss. That is why "Paste" and "Options|General"
  // can be expected in English here, though other languages translate them.
  for (Language language : {L::en, L::uk}) {
    for (const Case& c : cases) EXPECT_EQ(translate(language, c.text), c.shown) << code(language) << " " << c.text;
  }
  // This loop runs over the languages with tables too, so it can only use texts that no table
  // translates. A text that later gains a translation has to leave it.
  for (Language language : kAllLanguages) {
    EXPECT_EQ(translate(language, "Outline Settings"), "Outline Settings");
    // Keys with a context that no table holds show the part after the bar.
    EXPECT_EQ(translate(language, "Options|Proofing"), "Proofing");
    EXPECT_EQ(translate(language, "Options|Trust Center"), "Trust Center");
    EXPECT_EQ(translate(language, "a|b|c"), "c");
    EXPECT_EQ(translate(language, "x|"), "");
    EXPECT_EQ(translate(language, ""), "");
    // The result of a miss is the caller's own text, not a copy.
    const std::string text = "Not a key of any table";
    // Comparing addresses shows what equal contents could not: the result is a view of the
    // argument's own bytes. A caller must therefore keep its text alive for as long as it uses the
    // result.
    EXPECT_EQ(translate(language, text).data(), text.data());
    // Longer than any key: past the end of the length index.
    const std::string long_text(5000, 'x');
    EXPECT_EQ(translate(language, long_text).data(), long_text.data());
    const std::string prefixed = "Some Context|Not a key";
    // A missed key with a context gives a view into the same string, just past the bar. Here the
    // bar is at index 12, so the view starts at index 13, at "Not a key".
    EXPECT_EQ(translate(language, prefixed).data(), prefixed.data() + prefixed.find('|') + 1);
    // A "|" inside braces chooses a count's form; it ends no context.
    const std::string counted = "Not a key: {n} {n|cell|cells} found";
    EXPECT_EQ(translate(language, counted).data(), counted.data());
    // Both kinds of bar meet in one text: the first, outside the braces, ends the context and is
    // cut off with it, while the two inside the braces stay for the later choice of a form.
    const std::string both = "Some Context|{n} {n|cell|cells}";
    EXPECT_EQ(translate(language, both), "{n} {n|cell|cells}");
  }
}

// The answers the tables must give; a language is checked once its table
// is compiled in.
struct Quoted {
  Language language;
  // Matched byte for byte: letter case, a trailing space, a line break and the context prefix all
  // count as part of the key.
  std::string_view key;
  std::string_view shown;
};

// The list is built on the first call and kept until the program ends. Its views point at string
// literals, so the returned reference and its entries stay valid.
const std::vector<Quoted>& quoted_lookups() {
  // Many rows come in near pairs that must not be confused. "Paste" is translated but "paste" and
  // "Paste " are not. German translates "Fill" and "Format Cells|Fill", yet "No Such Dialog|Fill"
  // shows the English "Fill": after a miss with a context, the part behind the bar is shown as it
  // is and is not looked up again.
  static const std::vector<Quoted> kQuoted = {
      {L::zh, "Paste", "粘贴"},
      {L::zh, "paste", "paste"},
      {L::zh, "Paste ", "Paste "},
      {L::zh, "Options|General", "常规"},
      {L::zh, "Orientation", "方向"},
      {L::zh, "Page Layout|Orientation", "纸张方向"},
      {L::zh, "Width: {width} ({pixels} pixels)", "宽度：{width}（{pixels} 像素）"},
      {L::zh, "Bold (⌘B)", "粗体 (⌘B)"},
      {L::zh, "Conditional\nFormatting", "条件\n格式"},
      {L::zh, "Text to\nColumns", "分列"},
      {L::zh, "100%", "100%"},
      {L::zh, "Data\nAnalysis", "数据分析"},
      {L::zh, "Data Analysis", "数据分析"},
      {L::zh, "Cancel", "取消"},
      {L::fr, "Options|General", "Général"},
      {L::fr, "{label}: {value}", "{label} : {value}"},
      {L::fr, "{n} min ago", "il y a {n} min"},
      {L::fr, "100%", "100 %"},
      {L::fr, "Orientation", "Orientation"},
      {L::fr, "Page Layout|Orientation", "Orientation"},
      {L::fr, "Conditional\nFormatting", "Mise en forme\nconditionnelle"},
      {L::de, "Fill", "Ausfüllen"},
      {L::de, "Format Cells|Fill", "Ausf\u00fcllen"},
      {L::de, "No Such Dialog|Fill", "Fill"},
      {L::de, "Conditional\nFormatting", "Bedingte\nFormatierung"},
      {L::de, "Data\nAnalysis", "Daten-\nanalyse"},
      {L::de, "Page Layout|Orientation", "Seitenausrichtung"},
      {L::de, "Paste Special…", "Inhalte einfügen…"},
      {L::de,
       "YXO scripts belong to YXO Sheets. Workbook-stored VBA is separate, is never run automatically, and a "
       "supported parameterless procedure runs only through the limited runner after explicit opt-in.",
       "YXO-Skripte gehören zu YXO Sheets. In der Arbeitsmappe gespeichertes VBA ist getrennt und wird nie "
       "automatisch ausgeführt. Eine unterstützte parameterlose Prozedur läuft nur nach ausdrücklicher Zustimmung "
       "im eingeschränkten Ausführer."},
      {L::de, "No YXO scripts are available.", "Es sind keine YXO-Skripte verfügbar."},
      {L::de, "Filter by Selected Cell's Value", "Nach Wert der gewählten Zelle filtern"},
      {L::de, "Link…", "Link…"},
      {L::de, "Calculate Sheet", "Blatt berechnen"},
      {L::de, "Calculate Sheet (⇧F9)", "Blatt berechnen (⇧F9)"},
      {L::de, "Cancel", "Abbrechen"},
      {L::de, "Row Height", "Zeilenhöhe"},
      {L::ja, "Conditional\nFormatting", "条件付き書式"},
      {L::ja, "{label}: {value}", "{label}：{value}"},
      {L::ja, "Page {page} of {pages}", "{page} / {pages} ページ"},
      {L::ja, "AutoSum (⌘⇧T)", "オート SUM (⌘⇧T)"},
      {L::ja, "About\nYXO Sheets", "YXO Sheets について"},
      {L::ja, "Page Layout|Orientation", "印刷の向き"},
      {L::ko, "Page {page} of {pages}", "{page}/{pages} 페이지"},
      {L::ko, "{n} min ago", "{n}분 전"},
      {L::ko, "Text to\nColumns", "텍스트\n나누기"},
      {L::ko, "About\nYXO Sheets", "YXO Sheets\n정보"},
      {L::ko, "Sheet Options|View", "화면"},
      {L::ru, "Width: {width} ({pixels} pixels)", "Ширина: {width} ({pixels} пикс.)"},
      {L::ru, "Bold (⌘B)", "Полужирный (⌘B)"},
      {L::ru, "Data\nAnalysis", "Анализ данных"},
      {L::ru, "Options|Save", "Сохранение"},
      {L::es, "Page {page} of {pages}", "Página {page} de {pages}"},
      {L::es, "Options|General", "General"},
      {L::es, "Paste Special…", "Pegado especial…"},
      {L::es, "Conditional\nFormatting", "Formato\ncondicional"},
      {L::es, "Use a field's menu to move it between areas:", "Use el menú de un campo para moverlo entre áreas:"},
      {L::es, "Show as % of Grand Total", "Mostrar como % del total general"},
      {L::es, "Calculated Field…", "Campo calculado…"},
      {L::es, "Tabular", "Tabular"},
      {L::es, "Cancel", "Cancelar"},
      {L::es, "Row Height", "Alto de fila"},
      {L::pt, "{n} min ago", "há {n} min"},
      {L::pt, "Data\nAnalysis", "Análise de Dados"},
      {L::pt, "Options|General", "Geral"},
      {L::pt,
       "YXO scripts belong to YXO Sheets. Workbook-stored VBA is separate, is never run automatically, and a "
       "supported parameterless procedure runs only through the limited runner after explicit opt-in.",
       "Os scripts do YXO pertencem ao YXO Sheets. O VBA armazenado na pasta de trabalho é separado e nunca é "
       "executado automaticamente. Um procedimento compatível sem parâmetros só é executado pelo executor limitado "
       "após autorização explícita."},
      {L::pt, "Undo (⌘Z)", "Desfazer (⌘Z)"},
      {L::pt, "Zoom…", "Zoom…"},
      {L::pt, "Format Cells|Fill", "Preenchimento"},
      {L::pt, "Workbook\nStatistics", "Estatísticas da\nPasta de Trabalho"},
      {L::pt, "Row Height", "Altura da Linha"},
      {L::pt, "Cancel", "Cancelar"},
      {L::pt, " (password)", " (senha)"},
      {L::pt, "(password)", "(password)"},
      {L::pt, "this workbook", "esta pasta de trabalho"},
      {L::pt, "This workbook", "Esta pasta de trabalho"},
      {L::cs, "How agents drive YXO Sheets (MCP / control channel)", "Jak agenti ovládají YXO Sheets (MCP / řídicí kanál)"},
      {L::cs, "Calculate Sheet (⇧F9)", "Přepočítat list (⇧F9)"},
      {L::cs, "Calculate Sheet", "Přepočítat list"},
      {L::cs, "€ Euro", "€ Euro"},
      {L::cs, "Insert\nSlicer", "Vložit\nprůřez"},
      {L::cs, "Zoom…", "Lupa…"},
      {L::cs, "AutoSum", "Automatický\nsoučet"},
      {L::cs, "100%", "100 %"},
      {L::cs, "Orientation", "Orientace textu"},
      {L::cs, "Page Layout|Orientation", "Orientace"},
      {L::cs, "Cancel", "Zrušit"},
      {L::sr, "Width: {width} ({pixels} pixels)", "Širina: {width} ({pixels} piksela)"},
      {L::sr, "{n} min ago", "pre {n} min"},
      {L::sr, "Options|General", "Opšte"},
      {L::sr, "Filter", "Filter"},
      // The Insert Function dialog's title, as Japanese and Chinese desktop spreadsheets name it.
      {L::ja, "Formula Builder", "\u95a2\u6570\u306e\u633f\u5165"},
      {L::zh, "Formula Builder", "\u63d2\u5165\u51fd\u6570"},
      {L::ko, "Formula Builder", "\ud568\uc218 \uc0bd\uc785"},
  };
  return kQuoted;
}

TEST(I18nLookup, QuotedAnswersOfEveryCompiledTable) {
  for (const Quoted& q : quoted_lookups()) {
    if (!has_table(q.language)) continue;
    EXPECT_EQ(translate(q.language, q.key), q.shown) << code(q.language) << ": " << q.key;
  }
}

// French puts a no-break space before ":" (U+00A0) and a narrow one before
// ";", "!" and "?" (U+202F), so a colon never starts a wrapped line; the
// status bar's "{label} : {value}", fixed as written, keeps its own space.
TEST(I18nCatalogue, FrenchSpacesBeforePunctuationDoNotBreak) {
  // In UTF-8 the first is two bytes long and the second three, so the check below has to step back
  // by the length of the space it wants, not by one character.
  constexpr std::string_view kNoBreak = "\u00a0", kNarrowNoBreak = "\u202f";
  int colons = 0, others = 0;
  for (const CatalogueEntry& e : detail::table_for(L::fr)) {
    const std::string_view t = e.text;
    // A depth, raised at "{" and lowered at "}" before the punctuation test. In "{label} :
    // {value}" the colon is thus at depth 0 and is checked, while one inside braces is skipped.
    int in_braces = 0;  // a placeholder or a JSON example is code, not prose
    bool in_reference = false;  // so is a reference to type, in straight quotes ("A1:D10")
    for (std::size_t i = 0; i < t.size(); ++i) {
      const char c = t[i];
      in_braces += c == '{' ? 1 : c == '}' ? -1 : 0;
      if (c == '"') {
        // At an opening quote the code looks ahead to the closing one, and only a quoted span
        // without a space counts as a reference. For "A1:D10" the flag is set at the first quote,
        // the colon is skipped, and the second quote clears the flag. A quoted phrase with a space
        // in it stays prose, and its punctuation is checked.
        const std::size_t close = in_reference ? i : t.find('"', i + 1);
        in_reference = !in_reference && close != std::string_view::npos &&
                       t.substr(i + 1, close - i - 1).find(' ') == std::string_view::npos;
      }
      if (in_braces > 0 || in_reference || (c != ':' && c != ';' && c != '!' && c != '?')) continue;
      // An ordinary space before the mark is a failure in every entry but the status bar's. The
      // loop then moves on, so one mark is not reported twice or counted as correct.
      if (i > 0 && t[i - 1] == ' ') {
        EXPECT_EQ(e.key, "{label}: {value}") << "an ordinary space before \"" << c << "\" in: " << t;
        continue;
      }
      const std::string_view wanted = c == ':' ? kNoBreak : kNarrowNoBreak;
      if (i >= wanted.size() && t.substr(i - wanted.size(), wanted.size()) == wanted) {
        // The conditional yields the counter itself, not a copy, so the increment reaches colons
        // or others.
        ++(c == ':' ? colons : others);
      } else if (c == ':' || c == ';') {
        // "12:30" is not French prose; none is in the table.
        ADD_FAILURE() << "no no-break space before \"" << c << "\" in: " << t;
      }
    }
  }
  // These lower bounds keep the test from passing without having checked anything, as it would
  // with an empty French table or with a skip rule that swallowed every mark.
  EXPECT_GT(colons, 10);
  EXPECT_GE(others, 1);  // the CSV notice's ";"
  EXPECT_EQ(translate(L::fr, "Width: {width} ({pixels} pixels)"), "Largeur\u00a0: {width} ({pixels} pixels)");
}

TEST(I18nLookup, EveryEntryIsFoundAsItsWholeKeyOnly) {
  for (Language language : kAllLanguages) {
    for (const CatalogueEntry& e : detail::table_for(language)) {
      // A hit returns a view into the table's own text, so the addresses must agree. No copy is
      // made, and the result does not depend on the key's lifetime.
      EXPECT_EQ(translate(language, e.key).data(), e.text.data()) << code(language) << ": " << e.key;
      // One byte more is another text, shown as it is (after its prefix).
      const std::string longer = std::string(e.key) + " ";
      // The longer text is a miss, so its view starts after the context if there is one.
      // "Options|General " has its bar at 7 and is shown from index 8. This relies on no key being
      // another key followed by a space.
      const std::size_t bar = context_bar(longer);
      EXPECT_EQ(translate(language, longer).data(),
                bar == std::string::npos ? longer.data() : longer.data() + bar + 1);
      // As long, with the same first bytes and another last one: another text.
      std::string changed(e.key);
      // The last byte becomes "~", or "^" where it already was "~", so the text is sure to differ.
      // It may cut into a multi-byte character such as "…", which does no harm because keys are
      // compared as bytes. An empty key would break back().
      changed.back() = changed.back() == '~' ? '^' : '~';
      // The changed text might happen to be another real key, whose entry may rightly answer, so
      // such a text is left out. The search walks the whole table for each entry, which makes this
      // loop quadratic in the table's size.
      if (std::find_if(detail::table_for(language).begin(), detail::table_for(language).end(),
                       [&](const CatalogueEntry& other) { return other.key == changed; }) ==
          detail::table_for(language).end()) {
        EXPECT_NE(translate(language, changed).data(), e.text.data()) << code(language) << ": " << changed;
      }
    }
  }
}

TEST(I18nLookup, FilledTemplatesKeepTheirValuesInEveryLanguage) {
  const std::vector<std::pair<std::string, std::string>> args = {{"width", "8.43"}, {"pixels", "64"}};
  for (Language language : kAllLanguages) {
    const std::string shown = translate_with_args(language, "Width: {width} ({pixels} pixels)", args);
    EXPECT_NE(shown.find("8.43"), std::string::npos) << code(language);
    EXPECT_NE(shown.find("64"), std::string::npos) << code(language);
    // No brace may be left over: each language's text must use just the two names given in args,
    // or a placeholder would remain on screen.
    EXPECT_EQ(shown.find('{'), std::string::npos) << code(language);
    // translate_with_args has to equal a lookup followed by filling. The overload of
    // fill_placeholders without a language is enough here, because the text has no choice of count
    // forms.
    EXPECT_EQ(shown, fill_placeholders(translate(language, "Width: {width} ({pixels} pixels)"), args));
  }
  EXPECT_EQ(translate_with_args(L::en, "Circular References: {cell}", {{"cell", "B3"}}), "Circular References: B3");
  // A value that looks like a placeholder or a key is put in as it is.
  EXPECT_EQ(translate_with_args(L::uk, "Picture: {alt}", {{"alt", "{alt} Paste"}}), "Picture: {alt} Paste");
}

// Every compiled table keeps every rule of the catalogue; a language whose
// catalogue is not written yet has no table at all.
TEST(I18nCatalogue, EveryCompiledTableKeepsTheRules) {
  for (Language language : kAllLanguages) {
    const auto table = detail::table_for(language);
    // Other tests count on these two showing the English key, so a table compiled for either of
    // them fails here.
    if (language == L::en || language == L::uk) {
      EXPECT_TRUE(table.empty());
      continue;
    }
    if (table.empty()) continue;
    // Each broken rule comes back as one message, and an empty list means a sound table. All
    // messages are reported, so one run shows every entry that needs work.
    const std::vector<std::string> problems =
        table_problems(language, table, detail::common_keys(), detail::extended_keys());
    for (const std::string& p : problems) ADD_FAILURE() << p;
  }
}

TEST(I18nCatalogue, KeyListsHaveTheirSizes) {
  // The sizes are fixed on purpose. Whoever adds or removes a text must change the number here, in
  // the two checks below, and in the counts at the end of the test if the text has a placeholder,
  // a line break or a context.
  EXPECT_EQ(detail::common_keys().size(), 2801u);
  EXPECT_EQ(detail::extended_keys().size(), 0u);
  // A set drops duplicates, so if it is as large as the list, no key is listed twice.
  std::set<std::string_view> all(detail::common_keys().begin(), detail::common_keys().end());
  EXPECT_EQ(all.size(), 2801u);
  // Every table holds every text.
  for (Language language : kAllLanguages) {
    if (language == L::en || language == L::uk) continue;
    EXPECT_EQ(detail::table_for(language).size(), 2801u) << code(language);
  }
  std::size_t placeholders = 0, two_line = 0, prefixed = 0;
  for (std::string_view k : detail::common_keys()) {
    // Keys are counted, not placeholders: "Page {page} of {pages}" adds one.
    placeholders += placeholders_of(k).empty() ? 0 : 1;
    two_line += k.find('\n') != std::string_view::npos ? 1 : 0;
    // context_bar passes over bars inside braces, so "{n} {n|cell|cells} found" does not count as
    // a key with a context.
    prefixed += context_bar(k) != std::string_view::npos ? 1 : 0;
  }
  EXPECT_EQ(placeholders, 446u);
  EXPECT_EQ(two_line, 67u);
  EXPECT_EQ(prefixed, 984u);
}

// Every text is held by all ten tables: a text listed for a few languages
// only would leave the others showing English, and fails here.
TEST(I18nCatalogue, EveryTextIsHeldByEveryTable) {
  // While the list is empty, as the size check above expects, this loop has nothing to do. A key
  // put on it fails here with the languages that hold it.
  for (const ExtendedKey& k : detail::extended_keys()) {
    ADD_FAILURE() << k.key << ": held by " << k.languages << " only; every table translates every text (keys_common.txt)";
  }
  // Texts once held by a few languages only, now translated everywhere.
  EXPECT_EQ(translate(L::fr, "Cancel"), "Annuler");
  EXPECT_EQ(translate(L::ja, "Show password"), "\u30d1\u30b9\u30ef\u30fc\u30c9\u3092\u8868\u793a\u3059\u308b");
  EXPECT_EQ(translate(L::fr, "PivotTable Fields"), "Champs de tableau crois\u00e9 dynamique");
  EXPECT_EQ(translate(L::de, "Select All Sheets"), "Alle Bl\u00e4tter ausw\u00e4hlen");
  // The column and row headers' Insert is told apart from Paste in every language.
  for (Language language : kAllLanguages) {
    for (const char* key : {"Column menu|Insert", "Row menu|Insert"}) {
      EXPECT_NE(translate(language, key), translate(language, "Paste")) << key;
    }
  }
  EXPECT_EQ(translate(L::en, "Column menu|Insert"), "Insert");
  EXPECT_EQ(translate(L::en, "Row menu|Delete"), "Delete");
  // Clear Validation removes the rules, Clear Validation Circles the marks.
  for (Language language : kAllLanguages) {
    if (language == L::en || language == L::uk) continue;
    EXPECT_NE(translate(language, "Clear Validation"), translate(language, "Clear Validation Circles")) << code(language);
  }
  // Texts of the later screens, in every language.
  for (Language language : kAllLanguages) {
    if (language == L::en || language == L::uk || !has_table(language)) continue;
    // A translation equal to its key would fail here, so only texts that every table really
    // changes belong in this list. "Zoom…", which Portuguese keeps as it is, could not be added.
    for (std::string_view key : {"Scenario Manager", "Stop Inking", "Developer", "No Fill", "Rename", "Find Next",
                                 "Sort by", "There are no comments in this workbook.", "Match case"}) {
      EXPECT_NE(translate(language, key), key) << code(language) << ": " << key;
    }
  }
}

// Each faulty entry is refused with a message naming the fault.
TEST(I18nCatalogue, FaultyEntriesAreRefused) {
  struct Case {
    Language language;
    std::string_view key;
    std::string_view text;
    bool extended;
    std::string_view fault;  // a part of the message; empty when the entry is sound
  };
  // Sound rows stand beside faulty ones to show where a rule stops. The "(F)" of "Formulas (F)" is
  // no shortcut and may stay, but "Alt+F8" may not become "Alt-F8". Placeholders are compared by
  // how often they occur, so a second {n} is refused. A choice such as {count|…} does not stand in
  // for the plain {count}, and it needs as many forms as the language has: three in Russian, two
  // in German, one in Japanese.
  const Case cases[] = {
      {L::fr, "{n} min ago", "il y a {n} min", false, ""},
      {L::fr, "{n} min ago", "il y a {m} min", false, "placeholders"},
      {L::fr, "{n} min ago", "il y a {n} min {n}", false, "placeholders"},
      {L::fr, "Page {page} of {pages}", "Page {page}", false, "placeholders"},
      {L::de, "Bold (⌘B)", "Fett (⌘F)", false, "shortcut mark"},
      {L::de, "Bold (⌘B)", "Fett", false, "shortcut mark"},
      {L::zh, "Bold (⌘B)", "粗体 (⌘B)", false, ""},
      {L::de, "Calculate Sheet (⇧F9)", "Blatt berechnen (Umschalt+F9)", true, "shortcut mark"},
      {L::pt, "Macros and scripts in this workbook (Alt+F8)", "Macros (Alt-F8)", true, "shortcut mark"},
      {L::pt, "Formulas (F)", "Fórmulas (F)", true, ""},
      {L::fr, "Find…", "Rechercher", false, "…"},
      {L::fr, "Find…", "Rechercher...", false, "…"},
      {L::fr, "Conditional\nFormatting", "Mise\nen forme\nconditionnelle", false, "more than one line break"},
      {L::fr, "Sort", "Trier\nles données", false, "one-line key"},
      {L::cs, "AutoSum", "Automatický\nsoučet", false, ""},
      {L::pt, "Workbook\nStatistics", "Estatísticas da Pasta de Trabalho", true, "line breaks"},
      {L::fr, "Options|General", "Options|Général", false, "context prefix"},
      {L::ko, "About\nYXO Sheets", "YXO 시트\n정보", false, "product name"},
      {L::pt, " (password)", "(senha)", true, "leading space"},
      {L::pt, "Title:", "Título", true, "end with :"},
      {L::pt, "Show as % of Grand Total", "Mostrar como porcentagem", true, "%"},
      {L::pt, "Select a chart first.", "Selecione um gráfico primeiro", true, "end with ."},
      {L::de, "Sort", "", false, "empty"},
      {L::ru, "{count} files", "{count} {count|файл|файла|файлов}", false, ""},
      {L::ru, "{count} files", "{count} {count|файл|файлов}", false, "2 forms, not the language's 3"},
      {L::de, "{count} files", "{count} {count|Datei|Dateien}", false, ""},
      {L::ja, "{count} files", "{count} {count|ファイル|ファイル}", false, "2 forms, not the language's 1"},
      {L::cs, "{count} files", "{n} {n|soubor|soubory|souborů}", false, "which the key does not have"},
      {L::cs, "{count} files", "{count|soubor|soubory|souborů}", false, "placeholders"},
  };
  for (const Case& c : cases) {
    const std::vector<std::string> problems = entry_problems(c.language, {c.key, c.text}, c.extended);
    if (c.fault.empty()) {
      EXPECT_TRUE(problems.empty()) << c.key << ": " << (problems.empty() ? "" : problems.front());
      continue;
    }
    // An entry may break several rules at once, so it is enough that one message names the
    // expected fault. A sound row is held to more: it must give no message at all.
    bool named = false;
    for (const std::string& p : problems) named = named || p.find(c.fault) != std::string::npos;
    EXPECT_TRUE(named) << c.key << " -> " << c.text << " should be refused for: " << c.fault;
  }
}

TEST(I18nCatalogue, TableFaultsAreRefused) {
  const std::vector<std::string_view> common = {"Paste", "Sort", "Conditional\nFormatting", "100%"};
  // The first member lists the languages that must hold the key, separated by commas. With Czech
  // under test, "Cancel" is required and "Tabular", listed for Spanish alone, is not allowed.
  const std::vector<ExtendedKey> extended = {{"pt,cs", "Cancel"}, {"es", "Tabular"}};
  // Checks the table as Czech and tells whether any message contains the given words. Other
  // messages are ignored, so each check below looks at one fault alone.
  const auto names = [&](std::vector<CatalogueEntry> table, std::string_view what) {
    for (const std::string& p : table_problems(L::cs, table, common, extended)) {
      if (p.find(what) != std::string::npos) return true;
    }
    return false;
  };
  // The four common keys plus "Cancel" make a complete Czech table. The order matters, since later
  // steps remove the last entry and change the one at index 3.
  const std::vector<CatalogueEntry> sound = {{"Paste", "Vložit"}, {"Sort", "Seřadit"},
                                             {"Conditional\nFormatting", "Podmíněné\nformátování"},
                                             {"100%", "100 %"}, {"Cancel", "Zrušit"}};
  EXPECT_FALSE(names(sound, "repeats"));
  EXPECT_FALSE(names(sound, "lacks"));
  EXPECT_FALSE(names(sound, "no list"));
  auto repeated = sound;
  // The text differs from the first entry's, which shows that a repeat is judged by the key alone.
  repeated.push_back({"Sort", "Řadit"});
  EXPECT_TRUE(names(repeated, "repeats"));
  auto short_one = sound;
  // This removes "Cancel", a key from the extended list, so that list is required of the languages
  // it names just as the common one is.
  short_one.pop_back();
  EXPECT_TRUE(names(short_one, "lacks"));
  auto foreign = sound;
  foreign.push_back({"Tabular", "Tabulární"});
  EXPECT_TRUE(names(foreign, "no list"));
  // "100%" is not among the Czech texts equal to their key.
  EXPECT_FALSE(names(sound, "equals the English text"));
  auto equal = sound;
  // Index 3 is the "100%" row. Some texts may equal their key, such as "€ Euro" in Czech, but this
  // one is not among them.
  equal[3].text = "100%";
  EXPECT_TRUE(names(equal, "equals the English text"));
}

TEST(I18nFill, FillPlaceholders) {
  // The name "cell" is given twice and the first value, B3, is used. The third name is a single
  // space, so "{ }" is filled below while "{}" stays as written.
  const std::vector<std::pair<std::string, std::string>> cell = {
      {"cell", "B3"}, {"cell", "C4"}, {" ", "space"}};
  EXPECT_EQ(fill_placeholders("Circular References: {cell}", cell), "Circular References: B3");
  EXPECT_EQ(fill_placeholders("Circular References: {cell}", {}), "Circular References: {cell}");
  EXPECT_EQ(fill_placeholders("a {} b { } c {x}", cell), "a {} b space c {x}");
  // A brace that is never closed starts no placeholder, so the rest of the text is kept as it
  // stands.
  EXPECT_EQ(fill_placeholders("open {cell and more", cell), "open {cell and more");
}

TEST(I18nFill, FilledTextIsCappedWithWholeCharacters) {
  // The value comes to 18000 bytes, well over the cap. The single byte "x" before it puts each
  // two-byte character at an odd offset, so a cut at an even offset would fall inside one.
  std::string value;
  for (int i = 0; i < 9000; ++i) value += "\u00e9";  // two bytes each
  const std::string out = fill_placeholders("x{v}tail", {{"v", value}});
  // The ellipsis, three bytes long, counts towards the cap: it takes the place of text and is not
  // added on top.
  EXPECT_LE(out.size(), kMaxFilledBytes);
  // The next lines subtract from the size, which would wrap around for a shorter text, so the test
  // stops here in that case.
  ASSERT_GE(out.size(), 3u);
  EXPECT_EQ(out.substr(out.size() - 3), "\u2026");
  EXPECT_EQ(out.find("tail"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 5, 2), "\u00e9");  // no character split before the ellipsis
}

// The form a count takes: Russian and Serbian tell 1 and 21 from 2–4 and
// 22–24 and from 0, 5–20 and 25; Czech tells 1 from 2–4 from the rest.
TEST(I18nPlural, EachCountTakesItsLanguagesForm) {
  // Static, so that the local struct below can use the array's size as a bound. 111 and 112 are
  // here because Russian goes by the last two digits before the last one: 111 ends in 11 and takes
  // the last form, while 1001 takes the first.
  static constexpr std::uint64_t counts[] = {0, 1, 2, 5, 11, 21, 22, 25, 111, 112, 1001};
  struct Case {
    Language language;
    // The form for the count at the same position in counts, numbered from 0 in the order a
    // translation writes its forms. French gives 0 and 1 the same form, and Japanese has only form
    // 0.
    std::size_t forms[std::size(counts)];
  };
  const Case cases[] = {
      {L::ru, {2, 0, 1, 2, 2, 0, 1, 2, 2, 2, 0}},
      {L::sr, {2, 0, 1, 2, 2, 0, 1, 2, 2, 2, 0}},
      {L::cs, {2, 0, 1, 2, 2, 2, 2, 2, 2, 2, 2}},
      {L::en, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {L::de, {1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {L::fr, {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
      {L::ja, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    for (std::size_t i = 0; i < std::size(counts); ++i) {
      EXPECT_EQ(plural_form(c.language, counts[i]), c.forms[i]) << code(c.language) << " " << counts[i];
      // A form is an index into the forms a translation supplies, so it must be below their
      // number. As the line above ties the function to this value, the bound holds for the
      // function's answer too.
      EXPECT_LT(c.forms[i], plural_form_count(c.language));
    }
  }
}

TEST(I18nPlural, AChoiceShowsTheFormOfTheFilledCount) {
  struct Case {
    Language language;
    // A string, because values reach the text already formatted. Grouping marks between digits are
    // passed over when the form is chosen: "1,021" is read as 1021 and takes the singular, as 21
    // does. A leading mark, as in ",1", makes it no count.
    std::string_view count;
    std::string_view shown;
  };
  const Case cases[] = {
      {L::ru, "1", "Пропущена 1 страница"},     {L::ru, "3", "Пропущены 3 страницы"},
      {L::ru, "11", "Пропущено 11 страниц"},    {L::ru, "1,021", "Пропущена 1,021 страница"},
      {L::ru, "1 024", "Пропущены 1 024 страницы"},
      {L::ru, "1\u202f005", "Пропущено 1\u202f005 страниц"},
      // Not a whole count: the last form.
      {L::ru, "2.5", "Пропущено 2.5 страниц"},  {L::ru, "many", "Пропущено many страниц"},
      {L::ru, ",1", "Пропущено ,1 страниц"},
  };
  // The verb and the noun each choose their form from the same count, and the plain {count}
  // between them prints the value just as it was given, grouping marks included.
  const std::string_view text = "{count|Пропущена|Пропущены|Пропущено} {count} {count|страница|страницы|страниц}";
  for (const Case& c : cases) {
    EXPECT_EQ(fill_placeholders(c.language, text, {{"count", std::string(c.count)}}), c.shown) << c.count;
  }
  // A choice by a name that has no value stays as written, and a choice
  // with fewer forms than the language has falls back to its last.
  EXPECT_EQ(fill_placeholders(L::ru, "{n|a|b|c}", {}), "{n|a|b|c}");
  // Russian gives 5 the form 2, but only forms 0 and 1 are written here, so the last one is taken
  // instead of reading past the end.
  EXPECT_EQ(fill_placeholders(L::ru, "{n|one|other}", {{"n", "5"}}), "other");
  // Without a language argument the choice follows the English rule: 1 takes the first form, and 0
  // takes the second like any other number.
  EXPECT_EQ(fill_placeholders("{n} {n|file|files}", {{"n", "1"}}), "1 file");
  EXPECT_EQ(fill_placeholders("{n} {n|file|files}", {{"n", "0"}}), "0 files");
}

// English texts with a count say "1 cell", "0 cells", "2 cells": the
// English key chooses its form as a translation does.
TEST(I18nPlural, EnglishTextsWithACountTakeTheirOneOrOtherForm) {
  struct Case {
    std::string_view key;
    std::string_view name;
    std::string_view shown[3];  // for 0, 1 and 2
  };
  const Case cases[] = {
      {"{n} {n|cell|cells} found", "n", {"0 cells found", "1 cell found", "2 cells found"}},
      {"Step editor \u00b7 {n} {n|command|commands}", "n",
       {"Step editor \u00b7 0 commands", "Step editor \u00b7 1 command", "Step editor \u00b7 2 commands"}},
      {"{name}: {count} changed {count|cell|cells}", "count", {"S: 0 changed cells", "S: 1 changed cell", "S: 2 changed cells"}},
      {"Top {rank} {rank|item|items}", "rank", {"Top 0 items", "Top 1 item", "Top 2 items"}},
      {"Bottom {rank} {rank|item|items}", "rank", {"Bottom 0 items", "Bottom 1 item", "Bottom 2 items"}},
      {"{name} \u2014 {count|line|lines} {lines}", "count", {"S \u2014 lines ", "S \u2014 line 4", "S \u2014 lines 4, 9"}},
  };
  const std::string_view lines[3] = {"", "4", "4, 9"};
  for (const Case& c : cases) {
    // An English text is its own key, so one whose wording has changed in the key list would still
    // display here but have no translation elsewhere. This check catches that.
    EXPECT_TRUE(is_catalogue_key(c.key)) << c.key;
    for (int n = 0; n < 3; ++n) {
      // Each case gets all three pairs, and those its text does not use have no effect. In the
      // last case the count only chooses "line" or "lines" and is never printed, and for 0 the
      // empty list leaves a space at the end.
      const std::vector<std::pair<std::string, std::string>> pairs = {
          {std::string(c.name), std::to_string(n)}, {"name", "S"}, {"lines", std::string(lines[n])}};
      EXPECT_EQ(translate_with_args(L::en, c.key, pairs), c.shown[n]);
      // Ukrainian has no table and shows the English text.
      EXPECT_EQ(translate_with_args(L::uk, c.key, pairs), c.shown[n]);
    }
  }
  // English counts are English's own, also where another language's rules
  // would take the singular.
  EXPECT_EQ(translate_with_args(L::uk, "{n} {n|cell|cells} found", {{"n", "21"}}), "21 cells found");
}

// The Rules Manager's top-N rule counts its items as the language does.
TEST(I18nPlural, ATopRuleCountsItsItemsInTheLanguagesForm) {
  // The key has two English forms, but the choice is made among the three in the Russian text. The
  // counts 2, 5 and 21 reach forms 1, 2 and 0 in turn.
  EXPECT_EQ(translate_with_args(L::ru, "Top {rank} {rank|item|items}", {{"rank", "2"}}), "Первые 2 элемента");
  EXPECT_EQ(translate_with_args(L::ru, "Top {rank} {rank|item|items}", {{"rank", "5"}}), "Первые 5 элементов");
  EXPECT_EQ(translate_with_args(L::ru, "Top {rank} {rank|item|items}", {{"rank", "21"}}), "Первые 21 элемент");
}

}  // namespace
}  // namespace tabloom::gui::i18n

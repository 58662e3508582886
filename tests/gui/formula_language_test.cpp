// The interface's formula language and regional format: what a committed
// edit stores, and what a stored formula shows.
#include "gui/editor/internal/formula_language.h"

#include <gtest/gtest.h>

#include "command_fixture.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "model/workbook.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using formula::FormulaLanguage;
using test::object_of;

// Commands go through the fixture's engine, and a command that edits replaces the workbook. The
// helpers therefore look the workbook up on every call and keep nothing between calls.
class FormulaLanguageTest : public test::CommandFixture {
 protected:
  // Don't hold this reference across a run(): call wb() again afterwards, or it may point at the
  // workbook from before the command.
  const model::Workbook& wb() const { return *h.app.engine.active_document()->workbook; }
  // Row and column count from zero and the sheet is the first one, so at(1, 1) is B2 and at(9, 4)
  // is E10. The target holds a pointer to the current workbook, so build it after the last run()
  // that sets up the cell.
  CellInputTarget at(std::uint32_t row, std::uint32_t col) const { return {&wb(), 0, row, col}; }

};

// One commit: the text as typed under a formula language and a regional format, and the input
// expected in its place. Language and region are separate fields because several cases pair a
// Spanish interface with the US region.
struct CommitCase {
  FormulaLanguage lang;
  core::Region region;
  const char* typed;
  const char* stored;
};

TEST_F(FormulaLanguageTest, CommittedTextBecomesCanonicalInput) {
  // Spanish with the US region still reads ";" as the argument separator and "1,234" as 1.234, so
  // there the language decides, not the region. A missing closing parenthesis is supplied when the
  // formula is converted, while English text comes back exactly as typed, open parenthesis
  // included. "-5" stays a number, but "-A1" gains an "=".
  const CommitCase cases[] = {
      {FormulaLanguage::Spanish, core::Region::EsES, "=SUMA(A1;A2", "=SUM(A1,A2)"},
      {FormulaLanguage::Spanish, core::Region::EnUS, "=SI(A1>0;1", "=IF(A1>0,1)"},
      {FormulaLanguage::German, core::Region::DeDE, "1,5", "1.5"},
      {FormulaLanguage::German, core::Region::DeDE, "31/12/2024", "12/31/2024"},
      {FormulaLanguage::Spanish, core::Region::EnUS, "1,234", "1.234"},
      {FormulaLanguage::Ukrainian, core::Region::UkUA, "ІСТИНА", "TRUE"},
      {FormulaLanguage::Spanish, core::Region::EsES, "-5", "-5"},
      {FormulaLanguage::Spanish, core::Region::EsES, "-A1", "=-A1"},
      {FormulaLanguage::English, core::Region::EnUS, "=SUMA(1;2", "=SUMA(1;2"},
      {FormulaLanguage::Spanish, core::Region::EsES, "hola", "hola"},
  };
  for (const CommitCase& c : cases) {
    // E5 is empty and unformatted in the new workbook, so no cell format influences these
    // readings.
    core::Result<CanonicalInput> got = canonical_cell_input(c.typed, c.lang, at(4, 4), c.region);
    ASSERT_TRUE(got.ok()) << c.typed << ": " << got.error();
    EXPECT_EQ(got.value().input, c.stored) << c.typed;
  }
  // A leading plus before a parenthesis also starts a formula. Only the "=" in front is checked,
  // so the rest of the stored text is left open here.
  core::Result<CanonicalInput> plus = canonical_cell_input("+(1+2)", FormulaLanguage::German, at(4, 4),
                                                           core::Region::DeDE);
  ASSERT_TRUE(plus.ok());
  EXPECT_EQ(plus.value().input.front(), '=');
}

TEST_F(FormulaLanguageTest, AtMostEightClosingParenthesesAreSupplied) {
  // Eight calls are open here and all eight are closed on commit.
  EXPECT_TRUE(canonical_cell_input("=SUMA(SUMA(SUMA(SUMA(SUMA(SUMA(SUMA(SUMA(1", FormulaLanguage::Spanish,
                                   at(0, 0), core::Region::EsES)
                  .ok());
  // With a ninth open call the commit fails with an error instead of storing a partly closed
  // formula.
  core::Result<CanonicalInput> nine = canonical_cell_input("=SUMA(SUMA(SUMA(SUMA(SUMA(SUMA(SUMA(SUMA(SUMA(1",
                                                           FormulaLanguage::Spanish, at(0, 0), core::Region::EsES);
  EXPECT_FALSE(nine.ok());
}

TEST_F(FormulaLanguageTest, TextCellsAndDayFirstFormatsDecideTheReading) {
  // The formats must be set before the targets are built, since the conversion reads them from the
  // cell: B2 is text, C3 a day-first date.
  run("home.numberFormat", R"({"range":"B2","code":"@"})");
  run("home.numberFormat", R"({"range":"C3","code":"dd/mm/yyyy"})");
  core::Result<CanonicalInput> text = canonical_cell_input("=SUMA(1;2)", FormulaLanguage::Spanish, at(1, 1),
                                                           core::Region::EsES);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().input, "=SUMA(1;2)");
  // The US region reads the month first, and 31 is no month; the format of C3 makes it day first.
  // The result is the date's serial number, 45657 for 31 December 2024, and no number format comes
  // with it.
  core::Result<CanonicalInput> date = canonical_cell_input("31/12/2024", FormulaLanguage::English, at(2, 2),
                                                           core::Region::EnUS);
  ASSERT_TRUE(date.ok());
  EXPECT_EQ(date.value().input, "45657");
  EXPECT_FALSE(date.value().number_format.has_value());
}

TEST_F(FormulaLanguageTest, StoredFormulaShowsInTheLanguageAndXludfSurvivesAnUnchangedEdit) {
  // The raw strings need the j delimiter: the formula's closing parenthesis followed by a quote
  // would end a plain R"( string early.
  run("cell.set", R"j({"cell":"A1","input":"=SUM(B1,B2)"})j");
  run("cell.set", R"j({"cell":"A2","input":"=_xludf.FOO(1)"})j");
  EXPECT_EQ(display_formula_text("=SUM(B1,B2)", FormulaLanguage::Spanish, wb(), 0), "=SUMA(B1;B2)");
  EXPECT_EQ(display_formula_text("=_xludf.FOO(1)", FormulaLanguage::English, wb(), 0), "=FOO(1)");
  EXPECT_EQ(display_formula_text("=_xludf.FOO(1)", FormulaLanguage::Spanish, wb(), 0), "=FOO(1)");
  // The target is A2, which holds =_xludf.FOO(1) and shows =FOO(1). Typing exactly what is shown
  // counts as no change, so the stored prefix comes back.
  core::Result<std::string> same = localize_formula_input("=FOO(1)", FormulaLanguage::Spanish, at(1, 0),
                                                          core::Region::EsES);
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(same.value(), "=_xludf.FOO(1)");
  // The argument differs from what A2 shows, so the text is taken as a new formula and gets no
  // prefix.
  core::Result<std::string> changed = localize_formula_input("=FOO(2)", FormulaLanguage::Spanish, at(1, 0),
                                                             core::Region::EsES);
  ASSERT_TRUE(changed.ok());
  EXPECT_EQ(changed.value(), "=FOO(2)");
}

TEST_F(FormulaLanguageTest, FunctionNamesNeverShowAsAWorkbookName) {
  EXPECT_EQ(display_function_name("SUM", FormulaLanguage::Spanish, wb(), 0), "SUMA");
  // Input still being typed is translated too, even though the call is not closed yet.
  EXPECT_EQ(display_formula_input("=SUM(", FormulaLanguage::Spanish, wb(), 0), "=SUMA(");
  // Once the workbook defines SUMA itself, showing SUM under that name would be ambiguous, so the
  // function keeps its canonical name.
  run("formulas.defineName", R"({"name":"SUMA","refersTo":"=Sheet1!$A$1"})");
  EXPECT_EQ(display_function_name("SUM", FormulaLanguage::Spanish, wb(), 0), "SUM");
}

TEST_F(FormulaLanguageTest, NamesFormatsPrefixesAndSignsDecideWhatIsConverted) {
  // Sheet2 becomes index 1, and the first sheet is made active again for the commands that follow.
  // The last argument of the display calls below is this sheet index.
  run("home.insertSheet", R"({"name":"Sheet2","before":1})");
  run("sheet.activate", R"({"sheet":0})");
  // A defined name scoped to another sheet does not hide the function's
  // local name here; on its own sheet it does.
  run("formulas.defineName", R"({"name":"SUMA","refersTo":"=Sheet2!$A$1","scope":"Sheet2"})");
  EXPECT_EQ(display_function_name("SUM", FormulaLanguage::Spanish, wb(), 0), "SUMA");
  EXPECT_EQ(display_function_name("SUM", FormulaLanguage::Spanish, wb(), 1), "SUM");
  // A table name counts on every sheet.
  run("range.setValues", R"({"range":"H1:H2","values":[["k"],[1]]})");
  run("insert.table", R"({"range":"H1:H2","name":"PROMEDIO"})");
  EXPECT_EQ(display_function_name("AVERAGE", FormulaLanguage::Spanish, wb(), 0), "AVERAGE");
  EXPECT_EQ(display_function_name("AVERAGE", FormulaLanguage::Spanish, wb(), 1), "AVERAGE");
  // A column formatted "@" with no cell record: typed text is kept as typed.
  run("home.numberFormat", R"({"range":"E:E","code":"@"})");
  core::Result<CanonicalInput> text = canonical_cell_input("=SUMA(1;2)", FormulaLanguage::Spanish, at(9, 4),
                                                           core::Region::EsES);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value().input, "=SUMA(1;2)");
  struct Shown {
    const char* stored;
    const char* shown;
  };
  // The future-function prefix in any case goes; inside a text it stays.
  for (const Shown c : {Shown{"=_XLUDF.FOO(1)", "=FOO(1)"}, Shown{"=_xludf.FOO(1)+_Xludf.BAR(2)", "=FOO(1)+BAR(2)"},
                        Shown{"=\"_xludf.FOO(\"&1", "=\"_xludf.FOO(\"&1"}}) {
    EXPECT_EQ(display_formula_text(c.stored, FormulaLanguage::English, wb(), 0), c.shown) << c.stored;
  }
  // A function-call start whose name holds a space is no call start.
  EXPECT_EQ(display_formula_input("=SU M(", FormulaLanguage::Spanish, wb(), 0), "=SU M(");
  // A sign followed by a space is not a formula; by a letter or "(" it is.
  struct Typed {
    const char* typed;
    bool formula;
  };
  for (const Typed c : {Typed{"+ A1", false}, Typed{"-(1)", true}, Typed{"+B2", true}, Typed{"-7", false}}) {
    // G10 lies outside column E, whose text format would keep every entry as typed and hide the
    // difference. "-7" shows the remaining case: a sign before a digit is a number.
    core::Result<CanonicalInput> got = canonical_cell_input(c.typed, FormulaLanguage::Spanish, at(9, 6),
                                                            core::Region::EsES);
    ASSERT_TRUE(got.ok()) << c.typed;
    EXPECT_EQ(got.value().input.front() == '=', c.formula) << c.typed << " -> " << got.value().input;
  }
}

TEST(FormulaLanguageHints, SpanishRowsThenCatalogWithTheLanguageSeparator) {
  EXPECT_EQ(localized_function_signature("SUMA", FormulaLanguage::Spanish), "SUMA(número1; [número2]; ...)");
  // The Spanish descriptions of the most used functions, as Spanish users
  // have read them in the argument tip all along.
  struct Described {
    const char* spanish_name;
    const char* description;
  };
  // The lower-case "suma" checks that the lookup ignores case.
  for (const Described& d : {Described{"suma", "Suma los números."},
                             Described{"PROMEDIO", "Devuelve el promedio de los números."},
                             Described{"SI", "Devuelve un valor según una condición."},
                             Described{"CONTAR", "Cuenta las celdas que contienen números."},
                             Described{"SUMAR.SI", "Suma las celdas que cumplen un criterio."},
                             Described{"CONTAR.SI", "Cuenta las celdas que cumplen un criterio."},
                             Described{"BUSCARV", "Busca un valor en la primera columna de una tabla."},
                             Described{"HOY", "Devuelve la fecha actual."},
                             Described{"VERDADERO", "Devuelve el valor lógico VERDADERO."},
                             Described{"FALSO", "Devuelve el valor lógico FALSO."}}) {
    // The language of the function name and the language of the description are separate
    // arguments.
    EXPECT_EQ(localized_function_description(d.spanish_name, FormulaLanguage::Spanish, i18n::Language::es),
              d.description)
        << d.spanish_name;
  }
  const std::optional<std::string> english = localized_function_signature("SUM", FormulaLanguage::English);
  const std::optional<std::string> german = localized_function_signature("SUMME", FormulaLanguage::German);
  ASSERT_TRUE(english && german);
  // The separator follows the formula language: a comma in English, a semicolon and no comma at
  // all in German.
  EXPECT_NE(english->find(','), std::string::npos);
  EXPECT_EQ(german->find(','), std::string::npos);
  EXPECT_NE(german->find(';'), std::string::npos);
  EXPECT_EQ(formula_language_for("de"), FormulaLanguage::German);
  // A language code with no formula language of its own here, such as "fr", falls back to English
  // names and separators.
  EXPECT_EQ(formula_language_for("fr"), FormulaLanguage::English);
}

}  // namespace
}  // namespace tabloom::gui

// Applying clipboard cells: pairing by agreeing text, the clipboard number
// and its number format, the inferred formats, the style, formula and CSS
// of an HTML cell, the R1C1 conversion, and the paste of outside content as
// values or formats.
#include "calc/state.h"
#include "engine/clipboard/clipboard_apply.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine_test_util.h"
#include "formula/parser.h"
#include "io/base64.h"
#include "model/names.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace clipboard_apply_test {
namespace {

using namespace test_util;
using core::Value;
using core::json::JsonValue;
using io::ClipCell;
using io::ClipRows;
using io::encode_base64;
using io::kMaxExternalTextBytes;
using io::TextGrid;

// Makes the HTML side of a pairing. The flag from_sheets matters to apply_clip_number: in the
// tests below a number marked this way may replace a number already in the cell, while an unmarked
// one replaces text only.
ClipCell clip_with_number(std::string text, double number, bool from_sheets = false) {
  ClipCell clip;
  clip.text = std::move(text);
  clip.number = number;
  clip.number_from_sheets_value = from_sheets;
  return clip;
}

// Interns a copy of style 0 that differs in its number format alone. The id it returns has meaning
// only in the workbook passed in, so format_of must be given that same workbook.
model::StyleId format_style(model::Workbook& wb, std::string_view code) {
  model::Style s = wb.styles.get(0);
  s.num_fmt = model::NumFmt(code);
  return wb.styles.intern(s);
}

// The result is a view, so use it while the workbook and its styles are still alive and unchanged.
std::string_view format_of(const model::Workbook& wb, const model::Cell& cell) {
  return wb.styles.get(cell.style).num_fmt.code();
}

TEST(NormalizeClipWhitespace, CollapsesEveryKindOfSpace) {
  // The run between a and b holds a space, a no-break space, a tab and another space, and it must
  // shrink to one plain space. Spaces and line breaks at the ends are dropped.
  EXPECT_EQ(normalize_clip_whitespace("  a \u00A0\t b\n"), "a b");
  EXPECT_EQ(normalize_clip_whitespace("\u00A0"), "");
  EXPECT_EQ(normalize_clip_whitespace("x\u3000y"), "x y");
  // Letters of more than one byte must come through byte for byte, so whitespace has to be
  // recognised by whole characters.
  EXPECT_EQ(normalize_clip_whitespace("\xC3\xA9t\xC3\xA9"), "\xC3\xA9t\xC3\xA9");
}

TEST(AgreeingClipCell, PairsOnlyCellsWhoseTextsAgree) {
  // The rows are ragged on purpose: row 0 has two cells and row 1 has one, which lets the last
  // checks ask for positions that do not exist.
  ClipRows rows(2);
  rows[0].push_back(clip_with_number("1,234.50", 1234.5));
  rows[0].push_back(clip_with_number("a\u00A0 b", 1));
  rows[1].push_back(clip_with_number("x", 2));
  EXPECT_EQ(agreeing_clip_cell(rows, 0, 0, "1,234.50"), &rows[0][0]);
  // Both sides normalise to "a b", so they agree although the raw bytes differ. Comparing
  // addresses shows that the result points into rows, so it must not outlive them.
  EXPECT_EQ(agreeing_clip_cell(rows, 0, 1, " a\tb "), &rows[0][1]);
  // Both texts stand for 1234.5, but agreement is about the text and not the number, so the
  // missing final zero is enough to reject the pair.
  EXPECT_EQ(agreeing_clip_cell(rows, 0, 0, "1,234.5"), nullptr);
  // Row 1 ends after column 0, and the next check asks for a row past the end. Both must give null
  // and not read out of bounds.
  EXPECT_EQ(agreeing_clip_cell(rows, 1, 1, "x"), nullptr);
  EXPECT_EQ(agreeing_clip_cell(rows, 2, 0, "x"), nullptr);
}

TEST(InferNumberFormat, RebuildsTheCodeThatRendersTheText) {
  struct Case {
    const char* text;
    double number;
    // Holds nullopt when no code may be inferred, which the caller must be able to tell from a
    // code that was found.
    std::optional<std::string> code;
  };
  // Digits give the pattern and other text becomes a quoted literal: "1,234.50" has a comma and
  // two decimals, hence #,##0.00. A code counts only if it renders the number back to the text. So
  // "12 kg" accepts 12.4, which rounds to 12, but "1,234.50" rejects 1234.56, which would show as
  // 1,234.56. For "-$12" the sign is left out of the code because the number -12 brings it, and
  // "5" with -5 fails because the signs differ.
  const std::vector<Case> cases = {
      {"1,234.50", 1234.5, "#,##0.00"},
      {"1234", 1234, "0"},
      {"$12", 12, "\"$\"0"},
      {"-$12", -12, "\"$\"0"},
      {"12 kg", 12, "0\" kg\""},
      {" 12   kg ", 12, "0\" kg\""},
      {"0.125", 0.125, "0.000"},
      {"$1,234,567.8", 1234567.8, "\"$\"#,##0.0"},
      {"12\"in", 12, std::nullopt},  // the quote cannot be kept in the code
      {"12 kg", 12.4, "0\" kg\""},   // rendering rounds to the text
      {"12%", 0.12, std::nullopt},
      {"abc", 1, std::nullopt},
      {"1-2", 1, std::nullopt},
      {"5", -5, std::nullopt},
      {"1.5e3", 1500, std::nullopt},
      {"1,234.50", 1234.56, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(infer_number_format(c.text, c.number), c.code) << c.text;
}

TEST(ApplyClipNumber, TakesTheExactNumberBehindAFormattedText) {
  struct Case {
    const char* name;
    Value value;
    bool formula;
    // The format the cell has before the call. It steers the result: General allows a format to be
    // inferred, 0.000 takes the number but keeps its own format, and @ blocks the change
    // altogether.
    std::string_view dest_format;
    ClipCell clip;
    Value result;
    std::string_view result_format;
  };
  // The text alone would lead to #,##0.00, so ending up with 0.0 proves that an explicit clipboard
  // format is preferred to the inferred one.
  ClipCell with_format = clip_with_number("1,234.50", 1234.5);
  with_format.number_format = "0.0";
  // The two number cases differ in the service flag. Without it a typed 1234.5 stays although the
  // clipboard says 1234.25. With it 0.33 becomes the full 1/3 and gets 0.00 from its two decimals.
  // The boolean case sets the flag too, to show that the flag does not open other value types to
  // replacement.
  const std::vector<Case> cases = {
      {"text takes number and inferred format", Value::text("1,234.50"), false, "General",
       clip_with_number("1,234.50", 1234.5), Value::number(1234.5), "#,##0.00"},
      {"clipboard format wins", Value::text("1,234.50"), false, "General", with_format, Value::number(1234.5),
       "0.0"},
      {"no inference unless General", Value::text("1,234.50"), false, "0.000",
       clip_with_number("1,234.50", 1234.5), Value::number(1234.5), "0.000"},
      {"text format keeps the text", Value::text("1,234.50"), false, "@",
       clip_with_number("1,234.50", 1234.5), Value::text("1,234.50"), "@"},
      {"a typed number stays", Value::number(1234.5), false, "General", clip_with_number("1234.5", 1234.25),
       Value::number(1234.5), "General"},
      {"a number from the service replaces", Value::number(0.33), false, "General",
       clip_with_number("0.33", 1.0 / 3, true), Value::number(1.0 / 3), "0.00"},
      {"formula cells are left alone", Value::text("x"), true, "General", clip_with_number("x", 5),
       Value::text("x"), "General"},
      {"booleans are left alone", Value::boolean(true), false, "General", clip_with_number("TRUE", 1, true),
       Value::boolean(true), "General"},
  };
  // Each case gets a new workbook, so styles interned by an earlier case cannot affect a later
  // one.
  for (const Case& c : cases) {
    model::Workbook wb;
    model::Cell cell = model::Cell::from_value(c.value);
    cell.style = format_style(wb, c.dest_format);
    // The formula is attached after the value, so the cell holds both. Its text "x" and the
    // clipboard number 5 would otherwise qualify for replacement, which leaves the formula as the
    // reason nothing changes.
    if (c.formula)
      cell.formula = std::make_shared<const model::SavedFormula>(model::SavedFormula::from_text("=1"));
    // The clipboard cell's own text is passed as the pasted text, so the two agree in every case.
    // Disagreement is the concern of agreeing_clip_cell, which gives null for it.
    apply_clip_number(cell, c.clip.text, &c.clip, wb);
    EXPECT_EQ(cell.value, c.result) << c.name;
    EXPECT_EQ(format_of(wb, cell), c.result_format) << c.name;
  }
  model::Workbook wb;
  model::Cell cell = model::Cell::from_value(Value::text("7"));
  // A null clipboard cell is what a failed pairing yields. It must be accepted and leave the text
  // "7" as text.
  apply_clip_number(cell, "7", nullptr, wb);
  EXPECT_EQ(cell.value, Value::text("7"));
}

TEST(R1c1FormulaToA1, ConvertsReferencesRelativeToTheDestination) {
  struct Case {
    const char* formula;
    const char* dest;
    // There are three outcomes: a converted formula, the same text when nothing in it is an R1C1
    // reference, and nullopt when a token is ambiguous or points off the sheet. With nullopt the
    // whole formula is refused, not just the one reference.
    std::optional<std::string> a1;
  };
  // Bracketed numbers are offsets from the destination and bare numbers are absolute. From B5,
  // R[-2]C is row 5 - 2 in the same column, B3, while R2C[1] fixes the row and gives C$2. R[-9]C
  // would be row -4 and is refused, as is anything past row 1048576 or column 16384, including
  // numbers too long for an integer. Strings, quoted sheet names, longer identifiers, calls such
  // as R1C1(2) and lower case r1c1 must pass through untouched.
  const std::vector<Case> cases = {
      {"=SUM(R[-2]C:R[-1]C)", "B5", "=SUM(B3:B4)"},
      {"=R1C1", "B5", "=$A$1"},
      {"=RC", "C7", "=C7"},
      {"=RC[1]+R[1]C[-1]", "B5", "=C5+A6"},
      {"=R2C[1]", "B5", "=C$2"},
      {"=R[+1]C3", "B5", "=$C6"},
      {"=R[-9]C", "B5", std::nullopt},
      {"=RC[-2]", "B5", std::nullopt},
      {"=R0C1", "B5", std::nullopt},
      {"=R1048576C16384", "A1", "=$XFD$1048576"},
      {"=R1048577C1", "A1", std::nullopt},
      {"=R1C16385", "A1", std::nullopt},
      {"=R[1]C", "A1048576", std::nullopt},
      {"=R[99999999999999]C", "A1", std::nullopt},
      {"=R99999999999999999999999C", "A1", std::nullopt},
      {"=ROUND(A1,2)", "B5", "=ROUND(A1,2)"},
      {"=R1+1", "B5", std::nullopt},
      {"=C5", "B5", std::nullopt},
      {"=C[1]", "B5", std::nullopt},
      {"=R[1]", "B5", std::nullopt},
      {"=R[x]C", "B5", std::nullopt},
      {"=\"R1C1\"&RC", "B5", "=\"R1C1\"&B5"},
      {"=\"say \"\"R1C1\"\"\"&RC", "B5", "=\"say \"\"R1C1\"\"\"&B5"},
      {"='My R1C1'!R2C3", "B5", "='My R1C1'!$C$2"},
      {"=Sheet2!R1C1:R2C2", "B5", "=Sheet2!$A$1:$B$2"},
      {"=RCOUNT(1)+RC_x+R1C1.5", "B5", "=RCOUNT(1)+RC_x+R1C1.5"},
      {"=R1C1(2)", "B5", "=R1C1(2)"},
      {"=r1c1+R", "B5", "=r1c1+R"},
      {"=\"open", "B5", "=\"open"},
      {"=\xC3\xA9R1C1", "B5", "=\xC3\xA9R1C1"},
      {"=2*R1C1", "B5", "=2*$A$1"},
  };
  for (const Case& c : cases) {
    // The row and column are counted from zero, so B5 is passed as row 4 and column 1.
    EXPECT_EQ(r1c1_formula_to_a1(c.formula, at(c.dest).row, at(c.dest).col), c.a1)
        << c.formula << " @" << c.dest;
  }
}

TEST(FormulaNamesResolve, AcceptsKnownFunctionsAndVisibleNames) {
  model::Workbook wb;
  wb.names.push_back(model::DefinedName{});
  // The name is stored in mixed case and called below as MYFN, so the lookup must ignore case.
  wb.names.back().name = "MyFn";
  wb.names.back().formula = "LAMBDA(x,x)";
  struct Case {
    const char* formula;
    bool resolves;
  };
  // The unknown function inside SUM shows that arguments are searched as well as the outer call.
  // The formulas are written without the leading equals sign.
  const std::vector<Case> cases = {
      {"1+A1", true},    {"SUM(1,2)", true},    {"SUM(1,NOSUCHFN(2))", false},
      {"MYFN(3)", true}, {"OtherFn(1)", false},
  };
  for (const Case& c : cases) {
    // Parsing succeeds even for function names nobody has defined, so a parsed formula is no proof
    // that its names exist. That is why resolving them is a separate step.
    auto parsed = formula::parse_formula(c.formula);
    ASSERT_TRUE(parsed.ok()) << c.formula;
    EXPECT_EQ(formula_names_resolve(parsed.value(), wb, 0), c.resolves) << c.formula;
  }
}

TEST(ApplyClipCell, AppliesStyleThenFormulaThenCss) {
  model::Workbook wb;
  // Italic is set by the clipboard style and not by the CSS, while bold comes from the CSS alone.
  // Finding both at the end shows that the CSS is laid over the style and does not replace it.
  model::Style italic = wb.styles.get(0);
  italic.font.italic = true;
  ClipCell clip;
  clip.style = std::make_shared<const model::Style>(italic);
  clip.formula = "=SUM(R[-2]C:R[-1]C)";
  clip.css.bold = true;
  clip.css.fill = 0x00FF00;
  clip.css.font_color = 0x0000FF;
  clip.css.underline = true;
  clip.css.align = model::HAlign::Center;
  // The cell is optional because apply_clip_cell may have to create it. Here it exists already,
  // holding text.
  std::optional<model::Cell> cell = model::Cell::from_value(Value::text("3"));
  apply_clip_cell(cell, clip, 0, at("B5").row, at("B5").col, wb);
  ASSERT_TRUE(cell);
  ASSERT_TRUE(cell->formula);
  // Seen from B5, the two offsets reach rows 3 and 4 of column B. The stored formula text has no
  // leading equals sign.
  EXPECT_EQ(cell->formula->text(), "SUM(B3:B4)");
  const model::Style& style = wb.styles.get(cell->style);
  EXPECT_TRUE(style.font.italic);
  EXPECT_TRUE(style.font.bold);
  EXPECT_EQ(style.font.underline, model::Underline::Single);
  EXPECT_EQ(style.font.color, model::Color::from_rgb_value(0x0000FF));
  EXPECT_EQ(style.fill, model::Fill::solid(model::Color::from_rgb_value(0x00FF00)));
  EXPECT_EQ(style.align.h, model::HAlign::Center);
}

TEST(ApplyClipCell, KeepsTheCellWhenTheFormulaDoesNotCarryOver) {
  struct Case {
    const char* formula;
    const char* dest;
  };
  // The cases fail at different stages. The first and third give no A1 formula at all, since row 5
  // - 9 is off the sheet and a lone R1 is ambiguous. The second needs no conversion but names a
  // function that does not resolve.
  const std::vector<Case> cases = {
      {"=R[-9]C", "B5"},       // leaves the sheet
      {"=NOSUCHFN(1)", "B5"},  // does not resolve
      {"=R1", "B5"},           // ambiguous token
  };
  for (const Case& c : cases) {
    model::Workbook wb;
    ClipCell clip;
    clip.formula = c.formula;
    std::optional<model::Cell> cell = model::Cell::from_value(Value::text("v"));
    apply_clip_cell(cell, clip, 0, at(c.dest).row, at(c.dest).col, wb);
    ASSERT_TRUE(cell);
    // A formula that cannot be carried over is dropped without an error, and the pasted value
    // stands in its place.
    EXPECT_FALSE(cell->formula) << c.formula;
    EXPECT_EQ(cell->value, Value::text("v")) << c.formula;
  }
}

TEST(ApplyClipCell, CreatesACellForStyleOrCssAlone) {
  model::Workbook wb;
  std::optional<model::Cell> none;
  ClipCell plain;
  // With no style, formula or CSS to apply, an absent cell must stay absent. Otherwise pasting
  // plain blanks would fill the sheet with empty cells.
  apply_clip_cell(none, plain, 0, 0, 0, wb);
  EXPECT_FALSE(none);
  ClipCell css;
  css.css.strike = true;
  apply_clip_cell(none, css, 0, 0, 0, wb);
  ASSERT_TRUE(none);
  // The new cell exists just to carry the strikethrough, so its value stays empty.
  EXPECT_TRUE(none->value.is_empty());
  EXPECT_TRUE(wb.styles.get(none->style).font.strike);
  std::optional<model::Cell> entered;
  ClipCell formula;
  // A formula on its own is also enough to create a cell. It has no references, so the destination
  // plays no part in the result.
  formula.formula = "=1+1";
  apply_clip_cell(entered, formula, 0, 0, 0, wb);
  ASSERT_TRUE(entered);
  ASSERT_TRUE(entered->formula);
  EXPECT_EQ(entered->formula->text(), "1+1");
}

class PasteExternalTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  // Dereferences without a check, so it relies on SetUp having opened a workbook.
  Document& doc() { return *engine.active_document_mut(); }
  // Looks the sheet up anew on each call. prepare swaps the workbook, so a reference kept from
  // before it could dangle.
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }

  template <class F>
  void prepare(F&& change) {
    // Changes are made on a duplicate that then takes the place of the document's workbook. The
    // dependency sync comes last because it reads the new workbook; before the swap it would
    // record the old formulas.
    model::Workbook w = doc().workbook->duplicate();
    change(w);
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  // The grid stands for the plain text flavour, already split into fields. The HTML flavour, when
  // there is one, travels inside params.
  CommandResult<JsonValue> paste(std::string_view params, ExternalPasteMode mode, const TextGrid& grid) {
    return paste_external_values_or_formats(engine, js(params), mode, grid);
  }
  // Gives nullopt where the sheet has no cell, which lets tests tell a missing cell from an empty
  // one that holds a style.
  std::optional<model::CellView> cell(std::string_view a1) { return sheet().cell(at(a1)); }
  const model::Style& style(std::string_view a1) {
    return doc().workbook->styles.get(sheet().style_at(at(a1).row, at(a1).col));
  }
};

TEST_F(PasteExternalTest, ValuesModeWritesValuesAndKeepsDestinationStyles) {
  // Row 1, column 1 is B2, the paste target. It starts as a bold formula cell, so the test can see
  // the formula go while the bold stays.
  prepare([](model::Workbook& w) {
    model::Style bold = w.styles.get(0);
    bold.font.bold = true;
    model::Cell old = model::Cell::with_formula(model::SavedFormula::from_text("=1"));
    old.style = w.styles.intern(bold);
    w.sheet_mut(0)->set_cell(1, 1, old);
  });
  // The third HTML cell says "other" with the number 9, but the text grid has "7" there. The pair
  // disagrees, so D2 must get 7 from the text.
  const std::string html =
      "<table><tr><td x:num=1234.5>1,234.50</td><td>=1+2</td><td x:num=9>other</td></tr>"
      "<tr><td>abc</td></tr></table>";
  CommandResult<JsonValue> r = paste(R"({"at":"B2","html":)" + core::json::to_string(JsonValue(html)) + "}",
                                     ExternalPasteMode::Values, {{"1,234.50", "=1+2", "7"}, {"abc"}});
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(core::json::to_string(r.value()), R"({"cols":3,"rows":2})");
  EXPECT_EQ(cell("B2")->value(), Value::number(1234.5));
  EXPECT_FALSE(cell("B2")->has_formula());
  EXPECT_TRUE(style("B2").font.bold);
  EXPECT_EQ(style("B2").num_fmt.code(), "General");  // format changes are not kept
  // In values mode text that looks like a formula is stored as text and not entered as one.
  EXPECT_EQ(cell("C2")->value(), Value::text("=1+2"));
  EXPECT_EQ(cell("D2")->value(), Value::number(7));  // the HTML cell does not agree
  EXPECT_EQ(cell("B3")->value(), Value::text("abc"));
  // The second row has one field, yet the selection spans the widest row: three columns from B to
  // D and two rows.
  EXPECT_EQ(doc().selection.ranges, std::vector<core::RangeRef>{rng("B2:D3")});
  EXPECT_EQ(doc().selection.active, at("B2"));
}

TEST_F(PasteExternalTest, SkipBlanksLeavesDestinationsAlone) {
  prepare([](model::Workbook& w) {
    w.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::text("keep")));
    w.sheet_mut(0)->set_cell(0, 1, model::Cell::from_value(Value::text("gone")));
  });
  // No position is given, and the paste lands at A1 in this new workbook. The blank first field is
  // skipped, so "keep" survives.
  ASSERT_TRUE(paste(R"({"skipBlanks":true})", ExternalPasteMode::Values, {{"", "x"}}).ok());
  EXPECT_EQ(cell("A1")->value(), Value::text("keep"));
  EXPECT_EQ(cell("B1")->value(), Value::text("x"));
  // The same kind of blanks without skipBlanks remove the cells entirely rather than leaving empty
  // ones behind.
  ASSERT_TRUE(paste(R"({"at":"A1"})", ExternalPasteMode::Values, {{"", ""}}).ok());
  EXPECT_FALSE(cell("A1"));
  EXPECT_FALSE(cell("B1"));
}

TEST_F(PasteExternalTest, FormatsModeTakesOnlyTheClipboardStyles) {
  prepare(
      [](model::Workbook& w) { w.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(5))); });
  model::Style red;
  red.fill = model::Fill::solid(model::Color::rgb(255, 0, 0));
  // The styles travel as a JSON array, encoded in base64 in an attribute of the table. The array
  // has one entry, so data-yxo-style=0 on a cell selects the red fill.
  core::json::Writer w;
  w.begin_array();
  red.write_json(w);
  w.end_array();
  const std::string html = "<table data-yxo-clipboard-styles-v1=\"" +
                           encode_base64(std::string_view(w.str())) +
                           "\"><tr><td data-yxo-style=0>x</td><td data-yxo-style=0>y</td>"
                           "<td data-yxo-style=0>z</td></tr></table>";
  CommandResult<JsonValue> r = paste(R"({"at":"A1","html":)" + core::json::to_string(JsonValue(html)) + "}",
                                     ExternalPasteMode::Formats, {{"x", "y", "other"}});
  ASSERT_TRUE(r.ok()) << r.error().text();
  // The text "x" was pasted over this cell, but formats mode must leave the value 5 alone.
  EXPECT_EQ(cell("A1")->value(), Value::number(5));
  EXPECT_EQ(style("A1").fill, red.fill);
  // B1 had no cell, so one is created with an empty value to hold the fill.
  ASSERT_TRUE(cell("B1"));
  EXPECT_TRUE(cell("B1")->value().is_empty());
  EXPECT_EQ(style("B1").fill, red.fill);
  EXPECT_FALSE(cell("C1"));  // the texts do not agree
}

TEST_F(PasteExternalTest, IgnoresHtmlOver4MiBAndSkipsPositionsOffTheSheet) {
  std::string html = "<table><tr><td x:num=2>two</td></tr></table>";
  // Padding with spaces makes the HTML one byte too long while the table in it stays complete. Had
  // it been read, x:num=2 would have turned "two" into the number 2.
  html.resize(kMaxExternalTextBytes + 1, ' ');
  ASSERT_TRUE(paste(R"({"at":"A1","html":)" + core::json::to_string(JsonValue(html)) + "}",
                    ExternalPasteMode::Values, {{"two"}})
                  .ok());
  EXPECT_EQ(cell("A1")->value(), Value::text("two"));
  CommandResult<JsonValue> r =
      paste(R"({"at":"XFD1048576"})", ExternalPasteMode::Values, {{"a", "b"}, {"c"}});
  ASSERT_TRUE(r.ok());
  // The result reports the size of the pasted grid, two by two, even though a single position fits
  // on the sheet. The selection checked below is cut to that one cell.
  EXPECT_EQ(core::json::to_string(r.value()), R"({"cols":2,"rows":2})");
  EXPECT_EQ(cell("XFD1048576")->value(), Value::text("a"));
  EXPECT_EQ(doc().selection.ranges, std::vector<core::RangeRef>{rng("XFD1048576")});
}

TEST_F(PasteExternalTest, PassesOnArgumentAndProtectionErrors) {
  EXPECT_EQ(paste(R"({"at":"nope"})", ExternalPasteMode::Values, {{"a"}}).error().kind(),
            CommandError::Kind::InvalidParams);
  // Protection is put on after the bad address has been tested, so the first error can come from
  // the argument alone.
  prepare([](model::Workbook& w) { w.sheet_mut(0)->protection = model::SheetProtection{}; });
  CommandResult<JsonValue> r = paste(R"({"at":"A1"})", ExternalPasteMode::Values, {{"a"}});
  ASSERT_FALSE(r.ok());
  // The refusal must come before anything is written, so A1 still has no cell.
  EXPECT_FALSE(cell("A1"));
  // This engine never gets a workbook, unlike the one in the fixture, so the paste has no document
  // to work on.
  Engine empty;
  EXPECT_EQ(paste_external_values_or_formats(empty, js("{}"), ExternalPasteMode::Values, {{"a"}}).error(),
            CommandError::no_workbook());
}

}  // namespace
}  // namespace clipboard_apply_test
}  // namespace tabloom::engine

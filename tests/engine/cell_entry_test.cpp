// cell.set and cell entry: the parser's message for too many missing
// parentheses, formats implied by typed values, empty input, numberFormat,
// array entry, argument counts, in-cell sparklines and what a failure leaves
// behind. Line feeds that wrap, literal input, the default target, the
// formula test for signed text, formats implied by formulas, the text format,
// JSON inputs, supplied closing parentheses, a formula's stored text with its
// undo step and journal entry, and the protection pre-check are in
// cell_entry.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "core/typed_input.h"
#include "core/value.h"
#include "engine/document.h"
#include "engine/edit/internal/cell_input.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "formula/parser.h"
#include "functions/registry.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace cell_entry_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;

// A one-key JSON object {"input": text} without escaping worries.
JsonValue input_params(std::string_view cell, std::string_view input) {
  JsonValue p = JsonValue::object();
  p.set("cell", std::string(cell));
  p.set("input", std::string(input));
  return p;
}

// The tests build a starting state directly through prepare(), then act through the command
// executor and read the result back from the document. gtest makes a new fixture object for each
// test, so no cell, undo step or selection carries over from one test to the next.
class CellEntryTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Workbook& wb() { return *doc().workbook; }
  const model::Sheet& sheet(std::uint64_t i = 0) { return *wb().sheet(i); }

  template <class F>
  void prepare(F&& change) {
    // The change is made on a duplicate that then replaces the document's workbook. A reference
    // taken from sheet() or style() before this call therefore does not follow the change and has
    // to be fetched again. The dependency sync must come last, because formulas put straight into
    // the sheet have not passed through a command that would tell the calculation state about
    // them.
    model::Workbook w = doc().workbook->duplicate();
    change(w);
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  static model::StyleId style_with(model::Workbook& w, std::string_view format, bool bold = false) {
    // Starting from style 0 means the result differs from the default in its number format and
    // bold alone. The id belongs to the workbook passed in, so call this on the copy inside a
    // prepare() callback, before that copy is installed.
    model::Style s = w.styles.get(0);
    s.num_fmt = model::NumFmt(format);
    s.font.bold = bold;
    return w.styles.intern(std::move(s));
  }

  CommandResult<JsonValue> run(std::string_view id, JsonValue params) {
    return dispatch_command(engine, id, std::move(params));
  }
  // Types the input into the cell; the error text, or "" on success.
  std::string type(std::string_view cell, std::string_view input) {
    CommandResult<JsonValue> r = run("cell.set", input_params(cell, input));
    return r.ok() ? std::string() : r.error().text();
  }
  std::optional<model::CellView> cell(std::string_view a1, std::uint64_t s = 0) {
    // An empty optional means that there is no cell at all, which differs from a cell that exists
    // with an empty value. The empty-input and array tests depend on that difference.
    return sheet(s).cell(at(a1));
  }
  std::string formula_text(std::string_view a1) {
    std::optional<model::CellView> c = cell(a1);
    // The placeholder makes a missing cell or a plain value fail a comparison with readable
    // output, where calling formula() on it would not.
    return c && c->has_formula() ? c->formula()->text() : "<no formula>";
  }
  std::string shown(std::string_view a1) { return sheet().value_at(at(a1).row, at(a1).col).to_text(); }
  const model::Style& style(std::string_view a1, std::uint64_t s = 0) {
    return wb().styles.get(sheet(s).style_at(at(a1).row, at(a1).col));
  }
  std::string format_of(std::string_view a1) { return std::string(style(a1).num_fmt.code()); }
};

// Text past the cell limit is cut to 32,767 units, and the result says so;
// text at the limit (an apostrophe not counted) is kept without a warning.
TEST_F(CellEntryTest, TextOverTheCellLimitIsCutWithAWarning) {
  // The limit counts UTF-16 units, and each 'x' is one unit and one byte, so size() can stand for
  // the count here.
  const std::string limit(core::kMaxTextUtf16, 'x');
  const struct {
    std::string input;
    bool literal;
    bool cut;
  } cases[] = {
      {limit + "yz", false, true},  {limit + "y", true, true},   {"'" + limit + "y", false, true},
      {limit, false, false},        {"'" + limit, false, false}, {"=\"" + std::string(10, 'x') + "\"", false, false},
  };
  for (const auto& c : cases) {
    JsonValue params = input_params("A1", c.input);
    if (c.literal) params.set("literal", true);
    CommandResult<JsonValue> r = run("cell.set", std::move(params));
    ASSERT_TRUE(r.ok()) << r.error().text();
    // An uncut text must give a result without the "warnings" key, not one with an empty list, so
    // the presence of the key is itself compared with the expected flag.
    const JsonValue* warnings = r.value().find("warnings");
    ASSERT_EQ(warnings != nullptr, c.cut) << c.input.size() << " literal " << c.literal;
    if (c.cut) {
      EXPECT_EQ(core::json::to_string(*warnings), R"(["texts longer than 32,767 characters were cut to fit in a cell"])");
    }
    // This also holds for the uncut apostrophe case: its input is 32,768 long, but the apostrophe
    // is not part of the stored text, which leaves exactly the limit. The 13-character formula is
    // passed over, since it shows ten x's.
    if (c.input.size() > limit.size()) {
      EXPECT_EQ(shown("A1"), limit);
    }
  }
  // range.setValues tells the same.
  JsonValue values = JsonValue::array();
  values.push_back(JsonValue(limit + "y"));
  JsonValue params = JsonValue::object();
  params.set("range", "B1");
  params.set("values", std::move(values));
  CommandResult<JsonValue> r = run("range.setValues", std::move(params));
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(core::json::to_string(r.value()),
            R"({"cells":1,"warnings":["texts longer than 32,767 characters were cut to fit in a cell"]})");
  EXPECT_EQ(shown("B1"), limit);
}

// Up to eight missing parentheses are supplied (cell_entry.cases); with nine
// open the message is the parser's for the text with eight appended.
TEST_F(CellEntryTest, NineMissingClosingParenthesesAreRefusedWithTheParserMessage) {
  // The parser is given the formula without its equals sign, while cell.set gets the text as
  // typed. Taking the expected message from the parser keeps the test independent of the wording,
  // and the check that parsing failed must come before error() is read.
  formula::ParseResult<formula::Expr> last = formula::parse_formula("(((((((((1))))))))");
  ASSERT_FALSE(last.ok());
  EXPECT_EQ(type("B1", "=(((((((((1"), "There's a problem with this formula: " + last.error().message);
  EXPECT_FALSE(cell("B1"));
}

TEST_F(CellEntryTest, OverlongFormulaIsRefusedWithTheParserMessage) {
  // The loop adds two characters at a time and stops at 8,300. The sum is well formed throughout,
  // so its length is what gets it refused.
  std::string text = "=1";
  while (text.size() < 8300) text += "+1";
  const std::string error = type("A1", text);
  EXPECT_TRUE(error.starts_with("There's a problem with this formula: ")) << error;
  EXPECT_FALSE(cell("A1"));
  // A refused entry must leave neither an undo step nor a journal entry, or undo and replay would
  // include an edit that did not happen.
  EXPECT_TRUE(doc().undo.empty());
  EXPECT_TRUE(engine.journal.empty());
}

TEST_F(CellEntryTest, TypedValuesTakeTheirImpliedFormatOnlyOnGeneralCells) {
  // Column B gets an explicit format in rows 1 to 3, the same rows the loop fills. Each input is
  // typed once into a General cell and once beside it, where the existing format has to win.
  prepare([](model::Workbook& w) {
    const model::StyleId three_places = style_with(w, "0.000");
    for (std::uint32_t r = 0; r < 3; ++r) w.sheet_mut(0)->set_style_at(r, 1, three_places);  // column B
  });
  int row = 1;
  for (std::string_view input : {"5%", "1/2/2024", "$1,234.50"}) {
    // The expectation comes from the same parser the command's result is compared with, so the
    // date system and region given here must match those of a new workbook. With the 1904 date
    // system "1/2/2024" would be a different serial number.
    const core::ParsedInput expected =
        core::parse_typed_input(input, core::DateSystem::D1900, core::Region::EnUS);
    ASSERT_TRUE(expected.number_format) << input;
    const std::string a = "A" + std::to_string(row), b = "B" + std::to_string(row);
    ++row;
    ASSERT_EQ(type(a, input), "");
    ASSERT_EQ(type(b, input), "");
    EXPECT_EQ(cell(a)->value(), expected.value) << input;
    EXPECT_EQ(format_of(a), *expected.number_format) << input;
    EXPECT_EQ(format_of(b), "0.000") << input;
  }
}

TEST_F(CellEntryTest, EmptyInputKeepsFormattingAndRemovesPlainCells) {
  // Three starting points for empty input: a cell with a value alone, a cell with a value and a
  // style, and a position without a cell in a formatted row. Rows and columns are zero-based, so
  // rows[4] is row 5.
  prepare([](model::Workbook& w) {
    model::Sheet& s = *w.sheet_mut(0);
    s.set_cell(0, 0, model::Cell::from_value(Value::number(1)));  // A1 plain
    model::Cell styled = model::Cell::from_value(Value::number(2));
    styled.style = style_with(w, "0.0");
    s.set_cell(1, 0, styled);  // A2 styled
    model::LineInfo row_info;
    row_info.style = style_with(w, "0.00");
    s.rows[4] = row_info;  // row 5 formatted
  });
  const model::StyleId a2_style = sheet().style_at(1, 0);
  ASSERT_EQ(type("A1", ""), "");
  ASSERT_EQ(type("A2", ""), "");
  ASSERT_EQ(type("C5", ""), "");
  // A1 has nothing left to keep once its value is gone, so the cell itself disappears. A2 stays as
  // an empty cell because its style would be lost with it.
  EXPECT_FALSE(cell("A1"));
  ASSERT_TRUE(cell("A2"));
  EXPECT_TRUE(cell("A2")->value().is_empty());
  EXPECT_EQ(cell("A2")->style(), a2_style);
  // No cell was put at C5, yet one is found after the empty entry, and it has the format of row 5.
  ASSERT_TRUE(cell("C5"));
  EXPECT_EQ(format_of("C5"), "0.00");
}

TEST_F(CellEntryTest, LiteralTextIsCutToTheCellLimit) {
  JsonValue p = input_params("A1", std::string(40000, 'x'));
  p.set("literal", true);
  ASSERT_TRUE(run("cell.set", p).ok());
  // size() counts bytes, which equals the limit in UTF-16 units because the text is ASCII. The
  // second entry sends the same length without the literal flag.
  EXPECT_EQ(cell("A1")->value().text_value().size(), core::kMaxTextUtf16);
  ASSERT_EQ(type("A2", std::string(40000, 'y')), "");
  EXPECT_EQ(cell("A2")->value().text_value().size(), core::kMaxTextUtf16);
}

TEST_F(CellEntryTest, NumberFormatAppliesOnlyToPlainNumbers) {
  ASSERT_TRUE(run("cell.set", js(R"j({"cell":"A1","input":"5","numberFormat":"0.0"})j")).ok());
  EXPECT_EQ(cell("A1")->value(), Value::number(5));
  EXPECT_EQ(format_of("A1"), "0.0");
  // A non-text value counts as absent.
  ASSERT_TRUE(run("cell.set", js(R"j({"cell":"A2","input":"x","numberFormat":7})j")).ok());

  const std::string numeric = "invalid parameters for `cell.set`: numberFormat requires a numeric constant";
  const std::string too_long =
      "invalid parameters for `cell.set`: number format exceeds the 255-character limit";
  const std::string long_ascii(256, '0');
  std::string long_wide;  // 255 characters, 510 bytes
  // Each step adds one two-byte UTF-8 character. The resulting format is accepted with "5", which
  // shows that the 255 limit counts characters and not bytes.
  for (int i = 0; i < 255; ++i) long_wide += "\xC3\xA9";
  const struct {
    const char* input;
    std::string format;
    std::string error;
  } cases[] = {
      {"abc", "0.0", numeric},       {"=1", "0.0", numeric},      {"TRUE", "0.0", numeric},
      {"abc", long_ascii, too_long}, {"5", long_ascii, too_long}, {"5", long_wide, ""},
  };
  for (const auto& c : cases) {
    // Keeping the handle from before the call lets the refused cases check that the document still
    // holds the same workbook.
    const WorkbookRef before = doc().workbook;
    JsonValue p = input_params("B1", c.input);
    p.set("numberFormat", c.format);
    CommandResult<JsonValue> r = run("cell.set", p);
    if (c.error.empty()) {
      EXPECT_TRUE(r.ok()) << c.input;
      EXPECT_EQ(format_of("B1"), c.format);
    } else {
      ASSERT_FALSE(r.ok()) << c.input;
      EXPECT_EQ(r.error().text(), c.error) << c.input;
      EXPECT_EQ(doc().workbook, before);
    }
  }
}

TEST_F(CellEntryTest, ArrayEntryFillsTheSelectionAreaFromItsTopLeftCell) {
  model::StyleId kept = 0;
  prepare([&kept](model::Workbook& w) {
    model::Sheet& s = *w.sheet_mut(0);
    kept = style_with(w, "0.0", true);
    model::Cell c2 = model::Cell::from_value(Value::number(5));
    c2.style = kept;
    s.set_cell(1, 2, c2);                                                                 // C2
    s.set_cell(2, 1, model::Cell::from_value(Value::text("old")));                        // B3
    s.set_cell(0, 4, model::Cell::with_formula(model::SavedFormula::from_text("C2*2")));  // E1
  });
  // The target C3 is inside the selection, so the array takes the whole of B2:C3 and its formula
  // is stored in B2, the top left cell, not in C3.
  doc().selection = Selection::from_range(rng("B2:C3"));
  ASSERT_TRUE(run("cell.set", js(R"j({"cell":"C3","input":"=1+2","array":true})j")).ok());
  ASSERT_TRUE(cell("B2") && cell("B2")->has_formula());
  EXPECT_EQ(cell("B2")->formula()->text(), "1+2");
  EXPECT_EQ(cell("B2")->formula()->array(), rng("B2:C3"));
  ASSERT_TRUE(cell("C2"));
  // C2 had a style and stays as an empty cell that keeps it, while the unstyled B3 is removed
  // altogether. The array still supplies 3 at C2, so E1, which is C2*2, shows 6 even though C2's
  // own cell is empty.
  EXPECT_FALSE(cell("C2")->has_formula());
  EXPECT_TRUE(cell("C2")->value().is_empty());
  EXPECT_EQ(cell("C2")->style(), kept);
  EXPECT_FALSE(cell("B3"));
  EXPECT_EQ(shown("E1"), "6");

  // The result shows the value the array puts at the target.
  CommandResult<JsonValue> r = run("cell.set", js(R"j({"cell":"C3","input":"={1,2;3,4}","array":true})j"));
  ASSERT_TRUE(r.ok());
  // The constant is laid over B2:C3 row by row: B2 is 1, C2 is 2, B3 is 3 and C3 is 4. The result
  // reports the 4 of the target, not the 1 of the cell that holds the formula.
  EXPECT_EQ(core::json::to_string(r.value()), R"j({"cell":"C3","value":"4"})j");

  // A plain value entered as an array still empties the area, and formulas
  // reading the emptied cells see it.
  ASSERT_TRUE(run("cell.set", js(R"j({"cell":"B2","input":""})j")).ok());
  // The array had to be removed from B2 first, so that C2 can hold a value of its own. With 9
  // there, E1 becomes 18.
  ASSERT_TRUE(run("cell.set", js(R"j({"cell":"C2","input":"9"})j")).ok());
  ASSERT_EQ(shown("E1"), "18");
  ASSERT_TRUE(run("cell.set", js(R"j({"cell":"B2","input":"7","array":true})j")).ok());
  EXPECT_EQ(cell("B2")->value(), Value::number(7));
  // The area is still the selection B2:C3, so entering 7 at B2 also empties C2. The check accepts
  // either no cell or an empty styled one, and E1 falls from 18 to 0.
  EXPECT_FALSE(cell("C2") && cell("C2")->is_filled());
  EXPECT_EQ(shown("E1"), "0");
}

TEST_F(CellEntryTest, ArrayAreaIsTheTargetAloneOffTheSelectionOrTheActiveSheet) {
  prepare([](model::Workbook& w) { w.push_sheet(model::Sheet::new_named("Other")); });
  // E5 is outside this selection. C3 on the second sheet has an address inside it, but the
  // selection belongs to the active sheet, so there too the array covers the target alone.
  doc().selection = Selection::from_range(rng("B2:C3"));
  ASSERT_TRUE(run("cell.set", js(R"j({"cell":"E5","input":"=1","array":true})j")).ok());
  EXPECT_EQ(cell("E5")->formula()->array(), rng("E5"));
  ASSERT_TRUE(run("cell.set", js(R"j({"cell":"C3","input":"=2","array":true,"sheet":"Other"})j")).ok());
  EXPECT_EQ(cell("C3", 1)->formula()->array(), rng("C3"));
  EXPECT_FALSE(cell("B2"));
}

TEST_F(CellEntryTest, MultiCellArrayOverATableIsRefused) {
  prepare([](model::Workbook& w) {
    model::Table t;
    t.id = 1;
    t.name = "T1";
    t.range = rng("C3:D6");
    t.columns.resize(2);
    t.columns[0].name = "a";
    t.columns[1].name = "b";
    w.sheet_mut(0)->tables.push_back(t);
  });
  // The selection meets the table in C3 alone, the table's first cell. One shared cell is enough
  // to refuse a multi-cell array, and the workbook must be unchanged afterwards.
  doc().selection = Selection::from_range(rng("A1:C3"));
  const WorkbookRef before = doc().workbook;
  CommandResult<JsonValue> r = run("cell.set", js(R"j({"cell":"A1","input":"=1","array":true})j"));
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "Multi-cell array formulas aren't allowed in tables.");
  EXPECT_EQ(doc().workbook, before);
  // One cell inside a table is fine.
  doc().selection = Selection::at_cell(3, 2);
  EXPECT_TRUE(run("cell.set", js(R"j({"cell":"C4","input":"=1","array":true})j")).ok());
}

TEST_F(CellEntryTest, RefusedArgumentCountsNameTheOuterThenLeftmostCall) {
  const functions::FunctionSpec* abs = functions::lookup_function("ABS");
  const functions::FunctionSpec* round = functions::lookup_function("ROUND");
  // The signatures are read from the registry, so changing one there does not break the expected
  // messages. Both lookups must succeed before they are dereferenced.
  ASSERT_TRUE(abs && round);
  const std::string abs_many = "ABS has too many arguments. Use " + std::string(abs->signature);
  const std::string round_few = "ROUND has too few arguments. Use " + std::string(round->signature);
  const struct {
    const char* input;
    std::string error;
  } cases[] = {
      {"=ABS(1,2)", abs_many},
      {"=abs(1,2)", abs_many},
      {"=ROUND(1)", round_few},
      {"=ROUND(ABS(1,2))", round_few},
      {"=1+ABS(1,2)+ROUND(1)", abs_many},
      {"=ROUND(1,2)+ROUND(ABS(1,2))", round_few},
      {"=IFERROR(ABS(-1),0)+{1,2}*ROUND(1)", round_few},
      {"=NOTAFUNCTION(1,2,3,4)", ""},
      {"=ROUND(ABS(-1.5),0)", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(type("A1", c.input), c.error) << c.input;
}

TEST_F(CellEntryTest, LambdaNamesAreSpelledAsDefined) {
  prepare([](model::Workbook& w) {
    model::DefinedName name;
    name.name = "Twice";
    name.formula = "LAMBDA(x,x*2)";
    w.names.push_back(name);
  });
  // The name is typed in lower case and stored in the spelling of its definition.
  ASSERT_EQ(type("A1", "=twice(4)"), "");
  EXPECT_EQ(formula_text("A1"), "Twice(4)");
}

TEST_F(CellEntryTest, ReenteringAFormulaKeepsItsStorageAttributes) {
  prepare([](model::Workbook& w) {
    model::FileFunctions ff;
    ff["CONCAT"] = {model::FileFunctionPrefix::Xlfn};
    model::SavedFormula f("CONCAT(\"a\",\"b\")", ff, std::nullopt, false);
    w.sheet_mut(0)->set_cell(0, 0, model::Cell::with_formula(std::move(f).with_parsed_tree()));
  });
  // The new text differs from the old one, yet the record for CONCAT is carried over from the
  // formula being replaced. B1 has no earlier formula, so the same text gets no such record there.
  ASSERT_EQ(type("A1", "=CONCAT(\"a\",\"c\")"), "");
  EXPECT_EQ(cell("A1")->formula()->file_functions().count("CONCAT"), 1u);
  ASSERT_EQ(type("B1", "=CONCAT(\"a\",\"c\")"), "");
  EXPECT_TRUE(cell("B1")->formula()->file_functions().empty());
}

TEST_F(CellEntryTest, SparklineFormulasKeepTheirInCellRecord) {
  ASSERT_EQ(type("B1", "=SPARKLINE(A1:A10)"), "");
  ASSERT_EQ(sheet().sparklines.size(), 1u);
  // This reference points into the current workbook's list, so it is read before the next entry.
  // The later checks fetch the list again.
  const model::Sparkline& line = sheet().sparklines[0];
  EXPECT_EQ(line.cell, at("B1"));
  EXPECT_EQ(line.source, "A1:A10");
  EXPECT_EQ(line.kind, model::SparklineKind::Line);
  EXPECT_EQ(line.color, model::Color::theme(4, 0));
  EXPECT_FALSE(line.markers);

  // The options are rows of an array constant, each a key and a value, and the key "COLOR" is
  // matched without regard to case. Entering the formula again replaces the cell's sparkline, so
  // the count stays at one.
  ASSERT_EQ(
      type("B1", "=SPARKLINE(A1:A10,{\"charttype\",\"column\";\"COLOR\",\"#FF0000\";\"markers\",TRUE})"), "");
  ASSERT_EQ(sheet().sparklines.size(), 1u);
  EXPECT_EQ(sheet().sparklines[0].kind, model::SparklineKind::Column);
  EXPECT_EQ(sheet().sparklines[0].color, model::Color::rgb(255, 0, 0));
  EXPECT_TRUE(sheet().sparklines[0].markers);

  // An array entry neither adds nor removes one.
  ASSERT_TRUE(run("cell.set", js(R"j({"cell":"B1","input":"1","array":true})j")).ok());
  // B1 now holds 1 and no sparkline formula, but the record is still there. The same input typed
  // normally then removes it.
  EXPECT_EQ(sheet().sparklines.size(), 1u);
  ASSERT_EQ(type("B1", "1"), "");
  EXPECT_TRUE(sheet().sparklines.empty());

  std::string long_source = "=SPARKLINE(A1";
  while (long_source.size() < 1100) long_source += "+A1";
  // All of these are accepted as formulas but give no sparkline: one has a third argument, one has
  // options that are not an array, one has an overlong source and one has SPARKLINE inside a
  // larger expression. The list must be empty beforehand, which the entry of 1 in B1 ensures.
  for (const std::string& none :
       {std::string("=SPARKLINE(A1:A3,{\"charttype\",\"bar\"},1)"),
        std::string("=SPARKLINE(A1:A3,\"column\")"), long_source + ")", std::string("=1+SPARKLINE(A1:A3)")}) {
    ASSERT_EQ(type("C1", none), "") << none;
    EXPECT_TRUE(sheet().sparklines.empty()) << none;
  }
}

TEST_F(CellEntryTest, SparklineOptionsReadTextKeysOnly) {
  model::Cell c = model::Cell::with_formula(model::SavedFormula::from_text(
      "SPARKLINE(A1:A3,{\"charttype\",\"winloss\";1,\"column\";\"color\",\"nothex\";\"color1\",\"00ff00\";"
      "\"markers\",\"TRUE\";\"charttype\",5})"));
  // The cell is passed directly with zero-based row 2 and column 3, so no sheet is needed. The row
  // with the numeric key 1 is ignored, so "column" has no effect, and the final 5 does not
  // displace "winloss" because it is not text. "nothex" is not a color, so "color1" supplies
  // green, even without a leading #. The text "TRUE" does not turn markers on, which takes a
  // boolean.
  std::optional<model::Sparkline> line = derive_cell_sparkline(2, 3, c);
  ASSERT_TRUE(line);
  EXPECT_EQ(line->cell, (CellRef{2, 3}));
  EXPECT_EQ(line->kind, model::SparklineKind::WinLoss);
  EXPECT_EQ(line->color, model::Color::rgb(0, 255, 0));
  EXPECT_FALSE(line->markers);
}

}  // namespace
}  // namespace cell_entry_test
}  // namespace tabloom::engine

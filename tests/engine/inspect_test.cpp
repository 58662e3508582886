// The inspection commands: their exact JSON results on small workbooks, the
// cell budget of sheet.read, cell reports around spills and pictures, the
// selection statistics, the undo history and the command search. sheet.read
// of another sheet and its refused parameters are in sheet_read.cases, a new
// workbook's report in inspect.cases.
#include "engine/cmd/internal/module_tables.h"
#include "engine/inspect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/json.h"
#include "core/value.h"
#include "engine/document.h"
#include "model/display.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "model/features.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "engine_test_util.h"
#include "support/values.h"

namespace tabloom::engine {
namespace inspect_test {
namespace {

using test_support::num;
using test_support::txt;
using enum CommandFlags;

using namespace test_util;

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;

// Shorthand for the A1 parser of the test utilities, giving the zero-based row and column that the
// model's setters take.
CellRef ref(std::string_view a1) { return at(a1); }

// Tests compare JSON as text, so key order and number spelling (3.0, not 3) are part of what they
// pin down.
std::string text_of(const JsonValue& v) { return core::json::to_string(v); }

// The command's JSON text, or its error text.
std::string run(Engine& engine, std::string_view id, std::string_view params = "{}") {
  // The parameters must be valid JSON, since the parse result is unwrapped without a check. The
  // command goes through the executor, so availability checks and undo recording are exercised
  // along with the handler.
  core::Result<JsonValue> r = execute(engine, id, core::json::parse(params).value());
  return r.ok() ? text_of(r.value()) : r.error();
}

// Stores a constant directly in the model, replacing whatever cell was there, with no command,
// undo entry or recalculation. Text such as "=1+1" therefore stays text instead of becoming a
// formula.
void put(model::Sheet& sheet, std::string_view a1, Value v, model::StyleId style = 0) {
  const CellRef c = ref(a1);
  model::Cell cell = model::Cell::from_value(std::move(v));
  cell.style = style;
  sheet.set_cell(c.row, c.col, std::move(cell));
}

// Nothing is calculated here: the caller supplies the result as the cached value, so it must be
// the one the formula would give if the test is to be realistic. The text is passed without its
// leading equals sign.
void put_formula(model::Sheet& sheet, std::string_view a1, std::string_view text, Value cached) {
  const CellRef c = ref(a1);
  model::Cell cell = model::Cell::with_formula(model::SavedFormula::from_text(text));
  cell.value = std::move(cached);
  sheet.set_cell(c.row, c.col, std::move(cell));
}

// Opens a workbook as a new document, then installs it as given (calculation
// caches such as spills included) as the clean snapshot.
Document& open(Engine& engine, model::Workbook wb) {
  // The document is created around an empty workbook and the given one swapped in afterwards, so
  // hand-made spill ranges and cached values reach the test as they were written.
  engine.add_document(Document::make_new(model::Workbook(), std::nullopt, "Book1"));
  Document& doc = *engine.active_document_mut();
  wb.region = engine.region();
  doc.workbook = make_workbook_ref(std::move(wb));
  // Both members share one snapshot, which is what makes the document count as unchanged. A test
  // that wants a dirty document has to install another snapshot afterwards.
  doc.saved_workbook = doc.workbook;
  return doc;
}

// Goes through sheet_mut, so the workbook must not be const. The reference points into the
// workbook; use it before the workbook is moved into open().
model::Sheet& sheet0(model::Workbook& wb) { return *wb.sheet_mut(0); }

// ---- value_to_json ----

TEST(InspectValueToJson, EveryKindOfValue) {
  // Arrays are filled row by row, so 1, 2, 3, 4 becomes the rows [1,2] and [3,4]. The nested value
  // puts this array in the first cell of a one-row array, which adds another pair of brackets
  // around it.
  const Value a2x2 = Value::from_array(*core::Array::create(2, 2, {num(1), num(2), num(3), num(4)}));
  const Value nested = Value::from_array(*core::Array::create(1, 2, {a2x2, txt("x")}));
  struct Case {
    Value value;
    std::string json;
  } cases[] = {
      {Value(), "null"},
      {num(3), "3.0"},
      {num(-0.25), "-0.25"},
      {txt("say \"hi\""), R"("say \"hi\"")"},
      {txt(""), R"("")"},
      {Value::boolean(true), "true"},
      {Value::boolean(false), "false"},
      {Value::error(core::CellError::NA), R"({"error":"#N/A"})"},
      {Value::error(core::CellError::Div0), R"({"error":"#DIV/0!"})"},
      {a2x2, "[[1.0,2.0],[3.0,4.0]]"},
      {nested, R"([[[[1.0,2.0],[3.0,4.0]],"x"]])"},
  };
  // An empty cell becomes null while an empty text stays "", so a reader of the JSON can tell them
  // apart. Errors become objects, which keeps them distinct from a text that reads "#N/A".
  for (const Case& c : cases) EXPECT_EQ(text_of(value_to_json(c.value)), c.json) << c.json;
}

// A conversion that called itself once per level would need 100,000 stack frames here and could
// overflow the stack. Any change to value_to_json has to keep walking nested arrays without
// recursion.
TEST(InspectValueToJson, DeeplyNestedArraysDoNotRecurse) {
  Value v = num(1);
  // Each pass wraps the previous value in a 1x1 array, so the number ends up under 100,000 layers.
  for (int i = 0; i < 100000; ++i) v = Value::from_array(*core::Array::create(1, 1, {v}));
  const JsonValue j = value_to_json(v);
  const JsonValue* p = &j;
  int depth = 0;
  while (p->is_array()) {
    // One array level is two JSON levels, a list of rows and a row, so each step goes down through
    // both. The loop ends at the number in the middle, which is not an array.
    p = &p->items()[0].items()[0];
    ++depth;
  }
  EXPECT_EQ(depth, 100000);
  EXPECT_EQ(text_of(*p), "1.0");
}

// ---- descriptions ----

TEST(InspectDescribe, ErrorBarAmountsAndTrendLines) {
  using model::ErrorAmount;
  model::Chart chart;
  chart.id = 7;
  chart.kind = model::ChartKind::ScatterLines;
  chart.anchor.cell = ref("C4");
  chart.series.resize(2);
  model::ErrorBars fixed;
  fixed.amount = ErrorAmount::fixed(5);
  fixed.no_end_cap = true;
  // The width is a float. It must be printed as the shortest text for a float, 0.1, and not as the
  // longer digits it gets when widened to double.
  fixed.width = 0.1f;
  fixed.dash = model::LineDash::LgDashDot;
  model::ErrorBars pct;
  pct.direction = model::ErrorBarDirection::X;
  pct.sides = model::ErrorBarSides::Minus;
  pct.amount = ErrorAmount::percentage(2.5);
  model::ErrorBars sd;
  sd.amount = ErrorAmount::std_dev(1);
  model::ErrorBars se;
  model::ErrorBars custom;
  // The custom amount holds both a quote and a backslash, to check that the description escapes
  // them. The missing minus side is to read None.
  custom.amount = ErrorAmount::custom(std::string(R"(=Sheet1!"A\B")"), std::nullopt);
  chart.series[0].error_bars = {fixed, pct};
  chart.series[1].error_bars = {sd, se, custom};
  chart.series[0].trendlines.resize(2);
  chart.series[0].trendlines[0].kind = model::TrendlineKind::polynomial(2);
  chart.series[0].trendlines[1].kind = model::TrendlineKind::plain(model::TrendlineKind::Type::Exponential);
  chart.series[1].trendlines.resize(1);
  chart.series[1].trendlines[0].kind = model::TrendlineKind::moving_average(3);

  const JsonValue d = describe_chart(chart);
  // Trend lines of all series go into one flat list in series order: two from the first series,
  // then one from the second.
  EXPECT_EQ(text_of(*d.find("trendlines")), R"~(["Polynomial(2)","Exponential","MovingAverage(3)"])~");
  const std::vector<JsonValue>& bars = d.find("errorBars")->items();
  // Error bars are flattened in the same way, 2 + 3 = 5. Each entry carries its series index, so
  // bars[4] is the third one of series 1.
  ASSERT_EQ(bars.size(), 5u);
  EXPECT_EQ(text_of(bars[0]),
            R"~({"amount":"Fixed(5.0)","dash":"LgDashDot","direction":"Y","display":"Both","endCap":false,)~"
            R"~("series":0,"width":0.1})~");
  EXPECT_EQ(text_of(bars[1]),
            R"~({"amount":"Percentage(2.5)","dash":null,"direction":"X","display":"Minus","endCap":true,)~"
            R"~("series":0,"width":null})~");
  EXPECT_EQ(text_of(*bars[2].find("amount")), R"~("StdDev(1.0)")~");
  EXPECT_EQ(text_of(*bars[3].find("amount")), R"("StdErr")");
  // This compares the decoded string, so the backslashes seen here belong to the description
  // itself and not to the JSON around it.
  EXPECT_EQ(bars[4].find("amount")->as_string(), R"~(Custom { plus: Some("=Sheet1!\"A\\B\""), minus: None })~");
  EXPECT_EQ(text_of(*bars[4].find("series")), "1");
  EXPECT_EQ(text_of(*d.find("at")), R"("C4")");
  EXPECT_EQ(text_of(*d.find("kind")), R"("ScatterLines")");
  EXPECT_EQ(text_of(*d.find("title")), "null");
  EXPECT_EQ(text_of(*d.find("series")), "2");
}

TEST(InspectDescribe, DefinedNamesAndPictures) {
  model::DefinedName local{"Rate", 1, "Sheet2!$A$1", {}, false};
  model::DefinedName hidden{"_xlnm._FilterDatabase", std::nullopt, "Sheet1!$A$1:$B$9", {}, true};
  model::DefinedName with_sign{"Tax", std::nullopt, "=0.2", {}, false};
  // The stored reference has no equals sign and the report adds one. The name Tax below already
  // starts with one and must not get a second. Scope is a sheet index, or null for a name of the
  // whole workbook.
  EXPECT_EQ(text_of(describe_defined_name(local)), R"({"name":"Rate","refersTo":"=Sheet2!$A$1","scope":1})");
  EXPECT_EQ(text_of(describe_defined_name(hidden)),
            R"({"name":"_xlnm._FilterDatabase","refersTo":"=Sheet1!$A$1:$B$9","scope":null})");
  EXPECT_EQ(text_of(describe_defined_name(with_sign)), R"({"name":"Tax","refersTo":"=0.2","scope":null})");

  model::CellPicture pic{model::make_shared_bytes({1, 2, 3, 4, 5}), "image/png", "a logo"};
  EXPECT_EQ(text_of(describe_cell_picture(pic)), R"({"alt":"a logo","bytes":5,"mime":"image/png"})");
  // A default picture has no data at all; it must be reported as 0 bytes with empty texts.
  EXPECT_EQ(text_of(describe_cell_picture(model::CellPicture{})), R"({"alt":"","bytes":0,"mime":""})");
}

// ---- document.inspect ----

TEST(InspectDocument, SheetFeaturesNamesAndState) {
  model::Workbook wb;
  // A new workbook already has one sheet, so Data becomes index 1 and Frozen index 2, three sheets
  // in all.
  wb.push_sheet(model::Sheet::new_named("Data"));
  wb.push_sheet(model::Sheet::new_named("Frozen"));
  wb.active_sheet = 1;
  wb.calc.mode = model::CalcMode::Manual;
  // A hidden name is still listed by document.inspect, as the expected names below show.
  wb.names.push_back(model::DefinedName{"Hidden1", std::nullopt, "Data!$A$1", {}, true});
  model::Sheet& data = *wb.sheet_mut(1);
  put(data, "B2", txt("Region"));
  put(data, "C2", txt("Sales"));
  put(data, "B3", txt("North"));
  put(data, "C5", num(12));
  // The merge lies outside the filled cells B2:C5 and must not widen the reported used range.
  data.merges = {rng("E1:F2")};
  data.autofilter = model::AutoFilter{rng("B2:C5"), {}};
  data.tab_color = model::Color::rgb(0x12, 0xAB, 0x0F);
  data.visibility = model::Visibility::Hidden;
  data.zoom = 85;
  data.protection = model::SheetProtection{};
  data.comments[ref("B2")] = model::Comment::note("Ada", "check");
  model::Table table;
  table.id = 3;
  table.name = "Sales";
  table.range = rng("B2:C5");
  table.style = "TableStyleLight9";
  table.totals_row = true;
  table.columns.resize(2);
  table.columns[0].name = "Region";
  table.columns[1].name = "Sales";
  data.tables.push_back(table);
  model::Chart chart;
  chart.id = 4;
  chart.kind = model::ChartKind::Pie;
  chart.anchor.cell = ref("H3");
  chart.title = "Share";
  chart.series.resize(1);
  data.charts.push_back(chart);
  wb.sheet_mut(2)->freeze = std::pair<std::uint32_t, std::uint32_t>{1, 0};
  wb.sheet_mut(0)->freeze = std::pair<std::uint32_t, std::uint32_t>{0, 1};
  // An automatic colour counts as no tab colour and is reported as null, unlike the RGB colour of
  // Data.
  wb.sheet_mut(0)->tab_color = model::Color::automatic();

  Engine engine;
  engine.mode = EngineMode::Edit;
  Document& doc = open(engine, std::move(wb));
  doc.path = "/tmp/reports/q1.yxo";
  doc.selection = Selection::from_ranges(ref("C3"), {rng("A1:B2"), rng("C3:D4")});
  // The content is the same as before, but it is now a different snapshot from the saved one. That
  // alone makes the report say dirty, because it does not depend on comparing cells.
  doc.workbook = make_workbook_ref(doc.workbook->duplicate());  // a change since the last save

  const JsonValue result = core::json::parse(run(engine, "document.inspect")).value();
  const std::vector<JsonValue>& sheets = result.find("sheets")->items();
  ASSERT_EQ(sheets.size(), 3u);
  // Data holds four stored cells, B2, C2, B3 and C5, which gives cells 4 and the used range B2:C5.
  // The comment, chart and merge are counted or listed separately.
  EXPECT_EQ(text_of(sheets[1]),
            R"({"autofilter":"B2:C5","cells":4,"charts":[{"at":"H3","errorBars":[],"id":4,"kind":"Pie",)"
            R"("series":1,"title":"Share","trendlines":[]}],"comments":1,"conditionalFormats":0,"freeze":null,)"
            R"("images":0,"merges":["E1:F2"],"name":"Data","protected":true,"shapes":0,"tabColor":"#12AB0F",)"
            R"("tables":[{"columns":["Region","Sales"],"name":"Sales","range":"B2:C5",)"
            R"("style":"TableStyleLight9","totals":true}],"usedRange":"B2:C5","validations":0,)"
            R"("visibility":"Hidden","zoom":85})");
  // The pair is frozen rows, then frozen columns in the order the sheet stores it. The two
  // mirrored sheets would expose a swap.
  EXPECT_EQ(text_of(*sheets[0].find("freeze")), "[0,1]");
  EXPECT_EQ(text_of(*sheets[0].find("tabColor")), "null");
  EXPECT_EQ(text_of(*sheets[2].find("freeze")), "[1,0]");

  JsonValue rest = result;
  // The sheet list was checked above; removing it leaves the document-level members to be compared
  // as one text. The title there is the last part of the path, q1.yxo.
  rest.members().erase(std::find_if(rest.members().begin(), rest.members().end(),
                                    [](const JsonValue::Member& m) { return m.first == "sheets"; }));
  EXPECT_EQ(text_of(rest),
            R"({"activeCell":"C3","activeSheet":1,"calcMode":"Manual","dirty":true,"mode":"Edit",)"
            R"("names":[{"name":"Hidden1","refersTo":"=Data!$A$1","scope":null}],"path":"/tmp/reports/q1.yxo",)"
            R"("redo":[],"selection":"A1:B2,C3:D4","theme":"Loom","title":"q1.yxo","undo":[]})");
}

TEST(InspectDocument, ThemeTabColourResolvesAgainstTheTheme) {
  model::Workbook wb;
  // The slot is set by the test itself, so the expected colour does not depend on which theme a
  // new workbook has.
  wb.theme.colors[4] = 0x4472C4;
  sheet0(wb).tab_color = model::Color::theme(4, 0);
  Engine engine;
  open(engine, std::move(wb));
  const JsonValue result = core::json::parse(run(engine, "document.inspect")).value();
  EXPECT_EQ(text_of(*result.find("sheets")->items()[0].find("tabColor")), R"("#4472C4")");
}

// ---- history ----

TEST(InspectHistory, FreshDocumentAndNewestFirst) {
  Engine engine;
  engine.new_workbook();
  EXPECT_EQ(run(engine, "history.list"), R"({"redo":[],"undo":[]})");

  Document& doc = *engine.active_document_mut();
  // The entries are pushed straight onto the stacks, oldest first, to get known labels. Both
  // counts are above 20, so the limit of document.inspect can be told apart from the full lists of
  // history.list.
  for (int i = 1; i <= 25; ++i) doc.undo.push_back(UndoEntry{"Step " + std::to_string(i), doc.selection, doc.workbook});
  for (int i = 1; i <= 22; ++i) doc.redo.push_back(UndoEntry{"Redo " + std::to_string(i), doc.selection, doc.workbook});

  const JsonValue listed = core::json::parse(run(engine, "history.list")).value();
  ASSERT_EQ(listed.find("undo")->items().size(), 25u);
  EXPECT_EQ(listed.find("undo")->items().front().as_string(), "Step 25");
  EXPECT_EQ(listed.find("undo")->items().back().as_string(), "Step 1");
  EXPECT_EQ(listed.find("redo")->items().size(), 22u);
  EXPECT_EQ(listed.find("redo")->items().front().as_string(), "Redo 22");

  const JsonValue inspected = core::json::parse(run(engine, "document.inspect")).value();
  const std::vector<JsonValue>& undo = inspected.find("undo")->items();
  // document.inspect gives only the 20 newest entries: Step 25 down to Step 6, and for redo, Redo
  // 22 down to Redo 3.
  ASSERT_EQ(undo.size(), 20u);
  EXPECT_EQ(undo.front().as_string(), "Step 25");
  EXPECT_EQ(undo.back().as_string(), "Step 6");
  const std::vector<JsonValue>& redo = inspected.find("redo")->items();
  ASSERT_EQ(redo.size(), 20u);
  EXPECT_EQ(redo.front().as_string(), "Redo 22");
  EXPECT_EQ(redo.back().as_string(), "Redo 3");
}

// A minimal handler with a real effect. It edits a duplicate and installs it as a new snapshot, so
// undo entries and tests that hold the old one still see the old content.
CommandResult<JsonValue> change_a1(Engine& engine, const JsonValue&) {
  Document* doc = engine.active_document_mut();
  model::Workbook wb = doc->workbook->duplicate();
  wb.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(num(1)));
  doc->workbook = make_workbook_ref(std::move(wb));
  return JsonValue();
}

TEST(InspectHistory, ExecutorLabelsAndInspectionChangesNothing) {
  // The inspection commands are needed beside the test command, because history.list is run under
  // the same override. The vector is declared before the override and so outlives it.
  std::vector<CommandDescriptor> commands = inspect_commands();
  commands.push_back({.id = "t.sort",
                      .label = "Custom Sort…",
                      .handler = change_a1,
                      .flags = Recordable | Undoable});
  ScopedCommandRegistryOverride o(commands);
  Engine engine;
  engine.new_workbook();
  ASSERT_EQ(run(engine, "t.sort"), "null");
  // The history shows the command's label without its trailing ellipsis.
  EXPECT_EQ(run(engine, "history.list"), R"({"redo":[],"undo":["Custom Sort"]})");

  const Document& doc = *engine.active_document();
  // Holding the snapshot keeps it alive, so equality below means that the document still has the
  // very same one. The journal size is taken after t.sort, which may have added to it.
  const WorkbookRef before = doc.workbook;
  const std::size_t journal = engine.journal.size();
  // All six run with empty parameters and so take their defaults. The single undo entry left
  // afterwards is the one from t.sort.
  for (std::string_view id :
       {"document.inspect", "sheet.read", "cell.get", "selection.stats", "history.list", "app.commands"}) {
    run(engine, id);
  }
  EXPECT_EQ(doc.workbook, before);
  EXPECT_EQ(doc.undo.size(), 1u);
  EXPECT_EQ(engine.journal.size(), journal);
}

// ---- sheet.read ----

TEST(InspectSheetRead, EmptySheetAndWholeColumnsCutToTheUsedRange) {
  Engine engine;
  engine.new_workbook();
  EXPECT_EQ(run(engine, "sheet.read"), R"({"range":null,"values":[]})");
  // With no used range there is nothing to cut column A to, so its 1,048,576 rows count in full
  // and exceed the limit.
  EXPECT_EQ(run(engine, "sheet.read", R"({"range":"A:A"})"),
            "invalid parameters for `sheet.read`: range larger than 1,000,000 cells; read it in parts");

  model::Workbook wb;
  put(sheet0(wb), "B2", num(1));
  put(sheet0(wb), "D10", txt("end"));
  open(engine, std::move(wb));
  // The used range is B2:D10. Whole columns are cut to its rows (A:A gives A2:A10) and whole rows
  // to its columns (1:3 gives B1:D3). A request wholly beyond it shrinks to its own first cell, as
  // F:F gives F1. Of several areas only the first is read.
  struct Case {
    std::string params;
    std::string range;
    std::size_t rows;
    std::size_t cols;
  } cases[] = {
      {"{}", "B2:D10", 9, 3},
      {R"({"range":"A:A"})", "A2:A10", 9, 1},
      {R"({"range":"F:F"})", "F1", 1, 1},
      {R"({"range":"C:XFD"})", "C2:D10", 9, 2},
      {R"({"range":"1:3"})", "B1:D3", 3, 3},
      {R"({"range":"11:20"})", "A11", 1, 1},
      {R"({"range":"A1:XFD1048576"})", "B2:D10", 9, 3},
      {R"({"range":"B2:B3,D4"})", "B2:B3", 2, 1},
  };
  for (const Case& c : cases) {
    const JsonValue r = core::json::parse(run(engine, "sheet.read", c.params)).value();
    // A refusal comes back from run() as plain text, not as an object. The case's parameters are
    // printed on failure, since all cases share these lines.
    ASSERT_TRUE(r.is_object()) << c.params;
    EXPECT_EQ(r.find("range")->as_string(), c.range) << c.params;
    EXPECT_EQ(r.find("sheet")->as_string(), "Sheet1");
    ASSERT_EQ(r.find("values")->items().size(), c.rows) << c.params;
    EXPECT_EQ(r.find("values")->items()[0].items().size(), c.cols) << c.params;
  }
  // The single cell left of an out-of-range request is still read, giving one null and not an
  // empty list.
  EXPECT_EQ(run(engine, "sheet.read", R"({"range":"F:F"})"), R"({"range":"F1","sheet":"Sheet1","values":[[null]]})");
}

TEST(InspectSheetRead, CellBudget) {
  Engine engine;
  engine.new_workbook();
  // ALL is column 1000 (676 + 312 + 12), so this is exactly 1000 x 1000 = 1,000,000 cells, the
  // largest request allowed. The next one is a single cell over.
  const JsonValue r = core::json::parse(run(engine, "sheet.read", R"({"range":"A1:ALL1000"})")).value();
  ASSERT_TRUE(r.is_object());
  EXPECT_EQ(r.find("values")->items().size(), 1000u);
  EXPECT_EQ(r.find("values")->items()[999].items().size(), 1000u);
  // 101 columns by 9,901 rows: 1,000,001 cells.
  EXPECT_EQ(run(engine, "sheet.read", R"({"range":"A1:CW9901"})"),
            "invalid parameters for `sheet.read`: range larger than 1,000,000 cells; read it in parts");
}

TEST(InspectSheetRead, ValuesFormulasAndDisplayTexts) {
  model::Workbook wb;
  model::Style two_places;
  two_places.num_fmt = model::NumFmt("0.00");
  // The style has to be interned in this workbook first; cells refer to it by the id returned
  // here.
  const model::StyleId fmt = wb.styles.intern(two_places);
  model::Sheet& s = sheet0(wb);
  put(s, "A1", num(1.5), fmt);
  // A text that begins with an equals sign must read the same in every mode, so it is not mistaken
  // for the formula in C1.
  put(s, "B1", txt("=not a formula"));
  put_formula(s, "C1", "A1*2", num(3));
  put(s, "A2", Value::error(core::CellError::NA));
  put(s, "B2", Value::boolean(true));
  Engine engine;
  open(engine, std::move(wb));

  // `formulas` replaces only formula cells, and `formatted` turns the others into display texts,
  // with "" instead of null for the empty C2. With both set, C1 shows its formula. Values that are
  // not booleans, such as "yes" or 1, count as off.
  struct Case {
    std::string params;
    std::string values;
  } cases[] = {
      {R"({})", R"([[1.5,"=not a formula",3.0],[{"error":"#N/A"},true,null]])"},
      {R"({"formulas":true})", R"([[1.5,"=not a formula","=A1*2"],[{"error":"#N/A"},true,null]])"},
      {R"({"formatted":true})", R"([["1.50","=not a formula","3"],["#N/A","TRUE",""]])"},
      {R"({"formulas":true,"formatted":true})", R"([["1.50","=not a formula","=A1*2"],["#N/A","TRUE",""]])"},
      {R"({"formulas":"yes","formatted":1})", R"([[1.5,"=not a formula",3.0],[{"error":"#N/A"},true,null]])"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(run(engine, "sheet.read", c.params), R"({"range":"A1:C2","sheet":"Sheet1","values":)" + c.values + "}")
        << c.params;
  }
}

// ---- spills ----

// A dynamic array anchored at B1 spilling down to B3, as recalculation leaves it.
model::Workbook spill_workbook() {
  // Only B1 is a stored cell; B2 and B3 exist just as spill values. The anchor keeps its own first
  // value as its cached result.
  model::Workbook wb;
  model::Sheet& s = sheet0(wb);
  put_formula(s, "B1", "SEQUENCE(3)", num(1));
  s.spill_ranges[ref("B1")] = rng("B1:B3");
  s.spill_values[ref("B2")] = num(2);
  s.spill_values[ref("B3")] = num(3);
  return wb;
}

TEST(InspectSpill, ReadAndCellReports) {
  Engine engine;
  open(engine, spill_workbook());
  // The used range reaches B3 although only B1 is stored, so spilled cells count as used when no
  // range is given.
  EXPECT_EQ(run(engine, "sheet.read"), R"({"range":"B1:B3","sheet":"Sheet1","values":[[1.0],[2.0],[3.0]]})");

  // A spilled cell has a value and a display text but no formula or input of its own. It names its
  // anchor in spilledFrom, whereas the anchor names the whole range in spill.
  const JsonValue inside = core::json::parse(run(engine, "cell.get", R"({"cell":"B2"})")).value();
  EXPECT_EQ(text_of(*inside.find("value")), "2.0");
  EXPECT_EQ(text_of(*inside.find("type")), R"("number")");
  EXPECT_EQ(text_of(*inside.find("formula")), "null");
  EXPECT_EQ(text_of(*inside.find("spill")), "null");
  EXPECT_EQ(text_of(*inside.find("spilledFrom")), R"("B1")");
  EXPECT_EQ(text_of(*inside.find("text")), R"("2")");
  EXPECT_EQ(text_of(*inside.find("input")), R"("")");

  const JsonValue anchor = core::json::parse(run(engine, "cell.get", R"({"cell":"B1"})")).value();
  EXPECT_EQ(text_of(*anchor.find("spill")), R"("B1:B3")");
  EXPECT_EQ(text_of(*anchor.find("spilledFrom")), "null");
  EXPECT_EQ(text_of(*anchor.find("formula")), R"~("=SEQUENCE(3)")~");
  EXPECT_EQ(text_of(*anchor.find("input")), R"~("=SEQUENCE(3)")~");
}

// ---- cell.get ----

TEST(InspectCellGet, AbsentCellReportsTheDefaultStyle) {
  Engine engine;
  engine.new_workbook();
  const JsonValue r = core::json::parse(run(engine, "cell.get", R"({"cell":"C7"})")).value();
  // The expected style is built from the model's own default, so the test does not have to change
  // when a style member is added. Its keys are then sorted at every depth, because the command's
  // result is compared as text.
  JsonValue expected_style = core::json::parse([] {
    core::json::Writer w;
    model::Style::shared_default().write_json(w);
    return w.take();
  }()).value();
  expected_style.order_keys_deep();
  EXPECT_EQ(text_of(*r.find("style")), text_of(expected_style));
  JsonValue rest = r;
  // The style was compared above; a short marker takes its place so that the remaining members fit
  // in one readable text. Every member is present even for an absent cell, mostly as null.
  rest.set_ordered("style", "S");
  EXPECT_EQ(text_of(rest),
            R"({"cell":"C7","comment":null,"formula":null,"hyperlink":null,"input":"","merge":null,)"
            R"("picture":null,"spill":null,"spilledFrom":null,"style":"S","text":"","type":"empty","value":null})");
}

TEST(InspectCellGet, EverythingKnownAboutACell) {
  model::Workbook wb;
  model::Style bold;
  // Two style members are set so that both the reported style and the display text depend on it:
  // 0.25 with 0% shows as 25%, while the input stays 0.25.
  bold.font.bold = true;
  bold.num_fmt = model::NumFmt("0%");
  const model::StyleId id = wb.styles.intern(bold);
  wb.push_sheet(model::Sheet::new_named("Other"));
  model::Sheet& s = sheet0(wb);
  put(s, "B2", num(0.25), id);
  s.merges = {rng("B2:C3")};
  s.comments[ref("B2")] = model::Comment::note("Ada", "why?");
  s.hyperlinks[ref("B2")] = model::Hyperlink{"https://example.com", std::string("tip"), true};
  // The position is zero-based: row 4, column 0 is the cell A5 queried below.
  s.set_cell_picture(4, 0, model::CellPicture{model::make_shared_bytes({9, 9, 9}), "image/jpeg", "cat"});
  put(*wb.sheet_mut(1), "A1", txt("elsewhere"));
  Engine engine;
  Document& doc = open(engine, std::move(wb));
  // Row 1, column 1 is B2. Calls below that give no cell depend on this selection.
  doc.selection = Selection::at_cell(1, 1);

  const JsonValue r = core::json::parse(run(engine, "cell.get")).value();
  EXPECT_EQ(text_of(*r.find("cell")), R"("B2")");
  EXPECT_EQ(text_of(*r.find("value")), "0.25");
  EXPECT_EQ(text_of(*r.find("text")), R"("25%")");
  EXPECT_EQ(text_of(*r.find("input")), R"("0.25")");
  EXPECT_EQ(text_of(*r.find("merge")), R"("B2:C3")");
  EXPECT_EQ(text_of(*r.find("comment")), text_of(model::Comment::note("Ada", "why?").to_json_value()));
  EXPECT_EQ(text_of(*r.find("hyperlink")), R"({"external":true,"target":"https://example.com","tooltip":"tip"})");
  EXPECT_EQ(r.find("style")->find("font")->find("bold")->as_bool(), true);
  EXPECT_EQ(r.find("style")->find("num_fmt")->as_string(), "0%");

  const JsonValue pic = core::json::parse(run(engine, "cell.get", R"({"cell":"A5"})")).value();
  EXPECT_EQ(text_of(*pic.find("type")), R"("picture")");
  EXPECT_EQ(text_of(*pic.find("picture")), R"({"alt":"cat","bytes":3,"mime":"image/jpeg"})");
  // A picture cell has no plain value to report, so its value reads as #VALUE! while its type
  // stays "picture" and not "error".
  EXPECT_EQ(text_of(*pic.find("value")), R"({"error":"#VALUE!"})");
  EXPECT_EQ(text_of(*pic.find("input")), R"("")");

  // Without a cell the active cell is used, also on another sheet.
  const JsonValue other = core::json::parse(run(engine, "cell.get", R"({"sheet":"Other"})")).value();
  EXPECT_EQ(text_of(*other.find("cell")), R"("B2")");
  const JsonValue a1 = core::json::parse(run(engine, "cell.get", R"({"cell":"Other!A1"})")).value();
  EXPECT_EQ(text_of(*a1.find("value")), R"("elsewhere")");
  EXPECT_EQ(text_of(*a1.find("type")), R"("text")");

  // Rows are counted from 1 in A1 notation, so B0 is refused. The number 7 is refused in the same
  // way, and the message quotes it without treating it as a row or column.
  EXPECT_EQ(run(engine, "cell.get", R"({"cell":"B0"})"),
            "invalid parameters for `cell`: invalid cell reference `B0` for `cell`");
  EXPECT_EQ(run(engine, "cell.get", R"({"cell":7})"),
            "invalid parameters for `cell`: invalid cell reference `7` for `cell`");
}

TEST(InspectCellGet, TextThatLooksLikeAFormulaAndValueTypes) {
  model::Workbook wb;
  model::Sheet& s = sheet0(wb);
  // Stored as text, so the report must give type "text" and no formula, in contrast to A3, which
  // holds a real one.
  put(s, "A1", txt("=1+1"));
  put(s, "A2", Value::boolean(false));
  put_formula(s, "A3", "1/0", Value::error(core::CellError::Div0));
  Engine engine;
  open(engine, std::move(wb));
  struct Case {
    std::string cell;
    std::string type;
    std::string value;
    std::string formula;
  } cases[] = {
      {"A1", R"("text")", R"("=1+1")", "null"},
      {"A2", R"("boolean")", "false", "null"},
      {"A3", R"("error")", R"({"error":"#DIV/0!"})", R"("=1/0")"},
  };
  for (const Case& c : cases) {
    const JsonValue r = core::json::parse(run(engine, "cell.get", R"({"cell":")" + c.cell + R"("})")).value();
    EXPECT_EQ(text_of(*r.find("type")), c.type) << c.cell;
    EXPECT_EQ(text_of(*r.find("value")), c.value) << c.cell;
    EXPECT_EQ(text_of(*r.find("formula")), c.formula) << c.cell;
  }
}

// ---- display ----

TEST(InspectDisplay, ShownFormulasRespectHiddenProtection) {
  model::Workbook wb;
  model::Style hidden;
  hidden.protection.hidden = true;
  const model::StyleId hid = wb.styles.intern(hidden);
  model::Sheet& s = sheet0(wb);
  s.show_formulas = true;
  put_formula(s, "A1", "2+3", num(5));
  put_formula(s, "B1", "SEQUENCE(2)", num(1));
  // The style is set after the formula, because put_formula stores a whole new cell.
  s.set_style_at(0, 1, hid);
  s.spill_ranges[ref("B1")] = rng("B1:B2");
  s.spill_values[ref("B2")] = num(2);
  EXPECT_EQ(display_text_with_formulas(wb, s, 0, 0), "=2+3");
  // While the sheet is unprotected, the hidden flag has no effect and the formula is shown. Once
  // protection is set below, B1 falls back to its cached 1 and A1, which is not hidden, keeps
  // showing its formula.
  EXPECT_EQ(display_text_with_formulas(wb, s, 0, 1), "=SEQUENCE(2)");
  s.protection = model::SheetProtection{};
  EXPECT_EQ(display_text_with_formulas(wb, s, 0, 0), "=2+3");
  EXPECT_EQ(display_text_with_formulas(wb, s, 0, 1), "1");
  EXPECT_FALSE(formula_hidden(wb, s, 0, 0));
  EXPECT_TRUE(formula_hidden(wb, s, 1, 1));  // decided by the anchor's style
  // An empty cell outside the spill has no formula to hide, even on a protected sheet.
  EXPECT_FALSE(formula_hidden(wb, s, 5, 5));
}

TEST(InspectDisplay, RepeatFillShowsOneSpace) {
  model::Workbook wb;
  // An asterisk repeats the next character to fill the column. There is no column width here, so
  // the fill becomes one space in its place: after the digits for "0*x", before them for "*-0".
  EXPECT_EQ(format_cell_value(wb, num(12), "0*x"), "12 ");
  EXPECT_EQ(format_cell_value(wb, num(12), "*-0"), " 12");
  EXPECT_EQ(format_cell_value(wb, num(45000), "m/d/yyyy"), "3/15/2023");
  // A code of 1021 zeros would pad to 1021 digits if applied; the value comes out as plain 3
  // instead.
  EXPECT_EQ(format_cell_value(wb, num(3), std::string(1021, '0')), "3");
}

// ---- selection.stats ----

TEST(InspectSelectionStats, TableOfSelections) {
  model::Workbook wb;
  model::Sheet& s = sheet0(wb);
  put(s, "A1", num(1));
  put(s, "A2", num(2));
  put(s, "A3", num(4));
  put(s, "A4", txt("x"));
  put(s, "C1", txt("a"));
  // An empty text is still a stored value and counts, as the count of 3 for C1:C3 shows, in
  // contrast to the blank cell put in D2 below.
  put(s, "C2", txt(""));
  put(s, "C3", Value::boolean(true));
  put(s, "E5", num(100));
  // Rows are zero-based here, so index 4 is row 5. Its 100 in E5 must stay out of every result.
  s.rows[4].hidden = true;  // row 5
  // A spill over D1:D3 whose D2 has a stored, empty, styled cell.
  put_formula(s, "D1", "SEQUENCE(3)", num(10));
  s.spill_ranges[ref("D1")] = rng("D1:D3");
  s.spill_values[ref("D2")] = num(20);
  s.spill_values[ref("D3")] = num(30);
  // The stored blank takes precedence over the spill value 20, so D1:D3 gives 10 + 30 = 40 from
  // two cells.
  put(s, "D2", Value(), 1);
  model::Workbook finished = std::move(wb);

  // A cell covered by several ranges counts once: A1:A3 with A2:A4 gives 1 + 2 + 4 = 7 over 3
  // numbers, plus the text in A4. The last case adds A1:A4, C1:C3, D1 and D3 for a count of 9, and
  // 47 / 5 = 9.4. Without numbers the average is null, but sum, min and max are 0.
  struct Case {
    std::vector<std::string> ranges;
    std::string json;
  } cases[] = {
      {{"C1:C3"}, R"({"average":null,"count":3,"max":0.0,"min":0.0,"numeric":0,"sum":0.0})"},
      {{"A1:A3", "A2:A4"}, R"({"average":2.3333333333333335,"count":4,"max":4.0,"min":1.0,"numeric":3,"sum":7.0})"},
      {{"A:A"}, R"({"average":2.3333333333333335,"count":4,"max":4.0,"min":1.0,"numeric":3,"sum":7.0})"},
      {{"E1:E9"}, R"({"average":null,"count":0,"max":0.0,"min":0.0,"numeric":0,"sum":0.0})"},
      {{"D1:D3"}, R"({"average":20.0,"count":2,"max":30.0,"min":10.0,"numeric":2,"sum":40.0})"},
      {{"D2:D3", "D1:D2"}, R"({"average":20.0,"count":2,"max":30.0,"min":10.0,"numeric":2,"sum":40.0})"},
      {{"G1:H9"}, R"({"average":null,"count":0,"max":0.0,"min":0.0,"numeric":0,"sum":0.0})"},
      {{"A1", "A1:E5", "A1"}, R"({"average":9.4,"count":9,"max":30.0,"min":1.0,"numeric":5,"sum":47.0})"},
  };
  for (const Case& c : cases) {
    std::vector<RangeRef> ranges;
    for (const std::string& r : c.ranges) ranges.push_back(rng(r));
    Engine engine;
    // open() takes the workbook by value, so each case gets its own copy and `finished` can be
    // used again.
    Document& doc = open(engine, finished);
    doc.selection = Selection::from_ranges(ranges.back().start, ranges);
    EXPECT_EQ(run(engine, "selection.stats"), c.json) << c.ranges.front();
  }
}

TEST(InspectSelectionStats, UsesTheActiveSheet) {
  model::Workbook wb;
  wb.push_sheet(model::Sheet::new_named("Two"));
  // The number is on the second sheet only, so reading the first one by mistake would give a count
  // of 0.
  put(*wb.sheet_mut(1), "A1", num(5));
  wb.active_sheet = 1;
  Engine engine;
  open(engine, std::move(wb));
  EXPECT_EQ(run(engine, "selection.stats"),
            R"({"average":5.0,"count":1,"max":5.0,"min":5.0,"numeric":1,"sum":5.0})");
}

// ---- app.commands and availability ----

CommandResult<JsonValue> nothing(Engine&, const JsonValue&) { return JsonValue(); }

std::vector<CommandDescriptor> search_registry() {
  // The words clipboard, ctrl and zebra occur only in a menu path, a shortcut and a parameter
  // name, which lets the cases below show that none of these is searched. The second command has a
  // non-ASCII id and label to test letter case beyond plain English.
  std::vector<CommandDescriptor> commands = {
      {.id = "edit.copy",
       .label = "Copy",
       .menu = {"Home", "Clipboard"},
       .shortcut = "Ctrl+C",
       .param_specs = {range_param()},
       .handler = nothing,
       .flags = Recordable},
      {.id = "review.\xC3\x84nderungen",
       .label = "\xC3\x84nderungen anzeigen",
       .param_specs = {{.name = "zebra", .type = ParamType::Any}},
       .enabled = enabled_always,
       .handler = nothing},
  };
  // The real inspection commands follow the two made-up ones; the expected lists rely on this
  // order.
  for (CommandDescriptor& d : inspect_commands()) commands.push_back(d);
  return commands;
}

std::vector<std::string> ids_found(Engine& engine, std::string_view params) {
  std::vector<std::string> ids;
  const JsonValue r = core::json::parse(run(engine, "app.commands", params)).value();
  // Keeps the order of the listing, so the cases check the sequence of the commands as well as
  // which are found.
  for (const JsonValue& item : r.items()) ids.push_back(item.find("id")->as_string());
  return ids;
}

TEST(InspectCommands, SearchByIdOrLabelOnly) {
  const std::vector<CommandDescriptor> commands = search_registry();
  ScopedCommandRegistryOverride o(commands);
  Engine engine;
  using Ids = std::vector<std::string>;
  const Ids all = {"edit.copy",      "review.\xC3\x84nderungen", "document.inspect", "sheet.read", "cell.get",
                   "selection.stats", "history.list",            "app.commands"};
  // An empty search, or one that is not a text, lists everything. The match is a plain substring
  // in any letter case: "t.re" is found inside "sheet.read", and "statistics" matches through the
  // label, as the id has only "stats".
  struct Case {
    std::string params;
    Ids ids;
  } cases[] = {
      {"{}", all},
      {R"({"search":""})", all},
      {R"({"search":5})", all},
      {R"({"search":"COPY"})", {"edit.copy"}},
      {R"({"search":"statistics"})", {"selection.stats"}},
      {R"({"search":"clipboard"})", {}},
      {R"({"search":"ctrl"})", {}},
      {R"({"search":"zebra"})", {}},
      {R"({"search":"\u00c4NDERUNGEN ANZ"})", {"review.\xC3\x84nderungen"}},
      {R"({"search":"t.re"})", {"sheet.read"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ids_found(engine, c.params), c.ids) << c.params;

  // Without a workbook the listing says why a command is off.
  const JsonValue listed = core::json::parse(run(engine, "app.commands", R"({"search":"copy"})")).value();
  EXPECT_EQ(text_of(listed),
            R"j([{"disabled_reason":"no workbook open","enabled":false,"id":"edit.copy","label":"Copy",)j"
            R"j("menu":["Home","Clipboard"],"parameters":[{"description":"the cells to work on (default: the selection)",)j"
            R"j("name":"range","required":false,"type":"range"}],"params":"{range?: range}","shortcut":"Ctrl+C"}])j");
}

TEST(InspectCommands, TheRealRegistryListsTheSixCommands) {
  // No override is active here, so the result comes from the built-in registry and pins the
  // labels, parameter descriptions and result hint that callers see.
  Engine engine;
  EXPECT_EQ(run(engine, "app.commands", R"j({"search":"sheet.read"})j"),
            R"j([{"disabled_reason":"no workbook open","enabled":false,"id":"sheet.read","label":"Read Range",)j"
            R"j("menu":[],"parameters":[{"description":"e.g. \"A1:D10\" (default: used range)","name":"range",)j"
            R"j("required":false,"type":"range"},{"description":"the sheet, by name or 0-based index (default: the )j"
            R"j(active sheet)","name":"sheet","required":false,"type":"sheet"},{"handler_checks":true,"name":"formulas",)j"
            R"j("required":false,"type":"boolean"},{"handler_checks":true,"name":"formatted","required":false,)j"
            R"("type":"boolean"}],"params":"{range?: range, sheet?: sheet, formulas?: boolean, formatted?: boolean} )"
            "\xE2\x86\x92 rows of values\",\"shortcut\":null}]");
  // These five refuse to run before their handlers are reached, with the same reason that the
  // listing gives as disabled_reason.
  for (std::string_view id : {"document.inspect", "sheet.read", "cell.get", "selection.stats", "history.list"}) {
    EXPECT_EQ(run(engine, id), "command `" + std::string(id) + "` is not available right now: no workbook open");
  }
  // app.commands has to work without a workbook, or nobody could ask why the others are off. Being
  // enabled, its entry has no disabled_reason member at all.
  const JsonValue self = core::json::parse(run(engine, "app.commands", R"({"search":"list commands"})")).value();
  ASSERT_EQ(self.items().size(), 1u);
  EXPECT_EQ(text_of(self.items()[0]),
            "{\"enabled\":true,\"id\":\"app.commands\",\"label\":\"List Commands\",\"menu\":[],"
            "\"parameters\":[{\"description\":\"text found in the id, label or menu path (any letter case)\","
            "\"handler_checks\":true,\"name\":\"search\",\"required\":false,\"type\":\"text\"}],"
            "\"params\":\"{search?: text} \xE2\x86\x92 ids, labels, params\",\"shortcut\":null}");
}

}  // namespace
}  // namespace inspect_test
}  // namespace tabloom::engine

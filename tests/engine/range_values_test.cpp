// range.setValues and range.fill: values written from an anchor, rows given
// as single values, items off the sheet, the row budget, formulas filled
// with moved references, the per-style entry, the area budget, and the
// all-or-nothing edit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/sparkline.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace range_values_test {
namespace {

using namespace test_util;

using core::CellRef;
using core::RangeRef;
using core::Value;
using core::json::JsonValue;

class RangeValuesTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet() { return *doc().workbook->sheet(0); }

  template <class F>
  void prepare(F&& change) {
    model::Workbook w = doc().workbook->duplicate();
    change(w);
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  static model::StyleId style_with(model::Workbook& w, std::string_view format, bool bold = false) {
    model::Style s = w.styles.get(0);
    s.num_fmt = model::NumFmt(format);
    s.font.bold = bold;
    return w.styles.intern(std::move(s));
  }

  CommandResult<JsonValue> run(std::string_view id, std::string_view params) {
    return dispatch_command(engine, id, js(params));
  }
  std::optional<model::CellView> cell(std::string_view a1) { return sheet().cell(at(a1)); }
  std::string formula_text(std::string_view a1) {
    std::optional<model::CellView> c = cell(a1);
    return c && c->has_formula() ? c->formula()->text() : "<no formula>";
  }
  Value shown(std::string_view a1) { return sheet().value_at(at(a1).row, at(a1).col); }
  const model::Style& style(std::string_view a1) {
    return doc().workbook->styles.get(sheet().style_at(at(a1).row, at(a1).col));
  }
};

// ---- range.setValues ----

TEST_F(RangeValuesTest, SetValuesWritesRowsFromTheAnchor) {
  prepare(
      [](model::Workbook& w) { w.sheet_mut(0)->set_cell(2, 1, model::Cell::from_value(Value::number(9))); });
  CommandResult<JsonValue> r =
      run("range.setValues", R"j({"range":"B2:Z9","values":[[1,"x",true],[null,"=B2*2"]]})j");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(core::json::to_string(r.value()), R"j({"cells":5})j");
  EXPECT_EQ(cell("B2")->value(), Value::number(1));
  EXPECT_EQ(cell("C2")->value(), Value::text("x"));
  EXPECT_EQ(cell("D2")->value(), Value::boolean(true));
  EXPECT_FALSE(cell("B3"));
  EXPECT_EQ(formula_text("C3"), "B2*2");
  EXPECT_EQ(shown("C3"), Value::number(2));
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo.back().label, "Set Values");
}

TEST_F(RangeValuesTest, SetValuesTakesSingleValueRowsAndTheDefaultAnchor) {
  doc().selection = Selection::from_range(rng("D4:E5"));
  CommandResult<JsonValue> r = run("range.setValues", R"j({"values":[[1,2],3,"=1/0"]})j");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(core::json::to_string(r.value()), R"j({"cells":4})j");
  EXPECT_EQ(cell("E4")->value(), Value::number(2));
  EXPECT_EQ(cell("D5")->value(), Value::number(3));
  EXPECT_FALSE(cell("E5"));
  EXPECT_EQ(shown("D6"), Value::error(core::CellError::Div0));
}

TEST_F(RangeValuesTest, SetValuesSkipsItemsOffTheSheet) {
  CommandResult<JsonValue> r =
      run("range.setValues", R"j({"range":"XFC1048575","values":[[1,2,3],[4,5,6],[7]]})j");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(core::json::to_string(r.value()), R"j({"cells":4})j");
  EXPECT_EQ(cell("XFD1048576")->value(), Value::number(5));
}

TEST_F(RangeValuesTest, SetValuesKeepsJsonNumbersAndBooleansOutOfTypedInput) {
  prepare([](model::Workbook& w) {
    const model::StyleId text = style_with(w, "@");
    for (std::uint32_t c = 0; c < 4; ++c) w.sheet_mut(0)->set_style_at(0, c, text);
  });
  ASSERT_TRUE(run("range.setValues", R"j({"range":"A1","values":[[12, "12", false, -0.0]]})j").ok());
  EXPECT_EQ(cell("A1")->value(), Value::number(12));
  EXPECT_EQ(cell("B1")->value(), Value::text("12"));
  EXPECT_EQ(cell("C1")->value(), Value::boolean(false));
  EXPECT_EQ(cell("D1")->value(), Value::number(0));
  EXPECT_FALSE(std::signbit(cell("D1")->value().number_value()));
  EXPECT_EQ(style("A1").num_fmt.code(), "@");
}

TEST_F(RangeValuesTest, SetValuesRefusesBadValuesAndTooManyRows) {
  EXPECT_EQ(run("range.setValues", R"j({"range":"A1"})j").error().text(),
            "invalid parameters for `range.setValues`: missing `values` (array of rows)");
  EXPECT_EQ(run("range.setValues", R"j({"values":{"a":1}})j").error().text(),
            "invalid parameters for `range.setValues`: missing `values` (array of rows)");

  engine.limits.max_set_values_rows = 10;
  auto rows_of = [](std::size_t n, std::string_view anchor) {
    JsonValue params = JsonValue::object();
    params.set("range", std::string(anchor));
    params.set("values", JsonValue::array());
    params.find("values")->items().resize(n);
    return params;
  };
  EXPECT_EQ(dispatch_command(engine, "range.setValues", rows_of(11, "A1")).error().text(),
            "invalid parameters for `range.setValues`: too many rows");
  // The limit itself is accepted: rows wholly below the sheet write nothing.
  CommandResult<JsonValue> r = dispatch_command(engine, "range.setValues", rows_of(10, "A1048576"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(core::json::to_string(r.value()), R"j({"cells":1})j");
}

TEST_F(RangeValuesTest, SetValuesFailsWholeOnABadFormula) {
  const WorkbookRef before = doc().workbook;
  CommandResult<JsonValue> r = run("range.setValues", R"j({"range":"A1","values":[[1,2],["=ABS(1,2)"]]})j");
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().text().starts_with("ABS has too many arguments. Use ")) << r.error().text();
  EXPECT_EQ(doc().workbook, before);
  EXPECT_TRUE(doc().undo.empty());
  EXPECT_TRUE(engine.journal.empty());
}

TEST_F(RangeValuesTest, SetValuesKeepsInCellSparklines) {
  ASSERT_TRUE(run("range.setValues", R"j({"range":"B1","values":[["=SPARKLINE(A1:A3)"]]})j").ok());
  ASSERT_EQ(sheet().sparklines.size(), 1u);
  EXPECT_EQ(sheet().sparklines[0].cell, at("B1"));
  ASSERT_TRUE(run("range.setValues", R"j({"range":"B1","values":[[4]]})j").ok());
  EXPECT_TRUE(sheet().sparklines.empty());
}

// ---- range.fill ----

TEST_F(RangeValuesTest, FillMovesRelativeReferencesFromTheActiveCell) {
  Selection sel = Selection::from_range(rng("C3:D4"));
  doc().selection = sel;
  ASSERT_TRUE(run("range.fill", R"j({"input":"=A1+$A$1"})j").ok());
  EXPECT_EQ(formula_text("C3"), "A1+$A$1");
  EXPECT_EQ(formula_text("D3"), "B1+$A$1");
  EXPECT_EQ(formula_text("C4"), "A2+$A$1");
  EXPECT_EQ(formula_text("D4"), "B2+$A$1");
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo.back().label, "Fill Range With Input");

  sel.active = at("D4");
  doc().selection = sel;
  ASSERT_TRUE(run("range.fill", R"j({"input":"=A1"})j").ok());
  EXPECT_EQ(formula_text("D4"), "A1");
  EXPECT_EQ(shown("C3"), Value::error(core::CellError::Ref));
}

// A range that does not hold the active cell (named by a script or an
// agent) is filled from its own first cell.
TEST_F(RangeValuesTest, FillOfARangeWithoutTheActiveCellMovesReferencesFromItsFirstCell) {
  doc().selection = Selection::from_range(rng("A1"));
  const struct {
    std::string_view params;
    std::vector<std::pair<std::string_view, std::string_view>> formulas;
  } cases[] = {
      {R"j({"range":"A2:A5","input":"=A1+1"})j", {{"A2", "A1+1"}, {"A3", "A2+1"}, {"A5", "A4+1"}}},
      {R"j({"range":"C1:C2,E1","input":"=A1"})j", {{"C1", "A1"}, {"C2", "A2"}, {"E1", "C1"}}},
      // The active cell inside the range stays the one the input is typed for.
      {R"j({"range":"A1:B1","input":"=F1"})j", {{"A1", "F1"}, {"B1", "G1"}}},
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(run("range.fill", c.params).ok()) << c.params;
    for (const auto& [a1, text] : c.formulas) EXPECT_EQ(formula_text(a1), text) << c.params << " " << a1;
  }
  ASSERT_TRUE(run("range.fill", R"j({"range":"A1","input":""})j").ok());
  ASSERT_TRUE(run("range.fill", R"j({"range":"A2:A5","input":"=A1+1"})j").ok());
  EXPECT_EQ(shown("A2"), Value::number(1));
  EXPECT_EQ(shown("A5"), Value::number(4));
}

TEST_F(RangeValuesTest, FillWithoutInputEmptiesValuesAndKeepsFormats) {
  prepare([](model::Workbook& w) {
    model::Cell styled = model::Cell::from_value(Value::number(1));
    styled.style = style_with(w, "0.0");
    w.sheet_mut(0)->set_cell(0, 0, styled);
    w.sheet_mut(0)->set_cell(1, 0, model::Cell::from_value(Value::text("x")));
  });
  ASSERT_TRUE(run("range.fill", R"j({"range":"A1:A3","input":5})j").ok());  // non-text input counts as absent
  ASSERT_TRUE(cell("A1"));
  EXPECT_TRUE(cell("A1")->value().is_empty());
  EXPECT_EQ(style("A1").num_fmt.code(), "0.0");
  EXPECT_FALSE(cell("A2"));
  EXPECT_FALSE(cell("A3"));
}

TEST_F(RangeValuesTest, FillWithLiteralStoresTheTextEverywhere) {
  ASSERT_TRUE(run("range.fill", R"j({"range":"A1:B2","input":"=A1","literal":true})j").ok());
  for (std::string_view a1 : {"A1", "B1", "A2", "B2"}) {
    ASSERT_TRUE(cell(a1)) << a1;
    EXPECT_EQ(cell(a1)->value(), Value::text("=A1")) << a1;
  }
  EXPECT_EQ(run("range.fill", R"j({"range":"A1","input":"x","literal":1})j").error().text(),
            "invalid parameters for `range.fill`: `literal` must be true or false");
}

TEST_F(RangeValuesTest, FillEntersOncePerStyleAndKeepsEachStyle) {
  model::StyleId bold = 0;
  prepare([&bold](model::Workbook& w) {
    bold = style_with(w, "General", true);
    w.sheet_mut(0)->set_style_at(0, 1, bold);  // B1
  });
  ASSERT_TRUE(run("range.fill", R"j({"range":"A1:C1","input":"5","numberFormat":"0.0"})j").ok());
  for (std::string_view a1 : {"A1", "B1", "C1"}) {
    EXPECT_EQ(cell(a1)->value(), Value::number(5)) << a1;
    EXPECT_EQ(style(a1).num_fmt.code(), "0.0") << a1;
  }
  EXPECT_TRUE(style("B1").font.bold);
  EXPECT_FALSE(style("A1").font.bold);

  // A date formula gets its implied format in every cell.
  ASSERT_TRUE(run("range.fill", R"j({"range":"A2:C2","input":"=TODAY()"})j").ok());
  for (std::string_view a1 : {"A2", "B2", "C2"}) EXPECT_EQ(style(a1).num_fmt.code(), "m/d/yyyy") << a1;

  const WorkbookRef before = doc().workbook;
  EXPECT_EQ(run("range.fill", R"j({"range":"A1:C1","input":"abc","numberFormat":"0.0"})j").error().text(),
            "invalid parameters for `range.fill`: numberFormat requires a numeric constant");
  EXPECT_EQ(doc().workbook, before);
}

TEST_F(RangeValuesTest, FillRefusesAnAreaOverTheBudgetAndChangesNothing) {
  const WorkbookRef before = doc().workbook;
  CommandResult<JsonValue> r = run("range.fill", R"j({"range":"D1:D2,A:B","input":"1"})j");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "invalid parameters for `range.fill`: range too large");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_FALSE(cell("D1"));
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(RangeValuesTest, FillFailsWholeOnABadFormula) {
  const WorkbookRef before = doc().workbook;
  EXPECT_TRUE(run("range.fill", R"j({"range":"A1:B2","input":"=ROUND(1"})j")
                  .error()
                  .text()
                  .starts_with("ROUND has too few"));
  EXPECT_EQ(doc().workbook, before);
}

// A formula with a stale stored result shows whether the whole workbook was recalculated.
TEST_F(RangeValuesTest, FillingAFormulaRecalculatesEverythingWhileASpillExists) {
  auto with_stale_formula = [this](bool spill) {
    prepare([spill](model::Workbook& w) {
      model::Sheet& s = *w.sheet_mut(0);
      model::Cell stale = model::Cell::with_formula(model::SavedFormula::from_text("40+2"));
      stale.value = Value::number(0);
      s.set_cell(0, 4, stale);  // E1
      if (spill) s.spill_ranges.insert_or_assign(at("G1"), rng("G1:G2"));
    });
  };
  const struct {
    bool spill;
    const char* params;
    double e1;
  } cases[] = {
      {true, R"j({"range":"A1","input":" =1"})j", 42},
      {false, R"j({"range":"A1","input":"=1"})j", 0},
      {true, R"j({"range":"A1","input":"1"})j", 0},
      {true, R"j({"range":"A1","input":"=1","literal":true})j", 0},
  };
  for (const auto& c : cases) {
    with_stale_formula(c.spill);
    ASSERT_TRUE(run("range.fill", c.params).ok()) << c.params;
    EXPECT_EQ(shown("E1"), Value::number(c.e1)) << c.params;
  }
}

}  // namespace
}  // namespace range_values_test
}  // namespace tabloom::engine

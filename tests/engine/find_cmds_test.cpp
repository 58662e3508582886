// edit.find and edit.replace through the executor: the options (letter
// case, whole cell, wildcards, values or formulas, order, sheet, workbook or
// selection), listing all matches and stepping to the next one, replacing in
// values and formulas with the text entered as typed input, cells left alone
// when their text would not change, protection, undo and the error texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace find_cmds_test {
namespace {

using namespace test_util;

using core::Value;
using core::json::JsonValue;

class FindCmdsTest : public ::testing::Test {
 protected:
  Engine engine;
  void SetUp() override {
    engine.prefs.sheets_in_new_workbook = 2;
    engine.new_workbook();
  }
  Document& doc() { return *engine.active_document_mut(); }
  const model::Sheet& sheet(std::uint64_t i = 0) { return *doc().workbook->sheet(i); }

  // Typed input through cell.set, then a clean history.
  void put(std::string_view a1, std::string_view input, std::uint64_t sheet_index = 0) {
    JsonValue p = JsonValue::object();
    p.set("cell", std::string(a1));
    p.set("input", std::string(input));
    p.set("sheet", sheet_index);
    CommandResult<JsonValue> r = dispatch_command(engine, "cell.set", p);
    ASSERT_TRUE(r.ok()) << r.error().text();
    doc().undo.clear();
  }
  template <class F>
  void prepare(F&& change) {
    model::Workbook w = doc().workbook->duplicate();
    change(w);
    doc().workbook = make_workbook_ref(std::move(w));
    doc().calc->sync_dependencies(*doc().workbook);
  }
  CommandResult<JsonValue> run(std::string_view id, std::string_view params) {
    return dispatch_command(engine, id, js(params));
  }
  // The cells of a find-all as "A1,B2", or the error text.
  std::string found(std::string_view params) {
    CommandResult<JsonValue> r = run("edit.find", params);
    if (!r.ok()) return r.error().text();
    std::string out;
    for (const JsonValue& e : r.value().find("results")->items()) {
      if (!out.empty()) out += ",";
      out += e.find("cell")->as_string();
    }
    return out;
  }
  std::string text(const JsonValue& v) { return core::json::to_string(v); }
  Value value(std::string_view a1, std::uint64_t s = 0) { return sheet(s).value_at(at(a1).row, at(a1).col); }
  std::string input(std::string_view a1, std::uint64_t s = 0) {
    return sheet(s).input_text_at(at(a1).row, at(a1).col);
  }
  bool has_formula(std::string_view a1) {
    const std::optional<model::CellView> c = sheet().cell(at(a1));
    return c && c->has_formula();
  }
};

class FindOptionsTest : public FindCmdsTest {
 protected:
  void SetUp() override {
    FindCmdsTest::SetUp();
    put("A1", "xABCx");
    put("A2", "abc");
    put("A3", "a*b");
    put("A4", "100%");  // a number shown as 100%
    put("B1", "=SUM(1,2)");
    put("B2", "Cat and CAT");
    put("B3", "0.5");
    put("C1", "=B3*2");
    put("C2", "ab~c");
    // A style alone is no content.
    prepare([](model::Workbook& w) {
      model::Style bold = w.styles.get(0);
      bold.font.bold = true;
      w.sheet_mut(0)->set_style_at(4, 3, w.styles.intern(bold));  // D5
    });
  }
};

TEST_F(FindOptionsTest, FindAllByOptions) {
  struct Case {
    std::string_view params;
    std::string_view expected;
  } cases[] = {
      {R"({"what":"a?c","all":true})", "A1,A2"},
      {R"({"what":"a?c","all":true,"wholeCell":true})", "A2"},
      {R"({"what":"A?C","all":true,"wholeCell":true})", "A2"},
      {R"({"what":"a?c","all":true,"matchCase":true})", "A2"},
      {R"({"what":"~*","all":true})", "C1,A3"},
      {R"({"what":"?~~c","all":true})", "C2"},
      {R"({"what":"~~","all":true})", "We couldn't find what you were looking for: ~~"},
      {R"({"what":"100%","all":true})", "A4"},
      {R"({"what":"CAT","all":true,"matchCase":true})", "B2"},
      {R"({"what":"=SUM","all":true})", "B1"},
      {R"({"what":"=SUM","all":true,"lookIn":"values"})", "We couldn't find what you were looking for: =SUM"},
      // Formulas are searched by their text, values by what they show.
      {R"({"what":"3","all":true})", "C1"},
      {R"({"what":"3","all":true,"lookIn":"values"})", "B1"},
      {R"({"what":"3","all":true,"lookIn":"comments"})", "C1"},
      {R"({"what":"*","all":true})", "A1,B1,C1,A2,B2,C2,A3,B3,A4"},
      {R"({"what":"*","all":true,"byColumns":true})", "A1,A2,A3,A4,B1,B2,B3,C1,C2"},
      {R"({"what":"zzz","all":true})", "We couldn't find what you were looking for: zzz"},
      {R"({"all":true})", "invalid parameters for `edit.find`: missing `what`"},
      {R"({"what":"","all":true})", "invalid parameters for `edit.find`: missing `what`"},
  };
  for (const Case& c : cases) EXPECT_EQ(found(c.params), c.expected) << c.params;
}

TEST_F(FindOptionsTest, FindAllResultShapeAndStoredParameters) {
  CommandResult<JsonValue> r = run("edit.find", R"({"what":"=sum","all":true,"within":"sheet"})");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(text(r.value()), R"j({"count":1,"results":[{"cell":"B1","sheet":"Sheet1","value":"=SUM(1,2)"}]})j");
  ASSERT_TRUE(engine.last_find_params.has_value());
  EXPECT_EQ(text(*engine.last_find_params), R"({"all":true,"what":"=sum","within":"sheet"})");
  // Listing changes neither the selection nor the history.
  EXPECT_EQ(doc().selection, Selection::at_cell(0, 0));
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(FindCmdsTest, FindNextWalksInOrderAndWraps) {
  put("B1", "cat");
  put("A2", "cat");
  put("C3", "cat");
  doc().selection = Selection::at_cell(0, 0);
  for (std::string_view expected : {"B1", "A2", "C3", "B1"}) {
    CommandResult<JsonValue> r = run("edit.find", R"({"what":"cat"})");
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(text(r.value()), R"({"cell":")" + std::string(expected) + R"(","count":3,"sheet":0,"value":"cat"})");
    EXPECT_EQ(doc().selection, Selection::at_cell(at(expected).row, at(expected).col));
  }
  doc().selection = Selection::at_cell(0, 0);
  for (std::string_view expected : {"A2", "B1", "C3", "A2"}) {
    CommandResult<JsonValue> r = run("edit.find", R"({"what":"cat","byColumns":true})");
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(r.value().find("cell")->as_string(), expected);
  }
  EXPECT_TRUE(doc().undo.empty());
}

TEST_F(FindCmdsTest, FindWithinWorkbookVisitsEverySheetAndActivatesTheMatch) {
  put("A1", "x");
  put("B2", "x", 1);
  EXPECT_EQ(found(R"({"what":"x","all":true})"), "A1");
  CommandResult<JsonValue> all = run("edit.find", R"({"what":"x","all":true,"within":"workbook"})");
  ASSERT_TRUE(all.ok());
  EXPECT_EQ(text(all.value()),
            R"({"count":2,"results":[{"cell":"A1","sheet":"Sheet1","value":"x"},)"
            R"({"cell":"B2","sheet":"Sheet2","value":"x"}]})");

  CommandResult<JsonValue> next = run("edit.find", R"({"what":"x","within":"workbook"})");
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(text(next.value()), R"({"cell":"B2","count":2,"sheet":1,"value":"x"})");
  EXPECT_EQ(doc().workbook->active_sheet, 1u);
  EXPECT_EQ(doc().selection, Selection::at_cell(1, 1));
  next = run("edit.find", R"({"what":"x","within":"workbook"})");
  ASSERT_TRUE(next.ok());
  EXPECT_EQ(next.value().find("cell")->as_string(), "A1");
  EXPECT_EQ(doc().workbook->active_sheet, 0u);
}

TEST_F(FindCmdsTest, FindWithinSelectionMovesOnlyTheActiveCell) {
  put("A1", "x");
  put("B2", "x");
  put("C2", "x");
  put("A5", "x");
  Selection sel = Selection::from_range(rng("A1:B3"));
  sel.ranges.push_back(rng("A5"));
  sel.active = at("A1");
  doc().selection = sel;
  EXPECT_EQ(found(R"({"what":"x","all":true,"within":"selection"})"), "A1,B2,A5");
  CommandResult<JsonValue> r = run("edit.find", R"({"what":"x","within":"selection"})");
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r.value().find("cell")->as_string(), "B2");
  EXPECT_EQ(doc().selection.ranges, sel.ranges);
  EXPECT_EQ(doc().selection.active, at("B2"));
}

TEST_F(FindCmdsTest, HiddenFormulaOfAProtectedSheetIsSearchedByItsValue) {
  put("A1", "=SUM(1,2)");
  put("A2", "=SUM(4,5)");
  prepare([](model::Workbook& w) {
    model::Style hiding = w.styles.get(0);
    hiding.protection.hidden = true;
    model::Sheet& s = *w.sheet_mut(0);
    s.set_style_at(0, 0, w.styles.intern(hiding));
    s.protection = model::SheetProtection{};
  });
  EXPECT_EQ(found(R"({"what":"SUM","all":true})"), "A2");
  EXPECT_EQ(found(R"({"what":"3","all":true,"wholeCell":true})"), "A1");
}

// ---- edit.replace ----

TEST_F(FindCmdsTest, ReplaceByOptions) {
  struct Case {
    std::string_view params;
    std::string_view before;
    std::string_view after;  // input text afterwards
    std::string_view count;
  } cases[] = {
      {R"({"what":"cat","with":"dog"})", "Cat and CAT", "dog and dog", R"({"replaced":1})"},
      {R"({"what":"cat","with":"dog","matchCase":true})", "Cat and cat", "Cat and dog", R"({"replaced":1})"},
      {R"({"what":"cat","with":"dog","wholeCell":true})", "Cat and CAT", "Cat and CAT", R"({"replaced":0})"},
      {R"({"what":"CAT","with":"dog","wholeCell":true})", "cat", "dog", R"({"replaced":1})"},
      {R"({"what":"b"})", "abc", "ac", R"({"replaced":1})"},
      {R"({"what":"a?c","with":"X","wholeCell":true})", "ABC", "X", R"({"replaced":1})"},
      // Byte lengths change under lower-casing: the occurrence is still replaced.
      {R"({"what":"ß","with":"ss"})", "STRAẞE", "STRAssE", R"({"replaced":1})"},
      {R"({"what":"İstanbul","with":"City"})", "İSTANBUL ist", "City ist", R"({"replaced":1})"},
      // A wildcard hit whose text stays the same is not entered again.
      {R"({"what":"0*3","with":"x"})", "'00123", "00123", R"({"replaced":0})"},
      {R"({"what":"zzz","with":"x"})", "abc", "abc", R"({"replaced":0})"},
  };
  for (const Case& c : cases) {
    put("A1", c.before);
    CommandResult<JsonValue> r = run("edit.replace", c.params);
    ASSERT_TRUE(r.ok()) << c.params << ": " << r.error().text();
    EXPECT_EQ(text(r.value()), c.count) << c.params;
    EXPECT_EQ(input("A1"), c.after) << c.params;
  }
  // The text cell "00123" stayed text.
  EXPECT_EQ(value("A1"), Value::text("abc"));
  put("A1", "'00123");
  ASSERT_TRUE(run("edit.replace", R"({"what":"0?1","with":"x"})").ok());
  EXPECT_EQ(value("A1"), Value::text("00123"));
}

TEST_F(FindCmdsTest, ReplacedTextIsEnteredAsTypedInput) {
  put("A1", "1");
  put("A2", "=SUM(B1:B2)");
  put("A3", "=SUM(1)");
  put("B1", "4");
  put("B2", "5");
  ASSERT_TRUE(run("edit.replace", R"({"what":"1","with":"2","wholeCell":true})").ok());
  EXPECT_EQ(value("A1"), Value::number(2));
  ASSERT_TRUE(run("edit.replace", R"({"what":"SUM","with":"max"})").ok());
  EXPECT_TRUE(has_formula("A2"));
  EXPECT_EQ(input("A2"), "=MAX(B1:B2)");
  EXPECT_EQ(value("A2"), Value::number(5));
  // A formula that no longer parses is kept as text.
  CommandResult<JsonValue> r = run("edit.replace", R"j({"what":"max(1)","with":"max(1+"})j");
  ASSERT_TRUE(r.ok()) << r.error().text();
  EXPECT_EQ(text(r.value()), R"({"replaced":1})");
  EXPECT_FALSE(has_formula("A3"));
  EXPECT_EQ(value("A3"), Value::text("=max(1+"));
}

TEST_F(FindCmdsTest, ReplaceScopeAllWithinSelectionAndWorkbook) {
  auto fill = [&] {
    for (std::string_view a1 : {"A1", "B2", "C3"}) put(a1, "x");
    put("B2", "x", 1);
    doc().selection = Selection::from_range(rng("A1:B2"));
    doc().selection.active = at("B2");
  };
  struct Case {
    std::string_view params;
    std::string_view sheet1;  // A1,B2,C3 after
    std::string_view sheet2_b2;
  } cases[] = {
      {R"({"what":"x","with":"y"})", "y,y,y", "x"},
      {R"({"what":"x","with":"y","all":false})", "x,y,x", "x"},
      {R"({"what":"x","with":"y","within":"selection"})", "y,y,x", "x"},
      {R"({"what":"x","with":"y","within":"workbook"})", "y,y,y", "y"},
      // Without `all` only the active cell of the active sheet.
      {R"({"what":"x","with":"y","within":"workbook","all":false})", "x,y,x", "x"},
  };
  for (const Case& c : cases) {
    fill();
    ASSERT_TRUE(run("edit.replace", c.params).ok()) << c.params;
    EXPECT_EQ(input("A1") + "," + input("B2") + "," + input("C3"), c.sheet1) << c.params;
    EXPECT_EQ(input("B2", 1), c.sheet2_b2) << c.params;
  }
}

TEST_F(FindCmdsTest, ReplaceIsOneUndoStepAndRefusesLockedCells) {
  put("A1", "cat");
  put("A2", "cat");
  ASSERT_TRUE(run("edit.replace", R"({"what":"cat","with":"dog"})").ok());
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo.back().label, "Replace");
  ASSERT_TRUE(run("edit.undo", "{}").ok());
  EXPECT_EQ(input("A1"), "cat");
  EXPECT_EQ(input("A2"), "cat");

  prepare([](model::Workbook& w) {
    model::Style open = w.styles.get(0);
    open.protection.locked = false;
    model::Sheet& s = *w.sheet_mut(0);
    s.set_style_at(0, 0, w.styles.intern(open));  // A1 unlocked, A2 locked
    s.protection = model::SheetProtection{};
  });
  const WorkbookRef before = doc().workbook;
  CommandResult<JsonValue> r = run("edit.replace", R"({"what":"cat","with":"dog"})");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "The cell or chart you're trying to change is on a protected sheet.");
  EXPECT_EQ(doc().workbook, before);
  // The unlocked cell alone can be replaced.
  doc().selection = Selection::at_cell(0, 0);
  ASSERT_TRUE(run("edit.replace", R"({"what":"cat","with":"dog","all":false})").ok());
  EXPECT_EQ(input("A1"), "dog");
  EXPECT_EQ(input("A2"), "cat");
}

TEST_F(FindCmdsTest, ReplaceThatChangesNothingLeavesNoUndoStep) {
  put("A1", "'00123");
  doc().saved_workbook = doc().workbook;
  for (std::string_view params : {R"({"what":"zzz","with":"x"})", R"({"what":"0?1","with":"x"})"}) {
    CommandResult<JsonValue> r = run("edit.replace", params);
    ASSERT_TRUE(r.ok()) << r.error().text();
    EXPECT_EQ(text(r.value()), R"({"replaced":0})");
  }
  EXPECT_TRUE(doc().undo.empty());
  EXPECT_FALSE(doc().is_dirty());
}

TEST_F(FindCmdsTest, ReplaceErrors) {
  EXPECT_EQ(run("edit.replace", R"({"with":"x"})").error().text(),
            "invalid parameters for `edit.replace`: missing `what`");
  Engine none;
  EXPECT_EQ(dispatch_command(none, "edit.find", js(R"({"what":"x"})")).error().text(),
            "command `edit.find` is not available right now: no workbook open");
}

}  // namespace
}  // namespace find_cmds_test
}  // namespace tabloom::engine

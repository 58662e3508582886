// edit.find and edit.replace where a case file cannot say it: the stored
// parameters of the last search, hidden formulas of a protected sheet and
// locked cells. The options, find next, replacing, a replacement that
// leaves a clean document clean and the errors are in find.cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calc/state.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace find_cmds_test {
namespace {

using namespace test_util;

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
  std::string input(std::string_view a1, std::uint64_t s = 0) {
    return sheet(s).input_text_at(at(a1).row, at(a1).col);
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

}  // namespace
}  // namespace find_cmds_test
}  // namespace tabloom::engine

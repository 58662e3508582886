// The defined-name commands: valid names, scopes, names that are one name
// whatever their letter case, renames that rewrite every formula using the
// name, hidden stores out of reach and the Name Manager; names made from
// labels are in names.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/names/internal/names.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace names_cmds_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

class NamesTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    model::Workbook wb = doc().workbook->duplicate();
    wb.push_sheet(model::Sheet::new_named("Sheet2"));
    doc().workbook = make_workbook_ref(std::move(wb));
  }
  void set(std::string_view cell, std::string_view input, std::uint64_t sheet = 0) {
    ASSERT_EQ(CommandTest::set(cell, input, sheet), "ok") << cell;
  }
  std::string formula_at(std::string_view cell, std::uint64_t sheet = 0) {
    const std::optional<model::CellView> c = doc().workbook->sheet(sheet)->cell(at(cell));
    return c && c->has_formula() ? c->formula()->text() : std::string("(none)");
  }
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const model::DefinedName& d : doc().workbook->names) {
      out.push_back(d.name + (d.scope ? "@" + std::to_string(*d.scope) : std::string()) + "=" + d.formula);
    }
    return out;
  }
  void add_hidden(std::string name) {
    model::Workbook wb = doc().workbook->duplicate();
    model::DefinedName d;
    d.name = std::move(name);
    d.formula = "\"{}\"";
    d.hidden = true;
    wb.names.push_back(d);
    doc().workbook = make_workbook_ref(std::move(wb));
  }
};

TEST(DefinedNameRules, ValidNamesAndLabels) {
  for (std::string_view bad : {"R1C1", "rc", "A1", "$B$2", "XFD10", "1abc", "a b", "", "a-b"}) {
    EXPECT_FALSE(is_valid_defined_name(bad)) << bad;
  }
  for (std::string_view good :
       {"_1", "\\x", "\xC3\x84rger", "a.b?c", "TRUE", "Print_Area", "RC1X", "Rows1x"}) {
    EXPECT_TRUE(is_valid_defined_name(good)) << good;
  }
  EXPECT_FALSE(is_valid_defined_name(std::string(256, 'a')));
  EXPECT_TRUE(is_valid_defined_name(std::string(255, 'a')));
  EXPECT_EQ(name_from_label("  Sales 2024 "), "Sales_2024");
  EXPECT_EQ(name_from_label("2024"), "_2024");
  EXPECT_EQ(name_from_label("A1"), "_A1");
  EXPECT_EQ(name_from_label("Net-Profit"), "Net_Profit");
  EXPECT_EQ(name_from_label("   "), std::nullopt);
}

TEST_F(NamesTest, DefineFromSelectionAndRelativeReferences) {
  doc().selection = Selection::from_ranges(at("B3"), {rng("B2:B10")});
  EXPECT_EQ(run("formulas.defineName", R"({"name":"Total"})"),
            R"({"name":"Total","refersTo":"=Sheet1!$B$2:$B$10"})");
  doc().selection = Selection::at_cell(2, 1);  // B3
  EXPECT_EQ(run("formulas.defineName", R"({"name":"Prev","refersTo":"=B2"})"),
            R"({"name":"Prev","refersTo":"=A1048576"})");
  EXPECT_EQ(run("formulas.defineName", R"({"name":"Fixed","refersTo":"==$B$2"})"),
            R"({"name":"Fixed","refersTo":"=$B$2"})");
  EXPECT_EQ(run("formulas.defineName", R"({"name":"Bad","refersTo":"=SUM("})"),
            "error: There's a problem with this formula.");
  EXPECT_EQ(run("formulas.defineName", R"({"name":"R1C1","refersTo":"1"})"),
            "error: The name that you entered is not valid.");
  EXPECT_EQ(run("formulas.defineName", "{}"), "null");
  ASSERT_FALSE(engine.host_requests.empty());
  EXPECT_EQ(engine.host_requests.back().name, "defineName");
}

TEST_F(NamesTest, NamesAreOneNameWhateverTheirLetterCase) {
  run("formulas.defineName", R"({"name":"Rate","refersTo":"0.1"})");
  run("formulas.defineName", R"({"name":"Rate","refersTo":"0.2"})");
  run("formulas.defineName", R"({"name":"RATE","refersTo":"0.3"})");
  EXPECT_EQ(names(), (std::vector<std::string>{"RATE=0.3"}));
  run("formulas.defineName", R"({"name":"Rate","refersTo":"0.4","scope":"Sheet2"})");
  EXPECT_EQ(names(), (std::vector<std::string>{"RATE=0.3", "Rate@1=0.4"}));
  run("formulas.defineName", R"({"name":"Other","refersTo":"1"})");
  EXPECT_EQ(run("formulas.defineName", R"({"name":"other","oldName":"RATE","refersTo":"1"})"),
            "error: The name entered already exists. Enter a unique name.");
  EXPECT_EQ(run("formulas.defineName", R"({"name":"X","oldName":"Missing","refersTo":"1"})"),
            "error: invalid parameters for `formulas.defineName`: no such name to edit");
  EXPECT_EQ(run("formulas.deleteName", R"({"name":"rate","scope":{"sheet":"sheet2"}})"), "null");
  EXPECT_EQ(names(), (std::vector<std::string>{"RATE=0.3", "Other=1"}));
  EXPECT_EQ(run("formulas.deleteName", R"({"name":"rate"})"), "null");
  EXPECT_EQ(run("formulas.deleteName", R"({"name":"rate"})"),
            "error: invalid parameters for `formulas.deleteName`: no such name");
}

TEST_F(NamesTest, RenameRewritesEveryFormulaUsingTheName) {
  run("formulas.defineName", R"({"name":"Cost","refersTo":"5"})");
  run("formulas.defineName", R"({"name":"Cost","refersTo":"7","scope":"Sheet2"})");
  run("formulas.defineName", R"({"name":"Twice","refersTo":"cost*2"})");
  set("A1", "=Cost+2");
  set("A2", "=COST+\"Cost\"");
  set("A1", "=Cost+2", 1);  // Sheet2 keeps its own Cost
  EXPECT_EQ(run("formulas.defineName", R"({"name":"Price","oldName":"cost","refersTo":"6"})"),
            R"({"name":"Price","refersTo":"=6"})");
  EXPECT_EQ(formula_at("A1"), "Price+2");
  EXPECT_EQ(formula_at("A2"), "Price+\"Cost\"");
  EXPECT_EQ(formula_at("A1", 1), "Cost+2");
  EXPECT_EQ(names(), (std::vector<std::string>{"Cost@1=7", "Twice=Price*2", "Price=6"}));
  EXPECT_EQ(doc().workbook->sheet(0)->value_at(0, 0), core::Value::number(8));

  EXPECT_EQ(run("formulas.defineName", R"({"name":"PRICE","oldName":"Price","refersTo":"6"})"),
            R"({"name":"PRICE","refersTo":"=6"})");
  EXPECT_EQ(formula_at("A1"), "PRICE+2");
}

TEST_F(NamesTest, RenamingASheetLevelNameTouchesOnlyThatSheet) {
  run("formulas.defineName", R"({"name":"Cost","refersTo":"5"})");
  run("formulas.defineName", R"({"name":"Cost","refersTo":"7","scope":"Sheet2"})");
  set("A1", "=Cost+1");
  set("A1", "=cost+1", 1);
  set("A2", "=Sheet2!Cost+1");
  EXPECT_EQ(
      run("formulas.defineName",
          R"({"name":"Fee","refersTo":"7","scope":"Sheet2","oldName":"COST","oldScope":{"sheet":"Sheet2"}})"),
      R"({"name":"Fee","refersTo":"=7"})");
  EXPECT_EQ(formula_at("A1"), "Cost+1");
  EXPECT_EQ(formula_at("A1", 1), "Fee+1");
  EXPECT_EQ(formula_at("A2"), "Sheet2!Fee+1");
  EXPECT_EQ(names(), (std::vector<std::string>{"Cost=5", "Fee@1=7"}));
}

TEST_F(NamesTest, HiddenStoresAreOutOfReach) {
  add_hidden("_zq.scripts");
  EXPECT_EQ(run("formulas.nameManager", "{}"), "[]");
  const std::string reserved =
      "error: That name is kept by the workbook for its own data and cannot be changed.";
  EXPECT_EQ(run("formulas.defineName", R"({"name":"_ZQ.SCRIPTS","refersTo":"1"})"), reserved);
  EXPECT_EQ(run("formulas.defineName", R"({"name":"Mine","oldName":"_zq.scripts","refersTo":"1"})"),
            reserved);
  EXPECT_EQ(run("formulas.deleteName", R"({"name":"_zq.scripts"})"), reserved);
  doc().selection = Selection::from_range(rng("A1:A3"));
  set("A1", "_zq.scripts");
  EXPECT_EQ(run("formulas.createFromSelection", R"({"range":"A1:A3","replace":true})"),
            R"({"created":0,"skipped":["_zq.scripts"]})");
  ASSERT_EQ(doc().workbook->names.size(), 1u);
  EXPECT_TRUE(doc().workbook->names[0].hidden);
  EXPECT_EQ(doc().workbook->names[0].formula, "\"{}\"");
}

}  // namespace
}  // namespace names_cmds_test
}  // namespace tabloom::engine

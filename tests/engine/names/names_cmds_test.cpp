// The defined-name commands where a case file cannot say it: the rules for
// valid names and labels, and hidden stores out of reach. Scopes, names of
// any letter case, renames, names made from labels or the selection, and
// the request a bare Define Name makes of the host are in names.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>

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

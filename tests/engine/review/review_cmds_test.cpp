// Sheet and workbook protection, allow-edit ranges (the unlock tied to the
// range record, ended by a new password or by protecting again), and the
// statistics, accessibility and performance reports. Adding, modifying and
// deleting edit ranges is in edit_ranges.cases.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "../engine_test_util.h"
#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/review/internal/checks.h"
#include "model/drawing.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace review_cmds_test {
namespace {

using namespace test_util;
using core::json::JsonValue;

class ReviewTest : public CommandTest {};

TEST_F(ReviewTest, ProtectSheetStoresOptionsAndSaltedPasswords) {
  // The option is given as a string instead of a boolean. That is not an error; the option simply
  // stays off.
  EXPECT_EQ(run("review.protectSheet", R"({"formatCells":"yes"})"), "null");
  ASSERT_TRUE(sheet().protection.has_value());
  EXPECT_FALSE(sheet().protection->format_cells);
  EXPECT_FALSE(sheet().protection->password.has_value());
  // An empty password counts as none. The sheet is already protected at this point, and protecting
  // it again to change options is allowed as long as no password is set.
  EXPECT_EQ(run("review.protectSheet", R"({"sort":true,"password":""})"), "null");
  EXPECT_TRUE(sheet().protection->sort);
  // Emptied so that the next call is the only entry and can be read as journal[0].
  engine.journal.clear();
  EXPECT_EQ(run("review.protectSheet", R"({"sort":true,"password":"pw"})"), "null");
  ASSERT_EQ(engine.journal.size(), 1u);
  // The password must not reach the journal; only the other option is recorded.
  EXPECT_EQ(core::json::to_string(engine.journal[0].args), R"({"sort":true})");
  EXPECT_EQ(run("review.protectSheet", "{}"),
            "error: The sheet is protected with a password. Unprotect it first (Review \xE2\x80\xBA "
            "Unprotect Sheet).");
  // A missing password gets the same answer as a wrong one, and the next check shows that case
  // matters.
  EXPECT_EQ(run("review.unprotectSheet", "{}"), "error: The password you supplied is not correct.");
  EXPECT_EQ(run("review.unprotectSheet", R"({"password":"PW"})"),
            "error: The password you supplied is not correct.");
  EXPECT_EQ(run("review.unprotectSheet", R"({"password":"pw"})"), "null");
  EXPECT_FALSE(sheet().protection.has_value());
  // Unprotecting a sheet that is not protected succeeds quietly.
  EXPECT_EQ(run("review.unprotectSheet", "{}"), "null");

  // The same password on two sheets: different salts, so different hashes.
  model::Workbook wb = doc().workbook->duplicate();
  wb.push_sheet(model::Sheet::new_named("Two"));
  doc().workbook = make_workbook_ref(std::move(wb));
  // The sheet parameter takes an index or a name; the two calls use one of each.
  run("review.protectSheet", R"({"sheet":0,"password":"same"})");
  run("review.protectSheet", R"({"sheet":"Two","password":"same"})");
  // iterated() gives a pointer that is checked for null before use. Both pointers lead into the
  // current workbook, so no command may run between here and the comparisons.
  const model::IteratedPasswordHash* a = sheet(0).protection->password->iterated();
  const model::IteratedPasswordHash* b = sheet(1).protection->password->iterated();
  ASSERT_TRUE(a != nullptr && b != nullptr);
  EXPECT_NE(a->salt, b->salt);
  EXPECT_NE(a->hash, b->hash);
}

TEST_F(ReviewTest, ProtectWorkbookToggleAndPassword) {
  // Without "on" the command toggles, so the same call can protect or unprotect depending on the
  // current state.
  EXPECT_EQ(run("review.protectWorkbook", R"({"password":"k"})"), R"({"on":true})");
  EXPECT_TRUE(doc().workbook->structure_password.has_value());
  // Asking for protection that is already on changes nothing, and the password survives although
  // none was passed.
  EXPECT_EQ(run("review.protectWorkbook", R"({"on":true})"), R"({"on":true})");
  EXPECT_TRUE(doc().workbook->structure_password.has_value());
  // Turning protection off needs the right password, and a refused attempt leaves the structure
  // protected.
  EXPECT_EQ(run("review.protectWorkbook", R"({"on":false,"password":"x"})"),
            "error: The password you supplied is not correct.");
  EXPECT_TRUE(doc().workbook->protected_structure);
  // This toggle switches off because protection is on, and it drops the stored password too.
  EXPECT_EQ(run("review.protectWorkbook", R"({"password":"k"})"), R"({"on":false})");
  EXPECT_FALSE(doc().workbook->structure_password.has_value());
}

TEST_F(ReviewTest, UnlockIsTiedToTheRangeRecord) {
  // The range gets its password before the sheet is protected. It only matters once protection is
  // on.
  run("review.allowEditRanges", R"({"action":"add","title":"Budget","range":"B1:B5","password":"open"})");
  run("review.protectSheet", "{}");
  const std::string refused =
      "The range \"Budget\" needs its password before it can be changed (Review \xE2\x80\xBA Allow Edit "
      "Ranges).";
  EXPECT_EQ(set("B2", "1"), refused);
  EXPECT_EQ(run("review.allowEditRanges", R"({"action":"unlock","title":"Budget","password":"wrong"})"),
            "error: The password you supplied is not correct.");
  // A successful unlock returns the list of ranges, with the unlocked flag now true.
  EXPECT_EQ(run("review.allowEditRanges", R"({"action":"unlock","title":"Budget","password":"open"})"),
            R"([{"password":true,"range":"B1:B5","title":"Budget","unlocked":true}])");
  EXPECT_EQ(set("B2", "1"), "ok");

  // Protecting the sheet again locks the range again.
  run("review.unprotectSheet", "{}");
  run("review.protectSheet", "{}");
  // The same refusal as at the start, though nobody changed the range: the earlier unlock did not
  // outlive the new protection.
  EXPECT_EQ(set("B3", "1"), refused);
  run("review.allowEditRanges", R"({"action":"unlock","title":"Budget","password":"open"})");
  EXPECT_EQ(set("B3", "2"), "ok");

  // A new password ends the unlock, even under the same title.
  run("review.unprotectSheet", "{}");
  run("review.allowEditRanges", R"({"action":"modify","title":"Budget","password":"next"})");
  // A copy of the unlock list as the commands left it, taken before the list is tampered with
  // below. It is checked for being empty further down.
  const UnlockedEditRanges kept = doc().unlocked_edit_ranges;
  doc().unlocked_edit_ranges.clear();
  // A stale entry of the old record, put back on purpose, matches nothing.
  doc().unlocked_edit_ranges.push_back(
      UnlockedEditRange{"Sheet1", "Budget", *sheet().edit_ranges[0].password});
  // The entry keeps the right sheet and title but now carries a hash of the old password "open".
  // Only the password part differs from the range record, so a match by title alone would let the
  // edit through.
  doc().unlocked_edit_ranges.front().password =
      model::PasswordHash::new_iterated("open", std::vector<std::uint8_t>(16, 1));
  Document& d = doc();
  model::Workbook wb = d.workbook->duplicate();
  // Protection is set directly on the workbook rather than through the command. Protecting by
  // command locks the ranges again, which would hide whether the stale entry matches.
  wb.sheet_mut(0)->protection = model::SheetProtection{};
  d.workbook = make_workbook_ref(std::move(wb));
  EXPECT_TRUE(kept.empty());
  EXPECT_EQ(set("B4", "1"), refused);
  EXPECT_EQ(run("review.allowEditRanges", "{}"),
            R"([{"password":true,"range":"B1:B5","title":"Budget","unlocked":false}])");

  // Removing the password opens the range.
  d.workbook = make_workbook_ref([&] {
    // Protection is lifted on a duplicate as well, which replaces the document's workbook only
    // after the lambda returns.
    model::Workbook w = d.workbook->duplicate();
    w.sheet_mut(0)->protection.reset();
    return w;
  }());
  // An empty password in a modify action removes the old one. The range then counts as unlocked
  // without any unlock action.
  EXPECT_EQ(run("review.allowEditRanges", R"({"action":"modify","title":"Budget","password":""})"),
            R"([{"password":false,"range":"B1:B5","title":"Budget","unlocked":true}])");
}

TEST_F(ReviewTest, WorkbookStatistics) {
  EXPECT_EQ(
      run("review.workbookStatistics", "{}"),
      R"({"sheet":{"cellsWithData":0,"charts":0,"comments":0,"endOfSheet":null,"formulas":0,"name":"Sheet1","tables":0},)"
      R"("workbook":{"cellsWithData":0,"charts":0,"names":0,"sheets":1,"tables":0}})");
  model::Workbook wb = doc().workbook->duplicate();
  model::Style fill;
  fill.font.bold = true;
  // A style id belongs to the style table that issued it, so the style is interned in the same
  // duplicate that receives the cell.
  const model::StyleId id = wb.styles.intern(fill);
  wb.sheet_mut(0)->set_cell(9, 3, model::Cell{core::Value(), nullptr, id});  // D10
  doc().workbook = make_workbook_ref(std::move(wb));
  set("A1", "=\"\"");
  const std::string r = run("review.workbookStatistics", "{}");
  // D10 holds a style but no value, and it still sets the end of the sheet. Only part of the text
  // is searched for, so the other fields stay open.
  EXPECT_NE(r.find(R"("sheet":{"cellsWithData":1,"charts":0,"comments":0,"endOfSheet":"D10","formulas":1)"),
            std::string::npos)
      << r;
  // The workbook figure is 2 while the sheet figure above is 1, for the same two stored cells, A1
  // and D10. The two counts follow different rules and should not be merged into one.
  EXPECT_NE(r.find(R"("workbook":{"cellsWithData":2)"), std::string::npos) << r;
}

TEST_F(ReviewTest, AccessibilityIssuesInSheetOrder) {
  EXPECT_EQ(run("review.checkAccessibility", "{}"), R"([{"issue":"Default sheet name","sheet":"Sheet1"}])");
  model::Workbook wb = doc().workbook->duplicate();
  model::Sheet budget = model::Sheet::new_named("Budget");
  // Two merges on one sheet give a single issue with a count of 2, not two issues.
  budget.merges = {rng("A1:B1"), rng("A2:B2")};
  model::Image picture;
  picture.id = 3;
  budget.images.push_back(picture);
  // The same local is reused for a second picture. Its alternative text is one space, which is
  // enough for it not to be reported; only picture 3, with no text, is.
  picture.id = 4;
  picture.alt = " ";
  budget.images.push_back(picture);
  // Inserted at the front because push_sheet would append. The issues must come out in sheet
  // order, so Budget is reported before Sheet1.
  wb.sheets.insert(wb.sheets.begin(), model::make_sheet_block(std::move(budget)));
  // A lower-case "sheet1" is not taken for a default name, so it adds no issue.
  wb.push_sheet(model::Sheet::new_named("sheet1"));
  doc().workbook = make_workbook_ref(std::move(wb));
  EXPECT_EQ(
      run("review.checkAccessibility", "{}"),
      R"([{"issue":"Missing alternative text","object":"Picture 3","sheet":"Budget"},)"
      R"({"count":2,"issue":"Merged cells","sheet":"Budget"},{"issue":"Default sheet name","sheet":"Sheet1"}])");
}

// Calls the report function on a workbook built by hand, so it needs neither an engine nor the
// fixture. Each stored cell of the first sheet stands for one condition.
TEST(PerformanceCheck, CandidatesConditionsLimitsAndBudgets) {
  model::Workbook wb;
  model::Style bold;
  bold.font.bold = true;
  const model::StyleId locked = wb.styles.intern(bold);
  // Everything but the lock flag stays the same, so the two styles differ in that alone. The first
  // kept the default, which is locked.
  bold.protection.locked = false;
  const model::StyleId open = wb.styles.intern(bold);
  model::Sheet& s = *wb.sheet_mut(0);
  // Makes a cell without a value, which is stored only for its style.
  const auto blank = [](model::StyleId style) { return model::Cell{core::Value(), nullptr, style}; };
  s.set_cell(0, 0, blank(locked));  // A1: a candidate
  s.set_cell(0, 1, blank(open));    // B1: unlocked style
  s.set_cell(1, 0, blank(locked));  // A2: merged
  s.merges.push_back(rng("A2:B2"));
  s.set_cell(2, 0, blank(locked));  // A3: under a comment
  s.comments[at("A3")] = model::Comment{};
  s.set_cell(3, 0, model::Cell{core::Value::number(1), nullptr, locked});  // A4: has a value
  s.set_cell(4, 0, blank(locked));                                         // A5: a candidate
  model::Sheet guarded = model::Sheet::new_named("Guarded's");
  // A protected sheet yields no candidates, even though its A1 is just like the A1 of the first
  // sheet.
  guarded.protection = model::SheetProtection{};
  guarded.set_cell(0, 0, blank(locked));
  wb.push_sheet(guarded);
  model::Sheet third = model::Sheet::new_named("Third");
  third.set_cell(0, 0, blank(locked));
  wb.push_sheet(third);

  // Three candidates are left: A1 and A5 of the first sheet and A1 of the third. The sheet index
  // in the entries counts the protected sheet too, so the third sheet has index 2.
  const JsonValue all = performance_report(wb, 500);
  EXPECT_EQ(
      core::json::to_string(*all.find("cells")),
      R"([{"cell":"A1","goto":"'Sheet1'!A1","reason":"Blank cell with a stored locked style.","sheet":"Sheet1","sheetIndex":0,"style":)" +
          std::to_string(locked) +
          R"(},{"cell":"A5","goto":"'Sheet1'!A5","reason":"Blank cell with a stored locked style.","sheet":"Sheet1","sheetIndex":0,"style":)" +
          std::to_string(locked) +
          R"(},{"cell":"A1","goto":"'Third'!A1","reason":"Blank cell with a stored locked style.","sheet":"Third","sheetIndex":2,"style":)" +
          std::to_string(locked) + "}]");
  // Six cells on the first sheet and one on each of the others make 8. Cells that are no
  // candidates are counted as well.
  EXPECT_EQ(all.find("storedCells")->as_number().as_f64(), 8.0);
  EXPECT_TRUE(all.find("countsComplete")->as_bool());
  // The protected sheet is skipped without scanning, so scannedCells is 0 while storedCells is 1.
  // Skipping does not count as truncation.
  EXPECT_EQ(
      core::json::to_string(all.find("sheets")->items()[1]),
      R"({"index":1,"name":"Guarded's","protected":true,"safeCandidateCount":0,"scannedCells":0,"storedCells":1,"truncated":false})");

  // A limit of 0 is raised to 1. Three candidates exist, so the details are cut, but the counts
  // are still complete: the limit shortens the list, not the scan.
  const JsonValue one = performance_report(wb, 0);
  EXPECT_EQ(one.find("limit")->as_number().as_f64(), 1.0);
  EXPECT_TRUE(one.find("detailsTruncated")->as_bool());
  EXPECT_TRUE(one.find("countsComplete")->as_bool());

  // The first budget number limits the scanned cells. Three are used up within the six cells of
  // the first sheet, so the third sheet is marked truncated and the counts are no longer complete.
  const JsonValue scan_cut = performance_report(wb, 500, PerformanceBudget{3, 1000});
  EXPECT_TRUE(scan_cut.find("scanTruncated")->as_bool());
  EXPECT_FALSE(scan_cut.find("countsComplete")->as_bool());
  EXPECT_TRUE(scan_cut.find("sheets")->items()[2].find("truncated")->as_bool());
  // The second number limits the range checks, the tests against merges and the like. Work stops
  // after one check, and the report says so.
  const JsonValue work_cut = performance_report(wb, 500, PerformanceBudget{1000, 1});
  EXPECT_TRUE(work_cut.find("workTruncated")->as_bool());
  EXPECT_EQ(work_cut.find("rangeChecks")->as_number().as_f64(), 1.0);
}

}  // namespace
}  // namespace review_cmds_test
}  // namespace tabloom::engine

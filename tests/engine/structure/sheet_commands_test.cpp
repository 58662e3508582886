// The sheet-level commands where a case file cannot say it: copying,
// renaming, colouring, hiding, showing and deleting sheets that hold objects,
// links and names built directly, and structure protection honoured by
// every one of them. Inserting and moving sheets are in sheets.cases.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "core/json.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/structure/internal/sheet_edits.h"
#include "formula/printer.h"
#include "model/chart.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"
#include "structure_test_util.h"

namespace tabloom::engine {
namespace structure_sheets_test {
namespace {

using structure_test_util::run;
using test_util::js;

// Sheets named by the given names, each with one name scoped to it
// ("Local" + index) referring to its A1; a lower-case first letter hides it.
Engine engine_with(const std::vector<std::string>& names, std::uint64_t active = 0) {
  // A default workbook already has a sheet, so this starts from one without sheets. That keeps the
  // sheet indexes equal to the indexes in `names`, which the name scopes below rely on.
  model::Workbook wb = model::Workbook::without_sheets();
  for (std::size_t i = 0; i < names.size(); ++i) {
    model::Sheet s = model::Sheet::new_named(names[i]);
    // std::islower is undefined for negative values other than EOF, and a plain char can be
    // negative, hence the cast.
    if (std::islower(static_cast<unsigned char>(names[i][0]))) s.visibility = model::Visibility::Hidden;
    wb.push_sheet(std::move(s));
    wb.names.push_back(model::DefinedName{
        "Local" + std::to_string(i), i, formula::quote_sheet_name(names[i]) + "!$A$1", {}, false});
  }
  wb.active_sheet = active;
  Engine engine;
  engine.add_document(Document::make_new(std::move(wb), std::nullopt, "Book1"));
  return engine;
}

// Assigning the result to a `model::Workbook` makes a copy the tests can change; bound to a
// reference it shows the document's current workbook.
const model::Workbook& book(const Engine& engine) { return *engine.active_document()->workbook; }

std::string order(const Engine& engine) {
  std::string out;
  for (std::size_t i = 0; i < book(engine).sheet_count(); ++i)
    out += (i ? "," : "") + book(engine).sheet(i)->name;
  return out;
}

// "name@scope" of every defined name in list order.
std::string scopes(const Engine& engine) {
  std::string out;
  for (const model::DefinedName& n : book(engine).names) {
    // A name without a scope would show as "-". Two sheets fresh from engine_with give "Local0@0
    // Local1@1".
    out += (out.empty() ? "" : " ") + n.name + "@" + (n.scope ? std::to_string(*n.scope) : "-");
  }
  return out;
}

TEST(StructureSheets, AProtectedStructureRefusesEveryChangeOfTheSheetList) {
  const std::vector<std::pair<std::string, std::string>> commands = {
      {"home.insertSheet", "{}"},
      {"home.deleteSheet", R"({"sheet":1})"},
      {"sheet.rename", R"({"sheet":0,"name":"X"})"},
      {"sheet.move", R"({"sheet":0,"to":2})"},
      {"sheet.move", R"({"sheet":0,"to":2,"copy":true})"},
      {"sheet.tabColor", R"({"color":"#FF0000"})"},
      {"sheet.hide", R"({"sheet":1})"},
      {"sheet.unhide", R"({"sheet":2})"},
  };
  for (const auto& [id, params] : commands) {
    // The third sheet is in lower case and so hidden, which gives sheet.unhide something to show.
    // Otherwise it could be refused for a reason other than the protection.
    Engine engine = engine_with({"A", "B", "c"});
    model::Workbook wb = book(engine);
    wb.protected_structure = true;
    engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
    // The ref is taken after the protected workbook is in place. It must still be equal after the
    // command, which shows that the refusal put no other workbook into the document.
    const WorkbookRef before = engine.active_document()->workbook;
    EXPECT_EQ(run(engine, id, params), "The workbook is protected and cannot be changed.") << id << params;
    EXPECT_EQ(engine.active_document()->workbook, before);
  }
  // Switching sheets still works.
  Engine engine = engine_with({"A", "B"});
  model::Workbook wb = book(engine);
  wb.protected_structure = true;
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));
  // Moving to another sheet changes only which sheet is active, not the sheet list, so the
  // protection doesn't stop it.
  EXPECT_EQ(run(engine, "sheet.next"), "null");
  EXPECT_EQ(book(engine).active_sheet, 1u);
}

TEST(StructureSheets, ACopyGetsAFreeNameItsOwnNamesAndObjectsButNoTables) {
  Engine engine = engine_with({"Budget", "Other"});
  model::Workbook wb = book(engine);
  model::Sheet& budget = *wb.sheet_mut(0);
  // The formula names its own sheet. The copy keeps the text as it is, so the copied cell still
  // refers to Budget and not to the copy.
  budget.set_cell(0, 0, model::Cell::with_formula(model::SavedFormula::from_text("Budget!B1*2")));
  model::Table table;
  table.id = 7;
  table.name = "T";
  table.range = test_util::rng("D1:D3");
  table.columns.push_back(model::TableColumn{});
  budget.tables.push_back(table);
  model::Chart chart;
  chart.id = 8;
  budget.charts.push_back(chart);
  model::Shape ink;
  ink.id = 9;
  ink.ink = model::InkStyle{};
  // The source ink needs a key of its own before the copy is made, since the test compares both
  // keys afterwards.
  ink.ink->key = model::ink_guid_or_new();
  budget.shapes.push_back(ink);
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));

  ASSERT_EQ(run(engine, "sheet.move", R"({"sheet":0,"to":1,"copy":true})"), "null");
  EXPECT_EQ(order(engine), "Budget,Budget (2),Other");
  EXPECT_EQ(book(engine).active_sheet, 1u);
  const model::Sheet& source = *book(engine).sheet(0);
  const model::Sheet& copy = *book(engine).sheet(1);
  EXPECT_TRUE(copy.tables.empty());
  EXPECT_EQ(copy.cell(0, 0)->formula()->text(), "Budget!B1*2");
  EXPECT_NE(copy.identity, source.identity);
  // The set drops duplicates, so five entries mean that no id is shared. The table's id is
  // included although the copy has no table, because the ids given to the copied chart and shape
  // must not meet it either.
  std::set<std::uint32_t> ids = {source.tables[0].id, source.charts[0].id, source.shapes[0].id,
                                 copy.charts[0].id, copy.shapes[0].id};
  EXPECT_EQ(ids.size(), 5u);
  EXPECT_NE(*copy.shapes[0].ink->key, *source.shapes[0].ink->key);
  // The copy at index 1 pushes Other to index 2, so the scope of Local1 goes from 1 to 2. The
  // copy's own Local0 is added at the end of the list with scope 1.
  EXPECT_EQ(scopes(engine), "Local0@0 Local1@2 Local0@1");
  // Unlike the cell formula, the copied name is turned to the new sheet. That sheet's name has a
  // space and parentheses and therefore needs quotes.
  EXPECT_EQ(book(engine).names[2].formula, "'Budget (2)'!$A$1");

  ASSERT_EQ(run(engine, "sheet.move", R"({"sheet":0,"to":0,"copy":true})"), "null");
  EXPECT_EQ(book(engine).sheet(0)->name, "Budget (3)");
  // Sheet names may have 31 characters and this one uses them all, so it must be cut to make room
  // for " (2)". That leaves 27 characters ending in a space; the space is dropped too, and the
  // result is 26 + 4 = 30 long.
  EXPECT_EQ(copy_sheet_name(book(engine), "A 31-character sheet name, yes!"),
            "A 31-character sheet name, (2)");
}

TEST(StructureSheets, TabColoursHidingAndShowing) {
  Engine engine = engine_with({"A", "b", "C"});
  EXPECT_EQ(run(engine, "sheet.tabColor", R"({"color":"#FF0000"})"), "null");
  EXPECT_EQ(book(engine).sheet(0)->tab_color, model::Color::rgb(255, 0, 0));
  // Tints are stored in thousandths, so 0.5 becomes 500. No sheet is given, so the active one is
  // coloured.
  EXPECT_EQ(run(engine, "sheet.tabColor", R"({"color":{"theme":4,"tint":0.5}})"), "null");
  EXPECT_EQ(book(engine).sheet(0)->tab_color, model::Color::theme(4, 500));
  for (std::string_view params : {R"({"color":"none"})", R"({"color":"red"})", R"({})"}) {
    // Green is set before each case so that the clearing can be seen. "none", a colour word like
    // "red" and a missing colour all clear the tab colour without an error.
    ASSERT_EQ(run(engine, "sheet.tabColor", R"({"color":"#00FF00"})"), "null");
    EXPECT_EQ(run(engine, "sheet.tabColor", params), "null");
    EXPECT_EQ(book(engine).sheet(0)->tab_color, std::nullopt) << params;
  }

  // The active sheet is hidden, so another must take its place. Index 1 is hidden already and the
  // choice falls on index 2. That one is then the last visible sheet and can't be hidden.
  EXPECT_EQ(run(engine, "sheet.hide", R"({"sheet":0})"), "null");
  EXPECT_EQ(book(engine).active_sheet, 2u);
  EXPECT_EQ(run(engine, "sheet.hide", R"({"sheet":2})"),
            "A workbook must contain at least one visible worksheet.");
  // Without a sheet the command asks through a dialog that is given the hidden sheets in tab
  // order. Once none is hidden, the same call is an error, as the end of the test shows.
  EXPECT_EQ(run(engine, "sheet.unhide"), "null");
  const std::vector<HostRequest> requests = engine.take_host_requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].name, "unhideSheet");
  EXPECT_EQ(core::json::to_string(requests[0].params), R"({"sheets":["A","b"]})");
  EXPECT_EQ(run(engine, "sheet.unhide", R"({"sheet":"b"})"), "null");
  // A sheet that is shown again also becomes the active one.
  EXPECT_EQ(book(engine).active_sheet, 1u);
  EXPECT_EQ(book(engine).sheet(1)->visibility, model::Visibility::Visible);
  ASSERT_EQ(run(engine, "sheet.unhide", R"({"sheet":"A"})"), "null");
  EXPECT_EQ(run(engine, "sheet.unhide"), "No sheets are hidden.");
}

TEST(StructureSheets, RenamingRewritesLinksAndPivotCharts) {
  Engine engine = engine_with({"Data", "Report"});
  model::Workbook wb = book(engine);
  model::Sheet& report = *wb.sheet_mut(1);
  // Both links contain "Data!B2", but only the internal one refers to the sheet. The web address
  // has to come through the renaming unchanged.
  report.hyperlinks[core::CellRef{0, 0}] = model::Hyperlink{"#Data!B2", std::nullopt, false};
  report.hyperlinks[core::CellRef{1, 0}] =
      model::Hyperlink{"https://example.com/Data!B2", std::nullopt, true};
  model::Shape shape;
  shape.id = 1;
  // The sheet is written "data" here, so it is found only if sheet names are compared without
  // regard to case.
  shape.hyperlink = model::DrawingHyperlink{"#Data!B2", false, "data", std::nullopt, std::nullopt};
  report.shapes.push_back(shape);
  model::Chart chart;
  chart.id = 2;
  chart.pivot = "[Book1.xlsx]Data!PivotTable1";
  report.charts.push_back(chart);
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));

  EXPECT_EQ(run(engine, "sheet.rename", R"({"sheet":"Data"})"),
            "invalid parameters for `sheet.rename`: missing `name`");
  // Report is taken by the other sheet, and the difference in case doesn't make the name free.
  EXPECT_EQ(run(engine, "sheet.rename", R"({"sheet":"Data","name":"report"})"),
            "That name is already taken. Try a different one.");
  ASSERT_EQ(run(engine, "sheet.rename", R"({"sheet":"Data","name":"Q1's Data"})"), "null");
  const model::Sheet& out = *book(engine).sheet(1);
  // A quote inside a quoted sheet name is doubled, so Q1's Data becomes 'Q1''s Data' in
  // references. `internal_sheet` holds the bare name and gets no quotes.
  EXPECT_EQ(out.hyperlinks.at(core::CellRef{0, 0}).target, "#'Q1''s Data'!B2");
  EXPECT_EQ(out.hyperlinks.at(core::CellRef{1, 0}).target, "https://example.com/Data!B2");
  EXPECT_EQ(*out.shapes[0].hyperlink->internal_sheet, "Q1's Data");
  EXPECT_EQ(*out.shapes[0].hyperlink->target, "#'Q1''s Data'!B2");
  // The pivot reference is written anew with the new sheet name and loses its [Book1.xlsx] part.
  EXPECT_EQ(*out.charts[0].pivot, "'Q1''s Data'!PivotTable1");
  EXPECT_EQ(book(engine).names[0].formula, "'Q1''s Data'!$A$1");
  ASSERT_EQ(run(engine, "sheet.rename", R"({"sheet":0,"name":"Q1'S DATA"})"),
            "null");  // its own name in another case
}

TEST(StructureSheets, DeletingMovesScopesNarrowsSpansAndPicksTheActiveSheet) {
  Engine engine = engine_with({"Sheet1", "Sheet2", "Sheet3"}, 2);
  model::Workbook wb = book(engine);
  // Sheet2 is one end of the span. When it goes, the span shrinks to the sheet that is left,
  // Sheet1, instead of becoming a broken reference.
  wb.sheet_mut(0)->set_cell(
      0, 0, model::Cell::with_formula(model::SavedFormula::from_text("SUM(Sheet1:Sheet2!A1)")));
  model::Shape shape;
  shape.id = 1;
  shape.hyperlink = model::DrawingHyperlink{"#Sheet2!A1", false, "Sheet2", std::nullopt, std::nullopt};
  wb.sheet_mut(0)->shapes.push_back(shape);
  engine.active_document_mut()->workbook = make_workbook_ref(std::move(wb));

  ASSERT_EQ(run(engine, "home.deleteSheet", R"({"sheet":"Sheet2"})"), "null");
  EXPECT_EQ(order(engine), "Sheet1,Sheet3");
  // Local1 belonged to Sheet2 and is deleted with it. Local2 stays with Sheet3, whose index drops
  // from 2 to 1.
  EXPECT_EQ(scopes(engine), "Local0@0 Local2@1");
  EXPECT_EQ(book(engine).sheet(0)->cell(0, 0)->formula()->text(), "SUM(Sheet1!A1)");
  // The shape itself stays; only its link to the deleted sheet is removed.
  EXPECT_FALSE(book(engine).sheet(0)->shapes[0].hyperlink.has_value());
  EXPECT_EQ(book(engine).active_sheet, 1u);  // the same sheet at its new index

  ASSERT_EQ(run(engine, "home.deleteSheet"), "null");  // the active last sheet
  EXPECT_EQ(order(engine), "Sheet1");
  // Index 1 no longer exists after the last sheet is deleted, so the sheet before it becomes
  // active.
  EXPECT_EQ(book(engine).active_sheet, 0u);
  EXPECT_EQ(run(engine, "home.deleteSheet"), "A workbook must contain at least one visible worksheet.");
  // One undo brings Sheet3 back, so the refused deletion in between has left no undo step of its
  // own.
  ASSERT_EQ(run(engine, "edit.undo").find("undone") != std::string::npos, true);
  EXPECT_EQ(order(engine), "Sheet1,Sheet3");
}

}  // namespace
}  // namespace structure_sheets_test
}  // namespace tabloom::engine

// Undo and redo through the executor: snapshots and labels moved between the
// stacks, step counts, the clean state, selections carried by the records,
// view modes and watch-window cells kept out of history, and the
// calculation state rebuilt for the installed snapshot.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/cmd/internal/module_tables.h"
#include "engine/document.h"
#include "engine/edit/internal/edit.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "engine_test_util.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {
namespace undo_test {
namespace {

using enum CommandFlags;

using namespace test_util;

using core::CellRef;
using core::Value;
using core::json::JsonValue;

JsonValue parse(std::string_view text) { return js(text); }

// Writes {x} into A1 through the edit transaction; {select} moves the selection there.
CommandResult<JsonValue> set_a1(Engine& engine, const JsonValue& params) {
  // A missing or non-numeric "x" writes 1, so a bare run("t.first") still changes A1.
  const JsonValue* x = params.find("x");
  const double number = x != nullptr && x->is_number() ? x->as_number().as_f64() : 1.0;
  std::optional<CellRef> select;
  if (const JsonValue* s = params.find("select"); s != nullptr && s->is_string()) {
    select = CellRef::parse_a1(s->as_string());
  }
  return run_edit(engine, [&](EditContext& ctx) -> EditResult {
    ctx.workbook.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(Value::number(number)));
    // The edit reports the cell it wrote, as sheet, row and column counted from zero, so that
    // formulas over it can be recalculated.
    ctx.note_changed_cell(0, 0, 0);
    if (select) ctx.selection = Selection::at_cell(select->row, select->col);
    return JsonValue();
  });
}

// Writes =A1*2 into B1.
CommandResult<JsonValue> set_formula(Engine& engine, const JsonValue&) {
  return run_edit(engine, [](EditContext& ctx) -> EditResult {
    ctx.workbook.sheet_mut(0)->set_cell(0, 1,
                                        model::Cell::with_formula(model::SavedFormula::from_text("A1*2")));
    ctx.note_changed_cell(0, 0, 1);
    return JsonValue();
  });
}

// Removes B1.
CommandResult<JsonValue> clear_b1(Engine& engine, const JsonValue&) {
  return run_edit(engine, [](EditContext& ctx) -> EditResult {
    // The cell is removed rather than emptied, so that later checks can tell "no cell" from an
    // empty value. The removal is reported just like a write.
    ctx.workbook.sheet_mut(0)->remove_cell(0, 1);
    ctx.note_changed_cell(0, 0, 1);
    return JsonValue();
  });
}

// The real edit commands come first and the test commands join them in one table, so both run
// through the same dispatch. The label of "t.first" ends in an ellipsis, which the undo and redo
// records drop: they say "First".
std::vector<CommandDescriptor> commands() {
  std::vector<CommandDescriptor> all = edit_commands();
  all.push_back(
      {.id = "t.first", .label = "First\xE2\x80\xA6", .handler = set_a1, .flags = Recordable | Undoable | OpenParams});
  all.push_back({.id = "t.second", .label = "Second", .handler = set_a1, .flags = Recordable | Undoable | OpenParams});
  all.push_back(
      {.id = "t.formula", .label = "Formula", .handler = set_formula, .flags = Recordable | Undoable});
  all.push_back({.id = "t.clear", .label = "Clear", .handler = clear_b1, .flags = Recordable | Undoable});
  return all;
}

class UndoTest : public ::testing::Test {
 protected:
  std::vector<CommandDescriptor> table = commands();
  // The override is built from `table`, so `table` has to be declared above it. Members are
  // destroyed in reverse order, so the table outlives the override.
  ScopedCommandRegistryOverride registry{table};
  Engine engine;

  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }

  // Changes the current snapshot outside history, as view and watch commands do.
  void outside_history(const std::function<void(model::Workbook&)>& change) {
    // Undo records can share their snapshot with the document, so the change goes into a
    // duplicate; editing in place would alter history too. No record is added, and the new
    // snapshot is no longer the saved one.
    model::Workbook wb = doc().workbook->duplicate();
    change(wb);
    doc().workbook = make_workbook_ref(std::move(wb));
  }

  JsonValue run(std::string_view id, std::string_view params = "{}") {
    CommandResult<JsonValue> r = dispatch_command(engine, id, parse(params));
    // A failed command marks the test as failed but doesn't stop it; the caller then gets a
    // default JsonValue. The error is read only when there is one.
    EXPECT_TRUE(r.ok()) << id << " " << params << ": " << (r.ok() ? "" : r.error().text());
    return r.ok() ? std::move(r).value() : JsonValue();
  }
  std::string failure(std::string_view id, std::string_view params = "{}") {
    CommandResult<JsonValue> r = dispatch_command(engine, id, parse(params));
    return r.ok() ? "succeeded" : r.error().text();
  }
  Value value(std::uint32_t row, std::uint32_t col) { return doc().workbook->sheet(0)->value_at(row, col); }
};

TEST_F(UndoTest, UndoAndRedoMoveSnapshotsBetweenTheStacks) {
  const WorkbookRef original = doc().workbook;
  run("t.first", R"({"x": 1})");
  const WorkbookRef after_first = doc().workbook;
  run("t.second", R"({"x": 2})");
  const std::uint64_t revision = doc().revision;

  // Three steps asked, two available: both undone, the older label returned.
  EXPECT_EQ(core::json::to_string(run("edit.undo", R"({"steps": 3})")), R"({"undone":"First"})");
  EXPECT_EQ(doc().workbook, original);
  EXPECT_TRUE(doc().undo.empty());
  // Records are pushed in the order they are undone, Second and then First, and redo takes from
  // the back. That is why the next edit.redo answers "First".
  ASSERT_EQ(doc().redo.size(), 2u);
  EXPECT_EQ(doc().redo[0].label, "Second");
  EXPECT_EQ(doc().redo[1].label, "First");
  // Undoing two steps in one command raises the revision once. The two single redos below add one
  // each, hence revision + 3.
  EXPECT_EQ(doc().revision, revision + 1);
  EXPECT_EQ(engine.journal.back().id, "edit.undo");

  EXPECT_EQ(core::json::to_string(run("edit.redo")), R"({"redone":"First"})");
  EXPECT_EQ(doc().workbook, after_first);
  EXPECT_EQ(value(0, 0), Value::number(1));
  EXPECT_EQ(core::json::to_string(run("edit.redo")), R"({"redone":"Second"})");
  EXPECT_EQ(value(0, 0), Value::number(2));
  EXPECT_EQ(doc().undo.size(), 2u);
  EXPECT_EQ(doc().revision, revision + 3);

  EXPECT_EQ(failure("edit.redo"), "command `edit.redo` is not available right now: nothing to redo");
  run("edit.undo");
  run("t.second", R"({"x": 7})");  // a new change drops what could be redone
  EXPECT_TRUE(doc().redo.empty());
}

TEST_F(UndoTest, StepsBelowOneOrNotANumberMeanOne) {
  // Each pass first empties the redo stack and fills undo to at least three records, so reading
  // "3" as a number or 1.5 as two would take away more than one. The same parameters then go to
  // redo.
  for (std::string_view params :
       {R"({"steps": 0})", R"({"steps": "3"})", R"({"steps": 1.5})", R"({"steps": -2})", "{}"}) {
    while (!doc().redo.empty()) run("edit.redo");
    while (doc().undo.size() < 3) run("t.second", R"({"x": 5})");
    const std::size_t undo_before = doc().undo.size();
    run("edit.undo", params);
    EXPECT_EQ(doc().undo.size(), undo_before - 1) << params;
    EXPECT_EQ(doc().redo.size(), 1u) << params;
    run("edit.redo", params);
    EXPECT_EQ(doc().redo.size(), 0u) << params;
  }
}

TEST_F(UndoTest, BackOnTheSavedSnapshotTheDocumentIsClean) {
  // Clean means being on the saved snapshot, not having made no changes: undo returns to it and
  // redo leaves it again.
  EXPECT_FALSE(doc().is_dirty());
  run("t.first");
  EXPECT_TRUE(doc().is_dirty());
  run("edit.undo");
  EXPECT_FALSE(doc().is_dirty());
  run("edit.redo");
  EXPECT_TRUE(doc().is_dirty());
}

TEST_F(UndoTest, SheetViewModesStayAsTheyAre) {
  run("t.first", R"({"x": 3})");
  // The mode is changed after the command ran, so the record made by t.first still holds the
  // earlier one. Undo must take the cells from the record and the mode from the current snapshot.
  outside_history([](model::Workbook& wb) { wb.sheet_mut(0)->view = model::SheetViewMode::PageLayout; });

  run("edit.undo");
  EXPECT_TRUE(value(0, 0).is_empty());
  EXPECT_EQ(doc().workbook->sheet(0)->view, model::SheetViewMode::PageLayout);
  // The saved snapshot had to be copied to carry the view mode.
  EXPECT_TRUE(doc().is_dirty());
  // The record that was undone keeps its own snapshot unchanged.
  EXPECT_EQ(doc().redo.back().workbook->sheet(0)->view, model::SheetViewMode::PageLayout);

  outside_history(
      [](model::Workbook& wb) { wb.sheet_mut(0)->view = model::SheetViewMode::PageBreakPreview; });
  run("edit.redo");
  EXPECT_EQ(value(0, 0), Value::number(3));
  EXPECT_EQ(doc().workbook->sheet(0)->view, model::SheetViewMode::PageBreakPreview);
}

TEST_F(UndoTest, WatchWindowCellsStayAsTheyAre) {
  const auto watch = [](std::string formula) {
    return model::DefinedName{"_zq_watch", std::nullopt, std::move(formula), {}, true};
  };
  const auto watch_of = [](const model::Workbook& wb) -> std::optional<model::DefinedName> {
    for (const model::DefinedName& n : wb.names) {
      if (n.name == "_zq_watch" && !n.scope) return n;
    }
    return std::nullopt;
  };
  struct Case {
    std::optional<std::string> before;  // when the command ran
    std::optional<std::string> after;   // added or changed since
  };
  // Watch cells added, extended and removed after the command. Undo and redo must both keep the
  // later state; in the third case the old entry must not return from the record.
  const Case cases[] = {
      {std::nullopt, "[\"Sheet1!A1\"]"},
      {"[\"Sheet1!A1\"]", "[\"Sheet1!A1\",\"Sheet1!B2\"]"},
      {"[\"Sheet1!A1\"]", std::nullopt},
  };
  for (const Case& c : cases) {
    engine = Engine();
    engine.new_workbook();
    outside_history([&](model::Workbook& wb) {
      // An ordinary name stands first to show that carrying the watch cells over neither drops it
      // nor moves it from the front.
      wb.names.push_back(model::DefinedName{"Kept", std::nullopt, "Sheet1!$C$1", {}, false});
      if (c.before) wb.names.push_back(watch(*c.before));
    });
    run("t.first", R"({"x": 4})");
    outside_history([&](model::Workbook& wb) {
      std::erase_if(wb.names, [](const model::DefinedName& n) { return n.name == "_zq_watch"; });
      if (c.after) wb.names.push_back(watch(*c.after));
    });
    run("edit.undo");
    EXPECT_TRUE(value(0, 0).is_empty());
    const std::optional<model::DefinedName> now = watch_of(*doc().workbook);
    EXPECT_EQ(now ? std::optional<std::string>(now->formula) : std::nullopt, c.after);
    EXPECT_EQ(doc().workbook->names.front().name, "Kept");
    run("edit.redo");
    EXPECT_EQ(value(0, 0), Value::number(4));
    const std::optional<model::DefinedName> redone = watch_of(*doc().workbook);
    EXPECT_EQ(redone ? std::optional<std::string>(redone->formula) : std::nullopt, c.after);
  }
}

TEST_F(UndoTest, RecordsCarryTheSelections) {
  doc().selection = Selection::at_cell(1, 1);  // B2 before the command
  run("t.first", R"({"select": "C3"})");
  EXPECT_EQ(doc().selection, Selection::at_cell(2, 2));

  run("edit.undo");
  EXPECT_EQ(doc().selection, Selection::at_cell(1, 1));
  // The first undo shows B2, and E5 is then chosen. Redo shows B2 from its record and puts E5 into
  // the new undo record, so the last undo lands on E5. C3, where the command left the selection,
  // doesn't come back.
  run("selection.set", R"({"cell": "E5"})");
  // Redo shows the selection from before the undone command, not the one it left.
  run("edit.redo");
  EXPECT_EQ(doc().selection, Selection::at_cell(1, 1));
  // Undoing again comes back to the selection current at the redo.
  run("edit.undo");
  EXPECT_EQ(doc().selection, Selection::at_cell(4, 4));
}

TEST_F(UndoTest, CalculationFollowsTheInstalledSnapshot) {
  run("t.formula");
  run("t.first", R"({"x": 3})");
  EXPECT_EQ(value(0, 1), Value::number(6));
  run("t.clear");
  // The formula comes back with the undo: a later change of A1 must reach it.
  run("edit.undo");
  EXPECT_EQ(value(0, 1), Value::number(6));
  // The 6 could come from the stored snapshot alone. Only a formula known to the calculation again
  // turns A1 = 4 into 8.
  run("t.second", R"({"x": 4})");
  EXPECT_EQ(value(0, 1), Value::number(8));

  // Undone again, the formula must not come back through a later change.
  run("edit.undo", R"({"steps": 3})");
  EXPECT_FALSE(doc().workbook->sheet(0)->cell(0, 1).has_value());
  run("t.second", R"({"x": 5})");
  EXPECT_FALSE(doc().workbook->sheet(0)->cell(0, 1).has_value());

  // Redone, it follows A1 again.
  run("edit.undo");
  run("t.formula");
  run("edit.undo");
  run("edit.redo");
  run("t.second", R"({"x": 7})");
  EXPECT_EQ(value(0, 1), Value::number(14));
}

TEST_F(UndoTest, WithoutAWorkbook) {
  Engine empty;
  EXPECT_EQ(failure("edit.undo"), "command `edit.undo` is not available right now: nothing to undo");
  for (std::string_view id : {"edit.undo", "edit.redo"}) {
    // Calling the handler directly passes by the availability check in dispatch, and so reaches
    // the handler's own answer for an engine without a document.
    const CommandResult<JsonValue> r = find_command(id)->handler(empty, JsonValue::object());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "no workbook open");
  }
}

}  // namespace
}  // namespace undo_test
}  // namespace tabloom::engine

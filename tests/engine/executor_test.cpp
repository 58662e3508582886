// The executor: lookup and availability, the journal without secrets, the
// recorder's limit, undo entries on the document the command started on,
// one step for nested commands, and faults contained with the document put
// back.
#include "engine/executor.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/registry.h"
#include "model/sheet.h"
#include "engine_test_util.h"

namespace tabloom::engine {
namespace executor_test {
namespace {

using enum CommandFlags;

using namespace test_util;

using core::json::JsonValue;

JsonValue parse(std::string_view text) { return js(text); }

// Writes a number into A1 of the active document as a new snapshot.
void change_active(Engine& engine, double x) {
  // The pointer is used unchecked, so handlers built on this need an open document.
  Document* doc = engine.active_document_mut();
  model::Workbook wb = doc->workbook->duplicate();
  wb.sheet_mut(0)->set_cell(0, 0, model::Cell::from_value(core::Value::number(x)));
  doc->workbook = make_workbook_ref(std::move(wb));
}

CommandResult<JsonValue> set_a1(Engine& engine, const JsonValue& params) {
  const JsonValue* x = params.find("x");
  // A missing or non-numeric `x` falls back to 1, so tests that pass null parameters still change
  // A1.
  change_active(engine, x != nullptr && x->is_number() ? x->as_number().as_f64() : 1.0);
  return JsonValue();
}

CommandResult<JsonValue> move_selection(Engine& engine, const JsonValue&) {
  // The workbook handle is left alone, which lets a test tell a moved selection from a changed
  // workbook.
  engine.active_document_mut()->selection = Selection::at_cell(5, 5);
  return JsonValue();
}

CommandResult<JsonValue> change_then_fail(Engine& engine, const JsonValue&) {
  change_active(engine, 99);
  // The error is returned after the new workbook is installed. Unlike a throw, a returned error
  // does not roll the change back.
  return CommandError::failed("half done");
}

CommandResult<JsonValue> change_then_throw(Engine& engine, const JsonValue&) {
  change_active(engine, 77);
  // Both the workbook and the selection are changed before the throw, so a rollback that restores
  // just one of them is noticed.
  engine.active_document_mut()->selection = Selection::at_cell(9, 9);
  throw std::runtime_error("index out of bounds");
}

// An int is not a std::exception and has no text, so only a catch-all handler can contain it, and
// the message needs a fallback.
CommandResult<JsonValue> throw_without_text(Engine&, const JsonValue&) { throw 42; }

CommandResult<JsonValue> twice_nested(Engine& engine, const JsonValue&) {
  for (int i = 0; i < 2; ++i) {
    // The inner command goes through the dispatcher, not straight to its handler, so it runs at a
    // deeper dispatch level.
    CommandResult<JsonValue> r = dispatch_command(engine, "t.set", parse(R"({"x": 5})"));
    if (!r.ok()) return r;
  }
  return JsonValue();
}

CommandResult<JsonValue> nested_then_throw(Engine& engine, const JsonValue&) {
  (void)dispatch_command(engine, "t.set", JsonValue());
  // The inner command has already finished and installed its workbook by now, so the rollback has
  // to reach back to the start of the outer one.
  throw std::runtime_error("late fault");
}

CommandResult<JsonValue> switch_document(Engine& engine, const JsonValue&) {
  change_active(engine, 3);
  // The change is made before the switch, so the document that is active when the handler returns
  // is not the one that needs the undo entry.
  engine.set_active_document(1);
  return JsonValue();
}

CommandResult<JsonValue> close_active(Engine& engine, const JsonValue&) {
  change_active(engine, 3);
  engine.close_document(engine.active_document_index());
  return JsonValue();
}

CommandResult<JsonValue> echo(Engine&, const JsonValue& params) { return params; }

// The table is built once and lives until the program ends, so the returned reference stays valid
// across tests. Descriptors whose handlers use the active document leave `enabled` at its default,
// while `t.undo` pairs a real availability check with a harmless handler.
const std::vector<CommandDescriptor>& test_commands() {
  // Stand-ins take whatever members a test gives them.
  static const std::vector<CommandDescriptor> commands = {
      {.id = "t.set",
       .label = "Set…",
       .param_specs = {{.name = "x", .type = ParamType::Any}},
       .handler = set_a1,
       .flags = Recordable | Undoable | OpenParams},
      {.id = "t.select", .label = "Select", .handler = move_selection, .flags = Recordable | Undoable | OpenParams},
      {.id = "t.fail", .label = "Fail", .handler = change_then_fail, .flags = Recordable | Undoable | OpenParams},
      {.id = "t.throw", .label = "Throw", .handler = change_then_throw, .flags = Recordable | Undoable | OpenParams},
      {.id = "t.bare",
       .label = "Bare",
       .enabled = enabled_always,
       .handler = throw_without_text,
       .flags = Recordable | Undoable | OpenParams},
      {.id = "t.nested", .label = "Nested", .handler = twice_nested, .flags = Recordable | Undoable | OpenParams},
      {.id = "t.nestedThrow",
       .label = "Nested throw",
       .handler = nested_then_throw,
       .flags = Recordable | Undoable | OpenParams},
      {.id = "t.switch", .label = "Switch", .handler = switch_document, .flags = Recordable | Undoable | OpenParams},
      {.id = "t.close", .label = "Close", .handler = close_active, .flags = Recordable | Undoable | OpenParams},
      {.id = "t.echo", .label = "Echo", .enabled = enabled_always, .handler = echo, .flags = Recordable | OpenParams},
      {.id = "t.quiet", .label = "Quiet", .enabled = enabled_always, .handler = echo, .flags = OpenParams},
      {.id = "t.undo", .label = "Undo", .enabled = enabled_undo, .handler = echo, .flags = Recordable | OpenParams},
      {.id = "automate.step",
       .label = "Step",
       .enabled = enabled_always,
       .handler = echo,
       .flags = Recordable | OpenParams},
  };
  return commands;
}

class ExecutorTest : public ::testing::Test {
 protected:
  // Declared before the engine, the override is in place when the engine is built and is removed
  // only after the engine is destroyed.
  ScopedCommandRegistryOverride registry{test_commands()};
  Engine engine;
  void SetUp() override { engine.new_workbook(); }
  Document& doc() { return *engine.active_document_mut(); }
  double a1() { return doc().workbook->sheet(0)->value_at(0, 0).number_value(); }
};

TEST_F(ExecutorTest, UnknownAndUnavailableCommandsChangeNothing) {
  // Lookup is exact: other letter case, a prefix and a leading space all miss. `cell.set` misses
  // as well, because the override replaces the command table instead of adding to it.
  for (std::string_view id : {"t.SET", "t.se", " t.set", "cell.set"}) {
    const auto r = dispatch_command(engine, id, JsonValue());
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().text(), "unknown command `" + std::string(id) + "`");
  }
  // A new workbook has an empty undo stack, so the availability check refuses the command before
  // its handler runs, and the reason becomes part of the message.
  const auto r = execute(engine, "t.undo", JsonValue());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "command `t.undo` is not available right now: nothing to undo");
  EXPECT_TRUE(engine.journal.empty());
}

TEST_F(ExecutorTest, NullParametersAreJournalledAsAnEmptyObjectAndKeysInOrder) {
  ASSERT_TRUE(dispatch_command(engine, "t.echo", JsonValue()).ok());
  ASSERT_TRUE(dispatch_command(engine, "t.quiet", JsonValue()).ok());  // not recordable
  const auto r = dispatch_command(engine, "t.echo", parse(R"({"b": 1, "a": {"d": 2, "c": 3}})"));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(core::json::to_string(r.value()), R"({"a":{"c":3,"d":2},"b":1})");
  ASSERT_EQ(engine.journal.size(), 2u);
  EXPECT_EQ(engine.journal[0].args, JsonValue::object());
  // Keys come out sorted at each level, whatever order the caller wrote them in. This is entry 1,
  // not 2, because `t.quiet` ran in between without leaving an entry.
  EXPECT_EQ(core::json::to_string(engine.journal[1].args), R"({"a":{"c":3,"d":2},"b":1})");
}

TEST_F(ExecutorTest, SecretsNeverReachTheJournalAtAnyDepth) {
  const JsonValue params = parse(
      R"({"password": "p1", "Password": "p2", "oldPassword": "p3", "passwordConfirm": "p4", "PASSWORD": "p5",
          "passwordHint": "my cat", "sort": true,
          "inner": {"newPassword": "p6", "keep": 1, "list": [{"password": "p7", "x": 2}]}})");
  ASSERT_TRUE(dispatch_command(engine, "t.echo", params).ok());
  const std::string journalled = core::json::to_string(engine.journal.back().args);
  // Secret keys are dropped with their values, inside nested objects and arrays too, while their
  // neighbours stay. Letter case does not matter, and containing the word is not enough:
  // `passwordHint` is kept.
  EXPECT_EQ(journalled, R"({"inner":{"keep":1,"list":[{"x":2}]},"passwordHint":"my cat","sort":true})");
  for (std::string_view key : {"password", "Password", "oldPassword", "passwordConfirm", "secretPassword", "PassWord"}) {
    EXPECT_TRUE(is_password_key(key)) << key;
  }
  for (std::string_view key : {"passwordHint", "sort", "pass", "word"}) EXPECT_FALSE(is_password_key(key)) << key;
}

TEST_F(ExecutorTest, RecorderLimitRefusesRecordedChangesButNotExemptOrUnrecordedOnes) {
  engine.recording = 0;
  // One below the limit, the next recorded change is still accepted and brings the count to 10000.
  // The one after it is refused.
  engine.recorded_steps = kRecorderStepLimit - 1;
  ASSERT_TRUE(dispatch_command(engine, "t.set", JsonValue()).ok());
  EXPECT_EQ(engine.recorded_steps, kRecorderStepLimit);
  const auto refused = dispatch_command(engine, "t.set", JsonValue());
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().text(),
            "The recording has reached 10000 steps. Stop and save it before making further recorded changes.");
  EXPECT_TRUE(dispatch_command(engine, "automate.step", JsonValue()).ok());
  EXPECT_TRUE(dispatch_command(engine, "t.quiet", JsonValue()).ok());
  EXPECT_EQ(engine.recorded_steps, kRecorderStepLimit);  // automate. steps are not counted
  // The exempt step is journalled even though it is not counted; `t.quiet`, which ran after it,
  // adds nothing.
  EXPECT_EQ(engine.journal.back().id, "automate.step");

  // Repeated below the limit, this shows that the count really skips the step and was not merely
  // held at its maximum.
  engine.recorded_steps = kRecorderStepLimit - 1;
  ASSERT_TRUE(dispatch_command(engine, "automate.step", JsonValue()).ok());
  EXPECT_EQ(engine.recorded_steps, kRecorderStepLimit - 1);
}

TEST_F(ExecutorTest, JournalIsTrimmedOnlyOutsideRecordings) {
  for (std::size_t i = 0; i < kJournalHighWater; ++i) engine.journal.push_back(JournalEntry{"t.echo", JsonValue()});
  ASSERT_TRUE(dispatch_command(engine, "t.echo", JsonValue()).ok());
  // The command adds one entry to a journal already at the high-water mark, and the trim then
  // removes a whole block of kJournalTrim entries, not just the excess one.
  EXPECT_EQ(engine.journal.size(), kJournalHighWater + 1 - kJournalTrim);
  // An engaged value means a recording is running, even when that value is 0. From here the
  // journal may grow past the high-water mark, since trimming would lose recorded steps.
  engine.recording = 0;
  for (std::size_t i = 0; i < kJournalHighWater; ++i) engine.journal.push_back(JournalEntry{"t.echo", JsonValue()});
  const std::size_t before = engine.journal.size();
  ASSERT_TRUE(dispatch_command(engine, "t.echo", JsonValue()).ok());
  EXPECT_EQ(engine.journal.size(), before + 1);
}

TEST_F(ExecutorTest, UndoEntriesRecordChangedWorkbooksOnly) {
  const WorkbookRef original = doc().workbook;
  ASSERT_TRUE(dispatch_command(engine, "t.select", JsonValue()).ok());
  EXPECT_TRUE(doc().undo.empty());  // only the selection moved
  // A planted redo entry shows that the next real change clears the redo stack.
  doc().redo.push_back(UndoEntry{"x", default_selection(), original});

  const std::uint64_t revision = doc().revision;
  ASSERT_TRUE(dispatch_command(engine, "t.set", JsonValue()).ok());
  ASSERT_EQ(doc().undo.size(), 1u);
  EXPECT_EQ(doc().undo[0].label, "Set");  // the trailing ellipsis is dropped
  EXPECT_EQ(doc().undo[0].workbook, original);
  // The entry holds the state from before the command: the original workbook and the selection
  // that `t.select` had left at {5, 5}.
  EXPECT_EQ(doc().undo[0].selection, Selection::at_cell(5, 5));
  EXPECT_TRUE(doc().redo.empty());
  EXPECT_EQ(doc().revision, revision + 1);

  // A failing handler that installed a workbook is still undoable, and not journalled.
  const std::size_t journal = engine.journal.size();
  ASSERT_FALSE(dispatch_command(engine, "t.fail", JsonValue()).ok());
  EXPECT_EQ(doc().undo.size(), 2u);
  EXPECT_EQ(engine.journal.size(), journal);
}

TEST_F(ExecutorTest, UndoStackKeepsTheNewestHundred) {
  for (int i = 0; i < 101; ++i) ASSERT_TRUE(dispatch_command(engine, "t.set", parse("{\"x\": " + std::to_string(i) + "}")).ok());
  ASSERT_EQ(doc().undo.size(), kUndoDepth);
  // Each entry holds the workbook from before its command. The first of the 101, with A1 still
  // blank, is dropped, so the oldest one left was taken before x = 1 and shows 0.
  EXPECT_EQ(doc().undo.front().workbook->sheet(0)->value_at(0, 0), core::Value::number(0));
}

TEST_F(ExecutorTest, UndoGoesToTheDocumentTheCommandStartedOn) {
  engine.new_workbook();
  engine.set_active_document(0);
  // The id is kept because it still finds the document after the active index has moved.
  const std::uint64_t first = doc().id;
  ASSERT_TRUE(dispatch_command(engine, "t.switch", JsonValue()).ok());
  EXPECT_EQ(engine.active_document_index(), 1u);
  EXPECT_EQ(engine.document_by_id(first)->undo.size(), 1u);
  EXPECT_TRUE(doc().undo.empty());

  // The second document changes and closes itself, so its id no longer finds anything. The command
  // must still succeed without recording an undo step anywhere.
  ASSERT_TRUE(dispatch_command(engine, "t.close", JsonValue()).ok());  // no document to record on
  EXPECT_EQ(engine.documents().size(), 1u);
}

TEST_F(ExecutorTest, NestedCommandsMakeOneJournalEntryAndOneUndoStep) {
  ASSERT_TRUE(dispatch_command(engine, "t.nested", JsonValue()).ok());
  // Both inner commands install a workbook, yet only the outermost one records, so a single undo
  // takes back the whole command.
  EXPECT_EQ(doc().undo.size(), 1u);
  ASSERT_EQ(engine.journal.size(), 1u);
  EXPECT_EQ(engine.journal[0].id, "t.nested");
  EXPECT_EQ(a1(), 5);
  EXPECT_EQ(engine.dispatch_depth, 0u);
}

TEST_F(ExecutorTest, FaultsRestoreTheSnapshotAndKeepTheEngineUsable) {
  ASSERT_TRUE(dispatch_command(engine, "t.set", parse(R"({"x": 1})")).ok());
  doc().redo.push_back(UndoEntry{"x", default_selection(), doc().workbook});
  // The handle itself is kept, so the checks below require the very same snapshot to return, not
  // just one with equal contents.
  const WorkbookRef before = doc().workbook;
  const Selection selection_before = doc().selection;
  const auto r = dispatch_command(engine, "t.throw", JsonValue());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().text(), "internal error in `t.throw` (the workbook was kept as it was): index out of bounds");
  EXPECT_EQ(doc().workbook, before);
  EXPECT_EQ(doc().selection, selection_before);
  EXPECT_EQ(doc().undo.size(), 1u);
  // Unlike a successful change, a fault leaves the redo stack intact, along with the undo stack
  // and the journal.
  EXPECT_EQ(doc().redo.size(), 1u);
  EXPECT_EQ(engine.journal.size(), 1u);
  EXPECT_EQ(engine.dispatch_depth, 0u);

  const auto bare = dispatch_command(engine, "t.bare", JsonValue());
  ASSERT_FALSE(bare.ok());
  EXPECT_EQ(bare.error().text(), "internal error in `t.bare` (the workbook was kept as it was): panic");

  // A fault after a nested command puts back the nested command's change too.
  const auto nested = dispatch_command(engine, "t.nestedThrow", JsonValue());
  ASSERT_FALSE(nested.ok());
  // A1 is 1 in this snapshot and the nested command also writes 1, so comparing values would prove
  // nothing. Only the handle shows that the change was put back.
  EXPECT_EQ(doc().workbook, before);
  // The depth must unwind on the throwing path too; a level left over would make the next command
  // look nested.
  EXPECT_EQ(engine.dispatch_depth, 0u);
  EXPECT_TRUE(dispatch_command(engine, "t.set", parse(R"({"x": 8})")).ok());
  EXPECT_EQ(a1(), 8);
}

}  // namespace
}  // namespace executor_test
}  // namespace tabloom::engine

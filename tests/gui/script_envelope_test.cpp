// The script envelope's reader and writer, typed inputs and the draft's step
// edits, as tables of cases.
#include <gtest/gtest.h>

#include <string>

#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/dialogs/macros/script_editor/internal/envelope.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui::script_editor {
namespace {

// A failed parse is a nonfatal failure that prints the text, and the test goes on with a default
// JsonValue, so value() is never taken from a failed result.
JsonValue json_of(std::string_view text) {
  core::Result<JsonValue> v = core::json::parse(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? std::move(v).value() : JsonValue();
}

// An empty string stands for success, so one expected text per case covers both accepted and
// refused input. The fallback name is itself a valid one, which keeps a bare array from being
// refused for its name.
std::string import_error(std::string_view text) {
  core::Result<ImportedScript> r = import_script_json(text, "Fallback");
  return r.ok() ? std::string() : r.error();
}

TEST(ScriptEnvelope, ImportRefusesWhatTheEnvelopeDoesNotAllow) {
  // One message serves an extra member (breakpoints), a missing one (no commands), and an object
  // that has commands but no format.
  const std::string members =
      "YXO script envelope must contain format, version, name, commands, and optional description/shortcut fields.";
  // The version has to be a whole number in the JSON itself: 2.0 and the string "2.0" are refused
  // with the same text as the unsupported 3, while 1 is still read.
  const std::string version = "Unsupported YXO script JSON version; this build supports versions 1 and 2.";
  struct Case {
    const char* text;
    std::string error;  // empty: accepted
  };
  // Near misses sit side by side to fix where each rule ends. A shortcut may have blanks around it
  // and any letter case, but none around its plus signs; "(VBA)" is reserved while "(vba)" passes.
  // Command numbers in the messages count from 1, so a bad second element is "Command 2".
  const Case cases[] = {
      {R"([])", ""},
      {R"({"format":"yxo-sheets-script","version":1,"name":"A","commands":[]})", ""},
      {R"({"format":"yxo-sheets-script","version":2,"name":"A","commands":[],"breakpoints":[]})", members},
      {R"({"format":"yxo-sheets-script","version":2,"name":"A"})", members},
      {R"({"format":"other","version":2,"name":"A","commands":[]})", "This is not a YXO Sheets script JSON envelope."},
      {R"({"format":"yxo-sheets-script","version":2.0,"name":"A","commands":[]})", version},
      {R"({"format":"yxo-sheets-script","version":"2.0","name":"A","commands":[]})", version},
      {R"({"format":"yxo-sheets-script","version":3,"name":"A","commands":[]})", version},
      {R"({"format":"yxo-sheets-script","version":2,"name":7,"commands":[]})", "YXO script envelope name must be a string."},
      {R"({"format":"yxo-sheets-script","version":2,"name":"A","commands":[],"description":null})",
       "YXO script description and shortcut must be strings."},
      {R"({"format":"yxo-sheets-script","version":2,"name":"A","commands":[],"shortcut":""})",
       "Shortcut must use Ctrl+Shift+letter, for example Ctrl+Shift+M."},
      {R"({"format":"yxo-sheets-script","version":2,"name":"A","commands":[],"shortcut":" ctrl+shift+m "})", ""},
      {R"({"format":"yxo-sheets-script","version":2,"name":"A","commands":[],"shortcut":"Ctrl + Shift + M"})",
       "Shortcut must use Ctrl+Shift+letter, for example Ctrl+Shift+M."},
      {R"({"format":"yxo-sheets-script","version":2,"name":"A","commands":[],"shortcut":"Ctrl+Shift+R"})",
       "That shortcut is reserved by a spreadsheet command."},
      {R"x({"format":"yxo-sheets-script","version":2,"name":"(VBA)","commands":[]})x",
       "Use a nonempty script name of at most 128 bytes without control characters; (VBA) is reserved."},
      {R"x({"format":"yxo-sheets-script","version":2,"name":"(vba)","commands":[]})x", ""},
      {R"({"format":"yxo-sheets-script","version":2,"name":"   ","commands":[]})",
       "Use a nonempty script name of at most 128 bytes without control characters; (VBA) is reserved."},
      {R"([{"command":"cell.set","params":null}])", "Command 1 params must be an object when provided."},
      {R"([{"control":"stop"},{"command":"  "}])", "Command 2 needs a nonempty string command ID."},
      {R"([{"control":"stop"},3])", "Command 2 must be an object."},
      {R"({"commands":[]})", members},
      {R"(42)", "Script JSON must be a command array or a YXO script envelope."},
      {R"({"commands": [)", ""},  // a syntax error: checked below by its prefix
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string got = import_error(c.text);
    // This case is picked out by its text because the words after the prefix are the JSON reader's
    // own detail. Its empty error field is therefore not compared, and does not mean that the
    // input is accepted.
    if (std::string_view(c.text) == R"({"commands": [)") {
      EXPECT_TRUE(got.starts_with("Invalid script JSON: ")) << got;
    } else {
      EXPECT_EQ(got, c.error);
    }
  }
  // A bare array takes the caller's name; an envelope without metadata has none.
  core::Result<ImportedScript> bare = import_script_json("[]", "Fallback");
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(bare.value().name, "Fallback");
  EXPECT_FALSE(bare.value().shortcut);
}

// The validators here return the refusal itself, so EXPECT_FALSE means accepted and EXPECT_TRUE
// means refused.
TEST(ScriptEnvelope, LimitsAreCheckedBeforeParsing) {
  // 128 bytes of name pass, 129 fail.
  EXPECT_FALSE(validate_script_name(std::string(128, 'n')));
  EXPECT_TRUE(validate_script_name(std::string(129, 'n')));
  EXPECT_TRUE(validate_script_name("tab\there"));
  // Exactly 1 MiB is read (it fails later, as white space is no value); one byte more is refused unread.
  std::string big(kMaxScriptJsonBytes, ' ');
  // With brackets at both ends the padded text is an empty command array, so at exactly the limit
  // the import succeeds and gives no error.
  big[0] = '[';
  big[big.size() - 1] = ']';
  EXPECT_EQ(import_error(big), "");
  // A trailing blank leaves the JSON valid, so the size alone can be the reason for this refusal.
  EXPECT_EQ(import_error(big + " "), "Script JSON exceeds the 1 MiB import limit.");
  // 64 levels pass the depth check; 65 are refused without parsing.
  const std::string deep64 = "[" + std::string(63, '[') + std::string(63, ']') + "]";
  // One bracket plus 63 makes 64 levels. The nested arrays are still no valid commands, so the
  // check is only that the refusal is not the one about depth.
  EXPECT_NE(import_error(deep64), "Invalid script JSON: the text nests deeper than 64 levels.");
  const std::string deep65 = "[" + std::string(64, '[') + std::string(64, ']') + "]";
  EXPECT_EQ(import_error(deep65), "Invalid script JSON: the text nests deeper than 64 levels.");
  // Brackets inside strings do not count.
  EXPECT_EQ(json_nesting_depth(R"(["[[[[", {"a": "]]]"}])", 64), 2);
  // 10,000 commands pass; 10,001 fail before any step is looked at.
  JsonValue steps = JsonValue::array();
  for (int i = 0; i < 10'000; ++i) steps.push_back(json_of(R"({"control":"stop"})"));
  EXPECT_FALSE(validate_script_commands(steps));
  // Index 5 counts from zero, so the message names command 6.
  steps.items()[5] = JsonValue(1);
  EXPECT_EQ(validate_script_commands(steps), "Command 6 must be an object.");
  // The list now breaks two rules, a bad sixth step and 10,001 entries. Getting the count message
  // shows that the length is tested before the steps are.
  steps.push_back(1);
  EXPECT_EQ(validate_script_commands(steps), "A script may contain at most 10,000 commands.");
}

TEST(ScriptEnvelope, ExportWritesSortedPrettyJsonThatReadsBack) {
  // The members are given out of order on purpose, params before command and input before cell, so
  // that sorted output can only come from the export. The empty Repeat body checks how an empty
  // array is printed.
  const JsonValue commands =
      json_of(R"([{"params":{"input":"x","cell":"B2"},"command":"cell.set"},{"count":2,"control":"repeat","commands":[]}])");
  core::Result<std::string> text = export_script_json("Fill", commands, "", std::nullopt);
  ASSERT_TRUE(text.ok()) << text.error();
  // A reference into the result, so text has to stay alive for the checks below.
  const std::string& t = text.value();
  EXPECT_TRUE(t.starts_with("{\n  \"commands\": [\n    {\n      \"command\": \"cell.set\",\n      \"params\": {\n"
                            "        \"cell\": \"B2\",\n"))
      << t;
  // An empty description is still written, whereas a shortcut that was not given leaves no member
  // at all.
  EXPECT_NE(t.find("\"description\": \"\""), std::string::npos);
  EXPECT_EQ(t.find("shortcut"), std::string::npos);
  EXPECT_NE(t.find("\"commands\": []"), std::string::npos);
  EXPECT_FALSE(t.ends_with("\n"));
  // Member order of the envelope.
  EXPECT_LT(t.find("\"description\""), t.find("\"format\""));
  EXPECT_LT(t.find("\"format\""), t.find("\"name\""));
  EXPECT_LT(t.find("\"name\""), t.find("\"version\": 2"));
  core::Result<ImportedScript> back = import_script_json(t, "other");
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(back.value().name, "Fill");
  EXPECT_EQ(back.value().description, "");
  EXPECT_FALSE(back.value().shortcut);
  // The export sorted the keys at every depth, so the original is sorted the same way and the
  // comparison does not hang on member order.
  JsonValue sorted = commands;
  sorted.order_keys_deep();
  EXPECT_EQ(back.value().commands, sorted);
  // With a shortcut, and a typed number written as a float.
  JsonValue typed = json_of(R"([{"command":"cell.set","params":{"cell":"A1","input":"y"}}])");
  // The number is made from a double, and has to be printed as 3.0 rather than 3 so that it reads
  // back as a float. The set call replaces the text "y" put there by the JSON above.
  typed.items()[0].find("params")->set("input", core::json::Number::from_f64(3));
  core::Result<std::string> with = export_script_json("S", typed, "d", std::string("Ctrl+Shift+M"));
  ASSERT_TRUE(with.ok());
  EXPECT_NE(with.value().find("\"input\": 3.0"), std::string::npos) << with.value();
  EXPECT_NE(with.value().find("\"shortcut\": \"Ctrl+Shift+M\""), std::string::npos);
  // An object where the command array belongs is refused by its type, even though it is empty.
  EXPECT_EQ(export_script_json("S", JsonValue::object(), "", std::nullopt).error(),
            "Script commands must be a JSON array.");
}

TEST(ScriptEnvelope, TypedInputsAreCheckedAndMerged) {
  struct Case {
    const char* type;
    const char* text;
    const char* json;  // null: refused with `error`
    const char* error;
  };
  // Numbers and Booleans are trimmed, but text keeps its blanks. A number is stored as a float
  // whatever was typed, so "3" becomes 3.0. 1e999 is too large for a double and is refused like
  // inf; hexadecimal is no number here, and "True" is no Boolean.
  const Case cases[] = {
      {"number", "  2.50 ", "2.5", nullptr},
      {"number", "3", "3.0", nullptr},
      {"number", "inf", nullptr, "Enter a finite number."},
      {"number", "1e999", nullptr, "Enter a finite number."},
      {"number", "0x10", nullptr, "Enter a finite number."},
      {"boolean", " true ", "true", nullptr},
      {"boolean", "True", nullptr, "Enter true or false."},
      {"text", "  keep blanks ", "\"  keep blanks \"", nullptr},
      {"JSON", "[1, {\"a\": null}]", "[1,{\"a\":null}]", nullptr},
      {"date", "x", nullptr, "Choose a supported input type."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.text);
    core::Result<JsonValue> v = parse_typed_input_value(c.type, c.text);
    // The null pointer chooses the branch: such a case must be refused with its error text, and
    // any other must print as its compact JSON.
    if (c.json == nullptr) {
      ASSERT_FALSE(v.ok());
      EXPECT_EQ(v.error(), c.error);
    } else {
      ASSERT_TRUE(v.ok()) << v.error();
      EXPECT_EQ(core::json::to_string(v.value()), c.json);
    }
  }
  EXPECT_TRUE(parse_typed_input_value("JSON", "{").error().starts_with("Invalid JSON value: "));
  // Empty text counts as no inputs yet, the name is trimmed before it becomes a key, and the
  // result is the whole inputs object as indented JSON, ready to be passed in again.
  core::Result<std::string> one = validate_typed_inputs("", " _a1 ", "number", "2.50");
  ASSERT_TRUE(one.ok());
  EXPECT_EQ(one.value(), "{\n  \"_a1\": 2.5\n}");
  // The literal is split after \x93 because a hex escape takes in every hex digit that follows;
  // joined, the 6 and 4 of "64" would become part of the escape.
  EXPECT_EQ(validate_typed_inputs("", "1a", "text", "").error(),
            "Use 1\xE2\x80\x93" "64 letters, digits, and underscores, starting with a letter or underscore.");
  // This text is valid JSON but an array, so it gets the message about the object and not one
  // about syntax.
  EXPECT_EQ(validate_typed_inputs("[]", "a", "text", "").error(), "Typed inputs must be a JSON object.");
  // 32 inputs: a 33rd is refused, one of the 32 is replaced.
  std::string inputs;
  // Each turn feeds the last result back in, which builds up i0 to i31 through the same path a
  // user's saves take.
  for (int i = 0; i < 32; ++i) inputs = validate_typed_inputs(inputs, "i" + std::to_string(i), "text", "v").value();
  EXPECT_EQ(validate_typed_inputs(inputs, "extra", "text", "v").error(), "A script can define at most 32 typed inputs.");
  // The name i7 exists already, so the count stays at 32 and the limit does not apply. The new
  // value may also be of another type, here a Boolean in place of text.
  core::Result<std::string> replaced = validate_typed_inputs(inputs, "i7", "boolean", "false");
  ASSERT_TRUE(replaced.ok());
  EXPECT_NE(replaced.value().find("\"i7\": false"), std::string::npos);
  // The value alone is 70,000 bytes, over the 65,536 that 64 KiB allows, so the names and quotes
  // around it do not matter.
  EXPECT_EQ(validate_typed_inputs("{}", "big", "text", std::string(70'000, 'x')).error(),
            "Typed inputs are limited to 64 KiB of JSON.");
}

TEST(ScriptDraft, StepArrayEdits) {
  const JsonValue three = json_of(R"([{"command":"a"},{"command":"b"},{"command":"c"}])");
  struct Case {
    const char* what;
    // A plain function pointer, which the lambdas fit because they capture nothing. Taking the
    // steps by value gives each case its own copy of the same three, so no case sees another's
    // edit.
    JsonValue (*edit)(JsonValue);
    const char* after;
  };
  const Case cases[] = {
      {"delete past the end", [](JsonValue s) { EXPECT_FALSE(delete_script_step(s, 3)); return s; },
       R"([{"command":"a"},{"command":"b"},{"command":"c"}])"},
      {"delete the middle", [](JsonValue s) { EXPECT_TRUE(delete_script_step(s, 1)); return s; },
       R"([{"command":"a"},{"command":"c"}])"},
      {"move down", [](JsonValue s) { EXPECT_TRUE(move_script_step(s, 0, 1)); return s; },
       R"([{"command":"b"},{"command":"a"},{"command":"c"}])"},
      {"move the last one down", [](JsonValue s) { EXPECT_FALSE(move_script_step(s, 2, 3)); return s; },
       R"([{"command":"a"},{"command":"b"},{"command":"c"}])"},
      {"breakpoint twice", [](JsonValue s) {
         // Setting the mark a second time succeeds again and leaves a single breakpoint member.
         // Clearing one that was never set succeeds too, and adds no "breakpoint": false.
         EXPECT_TRUE(set_step_breakpoint(s, 1, true));
         EXPECT_TRUE(set_step_breakpoint(s, 1, true));
         return s;
       }, R"([{"command":"a"},{"command":"b","breakpoint":true},{"command":"c"}])"},
      {"clear a breakpoint never set", [](JsonValue s) { EXPECT_TRUE(set_step_breakpoint(s, 0, false)); return s; },
       R"([{"command":"a"},{"command":"b"},{"command":"c"}])"},
      {"stop after a selection past the end", [](JsonValue s) { EXPECT_EQ(insert_stop_step(s, 9), 3u); return s; },
       R"([{"command":"a"},{"command":"b"},{"command":"c"},{"control":"stop"}])"},
      {"stop after the first", [](JsonValue s) { EXPECT_EQ(insert_stop_step(s, 0), 1u); return s; },
       R"([{"command":"a"},{"control":"stop"},{"command":"b"},{"command":"c"}])"},
      {"stop into an empty list", [](JsonValue) {
         // The shared three steps are ignored, as this case needs an empty list. The selected
         // index 4 points at nothing, and the stop step goes in at 0.
         JsonValue e = JsonValue::array();
         EXPECT_EQ(insert_stop_step(e, 4), 0u);
         return e;
       }, R"([{"control":"stop"}])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.edit(three), json_of(c.after));
  }
  JsonValue full = JsonValue::array();
  // Empty objects will do, because the limit looks at the number of steps and not at what they
  // hold.
  for (int i = 0; i < 10'000; ++i) full.push_back(JsonValue::object());
  EXPECT_FALSE(insert_stop_step(full, 0));
  EXPECT_FALSE(append_picker_step(full, "cell.set"));
  EXPECT_FALSE(append_control_step(full, "repeat"));
  EXPECT_FALSE(append_control_step(full, "if"));
  EXPECT_EQ(full.items().size(), 10'000u);
}

TEST(ScriptDraft, ParametersAreWrittenOnlyWhereTheCommandTakesThem) {
  // The picker gives a ready step with its params object, and gives nothing for a command it does
  // not offer, so the dereference relies on "cell.set" being one it knows.
  JsonValue set = *script_command_picker("cell.set");
  EXPECT_TRUE(set_script_step_param(set, "input", "x"));
  // The four offsets are start row, start column, end row and end column. A cell token uses the
  // first two, so {1, 2, 0, 0} becomes rowOffset 1 and columnOffset 2.
  EXPECT_TRUE(set_script_step_param(set, "cell", reference_token("cell", {1, 2, 0, 0})));
  // An input reference is accepted where text was, and replaces the "x" written before it.
  EXPECT_TRUE(set_script_step_param(set, "input", json_of(R"({"$input":"who"})")));
  EXPECT_FALSE(set_script_step_param(set, "colour", "red"));    // no such parameter
  EXPECT_FALSE(set_script_step_param(set, "literal", "yes"));   // a Boolean parameter
  EXPECT_EQ(set, json_of(R"({"command":"cell.set","params":{"cell":{"$cell":{"columnOffset":2,"rowOffset":1}},
                              "input":{"$input":"who"}}})"));
  JsonValue bold = *script_command_picker("home.bold");
  EXPECT_TRUE(set_script_step_param(bold, "on", false));
  EXPECT_FALSE(set_script_step_param(bold, "on", "false"));
  JsonValue bare = json_of(R"({"command":"cell.set"})");
  // The parameter exists for this command, but the step has no params object; the write is refused
  // and none is created.
  EXPECT_FALSE(set_script_step_param(bare, "input", "x"));
  EXPECT_EQ(bare.find("params"), nullptr);
  EXPECT_FALSE(script_command_picker("home.underline"));
  EXPECT_EQ(script_command_picker("range.setValues")->find("params")->find("values")->items().size(), 1u);
}

TEST(ScriptDraft, BranchesKeepTheirLastStepAndAddTheChosenCommand) {
  // A Repeat body and a Then branch keep their last step; an Else branch may empty.
  for (const char* key : {"body", "then", "else"}) {
    SCOPED_TRACE(key);
    JsonValue branch = JsonValue::array();
    ASSERT_TRUE(add_branch_step(branch, "cell.set"));
    ASSERT_TRUE(add_branch_step(branch, "home.bold"));
    // With two steps left any branch may lose one, whichever kind it is. The rule about the last
    // step only matters at the second removal.
    EXPECT_TRUE(remove_branch_step(branch, key, 0));
    ASSERT_EQ(branch.items().size(), 1u);
    EXPECT_EQ(text_value(branch.items()[0], "command"), "home.bold");
    EXPECT_EQ(remove_branch_step(branch, key, 0), std::string_view(key) == "else");
    EXPECT_EQ(branch.items().size(), std::string_view(key) == "else" ? 0u : 1u);
  }
  // "Add command" appends what was last chosen for that branch of that
  // step, "cell.set" until then; a command the picker does not offer is not kept.
  MacrosDialog params;
  // The choice is remembered per step index and branch name, so setting it for step 2's "then"
  // must not change step 2's "else" or step 3's "then".
  EXPECT_EQ(branch_add_choice(params, 2, "then"), "cell.set");
  set_branch_add_choice(params, 2, "then", "edit.clearContents");
  set_branch_add_choice(params, 2, "else", "home.underline");
  EXPECT_EQ(branch_add_choice(params, 2, "then"), "edit.clearContents");
  EXPECT_EQ(branch_add_choice(params, 2, "else"), "cell.set");
  EXPECT_EQ(branch_add_choice(params, 3, "then"), "cell.set");
  JsonValue branch = JsonValue::array();
  ASSERT_TRUE(add_branch_step(branch, branch_add_choice(params, 2, "then")));
  EXPECT_EQ(branch.items()[0], *script_command_picker("edit.clearContents"));
  // A branch of 10,000 steps takes no more.
  JsonValue full = JsonValue::array();
  for (int i = 0; i < 10000; ++i) full.push_back(*script_command_picker("cell.set"));
  EXPECT_FALSE(add_branch_step(full, "cell.set"));
  EXPECT_EQ(full.items().size(), 10000u);
}

TEST(ScriptDraft, RepeatAndIfBlocks) {
  // Counts are shown within 1..1000 and written only when moved.
  JsonValue repeat = *default_control_step("repeat");
  EXPECT_EQ(repeat, json_of(R"({"commands":[{"command":"cell.set","params":{"cell":"A1","input":""}}],
                                "control":"repeat","count":1})"));
  for (auto [stored, shown] : {std::pair<int, int>{0, 1}, {5000, 1000}, {17, 17}}) {
    // Only the shown number is clamped here: 0 shows as 1, 5000 as 1000, and 17 as it is.
    repeat.set("count", stored);
    EXPECT_EQ(repeat_count_shown(repeat), static_cast<std::uint64_t>(shown));
  }
  // Writing a count clamps it too, so 1500 is stored as 1000.
  set_repeat_count(repeat, 1500);
  EXPECT_EQ(index_value(repeat, "count"), 1000u);
  // The expanded size: 1,000 × 10 passes, 1,000 × 11 fails; a count of 0 or 2.5 fails.
  auto block = [](const char* count, int body) {
    JsonValue s = *default_control_step("repeat");
    // The count comes in as JSON text so that a case can give 2.5, which an int argument could not
    // carry.
    s.set("count", json_of(count));
    JsonValue b = JsonValue::array();
    for (int i = 0; i < body; ++i) b.push_back(*script_command_picker("cell.set"));
    s.set("commands", std::move(b));
    JsonValue list = JsonValue::array();
    list.push_back(std::move(s));
    return list;
  };
  // The size is count times body length: 1,000 × 10 is exactly 10,000 and passes, while one more
  // command a pass makes 11,000.
  EXPECT_FALSE(validate_repeat_limits(block("1000", 10)));
  EXPECT_EQ(validate_repeat_limits(block("1000", 11)), "Step 1: a Repeat block may expand to at most 10,000 commands.");
  // The check refuses an out-of-range count instead of clamping it, unlike the value shown in the
  // editor.
  EXPECT_EQ(validate_repeat_limits(block("0", 1)), "Step 1: a Repeat count must be a whole number from 1 to 1,000.");
  EXPECT_EQ(validate_repeat_limits(block("2.5", 1)), "Step 1: a Repeat count must be a whole number from 1 to 1,000.");
  EXPECT_EQ(validate_repeat_limits(block("1001", 1)), "Step 1: a Repeat count must be a whole number from 1 to 1,000.");

  JsonValue test_if = *default_control_step("if");
  EXPECT_EQ(if_value_type(test_if), "text");
  set_if_operator(test_if, "eq");
  EXPECT_EQ(*test_if.find("test")->find("value"), JsonValue(""));
  test_if.find("test")->set("value", "abc");
  // An ordering operator needs a number, so the text "abc" cannot stay and 0 takes its place,
  // which also changes the reported value type.
  set_if_operator(test_if, "lt");
  EXPECT_EQ(*test_if.find("test")->find("value"), JsonValue(0));
  EXPECT_EQ(if_value_type(test_if), "number");
  // This operator compares with nothing, so the value member is removed. Going back to "eq" below
  // has to work from a test without one.
  set_if_operator(test_if, "blank");
  EXPECT_EQ(test_if.find("test")->find("value"), nullptr);
  set_if_operator(test_if, "eq");
  set_if_value_type(test_if, "boolean");
  EXPECT_EQ(*test_if.find("test")->find("value"), JsonValue(false));
  // The Else branch: a default one goes without asking, an edited one asks.
  EXPECT_FALSE(else_branch_is_edited(test_if));
  set_else_branch(test_if, true);
  EXPECT_FALSE(else_branch_is_edited(test_if));
  ASSERT_NE(control_branch_steps(test_if, "else"), nullptr);
  // Changing one parameter inside the default step is enough to make the branch count as edited.
  control_branch_steps(test_if, "else")->items()[0].find("params")->set("input", "mine");
  EXPECT_TRUE(else_branch_is_edited(test_if));
  // The removal goes ahead even for an edited branch. Asking the user first is up to the caller,
  // who has else_branch_is_edited to decide by.
  set_else_branch(test_if, false);
  EXPECT_EQ(test_if.find("else"), nullptr);
  // A "body" belongs to a Repeat, so an If step has no such branch and gives a null pointer.
  EXPECT_EQ(control_branch_steps(test_if, "body"), nullptr);
  // A nested command the picker does not know is kept, never made cell.set.
  JsonValue branch = json_of(R"([{"command":"home.underline","params":{"range":"A1"}}])");
  EXPECT_FALSE(replace_branch_command(branch, 0, "not.a.picker"));
  EXPECT_EQ(text_value(branch.items()[0], "command"), "home.underline");
  EXPECT_TRUE(replace_branch_command(branch, 0, "home.bold"));
  EXPECT_EQ(text_value(branch.items()[0], "command"), "home.bold");
}

TEST(ScriptDraft, ReferenceTokensAndSummaries) {
  struct Case {
    const char* value;
    const char* key;
    std::optional<std::array<std::int32_t, 4>> offsets;
  };
  // An offset has to be a whole number that fits 32 bits: 2147483648 is one past the largest and
  // refused, while -2147483648 is the smallest and passes. A range without its end and a fixed
  // reference such as "C3" have no offsets.
  const Case cases[] = {
      {R"({"$cell":{"rowOffset":2,"columnOffset":-1}})", "cell", std::array<std::int32_t, 4>{2, -1, 0, 0}},
      {R"({"$cell":{"rowOffset":2.5,"columnOffset":1}})", "cell", std::nullopt},
      {R"({"$cell":{"rowOffset":2147483648,"columnOffset":1}})", "cell", std::nullopt},
      {R"({"$cell":{"rowOffset":-2147483648,"columnOffset":2147483647}})", "cell",
       std::array<std::int32_t, 4>{INT32_MIN, INT32_MAX, 0, 0}},
      {R"({"$range":{"start":{"rowOffset":1,"columnOffset":0},"end":{"rowOffset":3,"columnOffset":2}}})", "range",
       std::array<std::int32_t, 4>{1, 0, 3, 2}},
      {R"({"$range":{"start":{"rowOffset":1,"columnOffset":0}}})", "range", std::nullopt},
      {R"("C3")", "cell", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(read_relative_offsets(json_of(c.value), c.key), c.offsets);
    if (c.offsets) {
      // Where offsets were read, writing them as a token and reading that again has to give the
      // same four numbers.
      EXPECT_EQ(read_relative_offsets(reference_token(c.key, *c.offsets), c.key), c.offsets);
    }
  }
  EXPECT_EQ(core::json::to_string(reference_token("range", {1, 0, 3, 2})),
            R"({"$range":{"end":{"columnOffset":2,"rowOffset":3},"start":{"columnOffset":0,"rowOffset":1}}})");
  struct Summary {
    const char* step;
    const char* text;
  };
  // An incomplete step still gets a line: a missing count shows as 0, and missing parts of a test
  // show as question marks. \xC3\x97 is the multiplication sign in UTF-8, kept apart from the
  // digit for the same reason as the dash above.
  const Summary summaries[] = {
      {R"({"control":"stop"})", "Stop"},
      {R"({"control":"repeat","count":4})", "Repeat \xC3\x97" "4"},
      {R"({"control":"repeat"})", "Repeat \xC3\x97" "0"},
      {R"({"control":"if","test":{"cell":"B2","operator":"gt"}})", "If B2 gt"},
      {R"({"control":"if"})", "If ? ?"},
      {R"({"command":"home.bold"})", "home.bold"},
      {R"({"params":{}})", "(missing command)"},
  };
  for (const Summary& s : summaries) EXPECT_EQ(script_step_summary(json_of(s.step)), s.text) << s.step;
}

TEST(ScriptDraft, SnapshotTellsUnsavedChanges) {
  DialogState d = DialogState::custom("macros", "Macros", JsonValue::object());
  // A reference to the state inside d, so edits made through draft are what the checks on d see.
  MacrosDialog& draft = macros_state(d);
  draft.draft.owner = 7;
  draft.draft.editor = "[]";
  EXPECT_TRUE(script_draft_is_dirty(d, 7));  // never saved
  // Takes the snapshot that later checks compare with. The description is part of it, so changing
  // that alone makes the draft dirty again.
  mark_script_draft_saved(draft);
  EXPECT_FALSE(script_draft_is_dirty(d, 7));
  draft.draft.description = "changed";
  EXPECT_TRUE(script_draft_is_dirty(d, 7));
  EXPECT_FALSE(script_draft_is_dirty(d, 8));  // another workbook's draft
  // The draft itself is still changed, but a dialog of another kind is never reported as having a
  // dirty script draft.
  d.kind = "find";
  EXPECT_FALSE(script_draft_is_dirty(d, 7));
}

// The control channel sees the dialog's members under their names: an
// absent one is no key, a set one is reported as it was given, and a value
// of the wrong kind or a name the dialog lacks is refused and changes nothing.
TEST(ScriptDraft, TheChannelReadsAndSetsTheDialogsMembersByName) {
  MacrosDialog m;
  EXPECT_EQ(core::json::to_string(m.values()), "{}");
  struct Set {
    const char* key;
    const char* value;  // JSON
  };
  for (const Set& c : {Set{"scriptEditor", R"("[]")"}, Set{"scriptSelectedStep", "3"},
                       Set{"scriptDebuggerPaused", "true"}, Set{"vbaSource", "\"Sub Go\""},
                       Set{"scriptConfirmReplace", R"({"action":"edit","name":"Old"})"},
                       Set{"vbaRunReviewed", R"({"digest":"ab","document":4,"module":"Module1","procedure":"Go"})"},
                       Set{"scriptBranchAddChoices", R"({"2/then":"home.bold"})"}}) {
    SCOPED_TRACE(c.key);
    const JsonValue value = core::json::parse(c.value).value();
    ASSERT_TRUE(m.set(c.key, value).ok());
    // Kept in a variable because find returns a pointer into it; a pointer into a temporary would
    // dangle on the next line.
    const JsonValue reported = m.values();
    ASSERT_NE(reported.find(c.key), nullptr);
    EXPECT_EQ(*reported.find(c.key), value);
  }
  EXPECT_EQ(m.draft.editor, "[]");
  // The round trip above compares JSON only. These lines show that each name reaches its own typed
  // field, with nested objects taken apart into their members.
  EXPECT_EQ(m.draft.selected_step, 3u);
  EXPECT_EQ(m.run.paused, true);
  EXPECT_EQ(m.vba.source, JsonValue("Sub Go"));
  ASSERT_TRUE(m.draft.confirm_replace.has_value());
  EXPECT_EQ(m.draft.confirm_replace->action, "edit");
  EXPECT_EQ(m.draft.confirm_replace->name, "Old");
  ASSERT_TRUE(m.vba.run_reviewed.has_value());
  EXPECT_EQ(m.vba.run_reviewed->document, 4u);
  EXPECT_EQ(m.vba.run_reviewed->procedure, "Go");
  // The key "2/then" is step index 2 and branch "then", so a choice set by name is the one the Add
  // command button reads.
  EXPECT_EQ(branch_add_choice(m, 2, "then"), "home.bold");
  // A null given through the channel leaves the member absent.
  ASSERT_TRUE(m.set("vbaSource", JsonValue()).ok());
  EXPECT_FALSE(m.vba.source.has_value());
  EXPECT_EQ(m.values().find("vbaSource"), nullptr);

  // The whole report is compared afterwards, so a refused value that had changed any reported
  // member, even another one, would show.
  const std::string before = core::json::to_string(m.values());
  // Strings are not converted to numbers or Booleans, a step index cannot be negative, and a
  // member that holds an object does not take plain text.
  for (const Set& c : {Set{"scriptEditor", "5"}, Set{"scriptSelectedStep", R"("3")"},
                       Set{"scriptSelectedStep", "-1"}, Set{"scriptDebuggerPaused", R"("yes")"},
                       Set{"scriptConfirmReplace", R"("new")"}, Set{"scriptNoSuchField", "1"}}) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    EXPECT_FALSE(m.set(c.key, core::json::parse(c.value).value()).ok());
  }
  EXPECT_EQ(core::json::to_string(m.values()), before);

  // Closing the dialog blanks the typed secrets and keeps the rest.
  ASSERT_TRUE(m.set("scriptNewInputPassword", JsonValue("s3cret")).ok());
  // The same secret is put in both places, the field being typed and the saved password inputs, so
  // one search of the report covers the two.
  ASSERT_TRUE(m.set("scriptPasswordInputs", core::json::parse(R"({"dbPassword":"s3cret"})").value()).ok());
  m.clear_secrets();
  EXPECT_EQ(core::json::to_string(m.values()).find("s3cret"), std::string::npos);
  EXPECT_EQ(m.inputs.new_password, "");
  EXPECT_EQ(m.draft.editor, "[]");
}

}  // namespace
}  // namespace tabloom::gui::script_editor

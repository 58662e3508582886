// Dialog state from a command's typed parameters: the field each parameter
// gets, defaults and the selection filled in, the checks before OK, and the
// submit through the command.
#include "gui/dialogs/host/internal/host.h"
#include "gui/views/internal/dialog_state.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app_harness.h"
#include "core/json.h"
#include "engine/registry.h"

namespace tabloom::gui {
namespace {

using core::json::JsonValue;
using engine::ParamSpec;
using engine::ParamType;
using test::Harness;
using test::object_of;

// A dialog's typed state as the control channel sets it: a value its member
// cannot hold is refused and the member keeps its value.
struct CountsDialog final : DialogModelOf<CountsDialog> {
  // Starting values are distinct and nonzero, so a refused write shows up as the member still
  // holding 3 or -2, not as a reset to zero.
  std::size_t rows = 3;
  int offset = -2;
  // An empty optional is left out of values() altogether, which is why most expected objects below
  // have no "limit" key.
  std::optional<std::uint32_t> limit;
  template <typename V>
  void visit(V&& v) {
    // The string given here is the key that set() matches and values() writes, so a key such as
    // "columns" that is not visited is refused.
    v("rows", rows);
    v("offset", offset);
    v("limit", limit);
  }
};

TEST(DialogModel, WholeNumbersOutsideAMembersRangeAreRefused) {
  struct Case {
    const char* key;
    const char* value;
    bool taken;
    // The whole state after the call, so that a case also shows the other members were left alone.
    const char* values;
  };
  // The numeric cases sit on the edges of each member's type: 2147483648 is one past the largest
  // 32-bit int and 4294967296 one past the largest uint32_t, while 4294967295 still fits.
  // Fractions are refused rather than rounded, and the string "7" is not converted to a number.
  const Case cases[] = {
      {"rows", "7", true, R"({"rows":7,"offset":-2})"},
      {"rows", "-1", false, R"({"rows":3,"offset":-2})"},
      {"rows", "2.5", false, R"({"rows":3,"offset":-2})"},
      {"rows", "1e300", false, R"({"rows":3,"offset":-2})"},
      {"rows", "18446744073709551616", false, R"({"rows":3,"offset":-2})"},
      {"offset", "-2147483648", true, R"({"rows":3,"offset":-2147483648})"},
      {"offset", "2147483648", false, R"({"rows":3,"offset":-2})"},
      {"offset", "-1e20", false, R"({"rows":3,"offset":-2})"},
      {"limit", "4294967295", true, R"({"rows":3,"offset":-2,"limit":4294967295})"},
      {"limit", "4294967296", false, R"({"rows":3,"offset":-2})"},
      {"limit", "null", true, R"({"rows":3,"offset":-2})"},
      {"rows", "\"7\"", false, R"({"rows":3,"offset":-2})"},
      {"columns", "1", false, R"({"rows":3,"offset":-2})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    // A fresh dialog for each case, so a value taken by one case cannot leak into the next one's
    // expected object.
    CountsDialog d;
    const core::Result<JsonValue> value = core::json::parse(c.value);
    ASSERT_TRUE(value.ok());
    EXPECT_EQ(d.set(c.key, value.value()).ok(), c.taken);
    EXPECT_EQ(d.values(), object_of(c.values));
  }
}

// Nothing can be read out of the values a call returns until they are
// kept: a pointer, member list or text taken from the temporary would
// dangle.
template <typename T>
concept LooksUp = requires(T values) { values.find("rows"); } || requires(T values) { values.members(); } ||
                  requires(T values) { values.items(); } || requires(T values) { values.as_string(); };
// Checked on types alone: decltype and declval call nothing. One usable accessor out of the four
// is enough to satisfy LooksUp and stop the build.
static_assert(!LooksUp<decltype(dialog_values(std::declval<const DialogState&>()))>);
static_assert(!LooksUp<decltype(dialog_value(std::declval<const DialogState&>(), "rows"))>);
// Shows the concept can be met; without it, a misspelled accessor in LooksUp could make the two
// assertions above hold for every type.
static_assert(LooksUp<JsonValue>);

TEST(DialogValues, KeptTheyAreTheTypedStatesValuesOrTheForms) {
  // The form values are empty, so the 7 and -2 expected below can only come from the model
  // attached on the next line.
  DialogState typed = DialogState::custom("counts", "Counts", JsonValue::object());
  typed.model = std::make_unique<CountsDialog>();
  ASSERT_TRUE(set_dialog_value(typed, "rows", JsonValue(7)).ok());
  DialogState form = DialogState::custom("form", "Form", object_of(R"({"name":"a","count":2})"));
  const struct {
    const DialogState* dialog;
    const char* values;
  } cases[] = {{&typed, R"({"rows":7,"offset":-2})"}, {&form, R"({"name":"a","count":2})"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.values);
    const JsonValue kept = dialog_values(*c.dialog);
    EXPECT_EQ(kept, object_of(c.values));
    // Keeping the result under its own type and converting it twice shows that conversion from a
    // named object copies: had the first conversion moved the values out, the second comparison
    // would fail.
    const TakenJson taken = dialog_values(*c.dialog);
    EXPECT_EQ(JsonValue(taken), kept);  // a copy of the taken values, which stay
    EXPECT_EQ(JsonValue(taken), kept);
    EXPECT_EQ(core::json::to_string(dialog_values(*c.dialog)), core::json::to_string(kept));
  }
}

// Each dialog is also asked for a key that only the other one has ("name" of the typed one, "rows"
// of the form), and both answer null rather than fail.
TEST(DialogValues, OneKeptIsTheNamedValueOrNullAndComparesAsIt) {
  DialogState typed = DialogState::custom("counts", "Counts", JsonValue::object());
  typed.model = std::make_unique<CountsDialog>();
  ASSERT_TRUE(set_dialog_value(typed, "rows", JsonValue(7)).ok());
  const DialogState form = DialogState::custom("form", "Form", object_of(R"({"name":"a","count":2})"));
  const struct {
    const DialogState* dialog;
    const char* key;
    const char* value;
  } cases[] = {{&typed, "rows", "7"},        {&typed, "offset", "-2"},  {&typed, "name", "null"},
               {&form, "name", "\"a\""}, {&form, "count", "2"}, {&form, "rows", "null"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " = " + c.value);
    const JsonValue want = core::json::parse(c.value).value();
    const JsonValue kept = dialog_value(*c.dialog, c.key);
    EXPECT_EQ(kept, want);
    // The result is compared straight from the call, without being kept, with the operands in both
    // orders. The two != checks cover an equal and an unequal value, so an operator with a
    // constant answer would fail one of them.
    EXPECT_TRUE(dialog_value(*c.dialog, c.key) == want);
    EXPECT_TRUE(want == dialog_value(*c.dialog, c.key));
    EXPECT_FALSE(dialog_value(*c.dialog, c.key) != want);
    EXPECT_TRUE(dialog_value(*c.dialog, c.key) != JsonValue("something else"));
  }
}

TEST(DialogFields, EachParameterTypeGetsItsWidget) {
  struct Case {
    ParamSpec param;
    // Empty when the parameter gets no field at all, as for Object, Array and Any.
    std::optional<FieldKind> kind;
  };
  // The kind does not follow from the type alone: "text" and "password" are both ParamType::Text,
  // and the name makes the second a Password field. Number and Integer share one kind and are told
  // apart by the field's integer flag.
  const Case cases[] = {
      {{.name = "text", .type = ParamType::Text}, FieldKind::Text},
      {{.name = "path", .type = ParamType::Path}, FieldKind::Text},
      {{.name = "password", .type = ParamType::Text}, FieldKind::Password},
      {{.name = "range", .type = ParamType::Range}, FieldKind::Reference},
      {{.name = "cell", .type = ParamType::Cell}, FieldKind::Reference},
      {{.name = "sheet", .type = ParamType::Sheet}, FieldKind::SheetList},
      {{.name = "height", .type = ParamType::Number}, FieldKind::Number},
      {{.name = "count", .type = ParamType::Integer}, FieldKind::Number},
      {{.name = "on", .type = ParamType::Boolean}, FieldKind::Check},
      {{.name = "order", .type = ParamType::Choice, .choices = {"asc", "desc"}}, FieldKind::Choice},
      {{.name = "style", .type = ParamType::Object}, std::nullopt},
      {{.name = "cells", .type = ParamType::Array}, std::nullopt},
      {{.name = "value", .type = ParamType::Any}, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<DialogField> f = field_from_spec(c.param);
    // Must be an ASSERT: once both sides agree on having a value, c.kind can be dereferenced
    // inside the if below.
    ASSERT_EQ(f.has_value(), c.kind.has_value()) << c.param.name;
    if (f) {
      EXPECT_EQ(f->kind, *c.kind) << c.param.name;
    }
  }
  // The label comes from the description with its first letter raised, "row height" to "Row
  // height", and not from the name "height".
  const DialogField height = *field_from_spec({.name = "height",
                                               .type = ParamType::Integer,
                                               .required = true,
                                               .min = 0,
                                               .max = 409,
                                               .description = "row height"});
  EXPECT_EQ(height.label, "Row height");
  EXPECT_TRUE(height.integer && height.required);
  EXPECT_EQ(height.min, 0.0);
  EXPECT_EQ(height.max, 409.0);
  EXPECT_EQ(
      field_from_spec({.name = "order", .type = ParamType::Choice, .choices = {"asc", "desc"}})->options,
      (std::vector<ChoiceOption>{{"asc", "asc"}, {"desc", "desc"}}));
  // Cell and Range are both Reference fields; single_cell is what limits this one to a single
  // cell.
  EXPECT_TRUE(field_from_spec({.name = "cell", .type = ParamType::Cell})->single_cell);
  // A parameter without a widget is dropped from the list, so only "b" remains of the two.
  EXPECT_EQ(fields_from_specs(std::vector<ParamSpec>{{.name = "a", .type = ParamType::Object},
                                                     {.name = "b", .type = ParamType::Boolean}})
                .size(),
            1u);
}

// No handler or enabled check is set here; the submit test adds its own. Each default is JSON
// text, so the string default carries its own quotes. The order of the parameters matters, because
// tests reach the sheet field as fields[2].
engine::CommandDescriptor sort_command() {
  return {
      .id = "test.sortBy",
      .label = "Sort By",
      .param_specs = {
          {.name = "range", .type = ParamType::Range, .required = true},
          {.name = "key", .type = ParamType::Cell},
          {.name = "sheet", .type = ParamType::Sheet},
          {.name = "order", .type = ParamType::Choice, .choices = {"asc", "desc"}, .default_json = "\"asc\""},
          {.name = "header", .type = ParamType::Boolean, .default_json = "false"},
          {.name = "levels", .type = ParamType::Integer, .min = 1, .max = 64}}};
}

TEST(DialogFields, OpeningFillsDefaultsThenTheSelection) {
  Harness h;
  // The active cell differs from the range's first cell, so the test can tell that "range" takes
  // the whole selection, B2:D4, while "key" takes the active cell, C3.
  ASSERT_TRUE(
      h.app.run_engine_command("selection.set", object_of(R"({"range":"B2:D4","active":"C3"})")).ok());
  DialogState d = command_dialog(sort_command(), "sortBy", "Sort By", object_of(R"({"order":"desc"})"));
  prefill_from_selection(d, h.app.engine.active_document());
  EXPECT_EQ(d.submit_command, "test.sortBy");
  // All six parameters get a field, though "levels" has neither a default nor a value from the
  // selection and so stays out of the values below.
  EXPECT_EQ(d.fields.size(), 6u);
  // The opener's value wins over the default; defaults fill the rest.
  EXPECT_EQ(d.values,
            object_of(R"({"order":"desc","header":false,"range":"B2:D4","key":"C3","sheet":"Sheet1"})"));
  EXPECT_EQ(d.fields[2].options, (std::vector<ChoiceOption>{{"Sheet1", "Sheet1"}}));

  // A value given is not replaced by the selection.
  DialogState given = command_dialog(sort_command(), "sortBy", "Sort By", object_of(R"({"range":"A1:A9"})"));
  prefill_from_selection(given, h.app.engine.active_document());
  EXPECT_EQ(*given.values.find("range"), JsonValue("A1:A9"));
  // Without a document nothing is filled from it.
  DialogState none = command_dialog(sort_command(), "sortBy", "Sort By", JsonValue());
  prefill_from_selection(none, nullptr);
  EXPECT_EQ(none.values.find("range"), nullptr);
}

TEST(DialogFields, ChecksNameTheFieldAndTheRule) {
  DialogState d = command_dialog(sort_command(), "sortBy", "Sort By", JsonValue::object());
  // This test does not prefill from a document, so the sheet list is set by hand to give "Other"
  // something to be checked against.
  d.fields[2].options = {{"Sheet1", "Sheet1"}};
  struct Case {
    const char* values;
    std::optional<std::string> problem;
  };
  // Only "range" is required, so absent optional values raise no problem, and a value of spaces
  // counts as blank. The bounds of "levels" are inclusive: 64 passes, 0 and 65 do not.
  const Case cases[] = {
      {R"({})", "Enter a value for Range."},
      {R"({"range":"  "})", "Enter a value for Range."},
      {R"({"range":"A1:B2"})", std::nullopt},
      {R"({"range":"A1:B2","order":"sideways"})", "Choose one of the options for Order."},
      {R"({"range":"A1:B2","sheet":"Other"})", "Choose one of the options for Sheet."},
      {R"({"range":"A1:B2","levels":0})", "Levels must be between 1 and 64."},
      {R"({"range":"A1:B2","levels":65})", "Levels must be between 1 and 64."},
      {R"({"range":"A1:B2","levels":2.5})", "Levels must be a whole number."},
      {R"({"range":"A1:B2","levels":"3"})", "Levels must be a number."},
      {R"({"range":"A1:B2","levels":64,"header":true})", std::nullopt},
      {R"({"range":"A1:B2","header":"yes"})", "Header must be on or off."},
  };
  for (const Case& c : cases) {
    d.values = object_of(c.values);
    EXPECT_EQ(dialog_problem(d), c.problem) << c.values;
  }
  // Optional fields left blank are not sent; values no field names are.
  d.values = object_of(R"({"range":"A1:B2","key":"","extra":1})");
  EXPECT_EQ(dialog_command_params(d), object_of(R"({"range":"A1:B2","extra":1})"));
}

// The handler is a plain function with no state of its own, so it leaves its parameters here. The
// optional tells "never ran" from "ran with an empty object", and it outlives a test, so it must
// be reset before use.
std::optional<JsonValue>& received() {
  static std::optional<JsonValue> params;
  return params;
}

engine::CommandResult<JsonValue> record_sort(engine::Engine&, const JsonValue& params) {
  // Recorded before the refusal, so a failed run leaves its parameters behind too.
  received() = params;
  if (params.find("order") != nullptr && params.find("order")->as_string() == "desc") {
    return engine::CommandError::failed("descending is refused here");
  }
  return JsonValue::object();
}

TEST(DialogSubmit, OkRunsTheCommandAndClosesOnlyOnSuccess) {
  Harness h;
  engine::CommandDescriptor sort = sort_command();
  sort.handler = record_sort;
  sort.enabled = engine::enabled_always;
  // Declared before the override, so the list is destroyed after it.
  const std::vector<engine::CommandDescriptor> commands{sort};
  engine::ScopedCommandRegistryOverride scoped(commands);

  h.app.dialog = command_dialog(sort, "sortBy", "Sort By", JsonValue::object());
  // A problem keeps the dialog and runs nothing.
  received().reset();
  core::Result<JsonValue> r = submit_dialog(h.ctx());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Enter a value for Range.");
  EXPECT_FALSE(received().has_value());
  ASSERT_TRUE(h.app.dialog.has_value());

  // The command's failure keeps the dialog with its values.
  h.app.dialog->values = object_of(R"({"range":"A1:B2","order":"desc","key":""})");
  // The values pass the dialog's own checks, so this failure comes from the handler refusing
  // "desc".
  r = submit_dialog(h.ctx());
  EXPECT_FALSE(r.ok());
  ASSERT_TRUE(h.app.dialog.has_value());
  EXPECT_EQ(*h.app.dialog->values.find("order"), JsonValue("desc"));

  // Edits the same dialog that survived the failure, as a user correcting one field would.
  h.app.dialog->values.set("order", "asc");
  r = submit_dialog(h.ctx());
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_FALSE(h.app.dialog.has_value());
  ASSERT_TRUE(received().has_value());
  // The earlier refused run also left a record, so "asc" is what shows the second run arrived. The
  // blank "key" is not sent, and "header" is missing because the values were replaced whole above,
  // its default included.
  EXPECT_EQ(*received(), object_of(R"({"order":"asc","range":"A1:B2"})"));
}

}  // namespace
}  // namespace tabloom::gui

// Checks, flattening and If tests of native script steps. Control blocks
// never nest: a Repeat body or an If branch holds ordinary commands only.
#include "engine/scripts/internal/script_steps.h"

#include <cmath>
#include <limits>

#include "core/unicode.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"

namespace tabloom::engine {

using core::json::JsonValue;
using core::json::Number;

namespace {

// Checks names only: an empty object passes, and a listed member may be absent. Callers therefore
// look up required members themselves after this test.
bool has_only_members(const JsonValue& object, std::initializer_list<std::string_view> allowed) {
  for (const JsonValue::Member& m : object.members()) {
    bool known = false;
    for (std::string_view name : allowed) known = known || m.first == name;
    if (!known) return false;
  }
  return true;
}

// Yields an empty view for a non-object, a missing `control` or a `control` that is not text, so
// callers can compare against a block name without checking types first. The view does not own its
// characters; use it only while the step is alive.
std::string_view control_of(const JsonValue& step) {
  if (!step.is_object()) return {};
  const JsonValue* control = step.find("control");
  return control != nullptr && control->is_string() ? std::string_view(control->as_string()) : std::string_view();
}

bool is_finite_number(const JsonValue& value) {
  return value.is_number() && std::isfinite(value.as_number().as_f64());
}

// One ordinary command of a Repeat body or an If branch; `label` is
// "Repeat body command {m}" or "If {branch} command {m}".
CommandStatus check_ordinary_command(const JsonValue& item, const std::string& label, std::string_view command) {
  auto fail = [&](std::string_view what) { return CommandError::invalid_params(command, label + std::string(what)); };
  if (!item.is_object()) return fail(" must be an object");
  // This is what keeps blocks from nesting: `control` is not an allowed key, so a Stop, Repeat or
  // If inside a body or branch fails here, as does a command carrying its own `breakpoint`.
  if (!has_only_members(item, {"command", "params"})) return fail(" cannot contain controls, breakpoints, or unknown keys");
  // Trimming only decides whether the ID is blank. The lookup below uses the text as written, so
  // surrounding spaces are not removed for it.
  const JsonValue* id = item.find("command");
  if (id == nullptr || !id->is_string() || core::trim_white_space(id->as_string()).empty())
    return fail(" needs a command ID");
  const std::string& name = id->as_string();
  // The prefix is refused even for registered commands, so a block cannot start another script
  // from inside itself.
  if (std::string_view(name).starts_with("automate.") || find_command(name) == nullptr)
    return fail(" uses an unknown or nested automation command");
  const JsonValue* params = item.find("params");
  // The type of `params` is not verified until the next check, hence the `is_object` guard before
  // looking for `path`.
  if (std::string_view(name).starts_with("window.") || std::string_view(name).starts_with("file.") ||
      (params != nullptr && params->is_object() && params->find("path") != nullptr))
    return fail(" cannot use window, file, or path access");
  if (params != nullptr && !params->is_object()) return fail(" params must be an object");
  return CommandOk{};
}

}  // namespace

// Goes by how the number is stored, not by its value: a whole number held as F64 is not an integer
// here.
bool is_json_integer(const JsonValue& value) {
  return value.is_number() && value.as_number().kind != Number::Kind::F64;
}

// A `breakpoint` of the wrong type simply reads as unset. Rejecting it is left to `is_stop_step`,
// `parse_if_step` and `parse_repeat_block`.
bool step_has_breakpoint(const JsonValue& step) {
  if (!step.is_object()) return false;
  const JsonValue* mark = step.find("breakpoint");
  return mark != nullptr && mark->is_bool() && mark->as_bool();
}

// Has three outcomes: true for a well-formed Stop, false for a step that is something else, and an
// error for a `control` that is unknown or malformed.
CommandResult<bool> is_stop_step(const JsonValue& step, std::string_view command) {
  if (!step.is_object()) return false;
  const JsonValue* control = step.find("control");
  if (control == nullptr) return false;
  // Repeat and If are only recognised by name here; their shape is checked by their own parsers.
  if (control->is_string() && (control->as_string() == "repeat" || control->as_string() == "if")) return false;
  if (!control->is_string() || control->as_string() != "stop" || !has_only_members(step, {"control", "breakpoint"})) {
    return CommandError::invalid_params(
        command, "unknown or malformed native macro control; use Stop, a bounded Repeat block, or a bounded If block");
  }
  if (const JsonValue* mark = step.find("breakpoint"); mark != nullptr && !mark->is_bool())
    return CommandError::invalid_params(command, "a Stop step's `breakpoint` must be true or false");
  return true;
}

// A null `branch` means the member was absent and gives an empty list, which is how `else` stays
// optional. `parse_if_step` insists on `then` before calling this.
CommandResult<std::vector<JsonValue>> parse_if_branch(const JsonValue* branch, std::string_view branch_name,
                                                      std::string_view command) {
  std::vector<JsonValue> list;
  if (branch == nullptr) return list;
  const std::string name(branch_name);
  if (!branch->is_array())
    return CommandError::invalid_params(command, "If `" + name + "` must be an array of ordinary commands");
  // Incremented before use, so error messages count commands from 1.
  std::size_t position = 0;
  for (const JsonValue& item : branch->items()) {
    ++position;
    YXO_CMD_TRY(check_ordinary_command(item, "If " + name + " command " + std::to_string(position), command));
  }
  list = branch->items();
  return list;
}

// An empty optional means the step is not an If, which is no error; once `control` is "if", any
// defect in the step is one.
CommandResult<std::optional<IfStep>> parse_if_step(const JsonValue& step, std::string_view command) {
  if (control_of(step) != "if") return std::optional<IfStep>();
  auto fail = [command](std::string message) { return CommandError::invalid_params(command, std::move(message)); };
  if (!has_only_members(step, {"control", "test", "then", "else", "breakpoint"}))
    return fail("an If step must contain only `control`, `test`, `then`, optional `else`, and optional Boolean "
                "`breakpoint`");
  if (const JsonValue* mark = step.find("breakpoint"); mark != nullptr && !mark->is_bool())
    return fail("an If step's `breakpoint` must be true or false");
  const JsonValue* test = step.find("test");
  if (test == nullptr || !test->is_object()) return fail("an If step needs a `test` object");
  if (!has_only_members(*test, {"cell", "operator", "value"}))
    return fail("an If test must contain only `cell`, `operator`, and optional `value`");
  if (step.find("then") == nullptr) return fail("an If step needs a `then` command array");
  const JsonValue* cell = test->find("cell");
  if (cell == nullptr || !cell->is_string() || !core::CellRef::parse_a1(cell->as_string()))
    return fail("an If test `cell` must be a single A1 reference on the active sheet");
  const JsonValue* op = test->find("operator");
  if (op == nullptr || !op->is_string()) return fail("an If test needs an `operator`");
  const std::string& name = op->as_string();
  const JsonValue* value = test->find("value");
  // The operator decides what `value` may be. eq and ne accept an explicit null but not a missing
  // member, the ordering tests need a finite number, and the blank tests refuse the member
  // altogether, even when it is null.
  if (name == "eq" || name == "ne") {
    if (value == nullptr) return fail("eq and ne tests require a scalar `value`");
    if (value->is_array() || value->is_object()) return fail("an If test `value` must be null, Boolean, number, or text");
    if (value->is_number() && !is_finite_number(*value)) return fail("an If test numeric `value` must be finite");
  } else if (name == "lt" || name == "le" || name == "gt" || name == "ge") {
    if (value == nullptr || !is_finite_number(*value))
      return fail("lt, le, gt, and ge tests require a finite numeric `value`");
  } else if (name == "blank" || name == "notBlank") {
    if (value != nullptr) return fail("blank and notBlank tests do not take a `value`");
  } else {
    return fail("an If test operator must be eq, ne, lt, le, gt, ge, blank, or notBlank");
  }
  IfStep parsed;
  parsed.cell = cell->as_string();
  parsed.op = name;
  // Stays unset for blank and notBlank, whereas eq with null stores a null value.
  if (value != nullptr) parsed.value = *value;
  YXO_CMD_ASSIGN_OR_RETURN(parsed.then_commands, parse_if_branch(step.find("then"), "then", command));
  YXO_CMD_ASSIGN_OR_RETURN(parsed.else_commands, parse_if_branch(step.find("else"), "else", command));
  // One empty branch is fine: an empty `then` with a filled `else` acts only when the test fails.
  if (parsed.then_commands.empty() && parsed.else_commands.empty())
    return fail("an If step needs at least one command in `then` or `else`");
  return std::optional<IfStep>(std::move(parsed));
}

CommandResult<std::optional<RepeatBlock>> parse_repeat_block(const JsonValue& step, std::string_view command) {
  if (control_of(step) != "repeat") return std::optional<RepeatBlock>();
  auto fail = [command](std::string message) { return CommandError::invalid_params(command, std::move(message)); };
  if (!has_only_members(step, {"control", "count", "commands", "breakpoint"}))
    return fail("a Repeat block must contain only `control`, `count`, `commands`, and optional Boolean `breakpoint`");
  if (const JsonValue* mark = step.find("breakpoint"); mark != nullptr && !mark->is_bool())
    return fail("a Repeat block's `breakpoint` must be true or false");
  const JsonValue* count = step.find("count");
  // The kind must be tested before `u` is read, and it also turns away negative and fractional
  // counts. Zero is refused, so an accepted block always runs at least once.
  if (count == nullptr || !is_json_integer(*count) || count->as_number().kind != Number::Kind::U64 ||
      count->as_number().u == 0 || count->as_number().u > kMaxRepeatCount)
    return fail("a Repeat block's `count` must be an integer from 1 through 1000");
  const JsonValue* body = step.find("commands");
  if (body == nullptr || !body->is_array() || body->items().empty())
    return fail("a Repeat block's `commands` must be a nonempty array of ordinary commands");
  std::size_t position = 0;
  for (const JsonValue& item : body->items()) {
    ++position;
    YXO_CMD_TRY(check_ordinary_command(item, "Repeat body command " + std::to_string(position), command));
  }
  // Bounds the product as well as the count: 1000 rounds of 10 commands make 10000 and pass, 1000
  // rounds of 11 make 11000 and fail. Saturating keeps a huge product from wrapping round to a
  // small one.
  if (core::saturating_mul(count->as_number().u, body->items().size()) > kMaxExpandedCommands)
    return fail("a Repeat block may expand to at most 10000 commands");
  return std::optional<RepeatBlock>(RepeatBlock{count->as_number().u, body->items()});
}

// Turns one step into the list to run: a Repeat is unrolled, a Stop gives an empty list, and
// anything else comes back as a single entry. An If stays whole because its branch depends on a
// cell value read later by `evaluate_if_test`. A breakpoint on a Repeat or Stop is not carried
// into the list, so read it from the original step.
CommandResult<std::vector<JsonValue>> expand_script_step(const JsonValue& step, std::string_view command) {
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<RepeatBlock> repeat, parse_repeat_block(step, command));
  std::vector<JsonValue> flat;
  if (repeat) {
    // The product is already bounded by `parse_repeat_block`. Whole bodies are appended in turn:
    // count 3 with commands A, B gives A B A B A B.
    flat.reserve(repeat->count * repeat->commands.size());
    for (std::uint64_t i = 0; i < repeat->count; ++i) flat.insert(flat.end(), repeat->commands.begin(), repeat->commands.end());
    return flat;
  }
  YXO_CMD_ASSIGN_OR_RETURN(const bool stop, is_stop_step(step, command));
  if (!stop) flat.push_back(step);
  return flat;
}

// Chooses a branch but runs none of it; the caller gets the commands to execute. The cell is read
// from `engine` at the moment of the call, so call it when the step is reached, after earlier
// commands have taken effect.
CommandResult<std::optional<IfOutcome>> evaluate_if_test(Engine& engine, const JsonValue& step,
                                                         std::string_view command) {
  YXO_CMD_ASSIGN_OR_RETURN(std::optional<IfStep> parsed, parse_if_step(step, command));
  if (!parsed) return std::optional<IfOutcome>();
  JsonValue request = JsonValue::object();
  request.set("cell", parsed->cell);
  YXO_CMD_ASSIGN_OR_RETURN(const JsonValue reply, dispatch_command(engine, "cell.get", std::move(request)));
  const JsonValue* value = reply.is_object() ? reply.find("value") : nullptr;
  // A reply without `value` selects `else` whatever the operator, blank included; a `value` that
  // is null is a different case and does satisfy blank.
  const bool taken = value != nullptr && if_test_holds(*value, parsed->op, parsed->value);
  IfOutcome outcome{taken, taken ? std::move(parsed->then_commands) : std::move(parsed->else_commands)};
  return std::optional<IfOutcome>(std::move(outcome));
}

// Never converts between types: the number 1 differs from the text "1" and from true, and null
// differs from empty text. Numbers are compared as doubles, so integers beyond 2^53 can lose their
// last digits first.
bool if_values_equal(const JsonValue& a, const JsonValue& b) {
  if (a.is_null() && b.is_null()) return true;
  if (a.is_bool() && b.is_bool()) return a.as_bool() == b.as_bool();
  if (a.is_number() && b.is_number()) {
    const double x = a.as_number().as_f64();
    const double y = b.as_number().as_f64();
    return std::isfinite(x) && std::isfinite(y) && x == y;
  }
  if (a.is_string() && b.is_string()) return a.as_string() == b.as_string();
  return false;
}

bool if_test_holds(const JsonValue& cell_value, std::string_view op, const std::optional<JsonValue>& test_value) {
  if (op == "blank") return cell_value.is_null();
  if (op == "notBlank") return !cell_value.is_null();
  const JsonValue test = test_value.value_or(JsonValue());
  if (op == "eq") return if_values_equal(cell_value, test);
  // As the plain negation of eq, this also holds when the types differ: a cell with the text "5"
  // is ne 5.
  if (op == "ne") return !if_values_equal(cell_value, test);
  // Ordering tests fail for anything but finite numbers, so for a text or empty cell lt 5 and ge 5
  // are both false. Swapping an operator for its opposite and exchanging the branches therefore
  // does not keep the behaviour.
  if (!is_finite_number(cell_value) || !is_finite_number(test)) return false;
  const double x = cell_value.as_number().as_f64();
  const double y = test.as_number().as_f64();
  if (op == "lt") return x < y;
  if (op == "le") return x <= y;
  if (op == "gt") return x > y;
  if (op == "ge") return x >= y;
  return false;
}

}  // namespace tabloom::engine

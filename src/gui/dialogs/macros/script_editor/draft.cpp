// The draft's snapshot and the edits of its step array.
#include "gui/dialogs/macros/script_editor/internal/draft.h"

#include <algorithm>
#include <limits>

#include "engine/param_spec.h"
#include "engine/registry.h"
#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/dialogs/macros/script_editor/internal/envelope.h"
#include "gui/i18n/shown_text.h"
#include "gui/views/internal/dialog_state.h"

namespace tabloom::gui::script_editor {

namespace {

// Edits a script draft held as a JSON array of steps and tells whether the draft has unsaved
// changes. The edits work in place on the JSON value they are given, and none of them writes the
// draft's editor text, so a change counts for the snapshot once a caller has put the new text
// there. New steps are built from fixed templates, then appended with their index returned. The
// array inside a Repeat or If step is fetched through control_branch_steps and edited with the
// same list operations as the top level.
constexpr std::array<std::string_view, 5> kPickerCommands = {"cell.set", "range.setValues", "home.bold",
                                                             "home.italic", "edit.clearContents"};
// Matched to kPickerCommands by position: "home.bold" is entry 2 in both, so its form is Switch.
// The size follows the other array, but the order does not, so a command inserted there needs its
// form inserted at the same place here.
constexpr std::array<PickerForm, kPickerCommands.size()> kPickerForms = {
    PickerForm::CellInput, PickerForm::Values, PickerForm::Switch, PickerForm::Switch, PickerForm::RangeOnly};

// A step that is not an object, or whose "control" is not a string, is of no kind, so callers may
// pass any JSON value.
bool is_control(const JsonValue& step, std::string_view kind) {
  const JsonValue* c = step.is_object() ? step.find("control") : nullptr;
  return c != nullptr && c->is_string() && c->as_string() == kind;
}

// The token must be the object's single member: {"$input": "rate"} is one, while the same object
// with a second key is judged as an ordinary value.
bool is_input_token(const JsonValue& v) {
  if (!v.is_object() || v.members().size() != 1) return false;
  const JsonValue* name = v.find("$input");
  return name != nullptr && name->is_string();
}

// Whether a value suits the parameter's type as a step may hold it (tokens
// stand for what the engine resolves at run start).
bool value_fits(const engine::ParamSpec& spec, std::string_view key, const JsonValue& v) {
  using engine::ParamType;
  // Checked before the type, so a token is accepted for a number, a flag or a choice as well.
  if (is_input_token(v)) return true;
  switch (spec.type) {
    case ParamType::Any: return true;
    case ParamType::Cell:
    // Which token counts depends on the key as well as the type: under "cell" it is "$cell", under
    // any other key "$range".
    case ParamType::Range: return v.is_string() || is_reference_token(v, key);
    case ParamType::Sheet:
    case ParamType::Text:
    case ParamType::Path: return v.is_string();
    case ParamType::Number:
    case ParamType::Integer: return v.is_number();
    case ParamType::Boolean: return v.is_bool();
    case ParamType::Choice:
      // Compared byte for byte, so a choice in another letter case does not fit.
      return v.is_string() && std::find(spec.choices.begin(), spec.choices.end(), v.as_string()) != spec.choices.end();
    case ParamType::Object: return v.is_object();
    case ParamType::Array: return v.is_array();
  }
  // Without a default label a compiler can warn about a type missing from the switch; a value
  // outside the listed ones fits nothing.
  return false;
}

// Also the yardstick of else_branch_is_edited: when this template changes, an Else branch made
// from the former one counts as edited.
JsonValue default_cell_set() {
  JsonValue params = JsonValue::object();
  params.set("cell", "A1");
  params.set("input", "");
  JsonValue step = JsonValue::object();
  step.set("command", "cell.set");
  step.set("params", std::move(params));
  return step;
}

// The row comes first in the arguments and the column first in the object, which keeps its keys in
// alphabetical order.
JsonValue offset_pair(std::int32_t row, std::int32_t col) {
  JsonValue o = JsonValue::object();
  o.set("columnOffset", static_cast<std::int64_t>(col));
  o.set("rowOffset", static_cast<std::int64_t>(row));
  return o;
}

// Both offsets must be there and be whole: 2.0 is taken as 2, while 2.5, or 3000000000 which
// exceeds 32 bits, makes the whole pair unreadable.
std::optional<std::pair<std::int32_t, std::int32_t>> read_pair(const JsonValue* o) {
  if (o == nullptr || !o->is_object()) return std::nullopt;
  const JsonValue* r = o->find("rowOffset");
  const JsonValue* c = o->find("columnOffset");
  auto as_i32 = [](const JsonValue* v) -> std::optional<std::int32_t> {
    if (v == nullptr || !v->is_number()) return std::nullopt;
    const core::json::Number& n = v->as_number();
    const double d = n.as_f64();
    if (n.kind == core::json::Number::Kind::F64 && d != static_cast<double>(static_cast<std::int64_t>(d)))
      return std::nullopt;
    if (d < std::numeric_limits<std::int32_t>::min() || d > std::numeric_limits<std::int32_t>::max())
      return std::nullopt;
    return static_cast<std::int32_t>(d);
  };
  const std::optional<std::int32_t> row = as_i32(r), col = as_i32(c);
  if (!row || !col) return std::nullopt;
  return std::make_pair(*row, *col);
}

// Anything but an array counts as full, so a caller that stops here may use items() afterwards. An
// array one step short of the limit still takes one more.
bool full(const JsonValue& steps) { return !steps.is_array() || steps.items().size() >= kMaxScriptSteps; }

}  // namespace

// The fallback covers a missing key, a value that is not a string and params that are not an
// object; an empty string that is present is returned as it is.
std::string text_value(const JsonValue& params, std::string_view key, std::string_view fallback) {
  const JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  return v != nullptr && v->is_string() ? v->as_string() : std::string(fallback);
}

// A negative integer, or a number held as F64 even if it is 3.0, gives the fallback instead of
// being rounded or wrapped.
std::uint64_t index_value(const JsonValue& params, std::string_view key, std::uint64_t fallback) {
  const JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  if (v == nullptr || !v->is_number()) return fallback;
  const core::json::Number& n = v->as_number();
  if (n.kind == core::json::Number::Kind::U64) return n.u;
  if (n.kind == core::json::Number::Kind::I64) return n.i >= 0 ? static_cast<std::uint64_t>(n.i) : fallback;
  return fallback;
}

// Nothing but JSON true counts; 1 and "true" read as false.
bool flag_value(const JsonValue& params, std::string_view key) {
  const JsonValue* v = params.is_object() ? params.find(key) : nullptr;
  return v != nullptr && v->is_bool() && v->as_bool();
}

std::string default_script_name() { return std::string(i18n::tr(kDefaultScriptName).shown()); }

// Snapshots are compared as text, so the keys are set in one fixed order and an absent description
// or shortcut reads the same as an empty one.
std::string script_draft_snapshot(const MacrosDialog& dialog) {
  const ScriptDraftState& draft = dialog.draft;
  JsonValue snap = JsonValue::object();
  snap.set("description", draft.description.value_or(""));
  // An absent editor is written as null and so differs from an editor that is open but empty.
  snap.set("editor", draft.editor ? JsonValue(*draft.editor) : JsonValue());
  // The default is taken untranslated here, unlike in default_script_name, so the snapshot of an
  // unnamed draft does not vary with the language.
  snap.set("name", draft.name.value_or(std::string(kDefaultScriptName)));
  snap.set("shortcut", draft.shortcut.value_or(""));
  return core::json::to_string(snap);
}

// Call it once the fields hold what was saved: whatever differs from this moment's snapshot later
// counts as a change.
void mark_script_draft_saved(MacrosDialog& dialog) { dialog.draft.baseline = script_draft_snapshot(dialog); }

bool script_draft_is_dirty(const DialogState& dialog, std::uint64_t document) {
  const MacrosDialog* m = dialog.kind == "macros" ? dialog.typed<MacrosDialog>() : nullptr;
  // A draft that belongs to another workbook, or has no editor text, is not dirty for this one.
  if (m == nullptr || m->draft.owner != document || !m->draft.editor) return false;
  // An absent baseline equals no snapshot, so an open editor that was never marked as saved counts
  // as dirty.
  return m->draft.baseline != script_draft_snapshot(*m);
}

// Checks everything before it writes, so false means the step is as it was. A step without a
// params object is refused, not given one, and the command and key must both be known to the
// engine's registry.
bool set_script_step_param(JsonValue& step, std::string_view key, JsonValue value) {
  if (!step.is_object()) return false;
  JsonValue* params = step.find("params");
  const JsonValue* command = step.find("command");
  if (params == nullptr || !params->is_object() || command == nullptr || !command->is_string()) return false;
  const engine::CommandDescriptor* descriptor = engine::find_command(command->as_string());
  if (descriptor == nullptr) return false;
  const engine::ParamSpec* spec = engine::find_param_spec(*descriptor, key);
  if (spec == nullptr || !value_fits(*spec, key, value)) return false;
  params->set(std::string(key), std::move(value));
  return true;
}

// Later steps move down by one, so an index held past the deleted one, such as a selected step, no
// longer points to the same step.
bool delete_script_step(JsonValue& steps, std::size_t index) {
  if (!steps.is_array() || index >= steps.items().size()) return false;
  steps.items().erase(steps.items().begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

// The target is the index the step has afterwards: moving 0 to 2 in A, B, C, D first leaves B, C,
// D and then gives B, C, A, D. Moving to the last index therefore puts it at the end.
bool move_script_step(JsonValue& steps, std::size_t from, std::size_t to) {
  if (!steps.is_array() || from >= steps.items().size() || to >= steps.items().size() || from == to) return false;
  std::vector<JsonValue>& items = steps.items();
  JsonValue moved = std::move(items[from]);
  items.erase(items.begin() + static_cast<std::ptrdiff_t>(from));
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return true;
}

bool step_has_breakpoint(const JsonValue& step) { return flag_value(step, "breakpoint"); }

bool set_step_breakpoint(JsonValue& steps, std::size_t index, bool on) {
  if (!steps.is_array() || index >= steps.items().size() || !steps.items()[index].is_object()) return false;
  JsonValue& step = steps.items()[index];
  if (on) {
    step.set("breakpoint", true);
  } else {
    // Turning it off removes the key instead of storing false, so the step becomes equal to one
    // that never had a breakpoint.
    std::vector<JsonValue::Member>& m = step.members();
    m.erase(std::remove_if(m.begin(), m.end(), [](const JsonValue::Member& x) { return x.first == "breakpoint"; }),
            m.end());
  }
  return true;
}

std::optional<std::size_t> insert_stop_step(JsonValue& steps, std::size_t selected) {
  if (full(steps)) return std::nullopt;
  JsonValue stop = JsonValue::object();
  stop.set("control", "stop");
  std::vector<JsonValue>& items = steps.items();
  // The new step goes right after the selected one: with three steps, selecting 1 gives index 2,
  // and a stale selection of 9 is cut to 3, the end.
  const std::size_t at = items.empty() ? 0 : std::min(selected + 1, items.size());
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), std::move(stop));
  return at;
}

// Entry i belongs to step i, with false for a step without the flag; steps that are not an array
// give an empty list.
JsonValue breakpoint_flags(const JsonValue& steps) {
  JsonValue out = JsonValue::array();
  if (steps.is_array()) {
    for (const JsonValue& s : steps.items()) out.push_back(step_has_breakpoint(s));
  }
  return out;
}

// Works on a copy and strips the top-level steps; a "breakpoint" key inside a Repeat or If body
// stays. With the keys ordered, two arrays that differ just in key order or top-level breakpoints
// come out alike.
JsonValue steps_without_breakpoints(const JsonValue& steps) {
  JsonValue out = steps;
  if (!out.is_array()) return out;
  for (std::size_t i = 0; i < out.items().size(); ++i) (void)set_step_breakpoint(out, i, false);
  out.order_keys_deep();
  return out;
}

std::span<const std::string_view> picker_commands() { return kPickerCommands; }

bool is_picker_command(std::string_view id) { return picker_form(id).has_value(); }

std::optional<PickerForm> picker_form(std::string_view id) {
  const auto at = std::find(kPickerCommands.begin(), kPickerCommands.end(), id);
  if (at == kPickerCommands.end()) return std::nullopt;
  // The position found in one array is the index into the other, which is why their orders must
  // agree.
  return kPickerForms[static_cast<std::size_t>(at - kPickerCommands.begin())];
}

std::optional<JsonValue> script_command_picker(std::string_view id) {
  const std::optional<PickerForm> form = picker_form(id);
  if (!form) return std::nullopt;
  if (*form == PickerForm::CellInput) return default_cell_set();
  JsonValue params = JsonValue::object();
  params.set("range", "A1");
  // The values are rows of cells, so the template is [[""]], one row with one cell, to match the
  // range A1.
  if (*form == PickerForm::Values) {
    JsonValue row = JsonValue::array();
    row.push_back("");
    JsonValue rows = JsonValue::array();
    rows.push_back(std::move(row));
    params.set("values", std::move(rows));
  } else if (*form == PickerForm::Switch) {
    params.set("on", true);
  }
  JsonValue step = JsonValue::object();
  step.set("command", id);
  step.set("params", std::move(params));
  return step;
}

std::optional<std::size_t> append_picker_step(JsonValue& steps, std::string_view id) {
  std::optional<JsonValue> step = script_command_picker(id);
  // Both refusals come before the push, so an unknown id or a full array leaves the steps
  // unchanged.
  if (!step || full(steps)) return std::nullopt;
  steps.push_back(std::move(*step));
  return steps.items().size() - 1;
}

// The body starts with one step, since remove_branch_step does not let a Repeat body or a Then
// branch become empty. Other kinds, "stop" included, give none; insert_stop_step builds that one.
std::optional<JsonValue> default_control_step(std::string_view kind) {
  JsonValue step = JsonValue::object();
  JsonValue body = JsonValue::array();
  body.push_back(default_cell_set());
  if (kind == "repeat") {
    step.set("commands", std::move(body));
    step.set("control", "repeat");
    step.set("count", 1);
    return step;
  }
  if (kind == "if") {
    JsonValue test = JsonValue::object();
    test.set("cell", "A1");
    // The blank test takes no operand, so the template has no "value"; set_if_operator adds one
    // when the operator needs it.
    test.set("operator", "blank");
    step.set("control", "if");
    step.set("test", std::move(test));
    step.set("then", std::move(body));
    return step;
  }
  return std::nullopt;
}

std::optional<std::size_t> append_control_step(JsonValue& steps, std::string_view kind) {
  std::optional<JsonValue> step = default_control_step(kind);
  if (!step || full(steps)) return std::nullopt;
  steps.push_back(std::move(*step));
  return steps.items().size() - 1;
}

// Translates the branch name into the step's member: a Repeat's "body" is stored under "commands".
// A branch that does not suit the kind of step, or a member that is not an array, gives null.
const JsonValue* control_branch_steps(const JsonValue& step, std::string_view branch) {
  const char* member = nullptr;
  if (is_control(step, "repeat") && branch == "body") member = "commands";
  if (is_control(step, "if") && (branch == "then" || branch == "else")) member = branch == "then" ? "then" : "else";
  if (member == nullptr) return nullptr;
  const JsonValue* v = step.find(member);
  return v != nullptr && v->is_array() ? v : nullptr;
}

JsonValue* control_branch_steps(JsonValue& step, std::string_view branch) {
  // Casting const away is allowed because the step came in as a mutable reference; the lookup
  // itself stays in one place.
  return const_cast<JsonValue*>(control_branch_steps(static_cast<const JsonValue&>(step), branch));
}

// Brings the value into range for display and leaves the step alone: a stored 0 or a missing count
// is shown as 1.
std::uint64_t repeat_count_shown(const JsonValue& step) {
  const std::uint64_t n = index_value(step, "count", 1);
  return std::clamp<std::uint64_t>(n, 1, kMaxRepeatCount);
}

void set_repeat_count(JsonValue& step, std::int64_t count) {
  // Clamped while still signed, so -5 becomes 1; converted first, it would wrap to a huge number
  // and end up at the maximum.
  step.set("count", static_cast<std::uint64_t>(std::clamp<std::int64_t>(count, 1, kMaxRepeatCount)));
}

bool is_numeric_operator(std::string_view op) { return op == "lt" || op == "le" || op == "gt" || op == "ge"; }

void set_if_operator(JsonValue& step, std::string_view op) {
  JsonValue* test = step.find("test");
  if (test == nullptr || !test->is_object()) return;
  test->set("operator", op);
  std::vector<JsonValue::Member>& m = test->members();
  if (op == "blank" || op == "notBlank") {
    // These two operators compare with nothing, so the operand is dropped, and switching back
    // later starts from a default one.
    m.erase(std::remove_if(m.begin(), m.end(), [](const JsonValue::Member& x) { return x.first == "value"; }),
            m.end());
    return;
  }
  const JsonValue* value = test->find("value");
  // An ordering test needs a number: going to "lt" turns "abc" into 0 but keeps 12.
  if (is_numeric_operator(op) && (value == nullptr || !value->is_number())) test->set("value", 0);
  // Looked up again because the line above may have just added it. The remaining operators keep an
  // operand of any type.
  if (test->find("value") == nullptr) test->set("value", "");
  test->order_keys_deep();
}

// A missing operand, null, an array or an object is reported as text too.
std::string if_value_type(const JsonValue& step) {
  const JsonValue* test = step.find("test");
  const JsonValue* v = test != nullptr && test->is_object() ? test->find("value") : nullptr;
  if (v != nullptr && v->is_number()) return "number";
  if (v != nullptr && v->is_bool()) return "boolean";
  return "text";
}

// The old operand is replaced, not converted: "12" set to number becomes 0. An unknown type is
// treated as text.
void set_if_value_type(JsonValue& step, std::string_view type) {
  JsonValue* test = step.find("test");
  if (test == nullptr || !test->is_object()) return;
  if (type == "number") {
    test->set("value", core::json::Number::from_f64(0));
  } else if (type == "boolean") {
    test->set("value", false);
  } else {
    test->set("value", "");
  }
}

bool else_branch_is_edited(const JsonValue& step) {
  const JsonValue* branch = control_branch_steps(step, "else");
  // There are no steps to compare here: without an "else" nothing was edited, but one that is not
  // an array counts as edited.
  if (branch == nullptr) return step.find("else") != nullptr;
  if (branch->items().size() != 1) return true;
  // Untouched means exactly one step, equal to the template; an emptied branch was already
  // reported as edited above.
  return !(branch->items()[0] == default_cell_set());
}

// Turning it on keeps a branch that exists. Turning it off drops the branch with all its steps and
// does not ask, so else_branch_is_edited has to be consulted beforehand.
void set_else_branch(JsonValue& step, bool on) {
  if (!is_control(step, "if")) return;
  std::vector<JsonValue::Member>& m = step.members();
  const bool has = step.find("else") != nullptr;
  if (on && !has) {
    JsonValue body = JsonValue::array();
    body.push_back(default_cell_set());
    step.set("else", std::move(body));
    step.order_keys_deep();
  } else if (!on && has) {
    m.erase(std::remove_if(m.begin(), m.end(), [](const JsonValue::Member& x) { return x.first == "else"; }),
            m.end());
  }
}

// A branch is held to the same step limit as the whole script, counted for this array alone.
bool add_branch_step(JsonValue& branch, std::string_view id) { return append_picker_step(branch, id).has_value(); }

bool replace_branch_command(JsonValue& branch, std::size_t index, std::string_view id) {
  if (!branch.is_array() || index >= branch.items().size()) return false;
  std::optional<JsonValue> step = script_command_picker(id);
  if (!step) return false;  // an id the picker does not know never replaces a step
  const JsonValue* current = branch.items()[index].find("command");
  // Choosing the command the step already has changes nothing, so its edited params are not reset
  // to the template.
  if (current != nullptr && current->is_string() && current->as_string() == id) return false;
  branch.items()[index] = std::move(*step);
  return true;
}

bool remove_branch_step(JsonValue& branch, std::string_view key, std::size_t index) {
  // An Else branch may be emptied, while a Then branch or a Repeat body keeps its last step.
  if (!branch.is_array() || (branch.items().size() <= 1 && key != "else")) return false;
  return delete_script_step(branch, index);
}

namespace {

// Step 3 with "then" gives "3/then"; the number is the step's position, not a lasting identity.
std::string branch_choice_key(std::size_t step, std::string_view key) {
  return std::to_string(step) + "/" + std::string(key);
}

}  // namespace

std::string branch_add_choice(const MacrosDialog& dialog, std::size_t step, std::string_view key) {
  const std::optional<JsonValue>& choices = dialog.draft.branch_add_choices;
  const std::string chosen = choices ? text_value(*choices, branch_choice_key(step, key)) : std::string();
  // The stored choices are plain JSON that can be set from outside, so an id the picker does not
  // know is read as "cell.set".
  return is_picker_command(chosen) ? chosen : std::string("cell.set");
}

void set_branch_add_choice(MacrosDialog& dialog, std::size_t step, std::string_view key, std::string_view id) {
  if (!is_picker_command(id)) return;
  std::optional<JsonValue>& choices = dialog.draft.branch_add_choices;
  // A value that is not an object could not hold the choices and is replaced by an empty one.
  if (!choices || !choices->is_object()) choices = JsonValue::object();
  choices->set(branch_choice_key(step, key), std::string(id));
}

bool is_reference_token(const JsonValue& value, std::string_view key) {
  return value.is_object() && value.find(key == "cell" ? "$cell" : "$range") != nullptr;
}

// The result is start row, start column, end row, end column. A range needs both corners readable;
// one bad offset gives none.
std::optional<std::array<std::int32_t, 4>> read_relative_offsets(const JsonValue& value, std::string_view key) {
  if (!value.is_object()) return std::nullopt;
  if (key == "cell") {
    const std::optional<std::pair<std::int32_t, std::int32_t>> p = read_pair(value.find("$cell"));
    if (!p) return std::nullopt;
    // A single cell has no end corner, so the last two entries are zero.
    return std::array<std::int32_t, 4>{p->first, p->second, 0, 0};
  }
  const JsonValue* range = value.find("$range");
  if (range == nullptr || !range->is_object()) return std::nullopt;
  const auto start = read_pair(range->find("start"));
  const auto end = read_pair(range->find("end"));
  if (!start || !end) return std::nullopt;
  return std::array<std::int32_t, 4>{start->first, start->second, end->first, end->second};
}

// The reverse of read_relative_offsets: {1, 2, 3, 4} becomes a start at row 1, column 2 and an end
// at row 3, column 4. For a cell the last two numbers are ignored.
JsonValue reference_token(std::string_view key, const std::array<std::int32_t, 4>& o) {
  JsonValue token = JsonValue::object();
  if (key == "cell") {
    token.set("$cell", offset_pair(o[0], o[1]));
    return token;
  }
  JsonValue range = JsonValue::object();
  range.set("end", offset_pair(o[2], o[3]));
  range.set("start", offset_pair(o[0], o[1]));
  token.set("$range", std::move(range));
  return token;
}

std::string script_step_summary(const JsonValue& step) {
  if (is_control(step, "stop")) return "Stop";
  // Shows the stored count without the clamping of repeat_count_shown, so a missing or unreadable
  // count appears as 0. The escaped bytes are the multiplication sign in UTF-8.
  if (is_control(step, "repeat")) return "Repeat \xC3\x97" + std::to_string(index_value(step, "count", 0));
  if (is_control(step, "if")) {
    const JsonValue* test = step.find("test");
    // Stands in for a missing or malformed test, which then reads "If ? ?".
    const JsonValue empty = JsonValue::object();
    const JsonValue& t = test != nullptr && test->is_object() ? *test : empty;
    return "If " + text_value(t, "cell", "?") + " " + text_value(t, "operator", "?");
  }
  return text_value(step, "command", "(missing command)");
}

}  // namespace tabloom::gui::script_editor

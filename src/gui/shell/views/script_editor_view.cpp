// The script section of the Macros dialog: the draft's rows, the typed
// inputs, the recorder bar and saved scripts, the step list (only the rows
// in view), the step builder with its Repeat and If editors, the debugger
// and the results of the last run or dry run. Every action goes to the
// toolkit-free section (gui/dialogs/macros/script_editor), which sends at
// most one command a frame.
#include "gui/shell/internal/script_editor_view.h"

#include <imgui.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/unicode.h"
#include "engine/engine.h"
#include "gui/dialogs/host/internal/host.h"
#include "gui/dialogs/macros/internal/macros_dialog.h"
#include "gui/dialogs/macros/script_editor/internal/draft.h"
#include "gui/dialogs/macros/script_editor/internal/envelope.h"
#include "gui/dialogs/macros/script_editor/internal/section.h"
#include "gui/shell/internal/dialog_widgets.h"
#include "gui/shell/internal/ui_text.h"
#include "gui/shell/internal/widgets.h"
#include "gui/views/internal/dialog_context.h"

namespace tabloom::gui {

namespace se = script_editor;
using core::json::JsonValue;

namespace {

// Reads a text member of a step or result object through the section's own lookup, so this view
// and the section share one reading of a missing member. The fallback is only returned, never
// written back into the object.
std::string text_of(const JsonValue& p, std::string_view key, std::string_view fallback = {}) {
  return se::text_value(p, key, fallback);
}

// The status line: a text with placeholders filled from its arguments in
// the interface language, else the message as it is.
ui::ShownText status_text(const ScriptDraftState& draft) {
  // The stored arguments name the text they belong to under "key". They fill the placeholders only
  // while that key equals the current status; after a newer status has replaced the text, old
  // arguments no longer match and the plain message path is taken. The caller must have checked
  // that draft.status is set, as it is dereferenced here.
  const JsonValue* key = draft.status_args ? draft.status_args->find("key") : nullptr;
  const JsonValue* args = draft.status_args ? draft.status_args->find("args") : nullptr;
  if (key == nullptr || args == nullptr || !args->is_object() || key->as_string() != *draft.status)
    return ui::tr_if_key(*draft.status, ui::AsIs::Message);
  std::vector<std::pair<std::string, std::string>> pairs;
  // Only string arguments come through: a number kept as a JSON number would fill its placeholder
  // with an empty text, so counts have to be stored as text.
  for (const auto& [name, value] : args->members())
    pairs.emplace_back(name, value.is_string() ? value.as_string() : std::string());
  return ui::tr_args(*draft.status, pairs);
}

// The draft's text where it is kept, without a copy.
std::string_view draft_text(const MacrosDialog& p) {
  // The view points into the draft's own string, so it is good only until the draft is next
  // rewritten. Take it again after any call that may change the draft instead of keeping it across
  // one.
  return p.draft.editor ? std::string_view(*p.draft.editor) : std::string_view();
}

// A text box over one of the dialog's texts; true when it changed.
bool text_field(const char* id, std::optional<std::string>& member, float width, std::string_view fallback = {},
                bool masked = false) {
  // The edit works on a copy, and the member is set only when the text changed. A fallback is
  // therefore shown without being stored: the optional stays empty until the user types, and other
  // readers have to apply the same default themselves, as typed_input_form does with "input".
  std::string text = member ? *member : std::string(fallback);
  if (!edit_text(id, text, width, false, masked)) return false;
  member = std::move(text);
  return true;
}

// Wrapped at the edge of its area: a longer language never runs past it.
void weak_label(const ui::ShownText& text) { ui::label_disabled_wrapped(text, 0.0f); }

// `points` at the interface size: the editor's boxes and lists grow with
// their text.
float sized(float points) { return points * ImGui::GetIO().FontGlobalScale; }

// ---- typed inputs ----

void typed_input_form(DialogState& d) {
  // The half-typed input lives in the dialog state, because this form is rebuilt from nothing each
  // frame and keeps no values of its own.
  ScriptInputsState& in = macros_state(d).inputs;
  ui::field_label(ui::tr("Name"));
  ImGui::SameLine();
  (void)text_field("##scriptNewInputName", in.new_name, sized(110), "input");
  ImGui::SameLine();
  ui::label(ui::tr("Type"));
  ImGui::SameLine();
  const std::string type = in.new_type.value_or("text");
  ImGui::SetNextItemWidth(sized(110));
  {
    static constexpr const char* kTypes[] = {"text", "number", "boolean", "JSON"};
    std::vector<ui::ShownText> rows;
    // Stays empty when the type is not one of the four; the box then still shows the type's name
    // as its preview, with no row marked.
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < std::size(kTypes); ++i) {
      rows.push_back(ui::as_is(kTypes[i], ui::AsIs::Code));
      if (type == kTypes[i]) chosen = i;
    }
    if (const auto i = combo_choice("scriptTypedInputType", ui::as_is(type, ui::AsIs::Code), rows, chosen))
      in.new_type = kTypes[*i];
  }
  ui::field_label(ui::tr("Value"));
  ImGui::SameLine();
  // A password-like input is typed masked and kept apart from the shown JSON.
  const bool secret = se::is_password_input_name(core::trim_white_space(in.new_name.value_or("input")));
  (void)text_field("##scriptNewInputValue", secret ? in.new_password : in.new_value, sized(220), {}, secret);
  ImGui::SameLine();
  // Drawn after the boxes, so a press sees what they stored earlier in this same frame.
  if (ui::button(ui::tr("Save input"))) se::press_save_input(d);
  if (in.status) weak_label(ui::tr_if_key(*in.status, ui::AsIs::Message));
  // Lists password-like inputs by name with four fixed bullets. Neither the value nor its length
  // is shown.
  if (in.passwords && in.passwords->is_object()) {
    for (const JsonValue::Member& m : in.passwords->members()) {
      weak_label(ui::as_is(m.first + ": \xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2", ui::AsIs::Name));
    }
  }
}

// ---- reference parameters ----

// Draws the reference rows of a step's parameter; the new value when changed.
std::optional<JsonValue> reference_editor(std::string_view key, const JsonValue& value, std::size_t index) {
  // The widget ids below ("##a1", "##rs" and the rest) are the same for each reference on screen.
  // The index and the key on the id stack keep them apart, and both are popped before the returns
  // at the end, so no return may be added in between.
  ImGui::PushID(static_cast<int>(index));
  ImGui::PushID(std::string(key).c_str());
  const bool token = se::is_reference_token(value, key);
  bool changed = false;
  // The mode is not stored anywhere: it is read from the value's shape each frame. A switch is
  // kept because the value returned below has the new shape, which the next frame reads back.
  bool offset_mode = token;
  ui::field_label(key == "cell" ? ui::tr("Cell") : ui::tr("Range"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(sized(200));
  // Row 0 is the A1 reference and row 1 the offset, so the row number stands for the mode. Taking
  // the row that is already in force counts as no change and leaves the value alone.
  if (const auto i = combo_choice("scriptReferenceMode",
                                  offset_mode ? ui::tr("Run-start selection offset") : ui::tr("A1 reference"),
                                  {ui::tr("A1 reference"), ui::tr("Run-start selection offset")},
                                  offset_mode ? 1 : 0);
      i && (*i == 1) != offset_mode) {
    offset_mode = *i == 1;
    changed = true;
  }
  // Switching modes does not convert the value. A token switched to a reference starts at "A1",
  // and a value that yields no offsets starts with all four at 0.
  std::string a1 = value.is_string() ? value.as_string() : std::string("A1");
  // The order is start row, start column, end row, end column. A cell draws only the first two,
  // yet all four go to reference_token along with the key.
  std::array<std::int32_t, 4> offsets = se::read_relative_offsets(value, key).value_or(std::array<std::int32_t, 4>{});
  if (!offset_mode) {
    ImGui::SameLine();
    if (edit_text("##a1", a1, sized(150))) changed = true;
  } else {
    ui::field_label(ui::tr("Relative offsets \xC2\xB7 row"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(sized(80));
    // The |= matters: the drag box is drawn whatever `changed` already holds. Written as changed
    // || drag_int(...), the boxes after an edited one would vanish for that frame.
    changed |= drag_int("##rs", &offsets[0], 0.2f, INT32_MIN, INT32_MAX, "start %d");
    ImGui::SameLine();
    ui::label(ui::tr("column"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(sized(80));
    changed |= drag_int("##cs", &offsets[1], 0.2f, INT32_MIN, INT32_MAX, "start %d");
    if (key != "cell") {
      ImGui::SameLine();
      ui::label(ui::tr("to"));
      ImGui::SameLine();
      ImGui::SetNextItemWidth(sized(90));
      changed |= drag_int("##re", &offsets[2], 0.2f, INT32_MIN, INT32_MAX, "end row %d");
      ImGui::SameLine();
      ImGui::SetNextItemWidth(sized(90));
      changed |= drag_int("##ce", &offsets[3], 0.2f, INT32_MIN, INT32_MAX, "end col %d");
    }
  }
  ImGui::PopID();
  ImGui::PopID();
  // Nothing is returned for an untouched value, so the callers write nothing and a default that is
  // merely shown does not get into the step.
  if (!changed) return std::nullopt;
  if (offset_mode) return se::reference_token(key, offsets);
  return JsonValue(a1);
}

// ---- the step builder ----

std::string picker_label(const std::vector<se::PickerChoice>& choices, std::string_view id) {
  for (const se::PickerChoice& c : choices) {
    if (c.id == id) return c.label;
  }
  // An id outside the picker's list, such as an imported command, is its own label.
  return std::string(id);
}

// A drop-down of the picker's commands; the id of the one taken this frame.
std::optional<std::string> picker_combo(std::string_view id, const ui::ShownText& preview,
                                        const std::vector<se::PickerChoice>& choices, std::string_view command) {
  // The rows are built in the order of `choices`, so the row taken is also the index of its id.
  // When the current command is not in the list no row is marked, and the preview given by the
  // caller is what the box shows.
  std::vector<ui::ShownText> rows;
  std::optional<std::size_t> at;
  for (std::size_t i = 0; i < choices.size(); ++i) {
    rows.push_back(ui::tr(choices[i].label));
    if (choices[i].id == command) at = i;
  }
  const std::optional<std::size_t> taken = combo_choice(id, preview, rows, at);
  return taken ? std::optional<std::string>(choices[*taken].id) : std::nullopt;
}

// One command step's parameters (a picker command).
void command_params_editor(JsonValue& step, std::size_t index, const DialogState& d) {
  const std::string command = text_of(step, "command");
  const JsonValue* params = step.find("params");
  // Stands in for a missing or malformed "params", so that the lookups below find nothing and each
  // field falls back to its default. It has to be a named local because `ps` refers to it.
  const JsonValue empty = JsonValue::object();
  const JsonValue& ps = params != nullptr && params->is_object() ? *params : empty;
  const std::optional<se::PickerForm> form = se::picker_form(command);
  // Forms other than CellInput keep their target under "range", and so does a command for which
  // picker_form gives no form.
  const std::string key = form == se::PickerForm::CellInput ? "cell" : "range";
  const JsonValue* ref = ps.find(key);
  // "A1" is only what is shown for a step without a reference; it is written once the user changes
  // something in the row.
  if (std::optional<JsonValue> v = reference_editor(key, ref != nullptr ? *ref : JsonValue("A1"), index)) {
    (void)se::set_script_step_param(step, key, std::move(*v));
  }
  // reference_editor has already popped its own ids, so the fields below need the index pushed
  // again to stay apart from those of other steps.
  ImGui::PushID(static_cast<int>(index));
  if (form == se::PickerForm::CellInput) {
    // The input is either a literal text or an object such as {"$input": "rate"}. `token_mode`
    // tells which of them is stored, while `token` tells which is chosen after this frame's combo;
    // they differ only in the frame of a switch.
    const JsonValue* input = ps.find("input");
    const bool token_mode = input != nullptr && input->is_object() && input->find("$input") != nullptr &&
                            input->find("$input")->is_string();
    bool token = token_mode;
    ui::field_label(ui::tr("Value"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(sized(190));
    if (const auto i = combo_choice("scriptInputValueMode",
                                    token ? ui::tr("Typed input token") : ui::tr("Literal text or formula"),
                                    {ui::tr("Literal text or formula"), ui::tr("Typed input token")}, token ? 1 : 0))
      token = *i == 1;
    JsonValue next;
    if (token) {
      // The names offered come from the typed-input JSON as it stands now. If that text does not
      // parse to an object the list is empty, and the step's own name is still shown and kept.
      std::vector<std::string> names;
      core::Result<JsonValue> inputs = core::json::parse(macros_state(d).inputs.json.value_or("{}"));
      if (inputs.ok() && inputs.value().is_object()) {
        for (const JsonValue::Member& m : inputs.value().members()) names.push_back(m.first);
      }
      // The stored name wins, even if no input of that name exists at present. On a switch from
      // literal text it is the first listed input, or "input" if there is none: with {"rate": 5}
      // the step becomes {"$input": "rate"}.
      std::string chosen = token_mode ? input->find("$input")->as_string() : names.empty() ? "input" : names[0];
      ImGui::SameLine();
      ImGui::SetNextItemWidth(sized(140));
      std::vector<ui::ShownText> rows;
      std::optional<std::size_t> at;
      for (std::size_t i = 0; i < names.size(); ++i) {
        rows.push_back(ui::as_is(names[i], ui::AsIs::Name));
        if (names[i] == chosen) at = i;
      }
      if (const auto i = combo_choice("scriptInputName", ui::as_is(chosen, ui::AsIs::Name), rows, at)) chosen = names[*i];
      next = JsonValue::object();
      next.set("$input", chosen);
    } else {
      // A token, or no value at all, gives an empty box: the token's name is not carried over as
      // literal text.
      std::string text = input != nullptr && input->is_string() ? input->as_string() : std::string();
      ImGui::SameLine();
      (void)edit_text("##literal", text, sized(220));
      next = JsonValue(text);
    }
    // Compared with the stored value instead of relying on the widgets' results, so that a mode
    // switch is written too, although no text was edited. A step without an input gets one the
    // first time it is drawn; from then on the two are equal and nothing more is written.
    if (input == nullptr || !(*input == next)) (void)se::set_script_step_param(step, "input", std::move(next));
  } else if (form == se::PickerForm::Values) {
    ui::label(ui::tr("Values \xC2\xB7 JSON rows of cells"));
    const JsonValue* values = ps.find("values");
    // Without stored values the box starts with one row holding one empty cell, to show the shape
    // wanted.
    std::string text = values != nullptr ? se::pretty_sorted(*values) : std::string("[\n  [\n    \"\"\n  ]\n]");
    if (edit_text("##values", text, -1, true)) {
      // Only text that parses is stored. Halfway through typing a row the JSON is broken, and the
      // step keeps its last good values until it parses again.
      core::Result<JsonValue> parsed = core::json::parse(text);
      if (parsed.ok()) (void)se::set_script_step_param(step, "values", std::move(parsed).value());
    }
  } else if (form == se::PickerForm::Switch) {
    const JsonValue* on = ps.find("on");
    // Only an explicit false clears the box: a missing or non-boolean "on" counts as enabled. It
    // is written when the box is clicked, not before.
    bool enabled = on == nullptr || !on->is_bool() || on->as_bool();
    if (ui::checkbox(ui::tr("Enabled"), &enabled)) (void)se::set_script_step_param(step, "on", enabled);
  }
  ImGui::PopID();
}

// The nested steps of one branch: their commands, parameters and removal.
void branch_editor(JsonValue& step, std::string_view branch, std::size_t index,
                   const std::vector<se::PickerChoice>& choices, DialogState& d) {
  // Points into `step`, so each change below edits the caller's step in place. A step without this
  // branch draws nothing.
  JsonValue* steps = se::control_branch_steps(step, branch);
  if (steps == nullptr) return;
  // The Then and Else branches of one step are drawn with the same index. The branch name on the
  // id stack keeps their rows, combos and buttons separate.
  ImGui::PushID(std::string(branch).c_str());
  strong_text(branch == "body" ? ui::tr("Repeat body") : branch == "then" ? ui::tr("Then") : ui::tr("Else"));
  ImGui::Indent();
  // Removal waits until the loop is over. Erasing inside it would shift the later steps under `i`
  // and leave `nested` referring to a step that has moved or gone.
  std::optional<std::size_t> remove;
  for (std::size_t i = 0; i < steps->items().size(); ++i) {
    ImGui::PushID(static_cast<int>(i));
    JsonValue& nested = steps->items()[i];
    // The fallback is not a command of the picker, so a step without a command shows this text as
    // it is and gets the note below in place of parameter fields.
    const std::string command = text_of(nested, "command", "(missing command)");
    ui::field_label(ui::as_is(std::to_string(i + 1) + ".", ui::AsIs::Number));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(sized(180));
    if (const auto c = picker_combo("nestedCommand",
                                    se::is_picker_command(command) ? ui::tr(picker_label(choices, command))
                                                                   : ui::as_is(command, ui::AsIs::Code),
                                    choices, command))
      (void)se::replace_branch_command(*steps, i, *c);
    ImGui::SameLine();
    if (ui::small_button(ui::tr("Remove"), "removeNested")) remove = i;
    // The command is read from the array again, because the combo above may just have replaced it.
    // The parameters drawn then belong to the new command within the same frame.
    if (se::is_picker_command(text_of(steps->items()[i], "command"))) {
      // Gives nested steps an index of their own for the widget ids. For step 2 the first nested
      // step gets 2 * 10007 + 0 + 1 = 20015 and the fifth 20019; step 3 starts at 30022, so the
      // ranges stay apart while a branch holds fewer than 10007 steps.
      command_params_editor(steps->items()[i], index * 10007 + i + 1, d);
    } else {
      // Kept as it came: the picker does not edit it, and never replaces it.
      weak_label(ui::tr("Visual editing is available for the command picker choices; imported commands remain "
                        "available in the JSON fallback."));
    }
    ImGui::PopID();
  }
  if (remove) (void)se::remove_branch_step(*steps, branch, *remove);
  // The command the next "Add command" appends, kept for this branch.
  if (!choices.empty()) {
    MacrosDialog& m = macros_state(d);
    // The choice is kept per step index and branch, so picking a command to add under Then leaves
    // the one under Else as it was.
    const std::string chosen = se::branch_add_choice(m, index, branch);
    ImGui::SetNextItemWidth(sized(180));
    if (const auto c = picker_combo("addCommand", ui::tr(picker_label(choices, chosen)), choices, chosen))
      se::set_branch_add_choice(m, index, branch, *c);
    ImGui::SameLine();
    // The choice is read again on a press, since `chosen` was taken before the combo and may be a
    // frame behind.
    if (ui::small_button(ui::tr("Add command"), "addNested"))
      (void)se::add_branch_step(*steps, se::branch_add_choice(m, index, branch));
  }
  ImGui::Unindent();
  ImGui::PopID();
}

// Edits the step handed in, which step_builder passes as a copy of the selected one. A control
// other than "repeat" or "if" draws nothing and so stays as it came.
void control_block_editor(DialogState& d, JsonValue& step, std::size_t index,
                          const std::vector<se::PickerChoice>& choices) {
  const std::string control = text_of(step, "control");
  ImGui::PushID(static_cast<int>(index));
  if (control == "repeat") {
    int count = static_cast<int>(se::repeat_count_shown(step));
    ui::field_label(ui::tr("Repeat count"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(sized(120));
    // AlwaysClamp holds a typed number to the limits as well; without it the bounds apply only to
    // dragging, and a count such as 0 could be entered from the keyboard.
    if (drag_int("##count", &count, 0.5f, 1, static_cast<int>(se::kMaxRepeatCount), "%d",
                 ImGuiSliderFlags_AlwaysClamp)) {
      se::set_repeat_count(step, count);
    }
    branch_editor(step, "body", index, choices, d);
  } else if (control == "if") {
    JsonValue* test = step.find("test");
    // An If step without a test object gets an empty one before anything reads from it. The
    // pointer is fetched again after set, and the code further down counts on "test" being there.
    if (test == nullptr || !test->is_object()) {
      step.set("test", JsonValue::object());
      test = step.find("test");
    }
    const JsonValue* cell = test->find("cell");
    if (std::optional<JsonValue> v = reference_editor("cell", cell != nullptr ? *cell : JsonValue("A1"), index)) {
      test->set("cell", std::move(*v));
    }
    // "blank" is shown when no operator is stored. The check below reads the operator without a
    // fallback, so an empty test compares "" with "blank", differs, and has the operator written.
    std::string op = text_of(*test, "operator", "blank");
    ui::field_label(ui::tr("Condition"));
    ImGui::SameLine();
    ImGui::SetNextItemWidth(sized(120));
    {
      std::vector<ui::ShownText> rows;
      std::optional<std::size_t> at;
      for (std::size_t i = 0; i < std::size(se::kIfOperators); ++i) {
        rows.push_back(ui::as_is(se::kIfOperators[i], ui::AsIs::Code));
        if (se::kIfOperators[i] == op) at = i;
      }
      if (const auto i = combo_choice("scriptIfOperator", ui::as_is(op, ui::AsIs::Code), rows, at))
        op = std::string(se::kIfOperators[*i]);
    }
    // Three cases bring the test into line with its operator: the operator is new or was missing,
    // a comparing operator has no value yet, or a numeric operator has a value of another type.
    // blank and notBlank need no value, so a missing one is fine for them.
    if (text_of(*test, "operator") != op || (op != "blank" && op != "notBlank" && test->find("value") == nullptr) ||
        (se::is_numeric_operator(op) && se::if_value_type(step) != "number")) {
      se::set_if_operator(step, op);
    }
    if (op != "blank" && op != "notBlank") {
      // Looked up again because set_if_operator was given the whole step and may have changed what
      // the old pointer referred to. The same is done after set_if_value_type further down.
      test = step.find("test");
      const std::string type = se::if_value_type(step);
      ui::field_label(ui::tr("Compare value"));
      ImGui::SameLine();
      // A numeric operator leaves no choice of type, so it is shown as a plain label. Only the
      // other comparing operators offer text, number and boolean.
      if (se::is_numeric_operator(op)) {
        ui::label(ui::as_is("number", ui::AsIs::Code));
      } else {
        ImGui::SetNextItemWidth(sized(100));
        static constexpr const char* kValueTypes[] = {"text", "number", "boolean"};
        std::vector<ui::ShownText> rows;
        std::optional<std::size_t> at;
        for (std::size_t i = 0; i < std::size(kValueTypes); ++i) {
          rows.push_back(ui::as_is(kValueTypes[i], ui::AsIs::Code));
          if (type == kValueTypes[i]) at = i;
        }
        if (const auto i = combo_choice("scriptIfValueType", ui::as_is(type, ui::AsIs::Code), rows, at);
            i && type != kValueTypes[*i])
          se::set_if_value_type(step, kValueTypes[*i]);
      }
      test = step.find("test");
      const JsonValue* value = test->find("value");
      ImGui::SameLine();
      // Each of the three editors hands over its result as a type and a text, so they share one
      // conversion and one place that writes the value. It stays empty when nothing was edited.
      std::optional<std::pair<std::string, std::string>> edited;  // type, text
      // The type is read again, as the combo may have changed it this frame; `type` from above
      // would then pick the wrong editor.
      const std::string now_type = se::if_value_type(step);
      if (now_type == "number") {
        // A value that is not a number shows as 0, and likewise the other editors show an unticked
        // box or an empty text. That is display only: it is stored when the user edits it.
        double n = value != nullptr && value->is_number() ? value->as_number().as_f64() : 0.0;
        ImGui::SetNextItemWidth(sized(120));
        // The two null pointers mean no lower or upper limit. The box shows up to ten significant
        // digits, while the text handed on comes from format_f64.
        if (ImGui::DragScalar("##number", ImGuiDataType_Double, &n, 0.1f, nullptr, nullptr, "%.10g")) {
          edited = std::make_pair(std::string("number"), core::json::format_f64(n));
        }
      } else if (now_type == "boolean") {
        bool b = value != nullptr && value->is_bool() && value->as_bool();
        if (ui::checkbox(ui::tr("True"), &b)) edited = std::make_pair(std::string("boolean"), std::string(b ? "true" : "false"));
      } else {
        std::string t = value != nullptr && value->is_string() ? value->as_string() : std::string();
        if (edit_text("##text", t, sized(150))) edited = std::make_pair(std::string("text"), t);
      }
      if (edited) {
        // A text that does not convert is dropped, and the value stored before it stays.
        core::Result<JsonValue> v = se::parse_typed_input_value(edited->first, edited->second);
        if (v.ok()) step.find("test")->set("value", std::move(v).value());
      }
    }
    branch_editor(step, "then", index, choices, d);
    // Whether the branch exists is told by the "else" member alone: an Else branch without steps
    // still counts and keeps the box ticked.
    bool has_else = step.find("else") != nullptr;
    if (ui::checkbox(ui::tr("Add Else branch"), &has_else)) {
      // Ticking the box, or clearing it over a branch the user has not edited, takes effect at
      // once. Otherwise only the step's index is noted, and step_builder asks the question below
      // the editor.
      if (has_else || !se::else_branch_is_edited(step)) {
        se::set_else_branch(step, has_else);
      } else {
        // Steps of the user's own in the branch: asked first.
        macros_state(d).draft.confirm_else = index;
      }
    }
    // Asks the step, not `has_else`: after a click that still waits for an answer `has_else` is
    // false while the branch is there and has to stay on screen.
    if (step.find("else") != nullptr) branch_editor(step, "else", index, choices, d);
  }
  ImGui::PopID();
}

// Works on a copy of the selected step only; the whole array is copied
// when a step is added or the selected one changed, so a frame over a long
// draft costs what is drawn.
std::optional<JsonValue> step_builder(const DialogContext& ctx, DialogState& d, const JsonValue& steps) {
  ScriptDraftState& p = macros_state(d).draft;
  const std::vector<se::PickerChoice>& choices = se::picker_choices(ctx);
  // Without a selection the first step is edited. The index is taken once, so a step added further
  // down moves the selection only from the next frame on.
  const std::size_t selected = p.selected_step.value_or(0);
  std::string command = p.builder_command.value_or("cell.set");
  // A remembered command that the picker does not know falls back to cell.set, so that Add step is
  // always given a picker command.
  if (!se::is_picker_command(command)) command = "cell.set";
  ImGui::Separator();
  ui::label(ui::tr("Build a command step"));
  ImGui::SetNextItemWidth(sized(180));
  if (const auto c = picker_combo("scriptBuilderCommand", ui::tr(picker_label(choices, command)), choices, command))
    command = *c;
  if (p.builder_command != command) p.builder_command = command;
  std::optional<JsonValue> added;
  // Appends to a copy of the steps, since `steps` belongs to the parsed draft. The functions
  // passed in return the index of the new step or nothing; the selection moves and the copy is
  // kept only when a step was really added.
  auto add = [&](auto append) {
    JsonValue copy = steps;
    if (std::optional<std::size_t> at = append(copy)) {
      p.selected_step = *at;
      added = std::move(copy);
    }
  };
  ImGui::SameLine();
  if (ui::button(ui::tr("Add step"))) add([&](JsonValue& c) { return se::append_picker_step(c, command); });
  ImGui::SameLine();
  if (ui::button(ui::tr("Add Repeat"))) add([](JsonValue& c) { return se::append_control_step(c, "repeat"); });
  ImGui::SameLine();
  if (ui::button(ui::tr("Add If"))) add([](JsonValue& c) { return se::append_control_step(c, "if"); });
  std::optional<JsonValue> edited_step;
  // The selection may lie past the end, for instance with an empty draft, where 0 < 0 fails. No
  // editor is drawn then.
  if (selected < steps.items().size()) {
    JsonValue step = steps.items()[selected];
    // Control blocks are tested first, as they are told by their "control" member and not by a
    // command. A step that is neither a block nor holds a command text gets no editor and no note.
    if (step.is_object() && step.find("control") != nullptr) {
      control_block_editor(d, step, selected, choices);
    } else if (se::is_picker_command(text_of(step, "command"))) {
      command_params_editor(step, selected, d);
    } else if (step.is_object() && step.find("command") != nullptr && step.find("command")->is_string()) {
      weak_label(ui::tr("Visual editing is available for the command picker choices; imported commands remain "
                        "available in the JSON fallback."));
    }
    // The Else branch waits for an answer before its steps go.
    if (p.confirm_else == selected) {
      ui::label(ui::tr("The Else branch holds steps of its own. Delete it with its steps?"));
      if (ui::button(ui::tr("Delete Else branch"))) {
        // Changes the local copy only. The comparison below then finds the difference, and the
        // deletion travels the same way as any other edit.
        se::set_else_branch(step, false);
        p.confirm_else.reset();
      }
      ImGui::SameLine();
      if (ui::button(ui::tr("Keep Else branch"))) p.confirm_else.reset();
    }
    // Comparing whole steps catches a change from any editor, however deeply nested, without each
    // of them having to report it. An edit that ends where it began returns nothing, so the draft
    // text is not rewritten.
    if (!(step == steps.items()[selected])) edited_step = std::move(step);
  }
  if (added) return added;
  if (!edited_step) return std::nullopt;
  JsonValue copy = steps;
  copy.items()[selected] = std::move(*edited_step);
  return copy;
}

// ---- the step list and the debugger ----

void step_list(DialogState& d, const se::ParsedDraft& draft, se::Pending& pending) {
  ScriptDraftState& p = macros_state(d).draft;
  const std::size_t selected = p.selected_step.value_or(0);
  const std::size_t n = draft.steps.items().size();
  ui::label(ui::tr_args("Step editor \xC2\xB7 {n} {n|command|commands}", {{"n", std::to_string(n)}}));
  // A press is only noted while the rows are drawn and is carried out after the list is closed.
  // The actions may rewrite the draft, and the loop is still reading its rows and steps.
  enum class Act : std::uint8_t { None, Breakpoint, Up, Down, Remove };
  Act act = Act::None;
  std::size_t at = 0;
  // An empty draft still counts as one row, so the frame does not collapse.
  const float rows = static_cast<float>(std::max<std::size_t>(n, 1));
  // As tall as its rows within its frame's padding, at most 120 points.
  const float height =
      std::min(sized(120), ImGui::GetFrameHeightWithSpacing() * rows + 2 * ImGui::GetStyle().WindowPadding.y);
  // ImGui wants EndChild after each BeginChild, even one that returned false, which is why that
  // call stands outside this block.
  if (ImGui::BeginChild("nativeScriptSteps", ImVec2(0, height), true)) {
    ImGuiListClipper clipper;
    // The clipper works out the visible range from one row height, so each row has to be equally
    // tall: keep everything on the line of its selectable. Its range is also used as the index
    // into both draft.rows and the steps, which must match one to one.
    clipper.Begin(static_cast<int>(n));
    while (clipper.Step()) {
      for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
        const std::size_t i = static_cast<std::size_t>(row);
        ImGui::PushID(row);
        if (ui::selectable(ui::as_is(draft.rows[i], ui::AsIs::Code), i == selected, "row", 0, sized(300))) {
          p.selected_step = i;
        }
        ImGui::SameLine();
        const bool bp = se::step_has_breakpoint(draft.steps.items()[i]);
        // The comma stores the action and its row together. A press on a row's button does not
        // select that row: only a click on its text does.
        if (ui::small_button(bp ? ui::tr("Clear BP") : ui::tr("Breakpoint"))) act = Act::Breakpoint, at = i;
        ImGui::SameLine();
        if (ui::small_button(ui::as_is("\xE2\x86\x91", ui::AsIs::Symbol), "up")) act = Act::Up, at = i;
        ui::item_tooltip(ui::tr("Move command up"));
        ImGui::SameLine();
        if (ui::small_button(ui::as_is("\xE2\x86\x93", ui::AsIs::Symbol), "down")) act = Act::Down, at = i;
        ui::item_tooltip(ui::tr("Move command down"));
        ImGui::SameLine();
        if (ui::small_button(ui::tr("Remove"))) act = Act::Remove, at = i;
        ImGui::PopID();
      }
    }
  }
  ImGui::EndChild();
  switch (act) {
    // The only one of the four that is handed `pending`; the moves and the removal are given just
    // the dialog state.
    case Act::Breakpoint: se::press_breakpoint(d, at, pending); break;
    case Act::Up: se::press_move(d, at, true); break;
    case Act::Down: se::press_move(d, at, false); break;
    case Act::Remove: se::press_remove(d, at); break;
    case Act::None: break;
  }
  if (ui::button(ui::tr("Insert Stop after selected step"))) se::press_insert_stop(d);
}

void debugger_buttons(DialogState& d, std::size_t steps, se::Pending& pending) {
  // The caller also passes 0 when the draft is no longer an array, so this covers both an empty
  // and an unreadable draft.
  if (steps == 0) return;
  // One step number serves the labels and the presses alike, so a button acts on exactly the step
  // it names.
  const std::size_t n = se::debugger_step(d, steps);
  const std::string ns = std::to_string(n);
  const bool paused = macros_state(d).run.paused.value_or(false);
  if (!paused) {
    // The label changes with the step number and the language; the fixed id beside it keeps this
    // the same button for ImGui throughout.
    if (ui::button(ui::tr_args("Run step {n} from saved script", {{"n", ns}}), "runStep")) {
      se::press_debug(d, se::DebugButton::RunStep, n, pending);
    }
    ImGui::SameLine();
    if (ui::button(ui::tr_args("Start debugger from step {n}", {{"n", ns}}), "startDebugger")) {
      se::press_debug(d, se::DebugButton::Start, n, pending);
    }
    // The two sets of buttons exclude each other: run and start while nothing is paused, and step,
    // continue or stop once the debugger waits.
    return;
  }
  ui::label(ui::tr_args("Debugging \xE2\x80\x9C{name}\xE2\x80\x9D",
                        {{"name", se::debugger_script_name(d)}}));
  if (ui::button(ui::tr_args("Step command {n}", {{"n", ns}}), "stepCommand")) {
    se::press_debug(d, se::DebugButton::Step, n, pending);
  }
  ImGui::SameLine();
  if (ui::button(ui::tr_args("Run to here (step {n})", {{"n", ns}}), "runToHere")) {
    se::press_debug(d, se::DebugButton::RunToHere, n, pending);
  }
  ImGui::SameLine();
  if (ui::button(ui::tr_args("Continue to next breakpoint from step {n}", {{"n", ns}}), "continue")) {
    se::press_debug(d, se::DebugButton::Continue, n, pending);
  }
  if (ui::button(ui::tr("Stop and keep changes"))) se::press_debug(d, se::DebugButton::StopKeep, n, pending);
  ImGui::SameLine();
  if (ui::button(ui::tr("Stop and undo changes"))) se::press_debug(d, se::DebugButton::StopUndo, n, pending);
}

// ---- results ----

std::string address_list(const JsonValue& impact) {
  const JsonValue* list = impact.find("cellAddresses");
  std::string out;
  // A missing list gives an empty text, which the callers take as a sign to draw no address line.
  // Entries that are not strings are passed over, so "A1", 7, "C3" becomes "A1, C3".
  if (list == nullptr || !list->is_array()) return out;
  for (const JsonValue& a : list->items()) {
    if (!a.is_string()) continue;
    if (!out.empty()) out += ", ";
    out += a.as_string();
  }
  return out;
}

// The name after the run comes first, so a sheet renamed from "Data" to "Sales" is listed as
// "Sales". A sheet that has only a name from before is listed under that one.
std::string sheet_name(const JsonValue& impact) {
  const JsonValue* after = impact.find("afterName");
  if (after != nullptr && after->is_string()) return after->as_string();
  const JsonValue* before = impact.find("beforeName");
  if (before != nullptr && before->is_string()) return before->as_string();
  return std::string(ui::tr("(unnamed sheet)").shown());
}

// Draws one line per watched cell: address, text, then the formula and a note if the text was cut
// short. The caller has made sure that `results` is an array with something in it.
void watched_cells(const JsonValue& results) {
  ImGui::BeginGroup();
  strong_text(ui::tr("Watched cells"));
  for (const JsonValue& w : results.items()) {
    const JsonValue* a = w.find("address");
    ui::label(ui::as_is(a != nullptr && a->is_string() ? a->as_string() : std::string("?"), ui::AsIs::Reference));
    ImGui::SameLine();
    ui::label(ui::as_is(text_of(w, "text"), ui::AsIs::CellContent));
    if (const JsonValue* f = w.find("formula"); f != nullptr && f->is_string()) {
      ImGui::SameLine();
      weak_label(ui::as_is(f->as_string(), ui::AsIs::CellContent));
    }
    if (se::flag_value(w, "truncated")) {
      ImGui::SameLine();
      weak_label(ui::tr("preview truncated"));
    }
  }
  ImGui::EndGroup();
}

void dry_run_impact(const JsonValue& effects) {
  ImGui::BeginGroup();
  strong_text(ui::tr("Dry-run impact"));
  // This line does not end the drawing. The sheets, the steps and the closing note each follow
  // their own fields in the result.
  if (!se::flag_value(effects, "workbookChanged")) ui::label(ui::tr("No workbook changes predicted."));
  if (const JsonValue* sheets = effects.find("affectedSheets"); sheets != nullptr && sheets->is_array()) {
    for (const JsonValue& s : sheets->items()) {
      ui::label(ui::tr_args("{name}: {count} changed {count|cell|cells}",
                            {{"name", sheet_name(s)}, {"count", std::to_string(se::index_value(s, "changedCells"))}}));
      const std::string list = address_list(s);
      if (!list.empty()) {
        // When the list was cut short the text says so, as the count above it may then be larger
        // than the number of addresses shown.
        weak_label(se::flag_value(s, "addressesTruncated")
                       ? ui::tr_args("{list}, \xE2\x80\xA6 (address list capped for preview)", {{"list", list}})
                       : ui::as_is(list, ui::AsIs::Reference));
      }
      if (se::flag_value(s, "otherSheetDataChanged")) weak_label(ui::tr("Other sheet settings or objects also change."));
    }
  }
  if (const JsonValue* steps = effects.find("steps"); steps != nullptr && steps->is_array()) {
    // The steps are walked only while the header is open, so a long script costs nothing here when
    // it is folded.
    if (ui::collapsing_header(ui::tr("Per-step changes"), "perStep")) {
      for (const JsonValue& step : steps->items()) {
        const JsonValue* e = step.find("effects");
        const JsonValue* sheets = e != nullptr && e->is_object() ? e->find("affectedSheets") : nullptr;
        // Steps without a list of affected sheets are left out, so the step numbers shown can have
        // gaps. They come from the result itself, not from the position in the list.
        if (sheets == nullptr || !sheets->is_array()) continue;
        for (const JsonValue& s : sheets->items()) {
          ui::label(ui::tr_args("Step {step} \xC2\xB7 {name}: {count} changed {count|cell|cells}",
                                {{"step", std::to_string(se::index_value(step, "step"))},
                                 {"name", sheet_name(s)},
                                 {"count", std::to_string(se::index_value(s, "changedCells"))}}));
          const std::string list = address_list(s);
          if (!list.empty()) {
            weak_label(se::flag_value(s, "addressesTruncated")
                           ? ui::tr_args("{list}, \xE2\x80\xA6 (step address list capped)", {{"list", list}})
                           : ui::as_is(list, ui::AsIs::Reference));
          }
        }
      }
    }
  }
  if (se::flag_value(effects, "otherWorkbookDataChanged")) {
    weak_label(ui::tr("Workbook settings or objects outside the listed cells also change."));
  }
  ImGui::EndGroup();
}

}  // namespace

void draw_script_section(DialogFrame& f) {
  const DialogContext& ctx = f.ctx;
  DialogState& d = f.dialog;
  MacrosDialog& p = macros_state(d);
  // Starts empty each frame. The press and answer functions that need it are handed it along the
  // way, and run_pending takes it once, after the last widget that could fill it.
  se::Pending pending;
  strong_text(ui::tr("Native scripts"));
  // The four labels are made before any is drawn because the column is measured from them: the
  // boxes then line up behind the longest one in the current language.
  const ui::ShownText name = ui::tr("Name"), description = ui::tr("Description"), shortcut = ui::tr("Shortcut"),
                      watch = ui::tr("Watch cells");
  const float fields = label_column_width({name, description, shortcut, watch}, 110);
  ui::field_label(name);
  ImGui::SameLine(fields);
  (void)text_field("##scriptName", p.draft.name, sized(260), se::default_script_name());
  ui::field_label(description);
  ImGui::SameLine(fields);
  (void)text_field("##scriptDescription", p.draft.description, sized(420));
  ui::field_label(shortcut);
  ImGui::SameLine(fields);
  (void)text_field("##scriptShortcut", p.draft.shortcut, sized(160));
  if (ui::collapsing_header(ui::tr("Add or update a typed input"))) typed_input_form(d);
  if (ui::collapsing_header(ui::tr("Advanced typed-input JSON (optional)"))) {
    std::string text = p.inputs.json.value_or("{}");
    if (edit_text("##scriptInputJson", text, -1, true)) {
      p.inputs.json = std::move(text);
      // The watched values were read with the inputs as they were, so they go as soon as the JSON
      // changes. A change to the list of watched cells below drops them for the same reason.
      p.run.watch_results.reset();
    }
  }
  ui::field_label(watch);
  ImGui::SameLine(fields);
  if (text_field("##scriptWatchInput", p.run.watch_input, sized(260))) p.run.watch_results.reset();

  // The recorder bar.
  const bool recording = ctx.engine.recording.has_value();
  // Whether a recording runs is known to the engine and not to the dialog, so the label follows
  // the engine's state. The id stays "record" under both labels.
  if (ui::button(recording ? ui::tr("Stop and save recording") : ui::tr("Start recording"), "record")) {
    se::press_record(ctx, d, pending);
  }
  // The row wraps where a language's or size's labels are wider than the dialog.
  const ui::ShownText new_script = ui::tr("New script"), refresh = ui::tr("Refresh list");
  same_line_if_button_fits(new_script);
  if (ui::button(new_script)) se::press_new_script(ctx, d);
  same_line_if_button_fits(refresh);
  if (ui::button(refresh)) se::refresh_script_list(ctx, d);
  // The question stays up until it is answered. Its text reads the name before the buttons are
  // drawn, because an answer may clear it.
  if (p.draft.confirm_record_over) {
    ui::label(ui::tr_args("\u201C{name}\u201D already exists. Do you want to replace it?",
                          {{"name", *p.draft.confirm_record_over}}));
    if (ui::button(ui::tr("Replace"), "recordOver")) se::answer_record_over(ctx, d, true, pending);
    ImGui::SameLine();
    if (ui::button(ui::tr("Cancel"), "recordKeep")) se::answer_record_over(ctx, d, false, pending);
  }
  // A separate question from the one above: it is about the open draft, and its answer is not
  // handed `pending`.
  if (p.draft.confirm_replace) {
    ui::label(ui::tr("The draft has unsaved changes. Replace it?"));
    if (ui::button(ui::tr("Replace draft"))) se::answer_replace_draft(ctx, d, true);
    ImGui::SameLine();
    if (ui::button(ui::tr("Keep draft"))) se::answer_replace_draft(ctx, d, false);
  }

  // The saved scripts, their buttons past the longest name at every interface size.
  const std::vector<std::string> names = se::listed_script_names(d);
  // Kept in step with `names`: the loop below uses one index for both, the shown text for the
  // label and the plain name for the actions.
  std::vector<ui::ShownText> shown_names;
  for (const std::string& n : names) shown_names.push_back(ui::as_is(n, ui::AsIs::Name));
  const float buttons = label_column_width(shown_names, 200);
  for (std::size_t i = 0; i < names.size(); ++i) {
    // The buttons have the same labels on each line, so the row number on the id stack is what
    // tells them apart.
    ImGui::PushID(static_cast<int>(i));
    ui::field_label(shown_names[i]);
    ImGui::SameLine(buttons);
    if (ui::small_button(ui::tr("Edit"))) se::press_edit_script(ctx, d, names[i]);
    ImGui::SameLine();
    if (ui::small_button(ui::tr("Copy JSON"))) se::press_copy_json(ctx, d, names[i]);
    ImGui::SameLine();
    if (ui::small_button(ui::tr("Validate"))) se::press_validate(d, names[i], pending);
    ImGui::SameLine();
    if (ui::small_button(ui::tr("Run"))) se::press_run(d, names[i], pending);
    ImGui::SameLine();
    // This press is not handed `pending`. That goes only to the answer given under the list, where
    // the question is drawn for as long as delete_script is set.
    if (ui::small_button(ui::tr("Delete"))) se::press_delete(d, names[i]);
    ImGui::PopID();
  }
  if (p.draft.delete_script) {
    ui::field_label(ui::tr_args("Delete {name}?", {{"name", *p.draft.delete_script}}));
    ImGui::SameLine();
    if (ui::button(ui::tr("Confirm delete"))) se::answer_delete(d, true, pending);
    ImGui::SameLine();
    if (ui::button(ui::tr("Cancel delete"))) se::answer_delete(d, false, pending);
  }

  if (ui::collapsing_header(ui::tr("Import script JSON"))) {
    std::string text = p.draft.import_json.value_or("");
    if (edit_text("##scriptImportJson", text, -1, true)) p.draft.import_json = std::move(text);
    if (ui::button(ui::tr("Load JSON into editor"))) se::press_load_import(d);
  }

  // The draft.
  if (p.draft.editor) {
    if (ui::collapsing_header(ui::tr("Advanced JSON fallback (optional)"))) {
      weak_label(ui::tr("Used for imported commands and structured Repeat/If blocks. Typed inputs use "
                        "{\"$input\":\"name\"}; relative cell and range reference tokens use the selection at run "
                        "start. Save replaces a script with the same name. File and dialog actions are refused."));
      if (ImGui::BeginChild("nativeScriptEditor", ImVec2(0, sized(180)), false)) {
        // A copy is edited, and a change goes through edit_draft_text instead of straight into
        // draft.editor, so the section learns of each edit made by hand.
        std::string text = *p.draft.editor;
        if (edit_text("##draft", text, -1, true)) se::edit_draft_text(d, std::move(text));
      }
      ImGui::EndChild();
    }
    // The draft is kept as text, and the list, the debugger and the builder work on what is parsed
    // from it. While the text is not a JSON array, say halfway through an edit, those three
    // disappear; the text box and the Save button stay, so it can be put right.
    const se::ParsedDraft& draft = se::parsed_draft(draft_text(p));
    if (draft.is_array) {
      step_list(d, draft, pending);
      // The list above may have rewritten the draft: what follows works on the newest one.
      const se::ParsedDraft& now = se::parsed_draft(draft_text(p));
      debugger_buttons(d, now.is_array ? now.steps.items().size() : 0, pending);
      if (now.is_array) {
        // The builder returns a complete new array of steps and leaves `now.steps` untouched. The
        // draft is replaced only here, after the builder has finished reading it.
        if (std::optional<JsonValue> edited = step_builder(ctx, d, now.steps))
          se::builder_changed(d, std::move(*edited));
      }
    }
    // Drawn after the list and the builder, so a save takes in what they changed in this frame.
    if (ui::button(ui::tr("Save script"))) se::press_save_script(d, pending);
  }

  // Runs before the status and the results are drawn, so whatever it leaves in the dialog state is
  // shown in the same frame.
  se::run_pending(ctx, d, std::move(pending));

  // status_text dereferences the status, so this check has to stay in front of it.
  if (p.draft.status) {
    ui::label_wrapped(status_text(p.draft), ImGui::GetCursorPosX() + 640);
  }
  const std::optional<JsonValue>& watches = p.run.watch_results;
  // An empty array is skipped as well; otherwise the heading would stand there with nothing under
  // it.
  if (watches && watches->is_array() && !watches->items().empty()) watched_cells(*watches);
  if (p.run.effects && p.run.effects->is_object()) dry_run_impact(*p.run.effects);
  ImGui::Separator();
}

}  // namespace tabloom::gui

// Dialog state: fields derived from a command's typed parameters, their
// prefill and checks.
#include "gui/views/internal/dialog_state.h"

#include <charconv>
#include <cmath>
#include <string_view>
#include <utility>
#include <vector>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "engine/executor.h"
#include "engine/registry.h"
#include "gui/i18n/composed_messages.h"
#include "gui/i18n/translate.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// "sort order" → "Sort order"; the parameter's name when it has no description.
std::string field_label(const engine::ParamSpec& param) {
  std::string label(param.description.empty() ? param.name : param.description);
  // Only ASCII a to z is raised, where capitals lie 32 lower ('s' is 115, 'S' is 83). A label that
  // starts with a digit or a non-ASCII letter stays as it is.
  if (!label.empty() && label.front() >= 'a' && label.front() <= 'z')
    label.front() = static_cast<char>(label.front() - 32);
  return label;
}

// Missing, null and whitespace-only text all count as blank; false and 0 do not, so an unticked
// box or a zero is a real value.
bool is_blank(const JsonValue* v) {
  return v == nullptr || v->is_null() || (v->is_string() && core::trim_white_space(v->as_string()).empty());
}

std::string number_text(double x) {
  char buf[32];
  // Gives the shortest text that reads back as the same double, so a limit of 75 shows as "75" and
  // not "75.000000". to_chars writes no terminating null, hence the end taken from r.ptr.
  const auto r = std::to_chars(buf, buf + sizeof buf, x);
  return std::string(buf, r.ptr);
}

// The field as a sentence names it: its label without the colon that ends
// it beside the box ("Criteria range:" is "Criteria range").
std::string field_name(const DialogField& f) {
  std::string name = f.label;
  while (!name.empty() && (name.back() == ':' || name.back() == ' ')) name.pop_back();
  return name;
}

// The problem with one field's value, as a sentence; none when it is fine.
std::optional<std::string> field_problem(const DialogField& field, const JsonValue* v) {
  const std::string label = field_name(field);
  // Adds the field's name to the placeholders, so callers pass only the extra ones such as min and
  // max.
  const auto problem = [&label](std::string_view message,
                                std::vector<std::pair<std::string, std::string>> parts = {}) {
    parts.emplace_back("field", label);
    return std::optional<std::string>(i18n::fill_placeholders(message, parts));
  };
  // Must come before the switch: past this point v is not null, and the cases dereference it
  // without asking.
  if (is_blank(v)) {
    if (field.required) return problem(i18n::kFieldEmptyMessage);
    return std::nullopt;
  }
  switch (field.kind) {
    case FieldKind::Number: {
      if (!v->is_number()) return problem(i18n::kFieldNotANumberMessage);
      const double x = v->as_number().as_f64();
      if (!std::isfinite(x)) return problem(i18n::kFieldNotANumberMessage);
      // 2.5 is refused since its floor is 2, while 3.0 passes as a whole number.
      if (field.integer && x != std::floor(x)) return problem(i18n::kFieldNotWholeMessage);
      // With both limits set, one sentence names them both: for 1 to 10, the value 12 gets the
      // "between" message. The two checks after it therefore only speak for fields with a single
      // limit.
      if (field.min && field.max && (x < *field.min || x > *field.max)) {
        return problem(i18n::kFieldBetweenMessage, {{"min", number_text(*field.min)}, {"max", number_text(*field.max)}});
      }
      if (field.min && x < *field.min) return problem(i18n::kFieldAtLeastMessage, {{"min", number_text(*field.min)}});
      if (field.max && x > *field.max) return problem(i18n::kFieldAtMostMessage, {{"max", number_text(*field.max)}});
      return std::nullopt;
    }
    case FieldKind::Check:
      if (!v->is_bool()) return problem(i18n::kFieldOnOrOffMessage);
      return std::nullopt;
    case FieldKind::Choice:
    case FieldKind::SheetList: {
      if (!v->is_string()) return problem(i18n::kFieldChoiceMessage);
      for (const ChoiceOption& o : field.options) {
        // Compares with the option's value, not its label, and letter case counts. A field whose
        // options were never filled refuses every value that is not blank.
        if (o.value == v->as_string()) return std::nullopt;
      }
      return problem(i18n::kFieldChoiceMessage);
    }
    // Only checks that the value is text; whether it names a real cell or range is not decided
    // here.
    case FieldKind::Reference: {
      if (!v->is_string()) return problem(i18n::kFieldNotAReferenceMessage);
      return std::nullopt;
    }
    case FieldKind::Text:
    case FieldKind::Password:
      if (!v->is_string()) return problem(i18n::kFieldNotTextMessage);
      return std::nullopt;
    case FieldKind::Note:
      return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

// Reads a number only if the whole text is one: "75" gives 75, but "75%", " 75" and an empty text
// give nullopt, because from_chars skips no leading spaces and has to stop exactly at the end.
std::optional<double> number_of_text(const std::string& text) {
  double x = 0;
  const char* end = text.data() + text.size();
  const auto r = std::from_chars(text.data(), end, x);
  if (r.ec != std::errc() || r.ptr != end || text.empty()) return std::nullopt;
  return x;
}

DialogField make_field(FieldKind kind, std::string key, std::string label, std::vector<ChoiceOption> options) {
  DialogField f;
  f.kind = kind;
  f.key = std::move(key);
  f.label = std::move(label);
  f.options = std::move(options);
  return f;
}

// Starts a dialog without fields whose values are the members of params. Params that are not an
// object are ignored.
DialogState DialogState::custom(std::string_view kind, std::string_view title, const JsonValue& params) {
  DialogState d;
  d.kind = std::string(kind);
  d.title = std::string(title);
  if (params.is_object()) {
    for (const JsonValue::Member& m : params.members()) d.values.set(m.first, m.second);
  }
  return d;
}

// Written out because the model and the parent are owned through pointers: the model is cloned and
// the parent chain copied recursively, so the copy shares neither. Of last_frame only too_wide is
// carried over; the other two flags start as false. A new member has to be added to this list, or
// copies lose it.
DialogState::DialogState(const DialogState& other)
    : kind(other.kind),
      title(other.title),
      fields(other.fields),
      values(other.values),
      model(other.model ? other.model->clone() : nullptr),
      tab(other.tab),
      submit_command(other.submit_command),
      result(other.result),
      search(other.search),
      list_index(other.list_index),
      show_password(other.show_password),
      pick(other.pick),
      window_area(other.window_area),
      last_frame{other.last_frame.too_wide, false, false},
      body_scroll(other.body_scroll),
      message_was_open(other.message_was_open),
      drop_blank_optional(other.drop_blank_optional),
      file_pick(other.file_pick),
      named_after_file(other.named_after_file),
      origin_sheet(other.origin_sheet),
      parent(other.parent ? std::make_unique<DialogState>(*other.parent) : nullptr) {}

DialogState& DialogState::operator=(const DialogState& other) {
  // Makes a full copy first and then moves it in, so an exception while copying leaves this dialog
  // unchanged.
  if (this != &other) *this = DialogState(other);
  return *this;
}

DialogState::~DialogState() = default;

DialogState DialogState::form(std::string_view kind, std::string_view title, std::string_view submit,
                              std::vector<DialogField> fields, const JsonValue& params) {
  DialogState d = custom(kind, title, params);
  d.fields = std::move(fields);
  // An empty submit leaves submit_command at its default instead of storing an empty command id.
  if (!submit.empty()) d.submit_command = std::string(submit);
  return d;
}

// Stores one value. In the zoom dialog, choosing the preset "75" also sets percent to 75, while a
// preset that is not a plain number leaves percent alone. The preset itself is stored either way.
void DialogState::set_param(std::string_view key, JsonValue value) {
  if (kind == "zoom" && key == "preset" && value.is_string()) {
    if (std::optional<double> x = number_of_text(value.as_string())) values.set("percent", *x);
  }
  values.set(std::string(key), std::move(value));
}

TakenJson dialog_values(const DialogState& dialog) {
  return TakenJson(dialog.model ? dialog.model->values() : dialog.values);
}

// Reads one value from the model if the dialog has one, else from values; an unknown key gives
// null in both cases.
TakenJson dialog_value(const DialogState& dialog, std::string_view key) {
  if (!dialog.model) {
    const JsonValue* v = dialog.values.find(key);
    return TakenJson(v != nullptr ? *v : JsonValue());
  }
  // Kept in a local because the pointer found below refers into it.
  const JsonValue all = dialog.model->values();
  const JsonValue* v = all.find(key);
  return TakenJson(v != nullptr ? *v : JsonValue());
}

// A model may refuse the value, and its status is passed on. Without a model the value is stored
// unchecked, and dialog_problem looks at it later.
core::Status set_dialog_value(DialogState& dialog, std::string_view key, JsonValue value) {
  if (dialog.model) return dialog.model->set(key, value);
  dialog.set_param(key, std::move(value));
  return core::ok_status();
}

void DialogState::set_parent(DialogState parent_state) {
  parent = std::make_unique<DialogState>(std::move(parent_state));
}

std::optional<DialogState> DialogState::take_parent() {
  if (!parent) return std::nullopt;
  DialogState p = std::move(*parent);
  parent.reset();
  return p;
}

// Blanks secrets but keeps their keys: text becomes an empty string, anything else null. A value
// is secret if its key is a password key or if a Password field uses that key, so a password under
// an unusual name is still covered.
void DialogState::clear_passwords() {
  if (model) model->clear_secrets();
  show_password = false;
  if (!values.is_object()) return;
  for (JsonValue::Member& m : values.members()) {
    bool secret = engine::is_password_key(m.first);
    for (const DialogField& f : fields) secret = secret || (f.kind == FieldKind::Password && f.key == m.first);
    if (secret) m.second = m.second.is_string() ? JsonValue(std::string()) : JsonValue();
  }
}

// Turns a parameter's type into the field that edits it. Types with no single-box form give
// nullopt, and fields_from_specs leaves those parameters out of the dialog.
std::optional<DialogField> field_from_spec(const engine::ParamSpec& param) {
  DialogField f;
  f.key = std::string(param.name);
  f.label = field_label(param);
  f.required = param.required;
  switch (param.type) {
    case engine::ParamType::Cell:
      f.kind = FieldKind::Reference;
      // Makes prefill_from_selection use the active cell instead of the whole selected range.
      f.single_cell = true;
      break;
    case engine::ParamType::Range:
      f.kind = FieldKind::Reference;
      break;
    case engine::ParamType::Sheet:
      f.kind = FieldKind::SheetList;
      break;
    case engine::ParamType::Text:
    case engine::ParamType::Path:
      // Whether text is hidden follows from the parameter's name, as the spec has no password type
      // of its own.
      f.kind = engine::is_password_key(param.name) ? FieldKind::Password : FieldKind::Text;
      break;
    case engine::ParamType::Number:
    case engine::ParamType::Integer:
      f.kind = FieldKind::Number;
      f.integer = param.type == engine::ParamType::Integer;
      f.min = param.min;
      f.max = param.max;
      break;
    case engine::ParamType::Boolean:
      f.kind = FieldKind::Check;
      break;
    case engine::ParamType::Choice:
      f.kind = FieldKind::Choice;
      // The choice serves as both value and label, so the command gets back exactly the word its
      // spec lists.
      for (std::string_view c : param.choices) f.options.push_back({std::string(c), std::string(c)});
      break;
    case engine::ParamType::Any:
    case engine::ParamType::Object:
    case engine::ParamType::Array:
      return std::nullopt;
  }
  return f;
}

std::vector<DialogField> fields_from_specs(std::span<const engine::ParamSpec> params) {
  std::vector<DialogField> fields;
  for (const engine::ParamSpec& param : params) {
    if (std::optional<DialogField> f = field_from_spec(param)) fields.push_back(std::move(*f));
  }
  return fields;
}

// Builds a dialog from the command's own parameter list. Values given in params go in first and
// defaults fill only the missing keys, so a caller's value wins, even an explicit null.
DialogState command_dialog(const engine::CommandDescriptor& command, std::string_view kind,
                           std::string_view title, const JsonValue& params) {
  DialogState d = DialogState::custom(kind, title, params);
  d.fields = fields_from_specs(command.param_specs);
  d.submit_command = std::string(command.id);
  d.drop_blank_optional = true;
  for (const engine::ParamSpec& param : command.param_specs) {
    if (param.default_json.empty() || d.values.find(param.name) != nullptr) continue;
    // Defaults are stored as JSON text; one that does not parse is skipped and the field starts
    // without a value.
    core::Result<JsonValue> v = core::json::parse(param.default_json);
    if (v.ok()) d.values.set(std::string(param.name), std::move(v).value());
  }
  return d;
}

// Fills reference and sheet fields that are still blank from the document. It runs after the
// params and defaults are in place, so it replaces neither.
void prefill_from_selection(DialogState& dialog, const engine::Document* document) {
  if (document == nullptr) return;
  const model::Workbook& wb = *document->workbook;
  for (DialogField& f : dialog.fields) {
    if (f.kind == FieldKind::SheetList) {
      // The sheet list is rebuilt on each call, even when a sheet is already chosen; clearing
      // first keeps names from being listed twice.
      f.options.clear();
      for (const auto& sheet : wb.sheets) f.options.push_back({sheet->name, sheet->name});
      if (is_blank(dialog.values.find(f.key)) && wb.active() != nullptr)
        dialog.values.set(f.key, wb.active()->name);
      continue;
    }
    if (f.kind != FieldKind::Reference || !is_blank(dialog.values.find(f.key))) continue;
    const engine::Selection& sel = document->selection;
    // With B2 active in a selection of B2:D5, a single-cell field gets the cell B2 and a range
    // field the whole range.
    dialog.values.set(f.key, f.single_cell ? sel.active.to_a1() : sel.primary_range().to_a1());
  }
}

// Returns the first problem in field order, so the user sees one sentence at a time; nullopt means
// that every field passed.
std::optional<std::string> dialog_problem(const DialogState& dialog) {
  for (const DialogField& f : dialog.fields) {
    if (std::optional<std::string> problem = field_problem(f, dialog.values.find(f.key))) return problem;
  }
  return std::nullopt;
}

// Copies the values but leaves out blank optional fields, so the command sees them as not given
// instead of as empty text. For a required `range` of "A1:B2" and an optional `name` of spaces,
// only `range` is sent. A required blank stays in, as does a value that has no field.
JsonValue dialog_command_params(const DialogState& dialog) {
  JsonValue params = JsonValue::object();
  for (const JsonValue::Member& m : dialog.values.members()) {
    bool optional_and_blank = false;
    for (const DialogField& f : dialog.fields) {
      if (f.key == m.first) optional_and_blank = !f.required && is_blank(&m.second);
    }
    if (!optional_and_blank) params.set(m.first, m.second);
  }
  return params;
}

}  // namespace tabloom::gui

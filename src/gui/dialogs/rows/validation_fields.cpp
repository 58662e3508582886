// The Data Validation form's fields and params.
#include "gui/dialogs/rows/internal/validation_fields.h"

#include "engine/document.h"
#include "engine/engine.h"
#include "model/validation.h"
#include "model/workbook.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

// The values are the type names that `kind_text` writes and `data_validation_form` compares, so a
// new rule type needs its entry in all three. Built once and returned by reference.
const std::vector<ChoiceOption>& allow_options() {
  static const std::vector<ChoiceOption> o = {{"any", "Any value"}, {"whole", "Whole number"},
                                              {"decimal", "Decimal"}, {"list", "List"},
                                              {"date", "Date"},       {"time", "Time"},
                                              {"textLength", "Text length"}, {"custom", "Custom"}};
  return o;
}

// The values match what `operator_text` writes; `data_validation_form` also uses this list to
// decide whether an operator is known.
const std::vector<ChoiceOption>& data_options() {
  static const std::vector<ChoiceOption> o = {{"between", "between"},
                                              {"notBetween", "not between"},
                                              {"equal", "equal to"},
                                              {"notEqual", "not equal to"},
                                              {"greater", "greater than"},
                                              {"less", "less than"},
                                              {"greaterOrEqual", "greater than or equal to"},
                                              {"lessOrEqual", "less than or equal to"}};
  return o;
}

// An exact, case-sensitive comparison, so "Between" is not found although "between" is.
bool known(const std::vector<ChoiceOption>& options, std::string_view value) {
  for (const ChoiceOption& o : options) {
    if (o.value == value) return true;
  }
  return false;
}

// The switch has no default, which lets a compiler warn about an enumerator without a case. A
// value outside the enumeration falls through to "any".
std::string_view kind_text(model::ValidationKind k) {
  using VK = model::ValidationKind;
  switch (k) {
    case VK::Any: return "any";
    case VK::Whole: return "whole";
    case VK::Decimal: return "decimal";
    case VK::List: return "list";
    case VK::Date: return "date";
    case VK::Time: return "time";
    case VK::TextLength: return "textLength";
    case VK::Custom: return "custom";
  }
  return "any";
}

// Gives the operator's name as the form's values spell it; a value outside the enumeration reads
// as "between", the same operator the defaults use.
std::string_view operator_text(model::CfOperator op) {
  using O = model::CfOperator;
  switch (op) {
    case O::Between: return "between";
    case O::NotBetween: return "notBetween";
    case O::Equal: return "equal";
    case O::NotEqual: return "notEqual";
    case O::Greater: return "greater";
    case O::Less: return "less";
    case O::GreaterOrEqual: return "greaterOrEqual";
    case O::LessOrEqual: return "lessOrEqual";
  }
  return "between";
}

// The three texts are the values of the form's "errorStyle" choice, so they must stay in step with
// the options listed there.
std::string_view error_style_text(model::ErrorStyle s) {
  switch (s) {
    case model::ErrorStyle::Stop: return "stop";
    case model::ErrorStyle::Warning: return "warning";
    case model::ErrorStyle::Information: return "information";
  }
  return "stop";
}

}  // namespace

// Builds the fields in the order they appear: Allow, then those of the type, then the messages.
// "any" and unknown types match no branch and get just the shared fields.
std::vector<DialogField> data_validation_form(std::string_view type, std::string_view op_in) {
  // An unknown or empty operator is laid out like "equal", with a single value field.
  const std::string_view op = known(data_options(), op_in) ? op_in : std::string_view("equal");
  std::vector<DialogField> f;
  f.push_back(make_field(FieldKind::Choice, "type", "Allow", allow_options()));
  if (type == "list") {
    f.push_back(make_field(FieldKind::Text, "formula1", "Source:"));
    f.push_back(make_field(FieldKind::Check, "ignoreBlank", "Ignore blank"));
    f.push_back(make_field(FieldKind::Check, "dropdown", "In-cell dropdown"));
  } else if (type == "custom") {
    f.push_back(make_field(FieldKind::Text, "formula1", "Formula:"));
    f.push_back(make_field(FieldKind::Check, "ignoreBlank", "Ignore blank"));
  } else if (type == "whole" || type == "decimal" || type == "date" || type == "time" || type == "textLength") {
    // These flags choose the labels. "between" sets `two` and `low`: "Minimum:" and "Maximum:".
    // "lessOrEqual" sets `high`: the one field is formula1, labelled "Maximum:". "equal" sets
    // none, which leaves "Value:".
    const bool two = op == "between" || op == "notBetween";
    const bool low = two || op == "greater" || op == "greaterOrEqual";
    const bool high = op == "less" || op == "lessOrEqual";
    std::string first, second;
    if (type == "date") {
      first = low ? "Start date:" : high ? "End date:" : "Date:";
      second = "End date:";
    } else if (type == "time") {
      first = low ? "Start time:" : high ? "End time:" : "Time:";
      second = "End time:";
    } else {
      first = low ? "Minimum:" : high ? "Maximum:" : "Value:";
      second = "Maximum:";
    }
    f.push_back(make_field(FieldKind::Choice, "operator", "Data", data_options()));
    f.push_back(make_field(FieldKind::Text, "formula1", first));
    // An upper bound appears just for the two range operators; with the others a single bound
    // stays in formula1, even when it is a maximum.
    if (two) f.push_back(make_field(FieldKind::Text, "formula2", second));
    f.push_back(make_field(FieldKind::Check, "ignoreBlank", "Ignore blank"));
  }
  // These fields are added for every type, so the messages and error style stay in the form when
  // Allow changes.
  f.push_back(make_field(FieldKind::Text, "inputMessage", "Input message:"));
  f.push_back(make_field(FieldKind::Choice, "errorStyle", "Error style",
                    {{"stop", "Stop"}, {"warning", "Warning"}, {"information", "Information"}}));
  f.push_back(make_field(FieldKind::Text, "errorMessage", "Error message:"));
  return f;
}

// Fills in the defaults first and overwrites them when a rule covers the active cell, so no
// document, no active sheet and an uncovered cell all return the same defaults.
JsonValue load_data_validation_params(const engine::Document* document) {
  JsonValue p = JsonValue::object();
  p.set("type", "any");
  p.set("operator", "between");
  p.set("ignoreBlank", true);
  p.set("dropdown", true);
  p.set("errorStyle", "stop");
  if (document == nullptr) return p;
  const model::Sheet* sheet = document->workbook->active();
  if (sheet == nullptr) return p;
  const core::CellRef at = document->selection.active;
  // Rules are tried in their stored order and the first one that covers the cell wins; the `break`
  // at the end keeps a later overlapping rule from overwriting it.
  for (const model::Validation& rule : sheet->validations) {
    if (!rule.covers(at.row, at.col)) continue;
    p.set("type", std::string(kind_text(rule.kind)));
    p.set("operator", std::string(operator_text(rule.op)));
    p.set("errorStyle", std::string(error_style_text(rule.error_style)));
    p.set("formula1", rule.f1);
    // "formula2" is set just when the rule has a second formula, so a rule with one bound yields
    // params without that key.
    if (rule.f2) p.set("formula2", *rule.f2);
    p.set("ignoreBlank", rule.allow_blank);
    p.set("dropdown", rule.in_cell_dropdown);
    // The titles have no field in `data_validation_form`; they are carried in the params alongside
    // the messages.
    p.set("inputTitle", rule.input_title);
    p.set("inputMessage", rule.input_message);
    p.set("errorTitle", rule.error_title);
    p.set("errorMessage", rule.error_message);
    p.set("showInput", rule.show_input);
    p.set("showError", rule.show_error);
    break;
  }
  return p;
}

}  // namespace tabloom::gui

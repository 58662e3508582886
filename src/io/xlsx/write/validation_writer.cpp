// The `dataValidations` element: one `dataValidation` per rule with ranges,
// its kind, operator, flags, messages and formulas.
#include "core/unicode.h"
#include "io/xlsx/write/internal/feature_xml.h"
#include "io/xlsx/write/internal/formula_out.h"
#include "io/xlsx/write/internal/sheet_feature_parts.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"

namespace tabloom::io::xlsx {

// Builds the `dataValidations` text from the rules of one sheet and returns an empty string when
// no rule has ranges. write_data_validation turns a rule into its element and passes both formulas
// through validation_formula_text. That function trims the text, keeps a quoted list such as
// "Yes,No" as it stands apart from XML escaping, and converts anything else as a formula without
// its leading '=': " =A1" is converted as "A1".
std::string validation_formula_text(std::string_view text) {
  text = core::trim_white_space(text);
  if (!text.empty() && text.front() == '"') return package::xml_escape_text(text);
  if (!text.empty() && text.front() == '=') text.remove_prefix(1);
  return package::xml_escape_text(formula_to_ooxml(text));
}

std::string write_data_validation(const model::Validation& v) {
  using model::ValidationKind;
  std::string out = "<dataValidation type=\"";
  out += model::ooxml_name(v.kind).value_or("none");
  out += '"';
  if (const auto style = model::ooxml_name(v.error_style)) feature_xml::push_attr(out, "errorStyle", *style);
  // These three kinds compare nothing, so an operator has no meaning for them. For the others
  // Between is the format's default and stays unwritten.
  const bool has_operator =
      v.kind != ValidationKind::Any && v.kind != ValidationKind::List && v.kind != ValidationKind::Custom;
  if (has_operator && v.op != model::CfOperator::Between) {
    feature_xml::push_attr(out, "operator", cf_operator_name(v.op));
  }
  if (v.allow_blank) out += " allowBlank=\"1\"";
  // The file's attribute hides the in-cell list.
  if (!v.in_cell_dropdown) out += " showDropDown=\"1\"";
  if (v.show_input) out += " showInputMessage=\"1\"";
  if (v.show_error) out += " showErrorMessage=\"1\"";
  const std::pair<std::string_view, const std::string*> texts[] = {
      {"errorTitle", &v.error_title},
      {"error", &v.error_message},
      {"promptTitle", &v.input_title},
      {"prompt", &v.input_message},
  };
  for (const auto& [name, text] : texts) {
    // An empty message leaves no attribute, so the reader falls back on its own text.
    if (!text->empty()) feature_xml::push_attr(out, name, *text);
  }
  feature_xml::push_attr(out, "sqref", sqref_text(v.ranges));
  out += '>';
  if (!v.f1.empty()) out += "<formula1>" + validation_formula_text(v.f1) + "</formula1>";
  if (v.f2 && !v.f2->empty()) out += "<formula2>" + validation_formula_text(*v.f2) + "</formula2>";
  out += "</dataValidation>";
  return out;
}

std::string write_data_validations(const model::Sheet& sheet) {
  std::string items;
  std::size_t count = 0;
  for (const model::Validation& validation : sheet.validations) {
    // `sqref` is required, so a rule without ranges cannot be written. It must not be counted
    // either: `count` has to match the elements.
    if (validation.ranges.empty()) continue;
    items += write_data_validation(validation);
    ++count;
  }
  if (count == 0) return {};
  return "<dataValidations count=\"" + std::to_string(count) + "\">" + items + "</dataValidations>";
}

}  // namespace tabloom::io::xlsx

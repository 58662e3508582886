// Data-validation elements of a worksheet and of its 2010 extension list.
#include <string>

#include "core/unicode.h"
#include "io/xlsx/formula_text.h"
#include "io/xlsx/internal/sheet_features.h"

namespace tabloom::io::xlsx {
namespace {

// The kind whose OOXML name is `type`; Any for "none" and unknown names.
model::ValidationKind validation_kind(std::string_view type) {
  using model::ValidationKind;
  // Any is not in the list because it is the result when nothing matches.
  for (ValidationKind kind :
       {ValidationKind::Whole, ValidationKind::Decimal, ValidationKind::List, ValidationKind::Date,
        ValidationKind::Time, ValidationKind::TextLength, ValidationKind::Custom}) {
    if (model::ooxml_name(kind) == type) return kind;
  }
  return ValidationKind::Any;
}

// formula1 / formula2: the text of an `f` child (the extension-list form),
// else the element's own; none when empty.
std::optional<std::string_view> validation_formula(const XmlElement& validation, std::string_view name) {
  const XmlElement* formula = validation.child(name);
  if (formula == nullptr) return std::nullopt;
  const XmlElement* inner = formula->child("f");
  // The result is a view of the element's text, so it must not outlive the XML tree.
  const std::string_view text = core::trim_white_space(inner != nullptr ? inner->text : formula->text);
  if (text.empty()) return std::nullopt;
  return text;
}

std::string validation_attr_text(const XmlElement& element, std::string_view name) {
  return std::string(element.attr(name).value_or(""));
}

}  // namespace

// The attribute is tried first, then the child element used by the extension-list form. With
// neither, the result is empty. It is a view into the element.
std::string_view validation_sqref(const XmlElement& element) {
  if (const auto sqref = element.attr("sqref")) return core::trim_white_space(*sqref);
  if (const XmlElement* child = element.child("sqref")) return core::trim_white_space(child->text);
  return {};
}

// True only when there is at least one dataValidation and none has a range that parses. An empty
// list gives false, since nothing was lost.
bool validations_all_unreadable(const XmlElement& data_validations) {
  bool any = false;
  for (const XmlElement& item : data_validations.children_named("dataValidation")) {
    if (!parse_sqref(validation_sqref(item)).empty()) return false;
    any = true;
  }
  return any;
}

// Builds a text such as: sheet "Data": a data validation on "A1:B" was skipped.
std::string skipped_validation(std::string_view sheet_name, const XmlElement& element) {
  const std::string_view sqref = validation_sqref(element);
  const std::string what = sqref.empty() ? "without a range" : "on \"" + std::string(sqref) + "\"";
  return "sheet \"" + std::string(sheet_name) + "\": a data validation " + what + " was skipped";
}

std::optional<model::Validation> read_data_validation(const XmlElement& element) {
  model::Validation validation;
  validation.ranges = parse_sqref(validation_sqref(element));
  // A rule that applies to no cells is not kept. This is the only reason for returning nothing;
  // other missing attributes take defaults.
  if (validation.ranges.empty()) return std::nullopt;
  // The kind has to be set before formula1 is read, because the branch below depends on it.
  validation.kind = validation_kind(element.attr("type").value_or(""));
  if (const auto f1 = validation_formula(element, "formula1")) {
    // front() needs a non-empty text, which validation_formula guarantees by returning nullopt for
    // a blank one.
    if (f1->front() == '"') {
      // A literal item list keeps its quotes.
      validation.f1 = std::string(*f1);
    } else if (validation.kind == model::ValidationKind::List) {
      // For a list, the leading "=" marks a source that is computed or refers to cells and sets it
      // apart from a literal list, which begins with a quote. The other kinds are stored without
      // it.
      validation.f1 = "=" + formula_from_ooxml(*f1);
    } else {
      validation.f1 = formula_from_ooxml(*f1);
    }
  }
  if (const auto f2 = validation_formula(element, "formula2")) validation.f2 = formula_from_ooxml(*f2);
  validation.op = cf_operator(element.attr("operator").value_or(""));
  validation.allow_blank = element.attr_bool_or("allowBlank", false);
  // The attribute has the opposite sense to its name: showDropDown="1" hides the arrow in the
  // cell, so it gives false here, and an absent attribute gives true.
  validation.in_cell_dropdown = !element.attr_bool_or("showDropDown", false);
  validation.input_title = validation_attr_text(element, "promptTitle");
  validation.input_message = validation_attr_text(element, "prompt");
  validation.error_title = validation_attr_text(element, "errorTitle");
  validation.error_message = validation_attr_text(element, "error");
  validation.show_input = element.attr_bool_or("showInputMessage", false);
  validation.show_error = element.attr_bool_or("showErrorMessage", false);
  const auto style = element.attr("errorStyle");
  // Only these two styles are looked for. Any other value, or none, leaves the default of the
  // model in place.
  for (model::ErrorStyle kind : {model::ErrorStyle::Warning, model::ErrorStyle::Information}) {
    if (style && model::ooxml_name(kind) == *style) validation.error_style = kind;
  }
  return validation;
}

}  // namespace tabloom::io::xlsx

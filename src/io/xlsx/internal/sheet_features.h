// Readers of the sheet features a worksheet part and its related parts hold
// beside the cells: comments and notes, AutoFilter, conditional formats and
// data validations, the extension list, hyperlinks, protection and tables.
// None of them fails: unusable content is left out, with a warning where the
// user would miss it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "io/xlsx/read_context.h"
#include "model/autofilter.h"
#include "model/cond_format.h"
#include "model/password.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/validation.h"

namespace tabloom::io::xlsx {

// Comments, threaded comments and note visibility.
void read_comments_part(const XmlElement& root, model::Sheet& sheet);
void read_threaded_comments_part(WorkbookReadContext& context, const XmlElement& root, model::Sheet& sheet);
// `depth` is 0 for the VML part's root element.
void read_vml_note_visibility(const XmlElement& element, model::Sheet& sheet, std::size_t depth);

// AutoFilter.
std::optional<model::AutoFilter> read_autofilter(WorkbookReadContext& context, const XmlElement& auto_filter);
std::optional<model::DateGroupItem> read_date_group_item(const XmlElement& item);
// The comparison symbol of a custom-filter operator name ("=" for unknown ones).
std::string_view custom_filter_operator(std::string_view name);

// Conditional formats and data validations.
void read_conditional_formatting(WorkbookReadContext& context, const XmlElement& element,
                                 model::Sheet& sheet);
// None when the validation has no range the model can hold (a range of
// deleted cells, "#REF!", among them).
std::optional<model::Validation> read_data_validation(const XmlElement& element);
// The validation's `sqref` attribute, else the text of its `sqref` child; trimmed.
std::string_view validation_sqref(const XmlElement& element);
// Validations of an extension list none of which has a range the model can
// hold: kept unread with the extension record instead.
bool validations_all_unreadable(const XmlElement& data_validations);
// "sheet "{sheet}": a data validation on "{sqref}" was skipped" (or
// "without a range" when it names none).
std::string skipped_validation(std::string_view sheet_name, const XmlElement& element);
// The words of the text that read as A1 ranges, in order (absent: none).
std::vector<core::RangeRef> parse_sqref(std::optional<std::string_view> text);
// A `cfvo` value point; `val`, else the text of an `f` child.
model::CfValueKind read_cf_value(const XmlElement& cfvo);
// Between for an unknown name.
model::CfOperator cf_operator(std::string_view name);
// What every kind of rule may draw on, read from the `cfRule` element of
// either form: its differential format, its formula texts (as the program
// writes them) and its `text`.
struct CfRuleInputs {
  model::Style style;
  std::vector<std::string> formulas;
  std::string text;
};
// The rule a `cfRule` element of either form stands for, by its `type`;
// none (after the unsupported-type warning for an unknown type) when it
// cannot be represented. A data bar's colour is its `color` child's.
std::optional<model::CfRule> read_cf_rule(WorkbookReadContext& context, const package::XmlElement& rule,
                                          CfRuleInputs in);

// The worksheet's extension list.
void read_worksheet_ext_list(WorkbookReadContext& context, const XmlElement& ext_list, model::Sheet& sheet);
// The rules of the 2010 conditional-format extension (`conditionalFormattings`):
// the settings a rule of the main part left there, and the rules held there
// alone, each with what the model has no field for kept on the rule.
void read_cf_extensions(WorkbookReadContext& context, const XmlElement& formats, model::Sheet& sheet);

// Hyperlinks, protection and protected ranges.
void read_hyperlinks(WorkbookReadContext& context, std::string_view sheet_name, const XmlElement& hyperlinks,
                     const std::vector<Relationship>& relationships, model::Sheet& sheet);
// `prefix` is empty for sheets and ranges ("workbook" for the workbook's
// structure protection, "revisions" ...).
std::optional<model::PasswordHash> read_password_hash(const XmlElement& element, std::string_view prefix);
std::string prefixed_attr_name(std::string_view prefix, std::string_view name);
void read_sheet_protection(const XmlElement& element, model::Sheet& sheet);
void read_protected_ranges(const XmlElement& protected_ranges, model::Sheet& sheet);

// Table parts: the table (its id is the caller's) or none.
std::optional<model::Table> read_table_part(WorkbookReadContext& context, const XmlElement& root);
model::TableColumn read_table_column(const XmlElement& column);
// The differential formats and cell style names of a table or one of its
// columns (`borders`: the table's border formats too).
model::TablePartFormats read_table_part_formats(const WorkbookReadContext& context, const XmlElement& element,
                                                bool borders);
bool all_filter_buttons_hidden(const XmlElement* auto_filter, std::size_t column_count);

}  // namespace tabloom::io::xlsx

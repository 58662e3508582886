// Placeholders for the sheet-feature readers while they are being written:
// each reads nothing.
#include "io/xlsx/sheet_features.h"

namespace tabloom::io::xlsx {

// Leaves `sheet.comments` as it was; read_comment_parts goes on to the vmlDrawing parts only when
// that list is not empty.
void read_comments_part(const XmlElement&, model::Sheet&) {}
void read_threaded_comments_part(WorkbookReadContext&, const XmlElement&, model::Sheet&) {}
void read_vml_note_visibility(const XmlElement&, model::Sheet&, std::size_t) {}
// The walk assigns this result straight to `sheet.autofilter`, so none also clears a filter that
// adopt_table_filter set earlier.
std::optional<model::AutoFilter> read_autofilter(WorkbookReadContext&, const XmlElement&) { return std::nullopt; }
std::optional<model::DateGroupItem> read_date_group_item(const XmlElement&) { return std::nullopt; }
// The view is of a string literal, so it stays valid after the call whatever the argument's
// lifetime.
std::string_view custom_filter_operator(std::string_view) { return "="; }
void read_conditional_formatting(WorkbookReadContext&, const XmlElement&, model::Sheet&) {}
// None makes the walk push one skipped_validation warning per `dataValidation` element: three
// elements give three warnings and no entry.
std::optional<model::Validation> read_data_validation(const XmlElement&) { return std::nullopt; }
std::vector<core::RangeRef> parse_sqref(std::optional<std::string_view>) { return {}; }
model::CfOperator cf_operator(std::string_view) { return model::CfOperator{}; }
void read_worksheet_ext_list(WorkbookReadContext&, const XmlElement&, model::Sheet&) {}
void read_hyperlinks(WorkbookReadContext&, std::string_view, const XmlElement&, const std::vector<Relationship>&,
                     model::Sheet&) {}
std::optional<model::PasswordHash> read_password_hash(const XmlElement&, std::string_view) { return std::nullopt; }
// Adds no separator, so a colon must come with the prefix: "a:" and "id" give "a:id", "a" and "id"
// give "aid".
std::string prefixed_attr_name(std::string_view prefix, std::string_view name) {
  return std::string(prefix) + std::string(name);
}
void read_sheet_protection(const XmlElement&, model::Sheet&) {}
void read_protected_ranges(const XmlElement&, model::Sheet&) {}
// On none, read_table_parts moves on before take_object_id, so the skipped table uses up no id.
std::optional<model::Table> read_table_part(WorkbookReadContext&, const XmlElement&) { return std::nullopt; }
model::TableColumn read_table_column(const XmlElement&) { return model::TableColumn{}; }
bool all_filter_buttons_hidden(const XmlElement*, std::size_t) { return false; }

}  // namespace tabloom::io::xlsx

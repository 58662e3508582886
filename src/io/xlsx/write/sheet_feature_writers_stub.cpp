// Placeholders for the sheet-feature writers while they are being written:
// each writes nothing.
#include "io/xlsx/write/sheet_feature_writers.h"

namespace tabloom::io::xlsx {

// The writers here ignore their arguments, which are left unnamed, and return an empty string, an
// empty vector or nullopt. No counter, relationship or package part changes through these calls,
// and a caller that appends the returned string adds nothing to the worksheet.
std::string write_auto_filter(const core::RangeRef&, const std::vector<model::FilterPair>&, bool, PackageWriter&) {
  return {};
}
std::string write_password_attributes(const model::PasswordHash&, std::string_view) { return {}; }
std::string write_sheet_protection(const model::Sheet&) { return {}; }
std::string write_protected_ranges(const model::Sheet&) { return {}; }
std::string write_conditional_formatting(const model::Sheet&, PackageWriter&) { return {}; }
std::string write_data_validations(const model::Sheet&) { return {}; }
std::string write_hyperlinks(const model::Workbook&, std::size_t, Relationships&) { return {}; }
std::optional<std::string> write_comment_parts(const model::Workbook&, std::size_t, PackageWriter&, Relationships&,
                                               SheetWriteBack&) {
  // An empty string would still count as a relationship id in write_worksheet_part; nullopt is
  // what leaves out the `legacyDrawing` element.
  return std::nullopt;
}
std::vector<PreparedTable> prepare_tables(const model::Workbook&, std::size_t) { return {}; }
std::string write_table_parts(const std::vector<PreparedTable>&, const model::Workbook&, std::size_t, PackageWriter&,
                              Relationships&, SheetWriteBack&) {
  return {};
}

}  // namespace tabloom::io::xlsx

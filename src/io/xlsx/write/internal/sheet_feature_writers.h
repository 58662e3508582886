// The elements and related parts of a worksheet beside its cells: the
// AutoFilter, protection, protected ranges, conditional formats, data
// validations, hyperlinks, comments with their drawing, and table parts.
// Each gives the text the worksheet writer puts at its place (empty when
// the element is not written) and adds its related parts to the package.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "io/xlsx/package_writer.h"
#include "model/autofilter.h"
#include "model/password.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::io::xlsx {

struct SheetWriteBack;

// The ranges as A1 texts without "$" joined by single spaces.
std::string sqref_text(const std::vector<core::RangeRef>& ranges);

// One `autoFilter` element over the range (a table's filter passes its own
// range and the hidden-buttons flag); colour filters take dxf indexes.
std::string write_auto_filter(const core::RangeRef& range, const std::vector<model::FilterPair>& criteria,
                              bool hidden_buttons, PackageWriter& package);

// Attribute text beginning with a space; `prefix` names the attributes
// ("workbook" for the structure protection of the workbook part).
std::string write_password_attributes(const model::PasswordHash& hash, std::string_view prefix);
// `sheetProtection` when the sheet is protected.
std::string write_sheet_protection(const model::Sheet& sheet);
// `protectedRanges` when the sheet has edit ranges with ranges.
std::string write_protected_ranges(const model::Sheet& sheet);

// Every `conditionalFormatting` element of the sheet, in order, but for the
// formats written in the worksheet extension alone.
std::string write_conditional_formatting(const model::Sheet& sheet, PackageWriter& package);
// The worksheet `extLst` entry of the conditional formats (an `ext`
// element): the solid data bars, what a read rule kept there, and the
// rules written there alone; empty when the sheet has none.
std::string write_cf_extension(const model::Sheet& sheet);
// `dataValidations` when at least one validation has a range.
std::string write_data_validations(const model::Sheet& sheet);
// `hyperlinks` when a link is written; external links add relationships.
std::string write_hyperlinks(const model::Workbook& workbook, std::size_t sheet_index,
                             Relationships& sheet_relationships);

// The comment parts, the threaded comments part and the VML drawing of a
// sheet with comments (merged with a kept drawing), or the kept drawing
// alone; the relationship id for `legacyDrawing`, none when there is none.
std::optional<std::string> write_comment_parts(const model::Workbook& workbook, std::size_t sheet_index,
                                               PackageWriter& package, Relationships& sheet_relationships,
                                               SheetWriteBack& write_back);

// A table as it will be written: its name made unique and its column names.
struct PreparedTable {
  const model::Table* table = nullptr;
  std::string name;
  std::vector<std::string> column_names;
};
// The sheet's tables as written, named after the tables of every sheet
// before it: `naming` goes on from where the last call left it (sheets asked
// for in order cost one pass in all) and starts over for an earlier sheet.
std::vector<PreparedTable> prepare_tables(const model::Workbook& workbook, std::size_t sheet_index,
                                          TableNaming& naming);
// The table parts and `tableParts` (empty without tables).
std::string write_table_parts(const std::vector<PreparedTable>& tables, const model::Workbook& workbook,
                              std::size_t sheet_index, PackageWriter& package, Relationships& sheet_relationships,
                              SheetWriteBack& write_back);

}  // namespace tabloom::io::xlsx

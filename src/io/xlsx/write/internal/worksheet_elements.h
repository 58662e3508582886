// The pieces the worksheet writer assembles: the cell element, the column
// and row elements with the sheet data, the printing elements and the
// extension list. Each appends to the worksheet text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/addr.h"
#include "core/value.h"
#include "io/xlsx/package_writer.h"
#include "io/xlsx/write/array_formula.h"
#include "io/xlsx/write/internal/formula_out.h"
#include "io/xlsx/write/internal/sheet_feature_writers.h"
#include "model/sheet.h"
#include "model/workbook.h"
#include "package/xml/text.h"

namespace tabloom::io::xlsx {

// ` name="value"` with the value in decimal, as a number, or as given.
inline void push_attr_u64(std::string& out, std::string_view name, std::uint64_t value) {
  package::push_xml_attr_u64(out, name, value);
}
inline void push_attr_number(std::string& out, std::string_view name, double value) {
  package::push_xml_attr_number(out, name, value);
}
inline void push_attr_text(std::string& out, std::string_view name, std::string_view value) {
  out += ' ';
  out += name;
  out += "=\"";
  out += value;
  out += '"';
}

// What one cell element is written from; the pointers may be null.
struct SheetCellInput {
  std::uint32_t row = 0;
  std::uint32_t col = 0;
  std::optional<model::CellView> cell;
  const model::CellPicture* picture = nullptr;
  const std::string* header_text = nullptr;
  const core::Value* spilled_value = nullptr;
  std::optional<core::RangeRef> array_range;
};

// The shared inputs of every cell of one sheet.
struct SheetCellContext {
  const model::Workbook& workbook;
  std::size_t sheet_index = 0;
  std::size_t style_count = 0;  // ids at or past it are written as 0
  PackageWriter& package;
  std::string scratch;  // formula text of one cell at a time
  FilledFormulaTexts* filled_texts = nullptr;  // the sheet's, when it keeps them
};

// The style index written for a style id.
inline std::uint32_t style_index_of(std::size_t style_count, model::StyleId id) {
  return id < style_count ? id : 0;
}

using package::push_xml_text_keeping_cr;

// One complete `c` element.
void write_sheet_cell(std::string& out, const SheetCellInput& input, SheetCellContext& context);

// The positions a sheet writes beside its stored cells, prepared before any
// text: table header texts, values spilled into cells, and the ranges of
// the spilling anchors.
struct SheetDataPlan {
  model::CellMap<std::string> header_texts;
  model::CellMap<core::Value> spilled_values;
  model::CellMap<core::RangeRef> spill_anchors;
};
SheetDataPlan plan_sheet_data(const model::Sheet& sheet, const std::vector<PreparedTable>& tables);
// The bounds of the stored cells, spilled positions and table header cells,
// as `dimension` writes them; none when there are none.
std::optional<core::RangeRef> written_dimension(const model::Sheet& sheet, const SheetDataPlan& plan);

// `sheetFormatPr` and `cols`.
void write_sheet_format_and_cols(std::string& out, const model::Sheet& sheet, std::size_t style_count);
// `sheetData`, every row and cell.
void write_sheet_data(PartStream& stream, const SheetDataPlan& plan, SheetCellContext& context,
                      ArrayNameCache& array_cache);

// `printOptions` (when a flag asks for it).
void write_print_options(std::string& out, const model::PrintSettings& print);
// `pageMargins`, `pageSetup`, `headerFooter`, `rowBreaks` and `colBreaks`.
void write_page_elements(std::string& out, const model::PrintSettings& print,
                         const std::optional<std::string>& printer_settings_id);

// `extLst` when there are kept extension records or sparklines.
void write_sheet_ext_list(std::string& out, const model::Sheet& sheet, std::string_view kept_records);

}  // namespace tabloom::io::xlsx

// The attributes that carry a table's and its columns' formats, for the
// table part's reader and writer alike.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "model/table.h"

namespace tabloom::io::xlsx {

// A differential format, by its index in the styles part.
struct TableFormatAttr {
  std::string_view name;
  std::optional<model::Style> model::TablePartFormats::*member;
  bool table_only;  // the borders around the table's parts; no column has them
};

inline constexpr std::array<TableFormatAttr, 6> kTableFormatAttrs = {{
    {"headerRowDxfId", &model::TablePartFormats::header, false},
    {"dataDxfId", &model::TablePartFormats::data, false},
    {"totalsRowDxfId", &model::TablePartFormats::totals, false},
    {"headerRowBorderDxfId", &model::TablePartFormats::header_border, true},
    {"tableBorderDxfId", &model::TablePartFormats::border, true},
    {"totalsRowBorderDxfId", &model::TablePartFormats::totals_border, true},
}};

// A named cell style.
struct TableCellStyleAttr {
  std::string_view name;
  std::optional<std::string> model::TablePartFormats::*member;
};

inline constexpr std::array<TableCellStyleAttr, 3> kTableCellStyleAttrs = {{
    {"headerRowCellStyle", &model::TablePartFormats::header_style},
    {"dataCellStyle", &model::TablePartFormats::data_style},
    {"totalsRowCellStyle", &model::TablePartFormats::totals_style},
}};

}  // namespace tabloom::io::xlsx

// The look of tables: a table style name read as a kind and number, the
// palette of colours it gives, and the style one cell of a table shows
// (header, total, banded and emphasised cells) on top of the cell's own style.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "model/color.h"
#include "model/style.h"

namespace tabloom::model {
struct Table;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

enum class TableStyleKind : std::uint8_t { Light, Medium, Dark };

struct TableStyleName {
  TableStyleKind kind = TableStyleKind::Medium;
  std::uint32_t number = 2;
  bool operator==(const TableStyleName&) const = default;
};

// "TableStyleMedium2" -> (Medium, 2); a name of no known kind -> (Medium, 2).
TableStyleName parse_table_style(std::string_view name);

struct TableStylePalette {
  std::optional<model::Color> header_font;
  std::optional<model::Color> header_fill;
  std::optional<model::Color> band_fill;
  std::optional<model::Color> body_fill;
  std::optional<model::Color> header_rule;
  std::optional<model::Color> total_rule;
  bool header_bold = true;
};

TableStylePalette table_style_palette(std::string_view name);

// The style a cell of the table shows: the style in force at the cell with
// the table's header, total, band and emphasis looks laid over it.
model::Style table_cell_style(const model::Workbook& workbook, std::uint64_t sheet, const model::Table& table,
                              std::uint32_t row, std::uint32_t col);

}  // namespace tabloom::engine

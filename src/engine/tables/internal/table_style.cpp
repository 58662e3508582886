// Table style names, palettes and the look of table cells.
#include "engine/tables/internal/table_style.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::engine {

using model::Color;

// Turns a table style name into a kind and number, then into a palette, and lays that palette over
// the stored style of a single cell. Each cell lookup parses the name again, so nothing is cached
// and a changed style name takes effect at the next call. Palette entries left empty mean that the
// table has no say there. The cell's own fill and font colour win over the table's, while bold and
// rules are applied regardless.
TableStyleName parse_table_style(std::string_view name) {
  std::string_view rest = name;
  if (rest.starts_with("TableStyle")) rest.remove_prefix(10);
  const std::pair<std::string_view, TableStyleKind> kinds[] = {
      {"Light", TableStyleKind::Light}, {"Medium", TableStyleKind::Medium}, {"Dark", TableStyleKind::Dark}};
  for (const auto& [word, kind] : kinds) {
    if (!rest.starts_with(word)) continue;
    const std::string_view digits = rest.substr(word.size());
    std::uint32_t number = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // Missing digits, trailing characters and overflow all give 2, so "Medium" and "Medium9x" both
    // read as Medium 2.
    if (ec != std::errc() || end != digits.data() + digits.size()) number = 2;
    // Zero is raised to 1 because table_style_palette subtracts 1 from this unsigned number.
    return TableStyleName{kind, number == 0 ? 1 : number};
  }
  return TableStyleName{};
}

namespace {

std::int16_t clamp_tint(std::int64_t t) {
  return static_cast<std::int16_t>(std::clamp<std::int64_t>(t, -1000, 1000));
}

}  // namespace

TableStylePalette table_style_palette(std::string_view name) {
  const TableStyleName style = parse_table_style(name);
  // Styles repeat in groups of seven: numbers 1 and 8 give r = 0 and no accent, number 2 gives
  // theme index 4, and number 7 gives index 9.
  const std::uint32_t r = (style.number - 1) % 7;
  const bool accent = r != 0;
  const auto accent_index = static_cast<std::uint8_t>(r + 3);
  auto shade = [&](std::int64_t t) {
    return accent ? Color::theme(accent_index, clamp_tint(t)) : Color::theme(1, clamp_tint(t));
  };
  // Without an accent the tint is turned into a slight darkening of theme colour 0: t = 800 leaves
  // 200, and 200 / 6 gives a tint of -33.
  auto light = [&](std::int64_t t) {
    return accent ? Color::theme(accent_index, clamp_tint(t))
                  : Color::theme(0, clamp_tint(-(std::clamp<std::int64_t>(1000 - t, 0, 1000) / 6)));
  };
  TableStylePalette p;
  switch (style.kind) {
    case TableStyleKind::Light:
      if (style.number <= 7) p.header_font = shade(-250);
      p.band_fill = light(800);
      p.header_rule = shade(0);
      p.total_rule = shade(0);
      break;
    case TableStyleKind::Medium:
      p.header_font = Color::theme(0, 0);
      p.header_fill = shade(0);
      p.band_fill = light(800);
      if (style.number >= 8) p.header_rule = shade(400);
      p.total_rule = shade(0);
      break;
    case TableStyleKind::Dark:
      p.header_font = Color::theme(0, 0);
      p.header_fill = Color::theme(1, 0);
      p.band_fill = shade(-250);
      p.body_fill = shade(0);
      p.total_rule = Color::theme(0, 0);
      break;
  }
  return p;
}

model::Style table_cell_style(const model::Workbook& workbook, std::uint64_t sheet_index,
                              const model::Table& table, std::uint32_t row, std::uint32_t col) {
  const model::Sheet* sheet = workbook.sheet(sheet_index);
  model::Style style = workbook.styles.get(sheet != nullptr ? sheet->style_at(row, col) : 0);
  const TableStylePalette palette = table_style_palette(table.style);
  const core::RangeRef& r = table.range;
  const bool header = table.header_row && row == r.start.row;
  // Header is tested first, so a one-row table with both flags shows its row as a header.
  const bool total = !header && table.totals_row && row == r.end.row;
  const std::uint32_t first_data = r.start.row + (table.header_row ? 1 : 0);
  // Banding counts from the first data row: with a header at row 4, row 5 has k = 0 and is
  // striped, and row 6 has k = 1 and is not.
  const std::uint32_t k = row > first_data ? row - first_data : 0;
  const std::uint32_t j = col - r.start.col;
  const bool own_fill = style.fill.pattern != model::PatternType::None;
  if (header) {
    if (palette.header_fill && !own_fill) style.fill = model::Fill::solid(*palette.header_fill);
    if (style.font.color.is_auto() && palette.header_font) style.font.color = *palette.header_font;
    style.font.bold = true;
    if (palette.header_rule)
      style.borders.bottom = model::BorderLine{model::BorderStyle::Thin, *palette.header_rule};
  } else if (total) {
    style.font.bold = true;
    if (palette.total_rule)
      style.borders.top = model::BorderLine{model::BorderStyle::Double, *palette.total_rule};
  } else {
    const bool striped = (table.banded_rows && k % 2 == 0) || (table.banded_cols && j % 2 == 0);
    const std::optional<Color>& fill = striped ? palette.band_fill : palette.body_fill;
    if (!own_fill && fill) style.fill = model::Fill::solid(*fill);
    // With a totals row the last row takes the branch above, so this closing rule appears only
    // when the table ends in data.
    if (table.style.find("Light") != std::string::npos && palette.header_rule && row == r.end.row) {
      style.borders.bottom = model::BorderLine{model::BorderStyle::Thin, *palette.header_rule};
    }
  }
  if ((table.first_col && col == r.start.col) || (table.last_col && col == r.end.col)) style.font.bold = true;
  // Runs last, so it fills in only a font colour that is still automatic; header cells are left to
  // the palette.
  if (table.style.starts_with("TableStyleDark") && !header && style.font.color.is_auto()) {
    style.font.color = Color::theme(0, 0);
  }
  return style;
}

}  // namespace tabloom::engine

// Sheet renames carried into PivotTable sources and PivotChart links.
#include "pivot/pivot_rename.h"

#include <optional>
#include <string>

#include "core/unicode.h"
#include "model/pivot_table.h"
#include "model/workbook.h"
#include "pivot/pivot_chart.h"
#include "pivot/pivot_source.h"

namespace tabloom::pivot {

namespace {

// The source text with its sheet part renamed, or none when it names another sheet.
std::optional<std::string> renamed_source(std::string_view text, std::string_view old_name,
                                          std::string_view new_name) {
  const auto [sheet, rest] = split_source_sheet_prefix(text);
  // A table name or a range without a sheet has no sheet part and ends here.
  if (!sheet || !core::equals_ascii_ci(*sheet, old_name)) return std::nullopt;
  // The part after the sheet is kept as written: renaming Data to Sales turns Data!A1:C9 into
  // Sales!A1:C9.
  return quote_sheet_for_formula(new_name) + "!" + std::string(rest);
}

}  // namespace

// Every sheet is visited, since a PivotTable or chart on one sheet can name another. Sheets are
// read as const and opened for writing only where a name matches.
void rename_sheet_in_pivots(model::Workbook& workbook, std::string_view old_name, std::string_view new_name) {
  for (std::size_t s = 0; s < workbook.sheet_count(); ++s) {
    const model::Sheet& sheet = *workbook.sheet(s);
    for (std::size_t i = 0; i < sheet.pivots.size(); ++i) {
      if (std::optional<std::string> text = renamed_source(workbook.sheet(s)->pivots[i].source, old_name, new_name))
        workbook.sheet_mut(s)->pivots[i].source = std::move(*text);
    }
    for (std::size_t c = 0; c < workbook.sheet(s)->charts.size(); ++c) {
      const std::optional<std::string>& link = workbook.sheet(s)->charts[c].pivot;
      if (!link) continue;
      const auto parsed = parse_pivot_link(*link);
      // A link that cannot be parsed is left unchanged, as is one naming another sheet.
      if (!parsed || !core::equals_ascii_ci(parsed->first, old_name)) continue;
      workbook.sheet_mut(s)->charts[c].pivot = pivot_link_text(new_name, parsed->second);
    }
  }
}

}  // namespace tabloom::pivot

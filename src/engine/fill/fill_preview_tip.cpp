// The fill drag's tip text.
#include "engine/fill_preview.h"

#include <algorithm>

#include "engine/document.h"
#include "engine/engine.h"
#include "engine/fill/internal/fill_auto.h"
#include "model/display.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

std::optional<FillPreviewTip> fill_preview_tip(const Engine& engine, std::uint64_t sheet, const core::RangeRef& source,
                                               const core::RangeRef& target, std::string_view mode) {
  const Document* doc = engine.active_document();
  if (doc == nullptr) return std::nullopt;
  const model::Workbook& wb = *doc->workbook;
  const std::optional<std::pair<core::CellRef, core::Value>> value =
      fill_preview(wb, sheet, source, target, fill_mode_from_text(mode), engine.prefs.custom_lists);
  const model::Sheet* s = wb.sheet(sheet);
  if (!value || s == nullptr) return std::nullopt;
  // The source cell the far end repeats lends its number format: counted
  // round the source from its first line, backwards too for an upward fill.
  auto repeated = [](std::uint32_t at, std::uint32_t first, std::uint32_t last) {
    const std::int64_t n = static_cast<std::int64_t>(last) - first + 1;
    const std::int64_t d = ((static_cast<std::int64_t>(at) - first) % n + n) % n;
    return static_cast<std::uint32_t>(first + d);
  };
  const core::CellRef from{repeated(value->first.row, source.start.row, source.end.row),
                           repeated(value->first.col, source.start.col, source.end.col)};
  const std::string code(wb.styles.get(s->style_at(from.row, from.col)).num_fmt.code());
  return FillPreviewTip{value->first,
                        "Preview: " + model::format_cell_value(wb, value->second, code.empty() ? "General" : code)};
}

}  // namespace tabloom::engine

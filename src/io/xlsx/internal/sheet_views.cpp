// The first view of a worksheet into the sheet's view settings.
#include "io/xlsx/internal/sheet_views.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>


namespace tabloom::io::xlsx {

namespace {

// Bounds the work done on one sqref. Words that fail to parse count too, so a long run of bad
// references also ends the scan.
constexpr std::size_t kMaxSelectionWords = 1024;

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::optional<core::CellRef> cell_attr(const XmlElement& element, std::string_view name) {
  const auto text = element.attr(name);
  if (!text) return std::nullopt;
  return core::CellRef::parse_a1(*text);
}

std::uint16_t clamp_zoom(std::uint32_t zoom) { return static_cast<std::uint16_t>(std::clamp<std::uint32_t>(zoom, 10, 400)); }

// A split clamped to 0..limit and cut to a whole number.
std::uint32_t split_attr(const XmlElement& pane, std::string_view name, double limit) {
  const double value = std::clamp(pane.attr_f64(name).value_or(0.0), 0.0, limit);
  return static_cast<std::uint32_t>(std::trunc(value));
}

// Freezes the panes; gives the active pane (present or not) for the selection.
std::optional<std::string_view> read_pane(const XmlElement& pane, std::optional<core::CellRef> view_top_left,
                                          model::Sheet& sheet) {
  // Only the two frozen states with at least one non-zero split change the sheet. The active pane
  // is returned in every case, because the selection has to be matched to it even when nothing is
  // frozen.
  const auto state = pane.attr("state");
  if (state && (*state == "frozen" || *state == "frozenSplit")) {
    const std::uint32_t columns = split_attr(pane, "xSplit", core::kLastCol);
    const std::uint32_t rows = split_attr(pane, "ySplit", core::kLastRow);
    if (columns != 0 || rows != 0) {
      // The pair holds rows first, then columns: ySplit 1 without an xSplit gives (1, 0).
      sheet.freeze = std::make_pair(rows, columns);
      // The view's own corner is kept separately here, since the next line may replace
      // view_top_left with the pane's corner. With A1 on the view and A20 on the pane,
      // view_top_left_frozen is A1 and view_top_left is A20.
      sheet.view_top_left_frozen = view_top_left;
      if (const auto top_left = cell_attr(pane, "topLeftCell")) sheet.view_top_left = *top_left;
    }
  }
  return pane.attr("activePane");
}

const XmlElement* active_selection(const XmlElement& view, std::optional<std::string_view> active_pane) {
  const XmlElement* first = nullptr;
  for (const XmlElement& selection : view.children_named("selection")) {
    if (!first) first = &selection;
    // Both sides are optional, and two absent values compare equal. When no active pane is named,
    // the first selection without a pane attribute therefore wins.
    if (selection.attr("pane") == active_pane) return &selection;
  }
  // With no matching pane the first selection stands in; the result is null only if the view has
  // no selection at all.
  return first;
}

std::vector<core::RangeRef> selection_ranges(std::string_view sqref) {
  std::vector<core::RangeRef> ranges;
  std::size_t words = 0;
  std::size_t at = 0;
  while (at < sqref.size() && words < kMaxSelectionWords) {
    while (at < sqref.size() && is_space(sqref[at])) ++at;
    if (at >= sqref.size()) break;
    std::size_t end = at;
    while (end < sqref.size() && !is_space(sqref[end])) ++end;
    ++words;
    // A word that is not a valid reference is skipped, and the words after it are still read.
    if (const auto range = core::RangeRef::parse_a1(sqref.substr(at, end - at))) ranges.push_back(*range);
    at = end;
  }
  return ranges;
}

void read_selection(const XmlElement& selection, model::Sheet& sheet) {
  const auto active_cell = cell_attr(selection, "activeCell");
  // Set before the ranges are looked at, so the active cell survives an sqref that is missing or
  // yields no range.
  if (active_cell) sheet.view_active = *active_cell;
  std::vector<core::RangeRef> ranges = selection_ranges(selection.attr("sqref").value_or(""));
  if (ranges.empty()) {
    sheet.view_ranges.clear();
    return;
  }
  // The list is not empty at this point, so size() - 1 cannot wrap. An activeCellId of 5 with two
  // ranges picks index 1, the last one.
  const std::size_t position = std::min<std::size_t>(selection.attr_u32("activeCellId").value_or(0), ranges.size() - 1);
  const core::RangeRef active = ranges[position];
  // Keeps the active cell inside the active range: with B2:C4 active, an activeCell of C3 stays,
  // while E9 or a missing one gives B2.
  sheet.view_active = active_cell && active.contains(*active_cell) ? *active_cell : active.start;
  ranges.push_back(active);
  sheet.view_ranges = std::move(ranges);
}

}  // namespace

// The steps at the end depend on their order: the view's corner is stored before read_pane, which
// may override it, and the pane is read before the selection, which is chosen by the active pane.
void read_sheet_views(const XmlElement& sheet_views, model::Sheet& sheet) {
  const XmlElement* view = sheet_views.child("sheetView");
  if (!view) return;
  sheet.show_gridlines = view->attr_bool_or("showGridLines", true);
  sheet.show_headings = view->attr_bool_or("showRowColHeaders", true);
  sheet.show_outline_symbols = view->attr_bool_or("showOutlineSymbols", true);
  sheet.show_formulas = view->attr_bool_or("showFormulas", false);
  sheet.show_zeros = view->attr_bool_or("showZeros", true);
  sheet.right_to_left = view->attr_bool_or("rightToLeft", false);
  // A missing or unknown view mode falls back to Normal.
  sheet.view = model::sheet_view_mode_from_str(view->attr("view").value_or("")).value_or(model::SheetViewMode::Normal);
  if (const auto zoom = view->attr_u32("zoomScale")) sheet.zoom = clamp_zoom(*zoom);
  if (const auto zoom = view->attr_u32("zoomScaleNormal")) {
    // Out-of-range values are ignored here, whereas zoomScale above is clamped: 500 leaves
    // zoom_normal alone but sets zoom to 400. Zero is accepted as a value of its own.
    if (*zoom == 0 || (*zoom >= 10 && *zoom <= 400)) sheet.zoom_normal = static_cast<std::uint16_t>(*zoom);
  }
  const auto top_left = cell_attr(*view, "topLeftCell");
  if (top_left) sheet.view_top_left = *top_left;
  std::optional<std::string_view> active_pane;
  if (const XmlElement* pane = view->child("pane")) active_pane = read_pane(*pane, top_left, sheet);
  if (const XmlElement* selection = active_selection(*view, active_pane)) read_selection(*selection, sheet);
}

}  // namespace tabloom::io::xlsx

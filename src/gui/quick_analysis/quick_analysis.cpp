// The Quick Analysis button and popup without the toolkit.
#include "gui/quick_analysis/internal/quick_analysis.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/document.h"
#include "engine/engine.h"
#include "gui/state/internal/edit_session.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "gui/state/internal/window_state.h"
#include "gui/grid/internal/grid_state.h"
#include "gui/grid/internal/grid_viewport.h"
#include "gui/grid/internal/sheet_view.h"
#include "gui/grid/internal/sheet_view_parts.h"
#include "gui/internal/app_commands.h"
#include "gui/page_layout/internal/page_layout_view.h"
#include "model/pivot_table.h"
#include "model/sheet.h"
#include "model/table.h"
#include "model/workbook.h"

namespace tabloom::gui::quick_analysis {

using core::json::JsonValue;

namespace {

// Like the other lengths here, this is multiplied by `sizes.scale` where it is used. It is the
// popup's inner margin at the sides and above the tabs.
constexpr float kPad = 8.0f;
constexpr float kTabH = 24.0f;
// Under the tab strip: a separator, then 2 points of space.
constexpr float kUnderTabs = 4.0f + 1.0f + 2.0f;
constexpr float kChoiceGap = 4.0f;

// An infinite or NaN edge would pass through the later min, max and clamp steps into the button's
// position, so `button_rect` gives up on such a range first.
bool finite(const view::RectF& r) {
  return std::isfinite(r.left) && std::isfinite(r.top) && std::isfinite(r.right) && std::isfinite(r.bottom);
}

// Some stored cell of the range has a value or a formula.
bool range_holds_data(const model::Sheet& sheet, const core::RangeRef& range) {
  // Stops at the first filled cell. A range whose stored cells are all unfilled counts as holding
  // no data, even if they carry formats.
  for (const model::CellEntry& e : sheet.cells.iter_range(range)) {
    if (e.cell.is_filled()) return true;
  }
  return false;
}

// Stricter than `row_shows_nothing`: a format, a merge or an object's range makes a cell taken
// even when it displays nothing.
bool cells_free(const model::Sheet& sheet, const core::RangeRef& dest) {
  for (const core::RangeRef& m : sheet.merges) {
    if (m.intersects(dest)) return false;
  }
  for (const model::Table& t : sheet.tables) {
    if (t.range.intersects(dest)) return false;
  }
  for (const model::PivotTable& p : sheet.pivots) {
    // A PivotTable with no `last_range` has no area to compare and is passed over.
    if (p.last_range && p.last_range->intersects(dest)) return false;
  }
  for (const auto& entry : sheet.spill_ranges) {
    if (entry.second.intersects(dest)) return false;
  }
  for (const model::CellEntry& e : sheet.cells.iter_range(dest)) {
    // Style 0 counts as unformatted. Any other style blocks the destination, so a blank but
    // formatted cell is not free.
    if (e.cell.has_formula() || !e.cell.value().is_empty() || e.cell.style() != 0) return false;
  }
  return true;
}

// The row's cells from `first` to `last` show nothing (stored values, formulas or spills).
bool row_shows_nothing(const model::Sheet& sheet, std::uint32_t row, std::uint32_t first, std::uint32_t last) {
  for (const model::CellEntry& e : sheet.cells.iter_row(row, first, last)) {
    if (e.cell.is_filled()) return false;
  }
  // Spilled areas are checked against the same one-row band, because the walk above sees only
  // stored cells.
  const core::RangeRef band = core::RangeRef::make(row, first, row, last);
  for (const auto& entry : sheet.spill_ranges) {
    if (entry.second.intersects(band)) return false;
  }
  return true;
}

// Borrowed pointers, looked up anew by each call that needs them. `sheet` can be null while `doc`
// is set, so callers test `sheet` before using it.
struct Current {
  const engine::Document* doc = nullptr;
  const model::Sheet* sheet = nullptr;
};

Current current(const engine::Engine& engine) {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr) return {};
  return Current{doc, doc->workbook->active()};
}

}  // namespace

std::string_view tab_label(QuickAnalysisTab tab) {
  switch (tab) {
    case QuickAnalysisTab::Formatting:
      return "Formatting";
    case QuickAnalysisTab::Charts:
      return "Charts";
    case QuickAnalysisTab::Totals:
      return "Totals";
    case QuickAnalysisTab::Tables:
      return "Tables";
  }
  // Reached only by a value outside the enumerators; the caller then gets an empty label.
  return {};
}

// The tables are built on first use and outlive any state, so the returned reference stays good
// after the state is reset. Their order matters: a choice's index here is also its index in the
// layout's rectangles.
const std::vector<QuickAnalysisAction>& tab_choices(QuickAnalysisTab tab) {
  using K = QuickAnalysisKind;
  static const std::vector<QuickAnalysisAction> formatting = {{K::DataBars, "", "Data Bars"},
                                                              {K::ColorScale, "", "Color Scale"},
                                                              {K::IconSet, "", "Icon Set"},
                                                              {K::ClearFormats, "", "Clear Formats"}};
  static const std::vector<QuickAnalysisAction> charts = {{K::InsertChart, "column", "Clustered Column"},
                                                          {K::InsertChart, "line", "Line"},
                                                          {K::InsertChart, "pie", "Pie"},
                                                          {K::InsertChart, "bar", "Bar"},
                                                          {K::InsertChart, "area", "Area"}};
  static const std::vector<QuickAnalysisAction> totals = {{K::InsertTotals, "SUM", "Sum"},
                                                          {K::InsertTotals, "AVERAGE", "Average"},
                                                          {K::InsertTotals, "COUNT", "Count"},
                                                          {K::InsertTotals, "MAX", "Max"},
                                                          {K::InsertTotals, "MIN", "Min"}};
  static const std::vector<QuickAnalysisAction> tables = {{K::InsertTable, "", "Table"}};
  switch (tab) {
    case QuickAnalysisTab::Formatting:
      return formatting;
    case QuickAnalysisTab::Charts:
      return charts;
    case QuickAnalysisTab::Totals:
      return totals;
    case QuickAnalysisTab::Tables:
      return tables;
  }
  return formatting;
}

// `argument` is read only for charts and totals, and `label` is never sent. Sum over B2:B5 gives
// "formulas.autoSum" with range "B2:B5" and function "SUM"; the cell found by `totals_destination`
// is not passed along.
std::pair<std::string_view, JsonValue> action_command(const QuickAnalysisAction& action, const core::RangeRef& range) {
  JsonValue p = JsonValue::object();
  p.set("range", range.to_a1());
  // Filled and moved into the parameters only by the three conditional formats; the other kinds
  // leave it out.
  JsonValue rule = JsonValue::object();
  switch (action.kind) {
    case QuickAnalysisKind::DataBars:
      rule.set("type", "dataBar");
      rule.set("color", "#638EC6");
      p.set("rule", std::move(rule));
      return {"home.conditionalFormat", std::move(p)};
    case QuickAnalysisKind::ColorScale: {
      rule.set("type", "colorScale");
      JsonValue colors = JsonValue::array();
      for (const char* c : {"#F8696B", "#FFEB84", "#63BE7B"}) colors.push_back(std::string(c));
      rule.set("colors", std::move(colors));
      p.set("rule", std::move(rule));
      return {"home.conditionalFormat", std::move(p)};
    }
    case QuickAnalysisKind::IconSet:
      rule.set("type", "iconSet");
      rule.set("set", "3Arrows");
      p.set("rule", std::move(rule));
      return {"home.conditionalFormat", std::move(p)};
    case QuickAnalysisKind::ClearFormats:
      return {"edit.clearFormats", std::move(p)};
    case QuickAnalysisKind::InsertChart:
      p.set("type", std::string(action.argument));
      return {"insert.chart", std::move(p)};
    case QuickAnalysisKind::InsertTotals:
      p.set("function", std::string(action.argument));
      return {"formulas.autoSum", std::move(p)};
    case QuickAnalysisKind::InsertTable:
      return {"insert.table", std::move(p)};
  }
  // A kind outside the enumerators yields an empty command name with just the range.
  return {"", std::move(p)};
}

namespace {

// The margin either side of a label inside the button or a tab.
constexpr float kLabelMargin = 12.0f;

// Label widths are already in pixels, so only the margins are scaled. At scale 1 a widest label of
// 60 needs 84 per tab, and 4 * 84 + 16 = 352 replaces the default 300; up to a label of 47 the
// default holds.
float popup_width(const QuickAnalysisSizes& s) {
  const float tab = s.widest_tab + 2 * kLabelMargin * s.scale;
  return std::max(kPopupW * s.scale, 4 * tab + 2 * kPad * s.scale);
}

}  // namespace

std::optional<view::RectF> button_rect(const grid::GridViewport& v, const core::RangeRef& range,
                                       const QuickAnalysisSizes& s) {
  const view::RectF r = v.range_rect(range);
  if (!finite(r)) return std::nullopt;
  const view::RectF& c = v.cells_rect;
  // Anchoring to the visible part keeps the button on screen when the range runs past the cell
  // area: it then sits by the last visible corner.
  const view::RectF seen = r.intersect(c);
  if (seen.empty()) return std::nullopt;
  const float w = std::max(kButtonW * s.scale, s.button_label + 2 * kLabelMargin * s.scale);
  const float h = kButtonH * s.scale, gap = kButtonGap * s.scale;
  // With cells from 0 to 800, a width of 128 and a visible right edge at 790, x would be 793 and
  // is pulled back to 672, over the range. The inner max keeps the upper limit from falling below
  // the lower one in a narrow area, which `std::clamp` does not allow.
  const float x = std::clamp(seen.right + gap, c.left, std::max(c.right - w, c.left));
  const float y = std::clamp(seen.bottom + gap, c.top, std::max(c.bottom - h, c.top));
  // Everything above works in left-to-right coordinates, and mirroring comes last. Callers get the
  // final screen position and must not mirror it again.
  return v.mirror_rect(view::RectF{x, y, x + w, y + h});
}

// Both rectangles must be in the same, already mirrored, coordinates.
view::RectF popup_rect(const view::RectF& b, const view::RectF& a, const QuickAnalysisSizes& s) {
  const float w = popup_width(s), h = kPopupH * s.scale, gap = kPopupGap * s.scale;
  const float x = std::clamp(b.left, a.left, std::max(a.right - w, a.left));
  // At scale 1, a button from 400 to 430 in cells ending at 600 would need 693 below, so the popup
  // goes to 400 - 260 - 3 = 137. In an area too short for either place the top is held at the
  // cells' top, and the popup may then cover the button or run past the bottom.
  const float y = a.bottom >= b.bottom + gap + h ? b.bottom + gap : std::max(b.top - h - gap, a.top);
  return view::RectF{x, y, x + w, y + h};
}

std::array<view::RectF, 4> tab_rects(const view::RectF& popup, const QuickAnalysisSizes& s) {
  std::array<view::RectF, 4> out{};
  const float pad = kPad * s.scale;
  // The tabs share the inner width with no gaps: a 300 wide popup gives (300 - 16) / 4 = 71 each,
  // so the second starts 79 from the popup's left. `popup_width` makes this wide enough for the
  // widest label.
  const float w = (popup.width() - 2 * pad) / 4;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const float left = popup.left + pad + w * static_cast<float>(i);
    out[i] = view::RectF{left, popup.top + pad, left + w, popup.top + pad + kTabH * s.scale};
  }
  return out;
}

std::vector<view::RectF> choice_rects(const view::RectF& popup, std::size_t count, const QuickAnalysisSizes& s) {
  std::vector<view::RectF> out;
  // Keeps the 16 points by which a popup is wider than a choice, so choices widen along with a
  // popup that grew for its labels.
  const float w = popup.width() - (kPopupW - kChoiceW) * s.scale, h = kChoiceH * s.scale;
  // At scale 1 the first choice starts 8 + 24 + 7 + 4 = 43 below the popup's top. Five choices end
  // at 43 + 5 * 27 + 4 * 4 = 194, inside the 260 height; a longer list must be checked against
  // that height.
  float top = popup.top + (kPad + kTabH + kUnderTabs + kChoiceGap) * s.scale;
  for (std::size_t i = 0; i < count; ++i, top += h + kChoiceGap * s.scale) {
    const float left = popup.left + (popup.width() - w) / 2;
    out.push_back(view::RectF{left, top, left + w, top + h});
  }
  return out;
}

// Picks one candidate destination and tests only that one; when it is taken there is no second try
// further on.
bool totals_destination(const model::Sheet& sheet, const core::RangeRef& range) {
  const std::optional<core::RangeRef> bounds = sheet.cells.bounds();
  // A sheet without stored cells, or a range wholly outside them, has nothing to total.
  if (!bounds || !range.intersects(*bounds)) return false;
  if (sheet.autofilter && sheet.autofilter->range.intersects(range)) return false;
  for (const model::Table& t : sheet.tables) {
    if (t.range.intersects(range)) return false;
  }
  for (const model::PivotTable& p : sheet.pivots) {
    if (p.last_range && p.last_range->intersects(range)) return false;
  }
  core::RangeRef dest;
  if (range.start.row == range.end.row) {
    const std::uint32_t row = range.start.row, c = range.end.col;
    // An empty last cell is itself the destination: for A1:C1 that is C1 when empty, otherwise D1.
    // Only the value is tested here, so `cells_free` still turns down a formula or format in that
    // cell.
    if (sheet.value_at(row, c).is_empty()) {
      dest = core::RangeRef::make(row, c, row, c);
    } else {
      if (c >= core::kLastCol) return false;
      dest = core::RangeRef::make(row, c + 1, row, c + 1);
    }
  } else {
    // Limits a selection of whole rows to the columns in use, so the destination does not stretch
    // to the sheet's edge.
    const std::uint32_t e = std::min(range.end.col, bounds->end.col);
    if (e < range.start.col) return false;
    std::uint32_t row = range.end.row;
    // A blank last row inside the selection takes the totals: A1:B5 uses A5:B5 when that row shows
    // nothing, else A6:B6. If the blank row is formatted, `cells_free` refuses it and row 6 is not
    // tried.
    if (!row_shows_nothing(sheet, row, range.start.col, e)) {
      if (row >= core::kLastRow) return false;
      ++row;
    }
    dest = core::RangeRef::make(row, range.start.col, row, e);
  }
  return cells_free(sheet, dest);
}

// The cheap state tests come first, and the walk over the range's cells runs only when they all
// pass.
bool quick_analysis_allowed(const grid::SheetViewParts& view, const EditSession& editing, bool covered,
                            const core::RangeRef& range, const model::Sheet& sheet) {
  if (range.is_single_cell()) return false;
  if (editing.cell_editor || editing.text_box_edit || covered || view.sheet_view.selected_chart) return false;
  // `pages` may be null, so it is tested before its header editor.
  if (view.pages != nullptr && view.pages->header_editor) return false;
  if (!std::holds_alternative<std::monostate>(view.grid.gesture.drag)) return false;
  if (view.grid.popups.open || view.grid.popups.auto_fill) return false;
  if (!model::is_normal(sheet.view)) return false;
  return range_holds_data(sheet, range);
}

void update_quick_analysis(std::optional<QuickAnalysisState>& state, const grid::SheetViewParts& view,
                           const EditSession& editing, bool covered) {
  const Current now = current(view.engine);
  // A selection of several areas gets no button, as each command takes a single range.
  if (now.doc == nullptr || now.sheet == nullptr || now.doc->selection.ranges.size() != 1) {
    state.reset();
    return;
  }
  const core::RangeRef range = now.doc->selection.primary_range();
  const std::uint64_t sheet_index = now.doc->workbook->active_sheet;
  const std::optional<grid::GridViewport> v = grid::current_viewport(view);
  // `v` is tested before it is dereferenced. Default sizes are enough here, because whether a
  // rectangle exists depends on the range's visibility and not on the sizes. Failing any test
  // discards the state, so a drag or scrolling the range away also closes the popup and forgets
  // its tab.
  if (!quick_analysis_allowed(view, editing, covered, range, *now.sheet) || !v || !button_rect(*v, range)) {
    state.reset();
    return;
  }
  // While the key is unchanged the state is left alone, which keeps the tab, the open flag and the
  // measured sizes from frame to frame.
  if (!state || state->document != now.doc->id || state->sheet != sheet_index || state->range != range) {
    state = QuickAnalysisState{now.doc->id, sheet_index, range, QuickAnalysisTab::Formatting, false, {}};
  }
}

// Painting data, presses, hit tests and the report share these rectangles. The state's document
// and sheet are not compared with the active ones here, so `update_quick_analysis` must have run
// after a change of selection or sheet.
std::optional<QuickAnalysisLayout> quick_analysis_layout(const std::optional<QuickAnalysisState>& state,
                                                        const grid::SheetViewParts& view) {
  if (!state) return std::nullopt;
  const std::optional<grid::GridViewport> v = grid::current_viewport(view);
  if (!v) return std::nullopt;
  const std::optional<view::RectF> b = button_rect(*v, state->range, state->sizes);
  if (!b) return std::nullopt;
  QuickAnalysisLayout out;
  out.button = *b;
  // When closed, `popup` stays unset, the tabs stay default rectangles and there are no choices;
  // test `popup` before using the tabs.
  if (!state->open) return out;
  // The button is already mirrored, so the cell area is mirrored to match before the popup is
  // placed.
  out.popup = popup_rect(*b, v->mirror_rect(v->cells_rect), state->sizes);
  out.tabs = tab_rects(*out.popup, state->sizes);
  const Current now = current(view.engine);
  // Worked out on every tab while the popup is open, since the report gives it whichever tab is
  // chosen.
  out.totals_offered = now.sheet != nullptr && totals_destination(*now.sheet, state->range);
  const bool shows_choices = state->tab != QuickAnalysisTab::Totals || out.totals_offered;
  if (shows_choices) out.choices = choice_rects(*out.popup, tab_choices(state->tab).size(), state->sizes);
  return out;
}

// Tests run from the button to the popup's outside, its tabs and then its choices. The button
// comes first because a popup squeezed into a short area can overlap it.
bool quick_analysis_press(std::optional<QuickAnalysisState>& state, const grid::SheetViewParts& view,
                          WindowRequests& window, AppCommands& commands, float x, float y) {
  if (!std::holds_alternative<std::monostate>(view.grid.gesture.drag)) return false;
  const std::optional<QuickAnalysisLayout> layout = quick_analysis_layout(state, view);
  if (!layout) return false;
  const view::PointF p{x, y};
  if (layout->button.contains(p)) {
    state->open = !state->open;
    window.repaint = true;
    return true;
  }
  if (!layout->popup) return false;
  if (!layout->popup->contains(p)) {
    state->open = false;  // a press elsewhere closes the popup and goes on
    window.repaint = true;
    return false;
  }
  for (std::size_t i = 0; i < layout->tabs.size(); ++i) {
    if (layout->tabs[i].contains(p)) {
      // `tabs[i]` stands for `kTabs[i]`, so the two must keep the same order.
      state->tab = kTabs[i];
      window.repaint = true;
      return true;
    }
  }
  const std::vector<QuickAnalysisAction>& choices = tab_choices(state->tab);
  // The layout's list is empty when the totals are not offered, so a press there finds no choice
  // and sends nothing.
  for (std::size_t i = 0; i < layout->choices.size() && i < choices.size(); ++i) {
    if (!layout->choices[i].contains(p)) continue;
    // Copied out because the reset on the next line destroys the state that holds it. `choices`
    // points into a static table and is unaffected.
    const core::RangeRef range = state->range;
    state.reset();
    auto [command, params] = action_command(choices[i], range);
    commands.execute_and_report(command, std::move(params));
    window.repaint = true;
    return true;
  }
  // A press on the margins or on the Totals note is swallowed, so it does not reach the cells
  // beneath.
  return true;
}

// With the popup closed the key is not taken, leaving Escape to other handlers. Closing keeps the
// tab, so reopening on the same selection returns to it.
bool quick_analysis_key(std::optional<QuickAnalysisState>& state, WindowRequests& window, Key key) {
  if (key != Key::Escape || !state || !state->open) return false;
  state->open = false;
  window.repaint = true;
  return true;
}

// Applies the same drag test and layout as `quick_analysis_press`, so both agree on what is
// covered, but changes nothing.
bool quick_analysis_hit_test(const std::optional<QuickAnalysisState>& state, const grid::SheetViewParts& view, float x,
                             float y) {
  if (!std::holds_alternative<std::monostate>(view.grid.gesture.drag)) return false;
  const std::optional<QuickAnalysisLayout> layout = quick_analysis_layout(state, view);
  if (!layout) return false;
  const view::PointF p{x, y};
  return layout->button.contains(p) || (layout->popup && layout->popup->contains(p));
}

namespace {

// Gives left, top, width and height, not the right and bottom edges: edges 10, 20, 138, 50 become
// [10, 20, 128, 30].
JsonValue rect_json(const view::RectF& r) {
  JsonValue out = JsonValue::array();
  for (const float v : {r.left, r.top, r.width(), r.height()}) out.push_back(static_cast<double>(v));
  return out;
}

}  // namespace

JsonValue quick_analysis_report(const std::optional<QuickAnalysisState>& state, const grid::SheetViewParts& view) {
  const std::optional<QuickAnalysisLayout> layout = quick_analysis_layout(state, view);
  if (!layout) return JsonValue();
  // A layout is returned only for a set state, so the state can be dereferenced after the test
  // above.
  const QuickAnalysisState& s = *state;
  JsonValue out = JsonValue::object();
  out.set("range", s.range.to_a1());
  out.set("tab", std::string(tab_label(s.tab)));
  out.set("open", s.open);
  out.set("button", rect_json(layout->button));
  // The popup, its tabs, choices and `totalsOffered` are left out entirely while it is closed.
  if (layout->popup) {
    out.set("popup", rect_json(*layout->popup));
    JsonValue tabs = JsonValue::array();
    for (const view::RectF& t : layout->tabs) tabs.push_back(rect_json(t));
    out.set("tabs", std::move(tabs));
    JsonValue choices = JsonValue::array();
    const std::vector<QuickAnalysisAction>& table = tab_choices(s.tab);
    for (std::size_t i = 0; i < layout->choices.size(); ++i) {
      JsonValue c = rect_json(layout->choices[i]);
      // Each choice is its four numbers followed by its label. The index needs no bound check
      // because the layout took its count from this same table.
      c.push_back(std::string(table[i].label));
      choices.push_back(std::move(c));
    }
    out.set("choices", std::move(choices));
    out.set("totalsOffered", layout->totals_offered);
  }
  return out;
}

}  // namespace tabloom::gui::quick_analysis

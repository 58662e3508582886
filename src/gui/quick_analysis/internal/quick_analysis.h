// The Quick Analysis button at the bottom-right corner of a selection that
// holds data, and its popup: four tabs whose choices each send one engine
// command over the selection (a conditional format, clearing formats, a
// chart, totals, a table). Toolkit-free: where the button, the popup, its
// tabs and choices lie, when they show, the totals' destination, and what
// a press or a key does; the window shell paints them
// (shell/views/quick_analysis_view.cpp).
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "core/addr.h"
#include "core/json.h"
#include "gui/internal/events.h"
#include "gui/quick_analysis/internal/quick_analysis_state.h"
#include "view/types.h"

namespace tabloom::model {
struct Sheet;
}

namespace tabloom::gui {
class AppCommands;
struct EditSession;
struct WindowRequests;
namespace grid {
class GridViewport;
struct SheetViewParts;
}
}  // namespace tabloom::gui

namespace tabloom::gui::quick_analysis {

inline constexpr float kButtonW = 128.0f, kButtonH = 30.0f, kButtonGap = 3.0f;
inline constexpr float kPopupW = 300.0f, kPopupH = 260.0f, kPopupGap = 3.0f;
inline constexpr float kChoiceW = 284.0f, kChoiceH = 27.0f;

enum class QuickAnalysisKind : std::uint8_t {
  DataBars,
  ColorScale,
  IconSet,
  ClearFormats,
  InsertChart,
  InsertTotals,
  InsertTable
};

struct QuickAnalysisAction {
  QuickAnalysisKind kind;
  std::string_view argument;  // the chart type or the totals' function
  std::string_view label;     // English
};

inline constexpr std::array<QuickAnalysisTab, 4> kTabs = {QuickAnalysisTab::Formatting, QuickAnalysisTab::Charts,
                                                          QuickAnalysisTab::Totals, QuickAnalysisTab::Tables};
std::string_view tab_label(QuickAnalysisTab tab);
// The tab's choices in the order shown.
const std::vector<QuickAnalysisAction>& tab_choices(QuickAnalysisTab tab);
// The command a choice sends over the range, and its parameters.
std::pair<std::string_view, core::json::JsonValue> action_command(const QuickAnalysisAction& action,
                                                                  const core::RangeRef& range);

// The button just outside the range's bottom-right corner, kept inside the
// cell area and mirrored on a right-to-left sheet; none when the range is
// scrolled out of view. The sizes above are points at the interface size
// of 100%: `sizes` scales them, and the button and the popup's tabs are at
// least as wide as their labels with a margin.
std::optional<view::RectF> button_rect(const grid::GridViewport& viewport, const core::RangeRef& range,
                                       const QuickAnalysisSizes& sizes = {});
// The popup under the button, or above it where it does not fit below.
view::RectF popup_rect(const view::RectF& button, const view::RectF& cells, const QuickAnalysisSizes& sizes = {});
// The four tabs along the popup's top, and the choices of a tab under them.
std::array<view::RectF, 4> tab_rects(const view::RectF& popup, const QuickAnalysisSizes& sizes = {});
std::vector<view::RectF> choice_rects(const view::RectF& popup, std::size_t count, const QuickAnalysisSizes& sizes = {});

// Whether totals can be written next to the range without touching
// anything: the cell after a one-row range, or the row under a block, free
// of values, formulas, formats, merges, tables, PivotTables and spills.
// Only stored cells are walked.
bool totals_destination(const model::Sheet& sheet, const core::RangeRef& range);

// Whether the button may be offered for the range: more than one cell that
// holds data, in normal view, with nothing else holding the pointer or the
// keyboard (an editor, a dialog, a message, a chart, a grid popup or drag).
// `covered`: a dialog or the message box is open.
bool quick_analysis_allowed(const grid::SheetViewParts& view, const EditSession& editing, bool covered,
                            const core::RangeRef& range, const model::Sheet& sheet);

// The frame's step: the state follows the selection (a new selection gets
// a fresh, closed state on Formatting) or is cleared.
void update_quick_analysis(std::optional<QuickAnalysisState>& state, const grid::SheetViewParts& view,
                           const EditSession& editing, bool covered);

// The button and, when open, the popup as this frame shows them.
struct QuickAnalysisLayout {
  view::RectF button;
  std::optional<view::RectF> popup;
  std::array<view::RectF, 4> tabs{};
  std::vector<view::RectF> choices;
  bool totals_offered = false;  // the Totals tab shows its choices, not its note
};
std::optional<QuickAnalysisLayout> quick_analysis_layout(const std::optional<QuickAnalysisState>& state,
                                                        const grid::SheetViewParts& view);

// A primary press: the button toggles the popup, a tab is chosen, a choice
// sends its command (the state is cleared first). True when the press was
// the button's or the popup's; a press elsewhere closes the popup.
bool quick_analysis_press(std::optional<QuickAnalysisState>& state, const grid::SheetViewParts& view,
                          WindowRequests& window, AppCommands& commands, float x, float y);
// Escape closes the open popup (the button stays) and asks for a frame; true
// when it did.
bool quick_analysis_key(std::optional<QuickAnalysisState>& state, WindowRequests& window, Key key);
// Whether a point lies on the button or the open popup.
bool quick_analysis_hit_test(const std::optional<QuickAnalysisState>& state, const grid::SheetViewParts& view, float x,
                             float y);

// The state and layout for the control channel: null when no button shows.
core::json::JsonValue quick_analysis_report(const std::optional<QuickAnalysisState>& state,
                                            const grid::SheetViewParts& view);

}  // namespace tabloom::gui::quick_analysis

// The contextual tabs: their conditions and their controls. Table Design
// shows while the active cell lies in a table, Chart Design while a chart
// of the active sheet is selected, Header & Footer while a header or
// footer is being edited on the Page Layout view's pages. A contextual tab's commands get the
// table or chart they act on added to their parameters when clicked.
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/page_layout/internal/header_footer_tab.h"
#include "gui/ribbon/internal/ribbon_layout.h"
#include "gui/state/internal/sheet_view_requests.h"
#include "model/chart.h"
#include "model/sheet.h"

namespace tabloom::gui {

namespace {

using K = RibbonKind;
using Z = RibbonSize;

// The first string of each row repeats a name from kContextualTabs exactly, and the second names a
// group within that tab. The two numbers form a pair that is unique inside its group: small
// controls vary the second from 0 to 2, while large ones keep it at 0 and vary the first. Custom,
// Menu and Gallery rows also carry a last string; Button and Toggle rows do not.
constexpr RibbonRow kContextualRows[] = {
    // ---- Table Design
    {"Table Design", "Properties", 0, 0, K::Custom, "table.rename", Z::Small, "tableName"},
    {"Table Design", "Tools", 0, 0, K::Button, "table.removeDuplicates", Z::Large},
    {"Table Design", "Tools", 1, 0, K::Button, "table.convertToRange", Z::Large},
    {"Table Design", "Tools", 2, 0, K::Button, "table.insertSlicer", Z::Large},
    {"Table Design", "Table Style Options", 0, 0, K::Toggle, "table.headerRow", Z::Small},
    {"Table Design", "Table Style Options", 0, 1, K::Toggle, "table.totalRow", Z::Small},
    {"Table Design", "Table Style Options", 0, 2, K::Toggle, "table.bandedRows", Z::Small},
    {"Table Design", "Table Style Options", 1, 0, K::Toggle, "table.firstColumn", Z::Small},
    {"Table Design", "Table Style Options", 1, 1, K::Toggle, "table.lastColumn", Z::Small},
    {"Table Design", "Table Style Options", 1, 2, K::Toggle, "table.bandedColumns", Z::Small},
    {"Table Design", "Table Style Options", 2, 0, K::Toggle, "table.filterButton", Z::Small},
    {"Table Design", "Table Styles", 0, 0, K::Gallery, "picker:table.styles", Z::Large, "tableStyles"},
    // ---- Chart Design
    {"Chart Design", "Chart Layouts", 0, 0, K::Menu, "picker:chart.addElement", Z::Large, "chartElements"},
    {"Chart Design", "Data", 0, 0, K::Button, "chart.switchRowColumn", Z::Large},
    {"Chart Design", "Data", 1, 0, K::Button, "dialog:selectData", Z::Large},
    {"Chart Design", "Type", 0, 0, K::Menu, "picker:chart.changeType", Z::Large, "chartTypes"},
    {"Chart Design", "Format", 0, 0, K::Button, "pane:formatChart", Z::Large},
    {"Chart Design", "Format", 1, 0, K::Button, "dialog:chartTitle", Z::Large},
    {"Chart Design", "Format", 2, 0, K::Button, "chart.delete", Z::Large},
    // ---- Header & Footer
    {"Header & Footer", "Header & Footer", 0, 0, K::Menu, "picker:headerFooter.header", Z::Large, "headerPresets"},
    {"Header & Footer", "Header & Footer", 1, 0, K::Menu, "picker:headerFooter.footer", Z::Large, "footerPresets"},
    {"Header & Footer", "Header & Footer Elements", 0, 0, K::Button, "headerFooter.pageNumber", Z::Large},
    {"Header & Footer", "Header & Footer Elements", 1, 0, K::Button, "headerFooter.numberOfPages", Z::Large},
    {"Header & Footer", "Header & Footer Elements", 2, 0, K::Button, "headerFooter.currentDate", Z::Large},
    {"Header & Footer", "Header & Footer Elements", 3, 0, K::Button, "headerFooter.currentTime", Z::Large},
    {"Header & Footer", "Header & Footer Elements", 4, 0, K::Button, "headerFooter.filePath", Z::Large},
    {"Header & Footer", "Header & Footer Elements", 5, 0, K::Button, "headerFooter.fileName", Z::Large},
    {"Header & Footer", "Header & Footer Elements", 6, 0, K::Button, "headerFooter.sheetName", Z::Large},
    {"Header & Footer", "Navigation", 0, 0, K::Button, "headerFooter.goToHeader", Z::Large},
    {"Header & Footer", "Navigation", 1, 0, K::Button, "headerFooter.goToFooter", Z::Large},
    {"Header & Footer", "Options", 0, 0, K::Toggle, "headerFooter.differentFirst", Z::Small},
    {"Header & Footer", "Options", 0, 1, K::Toggle, "headerFooter.differentOddEven", Z::Small},
};

// Only the active cell counts: a selection that overlaps a table while its active cell lies
// outside gives false. With no document or no active sheet the answer is false too.
bool active_cell_in_table(const ContextualScene& scene) {
  const engine::Document* doc = scene.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  return sheet != nullptr && sheet->table_at(doc->selection.active.row, doc->selection.active.col) != nullptr;
}

// A selected id alone is not enough; it has to belong to a chart on the active sheet. An id that
// outlives its chart, for example after a deletion, matches nothing, so the condition turns false
// without the selection being cleared first.
bool chart_selected(const ContextualScene& scene) {
  // Tested first, since the loop below dereferences selected_object.
  if (!scene.selected_object) return false;
  const engine::Document* doc = scene.engine.active_document();
  const model::Sheet* sheet = doc != nullptr ? doc->workbook->active() : nullptr;
  if (sheet == nullptr) return false;
  for (const model::Chart& c : sheet->charts) {
    if (c.id == *scene.selected_object) return true;
  }
  return false;
}

// A plain flag wrapped as a function, so that this condition has the same signature as the other
// two and fits the table below.
bool header_footer_editing(const ContextualScene& scene) { return scene.header_footer_editing; }

// Each condition is independent of the others, so several can hold at once, such as a selected
// chart while the active cell is in a table. A new tab needs an entry here and rows in
// kContextualRows under the same name.
constexpr ContextualTab kContextualTabs[] = {
    {"Table Design", active_cell_in_table},
    {"Chart Design", chart_selected},
    {"Header & Footer", header_footer_editing},
};

}  // namespace

// The span views a constant array with static storage, so it stays valid for the whole run and
// callers may keep it.
std::span<const RibbonRow> contextual_ribbon_rows() { return kContextualRows; }
std::span<const ContextualTab> contextual_tab_rows() { return kContextualTabs; }

// Gathers what the conditions read, so that they need no access to the view state themselves. The
// header and footer flag is worked out here, once: a scene kept across a change of editing state
// would still hold the old answer, so it should be built afresh. `page_layout` is handed on
// without a null check.
ContextualScene contextual_scene_of(const engine::Engine& engine, const SheetViewRequests& sheet_view,
                                    const page_layout::PageLayoutState* page_layout) {
  return ContextualScene{engine, sheet_view.selected_chart,
                         page_layout::header_footer_tab_shown(page_layout)};
}

}  // namespace tabloom::gui

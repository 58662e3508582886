// What the grid tells assistive technology: one label node per visible
// header and per visible cell with content (at most 2,048 cells, the active
// cell always among them), and the sheet view's own label. The nodes reach
// the desktop through a platform interface; without an accessibility bus it
// does nothing, and the control channel lists the nodes either way.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/addr.h"
#include "gui/i18n/language.h"
#include "platform/accessibility.h"
#include "view/types.h"

namespace tabloom::model {
struct Sheet;
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::gui::grid {

class GridViewport;

inline constexpr std::size_t kMaxAccessibleCells = 2048;

struct AccessNode {
  // Button: the sheet tabs, the tab strip's buttons and the File view's
  // entries and tiles, which the window adds beside the grid's nodes.
  enum class Kind : std::uint8_t { Cell, ColumnHeader, RowHeader, Button };
  Kind kind = Kind::Cell;
  std::string id;  // stable per kind, document, sheet and position
  std::string label;
  view::RectF rect;  // screen points
  bool selected = false;
  // A cell's shown text (cut like its label's), and where it stands in the
  // sheet: a cell's row and column with the lines a merge covers, a
  // column header's column (row -1), a row header's row (column -1).
  std::optional<std::string> text;
  std::int32_t row = -1, column = -1;
  std::int32_t row_span = 1, column_span = 1;
};

struct AccessibilityTree {
  std::string view_label;  // "Worksheet Sheet1, cell B2, value 42, selection B2:D7"
  std::vector<AccessNode> nodes;
  // The sheet's selected blocks, and what it tells of the cells that have
  // no node (made again only when the workbook, sheet, active cell or
  // selection changes).
  std::vector<platform::AccessRange> selection;
  std::shared_ptr<const platform::AccessCellSource> cells;
};

// What the last frames' nodes were made from, so that a frame showing the
// same cells of the same revision builds nothing, and a scrolled one only
// formats the cells that came into view. The line tables stand for the
// document's revision and sheet: a new revision has new tables.
struct AccessibilityCache {
  std::shared_ptr<const void> tables;
  std::string frame_key;  // the viewport, active cell, selection and identities
  struct CellText {
    std::string text;   // `accessible_cell_text` of the shown text
    std::string id;
    std::string label;  // as a cell that is not the active one
  };
  std::unordered_map<std::uint64_t, CellText> cells;
  // What the tree's cell source was made from: the workbook snapshot, and
  // the document, sheet, active cell and selection.
  const void* cells_workbook = nullptr;
  std::string cells_key;
  i18n::Language language = i18n::Language::en;  // the language of the cells' labels
  std::uint64_t builds = 0;      // frames that built nodes
  std::uint64_t formatted = 0;   // cells whose text was formatted
};

// The first 256 characters of a text, "…" appended when it is longer.
std::string accessible_cell_text(std::string_view text);
// "B2: 42", "B2: blank, active cell", "B2: 42, active cell, selection A1:C3",
// in the interface language.
std::string accessible_cell_label(core::CellRef cell, std::string_view text, bool active,
                                  const std::optional<std::string>& selection,
                                  i18n::Language language = i18n::Language::en);
// The label of the sheet view as a whole.
std::string sheet_view_label(std::string_view sheet_name, core::CellRef active, std::string_view shown,
                             const std::optional<std::string>& selection,
                             i18n::Language language = i18n::Language::en);

// What the sheet tells a reader of any of its cells by position, from a
// workbook snapshot (nothing writes a snapshot, so it may be asked on the
// bridge's thread): the cell's node as the frame would make it, or the
// merged cell covering it; a blank cell reads "C7: blank". A cell that shows
// in `viewport` (the frame's, kept with the source) has its rectangle there,
// one scrolled away none.
std::shared_ptr<const platform::AccessCellSource> sheet_cell_source(std::shared_ptr<const model::Workbook> workbook,
                                                                    std::size_t sheet_index, std::uint64_t document,
                                                                    core::CellRef active,
                                                                    const std::optional<std::string>& selection,
                                                                    const GridViewport* viewport = nullptr,
                                                                    i18n::Language language = i18n::Language::en);
// The selection's blocks as the table's ranges.
std::vector<platform::AccessRange> access_ranges(const std::vector<core::RangeRef>& ranges);

// The selection after a reader asks the table to add or remove a whole row
// or column ("add-row-selection" ...; `index` zero-based) or a cell
// ("add-cell-selection" at row `index` and `column`), to keep only the
// active cell ("clear-selection") or to select the whole sheet
// ("select-all"): the areas for `selection.set` ("A1:B2,5:5") and the active
// cell. Added to a selection of one cell, a line replaces it (a cell joins
// it); what
// is removed is cut out of every block it crosses, leaving the rest of it,
// except whole lines of the other kind (a removed row leaves a selected
// column whole);
// what removes everything leaves the active cell. None when the request
// changes nothing or is not a selection request.
struct ReaderSelection {
  std::string range;
  core::CellRef active;
};
std::optional<ReaderSelection> selection_after_reader(const std::vector<core::RangeRef>& ranges, core::CellRef active,
                                                      std::string_view action, std::int32_t index,
                                                      std::int32_t column = -1);

// The nodes of one frame. `selection` is the selection's A1 text when it is
// more than one cell.
AccessibilityTree build_grid_accessibility(const GridViewport& viewport, const model::Workbook& workbook,
                                           const model::Sheet& sheet, std::uint64_t document, std::uint64_t sheet_index,
                                           core::CellRef active, const std::optional<std::string>& selection,
                                           AccessibilityCache* cache = nullptr,
                                           i18n::Language language = i18n::Language::en);
// The same into `tree` through the cache: false (and `tree` left as it is)
// when the frame shows what the last one built.
bool refresh_grid_accessibility(AccessibilityTree& tree, AccessibilityCache& cache, const GridViewport& viewport,
                                const model::Workbook& workbook, const model::Sheet& sheet, std::uint64_t document,
                                std::uint64_t sheet_index, core::CellRef active,
                                const std::optional<std::string>& selection,
                                i18n::Language language = i18n::Language::en);

}  // namespace tabloom::gui::grid

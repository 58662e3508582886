// Documents: making one from a workbook made in memory or read from a file,
// sheet switching with saved selections, and view state.
#include "engine/document.h"

#include <atomic>
#include <system_error>
#include <utility>

#include "calc/state.h"
#include "model/sheet.h"
#include "pivot/pivot_place.h"

namespace tabloom::engine {

namespace {

// Starts at 1, so the first document made here differs from the default id of 0.
std::atomic<std::uint64_t> next_document_id{1};

// Resolves links and relative parts. weakly_canonical accepts a path whose last parts do not exist
// yet; if it still fails, the path is kept as given rather than dropped.
std::optional<std::filesystem::path> target_of(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  std::error_code ec;
  std::filesystem::path target = std::filesystem::weakly_canonical(*path, ec);
  if (ec) return std::filesystem::path(*path);
  return target;
}

// Builds the document around one snapshot. The selection is read before the workbook is moved
// away, and file_target is worked out before path is. Both workbook handles are the same, so the
// new document is clean.
Document assemble(model::Workbook workbook, std::optional<std::string> path, std::string name,
                  calc::CalcState calc) {
  Document doc;
  doc.selection = saved_selection_of(workbook, workbook.active_sheet);
  doc.workbook = make_workbook_ref(std::move(workbook));
  doc.saved_workbook = doc.workbook;
  doc.calc = DocumentCalc(std::move(calc));
  doc.name = std::move(name);
  doc.file_target = target_of(path);
  doc.path = std::move(path);
  // Relaxed order is enough because the counter only has to hand out distinct numbers and orders
  // no other data.
  doc.id = next_document_id.fetch_add(1, std::memory_order_relaxed);
  return doc;
}

// Both makers call this before they calculate, so formulas that read the file path find it set.
void set_file_path(model::Workbook& workbook, const std::optional<std::string>& path) {
  workbook.file_path = path ? std::optional<std::filesystem::path>(*path) : std::nullopt;
}

}  // namespace

DocumentCalc::DocumentCalc() : state_(std::make_unique<calc::CalcState>()) {}
DocumentCalc::DocumentCalc(calc::CalcState state) : state_(std::make_unique<calc::CalcState>(std::move(state))) {}
// A moved-from object holds no state, and copying it gives another without one instead of
// dereferencing null.
DocumentCalc::DocumentCalc(const DocumentCalc& other)
    : state_(other.state_ ? std::make_unique<calc::CalcState>(*other.state_) : nullptr) {}
DocumentCalc::DocumentCalc(DocumentCalc&& other) noexcept = default;
DocumentCalc& DocumentCalc::operator=(const DocumentCalc& other) {
  // The new state is built before the old one is released. The self test merely saves a needless
  // copy.
  if (this != &other) state_ = other.state_ ? std::make_unique<calc::CalcState>(*other.state_) : nullptr;
  return *this;
}
DocumentCalc& DocumentCalc::operator=(DocumentCalc&& other) noexcept = default;
DocumentCalc::~DocumentCalc() = default;

Selection saved_selection_of(const model::Workbook& workbook, std::uint64_t sheet) {
  const model::Sheet* s = workbook.sheet(sheet);
  if (s == nullptr) return default_selection();
  return Selection::from_ranges(s->view_active, s->view_ranges);
}

// Calculates everything, pivots included, before the snapshot is made, so the results belong to
// the clean state and do not show up as an unsaved change.
Document Document::make_new(model::Workbook workbook, std::optional<std::string> path, std::string name) {
  set_file_path(workbook, path);
  calc::CalcState calc;
  pivot::recalc_all_with_pivots(workbook, calc);
  return assemble(std::move(workbook), std::move(path), std::move(name), std::move(calc));
}

// Syncs the pivot reports, recalculates what opening requires, then places stale pivots, all on
// the plain workbook before it becomes a snapshot. Cells that read the file name are refreshed
// last, on a duplicate that replaces that snapshot.
Document Document::open(model::Workbook workbook, std::optional<std::string> path, std::string name) {
  set_file_path(workbook, path);
  pivot::sync_pivot_reports(workbook);
  calc::CalcState calc;
  calc.recalc_on_open(workbook);
  pivot::place_stale_pivots_and_recalc(workbook, calc, true);
  Document doc = assemble(std::move(workbook), std::move(path), std::move(name), std::move(calc));
  // CELL("filename") reads the path just set; the document stays clean.
  model::Workbook refreshed = doc.workbook->duplicate();
  doc.calc->recalc_filename_cells(refreshed);
  doc.workbook = make_workbook_ref(std::move(refreshed));
  // is_dirty compares handles, so without this line the refreshed snapshot would make a freshly
  // opened document look edited.
  doc.saved_workbook = doc.workbook;
  return doc;
}

std::string Document::display_name() const {
  if (path) {
    // A path that ends in a separator has no file name part and falls back to the document's own
    // name.
    const std::filesystem::path p(*path);
    if (p.has_filename()) return p.filename().string();
  }
  return name;
}

void Document::install_view_change(model::Workbook changed) {
  // Asked before the handle is replaced, since afterwards the document would always look dirty. A
  // document that already had edits keeps its old saved handle and stays dirty.
  const bool clean = !is_dirty();
  workbook = make_workbook_ref(std::move(changed));
  if (clean) saved_workbook = workbook;
}

// Stores the selection of the sheet being left and restores that of the target. A target out of
// range or already active changes nothing.
void Document::activate_sheet(std::uint64_t target) {
  if (target >= workbook->sheet_count() || target == workbook->active_sheet) return;
  // Fills missing entries from the selections stored in the sheets; the current size is the next
  // sheet index. With 1 entry and 3 sheets it adds those of sheets 1 and 2.
  while (sheet_selections.size() < workbook->sheet_count()) {
    sheet_selections.push_back(saved_selection_of(*workbook, sheet_selections.size()));
  }
  const std::uint64_t leaving = workbook->active_sheet;
  if (leaving < sheet_selections.size()) sheet_selections[leaving] = selection;
  model::Workbook changed = workbook->duplicate();
  changed.active_sheet = target;
  install_view_change(std::move(changed));
  selection =
      target < sheet_selections.size() ? sheet_selections[target] : saved_selection_of(*workbook, target);
}

// Writes scroll positions and the current selection into the sheets. It compares first, so an
// unchanged view costs no duplicate and keeps the present snapshot.
void Document::store_view_state(const std::vector<SheetView>& views) {
  const std::vector<core::RangeRef> ranges = selection.ranges_for_view();
  const core::CellRef active_cell = selection.active;
  bool differs = false;
  for (const SheetView& v : views) {
    const model::Sheet* s = workbook->sheet(v.sheet);
    if (s != nullptr && (s->view_top_left != core::CellRef{v.top_row, v.left_col})) differs = true;
  }
  const model::Sheet* active_sheet = workbook->active();
  if (active_sheet != nullptr &&
      (active_sheet->view_active != active_cell || active_sheet->view_ranges != ranges)) {
    differs = true;
  }
  if (!differs) return;
  model::Workbook changed = workbook->duplicate();
  for (const SheetView& v : views) {
    if (model::Sheet* s = changed.sheet_mut(v.sheet)) s->view_top_left = core::CellRef{v.top_row, v.left_col};
  }
  // The live selection belongs to the active sheet, so no other sheet's stored selection is
  // touched.
  if (model::Sheet* s = changed.sheet_mut(changed.active_sheet)) {
    s->view_active = active_cell;
    s->view_ranges = ranges;
  }
  install_view_change(std::move(changed));
}

}  // namespace tabloom::engine

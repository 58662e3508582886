// The engine and its documents: construction, the active-document
// accessors, new-workbook naming, sheet switching with saved selections,
// view state, the display region carried by every snapshot, and host
// requests.
#include "engine/engine.h"

#include <algorithm>
#include <atomic>
#include <system_error>

#include "calc/state.h"
#include "model/sheet.h"
#include "pivot/pivot_place.h"

namespace tabloom::engine {

namespace {

std::atomic<std::uint64_t> next_document_id{1};

std::optional<std::filesystem::path> target_of(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  std::error_code ec;
  std::filesystem::path target = std::filesystem::weakly_canonical(*path, ec);
  if (ec) return std::filesystem::path(*path);
  return target;
}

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
  doc.id = next_document_id.fetch_add(1, std::memory_order_relaxed);
  return doc;
}

void set_file_path(model::Workbook& workbook, const std::optional<std::string>& path) {
  workbook.file_path = path ? std::optional<std::filesystem::path>(*path) : std::nullopt;
}

void apply_region(std::vector<UndoEntry>& entries, core::Region region) {
  for (UndoEntry& e : entries) e.workbook = with_region(e.workbook, region);
}

// Points both snapshots of the document at the region, keeping a clean document clean.
void apply_region(Document& doc, core::Region region) {
  const bool clean = !doc.is_dirty();
  doc.workbook = with_region(doc.workbook, region);
  doc.saved_workbook = clean ? doc.workbook : with_region(doc.saved_workbook, region);
  apply_region(doc.undo, region);
  apply_region(doc.redo, region);
}

}  // namespace

DocumentCalc::DocumentCalc() : state_(std::make_unique<calc::CalcState>()) {}
DocumentCalc::DocumentCalc(calc::CalcState state) : state_(std::make_unique<calc::CalcState>(std::move(state))) {}
DocumentCalc::DocumentCalc(const DocumentCalc& other)
    : state_(other.state_ ? std::make_unique<calc::CalcState>(*other.state_) : nullptr) {}
DocumentCalc::DocumentCalc(DocumentCalc&& other) noexcept = default;
DocumentCalc& DocumentCalc::operator=(const DocumentCalc& other) {
  if (this != &other) state_ = other.state_ ? std::make_unique<calc::CalcState>(*other.state_) : nullptr;
  return *this;
}
DocumentCalc& DocumentCalc::operator=(DocumentCalc&& other) noexcept = default;
DocumentCalc::~DocumentCalc() = default;

WorkbookRef make_workbook_ref(model::Workbook workbook) {
  return std::make_shared<const model::Workbook>(std::move(workbook));
}

WorkbookRef with_region(const WorkbookRef& workbook, core::Region region) {
  if (!workbook || workbook->region == region) return workbook;
  model::Workbook copy = workbook->duplicate();
  copy.region = region;
  return make_workbook_ref(std::move(copy));
}

// ---- host requests and modes ----

HostRequest HostRequest::open_dialog(std::string name, core::json::JsonValue params) {
  HostRequest r;
  r.kind = Kind::OpenDialog;
  r.name = std::move(name);
  r.params = std::move(params);
  return r;
}

HostRequest HostRequest::message(std::string text) {
  HostRequest r;
  r.kind = Kind::Message;
  r.text = std::move(text);
  return r;
}

HostRequest HostRequest::begin_edit(std::optional<std::string> text) {
  HostRequest r;
  r.kind = Kind::BeginEdit;
  r.text = std::move(text);
  return r;
}

HostRequest HostRequest::open_link(std::string target) {
  HostRequest r;
  r.kind = Kind::OpenLink;
  r.text = std::move(target);
  return r;
}

HostRequest HostRequest::external_data_request() {
  HostRequest r;
  r.kind = Kind::ExternalDataRequest;
  return r;
}

std::string_view engine_mode_name(EngineMode mode) {
  switch (mode) {
    case EngineMode::Ready:
      return "Ready";
    case EngineMode::Enter:
      return "Enter";
    case EngineMode::Edit:
      return "Edit";
    case EngineMode::Point:
      return "Point";
  }
  return "Ready";
}

// ---- documents ----

Selection saved_selection_of(const model::Workbook& workbook, std::uint64_t sheet) {
  const model::Sheet* s = workbook.sheet(sheet);
  if (s == nullptr) return default_selection();
  return Selection::from_ranges(s->view_active, s->view_ranges);
}

Document Document::make_new(model::Workbook workbook, std::optional<std::string> path, std::string name) {
  set_file_path(workbook, path);
  pivot::sync_pivot_reports(workbook);
  calc::CalcState calc;
  calc.recalc_all(workbook);
  pivot::place_stale_pivots_and_recalc(workbook, calc, false);
  return assemble(std::move(workbook), std::move(path), std::move(name), std::move(calc));
}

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
  doc.saved_workbook = doc.workbook;
  return doc;
}

std::string Document::display_name() const {
  if (path) {
    const std::filesystem::path p(*path);
    if (p.has_filename()) return p.filename().string();
  }
  return name;
}

void Document::install_view_change(model::Workbook changed) {
  const bool clean = !is_dirty();
  workbook = make_workbook_ref(std::move(changed));
  if (clean) saved_workbook = workbook;
}

void Document::activate_sheet(std::uint64_t target) {
  if (target >= workbook->sheet_count() || target == workbook->active_sheet) return;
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
  if (model::Sheet* s = changed.sheet_mut(changed.active_sheet)) {
    s->view_active = active_cell;
    s->view_ranges = ranges;
  }
  install_view_change(std::move(changed));
}

// ---- the engine ----

const Document* Engine::active_document() const {
  return active_ < documents_.size() ? &documents_[active_] : nullptr;
}

Document* Engine::active_document_mut() {
  return active_ < documents_.size() ? &documents_[active_] : nullptr;
}

CommandResult<const Document*> Engine::active_document_or_err() const {
  const Document* doc = active_document();
  if (doc == nullptr) return CommandError::no_workbook();
  return doc;
}

CommandResult<Document*> Engine::active_document_mut_or_err() {
  Document* doc = active_document_mut();
  if (doc == nullptr) return CommandError::no_workbook();
  return doc;
}

void Engine::set_active_document(std::size_t index) {
  if (index < documents_.size()) active_ = index;
}

std::size_t Engine::add_document(Document document) {
  apply_region(document, region_);
  documents_.push_back(std::move(document));
  active_ = documents_.size() - 1;
  return active_;
}

std::size_t Engine::new_workbook() {
  std::uint64_t n = 1;
  auto taken = [&](std::uint64_t k) {
    const std::string name = "Book" + std::to_string(k);
    return std::any_of(documents_.begin(), documents_.end(),
                       [&](const Document& d) { return !d.path && d.name == name; });
  };
  while (taken(n)) ++n;
  model::Workbook workbook;
  workbook.props.author = prefs.user_name;
  const std::uint64_t count =
      std::clamp<std::uint64_t>(prefs.sheets_in_new_workbook, 1, kMaxNewWorkbookSheets);
  for (std::uint64_t i = 1; i < count; ++i) {
    workbook.push_sheet(model::Sheet::new_named(workbook.unused_sheet_name()));
  }
  return add_document(Document::make_new(std::move(workbook), std::nullopt, "Book" + std::to_string(n)));
}

void Engine::close_document(std::size_t index) {
  if (index >= documents_.size()) return;
  documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(index));
  if (active_ >= documents_.size()) active_ = documents_.empty() ? 0 : documents_.size() - 1;
}

Document* Engine::document_by_id(std::uint64_t id) {
  for (Document& d : documents_) {
    if (d.id == id) return &d;
  }
  return nullptr;
}

void Engine::set_format_region(core::Region region) {
  if (region == region_) return;
  region_ = region;
  for (Document& d : documents_) apply_region(d, region);
}

std::vector<HostRequest> Engine::take_host_requests() { return std::exchange(host_requests, {}); }

}  // namespace tabloom::engine

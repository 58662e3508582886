// The engine: the active-document accessors, new-workbook naming, the
// display region carried by every snapshot, and host requests.
#include "engine/engine.h"

#include <algorithm>

#include "engine/document.h"
#include "model/sheet.h"
#include "model/workbook.h"

namespace tabloom::engine {

namespace {

// Rewrites the handle in every entry, so that a later undo or redo cannot bring back a snapshot
// with the former region. Entries that shared one handle end up with separate copies when the
// region differs.
void apply_region(std::vector<UndoEntry>& entries, core::Region region) {
  for (UndoEntry& e : entries) e.workbook = with_region(e.workbook, region);
}

// Points both snapshots of the document at the region, keeping a clean document clean.
void apply_region(Document& doc, core::Region region) {
  // Read before either handle is replaced, so it describes the document as it came in.
  const bool clean = !doc.is_dirty();
  doc.workbook = with_region(doc.workbook, region);
  // A clean document gets the very handle just installed; a second with_region call could build a
  // distinct copy. A dirty one keeps its own saved snapshot, converted separately.
  doc.saved_workbook = clean ? doc.workbook : with_region(doc.saved_workbook, region);
  apply_region(doc.undo, region);
  apply_region(doc.redo, region);
}

}  // namespace

WorkbookRef make_workbook_ref(model::Workbook workbook) {
  return std::make_shared<const model::Workbook>(std::move(workbook));
}

WorkbookRef with_region(const WorkbookRef& workbook, core::Region region) {
  // A null handle is returned as null.
  if (!workbook || workbook->region == region) return workbook;
  // The snapshot is const and may be held by undo records or engine copies, so the region is set
  // on a duplicate.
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

// An absent text stays distinct from an empty one.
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
  // Reached only for a value outside the enumerators.
  return "Ready";
}

// ---- the engine ----

Engine::Engine() = default;
Engine::Engine(const Engine& other) = default;
Engine::Engine(Engine&& other) noexcept = default;
Engine& Engine::operator=(const Engine& other) = default;
Engine& Engine::operator=(Engine&& other) noexcept = default;
Engine::~Engine() = default;

// The copy also takes the journal and any host requests still queued, so both engines would hand
// those out.
Engine Engine::clone() const { return *this; }

// The bounds test also covers an engine with no documents, where active_ is 0.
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
  // May reallocate the vector, so Document pointers obtained earlier must not be used afterwards.
  documents_.push_back(std::move(document));
  active_ = documents_.size() - 1;
  return active_;
}

std::size_t Engine::new_workbook() {
  std::uint64_t n = 1;
  // Only documents without a path block a number: with pathless Book1 and Book3 open, the result
  // is Book2, even if a document with a path is named Book2.
  auto taken = [&](std::uint64_t k) {
    const std::string name = "Book" + std::to_string(k);
    return std::any_of(documents_.begin(), documents_.end(),
                       [&](const Document& d) { return !d.path && d.name == name; });
  };
  while (taken(n)) ++n;
  model::Workbook workbook;
  workbook.props.author = prefs.user_name;
  // A preference of 0 gives 1 and 300 gives 255.
  const std::uint64_t count =
      std::clamp<std::uint64_t>(prefs.sheets_in_new_workbook, 1, kMaxNewWorkbookSheets);
  // Starting at 1 pushes count - 1 sheets onto the default workbook, so a preference of 3 pushes
  // two. Each name is requested after the previous push, so it takes that sheet into account.
  for (std::uint64_t i = 1; i < count; ++i) {
    workbook.push_sheet(model::Sheet::new_named(workbook.unused_sheet_name()));
  }
  return add_document(Document::make_new(std::move(workbook), std::nullopt, "Book" + std::to_string(n)));
}

void Engine::close_document(std::size_t index) {
  if (index >= documents_.size()) return;
  documents_.erase(documents_.begin() + static_cast<std::ptrdiff_t>(index));
  // Closing the last of three documents while it is active moves active_ from 2 to 1.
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
  // Stored as well as applied, because add_document gives this region to documents added later.
  region_ = region;
  for (Document& d : documents_) apply_region(d, region);
}

// Leaves the queue empty, so each request is handed out once.
std::vector<HostRequest> Engine::take_host_requests() { return std::exchange(host_requests, {}); }

}  // namespace tabloom::engine

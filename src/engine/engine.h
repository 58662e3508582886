// The engine: the open documents and which is active, the application
// preferences, the journal of commands, the requests queued for the hosting
// program and the state command modules keep between commands. The documents
// themselves are declared in document.h; what only holds an engine, or
// passes it on, need not read the workbook model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json.h"
#include "core/region.h"
#include "engine/command_error.h"
#include "engine/prefs.h"
#include "engine/selection.h"
#include "io/tsv/text_limits.h"
#include "model/ink_kinds.h"

namespace tabloom::model {
struct Workbook;
}  // namespace tabloom::model

namespace tabloom::engine {

// An open workbook with its selection, calculation state and undo history (document.h).
struct Document;
// The engine's internal clipboard (held by the copy and paste commands).
struct ClipboardPayload;
// The confinement of an automated session (automation.h).
class AutomationPolicy;
class ProgressSink;

// A workbook snapshot: never written while shared; every edit installs a
// new handle, so an old handle is a complete, cheap snapshot.
using WorkbookRef = std::shared_ptr<const model::Workbook>;

WorkbookRef make_workbook_ref(model::Workbook workbook);
// The same handle when the workbook already carries the region, else a copy
// carrying it.
WorkbookRef with_region(const WorkbookRef& workbook, core::Region region);

// The format painter's pick-up: the workbook snapshot of that moment (so
// later edits do not change what is painted), its active sheet and the
// selection's primary range; a one-shot pick-up is dropped after an apply.
struct FormatPainterState {
  WorkbookRef workbook;
  std::uint64_t sheet = 0;
  core::RangeRef source;
  bool sticky = false;
};

struct UndoEntry {
  std::string label;  // the command label without a trailing "…"
  Selection selection;
  WorkbookRef workbook;
};

struct JournalEntry {
  std::string id;
  core::json::JsonValue args;  // without password parameters
};

// A request from a command to the program hosting the engine.
struct HostRequest {
  enum class Kind : std::uint8_t { OpenDialog, Message, BeginEdit, OpenLink, ExternalDataRequest };
  Kind kind = Kind::Message;
  std::string name;                 // OpenDialog: the dialog's name
  core::json::JsonValue params;     // OpenDialog: its parameters
  std::optional<std::string> text;  // Message text, BeginEdit text, OpenLink target

  static HostRequest open_dialog(std::string name, core::json::JsonValue params);
  static HostRequest message(std::string text);
  static HostRequest begin_edit(std::optional<std::string> text);
  static HostRequest open_link(std::string target);
  static HostRequest external_data_request();
  bool operator==(const HostRequest&) const = default;
};

enum class EngineMode : std::uint8_t { Ready, Enter, Edit, Point };
std::string_view engine_mode_name(EngineMode mode);

// The paused state of one debugged script run: the script and document it
// belongs to, the state before the session (for one undo step spanning the
// whole session and for stopping with undo), and where it is paused.
struct DebugSession {
  std::string script_name;
  std::uint64_t document_id = 0;
  Selection start_selection;
  std::vector<bool> breakpoints;  // one per top-level step
  std::vector<UndoEntry> start_undo;
  std::vector<UndoEntry> start_redo;
  core::json::JsonValue inputs;
  WorkbookRef start_workbook;
  WorkbookRef paused_workbook;  // compared by identity
  std::uint64_t paused_step = 1;  // 1-based
};

inline constexpr std::uint64_t kMaxNewWorkbookSheets = 255;

// Bounds of what one command accepts. The defaults are the production
// values; tests lower them to reach a bound without building inputs of that
// size.
struct EngineLimits {
  std::uint64_t max_set_values_rows = 1'048'576;  // rows of one range.setValues
  io::ExternalTextLimits clipboard_text;          // outside text pasted
};

class Engine {
 public:
  // Defined where a document is a complete type.
  Engine();
  Engine(const Engine& other);
  Engine(Engine&& other) noexcept;
  Engine& operator=(const Engine& other);
  Engine& operator=(Engine&& other) noexcept;
  ~Engine();
  // An independent copy sharing workbook snapshots (cheap); documents keep their ids.
  Engine clone() const;

  const std::vector<Document>& documents() const { return documents_; }
  std::vector<Document>& documents_mut() { return documents_; }
  std::size_t active_document_index() const { return active_; }
  const Document* active_document() const;
  Document* active_document_mut();
  CommandResult<const Document*> active_document_or_err() const;
  CommandResult<Document*> active_document_mut_or_err();
  // Out-of-range indexes change nothing.
  void set_active_document(std::size_t index);
  // Makes the document carry the engine's region, appends it and activates it.
  std::size_t add_document(Document document);
  // "Book" + the first free number, with the preferred number of sheets.
  std::size_t new_workbook();
  void close_document(std::size_t index);
  // The document with the id, if open.
  Document* document_by_id(std::uint64_t id);
  void set_format_region(core::Region region);
  core::Region region() const { return region_; }
  std::vector<HostRequest> take_host_requests();
  bool has_clipboard() const { return clipboard != nullptr; }
  void push_host_request(HostRequest request) { host_requests.push_back(std::move(request)); }

  // ---- state kept between commands ----
  std::optional<std::uint64_t> recording;  // journal length when the recording began
  std::uint64_t recorded_steps = 0;        // saturates
  std::optional<std::uint64_t> selected_custom_pen;
  Prefs prefs;
  EngineLimits limits;
  std::vector<JournalEntry> journal;
  std::vector<HostRequest> host_requests;
  std::optional<std::string> ink_mode;
  std::optional<std::string> ink_color;
  std::optional<std::string> ink_tool;
  std::optional<std::string> brush_texture;
  std::optional<core::json::JsonValue> last_find_params;
  std::optional<FormatPainterState> format_painter;
  std::optional<core::json::JsonValue> recording_options;
  // The paused script debugger session, if any.
  std::optional<DebugSession> debug_session;
  float pen_width = 0.0f;
  float texture_scale = 0.0f;
  // The rulers of the Page Layout view are off (an application option, never saved).
  bool hide_ruler = false;
  // Document indexes hidden by Hide, most recent last; Unhide brings them back.
  std::vector<std::size_t> hidden_windows;
  bool show_comments = false;
  bool show_all_notes = false;
  EngineMode mode = EngineMode::Ready;
  std::optional<model::InkEffect> ink_effect;
  std::shared_ptr<const ClipboardPayload> clipboard;
  // The session's automation policy, shared read-only and carried by
  // clones; none: unconfined. Set through install_automation_policy.
  std::shared_ptr<const AutomationPolicy> automation_policy;
  // A program drives the engine (an MCP session, a request of the control
  // channel), confined or not: it cannot give consent that is the user's,
  // such as trust in a workbook's scripts.
  bool automation_session = false;
  // The host has a window where a person can be asked (the desktop
  // program); without one, what needs the person's yes is not done.
  bool person_at_window = false;
  // Where long commands report progress and learn that the host asked them
  // to stop; none: nobody listens and nothing asks to stop. Carried by clones.
  std::shared_ptr<ProgressSink> progress;
  // Commands running right now (a handler may run others); only the
  // outermost one journals and records undo, so one action is one step.
  std::uint32_t dispatch_depth = 0;

 private:
  std::vector<Document> documents_;
  std::size_t active_ = 0;
  core::Region region_ = core::Region::EnUS;
};

}  // namespace tabloom::engine

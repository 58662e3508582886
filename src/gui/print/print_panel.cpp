// The print panel's state, its JSON form and the submission of a job.
#include "gui/print/internal/print_panel.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <utility>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "gui/i18n/translate.h"
#include "gui/internal/app_commands.h"
#include "gui/internal/host.h"
#include "gui/internal/ui_state.h"
#include "gui/state/internal/user_messages.h"
#include "gui/state/internal/window_state.h"
#include "io/base64.h"

namespace tabloom::gui {

namespace {

// Holds the Print page's choices and status, answers them as JSON and carries a print job from the
// command to the worker. print_to_worker() renders the PDF, starts the worker and gives its
// channel to the panel; poll_background_jobs() then has PrintPanel::poll() turn what the channels
// deliver into a status, and tells the user of it once. Calls here don't wait for the workers. A
// held channel is itself the busy mark: while discovery_ or job_ is set, the panel counts as
// discovering or submitting.
std::string_view print_status_name(PrintStatusKind k) {
  switch (k) {
    case PrintStatusKind::FindingPrinters:
      return "findingPrinters";
    case PrintStatusKind::NoPrinters:
      return "noPrinters";
    case PrintStatusKind::DiscoveryFailed:
      return "discoveryFailed";
    case PrintStatusKind::Submitting:
      return "submitting";
    case PrintStatusKind::Submitted:
      return "submitted";
    case PrintStatusKind::Failed:
      return "failed";
    case PrintStatusKind::WorkerStopped:
      return "workerStopped";
    case PrintStatusKind::Cancelled:
      return "cancelled";
  }
  return "idle";
}

// These names are also the ones apply_print_settings_json() accepts, so a value read from the JSON
// form can be sent back. "printerDefault" stands for no choice and differs from "off", which asks
// for one-sided printing.
std::string_view duplex_name(const std::optional<Duplex>& d) {
  if (!d) return "printerDefault";
  switch (*d) {
    case Duplex::OneSided:
      return "off";
    case Duplex::LongEdge:
      return "longEdge";
    case Duplex::ShortEdge:
      return "shortEdge";
  }
  return "printerDefault";
}

}  // namespace

// Gives the untranslated text with its placeholders apart, so that translation looks up a fixed
// key and the receipt or error is filled in afterwards.
PrintStatusMessage print_status_message(const PrintStatus& status) {
  switch (status.kind) {
    case PrintStatusKind::FindingPrinters:
      return {"Finding printers\u2026", {}};
    case PrintStatusKind::NoPrinters:
      return {"No printers found. Configure a system printer or export a PDF.", {}};
    case PrintStatusKind::DiscoveryFailed:
      return {"Printer discovery failed.", {}};
    case PrintStatusKind::Submitting:
      return {"Submitting print job\u2026", {}};
    case PrintStatusKind::Submitted:
      // A receipt of blanks names no job.
      if (core::trim_white_space(status.text).empty()) return {"Print job submitted.", {}};
      return {"Print job submitted: {receipt}", {{"receipt", status.text}}};
    case PrintStatusKind::Failed:
      return {"Print failed: {reason}", {{"reason", status.text}}};
    case PrintStatusKind::WorkerStopped:
      return {"Print failed: the printing worker stopped.", {}};
    case PrintStatusKind::Cancelled:
      return {"Print job cancelled; nothing was sent to the printer.", {}};
  }
  return {};
}

std::string print_status_text(const PrintStatus& status) {
  return print_status_text(status, i18n::Language::en);
}

std::string print_status_text(const PrintStatus& status, i18n::Language language) {
  const PrintStatusMessage m = print_status_message(status);
  return i18n::translate_with_args(language, m.key, m.args);
}

// Having no printer chosen counts as not ready even though a job request could go to the default
// printer: the page wants a choice that is in the found list.
bool PrintPanel::ready() const {
  if (is_submitting() || is_discovering()) return false;
  if (!printer || printer->empty()) return false;
  return std::any_of(printers.begin(), printers.end(), [this](const PrinterEntry& p) { return p.name == *printer; });
}

std::optional<std::string_view> PrintPanel::missing() const {
  // An empty list is left to the status line, so the page does not tell the person twice.
  if (ready() || is_submitting() || is_discovering() || printers.empty()) return std::nullopt;
  if (!printer || printer->empty()) return "Choose a printer to print.";
  return "The chosen printer is no longer available. Choose another printer.";
}

void PrintPanel::poll() {
  // Letting go of the channel is what ends the discovering state, and the same holds for job_
  // below; a path that keeps a spent channel would leave the panel busy for good.
  if (discovery_) {
    if (std::optional<std::vector<PrinterEntry>> found = discovery_->try_take()) {
      printers = std::move(*found);
      discovery_.reset();
      // Finding printers clears the status to idle; an empty list is an outcome of its own and is
      // told.
      status = printers.empty() ? std::optional<PrintStatus>(PrintStatus{PrintStatusKind::NoPrinters, {}})
                                : std::nullopt;
    } else if (discovery_->closed()) {
      discovery_.reset();
      status = PrintStatus{PrintStatusKind::DiscoveryFailed, {}};
    }
  }
  if (job_) {
    if (std::optional<PrintJobResult> done = job_->try_take()) {
      job_.reset();
      // The receipt or the error is kept raw in the status; print_status_message() adds the
      // wording around it.
      status = done->ok() ? PrintStatus{PrintStatusKind::Submitted, done->value()}
                          : PrintStatus{PrintStatusKind::Failed, done->error()};
    } else if (job_->closed()) {
      job_.reset();
      status = PrintStatus{PrintStatusKind::WorkerStopped, {}};
    }
  }
}

// Does nothing when the host offers no discovery or a search is already running. The old list
// stays in place until the new one arrives, but ready() is false meanwhile.
void PrintPanel::start_discovery(const HostServices& host) {
  if (!host.printer_discovery_worker || discovery_) return;
  discovery_ = host.printer_discovery_worker();
  status = PrintStatus{PrintStatusKind::FindingPrinters, {}};
}

// Takes the channel of a job that has already been started. When refused, the job being followed
// stays as it was.
core::Status PrintPanel::begin_submission(std::shared_ptr<PrintResultChannel> job) {
  if (is_submitting()) return core::make_error("A print job is already being submitted.");
  job_ = std::move(job);
  status = PrintStatus{PrintStatusKind::Submitting, {}};
  return core::ok_status();
}

std::optional<PrintResultChannel::Progress> PrintPanel::progress() const {
  if (!job_) return std::nullopt;
  return job_->progress();
}

// True at the moment of asking only, as the worker may begin to send right after.
// cancel_submission() therefore goes by the token's own answer and not by this one.
bool PrintPanel::cancellable() const { return job_ != nullptr && !job_->committed(); }

core::Status PrintPanel::cancel_submission() {
  if (!job_) return core::make_error("No print job is being submitted.");
  if (!job_->cancel()) return core::make_error("The print job has begun to send to the printer and cannot be stopped.");
  // Dropping the channel makes the panel free for another job at once. The worker still holds its
  // own share, and whatever it reports later is not read.
  job_.reset();
  status = PrintStatus{PrintStatusKind::Cancelled, {}};
  return core::ok_status();
}

// Leaves document_name empty; print_to_worker() fills it in.
PrintJobRequest PrintPanel::job_request() const {
  PrintJobRequest r;
  r.printer = printer;
  r.copies = copies;
  r.grayscale = grayscale;
  r.duplex = duplex;
  r.collate = collate;
  return r;
}

// Keys are set in alphabetical order, within the nested objects too.
core::json::JsonValue print_status_json(const PrintPanel& panel) {
  using core::json::JsonValue;
  JsonValue r = JsonValue::object();
  r.set("busy", panel.is_submitting());
  r.set("cancellable", panel.cancellable());
  r.set("collate", panel.collate);
  r.set("copies", static_cast<std::uint64_t>(panel.copies));
  // The receipt of a submitted job or the error of a failed one, as they came.
  const bool told = panel.status && (panel.status->kind == PrintStatusKind::Submitted ||
                                     panel.status->kind == PrintStatusKind::Failed);
  // Empty for the other kinds of status, whose "status" name says it all.
  r.set("detail", told ? panel.status->text : std::string());
  r.set("discovering", panel.is_discovering());
  r.set("duplex", std::string(duplex_name(panel.duplex)));
  r.set("grayscale", panel.grayscale);
  // An empty string stands for the default printer.
  r.set("printer", panel.printer.value_or(std::string()));
  JsonValue list = JsonValue::array();
  for (const PrinterEntry& p : panel.printers) {
    JsonValue one = JsonValue::object();
    one.set("default", p.is_default);
    one.set("name", p.name);
    list.push_back(std::move(one));
  }
  r.set("printers", std::move(list));
  // Present only while a job is held, so readers must allow for the key being absent.
  if (const std::optional<PrintResultChannel::Progress> p = panel.progress()) {
    JsonValue progress = JsonValue::object();
    progress.set("sent", p->sent);
    progress.set("total", p->total);
    r.set("progress", std::move(progress));
  }
  r.set("ready", panel.ready());
  r.set("status", panel.status ? std::string(print_status_name(panel.status->kind)) : std::string("idle"));
  return r;
}

core::Result<core::json::JsonValue> apply_print_settings_json(PrintPanel& panel, const core::json::JsonValue& params,
                                                              const HostServices& host) {
  using core::json::JsonValue;
  if (!params.is_object()) return core::make_error("print settings must be an object");
  static constexpr std::string_view kKeys[] = {"printer", "copies", "duplex", "grayscale", "collate", "refresh"};
  for (const auto& member : params.members()) {
    // One unknown key refuses the whole request, so a misspelt setting is not silently ignored.
    if (std::find(std::begin(kKeys), std::end(kKeys), member.first) == std::end(kKeys))
      return core::make_error("unknown print setting; use printer, copies, duplex, grayscale, collate or refresh");
  }
  // An empty object changes nothing and is still answered during a job, which lets a caller follow
  // its progress.
  if (panel.is_submitting() && !params.members().empty())
    return core::make_error("wait for the active print submission before changing settings");
  // Every value is checked on a copy; the panel takes them all together or none.
  PrintPanel::Choices choices = panel.choices();
  if (const JsonValue* printer = params.find("printer")) {
    // The name must match a found printer exactly, so with an empty list every name is refused.
    const bool found = printer->is_string() && std::any_of(panel.printers.begin(), panel.printers.end(),
                                                           [&](const PrinterEntry& p) { return p.name == printer->as_string(); });
    if (!found) return core::make_error("printer must be a name from the discovered list");
    choices.printer = printer->as_string();
  }
  if (const JsonValue* copies = params.find("copies")) {
    // A number held as floating point is refused even when its value is whole.
    const bool whole = copies->is_number() && copies->as_number().kind != core::json::Number::Kind::F64;
    const double n = whole ? copies->as_number().as_f64() : 0;
    // The range is tested before the cast below, so zero, negative and huge values never reach the
    // 32-bit count.
    if (!whole || n < 1 || n > 999) return core::make_error("copies must be an integer from 1 to 999");
    choices.copies = static_cast<std::uint32_t>(n);
  }
  if (const JsonValue* duplex = params.find("duplex")) {
    // A value that is not a string becomes empty text and falls through to the error, except null,
    // which means the printer's default.
    const std::string d = duplex->is_string() ? duplex->as_string() : std::string();
    if (duplex->is_null() || d == "printerDefault") {
      choices.duplex.reset();
    } else if (d == "off") {
      choices.duplex = Duplex::OneSided;
    } else if (d == "longEdge") {
      choices.duplex = Duplex::LongEdge;
    } else if (d == "shortEdge") {
      choices.duplex = Duplex::ShortEdge;
    } else {
      return core::make_error("duplex must be printerDefault, off, longEdge or shortEdge");
    }
  }
  if (const JsonValue* gray = params.find("grayscale")) {
    if (!gray->is_bool()) return core::make_error("grayscale must be a boolean");
    choices.grayscale = gray->as_bool();
  }
  if (const JsonValue* collate = params.find("collate")) {
    if (!collate->is_bool()) return core::make_error("collate must be a boolean");
    choices.collate = collate->as_bool();
  }
  bool refresh = false;
  // Checked ahead of set_choices(), so a refused refresh leaves the other settings of the same
  // request unapplied too.
  if (const JsonValue* r = params.find("refresh")) {
    if (!r->is_bool()) return core::make_error("refresh must be a boolean");
    refresh = r->as_bool();
    if (refresh && !host.printer_discovery_worker) return core::make_error("native printer discovery is unavailable here");
    if (refresh && (panel.is_discovering() || panel.is_submitting()))
      return core::make_error("printer discovery or submission is already active");
  }
  panel.set_choices(choices);
  // The first look at the printing state asks for the printers, as opening the Print page does.
  if (refresh || (panel.printers.empty() && !panel.status && !panel.is_discovering())) panel.start_discovery(host);
  // Built after a search may have begun, so the answer can already say "discovering" while it
  // still lists the printers found earlier.
  return print_status_json(panel);
}

// Needs to run regularly, since a worker's result stays in its channel until the panel polls.
void poll_background_jobs(PrintingState& printing, UserMessages& messages, AppCommands& commands,
                          const UiState& ui, const FrameClock& clock) {
  printing.print_panel.poll();
  // Compares kind and text, so a status that stands for many frames is told once.
  if (printing.print_panel.status == printing.last_print_status) return;
  printing.last_print_status = printing.print_panel.status;
  // Going back to idle is remembered above but has nothing to tell.
  if (!printing.print_panel.status) return;
  switch (printing.print_panel.status->kind) {
    case PrintStatusKind::Submitted:
    case PrintStatusKind::Cancelled:
      messages.toast = std::make_pair(
          print_status_text(*printing.print_panel.status, i18n::language_or_english(ui.language)),
          clock.frame_started_at);
      break;
    case PrintStatusKind::Failed:
    case PrintStatusKind::WorkerStopped:
      commands.report_error(
          print_status_text(*printing.print_panel.status, i18n::language_or_english(ui.language)));
      break;
    // Searching, finding no printers, a failed search and submitting raise no toast or box; the
    // panel's status holds them.
    default:
      break;
  }
}

// Refuses early where it can, because rendering the PDF is the costly part. With a print worker
// the result comes later through the panel; a host that takes the PDF itself is done when this
// returns.
core::Result<core::json::JsonValue> print_to_worker(PrintingState& printing, HostServices& host,
                                                    AppCommands& commands, const engine::Engine& engine,
                                                    const core::json::JsonValue& options) {
  // Without a printing back-end the job is refused before anything is rendered.
  if (!host.print_submit_worker && !host.print_pdf_handler)
    return core::make_error("Printing is unavailable here; export a PDF instead.");
  // Only the worker path uses the panel's printer, so a host with its own PDF handler needs none
  // chosen.
  if (host.print_submit_worker && !printing.print_panel.ready()) {
    return core::make_error("Select an available printer in File > Print before submitting.");
  }
  if (printing.print_panel.is_submitting())
    return core::make_error("A print job is already being submitted.");
  // Options that are not an object are replaced by an empty one. A failed render returns here,
  // before the panel is touched.
  YXO_ASSIGN_OR_RETURN(core::json::JsonValue printed,
                       with_error_text(commands.run_action(
                           "file.print", options.is_object() ? options : core::json::JsonValue::object())));
  const core::json::JsonValue* b64 = printed.is_object() ? printed.find("base64") : nullptr;
  if (b64 == nullptr || !b64->is_string()) return core::make_error("The print command did not produce a PDF.");
  std::optional<std::string> pdf = io::decode_base64(b64->as_string());
  if (!pdf) return core::make_error("Couldn't decode the generated PDF.");
  // Taken now because the PDF is moved into the worker further down.
  const std::size_t bytes = pdf->size();
  core::json::JsonValue r = core::json::JsonValue::object();
  r.set("bytes", static_cast<std::uint64_t>(bytes));
  r.set("printing", true);
  if (!host.print_submit_worker) {
    // A host that takes the finished PDF itself (no spooler of ours).
    host.print_pdf_handler(*pdf);
    r.set("pending", false);
    r.order_keys_deep();
    return r;
  }
  // A copy of the settings as they stand. The name is the display name without its last extension,
  // so "Budget.xlsx" prints as "Budget"; with no active document it stays empty and
  // print_options_for() puts in a general one.
  PrintJobRequest request = printing.print_panel.job_request();
  // The queue shows the job under the workbook's name.
  if (const engine::Document* doc = engine.active_document())
    request.document_name = std::filesystem::path(doc->display_name()).stem().string();
  // The worker starts while the argument is evaluated, before begin_submission() can refuse. The
  // busy checks above must stay ahead of this line, or a refused job would print all the same.
  YXO_TRY(printing.print_panel.begin_submission(host.print_submit_worker(std::move(*pdf), std::move(request))));
  // Forgets the last status told, so that this job's outcome is told even if it equals the
  // previous one. If two jobs both end with receipt "A" and the second finishes before the next
  // poll, its status would otherwise match the remembered one and no toast would show.
  printing.last_print_status.reset();
  r.set("pending", true);
  r.order_keys_deep();
  return r;
}

}  // namespace tabloom::gui

// What the desktop adds around the engine's file commands: choosing paths,
// the password prompt, the recent list, the notes about what a reader
// changed or a PDF job could not show, handing a print-ready PDF on, and
// bytes for hosts without files.
#include <filesystem>

#include "core/unicode.h"
#include "engine/document.h"
#include "engine/file/file_io.h"
#include "engine/file/file_open.h"
#include "gui/app/internal/app.h"
#include "gui/app/internal/control_methods.h"
#include "gui/state/internal/open_job.h"
#include "gui/dialogs/file_chooser/internal/state.h"
#include "gui/internal/desktop_services.h"
#include "gui/internal/params.h"
#include "gui/internal/workbook_payloads.h"
#include "gui/print/internal/print_panel.h"
#include "io/base64.h"
#include "model/b64.h"

namespace tabloom::gui {

using core::json::JsonValue;

namespace {

constexpr std::string_view kPasswordNeeded = "is password-protected. Enter its password to open it.";

std::optional<std::string> decode_base64_text(const JsonValue& result) {
  const std::optional<std::string> text = text_param(result, "base64");
  if (!text) return std::nullopt;
  core::Result<model::Bytes> bytes = model::base64_decode(*text, model::kBase64NoLimit);
  if (!bytes.ok()) return std::nullopt;
  return std::string(bytes.value().begin(), bytes.value().end());
}

// The active document's display name with its extension set to `ext`.
std::string display_name_with_extension(const engine::Engine& engine, std::string_view ext) {
  const engine::Document* doc = engine.active_document();
  std::filesystem::path name(doc != nullptr ? doc->display_name() : std::string("Book1"));
  name.replace_extension(ext);
  return name.string();
}

// The strings of a command result's "warnings" list.
std::vector<std::string> warning_texts(const JsonValue& result) {
  const JsonValue* warnings = result.is_object() ? result.find("warnings") : nullptr;
  std::vector<std::string> texts;
  if (warnings != nullptr && warnings->is_array()) {
    for (const JsonValue& w : warnings->items()) {
      if (w.is_string()) texts.push_back(w.as_string());
    }
  }
  return texts;
}

}  // namespace

bool GuiApp::save_as(std::string_view format) {
  const engine::Document* doc = engine.active_document();
  const std::string suggested = doc != nullptr ? doc->display_name() : std::string("Book1");
  const bool workbook = format.empty() || format == "xlsx";
  const std::string extension = "." + std::string(workbook ? std::string_view("xlsx") : format);
  if (host.pick_save_path || host.uses_own_chooser()) {
    std::filesystem::path name(suggested);
    if (!workbook) name.replace_extension(extension);
    bool own = false;
    const std::optional<std::string> chosen = desktop_save_path(host, name.string(), own);
    if (!own) return chosen && save_to_chosen_path(*chosen, format);
    // The chooser saves when the user says OK, in a later frame.
    open_file_chooser(dialog_context_of(*this), "save", workbook ? std::string_view("xlsx") : format);
    return false;
  }
  if (!host.download_file) return false;
  JsonValue p = JsonValue::object();
  p.set("format", workbook ? std::string("xlsx") : std::string(format));
  engine::CommandResult<JsonValue> done = run_action("file.saveBytes", std::move(p));
  if (!done.ok()) {
    report_command_error(done.error());
    return false;
  }
  const std::optional<std::string> bytes = decode_base64_text(done.value());
  if (!bytes) return false;
  host.download_file(text_param(done.value(), "name").value_or("Book" + extension), *bytes);
  return true;
}

void GuiApp::choose_export_path(std::string_view format, std::string_view command) {
  open_file_chooser(dialog_context_of(*this), "export", format, command);
}

bool GuiApp::save_to_chosen_path(const std::string& chosen, std::string_view format) {
  const bool workbook = format.empty() || format == "xlsx";
  const std::string extension = "." + std::string(workbook ? std::string_view("xlsx") : format);
  std::filesystem::path path(chosen);
  // The engine saves by extension: a CSV save keeps its format whatever was typed.
  if (!path.has_extension() || !workbook) path.replace_extension(extension);
  JsonValue p = JsonValue::object();
  p.set("path", path.string());
  // Macros a workbook form cannot hold are dropped only once the user says
  // so: the question takes the chooser's place and saves on its own OK.
  if (const engine::Document* doc = engine.active_document();
      doc != nullptr && engine::dropped_macros_warning(*doc, path.string())) {
    run_command("saveWithoutMacros", p);
    return true;
  }
  engine::CommandResult<JsonValue> done = run_action("file.save", std::move(p));
  if (!done.ok()) report_command_error(done.error());
  return done.ok();
}

void GuiApp::open_workbook_payload(const std::string& path) {
  JsonValue params = JsonValue::object();
  params.set("csvAsText", ui_state.csv_as_text);
  params.set("path", path);
  // A large file is read on a worker while the window shows its progress;
  // an open text-box edit is stored first, as the in-place open does.
  if (!editing.text_box_edit && opens_on_worker(path) && start_open_job(open_job_parts_of(*this), params, params, path)) return;
  open_workbook_with(params, params, path);
}

void GuiApp::open_queued_workbooks() {
  if (!host.workbook_payloads) return;
  for (WorkbookPayload& payload : host.workbook_payloads->drain()) {
    JsonValue password_params = JsonValue::object();
    password_params.set("base64", io::encode_base64(payload.bytes));
    password_params.set("name", payload.name);
    JsonValue params = password_params;
    params.set("csvAsText", ui_state.csv_as_text);
    open_workbook_with(params, password_params, std::nullopt);
  }
}

void GuiApp::open_workbook_with(const JsonValue& params, const JsonValue& password_params,
                                const std::optional<std::string>& path) {
  finish_workbook_open(run_action("file.open", params), password_params, path);
}

void GuiApp::finish_workbook_open(const engine::CommandResult<JsonValue>& done, const JsonValue& password_params,
                                  const std::optional<std::string>& path) {
  if (!done.ok() && done.error().text().find(kPasswordNeeded) != std::string::npos) {
    // Bytes without a path come from a host whose File view may be open.
    if (!path) file_host.backstage.reset();
    run_command("openPassword", password_params);
  } else if (!done.ok()) {
    messages.message_box = MessageBox{"YXO Sheets", user_error_text(done.error())};
  } else {
    after_workbook_opened(path, done.value());
  }
  drain_host_requests();
}

void GuiApp::after_workbook_opened(const std::optional<std::string>& path, const JsonValue& result) {
  file_host.backstage.reset();
  if (path) ui_state.note_recent(*path);
  show_open_notes(result);
}

bool GuiApp::show_script_trust_notice() {
  const engine::Document* doc = engine.active_document();
  if (doc == nullptr || doc->scripts_trusted || !engine::workbook_has_scripts(*doc->workbook)) return false;
  messages.notice = Notice{"This workbook holds scripts, which do not run until you trust them.", true,
                           std::make_pair(std::string("Trust Scripts\u2026"), std::string("trustScripts")), false};
  return true;
}

void GuiApp::show_open_notes(const JsonValue& result) {
  // Scripts waiting for trust come first: the notice is where the user gives it.
  if (show_script_trust_notice()) return;
  const std::vector<std::string> texts = warning_texts(result);
  if (texts.empty()) {
    messages.notice.reset();
    return;
  }
  for (const std::string& w : texts) {
    if (core::to_ascii_lower(w).find("macro") != std::string::npos || w.find("VBA") != std::string::npos) {
      messages.notice = Notice{
          "This workbook contains VBA macros. YXO Sheets keeps them intact when you save, but does "
          "not run them.",
          true, std::make_pair(std::string("What this means"), std::string("macros")), false};
      return;
    }
  }
  if (texts.size() == 1) {
    messages.notice = Notice{texts.front(), false, std::nullopt, false};
  } else {
    messages.notice = Notice{std::to_string(texts.size()) +
                                 " items in this file were handled differently. First: " + texts.front(),
                             false, std::nullopt, false};
  }
}

void GuiApp::show_pdf_job_notes(const JsonValue& result, bool printed) {
  const std::vector<std::string> texts = warning_texts(result);
  if (texts.empty()) {
    // A clean job takes down what an earlier job warned of, nothing else.
    if (messages.notice && messages.notice->pdf_job) messages.notice.reset();
    return;
  }
  // Several warnings follow as paragraphs of their own, so that each is
  // translated; the notice bar draws them on its one row.
  std::string text = printed ? "The print job was made with " : "The PDF was exported with ";
  if (texts.size() == 1) {
    text += "a warning: " + texts.front();
  } else {
    text += std::to_string(texts.size()) + " warnings:";
    for (const std::string& w : texts) text += "\n\n" + w;
  }
  messages.notice = Notice{std::move(text), true, std::nullopt, true};
}

core::Result<JsonValue> GuiApp::print_to_worker(const JsonValue& options) {
  return gui::print_to_worker(printing, host, *this, engine, options);
}

void GuiApp::print_workbook(const JsonValue& options) {
  core::Result<JsonValue> done = print_to_worker(options);
  if (!done.ok()) report_error(done.error());
}

void GuiApp::export_pdf_with_dialog(const JsonValue& params) {
  if (!commit_cell_edit(0, 0, false, false)) return;
  bool own = false;
  const std::optional<std::string> chosen = desktop_save_path(host, display_name_with_extension(engine, "pdf"), own);
  if (own) {
    // The program's own chooser exports when the user says OK, in a later frame.
    choose_export_path("pdf", "file.exportPdf");
    return;
  }
  if (!chosen) return;
  std::filesystem::path path(*chosen);
  path.replace_extension("pdf");
  JsonValue p = params.is_object() ? params : JsonValue::object();
  p.set("path", path.string());
  engine::CommandResult<JsonValue> done = run_action("file.exportPdf", std::move(p));
  if (!done.ok()) report_command_error(done.error());
}

void GuiApp::deliver_exported_pdf(const JsonValue& result) {
  if (result.is_object() && result.find("path") != nullptr) return;
  if (!host.download_file) return;
  const std::optional<std::string> pdf = decode_base64_text(result);
  if (!pdf) return;
  host.download_file(display_name_with_extension(engine, "pdf"), *pdf);
}

}  // namespace tabloom::gui

// The desktop services handed to the application object at start-up; an
// empty member makes its feature fall back or do nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"

namespace tabloom::platform {
struct PrinterInfo;
}  // namespace tabloom::platform

namespace tabloom::gui {

class WorkbookPayloadQueue;
// The print workers' request and result channels (print/internal/print_jobs.h).
struct PrintJobRequest;
template <typename T>
class OneShotChannel;
class PrintResultChannel;
using PrinterListChannel = OneShotChannel<std::vector<platform::PrinterInfo>>;
// A file a deferred chooser delivers: its name (no folder) and its bytes.
struct PickedFile {
  std::string name;
  std::string bytes;
};
using PickedFileChannel = OneShotChannel<PickedFile>;

struct HostServices {
  // HTML and plain text put on the system clipboard together.
  std::function<core::Status(const std::string& html, const std::string& text)> set_clipboard_html;
  std::function<std::optional<std::string>()> read_clipboard_html;
  std::function<std::optional<std::string>()> read_clipboard_plain;
  // The toolkit's plain-text clipboard output.
  std::function<void(const std::string& text)> set_clipboard_plain;
  std::function<void(const std::string& link)> open_link;
  // The native open and save dialogs: the chosen path, none when cancelled.
  std::function<std::optional<std::string>()> pick_workbook_file;
  std::function<std::optional<std::string>()> pick_picture_file;
  // The picture dialog asked for a sheet's background (its own title).
  std::function<std::optional<std::string>()> pick_background_file;
  std::function<std::optional<std::string>(const std::string& suggested_name)> pick_save_path;
  // Where a picture is chosen without a path the program could read (a
  // host without a file system): the chooser is handed a channel and sends
  // the chosen file's name and bytes on it later, or closes it unanswered.
  std::function<void(std::shared_ptr<PickedFileChannel>)> pick_picture_bytes;
  // No native dialog, but a file system: open and save go through the
  // program's own chooser, drawn in the window.
  bool own_file_chooser = false;
  // Set by the native dialogs when they found neither the desktop portal's
  // chooser nor a dialog helper to show (a portal without a file chooser
  // behind it): open and save then use the program's own chooser.
  std::shared_ptr<bool> native_chooser_missing = std::make_shared<bool>(false);
  bool native_chooser_gone() const { return native_chooser_missing && *native_chooser_missing; }
  bool uses_own_chooser() const { return own_file_chooser || native_chooser_gone(); }
  // The folders the program's own chooser was last used in, most recent first.
  std::vector<std::string> chooser_folders;
  // Where there is no file system: saved and exported bytes go here, and
  // "open" is handed over instead of a dialog.
  std::function<void(const std::string& name, const std::string& bytes)> download_file;
  std::function<void()> open_workbook_handler;
  // Receives the print-ready PDF when there is no print worker.
  std::function<void(const std::string& pdf)> print_pdf_handler;
  // Print jobs and printer discovery on threads of their own; the result
  // arrives once on the returned channel, which the frame polls.
  std::function<std::shared_ptr<PrintResultChannel>(std::string pdf, PrintJobRequest request)>
      print_submit_worker;
  std::function<std::shared_ptr<PrinterListChannel>()> printer_discovery_worker;
  // Workbooks handed over as bytes by a host without a file system, opened
  // by the next frame in arrival order. The desktop program leaves it empty.
  std::shared_ptr<WorkbookPayloadQueue> workbook_payloads;
};

}  // namespace tabloom::gui

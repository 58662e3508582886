// The checked file reader and writer over the platform's file handles: the
// reader looks at the metadata of the file it opened (never the path
// again), the writer creates its temporary file exclusively and renames it.
#include "engine/file/file_io.h"

#include <algorithm>
#include <limits>

#include "engine/automation.h"
#include "engine/document.h"
#include "engine/engine.h"
#include "io/codecs.h"
#include "io/format.h"
#include "model/workbook.h"
#include "platform/confined_open.h"
#include "platform/fd_file.h"
#include "platform/file_replace.h"
#include "platform/save_temporaries.h"

namespace tabloom::engine {

namespace {

// Reads pass the script guard and the automation open, then check kind and size on the opened
// handle before taking the bytes. Whole-buffer saves and exports both end in
// save_workbook_file_with, which resolves the destination and hands the content to the platform's
// replacement. The flag below is shared by the guard class and both paths, one per thread. The
// salvage, source and macro checks at the end only compare and report: the writer does not run
// them, so a saving command has to call them before it writes.
thread_local bool t_script_block = false;

std::string os_error(int err) { return platform::error_text(err); }

CommandError path_error(std::string_view path, std::string_view error) {
  return CommandError::failed(std::string(path) + ": " + std::string(error));
}

}  // namespace

// Remembering the earlier value lets blocks nest: an inner block finds true and puts true back, so
// access stays refused until the outermost block, which found false, ends.
ScriptFileAccessBlock::ScriptFileAccessBlock() : previous_(t_script_block) { t_script_block = true; }
// Restores rather than clears, so blocks have to end in the reverse order of their creation, on
// the thread that made them, as local variables do.
ScriptFileAccessBlock::~ScriptFileAccessBlock() { t_script_block = previous_; }

// The path plays no part in the decision, and the refusal does not name it.
CommandStatus check_script_file_access(std::string_view /*path*/) {
  if (t_script_block)
    return CommandError::failed("saved scripts cannot access files; run file commands directly outside a script");
  return CommandOk{};
}

// A null `limit` leaves out the look at the first bytes, and `head` is then unused.
CommandResult<std::string> read_regular_file_by_head(std::string_view path, std::uint64_t max, std::size_t head,
                                                     HeadLimit limit) {
  // Comes before the open, so a running script is refused without the file being touched.
  YXO_CMD_TRY(check_script_file_access(path));
  // Under the session's automation policy the path is checked and opened
  // beneath the granted root in one step. Non-blocking, so that a FIFO
  // without a writer is refused below instead of hanging the open.
  YXO_CMD_ASSIGN_OR_RETURN(platform::FileHandle file, automation_open_for_read(path));
  const platform::NodeStatus status = platform::node_status(file);
  if (!status.ok()) return path_error(path, os_error(status.error));
  // Has to precede the size checks, since the size reported for a folder or a pipe does not tell
  // how much a read would give.
  if (status.info.kind != platform::NodeKind::Regular)
    return path_error(path, "only regular files can be opened");
  // A file already over `max` skips this step and is refused below with the caller's own limit in
  // the message.
  if (limit != nullptr && status.info.size <= max) {
    // The first bytes decide how much of the rest is worth reading.
    platform::ReadOutcome first = platform::read_head(file, head);
    if (!first.ok()) return path_error(path, os_error(first.error));
    // The callback can only lower the limit: with `max` 1000 and an answer of 400, a file of 600
    // bytes is refused below, while an answer of 5000 leaves 1000 in force.
    max = std::min(max, limit(path, first.bytes));
  }
  // Built after the limit may have shrunk, so the message names the number that was applied.
  const std::string too_large = "file is larger than the " + std::to_string(max) + "-byte limit";
  if (status.info.size > max) return path_error(path, too_large);

  // One byte past the limit is enough to see a file that grew after the
  // metadata was read.
  const std::uint64_t cap = max == std::numeric_limits<std::uint64_t>::max() ? max : max + 1;
  // The cap stays at `max` for the largest 64-bit value, where adding one would wrap to 0 and read
  // nothing.
  platform::ReadOutcome read = platform::read_at_most(file, cap, status.info.size);
  if (!read.ok()) return path_error(path, os_error(read.error));
  // With `max` 100, a file seen at 90 bytes that has since grown to 150 yields 101 bytes here and
  // is refused, not cut short.
  if (read.bytes.size() > max) return path_error(path, too_large);
  return std::move(read.bytes);
}

CommandResult<std::string> read_regular_file(std::string_view path, std::uint64_t max) {
  return read_regular_file_by_head(path, max, 0, nullptr);
}

CommandResult<std::string> read_file_for_open(std::string_view path) { return read_regular_file(path, kOpenFileLimit); }

// Drops the reason for a failure; a caller that has to report it uses resolve_destination_path
// itself.
std::optional<std::filesystem::path> document_destination(std::string_view path) {
  core::Result<std::filesystem::path> dest = resolve_destination_path(path);
  if (!dest.ok()) return std::nullopt;
  return std::move(dest).value();
}

std::optional<std::filesystem::path> destination_folder(std::string_view path) {
  std::optional<std::filesystem::path> dest = document_destination(path);
  if (!dest || !dest->has_parent_path()) return std::nullopt;
  return dest->parent_path();
}

CommandResult<std::filesystem::path> save_workbook_file(std::string_view path, std::string_view bytes,
                                                        const std::optional<std::filesystem::path>& expected,
                                                        std::vector<std::string>* notes) {
  // The lambda holds a view, not a copy, so the caller's buffer has to stay alive until this call
  // returns.
  return save_workbook_file_with(path, [bytes](int fd) { return platform::write_all_to(fd, bytes); }, expected,
                                 notes);
}

namespace {

// What a user who shares the file is told when the saved file could not
// keep its owner (and perhaps its group).
std::string owner_change_note(std::string_view path, const platform::OwnerChange& change) {
  // The first member is the ownership before the save, the second the ownership after it.
  const auto& [before, after] = change;
  std::string note = std::string(path) + ": the saved file now belongs to " + platform::user_name(after.user);
  if (before.user != after.user) note += " instead of " + platform::user_name(before.user);
  note += " (only an administrator can save a file under another user's name)";
  // The user and the group are compared separately, because a save may lose one and keep the
  // other.
  if (before.group == after.group) return note + "; its group " + platform::group_name(after.group) + " was kept.";
  return note + "; its group is now " + platform::group_name(after.group) + " instead of " +
         platform::group_name(before.group) + ", whose members may no longer be able to change it.";
}

}  // namespace

// The guards, the resolution and the comparison with `expected` all come before the folder is
// opened, so a refusal by any of them happens before `write_content` is called.
CommandResult<std::filesystem::path> save_workbook_file_with(std::string_view path,
                                                             const std::function<int(int fd)>& write_content,
                                                             const std::optional<std::filesystem::path>& expected,
                                                             std::vector<std::string>* notes) {
  namespace fs = std::filesystem;
  YXO_CMD_TRY(check_script_file_access(path));
  YXO_CMD_TRY(automation_check_write(path));
  core::Result<fs::path> resolved = resolve_destination_path(path);
  if (!resolved.ok()) return path_error(path, resolved.error());
  const fs::path dest = std::move(resolved).value();
  // Without `expected`, as for an export, any resolved destination is accepted.
  if (expected && dest != *expected)
    return path_error(path, "the file now points to a different destination; reopen it or use Save As.");
  // The policy is asked again because the resolved destination can differ from the path as given,
  // for example through a symbolic link.
  YXO_CMD_TRY(automation_check_write(dest.string()));
  const fs::path folder = dest.parent_path();
  if (folder.empty()) return path_error(path, "no destination folder");
  const fs::path name = dest.filename();
  if (name.empty()) return path_error(path, "not a destination file");

  // The folder is opened once (beneath the write root under an automation
  // policy); the temporary file is created and renamed relative to it.
  YXO_CMD_ASSIGN_OR_RETURN(WriteFolder target, automation_open_write_folder(path, dest));
  const platform::ReplaceOutcome replaced =
      platform::replace_file_at(target.folder, target.name, write_content, platform::ReplaceOptions{});
  // A refusal is a decision about the destination and has its own wording, which differs under an
  // automation policy; a system error number is handled separately below.
  if (replaced.refusal != platform::ReplaceRefusal::None) {
    const std::string_view reason = platform::replace_refusal_text(replaced.refusal);
    return CommandError::failed(target.automated ? automation_rejection(reason, path)
                                                 : platform::replace_refusal_message(path, replaced.refusal));
  }
  if (replaced.error != 0) return path_error(path, os_error(replaced.error));
  // A changed owner does not fail the save: the file is already in place, so the change is only
  // noted.
  if (replaced.owner_change && notes != nullptr) notes->push_back(owner_change_note(path, *replaced.owner_change));
  // Gives the resolved path, which a caller can pass as `expected` at the next save.
  return dest;
}

CommandStatus write_export_file(std::string_view path, std::string_view bytes, std::vector<std::string>* notes) {
  CommandResult<std::filesystem::path> written = save_workbook_file(path, bytes, std::nullopt, notes);
  if (!written.ok()) return std::move(written).take_error();
  return CommandOk{};
}

// Only a document with `salvaged_from` set can be refused here.
CommandStatus check_not_salvage_source(const Document& doc, std::string_view dest) {
  if (!doc.salvaged_from) return CommandOk{};
  const core::Result<std::filesystem::path> resolved = resolve_destination_path(dest);
  // A destination that does not resolve cannot be matched with the source, so it passes here; the
  // writer resolves it again and reports the failure.
  if (!resolved.ok() || resolved.value() != *doc.salvaged_from) return CommandOk{};
  // Names the first loss and counts the others: three losses read as the first one, then "; and 2
  // more". An empty list still gives a general phrase.
  std::string lost = doc.salvage_losses.empty() ? std::string("damaged content") : doc.salvage_losses.front();
  if (doc.salvage_losses.size() > 1) lost += "; and " + std::to_string(doc.salvage_losses.size() - 1) + " more";
  return CommandError::failed(std::string(dest) +
                              ": this workbook is a salvaged copy of the file, read with damaged content "
                              "skipped (" + lost + "); saving would replace the whole file with it. Save it "
                              "under another name, or save with overwrite: true to replace the file.");
}

std::vector<std::string> save_over_source_losses(const Document& doc, std::string_view dest) {
  std::vector<std::string> lost;
  // Returns before resolving any path when the document has no source file or nothing would be
  // lost.
  if (!doc.source_file || (doc.unkept_content.empty() && !doc.source_encrypted)) return lost;
  const core::Result<std::filesystem::path> resolved = resolve_destination_path(dest);
  if (!resolved.ok() || resolved.value() != *doc.source_file) return lost;
  lost = doc.unkept_content;
  // The password is added last, so the first entry is skipped content whenever there is any.
  if (doc.source_encrypted) lost.emplace_back("its password");
  return lost;
}

CommandStatus check_save_over_source(const Document& doc, std::string_view dest) {
  const std::vector<std::string> lost = save_over_source_losses(doc, dest);
  if (lost.empty()) return CommandOk{};
  std::string what;
  // An encrypted source always adds the password entry, so a list of one from such a source can
  // hold nothing else.
  const bool password_only = lost.size() == 1 && doc.source_encrypted;
  if (password_only) {
    what = "its password: the file is encrypted and YXO Sheets saves without encryption";
  } else {
    what = "what YXO Sheets did not read from it (" + lost.front();
    if (lost.size() > 1) what += "; and " + std::to_string(lost.size() - 1) + " more";
    what += ")";
    if (doc.source_encrypted) what += ", and its password";
  }
  return CommandError::failed(std::string(dest) + ": saving over the file it was read from would lose " + what +
                              ". Save it under another name, or save with overwrite: true to replace the file.");
}

// Reads the workbook without a null check, so the document has to hold one. The result is a
// warning text and refuses nothing.
std::optional<std::string> dropped_macros_warning(const Document& doc, std::string_view dest) {
  const bool project = doc.workbook->vba_project != nullptr;
  const bool sheets = io::keeps_macro_sheets(*doc.workbook);
  if (!project && !sheets) return std::nullopt;
  const io::CodecRow* row = io::codec_row_for_path(dest);
  // An extension without a codec row, or one of another format, gives no warning here.
  if (row == nullptr || row->format != "xlsx") return std::nullopt;
  const io::PackageKind kind = io::package_kind_for_path(dest);
  // Only these two package kinds are warned about; the macro-enabled kinds fall out here.
  if (kind != io::PackageKind::Xlsx && kind != io::PackageKind::Xltx) return std::nullopt;
  const std::string what = project && sheets ? "the VBA project and the macro sheets are"
                           : project          ? "the VBA project is"
                                              : "the macro sheets are";
  const bool template_kind = kind == io::PackageKind::Xltx;
  // The suggested extension keeps the kind, so a template is pointed to .xltm and a workbook to
  // .xlsm. "it" fits the project alone; macro sheets, with or without the project, take "them".
  return what + " not saved in " + (template_kind ? ".xltx" : ".xlsx") + "; save as " +
         (template_kind ? ".xltm" : ".xlsm") + " to keep " + (project && !sheets ? "it" : "them");
}

}  // namespace tabloom::engine

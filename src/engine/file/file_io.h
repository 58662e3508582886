// The engine's one checked file reader and one checked file writer. Every
// file a command reads or writes goes through them: the refusal while a
// saved script runs, the automation policy's grant, regular files only,
// size limits checked before reading, and saves by a temporary file in the
// destination's folder renamed onto the destination (never written in place).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "engine/command_error.h"
#include "platform/file_replace.h"

namespace tabloom::engine {

// The limit on any file read for opening, import or picture insertion.
inline constexpr std::uint64_t kOpenFileLimit = 2'147'483'648ULL;

// While one lives on a thread, every file read and write of the engine on
// that thread is refused (set by the runner of saved scripts).
class ScriptFileAccessBlock {
 public:
  ScriptFileAccessBlock();
  ~ScriptFileAccessBlock();
  ScriptFileAccessBlock(const ScriptFileAccessBlock&) = delete;
  ScriptFileAccessBlock& operator=(const ScriptFileAccessBlock&) = delete;

 private:
  bool previous_;
};

// "saved scripts cannot access files; run file commands directly outside a
// script" while a ScriptFileAccessBlock lives on this thread.
CommandStatus check_script_file_access(std::string_view path);

// The checked reader: guards, open without following into a blocking open
// (a FIFO is refused, not waited on), "{path}: only regular files can be
// opened" for anything but a regular file, "{path}: file is larger than the
// {max}-byte limit" from the metadata before reading and again on the bytes
// read (at most max + 1 are ever read).
CommandResult<std::string> read_regular_file(std::string_view path, std::uint64_t max);
// read_regular_file with kOpenFileLimit.
CommandResult<std::string> read_file_for_open(std::string_view path);

// The limit on reading a file, from its path and its first bytes.
using HeadLimit = std::uint64_t (*)(std::string_view path, std::string_view head);
// read_regular_file whose limit the file's first bytes decide: a file within
// `max` has its first `head` bytes (or all of a shorter one) handed to
// `limit`, and the smaller of the two limits holds for the whole file, from
// the metadata before the rest is read and on the bytes read, with the same
// message.
CommandResult<std::string> read_regular_file_by_head(std::string_view path, std::uint64_t max, std::size_t head,
                                                     HeadLimit limit);

// The canonical destination of a path, also when the file does not exist
// yet (its folder must).
using platform::resolve_destination_path;
// resolve_destination_path, none when it fails.
std::optional<std::filesystem::path> document_destination(std::string_view path);
// The folder of resolve_destination_path; none when it fails or has none.
std::optional<std::filesystem::path> destination_folder(std::string_view path);

// The checked writer: the guards above, then the bytes stored at `path` by
// the program's one file replacement (platform::replace_file_at) in the
// destination's folder, opened beneath the write root under an automation
// policy. A replaced file keeps its permission bits, owner and group; a new
// one gets what the umask allows. When `expected` is given and the path
// now resolves elsewhere: "{path}: the file now points to a different
// destination; reopen it or use Save As.". A destination that is not a
// regular file: "{path}: not a regular file; only a regular file can be
// replaced by a save" ("automation path rejected: not a regular file:
// {path}" under a policy). Any failure leaves the destination as it was
// and removes the temporary file. Where the owner could not be kept, a
// note in `notes` (when given) says what changed. Gives the resolved
// destination.
CommandResult<std::filesystem::path> save_workbook_file(std::string_view path, std::string_view bytes,
                                                        const std::optional<std::filesystem::path>& expected,
                                                        std::vector<std::string>* notes = nullptr);
// save_workbook_file with the content written into the temporary file's
// descriptor by `write_content` as it is made (0 or the error number, which
// fails the save as a write error would), so a large file is never held
// whole in memory.
CommandResult<std::filesystem::path> save_workbook_file_with(std::string_view path,
                                                             const std::function<int(int fd)>& write_content,
                                                             const std::optional<std::filesystem::path>& expected,
                                                             std::vector<std::string>* notes = nullptr);
// save_workbook_file without an expected destination (exports).
CommandStatus write_export_file(std::string_view path, std::string_view bytes,
                                std::vector<std::string>* notes = nullptr);

struct Document;
// Refuses `dest` when it is the file the document was read from with damaged
// content skipped (Document::salvaged_from): the salvaged copy would replace
// the whole file.
CommandStatus check_not_salvage_source(const Document& doc, std::string_view dest);

// What a save to `dest` would remove from the file the document was read
// from (Document::source_file), as a person reads it: the content its
// reader skipped, dropped or kept only as values (Document::unkept_content),
// then "its password" when the file was encrypted. Empty when `dest` is
// another file or nothing would be lost: what the desktop program asks
// about before such a save, and what pauses AutoSave.
std::vector<std::string> save_over_source_losses(const Document& doc, std::string_view dest);
// Refuses a save to `dest` that save_over_source_losses says would lose
// something, in one line naming it: "{dest}: saving over the file it was
// read from would lose ..., save with overwrite: true to replace the file.".
CommandStatus check_save_over_source(const Document& doc, std::string_view dest);
// "the VBA project is not saved in .xlsx; save as .xlsm to keep it" (or
// .xltx and .xltm; "the macro sheets are ..." for kept macro sheets, both
// named when it holds both) when the workbook holds macros that a save to
// `dest`, by its extension, does not write.
std::optional<std::string> dropped_macros_warning(const Document& doc, std::string_view dest);

}  // namespace tabloom::engine

// The confinement of an automated session: an optional allow-list of
// commands and optional read and write root folders. The policy belongs to
// the Engine (a shared immutable handle, carried by its clones). Command
// dispatch checks every command, nested ones included, and, while the
// command runs, confines the file gates on that thread to the policy; the
// gates open files beneath the granted root in the same step that resolves
// the path, so no link (not even one swapped in after the check) leads out.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "core/result.h"
#include "engine/command_error.h"
#include "platform/confined_open.h"

namespace tabloom::core::json {
class JsonValue;
}  // namespace tabloom::core::json

namespace tabloom::engine {

class Engine;

// A path holding a NUL byte names another file than the one given once the
// system reads it (it stops at the NUL). Command parameters are checked by
// their types (check_params); this check is for requests of agents that are
// not commands alone (MCP tools, control methods): refused wherever it
// stands among them, in any member whose key speaks of a path or file, at
// any depth. The error: "`{key}` holds a NUL character; no file has such a name".
core::Status check_no_nul_in_paths(const core::json::JsonValue& params);

enum class AccessMode : std::uint8_t { Read, Write };
// "read" or "write".
std::string_view access_mode_name(AccessMode mode);

struct CommandAllowList {
  std::set<std::string, std::less<>> ids;             // allowed exactly ("cell.set")
  std::set<std::string, std::less<>> group_prefixes;  // each ends with "." ("cell.")

  // "group.*" adds the prefix "group.", anything else an exact id.
  void add_entry(std::string_view entry);
  bool allows(std::string_view id) const;
};

class AutomationPolicy {
 public:
  // The roots are resolved here (links followed) and held open, so the
  // folders granted are the ones that existed when the session started.
  // Errors: "{root}: {system error}" or "{root}: not a folder".
  static core::Result<AutomationPolicy> make(std::optional<CommandAllowList> allowed_commands,
                                             std::optional<std::string> read_root,
                                             std::optional<std::string> write_root);

  const std::optional<CommandAllowList>& allowed_commands() const { return allowed_commands_; }
  const std::optional<std::filesystem::path>& read_root() const { return read_root_; }
  const std::optional<std::filesystem::path>& write_root() const { return write_root_; }
  // A read or a write root was given: file checks apply.
  bool fs_confined() const { return fs_confined_; }

  // None, or "command `…` is not allowed: it is not on this session's
  // --allow-commands list".
  std::optional<std::string> check_command(std::string_view id) const;
  // The path check alone (nothing is opened): none, or the refusal text.
  std::optional<std::string> check_path(std::string_view path, AccessMode mode) const;

  // The root folder of the mode, held open; null without that root.
  const platform::FileHandle* root_handle(AccessMode mode) const;

 private:
  std::optional<CommandAllowList> allowed_commands_;
  std::optional<std::filesystem::path> read_root_;
  std::optional<std::filesystem::path> write_root_;
  platform::FileHandle read_handle_;
  platform::FileHandle write_handle_;
  bool fs_confined_ = false;
};

using AutomationPolicyRef = std::shared_ptr<const AutomationPolicy>;

// ---- the session's policy ----
void install_automation_policy(Engine& engine, AutomationPolicyRef policy);
void clear_automation_policy(Engine& engine);

// Confines the file gates of this thread to a policy while it lives (set by
// dispatch for the running command). A command run inside another keeps the
// outer policy when its own engine has none, so a handler cannot shed the
// confinement by running commands on a fresh engine.
class AutomationScope {
 public:
  explicit AutomationScope(AutomationPolicyRef policy);
  ~AutomationScope();
  AutomationScope(AutomationScope&& other) noexcept;
  AutomationScope& operator=(AutomationScope&&) = delete;
  AutomationScope(const AutomationScope&) = delete;
  AutomationScope& operator=(const AutomationScope&) = delete;

 private:
  AutomationPolicyRef previous_;
  bool active_ = true;
};

// The command check of dispatch: the engine's policy (and the policy of an
// enclosing command on this thread) must allow the id; refusals are Failed
// with the policy's text. Keep the scope for the handler's run: it confines
// the file gates to the engine's policy.
CommandResult<AutomationScope> automation_check_command(const Engine& engine, std::string_view id);

// The policy confining this thread's file gates; none outside commands and
// for an unconfined engine.
AutomationPolicyRef current_automation_policy();
// The path checks of the current policy (Failed with the policy's text).
CommandStatus automation_check_read(std::string_view path);
CommandStatus automation_check_write(std::string_view path);

// ---- the opens of the file gates ----
// The file opened for reading (read-only, non-blocking, never a terminal).
// Confined: checked, then opened beneath the read root in one resolution,
// and refused unless it is a regular file ("not a regular file"), without
// ever opening a FIFO or a device for reading. Other failures:
// "{path}: {system error}".
CommandResult<platform::FileHandle> automation_open_for_read(std::string_view path);

// The folder a save creates its new file in, and the file's name there.
struct WriteFolder {
  platform::FileHandle folder;
  std::string name;
  // A policy governs the session: a refusal of the destination says
  // "automation path rejected".
  bool automated = false;
};
// The folder of `destination` (the resolved form of `path`) opened for the
// writer. Confined: `path` and `destination` are checked, and the folder is
// opened beneath the write root, so the temporary file created in it and
// the rename within it stay inside. What may be replaced there is the
// file replacement's to decide (platform/file_replace.h).
CommandResult<WriteFolder> automation_open_write_folder(std::string_view path,
                                                        const std::filesystem::path& destination);
// "automation path rejected: {reason}: {path}", the form of every refusal
// of a path under a policy.
std::string automation_rejection(std::string_view reason, std::string_view path);

// ---- the path rules ----
// The Windows device names (CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9,
// LPT0-9 and the superscript digits), before any extension, trailing white
// space dropped, letter case ignored; refused on every platform.
bool is_reserved_device_name(std::string_view name);
// The candidate's components begin with all of the root's (the root itself
// counts); both resolved.
bool path_within_root(const std::filesystem::path& root, const std::filesystem::path& candidate);
// The path resolved with links followed, where its last components may not
// exist yet: they are appended to the resolved folder that does. Fails for
// a dangling link, or a missing component that is not a plain name.
core::Result<std::filesystem::path> resolve_allowing_missing(const std::filesystem::path& path);

}  // namespace tabloom::engine
